// Window sums for the local binarisers, at a cost per pixel independent of the window size.
//
// A window's sum is built in two steps: per column, a running sum over the rows of the window
// (a row is added when it enters and subtracted when it leaves, as the window slides down), and
// per row, the prefix sums of those column sums, so that the sum over columns [x0, x1] is
// prefix[x1 + 1] - prefix[x0].  Memory grows with the image width only.
//
//   AddRow / SubtractRow   column sums += / -= value(pixel) for one image row
//   PrefixSums             prefix sums of a row of column sums
//   MirroredPrefixSums     the same over the row extended by pad columns each side, mirrored
//                          with the edge column repeated (column -1 reads 0, width reads width - 1)
//   Mirror                 that mirroring of one coordinate
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace runningsums {

// Coordinate i of an axis of n entries, mirrored with the edge repeated; valid for -n <= i < 2n.
inline int Mirror(int i, int n) { return i < 0 ? -i - 1 : (i >= n ? 2 * n - 1 - i : i); }

inline uint32_t Identity(unsigned char v) { return v; }
inline uint32_t Square(unsigned char v) { return uint32_t(v) * v; }

template <typename Sum, typename Value>
inline void AddRow(Sum* columns, const unsigned char* row, int width, Value value) {
    for (int x = 0; x < width; ++x) columns[x] += value(row[x]);
}

template <typename Sum, typename Value>
inline void SubtractRow(Sum* columns, const unsigned char* row, int width, Value value) {
    for (int x = 0; x < width; ++x) columns[x] -= value(row[x]);
}

// prefix[0] = 0, prefix[x + 1] = columns[0] + ... + columns[x]; prefix holds width + 1 entries.
template <typename Sum, typename Prefix>
inline void PrefixSums(const Sum* columns, int width, Prefix* prefix) {
    Prefix running = 0;
    prefix[0] = 0;
    for (int x = 0; x < width; ++x) {
        running += columns[x];
        prefix[x + 1] = running;
    }
}

// Prefix sums over the padded row: entry j + 1 sums the columns Mirror(-pad) .. Mirror(j - pad),
// so the sum over image columns [x0, x1] (each in -pad .. width + pad - 1) is
// prefix[x1 + pad + 1] - prefix[x0 + pad].  prefix holds width + 2 * pad + 1 entries.
template <typename Sum, typename Prefix>
inline void MirroredPrefixSums(const Sum* columns, int width, int pad, Prefix* prefix) {
    Prefix running = 0;
    prefix[0] = 0;
    Prefix* out = prefix + 1;
    for (int j = -pad; j < 0; ++j) *out++ = running += columns[Mirror(j, width)];
    for (int x = 0; x < width; ++x) *out++ = running += columns[x];
    for (int j = width; j < width + pad; ++j) *out++ = running += columns[Mirror(j, width)];
}

}  // namespace runningsums
