#include "foundation/image/codecs/WebpCodec.h"

#include <cstdio>
#include <string>

#include <webp/decode.h>

#include "foundation/image/Dib.h"
#include "foundation/image/codecs/CodecMessages.h"

namespace cardivex::codecs {

namespace {

// libwebp's status in words, for the running load's report.
const char* StatusText(VP8StatusCode status) {
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "decoding failed: out of memory";
    case VP8_STATUS_INVALID_PARAM: return "decoding failed: invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "decoding failed: bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "decoding failed: unsupported feature";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "decoding failed: not enough data";
    default: return "decoding failed";
    }
}

// WebP can code a flat picture in next to no bits, so the size of the data does not bound the
// picture.  A stream that claims more than this many pixels a byte must first decode at a small
// scale (which reads the whole stream but writes only a thumbnail) before the full picture is
// allocated, so that a forged header in a few bytes costs no more than the attempt.
constexpr uint64_t kUnprovenPixelsPerByte = 1024;
constexpr int kTrialSide = 64;

bool DecodesAtSmallScale(ByteView in, int width, int height) {
    WebPDecoderConfig trial;
    if (!WebPInitDecoderConfig(&trial)) return false;
    trial.options.use_scaling = 1;
    trial.options.scaled_width = width < kTrialSide ? width : kTrialSide;
    trial.options.scaled_height = height < kTrialSide ? height : kTrialSide;
    trial.output.colorspace = MODE_BGR;
    const VP8StatusCode status = WebPDecode(in.data, in.size, &trial);
    WebPFreeDecBuffer(&trial.output);
    return status == VP8_STATUS_OK;
}

}  // namespace

bool ReadDibWebp(CDib* image, ByteView in) {
    WebPDecoderConfig config;
    if (!image || !in.data || !WebPInitDecoderConfig(&config)) return false;
    if (WebPGetFeatures(in.data, in.size, &config.input) != VP8_STATUS_OK) return false;
    const int width = config.input.width, height = config.input.height;
    if (!DecodableSize(width, height)) return false;
    if (uint64_t(width) * uint64_t(height) / kUnprovenPixelsPerByte > in.size &&
        !DecodesAtSmallScale(in, width, height)) {
        return false;
    }
    if (!image->Init(width, height, 24, 96)) {
        return false;
    }
    // Decode straight into the image's rows, already in blue, green, red order.
    config.output.colorspace = MODE_BGR;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image->m_pBits;
    config.output.u.RGBA.stride = image->m_nRowBytes;
    config.output.u.RGBA.size = static_cast<size_t>(image->m_nRowBytes) * static_cast<size_t>(image->m_nHeight);
    const VP8StatusCode status = WebPDecode(in.data, in.size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        ReportCodecMessage("libwebp", StatusText(status));
        return false;
    }
    image->m_nXDpi = 96;
    image->m_nYDpi = 96;
    image->m_bResolutionFromFile = 1;
    return true;
}

}  // namespace cardivex::codecs

int read_webp_file(CDib* image, const wchar_t* path) {
    using namespace cardivex::codecs;
    std::string path8;
    Bytes bytes;
    if (!ToUtf8Path(path, path8) || !ReadWholeFile(path8, bytes)) return 0;
    return ReadDibWebp(image, ByteView{bytes.data(), bytes.size()}) ? 1 : 0;
}
