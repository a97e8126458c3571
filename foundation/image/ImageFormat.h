// The exported image-format converters.  Formats are named by three letters: "mif", "pnm",
// "bmp", "ras", "jp2", "jpc", "jpg", "pgx" (file converter: the last three characters of each
// path, exactly these spellings).  JPEG 2000 (jp2, jpc) is decoded and encoded through OpenJPEG,
// jpg through libjpeg, the others by the system's own codecs; "mif" is a known name whose
// pictures are neither read nor written.  The converters keep no state between calls, and
// need no start-up: the code -1 (the codecs did not start) is never returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Export.h"

// Converts the file at srcPath into the file at dstPath (UTF-8 paths).  0 done; -2 source not
// opened; -3 source extension unknown; -4 source not decoded; -5 destination not created;
// -6 destination extension unknown (checked before the destination is created, so that an
// existing file of that name is left alone); -7 not encoded.
CARDIVEX_API int ConvertImageFormat(const char* srcPath, const char* dstPath);

// Converts inputLength bytes of input into output, whose capacity *outputLength gives; on
// success *outputLength receives the bytes written.  Mode 1 decodes a JPEG 2000 code stream (or,
// failing that, a JP2 file) and encodes BMP; any other mode detects the input format (failing
// that, JP2) but names no output format, so its encoding fails.  0 done; -2 no input; -4 input
// not decoded; -5 no output buffer; -7 not encoded (also when the result does not fit the
// capacity).
CARDIVEX_API int ConverImageBuffer(const char* input, int inputLength, char* output, long long* outputLength,
                                   int mode);

namespace cardivex::codecs {
// The conversion of ConverImageBuffer into a buffer that grows as needed: the same results,
// without the output buffer's (-5, and -7 for a result too large).  A picture of more than
// maxPixels pixels is refused before it is decoded, with -7 (it would not be encoded for the
// caller): a caller whose output holds at most so many bytes passes that number, as every
// encoded picture takes at least a byte a pixel.
int ConvertImageBytes(const unsigned char* input, size_t length, int mode, std::vector<unsigned char>& out,
                      uint64_t maxPixels = UINT64_MAX);
}  // namespace cardivex::codecs
