/*
 * Turns wide text into the bytes of a UTF-16LE file and writes them through a DataDirectory, each
 * function building on the one before.
 */
#include "DictionaryFiles.h"

#include "DataDirectory.h"

namespace testsupport {

std::string Utf16LeBytes(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (const wchar_t c : text) {
        // Low byte first, so U+4E2D is stored as 2D 4E; characters have to lie within U+FFFF.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

std::string Utf16LeLines(const std::vector<std::wstring>& lines, bool closeLast) {
    std::wstring text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || closeLast) text += L"\r\n";
    }
    return Utf16LeBytes(text);
}

std::wstring WriteDictionary(const DataDirectory& data, const std::string& relative,
                             const std::vector<std::wstring>& lines, bool closeLast) {
    return data.WriteRaw(relative, Utf16LeLines(lines, closeLast));
}

}  // namespace testsupport
