// Helpers over the rows of a 1-bit image shared by the component and morphology code:
// single-pixel tests, painting a span of columns, and reading a row as 64-bit words whose most
// significant bit is the leftmost pixel (so that word order and bit order follow the columns).
#pragma once

#include <cstdint>
#include <cstring>

#include "imagelib/components/BitTable.h"

namespace binrow {

inline bool IsBlack(const unsigned char* row, int x) { return (row[x >> 3] & Bit[x & 7]) != 0; }

// Paints columns from .. to - 1 of a row black or white; the caller has clamped the span.
inline void PaintSpan(unsigned char* row, int from, int to, bool black) {
    if (from >= to) return;
    const int firstByte = from >> 3;
    const int lastByte = (to - 1) >> 3;
    const unsigned char head = static_cast<unsigned char>(0xFFu >> (from & 7));
    const unsigned char tail = static_cast<unsigned char>(0xFFu << (7 - ((to - 1) & 7)));
    auto paint = [&](int index, unsigned char mask) {
        row[index] = black ? static_cast<unsigned char>(row[index] | mask)
                           : static_cast<unsigned char>(row[index] & ~mask);
    };
    if (firstByte == lastByte) {
        paint(firstByte, static_cast<unsigned char>(head & tail));
        return;
    }
    paint(firstByte, head);
    if (lastByte - firstByte > 1) std::memset(row + firstByte + 1, black ? 0xFF : 0x00, lastByte - firstByte - 1);
    paint(lastByte, tail);
}

// Mask of the bits at positions from .. 63 of a word (position 0 is the most significant bit).
inline uint64_t FromBit(int from) { return from <= 0 ? ~0ull : (from >= 64 ? 0ull : ~0ull >> from); }

// Word `index` of a row: bytes 8 * index .. 8 * index + 7; bytes at or beyond byteCount
// are not read and count as zero.
inline uint64_t LoadWord(const unsigned char* row, int index, int byteCount) {
    const int first = index * 8;
    const int available = byteCount - first;
    uint64_t word;
    if (available >= 8) {
        std::memcpy(&word, row + first, 8);
        return __builtin_bswap64(word);
    }
    if (available <= 0) return 0;
    unsigned char bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(bytes, row + first, static_cast<size_t>(available));
    std::memcpy(&word, bytes, 8);
    return __builtin_bswap64(word);
}

// Writes the bytes of a word back to the row, byteCount limiting the bytes written.
inline void StoreWord(unsigned char* row, int index, int byteCount, uint64_t word) {
    const int first = index * 8;
    const int available = byteCount - first;
    if (available <= 0) return;
    word = __builtin_bswap64(word);
    std::memcpy(row + first, &word, available >= 8 ? 8 : static_cast<size_t>(available));
}

}  // namespace binrow
