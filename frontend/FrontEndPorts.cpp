/*
 * Forwards the front end's corner-finder calls to the IP functions through one process-wide port
 * object. Callers reach it through ImageSide(), and SetImageSidePort can swap in another
 * implementation. The slot is filled with the default on first use and refilled whenever null is
 * installed, so it can always be dereferenced.
 */
#include "frontend/FrontEndPorts.h"

#include "cardivex/image_process.h"

#include "ipapi/ImageProcess.h"

namespace frontend {

namespace {

// A function-local static is built on the first call, so the port is usable even during the static
// initialisation of other files.
std::unique_ptr<ImageSidePort>& ImageSideSlot() {
    static std::unique_ptr<ImageSidePort> slot = std::make_unique<ImageSidePort>();
    return slot;
}

}  // namespace

// Call this after a corner finder, since it reads what the last search left behind.
void ImageSidePort::GetCropPos(std::vector<int>& positions) { IPGetCropPos(&positions); }

int ImageSidePort::PTFindFourCorners(std::vector<CRawImage>& crops, CRawImage& image, int kind, int width,
                                     int height) {
    return IPPTFindFourCorners(&crops, &image, kind, width, height);
}

int ImageSidePort::PTFindFourCornersDL(const WideText& directory, std::vector<CRawImage>& crops, CRawImage& image,
                                       int kind, int width, int height) {
    // The named local keeps the buffer behind c_str() alive until the call returns.
    const std::wstring dir(directory.begin(), directory.end());
    return IPPTFindFourCornersDL(dir.c_str(), &crops, &image, kind, width, height);
}

int ImageSidePort::PTFindFourCornersObjDet(const WideText& directory, std::vector<CRawImage>& crops,
                                           CRawImage& image, int kind, int width, int height) {
    const std::wstring dir(directory.begin(), directory.end());
    return IPPTFindFourCornersObjDet(dir.c_str(), &crops, &image, kind, width, height);
}

int ImageSidePort::PTFindEightCornersDL(const WideText& directory, std::vector<CRawImage>& crops, CRawImage& image,
                                        int kind, int width, int height, int mainType, int subType, int option,
                                        const WideText& text) {
    // The trailing text argument is handed on as the last parameter, converted in the same way as
    // the directory.
    const std::wstring dir(directory.begin(), directory.end()), model(text.begin(), text.end());
    return IPPTFindEightCornersDL(dir.c_str(), &crops, &image, kind, width, height, mainType, subType, option,
                                  model.c_str());
}

int ImageSidePort::PTFindFourPointCornersDL(const WideText& directory, std::vector<CRawImage>& crops,
                                            CRawImage& image, int kind, int width, int height, int mainType,
                                            int subType, int option, const WideText& text) {
    const std::wstring dir(directory.begin(), directory.end()), model(text.begin(), text.end());
    return IPPTFindFourPointCornersDL(dir.c_str(), &crops, &image, kind, width, height, mainType, subType, option,
                                      model.c_str());
}

// Fetch the reference anew for each use; installing another port destroys the object it refers to.
ImageSidePort& ImageSide() { return *ImageSideSlot(); }

void SetImageSidePort(std::unique_ptr<ImageSidePort> port) {
    // The assignment takes ownership of the new port and deletes the previous one.
    ImageSideSlot() = port ? std::move(port) : std::make_unique<ImageSidePort>();
}

void ResetFrontEndPorts() {
    SetImageSidePort(nullptr);
}

}  // namespace frontend
