/*
 * Builds the scan-and-bind dialog: a tool bar of named actions, scanner and output options with
 * the picture and PDF lists on the left, and a page viewer with a picture pop-up menu on the
 * right. Pictures live as files in the folder of a TScanBindPages, which exists from the start for
 * a case's document and otherwise only after EnsureFolder has had the user choose a folder. Adding
 * files or scanning fills that folder, and FillImageList mirrors it in the picture list. Bind
 * joins the checked pictures into one PDF held in PdfPath_, and Store hands that PDF to the case's
 * callback. Closing the dialog removes a case's folder.
 */
#include "impdoc/windows/scan_doc_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "data/app_path.h"
#include "impdoc/scan_pages.h"
#include "impdoc/views/page_viewer.h"
#include "impdoc/windows/scan_notice.h"
#include "platform/scan/scanner.h"
#include "platform/ui/prompts.h"

namespace {

const QString kClearForScan = QStringLiteral(
    "该操作要清空当前选中要件对应的所有JPG图像和PDF文件，请确认是否继续执行该操作！");
const QString kClearForFiles = QStringLiteral(
    "该操作要清空当前选中要件所对应的所有JPG图像及PDF文件，请确认是否继续执行该操作！");
const QString kPictureFilter = QStringLiteral("JPEG图片 (*.jpg *.jpeg *.JPG *.JPEG)");

}  // namespace

TScanDocForm::TScanDocForm(QWidget* parent, std::optional<TScanDocCase> docCase)
    : QDialog(parent), Case_(std::move(docCase)) {
    setWindowTitle(QStringLiteral("业务文档处理工具"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(980, 700);
    // Must come before the tool bar loops, because Action looks actions up in Actions_ by object
    // name and gives null for a name not yet added.
    CreateActions();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    for (const char* name : {"NewImagesBtn", "AppendImagesBtn", "NewScanBtn", "ContinueScanBtn",
                             "BindBtn", "StoreBtn"})
        bar->addAction(Action(name));
    bar->addSeparator();
    for (const char* name : {"ZoomInBtn", "ZoomOutBtn", "FullSizeBtn", "FitImageBtn"})
        bar->addAction(Action(name));
    bar->addWidget(new QLabel(QStringLiteral(" 百分比 "), bar));
    PercentEdit_ = new QLineEdit(bar);
    PercentEdit_->setObjectName(QStringLiteral("PercentEdit"));
    PercentEdit_->setFixedWidth(48);
    bar->addWidget(PercentEdit_);
    layout->addWidget(bar);

    // The options on the left, above the pictures; the picture shown on the right.
    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    auto* scannerRow = new QHBoxLayout;
    scannerRow->addWidget(new QLabel(QStringLiteral("扫描仪："), left));
    ScannerBox_ = new QComboBox(left);
    ScannerBox_->setObjectName(QStringLiteral("ScannerBox"));
    scannerRow->addWidget(ScannerBox_, 1);
    auto* setup = new QPushButton(QStringLiteral("配置"), left);
    scannerRow->addWidget(setup);
    leftLayout->addLayout(scannerRow);
    auto* sides = new QGroupBox(QStringLiteral("页面设置"), left);
    auto* sidesLayout = new QHBoxLayout(sides);
    auto* oneSided = new QRadioButton(QStringLiteral("单面扫描"), sides);
    TwoSided_ = new QRadioButton(QStringLiteral("双面扫描"), sides);
    oneSided->setChecked(true);
    sidesLayout->addWidget(oneSided);
    sidesLayout->addWidget(TwoSided_);
    leftLayout->addWidget(sides);
    auto* output = new QGroupBox(QStringLiteral("扫描设置"), left);
    auto* outputLayout = new QHBoxLayout(output);
    auto* toImages = new QRadioButton(QStringLiteral("扫描成图像"), output);
    ToPdf_ = new QRadioButton(QStringLiteral("扫描成PDF"), output);
    ToPdf_->setChecked(true);
    outputLayout->addWidget(toImages);
    outputLayout->addWidget(ToPdf_);
    leftLayout->addWidget(output);
    StoreAtOnce_ = new QCheckBox(QStringLiteral("直接入库"), left);
    CustomName_ = new QCheckBox(QStringLiteral("自定义PDF名称"), left);
    CaseBox_ = new QCheckBox(QStringLiteral("案卷相关"), left);
    // The case box is fixed to whether a case was given and stays disabled and hidden. The
    // direct-store box can only be used with a case, since Store needs the case's callback.
    CaseBox_->setChecked(Case_.has_value());
    CaseBox_->setEnabled(false);
    CaseBox_->hide();
    StoreAtOnce_->setEnabled(Case_.has_value());
    leftLayout->addWidget(StoreAtOnce_);
    leftLayout->addWidget(CustomName_);
    leftLayout->addWidget(CaseBox_);
    leftLayout->addWidget(new QLabel(QStringLiteral("图片"), left));
    ImageList_ = new QListWidget(left);
    ImageList_->setObjectName(QStringLiteral("ImageList"));
    leftLayout->addWidget(ImageList_, 1);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("要件文件"), left));
    fileRow->addStretch();
    auto* deleteFiles = new QPushButton(QStringLiteral("删除要件文件"), left);
    deleteFiles->setObjectName(QStringLiteral("DeleteDocFilesBtn"));
    fileRow->addWidget(deleteFiles);
    leftLayout->addLayout(fileRow);
    FileList_ = new QListWidget(left);
    FileList_->setObjectName(QStringLiteral("DocFileList"));
    FileList_->setMaximumHeight(70);
    leftLayout->addWidget(FileList_);
    Viewer_ = new TPageViewer(split);
    Viewer_->SetMaxPercent(1000.0);
    Viewer_->setContextMenuPolicy(Qt::CustomContextMenu);
    split->setStretchFactor(1, 1);
    split->setSizes({380, 600});
    layout->addWidget(split, 1);

    // The pop-up menu of the picture.
    ImageMenu_ = new QMenu(this);
    const auto add = [this](QMenu* menu, const QString& text, auto run) {
        connect(menu->addAction(text), &QAction::triggered, this, run);
    };
    QMenu* flip = ImageMenu_->addMenu(QStringLiteral("翻转"));
    add(flip, QStringLiteral("垂直"), [this] { EditShownImage(TImageOperation::FlipVertical); });
    add(flip, QStringLiteral("水平"), [this] { EditShownImage(TImageOperation::FlipHorizontal); });
    add(flip, QStringLiteral("颠倒图像"), [this] { EditShownImage(TImageOperation::Rotate180); });
    QMenu* rotate = ImageMenu_->addMenu(QStringLiteral("旋转"));
    add(rotate, QStringLiteral("90°"), [this] { EditShownImage(TImageOperation::Rotate90); });
    add(rotate, QStringLiteral("180°"), [this] { EditShownImage(TImageOperation::Rotate180); });
    add(rotate, QStringLiteral("270°"), [this] { EditShownImage(TImageOperation::Rotate270); });
    add(rotate, QStringLiteral("任意角度"),
        [this] { EditShownImage(TImageOperation::RotateArbitrary); });
    add(ImageMenu_, QStringLiteral("调整大小"),
        [this] { EditShownImage(TImageOperation::Resize); });
    add(ImageMenu_, QStringLiteral("删除"), [this] { DeleteShownImage(); });
    // The menu opens only over a picture from the image list. While a PDF from the file list is
    // shown, ShownPath is empty and right-clicks do nothing.
    connect(Viewer_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!ShownPath().isEmpty())
            ImageMenu_->exec(Viewer_->mapToGlobal(at));
    });

    // Changing the current picture row shows that picture. FillImageList blocks these signals
    // while it rebuilds the list, so only its final selection is shown.
    connect(ImageList_, &QListWidget::currentRowChanged, this, &TScanDocForm::ShowImage);
    // The viewer reports its zoom as a whole percent. Pressing Enter in the edit sends the typed
    // value back through SetPercentText's range check.
    connect(Viewer_, &TPageViewer::PercentChanged, this,
            [this](int percent) { PercentEdit_->setText(QString::number(percent)); });
    connect(PercentEdit_, &QLineEdit::returnPressed, this,
            [this] { SetPercentText(PercentEdit_->text()); });
    connect(setup, &QPushButton::clicked, this, &TScanDocForm::TestScanner);
    connect(deleteFiles, &QPushButton::clicked, this, &TScanDocForm::DeleteDocFiles);
    // The item data is the device name. Picking a device writes it as the default to the settings
    // file, which RunScan reads back on each pass.
    connect(ScannerBox_, &QComboBox::activated, this, [this](int i) {
        if (!SetDefaultScanner(SettingsPath(), ScannerBox_->itemData(i).toString()))
            ShowWarning(QStringLiteral("设置文件不能写入，所选的扫描仪没有保存！"));
    });
    // Picking the bound PDF shows it in the viewer. The full path is kept in the item's user data;
    // the list text is only the file name.
    connect(FileList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            Viewer_->Show(FileList_->item(row)->data(Qt::UserRole).toString(),
                          FileList_->item(row)->text());
    });

    FillScanners();
    // A case's pictures go to a folder derived from the work folder, document number and document
    // name, so pictures already there are listed on opening.
    if (Case_) {
        Pages_ = std::make_unique<TScanBindPages>(
            TScanBindPages::ForDocument(Case_->WorkFolder, Case_->ImpDocNum, Case_->DocName));
        FillImageList();
    }
    // Store stays disabled until a Bind succeeds, and it is visible only when there is a case to
    // store into.
    Action("StoreBtn")->setEnabled(false);
    Action("StoreBtn")->setVisible(Case_.has_value());
}

TScanDocForm::~TScanDocForm() = default;

// Every way of closing ends here. For a case, the viewer is emptied and the picture folder removed
// on both accept and reject; without a case, the folder the user chose is left as it is.
void TScanDocForm::done(int result) {
    // A case's pictures are kept only while the window is open: stored or given up, they go.
    if (Case_ && Pages_) {
        // The viewer is cleared before the folder goes, so it no longer shows a file from it.
        Viewer_->Clear();
        Pages_->RemoveFolder();
    }
    QDialog::done(result);
}

// Each row pairs the object name used by the constructor and Action with a caption and a command
// taking the form. Member pointers such as &TScanDocForm::NewScan fit the std::function because it
// invokes them on the pointer it is given.
void TScanDocForm::CreateActions() {
    const struct {
        const char* Name;
        const char* Caption;
        std::function<void(TScanDocForm*)> Run;
    } items[] = {
        {"NewImagesBtn", "新加图片",
         [](TScanDocForm* f) {
             f->NewImages(
                 Prompts().OpenFiles(QStringLiteral("新加图片"), QString(), kPictureFilter));
         }},
        {"AppendImagesBtn", "追加图片",
         [](TScanDocForm* f) {
             f->AppendImages(
                 Prompts().OpenFiles(QStringLiteral("追加图片"), QString(), kPictureFilter));
         }},
        {"NewScanBtn", "新的扫描", &TScanDocForm::NewScan},
        {"ContinueScanBtn", "继续扫描", &TScanDocForm::ContinueScan},
        {"BindBtn", "装订", [](TScanDocForm* f) { f->Bind(); }},
        {"StoreBtn", "入库", [](TScanDocForm* f) { f->Store(); }},
        {"ZoomInBtn", "放大", [](TScanDocForm* f) { f->Viewer_->ZoomIn(); }},
        {"ZoomOutBtn", "缩小", [](TScanDocForm* f) { f->Viewer_->ZoomOut(); }},
        {"FullSizeBtn", "实际大小", [](TScanDocForm* f) { f->Viewer_->ActualSize(); }},
        {"FitImageBtn", "整页显示", [](TScanDocForm* f) { f->Viewer_->FitPage(); }},
    };
    for (const auto& item : items) {
        auto* a = new QAction(QString::fromUtf8(item.Caption), this);
        a->setObjectName(QString::fromLatin1(item.Name));
        // The command is copied into the lambda, so the table may go out of scope when this
        // returns. The actions are children of the form and are destroyed with it.
        connect(a, &QAction::triggered, this, [this, run = item.Run] { run(this); });
        Actions_.insert(a->objectName(), a);
    }
}

// Lists each device with its label as text and its name as item data, and makes current the one
// whose name equals the saved default. When none matches, the first device added stays current, as
// QComboBox makes its first item current.
void TScanDocForm::FillScanners() {
    ScannerBox_->clear();
    try {
        TScanner scanner;
        const QString chosen = DefaultScanner(SettingsPath());
        for (const TScanDevice& d : scanner.Devices()) {
            ScannerBox_->addItem(d.Label(), d.Name);
            if (d.Name == chosen)
                ScannerBox_->setCurrentIndex(ScannerBox_->count() - 1);
        }
    } catch (const EScannerError&) {
        // Another window is scanning; the list stays empty.
    }
}

void TScanDocForm::TestScanner() {
    // The devices have no dialog of their own here: the list is read again, and the chosen
    // device has to answer.
    FillScanners();
    // An empty list after the reread covers both no device and a scanner that could not be opened,
    // and both get the same error.
    if (ScannerBox_->count() == 0) {
        ShowError(kNoScannerText);
        return;
    }
    ShowInfo(QStringLiteral("扫描仪可以使用：") + ScannerBox_->currentText());
}

// Returns true when there is a folder for pictures. An existing Pages_ must have its folder ready;
// otherwise an error names the folder and the comma expression yields false. With no Pages_, the
// user picks a folder under WorkPath, and cancelling (an empty choice) gives false and leaves
// Pages_ null.
bool TScanDocForm::EnsureFolder() {
    if (Pages_)
        return Pages_->FolderReady() || (ShowError(QStringLiteral("图片文件夹不能建立：") +
                                                   QDir::toNativeSeparators(Pages_->Folder())),
                                         false);
    const QString folder =
        Prompts().ChooseFolder(QStringLiteral("选择图片存放的文件夹"), WorkPath());
    if (folder.isEmpty())
        return false;
    // Pages in a chosen folder take the base name TempBaseName gives, which Bind later requires to
    // be non-empty.
    Pages_ = std::make_unique<TScanBindPages>(folder, TScanBindPages::TempBaseName());
    return true;
}

// Pages_ must be non-null here; callers check it or call EnsureFolder first. The question is asked
// only when the folder holds files, so an empty folder is cleared without a prompt. Answering no
// changes nothing. Answering yes removes the files and also drops the bound PDF path, the file
// list and the enabled store action.
bool TScanDocForm::ClearAsked(const QString& question) {
    if (Pages_->HasFiles() && Prompts().Ask(TPromptKind::Confirmation, question,
                                            TPromptButtons::YesNo) != TPromptAnswer::Yes)
        return false;
    Viewer_->Clear();
    Pages_->Clear();
    PdfPath_.clear();
    FileList_->clear();
    Action("StoreBtn")->setEnabled(false);
    return true;
}

// Rebuilds the picture list from Pages_->Images(), the only source of its rows. With Pages_ null,
// the list ends empty and the viewer is cleared.
void TScanDocForm::FillImageList(const QString& select) {
    // Unchecked pictures stay unchecked when the list is filled again.
    QSet<QString> unchecked;
    for (int i = 0; i < ImageList_->count(); ++i)
        if (ImageList_->item(i)->checkState() == Qt::Unchecked)
            unchecked.insert(ImageList_->item(i)->data(Qt::UserRole).toString());
    // Signals stay blocked while rows are cleared and added, so ShowImage does not run for each
    // intermediate row. The current row is -1 afterwards, which makes the setCurrentRow below a
    // real change that shows the picture.
    ImageList_->blockSignals(true);
    ImageList_->clear();
    int current = -1;
    if (Pages_) {
        for (const TScanBindPages::TImage& image : Pages_->Images()) {
            auto* item = new QListWidgetItem(QFileInfo(image.Path).fileName(), ImageList_);
            item->setData(Qt::UserRole, image.Path);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(unchecked.contains(image.Path) ? Qt::Unchecked : Qt::Checked);
            if (image.Path == select)
                current = ImageList_->count() - 1;
        }
    }
    ImageList_->blockSignals(false);
    // With no row matching select, the last row is chosen: after appending a.jpg to c.jpg with an
    // empty select, c.jpg is shown.
    if (current < 0 && ImageList_->count() > 0)
        current = ImageList_->count() - 1;
    ImageList_->setCurrentRow(current);
    // An empty list keeps row -1, which emits no change, so the viewer has to be cleared here
    // directly.
    if (current < 0)
        Viewer_->Clear();
}

// A row of -1 (a cleared list) or one past the end empties the viewer.
void TScanDocForm::ShowImage(int row) {
    if (row < 0 || row >= ImageList_->count()) {
        Viewer_->Clear();
        return;
    }
    const QListWidgetItem* item = ImageList_->item(row);
    Viewer_->Show(item->data(Qt::UserRole).toString(), item->text());
}

// Returns the path of the current picture, but only while the viewer shows an image. When a PDF
// from the file list is shown, a picture row may still be current; the empty result keeps edits
// and the pop-up menu off it.
QString TScanDocForm::ShownPath() const {
    const QListWidgetItem* item = ImageList_->currentItem();
    return item && Viewer_->Kind() == TPageViewer::TPageKind::Image
               ? item->data(Qt::UserRole).toString()
               : QString();
}

// The checks run in order. An empty file selection neither creates a folder nor asks anything, and
// a no to the clear question stops before copying. AppendImages then finds the folder ready.
void TScanDocForm::NewImages(const QStringList& files) {
    if (files.isEmpty() || !EnsureFolder() || !ClearAsked(kClearForFiles))
        return;
    AppendImages(files);
}

// Copies each file into the picture folder; Append returns the copy's path, or empty when it
// failed. For files a, b and c where b fails, a and c are listed, c is selected as the last
// success, and b is named in the warning. If every file fails, last stays empty and the list
// selects its last row.
void TScanDocForm::AppendImages(const QStringList& files) {
    if (files.isEmpty() || !EnsureFolder())
        return;
    QStringList failed;
    QString last;
    for (const QString& f : files) {
        const QString copied = Pages_->Append(f);
        if (copied.isEmpty())
            failed.append(QDir::toNativeSeparators(f));
        else
            last = copied;
    }
    FillImageList(last);
    if (!failed.isEmpty())
        ShowWarning(QStringLiteral("以下图片不能复制到图片文件夹：\n") + failed.join(u'\n'));
}

void TScanDocForm::NewScan() {
    Scan(true);
}

void TScanDocForm::ContinueScan() {
    Scan(false);
}

// Ignored outside a scan started by Scan, which alone sets Numbering_. Each page takes the number
// TScanNumbering gives next, and only a page that was written counts in Scanned_.
void TScanDocForm::TakeScannedPage(const QImage& image) {
    if (!Pages_ || !Numbering_)
        return;
    const QString path = Pages_->SaveScanned(image, Numbering_->Next());
    if (path.isEmpty()) {
        ShowWarning(QStringLiteral("扫描的页不能写入图片文件夹！"));
        return;
    }
    ++Scanned_;
    FillImageList(path);
}

// Reads the default device from the settings file at each pass and scans at resolution 200 in
// black and white. It blocks until ScanWithNotice returns; pages reach TakeScannedPage on this
// thread while the notice is open.
void TScanDocForm::RunScan() {
    TScanSettings settings;
    settings.Device = DefaultScanner(SettingsPath());
    settings.Resolution = 200;
    settings.Type = TScanImageType::BlackWhite;
    ScanWithNotice(this, settings, [this](const QImage& image) { TakeScannedPage(image); });
}

// A fresh scan clears the folder first, after asking. Continuing keeps the pictures and numbers on
// from Pages_->LastNumber().
void TScanDocForm::Scan(bool fresh) {
    if (!EnsureFolder() || (fresh && !ClearAsked(kClearForScan)))
        return;
    Numbering_ = std::make_unique<TScanNumbering>(Pages_->LastNumber(), TwoSided_->isChecked());
    Scanned_ = 0;
    RunScan();
    // The second side is offered only for two-sided scans whose first pass gave pages. TurnOver
    // switches the numbering before the second pass, and Scanned_ counts both passes together.
    if (Numbering_->TwoSided() && Scanned_ > 0 &&
        Prompts().Ask(TPromptKind::Confirmation,
                      QStringLiteral("如果要继续扫描另一面，请将文件翻转放好后，然后再继续扫描。"
                                     "\r    请确认是否继续扫描另一面。"),
                      TPromptButtons::YesNo) == TPromptAnswer::Yes) {
        Numbering_->TurnOver();
        RunScan();
    }
    // Numbering_ is dropped so pages arriving outside a scan are ignored. When pages were scanned
    // and PDF output was chosen, the checked pictures are bound at once.
    Numbering_.reset();
    if (Scanned_ > 0 && ToPdf_->isChecked())
        Bind();
}

// Joins the checked pictures, in list order, into one PDF in the picture folder and lists it as
// the only document file. If nothing is checked, or there is no Pages_ or base name, it shows an
// info message and returns an empty path.
QString TScanDocForm::Bind() {
    QStringList checked;
    for (int i = 0; i < ImageList_->count(); ++i)
        if (ImageList_->item(i)->checkState() == Qt::Checked)
            checked.append(ImageList_->item(i)->data(Qt::UserRole).toString());
    if (checked.isEmpty()) {
        ShowInfo(QStringLiteral("请选择要装订的图片"));
        return QString();
    }
    if (!Pages_ || Pages_->BaseName().isEmpty()) {
        ShowInfo(QStringLiteral("请添加要件文件"));
        return QString();
    }
    QString custom;
    // A cancelled name prompt leaves custom empty, so PdfName chooses the name as if no custom
    // name had been asked for.
    if (CustomName_->isChecked() &&
        !Prompts().Input(QStringLiteral("PDF命名"), QStringLiteral("PDF名称"), custom))
        custom.clear();
    const QString name = Pages_->PdfName(custom);
    TJpegPdfResult result;
    {
        // The busy indicator lasts only for the binding, not for the messages after it.
        TBusy busy;
        result = Pages_->Bind(checked, name);
    }
    // A failed result that has skipped pictures shows the skipped list instead of the error text.
    if (!result.Ok()) {
        if (!result.Skipped.isEmpty())
            Prompts().Ask(TPromptKind::Confirmation, TScanBindPages::SkippedText(result.Skipped),
                          TPromptButtons::Ok);
        else
            ShowError(QStringLiteral("PDF文件生成失败：") + result.Error);
        return QString();
    }
    PdfPath_ = QDir(Pages_->Folder()).filePath(name);
    FileList_->clear();
    auto* item = new QListWidgetItem(name, FileList_);
    item->setData(Qt::UserRole, PdfPath_);
    // Skipped pictures are reported even when the PDF was written.
    if (!result.Skipped.isEmpty())
        Prompts().Ask(TPromptKind::Confirmation, TScanBindPages::SkippedText(result.Skipped),
                      TPromptButtons::Ok);
    // Only with a case can the PDF be stored; with direct store checked, Store runs at once.
    if (Case_) {
        Action("StoreBtn")->setEnabled(true);
        if (StoreAtOnce_->isChecked())
            Store();
    }
    return PdfPath_;
}

// Needs a case with a store callback and a bound PDF that still exists on disk. When the callback
// reports failure nothing is cleared, so the same PDF can be stored again.
bool TScanDocForm::Store() {
    if (!Case_ || PdfPath_.isEmpty() || !QFileInfo::exists(PdfPath_) || !Case_->Store)
        return false;
    if (!Case_->Store(PdfPath_))
        return false;
    // What was stored is the document's page now; the pictures and the PDF go.
    Viewer_->Clear();
    Pages_->Clear();
    PdfPath_.clear();
    FileList_->clear();
    // The folder has no pictures left, so the refill empties the list and the viewer.
    FillImageList();
    Action("StoreBtn")->setEnabled(false);
    setResult(QDialog::Accepted);
    return true;
}

// Works on the current picture row even while a PDF is shown, and only after a yes to the warning.
void TScanDocForm::DeleteShownImage() {
    const QListWidgetItem* item = ImageList_->currentItem();
    if (!item)
        return;
    if (Prompts().Ask(TPromptKind::Confirmation,
                      QStringLiteral("删除操作不可恢复，请确认是否真的要删除该页！"),
                      TPromptButtons::YesNo) != TPromptAnswer::Yes)
        return;
    const QString path = item->data(Qt::UserRole).toString();
    // Cleared before removal so the viewer no longer shows the file being deleted.
    Viewer_->Clear();
    // A file that was already gone counts as deleted. Only a file still present after a failed
    // remove stops with a warning.
    if (!QFile::remove(path) && QFileInfo::exists(path)) {
        ShowWarning(QStringLiteral("图片不能删除：") + QDir::toNativeSeparators(path));
        return;
    }
    // Keeps the position: deleting row 3 of 4 rows leaves 3 rows and selects min(3, 2) = 2, the
    // new last row. Deleting a middle row selects the row that moved up into its place.
    const int row = ImageList_->currentRow();
    FillImageList();
    if (ImageList_->count() > 0)
        ImageList_->setCurrentRow(std::min(row, ImageList_->count() - 1));
}

// Clearing needs the same confirmation as a new start, and the refill then empties the picture
// list and the viewer.
void TScanDocForm::DeleteDocFiles() {
    if (!Pages_ || !ClearAsked(kClearForFiles))
        return;
    FillImageList();
}

// Edits the image the viewer holds, not the file, and writes the result over the picture's file.
// Nothing happens without a shown picture, or when the edit asks for no write-back.
void TScanDocForm::EditShownImage(TImageOperation operation) {
    const QString path = ShownPath();
    if (path.isEmpty())
        return;
    const TImageEdit edit = TImageEditRunner(this).Run(operation, Viewer_->CurrentImage());
    if (!edit.WriteBack())
        return;
    // A resized image under 1 or over 4999 pixels on either side is neither saved nor shown.
    if (operation == TImageOperation::Resize &&
        (edit.Image.width() < 1 || edit.Image.width() > 4999 || edit.Image.height() < 1 ||
         edit.Image.height() > 4999)) {
        ShowWarning(QStringLiteral("无效的输入，宽和高的取值范围是：0-5000！"));
        return;
    }
    const TImageSaveResult saved = WriteBackPageImage(edit.Image, path);
    // A format that cannot be stored returns without a message, and other failures show the error.
    // In both cases the viewer keeps the old image.
    if (!saved.Saved) {
        if (!saved.FormatNotStorable)
            ShowError(QStringLiteral("图像保存失败：") + saved.Error);
        return;
    }
    // Shows the edited image directly instead of reloading the file.
    Viewer_->SetImage(edit.Image);
}

// Accepts a whole number from 0 to 1000 after trimming. " 250 " becomes 250 and sets 250 percent;
// "12.5" fails toInt and is warned about; 1200 is out of range.
void TScanDocForm::SetPercentText(const QString& text) {
    bool ok = false;
    const int percent = text.trimmed().toInt(&ok);
    if (!ok) {
        ShowWarning(text + QStringLiteral(" 不是一个有效的正整数！"));
        return;
    }
    if (percent < 0 || percent > 1000) {
        ShowWarning(QStringLiteral("取值范围为0-1000！"));
        return;
    }
    Viewer_->SetPercent(QString::number(percent));
}
