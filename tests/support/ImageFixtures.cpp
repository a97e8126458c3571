/*
 * Turns a pixel function into the bytes of an encoded picture, held in memory, for five formats.
 * The encoders ask the function for samples one at a time with y counted from the top, pack them
 * as the format wants and return a byte vector; they share no state, so they can be called in any
 * order. JPEG 2000 takes a detour through a temporary file that is read back with the file helpers
 * below. Errors differ by library: PNG aborts, JPEG ends the process through libjpeg's standard
 * handler, and WebP and JPEG 2000 encoding failures give an empty vector.
 */
#include "ImageFixtures.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <webp/encode.h>

namespace fixtures {

namespace {
// Low byte first, whatever the host's byte order, because BMP fields are little-endian.
void Put16(Bytes& out, unsigned v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
// Low half first, so 0x12345678 goes out as 78 56 34 12.
void Put32(Bytes& out, unsigned v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Wraps modulo 256 instead of clamping: 300 becomes 44 and -15 becomes 241. The palette formulas
// rely on this.
unsigned char Byte(int v) { return static_cast<unsigned char>(v & 0xFF); }
}  // namespace

bool WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // An empty vector skips fwrite and still leaves an empty file, which counts as success.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered data may only fail to reach the disk here.
    return std::fclose(f) == 0 && ok;
}

// A file that cannot be opened gives the same empty result as an empty file; callers that care
// must tell them apart themselves.
Bytes ReadFile(const std::string& path) {
    Bytes bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    unsigned char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

Bytes MakeBmp(int width, int height, int bitCount, const PixelFn& fn, int xPerMetre, int yPerMetre,
              bool colourPalette) {
    const unsigned paletteEntries = bitCount == 1 ? 2 : bitCount == 8 ? 256 : 0;
    // Bits per row rounded up to whole 32-bit words: 10 pixels at 24 bits are 240 bits, (240 + 31)
    // / 32 = 8 words, so 32 bytes of which the last 2 stay zero.
    const unsigned rowBytes = (static_cast<unsigned>(width) * bitCount + 31) / 32 * 4;
    // 14 bytes of file header, 40 of info header, then four per palette entry: pixels start at 62
    // for 1 bit, 1078 for 8 bits and 54 without a palette.
    const unsigned offset = 54 + 4 * paletteEntries;
    Bytes out = {'B', 'M'};
    Put32(out, offset + rowBytes * height);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<unsigned>(width));
    Put32(out, static_cast<unsigned>(height));
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(bitCount));
    Put32(out, 0);
    Put32(out, rowBytes * height);
    Put32(out, static_cast<unsigned>(xPerMetre));
    Put32(out, static_cast<unsigned>(yPerMetre));
    Put32(out, paletteEntries);
    Put32(out, 0);
    for (unsigned e = 0; e < paletteEntries; ++e) {
        const int level = bitCount == 1 ? (e ? 255 : 0) : static_cast<int>(e);
        // Entries are stored blue, green, red, reserved. Index 100 gives blue 100, green 155 and
        // red 300 mod 256 = 44, so a reader that swaps channels or assumes grey shows up.
        if (colourPalette) {
            out.insert(out.end(), {Byte(level), Byte(255 - level), Byte(level * 3), 0});
        } else {
            out.insert(out.end(), {Byte(level), Byte(level), Byte(level), 0});
        }
    }
    // The positive height in the header means the bottom row is stored first; fn still gets the
    // row counted from the top.
    for (int row = height - 1; row >= 0; --row) {
        Bytes line(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            switch (bitCount) {
            case 1:
                // The leftmost pixel sits in the highest bit: x = 10 sets 0x20 in byte 1.
                if (fn(x, row, 0)) line[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
                break;
            case 8: line[x] = Byte(fn(x, row, 0)); break;
            default:
                for (int c = 0; c < bitCount / 8; ++c) line[x * (bitCount / 8) + c] = Byte(fn(x, row, c));
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

// Large indices wrap: entry 9 is (360, -15, 63), stored as (104, 241, 63).
void PngPaletteEntry(int i, unsigned char rgb[3]) {
    rgb[0] = Byte(i * 40);
    rgb[1] = Byte(255 - i * 30);
    rgb[2] = Byte(i * 7);
}

namespace {
// libpng calls this many times with pieces of the stream; the io pointer is the output vector
// given to png_set_write_fn.
void AppendPngData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Needed although it does nothing: with a null flush callback libpng falls back to its own, which
// treats the io pointer as a FILE*.
void FlushNothing(png_structp) {}
}  // namespace

Bytes MakePng(const PngSpec& desc, const PixelFn& fn) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) std::abort();  // a fixture that libpng refuses is a broken test
    png_set_write_fn(png, &out, AppendPngData, FlushNothing);
    png_set_IHDR(png, info, desc.width, desc.height, desc.bitDepth, desc.colourType,
                 desc.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (desc.colourType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette(static_cast<size_t>(desc.paletteSize));
        for (int i = 0; i < desc.paletteSize; ++i) {
            unsigned char rgb[3];
            PngPaletteEntry(i, rgb);
            palette[i] = png_color{rgb[0], rgb[1], rgb[2]};
        }
        png_set_PLTE(png, info, palette.data(), desc.paletteSize);
        if (desc.transparency) {
            // One alpha value covers entry 0 alone, making it fully transparent; entries beyond
            // the end of a tRNS chunk count as opaque.
            png_byte alpha[1] = {0};
            png_set_tRNS(png, info, alpha, 1, nullptr);
        }
    }
    if (desc.physical) png_set_pHYs(png, info, desc.xPerUnit, desc.yPerUnit, desc.unit);
    if (desc.filters) png_set_filter(png, PNG_FILTER_TYPE_BASE, desc.filters);
    png_text comment{};
    // Set before png_write_info so that the chunk lands ahead of the image data; without
    // compression it becomes a tEXt chunk.
    if (desc.text) {
        comment.compression = PNG_TEXT_COMPRESSION_NONE;
        comment.key = const_cast<char*>("Comment");
        comment.text = const_cast<char*>(desc.text);
        png_set_text(png, info, &comment, 1);
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // All rows are kept until the end because png_write_image takes the whole picture, which it
    // passes over several times when interlacing. The outer vector never grows afterwards, so the
    // row pointers stay valid.
    std::vector<Bytes> rows(static_cast<size_t>(desc.height), Bytes(rowBytes, 0));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < desc.height; ++y) {
        Bytes& row = rows[y];
        for (int x = 0; x < desc.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const int v = fn(x, y, c);
                const size_t sample = static_cast<size_t>(x) * channels + c;
                if (desc.bitDepth == 16) {
                    // PNG stores 16-bit samples high byte first.
                    row[2 * sample] = Byte(v >> 8);
                    row[2 * sample + 1] = Byte(v);
                } else if (desc.bitDepth == 8) {
                    row[sample] = Byte(v);
                } else {
                    const size_t bit = sample * desc.bitDepth;
                    // Samples below 8 bits are packed from the high end: at 2 bits, sample 5
                    // starts at bit 10, so it goes into byte 1 shifted left by 8 - 2 - 2 = 4. The
                    // mask keeps a too large value out of its neighbours.
                    row[bit / 8] |= static_cast<unsigned char>((v & ((1 << desc.bitDepth) - 1)) << (8 - desc.bitDepth - bit % 8));
                }
            }
        }
        pointers.push_back(row.data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes MakeJpeg(const JpegSpec& desc, const PixelFn& fn) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and replaces it as it grows; it belongs to this function, which
    // must free it.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(desc.width);
    cinfo.image_height = static_cast<JDIMENSION>(desc.height);
    cinfo.input_components = desc.components;
    cinfo.in_color_space = desc.components == 1   ? JCS_GRAYSCALE
                           : desc.components == 3 ? JCS_RGB
                           : desc.components == 4 ? JCS_CMYK
                                                  : JCS_UNKNOWN;
    // Derives its settings from the input colour space and component count, so those come before
    // it and each override comes after.
    jpeg_set_defaults(&cinfo);
    if (desc.components == 4) jpeg_set_colorspace(&cinfo, JCS_CMYK);
    jpeg_set_quality(&cinfo, desc.quality, TRUE);
    if (desc.progressive) jpeg_simple_progression(&cinfo);
    // Must follow the colour space calls, which set this flag themselves.
    cinfo.write_JFIF_header = desc.jfif ? TRUE : FALSE;
    cinfo.density_unit = static_cast<UINT8>(desc.densityUnit);
    cinfo.X_density = static_cast<UINT16>(desc.xDensity);
    cinfo.Y_density = static_cast<UINT16>(desc.yDensity);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes line(static_cast<size_t>(desc.width) * desc.components);
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < desc.width; ++x) {
            for (int c = 0; c < desc.components; ++c) line[x * desc.components + c] = Byte(fn(x, y, c));
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Pointer and size are final only after jpeg_finish_compress; destroying the compressor leaves
    // the buffer alone, so it can still be copied here.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes MakeWebp(int width, int height, const PixelFn& fn) {
    Bytes rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = Byte(fn(x, y, c));
        }
    }
    uint8_t* encoded = nullptr;
    // On failure this returns 0 and leaves the pointer null, so the result is an empty vector.
    const size_t size = WebPEncodeLosslessRGB(rgb.data(), width, height, width * 3, &encoded);
    Bytes out(encoded, encoded + size);
    WebPFree(encoded);
    return out;
}

Bytes MakeJpeg2000(int width, int height, int components, int precision, const PixelFn& fn, bool jp2) {
    std::vector<opj_image_cmptparm_t> parameters(static_cast<size_t>(components));
    for (opj_image_cmptparm_t& p : parameters) {
        // Zeroing also marks the samples as unsigned and puts each component at the origin.
        std::memset(&p, 0, sizeof(p));
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(width);
        p.h = static_cast<OPJ_UINT32>(height);
        p.prec = static_cast<OPJ_UINT32>(precision);
    }
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(components), parameters.data(),
                                          components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    // opj_image_create leaves the image's extent on the reference grid unset, so it is filled in
    // here.
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    for (int c = 0; c < components; ++c) {
        for (int y = 0; y < height; ++y) {
            // Samples go in unmasked, so fn must stay within the precision, for example 0 to 4095
            // at 12 bits.
            for (int x = 0; x < width; ++x) image->comps[c].data[y * width + x] = fn(x, y, c);
        }
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    // A rate of 0 for the single layer asks for no truncation, which keeps the coding lossless.
    settings.tcp_rates[0] = 0;
    settings.cp_disto_alloc = 1;
    // Raised below while the shorter side can still be halved, up to 4: a 4 x 3 picture gets 2
    // resolutions, a 16 x 16 one gets 4.
    settings.numresolution = 1;
    while ((std::min(width, height) >> settings.numresolution) > 0 && settings.numresolution < 4) ++settings.numresolution;
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &settings, image);

    char path[] = "/tmp/cardivex-fixture-XXXXXX";
    // mkstemp creates the file under a unique name, so parallel test runs don't collide; the
    // stream then reopens it by path.
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    opj_stream_t* stream = opj_stream_create_default_file_stream(path, OPJ_FALSE);
    const bool ok = stream && opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                    opj_end_compress(codec, stream);
    // Destroying the stream closes the file, which has to happen before it is read back.
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    Bytes out = ok ? ReadFile(path) : Bytes();
    std::remove(path);
    return out;
}

int CardPixel(int x, int y, int c, int width, int height) {
    // Background: dark slate.  Card: inset rectangle, cream, with rounded-ish corners ignored.
    const int left = width / 12, right = width - width / 12, top = height / 8, bottom = height - height / 8;
    static const int background[3] = {40, 48, 60};
    if (x < left || x >= right || y < top || y >= bottom) return background[c] + ((x + y) & 7);
    const int cw = right - left, ch = bottom - top;
    // Position on the card in thousandths, so the layout scales with the picture: at width 120 the
    // card spans x 10 to 109, and x = 60 gives u = 500.
    const int u = (x - left) * 1000 / cw, v = (y - top) * 1000 / ch;
    // Coloured band across the top of the card.
    if (v < 140) {
        static const int band[3] = {30, 90, 170};
        return band[c] + u / 20;
    }
    // Photo box on the left.
    if (u > 50 && u < 330 && v > 220 && v < 880) {
        const int du = u - 190, dv = v - 450;
        // An ellipse around (190, 450), 90 wide and about 110 high from its centre.
        const bool face = du * du + dv * dv * 2 / 3 < 90 * 90;
        // Widens with depth: 80 to either side of the middle at v = 640, and the full box from
        // about v = 700.
        const bool shoulders = v > 640 && du * du < (v - 560) * (v - 560);
        if (face) return c == 0 ? 200 : c == 1 ? 160 : 130;
        if (shoulders) return c == 2 ? 90 : 50;
        return 190 + c * 10;
    }
    // Text-like bars on the right: four lines of dark "words".
    for (int line = 0; line < 4; ++line) {
        const int lineTop = 260 + line * 150;
        if (v >= lineTop && v < lineTop + 55 && u > 380 && u < 940 - line * 60) {
            // Cells of 18 units, 14 inked and 4 blank. Cells where the sum divides by 9 are left
            // out as word gaps: 0, 9, 18 and 27 on the first line, 6, 15 and 24 on the second.
            const int word = (u - 380) / 18;
            if ((word * 7 + line * 3) % 9 != 0 && (u - 380) % 18 < 14) return 25 + c * 5;
        }
    }
    static const int cream[3] = {238, 232, 214};
    // Darkens by up to 19 levels towards the bottom right, so the card isn't perfectly flat.
    return cream[c] - (u + v) / 100;
}

}  // namespace fixtures
