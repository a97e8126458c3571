/*
 * Builds the small images, processing steps and template groups the front-end tests feed in, and
 * sets up and clears the state around each test. Much of that state is process-wide: the
 * environment variable naming the log folder, the main process object, the recognition kernel, the
 * card reader and the image-processing settings. Setting up creates the folders first and a
 * front-end object that is not yet initialised. Clearing releases whatever uses the classifier
 * library before the library's stub, so a new kind of global state needs its reset there.
 */
#include "FrontEndFixture.h"

#include <cstdlib>
#include <filesystem>
#include <new>

#include "crop/AutoCrop.h"
#include "foundation/log/StaticTime.h"
#include "ipapi/IPRecog.h"
#include "ipapi/ImageProcess.h"
#include "kernel/engines/ClassifierVarisort.h"

namespace fetest {

int FirstModel(const libRURuzuKernal::CClassifierLight& classifier) {
    for (const auto& filter : classifier.m_vecFilter) {
        const auto* svm = dynamic_cast<const libRURuzuKernal::CVarisort*>(filter.get());
        if (svm && !svm->m_vecSVMClassfier.empty()) return svm->m_vecSVMClassfier.front().nSVMID;
    }
    return -1;
}

CRawImage FilledImage(int width, int height, int bits, unsigned char value) {
    CRawImage image;
    image.Init(width, height, bits, 300);
    // Fills m_nRowBytes bytes rather than width, so that every depth is covered, with any padding
    // at the row's end.
    for (int y = 0; y < height; ++y) std::fill(image.m_ppRows[y], image.m_ppRows[y] + image.m_nRowBytes, value);
    return image;
}

frontend::ImageSetEntry ImageEntry(int lightType, const CRawImage& colour, const CRawImage& work) {
    frontend::ImageSetEntry entry;
    entry.m_nLightType = lightType;
    entry.m_ColorImage = colour;
    entry.m_WorkImage = work;
    entry.m_nXResolution = entry.m_nYResolution = 300;
    return entry;
}

libRURuzuKernal::CAutoProcess AutoStep(int type, std::unique_ptr<libRURuzuKernal::CProcessImgBase> object) {
    libRURuzuKernal::CAutoProcess step;
    step.m_nProcessType = type;
    step.m_pProcess = std::move(object);
    return step;
}

CProcess::TemplateGroup StepGroup(int mainID, int mode, std::vector<libRURuzuKernal::CAutoProcess> steps) {
    CProcess::Template tmpl;
    tmpl.nMainDocumentID = mainID;
    libRURuzuKernal::CAutoProcess::AutoProcessMode processMode;
    processMode.m_nMode = mode;
    processMode.m_vecProcess = std::move(steps);
    tmpl.vecAutoProcess.push_back(std::move(processMode));
    return {tmpl};
}

void FrontEnd::SetUp() {
    frontend::ResetMainProcess();
    dir = testsupport::TempDir();
    log = std::make_unique<testsupport::ScopedTimingLog>(dir);
    std::filesystem::create_directories(dir + "/data");
    data = std::make_unique<testsupport::DataDirectory>(dir + "/data");
    process = std::make_unique<CProcess>();
}

void FrontEnd::TearDown() {
    unsetenv(CProcess::kLogDirVariable);
    process.reset();
    frontend::ResetMainProcess();
    varisort.reset();  // after every classifier that opened the library has let it go
    libRURuzuKernal::ResetKernal();
    CIPRecog::ResetState();
    // The image-processing object as at load (the front end writes its settings).
    m_gImageProcess.~CImageProcess();
    // Built again in place, so the global keeps its address.
    new (&m_gImageProcess) CImageProcess();
    CAutoCrop::ResetVerification();
    log.reset();
}

void FrontEnd::UseWorkingClassifiers() {
    // A plain assignment would build the new stub first, and the old one's destructor would then
    // undo its work.
    varisort.reset();  // the old one puts the loader's default back
    varisort = std::make_unique<testsupport::VarisortStub>();
}

std::shared_ptr<int> FrontEnd::CountEngineFrees() {
    // Shared with the engine, so the count can still be read after the kernel has dropped it.
    auto frees = std::make_shared<int>(0);
    libRURuzuKernal::SetKernalEngine(4, std::make_unique<CountingEngine>(frees));
    return frees;
}

void FrontEnd::Init(int type) {
    UseWorkingClassifiers();
    setenv(CProcess::kLogDirVariable, data->Path().c_str(), 1);  // the log goes into the data directory
    // A failure here returns from this helper only; the calling test runs on.
    ASSERT_EQ(process->InitRURuzu(nullptr, type, data->WidePath().c_str()), 0);
}

}  // namespace fetest

namespace fetest {

std::string FrontEnd::LogText() { return testsupport::ReadFileText(libRURuzuKernal::CStaticTime::m_strLogPath); }

}  // namespace fetest
