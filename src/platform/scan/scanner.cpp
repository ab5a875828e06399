/*
 * Loads the SANE library at run time, lists scanners and scans pages into QImages. TApi holds the
 * looked-up entry points and the library's init state for as long as the single TScanner lives,
 * and each public call first checks that initialisation succeeded. Acquire picks a device and
 * opens it, then sets mode, depth, resolution and, when one is offered, a document feeder through
 * TOptions. It then loops: start a frame, read it to the end, convert it with FrameImage and hand
 * the page to the caller. The loop ends when the feeder is empty, when the caller or the cancel
 * flag stops it, or on an error, and after that the device is cancelled and closed.
 */
#include "platform/scan/scanner.h"

#include <dlfcn.h>
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QByteArray>
#include <QStringList>
#include <vector>

namespace {

// Set while a TScanner exists; the constructor refuses a second one by checking it.
std::atomic<bool> gScannerExists{false};

}  // namespace

// The entry points of the SANE library, looked up when the scanner is made.
struct TScanner::TApi {
    void* Library = nullptr;
    bool Initialised = false;
    SANE_Status (*Init)(SANE_Int*, SANE_Auth_Callback) = nullptr;
    void (*Exit)() = nullptr;
    SANE_Status (*GetDevices)(const SANE_Device***, SANE_Bool) = nullptr;
    SANE_Status (*Open)(SANE_String_Const, SANE_Handle*) = nullptr;
    void (*Close)(SANE_Handle) = nullptr;
    const SANE_Option_Descriptor* (*Descriptor)(SANE_Handle, SANE_Int) = nullptr;
    SANE_Status (*Control)(SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*) = nullptr;
    SANE_Status (*Parameters)(SANE_Handle, SANE_Parameters*) = nullptr;
    SANE_Status (*Start)(SANE_Handle) = nullptr;
    SANE_Status (*Read)(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*) = nullptr;
    void (*Cancel)(SANE_Handle) = nullptr;
    SANE_String_Const (*StatusText)(SANE_Status) = nullptr;

    bool Load() {
        // The versioned library name first, then the unversioned link.
        for (const char* name : {"libsane.so.1", "libsane.so"}) {
            Library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (Library)
                break;
        }
        if (!Library)
            return false;
        const auto get = [this](auto& fn, const char* symbol) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(Library, symbol));
            return fn != nullptr;
        };
        // The && chain stops at the first missing symbol; one missing symbol unloads the library,
        // and LibraryLoaded then reports false.
        const bool all =
            get(Init, "sane_init") && get(Exit, "sane_exit") &&
            get(GetDevices, "sane_get_devices") && get(Open, "sane_open") &&
            get(Close, "sane_close") && get(Descriptor, "sane_get_option_descriptor") &&
            get(Control, "sane_control_option") && get(Parameters, "sane_get_parameters") &&
            get(Start, "sane_start") && get(Read, "sane_read") && get(Cancel, "sane_cancel") &&
            get(StatusText, "sane_strstatus");
        if (!all) {
            ::dlclose(Library);
            Library = nullptr;
            return false;
        }
        SANE_Int version = 0;
        // Only a successful sane_init counts as loaded; the destructor calls sane_exit only in
        // that case.
        Initialised = Init(&version, nullptr) == SANE_STATUS_GOOD;
        return Initialised;
    }
    ~TApi() {
        if (Initialised)
            Exit();
        if (Library)
            ::dlclose(Library);
    }
    QString Text(SANE_Status s) const { return QString::fromUtf8(StatusText(s)); }
};

TScanner::TScanner() {
    // exchange sets the flag and returns its old value in one atomic step, so two threads
    // constructing at once cannot both get through.
    if (gScannerExists.exchange(true))
        throw EScannerError{QStringLiteral("Only one scanner object is permitted")};
    Api_ = std::make_unique<TApi>();
    // A failed load throws nothing: LibraryLoaded reports it and Acquire returns NoLibrary.
    Api_->Load();
}

TScanner::~TScanner() {
    // The library is shut down and unloaded before the flag clears, so the next TScanner cannot
    // initialise while this one still holds it.
    Api_.reset();
    gScannerExists = false;
}

bool TScanner::LibraryLoaded() const {
    return Api_->Initialised;
}

QList<TScanDevice> TScanner::Devices() {
    QList<TScanDevice> out;
    if (!LibraryLoaded())
        return out;
    const SANE_Device** list = nullptr;
    // SANE_TRUE asks SANE for local devices only, leaving out network scanners.
    if (Api_->GetDevices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list)
        return out;
    // SANE ends the device list with a null pointer.
    for (int i = 0; list[i]; ++i)
        out.append({QString::fromUtf8(list[i]->name), QString::fromUtf8(list[i]->vendor),
                    QString::fromUtf8(list[i]->model), QString::fromUtf8(list[i]->type)});
    return out;
}

namespace {

// An option of an open device, by name.
struct TOptions {
    const TScanner::TApi* Api = nullptr;
    SANE_Handle Handle = nullptr;

    int Find(const char* name, const SANE_Option_Descriptor** desc) const;
    QStringList Choices(const char* name) const {
        const SANE_Option_Descriptor* d = nullptr;
        QStringList out;
        if (Find(name, &d) < 0 || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
            return out;
        for (int i = 0; d->constraint.string_list[i]; ++i)
            out << QString::fromUtf8(d->constraint.string_list[i]);
        return out;
    }
    bool SetText(const char* name, const QString& value) const {
        const SANE_Option_Descriptor* d = nullptr;
        const int n = Find(name, &d);
        if (n < 0 || !SANE_OPTION_IS_SETTABLE(d->cap) || d->type != SANE_TYPE_STRING)
            return false;
        QByteArray v = value.toUtf8();
        // A SANE string option takes a buffer of the option's declared size. Padding with zeros to
        // that size, or to the text plus its terminator when the text is longer, gives the library
        // that full buffer.
        v.resize(std::max<int>(d->size, v.size() + 1), '\0');
        return Api->Control(Handle, n, SANE_ACTION_SET_VALUE, v.data(), nullptr) ==
               SANE_STATUS_GOOD;
    }
    bool SetNumber(const char* name, int value) const {
        const SANE_Option_Descriptor* d = nullptr;
        const int n = Find(name, &d);
        if (n < 0 || !SANE_OPTION_IS_SETTABLE(d->cap))
            return false;
        // SANE_TYPE_FIXED options hold 16.16 fixed point, so 300 is passed as SANE_FIX(300);
        // integer options take the value unchanged.
        SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(value) : value;
        return Api->Control(Handle, n, SANE_ACTION_SET_VALUE, &w, nullptr) == SANE_STATUS_GOOD;
    }
};

}  // namespace

int TOptions::Find(const char* name, const SANE_Option_Descriptor** desc) const {
    // SANE's option 0 holds the count of options, so the search starts at 1 and ends when the
    // descriptor lookup returns null. Inactive options with that name are passed over.
    for (int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = Api->Descriptor(Handle, i);
        if (!d)
            return -1;
        if (d->name && qstrcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap)) {
            *desc = d;
            return i;
        }
    }
}

namespace {

// The first of the wanted values that the device offers (case-insensitive), or empty.
QString FirstOffered(const QStringList& offered, const QStringList& wanted) {
    for (const QString& w : wanted)
        for (const QString& o : offered)
            if (o.compare(w, Qt::CaseInsensitive) == 0)
                return o;
    return QString();
}

// One frame of the device as a picture; a null image when its data do not fit.
QImage FrameImage(const SANE_Parameters& p, const QByteArray& data, int lines) {
    // The data must hold every line announced; a short frame gives a null image, which Acquire
    // reports as an incomplete page.
    if (p.bytes_per_line <= 0 || lines <= 0 || data.size() < p.bytes_per_line * lines)
        return QImage();
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const int w = p.pixels_per_line;
    if (p.format == SANE_FRAME_GRAY && p.depth == 1) {
        // SANE's line art has 1 for black.
        QImage img(w, lines, QImage::Format_Mono);
        // Index 0 is white and 1 black, as in SANE's bits, and both formats put the leftmost pixel
        // in the high bit, so each line is copied byte for byte.
        img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        for (int y = 0; y < lines; ++y)
            memcpy(img.scanLine(y), bytes + y * p.bytes_per_line,
                   std::min<int>(p.bytes_per_line, img.bytesPerLine()));
        return img;
    }
    // SANE sends 16-bit samples in host byte order, so the high byte is at offset 1 on
    // little-endian hosts: grey pixel 3 reads in[7] there and in[6] on big-endian. Keeping only
    // that byte gives an 8-bit image.
    const int step = p.depth == 16 ? 2 : 1;  // the high byte of 16-bit samples
    const int high = p.depth == 16 && QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 1 : 0;
    if (p.format == SANE_FRAME_GRAY && (p.depth == 8 || p.depth == 16)) {
        QImage img(w, lines, QImage::Format_Grayscale8);
        for (int y = 0; y < lines; ++y) {
            uchar* out = img.scanLine(y);
            const uchar* in = bytes + y * p.bytes_per_line;
            for (int x = 0; x < w; ++x)
                out[x] = in[x * step + high];
        }
        return img;
    }
    if (p.format == SANE_FRAME_RGB && (p.depth == 8 || p.depth == 16)) {
        QImage img(w, lines, QImage::Format_RGB888);
        for (int y = 0; y < lines; ++y) {
            uchar* out = img.scanLine(y);
            const uchar* in = bytes + y * p.bytes_per_line;
            // An RGB frame interleaves three samples per pixel, hence w × 3 samples per line.
            for (int x = 0; x < w * 3; ++x)
                out[x] = in[x * step + high];
        }
        return img;
    }
    // Other formats, such as separate red, green and blue frames or other depths, give a null
    // image.
    return QImage();
}

}  // namespace

TScanOutcome TScanner::Acquire(const TScanSettings& settings,
                               const std::function<bool(QImage)>& page,
                               const std::atomic<bool>* cancel) {
    TScanOutcome outcome;
    if (!LibraryLoaded()) {
        outcome.Kind = TScanOutcome::NoLibrary;
        return outcome;
    }
    const QList<TScanDevice> devices = Devices();
    QString device = settings.Device;
    // When no device is named, or the named one is not in the list, the first listed device is
    // used.
    if (device.isEmpty() || std::none_of(devices.begin(), devices.end(),
                                         [&](const TScanDevice& d) { return d.Name == device; }))
        device = devices.isEmpty() ? QString() : devices.first().Name;
    if (device.isEmpty()) {
        outcome.Kind = TScanOutcome::NoDevice;
        return outcome;
    }
    SANE_Handle handle = nullptr;
    SANE_Status status = Api_->Open(device.toUtf8().constData(), &handle);
    // Kind keeps its default, Failed, and Detail carries SANE's reason.
    if (status != SANE_STATUS_GOOD) {
        outcome.Detail = Api_->Text(status);
        return outcome;
    }
    const TOptions options{Api_.get(), handle};
    // The image type: the mode and depth nearest to what was asked.
    const QStringList modes = options.Choices(SANE_NAME_SCAN_MODE);
    QString mode;
    int depth = 8;
    // Gray4 and Palette4 scan in grey and Palette8 in colour; every type but BlackWhite asks for
    // depth 8.
    switch (settings.Type) {
        case TScanImageType::BlackWhite:
            // Without a line-art mode, grey at one bit is the same picture.
            mode = FirstOffered(modes, {"Lineart", "Binary", "Black & White", "Gray"});
            depth = 1;
            break;
        case TScanImageType::Gray4:
        case TScanImageType::Gray8:
        case TScanImageType::Palette4:
            mode = FirstOffered(modes, {"Gray", "Grayscale"});
            break;
        case TScanImageType::Palette8:
        case TScanImageType::Color24:
            mode = FirstOffered(modes, {"Color", "RGB"});
            break;
    }
    // With no matching mode the device keeps its current one. A failed setting is ignored and the
    // scan goes on.
    if (!mode.isEmpty())
        options.SetText(SANE_NAME_SCAN_MODE, mode);
    options.SetNumber(SANE_NAME_BIT_DEPTH, depth);
    options.SetNumber(SANE_NAME_SCAN_RESOLUTION, settings.Resolution);
    // A document feeder takes every page it holds.
    const QString feeder = FirstOffered(options.Choices(SANE_NAME_SCAN_SOURCE),
                                        {"Automatic Document Feeder", "ADF", "ADF Front"});
    // adf is true only when the source really switched to the feeder; without a feeder the loop
    // ends after one page.
    const bool adf = !feeder.isEmpty() && options.SetText(SANE_NAME_SCAN_SOURCE, feeder);

    outcome.Kind = TScanOutcome::Done;
    std::vector<SANE_Byte> buffer(64 * 1024);
    for (;;) {
        if (cancel && *cancel) {
            outcome.Kind = TScanOutcome::Cancelled;
            break;
        }
        status = Api_->Start(handle);
        // An empty feeder after at least one page is a normal end with Done. No documents before
        // the first page falls through to Failed.
        if (status == SANE_STATUS_NO_DOCS && outcome.Pages > 0)
            break;  // the feeder is empty
        if (status == SANE_STATUS_CANCELLED) {
            outcome.Kind = TScanOutcome::Cancelled;
            break;
        }
        if (status != SANE_STATUS_GOOD) {
            outcome.Kind = TScanOutcome::Failed;
            outcome.Detail = Api_->Text(status);
            break;
        }
        SANE_Parameters p{};
        if (Api_->Parameters(handle, &p) != SANE_STATUS_GOOD) {
            outcome.Kind = TScanOutcome::Failed;
            break;
        }
        QByteArray data;
        bool failed = false;
        for (;;) {
            // After this cancel SANE returns SANE_STATUS_CANCELLED from a read, which ends the
            // frame and the scan as Cancelled.
            if (cancel && *cancel)
                Api_->Cancel(handle);
            SANE_Int got = 0;
            status = Api_->Read(handle, buffer.data(), static_cast<SANE_Int>(buffer.size()), &got);
            if (got > 0)
                data.append(reinterpret_cast<const char*>(buffer.data()), got);
            // Bytes may arrive with either GOOD or EOF; EOF ends the frame.
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD) {
                failed = true;
                break;
            }
        }
        if (failed) {
            outcome.Kind =
                status == SANE_STATUS_CANCELLED ? TScanOutcome::Cancelled : TScanOutcome::Failed;
            outcome.Detail = Api_->Text(status);
            break;
        }
        // A hand scanner does not know its height: the lines are what arrived.
        const int lines =
            p.lines > 0
                ? p.lines
                : (p.bytes_per_line > 0 ? static_cast<int>(data.size() / p.bytes_per_line) : 0);
        QImage image = FrameImage(p, data, lines);
        // 200 dpi / 0.0254 m per inch ≈ 7874 dots per metre, so the image carries its real size.
        const int dotsPerMetre = qRound(settings.Resolution / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        if (image.isNull()) {
            outcome.Kind = TScanOutcome::Failed;
            outcome.Detail = QStringLiteral("the device sent an incomplete page");
            break;
        }
        ++outcome.Pages;
        const bool more = page(image);
        // Stops when the caller wants no more, after one page without a feeder, or at MaxPages:
        // MaxPages 3 stops after the third page even with paper left.
        if (!more || !adf || (settings.MaxPages > 0 && outcome.Pages >= settings.MaxPages))
            break;
    }
    // sane_cancel ends any pending frame before the handle closes; every exit from the loop passes
    // here.
    Api_->Cancel(handle);
    Api_->Close(handle);
    return outcome;
}
