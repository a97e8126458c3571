// The image container's frame-sized pixel blocks that were freed and are kept for the next image
// of their size (see Dib.cpp).
#pragma once

#include <cstddef>

namespace foundation {

// Frees every kept block (the library's release calls it); images alive are not touched.
void ReleaseKeptPixelBlocks();

// The bytes of the pixel blocks images hold now, and of the freed blocks kept: what a release
// leaves of the pictures it let go.
size_t PixelBytesInUse();
size_t KeptPixelBytes();

}  // namespace foundation
