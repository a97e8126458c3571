// PNG through libpng.  Library errors leave through longjmp back to the function that set the
// jump; those functions hold no objects with destructors.  Rows are decoded straight into the
// image's rows: libpng's transformations do the reordering, 16-to-8-bit and alpha stripping.
#include "foundation/image/codecs/PngCodec.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <libdeflate.h>
#include <png.h>

#include "foundation/image/Dib.h"
#include "foundation/image/codecs/CodecMessages.h"
#include "foundation/image/codecs/CodecSupport.h"

namespace {

using cardivex::codecs::DecodableSize;
using cardivex::codecs::DpiFromPixelsPerMetre;
using cardivex::codecs::kMaxDeflateRatio;
using cardivex::codecs::RemainingBytes;

// True when streamBytes of compressed data can hold the filtered rows of a width x height
// picture of bitsPerPixel bits (one filter byte a row), deflate packing at best kMaxDeflateRatio
// to one.  Checked before the pixels are allocated, so a forged header in a tiny file cannot
// cost gigabytes.
bool StreamCanHold(uint64_t streamBytes, uint64_t width, uint64_t height, uint64_t bitsPerPixel) {
    const uint64_t rawBytes = height * (1 + (width * bitsPerPixel + 7) / 8);
    return rawBytes / kMaxDeflateRatio <= streamBytes;
}

// The library's errors and warnings go to the running load's report, never to the error stream;
// an error then returns to the function that set the jump.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    cardivex::codecs::ReportCodecMessage("libpng", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp message) {
    cardivex::codecs::ReportCodecMessage("libpng warning", message);
}

// Image depth for the decoded layout; 0 for layouts the container does not hold.
int DepthFor(int colourType, int bitDepth, bool paletteAsGrey) {
    switch (colourType) {
    case PNG_COLOR_TYPE_RGB:
        return bitDepth == 16 ? 0 : 24;  // 48-bit pixels are refused
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 24;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 8;
    case PNG_COLOR_TYPE_PALETTE:
        if (!paletteAsGrey) return 24;
        return bitDepth;
    case PNG_COLOR_TYPE_GRAY:
        return bitDepth > 8 ? 8 : bitDepth;
    default:
        return 0;
    }
}

// Inverts 1-bit rows so that black samples (0) become set bits, keeping the padding clear.
void InvertBinaryRows(CDib* image) {
    const int whole = image->m_nWidth / 8;
    const int rest = image->m_nWidth % 8;
    for (int y = 0; y < image->m_nHeight; ++y) {
        unsigned char* row = image->m_ppRows[y];
        for (int b = 0; b < whole; ++b) row[b] = static_cast<unsigned char>(~row[b]);
        if (rest) row[whole] = static_cast<unsigned char>(~row[whole] & (0xFF00 >> rest));
    }
}


// ---- 8-bit grey and RGB files, read here ----
// libpng inflates through zlib a row at a time and undoes the row filters a byte at a time
// through memory, which for one byte a pixel costs more than the inflation itself.  The plainest
// files (8-bit grey or RGB, not interlaced, holding no chunks but IHDR, pHYs, bKGD, IDAT and
// IEND, every checksum right, the compressed stream ending with the last row) are read here
// instead, into the same pixels: the whole stream inflated at once by libdeflate, then the rows
// unfiltered.  Any other file, or anything amiss, is left to libpng from the start of the file,
// so its answers stay libpng's.

constexpr uint32_t ChunkType(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
           uint32_t(uint8_t(name[3]));
}

// libpng's default limits: sides of at most a million pixels, chunks other than the image data
// of at most 8,000,000 bytes (larger image-data chunks are left to libpng as well).
constexpr uint32_t kLibpngSideLimit = 1000000;
constexpr uint32_t kChunkLimit = 8000000;

// The chunks of a file read in order, each one's checksum kept up as its data are read.
class ChunkReader {
public:
    explicit ChunkReader(FILE* file) : m_file(file) {}
    // The next chunk's header; false at the end of the file or for a length out of range.
    bool Next(uint32_t& type, uint32_t& length) {
        unsigned char header[8];
        if (std::fread(header, 1, sizeof(header), m_file) != sizeof(header)) return false;
        length = cardivex::codecs::ReadBE32(header);
        type = cardivex::codecs::ReadBE32(header + 4);
        m_left = length;
        m_crc = libdeflate_crc32(0, header + 4, 4);
        return length <= kChunkLimit;
    }
    // Up to n bytes of the current chunk's data: the count read, 0 at its end or on a read error.
    size_t Read(unsigned char* out, size_t n) {
        const size_t got = std::fread(out, 1, std::min<size_t>(n, m_left), m_file);
        m_crc = libdeflate_crc32(m_crc, out, got);
        m_left -= static_cast<uint32_t>(got);
        return got;
    }
    // Reads the whole data of a chunk of `length` bytes and its checksum: true when both are right.
    bool ReadAll(unsigned char* out, size_t length) { return m_left == length && Read(out, length) == length && Close(); }
    // After the data: true when the checksum matches.
    bool Close() {
        unsigned char stored[4];
        return m_left == 0 && std::fread(stored, 1, sizeof(stored), m_file) == sizeof(stored) &&
               cardivex::codecs::ReadBE32(stored) == m_crc;
    }
    uint32_t Left() const { return m_left; }
    FILE* File() const { return m_file; }

private:
    FILE* m_file;
    uint32_t m_left = 0;
    uint32_t m_crc = 0;
};

// The prediction of filter type T (1 to 4) from the bytes to the left, above and above-left; 0
// for type 0.
template <unsigned T>
inline unsigned Predict(unsigned left, unsigned up, unsigned upperLeft) {
    if (T == 1) return left;
    if (T == 2) return up;
    if (T == 3) return (left + up) >> 1;
    if (T == 4) {
        const int towardsUp = static_cast<int>(up) - static_cast<int>(upperLeft);
        const int towardsLeft = static_cast<int>(left) - static_cast<int>(upperLeft);
        const int pa = std::abs(towardsUp), pb = std::abs(towardsLeft), pc = std::abs(towardsUp + towardsLeft);
        return pa <= pb && pa <= pc ? left : pb <= pc ? up : upperLeft;
    }
    return 0;
}

// Undoes one row's filter of type T (1 to 4) at B bytes a pixel (the byte "to the left" is B
// bytes back); `prior` is the row above (zeros for the first), n a whole number of pixels; out
// may be raw itself.  The first pixel has zeros to its left and above-left.  The bytes to the left and above-left are carried in registers: read back
// from the row being written, each byte would wait for the store of the one before.
template <size_t B, unsigned T>
void UnfilterRowAs(const unsigned char* raw, const unsigned char* prior, unsigned char* out, size_t n) {
    unsigned left[B] = {}, upperLeft[B] = {};
    for (size_t i = 0; i < n; i += B) {
        for (size_t k = 0; k < B; ++k) {
            const unsigned up = prior[i + k];
            left[k] = (raw[i + k] + Predict<T>(left[k], up, upperLeft[k])) & 0xFFu;
            upperLeft[k] = up;
            out[i + k] = static_cast<unsigned char>(left[k]);
        }
    }
}

// Undoes one row's filter as UnfilterRowAs does; false for a filter type the format does not
// have.
template <size_t B>
bool UnfilterRow(unsigned type, const unsigned char* raw, const unsigned char* prior, unsigned char* out, size_t n) {
    switch (type) {
    case 0:
        if (out != raw) std::memcpy(out, raw, n);
        return true;
    case 1:
        UnfilterRowAs<B, 1>(raw, prior, out, n);
        return true;
    case 2:
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(raw[i] + prior[i]);
        return true;
    case 3:
        UnfilterRowAs<B, 3>(raw, prior, out, n);
        return true;
    case 4:
        UnfilterRowAs<B, 4>(raw, prior, out, n);
        return true;
    default:
        return false;
    }
}

// Two one-byte-a-pixel rows at once, of filter types Upper and Lower: each row's bytes wait on
// the one to their left, so a row alone leaves the processor waiting; the lower row's chain runs
// beside the upper row's, a byte behind (its byte above is the upper row's byte just made).
// `prior` is the row above the upper one, n the samples of a row.
template <unsigned Upper, unsigned Lower>
void UnfilterGreyPair(const unsigned char* upperRaw, const unsigned char* prior, unsigned char* upperOut,
                      const unsigned char* lowerRaw, unsigned char* lowerOut, size_t n) {
    unsigned left = 0, upperLeft = 0, lowerLeft = 0, lowerUpperLeft = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned up = prior[i];
        const unsigned upper = (upperRaw[i] + Predict<Upper>(left, up, upperLeft)) & 0xFFu;
        const unsigned lower = (lowerRaw[i] + Predict<Lower>(lowerLeft, upper, lowerUpperLeft)) & 0xFFu;
        upperOut[i] = static_cast<unsigned char>(upper);
        lowerOut[i] = static_cast<unsigned char>(lower);
        upperLeft = up;
        left = upper;
        lowerUpperLeft = upper;
        lowerLeft = lower;
    }
}

using GreyPair = void (*)(const unsigned char*, const unsigned char*, unsigned char*, const unsigned char*,
                          unsigned char*, size_t);
template <unsigned Upper>
struct GreyPairs {
    static constexpr GreyPair kLower[5] = {&UnfilterGreyPair<Upper, 0>, &UnfilterGreyPair<Upper, 1>,
                                           &UnfilterGreyPair<Upper, 2>, &UnfilterGreyPair<Upper, 3>,
                                           &UnfilterGreyPair<Upper, 4>};
};
// By the upper and the lower row's filter type.
constexpr const GreyPair* kGreyPairs[5] = {GreyPairs<0>::kLower, GreyPairs<1>::kLower, GreyPairs<2>::kLower,
                                           GreyPairs<3>::kLower, GreyPairs<4>::kLower};

// The compressed stream of the consecutive image-data chunks (the first one's header read),
// each chunk's checksum found right, appended to `stream`; the chunk after them must be the
// end.  The stream cannot be longer than the rest of the file.
bool ReadImageData(ChunkReader& chunks, std::vector<unsigned char>& stream) {
    const uint64_t rest = RemainingBytes(chunks.File());
    stream.reserve(static_cast<size_t>(std::min<uint64_t>(rest, SIZE_MAX)));
    for (;;) {
        const size_t length = chunks.Left(), at = stream.size();
        if (length > rest - std::min<uint64_t>(rest, at)) return false;
        stream.resize(at + length);
        if (!chunks.ReadAll(stream.data() + at, length)) return false;
        uint32_t type = 0, next = 0;
        if (!chunks.Next(type, next)) return false;
        if (type == ChunkType("IEND")) return next == 0 && chunks.Close();
        if (type != ChunkType("IDAT")) return false;
    }
}

// Inflates a zlib stream into exactly out.size() bytes: false unless the stream ends right
// there, with no byte after it and its check value right.  A stream may only look back as far
// as its header's window allows; one that declares a window shorter than the 32 KiB the
// inflater allows, over more data than that window, is refused (and left to libpng, which
// holds it to its window).
bool InflateWhole(const std::vector<unsigned char>& stream, unsigned char* out, size_t outBytes) {
    if (stream.size() < 2) return false;
    const unsigned windowBits = 8 + (stream[0] >> 4);
    if (windowBits < 15 && outBytes > (size_t(1) << windowBits)) return false;
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater) return false;
    size_t read = 0, written = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress_ex(inflater, stream.data(), stream.size(), out, outBytes, &read, &written);
    libdeflate_free_decompressor(inflater);
    return result == LIBDEFLATE_SUCCESS && read == stream.size() && written == outBytes;
}

// The plainest PNG files, read here: 8-bit grey or RGB, not interlaced, holding
// only the header, a resolution, a background, the image data and the end, every checksum right.
// True when the file was read into image and closed; false when libpng is to read it (the caller
// puts the file back where it was), also for every damaged file, so that failures and their
// messages stay libpng's.
bool ReadPlainPng(CDib* image, FILE* file) {
    static const unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    unsigned char signature[8], header[13];
    ChunkReader chunks(file);
    uint32_t type = 0, length = 0;
    if (std::fread(signature, 1, sizeof(signature), file) != sizeof(signature) ||
        std::memcmp(signature, kSignature, sizeof(signature)) != 0 || !chunks.Next(type, length) ||
        type != ChunkType("IHDR") || length != sizeof(header) || !chunks.ReadAll(header, sizeof(header)))
        return false;
    using cardivex::codecs::ReadBE32;
    const uint32_t width = ReadBE32(header), height = ReadBE32(header + 4);
    const bool colour = header[9] == PNG_COLOR_TYPE_RGB;
    const size_t channels = colour ? 3 : 1;
    if (header[8] != 8 || (header[9] != PNG_COLOR_TYPE_GRAY && !colour) || header[10] != 0 || header[11] != 0 ||
        header[12] != 0 || width == 0 || height == 0 || width > kLibpngSideLimit || height > kLibpngSideLimit ||
        !DecodableSize(width, height, channels))
        return false;
    bool physical = false, background = false;
    unsigned char values[9], resolution[9];
    for (;;) {
        if (!chunks.Next(type, length)) return false;
        if (type == ChunkType("IDAT")) break;
        if (type == ChunkType("pHYs") && length == 9 && !physical && chunks.ReadAll(resolution, 9)) {
            physical = true;
        } else if (type == ChunkType("bKGD") && length == 2 * channels && !background &&
                   chunks.ReadAll(values, length) && values[0] == 0 && (!colour || (values[2] == 0 && values[4] == 0))) {
            background = true;
        } else {
            return false;
        }
    }
    // The same bound as libpng's road: the bytes after the first image-data chunk's header.
    if (!StreamCanHold(RemainingBytes(file), width, height, 8 * channels)) return false;
    // Every row is written below, its padding cleared after it.
    if (!image->InitForOverwrite(static_cast<int>(width), static_cast<int>(height), colour ? 24 : 8, 300))
        return false;
    if (physical) {
        const uint32_t xPerUnit = ReadBE32(resolution), yPerUnit = ReadBE32(resolution + 4);
        if (resolution[8] == PNG_RESOLUTION_METER) {
            image->m_nXDpi = DpiFromPixelsPerMetre(xPerUnit);
            image->m_nYDpi = DpiFromPixelsPerMetre(yPerUnit);
        } else {
            image->m_nXDpi = static_cast<int>(xPerUnit);
            image->m_nYDpi = static_cast<int>(yPerUnit);
        }
    }
    // The whole stream is inflated at once into the filtered rows (a filter byte and the row's
    // samples each), then each row unfiltered into the image.
    std::vector<unsigned char> stream;
    const size_t rowBytes = size_t(width) * channels, filteredBytes = rowBytes + 1;
    // Every byte is written by the inflation before it is read.
    const std::unique_ptr<unsigned char[]> filtered(new (std::nothrow) unsigned char[filteredBytes * height]);
    if (!filtered || !ReadImageData(chunks, stream) || !InflateWhole(stream, filtered.get(), filteredBytes * height))
        return false;
    std::vector<unsigned char>().swap(stream);
    const std::vector<unsigned char> zeros(rowBytes, 0);
    for (uint32_t y = 0; y < height;) {
        unsigned char* raw = &filtered[filteredBytes * y];
        unsigned char* row = image->m_ppRows[y];
        if (!colour && y + 1 < height) {
            // Grey rows two at a time.
            const unsigned char* lower = raw + filteredBytes;
            if (raw[0] > 4 || lower[0] > 4) return false;
            kGreyPairs[raw[0]][lower[0]](raw + 1, y ? image->m_ppRows[y - 1] : zeros.data(), row, lower + 1,
                                         image->m_ppRows[y + 1], rowBytes);
            cardivex::codecs::ClearPadding(row, rowBytes, image->m_nRowBytes);
            cardivex::codecs::ClearPadding(image->m_ppRows[y + 1], rowBytes, image->m_nRowBytes);
            y += 2;
            continue;
        }
        if (!colour) {
            if (!UnfilterRow<1>(raw[0], raw + 1, y ? image->m_ppRows[y - 1] : zeros.data(), row, rowBytes))
                return false;
        } else {
            // Colour rows are unfiltered in place, in the file's R,G,B order (the next row's
            // filter reads them), and written to the image as B,G,R.
            const unsigned char* prior = y ? &filtered[filteredBytes * (y - 1) + 1] : zeros.data();
            if (!UnfilterRow<3>(raw[0], raw + 1, prior, raw + 1, rowBytes)) return false;
            for (size_t i = 0; i < rowBytes; i += 3) {
                row[i] = raw[i + 3];
                row[i + 1] = raw[i + 2];
                row[i + 2] = raw[i + 1];
            }
        }
        cardivex::codecs::ClearPadding(row, rowBytes, image->m_nRowBytes);
        ++y;
    }
    std::fclose(file);
    return true;
}

// The reader shared by read_png_file and read_png_file2; closes the file on every path.
int ReadPng(CDib* image, FILE* file, bool expandPalette) {
    const long start = std::ftell(file);
    if (start >= 0) {
        if (ReadPlainPng(image, file)) return 0;
        if (std::fseek(file, start, SEEK_SET) != 0) {
            std::fclose(file);
            return 1;
        }
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::fclose(file);
        return 1;
    }
    if (setjmp(png_jmpbuf(png))) {
        // The pixels are not cleared before decoding: a failed decode leaves no image.
        image->Unload();
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return 1;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    int colourType = png_get_color_type(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE && expandPalette) {
        png_set_palette_to_rgb(png);
        const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
        if (transparent) png_set_tRNS_to_alpha(png);
        colourType = transparent ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    }
    const int depth = DepthFor(colourType, bitDepth, !expandPalette);
    if (depth == 0 || !DecodableSize(width, height, static_cast<uint64_t>(depth + 7) / 8) ||
        !StreamCanHold(RemainingBytes(file), width, height, png_get_channels(png, info) * bitDepth) ||
        !image->InitForOverwrite(static_cast<int>(width), static_cast<int>(height), depth, 300)) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return 1;
    }
    png_uint_32 xPerUnit = 0, yPerUnit = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xPerUnit, &yPerUnit, &unit)) {
        if (unit == PNG_RESOLUTION_METER) {
            image->m_nXDpi = DpiFromPixelsPerMetre(xPerUnit);
            image->m_nYDpi = DpiFromPixelsPerMetre(yPerUnit);
        } else {
            image->m_nXDpi = static_cast<int>(xPerUnit);
            image->m_nYDpi = static_cast<int>(yPerUnit);
        }
    }
    if (depth == 24) png_set_bgr(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colourType & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_read_image(png, image->m_ppRows);
    png_read_end(png, nullptr);
    const size_t used = (static_cast<size_t>(width) * static_cast<size_t>(depth) + 7) / 8;
    for (png_uint_32 y = 0; y < height; ++y) cardivex::codecs::ClearPadding(image->m_ppRows[y], used, image->m_nRowBytes);
    if (depth == 1) InvertBinaryRows(image);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return 0;
}

png_uint_32 PixelsPerMetre(int dpi) {
    const double perMetre = dpi * 10000.0 / 254 + 0.5;
    if (perMetre <= 0) return 0;
    return perMetre >= double(INT_MAX) ? png_uint_32(INT_MAX) : static_cast<png_uint_32>(perMetre);
}

}  // namespace

int read_png_file(CDib* image, FILE* file) {
    if (!file) return 1;
    if (!image) {
        std::fclose(file);
        return 1;
    }
    return ReadPng(image, file, true);
}

int read_png_file2(CDib* image, const char* path) {
    FILE* file = cardivex::codecs::OpenFile(path, "rb").release();
    if (!file) return 3;
    if (!image) {
        std::fclose(file);
        return 1;
    }
    return ReadPng(image, file, false);
}

int save_pnt_file(CDib* image, FILE* file) {
    if (!image || !file || image->IsEmpty() || (image->m_nBitCount != 8 && image->m_nBitCount != 24)) return 2;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return 2;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 2;
    }
    png_init_io(png, file);
    const bool colour = image->m_nBitCount == 24;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->m_nWidth), static_cast<png_uint_32>(image->m_nHeight), 8,
                 colour ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color_16 background{};
    if (colour) background.red = background.green = background.blue = 255;
    png_set_bKGD(png, info, &background);
    png_set_pHYs(png, info, PixelsPerMetre(image->m_nXDpi), PixelsPerMetre(image->m_nYDpi), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    if (colour) png_set_bgr(png);
    png_write_image(png, image->m_ppRows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // A write error that only shows when the buffered data reach the disk is a failure too.
    if (std::fflush(file) != 0 || std::ferror(file)) return 2;
    std::fclose(file);
    return 0;
}
