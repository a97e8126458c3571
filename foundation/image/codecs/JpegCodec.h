// JPEG for the image container, through libjpeg(-turbo): the file and buffer readers and the
// writer.  Colour pixels travel in the container's blue, green, red order straight through the
// library (no reordering pass).
#pragma once

#include <cstdio>

#include "foundation/image/codecs/CodecSupport.h"

class CDib;

namespace cardivex::codecs {

// Decodes a JPEG into image: 8-bit rows for grey, 24-bit rows for colour and for CMYK (mixed
// through the ink corner table).  The resolution is the JFIF density as it stands, and
// m_bResolutionFromFile is 1 when either density is non-zero.  False on any library error, a
// truncated stream, an oversized picture or component counts other than 1, 3 and CMYK; libjpeg's
// messages go to the running load's report (CodecMessages.h).  The file is not closed.
bool ReadDibJpeg(CDib* image, FILE* file);
bool ReadDibJpeg(CDib* image, ByteView in);

// Encodes an 8-bit (one grey component) or 24-bit (colour) image at quality 80 with the
// library's defaults; false for other depths and on any library or write error.  The file is
// not closed.
bool WriteDibJpeg(const CDib& image, FILE* file);
bool WriteDibJpeg(const CDib& image, Bytes& out);

}  // namespace cardivex::codecs
