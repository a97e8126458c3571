// PGX (the one-component raw format of the JPEG 2000 conformance suite) for the format
// converters: "PG", the byte order ("ML" big-endian, "LM" little-endian), the sign, the
// precision, width and height, one white-space byte, then the samples in one or two bytes
// each.  Signed samples are shifted to unsigned.  The encoder writes unsigned big-endian grey.
#include <string>

#include "foundation/image/codecs/SampleImage.h"

namespace cardivex::codecs {

bool DetectPgx(ByteView in) { return in.size >= 2 && in.data[0] == 'P' && in.data[1] == 'G'; }

bool DecodePgx(ByteView in, SampleImage& image) {
    if (!DetectPgx(in)) return false;
    HeaderReader header(ByteView{in.data + 2, in.size - 2}, false);
    if (!header.SkipSpace()) return false;
    bool bigEndian;
    if (header.Take('M') && header.Take('L')) {
        bigEndian = true;
    } else if (header.Take('L') && header.Take('M')) {
        bigEndian = false;
    } else {
        return false;
    }
    header.SkipSpace();
    bool sign = false;
    if (header.Take('-')) {
        sign = true;
    } else {
        header.Take('+');
    }
    uint32_t precision = 0, width = 0, height = 0;
    if (!header.Number(precision, 16) || precision == 0 || !header.Number(width, 1u << 20) ||
        !header.Number(height, 1u << 20) || !header.TakeOneSpace()) {
        return false;
    }
    // The samples must all be there before anything is allocated.
    const size_t sampleBytes = precision > 8 ? 2 : 1;
    if (header.Remaining() / sampleBytes < uint64_t(width) * height) return false;
    if (!image.Allocate(static_cast<int>(width), static_cast<int>(height), 1, static_cast<int>(precision))) {
        return false;
    }
    const unsigned char* data = header.Here();
    const uint32_t mask = image.MaxValue();
    const uint32_t offset = sign ? uint32_t(1) << (precision - 1) : 0;
    for (size_t i = 0; i < image.samples.size(); ++i) {
        uint32_t v = data[i * sampleBytes];
        if (sampleBytes == 2) {
            const uint32_t second = data[i * sampleBytes + 1];
            v = bigEndian ? v << 8 | second : second << 8 | v;
        }
        image.samples[i] = static_cast<uint16_t>(((v & mask) + offset) & mask);
    }
    return true;
}

bool EncodePgx(const SampleImage& image, Bytes& out) {
    if (image.components != 1) return false;
    const std::string header = "PG ML + " + std::to_string(image.precision) + " " + std::to_string(image.width) +
                               " " + std::to_string(image.height) + "\n";
    out.assign(header.begin(), header.end());
    image.AppendSamplesBigEndian(out);
    return true;
}

}  // namespace cardivex::codecs
