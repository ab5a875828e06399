#pragma once

#include <QDialog>
#include <functional>

#include "workspace/detail_io.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

// "明细表导出": the separator and the columns to export, in the order chosen.
class TExpDetailForm : public QDialog {
    Q_OBJECT
  public:
    // A workbook has no separator: its group is hidden.
    TExpDetailForm(const QList<TDetailColumn>& columns, bool textFile, QWidget* parent = nullptr);

    QListWidget* SrcList() const { return SrcList_; }
    QListWidget* ObjList() const { return ObjList_; }
    QRadioButton* CommaRadio() const { return Comma_; }
    QRadioButton* SemiRadio() const { return Semi_; }
    QRadioButton* OtherRadio() const { return Other_; }
    QLineEdit* OtherEdit() const { return OtherEdit_; }
    QPushButton* OkButton() const { return Ok_; }

    // ">" ">>" "<" "<<" and the moves of the chosen caption.
    void AddSelected();
    void AddAll();
    void RemoveSelected();
    void RemoveAll();
    void MoveChosen(int by);

    QString Separator() const;
    QList<TDetailColumn> Chosen() const;
    // Runs on "确 定" once the choice passed its checks; true closes the form.
    std::function<bool(TExpDetailForm&)> OnExport;

  private:
    void Accept();

    QList<TDetailColumn> Columns_;
    bool Text_;
    QGroupBox* SepBox_;
    QRadioButton* Comma_;
    QRadioButton* Semi_;
    QRadioButton* Other_;
    QLineEdit* OtherEdit_;
    QListWidget* SrcList_;
    QListWidget* ObjList_;
    QPushButton* Ok_;
};

// What the two import dialogs share: start and end rows, the column grid and its checks.
class TImpDetailForm : public QDialog {
    Q_OBJECT
  public:
    QSpinBox* StartEdit() const { return Start_; }
    QSpinBox* EndEdit() const { return End_; }
    QTableWidget* ColumnGrid() const { return Grid_; }
    QPushButton* SelectAllButton() const { return SelectAll_; }
    QPushButton* SelectNoneButton() const { return SelectNone_; }
    QPushButton* OkButton() const { return Ok_; }

    // The options as the dialog shows them.
    virtual TImportOptions Options() const;
    // "确定": the checks in order; the first that fails is told and the dialog stays.
    void Accept();
    void SelectAll(bool on);

  protected:
    TImpDetailForm(const TImportOptions& options, const QString& fileName, const QString& title,
                   const QString& fileColumnCaption, QWidget* parent);
    // The part between the rows and the grid: the worksheet or the separators.
    QWidget* Middle_;

  private:
    void FileColumnEdited(int row);

    TImportOptions Base_;
    QString FileName_;
    QSpinBox* Start_;
    QSpinBox* End_;
    QTableWidget* Grid_;
    QPushButton* SelectAll_;
    QPushButton* SelectNone_;
    QPushButton* Ok_;
    QStringList Shown_;  // the file column of each grid row as last accepted
};

// "导入Excel配置"
class TImpDetailFromExcelForm : public TImpDetailForm {
    Q_OBJECT
  public:
    TImpDetailFromExcelForm(const TImportOptions& options, const QString& fileName,
                            const QStringList& sheetNames, QWidget* parent = nullptr);
    QComboBox* SheetBox() const { return Sheets_; }
    TImportOptions Options() const override;

  private:
    QComboBox* Sheets_;
};

// "导入文本配置"
class TImpDetailFromTextForm : public TImpDetailForm {
    Q_OBJECT
  public:
    TImpDetailFromTextForm(const TImportOptions& options, const QString& fileName,
                           QWidget* parent = nullptr);
    QCheckBox* CommaCheck() const { return Comma_; }
    QCheckBox* SemiCheck() const { return Semi_; }
    QCheckBox* OtherCheck() const { return Other_; }
    QLineEdit* OtherEdit() const { return OtherEdit_; }
    TImportOptions Options() const override;

  private:
    QCheckBox* Comma_;
    QCheckBox* Semi_;
    QCheckBox* Other_;
    QLineEdit* OtherEdit_;
};

// The work of a detail grid's export and import buttons, from the file dialog to the last
// message. The import keeps the rows in the field's detail data; the sheet's save writes them.
void ExportDetail(TCustomField& detailField, QWidget* parent);
void ImportDetail(TCustomField& detailField, QWidget* parent);
