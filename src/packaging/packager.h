#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

// The archive comment that marks a package of this system; a package is accepted only when
// its comment is exactly this.
inline const QByteArray kPackageMarker = QByteArrayLiteral("PelgraFilora");

// The packaging options of Filora.Ini, section "Package" (each on when its value is at least 1).
class QWidget;

struct TPackageOptions {
    bool AutoName = false;  // name the package after the report file instead of asking
    bool AutoDel = false;   // delete the report file and its folder once the package is safe
    bool AutoOpen = false;  // open the unpacked report file

    // Reads the section "Package" of Filora.Ini in the program folder.
    static TPackageOptions Read(const QString& appPath);
};

// How the case windows stand when they were asked to settle their data before packing.
enum class TCaseSettlement {
    Saved,        // everything is on disk; the windows may be closed
    KeptUnsaved,  // a window keeps input the user chose not to save: the file as it is on disk
                  // is packed and the windows stay open with their input
    Cancelled,    // the user cancelled, or the report file is still unnamed
};

// What packing and unpacking need from the main window. Every hook may be left empty: the
// defaults work on the process-wide state (CurReportFile, CloseAllWindows of the MDI host,
// the data module's RecConn) and do without progress and status.
struct TPackagingHooks {
    // The open report file; empty when none. The default clears CurReportFile when no case
    // window is open and returns it.
    std::function<QString()> CurrentReportFile;
    // Asks the input sheet windows to settle their data: a never-named report file is saved
    // (and so named); a window with changes asks whether to save them. Unset: as Saved.
    std::function<TCaseSettlement()> SettleCaseWindows;
    // Closes the case windows; false when one refused.
    std::function<bool()> CloseAllWindows;
    // Lets go of the report file (RecConn) so that it can be read whole, replaced or deleted.
    std::function<void()> DisconnectRecConn;
    // Opens an unpacked report file in its case window (Part of the report-file commands).
    std::function<void(const QString& path)> OpenReportFile;
    // The main window's progress bar (0..100) and status text.
    std::function<void(int percent)> Progress;
    std::function<void(const QString& text)> Status;
    // The options in force; the default reads Filora.Ini.
    std::function<TPackageOptions()> Options;
};

// The result of packing one report file.
struct TPackResult {
    bool Ok = false;
    bool Cancelled = false;
    QString Error;    // what to tell the user when not Ok
    QString Package;  // the package written
    int Files = 0;
    qint64 Bytes = 0;  // of the files packed
};

// The answer for a file of a package that exists already. Stop still lets the other files
// be asked about, then unpacks nothing.
enum class TOverwriteAnswer { Overwrite, Skip, Stop };

// What unpacking found and did.
struct TUnpackResult {
    enum TKind { Done, NotPackage, Refused, Failed, Cancelled, Stopped };
    TKind Kind = Failed;
    QString Error;
    QStringList Written;  // files written
    QStringList Skipped;  // existing files kept
    QString ReportFile;   // the last report file (*.mdb) written, or empty
};

// Packing a report file with its attachment folder into a package and unpacking packages,
// with the questions, messages, options, status texts and progress of the main window's
// commands "数据打包" (F5) and "数据解包" (F6). The compression runs on a worker thread while
// the calling thread keeps its event loop running (user input waits until the work ends).
class TPackager {
  public:
    explicit TPackager(TPackagingHooks hooks = TPackagingHooks());

    void SetHooks(TPackagingHooks hooks) { Hooks_ = std::move(hooks); }
    const TPackagingHooks& Hooks() const { return Hooks_; }

    // The two commands of the main window. Packing gives the package written, or empty.
    QString ZipBtnClick();
    void UnZipBtnClick();
    // Unpacks a package as "数据解包" does once the package is chosen; with openReport its
    // report file is opened afterwards (the menu command opens it when the options say so).
    void UnzipFile(const QString& package, bool openReport);
    // "上传数据包": packs the open report file as "数据打包" does, then uploads the package to
    // the file server of the settings in the progress window, and tells how it went.
    void UploadBtnClick(QWidget* parent = nullptr);

    // Whether a command is running (its event loop may call back into the window).
    bool Busy() const { return Busy_; }
    // Stops the running work at the next block; the package being written is not kept.
    void Cancel() { CancelRequested_ = true; }

    // Packs the report file and its attachment folder into the package, replacing an
    // existing one only when the new one is complete. With readBack every entry of the new
    // package is read and checked before it takes the package's name.
    TPackResult PackReport(const QString& reportFile, const QString& package, bool readBack);

    // Unpacks a package into its own folder. `overwrite` is asked for each file that exists
    // (before anything is written); unset means keep them all. A package that would unpack
    // to more than the limits allow (see LargeUnpack) is unpacked only when `allowLarge`
    // says yes to its size in bytes; unset means no.
    TUnpackResult UnpackPackage(
        const QString& package,
        const std::function<TOverwriteAnswer(const QString& path)>& overwrite,
        const std::function<bool(qint64 bytes)>& allowLarge = {});

    // When unpacking asks first: more than Bytes in all, or more than Ratio times the
    // package's size once that is more than RatioFloor (packages of scans hardly compress;
    // a few small entries that inflate to gigabytes are what this catches).
    struct TUnpackLimits {
        qint64 Bytes = qint64(2) << 30;
        int Ratio = 100;
        qint64 RatioFloor = qint64(64) << 20;
    };
    TUnpackLimits LargeUnpack;
    // "压缩包解压后约 N GB，是否继续？" and the like: the size as the question shows it.
    static QString LargeUnpackText(qint64 bytes);

    // Empty when the file is a package of this system whose entries may all be unpacked
    // (and, with checkData, whose data is intact); otherwise the reason it is refused.
    static QString CheckPackage(const QString& package, bool checkData);

    // The package path for a chosen name: any extension other than ".ZIP" (in any case)
    // becomes ".zip".
    static QString PackageFileName(const QString& chosen);
    // The attachment folder of a report file: its path without the extension.
    static QString AttachmentFolder(const QString& reportFile);

  private:
    QString CurrentReportFile() const;
    bool CloseAllWindows() const;
    void DisconnectRecConn() const;
    void SetStatus(const QString& text) const;
    void SetProgress(int percent) const;
    TPackageOptions Options() const;
    QString ChoosePackage(const QString& reportFile, bool& confirmed) const;
    void DeletePackedReport(const QString& reportFile) const;
    // Runs the work on a worker thread and keeps the calling thread's event loop going;
    // `poll` runs on the calling thread meanwhile and once more at the end.
    void RunWork(const std::function<void()>& work, const std::function<void()>& poll) const;
    // A poll that passes a percentage set by the work to the progress hook when it changes.
    std::function<void()> ProgressPoll(const std::atomic<int>& percent) const;

    TPackagingHooks Hooks_;
    bool Busy_ = false;
    std::atomic<bool> CancelRequested_{false};
};

// The packager of the main window.
TPackager& Packager();

// Texts of the commands, as the user sees them.
inline const QString kNoReportText = QStringLiteral("请先打开一个电子报件文件！");
inline const QString kNotPackageText = QStringLiteral("你选择报件文件包不是合法的电子报件压缩包！");
inline const QString kPackageFilter = QStringLiteral("电子报件打包文件 (*.ZIP *.zip)");
