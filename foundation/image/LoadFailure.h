// The words for a failed file load: what the file holds against what its name asked for.  The
// format is still chosen by the name (else the hint); the content is only looked at afterwards
// to say why the chosen reader failed, e.g.
//   cannot open the file (No such file or directory)
//   empty file
//   unsupported extension ".txt" (the content is text)
//   PNG content in a file named as JPEG
//   not a JPEG file: libjpeg: Not a JPEG file: starts with 0x12 0x34
//   JPEG not decoded: libjpeg: Premature end of JPEG file
#pragma once

#include <string>

#include "foundation/image/codecs/CodecSupport.h"

namespace cardivex::codecs {

// What the first bytes of a file look like: "JPEG", "BMP", "PNG", "WebP", "TIFF", "GIF",
// "JPEG 2000", "text", or null when they look like none of these.
const char* ContentKind(ByteView head);

// The reason a load of path8 (UTF-8) as formatName failed, formatName having been chosen by the
// name's extension (byName) or by the hint.  A name that chose nothing is named as the fault
// unless the content is of the hint's format.  codecMessages are the codec's own words, kept when
// the content is of the chosen format (or, under a chosen name, unknown).
std::string ExplainFileLoadFailure(const std::string& path8, const char* formatName, bool byName,
                                   const std::string& codecMessages);
// The same for the bytes a file of that name held, read before (the file is not opened again).
std::string ExplainFileBytesLoadFailure(ByteView bytes, const std::string& path8, const char* formatName,
                                        bool byName, const std::string& codecMessages);

}  // namespace cardivex::codecs
