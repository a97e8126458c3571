// JPEG through libjpeg(-turbo).  Library errors leave through longjmp back to the function that
// set the jump; those functions hold no objects with destructors, and everything they allocate
// (pixels excepted, which belong to the image) comes from the library's own pools, which
// jpeg_destroy_* releases.
#include "foundation/image/codecs/JpegCodec.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "foundation/image/Dib.h"
#include "foundation/image/codecs/CodecMessages.h"
#include "foundation/image/codecs/SampleImage.h"

namespace cardivex::codecs {

namespace {

// The library may use this much memory for one picture (coefficient buffers of progressive
// files above all); beyond it decoding fails instead of growing without bound.
constexpr long kMaxLibraryMemory = 1L << 30;
// A progressive file needs a dozen scans; thousands of tiny scans only burn time.
constexpr int kMaxScans = 500;
constexpr int kQuality = 80;

struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    void (*defaultEmit)(j_common_ptr, int);
};

// The library's texts go to the running load's report, never to the error stream.
void OnOutputMessage(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    ReportCodecMessage("libjpeg", text);
}

[[noreturn]] void OnFatalError(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings are printed as usual, except that running out of data is fatal: a truncated file, or
// a scan cut short by a marker, would otherwise decode "successfully" with its missing part
// painted grey.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER)) {
        OnFatalError(cinfo);
    }
    reinterpret_cast<JpegErrorManager*>(cinfo->err)->defaultEmit(cinfo, level);
}

jpeg_error_mgr* InstallErrorManager(JpegErrorManager& manager) {
    jpeg_std_error(&manager.pub);
    manager.defaultEmit = manager.pub.emit_message;
    manager.pub.error_exit = OnFatalError;
    manager.pub.emit_message = OnMessage;
    manager.pub.output_message = OnOutputMessage;
    return &manager.pub;
}

void LimitScans(j_common_ptr cinfo) {
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        cinfo->err->msg_code = JERR_BAD_SCAN_SCRIPT;
        OnFatalError(cinfo);
    }
}

// Colours (red, green, blue in 0..1) of the 16 corners of the ink cube, indexed by
// cyan x 8 + magenta x 4 + yellow x 2 + black.
constexpr float kInkCorners[16][3] = {
    {1, 1, 1},                {0.1373f, 0.1216f, 0.1255f}, {1, 0.949f, 0},           {0.1098f, 0.102f, 0},
    {0.9255f, 0, 0.549f},     {0.1412f, 0, 0},             {0.9294f, 0.1098f, 0.1412f}, {0.1333f, 0, 0},
    {0, 0.6784f, 0.9373f},    {0, 0.0588f, 0.1412f},       {0, 0.651f, 0.3137f},     {0, 0.0745f, 0},
    {0.1804f, 0.1922f, 0.5725f}, {0, 0, 0.0078f},          {0.2118f, 0.2119f, 0.2235f}, {0, 0, 0},
};

unsigned char InkChannel(float v) {
    if (v <= 0) return 0;
    if (v > 1) return 255;
    return static_cast<unsigned char>(static_cast<int>(v * 255));
}

// Mixes one line of CMYK samples (stored inverted: 255 is no ink) into blue, green, red pixels
// by multilinear interpolation of the corner table.
void CmykLineToBgr(const JSAMPLE* cmyk, unsigned char* bgr, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        float without[4], with[4];
        for (int i = 0; i < 4; ++i) {
            with[i] = 1.0f - cmyk[i] / 255.0f;
            without[i] = 1.0f - with[i];
        }
        float rgb[3] = {0, 0, 0};
        for (int corner = 0; corner < 16; ++corner) {
            const float weight = ((corner & 8) ? with[0] : without[0]) * ((corner & 4) ? with[1] : without[1]) *
                                 ((corner & 2) ? with[2] : without[2]) * ((corner & 1) ? with[3] : without[3]);
            for (int c = 0; c < 3; ++c) rgb[c] += weight * kInkCorners[corner][c];
        }
        bgr[0] = InkChannel(rgb[2]);
        bgr[1] = InkChannel(rgb[1]);
        bgr[2] = InkChannel(rgb[0]);
    }
}

// True when streamBytes can hold the coded blocks of the picture whose header was just read.
// Every 8 x 8 block of every component costs at least one bit (its DC code; a sequential scan
// adds an end-of-block code), so a stream shorter than an eighth of the block count cannot be
// the picture its header claims.  Arithmetic-coded streams, which can go below a bit a block
// on blank content, are held to the same bound.
bool StreamCanHold(const jpeg_decompress_struct& cinfo, uint64_t streamBytes) {
    uint64_t blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        blocks += uint64_t(cinfo.comp_info[c].width_in_blocks) * cinfo.comp_info[c].height_in_blocks;
    }
    return blocks / 8 <= streamBytes;
}

// True when, after the decompressor has taken in a progressive file, every coefficient of every
// component arrived in some scan (later refinement scans may be missing): a file that ends
// before its scans cover the picture holds less than its header implies.
bool ProgressiveScansComplete(const jpeg_decompress_struct& cinfo) {
    if (!cinfo.progressive_mode || !cinfo.coef_bits) return true;
    for (int c = 0; c < cinfo.num_components; ++c) {
        for (int k = 0; k < DCTSIZE2; ++k) {
            if (cinfo.coef_bits[c][k] < 0) return false;
        }
    }
    return true;
}

// Decodes from the file when it is given, else from the bytes.
bool Decompress(CDib* image, FILE* file, ByteView in) {
    const uint64_t streamBytes = file ? RemainingBytes(file) : in.size;
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    jpeg_progress_mgr progress;
    cinfo.err = InstallErrorManager(errors);
    if (setjmp(errors.jump)) {
        // The pixels are not cleared before decoding: a failed decode leaves no image.
        image->Unload();
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
    progress.progress_monitor = LimitScans;
    cinfo.progress = &progress;
    if (file) {
        jpeg_stdio_src(&cinfo, file);
    } else {
        jpeg_mem_src(&cinfo, in.data, static_cast<unsigned long>(in.size));
    }
    jpeg_read_header(&cinfo, TRUE);
    if (!DecodableSize(cinfo.image_width, cinfo.image_height, cinfo.num_components == 1 ? 1 : 3) ||
        !StreamCanHold(cinfo, streamBytes)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (cinfo.out_color_space == JCS_RGB) cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    if (!ProgressiveScansComplete(cinfo)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    const int components = cinfo.output_components;
    const bool cmyk = components == 4 && cinfo.out_color_space == JCS_CMYK;
    if ((components != 1 && components != 3 && !cmyk) ||
        !image->InitForOverwrite(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                                 components == 1 ? 8 : 24, 300)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (cmyk) {
        JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                     cinfo.output_width * 4, 1);
        while (cinfo.output_scanline < cinfo.output_height) {
            const JDIMENSION y = cinfo.output_scanline;
            if (jpeg_read_scanlines(&cinfo, line, 1) == 1) CmykLineToBgr(line[0], image->m_ppRows[y], cinfo.output_width);
        }
    } else {
        while (cinfo.output_scanline < cinfo.output_height) {
            jpeg_read_scanlines(&cinfo, image->m_ppRows + cinfo.output_scanline,
                                cinfo.output_height - cinfo.output_scanline);
        }
    }
    const size_t used = static_cast<size_t>(cinfo.output_width) * (components == 1 ? 1 : 3);
    for (int y = 0; y < image->m_nHeight; ++y) cardivex::codecs::ClearPadding(image->m_ppRows[y], used, image->m_nRowBytes);
    jpeg_finish_decompress(&cinfo);
    image->m_nXDpi = cinfo.X_density;
    image->m_nYDpi = cinfo.Y_density;
    image->m_bResolutionFromFile = (cinfo.X_density != 0 || cinfo.Y_density != 0) ? 1 : 0;
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Where compressed data go: the file when it is given, else a buffer that the library
// allocates and the caller frees.
struct JpegDestination {
    FILE* file = nullptr;
    unsigned char* memory = nullptr;
    unsigned long memorySize = 0;
};

bool Compress(const CDib& image, JpegDestination& destination) {
    if (image.IsEmpty() || (image.m_nBitCount != 8 && image.m_nBitCount != 24)) return false;
    jpeg_compress_struct cinfo;
    JpegErrorManager errors;
    cinfo.err = InstallErrorManager(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    if (destination.file) {
        jpeg_stdio_dest(&cinfo, destination.file);
    } else {
        jpeg_mem_dest(&cinfo, &destination.memory, &destination.memorySize);
    }
    cinfo.image_width = static_cast<JDIMENSION>(image.m_nWidth);
    cinfo.image_height = static_cast<JDIMENSION>(image.m_nHeight);
    cinfo.input_components = image.m_nBitCount == 8 ? 1 : 3;
    cinfo.in_color_space = image.m_nBitCount == 8 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        jpeg_write_scanlines(&cinfo, image.m_ppRows + cinfo.next_scanline, cinfo.image_height - cinfo.next_scanline);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

bool ReadDibJpeg(CDib* image, FILE* file) { return image && file && Decompress(image, file, ByteView{}); }

bool ReadDibJpeg(CDib* image, ByteView in) {
    return image && in.data && in.size > 0 && Decompress(image, nullptr, in);
}

bool WriteDibJpeg(const CDib& image, FILE* file) {
    JpegDestination destination;
    destination.file = file;
    return file && Compress(image, destination);
}

bool WriteDibJpeg(const CDib& image, Bytes& out) {
    JpegDestination destination;
    const bool written = Compress(image, destination);
    if (written) out.assign(destination.memory, destination.memory + destination.memorySize);
    std::free(destination.memory);
    return written;
}

bool DetectJpg(ByteView in) { return in.size >= 2 && in.data[0] == 0xFF && in.data[1] == 0xD8; }

bool DecodeJpg(ByteView in, SampleImage& image) {
    CDib decoded;
    if (!ReadDibJpeg(&decoded, in)) return false;
    const int components = decoded.m_nBitCount == 8 ? 1 : 3;
    if (!image.Allocate(decoded.m_nWidth, decoded.m_nHeight, components, 8)) return false;
    for (int y = 0; y < decoded.m_nHeight; ++y) {
        const unsigned char* src = decoded.m_ppRows[y];
        uint16_t* dst = image.Row(y);
        if (components == 1) {
            for (int x = 0; x < decoded.m_nWidth; ++x) dst[x] = src[x];
        } else {
            for (int x = 0; x < decoded.m_nWidth; ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        }
    }
    return true;
}

bool EncodeJpg(const SampleImage& image, Bytes& out) {
    CDib pixels;
    if (!pixels.Init(image.width, image.height, image.components == 1 ? 8 : 24, 300)) return false;
    for (int y = 0; y < image.height; ++y) image.RowTo8(y, true, pixels.m_ppRows[y]);
    return WriteDibJpeg(pixels, out);
}

}  // namespace cardivex::codecs
