#include "frontend/FrontEndPorts.h"

#include "detect/edge/CannyTEV.h"
#include "ipapi/CornerServices.h"
#include "ipapi/PdfParse.h"
#include "kernel/engines/UVFibre.h"
#include "kernel/flow/Recog.h"
#include "kernel/flow/RecogUnitProcess.h"
#include "kernel/preprocess/DLCornerSteps.h"

namespace frontend {

namespace {

std::unique_ptr<ImageSidePort>& ImageSideSlot() {
    static std::unique_ptr<ImageSidePort> slot = std::make_unique<ImageSidePort>();
    return slot;
}

std::unique_ptr<KernelSidePort>& KernelSideSlot() {
    static std::unique_ptr<KernelSidePort> slot = std::make_unique<KernelSidePort>();
    return slot;
}

}  // namespace

void ImageSidePort::SetPdfEngineDirectory(const WideText& directory) {
    CPdfParse::SetEngineDirectory(directory.c_str());
}

std::vector<WideText> ImageSidePort::PdfToImagePaths(const WideText& pdfPath) {
    std::vector<std::wstring> paths;
    if (CPdfParse().Pdf2ImagePath(pdfPath.c_str(), nullptr, paths) != 0) return {};
    return std::vector<WideText>(paths.begin(), paths.end());
}

void ImageSidePort::DeletePdfImages(const std::vector<WideText>& paths) {
    std::vector<std::wstring> files(paths.begin(), paths.end());
    CPdfParse().DeletePdfImage(files);
}

ImageSidePort& ImageSide() { return *ImageSideSlot(); }

namespace {

// The UV fibre check's Canny edges, from the detectors' library.
class CannyFibreEdges : public libRURuzuKernal::FibreEdgeDetector {
public:
    int Process(const CRawImage& source, CRawImage& edges, double low, double high, int aperture,
                bool l2Gradient) override {
        return Canny_TEV(low, high, aperture, l2Gradient).Process(&source, edges);
    }
};

}  // namespace

KernelSidePort::KernelSidePort() {
    libRURuzuKernal::SetFibreEdgeDetector(std::make_shared<CannyFibreEdges>());
    ipapi::ConnectCornerServices();
}

void KernelSidePort::SetEngineDirectory(const WideText& directory) {
    libRURuzuKernal::CRecog::SetEngineDirectory(directory.c_str());
    libRURuzuKernal::CRecogUnitProcess::SetEngineDirectory(directory);
    libRURuzuKernal::CPerspectiveDLModel::SetEngineDirectory(directory);
    libRURuzuKernal::CPerspectiveEightCornersDL::SetEngineDirectory(directory);
    libRURuzuKernal::CPerspectiveEightCornersDLEx::SetEngineDirectory(directory);
}

void KernelSidePort::FreeKernalAll() { libRURuzuKernal::COcrEngine::FreeKernalAll(); }

int KernelSidePort::DetectTextLines(const std::vector<libRURuzuKernal::CDetectTextLine>& detectors,
                                    const std::vector<libRURuzuKernal::CRawImagePlus>& images,
                                    const WideText& directory, std::vector<std::vector<tagPOINT>>& lines) {
    return m_detectTextLine.Process(detectors, images, directory, lines);
}

KernelSidePort& KernelSide() { return *KernelSideSlot(); }

void SetImageSidePort(std::unique_ptr<ImageSidePort> port) {
    ImageSideSlot() = port ? std::move(port) : std::make_unique<ImageSidePort>();
}

void SetKernelSidePort(std::unique_ptr<KernelSidePort> port) {
    KernelSideSlot() = port ? std::move(port) : std::make_unique<KernelSidePort>();
}

void ResetFrontEndPorts() {
    SetImageSidePort(nullptr);
    SetKernelSidePort(nullptr);
}

}  // namespace frontend
