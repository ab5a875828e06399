/*
 * Shows one case of a report file in four labels and saves or discards its file. The caller fills
 * RecData_ and the new flag, then calls Setup. Setup fails with 1 when there is no record;
 * otherwise it fills the labels and lists the window under its display name. Save names a new file
 * and adds it to the recent files. Closing asks about an unnamed file first, then tells the close
 * handler.
 */
#include "shell/case_placeholder_form.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/mdi_host.h"
#include "data/app_state.h"
#include "data/data_main.h"
#include "data/queries.h"
#include "platform/ui/prompts.h"
#include "workspace/report_file.h"

TCasePlaceholderForm::TCasePlaceholderForm(QWidget* parent) : QWidget(parent) {
    setMinimumSize(520, 300);
    auto* layout = new QVBoxLayout(this);
    auto* box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    auto* form = new QFormLayout(box);
    BizLabel_ = new QLabel(box);
    FileLabel_ = new QLabel(box);
    FileLabel_->setWordWrap(true);
    FileLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    RecLabel_ = new QLabel(box);
    StateLabel_ = new QLabel(box);
    form->addRow(QStringLiteral("业务类型："), BizLabel_);
    form->addRow(QStringLiteral("报件文件："), FileLabel_);
    form->addRow(QStringLiteral("案卷号："), RecLabel_);
    form->addRow(QStringLiteral("文件状态："), StateLabel_);
    layout->addWidget(box);
    auto* note = new QLabel(
        QStringLiteral("本版本尚未提供填表窗口，报件文件已建立。保存时为新报件指定文件名称。"),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* saveBtn = new QPushButton(QStringLiteral("保存(&S)"), this);
    auto* closeBtn = new QPushButton(QStringLiteral("关闭(&C)"), this);
    buttons->addWidget(saveBtn);
    buttons->addWidget(closeBtn);
    layout->addLayout(buttons);
    connect(saveBtn, &QPushButton::clicked, this, [this] { Save(); });
    // Closes the frame that holds the form when there is one, else the form alone.
    connect(closeBtn, &QPushButton::clicked, this, [this] {
        if (QWidget* frame = parentWidget())
            frame->close();
        else
            close();
    });
}

// Leaves the window list even when destroyed without a close event.
TCasePlaceholderForm::~TCasePlaceholderForm() {
    UnregisterWindow(kWindowListName, this);
}

// Empty while no record is loaded; only the first record counts.
QString TCasePlaceholderForm::DispName() const {
    return RecData_.Count() > 0 ? RecData_.Items(0)->DispName : QString();
}

// The action tag is ignored; 1 means there is no record to show, 0 means success.
int TCasePlaceholderForm::Setup(int) {
    if (RecData_.Count() == 0)
        return 1;
    ShowCase();
    return 0;
}

void TCasePlaceholderForm::ShowCase() {
    const TRecItem* item = RecData_.Items(0);
    QString bizName;
    // A failing query leaves bizName empty, so the caption shows only the number, as in "（12）".
    try {
        const TRecordSet biz = OpenMainSQL(Sql::Businesses::NameOf(), {item->BizID});
        if (biz.RowCount() > 0)
            bizName = biz.Value(0, 0).toString();
    } catch (const std::exception&) {
        // Only a caption: the business number beside it still tells the case.
    }
    BizLabel_->setText(QStringLiteral("%1（%2）").arg(bizName).arg(item->BizID));
    FileLabel_->setText(CurReportFile());
    RecLabel_->setText(QString::number(item->RecID));
    StateLabel_->setText(NewFlag_ ? QStringLiteral("新报件（临时文件名，保存时命名）")
                                  : QStringLiteral("已命名"));
    // Runs again after each save, so the caption picks up a display name the save gave.
    RegisterWindow(kWindowListName, QStringLiteral("填表-当前案卷:") + item->DispName, this);
}

// No record counts as success. disp goes into SaveReportFileAs and is stored back on the record
// afterwards. The cancel marker means the user backed out, and an empty result adds nothing to the
// recent files.
bool TCasePlaceholderForm::Save() {
    if (RecData_.Count() == 0)
        return true;
    QString disp = DispName();
    const QString result = SaveReportFileAs(disp, NewFlag_);
    if (result == kSaveCancelledMarker)
        return false;
    if (!result.isEmpty())
        AddRecentFile(result);
    RecData_.Items(0)->DispName = disp;
    ShowCase();
    return true;
}

// Only a new, unnamed file is asked about. Cancel, or Yes with a save that fails or is cancelled,
// keeps the window open. No deletes the temporary file. A named file closes without a question.
void TCasePlaceholderForm::closeEvent(QCloseEvent* event) {
    if (NewFlag_) {
        const TPromptAnswer answer =
            Prompts().Ask(TPromptKind::Confirmation, QStringLiteral("是否保存当前案卷数据？"),
                          TPromptButtons::YesNoCancel);
        if (answer == TPromptAnswer::Cancel || (answer == TPromptAnswer::Yes && !Save())) {
            event->ignore();
            return;
        }
        if (answer == TPromptAnswer::No)
            DeleteTempReportFile(DispName(), NewFlag_);
    }
    // Once accepted, the window leaves the list before the close handler hears of it.
    event->accept();
    UnregisterWindow(kWindowListName, this);
    if (CloseHandler_)
        CloseHandler_(this);
}
