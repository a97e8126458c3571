// The text-region road: the text layout around a card rectangle given in pixels gives the card's
// direction and the region enclosing its text; that region, enlarged toward the card's edges
// when it is small, is searched for side lines, one line per side is chosen by length and
// straightness, and the four lines are intersected by the corner step of the region-ratio roads.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerMath.h"
#include "corners/WorkImages.h"

// Returns 3 once confirmCardCorner has answered 0, otherwise the code of the step that failed:
// -120 for no usable image or region, -102 for the direction, -103 for the text region, -104 for
// the side lines, or whatever selectLine or confirmCardCorner returned. m_nDirect is stored before
// the direction is tested, so it changes even when -102 comes back.
int CConfirmRURuzuCorners::FindCornersEX(CRawImage& image, tagRECT rect, int, bool) {
    // The corner step checks against the outer search rectangle: a caller that did not prepare the
    // search rectangles gets those of the card rectangle.
    if (!m_bRegionsSet && !image.IsEmpty()) {
        const int divisor = m_nXYOffScale;  // the caller's band divisor stays
        VsGetMaxMinRegions(image, rect);
        m_nXYOffScale = divisor;
    }
    CRawImage grey, binary;
    corners::MakeWorkImages(image, 0, grey, binary);
    const int W = image.m_nWidth, H = image.m_nHeight;
    m_nImgWidth = W;
    m_nImgHeight = H;
    tagRECT region{0, 0, 0, 0};
    // An empty or inverted card rectangle leaves the region at zero; the clamp below then gives
    // left 1 and right at most 0, which the next test turns into -120. The margins are a tenth of
    // the image: 1000 by 600 pixels add 100 left and right and 60 above and below.
    if (rect.left < rect.right && rect.top < rect.bottom) region = expandROIRegion(rect, W / 10, W / 10, H / 10, H / 10);
    region = tagRECT{std::max<int64_t>(region.left, 1), std::max<int64_t>(region.top, 1),
                     std::min<int64_t>(region.right, W - 1), std::min<int64_t>(region.bottom, H - 1)};
    if (binary.IsEmpty() || binary.m_nBitCount != 1 || region.right <= region.left || region.bottom <= region.top)
        return -120;
    libIPLayout::CAutoLayout layout;
    layout.SetLayoutAtttib(true, true);
    layout.Analyze(binary, region, 300);
    TextLines lines;
    const int d = confirmCardDirect(image, layout, lines);
    m_nDirect = d;
    if (d == 1 || d == 3) return -102;
    tagRECT text{0, 0, 0, 0};
    if (!confirmTextLineRegion(text, lines, d, true, m_nAvgLineHeight, m_nAvgLineWidth)) return -103;
    const int32_t textArea = corners::Mul32(static_cast<int32_t>(text.right - text.left),
                                            static_cast<int32_t>(text.bottom - text.top));
    const int32_t cardArea = corners::Mul32(static_cast<int32_t>(rect.right - rect.left),
                                            static_cast<int32_t>(rect.bottom - rect.top));
    // Text covering less than a fifth of the card is enlarged before the line search. A 600 by 400
    // card has 240000 pixels; text of 300 by 150 has 45000, and five times that is 225000, so the
    // region grows.
    if (corners::Mul32(5, textArea) < cardArea) adjustTextRegion(text, rect);
    Lines left, top, right, bottom;
    int status[4] = {0, 0, 0, 0};
    if (!DetectSideLine(grey, text, left, top, right, bottom, status)) return -104;
    Lines chosen;
    int r = selectLine(chosen, text, left, top, right, bottom, 12, d);
    if (r != 0) return r;
    r = confirmCardCorner(m_vecCorners, chosen[0], chosen[1], chosen[2], chosen[3], 0, false);
    return r != 0 ? r : 3;
}

int CConfirmRURuzuCorners::selectLine(Lines& chosen, const tagRECT& text, const Lines& left, const Lines& top,
                                      const Lines& right, const Lines& bottom, int tolerance, int direct) {
    // These checks come before chosen is cleared, so -120 leaves the caller's list as it was,
    // while -111 to -114 leave it empty.
    if (text.left > text.right || text.top > text.bottom || left.empty() || top.empty() || right.empty() ||
        bottom.empty() || tolerance < 0)
        return -120;
    chosen.clear();
    int l = -1, r = -1, t = -1, b = -1;
    // The sides go first because the top and bottom choice crosses its tilted candidates with
    // them.
    if (!selectLeftOrRightLine(l, left, text, 0, tolerance, 0)) return -111;
    if (!selectLeftOrRightLine(r, right, text, 0, tolerance, 0)) return -112;
    if (!selectTopOrBottomLine(t, top, left[l], right[r], text, direct, tolerance)) return -113;
    if (!selectTopOrBottomLine(b, bottom, left[l], right[r], text, direct, tolerance)) return -114;
    // FindCornersEX passes the four lines on by index, so the order left, right, top, bottom must
    // stay.
    chosen = {left[l], right[r], top[t], bottom[b]};
    return 0;
}

bool CConfirmRURuzuCorners::selectLeftOrRightLine(int& index, const Lines& lines, const tagRECT& text, int,
                                                  int tolerance, int) {
    if (lines.empty() || text.left > text.right || text.bottom < text.top) return false;
    index = -1;
    const int h = static_cast<int>(text.bottom - text.top);
    LengthChoice choice;
    // A candidate whose window gives no deviation keeps the last one computed (none yet: the
    // worst, so that it cannot win by straightness).
    int deviation = INT_MAX;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const int a = lines[i].nAngle;
        // Both windows are open at their ends: a tolerance of 12 accepts 79 to 101 and 259 to 281
        // degrees.
        const bool first = 90 - tolerance < a && a < 90 + tolerance;
        const bool second = 270 - tolerance < a && a < 270 + tolerance;
        if (first && a > tolerance) {
            deviation = std::abs(a - 90);
        } else if (second) {
            deviation = std::abs(a - 270);
        }
        if (!first && !second) continue;
        choice.Offer(i, lines[i].nLength, deviation, h);
    }
    index = choice.index;
    return index >= 0;
}

bool CConfirmRURuzuCorners::selectTopOrBottomLine(int& index, const Lines& lines, const LIINE_INFO& left,
                                                  const LIINE_INFO& right, const tagRECT& text, int direct,
                                                  int tolerance) {
    if (lines.empty()) return false;
    index = -1;
    const int w = static_cast<int>(text.right - text.left);
    LengthChoice choice;
    int deviation = INT_MAX;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const LIINE_INFO& line = lines[i];
        const int o = line.nAngle;
        // Level means 0, 180 or 360 degrees; with a tolerance of 12 this keeps 0 to 11, 169 to 191
        // and 349 upward.
        if (!(o < tolerance || (180 - tolerance < o && o < 180 + tolerance) || o > 360 - tolerance)) continue;
        // Lines less than five degrees off level skip the crossing test.
        if ((o >= 5 && o <= 175) || (o >= 185 && o <= 355)) {
            const int yL = SideCrossY(left, line), yR = SideCrossY(right, line);
            if (direct == 0 && (yL > text.top + 20 || yR > text.top + 20)) continue;
            if (direct == 2 && (yL < text.bottom - 20 || yR < text.bottom - 20)) continue;
        }
        // The deviation is the distance to the nearest level angle: 172 gives 8, 355 gives 5 and 7
        // gives 7.
        if (tolerance < o && o < 180 + tolerance) {
            deviation = std::abs(o - 180);
        } else if (o > 180 + tolerance) {
            deviation = std::abs(360 - o);
        } else if (o < tolerance) {
            deviation = o;
        }
        choice.Offer(i, line.nLength, deviation, w);
    }
    index = choice.index;
    return index >= 0;
}

void CConfirmRURuzuCorners::adjustTextRegion(tagRECT& text, tagRECT card) {
    const int32_t rightGap = std::abs(static_cast<int32_t>(card.right - text.right));
    const int32_t leftGap = std::abs(static_cast<int32_t>(card.left - text.left));
    // Only the side with the wider gap moves. The coordinate is scaled, not the width, so the step
    // grows with the distance from the image's origin: with a card from 100 to 900 and text from
    // 150 to 400 the gaps are 500 and 50, and right becomes 640. The card's edge is the limit.
    if (rightGap > leftGap) {
        text.right = std::min<int64_t>(card.right, corners::TruncToInt64(text.right * 1.6));
    } else {
        // Equal gaps move the left edge too.
        text.left = std::max<int64_t>(card.left, corners::TruncToInt64(text.left * 0.7));
    }
    text.top = std::max<int64_t>(card.top, corners::TruncToInt64(text.top * 0.8));
    text.bottom = std::min<int64_t>(card.bottom, corners::TruncToInt64(text.bottom * 1.4));
}

// The margins come in the order left, right, top, bottom, unlike the fields of tagRECT. The result
// may reach outside the image; FindCornersEX clips it.
tagRECT CConfirmRURuzuCorners::expandROIRegion(const tagRECT& rect, int left, int right, int top, int bottom) {
    if (rect.left >= rect.right || rect.top >= rect.bottom) return tagRECT{0, 0, 0, 0};
    return tagRECT{rect.left - left, rect.top - top, rect.right + right, rect.bottom + bottom};
}

// Needs m_nImgWidth and m_nImgHeight set beforehand, as FindCornersEX does. An empty rectangle
// leaves the point untouched and answers false.
bool CConfirmRURuzuCorners::tranCoordinate(tagPOINT& point, tagRECT rect) {
    if (rect.left >= rect.right || rect.top >= rect.bottom) return false;
    // x moves by the rectangle's left and stays inside the width, y by its top inside the height.
    point.x = std::min<int64_t>(point.x + rect.left, m_nImgWidth - 1);
    point.y = std::min<int64_t>(point.y + rect.top, m_nImgHeight - 1);
    return true;
}

// A value below 1 keeps the old divisor and answers false.
bool CConfirmRURuzuCorners::setXY_offScale(int n) {
    if (n >= 1) m_nXYOffScale = n;
    return n > 0;
}
