/*
 * Tests for phrase handling. ResolvePhrase splits a phrase's content into literal parts and blank
 * parts. It fills $id$ markers through a lookup function and drops &name& markers. TPhraseParts
 * then moves between blanks, takes typed values and rebuilds the text, while PhraseFits and
 * FindPhraseByCode check length and find a phrase by its code. PhraseFields checks how
 * CaseFieldText reads fields of other sheets. PhraseWindow opens the modal TPhraseForm through the
 * window's phrase command and drives it from a zero-delay timer that runs inside the dialog's own
 * event loop.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "data/data_main.h"
#include "in_sheet_window_fixture.h"
#include "workspace/in_sheet_edit_form.h"
#include "workspace/phrase_form.h"
#include "workspace/phrases.h"

namespace {

// Lookup stub for $id$ markers: only ids 123 and 5 have text, and any other id gives an empty
// string, which resolves to nothing.
QString FieldTexts(int id) {
    if (id == 123)
        return QStringLiteral("张三");
    if (id == 5)
        return QStringLiteral("3#楼");
    return QString();
}

TEST(Phrases, MarkersResolveIntoLiteralsAndBlanks) {
    // Each case gives raw content, the joined text expected with blanks still empty, and the blank
    // names in order.
    const struct {
        const char* Content;
        const char* Shown;  // the literals joined, blanks still empty
        QStringList Blanks;
    } cases[] = {
        {"申请人$123$同意#日期#", "申请人张三同意", {"日期"}},
        {"&受理人&于#受理日期#受理，&科室&转办", "于受理，转办", {"受理日期"}},
        // A value holding the blank delimiter stays text.
        {"坐落$5$，#备注#", "坐落3#楼，", {"备注"}},
        // A field no sheet has, and a marker that names no field, leave nothing.
        {"缺$999$项$abc$", "缺项", {}},
        {"#甲##乙#", "", {"甲", "乙"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Content);
        // Blanks come back as parts flagged Blank whose Text is the name between the # signs, not
        // a value.
        const TPhraseParts parts = ResolvePhrase(QString::fromUtf8(c.Content), FieldTexts);
        EXPECT_EQ(parts.Text(), QString::fromUtf8(c.Shown));
        QStringList blanks;
        for (const TPhrasePart& p : parts.Parts())
            if (p.Blank)
                blanks << p.Text;
        EXPECT_EQ(blanks, c.Blanks);
    }
}

TEST(Phrases, TypingFillsTheBlankBetweenItsNeighbours) {
    TPhraseParts parts = ResolvePhrase("申请人$123$同意#日期#办理", FieldTexts);
    ASSERT_EQ(parts.Count(), 3);
    // The first selected part is the first blank, index 1, not the leading literal.
    EXPECT_EQ(parts.FirstSelected(), 1);
    parts.SetValue(1, "今天");
    EXPECT_EQ(parts.TextBefore(1), "申请人张三同意");
    EXPECT_EQ(parts.TextAfter(1), "办理");
    EXPECT_EQ(parts.Text(), "申请人张三同意今天办理");
    // A blank's caption is its name and value joined by a colon.
    EXPECT_EQ(parts.Caption(1), "日期:今天");
    parts.SetValue(0, "改不了");  // literals take no typing
    EXPECT_EQ(parts.Text(), "申请人张三同意今天办理");
}

TEST(Phrases, EnterMovesToTheNextBlankAndWrapsAround) {
    // Parts: literal, blank, literal, blank, blank, literal.
    const TPhraseParts parts = ResolvePhrase("甲#一#乙#二##三#丙", FieldTexts);
    ASSERT_EQ(parts.Count(), 6);
    // From literal 0 the next blank is 1, and from 3 it is the adjacent blank 4. From 4 or from
    // the trailing literal 5 it wraps to 1, since no blank follows.
    const struct { int From, To; } cases[] = {{0, 1}, {1, 3}, {3, 4}, {4, 1}, {5, 1}, {2, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(parts.NextBlank(c.From), c.To) << c.From;
    const TPhraseParts one = ResolvePhrase("请于#日期#前补正", FieldTexts);
    // With a single blank, moving on from that blank gives -1, while from the literal after it the
    // search wraps back to the blank.
    EXPECT_EQ(one.NextBlank(1), -1);
    EXPECT_EQ(one.NextBlank(2), 1);
    EXPECT_EQ(ResolvePhrase("同意登记", FieldTexts).NextBlank(0), -1);
}

TEST(Phrases, TheLimitCountsGbkBytes) {
    const struct {
        QString Text;
        bool Fits;
    } cases[] = {
        {QString(127, QChar(0x540C)) + "a", true},  // 255 bytes
        {QString(128, QChar(0x540C)), false},       // 256
        {QString(130, QChar(0x540C)), false},       // 260
        {QString(255, 'a'), true},
        {QString(256, 'a'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhraseFits(c.Text), c.Fits) << c.Text.size();
}

TEST(Phrases, FindingByCode) {
    // Codes "BY" and "by" differ only in case, so the lookups show which of them is found.
    const QList<TPhrase> phrases = {{1, "TY", "同意"}, {2, "BY", "不予"}, {3, "by", "第二个"}};
    // The match ignores case and returns the first match: "BY" finds index 1, never the later "by"
    // at 2. "ty" finds "TY", and a prefix such as "T" or an empty code finds nothing.
    EXPECT_EQ(FindPhraseByCode(phrases, "BY"), 1);
    EXPECT_EQ(FindPhraseByCode(phrases, "ty"), 0);
    EXPECT_EQ(FindPhraseByCode(phrases, "T"), -1);
    EXPECT_EQ(FindPhraseByCode(phrases, ""), -1);
}

// The field markers of a phrase look in the other sheets of the case.
class PhraseFields : public SheetFixture {};

TEST_F(PhraseFields, AFieldOfAnotherSheetShownOrNotAndOneTheCaseLacks) {
    Load(101);
    TInSheet* opinion = Show(1016);
    TCustomField* target = opinion->FieldByID(101601);
    ASSERT_TRUE(target);
    // The application sheet was never shown: its value comes from its table.
    ASSERT_FALSE(SheetOf(1011)->Built);
    // The application sheet's data set is reached directly, without showing the sheet.
    TClientDataSet& application = DataOf("toSheetTDDJSQS")->DataSet;
    // Append when the table is empty and Edit otherwise, so that Post leaves exactly one row
    // holding the name.
    if (application.RecordCount() == 0)
        application.Append();
    else
        application.Edit();
    application.FieldByName("SQRMC")->SetValue("甲公司");
    application.Post();
    EXPECT_EQ(CaseFieldText(*target, 101101), "甲公司");
    EXPECT_FALSE(SheetOf(1011)->Built) << "looking up a value builds no sheet";
    // Once shown, the field's own text.
    Show(1011)->FieldByID(101101)->WriteText("乙公司");
    Show(1016);
    EXPECT_EQ(CaseFieldText(*target, 101101), "乙公司");
    // For a field on the target's own sheet, the result is that field's GetText.
    EXPECT_EQ(CaseFieldText(*target, 101602), target->Sheet->FieldByID(101602)->GetText());
    // A field of another business, and one of no sheet at all.
    EXPECT_EQ(CaseFieldText(*target, 102101), "");
    EXPECT_EQ(CaseFieldText(*target, 999999), "");
}

// The phrase command of the input window, as the clerk uses it.
class PhraseWindow : public InSheetWindowFixture {
  protected:
    // Focuses the field's control, as entering it does, and runs the phrase command with
    // `drive` working the dialog it opens.
    QWidget* RunPhraseCommand(int fieldID, std::function<void(TPhraseForm&)> drive) {
        QWidget* control = TSheetBinder::ControlOf(*Current()->FieldByID(fieldID));
        EXPECT_TRUE(control);
        // Without a control the command is not run, so the test fails on the EXPECT above rather
        // than on a null pointer.
        if (!control)
            return nullptr;
        Form->activateWindow();
        QApplication::setActiveWindow(Form);
        control->setFocus();
        QApplication::processEvents();
        // Driven at the first turn of the dialog's loop.
        bool driven = false;
        // The timer is queued before the trigger, so it fires inside the modal dialog's exec loop.
        // If no dialog opens, it fires during processEvents below, finds no modal widget and does
        // nothing.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TPhraseForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            driven = true;
            drive(*form);
            // Rejecting a still-visible dialog ends its exec loop, so the trigger returns even
            // when drive clicked no button.
            if (form->isVisible())
                form->reject();
        });
        EXPECT_TRUE(Form->Action("PhraseBtn")->isEnabled());
        Form->Action("PhraseBtn")->trigger();
        QApplication::processEvents();
        // Either the dialog was driven or the window showed a message instead.
        EXPECT_TRUE(driven || !Prompts->Records.isEmpty()) << "no dialog and nothing said";
        return control;
    }
    // A sentinel text is returned for an unknown control type, so a failing comparison shows why
    // it failed.
    static QString TextOf(QWidget* control) {
        if (auto* line = qobject_cast<QLineEdit*>(control))
            return line->text();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
            return memo->toPlainText();
        if (auto* rich = qobject_cast<QTextEdit*>(control))
            return rich->toPlainText();
        return QStringLiteral("<no text control>");
    }
};

TEST_F(PhraseWindow, APhraseFoundByCodeIsFilledAndPastedIntoTheField) {
    OpenWindow(101);
    Form->Tree()->setCurrentItem(Find("土地登记申请书"));
    Current()->FieldByID(101101)->WriteText("甲公司");
    Form->Tree()->setCurrentItem(Find("审核意见"));
    ASSERT_EQ(Current()->InSheetID, 1016);
    QStringList memos, captions;
    QWidget* control = RunPhraseCommand(101601, [&](TPhraseForm& form) {
        // The first phrase is selected at once, its field markers filled from the other sheet.
        memos << form.PhraseMemo()->toPlainText();
        form.PhraseCodeEdit()->setText("bz");
        QTest::keyClick(form.PhraseCodeEdit(), Qt::Key_Return);
        // Code "bz" selects grid row 2, whose first blank is 补正期限.
        EXPECT_EQ(form.PhraseGrid()->currentRow(), 2);
        ASSERT_EQ(form.PhraseTree()->currentItem()->text(0), "补正期限");
        EXPECT_TRUE(form.InputEdit()->isEnabled());
        QTest::keyClicks(form.InputEdit(), "2024-06-30");
        QTest::keyClick(form.InputEdit(), Qt::Key_Return);  // on to the next blank
        ASSERT_EQ(form.PhraseTree()->currentItem()->text(0), "补正材料");
        form.InputEdit()->setText("");
        QTest::keyClicks(form.InputEdit(), "ID");
        // From the last blank, Enter wraps to the first, which still holds its typed value.
        QTest::keyClick(form.InputEdit(), Qt::Key_Return);  // back to the first
        captions << form.PhraseTree()->currentItem()->text(0);
        EXPECT_EQ(form.InputEdit()->text(), "2024-06-30");
        memos << form.PhraseMemo()->toPlainText();
        form.OkButton()->click();
    });
    ASSERT_EQ(memos.size(), 2);
    EXPECT_TRUE(memos[0].startsWith("经审核，申请人甲公司申请登记的宗地"))
        << memos[0].toStdString();
    EXPECT_EQ(captions, QStringList{"补正期限:2024-06-30"});
    const QString expected = "请申请人于2024-06-30前补充提交ID，逾期未补正的视为撤回申请。";
    EXPECT_EQ(memos[1], expected);
    EXPECT_TRUE(TextOf(control).contains(expected)) << TextOf(control).toStdString();
    // Leaving the field writes what was pasted into its column.
    TSheetBinder::ControlOf(*Current()->FieldByID(101601))->setFocus();
    QApplication::processEvents();
    // The pasted text reaches the field's column only after focus leaves the control.
    EXPECT_TRUE(Current()->FieldByID(101601)->GetText().contains(expected));
    // Writing the pasted text into the column also marks the sheet as modified.
    EXPECT_TRUE(Current()->Modified);
}

TEST_F(PhraseWindow, EnterInTheCodeAndInputEditsKeepsTheDialogOpen) {
    OpenWindow(101);
    Form->Tree()->setCurrentItem(Find("审核意见"));
    QWidget* control = TSheetBinder::ControlOf(*Current()->FieldByID(101601));
    const QString before = TextOf(control);
    QStringList seen;
    RunPhraseCommand(101601, [&](TPhraseForm& form) {
        ASSERT_TRUE(form.isVisible());
        // Enter in 简称 moves the grid to the phrase of that code, and no more.
        form.PhraseCodeEdit()->setFocus();
        QTest::keyClicks(form.PhraseCodeEdit(), "bz");
        QTest::keyClick(form.PhraseCodeEdit(), Qt::Key_Return);
        seen << QString("row %1 %2").arg(form.PhraseGrid()->currentRow()).arg(form.isVisible());
        // Enter in 输入内容 moves to the next blank, and no more.
        form.InputEdit()->setFocus();
        QTest::keyClicks(form.InputEdit(), "2024-06-30");
        // Key_Enter from the keypad is used here, beside Key_Return in the test above, so both
        // keys are checked.
        QTest::keyClick(form.InputEdit(), Qt::Key_Enter);
        seen << form.PhraseTree()->currentItem()->text(0) + QString(" %1").arg(form.isVisible());
        // Result stays empty because no OK was clicked; the timer lambda then rejects the dialog.
        seen << form.Result();
    });
    EXPECT_EQ(seen, QStringList({"row 2 1", "补正材料 1", ""}));
    EXPECT_EQ(TextOf(control), before);  // nothing pasted
}

TEST_F(PhraseWindow, ATooLongPhraseIsRefusedAndNothingPasted) {
    OpenWindow(101);
    Form->Tree()->setCurrentItem(Find("审核意见"));
    QWidget* control = nullptr;
    const QString before = [&] {
        return TextOf(TSheetBinder::ControlOf(*Current()->FieldByID(101601)));
    }();
    QString result = "unset";
    control = RunPhraseCommand(101601, [&](TPhraseForm& form) {
        form.PhraseCodeEdit()->setText("BY");
        form.LocateButton()->click();
        // 200 Chinese characters in the blank: far beyond 255 bytes with the phrase around it.
        form.InputEdit()->setText(QString(200, QChar(0x540C)));
        // QLineEdit::setText does not emit textEdited, so the signal is emitted by hand to make
        // the form take the new value into the blank.
        emit form.InputEdit()->textEdited(form.InputEdit()->text());
        form.OkButton()->click();
        // After the refused OK the dialog is still open and its result is empty.
        result = form.Result();
    });
    EXPECT_EQ(result, "");
    EXPECT_EQ(TextOf(control), before);
    EXPECT_EQ(Prompts->Texts().last(), "习惯用语内容长度不能超过255！");
}

TEST_F(PhraseWindow, AnUnknownCodeIsToldOnlyByTheButton) {
    OpenWindow(101);
    Form->Tree()->setCurrentItem(Find("审核意见"));
    RunPhraseCommand(101601, [&](TPhraseForm& form) {
        form.PhraseCodeEdit()->setText("XX");
        QTest::keyClick(form.PhraseCodeEdit(), Qt::Key_Return);
        EXPECT_TRUE(Prompts->Records.isEmpty());
        // An unknown code entered with Enter leaves the grid on row 0 and shows no message. Only
        // the locate button reports it.
        EXPECT_EQ(form.PhraseGrid()->currentRow(), 0);
        form.LocateButton()->click();
        EXPECT_EQ(Prompts->Texts(), QStringList{"无法定位到简称为“XX”的惯用语！"});
    });
}

TEST_F(PhraseWindow, ABusinessWithoutPhrasesSaysSoAndShowsNoDialog) {
    // Removing every phrase of business 101 before the window opens makes the command find none.
    Main->Execute("delete from tcPhrase where BizID = 101");
    OpenWindow(101);
    Form->Tree()->setCurrentItem(Find("审核意见"));
    bool shown = false;
    // With no dialog, the drive function never runs and only the message is recorded.
    RunPhraseCommand(101601, [&](TPhraseForm&) { shown = true; });
    EXPECT_FALSE(shown);
    EXPECT_EQ(Prompts->Texts(), QStringList{"该案卷无相应的惯用语"});
}

}  // namespace
