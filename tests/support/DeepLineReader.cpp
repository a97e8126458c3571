/*
 * Puts a type 5 recognition engine backed by the stub library into the kernel and opens the same
 * library a second time, so that tests can script its answers and read back its calls and images.
 * The constructor resets the kernel before it sets the engine directory and the engine, and the
 * destructor resets it again. Script, Calls and LastImage look up their entry points by name at
 * each use.
 */
#include "DeepLineReader.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "OutsideLibraries.h"
#include "kernel/engines/DLRecogKernel.h"
#include "kernel/engines/KernalEngine.h"
#include "kernel/flow/Recog.h"

namespace testsupport {

namespace {

std::string StubPath() { return StubFolder("deepkernel") + libRURuzuKernal::CDLRecogKernel::kLibraryName; }

}  // namespace

DeepLineReader::DeepLineReader(const std::string& directory) {
    libRURuzuKernal::ResetKernal();
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    WriteDeepModelDescription(directory, "line");
    // Each byte becomes one wide character, so the directory path has to be plain ASCII.
    libRURuzuKernal::CRecog::SetEngineDirectory(std::wstring(directory.begin(), directory.end()).c_str());
    libRURuzuKernal::SetKernalEngine(5, std::make_unique<libRURuzuKernal::CDLRecogKernel>(StubPath()));
    // EXPECT rather than ASSERT, because ASSERT returns from the function, which a constructor
    // does not allow.
    EXPECT_TRUE(m_stub.Open(StubPath(), true)) << m_stub.Error();
    void (*reset)() = nullptr;
    if (m_stub.Bind("DeepStubReset", reset)) reset();
}

DeepLineReader::~DeepLineReader() {
    libRURuzuKernal::CRecog::ResetRecogState();
    libRURuzuKernal::ResetKernal();
}

void DeepLineReader::Script(const std::wstring& text, float score) {
    void (*script)(const int*, const float*, int) = nullptr;
    ASSERT_TRUE(m_stub.Bind("DeepStubScript", script));
    const std::vector<int> codes(text.begin(), text.end());
    const std::vector<float> scores(text.size(), score);
    script(codes.data(), scores.data(), static_cast<int>(codes.size()));
}

std::string DeepLineReader::Calls() const {
    const char* (*calls)() = nullptr;
    return m_stub.Bind("DeepStubCalls", calls) ? calls() : std::string();
}

int DeepLineReader::Lines() const {
    const std::string log = Calls();
    int lines = 0;
    for (size_t at = log.find("line "); at != std::string::npos; at = log.find("line ", at + 1))
        lines += at == 0 || log[at - 1] == '\n';
    return lines;
}

std::vector<unsigned char> DeepLineReader::LastImage(int& width, int& height) const {
    const unsigned char* (*last)(int*, int*) = nullptr;
    width = height = 0;
    if (!m_stub.Bind("DeepStubLastImage", last)) return {};
    const unsigned char* pixels = last(&width, &height);
    // The size is widened before multiplying; a 0 by 0 image gives an empty vector.
    return std::vector<unsigned char>(pixels, pixels + 3 * static_cast<size_t>(width) * static_cast<size_t>(height));
}

libRURuzuKernal::CRegionKernalInfo DeepLineReader::Kernel() {
    libRURuzuKernal::CRegionKernalInfo kernel;
    kernel.kernalMainType = 5;
    ReadWithTheModel(kernel);
    return kernel;
}

void DeepLineReader::ReadWithTheModel(libRURuzuKernal::CRegionKernalInfo& kernel) {
    kernel.nKernalSubType = 0;
    kernel.nRecogType = 0;
    libRURuzuKernal::CDLKernalInfo model;
    model.nID = 1;
    model.nIndex = 0;
    model.nRecogImgeType = 2;
    model.strModel = L"line";
    kernel.vecDLKernalInfo = {model};
}

}  // namespace testsupport
