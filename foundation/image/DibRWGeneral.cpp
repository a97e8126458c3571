#include "foundation/image/DibRWGeneral.h"

#include <cwchar>
#include <memory>

#include "foundation/image/Dib.h"
#include "foundation/image/ImageFormat.h"
#include "foundation/image/codecs/BmpCodec.h"
#include "foundation/image/codecs/JpegCodec.h"
#include "foundation/image/codecs/PngCodec.h"
#include "foundation/image/codecs/WebpCodec.h"

using namespace cardivex::codecs;

namespace {

enum : unsigned long { kJpeg = 0, kBmp = 1, kPng = 2, kWebp = 3 };
enum : int { kBufferJpeg = 0, kBufferBmp = 1, kBufferJpeg2000 = 2 };
// The BMP form of a JPEG 2000 buffer must fit this many bytes.
constexpr size_t kJpeg2000BmpCapacity = 4 * 1024 * 1024;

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
    return ReadWholeFile(path, bytes) && ReadDibBmp(image, ByteView{bytes.data(), bytes.size()}, true) ? 1 : 0;
}

int LoadPngFile(CDib* image, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    return file && read_png_file(image, file) == 0 ? 1 : 0;  // the reader closes the file
}

int LoadWebpFile(CDib* image, const wchar_t* path, const std::string& path8) {
    if (!OpenFile(path8.c_str(), "rb")) return 0;
    return read_webp_file(image, path);
}

// A JPEG 2000 buffer loads through its BMP form, which must fit 4 MiB (so a picture of more
// pixels than that is not even decoded).
int LoadJpeg2000Buffer(CDib* image, const unsigned char* data, int length) {
    Bytes bmp;
    if (ConvertImageBytes(data, static_cast<size_t>(length), 1, bmp, kJpeg2000BmpCapacity) != 0 ||
        bmp.size() > kJpeg2000BmpCapacity) {
        return 0;
    }
    return ReadDibBmp(image, ByteView{bmp.data(), bmp.size()}, false) ? 1 : 0;
}

}  // namespace

std::unique_ptr<CDibReaderWriter> CreateDibReaderWriter() { return std::make_unique<CDibRWGeneral>(); }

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
    if (!image || !ToUtf8Path(path, path8)) return 0;
    switch (FormatOfPath(path, formatHint)) {
    case kJpeg: return LoadJpegFile(image, path8);
    case kBmp: return LoadBmpFile(image, path8);
    case kPng: return LoadPngFile(image, path8);
    case kWebp: return LoadWebpFile(image, path, path8);
    default: return 0;
    }
}

int CDibRWGeneral::Load(CDib* image, const unsigned char* data, int length, int format) {
    if (!image || !data || length <= 0) return 0;
    switch (format) {
    case kBufferJpeg: return ReadDibJpeg(image, ByteView{data, static_cast<size_t>(length)}) ? 1 : 0;
    case kBufferBmp: return ReadDibBmp(image, ByteView{data, static_cast<size_t>(length)}, false) ? 1 : 0;
    case kBufferJpeg2000: return LoadJpeg2000Buffer(image, data, length);
    default: return 0;
    }
}

int CDibRWGeneral::Save(CDib* image, const wchar_t* path, unsigned long format) {
    // Depths the formats cannot hold are refused before the file is created, so that a failed
    // save never truncates an existing file.
    std::string path8;
    if (!image || image->IsEmpty() || (image->m_nBitCount != 8 && image->m_nBitCount != 24) ||
        (format != kJpeg && format != kPng) || !ToUtf8Path(path, path8)) {
        return 0;
    }
    FilePtr file = OpenFile(path8.c_str(), "wb");
    if (!file) return 0;
    if (format == kJpeg) {
        if (!WriteDibJpeg(*image, file.get())) return 0;
        return std::fclose(file.release()) == 0 ? 1 : 0;
    }
    if (save_pnt_file(image, file.get()) != 0) return 0;  // left open: closed here
    file.release();                                      // written: the writer closed it
    return 1;
}

int CDibRWGeneral::ReadImageInfo(const wchar_t*, int*, int*, int*, int*, int*, int*) { return 1; }

int CDibRWGeneral::LoadThumbnail(CDib*, const wchar_t*, int, int) { return 1; }

int CDibRWGeneral::GetPageCount(const wchar_t*) { return 0; }
