// The exported image-format converters, declared for C callers in the public header
// (include/cardivex/image_format.h, which states the formats and result codes).  JPEG 2000
// (jp2, jpc) is decoded and encoded through OpenJPEG, jpg through libjpeg, the others by the
// system's own codecs.  The code -1 (the codecs did not start) is never returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cardivex/image_format.h"

namespace cardivex::codecs {
// The conversion of ConverImageBuffer into a buffer that grows as needed: the same results,
// without the output buffer's (-5, and -7 for a result too large).  A picture of more than
// maxPixels pixels is refused before it is decoded, with -7 (it would not be encoded for the
// caller): a caller whose output holds at most so many bytes passes that number, as every
// encoded picture takes at least a byte a pixel.
int ConvertImageBytes(const unsigned char* input, size_t length, int mode, std::vector<unsigned char>& out,
                      uint64_t maxPixels = UINT64_MAX);
}  // namespace cardivex::codecs
