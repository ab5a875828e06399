#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/record_set.h"

// The data module: the connection to the configuration database (MainConn, open for the
// whole run) and to the report file of the open case (RecConn).
class TDataMain {
  public:
    TDataMain();
    ~TDataMain();
    TDataMain(const TDataMain&) = delete;
    TDataMain& operator=(const TDataMain&) = delete;

    // The one data module of the process, or null before it is made.
    static TDataMain* Instance();

    TDatabase* MainConn() const { return Main_.get(); }
    TDatabase* RecConn() const { return Rec_.get(); }

    // Opens the configuration database; throws EDatabaseError.
    void ConnectMain(const QString& fileName);
    // Opens a report file as RecConn, closing the previous one; throws EDatabaseError. A file
    // opened to be edited is refused while another program edits it; one opened to be looked
    // at is opened read-only.
    enum class TRecUse { Edit, Look };
    void ConnectRec(const QString& fileName, TRecUse use = TRecUse::Edit);
    void DisconnectRec();

  private:
    void TellRecChanged() const;

    std::unique_ptr<TDatabase> Main_;
    std::unique_ptr<TDatabase> Rec_;
};

// Tells its holder of every change of RecConn for as long as it lives: the connection open
// afterwards, or null when none is. RecConn is replaced whenever a report file is created,
// opened, named at its first save or packed, and the old one is freed; whoever keeps a
// reference to it (a window, its controller, its documents) follows through this.
class TRecConnWatch {
  public:
    using TChanged = std::function<void(TDatabase* rec)>;
    explicit TRecConnWatch(TChanged changed);
    ~TRecConnWatch();
    TRecConnWatch(const TRecConnWatch&) = delete;
    TRecConnWatch& operator=(const TRecConnWatch&) = delete;

  private:
    friend class TDataMain;
    TChanged Changed_;
};

// What the program says of a file that holds no case.
inline const QString kNotReportFileText = QStringLiteral("选择的文件不是有效的电子报件文件！");
// Whether a database is a report file: it holds the table of its case.
bool IsReportDatabase(TDatabase& db);
// Why a file is no report file (kNotReportFileText, or why it cannot be opened); empty when
// it is one. The file is opened read-only.
QString ReportFileProblem(const QString& path);

// Runs a statement; 0 on success, -1 on any failure (nothing is raised or shown).
int ExecSQL(const QString& sql, TDatabase* conn, const QVariantList& params = {});
int ExecRecSQL(const QString& sql, const QVariantList& params = {});

// Runs a query and returns its rows; a bad statement, a missing table or column raises
// EDatabaseError.
TRecordSet OpenSQL(const QString& sql, TDatabase* conn, const QVariantList& params = {});
TRecordSet OpenMainSQL(const QString& sql, const QVariantList& params = {});
TRecordSet OpenRecSQL(const QString& sql, const QVariantList& params = {});

// The order in which the sheets show the rows of each of their tables, by upper-case table
// name: "Field ASC,Field2 DESC" of the sort columns (property bit 4096; 8192 descending).
// `sheetIds`: sheet numbers joined by ",".
QHash<QString, QString> SortOrdersOfSheets(TDatabase& main, const QString& sheetIds);

// The current local date and time; the sheets take the dates they write from here.
QDateTime GetNow();
