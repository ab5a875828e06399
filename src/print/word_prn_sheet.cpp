/*
 * Fills a word-processor template with the case's values, renders the filled document to PDF, and
 * shows, prints, exports or opens the result. LoadTemplate links detail tables to their masters,
 * names the temporary .docx and reads the template bytes. ShowSheet reads the fields the template
 * may name, checks for a renderer and calls FillAndRender. FillAndRender converts a legacy
 * document if needed, lets TSheetValues answer each marker and renders PdfFile_. PrintSheet and
 * WritePdf work only from PdfFile_, so they need an earlier render, while OpenExternally writes
 * Document_ to DocumentFile_.
 */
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
#include <QSet>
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
#include "sheets/kinds.h"

namespace {

// The field types a template cannot name: grids, buttons, file and map fields.
constexpr int kExcludedFieldTypes[] = {102, 115, 116, 162, 165};

// A blob column counts as a picture: Plain hands on its bytes instead of formatting text.
bool IsPictureField(const TField* field) {
    return field->DataType() == ftBlob;
}

// The case's values as the template's markers ask for them. With a table of several records
// as its own (a parcel's sheet), the template is filled once for each record that prints, with
// that record's values and the rows of its detail tables.
class TSheetValues : public TDocxValueSource {
  public:
    // Data_ is kept by reference, so the values object must not outlive the sheet's table list;
    // Keys_ is read once here, so records shown later are not seen.
    TSheetValues(const std::vector<std::unique_ptr<TInData>>& data, TInData* own,
                 QSet<QString> dictionaries)
        : Data_(data), Own_(own), Dictionaries_(std::move(dictionaries)) {
        if (Own_ && Own_->IsMultiRow())
            Keys_ = Own_->KeysShown();
    }

    // A single-record own table, or none, reports one record; with three keys shown it reports
    // three, and SelectRecord then takes an index 0 to 2 into Keys_.
    int Records() override { return Own_ && Own_->IsMultiRow() ? int(Keys_.size()) : 1; }
    // No range check here: CurrentKey turns an index outside Keys_ into -1.
    void SelectRecord(int index) override { Current_ = index; }

    TDocxValue Plain(const QString& fieldName, const QString& option) override {
        // An empty TDocxValue, with neither text nor picture, is the answer whenever no table,
        // field or row is found.
        TDocxValue value;
        TInData* data = Holding(fieldName);
        if (!data)
            return value;
        const TField* field = data->Rows().FindField(fieldName);
        const TRow* row = RowOf(data);
        // The field is looked up in the table Holding chose, which may be the fallback first
        // table, so a name that table lacks yields an empty value.
        if (!field || !row)
            return value;
        const QVariant v = row->Value(field->Index());
        // A null picture falls through to Text, so an empty image column is formatted as text
        // rather than given as a picture.
        if (IsPictureField(field) && !v.isNull()) {
            value.Picture = v.toByteArray();
            return value;
        }
        value.Text = Text(*data, *field, row, option);
        return value;
    }

    QStringList Column(const QString& fieldName, const QString& format) override {
        // Table markers match a name only from each table's second field name on, and get one
        // formatted string per row that RowsOf returns.
        TInData* data = Holding(fieldName, 1);
        QStringList values;
        if (!data)
            return values;
        const TField* field = data->Rows().FindField(fieldName);
        if (!field)
            return values;
        for (const TRow* row : RowsOf(data))
            values << Text(*data, *field, row, format);
        return values;
    }

  private:
    // The first table that holds the field (from the given column on), else the first table:
    // a sheet also reads the tables its browsing fields copy from, and those may come first.
    TInData* Holding(const QString& fieldName, int fromColumn = 0) const {
        // Tables are searched in Data_ order with case ignored, so when two tables hold a name the
        // earlier one wins.
        for (const auto& d : Data_) {
            const QStringList& names = d->FieldNames();
            for (int i = fromColumn; i < names.size(); ++i) {
                if (names[i].compare(fieldName, Qt::CaseInsensitive) == 0)
                    return d.get();
            }
        }
        return Data_.empty() ? nullptr : Data_.front().get();
    }

    // The key of the own table's record being filled; -1 for none.
    int CurrentKey() const {
        // Current_ starts at 0, so before any SelectRecord the first key shown is used.
        return Current_ >= 0 && Current_ < Keys_.size() ? Keys_[Current_] : -1;
    }

    // The row a plain marker reads: the record being filled of the own table, the first row of
    // that record in a detail table that follows it, else the table's current row.
    const TRow* RowOf(const TInData* data) const {
        // Only a multi-row own table switches to rows chosen by key; otherwise each table reads
        // its current row.
        if (Own_ && Own_->IsMultiRow()) {
            if (data == Own_)
                return Own_->RowOfKey(CurrentKey());
            // A detail of the own table gives only its first row for the current key here; Column
            // gives all of them.
            if (data->Master == Own_) {
                const std::vector<const TRow*> rows = data->RowsOfMasterKey(CurrentKey());
                return rows.empty() ? nullptr : rows.front();
            }
        }
        // RecNo is 1-based: RecNo 3 reads view[2], and 0 or a number past the view gives no row.
        const int at = data->Rows().RecNo() - 1;
        const auto& view = data->Rows().View();
        return at >= 0 && at < int(view.size()) ? view[size_t(at)] : nullptr;
    }

    // The rows of a table fill: those of the record being filled in a detail table that
    // follows a master, else the rows shown.
    std::vector<const TRow*> RowsOf(const TInData* data) const {
        // A detail reads rows by its master's key: the key being filled when the master is the
        // multi-row own table, else the key-field value of the master's current row; with no key
        // field or no current row the key stays -1.
        if (data->Master) {
            const TInData* master = data->Master;
            int key = -1;
            if (master == Own_ && Own_->IsMultiRow()) {
                key = CurrentKey();
            } else if (const TRow* row = RowOf(master)) {
                const TField* k = master->Rows().FindField(QLatin1String(TInData::kKeyField));
                key = k ? row->Value(k->Index()).toInt() : -1;
            }
            return data->RowsOfMasterKey(key);
        }
        const auto& view = data->Rows().View();
        // A table with no master gives every row of its view, in view order.
        return std::vector<const TRow*>(view.begin(), view.end());
    }

    // The value as the format makes it; a dictionary field gives the name of its code, which
    // its table keeps beside it, as the sheet shows it.
    QString Text(const TInData& data, const TField& field, const TRow* row,
                 const QString& format) const {
        try {
            // Dictionary names are kept upper-case, hence the toUpper; the name column is the
            // field name followed by "_Name" in the same table.
            if (Dictionaries_.contains(field.FieldName().toUpper())) {
                const TField* name =
                    data.Rows().FindField(field.FieldName() + QStringLiteral("_Name"));
                const QVariant text = name ? row->Value(name->Index()) : QVariant();
                // A null or empty name falls back to formatting the raw code with the field's own
                // type.
                if (!text.isNull() && !text.toString().isEmpty())
                    return TqxDisplayFormat::Format(format, fdtString, text);
            }
            return TqxDisplayFormat::Format(format, static_cast<int>(field.DataType()),
                                            row->Value(field.Index()));
        } catch (...) {
            return QStringLiteral(" ");
        }
    }

    const std::vector<std::unique_ptr<TInData>>& Data_;
    TInData* Own_;
    QSet<QString> Dictionaries_;
    QList<int> Keys_;
    int Current_ = 0;
};

}  // namespace

// Each page is rendered as an image at a size that keeps its aspect ratio and fits the paint
// rectangle, then drawn at the top-left; a 595 by 842 point page in a 4760 by 6736 pixel area
// gives scale min(8.0, 8.0) = 8.
bool PrintPdfFile(const QString& pdfFile, QPrinter& printer, int copies, QString* error) {
    QPdfDocument pdf;
    if (pdf.load(pdfFile) != QPdfDocument::Error::None || pdf.pageCount() < 1) {
        *error = QStringLiteral("不能读取文件“%1”。").arg(pdfFile);
        return false;
    }
    // A copy count below 1 is raised to 1.
    printer.setCopyCount(qMax(1, copies));
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QStringLiteral("打印机“%1”不能打印。").arg(printer.printerName());
        return false;
    }
    // The area is in device pixels at the printer's resolution, the units the painter draws in on
    // a printer.
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    for (int i = 0; i < pdf.pageCount(); ++i) {
        // newPage comes only between pages, so no blank page is added at the end.
        if (i > 0)
            printer.newPage();
        const QSizeF points = pdf.pagePointSize(i);
        const double scale = qMin(area.width() / points.width(), area.height() / points.height());
        const QSize size = (points * scale).toSize();
        const QImage image = pdf.render(i, size);
        painter.drawImage(QRect(QPoint(0, 0), size), image);
    }
    // The result of end() is the overall success; a failure there leaves error unchanged.
    return painter.end();
}

TWordPrnSheet::TWordPrnSheet(const TPrnSheetContext* mode, int recId, int prnSheetId, QString name)
    : TCustomPrnSheet(mode, recId, prnSheetId, std::move(name), kWordSheetType) {}

TWordPrnSheet::~TWordPrnSheet() {
    delete View_;
}

void TWordPrnSheet::SetParentControl(QWidget* parent) {
    TCustomPrnSheet::SetParentControl(parent);
    // The view is built once: with a null parent, or a view already made, the parent only goes to
    // the base class.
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
    // The PDF document and its view are children of View_ and go with it.
    Pdf_ = new QPdfDocument(View_);
    PdfView_ = new QPdfView(View_);
    PdfView_->setDocument(Pdf_);
    PdfView_->setPageMode(QPdfView::PageMode::MultiPage);
    PdfView_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    layout->addWidget(PdfView_, 1);
    // The slot lives as long as View_; a message comes only when OpenExternally returns one.
    QObject::connect(open, &QPushButton::clicked, View_, [this] {
        const QString problem = OpenExternally();
        if (!problem.isEmpty())
            ShowError(QStringLiteral("错误：") + problem);
    });
    // The view starts hidden until ShowView shows it.
    View_->hide();
    // A parent without a layout gets the view as a child only, placed in no layout.
    if (parent->layout())
        parent->layout()->addWidget(View_);
}

void TWordPrnSheet::ShowView(bool visible) {
    if (View_)
        View_->setVisible(visible);
}

TInData* TWordPrnSheet::OwnData() const {
    // The own table is the first non-detail table whose sheet id equals the numeric WordTag; a tag
    // that is not a number gives 0, and no match gives null.
    const int sheet = DesignLink_.toInt();
    for (const auto& d : Data_)
        if (d->InSheetID() == sheet && !d->IsDetail())
            return d.get();
    return nullptr;
}

void TWordPrnSheet::ReadDesignLinks() {
    DesignLink_ = Design_.Value(0, QStringLiteral("WordTag")).toString();
}

void TWordPrnSheet::LoadTemplate() {
    // Detail rows follow their master's record, so that each record prints with its own rows.
    LinkMasterDetail();
    // The temporary name joins record id, print sheet id and a time stamp; a file already under
    // that name is removed.
    DocumentFile_ = QDir::temp().filePath(
        QStringLiteral("Rec%1Prn%2%3.docx")
            .arg(RecID())
            .arg(PrnSheetID())
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhss"))));
    QFile::remove(DocumentFile_);
    // The template stays as raw bytes; FillAndRender copies them for each fill, so every refill
    // starts from the stored template.
    Template_ = Design_.Value(0, QStringLiteral("Content")).toByteArray();
}

void TWordPrnSheet::ShowSheet() {
    // Fields and dictionaries are rebuilt on each show: query column 0 is the field name, 1 its
    // description, 2 its kind.
    Fields_.clear();
    // Parameters are the sheet id from WordTag, then each excluded field type in order.
    QVariantList params{DesignLink_.toInt()};
    for (int type : kExcludedFieldTypes)
        params << type;
    const TRecordSet fields = OpenSQL(Sql::Print::WordFields(), &MainDb(), params);
    Dictionaries_.clear();
    for (int r = 0; r < fields.RowCount(); ++r) {
        Fields_ << qMakePair(fields.Value(r, 0).toString(), fields.Value(r, 1).toString());
        if (fields.Value(r, 2).toInt() == kFieldDictionary)
            Dictionaries_.insert(fields.Value(r, 0).toString().toUpper());
    }

    // With no renderer nothing is filled: the clerk is told when messages are shown, otherwise the
    // reason goes into ErrorText.
    if (!TOfficeRenderer::Available()) {
        if (ShowMessages())
            ShowError(QStringLiteral("您尚未安装Word或Wps软件！"));
        else
            ErrorText = QStringLiteral("服务器未安装Word或WPS软件");
        return;
    }
    FillAndRender();
    // Auto-print prints straight from the new PDF and never loads the on-screen view.
    if (AutoPrintMode()) {
        PrintSheet();
        return;
    }
    if (Pdf_)
        Pdf_->load(PdfFile_);
}

void TWordPrnSheet::VersionsChanged() {
    // A version change refills and re-renders; an exception becomes a Fail instead of leaving the
    // call.
    try {
        FillAndRender();
        if (Pdf_)
            Pdf_->load(PdfFile_);
    } catch (const std::exception& e) {
        Fail(QString::fromUtf8(e.what()));
    }
}

void TWordPrnSheet::FillAndRender() {
    // The template bytes are copied; a legacy .doc is converted first, and anything that is still
    // not .docx is refused by throwing.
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
    TSheetValues values(Data_, OwnData(), Dictionaries_);
    const TDocxFillResult filled = FillDocxTemplate(docx, docxFields, values);
    // A fill that stops half-way shows the template as it is stored, as the word processor
    // would have left it unsaved.
    Document_ = filled.Ok ? filled.Document : docx;
    // A failed fill records ErrorText yet still renders, so the unfilled template is previewed.
    if (!filled.Ok)
        ErrorText = SheetProblemText(Name(), QStringLiteral(" ") + filled.Error);

    // A render failure throws the ErrorText that Render has just set.
    if (!Render())
        throw std::runtime_error(ErrorText.toStdString());
}

bool TWordPrnSheet::Render() {
    QString error;
    // PdfFile_ is handed to RenderPdf to receive the rendering's file.
    if (!TOfficeRenderer::RenderPdf(Document_, &PdfFile_, &error)) {
        ErrorText = SheetProblemText(Name(), QStringLiteral(" 不能生成预览：") + error);
        return false;
    }
    return true;
}

bool TWordPrnSheet::PrintSheet() {
    // ChoosePrinter starts from PrinterName; an empty answer means there is no printer.
    const QString printerName = ChoosePrinter(PrinterName);
    if (printerName.isEmpty()) {
        Fail(SheetProblemText(Name(), QStringLiteral(" 没有可用的打印机！")));
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    printer.setDocName(Name());
    QString error;
    // An empty PdfFile_ means nothing was rendered; the detail PrintPdfFile gives is not shown,
    // only a general message.
    if (PdfFile_.isEmpty() || !PrintPdfFile(PdfFile_, printer, Copies, &error)) {
        Fail(SheetProblemText(Name(), QStringLiteral(" 打印过程出现错误, 请检查打印机设置！")));
        return false;
    }
    return true;
}

bool TWordPrnSheet::WritePdf(const QString& fileName) {
    if (PdfFile_.isEmpty()) {
        // An earlier error text is kept; only when none was set is the no-document message
        // written.
        if (ErrorText.isEmpty())
            ErrorText = SheetProblemText(Name(), QStringLiteral(" 没有生成的文档。"));
        return false;
    }
    // A file already at the target is removed first, because QFile::copy does not overwrite.
    QFile::remove(fileName);
    if (!QFile::copy(PdfFile_, fileName)) {
        ErrorText = SheetProblemText(Name(), QStringLiteral(" 不能写入“%1”。").arg(fileName));
        return false;
    }
    return true;
}

QString TWordPrnSheet::OpenExternally() {
    // Document_ stays empty until a fill has run.
    if (Document_.isEmpty())
        return QStringLiteral("没有生成的文档。");
    QFile file(DocumentFile_);
    // A failed open and a short write both count as failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(Document_) != Document_.size())
        return QStringLiteral("不能写入“%1”。").arg(DocumentFile_);
    file.close();
    return OpenWithAssociatedProgram(DocumentFile_);
}
