// The identity-card road: the front side is found by its 18-character number line, the back by
// its printed key words (CloudBackRect.cpp), a side neither finder saw is placed from the text
// beside the other, and every side is cut out along its side lines (CloudSelectLines.cpp).
//
// Also the opening and ending steps that the text-anchored roads share.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "cardkinds/CloudGeneral.h"
#include "corners/CornerImages.h"
#include "corners/DetectDirectNew.h"

namespace {

int Width(const tagRECT& r) { return int(r.right - r.left); }
int Height(const tagRECT& r) { return int(r.bottom - r.top); }
// Integer halving drops the fraction, so edges 10 and 15 give 12. The edges are added before
// halving, and the comparisons that follow work on these whole values.
int64_t CentreX(const tagRECT& r) { return (r.left + r.right) / 2; }
int64_t CentreY(const tagRECT& r) { return (r.top + r.bottom) / 2; }

// A centre lying exactly on an edge counts as outside, and an empty or inverted box contains no
// point.
bool StrictlyInside(const tagRECT& box, int64_t x, int64_t y) {
    return box.left < x && x < box.right && box.top < y && y < box.bottom;
}

}  // namespace

// Picks the image-making step and its settings by document kind, then hands over to the shared
// overload, whose answer is returned unchanged.
int CCloudGeneral::OpenTextRoad(CRawImage& image, int height, int width, bool licence, CRawImage& grey,
                                CRawImage& binary) {
    // The overload wants an image list. What it may put there is dropped on return, so callers of
    // this form see just grey, binary and the code.
    Images unused;
    const TextRoadSteps steps = licence ? TextRoadSteps{&CCloudGeneral::GetGrayBinImgDV, 17, true}
                                        : TextRoadSteps{&CCloudGeneral::GetGrayBinImg, 18, false};
    return OpenTextRoad(unused, image, height, width, steps, grey, binary);
}

// Turns found rectangles into output pictures through the member function given as images. No
// rectangle gives -5. The list out must arrive empty, because the last test takes any entry in it
// as a success.
int CCloudGeneral::CropRectsOrWhole(Images& out, CRawImage& grey, std::vector<tagRECT>& rects, int kind, float whole,
                                    int (CCloudGeneral::*images)(Images&, CRawImage&, std::vector<tagRECT>&, int)) {
    if (rects.empty()) return -5;
    if (rects.size() == 1 && m_nWorkWidth > 0 && m_nWorkHeight > 0) {
        const tagRECT& r = rects.front();
        // A lone rectangle of 980 by 780 in a work picture of 1000 by 800 covers 764400 / 800000 =
        // 0.9555. With whole at 0.95 the source picture is then returned uncut. The work sizes are
        // tested above because they are the divisors here.
        const float cover = float(double((r.right - r.left) * (r.bottom - r.top)) / m_nWorkHeight / m_nWorkWidth);
        if (cover >= whole) {
            out.push_back(m_imgSrc);
            return kind;
        }
    }
    const int answer = (this->*images)(out, grey, rects, kind);
    // A cropper that produced no picture is reported as -5, whatever it answered itself.
    return out.empty() ? -5 : answer;
}

// Collects the lines with at least two character boxes and their common bounding box. On false,
// box is not written, so a caller must not read it.
bool CCloudGeneral::TextLinesOf(CRawImage& binary, TextLines& kept, tagRECT& box) {
    kept.clear();
    libIPLayout::CAutoLayout layout;
    layout.SetLayoutAtttib(true, false);
    layout.Analyze(binary, tagRECT{0, 0, m_nWorkWidth - 1, m_nWorkHeight - 1}, 300);
    for (const auto& line : layout.m_vecLines)
        if (line.vecCharRect.size() >= 2) kept.push_back(line);
    if (kept.empty()) return false;
    // Starting from a real line instead of a zero rectangle keeps the picture's origin from being
    // drawn into the union.
    box = kept.front().rcLine;
    for (const auto& line : kept) box = UnionRect(box, line.rcLine);
    return true;
}

// Runs the steps in a fixed order: open, leave early for a large angle, find rectangles, crop. The
// finder and cropper are parameters, so roads that differ in those two steps can share the rest.
int CCloudGeneral::RunTextRoad(Images& out, CRawImage& image, int kind, int height, int width, bool licence,
                               RectFinder find, RectCropper crop) {
    // A side of 50 or less is refused before out is cleared, so the caller's list is unchanged on
    // -1.
    if (image.m_nHeight < 51 || image.m_nWidth < 51) return -1;
    out.clear();
    CRawImage grey, binary;
    const int opened = OpenTextRoad(image, height, width, licence, grey, binary);
    if (opened < 0) return opened;
    if (!licence && m_bBigAngle) {
        // Turned too far for the text lines: the video-frame corner search on the picture as given.
        CRawImage fresh;
        // Success needs both a true answer and a non-empty picture. Otherwise the road ends with
        // -5, without trying the text finder.
        if (ToBigAngle(CRawImage(image), fresh, height, width) && !fresh.IsEmpty()) {
            out.push_back(fresh);
            return kind;
        }
        return -5;
    }
    // The finder's return value is not looked at. A search without result reaches the cropper as
    // an empty list.
    std::vector<tagRECT> rects;
    bool flag = true;
    (this->*find)(grey, binary, flag, rects);
    return (this->*crop)(out, grey, rects, kind);
}

int CCloudGeneral::ProcessRURuzuFast(Images& out, CRawImage& image, int kind, int height, int width) {
    return RunTextRoad(out, image, kind, height, width, false, &CCloudGeneral::GetRURuzuRectFast,
                       &CCloudGeneral::GetRURuzuDstRcFast);
}

// Leaves zero, one or two rectangles in rects, front before back. The return value is 0 on each
// path, so callers must judge by the list.
int CCloudGeneral::GetRURuzuRectFast(CRawImage grey, CRawImage binary, bool& oneCard, std::vector<tagRECT>& rects) {
    // GetIDRect replaces this member only when it accepts a line. Without the clearing, the number
    // line of an earlier picture would be taken for this one.
    m_vecIDRects.clear();
    rects.clear();
    const int W = m_nWorkWidth, H = m_nWorkHeight;
    TextLines kept;
    tagRECT text;
    if (!TextLinesOf(binary, kept, text)) return 0;
    const int textW = Width(text), textH = Height(text);
    bool vertical = true;
    oneCard = CheckIsSingle(text, kept, vertical);
    // Fixed here because oneCard may be withdrawn further down, while the search direction for the
    // missing side must stay as first judged.
    const bool stacked = oneCard || vertical;

    GetIDRect(kept, binary);

    tagRECT front, back;
    bool frontKnown = false;
    if (!m_vecIDRects.empty()) {
        frontKnown = true;
        const size_t n = m_vecIDRects.size();
        int64_t sum = 0;
        for (size_t i = 1; i < n; ++i) sum += Height(m_vecIDRects[i]);
        if (n > 1) m_fCharHeight = (m_fCharHeight + float(sum)) / float(n - 1);
        // Entry 0 is the whole number line and the characters follow from index 1, which is why
        // the height sum above starts at 1.
        const tagRECT& line = m_vecIDRects.front();
        const int w = Width(line);
        // The card is scaled from the line's width w. A line from x 400 to 850 with top 600 has w
        // = 450, giving left 400 - 310 = 90, right 850 + 100 = 950 and top 150. The limits keep
        // the result inside the work picture.
        front.left = std::max<int64_t>(1, int64_t(double(line.left) - 31.0 * w / 45));
        front.top = std::max<int64_t>(1, line.top - w);
        front.right = std::min<int64_t>(W - 1, int64_t(double(line.right) + 10.0 * w / 45));
        front.bottom = std::min<int64_t>(H - 1, int64_t(float(line.bottom) + 2.0f * m_fCharHeight));
        if (oneCard) {
            // The product wraps in 32 bits as the measure always took it.
            const int32_t area = int32_t(int64_t(textH) * textW);
            const double ratio = double(area) / double(front.right - front.left) / double(front.bottom - front.top);
            // Compares the whole text area with the front just built. For a front of 860 by 500,
            // text of 1000 by 900 gives 2.09 and stays one card, while 1200 by 1000 gives 2.79 and
            // the search for a second side goes on.
            if (ratio <= 2.5) {
                rects.push_back(front);
                return 0;
            }
            oneCard = false;
        }
    }

    // Lines centred inside the front are withheld, so the front's own text cannot count as
    // evidence for the back.
    TextLines backLines;
    for (const auto& line : kept)
        if (!frontKnown || !StrictlyInside(front, CentreX(line.rcLine), CentreY(line.rcLine)))
            backLines.push_back(line);
    const bool backKnown = GetBackRect8Recog(backLines, grey, back);

    auto pushKnown = [&](bool f, bool b) {
        if (f) rects.push_back(front);
        if (b) rects.push_back(back);
    };
    // Placement copies its size from one known side. With both known there is nothing to place,
    // with neither there is no size to copy, and a single card has no second side to look for.
    if (oneCard || int(frontKnown) + int(backKnown) != 1) {
        pushKnown(frontKnown, backKnown);
        return 0;
    }

    // Exactly one side is known: the other lies where the text beside it is.
    tagRECT placed;
    // The full line list is passed because the known side may be the back, and PlaceMissingSide
    // leaves out the lines inside that side itself.
    const bool wasPlaced = PlaceMissingSide(kept, frontKnown ? front : back, stacked, placed);
    if (wasPlaced) (frontKnown ? back : front) = placed;
    pushKnown(frontKnown || wasPlaced, backKnown || wasPlaced);
    return 0;
}

// Takes the lines outside K that share its column when stacked, or its row otherwise, and centres
// a copy of K on their mean position. On false, placed is not written.
bool CCloudGeneral::PlaceMissingSide(const TextLines& lines, const tagRECT& K, bool stacked, tagRECT& placed) {
    int64_t sumX = 0, sumY = 0;
    int count = 0;
    for (const auto& line : lines) {
        const int64_t x = CentreX(line.rcLine), y = CentreY(line.rcLine);
        if (StrictlyInside(K, x, y)) continue;
        // Both ends of the band are included, so a line centred on K's edge passes the inside test
        // above and still counts here.
        if (stacked ? (x < K.left || x > K.right) : (y < K.top || y > K.bottom)) continue;
        sumX += x;
        sumY += y;
        ++count;
    }
    // Too few lines make the mean unreliable, and this also keeps a zero count out of the
    // division.
    if (count < 4) return false;
    // Along the stacking direction the placed side keeps the known side's size.
    const int64_t lo = stacked ? K.top : K.left, hi = stacked ? K.bottom : K.right;
    const int64_t mean = (stacked ? sumY : sumX) / count;
    // Text on both sides of K can average back into it and then shows no direction: for K from 100
    // to 500, centres averaging 325 are refused.
    if (lo < mean && mean < hi) return false;
    const int64_t half = (hi - lo) / 2;
    const int64_t from = std::max<int64_t>(1, mean - half);
    const int64_t to = std::min<int64_t>((stacked ? m_nWorkHeight : m_nWorkWidth) - 1, mean + half);
    // Clipping at the picture edge may cost less than a tenth of the size. With K from 100 to 500
    // and a mean of 750, the copy spans 550 to 950. Cut at 920 it keeps 370 / 400 = 0.925 and
    // passes, cut at 900 it keeps 0.875 and fails.
    const float ratio = float(double(to - from) / double(hi - lo));
    if (!(ratio > 0.9f && ratio < 1.1f)) return false;
    placed = K;
    (stacked ? placed.top : placed.left) = from;
    (stacked ? placed.bottom : placed.right) = to;
    return true;
}

// Looks for the line whose character count lies nearest 18 and stores it in m_vecIDRects, line
// first and characters after. A later line as near as the best so far is still examined and may
// replace it.
void CCloudGeneral::GetIDRect(TextLines& lines, CRawImage& binary) {
    int best = 100;
    for (auto& line : lines) {
        std::vector<tagRECT>& chars = line.vecCharRect;
        const int k = int(chars.size());
        if (k < 11 || k > 22 || std::abs(k - 18) > best) continue;
        int64_t sumH = 0, sumW = 0;
        for (const tagRECT& c : chars) {
            sumH += c.bottom - c.top;
            sumW += c.right - c.left;
        }
        const int meanH = int(sumH / k), meanW = int(sumW / k);
        // Characters must be clearly taller than wide: 14 by 24 gives 0.58 and passes, 18 by 24
        // gives 0.75 and fails. The height test comes first, so the division has no zero divisor.
        if (meanH < 8 || meanW < 6 || double(float(meanW) / float(meanH)) > 0.7) continue;

        auto accept = [&]() {
            m_vecIDRects.clear();
            m_vecIDRects.push_back(line.rcLine);
            m_vecIDRects.insert(m_vecIDRects.end(), chars.begin(), chars.end());
        };
        if (k < 15) {
            // Characters may have merged: count the separate columns of the line's components.
            CRawImage crop;
            binary.Crop(&crop, line.rcLine);
            std::vector<tagRECT> parts;
            // These boxes are relative to the crop. They serve just for counting, while accept
            // stores the line's original boxes in work-picture coordinates.
            for (const tagRECT& r : corners::ConnectedRects(crop)) {
                const int w = Width(r), h = Height(r);
                if (int64_t(w) * h >= 31 && std::max(w, h) >= 6) parts.push_back(r);
            }
            if (parts.size() < 16 || parts.size() > 21) continue;
            std::stable_sort(parts.begin(), parts.end(), sort_rcx);
            int columns = 1;
            // Pieces of one broken character overlap sideways and share a column: spans 10-20,
            // 12-18 and 25-35 make two columns.
            for (size_t i = 1; i < parts.size(); ++i)
                if (parts[i].left > parts[i - 1].right) ++columns;
            if (columns < 16 || columns > 21) continue;
            accept();
            // Rated by columns, not by the merged boxes: 13 boxes forming 18 columns give 0, after
            // which a later line needs exactly 18 boxes to be considered.
            best = std::abs(columns - 18);
        } else {
            // This reorders the character boxes inside the caller's line list, and the overlap
            // count below depends on that order.
            std::stable_sort(chars.begin(), chars.end(), sort_rcx);
            int overlaps = 0;
            for (size_t i = 1; i < chars.size(); ++i)
                if (chars[i].left < chars[i - 1].right) ++overlaps;
            best = std::abs(k - 18) + overlaps;
            // An overlapping pair is taken as one character split in two, so 20 boxes with 4
            // overlaps count as 16 and are accepted.
            if (k - overlaps >= 15) accept();
        }
    }
}

int CCloudGeneral::GetRURuzuDstRcFast(Images& out, CRawImage& grey, std::vector<tagRECT> rects, int kind) {
    return CropRectsOrWhole(out, grey, rects, kind, 0.95f, &CCloudGeneral::GetDstImgRURuzu);
}
