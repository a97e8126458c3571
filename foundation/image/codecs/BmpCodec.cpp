// BMP: the container's reader of BMP files and buffers (fixed offsets, as the system has always
// read them), and the converters' BMP codec, which honours the header's data offset, palette
// and row order and writes 8-bit grey (with a grey-ramp palette) or 24-bit colour files.
#include "foundation/image/codecs/BmpCodec.h"

#include <cstring>

#include "foundation/image/Dib.h"
#include "foundation/image/codecs/SampleImage.h"

namespace cardivex::codecs {

namespace {
constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;  // 54

int32_t ReadSigned32(const unsigned char* p) { return static_cast<int32_t>(ReadLE32(p)); }
}  // namespace

// Checks the header and the length of the data before it calls Init, so input refused up to that
// point leaves image as it was. The palette is skipped, so 8-bit rows keep their raw index values.
bool ReadDibBmp(CDib* image, ByteView in, bool checkSignature) {
    if (!image || !in.data || in.size < kHeaderBytes) return false;
    const unsigned char* bytes = in.data;
    if (checkSignature && ((bytes[0] != 'B' && bytes[0] != 'b') || bytes[1] == 'm')) return false;
    const int32_t width = ReadSigned32(bytes + 18);
    const int32_t height = ReadSigned32(bytes + 22);
    const int bitCount = static_cast<int>(ReadLE16(bytes + 28));
    const int32_t xPerMetre = ReadSigned32(bytes + 38);
    const int32_t yPerMetre = ReadSigned32(bytes + 42);
    // A negative height, which marks a top-down file, is refused here, so the row loop below can
    // take every file as bottom-up; DecodeBmp accepts both orders.
    if (!DecodableSize(width, height)) return false;

    size_t offset = 0;
    int64_t fileRowBytes = 0;
    switch (bitCount) {
    // The offset leaves room for a full palette of four-byte entries after the 54 header bytes: 54
    // + 2 * 4 = 62 for 1 bit, 54 + 256 * 4 = 1078 for 8 bits. At 32 bits a row is a multiple of
    // four bytes by itself and needs no padding.
    case 1: offset = 62; fileRowBytes = CDib::RowBytesFor(width, 1); break;
    case 8: offset = 1078; fileRowBytes = CDib::RowBytesFor(width, 8); break;
    case 24: offset = kHeaderBytes; fileRowBytes = CDib::RowBytesFor(width, 24); break;
    case 32: offset = kHeaderBytes; fileRowBytes = int64_t(4) * width; break;
    default: return false;
    }
    if (fileRowBytes <= 0) return false;
    const size_t rowBytes = static_cast<size_t>(fileRowBytes);
    // The first test keeps the subtraction from wrapping, and dividing instead of multiplying by
    // height keeps a huge size from overflowing.
    if (in.size < offset || (in.size - offset) / rowBytes < static_cast<size_t>(height)) return false;
    // A 32-bit file is stored as 24-bit rows, so the switch on bitCount below describes the file's
    // layout and not the image's.
    if (!image->Init(width, height, bitCount == 32 ? 24 : bitCount, 300)) return false;

    const size_t pixelBytes = static_cast<size_t>(width);
    for (int32_t i = 0; i < height; ++i) {
        const unsigned char* src = bytes + offset + static_cast<size_t>(i) * rowBytes;
        // The file's first row is the bottom of the picture: with height 10, file row 0 goes to
        // m_ppRows[9].
        unsigned char* dst = image->m_ppRows[height - 1 - i];
        switch (bitCount) {
        // Only the pixels are copied, not the file's row padding.
        case 24: std::memcpy(dst, src, 3 * pixelBytes); break;
        case 8: std::memcpy(dst, src, pixelBytes); break;
        case 32:
            // The fourth byte of each file pixel is dropped.
            for (size_t x = 0; x < pixelBytes; ++x) {
                dst[3 * x] = src[4 * x];
                dst[3 * x + 1] = src[4 * x + 1];
                dst[3 * x + 2] = src[4 * x + 2];
            }
            break;
        case 1: {
            // A clear file bit is a black pixel (the usual palette puts black at entry 0); the
            // padding bits after the last pixel stay clear.
            const size_t whole = pixelBytes / 8;
            for (size_t b = 0; b < whole; ++b) dst[b] = static_cast<unsigned char>(~src[b]);
            if (const int rest = static_cast<int>(pixelBytes % 8)) {
                // The mask keeps the top rest bits of the last byte: for rest 3, 0xFF00 >> 3 is
                // 0x1FE0, whose low byte 0xE0 covers three pixels.
                dst[whole] = static_cast<unsigned char>(~src[whole] & (0xFF00 >> rest));
            }
            break;
        }
        }
    }
    image->m_nXDpi = DpiFromPixelsPerMetre(xPerMetre);
    image->m_nYDpi = DpiFromPixelsPerMetre(yPerMetre);
    // One non-zero axis is enough to count as a resolution from the file. When both are zero the
    // two dpi fields have just been set to 0, and this flag tells that apart from a real value.
    image->m_bResolutionFromFile = (xPerMetre != 0 || yPerMetre != 0) ? 1 : 0;
    return true;
}

bool DetectBmp(ByteView in) { return in.size >= 2 && in.data[0] == 'B' && in.data[1] == 'M'; }

// Turns each supported depth into 8-bit samples, one per pixel when the palette is all grey and
// red, green, blue otherwise. Every size is checked against the input before image is allocated.
bool DecodeBmp(ByteView in, SampleImage& image) {
    if (!DetectBmp(in) || in.size < kHeaderBytes) return false;
    const unsigned char* bytes = in.data;
    const uint32_t dataOffset = ReadLE32(bytes + 10);
    const uint32_t infoBytes = ReadLE32(bytes + 14);
    // Both sides are widened to 64 bits so that negating the lowest 32-bit height cannot overflow.
    const int64_t width = ReadSigned32(bytes + 18);
    const int64_t signedHeight = ReadSigned32(bytes + 22);
    const int bitCount = static_cast<int>(ReadLE16(bytes + 28));
    const uint32_t compression = ReadLE32(bytes + 30);
    const uint32_t coloursUsed = ReadLE32(bytes + 46);
    const bool topDown = signedHeight < 0;
    const int64_t height = topDown ? -signedHeight : signedHeight;
    // Longer info headers are accepted, since their first 40 bytes hold the fields read here and
    // the palette start is computed from infoBytes.
    if (infoBytes < kInfoHeaderBytes || compression != 0 || !DecodableSize(width, height)) return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return false;

    // Palette: BGRX entries after the info header.  A palette of greys makes a grey picture.
    std::vector<unsigned char> palette;
    bool grey = false;
    if (bitCount <= 8) {
        const uint32_t maxEntries = uint32_t(1) << bitCount;
        const uint32_t entries = coloursUsed == 0 ? maxEntries : coloursUsed;
        // The sum is made in 64 bits because infoBytes comes from the file and could wrap a 32-bit
        // sum past the length test.
        const uint64_t paletteStart = uint64_t(kFileHeaderBytes) + infoBytes;
        if (entries > maxEntries || paletteStart + uint64_t(4) * entries > in.size) return false;
        palette.assign(bytes + paletteStart, bytes + paletteStart + 4 * entries);
        // With a full table, any index the pixel bits can form is in range, so the pixel loop
        // needs no check of its own.
        palette.resize(4 * maxEntries, 0);  // indices beyond the palette read as black
        grey = true;
        // The black filler entries count as grey too, so a short palette of greys still gives a
        // one-component picture.
        for (uint32_t e = 0; e < maxEntries && grey; ++e) {
            grey = palette[4 * e] == palette[4 * e + 1] && palette[4 * e + 1] == palette[4 * e + 2];
        }
    }
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, 16 bytes.
    const uint64_t rowBytes = (uint64_t(width) * bitCount + 31) / 32 * 4;
    if (dataOffset > in.size || (in.size - dataOffset) / rowBytes < uint64_t(height)) return false;
    if (!image.Allocate(static_cast<int>(width), static_cast<int>(height), grey ? 1 : 3, 8)) return false;

    for (int64_t i = 0; i < height; ++i) {
        const unsigned char* src = bytes + dataOffset + static_cast<size_t>(i * rowBytes);
        uint16_t* dst = image.Row(static_cast<int>(topDown ? i : height - 1 - i));
        for (int64_t x = 0; x < width; ++x) {
            const unsigned char* colour;  // blue, green, red
            if (bitCount == 24 || bitCount == 32) {
                colour = src + x * (bitCount / 8);
            } else {
                const int64_t bit = x * bitCount;
                // Pixels are packed from the high bits down. At 4 bits, x = 3 starts at bit 12, so
                // byte 1 is shifted by 8 - 4 - 4 = 0 and its low half is the index.
                const int index = (src[bit / 8] >> (8 - bitCount - bit % 8)) & ((1 << bitCount) - 1);
                colour = &palette[4 * static_cast<size_t>(index)];
            }
            if (grey) {
                // The sample is the palette's grey level, not the index, because a grey palette
                // need not be an even ramp.
                dst[x] = colour[0];
            } else {
                // The file stores blue first, the picture red first.
                dst[3 * x] = colour[2];
                dst[3 * x + 1] = colour[1];
                dst[3 * x + 2] = colour[0];
            }
        }
    }
    return true;
}

// Works out all sizes before touching out, so a refused picture leaves the buffer unchanged.
bool EncodeBmp(const SampleImage& image, Bytes& out) {
    const bool grey = image.components == 1;
    if (!grey && image.components != 3) return false;
    const uint32_t bitCount = grey ? 8 : 24;
    const uint32_t paletteBytes = grey ? 4 * 256 : 0;
    const uint64_t rowBytes = (uint64_t(image.width) * bitCount + 31) / 32 * 4;
    const uint64_t dataOffset = kHeaderBytes + paletteBytes;
    const uint64_t fileBytes = dataOffset + rowBytes * uint64_t(image.height);
    // The header's size field has 32 bits, so a larger file could not be described.
    if (fileBytes > 0xFFFFFFFFu) return false;

    out.clear();
    out.push_back('B');
    out.push_back('M');
    PutLE32(out, static_cast<uint32_t>(fileBytes));
    PutLE32(out, 0);
    PutLE32(out, static_cast<uint32_t>(dataOffset));
    PutLE32(out, kInfoHeaderBytes);
    PutLE32(out, static_cast<uint32_t>(image.width));
    // The height is written as positive, which tells readers that the rows run bottom-up, as the
    // loop at the end lays them.
    PutLE32(out, static_cast<uint32_t>(image.height));
    PutLE16(out, 1);
    PutLE16(out, bitCount);
    PutLE32(out, 0);  // no compression
    PutLE32(out, static_cast<uint32_t>(rowBytes * uint64_t(image.height)));
    PutLE32(out, 0);  // no resolution: the picture carries none
    PutLE32(out, 0);
    PutLE32(out, grey ? 256 : 0);
    PutLE32(out, 0);
    // Entry e is the grey e, so a pixel byte is its own grey level. For colour paletteBytes is 0
    // and the loop adds nothing.
    for (uint32_t e = 0; e < paletteBytes / 4; ++e) {
        out.insert(out.end(), {static_cast<unsigned char>(e), static_cast<unsigned char>(e),
                               static_cast<unsigned char>(e), 0});
    }
    const size_t headerBytes = out.size();
    // Filling with zeros here also sets the row padding.
    out.resize(static_cast<size_t>(fileBytes), 0);
    for (int y = 0; y < image.height; ++y) {
        image.RowTo8(image.height - 1 - y, true, out.data() + headerBytes + static_cast<size_t>(y * rowBytes));
    }
    return true;
}

}  // namespace cardivex::codecs
