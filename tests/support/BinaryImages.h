// Fixture makers for 1-bit images: pictures drawn as text, random images with garbage in the
// row padding (which no operation may read or change), and a reader of the padding bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/image/RawImage.h"

namespace testsupport {

// One string per row, '#' black and anything else white; every row as wide as the first.
CRawImage BinaryFromRows(const std::vector<std::string>& rows);

// The image as such strings (the inverse of BinaryFromRows).
std::vector<std::string> RowsOf(const CDib& image);

// A random 1-bit image, each pixel black with the given probability; the padding bits past the
// last pixel of every row are set at random too.
CRawImage RandomBinary(int width, int height, double density, uint32_t seed);

// The bytes of every row past the last pixel (the unused low bits of the last pixel byte and
// the alignment bytes), to check that an operation leaves them alone.
std::vector<unsigned char> PaddingOf(const CDib& image);

}  // namespace testsupport
