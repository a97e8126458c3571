// The stand-in screen-check library for tests; see ScreenCheckStub.h.
#include "ScreenCheckStub.h"

#include <dlfcn.h>

#include "OutsideLibraries.h"

namespace testsupport {

namespace {
// A library that did not load and a name it lacks both give null, which each caller tests. The
// cast is unchecked, so Function must match the exported signature.
template <class Function>
Function Entry(void* handle, const char* name) {
    return handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}
}  // namespace

ScreenCheckStub::ScreenCheckStub(const std::string& variant)
    : m_path(StubFolder(variant) + "libscreencheck.so"), m_handle(dlopen(m_path.c_str(), RTLD_NOW)) {
    // Opening a library already loaded yields the same instance with its state, so each new object
    // sets the script afresh.
    Script(1, 0);
}

ScreenCheckStub::~ScreenCheckStub() {
    if (m_handle) dlclose(m_handle);
}

void ScreenCheckStub::Script(int modelResult, int answer) const {
    if (auto script = Entry<void (*)(int, int)>(m_handle, "ScreenStubScript")) script(modelResult, answer);
}

std::string ScreenCheckStub::Calls() const {
    auto calls = Entry<const char* (*)()>(m_handle, "ScreenStubCalls");
    return calls ? calls() : "";
}

int ScreenCheckStub::Count(const std::string& name) const {
    // The leading newline ties a match to the start of a line, the first included. Only the start
    // is compared, so a longer name beginning with this one counts too.
    const std::string calls = "\n" + Calls();
    int count = 0;
    for (size_t at = calls.find("\n" + name); at != std::string::npos; at = calls.find("\n" + name, at + 1)) ++count;
    return count;
}

std::vector<unsigned char> ScreenCheckStub::Pixels() const {
    auto pixels = Entry<const unsigned char* (*)()>(m_handle, "ScreenStubPixels");
    auto count = Entry<int (*)()>(m_handle, "ScreenStubPixelCount");
    if (!pixels || !count) return {};
    // The pixels are copied, so the result outlives the library.
    return std::vector<unsigned char>(pixels(), pixels() + count());
}

std::string MissingScreenCheck() { return StubFolder("screencheck-missing") + "libscreencheck.so"; }

}  // namespace testsupport
