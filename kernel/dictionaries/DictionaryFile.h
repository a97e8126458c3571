// The entries of a UTF-16LE dictionary file of the data directory ("IDCDF/...").
//
// The file is read whole (foundation/text/Utf16Text.h): the first 16-bit unit (the byte-order
// mark) is skipped unread, the text ends at the first unit of value 0 or at the end of the data,
// and every unit becomes one wide character.  Each line closed by CR LF is one entry, an empty
// line an empty entry; a CR not followed by LF (and a lone LF) is a character of its entry; text
// after the last CR LF is no entry.  The entry syntax then differs per dictionary:
//
//   kDropBlanks       blanks (U+0020) are removed (authority, brand and vehicle-type lists)
//   kCutComments      a '/' and everything after it on the line are removed, blanks are kept
//                     (place list)
#pragma once

#include <string>
#include <vector>

#include "foundation/text/StdStr.h"

namespace libRURuzuKernal {

using CWideChars = std::vector<wchar_t>;

namespace dictionaryfile {

enum class EntrySyntax { kDropBlanks, kCutComments };

// The closed CR LF lines of the file, in file order; false when the file cannot be opened.
bool ReadClosedLines(const CStdStr<wchar_t>& path, std::vector<std::wstring>& lines);

// Appends the file's entries to entries; false (entries untouched) when the file cannot be opened.
bool ReadEntries(const CStdStr<wchar_t>& path, EntrySyntax syntax, std::vector<CWideChars>& entries);

// The load-once pattern of the process-wide lists: while loaded is set answers 1 and reads
// nothing; otherwise empties list (reserving room for reserve entries), reads the file into it,
// sets loaded and answers 1, or answers 0 with loaded clear when the file cannot be opened.
int LoadOnce(std::vector<CWideChars>& list, bool& loaded, const CStdStr<wchar_t>& path, EntrySyntax syntax,
             size_t reserve = 0);

}  // namespace dictionaryfile
}  // namespace libRURuzuKernal
