// WebP for the image container, through libwebp.
#pragma once

#include "foundation/image/codecs/CodecSupport.h"

class CDib;

// Reads a WebP file (wide path) into a 24-bit image at 96 x 96 dpi with m_bResolutionFromFile
// set.  1 loaded, 0 failed (libwebp's status goes to the running load's report).
int read_webp_file(CDib* image, const wchar_t* path);

namespace cardivex::codecs {
// Decodes WebP bytes as read_webp_file does; true on success.
bool ReadDibWebp(CDib* image, ByteView in);
}  // namespace cardivex::codecs
