#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/report/report_template.h"

class QPainter;
class QPrinter;
class TDBPipeline;

// One thing to paint on a page, with its place in mm from the paper's top left corner and its
// texts resolved, so that painting is the same on every device.
struct TReportItem {
    enum TKind { Text, Line, Box, Image } Kind = Text;
    QRectF Rect;
    bool Data = false;  // painted in over-print mode too
    // Text: the lines as broken when generated, each LineHeight mm high.
    QStringList Lines;
    double LineHeight = 0;
    std::shared_ptr<const TTextStyle> Style;
    // A system variable whose text waits for the page count; -1 for other texts.
    int Var = -1;
    QString VarFormat;
    // Line: from the rect's top left to its bottom right. Line and Box use these.
    double PenWidth = 0;
    QColor PenColor;
    QColor Fill;
    QImage Picture;
    bool KeepAspect = true;
};

struct TReportPage {
    std::vector<TReportItem> Items;
};

// A banded report: a template filled from pipelines into pages, painted by one routine on
// the screen, the printer and PDF.
class TReport {
  public:
    TReport();
    ~TReport();

    TReportLoadResult LoadTemplate(const QByteArray& xml, QString* error);
    // A template stored in a column: a header of kStoredHeaderBytes, then the XML.
    TReportLoadResult LoadStoredTemplate(const QByteArray& stored, QString* error);
    static QByteArray StoredTemplate(const QByteArray& xml);
    // Whether the bytes start with the header StoredTemplate writes.
    static bool IsStoredTemplate(const QByteArray& bytes);
    const TReportTemplate& Template() const { return Template_; }

    void AddPipeline(TDBPipeline* pipeline);  // not owned
    TDBPipeline* FindPipeline(const QString& name) const;
    QString MainPipeline() const { return Template_.Main.Pipeline; }
    void SetMainPipeline(const QString& name) { Template_.Main.Pipeline = name; }

    bool HasSectionSubreport() const;
    // "blank" on the report and on every subreport of every band.
    void SetNoDataBlank();
    bool OverPrint() const { return OverPrint_; }
    void SetOverPrint(bool on) { OverPrint_ = on; }
    // The time that date and time variables print; the moment of Generate when not set.
    void SetPrintTime(const QDateTime& time) { PrintTime_ = time; }

    // Lays the pages out; throws std::runtime_error with a message beyond a limit.
    void Generate();
    int PageCount() const { return static_cast<int>(Pages_.size()); }
    const TReportPage& Page(int index) const { return Pages_[index]; }
    // The texts of a page in the order they are painted, over-print mode aside.
    QStringList PageTexts(int index) const;
    QSizeF PageSizeMm() const { return Template_.PageSize(); }

    // Paints a page into `target` (device coordinates), which stands for the whole paper.
    void PaintPage(int index, QPainter& painter, const QRectF& target) const;
    bool Print(QPrinter& printer, int copies, const QString& documentName, QString* error);
    bool WritePdf(const QString& fileName, QString* error);

    // For a check of the template: "kind height=H pipeline=P", subreports' bands indented.
    QStringList Bands() const;
    // "pipeline.field" of every data field and image, each once.
    QStringList FieldReferences() const;

  private:
    friend class TReportGenerator;
    TReportTemplate Template_;
    std::vector<TDBPipeline*> Pipelines_;
    std::vector<TReportPage> Pages_;
    bool OverPrint_ = false;
    QDateTime PrintTime_;
};
