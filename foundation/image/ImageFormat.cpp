#include "foundation/image/ImageFormat.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/image/codecs/SampleImage.h"

namespace {

using namespace cardivex::codecs;

enum Result {
    kDone = 0,
    kSourceNotOpened = -2,
    kSourceFormatUnknown = -3,
    kNotDecoded = -4,
    kDestinationNotOpened = -5,
    kDestinationFormatUnknown = -6,
    kNotEncoded = -7,
};

struct Format {
    const char* name;
    bool (*detect)(ByteView);
    bool (*decode)(ByteView, SampleImage&);
    bool (*encode)(const SampleImage&, Bytes&);
};

bool DetectMif(ByteView in) { return in.size >= 4 && std::memcmp(in.data, "MIF\n", 4) == 0; }

// In the order in which detection tries them.
const Format kFormats[] = {
    {"mif", DetectMif, nullptr, nullptr},
    {"pnm", DetectPnm, DecodePnm, EncodePnm},
    {"bmp", DetectBmp, DecodeBmp, EncodeBmp},
    {"ras", DetectSunRaster, DecodeSunRaster, EncodeSunRaster},
    {"jp2", DetectJp2, DecodeJp2, EncodeJp2},
    {"jpc", DetectJpc, DecodeJpc, EncodeJpc},
    {"jpg", DetectJpg, DecodeJpg, EncodeJpg},
    {"pgx", DetectPgx, DecodePgx, EncodePgx},
};

const Format* FormatNamed(const char* name) {
    for (const Format& f : kFormats) {
        if (std::strcmp(f.name, name) == 0) return &f;
    }
    return nullptr;
}

// The format named by the last three characters of a path.
const Format* FormatOfPath(const char* path) {
    const size_t length = std::strlen(path);
    return length < 3 ? nullptr : FormatNamed(path + length - 3);
}

const Format* DetectFormat(ByteView in) {
    for (const Format& f : kFormats) {
        if (f.detect(in)) return &f;
    }
    return nullptr;
}

// Running out of memory fails the decoding or encoding step that hit it.
bool DecodeAs(const Format* format, ByteView in, SampleImage& image) {
    try {
        return format && format->decode && format->decode(in, image);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool EncodeAs(const Format* format, const SampleImage& image, Bytes& out) {
    try {
        return format && format->encode && format->encode(image, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int ConvertFile(const char* srcPath, const char* dstPath) {
    const FilePtr source = OpenFile(srcPath, "rb");
    if (!source) return kSourceNotOpened;
    const Format* sourceFormat = FormatOfPath(srcPath);
    if (!sourceFormat) return kSourceFormatUnknown;
    Bytes bytes;
    SampleImage image;
    if (!ReadWholeFile(source.get(), bytes) || !DecodeAs(sourceFormat, ByteView{bytes.data(), bytes.size()}, image)) {
        return kNotDecoded;
    }
    if (!dstPath) return kDestinationNotOpened;
    const Format* destinationFormat = FormatOfPath(dstPath);
    if (!destinationFormat) return kDestinationFormatUnknown;
    // Every refusal is decided before the destination is created, so that a failed conversion
    // never empties an existing file.
    if (!EncodeAs(destinationFormat, image, bytes)) return kNotEncoded;
    const FilePtr destination = OpenFile(dstPath, "w+b");
    if (!destination) return kDestinationNotOpened;
    if (std::fwrite(bytes.data(), 1, bytes.size(), destination.get()) != bytes.size() ||
        std::fflush(destination.get()) != 0) {
        return kNotEncoded;
    }
    return kDone;
}

}  // namespace

int cardivex::codecs::ConvertImageBytes(const unsigned char* input, size_t length, int mode, Bytes& out,
                                         uint64_t maxPixels) {
    if (!input || length == 0) return kSourceNotOpened;
    const ByteView in{input, length};
    SampleImage image;
    image.maxPixels = maxPixels;
    bool decoded = mode == 1 ? DecodeAs(FormatNamed("jpc"), in, image) : DecodeAs(DetectFormat(in), in, image);
    bool overLimit = image.overLimit;
    if (!decoded && !overLimit) {
        decoded = DecodeAs(FormatNamed("jp2"), in, image);
        overLimit = image.overLimit;
    }
    if (!decoded) return overLimit ? kNotEncoded : kNotDecoded;
    return mode == 1 && EncodeAs(FormatNamed("bmp"), image, out) ? kDone : kNotEncoded;
}

namespace {

int ConvertBuffer(const char* input, int inputLength, char* output, long long* outputLength, int mode) {
    if (!input || inputLength <= 0) return kSourceNotOpened;
    // A BMP takes at least a byte a pixel: a picture of more pixels than the output holds bytes
    // is refused before it is decoded, with the answer its encoding would give.
    const bool outputUsable = output && outputLength && *outputLength > 0;
    const uint64_t maxPixels = mode == 1 && outputUsable ? static_cast<uint64_t>(*outputLength) : UINT64_MAX;
    Bytes bytes;
    const int result = ConvertImageBytes(reinterpret_cast<const unsigned char*>(input),
                                         static_cast<size_t>(inputLength), mode, bytes, maxPixels);
    // The output buffer is looked at only once the input has decoded.
    if (result == kNotDecoded) return result;
    if (!outputUsable) return kDestinationNotOpened;
    if (result != kDone || bytes.size() > static_cast<unsigned long long>(*outputLength)) return kNotEncoded;
    std::memcpy(output, bytes.data(), bytes.size());
    *outputLength = static_cast<long long>(bytes.size());
    return kDone;
}

}  // namespace

// No exception leaves the converters; the one left outside the codec steps is running out of
// memory while reading the source.  The definitions repeat CARDIVEX_API so that any drift from
// the public declarations is a compile error rather than a second, unexported function.
CARDIVEX_API int ConvertImageFormat(const char* srcPath, const char* dstPath) {
    try {
        return ConvertFile(srcPath, dstPath);
    } catch (...) {
        return kNotDecoded;
    }
}

CARDIVEX_API int ConverImageBuffer(const char* input, int inputLength, char* output, long long* outputLength,
                                   int mode) {
    try {
        return ConvertBuffer(input, inputLength, output, outputLength, mode);
    } catch (...) {
        return kNotDecoded;
    }
}
