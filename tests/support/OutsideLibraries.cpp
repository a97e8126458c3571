/*
 * Builds the paths of library folders in the build tree, asks the loader whether a library is in
 * the process, and writes model descriptions.
 */
#include "OutsideLibraries.h"

#include <dlfcn.h>

#include <filesystem>
#include <fstream>

namespace testsupport {

std::string StubFolder(const std::string& variant) {
    return std::string(CARDIVEX_BINARY_DIR) + "/tests/stubs/" + variant + "/";
}

std::string OutsideFolder() { return std::string(CARDIVEX_BINARY_DIR) + "/outside/"; }

bool LibraryLoaded(const std::string& path) {
    // RTLD_NOLOAD loads nothing, but a handle it returns adds a reference, which dlclose must give
    // back.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return false;
    dlclose(handle);
    return true;
}

std::string WriteDeepModelDescription(const std::string& dataDirectory, const std::string& model) {
    const std::string folder = dataDirectory + "DLKernel/D_M/";
    std::filesystem::create_directories(folder);
    const std::string path = folder + model + ".txt";
    // The temporary stream closes at the end of this statement, so the file is complete on return.
    std::ofstream(path) << "line model " << model << "\n";
    return path;
}

}  // namespace testsupport
