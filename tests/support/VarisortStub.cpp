/*
 * Points the classifier's loader at a stub library and scripts that library from the test's side.
 * The constructor opens the same path the loader is given, and the dynamic linker keeps one copy
 * of a library per file, so what is scripted here is what the classifier's own calls meet. Every
 * scripting and reading method then goes through Entry, which finds a C function of the stub by
 * name.
 */
#include "VarisortStub.h"

#include <dlfcn.h>

#include <sstream>

#include "OutsideLibraries.h"
#include "kernel/engines/ClassifierVarisort.h"

namespace testsupport {

using libRURuzuKernal::CVarisortLinux;

VarisortStub::VarisortStub(const std::string& variant) {
    const std::string path = StubFolder(variant) + "libVarisort.so";
    CVarisortLinux::SetLibraryPath(path);
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    Reset();
}

VarisortStub::~VarisortStub() {
    CVarisortLinux::SetLibraryPath(std::string());
    if (m_handle) dlclose(m_handle);
}

template <class Function>
Function VarisortStub::Entry(const char* name) const {
    // Function is itself a pointer type. A library that did not open and a symbol it lacks both
    // give null, which callers test before calling.
    return m_handle ? reinterpret_cast<Function>(dlsym(m_handle, name)) : nullptr;
}

void VarisortStub::Reset() const {
    if (auto reset = Entry<void (*)()>("VarisortStubReset")) reset();
}

void VarisortStub::Cards(int svmID, const std::vector<std::pair<int, int>>& cards, int imageType,
                         int sizeType) const {
    // The pairs travel as a flat array: {{2, 1}, {2, 3}} becomes 2, 1, 2, 3 with a count of 2, the
    // number of pairs and not of integers.
    std::vector<int> pairs;
    for (const auto& [mainID, subID] : cards) {
        pairs.push_back(mainID);
        pairs.push_back(subID);
    }
    if (auto script = Entry<void (*)(int, const int*, int, int, int)>("VarisortStubCards")) {
        script(svmID, pairs.data(), static_cast<int>(cards.size()), imageType, sizeType);
    }
}

void VarisortStub::Unknown(int svmID) const {
    if (auto script = Entry<void (*)(int, const int*, int, int, int)>("VarisortStubCards")) {
        // The count of -1 tells this case from a scripted empty list, whose count is 0.
        script(svmID, nullptr, -1, 0, 0);
    }
}

void VarisortStub::Predict(int result, bool hasAnswer, int mainID, int subID) const {
    if (auto script = Entry<void (*)(int, int, int, int)>("VarisortStubPredict")) {
        script(result, hasAnswer ? 1 : 0, mainID, subID);
    }
}

void VarisortStub::AnswerFirst(int mainID, int subID) const {
    if (auto script = Entry<void (*)(int, int)>("VarisortStubAnswerFirst")) script(mainID, subID);
}

std::string VarisortStub::Calls() const {
    auto calls = Entry<const char* (*)()>("VarisortStubCalls");
    return calls ? calls() : "";
}

int VarisortStub::Count(const std::string& name) const {
    std::istringstream lines(Calls());
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        // This is a prefix match, so an empty name counts every line.
        if (line.compare(0, name.size(), name) == 0) ++count;
    }
    return count;
}

std::vector<unsigned char> VarisortStub::LastRows() const {
    auto rows = Entry<const unsigned char* (*)(int*)>("VarisortStubLastRows");
    if (!rows) return {};
    int length = 0;
    const unsigned char* bytes = rows(&length);
    // The bytes are copied, so the result stays valid whatever the library later does with its
    // buffer.
    return std::vector<unsigned char>(bytes, bytes + length);
}

void MissingVarisort() { CVarisortLinux::SetLibraryPath(StubFolder("no-such-stub") + "libVarisort.so"); }

}  // namespace testsupport
