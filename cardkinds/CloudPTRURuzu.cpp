// CloudPTRURuzu: the photographed identity card road (see CloudPTRURuzu.h).
//
// Corner lists are top-left, top-right, bottom-left, bottom-right of the output.  A corner is the
// crossing of a side line (left or right) with the top or bottom line; lines that do not cross
// send the card to the fallback.  The photograph is enlarged with white margins so that every
// corner lies inside it, by at most its longer side on each edge (a corner farther out sends the
// card to the fallback too).
#include "cardkinds/CloudPTRURuzu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "cardkinds/CloudPorts.h"
#include "corners/CornerMath.h"
#include "corners/ExclusiveCard.h"
#include "corners/ReSizeImage.h"
#include "detect/ImageScale.h"

namespace {

using corners::TruncToInt;

// Integer halves are enough here: a side line is placed by its middle x, a top or bottom line by
// its middle y.
int64_t MidX(const LIINE_INFO& l) { return (l.ptStart.x + l.ptEnd.x) / 2; }
int64_t MidY(const LIINE_INFO& l) { return (l.ptStart.y + l.ptEnd.y) / 2; }

}  // namespace

CloudPTRURuzu::CloudPTRURuzu() : m_pAutoCrop(std::make_unique<CAutoCrop>()) {}
CloudPTRURuzu::CloudPTRURuzu(CRawImage* image) : CloudPTRURuzu() { Init(image); }

// Keeps the caller's pointer without owning it, so the image must outlive its use here. A null
// image gives a size of 0 x 0.
void CloudPTRURuzu::Init(CRawImage* image) {
    m_pSrc = image;
    m_nSrcWidth = image ? image->m_nWidth : 0;
    m_nSrcHeight = image ? image->m_nHeight : 0;
}

// Only the all-zero rectangle stands for "none found"; a rectangle without area elsewhere does not
// count as empty.
bool CloudPTRURuzu::RcIsEmpty(const tagRECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// Treats both lines as endless, so the crossing may lie outside either segment or outside the
// photograph. On failure p is (-1, -1), but those values can also be a real crossing, so go by the
// return value.
bool CloudPTRURuzu::GetCrossPoint(const LIINE_INFO& S, const LIINE_INFO& T, tagPOINT& p) {
    p = tagPOINT{-1, -1};
    const double xS = double(S.ptStart.x), yS = double(S.ptStart.y), xT = double(T.ptStart.x), yT = double(T.ptStart.y);
    const double dxS = double(S.ptEnd.x - S.ptStart.x), dyS = double(S.ptEnd.y - S.ptStart.y);
    const double dxT = double(T.ptEnd.x - T.ptStart.x), dyT = double(T.ptEnd.y - T.ptStart.y);
    // Equal cross products mean parallel lines. A line whose two ends coincide has zero for both
    // differences and is turned away here too, which keeps the divisions below from dividing by
    // zero.
    if (dyS * dxT == dxS * dyT) return false;
    double x, y;
    // An upright S would make the general formula divide by dxS = 0. T cannot be upright as well
    // after the test above, so dxT is usable. With S at x = 10 and T from (0, 5) to (20, 15), y =
    // 5 + 10 * 10 / 20 = 10.
    if (dxS == 0.0) {
        x = xS;
        y = yT + (xS - xT) * dyT / dxT;
    } else {
        x = (dyS * dxT * xS + dxS * dxT * (yT - yS) - dxS * dyT * xT) / (dxT * dyS - dxS * dyT);
        y = (dyS * (x - xS) + yS * dxS) / dxS;
    }
    p = tagPOINT{TruncToInt(x + 0.5), TruncToInt(y + 0.5)};
    return true;
}

void CloudPTRURuzu::ReCalCrossPointPos(const tagRECT& rect, std::vector<tagPOINT>& points) {
    for (tagPOINT& p : points) {
        p.x += rect.left;
        p.y += rect.top;
    }
}

// Reads m_pSrc rather than an argument, and leaves grey as it came when there is no source. Any
// depth other than 8 or 24 takes the two-level conversion.
void CloudPTRURuzu::ImageGray(CRawImage& grey) {
    if (m_pSrc == nullptr || m_pSrc->IsEmpty()) return;
    if (m_pSrc->m_nBitCount == 8)
        grey = *m_pSrc;
    else if (m_pSrc->m_nBitCount == 24)
        m_pSrc->TrueColorToGray(&grey, 0);
    else
        m_pSrc->BinToGray(&grey);
}

bool CloudPTRURuzu::ImgResize(CRawImage* image) {
    ReSizeImage resize;
    resize.SetReSizeParams(1008, 638);
    return resize.Process(image) != 0;
}

// Which side is being worked on comes from m_cardInfo.side, not from the method called, so both
// sides share one path.
int CloudPTRURuzu::BackSidePTFindCorners(CRawImage* image) { return ObverseSideFindCorners(image); }
CloudPTRURuzu::~CloudPTRURuzu() = default;

// Returns 1 only if a card was cut out and also passes a side check. The cut images stay in
// m_vecResult after a failed check, so GetPTResult can still hand them out.
int CloudPTRURuzu::Process(int kind, CRawImage* image, int height, int width) {
    if (kind != 0 && kind != 2 && kind != 3) return 0;
    m_nOutWidth = width;
    m_nOutHeight = height;
    if (image == nullptr || image->IsEmpty()) return 0;
    m_pSrc = image;
    m_nSrcWidth = image->m_nWidth;
    m_nSrcHeight = image->m_nHeight;
    m_vecResult.clear();
    if (FindCorners() != 0 || m_vecResult.empty()) return 0;

    // Judges a copy of the first result only, even when two cards were cut out.
    auto check = [this](int side) {
        ExclusiveCard judge(nullptr);
        return judge.process(CRawImage(m_vecResult.front()), side);
    };
    int answer = 0;
    // The expected side is checked first and the other only if that fails: 4 goes with the front,
    // 5 with the back. With both sides in the picture both checks run and either may pass.
    switch (m_nSideMode) {
        case 0:
            answer = check(4);
            if (answer != 1) answer = check(5);
            break;
        case 1:
            answer = check(5);
            if (answer != 1) answer = check(4);
            break;
        default: {
            const int front = check(4), back = check(5);
            answer = front == 1 || back == 1 ? 1 : back;
            break;
        }
    }
    return answer == 1 ? 1 : 0;
}

int CloudPTRURuzu::GetPTResult(std::vector<CRawImage>& out) {
    out = m_vecResult;
    return int(out.size());
}

// Locates the cards on a resized copy, then cuts them from the full-size photograph. Returns 0 if
// at least one card was made, otherwise a negative code.
int CloudPTRURuzu::FindCorners() {
    CRawImage scaled;
    if (ImageScale(scaled) != 0) return -1;
    if (GetAutoCropResult(scaled) == 0) return -1;
    const int mode = GetCardSide();
    // A mode of 0 or more guarantees at least one crop, and mode 2 exactly two, so the indexes 0
    // and 1 used below exist.
    if (mode < 0) return mode;
    m_nSideMode = mode;

    m_cardInfo.rcCard = m_vecCropRect[0];
    m_cardInfo.bTextFlag = m_bTextFlag;
    m_cardInfo.nDirection = CardDirectTran(m_vecCropDirect[0], false);
    m_cardInfo.fAngle = m_vecCropAngle[0];
    bool made = false;
    if (m_nSideMode == 2) {
        m_cardInfo.side = RURuzuFront;
        // The corner search overwrites the image it is given. The front therefore works on a copy,
        // since the back still needs the untouched photograph; the back then changes the caller's
        // image itself.
        CRawImage front(*m_pSrc);
        made = ObverseSideFindCorners(&front) == 1;
        m_cardInfo.rcCard = m_vecCropRect[1];
        m_cardInfo.nDirection = CardDirectTran(m_vecCropDirect[1], false);
        m_cardInfo.fAngle = m_vecCropAngle[1];
        m_cardInfo.side = RURuzuBack;
        m_rcNumber = tagRECT{0, 0, 0, 0};
        // The call stands left of the || so that the back is processed even when the front has
        // already succeeded.
        made = (ObverseSideFindCorners(m_pSrc) == 1) || made;
    } else {
        m_cardInfo.side = m_nSideMode == 1 ? RURuzuBack : RURuzuFront;
        if (m_nSideMode == 1) m_rcNumber = tagRECT{0, 0, 0, 0};
        made = ObverseSideFindCorners(m_pSrc) == 1;
    }
    return made ? 0 : -13;
}

// Picks the factor from the pixel count, so that large photographs shrink and small ones grow
// before the card search. 4000 x 3000 is 12,000,000 pixels and takes 0.3; 1000 x 700 is 700,000
// and takes 1.5.
int CloudPTRURuzu::ImageScale(CRawImage& scaled) {
    const int64_t n = int64_t(m_pSrc->m_nWidth) * m_pSrc->m_nHeight;
    if (n > 15009999)
        m_fScale = 0.25f;
    else if (n >= 10010000)
        m_fScale = 0.3f;
    else if (n >= 7010000)
        m_fScale = 0.4f;
    else if (n > 5009999)
        m_fScale = 0.5f;
    else if (n >= 3010000)
        m_fScale = 0.6f;
    else if (n > 2009999)
        m_fScale = 0.9f;
    else if (n <= 799999)
        m_fScale = 1.5f;
    if (m_fScale == 1.0f) {
        scaled = *m_pSrc;
        return 0;
    }
    if (CImageScale::ImageScale(*m_pSrc, scaled, m_fScale, m_fScale, 1) == 0 || scaled.IsEmpty()) return -1;
    return 0;
}

// Gives 0 for front, 1 for back and 2 for both. Two crops without a back count as a front, and
// only the first is then used. No crop, or more than two, gives -5.
int CloudPTRURuzu::GetCardSide() {
    if (m_nCropCount == 1) return m_bBackFound ? 1 : 0;
    if (m_nCropCount == 2) return m_bBackFound ? 2 : 0;
    return -5;
}

// Returns 1 even when the crop lists are empty; GetCardSide then turns the count of 0 into an
// error.
int CloudPTRURuzu::GetAutoCropResult(CRawImage& scaled) {
    if (scaled.IsEmpty() || !m_pAutoCrop->AutoCrop(scaled, 0)) return 0;
    const CAutoCrop& crop = *m_pAutoCrop;
    // The three lists are cut to the shortest, so one index is valid in all of them.
    const size_t count = std::min({crop.m_vecCropRect.size(), crop.m_vecDirect.size(), crop.m_vecAngle.size()});
    m_vecCropRect.assign(crop.m_vecCropRect.begin(), crop.m_vecCropRect.begin() + long(count));
    m_vecCropDirect.assign(crop.m_vecDirect.begin(), crop.m_vecDirect.begin() + long(count));
    m_vecCropAngle.assign(crop.m_vecAngle.begin(), crop.m_vecAngle.begin() + long(count));
    m_bTextFlag = crop.m_bHorizontal;
    m_rcNumber = crop.m_vecIDNumber.empty() ? tagRECT{0, 0, 0, 0} : crop.m_vecIDNumber.front();
    m_nCropCount = int(count);
    // Must come before the rectangles are mapped back below, because this crop is taken from the
    // scaled picture. CardDirectTran judges the direction on it.
    if (count > 0) scaled.Crop(&m_imgWork, m_vecCropRect[0]);
    if (std::fabs(double(m_fScale) - 1.0) > 0.000001) {
        // Maps a rectangle back to the photograph and keeps it inside. At 0.25 on a picture 5000
        // wide, left 300 becomes 1200, and right 1250 becomes 5000 and is held at 4999.
        auto back = [this](tagRECT& r) {
            const double f = m_fScale;
            r.left = std::max(TruncToInt(r.left / f), 1);
            r.top = std::max(TruncToInt(r.top / f), 1);
            r.right = std::min(TruncToInt(r.right / f), m_nSrcWidth - 1);
            r.bottom = std::min(TruncToInt(r.bottom / f), m_nSrcHeight - 1);
        };
        for (tagRECT& r : m_vecCropRect) back(r);
        // An empty number rectangle must stay all zero: the mapping would raise left and top to 1,
        // and RcIsEmpty would no longer recognise it.
        if (!RcIsEmpty(m_rcNumber)) back(m_rcNumber);
    }
    m_bBackFound = crop.m_bCardBack;
    return 1;
}

// Known codes 1 to 4 become directions 0 to 3. Code 0 means undecided and is judged from
// m_imgWork, with answers 1 and 3 exchanged to match the direction numbering used here.
// SetMinMaxROIRegion refuses values outside 0 to 3.
int CloudPTRURuzu::CardDirectTran(int code, bool flag) {
    if (code != 0) return code - 1;
    CRawImage copy(m_imgWork);
    const int type = flag ? (m_cardInfo.bTextFlag ? 2 : 1) : 3;
    const int judged = cardkinds::CardTurns().JudgeDirect(copy, type);
    return judged == 1 ? 3 : judged == 3 ? 1 : judged;
}

// Tries the four-line warp first and the plain crop second. Either way the image is overwritten
// with the finished card and added to the results.
int CloudPTRURuzu::ObverseSideFindCorners(CRawImage* image) {
    if (ObverseSideFindCornersProcess(image) == 0) {
        m_vecResult.push_back(*image);
        return 1;
    }
    if (!ImgCropAndRotate(image)) return 0;
    m_vecResult.push_back(*image);
    return 1;
}

// Finds the four edge lines on the grey source, crosses them and warps the image in place. Any
// nonzero code sends the card to ImgCropAndRotate. The search regions must be set before the
// detector runs, as it takes them as arguments.
int CloudPTRURuzu::ObverseSideFindCornersProcess(CRawImage* image) {
    CRawImage grey;
    ImageGray(grey);
    if (grey.IsEmpty()) return -6;
    if (SetMinMaxROIRegion(m_cardInfo.rcCard, m_cardInfo.side, m_cardInfo.nDirection) == 0) return -3;

    const double s = DetectorScale(grey.m_nWidth, grey.m_nHeight);
    Lines left, top, right, bottom;
    int status[4] = {};  // per side: lines found
    if (!m_lineDetector.qxDetectCardLineBaseLSDFourEdge(grey, m_cardInfo.rcCard, m_rcInner, m_rcOuter, s, left, top,
                                                        right, bottom, status, false))
        return -2;
    if (SelectFourEdgeLine(left, top, right, bottom) != 0) return -7;
    if (FilterSingleLine(left[0], top[0], right[0], bottom[0])) return -7;
    std::vector<tagPOINT> c;
    bool enlarged = false;
    if (ConfirmCorners(image, c, enlarged, left[0], top[0], right[0], bottom[0]) != 0 || c.size() != 4) return -4;
    if (image->PerspectiveTransform(nullptr, int(c[0].x), int(c[0].y), int(c[1].x), int(c[1].y), int(c[2].x),
                                    int(c[2].y), int(c[3].x), int(c[3].y), m_nOutWidth, m_nOutHeight) == 0)
        return -12;
    return 0;
}

// Pictures up to 1,000,000 pixels use 0.8. Larger ones use the short side in thousands, rounded
// down to a tenth: 1600 x 950 gives 0.9. A result above 1 falls back to 0.8, and one of zero, from
// a very narrow picture, becomes 0.1.
double CloudPTRURuzu::DetectorScale(int width, int height) {
    if (int64_t(width) * height < 1000001) return 0.8;
    const double s = std::floor(std::min(width, height) / 1000.0 * 10) / 10;
    if (s > 1.00000001) return 0.8;
    if (s <= 0.00000001) return 0.1;
    return s;
}

int CloudPTRURuzu::SetMinMaxROIRegion(const tagRECT& rect, RURuzuSide side, int direction) {
    if (rect.right < 1 || rect.bottom < 1) return 0;
    if (side != RURuzuFront && side != RURuzuBack) return 0;
    if (direction < 0 || direction > 3) return 0;
    // The search regions lie a tenth of the card's size inside and outside its rectangle, the
    // outer one held within the photograph. A card from (100, 200) to (1100, 800) in a 3000 x 2000
    // picture gives inner (200, 260, 1000, 740) and outer (0, 140, 1200, 860).
    const int64_t dw = int32_t(rect.right - rect.left) / 10, dh = int32_t(rect.bottom - rect.top) / 10;
    m_rcInner = tagRECT{rect.left + dw, rect.top + dh, rect.right - dw, rect.bottom - dh};
    m_rcOuter.left = rect.left - dw > 0 ? rect.left - dw : 0;
    m_rcOuter.top = rect.top - dh > 0 ? rect.top - dh : 0;
    m_rcOuter.right = rect.right + dw < m_nSrcWidth ? rect.right + dw : m_nSrcWidth - 1;
    m_rcOuter.bottom = rect.bottom + dh < m_nSrcHeight ? rect.bottom + dh : m_nSrcHeight - 1;
    return 1;
}

int CloudPTRURuzu::SelectFourEdgeLine(Lines& left, Lines& top, Lines& right, Lines& bottom) {
    if (left.empty() || top.empty() || right.empty() || bottom.empty()) return -7;
    const RURuzuInfo info = m_cardInfo;
    if (!SelectSingleLine(left, info, 1)) return -1;
    if (!SelectSingleLine(right, info, 2)) return -1;
    if (!SelectSingleLine(top, info, 3)) return -1;
    if (!SelectSingleLine(bottom, info, 4)) return -1;
    return 0;
}

// Filters the list in place and sorts what remains; side is 1 left, 2 right, 3 top, 4 bottom.
// False means that no usable line is left.
bool CloudPTRURuzu::SelectSingleLine(Lines& lines, RURuzuInfo info, int side) {
    const tagRECT& r = info.rcCard;
    if (lines.empty() || r.right == 0 || r.bottom == 0) return false;
    const int64_t W = r.right - r.left, H = r.bottom - r.top;
    Lines all;
    // The list is emptied here, so the early exits below hand back no lines.
    all.swap(lines);
    if (info.nDirection < 0 || info.nDirection > 3) return false;
    // A card without width or height has no side to measure a line against.
    if (W <= 0 || H <= 0) return false;
    const bool vertical = side == 1 || side == 2;
    for (LIINE_INFO& line : all) {
        const int64_t L = line.nLength;
        const int64_t across = vertical ? W : H, along = vertical ? H : W;
        const int64_t edge = side == 1 ? r.left : side == 2 ? r.right : side == 3 ? r.top : r.bottom;
        const int64_t d = std::llabs((vertical ? MidX(line) : MidY(line)) - edge);
        // A line must be longer than a sixth of the card's edge, and its middle no farther from
        // that edge than a third of the card's extent across it.
        if (!(6 * L > along && 3 * d <= across)) continue;
        // Length dominates: one unit is worth 40, while nearness adds only 40 to 60 after the
        // filter above. With length 300 and a middle 60 away on a card 600 across, the score is
        // 12000 + 54 = 12054.
        line.nExtra1 = TruncToInt(40.0 * double(L) + double(across - d) / double(across) * 60.0);
        line.nExtra2 = 0;
        lines.push_back(line);
    }
    std::stable_sort(lines.begin(), lines.end(), reSort_line_score);
    return !lines.empty();
}

// True rejects the lines. The number must lie inside the two edges that meet at the output's
// bottom-right corner, which the direction places at another corner of the photograph. Backs, and
// cards without a found number, skip the test.
bool CloudPTRURuzu::FilterSingleLine(const LIINE_INFO& left, const LIINE_INFO& top, const LIINE_INFO& right,
                                     const LIINE_INFO& bottom) {
    const tagRECT& N = m_rcNumber;
    if (m_cardInfo.side == RURuzuBack || RcIsEmpty(N)) return false;
    const int64_t xL = MidX(left), xR = MidX(right), yT = MidY(top), yB = MidY(bottom);
    switch (m_cardInfo.nDirection) {
        case 0: return N.right >= xR || N.bottom >= yB;
        case 1: return N.left <= xL || N.bottom >= yB;
        case 2: return N.left <= xL || N.top <= yT;
        case 3: return N.right >= xR || N.top <= yT;
        default: return true;
    }
}

// May replace the image with an enlarged one; the corners returned are then in the enlarged
// image's coordinates.
int CloudPTRURuzu::ConfirmCorners(CRawImage* image, std::vector<tagPOINT>& corners, bool& enlarged,
                                  const LIINE_INFO& left, const LIINE_INFO& top, const LIINE_INFO& right,
                                  const LIINE_INFO& bottom) {
    if (image == nullptr || image->IsEmpty()) return -1;
    corners.clear();
    enlarged = false;
    tagPOINT TL, TR, BL, BR;
    // Parallel lines have no corner: the card goes to the fallback.
    if (!GetCrossPoint(left, top, TL) || !GetCrossPoint(right, top, TR) || !GetCrossPoint(left, bottom, BL) ||
        !GetCrossPoint(right, bottom, BR))
        return -4;
    tagRECT margin{};
    if (isExpandImg(margin, TL, TR, BL, BR)) {
        enlarged = true;
        if (!ExpandImg(*image, margin)) return -128;
    }
    std::vector<tagPOINT> c{TL, TR, BL, BR};
    if (enlarged) ReCalCrossPointPos(margin, c);
    TL = c[0], TR = c[1], BL = c[2], BR = c[3];
    // Reordering the corners makes the warp turn the card upright, so no separate rotation is
    // needed. In direction 1 the photograph's top-right corner becomes the output's top-left. An
    // unknown direction leaves the list empty, which the caller's size test catches.
    switch (m_cardInfo.nDirection) {
        case 0: corners = {TL, TR, BL, BR}; break;
        case 1: corners = {TR, BR, TL, BL}; break;
        case 2: corners = {BR, BL, TR, TL}; break;
        case 3: corners = {BL, TL, BR, TR}; break;
        default: break;
    }
    return 0;
}

// The margin's fields are widths to add at each edge, not coordinates. Left corners at x -5 and
// -12 give 14, which moves the farther one to x = 2. A right corner at 1003 in a picture 1000 wide
// gives 6.
bool CloudPTRURuzu::isExpandImg(tagRECT& margin, tagPOINT topLeft, tagPOINT topRight, tagPOINT bottomLeft,
                                tagPOINT bottomRight) {
    margin = tagRECT{0, 0, 0, 0};
    const int64_t W = m_nSrcWidth, H = m_nSrcHeight;
    // Below zero: 2 plus the farther excess; beyond the limit: the farther excess plus 2.
    auto low = [](int64_t a, int64_t b) -> int64_t {
        if (a < 0 && b < 0) return 2 + std::max(-a, -b);
        if (a < 0) return 2 - a;
        if (b < 0) return 2 - b;
        return 0;
    };
    auto high = [](int64_t a, int64_t b, int64_t limit) -> int64_t {
        if (a > limit - 1 && b > limit - 1) return std::max(a, b) - limit + 3;
        if (a > limit - 1) return a - limit + 3;
        if (b > limit - 1) return b - limit + 3;
        return 0;
    };
    margin.left = low(topLeft.x, bottomLeft.x);
    margin.top = low(topLeft.y, topRight.y);
    margin.right = high(topRight.x, bottomRight.x, W);
    margin.bottom = high(bottomLeft.y, bottomRight.y, H);
    return margin.left > 0 || margin.top > 0 || margin.right > 0 || margin.bottom > 0;
}

// The image is replaced only at the very end, so a refusal leaves it unchanged for the fallback.
bool CloudPTRURuzu::ExpandImg(CRawImage& image, const tagRECT& margin) {
    if (image.IsEmpty()) return false;
    // Margins beyond the photograph's longer side come from lines that cross far away: refused.
    const int64_t cap = std::max(image.m_nWidth, image.m_nHeight);
    for (int64_t m : {margin.left, margin.top, margin.right, margin.bottom})
        if (m < 0 || m > cap) return false;
    const int64_t w = margin.left + image.m_nWidth + margin.right, h = margin.top + image.m_nHeight + margin.bottom;
    CRawImage bigger;
    if (!bigger.Init(int(w), int(h), image.m_nBitCount, 300) || bigger.IsEmpty()) return false;
    for (int y = 0; y < bigger.m_nHeight; ++y) std::memset(bigger.m_ppRows[y], 255, size_t(bigger.m_nRowBytes));
    const int bits = image.m_nBitCount;
    for (int y = 0; y < image.m_nHeight; ++y) {
        const unsigned char* src = image.m_ppRows[y];
        unsigned char* dst = bigger.m_ppRows[y + margin.top];
        // The left margin need not be a multiple of 8, so two-level pixels are moved bit by bit.
        // With a margin of 14, pixel 0 lands in byte 1 under mask 0x02. Dark pixels must be
        // cleared explicitly because the row was filled with ones.
        if (bits == 1) {
            for (int x = 0; x < image.m_nWidth; ++x) {
                const int64_t X = x + margin.left;
                const unsigned char bit = 0x80 >> (X & 7);
                if (src[x >> 3] & (0x80 >> (x & 7)))
                    dst[X >> 3] |= bit;
                else
                    dst[X >> 3] &= static_cast<unsigned char>(~bit);
            }
        } else {
            const size_t bytes = size_t(bits / 8);
            std::memcpy(dst + size_t(margin.left) * bytes, src, size_t(image.m_nWidth) * bytes);
        }
    }
    image = bigger;
    return true;
}

// The fallback without corner lines: crop, turn by quarters, straighten a slight tilt, resize. It
// works on a copy of the card's rectangle, so m_cardInfo stays as it was.
bool CloudPTRURuzu::ImgCropAndRotate(CRawImage* image) {
    if (image == nullptr || image->IsEmpty()) return false;
    tagRECT rect = m_cardInfo.rcCard;
    unsigned long option = 0;
    switch (m_cardInfo.nDirection) {
        case 0: {
            // An upright card gets a little more room on the right: 15 pixels if more than 20 are
            // free, otherwise half of what is left, so 12 free pixels add 6.
            const int64_t room = image->m_nWidth - rect.right;
            rect.right += room > 20 ? 15 : room / 2;
            break;
        }
        // For directions 1 to 3 the option is 4 minus the direction.
        case 1: option = 3; break;
        case 2: option = 2; break;
        case 3: option = 1; break;
        default: break;
    }
    if (image->Crop(nullptr, rect) == 0) return false;
    if (image->Rotate(nullptr, option, 0.0) == 0) return false;
    const float a = m_cardInfo.fAngle;
    // Angles below 0.017 or above 0.3 in size are left uncorrected.
    if (std::fabs(a) >= 0.017f && std::fabs(a) <= 0.3f) image->RotateEx(nullptr, 0, a, 1, 1, 1);
    if (image->IsEmpty()) return false;
    return ImgResize(image);
}
