// PNM (netpbm bitmaps, grey maps and pixel maps, plain and raw) for the format converters.
// Bitmaps become 1-bit grey pictures whose white samples are 1 (a set PBM bit is black).  Grey
// and pixel maps keep their samples; the precision is the number of bits of the maximum value.
// The encoder writes raw grey (P5) or pixel (P6) maps at the picture's precision.
#include <string>

#include "foundation/image/codecs/SampleImage.h"

namespace cardivex::codecs {

namespace {
constexpr uint32_t kMaxSide = 1u << 20;

int PrecisionOf(uint32_t maxValue) {
    int bits = 0;
    while ((uint32_t(1) << bits) <= maxValue) ++bits;
    return bits;
}
// True when the data after the header can hold the picture, checked before anything is
// allocated: a raw map needs its exact byte count (after the one separator byte), a plain map
// at least one byte a sample (bitmap digits may run together; numbers need a separator, so
// two bytes a sample less one).
bool DataCanHold(const HeaderReader& header, int kind, uint64_t width, uint64_t height, uint32_t maxValue) {
    const uint64_t samples = width * height * ((kind == 3 || kind == 6) ? 3 : 1);
    const uint64_t available = header.Remaining();
    switch (kind) {
    case 1: return samples <= available;
    case 2:
    case 3: return samples <= available / 2 + 1;
    case 4: return available > 0 && (width + 7) / 8 * height <= available - 1;
    default: return available > 0 && samples * (maxValue > 255 ? 2 : 1) <= available - 1;
    }
}

}  // namespace

bool DetectPnm(ByteView in) { return in.size >= 2 && in.data[0] == 'P' && in.data[1] >= '1' && in.data[1] <= '6'; }

bool DecodePnm(ByteView in, SampleImage& image) {
    if (!DetectPnm(in)) return false;
    const int kind = in.data[1] - '0';
    const bool bitmap = kind == 1 || kind == 4;
    const bool plain = kind <= 3;
    const int components = (kind == 3 || kind == 6) ? 3 : 1;
    HeaderReader header(ByteView{in.data + 2, in.size - 2}, true);
    uint32_t width = 0, height = 0, maxValue = 1;
    if (!header.Number(width, kMaxSide) || !header.Number(height, kMaxSide)) return false;
    if (!bitmap && (!header.Number(maxValue, 65535) || maxValue == 0)) return false;
    if (!DataCanHold(header, kind, width, height, maxValue)) return false;
    if (!image.Allocate(static_cast<int>(width), static_cast<int>(height), components, PrecisionOf(maxValue))) {
        return false;
    }
    const size_t rowSamples = static_cast<size_t>(width) * components;

    if (plain) {
        for (uint32_t y = 0; y < height; ++y) {
            uint16_t* row = image.Row(static_cast<int>(y));
            for (size_t i = 0; i < rowSamples; ++i) {
                uint32_t v = 0;
                if (bitmap ? !header.Digit(v) || v > 1 : !header.Number(v, maxValue)) return false;
                row[i] = static_cast<uint16_t>(bitmap ? 1 - v : v);
            }
        }
        return true;
    }
    if (!header.TakeOneSpace()) return false;
    const unsigned char* data = header.Here();
    const size_t available = header.Remaining();
    if (bitmap) {
        const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
        if (available / rowBytes < height) return false;
        for (uint32_t y = 0; y < height; ++y) {
            const unsigned char* src = data + y * rowBytes;
            uint16_t* row = image.Row(static_cast<int>(y));
            for (uint32_t x = 0; x < width; ++x) row[x] = ((src[x / 8] >> (7 - x % 8)) & 1) ? 0 : 1;
        }
        return true;
    }
    const size_t sampleBytes = maxValue > 255 ? 2 : 1;
    if (available / (rowSamples * sampleBytes) < height) return false;
    for (uint32_t y = 0; y < height; ++y) {
        const unsigned char* src = data + y * rowSamples * sampleBytes;
        uint16_t* row = image.Row(static_cast<int>(y));
        for (size_t i = 0; i < rowSamples; ++i) {
            const uint32_t v = sampleBytes == 2 ? uint32_t(src[2 * i]) << 8 | src[2 * i + 1] : src[i];
            if (v > maxValue) return false;
            row[i] = static_cast<uint16_t>(v);
        }
    }
    return true;
}

bool EncodePnm(const SampleImage& image, Bytes& out) {
    if (image.components != 1 && image.components != 3) return false;
    const std::string header = std::string(image.components == 1 ? "P5\n" : "P6\n") + std::to_string(image.width) +
                               " " + std::to_string(image.height) + "\n" + std::to_string(image.MaxValue()) + "\n";
    out.assign(header.begin(), header.end());
    image.AppendSamplesBigEndian(out);
    return true;
}

}  // namespace cardivex::codecs
