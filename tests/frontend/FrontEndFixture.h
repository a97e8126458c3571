// Shared helpers of the front-end tests: steps and image sets, and a fixture that gives each test a
// fresh front-end object, a generated data directory and a private timing log.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataDirectory.h"
#include "LogSupport.h"
#include "TestSupport.h"
#include "VarisortStub.h"
#include "frontend/Process.h"
#include "kernel/engines/KernalEngine.h"

namespace fetest {

using WideText = CStdStr<wchar_t>;

// An image of that size and depth with every byte set to value (300 dpi).
CRawImage FilledImage(int width, int height, int bits, unsigned char value);
// One entry of an image set: that light type and colour image, 300 dpi.
frontend::ImageSetEntry ImageEntry(int lightType, const CRawImage& colour, const CRawImage& work = CRawImage());

// An automatic-processing step of that type holding object.
libRURuzuKernal::CAutoProcess AutoStep(int type, std::unique_ptr<libRURuzuKernal::CProcessImgBase> object);
// A template group of one template of that main identifier whose process mode `mode` holds steps.
CProcess::TemplateGroup StepGroup(int mainID, int mode, std::vector<libRURuzuKernal::CAutoProcess> steps);

// A line-reader engine (main type 4) of the recognition kernel that counts its releases: the
// kernel releases it with every other engine.
class CountingEngine : public libRURuzuKernal::CKernalEngine {
public:
    explicit CountingEngine(std::shared_ptr<int> frees) : m_frees(std::move(frees)) {}
    int Free(int) override { return ++*m_frees, 0; }

private:
    std::shared_ptr<int> m_frees;
};

// The SVM model that a loaded classifier's first image-classifier filter names first; -1 when
// there is none.
int FirstModel(const libRURuzuKernal::CClassifierLight& classifier);

class FrontEnd : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts the stand-in image classifier library in place, so that the front end's own
    // classifiers load the data directory's descriptions.
    void UseWorkingClassifiers();
    // Connects a CountingEngine to the kernel; the count of its releases.
    static std::shared_ptr<int> CountEngineFrees();
    // Initialises with the stand-in image classifier library, the timing log asked for in the data directory;
    // asserts success.
    void Init(int type = 1);
    // The timing log wherever it is now (initialisation moves it into the data directory).
    static std::string LogText();

    std::string dir;
    std::unique_ptr<testsupport::ScopedTimingLog> log;
    std::unique_ptr<testsupport::DataDirectory> data;
    std::unique_ptr<CProcess> process;
    std::unique_ptr<testsupport::VarisortStub> varisort;  // while the classifiers need the library
};

}  // namespace fetest
