// The recognition kernel's deep-learning line recogniser (main type 5) reading through the
// scripted stand-in library (tests/stubs/DeepKernelStub.cpp) while the object lives: the real
// adapter and kernel, the stand-in's answers.  A data directory of the test's holds the model
// description of the model "line" and is made the engine directory.  Whole-line items of the
// recognition flow read through it with a kernel from Kernel().
#pragma once

#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "foundation/module/SharedLibrary.h"
#include "kernel/template/RegionRecogInfo.h"

namespace testsupport {

class DeepLineReader {
public:
    // directory ends with '/'; it is made when missing.
    explicit DeepLineReader(const std::string& directory);
    ~DeepLineReader();
    DeepLineReader(const DeepLineReader&) = delete;
    DeepLineReader& operator=(const DeepLineReader&) = delete;

    // Every following line reads as text, each character with the score (1.0 certain).
    void Script(const std::wstring& text, float score = 0.9f);
    // The stand-in's log of calls, one a line.
    std::string Calls() const;
    // The lines read so far.
    int Lines() const;
    // The pixels of the last line read: 3 bytes (blue, green, red) a pixel, rows packed.
    std::vector<unsigned char> LastImage(int& width, int& height) const;

    // A region kernel of main type 5 reading the item's colour image with the model "line".
    static libRURuzuKernal::CRegionKernalInfo Kernel();
    // Makes kernel read with the model "line" (engine 1, index 0, the colour image), its type
    // and main identifier kept.
    static void ReadWithTheModel(libRURuzuKernal::CRegionKernalInfo& kernel);

private:
    CSharedLibrary m_stub;  // the test's own hold on the stand-in, for its scripting entry points
};

}  // namespace testsupport
