/*
 * Supplies the codecs with file input, path conversion and resolution conversion. A path given as
 * text passes through OpenFile to the stream reader, which collects the bytes chunk by chunk up to
 * a fixed limit. Failures come back as null, false or 0, not as messages.
 */
#include "foundation/image/codecs/CodecSupport.h"

#include <climits>
#include <cwchar>

#include "foundation/file/RegularFile.h"
#include "foundation/text/CommanfuncRURuzu.h"

namespace cardivex::codecs {

namespace {
constexpr size_t kMaxFileBytes = size_t(1) << 30;
constexpr size_t kPathCapacity = 260;
}  // namespace

FilePtr OpenFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    if (mode[0] == 'r') return FilePtr(foundation::OpenRegularFile(path, mode));
    return FilePtr(std::fopen(path, mode));
}

bool ReadWholeFile(FILE* file, Bytes& out) {
    out.clear();
    if (!file) return false;
    unsigned char chunk[1 << 16];
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof(chunk), file);
        // The buffer never exceeds the limit, so the subtraction cannot wrap; a file of exactly 1
        // GiB still passes.
        if (got > kMaxFileBytes - out.size()) return false;
        out.insert(out.end(), chunk, chunk + got);
        // A short read means either the end or an error, and ferror tells which.
        if (got < sizeof(chunk)) return !std::ferror(file);
    }
}

uint64_t RemainingBytes(FILE* file) {
    if (!file) return 0;
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0 || end < here) return 0;
    return static_cast<uint64_t>(end - here);
}

bool ReadWholeFile(const std::string& path, Bytes& out) {
    const FilePtr file = OpenFile(path.c_str(), "rb");
    return file && ReadWholeFile(file.get(), out);
}

bool ToUtf8Path(const wchar_t* path, std::string& out) {
    out.clear();
    if (!path) return false;
    // Four bytes a character always suffice, so the conversion below never cuts the text and
    // its length tells whether the path fits the system's path buffer.
    const size_t capacity = 4 * std::wcslen(path) + 1;
    // The converter takes its capacity as an int.
    if (capacity > INT_MAX) return false;
    std::string buffer(capacity, '\0');
    const int written = CCommanfuncRURuzu::WCharToUTF8Char(&buffer[0], path, static_cast<int>(capacity));
    if (written < 0 || static_cast<size_t>(written) >= kPathCapacity) return false;
    buffer.resize(static_cast<size_t>(written));
    out.swap(buffer);
    return true;
}

int DpiFromPixelsPerMetre(double pixelsPerMetre) {
    // An inch is 0.0254 m, so 11811 pixels per metre give 299.9994, plus 0.5 cut to 300. The
    // limits below come first because converting a double outside the int range is undefined.
    const double dpi = pixelsPerMetre * 254 / 10000 + 0.5;
    if (dpi >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (dpi <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(dpi);
}

}  // namespace cardivex::codecs
