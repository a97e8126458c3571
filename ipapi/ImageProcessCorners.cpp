// The image-processing object: sharpness measures and the sharpness gate, corner finding in still
// images and video frames.
#include <algorithm>
#include <cstring>

#include "corners/CalRegionGradient.h"
#include "corners/ConfirmRURuzuCorners.h"
#include "detect/ImageScale.h"
#include "ipapi/ImageProcess.h"

namespace {

// Turns an image into four card corners and a sharpness verdict. Both the still and the video road
// reduce a large frame, run the corner finder on the reduced image, scale the points back to input
// pixels, and pass the sharpness gate before they reorder the corners by reading direction. The
// gate keeps a history of failed scores between calls, so one frame's verdict can depend on the
// frames before it. The video road also stores the found points and the straightened card image,
// which the getters at the end read after the search.
bool RegionTooSmall(const tagRECT& r) { return r.right - r.left < 3 || r.bottom - r.top < 3; }

// Floor division by 4 (toward minus infinity).
long long Quarter(long long v) { return v >= 0 ? v / 4 : -((-v + 3) / 4); }

void SetEight(int (&v)[8], int& x1, int& y1, int& x2, int& y2, int& x3, int& y3, int& x4, int& y4) {
    x1 = v[0], y1 = v[1], x2 = v[2], y2 = v[3], x3 = v[4], y3 = v[5], x4 = v[6], y4 = v[7];
}

void ZeroEight(int& x1, int& y1, int& x2, int& y2, int& x3, int& y3, int& x4, int& y4) {
    int zero[8] = {};
    SetEight(zero, x1, y1, x2, y2, x3, y3, x4, y4);
}

// Each point of exactly four scaled by factor (when scaled) and truncated, in place; false for
// any other count.
bool ScaleFour(std::vector<tagPOINT>& corners, bool scaled, double factor) {
    // Any other count leaves the points untouched, and the callers rely on false to fall back to
    // zeros or an empty list.
    if (corners.size() != 4) return false;
    if (scaled)
        for (tagPOINT& p : corners) {
            // The fraction is dropped, not rounded: with factor 1.5625 a point at 101 maps to
            // 157.8 and becomes 157.
            p.x = static_cast<decltype(p.x)>(static_cast<long long>(double(p.x) * factor));
            p.y = static_cast<decltype(p.y)>(static_cast<long long>(double(p.y) * factor));
        }
    return true;
}

// Reads four elements without checking, so call it only after the size is known to be 4, as the
// callers here do.
void PointsToEight(const std::vector<tagPOINT>& p, int (&v)[8]) {
    for (size_t i = 0; i < 4; ++i) {
        v[2 * i] = int(p[i].x);
        v[2 * i + 1] = int(p[i].y);
    }
}

// Longer side above 1500 and shorter above 1000: the factor f bringing the longer side to 1280.
bool LargeFrame(const CRawImage& image, double& f) {
    const int longer = std::max(image.m_nWidth, image.m_nHeight), shorter = std::min(image.m_nWidth, image.m_nHeight);
    // Both limits must be exceeded: 4000 x 3000 gives f = 0.32 and a 1280 x 960 working size,
    // while 1600 x 1000 is left alone. When false is returned, f keeps the caller's value.
    if (longer <= 1500 || shorter <= 1000) return false;
    f = 1280.0 / longer;
    return true;
}

}  // namespace

// ---- sharpness ----

int CImageProcess::GetRegionGradient(unsigned char* pixels, int width, int height, int bitCount, int method) {
    if (RegionTooSmall(m_rcGradient)) return 0;
    CRawImage image;
    if (pixels != nullptr && width > 0 && height > 0) {
        // Other depths, and null or empty input, leave the image empty, and the gradient is then
        // asked for on that empty image.
        if (bitCount == 24) {
            if (ipapi::ImageFromBlock(pixels, width, height, 24, image)) image.TrueColorToGray(nullptr, 0);
        } else if (bitCount == 8 && image.Init(width, height, 8, 300)) {
            // The 8-bit block is read with a stride of exactly width bytes, so its rows must carry
            // no padding.
            for (int y = 0; y < height; ++y)
                std::memcpy(image.m_ppRows[y], pixels + size_t(y) * size_t(width), size_t(width));
        }
    }
    return CCalRegionGradient().GetRegionGradient(image, m_rcGradient, method);
}

int CImageProcess::GetRegionGradient(int method) {
    CRawImage grey;
    if (RegionTooSmall(m_rcGradient) || !InputGrey(grey)) return 0;
    return CCalRegionGradient().GetRegionGradient(grey, m_rcGradient, method);
}

bool CImageProcess::PassSharpnessGate(const CRawImage& image, tagRECT rect) {
    // The score goes straight into the failure history, so calling this twice on one image counts
    // that image twice.
    return JudgeSharpness(CCalRegionGradient().CheckPixClear(image, rect, 0, m_imgFrameGrey));
}

bool CImageProcess::JudgeSharpness(int sharpness) {
    int threshold = m_nPixClear;
    // After four failures the bar drops to 85% of the best of the last three scores, but never
    // rises above m_nPixClear. With m_nPixClear 100 and last scores 60, 70 and 80, the bar is 68:
    // a score of 69 passes and 68 fails.
    if (m_nPixFalseNum > 3)
        threshold = std::min(m_nPixClear, int(0.85 * std::max({m_nPix1, m_nPix2, m_nPix3})));
    if (sharpness > threshold) {
        // A pass wipes the history, so the next image is judged against the full threshold again.
        m_nPix1 = m_nPix2 = m_nPix3 = m_nPixFalseNum = 0;
        return true;
    }
    // Shift from the oldest slot to the newest; in the other order the new score would overwrite
    // the older ones.
    m_nPix3 = m_nPix2;
    m_nPix2 = m_nPix1;
    m_nPix1 = sharpness;
    ++m_nPixFalseNum;
    return false;
}

// ---- corner finding ----

int CImageProcess::RTGetRet(int answer) {
    // Entry 0 only pads the table. Answer 1 becomes 13 and 4 becomes 2, while zero, negative codes
    // and values above 6 pass through unchanged.
    static constexpr int kMapped[7] = {0, 13, 1010, 1013, 2, 3, 6};
    return answer >= 1 && answer <= 6 ? kMapped[answer] : answer;
}

bool CImageProcess::RTGetRectCorners(std::vector<tagPOINT>& corners, int d) {
    // Which found point becomes corner 1, 2, 3, 4 for each direction code.
    static constexpr int kOrder[4][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}, {3, 2, 1, 0}, {1, 3, 0, 2}};
    if (corners.size() != 4 || d < 0 || d > 3) return false;
    // The copy is needed because corners is overwritten while the old order is still being read.
    // With d = 2 the list is reversed, so the last found point becomes corner 1.
    const std::vector<tagPOINT> found = corners;
    for (int i = 0; i < 4; ++i) corners[size_t(i)] = found[size_t(kOrder[d][i])];
    return true;
}

int CImageProcess::VsPreProcess(bool& scaled, double& factor) {
    tagRECT roi = m_rcROI;
    // The longer overload may write its reduced image into m_imgCornerWork, so the source has to
    // be moved out of it first.
    m_imgFrameGrey = m_imgCornerWork;
    CRawImage* work = nullptr;
    return VsPreProcess(scaled, factor, roi, m_imgFrameGrey, work);
}

int CImageProcess::VsPreProcess(bool& scaled, double& factor, tagRECT& roi, CRawImage& source, CRawImage*& work) {
    roi = m_rcROI;
    // By default work points at the caller's own image, so source must outlive the use of work.
    work = &source;
    if (source.IsEmpty()) return -101;
    SetSubKernalTypeVS(m_nVideoKind);
    double f = 1.0;
    if (LargeFrame(source, f)) {
        if (!CImageScale::ResizeImage(source, m_imgCornerWork, float(f))) m_imgCornerWork = source;
        work = &m_imgCornerWork;
        // The region must shrink with the image, because the finder reads it in pixels of the
        // reduced frame.
        roi.left = static_cast<long>(double(roi.left) * f);
        roi.top = static_cast<long>(double(roi.top) * f);
        roi.right = static_cast<long>(double(roi.right) * f);
        roi.bottom = static_cast<long>(double(roi.bottom) * f);
        scaled = true;
        // The inverse is handed out so that multiplying a found point by it leads back to source
        // pixels. The caller must preset scaled and factor, since a small frame leaves them
        // unwritten.
        factor = 1.0 / f;
    }
    return 0;
}

int CImageProcess::RTPreProcess(bool& scaled, double& factor) {
    CRawImage* work = nullptr;
    const int answer = RTPreProcess(scaled, factor, work);
    // A small frame is used in place by the longer overload; copying it here means the result is
    // in m_imgCornerWork for either size.
    if (work == &m_imgInput) m_imgCornerWork = m_imgInput;
    return answer;
}

int CImageProcess::RTPreProcess(bool& scaled, double& factor, CRawImage*& work) {
    work = nullptr;
    if (m_imgInput.IsEmpty()) return -101;
    SetSubKernalTypeVS(m_nVideoKind);
    double f = 1.0;
    if (!LargeFrame(m_imgInput, f)) {
        work = &m_imgInput;
        // Success is 1 here, while VsPreProcess reports it as 0; the callers test for exactly
        // these values.
        return 1;
    }
    // A colour frame goes to grey (except for kind 9) and is then reduced, each step into an
    // image kept from frame to frame.
    CRawImage* source = &m_imgInput;
    if (m_imgInput.m_nBitCount == 24 && m_nVideoKind != 9) {
        m_imgInput.TrueColorToGray(&m_imgFrameGrey, 0);
        source = &m_imgFrameGrey;
    }
    if (!CImageScale::ResizeImage(*source, m_imgCornerWork, float(f))) m_imgCornerWork = *source;
    work = &m_imgCornerWork;
    scaled = true;
    factor = 1.0 / f;
    return 1;
}

void CImageProcess::VSGetFourPoints(bool scaled, double& factor, std::vector<tagPOINT>& corners, int& x1, int& y1,
                                    int& x2, int& y2, int& x3, int& y3, int& x4, int& y4) {
    int v[8] = {};
    // The points are scaled in place, so the caller's list is in input pixels afterwards; without
    // exactly four points the eight outputs become zero.
    if (ScaleFour(corners, scaled, factor)) PointsToEight(corners, v);
    SetEight(v, x1, y1, x2, y2, x3, y3, x4, y4);
}

void CImageProcess::RTGetFourPoints(bool scaled, double factor, std::vector<tagPOINT>& corners) {
    // Clearing first keeps the previous frame's corners from being drawn when this frame yields
    // none.
    m_vecDrawCorners.clear();
    if (ScaleFour(corners, scaled, factor)) m_vecDrawCorners = corners;
}

int CImageProcess::FindRURuzuCorners(int& x1, int& y1, int& x2, int& y2, int& x3, int& y3, int& x4, int& y4) {
    // The image in grey, then reduced when large, each into a work image kept from call to call.
    if (!m_imgInput.IsEmpty() && m_imgInput.m_nBitCount == 24)
        m_imgInput.TrueColorToGray(&m_imgFrameGrey, 0);
    else
        m_imgFrameGrey = m_imgInput;
    bool scaled = false;
    double factor = 1.0;
    // The region of interest is scaled as a copy: the stored one stays as the caller set it, so
    // that repeated searches do not shrink it.
    tagRECT roi{};
    CRawImage* work = nullptr;
    if (VsPreProcess(scaled, factor, roi, m_imgFrameGrey, work) != 0) return -101;

    const int kind = m_nVideoKind;
    const bool card = kind == 0 || kind == 1 || kind == 3 || kind == 6 || kind == 9;
    // Kinds outside the list end here, before the eight outputs are written.
    if (!card && kind != 2) return -1;
    CConfirmRURuzuCorners confirmer;
    const int answer = confirmer.VsFindCorners(*work, roi, m_bDetect180Rotate, kind, m_nRURuzuType);
    // Directions 0 and 2 are half a turn apart and share the value 0; the quarter turns give 1.
    if (kind == 2) m_nBCDirect = confirmer.m_nDirect == 0 || confirmer.m_nDirect == 2 ? 0 : 1;

    std::vector<tagPOINT> corners;
    confirmer.GetFourCorners(corners);
    VSGetFourPoints(scaled, factor, corners, x1, y1, x2, y2, x3, y3, x4, y4);
    if (answer < 0) {
        m_rcConfirm = tagRECT{};
        return answer;
    }
    // The upright rectangle inside the four corners, which must still be in found order. Corners
    // (100,50), (900,60), (110,550), (890,540) give left 110, top 60, right 890, bottom 540.
    m_rcConfirm = tagRECT{std::max(x1, x3), std::max(y1, y2), std::min(x2, x4), std::min(y3, y4)};
    const long long qw = Quarter(m_rcConfirm.right - m_rcConfirm.left);
    const long long qh = Quarter(m_rcConfirm.bottom - m_rcConfirm.top);
    // A quarter is cut from each side to keep card edges and background out of the score:
    // 110,60,890,540 becomes 305,180,695,420.
    const tagRECT inner{static_cast<long>(m_rcConfirm.left + qw), static_cast<long>(m_rcConfirm.top + qh),
                        static_cast<long>(m_rcConfirm.right - qw), static_cast<long>(m_rcConfirm.bottom - qh)};
    // The gate measures the unreduced input, which is why the points had to be scaled back first.
    // On -143 the outputs hold the corners in found order.
    if (!PassSharpnessGate(m_imgInput, inner)) return -143;
    if (RTGetRectCorners(corners, confirmer.m_nDirect)) {
        int v[8];
        PointsToEight(corners, v);
        SetEight(v, x1, y1, x2, y2, x3, y3, x4, y4);
    }
    return RTGetRet(answer);
}

int CImageProcess::RTFindFourConers(int& x1, int& y1, int& x2, int& y2, int& x3, int& y3, int& x4, int& y4) {
    // The outputs are filled only after the gate passes, so each earlier return leaves them at
    // zero.
    ZeroEight(x1, y1, x2, y2, x3, y3, x4, y4);
    bool scaled = false;
    double factor = 1.0;
    CRawImage* work = nullptr;
    if (RTPreProcess(scaled, factor, work) != 1) return -101;

    const int kind = m_nVideoKind;
    CConfirmRURuzuCorners confirmer;
    // The confirmer lives for one call, but its work images belong to this object and are reused
    // between frames.
    confirmer.SetWorkImages(&m_rtWork);
    confirmer.SetCardRatio(m_nCardScaleW, m_nCardScaleH);
    if (kind == 2) confirmer.SetBusCardRatio(m_fBCRatio);
    const int answer = confirmer.RTFindCorners(*work, kind, m_nRURuzuType, m_bDetect180Rotate);

    std::vector<tagPOINT> corners;
    confirmer.GetFourCorners(corners);
    m_nBCDirect = confirmer.m_nBCTurned;
    // Stored before the answer and the gate are checked, so GetDrawCorners can show a card that is
    // then refused as blurred.
    RTGetFourPoints(scaled, factor, corners);
    // Zero counts as not found here, while the still-image road stops only on negative answers.
    if (answer <= 0) return answer;

    confirmer.RTGetPTImg(m_imgPerspective);
    // With the failure count reset on each call, the lowered threshold never applies to kind 9 on
    // this road.
    if (kind == 9) m_nPixFalseNum = 0;
    // Right and bottom are the last pixel, not one past it: a 600 x 400 image gives 0,0,599,399.
    const tagRECT whole{0, 0, static_cast<long>(m_imgPerspective.m_nWidth) - 1,
                        static_cast<long>(m_imgPerspective.m_nHeight) - 1};
    if (!PassSharpnessGate(m_imgPerspective, whole)) return -143;
    if (RTGetRectCorners(corners, confirmer.m_nDirect)) {
        int v[8];
        PointsToEight(corners, v);
        SetEight(v, x1, y1, x2, y2, x3, y3, x4, y4);
    }
    return RTGetRet(answer);
}

bool CImageProcess::GetDrawCorners(int& x1, int& y1, int& x2, int& y2, int& x3, int& y3, int& x4, int& y4) {
    int v[8] = {};
    const bool stored = m_vecDrawCorners.size() == 4;
    if (stored) PointsToEight(m_vecDrawCorners, v);
    SetEight(v, x1, y1, x2, y2, x3, y3, x4, y4);
    return stored;
}

int CImageProcess::GetPerspectiveImgData(CRawImage& out, int& width, int& height, int& bitCount) {
    width = height = 0;
    // On -144 width and height are zero, but out and bitCount keep the caller's values.
    if (m_imgPerspective.IsEmpty()) return -144;
    out = m_imgPerspective;
    width = out.m_nWidth;
    height = out.m_nHeight;
    bitCount = out.m_nBitCount;
    return 1;
}
