/*
 * A modal editor for one picture column. Loading and clearing change only Picture_, ChosenFile_
 * and Cleared_. SaveAndClose then writes the file's bytes, or a clearing, through the field of the
 * hidden TDBImage and posts the row. For viewing, ZoomMode_ and Percent_ give a scale, and
 * ShowPicture hands the picture and scale to a TPictureView inside the scroll area and sizes that
 * view. Bind must come before saving, since the save needs the hidden control's field.
 */
#include "sheets/binding/image_edit_form.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/db/db_error.h"
#include "platform/ui/prompts.h"
#include "platform/widgets/db_controls.h"

namespace {

// Paints the picture at the viewer's scale; a large zoom makes no large pixmap.
class TPictureView : public QWidget {
  public:
    using QWidget::QWidget;
    QImage Picture;
    double Scale = 1;

  protected:
    void paintEvent(QPaintEvent*) override {
        if (Picture.isNull())
            return;
        QPainter p(this);
        // Smoothing is off from 400% up, so the single pixels of a close zoom stay sharp.
        p.setRenderHint(QPainter::SmoothPixmapTransform, Scale < 4);
        const QSizeF shown(Picture.width() * Scale, Picture.height() * Scale);
        const QPointF at((width() - shown.width()) / 2, (height() - shown.height()) / 2);
        // The picture is centred while it is smaller than the widget; when larger, the offset is
        // clamped to 0 so it starts at the top left and the scroll area can reach all of it.
        p.drawImage(
            QRectF(at.x() > 0 ? at.x() : 0, at.y() > 0 ? at.y() : 0, shown.width(), shown.height()),
            Picture);
    }
};

}  // namespace

TInSheetImageEditForm::TInSheetImageEditForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("编辑图片"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* menus = new QMenuBar(this);
    QMenu* fileMenu = menus->addMenu(QStringLiteral("文件"));
    QMenu* viewMenu = menus->addMenu(QStringLiteral("查看"));
    auto* tools = new QToolBar(QStringLiteral("文件操作"), this);
    layout->setMenuBar(menus);
    layout->addWidget(tools);

    // Makes an action in a menu and runs `slot` on it with the dialog as context; the same QAction
    // goes on the toolbar too, so enabling one enables both.
    const auto add = [this](QMenu* menu, const QString& text, auto slot) {
        QAction* a = menu->addAction(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    LoadAction = add(fileMenu, QStringLiteral("加载图片"), [this] { ChoosePicture(); });
    DeleteAction = add(fileMenu, QStringLiteral("删除图片"), [this] { ClearPicture(); });
    fileMenu->addSeparator();
    SaveAction = add(fileMenu, QStringLiteral("保存退出"), [this] { SaveAndClose(); });
    CancelAction = add(fileMenu, QStringLiteral("不保存退出"), [this] { reject(); });
    ZoomInAction = add(viewMenu, QStringLiteral("放大"), [this] { ZoomIn(); });
    ZoomOutAction = add(viewMenu, QStringLiteral("缩小"), [this] { ZoomOut(); });
    ActualSizeAction = add(viewMenu, QStringLiteral("实际尺寸"), [this] { SetActualSize(); });
    WholePictureAction = add(viewMenu, QStringLiteral("全图显示"), [this] { SetWholePicture(); });
    tools->addActions({LoadAction, DeleteAction, SaveAction, CancelAction});
    tools->addSeparator();
    tools->addActions({ZoomInAction, ZoomOutAction, ActualSizeAction, WholePictureAction});

    Viewer_ = new QScrollArea(this);
    Viewer_->setObjectName(QStringLiteral("ImpImage"));
    Viewer_->setAlignment(Qt::AlignCenter);
    // The scroll area does not size its widget to the viewport here; ShowPicture sets the view's
    // size, which decides when scroll bars appear.
    ImpImage_ = new TPictureView(Viewer_);
    Viewer_->setWidget(ImpImage_);
    layout->addWidget(Viewer_, 1);

    // The picture control that writes into the column; never shown.
    DBImage_ = new TDBImage(this);
    DBImage_->setObjectName(QStringLiteral("DBImage"));
    DBImage_->hide();
}

void TInSheetImageEditForm::Bind(TDataSource* source, const QString& fieldName) {
    DBImage_->SetDataField(fieldName);
    DBImage_->SetDataSource(source);
    Picture_ = QImage();
    // The column's bytes are decoded as an image; a null column or bytes that do not decode leave
    // an empty picture.
    if (const TField* f = DBImage_->Field(); f && !f->IsNull())
        Picture_.loadFromData(f->Value().toByteArray());
    // A bound picture first opens fitted to the viewer.
    SetWholePicture();
}

void TInSheetImageEditForm::SetReadOnly(bool readOnly) {
    ReadOnly_ = readOnly;
    // Only the four file actions follow read-only; the zoom actions stay usable.
    for (QAction* a : {LoadAction, DeleteAction, SaveAction, CancelAction})
        a->setEnabled(!readOnly);
}

void TInSheetImageEditForm::ChoosePicture() {
    // The dialog offers the types the control takes.
    const QString filter = JpegAllowed ? QStringLiteral("图片文件 (*.bmp *.jpg);;JPEGs (*.jpg)")
                                       : QStringLiteral("位图文件 (*.bmp)");
    const QString path = Prompts().OpenFile(QStringLiteral("加载图片"), QString(), filter);
    if (!path.isEmpty())
        LoadPicture(path);
}

bool TInSheetImageEditForm::LoadPicture(const QString& path) {
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // Case-insensitive, and only "bmp" and "jpg": a ".jpeg" file is refused even where JPEG is
    // allowed.
    const bool bmp = suffix.compare(u"bmp", Qt::CaseInsensitive) == 0;
    const bool jpg = JpegAllowed && suffix.compare(u"jpg", Qt::CaseInsensitive) == 0;
    QImage image;
    if ((!bmp && !jpg) || !info.isFile()) {
        ChosenFile_.clear();
        ShowInfo(QStringLiteral("选择的文件不是可识别的文件！"));
        return false;
    }
    // 512000 bytes is the 500K of the message (500 x 1024): a file of 512000 bytes passes, one of
    // 512001 is refused.
    if (info.size() > kMaxFileSize) {
        ChosenFile_.clear();
        ShowInfo(QStringLiteral("文件") + path + u'\r' +
                 QStringLiteral("文件超出系统规定的最大值500K,不能添加到系统中"));
        return false;
    }
    // A file with the right name that holds no picture is refused as well.
    if (!image.load(path)) {
        ChosenFile_.clear();
        ShowInfo(QStringLiteral("选择的文件不是可识别的文件！"));
        return false;
    }
    ChosenFile_ = path;
    Picture_ = image;
    for (QAction* a : {ZoomInAction, ZoomOutAction, ActualSizeAction, WholePictureAction})
        a->setEnabled(true);
    // The call order ends in whole-picture mode, so a newly loaded picture opens fitted.
    SetActualSize();
    SetWholePicture();
    return true;
}

void TInSheetImageEditForm::ClearPicture() {
    Picture_ = QImage();
    ChosenFile_.clear();
    // Cleared_ stays set after a later load, but SaveAndClose checks ChosenFile_ first, so the
    // later file wins.
    Cleared_ = true;
    ShowPicture();
}

bool TInSheetImageEditForm::SaveAndClose() {
    // Read-only or unbound: nothing is written and the dialog stays open.
    if (ReadOnly_)
        return false;
    TField* f = DBImage_->Field();
    if (!f)
        return false;
    TClientDataSet* ds = f->DataSet();
    try {
        // Only a browsing row is put into editing; a row already being inserted or edited is
        // written as it is.
        if (ds->State() == TDataSetState::Browse)
            ds->Edit();
        // With no file chosen and no clearing, the row is posted unchanged.
        if (!ChosenFile_.isEmpty()) {
            QFile file(ChosenFile_);
            if (!file.open(QIODevice::ReadOnly))
                throw EDatabaseError(QStringLiteral("无法读取文件") + ChosenFile_);
            // The file's own bytes are stored, not the decoded Picture_, so a JPEG stays a JPEG.
            f->SetValue(file.readAll());
        } else if (Cleared_) {
            f->Clear();
        }
        ds->Post();
    } catch (const EAbort&) {
        return false;  // the data told the user why
    } catch (const EDatabaseError& e) {
        ShowError(e.Message());
        return false;
    }
    // The dialog closes only after the post went through.
    accept();
    return true;
}

// ---- view ---------------------------------------------------------------------------------------

double TInSheetImageEditForm::ZoomPercent() const {
    // Actual size is 100%, percent mode returns Percent_, and whole-picture mode with no picture
    // gives 100.
    if (ZoomMode_ == TZoomMode::ActualSize)
        return 100;
    if (ZoomMode_ == TZoomMode::Percent || Picture_.isNull())
        return ZoomMode_ == TZoomMode::Percent ? Percent_ : 100;
    const QSize room = Viewer_->viewport()->size();
    // Whole-picture fit, which can exceed 100 for a small picture: 800x600 in a 400x400 viewport
    // gives 100 x min(0.5, 0.667) = 50.
    return 100 * std::min(static_cast<double>(room.width()) / Picture_.width(),
                          static_cast<double>(room.height()) / Picture_.height());
}

void TInSheetImageEditForm::ZoomIn() {
    const double current = ZoomPercent();
    // One step is a quarter more: 100 becomes 125.
    const double next = current + current / 4;
    ZoomMode_ = TZoomMode::Percent;
    // Percent_ takes the current value first, so a step beyond 1000 freezes the current scale in
    // percent mode; a fitted 900% stays at 900% instead of going to 1125.
    Percent_ = current;
    if (next <= 1000)
        Percent_ = next;
    ShowPicture();
}

void TInSheetImageEditForm::ZoomOut() {
    const double current = ZoomPercent();
    // A quarter less: 100 becomes 75, while 12 would give 9, below 10, so it stays at 12.
    const double next = current - current / 4;
    ZoomMode_ = TZoomMode::Percent;
    Percent_ = current;
    if (next >= 10)
        Percent_ = next;
    ShowPicture();
}

void TInSheetImageEditForm::SetActualSize() {
    ZoomMode_ = TZoomMode::ActualSize;
    ShowPicture();
}

void TInSheetImageEditForm::SetWholePicture() {
    ZoomMode_ = TZoomMode::WholePicture;
    ShowPicture();
}

void TInSheetImageEditForm::SetZoomPercent(double percent) {
    ZoomMode_ = TZoomMode::Percent;
    Percent_ = percent;
    ShowPicture();
}

void TInSheetImageEditForm::ShowPicture() {
    // The constructor made ImpImage_ a TPictureView, which this cast relies on.
    auto* view = static_cast<TPictureView*>(ImpImage_);
    view->Picture = Picture_;
    view->Scale = ZoomPercent() / 100;
    const QSize size(qRound(Picture_.width() * view->Scale),
                     qRound(Picture_.height() * view->Scale));
    // The view is never smaller than the viewport, so a small picture is centred in it; a
    // 2000x1500 view in a 600x400 viewport makes both scroll bars appear.
    view->resize(size.expandedTo(Viewer_->viewport()->size()));
    view->update();
}

void TInSheetImageEditForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Only the fitted scale depends on the viewport, so only that mode is recomputed on a resize.
    if (ZoomMode_ == TZoomMode::WholePicture)
        ShowPicture();
}
