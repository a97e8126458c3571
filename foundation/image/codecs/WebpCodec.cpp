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

}  // namespace

bool ReadDibWebp(CDib* image, ByteView in) {
    WebPDecoderConfig config;
    if (!image || !in.data || !WebPInitDecoderConfig(&config)) return false;
    if (WebPGetFeatures(in.data, in.size, &config.input) != VP8_STATUS_OK) return false;
    if (!DecodableSize(config.input.width, config.input.height) ||
        !image->Init(config.input.width, config.input.height, 24, 96)) {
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
