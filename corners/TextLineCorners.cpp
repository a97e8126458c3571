// The text-line road of an identity card: the character blocks around a card rectangle are
// grouped into rows and the identity-number row (a run of 16 to 19 close characters) is looked
// for.  With a number row the front road derives the card's extent and direction from it, picks
// one side line per side around the card's text and confirms the front by its key words; without
// one the back road judges the back's direction, picks its side lines inside the rectangle and
// confirms the back.
//
// Sides are 1 left, 2 right, 3 top, 4 bottom; candidate lists come left, top, right, bottom.
// Corners are written top-left, top-right, bottom-left, bottom-right of the card: upright cards
// in the image's order, upside-down cards (m_nDirect 2) in the reverse order.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerImages.h"
#include "corners/CornerMath.h"
#include "corners/CornerPorts.h"
#include "corners/ExclusiveCard.h"
#include "corners/WorkImages.h"
#include "imagelib/geometry/SkewEstimation.h"

namespace {

// The key-word side check's answer as the road's status.
int SideCheckStatus(int answer) {
    if (answer == 1) return 0;
    return answer == 0 ? -138 : -139;
}

}  // namespace

// Returns 4 for a front, 5 for a back, or the negative status of the road taken. With sideMode 0
// the number row decides; 4 forces the front road, which answers -121 without a number row, and 5
// forces the back road. Corners join m_vecCorners before the key-word check, so they stay there
// when it ends in -138 or -139.
int CConfirmRURuzuCorners::FindCorners(CRawImage& image, tagRECT rect, int sideMode, bool upsideDown) {
    CRawImage grey, binary;
    corners::MakeWorkImages(image, 15, grey, binary);
    m_nImgWidth = image.m_nWidth;
    m_nImgHeight = image.m_nHeight;
    if (sideMode != 0 && sideMode != 4 && sideMode != 5) return -1;
    std::vector<tagRECT> number, blocks;
    TextRows rows;
    FindIDRegion(binary, rect, number, rows, blocks);
    const bool front = sideMode == 4 || (sideMode == 0 && !number.empty());
    if (front) {
        const int r = FindFrontCorners(grey, grey, rect, upsideDown, number, rows);
        return r == 0 ? 4 : r;
    }
    const int r = FindBackCorners(grey, grey, rect, false, blocks);
    return r == 0 ? 5 : r;
}

// The search area is the rectangle widened by an eighth on each side and cut to the image: 800 by
// 480 gains 100 columns left and right and 60 rows above and below. The result is 0 in every case;
// an empty number vector tells that no number row was found.
int CConfirmRURuzuCorners::FindIDRegion(CRawImage& binary, tagRECT rect, std::vector<tagRECT>& number,
                                        TextRows& rows, std::vector<tagRECT>& blocks) {
    const int W = binary.m_nWidth, H = binary.m_nHeight;
    const int64_t dx = static_cast<int>(rect.right - rect.left) / 8, dy = static_cast<int>(rect.bottom - rect.top) / 8;
    tagRECT region{std::max<int64_t>(rect.left - dx, 0), std::max<int64_t>(rect.top - dy, 0),
                   std::min<int64_t>(rect.right + dx, W - 1), std::min<int64_t>(rect.bottom + dy, H - 1)};
    CRawImage crop;
    if (!binary.IsEmpty() && binary.Crop(&crop, region) != 0 && !crop.IsEmpty()) {
        if (crop.m_nBitCount == 24) crop.TrueColorToGray(nullptr, 0);
        if (crop.m_nBitCount == 8) crop.GrayToBinary(nullptr, 6);
        for (const tagRECT& c : corners::ConnectedRects(crop)) {
            const int32_t h = static_cast<int32_t>(c.bottom - c.top), w = static_cast<int32_t>(c.right - c.left);
            const uint32_t area = static_cast<uint32_t>(corners::Mul32(w, h));
            const int32_t ratio = w == 0 ? 0 : h / w;
            // The ratio is an integer quotient, so a block 10 wide and 39 high passes with 3,
            // while one 40 high fails with 4. Kept blocks are moved from crop to image
            // coordinates, in which the rows and the card rectangle are measured.
            if (h >= 10 && corners::Mul32(w, h) >= 100 && ratio <= 3 && area <= 2000u)
                blocks.push_back(tagRECT{c.left + region.left, c.top + region.top, c.right + region.left,
                                         c.bottom + region.top});
        }
    }
    CalIDPos(binary, blocks, number, static_cast<int>((region.top + region.bottom) / 2), rows);
    return 0;
}

// Leaves in number the first run of 16 to 19 close blocks, or nothing. Rows are sorted in place
// and cut at gaps that are too wide; a run of 20 is rejected whole. The order matters later:
// number[0] is the leftmost block of an upright row and the rightmost of a turned one.
void CConfirmRURuzuCorners::CalIDPos(CRawImage& image, std::vector<tagRECT>& blocks, std::vector<tagRECT>& number,
                                     int middleY, TextRows& rows) {
    number.clear();
    if (blocks.empty()) return;
    CalWordLinePos(image, blocks, rows);
    auto isNumberRun = [](size_t n) { return n >= 16 && n <= 19; };
    for (std::vector<tagRECT>& row : rows) {
        number.clear();
        if (row.size() < 16) continue;
        // A row above the middle is taken as upside down and read from the right; the row's first
        // block stands for the whole row.
        const bool turned = (row[0].top + row[0].bottom) / 2 < middleY;
        std::sort(row.begin(), row.end(), turned ? CompareRight : CompareLeft);
        const size_t n = row.size();
        const tagRECT& ref = row[2 * n / 3];
        // Three fifths of the reference height, rounded: height 20 gives (60 + 2) / 5 = 12, so
        // gaps from -2 to 12 continue the run.
        const int64_t t = (3 * (ref.bottom - ref.top) + 2) / 5;
        number.push_back(row[0]);
        for (size_t i = 1; i < n; ++i) {
            const int64_t gap = turned ? row[i - 1].left - row[i].right : row[i].left - row[i - 1].right;
            if (gap > -3 && gap <= t) {
                number.push_back(row[i]);
                continue;
            }
            // A run is judged when a gap ends it, before number restarts from the present block;
            // the test after the loop covers the run that reaches the row's end.
            if (isNumberRun(number.size())) return;
            number.assign(1, row[i]);
        }
        if (isNumberRun(number.size())) return;
    }
    // The last row may leave a run of the wrong length, which FindCorners would take for a number
    // row because it tests only for emptiness.
    if (!isNumberRun(number.size())) number.clear();
}

int CConfirmRURuzuCorners::CalWordLinePos(double* profile, int n, int width, std::vector<tagRECT>& bands) {
    return CSkewEstimation().CalWordLinePos(profile, n, width, bands);
}

// Fails with -121 without a number row, -102 for an upside-down card the caller does not allow,
// -104 when side line detection fails and -115 when the corners are incomplete. CalCardDirect has
// to run first: the region, the text sides and the corner order all depend on m_nDirect.
int CConfirmRURuzuCorners::FindFrontCorners(CRawImage& grey, CRawImage&, tagRECT rect, bool upsideDown,
                                            std::vector<tagRECT> number, TextRows& rows) {
    if (number.empty()) return -121;
    CalCardDirect(number, rect);
    if (!upsideDown && m_nDirect == 2) return -102;
    tagRECT region{0, 0, 0, 0};
    CalCardRegionByID(number, m_nImgWidth, m_nImgHeight, region);
    Lines left, top, right, bottom;
    int status[4] = {0, 0, 0, 0};
    if (!DetectSideLine(grey, region, left, top, right, bottom, status)) return -104;
    tagPOINT corners[4] = {};
    int flags[4] = {0, 0, 0, 0};
    GetLineCornersEX(number, rows, region, left, top, right, bottom, nullptr, corners, flags, nullptr);
    if (flags[0] != 1 || flags[1] != 1 || flags[2] != 1 || flags[3] != 1) return -115;
    m_vecCorners.insert(m_vecCorners.end(), corners, corners + 4);
    tagRECT numberRect;
    GetRURuzuNumbRegion(number, numberRect);
    return SideCheck(grey, &numberRect, corners, 4);
}

// The direction is judged on the blocks, not on a number row, and must be set before the corners
// are put in order. A judged direction other than 0 or 2 also ends in -115, because CornersOfSides
// then leaves the flags at 0.
int CConfirmRURuzuCorners::FindBackCorners(CRawImage& grey, CRawImage&, tagRECT rect, bool,
                                           std::vector<tagRECT> blocks) {
    Lines left, top, right, bottom;
    int status[4] = {0, 0, 0, 0};
    if (!DetectSideLine(grey, rect, left, top, right, bottom, status)) return -104;
    if (!JudgeCardBackDirect(grey, rect, blocks)) return -101;
    tagPOINT corners[4] = {};
    int flags[4] = {0, 0, 0, 0};
    GetBackLineCornersEx(left, top, right, bottom, tagRECT{0, 0, m_nImgWidth - 1, m_nImgHeight - 1}, rect, nullptr,
                         corners, flags);
    if (flags[0] != 1 || flags[1] != 1 || flags[2] != 1 || flags[3] != 1) return -115;
    m_vecCorners.insert(m_vecCorners.end(), corners, corners + 4);
    return SideCheck(grey, nullptr, corners, 5);
}

// The key-word check of the side (4 front, 5 back) on the card given by this call's corners.
// The check reads its corners in the image's order and turns an upside-down card itself, so
// corners stored in the card's order are handed back in the image's order.
int CConfirmRURuzuCorners::SideCheck(CRawImage& grey, tagRECT* numberRect, const tagPOINT* corners, int side) {
    std::vector<tagPOINT> seen(corners, corners + 4);
    if (m_nDirect == 2) std::reverse(seen.begin(), seen.end());
    ExclusiveCard check(numberRect);
    CRawImage copy(grey);  // the check turns and crops its image
    return SideCheckStatus(check.process(&copy, m_nDirect, seen, side));
}

void CConfirmRURuzuCorners::CalCardDirect(std::vector<tagRECT>& number, tagRECT rect) {
    if (number.empty()) return;
    // Sums of top and bottom stand for the centres: a block at rows 100 to 130 gives 230, a
    // rectangle at rows 50 to 450 gives 500, so the direction is 2.
    m_nDirect = number[0].top + number[0].bottom < rect.top + rect.bottom ? 2 : 0;
}

// Projects the card's rectangle from the number row: the height c comes from the block heights,
// the width d from c, and the place from the middle block's row and the first block's column. The
// limits at the image border can make the result smaller than d by c.
void CConfirmRURuzuCorners::CalCardRegionByID(std::vector<tagRECT>& number, int W, int H, tagRECT& region) {
    const int n = static_cast<int>(number.size());
    if (n == 0) return;
    int c = 0;
    if (n >= 2) {
        // The runner-up height starts from the first block's width.
        int64_t sum = 0;
        int largest = static_cast<int>(number[0].bottom - number[0].top);
        int runner = static_cast<int>(number[0].right - number[0].left);
        for (int i = 0; i < n; ++i) {
            const int h = static_cast<int>(number[i].bottom - number[i].top);
            sum += h;
            if (i == 0) continue;
            if (h > largest) {
                largest = h;
            } else {
                runner = std::max(runner, h);
            }
        }
        // If the mean and runner are both 29, c = 58 * 540 / 58 = 540, and from it d = 834, down =
        // 441 and across = 294, fractions dropped.
        c = corners::Mul32(static_cast<int32_t>(sum / n) + runner, 540) / 58;
    }
    const int d = corners::Mul32(c, 85) / 55;
    const tagRECT& m = number[static_cast<size_t>(n / 2)];
    const tagRECT& f = number[0];
    const int down = corners::Mul32(c, 45) / 55, across = corners::Mul32(d, 30) / 85;
    // Upright, the distances run up from the middle block's top and left from the first block's
    // left edge; upside down, they run down from the bottom and right from the right edge.
    if (m_nDirect == 0) {
        const int top = std::max(static_cast<int>(m.top) - down, 1);
        const int left = std::max(static_cast<int>(f.left) - across, 1);
        region = tagRECT{left, top, std::min(left + d, W - 1), std::min(top + c, H - 1)};
    } else {
        const int bottom = std::min(static_cast<int>(m.bottom) + down, H - 1);
        const int right = std::min(static_cast<int>(f.right) + across, W - 1);
        region = tagRECT{std::max(right - d, 1), std::max(bottom - c, 1), right, bottom};
    }
}

// Corners of the best left, top, right and bottom lines (each list's first); nothing is written
// when a crossing falls outside the image or the direction is neither upright nor upside down.
bool CConfirmRURuzuCorners::CornersOfSides(const Lines& left, const Lines& top, const Lines& right,
                                           const Lines& bottom, tagPOINT* corners, int* flags) {
    const std::pair<const LIINE_INFO*, const LIINE_INFO*> pairs[4] = {
        {&left[0], &top[0]}, {&right[0], &top[0]}, {&left[0], &bottom[0]}, {&right[0], &bottom[0]}};
    tagPOINT P[4];
    for (int i = 0; i < 4; ++i) {
        const auto xy = GetCrossPoint(pairs[i].first->ptStart, pairs[i].first->ptEnd, pairs[i].second->ptStart,
                                      pairs[i].second->ptEnd);
        if (xy.first < 0 || xy.second < 0 || xy.first >= m_nImgWidth || xy.second >= m_nImgHeight) return false;
        P[i] = tagPOINT{xy.first, xy.second};
    }
    if (m_nDirect != 0 && m_nDirect != 2) return false;
    for (int i = 0; i < 4; ++i) {
        // After a half turn the card's top-left corner is the image's bottom-right one, so index 0
        // takes P[3]; SideCheck reverses this again.
        corners[i] = m_nDirect == 0 ? P[i] : P[3 - i];
        flags[i] = 1;
    }
    return true;
}

// The text box T is found first because each side's line is chosen against it. An early return
// leaves the caller's flags at 0, which FindFrontCorners reports as -115.
void CConfirmRURuzuCorners::GetLineCornersEX(std::vector<tagRECT>& number, TextRows& rows, tagRECT region,
                                             Lines& left, Lines& top, Lines& right, Lines& bottom, int*,
                                             tagPOINT* corners, int* flags, CRawImage*) {
    if (number.empty() || left.empty() || top.empty() || right.empty() || bottom.empty()) return;
    tagRECT T = region;
    FindTextLineSide(rows, number, region, T);
    if (!SelectLineForRURuzu(left, T, 1) || !SelectLineForRURuzu(top, T, 3) || !SelectLineForRURuzu(right, T, 2) ||
        !SelectLineForRURuzu(bottom, T, 4))
        return;
    CornersOfSides(left, top, right, bottom, corners, flags);
}

// Starts from region and moves a side only where the blocks give evidence. Blocks may stick out of
// region by less than 10; with fewer than two of them, no number row or another direction, text
// stays equal to region.
void CConfirmRURuzuCorners::FindTextLineSide(TextRows& rows, std::vector<tagRECT>& number, tagRECT region,
                                             tagRECT& text) {
    text = region;
    std::vector<tagRECT> inside;
    for (const std::vector<tagRECT>& row : rows)
        for (const tagRECT& b : row)
            if (b.left > region.left - 10 && b.top > region.top - 10 && b.right < region.right + 10 &&
                b.bottom < region.bottom + 10)
                inside.push_back(b);
    if (inside.size() < 2 || number.empty() || (m_nDirect != 0 && m_nDirect != 2)) return;
    // The first neighbouring pair (after sorting) whose edges lie within 19 of each other.
    auto firstClosePair = [&inside](bool (*order)(const tagRECT&, const tagRECT&), int64_t tagRECT::*edge,
                                    int64_t& value) {
        // Asking for two close edges passes over a lone stray block: left edges 40, 100 and 110
        // give 100, and the text's left side becomes 80.
        std::sort(inside.begin(), inside.end(), order);
        for (size_t i = 0; i + 1 < inside.size(); ++i)
            if (std::llabs(inside[i].*edge - inside[i + 1].*edge) <= 19) {
                value = inside[i].*edge;
                return true;
            }
        return false;
    };
    const tagRECT& first = number.front();
    const tagRECT& last = number.back();
    int64_t v = 0;
    if (m_nDirect == 0) {
        if (firstClosePair(CompareLeft, &tagRECT::left, v)) text.left = v - 20;
        if (firstClosePair(CompareTop, &tagRECT::top, v)) text.top = v - 20;
        // Upright, the number row itself bounds the text below, without the margin of 20 the other
        // sides get; upside down, it bounds the top.
        text.bottom = std::max(first.bottom, last.bottom);
        text.right = last.right + 20;
    } else {
        if (firstClosePair(CompareRight, &tagRECT::right, v)) text.right = v + 20;
        if (firstClosePair(CompareBottom, &tagRECT::bottom, v)) text.bottom = v + 20;
        text.top = std::min(first.top, last.top);
        text.left = last.left - 20;
    }
}

// False, with m_nDirect unchanged, for an empty image or rectangle; otherwise true whatever
// direction is judged.
bool CConfirmRURuzuCorners::JudgeCardBackDirect(CRawImage image, tagRECT rect, std::vector<tagRECT> blocks) {
    if (image.IsEmpty() || rect.left >= rect.right || rect.top >= rect.bottom) return false;
    m_nDirect = corners::Orientation().JudgeDirectExForRURuzuBack(image, 2, blocks);
    return true;
}

void CConfirmRURuzuCorners::GetBackLineCornersEx(Lines& left, Lines& top, Lines& right, Lines& bottom,
                                                 tagRECT imageRect, tagRECT cardRect, int*, tagPOINT* corners,
                                                 int* flags) {
    if (!SelectLineForRURuzu_Back(left, imageRect, cardRect, 1) || !SelectLineForRURuzu_Back(top, imageRect, cardRect, 3) ||
        !SelectLineForRURuzu_Back(right, imageRect, cardRect, 2) ||
        !SelectLineForRURuzu_Back(bottom, imageRect, cardRect, 4))
        return;
    CornersOfSides(left, top, right, bottom, corners, flags);
}

// Rebuilds the list in place with the lines that have both ends in the search box and are long
// enough, best score first. False when none survives; a side outside 1 to 4 also gives false, with
// the list already emptied.
bool CConfirmRURuzuCorners::SelectLineForRURuzu_Back(Lines& lines, tagRECT I, tagRECT R, int side) {
    if (lines.empty()) return false;
    Lines all;
    all.swap(lines);
    const int32_t w = static_cast<int32_t>(R.right - R.left), h = static_cast<int32_t>(R.bottom - R.top);
    const int32_t w8 = w / 8, h8 = h / 8;
    tagRECT B = I;
    // An image whose last column is 1023 and last row 767 is searched whole; otherwise the box is
    // the rectangle widened by an eighth and cut to the image.
    if (!(I.right == 1023 && I.bottom == 767))
        B = tagRECT{std::max<int64_t>(R.left - w8, 0), std::max<int64_t>(R.top - h8, 0),
                    std::min<int64_t>(I.right, R.right + w8), std::min<int64_t>(I.bottom, R.bottom + h8)};
    if (side < 1 || side > 4) return false;
    auto inside = [&B](const tagPOINT& p) { return p.x >= B.left && p.x <= B.right && p.y >= B.top && p.y <= B.bottom; };
    for (LIINE_INFO line : all) {
        if (!inside(line.ptStart) || !inside(line.ptEnd)) continue;
        if (line.nLength < 0.12 * (side <= 2 ? w : h)) continue;
        const int64_t mx = (line.ptStart.x + line.ptEnd.x) >> 1, my = (line.ptStart.y + line.ptEnd.y) >> 1;
        int64_t dist;
        switch (side) {
            // The line is expected an eighth inside the rectangle's edge: left 100 and width 800
            // put the left line at column 200.
            case 1: dist = R.left + w8 - mx; break;
            case 2: dist = R.right - (w8 + mx); break;
            case 3: dist = R.top + h8 - my; break;
            default: dist = R.bottom - (h8 + my); break;
        }
        dist = std::llabs(dist);
        // One pixel of distance costs as much as 2.5 pixels of length. With column 200 expected,
        // length 300 at column 190 scores 6000 - 500 = 5500, the same as length 400 at column 150
        // with 8000 - 2500.
        LineScore(line) = static_cast<int32_t>(static_cast<uint32_t>(corners::Mul32(20, line.nLength)) -
                                               static_cast<uint32_t>(corners::Mul32(50, static_cast<int32_t>(dist))));
        lines.push_back(line);
    }
    // CornersOfSides reads only the first line of each list; the stable sort keeps lines of equal
    // score in their incoming order.
    std::stable_sort(lines.begin(), lines.end(), reSort_line_score);
    return !lines.empty();
}
