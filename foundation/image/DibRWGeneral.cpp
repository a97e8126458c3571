/*
 * Moves pictures between a CDib and JPEG, BMP, PNG, WebP or JPEG 2000 data by choosing one codec
 * for each call. A load checks its arguments, settles on a format number, and runs the helper or
 * decoder for it. Only when that answers 0 does it look for a reason, which goes to the running
 * load report. The explaining step must follow the decoder within the same load, because it adds
 * the codec messages gathered in that report. Saving reports no reason; its checks come before the
 * file is opened for writing.
 */
#include "foundation/image/DibRWGeneral.h"

#include <cstdio>
#include <cwchar>
#include <memory>

#include "foundation/image/Dib.h"
#include "foundation/image/ImageFormat.h"
#include "foundation/image/LoadFailure.h"
#include "foundation/image/codecs/BmpCodec.h"
#include "foundation/image/codecs/CodecMessages.h"
#include "foundation/image/codecs/JpegCodec.h"
#include "foundation/image/codecs/PngCodec.h"
#include "foundation/image/codecs/WebpCodec.h"

using namespace cardivex::codecs;

namespace {

// File format numbers, also the order of the kNames tables used for files. kNoFormat is a value
// that no file name selects, so passing it as the hint shows whether the name alone decided.
enum : unsigned long { kJpeg = 0, kBmp = 1, kPng = 2, kWebp = 3, kNoFormat = ~0ul };
// Buffers have their own numbering: 2 means JPEG 2000 here but PNG for files, so the two sets must
// not be mixed.
enum : int { kBufferJpeg = 0, kBufferBmp = 1, kBufferJpeg2000 = 2 };
// The BMP form of a JPEG 2000 buffer must fit this many bytes.
constexpr size_t kJpeg2000BmpCapacity = 4 * 1024 * 1024;

// length must be the length of path. Testing it against n first keeps the pointer from landing
// before the start of the string. For "a.jpg" and "jpg" the comparison starts at 5 - 3 = 2. No dot
// is required before the suffix.
bool EndsWith(const wchar_t* path, size_t length, const wchar_t* suffix) {
    const size_t n = std::wcslen(suffix);
    return length >= n && std::wcscmp(path + length - n, suffix) == 0;
}

int LoadJpegFile(CDib* image, const std::string& path) {
    const FilePtr file = OpenFile(path.c_str(), "rb");
    return file && ReadDibJpeg(image, file.get()) ? 1 : 0;
}

int LoadBmpFile(CDib* image, const std::string& path) {
    Bytes bytes;
    // The last argument is true here and in LoadFileBytes, but false for plain buffers. The two
    // file routes have to agree on it to treat the same bytes alike.
    return ReadWholeFile(path, bytes) && ReadDibBmp(image, ByteView{bytes.data(), bytes.size()}, true) ? 1 : 0;
}

int LoadPngFile(CDib* image, const std::string& path) {
    // Ownership is released before the call because the reader closes the file itself; a FilePtr
    // kept here would close it a second time.
    FILE* file = OpenFile(path.c_str(), "rb").release();
    return file && read_png_file(image, file) == 0 ? 1 : 0;  // the reader closes the file
}

int LoadWebpFile(CDib* image, const wchar_t* path, const std::string& path8) {
    // This open only tests that the file can be read. The temporary handle is closed before the
    // next statement, and the reader is then given the wide path rather than a handle.
    if (!OpenFile(path8.c_str(), "rb")) return 0;
    return read_webp_file(image, path);
}

// A PNG file's bytes, read by the file reader through a C file over them.
int LoadPngBytes(CDib* image, ByteView bytes) {
    // Empty input stops here because C libraries differ in how fmemopen treats a size of 0.
    if (bytes.size == 0) return 0;
    // fmemopen takes a non-const pointer, but mode "rb" only reads through it. The stream refers
    // to the caller's bytes, which must stay alive until the reader closes it.
    FILE* file = fmemopen(const_cast<unsigned char*>(bytes.data), bytes.size, "rb");
    return file && read_png_file(image, file) == 0 ? 1 : 0;  // the reader closes the file
}

// A JPEG 2000 buffer loads through its BMP form, which must fit 4 MiB (so a picture of more
// pixels than that is not even decoded).
int LoadJpeg2000Buffer(CDib* image, const unsigned char* data, int length) {
    Bytes bmp;
    // Both limits are needed, as the first counts pixels and the second counts bytes. A 24-bit
    // picture of 1200 x 1200 has 1,440,000 pixels and passes the first, but its BMP takes over
    // 4,320,000 bytes, more than the 4,194,304 allowed.
    if (ConvertImageBytes(data, static_cast<size_t>(length), 1, bmp, kJpeg2000BmpCapacity) != 0 ||
        bmp.size() > kJpeg2000BmpCapacity) {
        return 0;
    }
    return ReadDibBmp(image, ByteView{bmp.data(), bmp.size()}, false) ? 1 : 0;
}

// Gives the running load's report the reason a file did not load.
void ExplainFailure(const wchar_t* path, const std::string& path8, unsigned long format) {
    // Indexed by the file format number, so the order must follow the enum. Load returns early for
    // other numbers, which keeps the index within 0 to 3.
    static const char* const kNames[] = {"JPEG", "BMP", "PNG", "WebP"};
    const LoadReport* report = RunningLoadReport();
    if (!report) return;
    // For "scan.dat" no suffix matches, kNoFormat comes back and byName is false: the hint chose
    // the format, and the reason may then blame the extension.
    const bool byName = CDibRWGeneral::FormatOfPath(path, kNoFormat) != kNoFormat;
    ReportLoadReason(ExplainFileLoadFailure(path8, kNames[format], byName, report->CodecMessages()));
}

// The same for a file's bytes read before.
void ExplainBytesFailure(ByteView bytes, const wchar_t* path, const std::string& path8, unsigned long format) {
    static const char* const kNames[] = {"JPEG", "BMP", "PNG", "WebP"};
    const LoadReport* report = RunningLoadReport();
    if (!report) return;
    const bool byName = CDibRWGeneral::FormatOfPath(path, kNoFormat) != kNoFormat;
    // path8 serves only for its extension here; the content is judged from the bytes, without
    // opening the file.
    ReportLoadReason(ExplainFileBytesLoadFailure(bytes, path8, kNames[format], byName, report->CodecMessages()));
}

void ExplainBufferFailure(int format) {
    // Indexed by the buffer numbers, so entry 2 is JPEG 2000. A buffer has no name to compare with
    // its content, so the reason is just the format and the codec's messages.
    static const char* const kNames[] = {"JPEG", "BMP", "JPEG 2000"};
    const LoadReport* report = RunningLoadReport();
    if (!report) return;
    std::string reason = std::string(kNames[format]) + " data not decoded";
    if (!report->CodecMessages().empty()) reason += ": " + report->CodecMessages();
    ReportLoadReason(std::move(reason));
}

}  // namespace

std::unique_ptr<CDibReaderWriter> CreateDibReaderWriter() { return std::make_unique<CDibRWGeneral>(); }

// Suffixes match in all lower or all upper case only. "a.Jpg" and "a.jpeg" therefore fall back to
// the hint, as does a null path.
unsigned long CDibRWGeneral::FormatOfPath(const wchar_t* path, unsigned long formatHint) {
    if (!path) return formatHint;
    const size_t length = std::wcslen(path);
    if (EndsWith(path, length, L"jpg") || EndsWith(path, length, L"JPG")) return kJpeg;
    if (EndsWith(path, length, L"bmp") || EndsWith(path, length, L"BMP")) return kBmp;
    if (EndsWith(path, length, L"png") || EndsWith(path, length, L"PNG")) return kPng;
    if (EndsWith(path, length, L"webp") || EndsWith(path, length, L"WEBP")) return kWebp;
    return formatHint;
}

int CDibRWGeneral::LoadPage(CDib*, const wchar_t*, int) { return 1; }

int CDibRWGeneral::Load(CDib* image, const wchar_t* path, unsigned long formatHint) {
    std::string path8;
    if (!image || !ToUtf8Path(path, path8)) {
        ReportLoadReason(path ? "path too long" : "no path");
        return 0;
    }
    const unsigned long format = FormatOfPath(path, formatHint);
    int loaded = 0;
    switch (format) {
    case kJpeg: loaded = LoadJpegFile(image, path8); break;
    case kBmp: loaded = LoadBmpFile(image, path8); break;
    case kPng: loaded = LoadPngFile(image, path8); break;
    case kWebp: loaded = LoadWebpFile(image, path, path8); break;
    // Returns at once, since ExplainFailure has no name for such a number. "scan.dat" with hint 7
    // ends here.
    default: ReportLoadReason("unknown format number " + std::to_string(format)); return 0;
    }
    if (!loaded) ExplainFailure(path, path8, format);
    return loaded;
}

int CDibRWGeneral::LoadFileBytes(CDib* image, const wchar_t* path, const unsigned char* data, size_t length) {
    std::string path8;
    if (!image || !ToUtf8Path(path, path8)) {
        ReportLoadReason(path ? "path too long" : "no path");
        return 0;
    }
    // Null data becomes an empty view whatever length says, so no decoder is handed a null pointer
    // with a size.
    const ByteView bytes{data, data ? length : 0};
    // With hint 0, a name that matches no suffix is read as JPEG, just as Load does when given
    // that hint.
    const unsigned long format = FormatOfPath(path, 0);
    int loaded = 0;
    switch (format) {
    case kJpeg: loaded = bytes.size > 0 && ReadDibJpeg(image, bytes) ? 1 : 0; break;
    case kBmp: loaded = ReadDibBmp(image, bytes, true) ? 1 : 0; break;
    case kPng: loaded = LoadPngBytes(image, bytes); break;
    case kWebp: loaded = ReadDibWebp(image, bytes) ? 1 : 0; break;
    default: ReportLoadReason("unknown format number " + std::to_string(format)); return 0;
    }
    if (!loaded) ExplainBytesFailure(bytes, path, path8, format);
    return loaded;
}

int CDibRWGeneral::Load(CDib* image, const unsigned char* data, int length, int format) {
    // The sign is checked before the casts to size_t below, where a length of -1 would turn into a
    // huge size.
    if (!image || !data || length <= 0) {
        ReportLoadReason("no data");
        return 0;
    }
    int loaded = 0;
    switch (format) {
    case kBufferJpeg: loaded = ReadDibJpeg(image, ByteView{data, static_cast<size_t>(length)}) ? 1 : 0; break;
    case kBufferBmp: loaded = ReadDibBmp(image, ByteView{data, static_cast<size_t>(length)}, false) ? 1 : 0; break;
    case kBufferJpeg2000: loaded = LoadJpeg2000Buffer(image, data, length); break;
    default: ReportLoadReason("unknown buffer format number " + std::to_string(format)); return 0;
    }
    if (!loaded) ExplainBufferFailure(format);
    return loaded;
}

int CDibRWGeneral::Save(CDib* image, const wchar_t* path, unsigned long format) {
    // Depths the formats cannot hold are refused before the file is created, so that a failed
    // save never truncates an existing file.
    std::string path8;
    // Only formats 0 and 2 pass, with 8- or 24-bit pixels, so a 1-bit image is refused.
    if (!image || image->IsEmpty() || (image->m_nBitCount != 8 && image->m_nBitCount != 24) ||
        (format != kJpeg && format != kPng) || !ToUtf8Path(path, path8)) {
        return 0;
    }
    FilePtr file = OpenFile(path8.c_str(), "wb");
    if (!file) return 0;
    if (format == kJpeg) {
        if (!WriteDibJpeg(*image, file.get())) return 0;
        // fclose writes out what is still buffered, so a full disk may show only in its result.
        // The handle is released first so that FilePtr does not close it again.
        return std::fclose(file.release()) == 0 ? 1 : 0;
    }
    if (save_pnt_file(image, file.get()) != 0) return 0;  // left open: closed here
    file.release();                                      // written: the writer closed it
    return 1;
}

int CDibRWGeneral::ReadImageInfo(const wchar_t*, int*, int*, int*, int*, int*, int*) { return 1; }

int CDibRWGeneral::LoadThumbnail(CDib*, const wchar_t*, int, int) { return 1; }

int CDibRWGeneral::GetPageCount(const wchar_t*) { return 0; }
