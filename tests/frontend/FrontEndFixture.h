// Shared helpers of the front-end tests: a scripted stand-in for the image-processing side's
// whole-flow corner finders that logs what the front end asked of them, and a fixture that gives
// each test a fresh front-end object, a generated data directory and a private timing log.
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

// The image-processing side's corner finders as the whole flow uses them.
class ScriptedImageSide : public frontend::ImageSidePort {
public:
    struct Log {
        std::vector<std::string> calls;
    };
    explicit ScriptedImageSide(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    // The corner finders and their crop positions: scripted answers, every call logged by name.
    int finder = -301;               // the corner finders
    std::vector<CRawImage> finderCrops;
    std::vector<int> cropPos;        // GetCropPos
    std::vector<std::vector<int>> args;  // integer arguments of the logged calls, in order

    void GetCropPos(std::vector<int>& out) override { out = cropPos; }
    int PTFindFourCorners(std::vector<CRawImage>& crops, CRawImage&, int k, int w, int h) override {
        return Find("PTFindFourCorners", crops, {k, w, h});
    }
    int PTFindFourCornersDL(const WideText&, std::vector<CRawImage>& crops, CRawImage&, int k, int w, int h) override {
        return Find("PTFindFourCornersDL", crops, {k, w, h});
    }
    int PTFindFourCornersObjDet(const WideText&, std::vector<CRawImage>& crops, CRawImage&, int k, int w,
                                int h) override {
        return Find("PTFindFourCornersObjDet", crops, {k, w, h});
    }
    int PTFindEightCornersDL(const WideText&, std::vector<CRawImage>& crops, CRawImage&, int k, int w, int h, int id,
                             int index, int gpu, const WideText&) override {
        return Find("PTFindEightCornersDL", crops, {k, w, h, id, index, gpu});
    }
    int PTFindFourPointCornersDL(const WideText&, std::vector<CRawImage>& crops, CRawImage&, int k, int w, int h,
                                 int id, int index, int gpu, const WideText&) override {
        return Find("PTFindFourPointCornersDL", crops, {k, w, h, id, index, gpu});
    }

private:
    void Note(const char* name, std::vector<int> values) {
        m_log->calls.push_back(name);
        args.push_back(std::move(values));
    }
    int Find(const char* name, std::vector<CRawImage>& crops, std::vector<int> values) {
        Note(name, std::move(values));
        crops = finderCrops;
        return finder;
    }
    std::shared_ptr<Log> m_log;
};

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
    // Installs the scripted image side and returns it (owned by the front end's link).
    ScriptedImageSide& UseImageSide();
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
    std::shared_ptr<ScriptedImageSide::Log> sideLog = std::make_shared<ScriptedImageSide::Log>();
};

}  // namespace fetest
