// Sun raster files for the format converters.  A 32-byte big-endian header (magic, width,
// height, depth, data length, type, colour-map type, colour-map length), an optional RGB colour
// map (all reds, then all greens, then all blues), then rows padded to 16 bits.  Read: depth 8
// (grey, or colour through the map), 24 and 32 (blue-green-red, or red-green-blue in the RGB
// type); run-length encoded files are not read.  Written: depth 8 grey or depth 24 colour.
#include "foundation/image/codecs/SampleImage.h"

namespace cardivex::codecs {

namespace {
constexpr uint32_t kMagic = 0x59a66a95;
constexpr size_t kHeaderBytes = 32;
enum : uint32_t { kTypeOld = 0, kTypeStandard = 1, kTypeRgb = 3 };
enum : uint32_t { kMapNone = 0, kMapRgb = 1 };
}  // namespace

bool DetectSunRaster(ByteView in) { return in.size >= 4 && ReadBE32(in.data) == kMagic; }

bool DecodeSunRaster(ByteView in, SampleImage& image) {
    if (!DetectSunRaster(in) || in.size < kHeaderBytes) return false;
    const uint32_t width = ReadBE32(in.data + 4);
    const uint32_t height = ReadBE32(in.data + 8);
    const uint32_t depth = ReadBE32(in.data + 12);
    const uint32_t type = ReadBE32(in.data + 20);
    const uint32_t mapType = ReadBE32(in.data + 24);
    const uint32_t mapBytes = ReadBE32(in.data + 28);
    if (type != kTypeOld && type != kTypeStandard && type != kTypeRgb) return false;
    if (depth != 8 && depth != 24 && depth != 32) return false;
    if (mapType != kMapNone && mapType != kMapRgb) return false;
    if (!DecodableSize(width, height) || in.size - kHeaderBytes < mapBytes) return false;

    // Colour map: up to 256 entries; a map of greys gives a grey picture.
    const unsigned char* map = in.data + kHeaderBytes;
    const uint32_t entries = mapType == kMapRgb ? mapBytes / 3 : 0;
    if (entries > 256 || (depth != 8 && entries > 0)) return false;
    bool grey = true;
    for (uint32_t e = 0; e < entries && grey; ++e) grey = map[e] == map[entries + e] && map[e] == map[2 * entries + e];

    const uint64_t rowBytes = (uint64_t(width) * depth + 15) / 16 * 2;
    const unsigned char* data = map + mapBytes;
    const size_t available = in.size - kHeaderBytes - mapBytes;
    if (available / rowBytes < height) return false;
    const int components = (depth == 8 && grey) ? 1 : 3;
    if (!image.Allocate(static_cast<int>(width), static_cast<int>(height), components, 8)) return false;

    const bool rgbOrder = type == kTypeRgb;
    for (uint32_t y = 0; y < height; ++y) {
        const unsigned char* src = data + y * rowBytes;
        uint16_t* dst = image.Row(static_cast<int>(y));
        for (uint32_t x = 0; x < width; ++x) {
            if (depth == 8) {
                const unsigned char index = src[x];
                if (entries == 0) {
                    dst[x] = index;
                } else if (components == 1) {
                    dst[x] = index < entries ? map[index] : 0;
                } else {
                    for (int c = 0; c < 3; ++c) dst[3 * x + c] = index < entries ? map[c * entries + index] : 0;
                }
            } else {
                const unsigned char* pixel = src + x * (depth / 8) + (depth == 32 ? 1 : 0);
                for (int c = 0; c < 3; ++c) dst[3 * x + c] = pixel[rgbOrder ? c : 2 - c];
            }
        }
    }
    return true;
}

bool EncodeSunRaster(const SampleImage& image, Bytes& out) {
    if (image.components != 1 && image.components != 3) return false;
    const uint32_t depth = image.components == 1 ? 8 : 24;
    const uint64_t rowBytes = (uint64_t(image.width) * depth + 15) / 16 * 2;
    const uint64_t dataBytes = rowBytes * uint64_t(image.height);
    if (dataBytes > 0xFFFFFFFFu) return false;
    out.clear();
    for (uint32_t field : {kMagic, uint32_t(image.width), uint32_t(image.height), depth, uint32_t(dataBytes),
                           uint32_t(kTypeStandard), uint32_t(kMapNone), 0u}) {
        PutBE32(out, field);
    }
    out.resize(kHeaderBytes + static_cast<size_t>(dataBytes), 0);
    for (int y = 0; y < image.height; ++y) image.RowTo8(y, true, out.data() + kHeaderBytes + static_cast<size_t>(y * rowBytes));
    return true;
}

}  // namespace cardivex::codecs
