/* Cardivex: the image-format converters.
 *
 * Formats are named by three letters: "mif", "pnm", "bmp", "ras", "jp2", "jpc", "jpg", "pgx".
 * The file converter takes each file's format from the last three characters of its path, in
 * exactly these (lower-case) spellings.  "mif" is a known name whose pictures are neither read
 * nor written.  The converters keep no state between calls and need no start-up.
 *
 * Result codes (0 is success; -1, the codec library did not start, is never returned):
 *    0  done
 *   -2  source (file or input bytes) not opened
 *   -3  source extension unknown
 *   -4  source not decoded
 *   -5  destination (file or output buffer) not created
 *   -6  destination extension unknown
 *   -7  not encoded (also: the result does not fit the output buffer)
 */
#ifndef CARDIVEX_IMAGE_FORMAT_H
#define CARDIVEX_IMAGE_FORMAT_H

#include "cardivex/export.h"

/* Converts the file at srcPath into the file at dstPath (UTF-8 paths).  Returns 0, -2, -3, -4,
 * -5, -6 or -7.  An unknown destination extension (-6) is found before the destination is
 * created, so that an existing file of that name is left alone. */
CARDIVEX_API int ConvertImageFormat(const char* srcPath, const char* dstPath);

/* Converts inputLength bytes of input into output, whose capacity *outputLength gives; on
 * success *outputLength receives the number of bytes written.  Mode 1 decodes a JPEG 2000 code
 * stream (or, failing that, a JP2 file) and encodes BMP; any other mode detects the input
 * format (failing that, JP2) but names no output format, so its encoding fails.  Returns 0, -2
 * (no input), -4, -5 (no output buffer) or -7. */
CARDIVEX_API int ConverImageBuffer(const char* input, int inputLength, char* output, long long* outputLength,
                                   int mode);

#endif /* CARDIVEX_IMAGE_FORMAT_H */
