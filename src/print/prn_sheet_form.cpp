/*
 * Builds and drives the print window of a case. LoadSheets has the controller make the sheets of
 * the case's first record. ShowList then fills the tree and the tab strip with them, while
 * AutoPrint instead selects each printable sheet with the context's automatic flag set. Tree, tabs
 * and toolbar actions all go through ShowSheet and the current sheet. UpdatePreviewState copies
 * that sheet's page, zoom and over-print state back into the bar. The Showing_ flag stops the list
 * widgets' own change signals from starting a second ShowSheet while one is already running.
 */
#include "print/prn_sheet_form.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "controls/mdi_host.h"
#include "data/data_main.h"
#include "platform/office/office_renderer.h"
#include "platform/system/host.h"
#include "platform/ui/prompts.h"

namespace {

// Item data role under which each tree node keeps the index of its sheet in the controller.
constexpr int kIndexRole = Qt::UserRole + 1;

QIcon SheetIcon(const TCustomPrnSheet* sheet) {
    // A sheet the case may not print is marked as such in the list.
    return QApplication::style()->standardIcon(sheet->PrintDisabled ? QStyle::SP_MessageBoxCritical
                                                                    : QStyle::SP_FileIcon);
}

}  // namespace

TPrnSheetForm::TPrnSheetForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PrnSheetForm"));
    resize(900, 640);
    // The actions must exist before the menu and toolbar below look them up by name.
    CreateActions();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* menuBar = new QMenuBar(this);
    QMenu* menu = menuBar->addMenu(QStringLiteral("输出表单"));
    menu->setObjectName(QStringLiteral("PrnSheetBtn"));
    for (const char* name : {"PrintBtn", "SheetSetupBtn", "OverPrintBtn"})
        menu->addAction(Action(QString::fromLatin1(name)));
    outer->setMenuBar(menuBar);

    auto* splitter = new QSplitter(this);
    outer->addWidget(splitter, 1);
    Tree_ = new QTreeWidget(splitter);
    Tree_->setObjectName(QStringLiteral("PrnSheetTree"));
    Tree_->setHeaderHidden(true);
    Tree_->setMinimumWidth(160);
    // Right-clicks on the tree's viewport reach eventFilter, which opens the sheet popup.
    Tree_->viewport()->installEventFilter(this);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    PreviewBar_ = new QToolBar(QStringLiteral("预览"), right);
    PreviewBar_->setObjectName(QStringLiteral("DockControl"));
    PreviewBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    PreviewBar_->addAction(Action("PrintBtn"));
    PreviewBar_->addSeparator();
    for (const char* name : {"WholeBtn", "WidthBtn", "PercentBtn"})
        PreviewBar_->addAction(Action(QString::fromLatin1(name)));
    PreviewBar_->addSeparator();
    PreviewBar_->addAction(Action("FirstBtn"));
    PreviewBar_->addAction(Action("PriorBtn"));
    PageEdit_ = new QLineEdit(PreviewBar_);
    PageEdit_->setObjectName(QStringLiteral("PageEdit"));
    PageEdit_->setToolTip(QStringLiteral("页码"));
    PageEdit_->setMaxLength(3);
    PageEdit_->setFixedWidth(56);
    PageEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), PageEdit_));
    PreviewBar_->addWidget(PageEdit_);
    PreviewBar_->addAction(Action("NextBtn"));
    PreviewBar_->addAction(Action("LastBtn"));
    PreviewBar_->addSeparator();
    PercentEdit_ = new QLineEdit(PreviewBar_);
    PercentEdit_->setObjectName(QStringLiteral("PercentEdit"));
    PercentEdit_->setToolTip(QStringLiteral("百分比"));
    PercentEdit_->setMaxLength(3);
    PercentEdit_->setFixedWidth(56);
    PercentEdit_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), PercentEdit_));
    PreviewBar_->addWidget(PercentEdit_);
    PreviewBar_->addWidget(new QLabel(QStringLiteral("%"), PreviewBar_));
    PreviewBar_->addSeparator();
    PreviewBar_->addAction(Action("OverPrintBtn"));
    PreviewBar_->addAction(Action("ListViewBtn"));
    PreviewBar_->addAction(Action("SheetSetupBtn"));
    PreviewBar_->addAction(Action("BtnPrnTransit"));
    // ListViewBtn has no handler of its own, only the menu set in CreateActions, so its button
    // opens that menu on the first click.
    if (auto* button =
            qobject_cast<QToolButton*>(PreviewBar_->widgetForAction(Action("ListViewBtn"))))
        button->setPopupMode(QToolButton::InstantPopup);
    rightLayout->addWidget(PreviewBar_);

    Panel_ = new QWidget(right);
    Panel_->setObjectName(QStringLiteral("PrnSheetPanel"));
    // In the page-wide and whole-page modes the percentage follows the panel's size.
    Panel_->installEventFilter(this);
    auto* panelLayout = new QVBoxLayout(Panel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(Panel_, 1);
    Tabs_ = new QTabBar(right);
    Tabs_->setObjectName(QStringLiteral("PrnSheetTab"));
    Tabs_->setShape(QTabBar::RoundedSouth);
    Tabs_->setExpanding(false);
    // The tab strip shares the tree's right-click handling in eventFilter.
    Tabs_->installEventFilter(this);
    rightLayout->addWidget(Tabs_);
    splitter->setStretchFactor(1, 1);

    Popup_ = new QMenu(this);
    Popup_->setObjectName(QStringLiteral("SheetPopupMenu"));
    Popup_->addAction(Action("SheetSetupBtn"));

    // While Showing_ is set, ShowList or ShowSheet is itself moving the current item, so the
    // signal is ignored.
    connect(Tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item && !Showing_)
            ShowSheet(item->data(0, kIndexRole).toInt());
    });
    connect(Tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (!Showing_ && index >= 0)
            ShowSheet(index);
    });
    // textEdited fires only on typing, not on setText, so the page number written back by
    // UpdatePreviewState does not call PageEdited again.
    connect(PageEdit_, &QLineEdit::textEdited, this, &TPrnSheetForm::PageEdited);
    // A percentage is taken once it is typed out, not at its first digit.
    connect(PercentEdit_, &QLineEdit::returnPressed, this,
            [this] { PercentEntered(PercentEdit_->text()); });
    // Sheet viewers are created inside the panel, whose layout takes them.
    Ctrl_.ParentControl = Panel_;
}

TPrnSheetForm::~TPrnSheetForm() {
    // Only a form that LoadSheets registered is removed from the window list.
    if (Registered_)
        UnregisterWindow(kWindowListName, this);
}

void TPrnSheetForm::CreateActions() {
    // Table of action name, caption and handler; an entry with no handler gets no triggered
    // connection.
    const struct {
        const char* Name;
        const char* Caption;
        std::function<void(TPrnSheetForm*)> Run;
    } items[] = {
        {"PrintBtn", "打印(&P)", &TPrnSheetForm::PrintCurrent},
        {"WholeBtn", "整页", [](TPrnSheetForm* f) { f->SetZoom(0); }},
        {"WidthBtn", "页宽", [](TPrnSheetForm* f) { f->SetZoom(1); }},
        {"PercentBtn", "100 %", [](TPrnSheetForm* f) { f->SetZoom(2); }},
        {"FirstBtn", "第一页", [](TPrnSheetForm* f) { f->Ctrl_.Current()->GotoPage(0); }},
        {"PriorBtn", "前一页", [](TPrnSheetForm* f) { f->Ctrl_.Current()->GotoPage(1); }},
        {"NextBtn", "下一页", [](TPrnSheetForm* f) { f->Ctrl_.Current()->GotoPage(2); }},
        {"LastBtn", "最后一页", [](TPrnSheetForm* f) { f->Ctrl_.Current()->GotoPage(3); }},
        {"OverPrintBtn", "套打",
         [](TPrnSheetForm* f) {
             if (TCustomPrnSheet* s = f->Ctrl_.Current())
                 s->SetOverPrint(f->Action("OverPrintBtn")->isChecked());
             f->UpdatePreviewState();
         }},
        {"ListViewBtn", "列表视图", nullptr},
        {"TreeListBtn", "树状列表",
         [](TPrnSheetForm* f) { f->Tree_->setVisible(f->Action("TreeListBtn")->isChecked()); }},
        {"PageListBtn", "标签页列表",
         [](TPrnSheetForm* f) { f->Tabs_->setVisible(f->Action("PageListBtn")->isChecked()); }},
        {"SheetSetupBtn", "表单设置", &TPrnSheetForm::SheetSetup},
        {"BtnPrnTransit", "打印并批转", nullptr},
    };
    for (const auto& item : items) {
        auto* a = new QAction(QString::fromUtf8(item.Caption), this);
        a->setObjectName(QString::fromLatin1(item.Name));
        if (item.Run) {
            // Every handler runs only when a sheet is current, so the handlers, SetZoom and the
            // page buttons use Current() without checking it.
            connect(a, &QAction::triggered, this, [this, run = item.Run] {
                if (Ctrl_.Current())
                    run(this);
            });
        }
        Actions_.insert(a->objectName(), a);
    }
    auto* zoom = new QActionGroup(this);
    // ExclusiveOptional lets all three zoom buttons be unchecked, as they are once PercentEntered
    // sets a free percentage.
    zoom->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const char* name : {"WholeBtn", "WidthBtn", "PercentBtn"}) {
        Action(QString::fromLatin1(name))->setCheckable(true);
        zoom->addAction(Action(QString::fromLatin1(name)));
    }
    // Page width is checked at start, matching the mode 1 that a report sheet's viewer starts in.
    Action("WidthBtn")->setChecked(true);
    Action("OverPrintBtn")->setCheckable(true);
    Action("TreeListBtn")->setCheckable(true);
    Action("PageListBtn")->setCheckable(true);
    auto* listMenu = new QMenu(this);
    listMenu->addAction(Action("TreeListBtn"));
    listMenu->addAction(Action("PageListBtn"));
    Action("ListViewBtn")->setMenu(listMenu);
    Action("BtnPrnTransit")->setVisible(false);
}

int TPrnSheetForm::Setup(int actionTag) {
    // No record or no print sheet gives 1 and the window goes no further.
    if (LoadSheets() == 0)
        return 1;
    Run(actionTag == kActAutoPrint);
    return 0;
}

int TPrnSheetForm::LoadSheets() {
    Tree_->clear();
    {
        // Blocking the tab bar keeps tab removal from emitting currentChanged and calling
        // ShowSheet on a half-cleared list.
        const QSignalBlocker block(Tabs_);
        while (Tabs_->count() > 0)
            Tabs_->removeTab(0);
    }
    if (RecData_.Count() == 0)
        return 0;
    Ctrl_.UserID = RecData_.UserID;
    // Only the first record of the case data is printed.
    Ctrl_.RecItem.Assign(RecData_.Items(0));
    Ctrl_.ParentControl = Panel_;
    TDataMain* data = TDataMain::Instance();
    // Connections are taken from the data module only while the context has none, so ones already
    // set stay.
    if (data && !Ctrl_.Context.Main) {
        Ctrl_.Context.Main = data->MainConn();
        Ctrl_.Context.Rec = data->RecConn();
    }
    Ctrl_.LoadPrnSheets();
    const QString caption = QStringLiteral("预览-当前案卷") + Ctrl_.RecItem.DispName;
    setWindowTitle(caption);
    // The window is listed once, and only when the case has at least one sheet.
    if (!Registered_ && Ctrl_.Count() > 0) {
        RegisterWindow(kWindowListName, caption, this);
        Registered_ = true;
    }
    return Ctrl_.Count();
}

void TPrnSheetForm::Run(bool autoPrint) {
    if (autoPrint)
        AutoPrint();
    else
        ShowList();
}

void TPrnSheetForm::ShowList() {
    // Sheets shown in the window must not print on their own.
    Ctrl_.Context.AutoPrint = false;
    if (Ctrl_.Count() == 0)
        return;
    // Adding the first tab and tree node can make them current and emit change signals; Showing_
    // keeps those from selecting a sheet early.
    Showing_ = true;
    for (int i = 0; i < Ctrl_.Count(); ++i) {
        TCustomPrnSheet* sheet = Ctrl_.Sheet(i);
        auto* node = new QTreeWidgetItem(Tree_, {sheet->Name()});
        node->setIcon(0, SheetIcon(sheet));
        node->setData(0, kIndexRole, i);
        Tabs_->addTab(SheetIcon(sheet), sheet->Name());
        // Each sheet reports page changes back so the page box stays in step.
        sheet->SetOnPageChange([this] { UpdatePreviewState(); });
    }
    Showing_ = false;
    // LibreOffice takes seconds to start: one kept ready makes the next document quick.
    for (int i = 0; i < Ctrl_.Count(); ++i) {
        if (Ctrl_.Sheet(i)->IsWordSheet()) {
            TOfficeRenderer::KeepWarm(true);
            break;
        }
    }
    // The list controls appear only with two or more sheets; the tree starts hidden and the tab
    // strip shown.
    const bool several = Ctrl_.Count() > 1;
    Action("ListViewBtn")->setVisible(several);
    Action("TreeListBtn")->setVisible(several);
    Action("PageListBtn")->setVisible(several);
    Action("TreeListBtn")->setChecked(false);
    Tree_->hide();
    Action("PageListBtn")->setChecked(several);
    Tabs_->setVisible(several);
    // The first sheet is loaded and shown as the window opens.
    ShowSheet(0);
}

void TPrnSheetForm::ShowSheet(int index) {
    if (index < 0 || index >= Ctrl_.Count())
        return;
    // Disabling the tree and setting Showing_ keep the setCurrentIndex and setCurrentItem calls
    // below from calling ShowSheet again.
    Showing_ = true;
    Tree_->setEnabled(false);
    Ctrl_.SelectPrnSheet(index);
    TCustomPrnSheet* sheet = Ctrl_.Sheet(index);
    // Word-processor sheets show no preview bar.
    PreviewBar_->setVisible(!sheet->IsWordSheet());
    // The print button stays on the bar of a word-processor sheet's window menu.
    Action("SheetSetupBtn")->setVisible(sheet->HasVersionedData());
    Tabs_->setCurrentIndex(index);
    if (QTreeWidgetItem* node = Tree_->topLevelItem(index))
        Tree_->setCurrentItem(node);
    Tree_->setEnabled(true);
    // The print button follows the sheet's print right as copied in LoadPrnSheets.
    Action("PrintBtn")->setEnabled(!sheet->PrintDisabled);
    Showing_ = false;
    UpdatePreviewState();
}

void TPrnSheetForm::UpdatePreviewState() {
    TCustomPrnSheet* sheet = Ctrl_.Current();
    // Word-processor sheets have no preview bar to update.
    if (!sheet || sheet->IsWordSheet())
        return;
    PageEdit_->setText(QString::number(sheet->GetPageNo()));
    PercentEdit_->setText(QString::number(sheet->GetZoomPercent()));
    const int mode = sheet->GetZoomMode();
    Action("WholeBtn")->setChecked(mode == 0);
    Action("WidthBtn")->setChecked(mode == 1);
    Action("PercentBtn")->setChecked(mode == 2);
    Action("OverPrintBtn")->setChecked(sheet->GetOverPrint());
}

void TPrnSheetForm::SetZoom(int mode) {
    TCustomPrnSheet* sheet = Ctrl_.Current();
    sheet->SetZoomMode(mode);
    UpdatePreviewState();
}

void TPrnSheetForm::PageEdited(const QString& typed) {
    TCustomPrnSheet* sheet = Ctrl_.Current();
    if (!sheet)
        return;
    QString text = typed;
    // An empty box or a 0 is read as page 1 and written back into the box.
    if (text.isEmpty() || text.toInt() == 0) {
        text = QStringLiteral("1");
        PageEdit_->setText(text);
    }
    const int page = text.toInt();
    if (!sheet->IsWordSheet()) {
        // Report pages are capped at the page count: with 5 pages, typing 9 writes 5 back, warns,
        // and shows page 5.
        const int count = sheet->PageCount();
        if (page > count) {
            PageEdit_->setText(QString::number(count));
            ShowWarning(QStringLiteral("输入页数不能超过") + QString::number(count) +
                        QStringLiteral("！"));
            sheet->SetPageNo(count);
            return;
        }
    }
    // Word-processor pages are passed on without a cap.
    sheet->SetPageNo(page);
}

void TPrnSheetForm::PercentEntered(const QString& text) {
    TCustomPrnSheet* sheet = Ctrl_.Current();
    if (!sheet)
        return;
    bool ok = false;
    // Text that is no number falls back to 100 %.
    int percent = text.toInt(&ok);
    if (!ok)
        percent = 100;
    // Values outside 15 to 500 warn and become 100, so typing 600 shows 100 %.
    if (percent < 15 || percent > 500) {
        ShowWarning(QStringLiteral("预览百分比必须设置为15到500之间！"));
        percent = 100;
    }
    sheet->SetZoomPercent(percent);
    // A typed percentage is a free zoom, so none of the three zoom modes stays checked.
    for (const char* name : {"WholeBtn", "WidthBtn", "PercentBtn"})
        Action(QString::fromLatin1(name))->setChecked(false);
    PercentEdit_->setText(QString::number(percent));
}

void TPrnSheetForm::PrintCurrent() {
    TCustomPrnSheet* sheet = Ctrl_.Current();
    if (!sheet)
        return;
    try {
        // A false result is not handled here, since PrintSheet has already set and, with messages
        // on, shown its error; only an exception gets the printer notice below.
        sheet->PrintSheet();
    } catch (const std::exception&) {
        ShowInfo(QStringLiteral("打印不正确，请检查打印机！"));
    }
}

void TPrnSheetForm::SheetSetup() {
    if (TCustomPrnSheet* sheet = Ctrl_.Current()) {
        // The bar is refreshed only when the user confirmed a choice in the version dialog.
        if (sheet->SelectVersions())
            UpdatePreviewState();
    }
}

void TPrnSheetForm::AutoPrint() {
    // Any spooler state other than 4 stops automatic printing with this warning before any sheet
    // is touched.
    if (GetServiceState(QString(), QStringLiteral("Spooler")) != 4) {
        ShowWarning(QStringLiteral("Print Spooler服务没有启动,无法打印!"));
        return;
    }
    if (Ctrl_.Count() == 0)
        return;
    // With the flag set, a report sheet prints as soon as it is generated and is not shown.
    Ctrl_.Context.AutoPrint = true;
    for (int i = 0; i < Ctrl_.Count(); ++i) {
        TCustomPrnSheet* sheet = Ctrl_.Sheet(i);
        // Sheets without the print right are skipped silently.
        if (sheet->PrintDisabled)
            continue;
        // A sheet not marked for automatic printing prints only when the user answers Yes.
        if (!sheet->AutoPrintAllowed &&
            Prompts().Ask(TPromptKind::Information,
                          QStringLiteral("报表\"") + sheet->Name() +
                              QStringLiteral("\"没有设置为自动打印，是否打印?"),
                          TPromptButtons::YesNo) != TPromptAnswer::Yes)
            continue;
        // Selecting the sheet activates it, which loads it and, in automatic mode, prints it.
        Ctrl_.SelectPrnSheet(i);
    }
}

bool TPrnSheetForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel_) {
        // The update is queued with a zero timer, so it runs once the resize is handled and reads
        // the new percentage.
        if (event->type() == QEvent::Resize)
            QTimer::singleShot(0, this, [this] { UpdatePreviewState(); });
        // Panel events are passed on, so the panel still resizes normally.
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A right-click on the tree or the tabs is consumed even when no popup opens, so it never
        // changes the selection.
        if (mouse->button() == Qt::RightButton) {
            TCustomPrnSheet* sheet = Ctrl_.Current();
            if (sheet && sheet->HasVersionedData())
                Popup_->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RegisterPrnSheetForm() {
    // Each print window of a case is made by this factory.
    SetCaseWindowFactory(TCaseWindowKind::PrnSheet,
                         [] { return std::make_unique<TPrnSheetForm>(); });
}
