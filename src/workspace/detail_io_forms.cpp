/*
 * Builds the export and import dialogs of a detail field and does the work behind its export and
 * import buttons. ExportDetail asks for a target file, then shows TExpDetailForm; the form's
 * OnExport callback writes the file and keeps the dialog open when writing fails. ImportDetail
 * asks for an existing file and loads the stored options for its kind. It lets
 * TImpDetailFromTextForm or TImpDetailFromExcelForm edit them, stores them, and runs
 * ImportDetailRows, with a progress window for long imports. Both import dialogs share
 * TImpDetailForm, which fills the row spin boxes and the column grid and leaves Middle_ for each
 * kind's own controls.
 */
#include "workspace/detail_io_forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/app_path.h"
#include "impdoc/views/progress_form.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/ui/prompts.h"
#include "sheets/fields.h"
#include "sheets/sheet_data.h"
#include "sheets/sheet_view.h"

namespace {

// Buttons are made non-auto-default, so Enter triggers only a button explicitly made default. A
// width of 0 leaves the size to the layout.
QPushButton* Button(const QString& text, QWidget* parent, int width = 0) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    if (width > 0)
        b->setFixedWidth(width);
    return b;
}

// The pick list 1 to 10 of a file column; any other number may be typed.
class TFileColumnDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The editor is an editable combo box, so numbers other than the ten listed can be typed in.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        for (int i = 1; i <= 10; ++i)
            box->addItem(QString::number(i));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // The text is stored trimmed; the range check runs afterwards, when the grid reports the
        // change.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText().trimmed());
    }
};

// Column positions in the import grid: caption, file column, tick.
constexpr int kCaptionColumn = 0, kFileColumn = 1, kSelectColumn = 2;

}  // namespace

// ---- export dialog ------------------------------------------------------------------------------

TExpDetailForm::TExpDetailForm(const QList<TDetailColumn>& columns, bool textFile, QWidget* parent)
    : QDialog(parent), Columns_(columns), Text_(textFile) {
    setWindowTitle(QStringLiteral("明细表导出"));
    auto* layout = new QVBoxLayout(this);

    // The separator group is built for both kinds but shown only for text exports. Comma starts
    // ticked, and the other-separator edit is usable only while Other is chosen.
    SepBox_ = new QGroupBox(QStringLiteral("分隔符号"), this);
    auto* sep = new QHBoxLayout(SepBox_);
    Comma_ = new QRadioButton(QStringLiteral("逗号"), SepBox_);
    Semi_ = new QRadioButton(QStringLiteral("分号"), SepBox_);
    Other_ = new QRadioButton(QStringLiteral("其他分隔符"), SepBox_);
    OtherEdit_ = new QLineEdit(SepBox_);
    OtherEdit_->setMaximumWidth(60);
    OtherEdit_->setEnabled(false);
    Comma_->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(Comma_), static_cast<QWidget*>(Semi_),
                       static_cast<QWidget*>(Other_), static_cast<QWidget*>(OtherEdit_)})
        sep->addWidget(w);
    sep->addStretch();
    connect(Other_, &QRadioButton::toggled, OtherEdit_, &QLineEdit::setEnabled);
    layout->addWidget(SepBox_);
    SepBox_->setVisible(textFile);

    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("可选列："), this));
    // The left list holds every column's caption in the given order; the right list holds the
    // chosen captions in export order.
    SrcList_ = new QListWidget(this);
    for (const TDetailColumn& c : columns)
        SrcList_->addItem(c.Caption);
    left->addWidget(SrcList_);
    lists->addLayout(left);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    QPushButton* add = Button(QStringLiteral(">"), this, 40);
    QPushButton* addAll = Button(QStringLiteral(">>"), this, 40);
    QPushButton* remove = Button(QStringLiteral("<"), this, 40);
    QPushButton* removeAll = Button(QStringLiteral("<<"), this, 40);
    for (QPushButton* b : {add, addAll, remove, removeAll})
        middle->addWidget(b);
    middle->addStretch();
    lists->addLayout(middle);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("导出列："), this));
    ObjList_ = new QListWidget(this);
    right->addWidget(ObjList_);
    lists->addLayout(right);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    QPushButton* up = Button(QStringLiteral("上移"), this, 50);
    QPushButton* down = Button(QStringLiteral("下移"), this, 50);
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch();
    lists->addLayout(moves);
    layout->addLayout(lists);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Ok_ = Button(QStringLiteral("确 定"), this);
    Ok_->setDefault(true);
    QPushButton* cancel = Button(QStringLiteral("取 消"), this);
    buttons->addWidget(Ok_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &TExpDetailForm::AddSelected);
    connect(addAll, &QPushButton::clicked, this, &TExpDetailForm::AddAll);
    connect(remove, &QPushButton::clicked, this, &TExpDetailForm::RemoveSelected);
    connect(removeAll, &QPushButton::clicked, this, &TExpDetailForm::RemoveAll);
    connect(up, &QPushButton::clicked, this, [this] { MoveChosen(-1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveChosen(1); });
    // Double-clicking a caption does the same as the > and < buttons.
    connect(SrcList_, &QListWidget::itemDoubleClicked, this, &TExpDetailForm::AddSelected);
    connect(ObjList_, &QListWidget::itemDoubleClicked, this, &TExpDetailForm::RemoveSelected);
    connect(Ok_, &QPushButton::clicked, this, &TExpDetailForm::Accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog is made taller when the separator group is shown.
    resize(480, textFile ? 360 : 300);
}

// Adds the current source caption unless the chosen list already has it, and selects the new
// entry. The source selection then moves one row down, staying on the last row at the end, so
// repeated clicks add consecutive columns.
void TExpDetailForm::AddSelected() {
    const QListWidgetItem* item = SrcList_->currentItem();
    if (!item || !ObjList_->findItems(item->text(), Qt::MatchExactly).isEmpty())
        return;
    ObjList_->addItem(item->text());
    ObjList_->setCurrentRow(ObjList_->count() - 1);
    SrcList_->setCurrentRow(std::min(SrcList_->currentRow() + 1, SrcList_->count() - 1));
}

// Refills the chosen list with every column in the original order, dropping any order set with the
// move buttons.
void TExpDetailForm::AddAll() {
    ObjList_->clear();
    for (const TDetailColumn& c : Columns_)
        ObjList_->addItem(c.Caption);
}

void TExpDetailForm::RemoveSelected() {
    // With no current row, takeItem gets -1 and returns null, and deleting null does nothing.
    delete ObjList_->takeItem(ObjList_->currentRow());
}

void TExpDetailForm::RemoveAll() {
    ObjList_->clear();
}

// Moves the current chosen caption one place up (-1) or down (1) and keeps it selected. Nothing
// happens at either end or when nothing is selected.
void TExpDetailForm::MoveChosen(int by) {
    const int from = ObjList_->currentRow();
    const int to = from + by;
    if (from < 0 || to < 0 || to >= ObjList_->count())
        return;
    ObjList_->insertItem(to, ObjList_->takeItem(from));
    ObjList_->setCurrentRow(to);
}

// Workbook exports have no separator. For text, an empty other-separator edit gives an empty
// result, which the OK check refuses.
QString TExpDetailForm::Separator() const {
    if (!Text_)
        return QString();
    if (Comma_->isChecked())
        return QStringLiteral(",");
    if (Semi_->isChecked())
        return QStringLiteral(";");
    return Other_->isChecked() ? OtherEdit_->text() : QString();
}

// Turns the chosen captions back into columns, in the list's order. When two columns share a
// caption, the first one is always taken.
QList<TDetailColumn> TExpDetailForm::Chosen() const {
    QList<TDetailColumn> chosen;
    for (int i = 0; i < ObjList_->count(); ++i)
        for (const TDetailColumn& c : Columns_)
            if (c.Caption == ObjList_->item(i)->text()) {
                chosen << c;
                break;
            }
    return chosen;
}

// The choice is checked first. A false return from OnExport keeps the dialog open so another
// choice can be tried; without OnExport, OK just closes the dialog.
void TExpDetailForm::Accept() {
    const QString problem = CheckExportChoice(Text_, Separator(), ObjList_->count());
    if (!problem.isEmpty()) {
        ShowError(problem);
        return;
    }
    if (!OnExport || OnExport(*this))
        accept();
}

// ---- import dialogs -----------------------------------------------------------------------------

TImpDetailForm::TImpDetailForm(const TImportOptions& options, const QString& fileName,
                               const QString& title, const QString& fileColumnCaption,
                               QWidget* parent)
    : QDialog(parent), Base_(options), FileName_(fileName) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* file = new QLabel(QStringLiteral("文件：") + QFileInfo(fileName).fileName(), this);
    file->setToolTip(fileName);
    layout->addWidget(file);

    auto* rows = new QHBoxLayout;
    Start_ = new QSpinBox(this);
    End_ = new QSpinBox(this);
    // Both spin boxes allow 0, which for the end row means up to the last row; a stored start row
    // of 0 is shown as 1.
    for (QSpinBox* s : {Start_, End_})
        s->setRange(0, 999999);
    Start_->setValue(std::max(1, options.StartRow));
    End_->setValue(options.EndRow);
    End_->setToolTip(QStringLiteral("0 表示导入到最后一行"));
    rows->addWidget(new QLabel(QStringLiteral("起始行："), this));
    rows->addWidget(Start_);
    rows->addSpacing(16);
    rows->addWidget(new QLabel(QStringLiteral("结束行："), this));
    rows->addWidget(End_);
    rows->addStretch();
    layout->addLayout(rows);
    // A start row below 1 becomes 1 as it is typed.
    connect(Start_, &QSpinBox::valueChanged, this, [this](int v) {
        if (v < 1)
            Start_->setValue(1);
    });

    // Middle_ is an empty widget between the row boxes and the grid; each kind of import dialog
    // fills it with its own controls.
    Middle_ = new QWidget(this);
    layout->addWidget(Middle_);

    Grid_ = new QTableWidget(static_cast<int>(options.Columns.size()), 3, this);
    Grid_->setHorizontalHeaderLabels(
        {QStringLiteral("导入列"), fileColumnCaption, QStringLiteral("选择")});
    Grid_->verticalHeader()->hide();
    Grid_->setItemDelegateForColumn(kFileColumn, new TFileColumnDelegate(Grid_));
    Grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    Grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Caption cells are read-only, file-column cells are edited through the delegate, and tick
    // cells are checkboxes. Shown_ keeps the text shown in each row, which is the last accepted
    // value and what a bad entry is put back to.
    for (int r = 0; r < options.Columns.size(); ++r) {
        const TImportColumn& c = options.Columns[r];
        auto* caption = new QTableWidgetItem(c.Caption);
        caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        Grid_->setItem(r, kCaptionColumn, caption);
        const QString number = c.FileColumn > 0 ? QString::number(c.FileColumn) : QString();
        Grid_->setItem(r, kFileColumn, new QTableWidgetItem(number));
        Shown_ << number;
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(c.Selected ? Qt::Checked : Qt::Unchecked);
        Grid_->setItem(r, kSelectColumn, tick);
    }
    Grid_->horizontalHeader()->setSectionResizeMode(kCaptionColumn, QHeaderView::Stretch);
    Grid_->resizeColumnToContents(kFileColumn);
    // Connected after the grid is filled, so the initial items trigger no checks. Tick changes
    // also emit itemChanged, and the column test ignores them.
    connect(Grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == kFileColumn)
            FileColumnEdited(item->row());
    });
    layout->addWidget(Grid_, 1);

    auto* buttons = new QHBoxLayout;
    SelectAll_ = Button(QStringLiteral("全部选择"), this);
    SelectNone_ = Button(QStringLiteral("取消全选"), this);
    Ok_ = Button(QStringLiteral("确定"), this);
    Ok_->setDefault(true);
    QPushButton* cancel = Button(QStringLiteral("取消"), this);
    buttons->addWidget(SelectAll_);
    buttons->addWidget(SelectNone_);
    buttons->addStretch();
    buttons->addWidget(Ok_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(SelectAll_, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(SelectNone_, &QPushButton::clicked, this, [this] { SelectAll(false); });
    connect(Ok_, &QPushButton::clicked, this, &TImpDetailForm::Accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 420);
}

// Unchanged text is left alone, and an empty entry is accepted as no file column; anything else is
// range-checked. A bad number shows the message and restores the previous text with the grid's
// signals blocked, so the restore does not run this check again. For example, "12" followed by "0"
// shows the message and puts "12" back.
void TImpDetailForm::FileColumnEdited(int row) {
    QTableWidgetItem* item = Grid_->item(row, kFileColumn);
    const QString text = item->text().trimmed();
    if (text == Shown_.value(row))
        return;
    const QString problem = text.isEmpty() ? QString() : CheckFileColumnText(text);
    if (!problem.isEmpty()) {
        ShowError(problem);
        const QSignalBlocker quiet(Grid_);
        item->setText(Shown_.value(row));
        return;
    }
    Shown_[row] = text;
}

void TImpDetailForm::SelectAll(bool on) {
    // Setting each tick emits itemChanged, which the handler ignores for this column.
    for (int r = 0; r < Grid_->rowCount(); ++r)
        Grid_->item(r, kSelectColumn)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Starts from the options the dialog was opened with, so values it does not show, such as
// SectionFound, carry over. An empty or non-numeric file-column cell gives 0, meaning none.
TImportOptions TImpDetailForm::Options() const {
    TImportOptions o = Base_;
    o.StartRow = Start_->value();
    o.EndRow = End_->value();
    for (int r = 0; r < o.Columns.size() && r < Grid_->rowCount(); ++r) {
        o.Columns[r].FileColumn = Grid_->item(r, kFileColumn)->text().trimmed().toInt();
        o.Columns[r].Selected = Grid_->item(r, kSelectColumn)->checkState() == Qt::Checked;
    }
    return o;
}

void TImpDetailForm::Accept() {
    const QString problem = CheckImportOptions(Options(), FileName_);
    if (!problem.isEmpty()) {
        // The problem text "文件正在使用" goes through the prompts as an error with a title; every other
        // problem goes through ShowError. In both cases the dialog stays open.
        if (problem == u"文件正在使用")
            Prompts().Message(TPromptKind::Error, problem, QStringLiteral("错误"));
        else
            ShowError(problem);
        return;
    }
    accept();
}

TImpDetailFromExcelForm::TImpDetailFromExcelForm(const TImportOptions& options,
                                                 const QString& fileName,
                                                 const QStringList& sheetNames, QWidget* parent)
    : TImpDetailForm(options, fileName, QStringLiteral("导入Excel配置"),
                     QStringLiteral("与Excel对应的列"), parent) {
    auto* row = new QHBoxLayout(Middle_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("工作表："), Middle_));
    Sheets_ = new QComboBox(Middle_);
    Sheets_->addItems(sheetNames);
    // Without sheets the index is -1, which the OK check refuses as no worksheet chosen; otherwise
    // the first sheet is preselected.
    Sheets_->setCurrentIndex(sheetNames.isEmpty() ? -1 : 0);
    row->addWidget(Sheets_, 1);
}

TImportOptions TImpDetailFromExcelForm::Options() const {
    TImportOptions o = TImpDetailForm::Options();
    o.Text = false;
    // The worksheet is passed as its index in the list of sheet names shown.
    o.SheetIndex = Sheets_->currentIndex();
    return o;
}

TImpDetailFromTextForm::TImpDetailFromTextForm(const TImportOptions& options,
                                               const QString& fileName, QWidget* parent)
    : TImpDetailForm(options, fileName, QStringLiteral("导入文本配置"),
                     QStringLiteral("与Text文件中对应的列"), parent) {
    auto* box = new QGroupBox(QStringLiteral("分隔符号"), Middle_);
    auto* outer = new QHBoxLayout(Middle_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
    auto* row = new QHBoxLayout(box);
    Comma_ = new QCheckBox(QStringLiteral("逗号"), box);
    Semi_ = new QCheckBox(QStringLiteral("分号"), box);
    Other_ = new QCheckBox(QStringLiteral("其他"), box);
    // The checkboxes and the edit start from the stored options, and the other-separator edit is
    // usable only while Other is ticked.
    OtherEdit_ = new QLineEdit(options.OtherSep, box);
    OtherEdit_->setMaximumWidth(60);
    Comma_->setChecked(options.Comma);
    Semi_->setChecked(options.Semi);
    Other_->setChecked(options.Other);
    OtherEdit_->setEnabled(options.Other);
    connect(Other_, &QCheckBox::toggled, OtherEdit_, &QLineEdit::setEnabled);
    row->addWidget(Comma_);
    row->addWidget(Semi_);
    row->addWidget(Other_);
    row->addWidget(new QLabel(QStringLiteral("其他分隔符："), box));
    row->addWidget(OtherEdit_);
    row->addStretch();
}

TImportOptions TImpDetailFromTextForm::Options() const {
    TImportOptions o = TImpDetailForm::Options();
    o.Text = true;
    o.Comma = Comma_->isChecked();
    o.Semi = Semi_->isChecked();
    o.Other = Other_->isChecked();
    // OtherSep is dropped when Other is not ticked, so an old text there is not kept in the
    // options.
    o.OtherSep = o.Other ? OtherEdit_->text() : QString();
    return o;
}

// ---- the buttons' work --------------------------------------------------------------------------

namespace {

const QString kTextFilter = QStringLiteral("文本文件(*.txt)");
const QString kXlsxFilter = QStringLiteral("Excel文件(*.xlsx)");
const QString kXlsFilter = QStringLiteral("Excel文件(*.xls)");
const QString kOtherFilters = QStringLiteral("GIS文件(*.gis);;所有文件(*.*)");

// Imports of fewer rows are over before a progress window would be read.
constexpr int kProgressRows = 1000;

// Whether the last import of this run read a workbook; its kind comes first in the filter.
bool gLastImportWorkbook = false;

// Builds the file-dialog filter with the workbook kinds before or after text. With true the order
// is xlsx, xls, text, gis, all files.
QString FileFilter(bool workbookFirst) {
    const QString book = kXlsxFilter + QStringLiteral(";;") + kXlsFilter;
    return (workbookFirst ? book + QStringLiteral(";;") + kTextFilter
                          : kTextFilter + QStringLiteral(";;") + book) +
           QStringLiteral(";;") + kOtherFilters;
}

}  // namespace

void ExportDetail(TCustomField& detailField, QWidget* parent) {
    TSheetData* data = detailField.Data();
    if (!data)
        return;
    data->DataSet.CheckBrowseMode();
    // An empty detail table is refused before any file is asked for.
    if (data->DataSet.IsEmpty()) {
        ShowError(QStringLiteral("明细表数据为空，无法导出！"));
        return;
    }
    QString file = Prompts().SaveFile(QStringLiteral("导出明细"), QString(), FileFilter(false));
    if (file.isEmpty())
        return;
    // A name without a suffix gets .txt and is exported as text.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".txt");
    // An existing file is removed only after Yes; a file that cannot be removed ends the export
    // with a message.
    if (QFileInfo::exists(file)) {
        if (Prompts().Ask(TPromptKind::Confirmation,
                          QStringLiteral("指定文件已经存在，是否覆盖已有文件？"),
                          TPromptButtons::YesNo) != TPromptAnswer::Yes)
            return;
        if (!QFile::remove(file)) {
            ShowInfo(QStringLiteral("删除文件失败，请检查该文件是否正在使用或其属性为只读！"));
            return;
        }
    }
    // The kind comes from the suffix: only .xls and .xlsx are workbooks.
    const bool text = !IsWorkbookName(file);
    TExpDetailForm form(DetailColumns(detailField), text, parent);
    form.OnExport = [&](TExpDetailForm& f) {
        QString error;
        bool done = false;
        {
            // The progress text and busy state last only for the write, so both are gone before
            // the result message appears.
            TProgressScope progress(text ? QStringLiteral("正在导出明细......")
                                         : QStringLiteral("正在保存EXCEL文件......"));
            TBusy busy;
            done = ExportDetailRows(*data, file, f.Chosen(), f.Separator(), &error);
        }
        // A failed write shows its error and returns false, which keeps the dialog open.
        if (!done) {
            ShowWarning(error);
            return false;
        }
        ShowInfo(text ? QStringLiteral("明细导出完成！") : QStringLiteral("保存EXCEL文件成功"));
        return true;
    };
    form.exec();
}

void ImportDetail(TCustomField& detailField, QWidget* parent) {
    TSheetData* data = detailField.Data();
    // Nothing happens for a field without data, a read-only field, or a field on a sheet that
    // cannot be edited.
    if (!data || detailField.ReadOnly || (detailField.Sheet && !detailField.Sheet->IsEditable()))
        return;
    QString file;
    // Asks again until an existing file is chosen; cancelling the file dialog ends the import.
    for (;;) {
        file = Prompts().OpenFile(QStringLiteral("导入明细"), QString(),
                                  FileFilter(gLastImportWorkbook));
        if (file.isEmpty())
            return;
        if (QFileInfo::exists(file))
            break;
        ShowWarning(QStringLiteral("选择的文件不存在,请重新选择！"));
    }
    const bool text = !IsWorkbookName(file);
    // Remembered so the next import's file dialog offers this kind first.
    gLastImportWorkbook = !text;
    // Text and workbook imports keep their settings in separate ini files, with one section per
    // detail field name.
    const QString ini = SettingsPath() + (text ? kImpTextIni : kImpExcelIni);
    const QString section = detailField.FieldName;
    const TImportOptions stored = LoadImportOptions(ini, section, text, DetailColumns(detailField));

    TImportOptions options;
    if (text) {
        TImpDetailFromTextForm form(stored, file, parent);
        if (form.exec() != QDialog::Accepted)
            return;
        options = form.Options();
    } else {
        QStringList sheets;
        {
            // The workbook is opened only to list its sheet names and is closed at the end of this
            // block; the import opens it again.
            TProgressScope progress(QStringLiteral("正在打开EXCEL文件......"));
            QString error;
            const std::unique_ptr<TWorkbook> book = TWorkbook::Open(file, &error);
            if (!book) {
                TProgressForm::CloseForm();
                ShowWarning(error);
                return;
            }
            sheets = book->SheetNames();
        }
        TImpDetailFromExcelForm form(stored, file, sheets, parent);
        if (form.exec() != QDialog::Accepted)
            return;
        options = form.Options();
    }
    // The options are stored once the dialog is accepted, before the import runs, so they are kept
    // whatever the import's outcome.
    StoreImportOptions(ini, section, options);

    // Rows done of all, with a cancel button, for imports long enough to need one. It is
    // shown at once, so that no question or message of the import is left beneath it.
    std::unique_ptr<QProgressDialog> progress;
    TBusy busy;
    ImportDetailRows(detailField, file, options, [&](int done, int total) {
        // Below kProgressRows rows no window is made, and the import cannot be cancelled.
        if (total < kProgressRows)
            return true;
        // The window is made on the first call, modal to the parent and shown with no delay.
        if (!progress) {
            progress = std::make_unique<QProgressDialog>(QStringLiteral("正在导入明细数据......"),
                                                         QStringLiteral("取消"), 0, total, parent);
            progress->setWindowTitle(QStringLiteral("导入明细"));
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
        }
        // Every row would cost the window more than the row itself.
        if (done % 200 != 0 && done != total)
            return !progress->wasCanceled();
        // Between updates only the cancel state is read. The label and value change every 200 rows
        // and on the last call, so 1500 rows update at 0, 200, and so on up to 1400, then at 1500.
        progress->setLabelText(QStringLiteral("正在导入明细数据：%1 / %2 行").arg(done).arg(total));
        // The last row closes the window before the closing message comes.
        progress->setValue(done);
        // Events are processed so the window repaints and a click on Cancel is seen; the next
        // callback then returns false.
        QApplication::processEvents();
        return !progress->wasCanceled();
    });
}
