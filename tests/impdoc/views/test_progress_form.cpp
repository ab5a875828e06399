/*
 * Tests TProgressForm, the busy window kept as a single current instance. ShowForm replaces and
 * frees any window shown before, and CloseForm frees it and clears Current. TProgressScope shows
 * one for a block, and while it is up keyboard and mouse input reach no window. The fixture shows
 * a main window with a line edit and a button to aim input at. TearDown closes any form left, so
 * none leaks into the next test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "impdoc/views/progress_form.h"

namespace {

class ProgressFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Main.setGeometry(100, 100, 800, 600);
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        Edit = new QLineEdit;
        Button = new QPushButton("按钮");
        layout->addWidget(Edit);
        layout->addWidget(Button);
        Main.setCentralWidget(central);
        Main.show();
        QApplication::processEvents();
    }
    void TearDown() override { TProgressForm::CloseForm(); }

    QMainWindow Main;
    QLineEdit* Edit = nullptr;
    QPushButton* Button = nullptr;
};

TEST_F(ProgressFormTest, AWaitWindowOnTopOfTheMainWindowWithoutButtons) {
    TProgressForm* form = TProgressForm::ShowForm("正在打印 a.jpg");
    EXPECT_EQ(form->windowTitle(), "请等待");
    EXPECT_EQ(form->Text(), "正在打印 a.jpg");
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinMaxButtonsHint));
    EXPECT_TRUE(form->isVisible());
    // The form must be centred over the main window to within 2 pixels of Manhattan distance.
    EXPECT_LE((form->frameGeometry().center() - Main.frameGeometry().center()).manhattanLength(),
              2);
}

TEST_F(ProgressFormTest, ShowingOneFreesTheOneBefore) {
    QPointer<TProgressForm> first = TProgressForm::ShowForm("一");
    QPointer<TProgressForm> second = TProgressForm::ShowForm("二");
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(TProgressForm::Current(), second.data());
    TProgressForm::CloseForm();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(TProgressForm::Current(), nullptr);
    TProgressForm::CloseForm();  // none shown: nothing happens
}

TEST_F(ProgressFormTest, KeyboardAndMouseReachNoWindowWhileItIsShown) {
    int clicks = 0;
    QObject::connect(Button, &QPushButton::clicked, [&clicks] { ++clicks; });
    Edit->setFocus();
    {
        // Input sent while the scope lives is swallowed and Escape does not close the form;
        // leaving the block frees it.
        TProgressScope busy("请稍候");
        QTest::keyClicks(Edit, "abc");
        QTest::mouseClick(Button, Qt::LeftButton);
        QTest::keyClick(TProgressForm::Current(), Qt::Key_Escape);
        EXPECT_NE(TProgressForm::Current(), nullptr);  // Escape did not close it
    }
    EXPECT_EQ(Edit->text(), "");
    EXPECT_EQ(clicks, 0);
    // Freed, it lets input through again.
    QTest::keyClicks(Edit, "abc");
    QTest::mouseClick(Button, Qt::LeftButton);
    EXPECT_EQ(Edit->text(), "abc");
    EXPECT_EQ(clicks, 1);
}

TEST_F(ProgressFormTest, SettingTheTextLetsPendingEventsRun) {
    TProgressForm* form = TProgressForm::ShowForm();
    bool ran = false;
    // A zero timer runs only when events are processed, so ran being true shows that SetText pumps
    // the event loop.
    QTimer::singleShot(0, [&ran] { ran = true; });
    form->SetText("第二页");
    EXPECT_TRUE(ran);
    EXPECT_EQ(form->Text(), "第二页");
}

}  // namespace
