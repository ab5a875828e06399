#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include "print/prn_sheet.h"

class QPdfDocument;
class QPdfView;
class QPrinter;
class QPushButton;
class QWidget;

// Prints the pages of a PDF file on a printer, each page scaled into the printable area;
// false with the reason when the file cannot be read or the printer refuses.
bool PrintPdfFile(const QString& pdfFile, QPrinter& printer, int copies, QString* error);

// A print sheet whose template is a word-processor document: the struck-through markers of
// the template are replaced by the case's values, and the filled document is shown as the
// printer prints it.
class TWordPrnSheet : public TCustomPrnSheet {
  public:
    TWordPrnSheet(const TPrnSheetContext* mode, int recId, int prnSheetId, QString name);
    ~TWordPrnSheet() override;

    void SetParentControl(QWidget* parent) override;
    bool PrintSheet() override;
    bool WritePdf(const QString& fileName) override;

    // The fields the template may name, as name and description, in the sheet's order.
    const QList<QPair<QString, QString>>& Fields() const { return Fields_; }
    // The filled document (.docx), and the file of its rendering.
    const QByteArray& Document() const { return Document_; }
    const QString& PdfFile() const { return PdfFile_; }
    // The name the sheet's document is written under while it is filled.
    const QString& DocumentFile() const { return DocumentFile_; }
    // Opens the filled document in the desktop's word processor; empty, or what went wrong.
    QString OpenExternally();

    QWidget* View() const { return View_; }

  protected:
    void LoadTemplate() override;
    void ReadDesignLinks() override;
    void ShowSheet() override;
    void ShowView(bool visible) override;
    void VersionsChanged() override;

  private:
    // Fills the template with the records chosen and renders the result; throws when it
    // cannot render.
    void FillAndRender();
    bool Render();

    // The own table: that of the sheet the template names fields of.
    TInData* OwnData() const;

    QList<QPair<QString, QString>> Fields_;
    QSet<QString> Dictionaries_;  // upper-case names of the dictionary fields
    QByteArray Template_;
    QByteArray Document_;
    QString DocumentFile_;
    QString PdfFile_;
    QWidget* View_ = nullptr;  // owned by the parent control
    QPdfView* PdfView_ = nullptr;
    QPdfDocument* Pdf_ = nullptr;
};
