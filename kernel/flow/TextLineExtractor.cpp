/*
 * Finds rows of text in a one-bit image and sorts its connected components into them. getTextLines
 * drives the work: component boxes become a row profile, runs of the profile become full-width
 * lines, and GatherLineBoxes fills those lines and fits their sides. KeepBoxesOnLine runs last on
 * each line and divides by its box count, so lines without boxes must be gone by then. lines and
 * boxes are parallel vectors and must lose entries together once gathering starts.
 */
#include "kernel/flow/TextLineExtractor.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>

namespace libRURuzuKernal {

namespace {

int64_t Overlap(const tagRECT& a, const tagRECT& b) { return std::min(a.bottom, b.bottom) - std::max(a.top, b.top); }

// The line with the largest positive vertical overlap with box (the first on ties); -1 for none.
int BestLine(const std::vector<tagRECT>& lines, const tagRECT& box) {
    int best = -1;
    int64_t bestOverlap = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int64_t o = Overlap(lines[i], box);
        if (o > bestOverlap) {
            bestOverlap = o;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void GrowToHold(tagRECT& line, const tagRECT& c) {
    line.left = std::min(line.left, c.left);
    line.right = std::max(line.right, c.right);
    line.top = std::min(line.top, c.top);
    line.bottom = std::max(line.bottom, c.bottom);
}

// The row profile of the components of text height, smoothed by a median of three.
std::vector<double> RowProfile(const std::vector<tagRECT>& comps, int H, int minH, int maxH) {
    std::vector<double> P(static_cast<size_t>(H), 0.0);
    for (const tagRECT& c : comps) {
        const int64_t h = c.bottom - c.top;
        // Components outside the height range cast no vote, yet GatherLineBoxes may still attach
        // them to a line. The h <= 0 test protects the division below.
        if (h < minH || h > maxH || h <= 0) continue;
        // A box from 10 to 20 gives its centre row 15 a weight of 1, row 12 a weight of 1 - 6 / 10
        // = 0.4 and row 10 nothing.
        for (int64_t y = std::max<int64_t>(c.top, 0); y < std::min<int64_t>(c.bottom, H); ++y)
            P[static_cast<size_t>(y)] += 1.0 - static_cast<double>(std::llabs(c.top + c.bottom - 2 * y)) / h;
    }
    const std::vector<double> old = P;
    // The casts cut off fractions, so an inner row needs weights summing to at least 1. Two boxes
    // from 10 to 20 sum to 0.8 in row 12 and 1.2 in row 13, which leaves the run 13 to 17. Reading
    // from the copy keeps smoothed values out of the neighbours' medians.
    for (int y = 1; y + 1 < H; ++y)
        P[y] = CTextLineExtractor::mid3(static_cast<int>(old[y - 1]), static_cast<int>(old[y]),
                                        static_cast<int>(old[y + 1]));
    return P;
}

// Hands every component no larger than a text line to the line it overlaps most, grows the lines
// to hold them, then gives the components that overlapped none a second chance against the grown
// lines; lines left without a component are dropped.
void GatherLineBoxes(const std::vector<tagRECT>& comps, int W, std::vector<tagRECT>& lines,
                     std::vector<std::vector<tagRECT>>& boxes) {
    int64_t maxLH = 0;
    for (tagRECT& l : lines) {
        maxLH = std::max(maxLH, l.bottom - l.top);
        // The extent starts inverted so that the first box grown into the line sets both sides,
        // replacing the full width given by calTextLinePos.
        l.left = W - 1;
        l.right = 0;
    }
    boxes.assign(lines.size(), {});

    std::vector<tagRECT> aside;
    for (const tagRECT& c : comps) {
        // maxLH is the tallest run before any growth. If it is 20, a component more than 40 high
        // or 60 wide joins no line.
        if (c.bottom - c.top > 2 * maxLH || c.right - c.left > 3 * maxLH) continue;
        const int k = BestLine(lines, c);
        if (k < 0)
            aside.push_back(c);
        else
            boxes[static_cast<size_t>(k)].push_back(c);
    }
    // Growth waits until the first pass is over, so the order of the components cannot change
    // which line each one chooses.
    for (size_t i = 0; i < lines.size(); ++i)
        for (const tagRECT& c : boxes[i]) GrowToHold(lines[i], c);
    for (const tagRECT& c : aside) {
        const int k = BestLine(lines, c);
        if (k >= 0) boxes[static_cast<size_t>(k)].push_back(c);
    }
    for (size_t i = lines.size(); i-- > 0;)
        if (boxes[i].empty()) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(i));
        }
}

}  // namespace

int CTextLineExtractor::mid3(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

bool CTextLineExtractor::sort_x(const tagRECT& a, const tagRECT& b) { return a.left < b.left; }

int CTextLineExtractor::getComponent(CRawImage& image, std::vector<tagRECT>& out) {
    out.clear();
    constexpr int kRoom = 20480;
    std::vector<tagRECT> rects(kRoom);
    int count = kRoom;
    if (image.IsEmpty() || image.m_nBitCount != 1 || !image.GetConnectedComponent(1, rects.data(), count)) return 1;
    const int64_t W = image.m_nWidth, H = image.m_nHeight;
    for (int i = 0; i < count && i < kRoom; ++i) {
        const tagRECT& r = rects[i];
        out.push_back({std::max<int64_t>(r.left - 1, 0), std::max<int64_t>(r.top - 1, 0),
                       std::min<int64_t>(r.right + 1, W - 1), std::min<int64_t>(r.bottom + 1, H - 1)});
    }
    return 1;
}

int CTextLineExtractor::calTextLinePos(const double* profile, int rows, int width, std::vector<tagRECT>& lines) {
    int i = 0;
    while (true) {
        while (i < rows && !(profile[i] > 0.5)) ++i;
        if (i >= rows) break;
        int j = i + 1;
        while (j < rows && !(profile[j] < 0.5)) ++j;
        if (j >= rows) break;
        lines.push_back({0, i, width - 1, j});
        i = j + 1;
    }
    return 0;
}

bool CTextLineExtractor::makeLine(const std::vector<tagRECT>& boxes, int byBottom, float& kind, float& b, float& a) {
    if (boxes.size() < 3) return false;
    const int64_t n = static_cast<int64_t>(boxes.size());
    int64_t Sx = 0, Sy = 0, Sxx = 0, Syy = 0, Sxy = 0;
    for (const tagRECT& r : boxes) {
        const int64_t X = (r.left + r.right) / 2;
        const int64_t Y = byBottom ? r.bottom : (r.top + r.bottom) / 2;
        Sx += X;
        Sy += Y;
        Sxx += X * X;
        Syy += Y * Y;
        Sxy += X * Y;
    }
    // The sums are integers, so equality means that all X are the same. Centres (0, 0), (10, 1)
    // and (20, 2) give 60 over 600, hence a = 0.1 and b = 0.
    if (n * Sxx == Sx * Sx) {
        if (n * Syy == Sy * Sy) return false;
        a = static_cast<float>(static_cast<double>(n * Sxy - Sx * Sy) / static_cast<double>(n * Syy - Sy * Sy));
        b = static_cast<float>((a * Sy - Sx) / static_cast<double>(n));
        kind = 0;
    } else {
        a = static_cast<float>(static_cast<double>(n * Sxy - Sx * Sy) / static_cast<double>(n * Sxx - Sx * Sx));
        b = static_cast<float>((Sy - a * Sx) / static_cast<double>(n));
        kind = 1;
    }
    return true;
}

bool CTextLineExtractor::getTextLines(CRawImage& image, std::vector<tagRECT>& lines,
                                      std::vector<std::vector<tagRECT>>& boxes, int minH, int maxH) {
    lines.clear();
    boxes.clear();
    std::vector<tagRECT> comps;
    getComponent(image, comps);
    const int W = image.m_nWidth, H = image.m_nHeight;
    if (H <= 0) return true;

    const std::vector<double> P = RowProfile(comps, H, minH, maxH);
    calTextLinePos(P.data(), H, W, lines);
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [minH](const tagRECT& l) { return l.bottom - l.top < minH; }),
                lines.end());
    GatherLineBoxes(comps, W, lines, boxes);
    for (size_t i = 0; i < lines.size(); ++i) KeepBoxesOnLine(boxes[i], lines[i], minH);
    return true;
}

void CTextLineExtractor::KeepBoxesOnLine(std::vector<tagRECT>& list, tagRECT& line, int minH) {
    std::sort(list.begin(), list.end(), sort_x);
    int64_t sum = 0;
    for (const tagRECT& c : list) sum += (c.top + c.bottom) / 2;
    const int64_t t = sum / static_cast<int64_t>(list.size());
    std::vector<tagRECT> K;
    // Only boxes near the mean row shape the fit, so strays cannot tilt it. With minH 12 a centre
    // must be less than 4 rows away; with minH below 3 none qualifies, no line is fitted and the
    // whole list stays.
    for (const tagRECT& c : list)
        if (std::llabs((c.top + c.bottom) / 2 - t) < minH / 3) K.push_back(c);
    float kind = 0, b = 0, a = 0;
    if (makeLine(K, 0, kind, b, a)) {
        const int64_t limit = 2 * minH / 3;
        std::vector<tagRECT> kept;
        // The test covers the whole list, not just K, so boxes at the ends of a slanted line can
        // return. With minH 12 they may lie up to 8 rows off.
        for (const tagRECT& c : list) {
            const int64_t cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
            if (std::llabs(static_cast<int64_t>(a * cx + b) - cy) <= limit) kept.push_back(c);
        }
        list.swap(kept);
    }
    // This takes in the second-chance boxes, which GatherLineBoxes assigned without growing the
    // line.
    for (const tagRECT& c : list) GrowToHold(line, c);
}

}  // namespace libRURuzuKernal
