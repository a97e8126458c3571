// Path building and file opening for the classifier library (see ClassifierPaths.h).
#include "classifier/ClassifierPaths.h"

#include <unistd.h>

#include "foundation/text/CommanfuncRURuzu.h"

namespace varisort {

// The limit applies to the converted bytes, not the wide characters; a path over it becomes empty,
// not truncated, so no other file gets named.
std::string Utf8Path(const std::wstring& path) {
    std::string narrow = CCommanfuncRURuzu::ws2s(path);
    if (narrow.size() > kMaxPathBytes) return {};
    return narrow;
}

std::string Utf8Path(const wchar_t* path) { return path ? Utf8Path(std::wstring(path)) : std::string(); }

std::string JoinPath(const wchar_t* directory, const wchar_t* separator, const wchar_t* name) {
    // Without this, a missing directory would leave a path starting at the separator or bare name.
    if (!directory || !*directory) return {};
    std::wstring joined(directory);
    if (separator) joined += separator;
    if (name) joined += name;
    return Utf8Path(joined);
}

FilePtr OpenFile(const std::string& path, const char* mode) {
    // Empty is how the path builders report failure.
    if (path.empty()) return FilePtr();
    return FilePtr(std::fopen(path.c_str(), mode));
}

// F_OK tests existence alone: a directory passes, and an unreadable file does too.
bool FileExists(const std::string& path) { return !path.empty() && access(path.c_str(), F_OK) == 0; }

}  // namespace varisort
