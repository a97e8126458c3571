// CRawImage: the image type every subsystem passes around.  It adds no data to CDib; it offers
// pixel access, pasting, and one operation per processor of the image-processing library.
#pragma once

#include "foundation/image/Dib.h"

class CRawImage : public CDib {
public:
    CRawImage() = default;
    explicit CRawImage(const wchar_t* path) : CDib(path) {}
    CRawImage(const CRawImage& other) = default;
    CRawImage& operator=(const CRawImage& other) = default;
    ~CRawImage() override = default;

    // Reads a 1-bit pixel, coordinates clamped into the image: 1 read, 0 not 1-bit or no row.
    int GetBincolor(int x, int y, bool* black) const;
    // The same, reading the bit from another row table of this image's geometry.
    int GetBincolor(unsigned char** rows, int x, int y, bool* black) const;
    // Writes a 1-bit pixel (row first); 0 when the image is not 1-bit.  No clamping.
    int Setpointcolor(int row, int column, bool black);
    // Writes an 8- or 24-bit pixel from a colour with red in bits 0-7, green 8-15, blue 16-23.
    int Setpointcolor(int row, int column, unsigned long colour);

    // Pastes source centred on centre, clipped to this image: 1 pasted, 0 unsupported depths.
    int PastImage(const CRawImage& source, tagPOINT centre);
    // 1-bit paste: every clipped pixel takes its source pixel.  0 when this image is not 1-bit.
    int BinPastImage(const CRawImage& source, tagPOINT centre);
};
