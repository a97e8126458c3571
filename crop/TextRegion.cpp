// Text-line region: the rectangle T that the cards' text occupies, narrowed from the kept text
// rectangles (and, for licences, moved onto long frame lines), the band of T holding most text
// (m_nTextPos: 0 first, 1 middle, 2 last), the text box inside a given rectangle, and the
// text-line merging helpers.
//
// Widths, heights and bounding boxes are 32-bit ints; averages divide with truncation.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "crop/AutoCrop.h"
#include "crop/CropGeometry.h"

using libIPLayout::TextLineInfo;

using cropgeom::RectH;
using cropgeom::RectW;

namespace {

// Whether another rectangle of the list shares r's vertical or horizontal extent.
bool OverlapsAnother(const CAutoCrop::Rects& rects, size_t index) {
    const tagRECT& r = rects[index];
    for (size_t j = 0; j < rects.size(); ++j) {
        if (j == index) continue;
        const tagRECT& o = rects[j];
        // One shared axis is enough, so a rectangle far away in the same row or column still
        // counts. Touching is not sharing: with bottom 40 against top 40 the test is 40 < 40 and
        // fails.
        if (std::max(r.top, o.top) < std::min(r.bottom, o.bottom)) return true;
        if (std::max(r.left, o.left) < std::min(r.right, o.right)) return true;
    }
    return false;
}

}  // namespace

// Thickness is measured across the text: height for horizontal lines, width for vertical ones. It
// relies on the averages being set beforehand; while an average is 0 the limit is 0 too, and thin
// specks pass.
bool CAutoCrop::ThickEnough(const tagRECT& r, bool horizontal) const {
    return horizontal ? RectH(r) >= m_nAverLineHeight / 3 : RectW(r) >= m_nAverLineWidth / 3;
}

// Returns false with region and m_nTextPos untouched when there are no rectangles or none is
// selected. Otherwise it sets region and judges which band of it holds most text.
bool CAutoCrop::FitTextRegion(Rects& rects, tagRECT& region, bool horizontal, bool overlapTest) {
    if (rects.empty()) return false;
    // Selection: thin or short rectangles are dropped, long ones taken, the rest taken when they
    // line up with another rectangle (or without the overlap test).
    Rects selected;
    for (size_t i = 0; i < rects.size(); ++i) {
        const tagRECT& r = rects[i];
        const int w = RectW(r), h = RectH(r);
        bool take;
        if (horizontal) {
            if (h < 8 || w < m_nAverLineWidth / 2) continue;
            take = w > 1.5 * m_nAverLineWidth;
        } else {
            if (w < 8 || h < m_nAverLineHeight / 3) continue;
            take = h > 1.5 * m_nAverLineWidth;
        }
        // The partner is looked for in the whole of rects, not in selected, so a rectangle dropped
        // for its size can still keep its neighbour in.
        if (take || !overlapTest || OverlapsAnother(rects, i)) selected.push_back(r);
    }
    if (selected.empty()) return false;

    // The first selected rectangle is the fallback. If none passes ThickEnough, right and bottom
    // stay 0, the check after the loop fails and region remains this rectangle.
    region = selected[0];
    int left = static_cast<int>(selected[0].right), top = static_cast<int>(selected[0].bottom);
    int right = 0, bottom = 0;
    for (const tagRECT& r : selected) {
        if (!ThickEnough(r, horizontal)) continue;
        left = std::min(left, static_cast<int>(r.left));
        top = std::min(top, static_cast<int>(r.top));
        right = std::max(right, static_cast<int>(r.right));
        bottom = std::max(bottom, static_cast<int>(r.bottom));
    }
    if (right > left && bottom > top) region = tagRECT{left, top, right, bottom};

    // Text position: sizes summed per fifth-based band along the region's long text axis.
    const int rw = RectW(region), rh = RectH(region);
    // Horizontal text is banded from top to bottom once the region is clearly taller than wide.
    // The division truncates, so the quotient must reach 14: width 500 with height 690 gives 13
    // and stays along x, height 700 gives 14 and switches to y.
    const bool alongY = !horizontal || (rw != 0 && 10 * rh / rw > 13);
    const int64_t a = alongY ? region.top : region.left, b = alongY ? region.bottom : region.right;
    // The bands cover the first 40%, the middle 20% and the last 40% of the axis. For a = 100 and
    // b = 600, firstEnd is 60 + 240 = 300 and middleEnd is 40 + 360 = 400.
    const int64_t firstEnd = 3 * a / 5 + 2 * b / 5, middleEnd = 2 * a / 5 + 3 * b / 5;
    int64_t first = 0, middle = 0, last = 0;
    for (const tagRECT& r : selected) {
        // A rectangle adds its whole size to the band in which it starts, even if it reaches into
        // the next one. With the ends above, a start of 300 or 400 is middle.
        const int64_t start = alongY ? r.top : r.left, size = alongY ? RectH(r) : RectW(r);
        (start < firstEnd ? first : start <= middleEnd ? middle : last) += size;
    }
    // The first band wins its ties. If middle and last tie above first, no branch applies and
    // m_nTextPos keeps its earlier value.
    if (first >= last && first >= middle)
        m_nTextPos = 0;
    else if (first < last && middle < last)
        m_nTextPos = 2;
    else if (first < middle && last < middle)
        m_nTextPos = 1;
    return true;
}

// The result is dropped, so a caller that gets no fit finds its region as it was.
void CAutoCrop::CalTextLineRegion(Rects& rects, tagRECT& region, bool horizontal, bool overlapTest) {
    FitTextRegion(rects, region, horizontal, overlapTest);
}

// Fits the text first, then replaces sides of the region by frame lines near them. Side lines are
// chosen before top and bottom lines because their ends limit where those may lie.
void CAutoCrop::CalVLTextLineRegion(Lines& hor, Lines& ver, Rects& rects, tagRECT& region, bool horizontal,
                                    bool overlapTest) {
    if (!FitTextRegion(rects, region, horizontal, overlapTest)) return;

    // Adjust to the frame lines when one runs across most of the image, or else when the text
    // keeps away from the image edges and is plentiful.
    bool adjust = std::any_of(hor.begin(), hor.end(), [&](LIINE_INFO& l) { return GetLineLength(l) > 0.8 * m_nWidth; });
    if (!adjust) {
        // Counts the sides of the region that lie close to the image edge. In a 1000 x 600 image
        // the region (50, 30, 900, 500) counts one, for its top, so 30 rectangles are enough to
        // adjust.
        const int nearEdges = (region.left < 20) + (region.top < 40) + (m_nWidth - region.right < 40) +
                              (m_nHeight - region.bottom < 20);
        adjust = nearEdges < 2 && rects.size() >= 30;
    }
    if (!adjust) return;

    const int w = RectW(region), h = RectH(region);
    const int64_t midX = (region.left + region.right) / 2, midY = (region.top + region.bottom) / 2;
    int64_t lowLimit = m_nHeight, highLimit = 0;  // L and M: the side lines' vertical reach
    // These point into ver and hor, so neither list may be resized until the region has been moved
    // at the end.
    const LIINE_INFO* leftLine = nullptr;
    const LIINE_INFO* rightLine = nullptr;
    int rightLength = 0;
    for (LIINE_INFO& l : ver) {
        const int length = GetLineLength(l);
        if (!(length > 0.6 * h)) continue;
        const int64_t cx = (l.ptStart.x + l.ptEnd.x) / 2;
        bool taken = false;
        // The left side takes the first line that fits, so the order of ver matters, while the
        // right side takes the longest. The window runs from a quarter width outside the region to
        // its middle: for left 100 and right 500, cx must lie between 0 and 300.
        if (!leftLine && region.left - w / 4 < cx && cx < midX && l.ptStart.y < region.top + h / 3) {
            leftLine = &l;
            taken = true;
        } else if (cx > midX && cx < region.right + w / 4 && length > rightLength) {
            rightLine = &l;
            rightLength = length;
            taken = true;
        }
        if (taken) {
            // Both limits gather over all lines taken, including a right line that a longer one
            // replaces later.
            lowLimit = std::min(lowLimit, l.ptEnd.y);
            highLimit = std::max(highLimit, l.ptStart.y);
        }
    }
    const bool sideFound = leftLine || rightLine;
    const LIINE_INFO* topLine = nullptr;
    const LIINE_INFO* bottomLine = nullptr;
    int bottomLength = 0;
    for (LIINE_INFO& l : hor) {
        const int length = GetLineLength(l);
        if (!(length > 0.6 * w)) continue;
        const int64_t cy = (l.ptStart.y + l.ptEnd.y) / 2;
        // The top takes the first fitting line and the bottom the longest. Once a side line is
        // found, a top line more than 20 pixels below highLimit or a bottom line more than 20
        // above lowLimit is refused, as it would not meet the sides.
        if (!topLine && region.top - h / 4 < cy && cy < midY) {
            if (!(sideFound && cy > highLimit + 20)) topLine = &l;
        } else if (cy > midY && cy < region.bottom + h / 4 && length > bottomLength &&
                   !(sideFound && cy < lowLimit - 20)) {
            bottomLine = &l;
            bottomLength = length;
        }
    }

    // A frame line right under a text line is that line's underline, not the card's edge.
    auto clearOfText = [&](int64_t cy) {
        // Compares with every text rectangle, also those the selection dropped, and with no regard
        // to where they lie along x.
        return std::none_of(rects.begin(), rects.end(), [&](const tagRECT& r) { return std::llabs(cy - r.bottom) < 20; });
    };
    // Sides move without a text check, and either way: a line inside the fitted region narrows it,
    // one outside widens it.
    if (leftLine) region.left = (leftLine->ptStart.x + leftLine->ptEnd.x) / 2;
    if (rightLine) region.right = (rightLine->ptStart.x + rightLine->ptEnd.x) / 2;
    if (topLine) {
        const int64_t cy = (topLine->ptStart.y + topLine->ptEnd.y) / 2;
        if (clearOfText(cy)) region.top = cy;
    }
    if (bottomLine) {
        const int64_t cy = (bottomLine->ptStart.y + bottomLine->ptEnd.y) / 2;
        if (clearOfText(cy)) region.bottom = cy;
    }
}

// rect is a copy, so a caller may pass the same region as rect and out, as IsRegionValid does. out
// is left alone when no thick enough text has its centre in rect.
void CAutoCrop::CalRegionPos(Rects& rects, tagRECT rect, bool horizontal, tagRECT& out) {
    if (rects.empty()) return;
    int left = m_nWidth - 1, top = m_nHeight - 1, right = 0, bottom = 0;
    for (const tagRECT& r : rects) {
        if (!ThickEnough(r, horizontal)) continue;
        const int64_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        if (cx < rect.left || cx > rect.right || cy < rect.top || cy > rect.bottom) continue;
        left = std::min(left, static_cast<int>(r.left));
        top = std::min(top, static_cast<int>(r.top));
        right = std::max(right, static_cast<int>(r.right));
        bottom = std::max(bottom, static_cast<int>(r.bottom));
    }
    // Text is chosen by its centre and may stick out, so the box is clipped to rect. With rect
    // ending at x = 100, text from 60 to 130 has centre 95 and counts, but right becomes 100.
    if (right > left && bottom > top)
        out = tagRECT{std::max<int64_t>(left, rect.left), std::max<int64_t>(top, rect.top),
                      std::min<int64_t>(right, rect.right), std::min<int64_t>(bottom, rect.bottom)};
}

// ---- text-line merging helpers ----

bool CAutoCrop::FindTaiWanTextLine_x(TextLines& lines, int y) {
    if (y < 1 || lines.empty()) return false;
    return std::any_of(lines.begin(), lines.end(), [y](const TextLineInfo& l) { return l.rcLine.top >= y; });
}

// Indexes outside lines are skipped. If none is valid the outputs keep their INT_MAX and INT_MIN
// starts, an inverted box, so callers need at least one valid index.
void CAutoCrop::GetAppointLineInfo(TextLines& lines, std::set<int>& indexes, int& left, int& right, int& top,
                                   int& bottom) {
    left = top = INT_MAX;
    right = bottom = INT_MIN;
    if (lines.empty()) return;
    for (int i : indexes) {
        if (i < 0 || i >= static_cast<int>(lines.size())) continue;
        const tagRECT& r = lines[i].rcLine;
        left = std::min(left, static_cast<int>(r.left));
        top = std::min(top, static_cast<int>(r.top));
        right = std::max(right, static_cast<int>(r.right));
        bottom = std::max(bottom, static_cast<int>(r.bottom));
    }
}

double CAutoCrop::CalLineAllBlockAverWidth(TextLineInfo& line) {
    if (line.vecCharRect.empty()) return 0;
    double sum = 0;
    for (const tagRECT& r : line.vecCharRect) sum += RectW(r);
    return sum / line.vecCharRect.size();
}

double CAutoCrop::CalLineAllBlockAverHeight(TextLineInfo& line) {
    if (line.vecCharRect.empty()) return 0;
    double sum = 0;
    for (const tagRECT& r : line.vecCharRect) sum += RectH(r);
    return sum / line.vecCharRect.size();
}

double CAutoCrop::CalLineAllBlockAverSpace(TextLineInfo& line) {
    if (line.vecCharRect.size() < 2) return 0;
    // Sorting a copy leaves the block order of the line alone. Overlapping blocks give negative
    // gaps: 0-10, 14-24 and 22-32 yield 4 and -2, an average of 1.
    Rects blocks = line.vecCharRect;
    std::sort(blocks.begin(), blocks.end(), sort_x);
    double sum = 0;
    for (size_t i = 1; i < blocks.size(); ++i) sum += static_cast<double>(blocks[i].left - blocks[i - 1].right);
    return sum / (blocks.size() - 1);
}

// Appends the blocks to the line with the lowest index, as a set iterates in ascending order. The
// other lines keep their blocks and rcLine is not updated; both are left to the caller.
void CAutoCrop::MergeLineAllBlock(TextLines& lines, std::set<int>& indexes) {
    if (lines.size() < 2 || indexes.size() < 2) return;
    auto it = indexes.begin();
    const int first = *it;
    if (first < 0 || first >= static_cast<int>(lines.size())) return;
    for (++it; it != indexes.end(); ++it) {
        if (*it < 0 || *it >= static_cast<int>(lines.size())) continue;
        const Rects& blocks = lines[*it].vecCharRect;
        lines[first].vecCharRect.insert(lines[first].vecCharRect.end(), blocks.begin(), blocks.end());
    }
}

// Merges nothing itself: it fills selection with the lines that have a close partner in group. All
// pairs share one set, so if 0 and 1 are close and 2 and 3 are close, all four are selected
// together.
void CAutoCrop::MergeSingleLine(TextLines& lines, std::vector<int>& group, std::set<int>& selection) {
    selection.clear();
    const auto valid = [&](int index) { return index >= 0 && index < static_cast<int>(lines.size()); };
    for (size_t i = 0; i < group.size(); ++i)
        for (size_t j = i + 1; j < group.size(); ++j) {
            if (!valid(group[i]) || !valid(group[j])) continue;
            TextLineInfo& a = lines[group[i]];
            TextLineInfo& b = lines[group[j]];
            const int ha = static_cast<int>(CalLineAllBlockAverHeight(a));
            const int hb = static_cast<int>(CalLineAllBlockAverHeight(b));
            // The smaller distance between facing ends is taken, so either line may be the left
            // one. It must be below the larger average block space, truncated: 6.8 becomes 6, so a
            // gap of 5 joins and 6 does not. Two single-block lines have space 0 and never join.
            const int64_t gap = std::min(std::llabs(a.rcLine.right - b.rcLine.left), std::llabs(a.rcLine.left - b.rcLine.right));
            const int space = std::max(static_cast<int>(CalLineAllBlockAverSpace(a)),
                                       static_cast<int>(CalLineAllBlockAverSpace(b)));
            if (std::abs(ha - hb) <= 4 && gap < space) {
                selection.insert(group[i]);
                selection.insert(group[j]);
            }
        }
}

// Groups of lines whose vertical centres follow each other within 9 pixels; in each group the
// lines that sit close together side by side become one line.  The group still open after the
// last line is merged too.
bool CAutoCrop::MergeHorLine(TextLines& lines) {
    if (lines.empty()) return false;
    std::sort(lines.begin(), lines.end(), sort_text_top);
    // Merged lines are marked and dropped at the end, because groups and selections hold indexes
    // into lines that erasing would shift.
    std::vector<bool> removed(lines.size(), false);
    auto mergeGroup = [&](std::vector<int>& group) {
        std::set<int> selection;
        MergeSingleLine(lines, group, selection);
        if (selection.size() < 2) return;
        int left, right, top, bottom;
        GetAppointLineInfo(lines, selection, left, right, top, bottom);
        // The lowest index survives; MergeLineAllBlock appends to the same line, so rectangle and
        // blocks stay together.
        lines[*selection.begin()].rcLine = tagRECT{left, top, right, bottom};
        MergeLineAllBlock(lines, selection);
        for (auto it = std::next(selection.begin()); it != selection.end(); ++it) removed[*it] = true;
    };
    std::vector<int> group{0};
    for (size_t i = 1; i < lines.size(); ++i) {
        // Each line is compared with the one before it, not with the start of the group: centres
        // 100, 108 and 116 form one group although the ends are 16 apart.
        const int64_t prev = (lines[i - 1].rcLine.top + lines[i - 1].rcLine.bottom) / 2;
        const int64_t cur = (lines[i].rcLine.top + lines[i].rcLine.bottom) / 2;
        if (std::llabs(cur - prev) > 9) {
            // The closed group ends at i - 1, whose centre has already been read, so a merged
            // rectangle does not affect later comparisons.
            mergeGroup(group);
            group.clear();
        }
        group.push_back(static_cast<int>(i));
    }
    mergeGroup(group);
    TextLines kept;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!removed[i]) kept.push_back(std::move(lines[i]));
    lines.swap(kept);
    return true;
}
