#include "OutsideLibraries.h"

namespace testsupport {

std::string StubFolder(const std::string& variant) {
    return std::string(CARDIVEX_BINARY_DIR) + "/tests/stubs/" + variant + "/";
}

std::string OutsideFolder() { return std::string(CARDIVEX_BINARY_DIR) + "/outside/"; }

}  // namespace testsupport
