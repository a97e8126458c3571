// BMP for the image container: the reader of BMP files and buffers (also the last step of a
// JPEG 2000 buffer, which arrives here as BMP).
#pragma once

#include "foundation/image/codecs/CodecSupport.h"

class CDib;

namespace cardivex::codecs {

// Lays a BMP held in memory into image as 1-, 8- or 24-bit rows.  The header fields are read at
// their fixed offsets (width 18, height 22, bit count 28, pixels per metre 38 and 42) and the
// rows at the fixed offset of their depth (54 for 24 and 32 bits, 62 for 1 bit, 1078 for 8
// bits, after the palette, which is not read).  Refuses (false) data shorter than the header
// and the rows it implies, non-positive or oversized sides, and bit counts other than 1, 8, 24
// and 32.  checkSignature adds the file reader's test of the first two bytes.
bool ReadDibBmp(CDib* image, ByteView in, bool checkSignature);

}  // namespace cardivex::codecs
