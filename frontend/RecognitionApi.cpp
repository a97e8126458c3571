// The recognition C interface: flat functions over the one front-end object MainProcess.  Each
// forwards its arguments to the CProcess method of the same work and returns its answer; no C++
// exception leaves a function (an unexpected one gives the function's failure answer).
//
// The pass-throughs to the image-processing side call its C interface.
#include <exception>
#include <string>
#include <utility>

#include "cardivex/image_process.h"
#include "cardivex/recognition.h"
#include "foundation/module/ApiGuard.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "frontend/LineToRect.h"
#include "frontend/Process.h"
#include "ipapi/ImageProcess.h"

bool bInitRURuzu = false;

namespace {

using foundation::Guarded;
using foundation::GuardedVoid;

// Runs a text getter with the caller's capacity; a null capacity counts as no room (too small).
template <class Work>
int WithCapacity(int fallback, int* capacity, Work&& work) noexcept {
    return Guarded(fallback, [&] {
        if (!capacity) return 1;
        return work(*capacity);
    });
}

// Runs a rectangle getter on four ints holding the caller's values; hands back those it has
// pointers for.
template <class Work>
int WithRect(int fallback, int* left, int* top, int* right, int* bottom, Work&& work) noexcept {
    return Guarded(fallback, [&] {
        int rect[4] = {left ? *left : 0, top ? *top : 0, right ? *right : 0, bottom ? *bottom : 0};
        const int answer = work(rect[0], rect[1], rect[2], rect[3]);
        int* const outs[4] = {left, top, right, bottom};
        for (int i = 0; i < 4; ++i)
            if (outs[i]) *outs[i] = rect[i];
        return answer;
    });
}

// Answers of operations stopped by an unexpected failure.
constexpr int kRecogUnavailable = -5;       // recognition (also on an unexpected failure)
constexpr int kClassifyUnavailable = -6;    // classification (also on an unexpected failure)
constexpr int kImageSideUnavailable = -1;   // image-processing pass-throughs
constexpr int kCropRefused = 0;             // cropping: nothing done
constexpr int kCheckUnavailable = -1;       // document checks: no usable image
constexpr int kSaveFailed = 1;              // output images
constexpr int kMrzNotFound = -10;           // machine-readable-zone recognition: no zone
constexpr int kMrzSignalNone = 0;           // machine-readable-zone signals: nothing seen

int InitFrontEnd(const wchar_t* userText, int type, const wchar_t* dataDirectory) {
    // Initialisation starts from a released front end, so a failed one leaves it not initialised.
    bInitRURuzu = false;
    const int result = MainProcess.InitRURuzu(userText, type, dataDirectory);
    bInitRURuzu = result == 0;
    return result;
}

}  // namespace

// ---- Front-end object, initialisation, teardown --------------------------------------------------

CARDIVEX_API int GetVersionInfo(wchar_t* out, int capacity) {
    return Guarded(1, [&] { return MainProcess.GetVersionInfo(out, capacity); });
}
CARDIVEX_API int GetClassifyResult(void) {
    return Guarded(-1, [] { return MainProcess.GetClassifyResult(); });
}
CARDIVEX_API int InitRURuzu(const wchar_t* userText, int type, const wchar_t* dataDirectory) {
    return Guarded(3, [&] { return InitFrontEnd(userText, type, dataDirectory); });
}
CARDIVEX_API int InitRURuzuANSI(const char* userText, int type, const char* dataDirectory) {
    return Guarded(3, [&] {
        const std::wstring user = CCommanfuncRURuzu::s2ws(userText ? userText : "");
        const std::wstring dir = CCommanfuncRURuzu::s2ws(dataDirectory ? dataDirectory : "");
        return InitFrontEnd(userText ? user.c_str() : nullptr, type, dataDirectory ? dir.c_str() : nullptr);
    });
}
CARDIVEX_API void FreeRURuzu(void) {
    bInitRURuzu = false;
    GuardedVoid([] { MainProcess.FreeRURuzu(); });
}
CARDIVEX_API int ReLoadTemplate(const wchar_t* path) {
    return Guarded(1, [&] { return MainProcess.ReLoadTemplate(path); });
}

// ---- Image intake ------------------------------------------------------------------------------

CARDIVEX_API int LoadImageToMemory(const wchar_t* path, int lightType) {
    return Guarded(-1, [&] { return MainProcess.LoadImageToMemory(path, lightType); });
}
CARDIVEX_API int GetLoadImageError(wchar_t* out, int* capacity) {
    return WithCapacity(3, capacity, [&](int& room) { return MainProcess.GetLoadImageError(out, room); });
}
CARDIVEX_API int LoadFileStream(const unsigned char* bytes, int length, int lightType) {
    return Guarded(-1, [&] { return MainProcess.LoadByteStream(bytes, length, lightType); });
}
CARDIVEX_API int LoadBufferImage(unsigned char* pixels, int width, int height, int bits, int mode) {
    return Guarded(-1, [&] { return MainProcess.LoadBufferImage(pixels, width, height, bits, mode); });
}
CARDIVEX_API int LoadBufferImageAndroidEx(unsigned char* pixels, int width, int height, int stride) {
    return Guarded(-1, [&] { return MainProcess.LoadBufferImageAndroidEx(pixels, width, height, stride); });
}
CARDIVEX_API int LoadBufferImageMRZIOS(unsigned char* pixels, int width, int height, int bits) {
    return Guarded(-1, [&] { return MainProcess.LoadBufferImageMRZIOS(pixels, width, height, bits); });
}
CARDIVEX_API int LoadBufferImageEx(unsigned char* frame, int width, int height, int depth, int mode) {
    return Guarded(-1, [&] { return MainProcess.LoadBufferImageEx(frame, width, height, depth, mode); });
}
CARDIVEX_API int CheckPicIsClear(unsigned char* pixels, int width, int height, int bits) {
    return Guarded(-1, [&] { return MainProcess.CheckPicIsClear(pixels, width, height, bits); });
}
CARDIVEX_API int LoadImageData(unsigned char* pixels, int width, int height, int bits, int lightType, int xRes,
                               int yRes, int flag) {
    return Guarded(-1, [&] {
        return MainProcess.LoadImageData(pixels, width, height, bits, lightType, xRes, yRes, flag);
    });
}
CARDIVEX_API int LoadImagePath(const wchar_t* path, int lightType) {
    return Guarded(-1, [&] { return MainProcess.LoadImagePath(path, lightType); });
}
CARDIVEX_API int ResetImageData(int flag) {
    return Guarded(-1, [&] { return MainProcess.ResetImageData2PassportDevice(flag); });
}

// ---- Recognition -------------------------------------------------------------------------------

CARDIVEX_API int Recog(int mask) {
    return Guarded(kRecogUnavailable, [&] { return MainProcess.Recog(mask); });
}
CARDIVEX_API int RecogEX(void) {
    return Guarded(kRecogUnavailable, [] { return MainProcess.RecogEX(); });
}
CARDIVEX_API int RecogRURuzu(void) {
    return Guarded(kRecogUnavailable, [] { return MainProcess.RecogRURuzu(); });
}
CARDIVEX_API int AutoProcessImage(void) {
    return Guarded(-1, [] { return MainProcess.AutoProcessImage(); });
}
CARDIVEX_API int RecogRURuzuEX(int mainId, int subId) {
    return Guarded(kRecogUnavailable, [&] { return MainProcess.RecogFittedRURuzuEX(mainId, subId); });
}
CARDIVEX_API int RecognizeSpecifiedRURuzu(int mainId, int subId) {
    return Guarded(kRecogUnavailable, [&] { return MainProcess.RecognizeSpecifiedRURuzu(mainId, subId); });
}
// There is no acquisition device.
CARDIVEX_API int AcquireAndRecogRURuzu(int, int, int) { return -4; }

// ---- Card identifiers and classification -------------------------------------------------------

CARDIVEX_API int SetRecogID(int mainId, int* subIds, int count) {
    return Guarded(0, [&] { return MainProcess.SetRecogID(mainId, subIds, count); });
}
CARDIVEX_API int AddRecogID(int mainId, int* subIds, int count) {
    return Guarded(0, [&] { return MainProcess.AddRecogID(mainId, subIds, count); });
}
CARDIVEX_API int SetRURuzuID(int mainId, int* subIds, int count) {
    return Guarded(-1, [&] { return MainProcess.SetRURuzuID(mainId, subIds, count); });
}
CARDIVEX_API int AddRURuzuID(int mainId, int* subIds, int count) {
    return Guarded(-1, [&] { return MainProcess.AddRURuzuID(mainId, subIds, count); });
}
CARDIVEX_API int GetSubID(void) {
    return Guarded(0, [] { return MainProcess.GetSubID(); });
}
CARDIVEX_API int GetSubIDV2(void) { return MainProcess.GetSubIDV2(); }
CARDIVEX_API void ResetRURuzuID(void) { MainProcess.ResetRURuzuID(); }
CARDIVEX_API int SetRURuzuRecogID(int* mainIds, int count) {
    return Guarded(-1, [&] { return MainProcess.SetRURuzuRecogID(mainIds, count); });
}
CARDIVEX_API int SetRURuzuRejectType(int mainId, bool reject) {
    return Guarded(0, [&] { return MainProcess.SetRURuzuRejectType(mainId, reject); });
}
namespace {
// Runs a classification on three ints holding the caller's values; hands back those it has
// pointers for.
template <class Work>
int WithClassOutputs(int* mainId, int* subId, int* orientation, Work&& work) noexcept {
    return Guarded(kClassifyUnavailable, [&] {
        int out[3] = {mainId ? *mainId : 0, subId ? *subId : 0, orientation ? *orientation : 0};
        const int answer = work(out[0], out[1], out[2]);
        int* const outs[3] = {mainId, subId, orientation};
        for (int i = 0; i < 3; ++i)
            if (outs[i]) *outs[i] = out[i];
        return answer;
    });
}
}  // namespace
CARDIVEX_API int ClassifyRURuzu(int kind, int* mainId, int* subId, int* orientation) {
    return WithClassOutputs(mainId, subId, orientation,
                            [&](int& m, int& s, int& o) { return MainProcess.ClassifyFittedRURuzu(kind, m, s, o); });
}
CARDIVEX_API int AutoClassifyRURuzu(int* mainId, int* subId, int* orientation) {
    return WithClassOutputs(mainId, subId, orientation,
                            [&](int& m, int& s, int& o) { return MainProcess.AutoClassifyRURuzu(m, s, o); });
}

// ---- Recognition settings and image-processing pass-throughs -----------------------------------

CARDIVEX_API int SetLanguage(int language) {
    return Guarded(-1, [&] { return MainProcess.SetLanguage(language); });
}
CARDIVEX_API void DisableRejectFunction(void) {
    GuardedVoid([] { MainProcess.DisableRejectionFunction(); });
}
CARDIVEX_API void SetReadAllDG(int value) {
    GuardedVoid([&] { MainProcess.SetReadAllDG(value); });
}
CARDIVEX_API void SetParameter(int mode, int mainId) {
    GuardedVoid([&] { MainProcess.SetParameter(mode, mainId); });
}
CARDIVEX_API int SetProcessType(int first, int second) {
    GuardedVoid([&] { MainProcess.SetProcessType(first, second); });
    return 0;
}
CARDIVEX_API int SetRotateType(int type) {
    return Guarded(-1, [&] { return MainProcess.SetRotateType(type); });
}
CARDIVEX_API int SetCurrentRegionType(int regionType) {
    return Guarded(-101, [&] { return MainProcess.SetCurrentRegionType(regionType); });
}
CARDIVEX_API int GetRequiredImageType(int kind) {
    return Guarded(-1, [&] { return MainProcess.GetRequiredImageType(kind); });
}
CARDIVEX_API void SetExpandCardTypeEx(int productType, int width, int height) {
    CProcess::SetExpandCardType(productType, width, height);
}
CARDIVEX_API int SetDeviceAttribute(int attr1, int attr2, int attr3) {
    return Guarded(kImageSideUnavailable, [=] { return IPSetDeviceAttribute(attr1, attr2, attr3); });
}
CARDIVEX_API int SetDLRecogAttribute(int mainId, int attribute, int) {
    return Guarded(-1, [&] { return MainProcess.SetDLRecogAttribute(mainId, attribute); });
}
CARDIVEX_API int LoadImageDataBackGround(unsigned char** rows, int width, int height, int bits) {
    return Guarded(kImageSideUnavailable, [=] { return IPLoadImageDataBackGround(rows, width, height, bits); });
}

// ---- Whole-flow recognition --------------------------------------------------------------------

CARDIVEX_API int RecogRURuzuID(void) {
    return Guarded(-1, [] { return MainProcess.RecogRURuzuID(); });
}
CARDIVEX_API int RecogRURuzuIDSFZ(void) {
    return Guarded(-1, [] { return MainProcess.RecogRURuzuIDSFZ(); });
}
CARDIVEX_API int RecogRURuzuIDW(void) {
    return Guarded(-1, [] { return MainProcess.RecogRURuzuIDW(); });
}

// ---- Cropping and rotation ---------------------------------------------------------------------

CARDIVEX_API int ProcessImage(int kind) {
    return Guarded(kCropRefused, [=] { return MainProcess.ProcessImage(kind); });
}
CARDIVEX_API int AutoCropImage(int type) {
    return Guarded(kCropRefused, [=] { return MainProcess.AutoCropImage(type); });
}
CARDIVEX_API int AutoRotateImage(int type) {
    return Guarded(kCropRefused, [=] { return MainProcess.AutoRotateImage(type) ? 1 : 0; });
}
CARDIVEX_API int SpecialAutoCropImage(void) {
    return Guarded(kCropRefused, [] { return MainProcess.SpecialAutoCropImage(); });
}
CARDIVEX_API int SpecialAutoCropImageEx(void) {
    return Guarded(kCropRefused, [] { return MainProcess.SpecialAutoCropImageEx(); });
}
CARDIVEX_API int CroppingImagePassportReader(void) {
    return Guarded(1, [] { return MainProcess.CroppingImagePassportReader(); });
}
CARDIVEX_API int SpecialAutoCropImageExt(int type) {
    return Guarded(kCropRefused, [=] { return MainProcess.SpecialAutoCropImageEx(type); });
}
CARDIVEX_API int DetectCardBorderEx(unsigned char** rows, int width, int height, int bits, bool* found, bool* turned,
                                    int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4,
                                    bool flagA, float value, int* kind, float* angle, bool flagB) {
    return Guarded(kImageSideUnavailable, [=] {
        bool outs[2] = {false, false};  // outputs only: the caller's values are never read
        int* const corners[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
        int c[8] = {};
        for (int i = 0; i < 8; ++i) c[i] = corners[i] ? *corners[i] : 0;
        int direction = kind ? *kind : 0;
        float a = angle ? *angle : 0;
        const int answer = MainProcess.DetectCardBorderEx(rows, width, height, bits, outs[0], outs[1], c[0], c[1], c[2],
                                                          c[3], c[4], c[5], c[6], c[7], flagA, value, direction, a,
                                                          flagB);
        if (found) *found = outs[0];
        if (turned) *turned = outs[1];
        for (int i = 0; i < 8; ++i)
            if (corners[i]) *corners[i] = c[i];
        if (kind) *kind = direction;
        if (angle) *angle = a;
        return answer;
    });
}

// ---- Side lines, video corners and acquisition signal ------------------------------------------

CARDIVEX_API int SetROI(int left, int top, int right, int bottom) {
    return MainProcess.SetROI(left, top, right, bottom);
}
CARDIVEX_API int ConfirmSideLine(unsigned char* pixels, int width, int height, int bits, float* a, float* b,
                                 float* c, float* d) {
    return Guarded(kImageSideUnavailable, [=] {
        float angles[4] = {a ? *a : 0, b ? *b : 0, c ? *c : 0, d ? *d : 0};
        const int answer =
            MainProcess.ConfirmSideLine(pixels, width, height, bits, angles[0], angles[1], angles[2], angles[3]);
        float* const outs[4] = {a, b, c, d};
        for (int i = 0; i < 4; ++i)
            if (outs[i]) *outs[i] = angles[i];
        return answer;
    });
}
CARDIVEX_API int ConfirmSideLineEx(int mode) {
    return Guarded(-1, [=] { return MainProcess.ConfirmSideLineEx(mode); });
}
CARDIVEX_API int SetConfirmSideMethod(int method) {
    return Guarded(kImageSideUnavailable, [=] { return MainProcess.SetConfirmSideMethod(method); });
}
CARDIVEX_API int SetDetectRURuzuType(int type) {
    return Guarded(kImageSideUnavailable, [=] { return MainProcess.SetDetectRURuzuType(type); });
}
CARDIVEX_API int IsDetectRegionValid(bool value) {
    return Guarded(kImageSideUnavailable, [=] { return MainProcess.IsDetectRegionValid(value); });
}
CARDIVEX_API int IsDetect180Rotate(bool value) {
    return Guarded(kImageSideUnavailable, [=] { return MainProcess.IsDetect180Rotate(value); });
}
CARDIVEX_API int CropBySideLine(void) {
    return Guarded(-1, [] { return MainProcess.CropBySideLine(); });
}
CARDIVEX_API int CheckPicIsClearEx(void) {
    return Guarded(-1, [] { return MainProcess.CheckPicIsClearEx(); });
}
CARDIVEX_API int GetRealTimeFourConersEx(int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4) {
    int corners[8] = {};
    const int answer = Guarded(-1, [&] { return MainProcess.GetRealTimeFourConersEx(corners); });
    int* const outs[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    for (int i = 0; i < 8; ++i)
        if (outs[i]) *outs[i] = answer == 1 ? corners[i] : 0;
    return answer;
}
CARDIVEX_API int GetFourSideLines(int* l1, int* l2, int* l3, int* l4, int* l5, int* l6, int* l7, int* l8, int* l9,
                                  int* l10, int* l11, int* l12, int* l13, int* l14, int* l15, int* l16) {
    int* const outs[16] = {l1, l2, l3, l4, l5, l6, l7, l8, l9, l10, l11, l12, l13, l14, l15, l16};
    int values[16] = {};
    for (int i = 0; i < 16; ++i) values[i] = outs[i] ? *outs[i] : 0;
    const int answer = Guarded(-2, [&] { return MainProcess.GetFourSideLines(values); });
    for (int i = 0; i < 16; ++i)
        if (outs[i]) *outs[i] = values[i];
    return answer;
}
CARDIVEX_API void SetPixClearEx(int value) { MainProcess.SetPixClear(value); }
CARDIVEX_API void SetPixClear(int value) {
    GuardedVoid([=] { m_gImageProcess.SetPixClear(value); });
}
CARDIVEX_API void SetVideoStreamCropTypeEx(int type) { MainProcess.SetVideoStreamCropType(type); }
CARDIVEX_API int GetAcquireSignalType(unsigned char* grey, int width, int height) {
    return Guarded(0, [=] { return MainProcess.GetAcquireSignalType(grey, width, height); });
}
CARDIVEX_API int GetAcquireSignalTypeEx(unsigned char* grey, int width, int height) {
    return Guarded(0, [=] { return MainProcess.GetAcquireSignalTypeEx(grey, width, height); });
}
CARDIVEX_API int GetAcquireSignalTypeExt(unsigned char* grey, int width, int height, int kind) {
    return Guarded(0, [=] { return MainProcess.GetAcquireSignalTypeEx(grey, width, height, kind); });
}

// ---- Document checks ---------------------------------------------------------------------------

CARDIVEX_API int DetectLightspot(void) {
    return Guarded(kCheckUnavailable, [] { return MainProcess.DetectLightspot(); });
}
CARDIVEX_API int IDCopyPredict(int enable) {
    return Guarded(kCheckUnavailable, [=] { return MainProcess.IDCopyPredict(enable); });
}
CARDIVEX_API int FibreDetect(int minimum) {
    return Guarded(kCheckUnavailable, [=] { return MainProcess.FibreDetect(minimum); });
}
CARDIVEX_API int CompleteDetect(int enable) {
    return Guarded(kCheckUnavailable, [=] { return MainProcess.CompleteDetect(enable); });
}
CARDIVEX_API int CheckUVDoc(int value) {
    return Guarded(0, [=] { return MainProcess.CheckUVDocEx(value) ? 1 : 0; });
}
CARDIVEX_API int GetImageSourceType(int enable, int flags) {
    return Guarded(0, [=] { return MainProcess.GetImageSourceType(enable, flags); });
}
CARDIVEX_API int GetThaiFeaturePos(int* x, int* y) {
    return Guarded(1, [=] { return MainProcess.GetThaiFeaturePos(x, y); });
}
CARDIVEX_API void GetFibrePos(int index, int* left, int* top, int* right, int* bottom) {
    WithRect(0, left, top, right, bottom, [=](int& l, int& t, int& r, int& b) {
        MainProcess.GetFibrePos(index, l, t, r, b);
        return 0;
    });
}
CARDIVEX_API int GetCardInfo(int index, wchar_t* cardName, wchar_t* regionName, int* mainId, int* regionCode,
                             bool* autoClass, int* sizeType) {
    return Guarded(-1, [=] {
        int id = mainId ? *mainId : 0, region = regionCode ? *regionCode : 0, size = sizeType ? *sizeType : 0;
        bool automatic = false;  // output only: the caller's value is never read
        const int answer = MainProcess.GetCardInfo(index, cardName, regionName, id, region, automatic, size);
        if (mainId) *mainId = id;
        if (regionCode) *regionCode = region;
        if (autoClass) *autoClass = automatic;
        if (sizeType) *sizeType = size;
        return answer;
    });
}

// ---- Output images, head image and image settings ----------------------------------------------

CARDIVEX_API int SaveImage(const wchar_t* path) {
    return Guarded(kSaveFailed, [=] { return MainProcess.SaveImage(path); });
}
CARDIVEX_API int SaveGrayImage(const wchar_t* path) {
    return Guarded(kSaveFailed, [=] { return MainProcess.SaveGrayImage(path); });
}
CARDIVEX_API int SaveRecogImage(const wchar_t* path) {
    return Guarded(kSaveFailed, [=] { return MainProcess.SaveRecogImage(path); });
}
CARDIVEX_API int SaveRecogGrayImage(const wchar_t* path) {
    return Guarded(kSaveFailed, [=] { return MainProcess.SaveRecogGrayImage(path); });
}
CARDIVEX_API int SaveHeadImage(const wchar_t* path) {
    return Guarded(kSaveFailed, [=] { return MainProcess.SaveHeadImage(path); });
}
CARDIVEX_API int SaveThaiIDBarCodeImage(const wchar_t* path) {
    return Guarded(kSaveFailed, [=] { return MainProcess.SaveThaiIDBarCodeImage(path); });
}
CARDIVEX_API int GetHeadImageData(unsigned char* out, int* width, int* height, int* bits, int* size) {
    return Guarded(2, [=] {
        if (!width || !height || !bits || !size) return MainProcess.m_imgHead.IsEmpty() ? 1 : 2;
        return MainProcess.GetHeadImageData(out, *width, *height, *bits, *size);
    });
}
CARDIVEX_API int GetHeadImagePos(int* left, int* top, int* right, int* bottom) {
    return WithRect(0, left, top, right, bottom,
                    [](int& l, int& t, int& r, int& b) { return MainProcess.GetHeadImagePos(l, t, r, b); });
}
CARDIVEX_API int SplitChineseAddress(const wchar_t* address, wchar_t* out, int capacity) {
    return Guarded(-1, [=] { return MainProcess.SplitAdress(address, out, capacity); });
}
CARDIVEX_API void SetGpuID(int id) { MainProcess.SetGpuID(id); }
CARDIVEX_API int SetParameterCommon(int a, int b, int c, int d) {
    return Guarded(0, [=] { return MainProcess.SetParameterCommon(a, b, c, d); });
}
CARDIVEX_API int SetIOStatus(int a, bool b) { return MainProcess.SetIOStatus(a, b); }
CARDIVEX_API int IsCardOn(void) { return MainProcess.IsCardOn(); }

// ---- Line-to-rectangle finder ------------------------------------------------------------------

namespace {
// Loads the image file (an unreadable one leaves the image empty) and runs one finder operation.
template <class Find>
int FindRect(const wchar_t* imagePath, int* left, int* top, int* right, int* bottom, Find find) {
    return Guarded(1, [&] {
        if (!left || !top || !right || !bottom) return 1;
        CRawImage image;
        if (imagePath) image.Load(imagePath);
        libRURuzuKernal::CLineToRect finder;
        return find(finder, image, *left, *top, *right, *bottom);
    });
}
}  // namespace

CARDIVEX_API int GetRectPos(const wchar_t* imagePath, int* left, int* top, int* right, int* bottom, int kind,
                            const wchar_t* outputPath) {
    return FindRect(imagePath, left, top, right, bottom,
                    [&](libRURuzuKernal::CLineToRect& f, const CRawImage& img, int& l, int& t, int& r, int& b) {
                        return f.GetRectPos(img, l, t, r, b, kind, outputPath);
                    });
}
CARDIVEX_API int GetRectPosVehicleNum(const wchar_t* imagePath, int* left, int* top, int* right, int* bottom,
                                      int kind, const wchar_t* outputPath) {
    return FindRect(imagePath, left, top, right, bottom,
                    [&](libRURuzuKernal::CLineToRect& f, const CRawImage& img, int& l, int& t, int& r, int& b) {
                        return f.GetRectPosVehicleNum(img, l, t, r, b, kind, outputPath);
                    });
}

// ---- Results, field names and positions --------------------------------------------------------

CARDIVEX_API int GetRURuzuName(wchar_t* out, int* capacity) {
    return WithCapacity(-1, capacity, [&](int& room) { return MainProcess.GetRURuzuName(out, room); });
}
CARDIVEX_API int GetRecogResult(int fieldIndex, wchar_t* out, int* capacity) {
    return WithCapacity(3, capacity, [&](int& room) { return MainProcess.GetRecogResult(fieldIndex, out, room); });
}
CARDIVEX_API int GetFieldName(int fieldIndex, wchar_t* out, int* capacity) {
    return WithCapacity(3, capacity, [&](int& room) { return MainProcess.GetFieldName(fieldIndex, out, room); });
}
CARDIVEX_API int GetFieldConf(int fieldIndex) {
    return Guarded(0, [&] { return MainProcess.GetFieldConf(fieldIndex); });
}
CARDIVEX_API int GetResultType(int fieldIndex) {
    return Guarded(0, [&] { return MainProcess.GetFieldAttribute(fieldIndex); });
}
CARDIVEX_API int GetRecogFieldPos(int fieldIndex, int* left, int* top, int* right, int* bottom) {
    return WithRect(3, left, top, right, bottom,
                    [&](int& l, int& t, int& r, int& b) { return MainProcess.GetRecogFieldPos(fieldIndex, l, t, r, b); });
}
namespace {
// Hands eight mapped ints out to the pointers that are set.
void WriteCorners(const int* corners, int* const* outs) {
    for (int i = 0; i < 8; ++i)
        if (outs[i]) *outs[i] = corners[i];
}
}  // namespace
CARDIVEX_API int GetSrcRecogFieldPos(int fieldIndex, int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4,
                                     int* y4) {
    return Guarded(3, [&] {
        int corners[8] = {};
        const int answer = MainProcess.GetSrcRecogFieldPos(fieldIndex, corners);
        int* const outs[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
        WriteCorners(corners, outs);
        return answer;
    });
}
// Character positions are not kept per field: nothing is written.
CARDIVEX_API int GetRecogResultPos(int fieldIndex, int unitIndex, int* left, int* top, int* right, int* bottom) {
    return MainProcess.GetRecogResultPos(fieldIndex, unitIndex, left, top, right, bottom);
}
CARDIVEX_API int GetSrcRecogResultPos(int fieldIndex, int unitIndex, int* x1, int* y1, int* x2, int* y2, int* x3,
                                      int* y3, int* x4, int* y4) {
    return Guarded(3, [&] {
        int corners[8] = {};
        const int answer = MainProcess.GetSrcRecogResultPos(fieldIndex, unitIndex, corners);
        int* const outs[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
        if (answer == 0) WriteCorners(corners, outs);
        return answer;
    });
}
CARDIVEX_API int GetRURuzuRecogResult(int mainId, int position, wchar_t* out, int* capacity) {
    return WithCapacity(-1, capacity, [&](int& room) { return MainProcess.GetRURuzuRecogResult(mainId, position, out, room); });
}
CARDIVEX_API int GetRURuzuRecogFieldName(int mainId, int position, wchar_t* out, int* capacity) {
    return WithCapacity(-1, capacity, [&](int& room) { return MainProcess.GetRURuzuRecogFieldName(mainId, position, out, room); });
}
CARDIVEX_API int RegionPos4Cloud(int mainId, int fieldIndex, int* left, int* top, int* right, int* bottom) {
    return WithRect(3, left, top, right, bottom,
                    [&](int& l, int& t, int& r, int& b) { return MainProcess.RegionPos4Cloud(mainId, fieldIndex, l, t, r, b); });
}
CARDIVEX_API int SaveRecImg4Cloud(int mainId, const wchar_t* path) {
    return Guarded(1, [&] { return MainProcess.SaveRecImg4Cloud(mainId, path); });
}
CARDIVEX_API int GetFieldRecogUnitsNum(int fieldIndex) {
    return Guarded(-1, [&] { return MainProcess.GetFieldRecogUnitsNum(fieldIndex); });
}
CARDIVEX_API int GetFieldRecogUnitPos(int fieldIndex, int n, int* left, int* top, int* right, int* bottom) {
    return WithRect(-1, left, top, right, bottom,
                    [&](int& l, int& t, int& r, int& b) { return MainProcess.GetFieldRecogUnitPos(fieldIndex, n, l, t, r, b); });
}
CARDIVEX_API int GetFieldRecogUnitCharsPos(int fieldIndex, int n, int charIndex, int* left, int* top, int* right,
                                           int* bottom) {
    return Guarded(-1,
                   [&] { return MainProcess.GetFieldRecogUnitCharsPos(fieldIndex, n, charIndex, left, top, right, bottom); });
}
CARDIVEX_API int GetFieldRecogUnitResult(int fieldIndex, int n, wchar_t* out, int* capacity) {
    return WithCapacity(-1, capacity, [&](int& room) { return MainProcess.GetFieldRecogUnitResult(fieldIndex, n, out, room); });
}
CARDIVEX_API int GetRUruzuFieldRecogUnitsNum(int mainId, int fieldIndex) {
    return Guarded(0, [&] { return MainProcess.GetRUruzuFieldRecogUnitsNum(mainId, fieldIndex); });
}
CARDIVEX_API int GetRUruzuFieldRecogUnitCharsPos(int mainId, int fieldIndex, int n, int charIndex, int* left,
                                                 int* top, int* right, int* bottom) {
    return Guarded(0, [&] {
        return MainProcess.GetRUruzuFieldRecogUnitCharsPos(mainId, fieldIndex, n, charIndex, left, top, right,
                                                          bottom);
    });
}
CARDIVEX_API int GetRUruzuFieldRecogUnitResult(int mainId, int fieldIndex, int n, wchar_t* out, int* capacity) {
    return WithCapacity(0, capacity, [&](int& room) { return MainProcess.GetRUruzuFieldRecogUnitResult(mainId, fieldIndex, n, out, room); });
}
CARDIVEX_API void GetCropPos18(int* out) {
    GuardedVoid([&] { MainProcess.GetCropPos(out); });
}

// ---- Machine-readable-zone entries -------------------------------------------------------------

CARDIVEX_API int GetAcquireMRZSignal(unsigned char* grey, int width, int height, int* left, int* top, int* right,
                                     int* bottom) {
    return WithRect(kMrzSignalNone, left, top, right, bottom, [&](int& l, int& t, int& r, int& b) {
        return MainProcess.GetAcquireMRZSignal(grey, width, height, l, t, r, b);
    });
}
CARDIVEX_API int GetAcquireMRZSignalEx(unsigned char* grey, int stride, int height, int left, int right, int top,
                                       int bottom, int rotation) {
    return Guarded(kMrzSignalNone, [&] {
        return MainProcess.GetAcquireMRZSignalEx(grey, stride, height, left, right, top, bottom, rotation);
    });
}
CARDIVEX_API int GetAcquireMRZSignalIOS(unsigned char** rows, int width, int height, int left, int right, int top,
                                        int bottom, int rotation) {
    return Guarded(kMrzSignalNone, [&] {
        return MainProcess.GetAcquireMRZSignalIOS(rows, width, height, left, right, top, bottom, rotation);
    });
}
CARDIVEX_API int RecogNV21ImageEx(unsigned char* grey, int stride, int height, int left, int right, int top,
                                  int bottom, int rotation, int mainId, int subId) {
    return Guarded(kMrzSignalNone, [&] {
        return MainProcess.RecogNV21ImageEx(grey, stride, height, left, right, top, bottom, rotation, mainId, subId);
    });
}
CARDIVEX_API int RecogMRZ(int left, int top, int right, int bottom, bool locate) {
    return Guarded(kMrzNotFound, [&] { return MainProcess.RecogMRZ(left, top, right, bottom, locate); });
}
CARDIVEX_API int RecogMRZEx(void) {
    return Guarded(kMrzNotFound, [] { return MainProcess.RecogMRZEx(); });
}
CARDIVEX_API int RecogThreeLinesMRZ(void) {
    return Guarded(kMrzNotFound, [] { return MainProcess.RecogThreeLinesMRZ(); });
}
CARDIVEX_API int RecogTwoLines36MRZ(void) {
    return Guarded(kMrzNotFound, [] { return MainProcess.RecogTwoLines36MRZ(); });
}
CARDIVEX_API int RecogIDNumber(void) {
    return Guarded(kMrzNotFound, [] { return MainProcess.RecogIDNumber(); });
}
CARDIVEX_API int Analyse_MRZ(const wchar_t* text, int a, int b) {
    return Guarded(1, [&] { return MainProcess.Analyse_MRZ(text, a, b); });
}
CARDIVEX_API int GetAnalyseMRZFieldName(int index, wchar_t* out, int* capacity) {
    return WithCapacity(3, capacity, [&](int& room) { return MainProcess.GetAnalyseMRZFieldName(index, out, room); });
}
CARDIVEX_API int GetAnalyseMRZResult(int index, wchar_t* out, int* capacity) {
    return WithCapacity(3, capacity, [&](int& room) { return MainProcess.GetAnalyseMRZResult(index, out, room); });
}
CARDIVEX_API int DetectRecogMRZ(unsigned char** rows, int width, int height, int bits, wchar_t* out, int* capacity) {
    return Guarded(0, [&] {
        int none = 0;  // a missing capacity is no room
        return MainProcess.DetectRecogMRZ(rows, width, height, bits, out, capacity ? *capacity : none);
    });
}

// ---- Constant answers: no business cards, no acquisition device ---------------------------------

CARDIVEX_API int RecogBusinessCard(void) { return -1; }
CARDIVEX_API int GetBusinessCardResult(void) { return -1; }
CARDIVEX_API int GetBusinessCardFieldName(void) { return -1; }
CARDIVEX_API int GetBusinessCardPosition(void) { return -1; }
CARDIVEX_API int GetBusinessCardResultCount(void) { return -1; }
CARDIVEX_API int RecogBusinessImage(void) { return -1; }
CARDIVEX_API int GetBCardCharCount(void) { return -1; }
CARDIVEX_API int GetBCardCharPosition(void) { return -1; }
CARDIVEX_API int SetBCardSaveImagePath(void) { return -1; }
CARDIVEX_API int InheritCurrentAnchors(void) { return 0; }
CARDIVEX_API int GetCurrentDevice(wchar_t*, int) { return 0; }
CARDIVEX_API int CheckDeviceOnline(void) { return 0; }
CARDIVEX_API int GetButtonDownType(void) { return -1; }
CARDIVEX_API int GetGrabSignalType(void) { return -1; }

// ---- Text converters ---------------------------------------------------------------------------

CARDIVEX_API int UTF8CharToWChar(wchar_t* out, const char* text, int capacity) {
    return Guarded(-1, [&] { return CCommanfuncRURuzu::UTF8CharToWChar(out, text, capacity); });
}
CARDIVEX_API int WCharToUTF8Char(char* out, const wchar_t* text, int size) {
    return Guarded(0, [&] { return CCommanfuncRURuzu::WCharToUTF8Char(out, text, size); });
}
