/*
 * Edits the documents of a case: each document is a row of controls, and the pages of the current
 * document are shown, added, deleted, edited, scanned, printed and reordered through a
 * TImpDocCase, which holds the data and the modified state. TImpDocCtrls is one row; it reports
 * clicks and edits through callbacks that TImpDocForm::AddRow sets, and these forward them to the
 * store. TImpDocForm has two modes: the case window, with rows and an optional tree of group
 * records that narrows which documents are loaded, and the window of one related document, run
 * modally by ShowImpDocRelForm. InitImpDocWindow must run after the record data is assigned;
 * Reload repeats its loading part.
 */
#include "impdoc/windows/imp_doc_form.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <thread>

#include "controls/mdi_host.h"
#include "controls/sort_form.h"
#include "data/app_path.h"
#include "data/app_state.h"
#include "data/data_main.h"
#include "data/queries.h"
#include "impdoc/batch.h"
#include "impdoc/doc_list_export.h"
#include "impdoc/scan_pages.h"
#include "impdoc/views/associated_program.h"
#include "impdoc/views/file_icon_cache.h"
#include "impdoc/views/page_printing.h"
#include "impdoc/views/page_viewer.h"
#include "impdoc/windows/scan_doc_form.h"
#include "platform/db/db_error.h"
#include "platform/imaging/dialogs/image_edit.h"
#include "platform/scan/scanner.h"
#include "platform/ui/prompts.h"
#include "sheets/groups.h"
#include "sheets/kinds.h"
#include "sheets/sheet_ctrl.h"

namespace {

// SetCurrent paints the current row cream and every other row sky blue.
const QColor kCream(0xFF, 0xFB, 0xF0);
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
const QString kChangedQuestion = QStringLiteral("要件内容发生改变，是否存盘？");
// Every file first, so that the dialog shows them all at once; PDF pages among the kinds.
const QString kFileFilter = QStringLiteral(
    "所有文件 (*);;图片文件 (*.jpg *.jpeg *.bmp *.tif *.tiff *.png *.JPG *.JPEG *.BMP *.TIF);;"
    "PDF文件 (*.pdf *.PDF);;文本文件 (*.txt);;Excel文件 (*.xls);;Word文件 (*.doc);;"
    "BMP文件 (*.bmp);;JPEG文件 (*.jpeg);;JPEG文件 (*.jpg)");
const QString kGroupDisplayMissing = QStringLiteral("表单分组加载出错，未配置关联组的显示表单！");
// The notifications to the input sheet windows.
constexpr int kSaveImpDocSheets = 0x0530;
// NotifySheets sends these with the case's RecID: 0x0530 when a case window opens, 0x0531 after
// documents were saved or batch-added.
constexpr int kReopenImpDocDatas = 0x0531;

// Kept in a function-local static so that SetOrderDialogRunner can replace it; the default runs
// the sort dialog modally and reports whether it was accepted.
TOrderDialogRunner& OrderRunner() {
    static TOrderDialogRunner runner = [](TSortFormEx& form) {
        return form.exec() == QDialog::Accepted;
    };
    return runner;
}

// A group box of the row: a frame that shows its child at the given place.
QGroupBox* RowGroup(QWidget* parent, const QRect& geometry) {
    auto* g = new QGroupBox(parent);
    g->setGeometry(geometry);
    g->setFlat(true);
    return g;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TImpDocCtrls

TImpDocCtrls::TImpDocCtrls(QWidget* box, QVBoxLayout* rows) : QObject(box) {
    // The panel goes before the last item of the rows layout, which is the stretch added in Build,
    // so rows stack from the top in the order they are added.
    Panel_ = new QFrame(box);
    Panel_->setFixedHeight(38);
    Panel_->setMinimumWidth(830);
    Panel_->setAutoFillBackground(true);
    rows->insertWidget(rows->count() - 1, Panel_);

    QGroupBox* numberBox = RowGroup(Panel_, QRect(0, -5, 20, 44));
    Number_ = new QLabel(numberBox);
    Number_->setGeometry(5, 15, 15, 22);
    Check_ = new QCheckBox(Panel_);
    Check_->setGeometry(20, 8, 20, 22);
    QGroupBox* nameBox = RowGroup(Panel_, QRect(40, -5, 390, 44));
    Name_ = new QLineEdit(nameBox);
    Name_->setGeometry(5, 13, 383, 22);
    Name_->setMaxLength(255);
    Count_ = new QSpinBox(Panel_);
    Count_->setGeometry(430, 7, 45, 22);
    // The same 1 to 100 range that RowCountChanged enforces through the store.
    Count_->setRange(1, 100);
    Count_->setToolTip(QStringLiteral("要件份数只能介于1到100之间"));
    Kind_ = new QComboBox(Panel_);
    Kind_->setGeometry(475, 7, 95, 22);
    Kind_->setEditable(true);
    Kind_->addItems(
        {QStringLiteral("原件"), QStringLiteral("复印件"), QStringLiteral("原件和复印件")});
    Kind_->lineEdit()->setMaxLength(20);
    QGroupBox* descBox = RowGroup(Panel_, QRect(570, -5, 255, 44));
    Desc_ = new QLineEdit(descBox);
    Desc_->setGeometry(5, 13, 250, 22);
    Desc_->setMaxLength(240);

    // Filtering every widget of the row lets a press or a focus change anywhere in it make the row
    // current.
    for (QWidget* w : std::initializer_list<QWidget*>{Panel_, numberBox, nameBox, descBox, Check_,
                                                      Name_, Count_, Kind_, Desc_})
        w->installEventFilter(this);
    // The spin box and the editable combo take focus in their inner line edits, which would
    // otherwise slip past the filter.
    Count_->findChild<QLineEdit*>()->installEventFilter(this);
    Kind_->lineEdit()->installEventFilter(this);

    // Programmatic_ is set while SetValues and SetChecked change the widgets, so changes made by
    // code call nothing back; name and description use textEdited, which fires only on the user's
    // typing, so they need no guard.
    connect(Check_, &QCheckBox::toggled, this, [this] {
        if (!Programmatic_ && OnCheck)
            OnCheck(this);
    });
    connect(Name_, &QLineEdit::textEdited, this, [this] {
        if (OnName)
            OnName(this);
    });
    connect(Desc_, &QLineEdit::textEdited, this, [this] {
        if (OnDescription)
            OnDescription(this);
    });
    connect(Kind_, &QComboBox::currentTextChanged, this, [this] {
        if (!Programmatic_ && OnKind)
            OnKind(this);
    });
    connect(Count_, &QSpinBox::valueChanged, this, [this] {
        if (!Programmatic_ && OnCount)
            OnCount(this);
    });
    SetCurrent(false);
}

// The panel is parented to the rows box, not to this object, so it must be freed here; it takes
// every widget of the row with it.
TImpDocCtrls::~TImpDocCtrls() {
    delete Panel_;
}

// A press or focus activates an active row, or any row through its check box; AddRow's OnActivate
// still ignores inactive rows. The event is never consumed, so the widget handles it as usual.
bool TImpDocCtrls::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) &&
        OnActivate && (Active_ || watched == Check_))
        OnActivate(this);
    return QObject::eventFilter(watched, event);
}

void TImpDocCtrls::SetNumber(int number) {
    // Zero or less shows a blank number; RenumberRows passes 0 for rows without a checked
    // document.
    Number_->setText(number > 0 ? QString::number(number) : QString());
}

QString TImpDocCtrls::NumberText() const {
    return Number_->text();
}

void TImpDocCtrls::SetValues(const QString& name, int count, const QString& appendDes,
                             const QString& description) {
    Programmatic_ = true;
    Name_->setText(name);
    // A count outside 1 to 100 is shown as 1.
    Count_->setValue(count >= 1 && count <= 100 ? count : 1);
    Kind_->setCurrentText(appendDes);
    Desc_->setText(description);
    Programmatic_ = false;
}

void TImpDocCtrls::SetChecked(bool checked) {
    Programmatic_ = true;
    Check_->setChecked(checked);
    Programmatic_ = false;
}

bool TImpDocCtrls::Checked() const {
    return Check_->isChecked();
}

// Disabling the group boxes disables the number, name and description inside them; the check box
// stays enabled, so an inactive type row can still be checked to create its document.
void TImpDocCtrls::SetActive(bool active) {
    Active_ = active;
    for (QWidget* w : Panel_->findChildren<QGroupBox*>())
        w->setEnabled(active);
    Count_->setEnabled(active);
    Kind_->setEnabled(active);
}

// A combo box has no read-only mode, so the kind is disabled instead; SetActive enables it again,
// which is why BuildRows calls this after SetActive.
void TImpDocCtrls::SetReadOnly(bool readOnly) {
    Name_->setReadOnly(readOnly);
    Desc_->setReadOnly(readOnly);
    Count_->setReadOnly(readOnly);
    Kind_->setEnabled(Active_ && !readOnly);
    Check_->setEnabled(!readOnly);
}

void TImpDocCtrls::SetCurrent(bool current) {
    QPalette p = Panel_->palette();
    p.setColor(QPalette::Window, current ? kCream : kSkyBlue);
    Panel_->setPalette(p);
}

QString TImpDocCtrls::Name() const {
    return Name_->text();
}
int TImpDocCtrls::Count() const {
    return Count_->value();
}
QString TImpDocCtrls::AppendDes() const {
    return Kind_->currentText();
}
QString TImpDocCtrls::Description() const {
    return Desc_->text();
}

// ---------------------------------------------------------------------------------------
// TImpDocForm

TImpDocForm::TImpDocForm(QWidget* parent) : QWidget(parent) {
    Build();
}

TImpDocForm::TImpDocForm(QWidget* parent, const TRelated& related)
    : QWidget(parent), Related_(related) {
    Build();
}

void TImpDocForm::Build() {
    // The window frees itself on close; ShowImpDocRelForm waits for that destruction to return.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 720);
    Icons_ = std::make_unique<TFileIconCache>();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    CreateActions();
    QMenu* docMenu = menuBar->addMenu(QStringLiteral("要件"));
    // The related window offers only the commands that work on its one document; ordering, batch
    // adding and export belong to the case window.
    const std::vector<const char*> menuItems =
        Related_
            ? std::vector<const char*>{"SaveBtn",     "NewPageBtn", "DelPageBtn",  "ScanBtn",
                                       "SelTWAINBtn", "ScanDocBtn", "PrintAllBtn", "PrintOneBtn"}
            : std::vector<const char*>{"NewPrvBtn",           "SaveBtn",          "AddMultiDocBtn",
                                       "NewPageBtn",          "DelPageBtn",       "SetDispOrderBtn",
                                       "SetPageDispOrderBtn", "ScanBtn",          "SelTWAINBtn",
                                       "ScanDocBtn",          "BtnExportImpDocs", "PrintAllBtn",
                                       "PrintOneBtn"};
    for (const char* name : menuItems)
        docMenu->addAction(Action(name));
    // UpdateNavigation enables this menu only while a picture is shown and the access level allows
    // edits.
    ImageMenu_ = BuildImageEditMenu(this);
    if (Related_)
        ImageMenu_->setTitle(QStringLiteral("图象编辑"));
    menuBar->addMenu(ImageMenu_);
    ImageMenu_->setEnabled(false);
    connect(ImageMenu_, &QMenu::triggered, this, [this](QAction* a) {
        if (const auto op = ImageOperationOf(a))
            EditImage(*op);
    });

    auto* rows = new QWidget(this);
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    auto* header = new QWidget(rows);
    header->setFixedHeight(20);
    const struct {
        const char* Text;
        int Left;
    } labels[] = {{"标识", 2}, {"要件名称", 45}, {"份数", 432}, {"说明", 575}};
    for (const auto& l : labels)
        (new QLabel(QString::fromUtf8(l.Text), header))->move(l.Left, 2);
    rowsLayout->addWidget(header);
    RowScroll_ = new QScrollArea(rows);
    RowScroll_->setObjectName(QStringLiteral("SBParent"));
    RowScroll_->setWidgetResizable(true);
    RowScroll_->setMinimumHeight(30);
    // Rows are inserted before the stretch added next, so a row's index in RowLayout_ equals its
    // index in Rows_.
    RowBox_ = new QWidget;
    RowLayout_ = new QVBoxLayout(RowBox_);
    RowLayout_->setContentsMargins(0, 0, 0, 0);
    RowLayout_->setSpacing(0);
    RowLayout_->addStretch(1);
    RowScroll_->setWidget(RowBox_);
    rowsLayout->addWidget(RowScroll_, 1);

    PageBar_ = new QToolBar(QStringLiteral("要件页"), this);
    const std::vector<const char*> barItems =
        Related_
            ? std::vector<const char*>{"SaveBtn", "NewPageBtn", "DelPageBtn", "ScanBtn",
                                       "ScanDocBtn"}
            : std::vector<const char*>{
                  "NewPrvBtn", "SaveBtn",         "AddMultiDocBtn",      "NewPageBtn", "DelPageBtn",
                  "ScanBtn",   "SetDispOrderBtn", "SetPageDispOrderBtn", "TreeListBtn"};
    for (const char* name : barItems)
        PageBar_->addAction(Action(name));
    // Navigation, zoom and the file name on a second line, so that nothing is folded away.
    auto* viewBar = new QToolBar(QStringLiteral("页面"), this);
    for (const char* name : {"FirstBtn", "PriorBtn"})
        viewBar->addAction(Action(name));
    viewBar->addWidget(new QLabel(QStringLiteral(" 页码 "), viewBar));
    PageEdit_ = new QLineEdit(viewBar);
    PageEdit_->setObjectName(QStringLiteral("PageEdit"));
    // Two characters allow page numbers up to 99 to be typed.
    PageEdit_->setMaxLength(2);
    PageEdit_->setFixedWidth(32);
    viewBar->addWidget(PageEdit_);
    for (const char* name : {"NextBtn", "LastBtn"})
        viewBar->addAction(Action(name));
    viewBar->addSeparator();
    for (const char* name : {"ZoomInBtn", "ZoomOutbtn", "FullSizeBtn", "FitImageBtn"})
        viewBar->addAction(Action(name));
    viewBar->addWidget(new QLabel(QStringLiteral(" 百分比 "), viewBar));
    PercentEdit_ = new QLineEdit(viewBar);
    PercentEdit_->setObjectName(QStringLiteral("PercentEdit"));
    PercentEdit_->setMaxLength(3);
    PercentEdit_->setFixedWidth(40);
    PercentEdit_->setValidator(new QIntValidator(0, 999, PercentEdit_));
    viewBar->addWidget(PercentEdit_);
    viewBar->addWidget(new QLabel(QStringLiteral(" 文件名 "), viewBar));
    FileNameEdit_ = new QLineEdit(viewBar);
    FileNameEdit_->setObjectName(QStringLiteral("FileNameEdit"));
    FileNameEdit_->setReadOnly(true);
    FileNameEdit_->setMinimumWidth(160);
    viewBar->addWidget(FileNameEdit_);

    auto* pages = new QSplitter(Qt::Horizontal, this);
    PageList_ = new QListWidget(pages);
    PageList_->setObjectName(QStringLiteral("PageList"));
    PageList_->setIconSize(QSize(16, 16));
    PageList_->setContextMenuPolicy(Qt::ActionsContextMenu);
    PageList_->addAction(Action("ViewBtn"));
    Viewer_ = new TPageViewer(pages, Icons_.get());
    pages->setStretchFactor(1, 1);
    pages->setSizes({200, 700});

    auto* outer = new QSplitter(Qt::Horizontal, this);
    GroupTree_ = new QTreeWidget(outer);
    GroupTree_->setObjectName(QStringLiteral("InSheetGroupTree"));
    GroupTree_->setHeaderHidden(true);
    GroupTree_->hide();
    auto* vertical = new QSplitter(Qt::Vertical, outer);
    vertical->addWidget(rows);
    // The related window works on one document, so the rows are hidden and only the pages remain.
    rows->setVisible(!Related_);
    auto* lower = new QWidget(vertical);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    lowerLayout->addWidget(PageBar_);
    lowerLayout->addWidget(viewBar);
    lowerLayout->addWidget(pages, 1);
    vertical->setSizes({260, 460});
    outer->setStretchFactor(1, 1);
    outer->setSizes({200, 800});
    layout->addWidget(outer, 1);
    connect(Action("TreeListBtn"), &QAction::toggled, GroupTree_, &QWidget::setVisible);
    // A click asks before the highlight moves (the press is taken here); the keys move it, and
    // it goes back until the clerk has answered.
    GroupTree_->viewport()->installEventFilter(this);
    // The highlight is put back at once with signals blocked, and the switch is deferred to the
    // event loop so the prompt in SelectGroupNode runs outside the tree's own handling;
    // SelectGroupNode moves the highlight only if the clerk agrees.
    connect(GroupTree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
        if (!now || now == ShownGroupNode_)
            return;
        {
            const QSignalBlocker quiet(GroupTree_);
            GroupTree_->setCurrentItem(ShownGroupNode_);
        }
        QTimer::singleShot(0, this, [this, now] { SelectGroupNode(now); });
    });

    // List row r is page r + 1; a row that already is the current page is not shown again.
    connect(PageList_, &QListWidget::currentRowChanged, this, [this](int row) {
        TImpDoc* doc = CurrentDoc();
        if (row >= 0 && doc && row + 1 != doc->CurrentPage)
            ShowPage(row + 1);
    });
    connect(PageList_, &QListWidget::itemDoubleClicked, this, [this] { OpenShownPage(); });
    connect(Viewer_, &TPageViewer::OpenRequested, this, [this] { OpenShownPage(); });
    connect(Viewer_, &TPageViewer::PercentChanged, this,
            [this](int percent) { PercentEdit_->setText(QString::number(percent)); });
    // Only numbers from 1 to the document's page count are accepted; anything else, and a window
    // with no current document, gets a warning.
    connect(PageEdit_, &QLineEdit::returnPressed, this, [this] {
        TImpDoc* doc = CurrentDoc();
        bool ok = false;
        const int n = PageEdit_->text().trimmed().toInt(&ok);
        if (doc && ok && n >= 1 && n <= static_cast<int>(doc->Pages.size()))
            ShowPage(n);
        else
            ShowWarning(QStringLiteral("请输入合法的页码！"));
    });
    connect(PercentEdit_, &QLineEdit::returnPressed, this,
            [this] { Viewer_->SetPercent(PercentEdit_->text()); });
}

// Only the case window registers itself in the window list.
TImpDocForm::~TImpDocForm() {
    if (Registered_)
        UnregisterWindow(kWindowListName, this);
}

// Each action is created from this table and found later by its object name through Action; Build
// calls this before it fills the menus and bars. TreeListBtn has no handler: its toggled signal
// shows the tree instead.
void TImpDocForm::CreateActions() {
    const struct {
        const char* Name;
        const char* Caption;
        std::function<void(TImpDocForm*)> Run;
    } items[] = {
        {"NewPrvBtn", "添加要件", &TImpDocForm::NewPrivateDoc},
        {"SaveBtn", "存盘", [](TImpDocForm* f) { f->Save(); }},
        {"NewPageBtn", "添加页", &TImpDocForm::AddPagesAsked},
        {"DelPageBtn", "删除页", &TImpDocForm::DeletePage},
        {"SetDispOrderBtn", "设置要件顺序", &TImpDocForm::SetDocOrder},
        {"SetPageDispOrderBtn", "设置要件页顺序", &TImpDocForm::SetPageOrder},
        {"TreeListBtn", "树状列表", nullptr},
        {"AddMultiDocBtn", "批量添加要件", &TImpDocForm::BatchAdd},
        {"FirstBtn", "第一页", [](TImpDocForm* f) { f->ShowPage(1); }},
        {"PriorBtn", "前一页",
         [](TImpDocForm* f) {
             if (TImpDoc* d = f->CurrentDoc())
                 f->ShowPage(d->CurrentPage - 1);
         }},
        {"NextBtn", "下一页",
         [](TImpDocForm* f) {
             if (TImpDoc* d = f->CurrentDoc())
                 f->ShowPage(d->CurrentPage + 1);
         }},
        {"LastBtn", "最后一页",
         [](TImpDocForm* f) {
             if (TImpDoc* d = f->CurrentDoc())
                 f->ShowPage(static_cast<int>(d->Pages.size()));
         }},
        {"ZoomInBtn", "放大", [](TImpDocForm* f) { f->Viewer_->ZoomIn(); }},
        {"ZoomOutbtn", "缩小", [](TImpDocForm* f) { f->Viewer_->ZoomOut(); }},
        {"FullSizeBtn", "实际尺寸", [](TImpDocForm* f) { f->Viewer_->ActualSize(); }},
        {"FitImageBtn", "整页显示", [](TImpDocForm* f) { f->Viewer_->FitPage(); }},
        {"ScanBtn", "扫描录入", &TImpDocForm::ScanPages},
        {"SelTWAINBtn", "选择扫描仪", &TImpDocForm::ChooseScanner},
        {"ScanDocBtn", "高速扫描", &TImpDocForm::ScanAndBind},
        {"BtnExportImpDocs", "输出要件列表", [](TImpDocForm* f) { f->ExportDocList(); }},
        {"PrintAllBtn", "打印所有要件页", &TImpDocForm::PrintAll},
        {"PrintOneBtn", "打印当前要件页", &TImpDocForm::PrintCurrent},
        {"ViewBtn", "使用外部文件查看", &TImpDocForm::OpenShownPage},
    };
    for (const auto& item : items) {
        auto* a = new QAction(QString::fromUtf8(item.Caption), this);
        a->setObjectName(QString::fromLatin1(item.Name));
        if (item.Run)
            connect(a, &QAction::triggered, this, [this, run = item.Run] { run(this); });
        Actions_.insert(a->objectName(), a);
    }
    // The tree toggle stays hidden until BuildGroupTree finds at least one record node.
    Action("TreeListBtn")->setCheckable(true);
    Action("TreeListBtn")->setEnabled(false);
    Action("TreeListBtn")->setVisible(false);
    // The documents window keeps binding out of sight; the window of one document offers it.
    Action("ScanDocBtn")->setVisible(Related_.has_value());
    if (Related_) {
        Action("PrintAllBtn")->setText(QStringLiteral("打印所有要件"));
        Action("PrintOneBtn")->setText(QStringLiteral("打印当前要件"));
    }
}

// The argument is not used.
int TImpDocForm::Setup(int) {
    return InitImpDocWindow();
}

// The related window follows the number in Related_; the case window follows the current row; both
// give null before the store exists.
TImpDoc* TImpDocForm::CurrentDoc() const {
    if (!Docs_)
        return nullptr;
    if (Related_)
        return Docs_->Doc(Related_->ImpDocNum);
    return Current_ ? Docs_->Doc(Current_->ImpDocNum) : nullptr;
}

// Returns 0 on success, 1 when there is no record data or no connection, Prepare's own nonzero
// code, or 2 when loading fails with a database error; ShowImpDocRelForm turns 1 and any other
// nonzero value into different messages. With reload set, only the loading below runs again, in
// the current Scope.
int TImpDocForm::InitImpDocWindow(bool reload) {
    if (!reload) {
        if (RecData_.Count() == 0)
            return 1;
        // The first item of the record data is taken as the case.
        Case_.Assign(RecData_.Items(0));
        if (Related_) {
            // The window of a sheet's button keeps the button's caption, and always takes pages.
            AccessLevel_ = 3;
        } else {
            const QString caption = QStringLiteral("要件-当前案卷") + Case_.DispName;
            setWindowTitle(caption);
            RegisterWindow(kWindowListName, caption, this);
            Registered_ = true;
            NotifySheets(kSaveImpDocSheets);
            // BitOf(12, Rights) equal to 1 gives level 3; anything else gives level 1, under which
            // rows are read-only and adding, ordering and image edits are disabled.
            AccessLevel_ = BitOf(12, Case_.Rights) == 1 ? 3 : 1;
        }
        TDataMain* data = TDataMain::Instance();
        if (!data || !data->MainConn() || !data->RecConn())
            return 1;
        Docs_ = std::make_unique<TImpDocCase>(
            *data->RecConn(), *data->MainConn(),
            TImpDocCase::TCase{Case_.RecID, Case_.BizID, RecData_.UserID, CurReportFile()});
        if (const int prepared = Docs_->Prepare(); prepared != 0)
            return prepared;
        // When the record connection changes or goes away, FollowRecConn moves the store and the
        // group controller along.
        RecWatch_ = std::make_unique<TRecConnWatch>([this](TDatabase* rec) { FollowRecConn(rec); });
        if (!Related_) {
            Ctrl_ = std::make_unique<TInSheetCtrl>(*data->MainConn(), *data->RecConn());
            Ctrl_->BizID = Case_.BizID;
            Ctrl_->RecItem = {Case_.RecID, Case_.BizID, Case_.BizID, Case_.Rights};
            Ctrl_->WriteOnSwitch = false;
            // The group tree is built only when the groups load without error and there is at
            // least one.
            if (Ctrl_->Load() == kLoadOk && !Ctrl_->Groups.empty())
                BuildGroupTree();
        }
    }
    try {
        // LoadRelated returns the number of the document to show, which replaces the one in
        // Related_ (-1 when the window is created).
        if (Related_)
            Related_->ImpDocNum =
                Docs_->LoadRelated(Related_->ImpDocNum, Related_->ImpDocID, Related_->Name);
        else
            Docs_->Load(Scope());
    } catch (const EDatabaseError& e) {
        ShowError(e.Message());
        return 2;
    }
    // Without rows the related window shows its document's pages straight away.
    if (Related_) {
        UpdateCommands();
        SetModified(Docs_->Modified());
        FillPageList();
        return 0;
    }
    BuildRows();
    const bool mayAdd = AccessLevel_ != 1;
    for (const char* name :
         {"AddMultiDocBtn", "NewPrvBtn", "SetDispOrderBtn", "SetPageDispOrderBtn"})
        Action(name)->setEnabled(mayAdd);
    // Loading leaves nothing to save; ShowPage(0) clears the viewer, since no row is current yet.
    SetModified(false);
    ShowPage(0);
    return 0;
}

// Rebuilds all rows from the store: one checked, active, numbered row per loaded document, then,
// unless read-only, one unchecked, inactive row per document type of the business whose ImpDocID
// is not yet used. Loaded IDs 5 and 7 with types 5, 6 and 7 give rows 1 and 2 plus an unnumbered
// row for type 6. No row is current afterwards.
void TImpDocForm::BuildRows() {
    Current_ = nullptr;
    qDeleteAll(Rows_);
    Rows_.clear();
    QList<int> taken;
    int number = 0;
    for (const auto& d : Docs_->Docs()) {
        TImpDocCtrls* row = AddRow();
        row->ImpDocNum = d->ImpDocNum;
        row->ImpDocID = d->ImpDocID;
        row->SetNumber(++number);
        row->SetValues(d->ImpDocName, d->ImpDocCount, d->AppendDes, d->ImpDocDescription);
        row->SetChecked(true);
        row->SetActive(true);
        taken.append(d->ImpDocID);
    }
    if (AccessLevel_ != 1) {
        for (const TImpDocType& t :
             GetBizImpDocTypes(Docs_->Main(), Docs_->Rec(), Case_.BizID, Case_.RecID)) {
            if (taken.contains(t.ImpDocID))
                continue;
            TImpDocCtrls* row = AddRow();
            row->ImpDocID = t.ImpDocID;
            row->SetValues(t.ImpDocName, t.DefaultCount, t.AppendDes, t.ImpDocDescription);
            row->SetChecked(false);
            row->SetActive(false);
        }
    }
    for (TImpDocCtrls* row : Rows_)
        row->SetReadOnly(AccessLevel_ == 1);
    UpdateCommands();
}

// Wires a new row's callbacks to this window and appends it after the existing rows.
TImpDocCtrls* TImpDocForm::AddRow() {
    auto* row = new TImpDocCtrls(RowBox_, RowLayout_);
    row->OnActivate = [this](TImpDocCtrls* r) {
        if (r->Active() && r != Current_)
            MakeCurrent(r);
    };
    row->OnCheck = [this](TImpDocCtrls* r) { RowChecked(r); };
    row->OnName = [this](TImpDocCtrls* r) { RowNameChanged(r); };
    row->OnCount = [this](TImpDocCtrls* r) { RowCountChanged(r); };
    row->OnDescription = [this](TImpDocCtrls* r) {
        // A row's ImpDocNum of 0 means it has no document, so edits on an unchecked type row
        // change nothing.
        if (TImpDoc* d = Docs_->Doc(r->ImpDocNum); d && r->ImpDocNum) {
            Docs_->SetDescription(d, r->Description());
            SetModified(Docs_->Modified());
        }
    };
    row->OnKind = [this](TImpDocCtrls* r) {
        if (TImpDoc* d = Docs_->Doc(r->ImpDocNum); d && r->ImpDocNum) {
            Docs_->SetAppendDes(d, r->AppendDes());
            SetModified(Docs_->Modified());
        }
    };
    Rows_.append(row);
    return row;
}

void TImpDocForm::RowNameChanged(TImpDocCtrls* row) {
    if (TImpDoc* d = Docs_->Doc(row->ImpDocNum); d && row->ImpDocNum) {
        Docs_->SetName(d, row->Name());
        SetModified(Docs_->Modified());
    }
}

void TImpDocForm::RowCountChanged(TImpDocCtrls* row) {
    TImpDoc* d = Docs_->Doc(row->ImpDocNum);
    if (!d || !row->ImpDocNum)
        return;
    // The row is set back to 1 through SetValues, which sets Programmatic_, so this handler is not
    // called again.
    if (!Docs_->SetCount(d, row->Count())) {
        ShowWarning(QStringLiteral("要件份数必须在1到100之间！"));
        row->SetValues(row->Name(), 1, row->AppendDes(), row->Description());
    }
    SetModified(Docs_->Modified());
}

// Read-only access undoes the click. Checking creates a document from the row's values and makes
// the row current. Unchecking deletes the row's document after a yes, unless level 3 is set and
// the document has a PartID other than 0 and the user's own; any refusal checks the row again.
void TImpDocForm::RowChecked(TImpDocCtrls* row) {
    if (AccessLevel_ == 1) {
        row->SetChecked(!row->Checked());
        return;
    }
    if (row->Checked()) {
        TImpDoc* doc =
            Docs_->NewDocument(row->Name(), row->ImpDocID, row->Count(), row->AppendDes());
        row->ImpDocNum = doc->ImpDocNum;
        row->SetActive(true);
        RenumberRows();
        MakeCurrent(row);
        SetModified(true);
        return;
    }
    TImpDoc* doc = Docs_->Doc(row->ImpDocNum);
    if (!doc) {
        row->SetChecked(true);
        return;
    }
    if (AccessLevel_ == 3 && doc->PartID > 0 && doc->PartID != RecData_.UserID) {
        ShowInfo(QStringLiteral("您没有权限删除该要件！"));
        row->SetChecked(true);
        return;
    }
    if (Prompts().Ask(TPromptKind::Information, QStringLiteral("是否删除选中的要件？"),
                      TPromptButtons::YesNo) != TPromptAnswer::Yes) {
        row->SetChecked(true);
        return;
    }
    Docs_->DeleteDocument(doc);
    row->ImpDocNum = 0;
    row->SetActive(false);
    row->SetCurrent(false);
    // The page list is cleared when the row that lost its document was current, or when no row was
    // current.
    if (Current_ == row || Current_ == nullptr) {
        Current_ = nullptr;
        FillPageList();
    }
    RenumberRows();
    UpdateCommands();
    SetModified(true);
}

// Checked rows with a document are numbered 1, 2, ... in row order and the rest are left blank.
// When that order differs from the store's list, the store is reordered: rows A, B, C with the
// store holding A, C, B give Reorder({A, B, C}).
void TImpDocForm::RenumberRows() {
    int n = 0;
    QList<TImpDoc*> order;
    for (TImpDocCtrls* r : Rows_) {
        TImpDoc* d = r->Checked() && r->ImpDocNum ? Docs_->Doc(r->ImpDocNum) : nullptr;
        r->SetNumber(d ? ++n : 0);
        if (d)
            order.append(d);
    }
    // The number a row shows is its document's place in the list, and so in the file.
    bool same = order.size() == static_cast<qsizetype>(Docs_->Docs().size());
    for (qsizetype i = 0; same && i < order.size(); ++i)
        same = order[i] == Docs_->Docs()[static_cast<size_t>(i)].get();
    if (!same)
        Docs_->Reorder(order);
}

// Only one row is painted as current; the page list and commands follow the new row, or no row
// when null is given.
void TImpDocForm::MakeCurrent(TImpDocCtrls* row) {
    if (Current_ && Current_ != row)
        Current_->SetCurrent(false);
    Current_ = row;
    if (row)
        row->SetCurrent(true);
    FillPageList();
    UpdateCommands();
}

// Creates a document without a type, named with its own number. The new row is moved to the first
// row without a document: with rows doc, doc, type, type, new it goes to index 2, in both the
// layout and Rows_. The loop stops before the last index, which is the new row itself.
void TImpDocForm::NewPrivateDoc() {
    if (AccessLevel_ == 1)
        return;
    TImpDoc* doc = Docs_->NewDocument(QString());
    Docs_->SetName(doc, QStringLiteral("新增要件") + QString::number(doc->ImpDocNum));
    TImpDocCtrls* row = AddRow();
    // The new row goes after the rows of the documents, before the types not taken.
    int at = 0;
    while (at < Rows_.size() - 1 && Rows_[at]->ImpDocNum)
        ++at;
    RowLayout_->removeWidget(row->Panel());
    RowLayout_->insertWidget(at, row->Panel());
    Rows_.move(Rows_.size() - 1, at);
    row->ImpDocNum = doc->ImpDocNum;
    row->SetValues(doc->ImpDocName, 1, QString(), QString());
    row->SetChecked(true);
    row->SetActive(true);
    RenumberRows();
    MakeCurrent(row);
    row->CheckBox()->setFocus();
    SetModified(true);
}

// Fetches each page's working file while listing it; a page that cannot be fetched is still listed
// and named in one warning afterwards. Signals are blocked so that filling does not trigger
// currentRowChanged.
void TImpDocForm::FillPageList() {
    PageList_->blockSignals(true);
    PageList_->clear();
    TImpDoc* doc = CurrentDoc();
    QStringList failed;
    if (doc) {
        for (const auto& p : doc->Pages) {
            const QString working = Docs_->FetchPageFile(*p);
            if (working.isEmpty())
                failed.append(p->FileName);
            PageList_->addItem(new QListWidgetItem(Icons_->IconOf(p->FileName), p->ShownName()));
        }
    }
    PageList_->blockSignals(false);
    if (!failed.isEmpty())
        ShowWarning(FetchFailedText(failed));
    ShowPage(1);
}

// The page number is clamped into range: CurrentPage 0 with 3 pages gives page 1.
TImpDocPage* TImpDocForm::ShownPage() const {
    TImpDoc* doc = CurrentDoc();
    if (!doc || doc->Pages.empty())
        return nullptr;
    const int n = std::clamp(doc->CurrentPage, 1, static_cast<int>(doc->Pages.size()));
    return doc->Pages[static_cast<size_t>(n - 1)].get();
}

// Any number outside 1 to the page count shows page 1, so ShowPage(0) shows the first page, or
// clears the view when there is none. Navigation is updated before the file is fetched and again
// afterwards, because the viewer's kind decides which zoom commands are enabled.
void TImpDocForm::ShowPage(int n) {
    TImpDoc* doc = CurrentDoc();
    const bool none = !doc || doc->Pages.empty();
    if (none) {
        // Only a missing document clears the list; a document without pages already has an empty
        // one.
        if (!doc)
            PageList_->clear();
        Viewer_->Clear();
        PageEdit_->clear();
        FileNameEdit_->clear();
        UpdateNavigation();
        return;
    }
    const int count = static_cast<int>(doc->Pages.size());
    if (n < 1 || n > count)
        n = 1;
    doc->CurrentPage = n;
    TImpDocPage* page = doc->Pages[static_cast<size_t>(n - 1)].get();
    PageEdit_->setText(QString::number(n));
    FileNameEdit_->setText(page->ShownName());
    PageList_->blockSignals(true);
    PageList_->setCurrentRow(n - 1);
    PageList_->blockSignals(false);
    UpdateNavigation();
    const QString working = Docs_->FetchPageFile(*page);
    if (working.isEmpty() || !Viewer_->Show(working, page->ShownName())) {
        Viewer_->Clear();
        UpdateNavigation();
        ShowInfo(kPageMissingText);
        return;
    }
    UpdateNavigation();
}

// Called through RecWatch_ with the new record connection, or null when it went away.
void TImpDocForm::FollowRecConn(TDatabase* rec) {
    if (!Docs_)
        return;
    // The case was closed (thrown away before it was named): nothing is left to save to.
    if (!rec) {
        Docs_->Disconnect();
        return;
    }
    Docs_->Reconnect(*rec, rec->FileName());
    // The group records' controller only reads: the input window's holding of writes on the
    // connection stays as it set it.
    if (Ctrl_)
        Ctrl_->Reconnect(*rec);
    if (Related_)
        return;
    // The case's display name becomes the new connection's file name; the window list entry is
    // registered again under the new caption.
    Case_.DispName = QFileInfo(rec->FileName()).fileName();
    if (RecData_.Count() > 0)
        RecData_.Items(0)->DispName = Case_.DispName;
    const QString caption = QStringLiteral("要件-当前案卷") + Case_.DispName;
    setWindowTitle(caption);
    if (Registered_) {
        UnregisterWindow(kWindowListName, this);
        RegisterWindow(kWindowListName, caption, this);
    }
}

// First and prior need more than one page and a page after the first; next and last need a page
// before the last. The page box can be typed into only with two or more pages. Deleting pages
// needs level 3.
void TImpDocForm::UpdateNavigation() {
    TImpDoc* doc = CurrentDoc();
    const int count = doc ? static_cast<int>(doc->Pages.size()) : 0;
    const int n = doc ? doc->CurrentPage : 0;
    Action("DelPageBtn")->setEnabled(count > 0 && AccessLevel_ == 3);
    Action("FirstBtn")->setEnabled(count > 1 && n > 1);
    Action("PriorBtn")->setEnabled(count > 1 && n > 1);
    Action("NextBtn")->setEnabled(count > 1 && n < count);
    Action("LastBtn")->setEnabled(count > 1 && n < count);
    PageEdit_->setReadOnly(count < 2);
    const bool image = Viewer_->Kind() == TPageViewer::TPageKind::Image;
    for (const char* name : {"ZoomInBtn", "ZoomOutbtn", "FullSizeBtn", "FitImageBtn"})
        Action(name)->setEnabled(image);
    PercentEdit_->setEnabled(image);
    // A percent is that of a picture: without one the box says nothing.
    if (!image)
        PercentEdit_->clear();
    ImageMenu_->setEnabled(image && AccessLevel_ != 1);
    Action("ViewBtn")->setEnabled(count > 0);
}

void TImpDocForm::UpdateCommands() {
    const bool current = CurrentDoc() != nullptr;
    const bool mayAdd = AccessLevel_ != 1;
    Action("NewPageBtn")->setEnabled(current && mayAdd);
    Action("AddMultiDocBtn")->setEnabled(mayAdd);
    UpdateNavigation();
}

// False only disables saving; the store's own flag is left as it is, so callers pass
// Docs_->Modified() to keep the two in step.
void TImpDocForm::SetModified(bool modified) {
    if (modified)
        Docs_->SetModified();
    Action("SaveBtn")->setEnabled(modified);
}

void TImpDocForm::AddPagesAsked() {
    if (!CurrentDoc() || AccessLevel_ == 1)
        return;
    AddPages(Prompts().OpenFiles(QStringLiteral("添加页"), QString(), kFileFilter));
}

// Files above the store's size limit are skipped and listed with the limit in megabytes; files the
// store cannot add are named in a warning. Each added page is listed and shown as it is added, so
// the last one stays shown.
void TImpDocForm::AddPages(const QStringList& files) {
    TImpDoc* doc = CurrentDoc();
    if (!doc || files.isEmpty())
        return;
    QStringList tooLarge;
    QStringList failed;
    for (const QString& f : files) {
        if (Docs_->TooLarge(f)) {
            tooLarge.append(f);
            continue;
        }
        if (!Docs_->AddPage(doc, f)) {
            failed.append(QFileInfo(f).fileName());
            continue;
        }
        PageList_->blockSignals(true);
        const TImpDocPage* page = doc->Pages.back().get();
        PageList_->addItem(new QListWidgetItem(Icons_->IconOf(page->FileName), page->ShownName()));
        PageList_->blockSignals(false);
        ShowPage(static_cast<int>(doc->Pages.size()));
    }
    SetModified(Docs_->Modified());
    if (!failed.isEmpty())
        ShowWarning(FetchFailedText(failed));
    if (!tooLarge.isEmpty())
        ShowInfo(TooLargeText(tooLarge, Docs_->MaxFileSizeMegabytes()));
}

// The page's index is taken before the store deletes it. The page at the same place is shown next,
// or the new last page: deleting page 3 of 3 shows page 2, deleting page 1 of 3 shows the former
// page 2, and deleting the only page clears the view.
void TImpDocForm::DeletePage() {
    TImpDoc* doc = CurrentDoc();
    TImpDocPage* page = ShownPage();
    if (!doc || !page)
        return;
    if (AccessLevel_ == 3 && page->PartID > 0 && page->PartID != RecData_.UserID) {
        ShowInfo(QStringLiteral("您没有权限删除该要件页！"));
        return;
    }
    if (Prompts().Ask(TPromptKind::Warning, QStringLiteral("是否删除该要件页？"),
                      TPromptButtons::YesNo) != TPromptAnswer::Yes)
        return;
    const int at = doc->IndexOf(page);
    Viewer_->Clear();
    Docs_->DeletePage(doc, page);
    PageList_->blockSignals(true);
    delete PageList_->takeItem(at);
    PageList_->blockSignals(false);
    const int count = static_cast<int>(doc->Pages.size());
    SetModified(true);
    ShowPage(count == 0 ? 0 : std::min(at + 1, count));
}

// Edits the picture shown and, when the edit is to be kept, writes it over the page's working
// file; the page is marked edited and saving is enabled only after a successful write. A format
// that cannot be stored fails without a message.
void TImpDocForm::EditImage(TImageOperation operation) {
    TImpDocPage* page = ShownPage();
    if (!page || AccessLevel_ == 1 || Viewer_->Kind() != TPageViewer::TPageKind::Image)
        return;
    const TImageEdit edit = TImageEditRunner(this).Run(operation, Viewer_->CurrentImage());
    if (!edit.WriteBack())
        return;
    Viewer_->SetImage(edit.Image);
    const TImageSaveResult saved = WriteBackPageImage(edit.Image, Docs_->WorkingFile(*page));
    if (!saved.Saved) {
        if (!saved.FormatNotStorable)
            ShowError(QStringLiteral("图像保存失败：") + saved.Error);
        return;
    }
    Docs_->PageEdited(page);
    SetModified(true);
}

// When the working file cannot be fetched, its expected path is opened anyway; the opener's error
// text is shown.
void TImpDocForm::OpenShownPage() {
    TImpDocPage* page = ShownPage();
    if (!page)
        return;
    const QString working = Docs_->FetchPageFile(*page);
    const QString error =
        OpenWithAssociatedProgram(working.isEmpty() ? Docs_->WorkingFile(*page) : working);
    if (!error.isEmpty())
        ShowInfo(QStringLiteral("错误：") + error);
}

// A failed save keeps saving enabled and changes nothing shown. After a save the related window
// reloads its document, while the case window rebuilds its rows and makes the row with the kept
// document current again; both notify the sheets.
bool TImpDocForm::Save() {
    if (!Docs_)
        return false;
    int keep = Current_ ? Current_->ImpDocNum : 0;
    if (!Docs_->Save()) {
        SetModified(true);
        return false;
    }
    // A new document may have been saved under another number than it showed.
    keep = Docs_->SavedNumber(keep);
    if (Related_) {
        Related_->ImpDocNum = Docs_->SavedNumber(Related_->ImpDocNum);
        Reload();
        NotifySheets(kReopenImpDocDatas);
        return true;
    }
    BuildRows();
    for (TImpDocCtrls* r : Rows_)
        if (keep && r->ImpDocNum == keep)
            MakeCurrent(r);
    if (!Current_)
        ShowPage(0);
    SetModified(false);
    NotifySheets(kReopenImpDocDatas);
    return true;
}

// A selected group record narrows the documents to that record, the case node to the case's own
// documents; otherwise all documents are loaded.
TImpDocScope TImpDocForm::Scope() const {
    if (!CurRecordGUID_.isEmpty())
        return TImpDocScope::Record(CurRecordGUID_);
    if (CaseNode_ && GroupTree_->currentItem() == CaseNode_)
        return TImpDocScope::CaseOnly();
    return TImpDocScope::All();
}

// Adds the node of a group and, for tree groups, one child node per group record. At the top every
// record is taken; below, only records whose senior equals the parent record's detail number. A
// record node holds its descriptor text in UserRole and the GUID of its matching, non-deleted
// group row in UserRole + 1; groups shown inside records recurse under each record, the others
// under the group's node.
void TImpDocForm::AddGroupNodes(QTreeWidgetItem* parent, TInsheetGroup* group, int seniorNum,
                                bool top) {
    auto* node = new QTreeWidgetItem(QStringList{group->GroupName});
    if (parent)
        parent->addChild(node);
    else
        GroupTree_->addTopLevelItem(node);
    if (group->GroupTypeID == kGroupTree) {
        const int gid = Ctrl_->GroupInfo.FieldByName(QStringLiteral("GroupID"))->Index();
        const int num = Ctrl_->GroupInfo.FieldByName(QStringLiteral("DetailNum1"))->Index();
        const TField* guidField = Ctrl_->GroupInfo.FindField(QStringLiteral("RecordGUID"));
        for (const auto& [detailNum, senior] : Ctrl_->GroupRecords(group)) {
            if (!top && senior != seniorNum)
                continue;
            int field = 0;
            QString text;
            Ctrl_->GetGroupRecordText(group, detailNum, field, text);
            auto* record = new QTreeWidgetItem(node, QStringList{text});
            record->setData(0, Qt::UserRole,
                            QStringLiteral("GroupID=%1,DetailNum1=%2,GroupSeniorID=%3,"
                                           "DisInFieldID=%4")
                                .arg(group->GroupID)
                                .arg(detailNum)
                                .arg(senior)
                                .arg(field));
            for (const auto& row : Ctrl_->GroupInfo.Store().Rows)
                if (guidField && row->Status != TUpdateStatus::Deleted &&
                    row->Value(gid).toInt() == group->GroupID &&
                    row->Value(num).toInt() == detailNum)
                    record->setData(0, Qt::UserRole + 1, row->Value(guidField->Index()));
            for (TInsheetGroup* child : group->Children)
                if (child->GroupIsInRecordNode)
                    AddGroupNodes(record, child, detailNum, false);
        }
    }
    for (TInsheetGroup* child : group->Children)
        if (!child->GroupIsInRecordNode)
            AddGroupNodes(node, child, seniorNum, top);
}

// Rebuilds the tree from the controller's groups, with a case node last for the documents that
// belong to no record.
void TImpDocForm::BuildGroupTree() {
    GroupTree_->clear();
    CaseNode_ = nullptr;
    // A record's node is captioned from its group's display sheet: without one the tree
    // cannot be built.
    for (const auto& [id, group] : Ctrl_->Groups) {
        if (group->GroupTypeID == kGroupTree && !group->DisplayDetail()) {
            Action("TreeListBtn")->setVisible(false);
            Action("TreeListBtn")->setEnabled(false);
            GroupTree_->hide();
            ShowWarning(kGroupDisplayMissing);
            return;
        }
    }
    for (const auto& [id, group] : Ctrl_->Groups)
        if (!group->Parent)
            AddGroupNodes(nullptr, group.get(), 0, true);
    CaseNode_ = new QTreeWidgetItem(QStringList{QStringLiteral("普通要件")});
    GroupTree_->addTopLevelItem(CaseNode_);
    GroupTree_->expandAll();
    // The tree is worth showing only when at least one node carries a record's GUID; otherwise it
    // and its toggle are hidden.
    QTreeWidgetItem* last = nullptr;
    for (QTreeWidgetItemIterator it(GroupTree_); *it; ++it)
        if ((*it)->data(0, Qt::UserRole + 1).isValid())
            last = *it;
    Action("TreeListBtn")->setVisible(last != nullptr);
    Action("TreeListBtn")->setEnabled(last != nullptr);
    if (!last) {
        GroupTree_->hide();
        return;
    }
    // Checking the toggle shows the tree through its toggled connection.
    Action("TreeListBtn")->setChecked(true);
    // The documents of the case as a whole come first; a record's are a click away.
    const QSignalBlocker quiet(GroupTree_);
    GroupTree_->setCurrentItem(CaseNode_);
    ShownGroupNode_ = CaseNode_;
    CurRecordGUID_.clear();
}

// A press on a node other than the shown one, right of its branch mark, is handled here and
// swallowed, so the highlight moves only if SelectGroupNode allows it; other presses go on to the
// tree.
bool TImpDocForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == GroupTree_->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        QTreeWidgetItem* node = GroupTree_->itemAt(at);
        // A press on the branch mark opens or closes the node, as it does anywhere.
        if (node && node != ShownGroupNode_ && at.x() >= GroupTree_->visualItemRect(node).left()) {
            SelectGroupNode(node);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Only record nodes and the case node switch the scope; group captions are refused. With unsaved
// changes, Cancel and a failed save stay put, while No discards the changes by reloading in the
// new scope. Returns whether the switch happened.
bool TImpDocForm::SelectGroupNode(QTreeWidgetItem* node) {
    if (!node)
        return false;
    const bool record = node->data(0, Qt::UserRole + 1).isValid();
    if (!record && node != CaseNode_)
        return false;
    // The node shown keeps the highlight while the clerk is asked, and keeps it when the
    // clerk stays.
    if (Docs_->Modified()) {
        switch (Prompts().Ask(TPromptKind::Information, kChangedQuestion,
                              TPromptButtons::YesNoCancel)) {
            case TPromptAnswer::Cancel:
                return false;
            case TPromptAnswer::Yes:
                if (!Save())
                    return false;
                break;
            default:
                break;
        }
    }
    {
        const QSignalBlocker quiet(GroupTree_);
        GroupTree_->setCurrentItem(node);
    }
    ShownGroupNode_ = node;
    CurRecordGUID_ = record ? node->data(0, Qt::UserRole + 1).toString() : QString();
    Reload();
    return true;
}

// Clears the view and list before loading again in the current scope; unsaved changes in the store
// are not kept.
void TImpDocForm::Reload() {
    TBusy busy;
    Viewer_->Clear();
    PageList_->clear();
    InitImpDocWindow(true);
}

// Unlike closing, No here returns false, so the command that asked does not run.
bool TImpDocForm::AskSaveFirst() {
    if (!Docs_->Modified())
        return true;
    if (Prompts().Ask(TPromptKind::Information, kChangedQuestion, TPromptButtons::YesNo) !=
        TPromptAnswer::Yes)
        return false;
    return Save();
}

void TImpDocForm::BatchAdd() {
    if (AccessLevel_ == 1)
        return;
    const QStringList files =
        Prompts().OpenFiles(QStringLiteral("批量添加要件"), QString(), kFileFilter);
    if (files.isEmpty())
        return;
    // The files become documents through the store, and the window reloads to show them.
    BatchAddImpDocs(*Docs_, files);
    Reload();
    NotifySheets(kReopenImpDocDatas);
}

// Runs the sort dialog on the record connection with the given query, table, key fields and list
// field, ordering by displayorder, through the replaceable runner; returns whether it was
// accepted.
bool TImpDocForm::RunOrderDialog(const QString& caption, const QString& title, const QString& query,
                                 const QString& table, const QString& keyFields,
                                 const QString& listField) {
    TSortFormEx form(this);
    form.ListCaption = caption;
    form.ListTitle = title;
    form.QuerySQL = query;
    form.TableName = table;
    form.KeyField = keyFields;
    form.OrderField = QStringLiteral("displayorder");
    form.ListField = listField;
    TSortUtils::Bind(form, Docs_->Rec());
    return OrderDialogRunner()(form);
}

// Saving first keeps unsaved changes out of the way; an accepted order is read back by Reload. A
// record scope orders only that record's documents.
void TImpDocForm::SetDocOrder() {
    if (AccessLevel_ == 1 || !AskSaveFirst())
        return;
    // The dialog runs its query as a text: only a number and a GUID of letters and digits go in.
    const QString guid =
        Docs_->Scope().Kind == TImpDocScope::TKind::Record ? Docs_->Scope().RecordGUID : QString();
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z{}-]+$"));
    if (!guid.isEmpty() && !plain.match(guid).hasMatch())
        return;
    const QString query =
        guid.isEmpty() ? Sql::Documents::OrderOfCaseDocs(QString::number(Case_.RecID))
                       : Sql::Documents::OrderOfRecordDocs(QString::number(Case_.RecID), guid);
    if (RunOrderDialog(QStringLiteral("调整要件排序"), QStringLiteral("要件名称"), query,
                       QStringLiteral("torecimpdoc"), QStringLiteral("recid,impdocnum"),
                       QStringLiteral("impdocname")))
        Reload();
}

void TImpDocForm::SetPageOrder() {
    if (AccessLevel_ == 1)
        return;
    if (!CurrentDoc()) {
        ShowWarning(QStringLiteral("您没有选择任何要件！"));
        return;
    }
    if (!AskSaveFirst())
        return;
    const int num = Current_ ? Current_->ImpDocNum : 0;
    // The file names of the document's pages are matched by this prefix: RecID 42 and document 3
    // give "42_3_".
    const QString prefix = QStringLiteral("%1_%2_").arg(Case_.RecID).arg(num);
    if (!RunOrderDialog(QStringLiteral("调整要件页排序"), QStringLiteral("要件页名称"),
                        Sql::Documents::OrderOfPages(prefix, QString::number(Case_.RecID),
                                                     QString::number(num)),
                        QStringLiteral("torecimpdocpage"),
                        QStringLiteral("recid,impdocnum,impdocpage"), QStringLiteral("filename")))
        return;
    // Reloading rebuilds the rows, so the document's row is made current again by its number.
    Reload();
    for (TImpDocCtrls* r : Rows_)
        if (r->ImpDocNum == num)
            MakeCurrent(r);
}

// A page that cannot be fetched is named in a warning and still sent to the printer under its
// working file's path.
void TImpDocForm::PrintDocs(const QList<TImpDoc*>& docs) {
    QList<TPrintPage> pages;
    QStringList failed;
    for (TImpDoc* d : docs) {
        for (const auto& p : d->Pages) {
            const QString working = Docs_->FetchPageFile(*p);
            if (working.isEmpty())
                failed.append(p->FileName);
            pages.append({working.isEmpty() ? Docs_->WorkingFile(*p) : working, p->FileName});
        }
    }
    if (!failed.isEmpty())
        ShowWarning(FetchFailedText(failed));
    PrintImagePages(pages, window());
}

void TImpDocForm::PrintAll() {
    QList<TImpDoc*> docs;
    for (const auto& d : Docs_->Docs())
        docs.append(d.get());
    // Nothing is printed when no document has pages.
    if (Docs_->PageCount() == 0) {
        ShowInfo(QStringLiteral("没有要件页,无法打印！"));
        return;
    }
    PrintDocs(docs);
}

void TImpDocForm::PrintCurrent() {
    TImpDoc* doc = CurrentDoc();
    if (!doc) {
        ShowInfo(QStringLiteral("未选择打印的要件！"));
        return;
    }
    if (doc->Pages.empty()) {
        ShowInfo(QStringLiteral("没有要件页,无法打印！"));
        return;
    }
    PrintDocs({doc});
}

// Only input sheet windows among the main window's children are notified, each with this case's
// RecID.
void TImpDocForm::NotifySheets(int message) {
    TMDIHost* host = MDIHost();
    if (!host)
        return;
    for (QObject* w : host->MDIChildren()) {
        TCaseWindow* c = AsCaseWindow(w);
        if (c && c->Kind() == TCaseWindowKind::InSheet)
            c->Notify(message, Case_.RecID);
    }
}

// The related window asks only yes or no and closes either way; the case window stays open on
// Cancel or a failed save. Working copies are removed on every close that goes through.
void TImpDocForm::closeEvent(QCloseEvent* e) {
    // Without its report file there is nothing to save to: the window just closes.
    const bool ask = Docs_ && Docs_->Connected() && Docs_->Modified();
    // The window of one document asks only whether to save; it closes either way.
    if (Related_ && ask &&
        Prompts().Ask(TPromptKind::Information, kChangedQuestion, TPromptButtons::YesNo) ==
            TPromptAnswer::Yes)
        Save();
    if (!Related_ && ask) {
        switch (Prompts().Ask(TPromptKind::Information, kChangedQuestion,
                              TPromptButtons::YesNoCancel)) {
            case TPromptAnswer::Cancel:
                e->ignore();
                return;
            case TPromptAnswer::Yes:
                if (!Save()) {
                    e->ignore();
                    return;
                }
                break;
            default:
                break;
        }
    }
    Viewer_->Clear();
    if (Docs_)
        Docs_->RemoveWorkingCopies();
    e->accept();
}

TOrderDialogRunner OrderDialogRunner() {
    return OrderRunner();
}

// An empty runner restores the default; the previous runner is returned so the caller can put it
// back.
TOrderDialogRunner SetOrderDialogRunner(TOrderDialogRunner runner) {
    TOrderDialogRunner previous = OrderRunner();
    OrderRunner() = runner ? std::move(runner)
                           : [](TSortFormEx& form) { return form.exec() == QDialog::Accepted; };
    return previous;
}

TImpDocRelForm::TImpDocRelForm(int impDocID, const QString& name, const QString& caption,
                               QWidget* parent)
    : TImpDocForm(parent, TRelated{impDocID, name, -1}) {
    setWindowFlags(Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(caption);
}

int TImpDocRelForm::InitImpDocRelWindow() {
    return InitImpDocWindow();
}

int TImpDocRelForm::ImpDocNum() const {
    // 0 when the window holds no document yet.
    return Related() && Related()->ImpDocNum > 0 ? Related()->ImpDocNum : 0;
}

// Blocks the caller in a nested event loop until the modal window is closed and, deleting itself,
// ends the loop; a window that fails to initialise is deleted at once with a message instead.
void ShowImpDocRelForm(QWidget* parent, const TRecData& data, int impDocID, const QString& name,
                       const QString& caption) {
    auto* form = new TImpDocRelForm(impDocID, name, caption, parent);
    form->RecData().Assign(data);
    switch (form->InitImpDocRelWindow()) {
        case 0:
            break;
        case 1:
            delete form;
            ShowInfo(QStringLiteral("未定义要件的存储路径，请与系统管理员联系！"));
            return;
        default:
            delete form;
            ShowInfo(QStringLiteral("定义的要件存储路径不存在，请与系统管理员联系！"));
            return;
    }
    QEventLoop loop;
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->show();
    loop.exec();
}

void RegisterImpDocForm() {
    // Case windows of the documents kind are created as TImpDocForm; related documents open
    // through ShowImpDocRelForm.
    SetCaseWindowFactory(TCaseWindowKind::ImpDoc, [] { return std::make_unique<TImpDocForm>(); });
    SetImpDocRelOpener(&ShowImpDocRelForm);
}

// Returns the error text, or an empty string on success. When the window shows only part of the
// case, a second store is loaded with every document; if it cannot be prepared the documents shown
// are listed instead, and its working copies are removed afterwards.
QString TImpDocForm::ExportDocList(const QString& fileName) {
    // The list takes every document of the case; a window showing one group record reads the
    // others from the report file.
    std::unique_ptr<TImpDocCase> all;
    const TImpDocCase* source = Docs_.get();
    if (Docs_->Scope().Kind != TImpDocScope::TKind::All) {
        all = std::make_unique<TImpDocCase>(Docs_->Rec(), Docs_->Main(), Docs_->Case());
        if (all->Prepare() == 0) {
            all->Load(TImpDocScope::All());
            source = all.get();
        }
    }
    std::vector<const TImpDoc*> docs;
    for (const auto& d : source->Docs())
        docs.push_back(d.get());
    const TDocList list = BuildDocList(DocListTitle(Docs_->Rec(), Case_.RecID, Case_.DispName),
                                       docs, Ctrl_ ? FirstGroupRecords(*Ctrl_) : TDocListGroups{});
    if (all)
        all->RemoveWorkingCopies();
    QString error;
    if (!WriteDocListWorkbook(list, fileName, QDateTime::currentDateTime(), &error))
        return error;
    return QString();
}

void TImpDocForm::ExportDocList() {
    TBusy busy;
    // The file name carries the case and a seconds stamp, so each export gets its own file.
    const QString folder = QDir::temp().filePath(QStringLiteral("filora-要件列表"));
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(
        QStringLiteral("要件列表-%1-%2.xlsx")
            .arg(Case_.RecID)
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))));
    const QString error = ExportDocList(file);
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    // The list is printed or saved from the spreadsheet program; without one it stays where
    // it was written.
    const QString problem = OpenWithAssociatedProgram(file);
    if (!problem.isEmpty())
        ShowInfo(QStringLiteral("要件列表已保存为：\r\n%1\r\n无法用电子表格程序打开：%2")
                     .arg(QDir::toNativeSeparators(file), problem));
}

// The scan may finish after another row became current: the page is still stored in its document,
// but the list and view change only when that document is shown.
void TImpDocForm::StoreScannedPage(TImpDoc* doc, const QImage& image) {
    if (!AddScannedPage(*Docs_, doc, image)) {
        ShowWarning(QStringLiteral("扫描的页不能写入工作文件夹！"));
        return;
    }
    if (doc != CurrentDoc())
        return;
    const TImpDocPage* page = doc->Pages.back().get();
    PageList_->blockSignals(true);
    PageList_->addItem(new QListWidgetItem(Icons_->IconOf(page->FileName), page->ShownName()));
    PageList_->blockSignals(false);
    ShowPage(static_cast<int>(doc->Pages.size()));
    SetModified(Docs_->Modified());
}

// Read-only access gives null without a message.
TImpDoc* TImpDocForm::DocToScanInto() const {
    TImpDoc* doc = CurrentDoc();
    if (!doc) {
        ShowWarning(QStringLiteral("没有选中要添加的要件项！"));
        return nullptr;
    }
    return AccessLevel_ == 1 ? nullptr : doc;
}

// Every picture of the scan goes into the document chosen when it started, using the default
// scanner from the settings.
void TImpDocForm::ScanPages() {
    TImpDoc* doc = DocToScanInto();
    if (!doc)
        return;
    TScanSettings settings;
    settings.Device = DefaultScanner(SettingsPath());
    ScanWithNotice(this, settings,
                   [this, doc](const QImage& image) { StoreScannedPage(doc, image); });
}

// Bound pages are numbered after the document's highest page. The callback finds the document
// again by number, and reports success only when a page was added and the save succeeded.
void TImpDocForm::ScanAndBind() {
    TImpDoc* doc = DocToScanInto();
    if (!doc)
        return;
    const int num = doc->ImpDocNum;
    TScanDocCase docCase{Case_.RecID,        Docs_->Paths().Work, num,
                         doc->MaxPage() + 1, doc->ImpDocName,     nullptr};
    // The bound PDF becomes a page as a chosen file does, and the documents are saved.
    docCase.Store = [this, num](const QString& pdf) {
        TImpDoc* d = Docs_->Doc(num);
        const size_t before = d ? d->Pages.size() : 0;
        AddPages({pdf});
        d = Docs_->Doc(num);
        return d && d->Pages.size() > before && Save();
    };
    TScanDocForm form(this, docCase);
    form.exec();
}

// Lists the scanners with the default preselected and saves the choice as the new default.
void TImpDocForm::ChooseScanner() {
    std::unique_ptr<TScanner> scanner;
    try {
        scanner = std::make_unique<TScanner>();
    } catch (const EScannerError&) {
        ShowError(kNoScanLibraryText);
        return;
    }
    if (!scanner->LibraryLoaded()) {
        ShowError(kNoScanLibraryText);
        return;
    }
    const QList<TScanDevice> devices = scanner->Devices();
    if (devices.isEmpty()) {
        ShowError(kNoScannerText);
        return;
    }
    QStringList labels;
    int current = 0;
    const QString chosen = DefaultScanner(SettingsPath());
    for (int i = 0; i < devices.size(); ++i) {
        labels << devices[i].Label();
        if (devices[i].Name == chosen)
            current = i;
    }
    bool ok = false;
    const QString label =
        QInputDialog::getItem(this, QStringLiteral("选择扫描仪"), QStringLiteral("扫描仪："),
                              labels, current, false, &ok);
    if (!ok)
        return;
    // The chosen label is mapped back by its first match, so devices with equal labels resolve to
    // the first of them.
    const QString device = devices[static_cast<int>(labels.indexOf(label))].Name;
    if (!SetDefaultScanner(SettingsPath(), device))
        ShowWarning(QStringLiteral("设置文件不能写入，所选的扫描仪没有保存！"));
}
