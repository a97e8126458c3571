/*
 * Reads pixels straight out of a caller's NV21 buffer and converts them to grey or colour images.
 * CopyBlock walks a block and takes each pixel from Luma at 8 bits or from Bgr at 24, which looks
 * up the chroma pair and passes it through YuvToRgb. The frame object keeps only a pointer, so the
 * buffer must outlive it, and coordinates are not checked.
 */
#include "frontend/Nv21.h"

#include <algorithm>

namespace frontend {

namespace {
unsigned char Clamp(int value) { return static_cast<unsigned char>(std::min(255, std::max(0, value))); }
}  // namespace

void YuvToRgb(int y, int u, int v, unsigned char& r, unsigned char& g, unsigned char& b) {
    if (y == 0 || y == 255) {
        r = g = b = static_cast<unsigned char>(y);
        return;
    }
    // With y = 100, u = 0 and v = 50, red is 1701000 / 10000 = 170.
    r = Clamp((10000 * y + 14020 * v) / 10000);
    g = Clamp((10000 * y - 3441 * u - 7141 * v) / 10000);
    b = Clamp((10000 * y + 17720 * u) / 10000);
}

size_t Nv21FrameBytes(int width, int height) {
    if (width < 1 || height < 1) return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 3 / 2;
}

Nv21Frame::Nv21Frame(const unsigned char* data, int width, int height)
    : m_data(data), m_width(width), m_height(height), m_bytes(Nv21FrameBytes(width, height)) {}

unsigned char Nv21Frame::Luma(int x, int y) const {
    return m_data[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

void Nv21Frame::Bgr(int x, int y, unsigned char* bgr) const {
    const size_t lumaBytes = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    int v = 0;
    int u = 0;
    // A 1 x 1 frame has one byte and no pair, so u and v stay 0.
    if (m_bytes >= lumaBytes + 2) {
        size_t pair = static_cast<size_t>(m_width) * (static_cast<size_t>(m_height) + static_cast<size_t>(y / 2)) +
                      static_cast<size_t>(x & ~1);
        // In a 3 x 3 frame of 13 bytes, pixel (2, 2) computes 14 and is moved back to 11.
        pair = std::min(pair, m_bytes - 2);
        v = m_data[pair] - 128;
        u = m_data[pair + 1] - 128;
    }
    YuvToRgb(Luma(x, y), u, v, bgr[2], bgr[1], bgr[0]);
}

bool Nv21Frame::CopyBlock(int left, int top, int columns, int rows, int bits, CRawImage& out) const {
    if ((bits != 8 && bits != 24) || !out.Init(columns, rows, bits, 300)) {
        out.Unload();
        return false;
    }
    for (int y = 0; y < rows; ++y) {
        unsigned char* row = out.m_ppRows[y];
        for (int x = 0; x < columns; ++x) {
            if (bits == 8) {
                row[x] = Luma(left + x, top + y);
            } else {
                Bgr(left + x, top + y, row + 3 * x);
            }
        }
    }
    return true;
}

}  // namespace frontend
