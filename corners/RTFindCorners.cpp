// The video road: one camera frame in, the card's corners and, once the card lies still, the
// answer of its kind's process.
//
// A frame goes through the grey conversion, the side lines (a-contrario lines; Edge Drawing lines
// for kind 8), the text gate (none for kinds 0 and 8), the four-line choice, the small-card test
// and the stability test against the previous frame's corners.  The engine object lives for one
// frame, so what links two frames sits in the class's statics: the previous corners with their
// validity flag (m_bLastExist) and the grey-method toggle of kind 9 (bGrayMethodToggle).  The
// first frame that reaches the stability test only stores its corners (-202); the next frame
// whose four corners each lie within the tolerance goes on to the process and drops the
// reference, so a still card is accepted at most every second frame.
#include <algorithm>
#include <cstdint>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerImages.h"
#include "corners/CornerMath.h"

namespace {

using Lines = CConfirmRURuzuCorners::Lines;
using C = CConfirmRURuzuCorners;

// Leaves the reference state; with `flip` also inverts the grey-method toggle.
void DropReference(bool flip) {
    C::m_bLastExist = false;
    if (flip) C::bGrayMethodToggle = !C::bGrayMethodToggle;
}

FOUR_POINTS StoredCorners() {
    FOUR_POINTS stored;
    stored.pt[0] = tagPOINT{C::m_LTX, C::m_LTY};
    stored.pt[1] = tagPOINT{C::m_RTX, C::m_RTY};
    stored.pt[2] = tagPOINT{C::m_LBX, C::m_LBY};
    stored.pt[3] = tagPOINT{C::m_RBX, C::m_RBY};
    return stored;
}

void StoreCorners(const FOUR_POINTS& c) {
    C::m_LTX = c.pt[0].x, C::m_LTY = c.pt[0].y;
    C::m_RTX = c.pt[1].x, C::m_RTY = c.pt[1].y;
    C::m_LBX = c.pt[2].x, C::m_LBY = c.pt[2].y;
    C::m_RBX = c.pt[3].x, C::m_RBY = c.pt[3].y;
    C::m_bLastExist = true;
}

// The corners agree when each moved by at most the tolerance (truncated distance): 200 pixels for
// kind 9, 20 for every other kind.
bool CornersAgree(const FOUR_POINTS& a, const FOUR_POINTS& b, int kind) {
    const int tolerance = kind == 9 ? 200 : 20;
    for (int i = 0; i < 4; ++i)
        if (SegmentLength(a.pt[i], b.pt[i]) > tolerance) return false;
    return true;
}

// The middle of a line, halves rounded down.
tagPOINT Middle(const LIINE_INFO& l) {
    return tagPOINT{(l.ptStart.x + l.ptEnd.x) >> 1, (l.ptStart.y + l.ptEnd.y) >> 1};
}

// The line of `lines` near the reference (midpoint within `limit`) whose midpoint coordinate is
// greatest (`greatest`) or smallest, scanned in order with a strict comparison from `start`;
// the reference itself when none is near.
LIINE_INFO NearestInner(C& engine, const Lines& lines, LIINE_INFO reference, int limit, bool vertical, bool greatest,
                        int64_t start) {
    LIINE_INFO chosen = reference;
    int64_t best = start;
    for (const LIINE_INFO& l : lines) {
        tagPOINT mid = Middle(l);
        if (engine.qxgetDistancePoint2Line(reference.ptStart, reference.ptEnd, mid) > limit) continue;
        const int64_t m = vertical ? mid.x : mid.y;
        if (greatest ? m > best : m < best) {
            best = m;
            chosen = l;
        }
    }
    return chosen;
}

LIINE_INFO Through(const tagPOINT& a, const tagPOINT& b) {
    LIINE_INFO l;
    l.ptStart = a;
    l.ptEnd = b;
    return l;
}

}  // namespace

float CConfirmRURuzuCorners::LineScale(const CRawImage& frame) {
    // The scale table reduces a landscape frame by its width, its longer side, so that the line
    // detector sees it at most about 500 pixels long; a portrait frame is measured along its
    // longer side too, or a 720 x 1280 frame would be searched at full size (about eleven times
    // the pixels of 1280 x 720, with as many more texture segments to pair).
    return m_lineDetector.CalScale(0, std::max(frame.m_nWidth, frame.m_nHeight));
}

int CConfirmRURuzuCorners::RTFindCorners(CRawImage& image, int kind, int sideMode, bool direction) {
    if (image.m_nHeight < 101 || image.m_nWidth < 101) {
        DropReference(false);
        return -101;
    }
    RTWorkImages own;
    RTWorkImages& work = m_pWorkImages ? *m_pWorkImages : own;
    CRawImage& grey = work.grey;
    VsGetGrayImg(image, grey, kind);
    Lines vertical, horizontal;
    if (kind == 8) {
        if (!DetectLinesEDNew(grey, horizontal, vertical)) {
            DropReference(true);
            return -104;
        }
    } else if (!m_lineDetector.RTqxDetectCardLineBaseRNFALines(grey, LineScale(grey), vertical, horizontal)) {
        DropReference(true);
        return -104;
    }
    std::vector<tagRECT> textRects;
    if (kind != 0 && kind != 8) {
        // RTAutoLayout and RTAutoLayoutBC on the grey image, binarised into the work image.
        const bool business = kind == 2;
        if (!TextGateOf(grey, business ? 10 : 6, business, work.binary, textRects)) {
            DropReference(!business);
            return -129;
        }
    }
    std::vector<FOUR_POINTS> candidates;
    RTSelectLines(vertical, horizontal, candidates, kind, textRects);
    if (kind == 8 && !candidates.empty()) ReSize4Points4BL(candidates, horizontal, vertical);
    if (candidates.empty()) {
        DropReference(true);
        return -115;
    }
    RTGetVecPoints(candidates);
    if (kind == 7) return RTCloudGeneralProcess(grey, candidates, 7);
    if (RTIsImgRectSmall(candidates, kind)) {
        DropReference(false);
        return -145;
    }
    if (RTCompare(candidates, kind) < 0) return -202;
    switch (kind) {
        case 0: return RTRURuzuProcessEx(grey, candidates, sideMode);
        case 1:
        case 3:
        case 9: return RTOthersProcess(grey, image, candidates, kind, direction);
        case 2: return RTBCProcess(grey, candidates, 2);
        case 6: return RTDrivingProcess(grey, candidates);
        case 8: return RTBLProcess(grey, candidates, 8);
        default: return 0;
    }
}

bool CConfirmRURuzuCorners::TextGate(CRawImage& image, int method, bool businessCard, std::vector<tagRECT>& rects) {
    if (!image.IsEmpty() && image.m_nBitCount == 24) image.TrueColorToGray(nullptr, 0);
    if (!image.IsEmpty() && image.m_nBitCount == 8) image.GrayToBinary(nullptr, method);
    return KeepTextRects(image, businessCard, rects);
}

bool CConfirmRURuzuCorners::TextGateOf(CRawImage& grey, int method, bool businessCard, CRawImage& binary,
                                       std::vector<tagRECT>& rects) {
    if (grey.IsEmpty() || grey.m_nBitCount != 8) {
        binary = grey;
        return TextGate(binary, method, businessCard, rects);
    }
    grey.GrayToBinary(&binary, method);
    return KeepTextRects(binary, businessCard, rects);
}

bool CConfirmRURuzuCorners::KeepTextRects(CRawImage& binary, bool businessCard, std::vector<tagRECT>& rects) {
    rects.clear();
    for (const tagRECT& r : corners::ConnectedRects(binary)) {
        const int h = static_cast<int>(r.bottom - r.top), w = static_cast<int>(r.right - r.left);
        const int area = corners::Mul32(w, h);
        if (h < 10 || area < 100) continue;
        if (!businessCard && (area > 2000 || h / w > 3 || w / h > 3)) continue;
        rects.push_back(r);
    }
    return !rects.empty();
}

bool CConfirmRURuzuCorners::RTAutoLayout(CRawImage image, std::vector<tagRECT>& rects, tagRECT& rect) {
    rect = tagRECT{};
    return TextGate(image, 6, false, rects);
}

bool CConfirmRURuzuCorners::RTAutoLayoutBC(CRawImage image, std::vector<tagRECT>& rects, tagRECT& rect) {
    rect = tagRECT{};
    return TextGate(image, 10, true, rects);
}

bool CConfirmRURuzuCorners::DetectLinesEDNew(CRawImage image, Lines& horizontal, Lines& vertical) {
    CQXLineDetector detector;
    detector.qxDetectLinesBaseEDNew(image, 0.5, 15, 20, horizontal, vertical);
    return horizontal.size() >= 2 && vertical.size() >= 2;
}

void CConfirmRURuzuCorners::RTGetVecPoints(std::vector<FOUR_POINTS> candidates) {
    if (candidates.empty()) return;
    m_vecCorners.clear();
    AppendCorners(candidates.front());
}

bool CConfirmRURuzuCorners::RTIsImgRectSmall(std::vector<FOUR_POINTS>& candidates, int kind) {
    if (candidates.empty()) return false;
    FOUR_POINTS c = candidates.front();
    tagPOINT &TL = c.pt[0], &TR = c.pt[1], &BL = c.pt[2], &BR = c.pt[3];
    const int H2 = qxgetDistancePoint2Line(BL, BR, TL) + qxgetDistancePoint2Line(BL, BR, TR);
    const int W2 = qxgetDistancePoint2Line(TR, BR, TL) + qxgetDistancePoint2Line(TR, BR, BL);
    const int32_t imageArea = corners::Mul32(m_nImgWidth, m_nImgHeight);
    const float fraction = static_cast<float>(static_cast<double>(corners::Mul32(H2 >> 1, W2 >> 1)) / imageArea);
    const float threshold = kind == 2 ? m_fBusCardRatio : kind == 0 ? 0.0f : 0.15f;
    return threshold >= fraction;
}

int CConfirmRURuzuCorners::RTCompare(std::vector<FOUR_POINTS> candidates, int kind) {
    if (candidates.empty()) return -201;
    const FOUR_POINTS& now = candidates.front();
    if (!m_bLastExist) {
        StoreCorners(now);
        return -201;
    }
    if (CornersAgree(StoredCorners(), now, kind)) {
        m_bLastExist = false;
        return 0;
    }
    StoreCorners(now);
    return -202;
}

bool CConfirmRURuzuCorners::RTCompare2RectSimilar(FOUR_POINTS a, FOUR_POINTS b, int kind) {
    return CornersAgree(a, b, kind);
}

void CConfirmRURuzuCorners::ReSize4Points4BL(std::vector<FOUR_POINTS>& candidates, Lines& horizontal, Lines& vertical) {
    if (candidates.empty() || horizontal.empty() || vertical.empty()) return;
    const FOUR_POINTS first = candidates.front();
    candidates.clear();
    const tagPOINT &TL = first.pt[0], &TR = first.pt[1], &BL = first.pt[2], &BR = first.pt[3];
    const int xLimit = m_nImgWidth >> 3, yLimit = m_nImgHeight >> 3;
    const LIINE_INFO left = NearestInner(*this, vertical, Through(TL, BL), xLimit, true, true, 0);
    const LIINE_INFO right = NearestInner(*this, vertical, Through(TR, BR), xLimit, true, false, 10000);
    const LIINE_INFO top = NearestInner(*this, horizontal, Through(TL, TR), yLimit, false, true, 0);
    const LIINE_INFO bottom = NearestInner(*this, horizontal, Through(BL, BR), yLimit, false, false, 10000);
    CQXLineDetector detector;
    FOUR_POINTS refined = first;
    refined.pt[0] = detector.qxgetCrossPoint(left.ptStart, left.ptEnd, top.ptStart, top.ptEnd);
    refined.pt[1] = detector.qxgetCrossPoint(right.ptStart, right.ptEnd, top.ptStart, top.ptEnd);
    refined.pt[2] = detector.qxgetCrossPoint(left.ptStart, left.ptEnd, bottom.ptStart, bottom.ptEnd);
    refined.pt[3] = detector.qxgetCrossPoint(right.ptStart, right.ptEnd, bottom.ptStart, bottom.ptEnd);
    bool inside = true;
    for (const tagPOINT& p : refined.pt)
        inside = inside && p.x >= 0 && p.x < m_nImgWidth && p.y >= 0 && p.y < m_nImgHeight;
    candidates.push_back(inside ? refined : first);
}
