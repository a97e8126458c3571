/*
 * Wraps one dlopen handle and copies the loader's error text into the object as soon as a call
 * fails, because that text is lost at the next dl call on the thread.
 */
#include "foundation/module/SharedLibrary.h"

#include <dlfcn.h>

CSharedLibrary::~CSharedLibrary() { Close(); }

bool CSharedLibrary::Open(const std::string& path, bool bindNow) {
    Close();
    m_error.clear();
    if (path.empty()) {
        m_error = "empty library path";
        return false;
    }
    m_handle = dlopen(path.c_str(), (bindNow ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL);
    if (m_handle == nullptr) {
        // Reading dlerror also clears it, so the text is taken once and then tested; a second call
        // here would return null.
        const char* message = dlerror();
        m_error = message != nullptr ? message : "cannot open " + path;
        return false;
    }
    return true;
}

void* CSharedLibrary::Symbol(const char* name) const {
    if (m_handle == nullptr || name == nullptr) return nullptr;
    dlerror();  // forget any earlier message, so that a missing symbol is told apart
    void* address = dlsym(m_handle, name);
    if (address == nullptr) {
        const char* message = dlerror();
        m_error = message != nullptr ? message : std::string("no entry point ") + name;
    }
    return address;
}

std::string CSharedLibrary::OwnDirectory() {
    Dl_info info{};
    // The function passes its own address, so the loader answers with the module this code is
    // linked into. A file name of "/opt/app/libx.so" gives "/opt/app/", and a name without a slash
    // gives an empty string.
    if (dladdr(reinterpret_cast<void*>(&CSharedLibrary::OwnDirectory), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    const std::string file = info.dli_fname;
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

int CSharedLibrary::Close() {
    if (m_handle == nullptr) return 0;
    const int result = dlclose(m_handle);
    m_handle = nullptr;
    return result;
}
