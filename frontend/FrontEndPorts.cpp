#include "frontend/FrontEndPorts.h"

#include "detect/edge/CannyTEV.h"
#include "ipapi/CornerServices.h"
#include "ipapi/ImageProcess.h"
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

void ImageSidePort::SetMinRegionInfo(int width, int height, double factor) {
    m_gImageProcess.SetMinRegionInfo(width, height, factor);
}

int ImageSidePort::ConfirmSideLine(unsigned char* pixels, int width, int height, int bits, float& a1, float& a2,
                                   float& a3, float& a4) {
    return m_gImageProcess.ConfirmSideLine(pixels, width, height, bits, a1, a2, a3, a4);
}

void ImageSidePort::GetConfirmRegion(int& left, int& top, int& right, int& bottom) {
    m_gImageProcess.GetConfirmRegion(left, top, right, bottom);
}

int ImageSidePort::SetDetectSideLineMethod(int method) {
    return static_cast<int>(m_gImageProcess.SetDetectSideLineMethod(method));
}

int ImageSidePort::IsDetectRegionValid(bool valid) {
    m_gImageProcess.m_bDetectRegionValid = valid;
    return 0;
}

int ImageSidePort::IsDetect180Rotate(bool detect) {
    m_gImageProcess.m_bDetect180Rotate = detect;
    return 0;
}

int ImageSidePort::SetRURuzuType(int type) { return static_cast<int>(m_gImageProcess.SetRURuzuType(type)); }

void ImageSidePort::SetCardScale(int width, int height) { m_gImageProcess.SetCardScale(width, height); }

void ImageSidePort::SetPixClear(int threshold) { m_gImageProcess.SetPixClear(threshold); }

void ImageSidePort::SetROI(int left, int top, int right, int bottom) {
    m_gImageProcess.SetROI(left, top, right, bottom);
}

int ImageSidePort::SetVideoStreamDetectSideLineMethod(int kind) {
    return static_cast<int>(m_gImageProcess.SetVideoStreamDetectSideLineMethod(kind));
}

int ImageSidePort::GetSideLine(int* v) {
    return m_gImageProcess.GetSideLine(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11],
                                       v[12], v[13], v[14], v[15])
               ? 1
               : 0;
}

void ImageSidePort::SetTiltCorrectionInfo(int option1, int option2, float minAngle, float maxAngle) {
    m_gImageProcess.SetTiltCorrectionInfo(minAngle, maxAngle, option1, option2);
}

int ImageSidePort::AutoCropImage(unsigned char** rows, int width, int height, int bits, int kind, int& count,
                                 bool& flag) {
    return static_cast<int>(m_gImageProcess.AutoCropImage(rows, width, height, bits, kind, count, flag));
}

void ImageSidePort::GetCropRegion(int index, int& left, int& top, int& right, int& bottom) {
    int direction = 0;
    float angle = 0;
    m_gImageProcess.GetCropRegion(index, left, top, right, bottom, direction, angle);
}

void ImageSidePort::SetExpandCardType(int type, int width, int height) {
    m_gImageProcess.SetExpandCardType(type, width, height);
}

void ImageSidePort::GetProdDirectAngle(int& direction, float& angle) {
    m_gImageProcess.GetProdDirectAngle(direction, angle);
}

void ImageSidePort::SetParameter(int key, int value, int extra) { m_gImageProcess.SetParameter(key, value, extra); }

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
