// Shared helpers of the front-end tests: scripted stand-ins for the classifiers and the
// image-processing side that log what the front end asked of them, and a fixture that gives
// each test a fresh front-end object, a generated data directory and a private timing log.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataDirectory.h"
#include "LogSupport.h"
#include "TestSupport.h"
#include "frontend/Process.h"

namespace fetest {

using WideText = CStdStr<wchar_t>;

// A classifier that loads when its description file exists (or always fails when told to).
class ScriptedClassifier : public frontend::CardClassifierPort {
public:
    struct Log {
        std::vector<std::wstring> inits;  // description file of every Init
        std::vector<int> types;
        std::vector<bool> mrz;
        int frees = 0;
    };
    explicit ScriptedClassifier(std::shared_ptr<Log> log, bool fail = false) : m_log(std::move(log)), m_fail(fail) {}
    int Init(const WideText& dataDir, const WideText& file, int type, bool mrz) override;
    void Free() override { ++m_log->frees; }

private:
    std::shared_ptr<Log> m_log;
    bool m_fail;
};

// The image-processing side as far as the front end uses it.
class ScriptedImageSide : public frontend::ImageSidePort {
public:
    struct Log {
        std::vector<std::string> calls;
        CRawImage received;  // the last image handed over with LoadImageData
        int gradientRegion[4] = {};
        std::vector<WideText> deleted;
    };
    explicit ScriptedImageSide(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    char turned = 0;           // answer of IsRotateConfirmRegion
    int accept = 1;            // answer of LoadImageData for an image with pixels
    int gradient = 0;          // answer of GetRegionGradient
    std::vector<WideText> pdfPages;

    void SetKernalDirectory(const WideText&) override { m_log->calls.push_back("SetKernalDirectory"); }
    void ResetInit() override { m_log->calls.push_back("ResetInit"); }
    void IsRotateConfirmRegion(char& out) override { out = turned; }
    int LoadImageData(const unsigned char* pixels, int width, int height, int bits) override;
    int SetGradientRegion(int l, int t, int r, int b) override;
    int GetRegionGradient(const unsigned char*, int, int, int, int) override { return gradient; }
    void SetPdfEngineDirectory(const WideText&) override { m_log->calls.push_back("SetPdfEngineDirectory"); }
    std::vector<WideText> PdfToImagePaths(const WideText&) override {
        m_log->calls.push_back("PdfToImagePaths");
        return pdfPages;
    }
    void DeletePdfImages(const std::vector<WideText>& pages) override { m_log->deleted = pages; }

private:
    std::shared_ptr<Log> m_log;
};

// The kernel side: records the calls.
class ScriptedKernelSide : public frontend::KernelSidePort {
public:
    explicit ScriptedKernelSide(std::shared_ptr<std::vector<std::string>> log) : m_log(std::move(log)) {}
    void SetEngineDirectory(const WideText&) override { m_log->push_back("SetEngineDirectory"); }
    void FreeKernalAll() override { m_log->push_back("FreeKernalAll"); }
    void FreeDicData() override { m_log->push_back("FreeDicData"); }

private:
    std::shared_ptr<std::vector<std::string>> m_log;
};

class FrontEnd : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs classifiers that load when their description file exists.
    void UseWorkingClassifiers();
    // Installs the scripted image side and returns it (owned by the front end's link).
    ScriptedImageSide& UseImageSide();
    // Initialises with working classifiers; asserts success.
    void Init(int type = 1);
    // The timing log wherever it is now (initialisation moves it into the data directory).
    static std::string LogText();

    std::string dir;
    std::unique_ptr<testsupport::ScopedTimingLog> log;
    std::unique_ptr<testsupport::DataDirectory> data;
    std::unique_ptr<CProcess> process;
    std::shared_ptr<ScriptedClassifier::Log> cardLog = std::make_shared<ScriptedClassifier::Log>();
    std::shared_ptr<ScriptedClassifier::Log> mrzLog = std::make_shared<ScriptedClassifier::Log>();
    std::shared_ptr<ScriptedImageSide::Log> sideLog = std::make_shared<ScriptedImageSide::Log>();
};

}  // namespace fetest
