/*
 * Tests the case actions by running one action at a time on a one-record TRecData and checking
 * what it leaves behind: the number of windows the host holds, the window it brought forward, and
 * the prompt texts. Each window kind gets its window from a factory, and a test can swap in a fake
 * through UseFake. SetUp registers the actions and resets the fake's static counters. TearDown
 * sets all three factories back to nullptr, so a fake from one test cannot reach the next. Run
 * builds fresh record data on each call, so two runs with the same id stand for choosing the same
 * case again.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include "controls/case_window.h"
#include "controls/mdi_host.h"
#include "platform/ui/prompts.h"
#include "workspace/act_items.h"
#include "workspace_fixture.h"

namespace {

// A case window that reports a chosen set-up result and takes a caption from its records.
class TFakeCaseWindow : public QWidget, public TCaseWindow {
    Q_OBJECT
    Q_INTERFACES(TCaseWindow)
  public:
    // Every fake window from one factory reports the same set-up result, which is fixed when the
    // fake is built.
    TFakeCaseWindow(TCaseWindowKind kind, int result) : Kind_(kind), Result_(result) {}
    // Counts deletions across all instances, so a test can see that a window whose set-up failed
    // was freed exactly once.
    ~TFakeCaseWindow() override { ++Destroyed; }
    QObject* WindowObject() override { return this; }
    TCaseWindowKind Kind() const override { return Kind_; }
    TRecData& RecData() override { return Data_; }
    // Records the tag and builds the caption from a kind-specific prefix plus the first record's
    // display name, then returns the chosen result. The caption is set even when the result is a
    // failure. Example: for ImpDoc with "甲.mdb" the caption is "要件-当前案卷甲.mdb".
    int Setup(int actionTag) override {
        SetupTags << actionTag;
        const QString prefix = Kind_ == TCaseWindowKind::ImpDoc     ? "要件-当前案卷"
                               : Kind_ == TCaseWindowKind::PrnSheet ? "预览-当前案卷"
                                                                    : "填表-当前案卷:";
        setWindowTitle(prefix + Data_.Items(0)->DispName);
        return Result_;
    }

    // Static so the tests can read them without holding an instance; SetUp clears both before each
    // test.
    static inline QList<int> SetupTags;
    static inline int Destroyed = 0;

  private:
    TCaseWindowKind Kind_;
    int Result_;
    TRecData Data_;
};

class ActItemsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test registers the actions again, so a test that unregistered a class cannot leave
        // later tests without it.
        RegisterCaseActions();
        TFakeCaseWindow::SetupTags.clear();
        TFakeCaseWindow::Destroyed = 0;
    }
    void TearDown() override {
        // A nullptr factory leaves that kind with no window. The test that installs no fake relies
        // on this reset.
        for (TCaseWindowKind k :
             {TCaseWindowKind::InSheet, TCaseWindowKind::ImpDoc, TCaseWindowKind::PrnSheet})
            SetCaseWindowFactory(k, nullptr);
    }
    // Kind and result are captured by value, so the factory stays valid after this call returns.
    static void UseFake(TCaseWindowKind kind, int result = 0) {
        SetCaseWindowFactory(
            kind, [kind, result] { return std::make_unique<TFakeCaseWindow>(kind, result); });
    }
    // Runs an action on one case.
    static bool Run(int tag, int recId, const QString& dispName = "案卷.mdb") {
        // A new item with the given id and display name; if no registered action has the tag, Run
        // returns false before executing.
        TRecData data;
        TRecItem* item = data.AddItem(recId);
        item->DispName = dispName;
        if (!data.CreateAction(tag))
            return false;
        // Run's result is Execute's result; the registry test shows the action is freed once it
        // has run.
        return data.Execute();
    }
    // Per-test host and scripted prompts; the tests read Count, Shown and Area from the host and
    // Records or Texts from the prompts.
    TFakeHost Host;
    TScopedPrompts Prompts;
};

// Input windows match on the record id. Running case 1 again adds no window; only that window is
// brought forward and made the active sub-window, and no prompt appears.
TEST_F(ActItemsTest, TheSameCaseTwiceBringsItsInputWindowForward) {
    UseFake(TCaseWindowKind::InSheet);
    EXPECT_TRUE(Run(kActInSheet, 1));
    EXPECT_TRUE(Run(kActInSheet, 2));
    ASSERT_EQ(Host.Count(), 2);
    EXPECT_TRUE(Host.Shown.isEmpty());
    EXPECT_TRUE(Run(kActInSheet, 1));
    EXPECT_EQ(Host.Count(), 2);
    ASSERT_EQ(Host.Shown.size(), 1);
    EXPECT_EQ(AsCaseWindow(Host.Shown[0])->RecData().Items(0)->RecID, 1);
    EXPECT_EQ(Host.Area.activeSubWindow()->widget(), Host.Shown[0]);
    EXPECT_TRUE(Prompts->Records.isEmpty());
}

// Set-up results 1, 3, 4 and 5 each give their own message. In each case the window is destroyed
// exactly once and never added to the host.
TEST_F(ActItemsTest, LoadFailuresAreReportedAndLeaveNoWindow) {
    const struct {
        int Result;
        const char* Text;
    } cases[] = {{1, "未配置可操作的工作表单！"},
                 {3, "可操作工作表单中有未生成物理表的表单！"},
                 {4, "表单中有类型与结构不一致的表单！"},
                 {5, "个人设置了不显示可查阅的空表单，没有可以显示的表单！"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Result);
        UseFake(TCaseWindowKind::InSheet, c.Result);
        // Reset on every pass, so each case checks only its own prompt and its own destruction.
        Prompts->Records.clear();
        TFakeCaseWindow::Destroyed = 0;
        EXPECT_TRUE(Run(kActInSheet, 1));
        EXPECT_EQ(Host.Count(), 0);
        EXPECT_EQ(TFakeCaseWindow::Destroyed, 1);
        EXPECT_EQ(Prompts->Texts(), QStringList{c.Text});
    }
}

// No factory is installed, so every tag reports a missing window. Both print tags use the PrnSheet
// kind, which is why that text appears twice.
TEST_F(ActItemsTest, WindowsThisBuildLacksAreReportedWithoutAWindow) {
    for (int tag : {kActInSheet, kActImpDoc, kActPrint, kActAutoPrint})
        EXPECT_TRUE(Run(tag, 1)) << tag;
    EXPECT_EQ(Host.Count(), 0);
    EXPECT_EQ(Prompts->Texts(), QStringList({CaseWindowMissingText(TCaseWindowKind::InSheet),
                                             CaseWindowMissingText(TCaseWindowKind::ImpDoc),
                                             CaseWindowMissingText(TCaseWindowKind::PrnSheet),
                                             CaseWindowMissingText(TCaseWindowKind::PrnSheet)}));
}

// Document windows match on their exact caption, not on the record id: the same id with another
// display name opens a second window. A lookup with a caption that no window has finds nothing.
TEST_F(ActItemsTest, DocumentWindowsMatchByExactCaption) {
    UseFake(TCaseWindowKind::ImpDoc);
    EXPECT_TRUE(Run(kActImpDoc, 1, "甲.mdb"));
    EXPECT_TRUE(Run(kActImpDoc, 1, "乙.mdb"));  // same case, another caption: a second window
    EXPECT_EQ(Host.Count(), 2);
    EXPECT_TRUE(Run(kActImpDoc, 1, "甲.mdb"));
    EXPECT_EQ(Host.Count(), 2);
    ASSERT_EQ(Host.Shown.size(), 1);
    EXPECT_EQ(Host.Shown[0]->property("windowTitle").toString(), "要件-当前案卷甲.mdb");
    EXPECT_TRUE(FindMDIChild("TFakeCaseWindow", "要件-当前案卷乙.mdb"));
    EXPECT_TRUE(FindMDIChild("QWidget"));
    EXPECT_FALSE(FindMDIChild("TFakeCaseWindow", "要件-当前案卷丙.mdb"));

    // Set-up result 2 gives the storage-path message, and the failed window is not added.
    SetCaseWindowFactory(TCaseWindowKind::ImpDoc, [] {
        return std::make_unique<TFakeCaseWindow>(TCaseWindowKind::ImpDoc, 2);
    });
    EXPECT_TRUE(Run(kActImpDoc, 1, "丙.mdb"));
    EXPECT_EQ(Prompts->Texts(), QStringList{"定义的要件存储路径不存在，请与系统管理员联系！"});
    EXPECT_EQ(Host.Count(), 2);
}

// Automatic printing runs Setup with its own tag and then destroys the window, while plain
// printing keeps one. A failed automatic print only prompts, and the earlier print window stays.
TEST_F(ActItemsTest, AutomaticPrintingNeverLeavesAWindow) {
    UseFake(TCaseWindowKind::PrnSheet);
    EXPECT_TRUE(Run(kActAutoPrint, 1));
    EXPECT_EQ(Host.Count(), 0);
    EXPECT_EQ(TFakeCaseWindow::SetupTags, QList<int>{kActAutoPrint});
    EXPECT_EQ(TFakeCaseWindow::Destroyed, 1);
    EXPECT_TRUE(Run(kActPrint, 1));
    EXPECT_EQ(Host.Count(), 1);

    UseFake(TCaseWindowKind::PrnSheet, 1);
    EXPECT_TRUE(Run(kActAutoPrint, 2, "另一案卷.mdb"));
    EXPECT_EQ(Host.Count(), 1);
    EXPECT_EQ(Prompts->Texts(), QStringList{"未配置可操作的输出表单！"});
}

// Tag 203 has no registered class, so CreateAction fails and leaves no action. After unregistering
// by class name, tag 208 stays unavailable until the actions are registered again.
TEST(CaseActions, ActionsComeFromTheRegistryByClassName) {
    RegisterCaseActions();
    TRecData data;
    EXPECT_FALSE(data.Execute());          // no action
    EXPECT_FALSE(data.CreateAction(203));  // a workflow action this client does not have
    EXPECT_EQ(data.Action(), nullptr);
    ASSERT_TRUE(data.CreateAction(999));
    EXPECT_EQ(data.Action()->ActionTag(), 999);
    EXPECT_TRUE(data.Execute());
    EXPECT_EQ(data.Action(), nullptr);  // freed after running

    UnregisterActItemClass("TImpDocItemType");
    EXPECT_FALSE(data.CreateAction(208));
    RegisterCaseActions();
    ASSERT_TRUE(data.CreateAction(208));
    EXPECT_NE(dynamic_cast<TImpDocItemType*>(data.Action()), nullptr);
}

// The three refusals produce the three expected texts, in call order; the accepted calls add none.
TEST(CaseActions, SelectionChecksOfTheThreeActions) {
    TScopedPrompts prompts;
    TInSheetItemType inSheet;
    TImpDocItemType impDoc;
    TPrnSheetItemType prn;
    EXPECT_TRUE(inSheet.CheckSelection(1));
    EXPECT_TRUE(inSheet.CheckSelection(0));
    EXPECT_FALSE(inSheet.CheckSelection(2));
    EXPECT_TRUE(impDoc.CheckSelection(1 | 2));
    EXPECT_FALSE(impDoc.CheckSelection(0));
    EXPECT_FALSE(prn.CheckSelection(2));
    EXPECT_EQ(prompts->Texts(), QStringList({"选择的案卷存在所在活动不一致的情况，不能同时填表！",
                                             "多案卷同时选择时，不能进行要件操作！",
                                             "多案卷同时选择时，不能进行打印操作！"}));
}

}  // namespace

#include "test_act_items.moc"
