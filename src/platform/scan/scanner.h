#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// A scanner as SANE names it.
struct TScanDevice {
    QString Name;  // what opens it, e.g. "test:0"
    QString Vendor, Model, Type;
    QString Label() const { return Vendor + u' ' + Model + QStringLiteral(" (") + Name + u')'; }
};

// The image types a scan can ask for. The palette types have no SANE mode: they are scanned
// in the nearest one (grey for 4 bits, colour for 8).
enum class TScanImageType {
    BlackWhite = 0,
    Gray4 = 1,
    Gray8 = 2,
    Palette4 = 3,
    Palette8 = 4,
    Color24 = 5
};

struct TScanSettings {
    QString Device;  // empty: the first device
    int Resolution = 200;
    TScanImageType Type = TScanImageType::BlackWhite;
    // Every page of a document feeder when the device has one; at most MaxPages when set.
    int MaxPages = 0;
};

struct TScanOutcome {
    enum TKind { Done, NoLibrary, NoDevice, Failed, Cancelled } Kind = Failed;
    int Pages = 0;
    QString Detail;  // SANE's words, for the log
};

// One session with the scanners (one at a time in the process, as the library allows).
class TScanner {
  public:
    // Throws EScannerError when another scanner object exists.
    TScanner();
    ~TScanner();
    TScanner(const TScanner&) = delete;
    TScanner& operator=(const TScanner&) = delete;

    // Whether the SANE library could be loaded.
    bool LibraryLoaded() const;
    // The devices; empty when there are none or the library is missing.
    QList<TScanDevice> Devices();
    // Scans, handing each page to `page` as it completes; `page` returning false stops after
    // that page. `cancel` (from any thread) stops the scan in progress.
    TScanOutcome Acquire(const TScanSettings& settings, const std::function<bool(QImage)>& page,
                         const std::atomic<bool>* cancel = nullptr);

    // The library's entry points (inside this library only).
    struct TApi;

  private:
    std::unique_ptr<TApi> Api_;
};

struct EScannerError {
    QString Message;
};
