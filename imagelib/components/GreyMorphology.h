// Grey erosion and dilation of an 8-bit buffer (width x height bytes, rows consecutive) with
// the (2n + 1) x (2n + 1) square centred on each pixel.  Coordinates outside the buffer are
// clamped to its nearest row and column, so an element larger than the image is allowed.
// Every pixel of dst is written; src and dst may be the same buffer.  Null buffers or a
// non-positive size leave dst untouched; n of 0 or less copies src.
#pragma once

// dst(y, x) = minimum of src over the square centred on (y, x).
void Erode_Grayscale(const unsigned char* src, unsigned char* dst, int width, int height, int n);

// dst(y, x) = maximum of src over the same square; the dst pointer is only read.
void Dilat_Grayscale(const unsigned char* src, unsigned char*& dst, int width, int height, int n);
