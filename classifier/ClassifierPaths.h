// File paths of the image classifier library.  Paths are built as wide text and handed to the C
// library as UTF-8.  Two joins are in use, each where its file belongs:
//   model, report and    the directory, "/" and the file name ("svm.model", "HOGMLProcess.txt",
//   debug files          "PredictResult.txt"), so that every file lands inside the directory;
//   fixed model pairs    the directory followed directly by a name beginning "/CloudClassify/".
// A path whose UTF-8 form is longer than kMaxPathBytes is refused (an empty result), so that no
// caller opens a file other than the one named.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace varisort {

constexpr size_t kMaxPathBytes = 1023;

// UTF-8 form of a wide path; empty for a null, empty or over-long path.
std::string Utf8Path(const wchar_t* path);
std::string Utf8Path(const std::wstring& path);

// directory + separator + name in UTF-8 (separator may be empty); empty when too long or the
// directory is null or empty (a file of no directory would land at the root).
std::string JoinPath(const wchar_t* directory, const wchar_t* separator, const wchar_t* name);

// fopen of a UTF-8 path that closes itself; null for an empty path.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
FilePtr OpenFile(const std::string& path, const char* mode);

// True when the file exists (an access test); false for an empty path.
bool FileExists(const std::string& path);

}  // namespace varisort
