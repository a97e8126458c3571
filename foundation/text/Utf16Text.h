// Dictionary files in UTF-16 little-endian text: the whole file as wide text and its CR LF lines.
//
//   ReadUtf16LeFile  every 16-bit unit after the first (the byte-order mark, skipped unread)
//                    becomes one wide character; a unit of value 0 ends the text, and so does an
//                    odd last byte
//   SplitCrLfLines   lines end with CR LF; a CR not followed by LF is an ordinary character, and
//                    the last line needs no terminator (an empty last line is not a line)
//   SplitClosedLines  the same lines, only those a CR LF ends (text after the last one is dropped)
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace utf16text {

std::wstring ReadUtf16LeFile(std::FILE* file);
std::vector<std::wstring> SplitCrLfLines(const std::wstring& text);
std::vector<std::wstring> SplitClosedLines(const std::wstring& text);

}  // namespace utf16text
