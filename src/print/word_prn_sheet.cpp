#include "print/word_prn_sheet.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "data/data_main.h"
#include "data/queries.h"
#include "impdoc/views/associated_program.h"
#include "platform/docx/docx_fill.h"
#include "platform/formats/display_format.h"
#include "platform/office/office_renderer.h"
#include "platform/system/files.h"
#include "platform/ui/prompts.h"

namespace {

// The field types a template cannot name: grids, buttons, file and map fields.
constexpr int kExcludedFieldTypes[] = {102, 115, 116, 162, 165};

QString FormattedValue(const TField* field, const QString& format) {
    try {
        return TqxDisplayFormat::Format(format, static_cast<int>(field->DataType()),
                                        field->Value());
    } catch (...) {
        return QStringLiteral(" ");
    }
}

bool IsPictureField(const TField* field) {
    return field->DataType() == ftBlob;
}

// The case's values as the template's markers ask for them.
class TSheetValues : public TDocxValueSource {
  public:
    explicit TSheetValues(const std::vector<std::unique_ptr<TInData>>& data) : Data_(data) {}

    TDocxValue Plain(const QString& fieldName, const QString& option) override {
        TDocxValue value;
        TInData* data = Holding(fieldName);
        if (!data)
            return value;
        TClientDataSet& rows = data->Rows();
        const TField* field = rows.FindField(fieldName);
        if (!field || rows.IsEmpty())
            return value;
        if (IsPictureField(field) && !field->IsNull()) {
            value.Picture = field->Value().toByteArray();
            return value;
        }
        value.Text = FormattedValue(field, option);
        return value;
    }

    QStringList Column(const QString& fieldName, const QString& format) override {
        TInData* data = Holding(fieldName, 1);
        QStringList values;
        if (!data)
            return values;
        TClientDataSet& rows = data->Rows();
        const TField* field = rows.FindField(fieldName);
        if (!field)
            return values;
        for (const TRow* row : rows.View()) {
            try {
                values << TqxDisplayFormat::Format(format, static_cast<int>(field->DataType()),
                                                   row->Value(field->Index()));
            } catch (...) {
                values << QStringLiteral(" ");
            }
        }
        return values;
    }

  private:
    // The first table that holds the field (from the given column on), else the first table:
    // a sheet also reads the tables its browsing fields copy from, and those may come first.
    TInData* Holding(const QString& fieldName, int fromColumn = 0) const {
        for (const auto& d : Data_) {
            const QStringList& names = d->FieldNames();
            for (int i = fromColumn; i < names.size(); ++i) {
                if (names[i].compare(fieldName, Qt::CaseInsensitive) == 0)
                    return d.get();
            }
        }
        return Data_.empty() ? nullptr : Data_.front().get();
    }

    const std::vector<std::unique_ptr<TInData>>& Data_;
};

}  // namespace

bool PrintPdfFile(const QString& pdfFile, QPrinter& printer, int copies, QString* error) {
    QPdfDocument pdf;
    if (pdf.load(pdfFile) != QPdfDocument::Error::None || pdf.pageCount() < 1) {
        *error = QStringLiteral("不能读取文件“%1”。").arg(pdfFile);
        return false;
    }
    printer.setCopyCount(qMax(1, copies));
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QStringLiteral("打印机“%1”不能打印。").arg(printer.printerName());
        return false;
    }
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    for (int i = 0; i < pdf.pageCount(); ++i) {
        if (i > 0)
            printer.newPage();
        const QSizeF points = pdf.pagePointSize(i);
        const double scale = qMin(area.width() / points.width(), area.height() / points.height());
        const QSize size = (points * scale).toSize();
        const QImage image = pdf.render(i, size);
        painter.drawImage(QRect(QPoint(0, 0), size), image);
    }
    return painter.end();
}

TWordPrnSheet::TWordPrnSheet(const TPrnSheetContext* mode, int recId, int prnSheetId, QString name)
    : TCustomPrnSheet(mode, recId, prnSheetId, std::move(name), kWordSheetType) {}

TWordPrnSheet::~TWordPrnSheet() {
    delete View_;
}

void TWordPrnSheet::SetParentControl(QWidget* parent) {
    TCustomPrnSheet::SetParentControl(parent);
    if (!parent || View_)
        return;
    View_ = new QWidget(parent);
    auto* layout = new QVBoxLayout(View_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    auto* open = new QPushButton(QStringLiteral("在外部程序中打开"), View_);
    open->setObjectName(QStringLiteral("OpenExternalBtn"));
    bar->addWidget(open);
    bar->addStretch(1);
    layout->addLayout(bar);
    Pdf_ = new QPdfDocument(View_);
    PdfView_ = new QPdfView(View_);
    PdfView_->setDocument(Pdf_);
    PdfView_->setPageMode(QPdfView::PageMode::MultiPage);
    PdfView_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    layout->addWidget(PdfView_, 1);
    QObject::connect(open, &QPushButton::clicked, View_, [this] {
        const QString problem = OpenExternally();
        if (!problem.isEmpty())
            ShowError(QStringLiteral("错误：") + problem);
    });
    View_->hide();
    if (parent->layout())
        parent->layout()->addWidget(View_);
}

void TWordPrnSheet::ShowView(bool visible) {
    if (View_)
        View_->setVisible(visible);
}

void TWordPrnSheet::ReadDesignLinks() {
    DesignLink_ = Design_.Value(0, QStringLiteral("WordTag")).toString();
}

void TWordPrnSheet::LoadTemplate() {
    DocumentFile_ = QDir::temp().filePath(
        QStringLiteral("Rec%1Prn%2%3.docx")
            .arg(RecID())
            .arg(PrnSheetID())
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhss"))));
    QFile::remove(DocumentFile_);
    Template_ = Design_.Value(0, QStringLiteral("Content")).toByteArray();
}

void TWordPrnSheet::ShowSheet() {
    Fields_.clear();
    QVariantList params{DesignLink_.toInt()};
    for (int type : kExcludedFieldTypes)
        params << type;
    const TRecordSet fields = OpenSQL(Sql::Print::WordFields(), &MainDb(), params);
    for (int r = 0; r < fields.RowCount(); ++r)
        Fields_ << qMakePair(fields.Value(r, 0).toString(), fields.Value(r, 1).toString());

    if (!TOfficeRenderer::Available()) {
        if (ShowMessages())
            ShowError(QStringLiteral("您尚未安装Word或Wps软件！"));
        else
            ErrorText = QStringLiteral("服务器未安装Word或WPS软件");
        return;
    }
    FillAndRender();
    if (AutoPrintMode()) {
        PrintSheet();
        return;
    }
    if (Pdf_)
        Pdf_->load(PdfFile_);
}

void TWordPrnSheet::VersionsChanged() {
    try {
        FillAndRender();
        if (Pdf_)
            Pdf_->load(PdfFile_);
    } catch (const std::exception& e) {
        Fail(QString::fromUtf8(e.what()));
    }
}

void TWordPrnSheet::FillAndRender() {
    QByteArray docx = Template_;
    QString error;
    if (DocumentKindOf(docx) == TDocumentKind::LegacyDoc &&
        !TOfficeRenderer::ConvertToDocx(Template_, &docx, &error))
        throw std::runtime_error(error.toStdString());
    if (DocumentKindOf(docx) != TDocumentKind::Docx)
        throw std::runtime_error(
            (Name() + QStringLiteral("的模板不是文字处理文档（.docx 或 .doc）")).toStdString());

    QList<TDocxField> docxFields;
    for (const auto& f : Fields_)
        docxFields << TDocxField{f.first, f.second};
    TSheetValues values(Data_);
    const TDocxFillResult filled = FillDocxTemplate(docx, docxFields, values);
    // A fill that stops half-way shows the template as it is stored, as the word processor
    // would have left it unsaved.
    Document_ = filled.Ok ? filled.Document : docx;
    if (!filled.Ok)
        ErrorText = SheetProblemText(Name(), QStringLiteral(" ") + filled.Error);

    if (!Render())
        throw std::runtime_error(ErrorText.toStdString());
}

bool TWordPrnSheet::Render() {
    QString error;
    if (!TOfficeRenderer::RenderPdf(Document_, &PdfFile_, &error)) {
        ErrorText = SheetProblemText(Name(), QStringLiteral(" 不能生成预览：") + error);
        return false;
    }
    return true;
}

bool TWordPrnSheet::PrintSheet() {
    const QString printerName = ChoosePrinter(PrinterName);
    if (printerName.isEmpty()) {
        Fail(SheetProblemText(Name(), QStringLiteral(" 没有可用的打印机！")));
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    printer.setDocName(Name());
    QString error;
    if (PdfFile_.isEmpty() || !PrintPdfFile(PdfFile_, printer, Copies, &error)) {
        Fail(SheetProblemText(Name(), QStringLiteral(" 打印过程出现错误, 请检查打印机设置！")));
        return false;
    }
    return true;
}

bool TWordPrnSheet::WritePdf(const QString& fileName) {
    if (PdfFile_.isEmpty()) {
        if (ErrorText.isEmpty())
            ErrorText = SheetProblemText(Name(), QStringLiteral(" 没有生成的文档。"));
        return false;
    }
    QFile::remove(fileName);
    if (!QFile::copy(PdfFile_, fileName)) {
        ErrorText = SheetProblemText(Name(), QStringLiteral(" 不能写入“%1”。").arg(fileName));
        return false;
    }
    return true;
}

QString TWordPrnSheet::OpenExternally() {
    if (Document_.isEmpty())
        return QStringLiteral("没有生成的文档。");
    QFile file(DocumentFile_);
    if (!file.open(QIODevice::WriteOnly) || file.write(Document_) != Document_.size())
        return QStringLiteral("不能写入“%1”。").arg(DocumentFile_);
    file.close();
    return OpenWithAssociatedProgram(DocumentFile_);
}
