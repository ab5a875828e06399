// A SANE back end that misbehaves on purpose, for the scanning tests: SANE's own front end
// loads it as "filorafault" from a folder on LD_LIBRARY_PATH. Its one device has a document
// feeder; what each sheet of the feeder does is read from FILORA_SANE_FAULT_PLAN, one word per
// sheet, separated by commas:
//   ok     a grey page of 16 x 8 pixels, every pixel 0x40 + 0x20 × the sheet's index
//   fail   the page breaks off halfway with an I/O error
//   zero   a frame of no lines and no pixels
//   short  a frame that ends before its lines are complete
// After the last word the feeder is empty.
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 16;
constexpr int kLines = 8;

std::vector<std::string> gPlan;
size_t gSheet = 0;  // the sheet of the scan in progress, or the next one
size_t gSent = 0;   // bytes of the page handed over
bool gScanning = false;

SANE_String_Const kModes[] = {SANE_VALUE_SCAN_MODE_GRAY, nullptr};
SANE_String_Const kSources[] = {"ADF", nullptr};
SANE_Option_Descriptor gOptions[5];
SANE_Device gDevice = {"filorafault:0", "Filora", "Fault feeder", "sheetfed scanner"};
const SANE_Device* gDevices[] = {&gDevice, nullptr};
int gHandle;

void MakeOptions() {
    std::memset(gOptions, 0, sizeof gOptions);
    gOptions[0] = {SANE_NAME_NUM_OPTIONS, SANE_TITLE_NUM_OPTIONS, "",
                   SANE_TYPE_INT,         SANE_UNIT_NONE,         sizeof(SANE_Word),
                   SANE_CAP_SOFT_DETECT,  SANE_CONSTRAINT_NONE,   {nullptr}};
    gOptions[1] = {SANE_NAME_SCAN_MODE,
                   SANE_TITLE_SCAN_MODE,
                   "",
                   SANE_TYPE_STRING,
                   SANE_UNIT_NONE,
                   16,
                   SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT,
                   SANE_CONSTRAINT_STRING_LIST,
                   {nullptr}};
    gOptions[1].constraint.string_list = kModes;
    gOptions[2] = {SANE_NAME_SCAN_SOURCE,
                   SANE_TITLE_SCAN_SOURCE,
                   "",
                   SANE_TYPE_STRING,
                   SANE_UNIT_NONE,
                   16,
                   SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT,
                   SANE_CONSTRAINT_STRING_LIST,
                   {nullptr}};
    gOptions[2].constraint.string_list = kSources;
    gOptions[3] = {SANE_NAME_SCAN_RESOLUTION,
                   SANE_TITLE_SCAN_RESOLUTION,
                   "",
                   SANE_TYPE_INT,
                   SANE_UNIT_DPI,
                   sizeof(SANE_Word),
                   SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT,
                   SANE_CONSTRAINT_NONE,
                   {nullptr}};
    gOptions[4] = {SANE_NAME_BIT_DEPTH,
                   SANE_TITLE_BIT_DEPTH,
                   "",
                   SANE_TYPE_INT,
                   SANE_UNIT_BIT,
                   sizeof(SANE_Word),
                   SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT,
                   SANE_CONSTRAINT_NONE,
                   {nullptr}};
}

const std::string& Word() {
    static const std::string none;
    return gSheet < gPlan.size() ? gPlan[gSheet] : none;
}

}  // namespace

extern "C" {

SANE_Status sane_filorafault_init(SANE_Int* version, SANE_Auth_Callback) {
    if (version)
        *version = SANE_VERSION_CODE(1, 0, 0);
    MakeOptions();
    gPlan.clear();
    gSheet = 0;
    std::string plan =
        std::getenv("FILORA_SANE_FAULT_PLAN") ? std::getenv("FILORA_SANE_FAULT_PLAN") : "";
    size_t at = 0;
    while (!plan.empty() && at <= plan.size()) {
        const size_t comma = plan.find(',', at);
        gPlan.push_back(
            plan.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return SANE_STATUS_GOOD;
}

void sane_filorafault_exit() {}

SANE_Status sane_filorafault_get_devices(const SANE_Device*** list, SANE_Bool) {
    *list = gDevices;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_filorafault_open(SANE_String_Const, SANE_Handle* handle) {
    *handle = &gHandle;
    gSheet = 0;
    gScanning = false;
    return SANE_STATUS_GOOD;
}

void sane_filorafault_close(SANE_Handle) {}

const SANE_Option_Descriptor* sane_filorafault_get_option_descriptor(SANE_Handle, SANE_Int n) {
    return n >= 0 && n < 5 ? &gOptions[n] : nullptr;
}

SANE_Status sane_filorafault_control_option(SANE_Handle, SANE_Int n, SANE_Action action,
                                            void* value, SANE_Int* info) {
    if (info)
        *info = 0;
    if (n < 0 || n >= 5)
        return SANE_STATUS_INVAL;
    if (action == SANE_ACTION_GET_VALUE) {
        if (n == 0)
            *static_cast<SANE_Word*>(value) = 5;
        else if (n == 1)
            std::strcpy(static_cast<char*>(value), SANE_VALUE_SCAN_MODE_GRAY);
        else if (n == 2)
            std::strcpy(static_cast<char*>(value), "ADF");
        else
            *static_cast<SANE_Word*>(value) = n == 3 ? 200 : 8;
    }
    return SANE_STATUS_GOOD;
}

SANE_Status sane_filorafault_get_parameters(SANE_Handle, SANE_Parameters* p) {
    const bool zero = Word() == "zero";
    p->format = SANE_FRAME_GRAY;
    p->last_frame = SANE_TRUE;
    p->depth = 8;
    p->pixels_per_line = zero ? 0 : kWidth;
    p->bytes_per_line = zero ? 0 : kWidth;
    p->lines = zero ? 0 : kLines;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_filorafault_start(SANE_Handle) {
    if (gScanning)
        ++gSheet;  // the previous sheet is done
    gScanning = false;
    if (gSheet >= gPlan.size())
        return SANE_STATUS_NO_DOCS;
    gScanning = true;
    gSent = 0;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_filorafault_read(SANE_Handle, SANE_Byte* data, SANE_Int max, SANE_Int* length) {
    *length = 0;
    const std::string& word = Word();
    const size_t page = word == "zero" ? 0 : size_t(kWidth) * kLines;
    const size_t end = word == "fail" || word == "short" ? page / 2 : page;
    if (gSent >= end)
        return word == "fail" ? SANE_STATUS_IO_ERROR : SANE_STATUS_EOF;
    const size_t n = std::min<size_t>(size_t(max), end - gSent);
    std::memset(data, 0x40 + 0x20 * int(gSheet), n);
    gSent += n;
    *length = SANE_Int(n);
    return SANE_STATUS_GOOD;
}

void sane_filorafault_cancel(SANE_Handle) {}

SANE_Status sane_filorafault_set_io_mode(SANE_Handle, SANE_Bool nonBlocking) {
    return nonBlocking ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;
}

SANE_Status sane_filorafault_get_select_fd(SANE_Handle, SANE_Int*) {
    return SANE_STATUS_UNSUPPORTED;
}

}  // extern "C"
