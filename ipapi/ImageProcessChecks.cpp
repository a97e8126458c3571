// The image-processing object's side-line confirmation and image checks: the frame-line
// detectors of the line detectors and the region checks of the corner confirmation, called
// directly.
#include <algorithm>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/ConfirmSideByID.h"
#include "corners/DetectDirectNew.h"
#include "corners/DetectLightspot.h"
#include "corners/DetectMRCode.h"
#include "corners/DetectRegionValid.h"
#include "corners/EvaluateBinary.h"
#include "corners/SkewCalculate.h"
#include "detect/ImageScale.h"
#include "detect/QXLineDetector.h"
#include "ipapi/IPRecog.h"
#include "ipapi/ImageProcess.h"

namespace {

// Passed to the line detector by ConfirmSideLineOn, SideLinesOnly and GetSideLine, so a change
// shifts the results of all three.
constexpr double kLineScale = 0.4;
// The ID-card detector's misses that force a side check.
constexpr int kForcedCheckMisses = 10;

// The inner rectangle of corners clockwise from the top-left.
tagRECT InnerRect(const int (&c)[4][2]) {
    // Each edge takes the more inward of its two corners, so a tilted frame gives a rectangle
    // inside it. Corners (10,12), (200,8), (205,120), (6,118) give left 10, top 12, right 200,
    // bottom 118.
    return tagRECT{std::max(c[0][0], c[3][0]), std::max(c[0][1], c[1][1]), std::min(c[1][0], c[2][0]),
                   std::min(c[2][1], c[3][1])};
}

// A grey image from a caller's pixel block: 24-bit converted, 8-bit taken, any other depth a
// blank grey image of the size.  False (image empty) for null pixels or a size below 1.
bool GreyFromBlock(const unsigned char* pixels, int width, int height, int bitCount, CRawImage& grey) {
    // Unloading first makes sure a refused input leaves no picture from an earlier use behind.
    grey.Unload();
    if (pixels == nullptr || width < 1 || height < 1) return false;
    if (bitCount == 8 || bitCount == 24) {
        if (!ipapi::ImageFromBlock(pixels, width, height, bitCount, grey)) return false;
        ipapi::MakeGrey(grey);
        return true;
    }
    // For other depths the pixels are not read, so true means only that a grey image of the right
    // size exists.
    if (grey.Init(width, height, 8, 300)) return true;
    grey.Unload();
    return false;
}

// The frame-line detector of the side-line method: 1 and 2 the driving-licence form, 3 the
// business-card form, any other the general form.  Found or not, with the corners clockwise from
// the top-left.
bool DetectFrameLine(CQXLineDetector& detector, int method, CRawImage& grey, tagRECT roi, double scale,
                     int marginDivisor, int* status, LIINE_INFO* lines, int (*corners)[2]) {
    unsigned char** rows = grey.m_ppRows;
    const int width = grey.m_nWidth, height = grey.m_nHeight;
    if (method == 1 || method == 2)
        return detector.qxdetectFrameLineDrivingLicense(rows, width, height, roi, scale, marginDivisor, status, lines,
                                                        corners);
    if (method == 3)
        return detector.qxdetectFrameLineBusinessCard(rows, width, height, roi, scale, marginDivisor, status, lines,
                                                      corners);
    // Method 0 lands here, and so does any value without a form of its own.
    return detector.qxdetectFrameLine3(rows, width, height, roi, scale, marginDivisor, status, lines, corners);
}

}  // namespace

// ---- side-line confirmation ----

int CImageProcess::ConfirmSideLineOn(CRawImage& grey, bool colour, float* angles, float& out) {
    // Finds the frame lines, lets the side check overrule them for method 0, then optionally tests
    // the region. With an angle array the results go there; without one, only the fourth angle
    // goes to out.
    CQXLineDetector detector;
    detector.qxsetMinRegionInfo(m_nMinRegionWidth, m_nMinRegionHeight, m_dMinRegionFactor);
    // Cleared before the search so that an early return does not leave the region and rotation
    // flag of the previous picture.
    m_rcConfirm = tagRECT{};
    m_bRotateConfirmRegion = false;
    if (angles != nullptr) angles[3] = 0.0f;
    // Both calling forms share one target: the checkers write their angle through this reference,
    // into the fourth array slot or into out.
    float& value = angles != nullptr ? angles[3] : out;

    // Colour input with any method but 3 gives 16; grey input, or method 3, gives 8.
    const int divisor = (colour && m_nSideLineMethod != 3) ? 16 : 8;
    int status[4] = {-1, 0, 0, 0};
    int corners[4][2] = {{-1, 0}, {0, 0}, {0, 0}, {0, 0}};
    const bool found = DetectFrameLine(detector, m_nSideLineMethod, grey, m_rcROI, kLineScale, divisor, status,
                                       m_lineSide, corners);
    int checker = 0;
    // Only method 0 has the side check. A found frame sets the region before the check, which is
    // handed it, and resets the miss count. Misses add up over calls: nine in a row do nothing,
    // the tenth runs the check with force set and starts the count again.
    if (m_nSideLineMethod == 0) {
        if (found) {
            m_rcConfirm = InnerRect(corners);
            checker = ConfirmSideByID(grey, m_bRotateConfirmRegion, value, divisor, false);
            m_nCount = 0;
        } else if (++m_nCount >= kForcedCheckMisses) {
            checker = ConfirmSideByID(grey, m_bRotateConfirmRegion, value, divisor, true);
            m_nCount = 0;
        }
    }
    // Copied before the returns below, so GetFrameLine gives this picture's lines even when the
    // side check decides the result.
    detector.qxGetFrameLine(m_vecHorFrameLine, m_vecVerFrameLine);

    // A 2 from the side check settles the matter as confirmed: its own region and angle stand, the
    // other three angles become 0, and the line angles and region test below are skipped.
    if (checker == 2) {
        if (angles != nullptr) angles[0] = angles[1] = angles[2] = 0.0f;
        return 1;
    }
    // A 1 from the side check rejects the picture even when the detector found a frame.
    if (checker == 1) return 0;
    float a[4] = {};
    // Reached only when the side check gave no verdict. The angles are written before found is
    // tested, so the caller receives them even when the answer is 0.
    detector.qxgetLineAngle(a[0], a[1], a[2], a[3]);
    if (angles != nullptr) std::copy(a, a + 4, angles);
    else out = a[3];
    if (!found) return 0;
    // For methods other than 0 this is the first time the region is set; for method 0 it puts the
    // detector's rectangle back after the side check.
    m_rcConfirm = InnerRect(corners);
    if (!m_bDetectRegionValid) return 1;
    // The region validity check: 1 for methods other than 0 and 2, else its answer.
    value = 0.0f;
    // The line angle in the fourth slot has been reset to 0 by now, so method 1 or 3 with the
    // region test switched on answers 1 with a fourth angle of 0.
    if (m_nSideLineMethod != 0 && m_nSideLineMethod != 2) return 1;
    CDetectRegionValid check;
    check.m_bDetect180 = m_bDetect180Rotate;
    return check.DetectValid(grey, m_rcConfirm, m_nSideLineMethod, value, m_bRotateConfirmRegion) ? 1 : 0;
}

int CImageProcess::ConfirmSideLine(unsigned char* pixels, int width, int height, int bitCount, float& angle1,
                                   float& angle2, float& angle3, float& angle4) {
    CRawImage grey;
    if (!GreyFromBlock(pixels, width, height, bitCount, grey)) return 0;
    // Starts from the caller's values because some paths, such as a rejection by the side check,
    // leave the first three untouched; they then go back unchanged.
    float angles[4] = {angle1, angle2, angle3, angle4};
    float unused = 0.0f;
    const int result = ConfirmSideLineOn(grey, bitCount == 24, angles, unused);
    angle1 = angles[0];
    angle2 = angles[1];
    angle3 = angles[2];
    angle4 = angles[3];
    return result;
}

int CImageProcess::ConfirmSideLine(int colour, float& out) {
    CRawImage grey;
    if (!InputGrey(grey)) return 0;
    // Method 5 does not look for frame lines. The region and flag are cleared here because
    // ConfirmSideLineOn, which normally does so, is bypassed; the stored frame lines stay those of
    // an earlier call.
    if (m_nSideLineMethod == 5) {
        m_rcConfirm = tagRECT{};
        m_bRotateConfirmRegion = false;
        return CDetectMRCode().DetectCode(grey, m_rcROI, m_rcConfirm, out);
    }
    return ConfirmSideLineOn(grey, colour == 1, nullptr, out);
}

// Bridges to the checker with the object's region of interest, confirmed region and 180-degree
// setting. ConfirmSideLineOn reads the answer as 2 for confirmed, 1 for rejected and anything else
// for no verdict.
int CImageProcess::ConfirmSideByID(CRawImage& grey, bool& rotated, float& out, int marginDivisor, bool force) {
    CConfirmSideByID checker;
    checker.m_bDetect180 = m_bDetect180Rotate;
    return checker.ConfirmSide(grey, m_rcROI, marginDivisor, m_rcConfirm, out, rotated, force);
}

// Unlike the form above, this one uses neither the 180-degree setting nor the rotation flag, and
// it replaces the confirmed region only on success, so a failure keeps the earlier one.
int CImageProcess::ConfirmSideByID(unsigned char* pixels, int width, int height, int bitCount, float& angle) {
    CRawImage grey;
    if (!GreyFromBlock(pixels, width, height, bitCount, grey)) return 0;
    int c[4][2] = {{-1, 0}, {0, 0}, {0, 0}, {0, 0}};
    if (!CConfirmSideByID().ConfirmSide(grey, m_rcROI, c, 8, angle)) return 0;
    m_rcConfirm = ipapi::MidpointRect(c, width, height);
    return 1;
}

// ---- skew, binarisation judgement, text direction ----

long CImageProcess::SkewImage(unsigned char** rows, int width, int height, int bitCount, float& angle,
                              int binarisation) {
    // Set first so that rows which can't be loaded give an angle of 0. The return value is 0 in
    // either case, so the angle is the only result.
    angle = 0.0f;
    CRawImage binary;
    if (!ipapi::ImageFromRows(rows, width, height, bitCount, binary)) return 0;
    // The order matters: a 24-bit image becomes grey first and then meets the 8-bit test, while a
    // 1-bit image skips both steps.
    if (binary.m_nBitCount == 24) binary.TrueColorToGray(nullptr, 0);
    if (binary.m_nBitCount == 8) binary.GrayToBinary(nullptr, binarisation);
    // Widened before multiplying, since 50000 by 50000 would overflow an int.
    const long long n = static_cast<long long>(width) * height;
    // Large pages are shrunk before the angle is measured: 2000 by 1500 is 3,000,000 pixels and is
    // halved, while 2550 by 3300 is 8,415,000 and is quartered. Using one factor for both
    // directions keeps the angle unchanged.
    if (n >= 1010000) {
        const double factor = n > 3009999 ? 0.25 : 0.5;
        CRawImage scaled;
        CImageScale::ImageScale(binary, scaled, factor, factor, 1);
        binary = scaled;
    }
    double skew = 0.0;
    CSkewCalculate().CalculateSkew(binary, skew);
    angle = static_cast<float>(skew);
    return 0;
}

int CImageProcess::EvaluateBinary(unsigned char** rows, int width, int height, int bitCount, int parameter) {
    CRawImage image;
    if (!ipapi::ImageFromRows(rows, width, height, bitCount, image)) return -1;
    return CEvaluateBinary().Evaluelate(image, parameter);
}

int CImageProcess::JudgeTextDirect(unsigned char* pixels, int width, int height, int bitCount, int kind,
                                   int& direction) {
    // Set before any check, so every early return leaves a defined direction.
    direction = 0;
    if (pixels == nullptr || width < 1 || height < 1 || bitCount < 1) return 0;
    // A kind outside 1 to 3 is answered as handled, with direction 0, and not as an error.
    if (kind < 1 || kind > 3) return 1;
    CRawImage image;
    if (!ipapi::ImageFromBlock(pixels, width, height, bitCount, image)) return 0;
    if (image.m_nBitCount == 24) image.TrueColorToGray(nullptr, 0);
    // Runs before the image is split into its grey and binary forms, so any change it makes to the
    // image reaches both.
    if (kind != 3) CConfirmRURuzuCorners().IsBlackImageEx(image);
    CRawImage grey, binary;
    // The direction check needs both forms, so the missing one is derived: grey from a 1-bit
    // image, binary from any other.
    if (image.m_nBitCount == 1) {
        binary = image;
        image.BinToGray(&grey);
    } else {
        grey = image;
        image.GrayToBinary(&binary, 6);
    }
    direction = CDetectDirectNew().CheckDirect2017(grey, binary, false, kind == 3 ? 7 : 12);
    return 1;
}

// ---- four side lines, glare spot, border detection ----

bool CImageProcess::GetSideLine(int& l1, int& l2, int& l3, int& l4, int& r1, int& r2, int& r3, int& r4, int& t1,
                                int& t2, int& t3, int& t4, int& b1, int& b2, int& b3, int& b4) {
    // Rows are in the order left, right, top, bottom and must match the list table below. All
    // sixteen values become -1 before the image is fetched, so a failure gives -1 throughout.
    int* outputs[4][4] = {{&l1, &l2, &l3, &l4}, {&r1, &r2, &r3, &r4}, {&t1, &t2, &t3, &t4}, {&b1, &b2, &b3, &b4}};
    for (auto& side : outputs)
        for (int* v : side) *v = -1;
    CRawImage grey;
    if (!InputGrey(grey)) return false;
    std::vector<LIINE_INFO> left, top, right, bottom;
    int status[4] = {};
    CQXLineDetector().qxdetectRURuzuLine(grey.m_ppRows, grey.m_nWidth, grey.m_nHeight, m_rcROI, kLineScale, left, top,
                                         right, bottom, status);
    // The detector fills left, top, right, bottom, while the outputs run left, right, top, bottom;
    // this table makes the change of order.
    const std::vector<LIINE_INFO>* lists[4] = {&left, &right, &top, &bottom};
    bool any = false;
    for (int s = 0; s < 4; ++s) {
        const LIINE_INFO* best = nullptr;
        // Picks the longest line and ignores lengths of 0 or less. On a tie the first stays:
        // lengths 0, 120, 120, 80 give the second entry.
        for (const LIINE_INFO& line : *lists[s])
            if (line.nLength > 0 && (best == nullptr || line.nLength > best->nLength)) best = &line;
        if (best == nullptr) continue;
        *outputs[s][0] = int(best->ptStart.x);
        *outputs[s][1] = int(best->ptStart.y);
        *outputs[s][2] = int(best->ptEnd.x);
        *outputs[s][3] = int(best->ptEnd.y);
        any = true;
    }
    return any;
}

int CImageProcess::DetectLightspot(int& left, int& top, int& right, int& bottom) {
    // Copied first, because the same four references later receive the spot.
    const tagRECT search{left, top, right, bottom};
    const tagRECT& roi = m_rcROI;
    if (m_imgInput.IsEmpty() || roi.left >= roi.right || roi.top >= roi.bottom) return -1;
    if (search.left >= search.right || search.top >= search.bottom || search.left < 0 || search.top < 0 ||
        search.right < 1 || search.bottom < 1)
        return -1;
    // The search rectangle must contain the whole region of interest. For a region of
    // 100,100,500,300 a search of 90,90,510,310 passes, while one starting at 110 is refused.
    if (search.left > roi.left || search.top > roi.top || search.right < roi.right || search.bottom < roi.bottom)
        return -1;
    tagRECT spot{};
    if (!CDetectLightspot().DetectLightspot(m_imgInput, search, spot)) return 0;
    left = int(spot.left);
    top = int(spot.top);
    right = int(spot.right);
    bottom = int(spot.bottom);
    // Touching edges count as overlap: a spot ending at x 100 meets a region starting at x 100.
    // The answer is 1 for a spot that reaches the region and 2 for one lying only in the
    // surrounding margin.
    const bool overlaps = std::max(spot.left, roi.left) <= std::min(spot.right, roi.right) &&
                          std::max(spot.top, roi.top) <= std::min(spot.bottom, roi.bottom);
    return overlaps ? 1 : 2;
}

int CImageProcess::DetectCardBorder(unsigned char** rows, int width, int height, int bitCount, bool& cornersValid,
                                    bool& special, int& x1, int& y1, int& x2, int& y2, int& x3, int& y3, int& x4,
                                    int& y4, bool scaleImage, float scale, bool frameFilter) {
    CRawImage image;
    ipapi::ImageFromRows(rows, width, height, bitCount, image);
    // Set before the detector runs and not put back here, so the value remains after the call.
    CIPRecog::m_nKernalSubType = 7;
    // The stored card type and size are handed over on each call, so a change to them counts from
    // the next detection.
    m_AutoCrop.SetProdCardType(m_nExpandCardType, m_nExpandWidth, m_nExpandHeight);
    return m_AutoCrop.ProdDetectCardBorder(image, cornersValid, special, x1, y1, x2, y2, x3, y3, x4, y4, scaleImage,
                                           scale, frameFilter);
}

int CImageProcess::SideLinesOnly(CRawImage& grey, float& angle1, float& angle2, float& angle3, float& angle4) {
    // The plain road: no side check, no region test and no miss count. The angles are written even
    // without a frame, but the confirmed region changes only when one is found.
    CQXLineDetector detector;
    detector.qxsetMinRegionInfo(m_nMinRegionWidth, m_nMinRegionHeight, m_dMinRegionFactor);
    int status[4] = {-1, 0, 0, 0};
    int c[4][2] = {{-1, 0}, {0, 0}, {0, 0}, {0, 0}};
    // Method 3 and other values fall back to the general form here, unlike in ConfirmSideLineOn.
    const int method = m_nSideLineMethod == 1 || m_nSideLineMethod == 2 ? m_nSideLineMethod : 0;
    const bool found = DetectFrameLine(detector, method, grey, m_rcROI, kLineScale, 16, status, m_lineSide, c);
    detector.qxGetFrameLine(m_vecHorFrameLine, m_vecVerFrameLine);
    detector.qxgetLineAngle(angle1, angle2, angle3, angle4);
    if (!found) return 0;
    m_rcConfirm = ipapi::MidpointRect(c, grey.m_nWidth, grey.m_nHeight);
    return 1;
}

int CImageProcess::ConfirmSideLine(unsigned char* pixels, int width, int height, float& angle1, float& angle2,
                                   float& angle3, float& angle4) {
    CRawImage grey;
    if (!ipapi::ImageFromBlock(pixels, width, height, 8, grey)) return 0;
    return SideLinesOnly(grey, angle1, angle2, angle3, angle4);
}

int CImageProcess::ConfirmSideLineEx(unsigned char** rows, int width, int height, int bitCount, float& angle1,
                                     float& angle2, float& angle3, float& angle4) {
    CRawImage grey;
    if (!ipapi::ImageFromRows(rows, width, height, bitCount, grey)) return 0;
    ipapi::MakeGrey(grey);
    return SideLinesOnly(grey, angle1, angle2, angle3, angle4);
}

// No segmentation takes place: the answer is 1 when the input is 24-bit and its rows load, else
// -1. The depth is tested first, so rows of another depth are not read.
int CImageProcess::ColorSegment(unsigned char** rows, int width, int height, int bitCount) {
    CRawImage image;
    return bitCount == 24 && ipapi::ImageFromRows(rows, width, height, bitCount, image) ? 1 : -1;
}

bool CImageProcess::fullImage(CRawImage& binary, libIPLayout::CAutoLayout& layout, tagRECT region, bool useRegion) {
    return CConfirmRURuzuCorners().fullImage(binary, layout, region, useRegion);
}

// Copies the four lines of the last frame search, so the caller's array must have room for four. A
// null pointer copies nothing.
long CImageProcess::GetFourLine(LIINE_INFO* lines) {
    if (lines != nullptr) std::copy(m_lineSide, m_lineSide + 4, lines);
    return 0;
}

long CImageProcess::GetFrameLine(std::vector<LIINE_INFO>& hor, std::vector<LIINE_INFO>& ver) {
    hor = m_vecHorFrameLine;
    ver = m_vecVerFrameLine;
    return 0;
}

// Answers 1 for a picture that is too small. 150 by 250 is 37,500 pixels and gives 1, 200 by 200
// is exactly 40,000 and gives 0, and 99 by 1000 gives 1 because of its width.
int CImageProcess::JudgeInputImg(int width, int height) {
    return width < 100 || height < 100 || static_cast<long long>(width) * height < 40000 ? 1 : 0;
}
