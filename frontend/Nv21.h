// NV21 camera frames: a width x height plane of Y bytes followed by interleaved V, U pairs, one
// pair for each 2 x 2 block of pixels.  The pair of pixel (x, y) stands at byte
// width x (height + y / 2) + (x rounded down to even); its first byte is V, its second U.
//
// Sample conversion, in integers with division truncating toward zero (v = V - 128, u = U - 128):
//   Y = 0 gives black and Y = 255 white, without computing;
//   R = (10000 Y + 14020 v) / 10000
//   G = (10000 Y - 3441 u - 7141 v) / 10000
//   B = (10000 Y + 17720 u) / 10000
// each clamped to 0 .. 255.
//
// A frame is width x height x 3 / 2 bytes (rounded down).  For odd sizes the last pair's place
// by the rule above can lie past that end; the reader then takes the last whole pair inside the
// frame, and a frame too small to hold any pair reads as neutral chroma.
#pragma once

#include <cstddef>

#include "foundation/image/RawImage.h"

namespace frontend {

// R, G, B of one sample from the luma byte and the centred chroma values u and v.
void YuvToRgb(int y, int u, int v, unsigned char& r, unsigned char& g, unsigned char& b);

// Bytes of an NV21 frame of that size; 0 when either side is below 1.
size_t Nv21FrameBytes(int width, int height);

// Reads the samples of a whole frame; every read stays inside Nv21FrameBytes(width, height).
class Nv21Frame {
public:
    Nv21Frame(const unsigned char* data, int width, int height);

    unsigned char Luma(int x, int y) const;
    // Writes pixel (x, y) as blue, green, red.
    void Bgr(int x, int y, unsigned char* bgr) const;

    // Makes out (300 dpi) from the columns x rows pixels whose top-left corner is (left, top):
    // at 8 bits the luma samples, at 24 bits the converted colours.  The block must lie inside the
    // frame.  False (out empty) for another depth or an image that cannot be made.
    bool CopyBlock(int left, int top, int columns, int rows, int bits, CRawImage& out) const;

private:
    const unsigned char* m_data;
    int m_width;
    int m_height;
    size_t m_bytes;
};

}  // namespace frontend
