// PNG through libpng.  Library errors leave through longjmp back to the function that set the
// jump; those functions hold no objects with destructors.  Rows are decoded straight into the
// image's rows: libpng's transformations do the reordering, 16-to-8-bit and alpha stripping.
#include "foundation/image/codecs/PngCodec.h"

#include <climits>
#include <csetjmp>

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

// The reader shared by read_png_file and read_png_file2; closes the file on every path.
int ReadPng(CDib* image, FILE* file, bool expandPalette) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::fclose(file);
        return 1;
    }
    if (setjmp(png_jmpbuf(png))) {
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
        !image->Init(static_cast<int>(width), static_cast<int>(height), depth, 300)) {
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
