/*
 * Sizes the picture that decoders fill, then gives encoders its 16-bit samples as bytes, either
 * one row scaled to 8 bits or the whole plane unscaled.
 */
#include "foundation/image/codecs/SampleImage.h"

namespace cardivex::codecs {

bool SampleImage::Allocate(int w, int h, int comps, int prec) {
    const uint64_t bytesPerPixel = sizeof(uint16_t) * static_cast<uint64_t>(comps > 0 ? comps : 1);
    // A refusal here or on the next line keeps the old size and samples; only overLimit may
    // change.
    if (!DecodableSize(w, h, bytesPerPixel) || !Takes(uint64_t(w), uint64_t(h))) return false;
    if ((comps != 1 && comps != 3) || prec < 1 || prec > 16) return false;
    width = w;
    height = h;
    components = comps;
    precision = prec;
    samples.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(comps), 0);
    return true;
}

void SampleImage::RowTo8(int y, bool blueFirst, unsigned char* dst) const {
    const uint16_t* src = Row(y);
    if (components == 1) {
        for (int x = 0; x < width; ++x) dst[x] = To8(src[x]);
        return;
    }
    // Green stays in the middle, so blueFirst reads samples 2, 1, 0 and otherwise 0, 1, 2.
    const int first = blueFirst ? 2 : 0;
    const int last = 2 - first;
    for (int x = 0; x < width; ++x, src += 3, dst += 3) {
        dst[0] = To8(src[first]);
        dst[1] = To8(src[1]);
        dst[2] = To8(src[last]);
    }
}

void SampleImage::AppendSamplesBigEndian(Bytes& out) const {
    const bool wide = precision > 8;
    out.reserve(out.size() + samples.size() * (wide ? 2 : 1));
    for (const uint16_t v : samples) {
        // At precision 12, 0x0ABC goes out as 0A, BC.
        if (wide) out.push_back(static_cast<unsigned char>(v >> 8));
        out.push_back(static_cast<unsigned char>(v));
    }
}

}  // namespace cardivex::codecs
