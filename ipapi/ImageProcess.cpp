// The image-processing object: members, image intake, plain setters and getters, the reset.
#include "ipapi/ImageProcess.h"

#include <algorithm>
#include <cstring>

#include "imagelib/PixelRows.h"
#include "ipapi/IPRecog.h"

// Lower init_priority values are constructed first and objects without the attribute come after
// them, so the constructors run here must not rely on such an object.
CImageProcess m_gImageProcess __attribute__((init_priority(1000)));

int CImageProcess::m_nCount = 0;
int CImageProcess::m_nPix1 = 0;
int CImageProcess::m_nPix2 = 0;
int CImageProcess::m_nPix3 = 0;
int CImageProcess::m_nPixFalseNum = 0;
int CImageProcess::m_nDeskewCount = 0;

// Only the counters go back to zero. The class-wide settings written through this object, such as
// CIPRecog::m_nKernalSubType and CAutoCrop::m_bIsVerification, keep their values.
void CImageProcess::ResetShared() { m_nCount = m_nPix1 = m_nPix2 = m_nPix3 = m_nPixFalseNum = m_nDeskewCount = 0; }

namespace ipapi {
namespace {

// The bytes of one row that hold pixels (the padding is not read from the caller).
size_t PixelBytes(int width, int bitCount) {
    // One-bit rows round up to whole bytes: 10 pixels take (10 + 7) / 8 = 2 bytes, while at 24
    // bits they take 30. Widening before the multiplication keeps a large width from overflowing
    // int.
    return bitCount == 1 ? (size_t(width) + 7) / 8 : size_t(width) * size_t(bitCount / 8);
}

// The image shaped for the caller's rows without clearing it: every row's pixel bytes are copied
// and its padding zeroed after.  False (the image emptied) for a size or depth it cannot hold.
bool Prepare(int width, int height, int bitCount, CRawImage& image) {
    // The size and depth tests stand before InitForOverwrite, so it is only called with a positive
    // size and a depth of 1, 8 or 24.
    if (width < 1 || height < 1 || (bitCount != 1 && bitCount != 8 && bitCount != 24) ||
        !imagerows::InitForOverwrite(&image, width, height, bitCount, 300)) {
        image.Unload();
        return false;
    }
    image.m_nXDpi = image.m_nYDpi = 300;
    return true;
}

void CopyRow(const unsigned char* from, size_t bytes, const CRawImage& image, int y) {
    std::memmove(image.m_ppRows[y], from, bytes);  // the rows may be the image's own
    // As the image was not cleared, the tail would otherwise keep bytes of an earlier frame. For
    // 10 grey pixels, bytes 0 to 9 are copied and the rest of the row is zeroed.
    imagerows::ClearRowTail(image.m_ppRows[y], bytes, size_t(image.m_nRowBytes));
}

}  // namespace

bool ImageFromBlock(const unsigned char* pixels, int width, int height, int bitCount, CRawImage& image) {
    if (pixels == nullptr || !Prepare(width, height, bitCount, image)) {
        image.Unload();
        return false;
    }
    // The stride is the image's own row length, known only after Prepare. The caller's block must
    // be laid out with that same length, or the rows are read from shifted places.
    const size_t stride = size_t(image.m_nRowBytes), bytes = PixelBytes(width, bitCount);
    for (int y = 0; y < height; ++y) CopyRow(pixels + size_t(y) * stride, bytes, image, y);
    return true;
}

bool ImageFromRows(unsigned char* const* rows, int width, int height, int bitCount, CRawImage& image) {
    // The height is tested before the search, because rows + height only marks a valid end for a
    // positive height. A single null row refuses the whole table before any pixel is copied.
    if (rows == nullptr || height < 1 || std::find(rows, rows + height, nullptr) != rows + height ||
        !Prepare(width, height, bitCount, image)) {
        image.Unload();
        return false;
    }
    const size_t bytes = PixelBytes(width, bitCount);
    for (int y = 0; y < height; ++y) CopyRow(rows[y], bytes, image, y);
    return true;
}

void ImageToRows(const CRawImage& image, unsigned char** rows, int& width, int& height, int& bitCount) {
    // The size is written before the null test, so a caller can pass null rows to learn the size,
    // allocate, and call again.
    width = image.m_nWidth;
    height = image.m_nHeight;
    bitCount = image.m_nBitCount;
    if (rows == nullptr || image.IsEmpty()) return;
    const size_t bytes = PixelBytes(width, bitCount);
    // A null entry skips its row. Every other entry needs room for the pixel bytes only, as the
    // padding is not copied.
    for (int y = 0; y < height; ++y)
        if (rows[y] != nullptr) std::memcpy(rows[y], image.m_ppRows[y], bytes);
}

// For corners (10, 20), (110, 24), (114, 90), (6, 86) in a 120 x 100 image the result is (8, 22,
// 112, 88). At width 115 the right edge would be cut to 110; left and top are not bounded.
tagRECT MidpointRect(const int (&c)[4][2], int width, int height) {
    return tagRECT{(c[0][0] + c[3][0]) / 2, (c[0][1] + c[1][1]) / 2, std::min((c[1][0] + c[2][0]) / 2, width - 5),
                   std::min((c[2][1] + c[3][1]) / 2, height - 5)};
}

void MakeGrey(CRawImage& image) {
    if (image.IsEmpty()) return;
    if (image.m_nBitCount == 24) image.TrueColorToGray(nullptr, 0);
    else if (image.m_nBitCount == 1) image.BinToGray(nullptr);
}

}  // namespace ipapi

// ---- image intake ----

long CImageProcess::LoadImageData(unsigned char* pixels, int width, int height, int bitCount) {
    // The previous frame's pixels are overwritten in place when the size is the same.
    return ipapi::ImageFromBlock(pixels, width, height, bitCount, m_imgInput) ? 1 : 0;
}

// The background goes to the cropper only; the image loaded by LoadImageData stays as it is.
int CImageProcess::LoadImageDataBackGround(unsigned char** rows, int width, int height, int bitCount) {
    return m_AutoCrop.LoadImageDataBackGround(rows, width, height, bitCount);
}

bool CImageProcess::InputGrey(CRawImage& grey) const {
    if (m_imgInput.IsEmpty()) return false;
    // MakeGrey converts in place, so it works on a copy and m_imgInput keeps its colours for later
    // calls.
    grey = m_imgInput;
    ipapi::MakeGrey(grey);
    // A result that is not 8-bit after the conversion is reported as failure.
    return grey.m_nBitCount == 8;
}

// ---- setters and getters ----

int CImageProcess::SetDeviceAttribute(int attr1, int attr2, int attr3) {
    return m_AutoCrop.SetDeviceAttribute(attr1, attr2, attr3);
}

int CImageProcess::GetProdDirectAngle(int& direction, float& angle) {
    return m_AutoCrop.ProdGetDirectAngle(direction, angle);
}

void CImageProcess::SetExpandCardType(int type, int width, int height) {
    m_nExpandCardType = type;
    m_nExpandWidth = width;
    m_nExpandHeight = height;
}

long CImageProcess::SetKernalDirectory(wchar_t* directory) {
    CIPRecog::SetEngineDirectory(directory);
    // Setting the directory also puts the platform back to PLATFORM_CARD, so a different choice
    // through SetCardOrBCPlatform has to come after this call.
    CIPRecog::SetPlatform(PLATFORM_CARD);
    return 0;
}

long CImageProcess::SetCardOrBCPlatform(int platform) {
    CIPRecog::SetPlatform(static_cast<enPlatform>(platform));
    return 0;
}

long CImageProcess::SetParameter(int key, int value, int) {
    // The flag is a static member of CAutoCrop, so it reaches every cropper and not just
    // m_AutoCrop.
    if (key == 0) CAutoCrop::m_bIsVerification = value != 0;
    return 0;
}

void CImageProcess::ResetInit() {
    CIPRecog().ReInit();
    m_SIDDLCrop.UnloadDL();
    m_EightCornersCrop.Free();
}

long CImageProcess::SetROI(int left, int top, int right, int bottom) {
    m_rcROI = tagRECT{left, top, right, bottom};
    // The flag is raised whatever the rectangle holds, even all zeros, and ResetInit does not
    // lower it.
    m_bROISet = true;
    return 0;
}

long CImageProcess::SetMinRegionInfo(int width, int height, double factor) {
    m_nMinRegionWidth = width;
    m_nMinRegionHeight = height;
    m_dMinRegionFactor = factor;
    return 0;
}

long CImageProcess::GetConfirmRegion(int& left, int& top, int& right, int& bottom) {
    left = int(m_rcConfirm.left);
    top = int(m_rcConfirm.top);
    right = int(m_rcConfirm.right);
    bottom = int(m_rcConfirm.bottom);
    return 0;
}

long CImageProcess::SetDetectSideLineMethod(int method) {
    m_nSideLineMethod = method;
    return 0;
}

long CImageProcess::SetVideoStreamDetectSideLineMethod(int kind) {
    m_nVideoKind = kind;
    // The kind is stored even when the answer is -1: after kind 5 the caller sees -1, but
    // m_nVideoKind is 5.
    return (kind >= 0 && kind <= 3) || kind == 6 ? 0 : -1;
}

long CImageProcess::SetRURuzuType(int type) {
    m_nRURuzuType = type == 2 ? 5 : type == 1 ? 4 : 0;
    return 0;
}

void CImageProcess::SetCardScale(int width, int height) {
    m_nCardScaleW = width;
    m_nCardScaleH = height;
}

void CImageProcess::SetBCRatio(float ratio) { m_fBCRatio = ratio; }

long CImageProcess::SetGradientRegion(int left, int top, int right, int bottom) {
    m_rcGradient = tagRECT{left, top, right, bottom};
    return 0;
}

void CImageProcess::SetPixClear(int threshold) { m_nPixClear = threshold; }

long CImageProcess::SetTiltCorrectionInfo(float minAngle, float maxAngle, int option1, int option2) {
    m_fTiltMin = minAngle;
    m_fTiltMax = maxAngle;
    m_nTiltParam1 = option1;
    m_nTiltParam2 = option2;
    return 0;
}

int CImageProcess::SetROI_Ratio(double a, double b, double c, double d) {
    const double values[4] = {a, b, c, d};
    std::copy(values, values + 4, m_dROIRatio);
    return 1;
}

namespace {
void ClampedRatios(double a, double b, double c, double d, double (&out)[4]) {
    out[0] = std::max(a, 0.0);
    out[1] = std::max(b, 0.0);
    out[2] = std::min(c, 1.0);
    out[3] = std::min(d, 1.0);
}
}  // namespace

int CImageProcess::SetMinROI_Ratio(double a, double b, double c, double d) {
    ClampedRatios(a, b, c, d, m_dMinROIRatio);
    return 1;
}

int CImageProcess::SetMaxROI_Ratio(double a, double b, double c, double d) {
    ClampedRatios(a, b, c, d, m_dMaxROIRatio);
    return 1;
}

void CImageProcess::SetEvaluateInfo(int a, int b, int c, int d, int e, int f) {
    const int values[6] = {a, b, c, d, e, f};
    std::copy(values, values + 6, m_nEvaluateInfo);
}

void CImageProcess::SetSubKernalTypeVS(int kind) {
    static constexpr int kSubTypes[8] = {18, 7, 12, 7, 18, 18, 17, 7};
    // The range test guards the table index, and kinds outside 0 to 7 get 7. The sub type is
    // class-wide and shared by the three SetSubKernalType methods, so the last call wins for every
    // recogniser.
    CIPRecog::m_nKernalSubType = kind >= 0 && kind < 8 ? kSubTypes[kind] : 7;
}

// The kinds are not interchangeable between the three setters: kind 4 gives 17 here, 18 in
// SetSubKernalTypeVS and 7 in SetSubKernalTypeCloud.
void CImageProcess::SetSubKernalTypeTY(int kind) { CIPRecog::m_nKernalSubType = kind == 0 ? 18 : kind == 4 ? 17 : 7; }

void CImageProcess::SetSubKernalTypeCloud(int kind) { CIPRecog::m_nKernalSubType = kind == 0 ? 18 : 7; }
