// Where the tests find the stand-in outside libraries (tests/stubs/) and the project's own
// builds of outside libraries (outside/), each in a folder of its own under the build tree.
#pragma once

#include <string>

namespace testsupport {

// The folder of a stub variant, with a trailing "/" (e.g. StubFolder("pdfium")).
std::string StubFolder(const std::string& variant);
// The folder of the project's outside-library builds, with a trailing "/".
std::string OutsideFolder();

}  // namespace testsupport
