#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "data/data_main.h"
#include "data/rec_data.h"
#include "sheet_fixture.h"
#include "sheets/binding/sheet_binder.h"
#include "workspace/in_sheet_edit_form.h"

// Runs `open`, which opens a modal window of type D, and `drive` on that window once it is the
// active modal one; the window is closed after, if `drive` left it open. False when no such
// window came within three seconds.
template <class D>
bool DriveModal(const std::function<void()>& open, const std::function<void(D&)>& drive) {
    bool driven = false;
    QTimer wait;
    int tries = 0;
    QObject::connect(&wait, &QTimer::timeout, [&] {
        auto* window = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!window) {
            if (++tries > 300)
                wait.stop();
            return;
        }
        wait.stop();
        driven = true;
        drive(*window);
        if (window->isVisible())
            window->close();
    });
    wait.start(10);
    open();
    QApplication::processEvents();
    return driven;
}

// The input window on the fixture's report file, opened as the program opens it on one case:
// the data module connected to the configuration and to the file, the case with every right.
class InSheetWindowFixture : public SheetFixture {
  protected:
    void TearDown() override {
        delete Form;  // unless the window that held it took it along
        Data.reset();
        SheetFixture::TearDown();
    }
    // Opens the window on the case of `biz`. `place` shows it (in an MDI area, say); without
    // it the window is shown alone.
    void OpenWindow(int biz, const std::function<void(TInSheetEditForm*)>& place = {}) {
        Rec.reset();
        Data = std::make_unique<TDataMain>();
        Data->ConnectMain(Config->Path("Filora.MDB"));
        Data->ConnectRec(Temp.Path("case.mdb"));
        Form = new TInSheetEditForm();
        Form->RecData().UserID = UserID;
        TRecItem* item = Form->RecData().AddItem(1);
        item->BizID = biz;
        item->OwnerBizID = biz;
        item->Rights = kAllRights;
        item->DispName = "案卷.mdb";
        ASSERT_EQ(Form->Setup(kActInSheet), 0);
        if (place)
            place(Form);
        else
            Form->show();
        Form->BuildSheetTree();
    }
    QTreeWidgetItem* Find(const QString& caption) const {
        const auto found = Form->Tree()->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Adds records named `names` to the group node `group`, as "增加记录" does.
    void AddRecords(const QString& group, const QStringList& names) {
        for (const QString& name : names) {
            Form->Tree()->setCurrentItem(Find(group));
            Prompts->Answers = {name};
            Form->AddRec();
        }
    }
    // Shows the sheet `caption` of the record node `record`.
    void ShowSheetOf(const QString& record, const QString& caption) {
        QTreeWidgetItem* node = Find(record);
        ASSERT_TRUE(node) << qPrintable(record);
        for (int i = 0; i < node->childCount(); ++i)
            if (node->child(i)->text(0) == caption)
                Form->Tree()->setCurrentItem(node->child(i));
    }
    TInSheet* Current() const {
        return Form->Controller()->Sheet(Form->Controller()->CurrentSheet);
    }
    // The first button of the current sheet that `match` accepts.
    template <class B>
    B* SheetButton(const std::function<bool(B*)>& match) const {
        for (B* b : TSheetBinder::ContainerOf(*Current())->findChildren<B*>())
            if (match(b))
                return b;
        return nullptr;
    }

    int UserID = 0;
    std::unique_ptr<TDataMain> Data;
    QPointer<TInSheetEditForm> Form;
};
