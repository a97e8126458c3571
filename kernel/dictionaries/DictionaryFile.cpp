/*
 * Turns a dictionary file into a list of entries in three layers. LoadOnce guards the list with
 * the caller's flag and calls ReadEntries, which trims each line by its syntax and takes the lines
 * from ReadClosedLines. No state is kept here: list and flag belong to the caller and must be
 * passed together.
 */
#include "kernel/dictionaries/DictionaryFile.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "foundation/text/CommanfuncRURuzu.h"
#include "foundation/text/Utf16Text.h"

namespace libRURuzuKernal {
namespace dictionaryfile {

bool ReadClosedLines(const CStdStr<wchar_t>& path, std::vector<std::wstring>& lines) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(CCommanfuncRURuzu::Lfopen(path.c_str(), L"rb"), &std::fclose);
    if (!file) return false;
    lines = utf16text::SplitClosedLines(utf16text::ReadUtf16LeFile(file.get()));  // an unclosed last line is no entry
    return true;
}

bool ReadEntries(const CStdStr<wchar_t>& path, EntrySyntax syntax, std::vector<CWideChars>& entries) {
    std::vector<std::wstring> lines;
    if (!ReadClosedLines(path, lines)) return false;
    for (std::wstring& line : lines) {
        if (syntax == EntrySyntax::kDropBlanks) {
            line.erase(std::remove(line.begin(), line.end(), L' '), line.end());
        } else {
            const size_t comment = line.find(L'/');
            // The cut starts at the slash itself, so "ab /x" becomes "ab " with its trailing
            // blank.
            if (comment != std::wstring::npos) line.erase(comment);
        }
        entries.emplace_back(line.begin(), line.end());
    }
    return true;
}

int LoadOnce(std::vector<CWideChars>& list, bool& loaded, const CStdStr<wchar_t>& path, EntrySyntax syntax,
             size_t reserve) {
    if (loaded) return 1;
    list.clear();
    list.reserve(reserve);
    if (!ReadEntries(path, syntax, list)) return 0;
    loaded = true;
    return 1;
}

}  // namespace dictionaryfile
}  // namespace libRURuzuKernal
