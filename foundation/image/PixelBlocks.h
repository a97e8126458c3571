// The image container's frame-sized pixel blocks that were freed and are kept for the next image
// of their size (see Dib.cpp).
#pragma once

namespace foundation {

// Frees every kept block (the library's release calls it); images alive are not touched.
void ReleaseKeptPixelBlocks();

}  // namespace foundation
