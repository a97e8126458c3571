// JPEG 2000 code streams (jpc) and JP2 files (jp2) for the format converters, through OpenJPEG.
// Decoding keeps one component as grey (a second, alpha, is dropped) or three as red, green,
// blue (a fourth is dropped); signed samples are shifted to unsigned.  Sub-sampled components
// and the YCC and CMYK colour spaces are not read.  Encoding is lossless with one quality layer.
#include <algorithm>
#include <cstring>
#include <memory>

#include <openjpeg.h>

#include "foundation/image/codecs/SampleImage.h"

namespace cardivex::codecs {

namespace {

constexpr uint32_t kMaxComponents = 4;
constexpr OPJ_SIZE_T kStreamChunk = 1 << 16;

// These deleters let every early return in Decode and Encode release the library's objects;
// unique_ptr does not call them for null.
struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using CodecPtr = std::unique_ptr<opj_codec_t, CodecDeleter>;
using StreamPtr = std::unique_ptr<opj_stream_t, StreamDeleter>;
using ImagePtr = std::unique_ptr<opj_image_t, ImageDeleter>;

// A seekable window on bytes being read, or a growing buffer being written.
struct MemoryStream {
    // One of input and output is set, and a non-null output selects writing. When reading, size
    // bounds the input; when writing, the size of the output buffer counts instead.
    const unsigned char* input = nullptr;
    Bytes* output = nullptr;
    size_t size = 0;
    size_t position = 0;
};

// OpenJPEG takes a result of -1 as the end of the data. A request that runs past the end is cut to
// the bytes that remain.
OPJ_SIZE_T ReadMemory(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    if (s->position >= s->size) return static_cast<OPJ_SIZE_T>(-1);
    const size_t n = std::min<size_t>(count, s->size - s->position);
    std::memcpy(buffer, s->input + s->position, n);
    s->position += n;
    return n;
}

OPJ_SIZE_T WriteMemory(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    // The buffer grows only when the write passes its end. After a seek back, bytes already
    // written are overwritten in place, which lets the library fill in lengths it learns later.
    if (s->position + count > s->output->size()) s->output->resize(s->position + count);
    std::memcpy(s->output->data() + s->position, buffer, count);
    s->position += count;
    return count;
}

size_t StreamSize(const MemoryStream* s) { return s->output ? s->output->size() : s->size; }

OPJ_OFF_T SkipMemory(OPJ_OFF_T count, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    const OPJ_OFF_T target = static_cast<OPJ_OFF_T>(s->position) + count;
    // A reader may move to the very end but not beyond it. A writer may move past the end, and the
    // gap is filled with zeros below.
    if (target < 0 || (!s->output && static_cast<size_t>(target) > s->size)) return -1;
    s->position = static_cast<size_t>(target);
    if (s->output && s->position > s->output->size()) s->output->resize(s->position);
    return count;
}

// The target is absolute, while SkipMemory moves relative to the current position; both keep the
// same limits.
OPJ_BOOL SeekMemory(OPJ_OFF_T target, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    if (target < 0 || (!s->output && static_cast<size_t>(target) > StreamSize(s))) return OPJ_FALSE;
    s->position = static_cast<size_t>(target);
    if (s->output && s->position > s->output->size()) s->output->resize(s->position);
    return OPJ_TRUE;
}

// The stream keeps a pointer to memory, so the caller must keep that object alive for longer than
// the stream.
StreamPtr OpenStream(MemoryStream& memory) {
    const bool reading = memory.output == nullptr;
    StreamPtr stream(opj_stream_create(kStreamChunk, reading ? OPJ_TRUE : OPJ_FALSE));
    if (!stream) return stream;
    if (reading) {
        opj_stream_set_read_function(stream.get(), ReadMemory);
        // The library works out from this length how many bytes are left to read.
        opj_stream_set_user_data_length(stream.get(), memory.size);
    } else {
        opj_stream_set_write_function(stream.get(), WriteMemory);
    }
    opj_stream_set_skip_function(stream.get(), SkipMemory);
    opj_stream_set_seek_function(stream.get(), SeekMemory);
    // No free function is passed, because memory belongs to the caller.
    opj_stream_set_user_data(stream.get(), &memory, nullptr);
    return stream;
}

// Lays the decoded components into the picture; false for layouts it cannot hold.
bool ToSampleImage(const opj_image_t& decoded, SampleImage& image) {
    if (decoded.color_space == OPJ_CLRSPC_SYCC || decoded.color_space == OPJ_CLRSPC_EYCC ||
        decoded.color_space == OPJ_CLRSPC_CMYK) {
        return false;
    }
    // Two components give 1 and four give 3, which is how the extra one is dropped.
    const int components = decoded.numcomps >= 3 ? 3 : 1;
    const opj_image_comp_t& first = decoded.comps[0];
    for (int c = 0; c < components; ++c) {
        const opj_image_comp_t& comp = decoded.comps[c];
        // All kept components must match the first, because the copy below uses its size,
        // precision and sign for each of them.
        if (!comp.data || comp.w != first.w || comp.h != first.h || comp.prec != first.prec ||
            comp.sgnd != first.sgnd || comp.dx != 1 || comp.dy != 1) {
            return false;
        }
    }
    // Samples are held in 16 bits, so a higher precision would not fit.
    if (first.prec < 1 || first.prec > 16 ||
        !image.Allocate(static_cast<int>(first.w), static_cast<int>(first.h), components, static_cast<int>(first.prec))) {
        return false;
    }
    const int32_t maxValue = static_cast<int32_t>(image.MaxValue());
    // For signed 8-bit samples the offset is 128, which moves -128..127 to 0..255.
    const int32_t offset = first.sgnd ? int32_t(1) << (first.prec - 1) : 0;
    const size_t pixels = static_cast<size_t>(first.w) * first.h;
    for (int c = 0; c < components; ++c) {
        const OPJ_INT32* src = decoded.comps[c].data;
        for (size_t i = 0; i < pixels; ++i) {
            const int64_t v = int64_t(src[i]) + offset;
            // Planes become interleaved samples: with three components, green (c = 1) of pixel 2
            // lands at 2 * 3 + 1 = 7. The clamp holds values that decoding pushed outside the
            // range.
            image.samples[i * components + c] = static_cast<uint16_t>(std::clamp<int64_t>(v, 0, maxValue));
        }
    }
    return true;
}

// Reads the size marker of a code stream and refuses pictures that OpenJPEG should not even
// start on: oversized, with more than four components, or cut into a great many tiles (the
// library sets up every tile while reading the header, so a forged tile size alone could cost
// gigabytes).
bool SizeWithinLimits(ByteView stream) {
    // Two 2-byte markers, a length and a capability field fill 8 bytes, eight 4-byte sizes reach
    // 40, and the component count ends at 42.
    constexpr size_t kSizeFieldsEnd = 42;
    if (stream.size < kSizeFieldsEnd || stream.data[0] != 0xFF || stream.data[1] != 0x4F || stream.data[2] != 0xFF ||
        stream.data[3] != 0x51) {
        return false;
    }
    const unsigned char* p = stream.data;
    // These are edges on a reference grid, not a width and height; the picture covers left to
    // right and top to bottom.
    const uint64_t right = ReadBE32(p + 8), bottom = ReadBE32(p + 12);
    const uint64_t left = ReadBE32(p + 16), top = ReadBE32(p + 20);
    const uint64_t tileWidth = ReadBE32(p + 24), tileHeight = ReadBE32(p + 28);
    const uint64_t tileLeft = ReadBE32(p + 32), tileTop = ReadBE32(p + 36);
    const uint64_t components = uint64_t(p[40]) << 8 | p[41];
    // Requiring the tile origin at or before the picture's keeps the subtractions in the tile
    // count from wrapping, and non-zero tile sides keep its divisions valid.
    if (right <= left || bottom <= top || tileWidth == 0 || tileHeight == 0 || tileLeft > left || tileTop > top ||
        components == 0 || components > kMaxComponents) {
        return false;
    }
    const uint64_t width = right - left, height = bottom - top;
    // DecodableSize runs first and bounds both sides, so the product with the component count
    // cannot overflow.
    if (!DecodableSize(static_cast<int64_t>(width), static_cast<int64_t>(height)) ||
        width * height * components > kMaxDecodePixels) {
        return false;
    }
    // Tiles are counted from the tile origin and rounded up: 1000 columns in tiles of 256 need
    // (1000 + 255) / 256 = 4. Each factor is below 2^32, so the product fits in 64 bits.
    const uint64_t tiles = ((right - tileLeft + tileWidth - 1) / tileWidth) * ((bottom - tileTop + tileHeight - 1) / tileHeight);
    // Small pictures may have up to 64 tiles, larger ones one per 1024 pixels: 1024 x 1024 allows
    // 1024 tiles.
    return tiles <= std::max<uint64_t>(64, width * height / 1024);
}

// The code stream of a JP2 file: the contents of its top-level "jp2c" box.
bool FindCodestream(ByteView file, ByteView& stream) {
    size_t at = 0;
    // The position never passes file.size, because each length is checked against the rest before
    // it is added; the subtraction therefore cannot wrap.
    while (file.size - at >= 8) {
        uint64_t length = ReadBE32(file.data + at);
        size_t header = 8;
        // A length of 1 means that the real length follows the box type as a 64-bit number, which
        // makes the box header 16 bytes long.
        if (length == 1) {
            if (file.size - at < 16) return false;
            length = uint64_t(ReadBE32(file.data + at + 8)) << 32 | ReadBE32(file.data + at + 12);
            header = 16;
        } else if (length == 0) {
            length = file.size - at;  // the last box runs to the end
        }
        // A box length includes its own header. Refusing shorter values also makes each step move
        // forward by at least 8 bytes, so the loop ends.
        if (length < header || length > file.size - at) return false;
        if (std::memcmp(file.data + at + 4, "jp2c", 4) == 0) {
            stream = ByteView{file.data + at + header, static_cast<size_t>(length) - header};
            return true;
        }
        at += static_cast<size_t>(length);
    }
    return false;
}

// Checks the size twice: on the raw bytes before OpenJPEG sees them, then on the header the
// library has read, before any pixels are decoded.
bool Decode(ByteView in, OPJ_CODEC_FORMAT format, SampleImage& image) {
    if (!in.data || in.size == 0) return false;
    ByteView codestream = in;
    // A bare code stream is checked as it is; for JP2 the box is located only for this check, and
    // the library is still given the whole file.
    if ((format == OPJ_CODEC_JP2 && !FindCodestream(in, codestream)) || !SizeWithinLimits(codestream)) return false;
    CodecPtr codec(opj_create_decompress(format));
    if (!codec) return false;
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    // Strict mode makes a truncated stream fail instead of giving a partly decoded picture.
    if (!opj_setup_decoder(codec.get(), &parameters) || !opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE)) {
        return false;
    }
    // Declared before the stream so that it is destroyed after it.
    MemoryStream memory;
    memory.input = in.data;
    memory.size = in.size;
    StreamPtr stream = OpenStream(memory);
    opj_image_t* header = nullptr;
    const bool readHeader = stream && opj_read_header(stream.get(), codec.get(), &header);
    // Takes ownership before the result is tested, so an image handed out by a failed read is
    // released too.
    ImagePtr decoded(header);
    if (!readHeader || !decoded || decoded->numcomps == 0 || decoded->numcomps > kMaxComponents) return false;
    // Refuse oversized pictures before the decoder allocates their tiles.
    const int64_t width = int64_t(decoded->x1) - decoded->x0;
    const int64_t height = int64_t(decoded->y1) - decoded->y0;
    // The library's 32-bit planes and the picture's samples are held at once.
    const uint64_t bytesPerPixel = uint64_t(decoded->numcomps) * (sizeof(OPJ_INT32) + sizeof(uint16_t));
    // The pixel limit is applied to the sample count as well, so three components allow at most
    // 67108864 / 3, about 22.3 million pixels. The picture is also asked whether it takes the size
    // before the costly decode.
    if (!DecodableSize(width, height, bytesPerPixel) ||
        uint64_t(width) * uint64_t(height) * decoded->numcomps > kMaxDecodePixels || !image.Takes(width, height)) {
        return false;
    }
    if (!opj_decode(codec.get(), stream.get(), decoded.get()) || !opj_end_decompress(codec.get(), stream.get())) {
        return false;
    }
    return ToSampleImage(*decoded, image);
}

// Splits the interleaved samples into the library's planes, then compresses them into out. A
// failure after out is cleared can leave part of a stream in it, so its contents count only when
// the result is true.
bool Encode(const SampleImage& image, OPJ_CODEC_FORMAT format, Bytes& out) {
    if (image.components != 1 && image.components != 3) return false;
    opj_image_cmptparm_t parameters[3];
    // Fields not set below must be zero, not leftover stack contents.
    std::memset(parameters, 0, sizeof(parameters));
    for (int c = 0; c < image.components; ++c) {
        parameters[c].dx = parameters[c].dy = 1;
        parameters[c].w = static_cast<OPJ_UINT32>(image.width);
        parameters[c].h = static_cast<OPJ_UINT32>(image.height);
        parameters[c].prec = static_cast<OPJ_UINT32>(image.precision);
        parameters[c].sgnd = 0;
    }
    ImagePtr source(opj_image_create(static_cast<OPJ_UINT32>(image.components), parameters,
                                     image.components == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY));
    if (!source) return false;
    source->x0 = source->y0 = 0;
    // The right and lower edges are exclusive; with the origin at 0 they equal the width and
    // height.
    source->x1 = static_cast<OPJ_UINT32>(image.width);
    source->y1 = static_cast<OPJ_UINT32>(image.height);
    const size_t pixels = static_cast<size_t>(image.width) * image.height;
    for (int c = 0; c < image.components; ++c) {
        OPJ_INT32* dst = source->comps[c].data;
        // The reverse of the interleaving in ToSampleImage.
        for (size_t i = 0; i < pixels; ++i) dst[i] = image.samples[i * image.components + c];
    }

    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    settings.tcp_rates[0] = 0;  // lossless
    // Makes the encoder allocate its layers by the rates given above.
    settings.cp_disto_alloc = 1;
    // The colour transform works on three components, so grey is written without it.
    settings.tcp_mct = image.components == 3 ? 1 : 0;
    // Every resolution level needs at least one pixel of the smaller side.
    const int smaller = std::min(image.width, image.height);
    while (settings.numresolution > 1 && (smaller >> (settings.numresolution - 1)) == 0) --settings.numresolution;

    CodecPtr codec(opj_create_compress(format));
    if (!codec || !opj_setup_encoder(codec.get(), &settings, source.get())) return false;
    out.clear();
    MemoryStream memory;
    memory.output = &out;
    StreamPtr stream = OpenStream(memory);
    // The order is fixed: start writes the headers, encode the data, and end completes the file.
    // The first failure skips the rest.
    return stream && opj_start_compress(codec.get(), source.get(), stream.get()) &&
           opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get());
}

const unsigned char kJp2Signature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
// The same four bytes that SizeWithinLimits requires at the start of a code stream.
const unsigned char kJpcSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};

}  // namespace

bool DetectJp2(ByteView in) {
    // The length is tested first so that memcmp never reads past a short input.
    return in.size >= sizeof(kJp2Signature) && std::memcmp(in.data, kJp2Signature, sizeof(kJp2Signature)) == 0;
}
bool DecodeJp2(ByteView in, SampleImage& image) { return Decode(in, OPJ_CODEC_JP2, image); }
bool EncodeJp2(const SampleImage& image, Bytes& out) { return Encode(image, OPJ_CODEC_JP2, out); }

bool DetectJpc(ByteView in) {
    return in.size >= sizeof(kJpcSignature) && std::memcmp(in.data, kJpcSignature, sizeof(kJpcSignature)) == 0;
}
// J2K is the library's name for a bare code stream without the JP2 boxes.
bool DecodeJpc(ByteView in, SampleImage& image) { return Decode(in, OPJ_CODEC_J2K, image); }
bool EncodeJpc(const SampleImage& image, Bytes& out) { return Encode(image, OPJ_CODEC_J2K, out); }

}  // namespace cardivex::codecs
