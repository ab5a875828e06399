/*
 * Runs three case actions, filling in sheets, the attached documents and printing, each as an
 * action item registered by class name. Each Execute first looks for an open case window of its
 * kind that already covers the selection and brings it forward; otherwise it makes a new window
 * through the kind's factory, puts the records into it, sets it up with the action tag and adds it
 * to the MDI host. Setup results other than 0 become messages through CaseWindowResultText, and a
 * kind with no factory is reported through CaseWindowMissingText. CheckSelection decides from the
 * selection flags whether several cases may be acted on together.
 */
#include "workspace/act_items.h"

#include <QVariant>

#include "controls/mdi_host.h"
#include "platform/ui/prompts.h"

namespace {

// True when any record in data has a RecID the window already holds; empty data never matches.
bool SharesRecID(TCaseWindow* window, const TRecData& data) {
    for (int i = 0; i < data.Count(); ++i) {
        if (window->RecData().IndexOfRecID(data.Items(i)->RecID) >= 0)
            return true;
    }
    return false;
}

// The last case window of the kind that the predicate accepts, brought to the front.
bool ShowExisting(TCaseWindowKind kind, const std::function<bool(TCaseWindow*)>& match) {
    return FindMDIChildObject(
               [&](QObject* w) {
                   TCaseWindow* c = AsCaseWindow(w);
                   // Windows that are not case windows give null from AsCaseWindow and are
                   // skipped.
                   return c && c->Kind() == kind && match(c);
               },
               true) != nullptr;
}

// Makes a window of the kind for the records; null (and the user told) when this build has
// no such window.
std::unique_ptr<TCaseWindow> NewCaseWindow(TCaseWindowKind kind, const TRecData& data) {
    const TCaseWindowFactory factory = CaseWindowFactory(kind);
    // An empty factory is treated like a factory that yields null.
    std::unique_ptr<TCaseWindow> window = factory ? factory() : nullptr;
    if (!window) {
        ShowInfo(CaseWindowMissingText(kind));
        return nullptr;
    }
    // The records are assigned into the window's own RecData before the caller runs Setup.
    window->RecData().Assign(data);
    return window;
}

QString FirstDispName(const TRecData* data) {
    // Empty when there is no data or no record, so the caption then carries no case name.
    return data && data->Count() > 0 ? data->Items(0)->DispName : QString();
}

QString Caption(QObject* w) {
    return w ? w->property("windowTitle").toString() : QString();
}

}  // namespace

QString CaseWindowResultText(TCaseWindowKind kind, int result) {
    // 0 is success and gives no text.
    if (result == 0)
        return QString();
    switch (kind) {
        case TCaseWindowKind::InSheet:
            switch (result) {
                case 1:
                    return QStringLiteral("未配置可操作的工作表单！");
                case 3:
                    return QStringLiteral("可操作工作表单中有未生成物理表的表单！");
                case 4:
                    return QStringLiteral("表单中有类型与结构不一致的表单！");
                case 5:
                    return QStringLiteral("个人设置了不显示可查阅的空表单，没有可以显示的表单！");
            }
            // A result without a message of its own, such as 2, shows its number instead.
            return QStringLiteral("填表窗口不能打开（结果 %1）！").arg(result);
        case TCaseWindowKind::ImpDoc:
            if (result == 1)
                return QStringLiteral("未定义要件的存储路径，请与系统管理员联系！");
            if (result == 2)
                return QStringLiteral("定义的要件存储路径不存在，请与系统管理员联系！");
            return QStringLiteral("要件窗口不能打开（结果 %1）！").arg(result);
        case TCaseWindowKind::PrnSheet:
            // Every non-zero result of a print window gets this one text.
            return QStringLiteral("未配置可操作的输出表单！");
    }
    return QString();
}

QString CaseWindowMissingText(TCaseWindowKind kind) {
    switch (kind) {
        case TCaseWindowKind::InSheet:
            return QStringLiteral("当前版本尚未提供填表窗口，不能打开案卷！");
        case TCaseWindowKind::ImpDoc:
            return QStringLiteral("当前版本尚未提供要件窗口，不能打开要件！");
        case TCaseWindowKind::PrnSheet:
            return QStringLiteral("当前版本尚未提供打印预览窗口，不能打印！");
    }
    return QString();
}

TCaseWindow* SetupAndShowCaseWindow(std::unique_ptr<TCaseWindow> window, int actionTag) {
    if (!window)
        return nullptr;
    // Setup runs before the window reaches the MDI host, so a failed window is destroyed before
    // the message shows and never appears.
    const int result = window->Setup(actionTag);
    if (result != 0) {
        const QString text = CaseWindowResultText(window->Kind(), result);
        window.reset();
        ShowInfo(text);
        return nullptr;
    }
    TMDIHost* host = MDIHost();
    // Without an MDI host the window is destroyed as the unique_ptr leaves scope.
    if (!host)
        return nullptr;
    host->AddMDIChild(window->WindowObject());
    window->Shown();
    // release stops the unique_ptr from destroying the window that is now shown.
    return window.release();
}

bool TInSheetItemType::Execute() {
    const TRecData& data = *RecData();
    // An open fill-in window sharing any RecID with the selection is reused instead of opening a
    // second one.
    if (ShowExisting(TCaseWindowKind::InSheet,
                     [&](TCaseWindow* w) { return SharesRecID(w, data); }))
        return true;
    SetupAndShowCaseWindow(NewCaseWindow(TCaseWindowKind::InSheet, data), ActionTag());
    return true;
}

bool TInSheetItemType::CheckSelection(int flags) {
    // Bit 1 accepts outright; otherwise bit 2 refuses with a message, and neither bit accepts:
    // flags 3 accepts, 2 refuses, 0 accepts.
    if (flags & 1)
        return true;
    if (flags & 2) {
        ShowInfo(QStringLiteral("选择的案卷存在所在活动不一致的情况，不能同时填表！"));
        return false;
    }
    return true;
}

bool TImpDocItemType::Execute() {
    // An existing window is matched only by the caption built from the first record's name, so
    // selections whose first case has the same name share one window.
    const QString caption = QStringLiteral("要件-当前案卷") + FirstDispName(RecData());
    if (ShowExisting(TCaseWindowKind::ImpDoc,
                     [&](TCaseWindow* w) { return Caption(w->WindowObject()) == caption; }))
        return true;
    SetupAndShowCaseWindow(NewCaseWindow(TCaseWindowKind::ImpDoc, *RecData()), ActionTag());
    return true;
}

bool TImpDocItemType::CheckSelection(int flags) {
    // Without bit 1 the action is refused.
    if (flags & 1)
        return true;
    ShowInfo(QStringLiteral("多案卷同时选择时，不能进行要件操作！"));
    return false;
}

bool TPrnSheetItemType::Execute() {
    const QString caption = QStringLiteral("预览-当前案卷") + FirstDispName(RecData());
    if (ShowExisting(TCaseWindowKind::PrnSheet,
                     [&](TCaseWindow* w) { return Caption(w->WindowObject()) == caption; }))
        return true;
    std::unique_ptr<TCaseWindow> window = NewCaseWindow(TCaseWindowKind::PrnSheet, *RecData());
    if (!window)
        return true;
    // With kActAutoPrint the window is set up and destroyed without ever reaching the MDI host.
    if (ActionTag() == kActAutoPrint) {
        // Printing without preview happens while the window sets itself up; it never stays.
        const int result = window->Setup(ActionTag());
        window.reset();
        if (result != 0)
            ShowInfo(CaseWindowResultText(TCaseWindowKind::PrnSheet, result));
        return true;
    }
    SetupAndShowCaseWindow(std::move(window), ActionTag());
    return true;
}

bool TPrnSheetItemType::CheckSelection(int flags) {
    if (flags & 1)
        return true;
    ShowInfo(QStringLiteral("多案卷同时选择时，不能进行打印操作！"));
    return false;
}

void RegisterCaseActions() {
    // The names must be registered before any action item of these classes is created by name.
    RegisterActItemClass(QStringLiteral("TInSheetItemType"),
                         [] { return std::make_unique<TInSheetItemType>(); });
    RegisterActItemClass(QStringLiteral("TImpDocItemType"),
                         [] { return std::make_unique<TImpDocItemType>(); });
    RegisterActItemClass(QStringLiteral("TPrnSheetItemType"),
                         [] { return std::make_unique<TPrnSheetItemType>(); });
}
