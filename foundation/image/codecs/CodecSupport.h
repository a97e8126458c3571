// Shared pieces of the image codecs: byte views and buffers, little- and big-endian field
// readers, whole-file reading, UTF-8 paths, and the size limit every decoder applies before it
// allocates pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace cardivex::codecs {

using Bytes = std::vector<unsigned char>;

// A read-only run of encoded bytes.
struct ByteView {
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// Zeroes the padding of a decoded row: the bytes from used up to rowBytes (decoders write the
// pixels of rows allocated uncleared, then their padding).
inline void ClearPadding(unsigned char* row, size_t used, int rowBytes) {
    for (size_t i = used; i < static_cast<size_t>(rowBytes); ++i) row[i] = 0;
}

// Largest picture, in pixels, that a decoder accepts: 64 Mi pixels, more than a 600 dpi scan of
// an A4 page (35 M) or a 48 M camera photograph, and a bound on the cost of a small file that
// codes a huge flat picture in a few bytes.
#ifndef CARDIVEX_MAX_DECODE_PIXELS
#define CARDIVEX_MAX_DECODE_PIXELS (uint64_t(1) << 26)
#endif
constexpr uint64_t kMaxDecodePixels = CARDIVEX_MAX_DECODE_PIXELS;
// Largest buffer of decoded pixels or samples (1 GiB, the image container's own limit).
constexpr uint64_t kMaxDecodeBytes = uint64_t(1) << 30;
// Largest side a decoder accepts; keeps every row-bytes product far inside an int.
constexpr int64_t kMaxDecodeSide = int64_t(1) << 20;

// True when a width x height picture of bytesPerPixel bytes a pixel may be decoded: both
// sides positive and within the side limit, the pixels within the pixel limit and their bytes
// within the byte limit.  These limits only bound the cost of a genuine picture; each decoder
// also refuses, before it allocates, a size that its input is too short to hold.
inline bool DecodableSize(int64_t width, int64_t height, uint64_t bytesPerPixel = 3) {
    if (width <= 0 || height <= 0 || width > kMaxDecodeSide || height > kMaxDecodeSide) return false;
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    return pixels <= kMaxDecodePixels && pixels <= kMaxDecodeBytes / (bytesPerPixel ? bytesPerPixel : 1);
}

// Deflate (PNG) packs at most about 1032 bytes into one; a stream that would have to do better
// than this ratio to hold a picture is refused before any pixel is allocated.
constexpr uint64_t kMaxDeflateRatio = 1032;

inline uint32_t ReadLE16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t ReadLE32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint32_t ReadBE32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline void PutLE16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
inline void PutLE32(Bytes& out, uint32_t v) {
    PutLE16(out, v & 0xFFFF);
    PutLE16(out, v >> 16);
}
inline void PutBE32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// Reads the text headers of the netpbm-like formats: decimal numbers between white space,
// optionally with "#" comments running to the end of the line.
class HeaderReader {
public:
    HeaderReader(ByteView in, bool comments) : m_in(in), m_comments(comments) {}
    // Skips white space (and comments); true when data remain.
    bool SkipSpace() {
        while (m_pos < m_in.size) {
            const unsigned char c = m_in.data[m_pos];
            if (c == '#' && m_comments) {
                while (m_pos < m_in.size && m_in.data[m_pos] != '\n' && m_in.data[m_pos] != '\r') ++m_pos;
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                ++m_pos;
            } else {
                return true;
            }
        }
        return false;
    }
    // Reads a decimal number of at most max after optional white space.
    bool Number(uint32_t& value, uint32_t max) {
        if (!SkipSpace() || !IsDigit(m_in.data[m_pos])) return false;
        uint64_t v = 0;
        while (m_pos < m_in.size && IsDigit(m_in.data[m_pos])) {
            v = v * 10 + (m_in.data[m_pos++] - '0');
            if (v > max) return false;
        }
        value = static_cast<uint32_t>(v);
        return true;
    }
    // Reads one decimal digit after optional white space (plain bitmaps may run bits together).
    bool Digit(uint32_t& value) {
        if (!SkipSpace() || !IsDigit(m_in.data[m_pos])) return false;
        value = m_in.data[m_pos++] - '0';
        return true;
    }
    // Takes the next byte when it equals c.
    bool Take(unsigned char c) {
        if (m_pos >= m_in.size || m_in.data[m_pos] != c) return false;
        ++m_pos;
        return true;
    }
    // Takes exactly one white-space byte (the separator before binary data).
    bool TakeOneSpace() {
        if (m_pos >= m_in.size) return false;
        const unsigned char c = m_in.data[m_pos];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
        ++m_pos;
        return true;
    }
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_in.size - m_pos; }
    const unsigned char* Here() const { return m_in.data + m_pos; }

private:
    static bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
    ByteView m_in;
    bool m_comments;
    size_t m_pos = 0;
};

// A C file that closes itself.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;
// Opens a file; for reading ("r" modes) only a regular file opens: a FIFO or a device named like
// a picture would block the load or never end.
FilePtr OpenFile(const char* path, const char* mode);

// Bytes from the current position of an open file to its end (the position is kept); 0 when
// the file cannot be measured.
uint64_t RemainingBytes(FILE* file);

// Reads an open file from its current position to its end.  False on a read error or when the
// file is larger than any image the system reads (1 GiB).
bool ReadWholeFile(FILE* file, Bytes& out);
// Opens path ("rb") and reads it whole; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, Bytes& out);

// Converts a wide path to UTF-8 as the C library wants it.  Paths of 260 UTF-8 bytes or more
// are refused (false) rather than cut, so that a truncated name never opens another file.
bool ToUtf8Path(const wchar_t* path, std::string& out);

// Resolution in dots per inch from pixels per metre, rounded to nearest.
int DpiFromPixelsPerMetre(double pixelsPerMetre);

}  // namespace cardivex::codecs
