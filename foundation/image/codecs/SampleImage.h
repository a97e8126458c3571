// The picture model of the format converters: one plane of unsigned samples per component at a
// common precision, components interleaved.  Every decoder of the converters produces one and
// every encoder takes one, so that any format converts to any other.
//
// Each format offers the same family: Detect (does the data start like this format?), Decode
// (bytes to picture, false when the data are not a picture of this format) and Encode (picture
// to bytes, false when the format cannot hold the picture).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/image/codecs/CodecSupport.h"

namespace cardivex::codecs {

struct SampleImage {
    int width = 0;
    int height = 0;
    int components = 0;  // 1 grey, 3 red, green, blue
    int precision = 8;   // bits per sample, 1..16
    std::vector<uint16_t> samples;
    // Largest picture, in pixels, the caller will take (set before decoding); a decoder refuses
    // a larger one before it decodes, and sets overLimit.
    uint64_t maxPixels = kMaxDecodePixels;
    bool overLimit = false;

    // Sizes the picture and its sample plane (zeroed); false for a size no decoder accepts or
    // the caller does not take (maxPixels), a component count other than 1 or 3 or a precision
    // outside 1..16.
    bool Allocate(int w, int h, int comps, int prec);
    // False, setting overLimit, when a width x height picture is larger than the caller takes.
    bool Takes(uint64_t w, uint64_t h) {
        overLimit = w * h > maxPixels;
        return !overLimit;
    }
    uint16_t* Row(int y) { return samples.data() + static_cast<size_t>(y) * width * components; }
    const uint16_t* Row(int y) const { return samples.data() + static_cast<size_t>(y) * width * components; }
    // Writes row y scaled to 8 bits into dst (width x components bytes); colour pixels in the
    // order blue, green, red when blueFirst, else red, green, blue.
    void RowTo8(int y, bool blueFirst, unsigned char* dst) const;
    // Appends every sample in one byte (precision up to 8) or two big-endian bytes.
    void AppendSamplesBigEndian(Bytes& out) const;
    // The largest sample value of the precision.
    uint32_t MaxValue() const { return (uint32_t(1) << precision) - 1; }
    // A sample scaled to 0..255.
    unsigned char To8(uint16_t v) const {
        if (precision == 8) return static_cast<unsigned char>(v);
        if (precision > 8) return static_cast<unsigned char>(v >> (precision - 8));
        return static_cast<unsigned char>(uint32_t(v) * 255 / MaxValue());
    }
};

bool DetectBmp(ByteView in);
bool DecodeBmp(ByteView in, SampleImage& image);
bool EncodeBmp(const SampleImage& image, Bytes& out);

bool DetectPnm(ByteView in);
bool DecodePnm(ByteView in, SampleImage& image);
bool EncodePnm(const SampleImage& image, Bytes& out);

bool DetectSunRaster(ByteView in);
bool DecodeSunRaster(ByteView in, SampleImage& image);
bool EncodeSunRaster(const SampleImage& image, Bytes& out);

bool DetectPgx(ByteView in);
bool DecodePgx(ByteView in, SampleImage& image);
bool EncodePgx(const SampleImage& image, Bytes& out);

bool DetectJpg(ByteView in);
bool DecodeJpg(ByteView in, SampleImage& image);
bool EncodeJpg(const SampleImage& image, Bytes& out);

bool DetectJp2(ByteView in);
bool DecodeJp2(ByteView in, SampleImage& image);
bool EncodeJp2(const SampleImage& image, Bytes& out);

bool DetectJpc(ByteView in);
bool DecodeJpc(ByteView in, SampleImage& image);
bool EncodeJpc(const SampleImage& image, Bytes& out);

}  // namespace cardivex::codecs
