/*
 * Drives the image-editing dialogs and TImageEditRunner through real widgets with simulated keys
 * and clicks. Messages and input boxes go to scripted prompts installed for the scope of a test.
 * These record each message as a kind and text and answer input boxes from a list. Run opens its
 * dialog modally, so a test queues the dialog's actions with WhenShown before calling Run. The
 * runner's result carries an Outcome, the image and whether to write it back. The last tests cover
 * writing a page back into its JPEG and the layout of the image menu.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "imaging_fixture.h"
#include "platform/imaging/dialogs/image_dialogs.h"
#include "platform/imaging/dialogs/image_edit.h"
#include "platform/imaging/page_image.h"
#include "platform/ui/prompts.h"
#include "test_support.h"

namespace {

// Acts on the next modal dialog of the kind once it shows, then cancels it if it is still
// open, so that a test never waits on a dialog.
template <class TForm>
void WhenShown(std::function<void(TForm*)> act) {
    // A zero-time single shot waits for the next event-loop pass, which comes once Run has entered
    // the dialog's own loop; queued after Run it would be too late.
    QTimer::singleShot(0, [act] {
        auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
        // ASSERT inside the lambda returns only from the lambda, so with no dialog of the kind the
        // action is skipped and the test is marked failed.
        ASSERT_NE(form, nullptr) << "no dialog of the kind was shown";
        act(form);
        // Rejecting what the action left open lets the dialog's loop return, so a refused value
        // cannot leave Run waiting.
        if (form->isVisible())
            form->reject();
    });
}

// The scripted prompts, also recording what each input box showed when it opened.
class TShownInputs : public TScriptedPrompts {
  public:
    // One entry per input box, "caption|label|value", holding the value as shown before the
    // scripted answer replaces it.
    QStringList Shown;
    bool Input(const QString& caption, const QString& label, QString& value) override {
        Shown << caption + u'|' + label + u'|' + value;
        return TScriptedPrompts::Input(caption, label, value);
    }
};

// Installs a TShownInputs as the global prompts for its lifetime and restores the replaced ones on
// destruction, so later tests see their own prompts.
class TInputPrompts {
  public:
    TInputPrompts() {
        auto prompts = std::make_unique<TShownInputs>();
        // The raw pointer is taken before the move empties the unique_ptr; the object stays with
        // the prompt holder until the destructor swaps the previous prompts back.
        Prompts_ = prompts.get();
        Previous_ = SetPrompts(std::move(prompts));
    }
    ~TInputPrompts() { SetPrompts(std::move(Previous_)); }
    // Lets a test reach Answers and Shown as with TScopedPrompts. Kinds needs the TScriptedPrompts
    // itself, which is why tests below pass prompts.operator->().
    TShownInputs* operator->() { return Prompts_; }

  private:
    TShownInputs* Prompts_;
    std::unique_ptr<TPrompts> Previous_;
};

// Flattening each record to "kind:text" lets a whole sequence of messages be compared in one
// expectation.
QStringList Kinds(const TScriptedPrompts& prompts) {
    QStringList kinds;
    for (const auto& r : prompts.Records)
        kinds << r.Kind + u':' + r.Text;
    return kinds;
}

// ---- the dialogs

TEST(ImageCropDialog, TakesFourWholeNumbers) {
    // A refused case must keep the dialog open with the one info message; "007" is accepted and
    // read as 7.
    const struct {
        QStringList Texts;
        bool Accepted;
    } cases[] = {
        {{"10", "20", "30", "40"}, true},
        {{"0", "0", "0", "0"}, true},
        {{"007", "0", "0", "0"}, true},
        {{"", "0", "0", "0"}, false},
        {{"5", "5", "5", ""}, false},
        // Larger than any whole number the program holds.
        {{"99999999999", "0", "0", "0"}, false},
    };
    for (const auto& c : cases) {
        // Fresh prompts per case, so messages from one case are not counted in the next.
        TScopedPrompts prompts;
        TImpDocCropForm form;
        form.show();
        QLineEdit* edits[] = {form.LeftEdit(), form.RightEdit(), form.TopEdit(), form.BottomEdit()};
        for (int i = 0; i < 4; ++i) {
            // Select-all and Backspace clear the box through the key path, so the typed text meets
            // the same per-key filtering a user's keys would.
            edits[i]->selectAll();
            QTest::keyClick(edits[i], Qt::Key_Backspace);
            QTest::keyClicks(edits[i], c.Texts[i]);
        }
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        const QString what = c.Texts.join(u',');
        EXPECT_EQ(form.result() == QDialog::Accepted, c.Accepted) << what.toStdString();
        EXPECT_EQ(form.isVisible(), !c.Accepted) << what.toStdString();
        EXPECT_EQ(Kinds(*prompts),
                  c.Accepted ? QStringList() : QStringList({QStringLiteral("info:输入值不合法！")}))
            << what.toStdString();
        if (c.Accepted) {
            const TCropMargins m = form.Margins();
            // Left is compared with the text's integer value because "007" comes back as 7; the
            // other texts are already in that form.
            EXPECT_EQ(QStringList({QString::number(m.Left), QString::number(m.Right),
                                   QString::number(m.Top), QString::number(m.Bottom)}),
                      QStringList({QString::number(c.Texts[0].toInt()), c.Texts[1], c.Texts[2],
                                   c.Texts[3]}));
        }
    }
}

// Letters, minus sign, space and dot are dropped as typed, leaving the digits.
TEST(ImageCropDialog, BoxesTakeOnlyDigits) {
    TImpDocCropForm form;
    EXPECT_EQ(form.windowTitle(), "裁剪");
    EXPECT_TRUE(form.OkButton()->isDefault());
    form.LeftEdit()->clear();
    QTest::keyClicks(form.LeftEdit(), "1a-2 .3");
    EXPECT_EQ(form.LeftEdit()->text(), "123");
    QTest::keyClick(form.LeftEdit(), Qt::Key_Backspace);
    EXPECT_EQ(form.LeftEdit()->text(), "12");
}

TEST(ImageFormatDialog, OpensOnTheFormatGivenAndReturnsTheChoices) {
    for (int index = 0; index < kPixelFormatCount; ++index) {
        TImpDocFrmtForm form(index);
        for (int i = 0; i < kPixelFormatCount; ++i)
            EXPECT_EQ(form.FormatButton(i)->isChecked(), i == index);
    }
    TImpDocFrmtForm form(5);
    EXPECT_EQ(form.windowTitle(), "格式化");
    const char* names[] = {"黑白", "16级灰度", "256级灰度", "16色", "256色", "24位"};
    for (int i = 0; i < kPixelFormatCount; ++i)
        EXPECT_EQ(form.FormatButton(i)->text(), QString::fromUtf8(names[i]));
    EXPECT_EQ(form.QuantizeBox()->text(), "纹理化");
    EXPECT_EQ(form.DitherBox()->text(), "量子化");
    form.show();
    // The fourth button selects Colour16; after one click on DitherBox, dither is on and quantize
    // off.
    QTest::mouseClick(form.FormatButton(3), Qt::LeftButton);
    QTest::mouseClick(form.DitherBox(), Qt::LeftButton);
    QTest::mouseClick(form.OkButton(), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Format(), TPixelFormat::Colour16);
    EXPECT_FALSE(form.Options().Quantize);
    EXPECT_TRUE(form.Options().Dither);
}

// The form opens on 640×480 and is shown so key clicks reach it. Prompts is declared before Form,
// so it is built first and destroyed last, and it catches any message the form raises.
class ImageResizeDialog : public ::testing::Test {
  protected:
    void SetUp() override { Form.show(); }
    // Replaces the width's text by typing, as the user does after selecting it all.
    void TypeWidth(const QString& text) {
        // With the text selected, the first typed key replaces it all.
        Form.WidthEdit()->selectAll();
        QTest::keyClicks(Form.WidthEdit(), text);
    }
    TScopedPrompts Prompts;
    TImpDocResizeForm Form{QSize(640, 480)};
};

TEST_F(ImageResizeDialog, AValueAbove2000PutsBackTheOpeningValue) {
    EXPECT_EQ(Form.windowTitle(), "调整尺寸");
    EXPECT_TRUE(Form.OkButton()->isDefault());
    // The value passes 2000 only at the fourth key. The warning comes then, the box returns to the
    // opening 640 and the cursor goes to its end.
    TypeWidth("2001");
    EXPECT_EQ(Kinds(*Prompts), QStringList({QStringLiteral("warning:输入值不能超过2000！")}));
    EXPECT_EQ(Form.WidthEdit()->value(), 640);
    EXPECT_EQ(Form.WidthEdit()->text(), "640");
    EXPECT_EQ(Form.WidthEdit()->Editor()->cursorPosition(), 3);
    // 2000 itself is taken.
    Prompts->Records.clear();
    TypeWidth("2000");
    EXPECT_TRUE(Prompts->Records.isEmpty());
    EXPECT_EQ(Form.WidthEdit()->value(), 2000);
}

TEST_F(ImageResizeDialog, OnlyDigitsAndAFifthOnlyOverASelection) {
    TypeWidth("1a2 -3");
    EXPECT_EQ(Form.WidthEdit()->text(), "123");
    QTest::keyClicks(Form.WidthEdit(), "4");
    EXPECT_EQ(Form.WidthEdit()->text(), "1234");
    // Four digits and nothing selected: a fifth is refused, silently.
    QTest::keyClick(Form.WidthEdit(), Qt::Key_End);
    QTest::keyClicks(Form.WidthEdit(), "5");
    EXPECT_EQ(Form.WidthEdit()->text(), "1234");
    EXPECT_TRUE(Prompts->Records.isEmpty());
    // Over a selection of the last digit it replaces it.
    Form.WidthEdit()->Editor()->setSelection(3, 1);
    QTest::keyClicks(Form.WidthEdit(), "5");
    EXPECT_EQ(Form.WidthEdit()->text(), "1235");
    QTest::keyClick(Form.WidthEdit(), Qt::Key_Backspace);
    EXPECT_EQ(Form.WidthEdit()->text(), "123");
}

TEST_F(ImageResizeDialog, TheArrowsKeepTo1Through2000) {
    // stepBy clamps without a message: 1999 + 5 stops at 2000 and 2 − 5 at 1.
    Form.WidthEdit()->setValue(1999);
    Form.WidthEdit()->stepBy(5);
    EXPECT_EQ(Form.WidthEdit()->value(), 2000);
    Form.WidthEdit()->setValue(2);
    Form.WidthEdit()->stepBy(-5);
    EXPECT_EQ(Form.WidthEdit()->value(), 1);
    EXPECT_TRUE(Prompts->Records.isEmpty());
}

TEST_F(ImageResizeDialog, ConfirmNeedsBothValuesAbove0) {
    const struct {
        const char* Width;
        bool Accepted;
    } cases[] = {{"0", false}, {"", false}, {"300", true}};
    for (const auto& c : cases) {
        Prompts->Records.clear();
        TypeWidth(QString::fromLatin1(c.Width));
        // For the empty row nothing was typed over the selection, so Backspace deletes it and the
        // box is empty when OK is clicked.
        if (QString::fromLatin1(c.Width).isEmpty())
            QTest::keyClick(Form.WidthEdit(), Qt::Key_Backspace);
        QTest::mouseClick(Form.OkButton(), Qt::LeftButton);
        EXPECT_EQ(Form.result() == QDialog::Accepted, c.Accepted) << c.Width;
        EXPECT_EQ(Kinds(*Prompts),
                  c.Accepted ? QStringList()
                             : QStringList({QStringLiteral("info:输入像素值必须大于0！")}))
            << c.Width;
    }
    // Only the last, accepted row sets the width; the height keeps its opening 480.
    EXPECT_EQ(Form.Size(), QSize(300, 480));
}

TEST(ImageResizeDialogOfALargeScan, OpensWithItsSize) {
    TScopedPrompts prompts;
    TImpDocResizeForm form(QSize(12000, 3000));
    // An opening size above 2000 on either side is kept as given.
    EXPECT_EQ(form.Size(), QSize(12000, 3000));
    // What is typed over it is still held to 2000, and the opening value comes back.
    form.show();
    form.HeightEdit()->selectAll();
    QTest::keyClicks(form.HeightEdit(), "2500");
    // 2500 passes 2000 at its fourth key, so the box returns to its opening 3000 with one warning.
    EXPECT_EQ(form.HeightEdit()->value(), 3000);
    EXPECT_EQ(prompts->Records.size(), 1);
    // Four digits left: a fifth is refused even where the edit would hold the number.
    QTest::keyClick(form.WidthEdit(), Qt::Key_End);
    // "12000" loses its last digit, leaving four, so a fifth "0" is refused even though 12000 was
    // the opening value.
    QTest::keyClick(form.WidthEdit(), Qt::Key_Backspace);
    QTest::keyClicks(form.WidthEdit(), "0");
    EXPECT_EQ(form.WidthEdit()->text(), "1200");
    EXPECT_EQ(prompts->Records.size(), 1);
}

// ---- the runner

const QImage& Page() {
    // Built once from a fixed seed, so each test and comparison sees the same 100×50 page.
    static const QImage image = Noise(100, 50, 4);
    return image;
}

// Ten pixels off each side of 100×50 leaves 80×30, whose corner is source pixel (10, 10).
TEST(ImageEditRunner, CropsWithTheDialog) {
    TScopedPrompts prompts;
    TImageEditRunner runner;
    WhenShown<TImpDocCropForm>([](TImpDocCropForm* form) {
        for (QLineEdit* edit :
             {form->LeftEdit(), form->RightEdit(), form->TopEdit(), form->BottomEdit()})
            edit->setText("10");
        form->Confirm();
    });
    const TImageEdit edit = runner.Run(TImageOperation::Crop, Page());
    EXPECT_EQ(edit.Outcome, TEditOutcome::Changed);
    EXPECT_EQ(edit.Image.size(), QSize(80, 30));
    EXPECT_EQ(edit.Image.pixel(0, 0), Page().pixel(10, 10));
}

// Left 60 plus right 50 exceed the page width of 100, so the runner warns and keeps the image.
// Both that and a cancelled crop give Unchanged with WriteBack true, unlike a cancelled format
// change.
TEST(ImageEditRunner, ACropTooLargeOrCancelledLeavesTheImageAndIsWrittenBack) {
    TScopedPrompts prompts;
    TImageEditRunner runner;
    WhenShown<TImpDocCropForm>([](TImpDocCropForm* form) {
        form->LeftEdit()->setText("60");
        form->RightEdit()->setText("50");
        form->Confirm();
    });
    TImageEdit edit = runner.Run(TImageOperation::Crop, Page());
    EXPECT_EQ(Kinds(*prompts), QStringList({QStringLiteral("warning:输入的值过大！")}));
    EXPECT_EQ(edit.Outcome, TEditOutcome::Unchanged);
    EXPECT_TRUE(edit.WriteBack());
    EXPECT_TRUE(SameImage(edit.Image, Page()));

    prompts->Records.clear();
    WhenShown<TImpDocCropForm>([](TImpDocCropForm* form) {
        form->LeftEdit()->setText("30");
        form->CancelButton()->click();
    });
    edit = runner.Run(TImageOperation::Crop, Page());
    EXPECT_TRUE(prompts->Records.isEmpty());
    EXPECT_EQ(edit.Outcome, TEditOutcome::Unchanged);
    EXPECT_TRUE(edit.WriteBack());
    EXPECT_TRUE(SameImage(edit.Image, Page()));
}

// Each refused answer is shown as the box's value on the next ask, starting from the default 1.0.
// "abc" is not a number, 7.01 is above the range and " 0.05" below it, so only "7.0" is taken. The
// result must equal CorrectGamma at 7.0.
TEST(ImageEditRunner, GammaAsksAgainShowingWhatWasTyped) {
    TInputPrompts prompts;
    prompts->Answers = {"abc", "7.01", " 0.05", "7.0"};
    TImageEditRunner runner;
    const TImageEdit edit = runner.Run(TImageOperation::Gamma, Page());
    const QString ask = QStringLiteral("微调|微调大小(0.1 - 7.0)|");
    EXPECT_EQ(prompts->Shown, QStringList({ask + "1.0", ask + "abc", ask + "7.01", ask + " 0.05"}));
    const QString refused = QStringLiteral("warning:输入的值必须在0.1到7.0之间！");
    EXPECT_EQ(Kinds(*prompts.operator->()).filter(u"warning:"),
              QStringList({refused, refused, refused}));
    EXPECT_EQ(edit.Outcome, TEditOutcome::Changed);
    EXPECT_TRUE(SameImage(edit.Image, CorrectGamma(Page(), 7.0)));
}

// Both ends, 0.1 and 7, are accepted; "ok" takes the shown default, and a cancel after one refusal
// gives Cancelled with that one warning.
TEST(ImageEditRunner, GammaBoundsAndCancel) {
    const struct {
        QStringList Answers;
        TEditOutcome Outcome;
        int Warnings;
    } cases[] = {
        {{"0.1"}, TEditOutcome::Changed, 0},
        {{"7"}, TEditOutcome::Changed, 0},
        {{"ok"}, TEditOutcome::Changed, 0},  // the default 1.0
        {{"0.09", "cancel"}, TEditOutcome::Cancelled, 1},
        {{"cancel"}, TEditOutcome::Cancelled, 0},
    };
    for (const auto& c : cases) {
        TScopedPrompts prompts;
        prompts->Answers = c.Answers;
        const TImageEdit edit = TImageEditRunner().Run(TImageOperation::Gamma, Page());
        EXPECT_EQ(edit.Outcome, c.Outcome) << c.Answers.join(u',').toStdString();
        EXPECT_EQ(Kinds(*prompts).filter(u"warning:").size(), c.Warnings);
    }
}

TEST(ImageEditRunner, RotationTakesAnyNumber) {
    const struct {
        const char* Answer;
        TEditOutcome Outcome;
        QStringList Messages;
        QSize Size;
    } cases[] = {
        {"90", TEditOutcome::Changed, {}, {50, 100}},
        {"-90.0", TEditOutcome::Changed, {}, {50, 100}},
        {"1.8e2", TEditOutcome::Changed, {}, {100, 50}},
        {"ok", TEditOutcome::Changed, {}, {107, 107}},  // the default 45
        {"abc", TEditOutcome::Cancelled, {QStringLiteral("info:输入的角度值非法")}, {100, 50}},
        {"", TEditOutcome::Cancelled, {QStringLiteral("info:输入的角度值非法")}, {100, 50}},
        {"cancel", TEditOutcome::Cancelled, {}, {100, 50}},
    };
    for (const auto& c : cases) {
        TInputPrompts prompts;
        prompts->Answers = {QString::fromLatin1(c.Answer)};
        const TImageEdit edit = TImageEditRunner().Run(TImageOperation::RotateArbitrary, Page());
        EXPECT_EQ(prompts->Shown, QStringList({QStringLiteral("旋转|旋转角度|45")}));
        EXPECT_EQ(edit.Outcome, c.Outcome) << c.Answer;
        EXPECT_EQ(Kinds(*prompts.operator->()).filter(u"info:"), c.Messages) << c.Answer;
        EXPECT_EQ(edit.Image.size(), c.Size) << c.Answer;
    }
}

// Page() is 24-bit, so the dialog opens on button 5. After converting to button 1, the next run
// opens on 1, and cancelling it gives Cancelled with no write-back.
TEST(ImageEditRunner, FormatChangeOpensOnTheImagesFormat) {
    TScopedPrompts prompts;
    TImageEditRunner runner;
    WhenShown<TImpDocFrmtForm>([](TImpDocFrmtForm* form) {
        EXPECT_TRUE(form->FormatButton(5)->isChecked());
        form->FormatButton(1)->setChecked(true);
        form->OkButton()->click();
    });
    TImageEdit edit = runner.Run(TImageOperation::FormatChange, Page());
    EXPECT_EQ(edit.Outcome, TEditOutcome::Changed);
    EXPECT_EQ(FormatIndexOf(edit.Image), 1);

    WhenShown<TImpDocFrmtForm>([](TImpDocFrmtForm* form) {
        EXPECT_TRUE(form->FormatButton(1)->isChecked());
        form->CancelButton()->click();
    });
    edit = runner.Run(TImageOperation::FormatChange, edit.Image);
    EXPECT_EQ(edit.Outcome, TEditOutcome::Cancelled);
    EXPECT_FALSE(edit.WriteBack());
}

TEST(ImageEditRunner, ResizeOpensOnTheImagesSize) {
    TScopedPrompts prompts;
    TImageEditRunner runner;
    // The dialog opens on the image's own 100×50; only the width changes, to 30.
    WhenShown<TImpDocResizeForm>([](TImpDocResizeForm* form) {
        EXPECT_EQ(form->Size(), QSize(100, 50));
        form->WidthEdit()->setValue(30);
        form->OkButton()->click();
    });
    TImageEdit edit = runner.Run(TImageOperation::Resize, Page());
    EXPECT_EQ(edit.Outcome, TEditOutcome::Changed);
    EXPECT_EQ(edit.Image.size(), QSize(30, 50));

    WhenShown<TImpDocResizeForm>([](TImpDocResizeForm* form) { form->CancelButton()->click(); });
    edit = runner.Run(TImageOperation::Resize, Page());
    EXPECT_EQ(edit.Outcome, TEditOutcome::Cancelled);
}

// Commands without a dialog must equal the matching image function applied directly, pixel for
// pixel, with brightness stepped by 3 and contrast by kContrastStep each way, and must raise no
// prompt.
TEST(ImageEditRunner, OtherCommandsApplyAtOnce) {
    TScopedPrompts prompts;
    const QImage image = FromColours(2, 1, {qRgb(10, 20, 30), qRgb(200, 100, 50)});
    const struct {
        TImageOperation Operation;
        QImage Expected;
    } cases[] = {
        {TImageOperation::Rotate90, Rotate90(image)},
        {TImageOperation::Rotate180, Rotate180(image)},
        {TImageOperation::Rotate270, Rotate270(image)},
        {TImageOperation::FlipHorizontal, FlipHorizontal(image)},
        {TImageOperation::FlipVertical, FlipVertical(image)},
        {TImageOperation::Negative, Negative(image)},
        {TImageOperation::Sharpen, Sharpen(image)},
        {TImageOperation::Smooth, Smooth(image)},
        {TImageOperation::BrightnessUp, ChangeBrightness(image, 3)},
        {TImageOperation::BrightnessDown, ChangeBrightness(image, -3)},
        {TImageOperation::ContrastUp, ChangeContrast(image, kContrastStep)},
        {TImageOperation::ContrastDown, ChangeContrast(image, -kContrastStep)},
        {TImageOperation::Edges, DetectEdges(image)},
        {TImageOperation::Emboss, Emboss(image)},
        {TImageOperation::Grey, Grey(image)},
    };
    for (const auto& c : cases) {
        const TImageEdit edit = TImageEditRunner().Run(c.Operation, image);
        EXPECT_EQ(edit.Outcome, TEditOutcome::Changed) << int(c.Operation);
        EXPECT_TRUE(edit.Image == c.Expected) << int(c.Operation);
    }
    EXPECT_TRUE(prompts->Records.isEmpty());
}

TEST(PageWriteBack, AConvertedPageGoesBackIntoItsJpeg) {
    TScopedPrompts prompts;
    TTempFolder folder;
    const QString path = folder.Path("page.jpg");
    // ASSERT stops the test if the first save fails, since each later step reads this file.
    ASSERT_TRUE(SavePageImage(Page(), path));
    const QImage mono = ConvertPixelFormat(Page(), TPixelFormat::BlackWhite);
    EXPECT_TRUE(WriteBackPageImage(mono, path));
    // Read back from the JPEG, the converted black-and-white page reports format index 2, not 0.
    EXPECT_EQ(FormatIndexOf(LoadPageImage(path)), 2);
    // A failure that is not the encoder's is only returned.
    const TImageSaveResult failed =
        WriteBackPageImage(QImage(70000, 1, QImage::Format_RGB32), path);
    EXPECT_FALSE(failed);
    EXPECT_FALSE(failed.FormatNotStorable);
    EXPECT_TRUE(prompts->Records.isEmpty());
    EXPECT_EQ(LoadPageImage(path).size(), Page().size());
}

// ---- the menu

TEST(ImageMenu, HoldsTheCommandsInTheirPlaces) {
    QWidget window;
    QMenu* menu = BuildImageEditMenu(&window);
    EXPECT_EQ(menu->title(), "图像编辑");
    // Each item: its caption, below the submenu's caption, its name and operation.
    QStringList items;
    // Submenus are flattened one level as "submenu/item", and an action with no operation prints
    // -1.
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu()) {
            for (QAction* b : sub->actions()) {
                const auto op = ImageOperationOf(b);
                items << a->text() + u'/' + b->text() + u' ' + b->objectName() + u' ' +
                             QString::number(op ? int(*op) : -1);
            }
        } else {
            const auto op = ImageOperationOf(a);
            items << a->text() + u' ' + a->objectName() + u' ' +
                         QString::number(op ? int(*op) : -1);
        }
    }
    // Operations run 0 to 19 in menu order, and the object names are matched exactly, case
    // included.
    EXPECT_EQ(items, QStringList({
                         "旋转/90度 dx90 0",
                         "旋转/180度 dx180 1",
                         "旋转/270度 dx270 2",
                         "旋转/任意角度 dxRotateArbitrary 3",
                         "翻转/水平 dxFlipHorizontal 4",
                         "翻转/垂直 dxFlipVerticalMenu 5",
                         "底片 dxNegative 6",
                         "裁剪 dxcrop 7",
                         "清晰 dxSharpen 8",
                         "柔化 dxsmooth 9",
                         "亮度/增强 brightincrease 10",
                         "亮度/减弱 dxbrightdecrease 11",
                         "对比/增强 dxincreasecomp 12",
                         "对比/减弱 dxdecreasecomp 13",
                         "边缘 dxedge 14",
                         "微调 dxgamma 15",
                         "浮雕 dxemboss 16",
                         "灰度 dxGray 17",
                         "格式转化 dxformatchange 18",
                         "调整尺寸 dxResize 19",
                     }));
    // The menu's own action carries no operation.
    EXPECT_FALSE(ImageOperationOf(menu->menuAction()));
    // A title passed in replaces the default one.
    EXPECT_EQ(BuildImageEditMenu(&window, QStringLiteral("图象编辑"))->title(), "图象编辑");
}

}  // namespace
