// Where the tests find the stand-in outside libraries (tests/stubs/) and the project's own
// builds of outside libraries (outside/), each in a folder of its own under the build tree.
#pragma once

#include <string>

namespace testsupport {

// The folder of a stub variant, with a trailing "/" (e.g. StubFolder("pdfium")).
std::string StubFolder(const std::string& variant);
// The folder of the project's outside-library builds, with a trailing "/".
std::string OutsideFolder();
// True while the process has the library at that path loaded (opened by anyone and not yet
// closed by everyone).
bool LibraryLoaded(const std::string& path);

// Writes the description "DLKernel/D_M/<model>.txt" of a deep-learning line model into a data
// directory (given with its trailing "/"), making the folders; answers the file's path.
std::string WriteDeepModelDescription(const std::string& dataDirectory, const std::string& model);

}  // namespace testsupport
