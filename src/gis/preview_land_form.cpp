/*
 * Builds the separate parcel preview window. A toolbar of checkable tool actions sets the map's
 * mouse tool, and a splitter holds a pane for an associated drawing file beside the map control.
 * The drawing pane stays hidden until SetDrawingFile names an existing file. The window deletes
 * itself when closed, and each showing refits the map to all elements. ExportDrawing asks for a
 * path and passes it to ExportTo, which picks SVG or PNG by the file suffix.
 */
#include "gis/preview_land_form.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QSvgGenerator>
#include <QToolBar>
#include <QVBoxLayout>

#include "gis/gis_control.h"
#include "impdoc/views/associated_program.h"
#include "platform/ui/prompts.h"

namespace {

// The size the drawing is exported at when the map has no size of its own yet.
const QSize kExportSize(1200, 900);

}  // namespace

TPreviewLandForm::TPreviewLandForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Deleting on close makes the guarded pointer kept by the preview action null, so a closed
    // window is built again the next time.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("坐标画图预览"));
    resize(800, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(QStringLiteral("浏览"), this);
    layout->addWidget(bar);

    Splitter_ = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(Splitter_, 1);
    auto* left = new QGroupBox(QStringLiteral("DWG格式宗地图"), Splitter_);
    auto* leftLayout = new QVBoxLayout(left);
    DrawingName_ = new QLabel(left);
    DrawingName_->setWordWrap(true);
    auto* open = new QPushButton(QStringLiteral("用关联程序打开"), left);
    connect(open, &QPushButton::clicked, this, [this] { OpenDrawing(); });
    leftLayout->addWidget(DrawingName_);
    leftLayout->addWidget(open);
    leftLayout->addStretch(1);
    DrawingPane_ = left;
    auto* right = new QGroupBox(QStringLiteral("界址点生成宗地图预览"), Splitter_);
    auto* rightLayout = new QVBoxLayout(right);
    Map_ = new TQXGISControl(right);
    rightLayout->addWidget(Map_);
    Splitter_->setSizes({400, 400});
    // Hidden until SetDrawingFile is given an existing file.
    DrawingPane_->hide();

    // The action group makes the three tools mutually exclusive.
    auto* group = new QActionGroup(this);
    const struct {
        const char16_t* Text;
        TGisTool Tool;
    } tools[] = {
        {u"放大", TGisTool::ZoomIn}, {u"缩小", TGisTool::ZoomOut}, {u"平移", TGisTool::Pan}};
    for (const auto& t : tools) {
        QAction* a = bar->addAction(QString::fromUtf16(t.Text));
        a->setCheckable(true);
        group->addAction(a);
        // The tool is copied out of the table so each lambda keeps its own value.
        const TGisTool tool = t.Tool;
        connect(a, &QAction::triggered, this, [this, tool] { Map_->SetTool(tool); });
    }
    // Full extent is a plain action outside the group, so it leaves the chosen tool checked.
    bar->addAction(QStringLiteral("全图"), this, [this] { Map_->FullExtent(); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("导出图形"), this, [this] { ExportDrawing(); });
}

// The first child action whose text matches exactly; null when none has that text.
QAction* TPreviewLandForm::Action(const QString& text) const {
    for (QAction* a : findChildren<QAction*>())
        if (a->text() == text)
            return a;
    return nullptr;
}

void TPreviewLandForm::SetDrawingFile(const QString& path) {
    DrawingFile_ = path;
    // An empty path, or one that is not an existing regular file such as a directory, hides the
    // pane and clears the name.
    const bool exists = !path.isEmpty() && QFileInfo(path).isFile();
    DrawingName_->setText(exists ? QFileInfo(path).fileName() : QString());
    DrawingPane_->setVisible(exists);
    // Splits the current window width in half, with the odd pixel going to the map; e.g. 801 gives
    // 400 and 401.
    if (exists)
        Splitter_->setSizes({width() / 2, width() - width() / 2});
}

bool TPreviewLandForm::DrawingShown() const {
    // isHidden rather than isVisible, so the answer holds even while the window itself is not
    // shown.
    return !DrawingPane_->isHidden();
}

void TPreviewLandForm::OpenDrawing() {
    // An empty returned text means the file was opened.
    const QString error = OpenWithAssociatedProgram(DrawingFile_);
    if (!error.isEmpty())
        ShowError(QStringLiteral("错误：") + error);
}

void TPreviewLandForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Map_->FullExtent();
}

bool TPreviewLandForm::ExportTo(const QString& path, QString& error) const {
    // Exports at the paint box's current size. Below 50 pixels in either direction, as before the
    // map has been laid out, the fixed export size is used; e.g. 30x600 becomes 1200x900.
    QSize size = Map_->PaintBox()->size();
    if (size.width() < 50 || size.height() < 50)
        size = kExportSize;
    // The suffix is compared in lower case, so .SVG and .Png are accepted too.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"svg") {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("宗地图"));
        QPainter p;
        if (!p.begin(&svg)) {
            error = QStringLiteral("不能写入文件“%1”").arg(path);
            return false;
        }
        // Gives the SVG a white page instead of a transparent background.
        p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
        Map_->PaintFitted(p, size);
        // The result of end becomes the result of the export.
        return p.end();
    }
    if (suffix == u"png") {
        if (!Map_->RenderImage(size).save(path, "PNG")) {
            error = QStringLiteral("不能写入文件“%1”").arg(path);
            return false;
        }
        return true;
    }
    // Any other suffix, including none, is refused.
    error = QStringLiteral("只能导出为SVG或PNG文件");
    return false;
}

void TPreviewLandForm::ExportDrawing() {
    const QString path =
        Prompts().SaveFile(QStringLiteral("导出图形"), QStringLiteral("宗地图.svg"),
                           QStringLiteral("SVG图形 (*.svg);;PNG图片 (*.png)"));
    // An empty path ends the export without a message.
    if (path.isEmpty())
        return;
    QString error;
    if (!ExportTo(path, error))
        ShowError(error);
}
