// CThaiFeature and CHoughCircle: feature marks of the Thai identity card; see ThaiFeature.h.
#include "kernel/engines/ThaiFeature.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kernel/engines/DocCheckImage.h"
#include "kernel/preprocess/CanyEdge.h"

using libRURuzuKernal::doccheck::Components;
using libRURuzuKernal::doccheck::CropGrey;

namespace {

// Right and bottom act as exclusive bounds in this file, so a plain difference gives the side:
// left 10 and right 30 make 20. The result is 64-bit, which keeps products such as the chip's area
// from overflowing an int.
int64_t Width(const tagRECT& r) { return r.right - r.left; }
int64_t Height(const tagRECT& r) { return r.bottom - r.top; }

tagRECT Moved(tagRECT r, int64_t dx, int64_t dy) {
    return tagRECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// A search window of the card: clamped to it and cut out as grey.  Empty when nothing is left.
struct Window {
    // The clamped rectangle in card coordinates, not the one asked for. Back relies on this,
    // because the cut-out starts at the clamped corner.
    tagRECT rc;
    CRawImage grey;

    // Derived windows can reach past the card, for example when a mark lies near an edge, so each
    // side is clamped separately. A window wholly outside collapses to zero width or height; grey
    // then stays unset and Empty() tells the caller to give up.
    Window(const CRawImage& card, tagRECT want) {
        rc.left = std::clamp<int64_t>(ClampCoordinate(want.left), 0, card.m_nWidth);
        rc.top = std::clamp<int64_t>(ClampCoordinate(want.top), 0, card.m_nHeight);
        rc.right = std::clamp<int64_t>(ClampCoordinate(want.right), 0, card.m_nWidth);
        rc.bottom = std::clamp<int64_t>(ClampCoordinate(want.bottom), 0, card.m_nHeight);
        if (rc.right > rc.left && rc.bottom > rc.top) grey = CropGrey(card, rc);
    }
    bool Empty() const { return grey.IsEmpty() || grey.m_nBitCount != 8 || grey.m_nWidth <= 0 || grey.m_nHeight <= 0; }
    // Components are listed in window coordinates and marks are stored in card coordinates. With
    // the window's clamped left at 200, a component at 15 becomes 215.
    tagRECT Back(const tagRECT& r) const { return Moved(r, rc.left, rc.top); }
};

// The first index holding the largest positive value (a later index wins only with a strictly
// larger value); -1 when no value is positive.
int FirstPeak(const std::vector<float>& proj) {
    float best = 0.f;
    int peak = -1;
    for (int i = 0; i < static_cast<int>(proj.size()); ++i)
        if (proj[i] > best) {
            best = proj[i];
            peak = i;
        }
    return peak;
}

// The first index from `from` down to `last` (inclusive) whose value is below limit; -1 if none.
int EdgeBelow(const std::vector<float>& proj, int from, int last, float limit) {
    for (int i = from; i >= last; --i)
        if (proj[i] < limit) return i;
    return -1;
}

// The first index from `from` upwards whose value is below limit; -1 if none.
int EdgeAbove(const std::vector<float>& proj, int from, float limit) {
    // The start is raised to 0 so that a peak of -1 cannot index before the vector.
    for (int i = std::max(from, 0); i < static_cast<int>(proj.size()); ++i)
        if (proj[i] < limit) return i;
    return -1;
}

// Divides in floating point, since integer division would turn shares such as 0.85 into 0. The
// caller must make sure that b is not zero.
float Ratio(int64_t a, int64_t b) { return static_cast<float>(static_cast<double>(a) / static_cast<double>(b)); }

// The window derived from an earlier mark when it was found, else the fixed one.
template <class Derive>
tagRECT WindowAfter(const CThaiFeature::Feature& earlier, const tagRECT& fixed, Derive derive) {
    // The derive function runs only for a mark that was found, so it may use the rectangle without
    // checking it.
    return earlier.bFound ? derive(earlier.rc) : fixed;
}

// Records a mark found at rect of the window.
bool Keep(CThaiFeature::Feature& record, const Window& window, const tagRECT& rect) {
    // Stores the rectangle in card coordinates, which the windows derived from this mark expect.
    // The constant true lets a search end with a single return statement.
    record.rc = window.Back(rect);
    record.bFound = true;
    return true;
}

}  // namespace

// ---- Hough circles --------------------------------------------------------------------------------

int CHoughCircle::detect(unsigned char** rows, int width, int height, int radius1, int radius2, int steps,
                         tagPOINT& centre, int& radius, int& votes) {
    if (steps <= 0 || !rows || radius1 < 0 || radius2 < 0 || width <= 0 || height <= 0) return 0;
    const int lo = std::min(radius1, radius2), hi = std::max(radius1, radius2);
    std::vector<double> sines(steps + 1), cosines(steps + 1);
    // The table holds steps + 1 angles from 0 to a full turn, computed once because every edge
    // pixel reuses them at every radius.
    for (int k = 0; k <= steps; ++k) {
        const double angle = k * 6.2831852 / steps;
        sines[k] = std::sin(angle);
        cosines[k] = std::cos(angle);
    }
    std::vector<tagPOINT> edges;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rows[y][x] == 0) edges.push_back(tagPOINT{x, y});

    // Radius by radius: the best cell so far wins over a later one unless that has more votes.
    std::vector<int> plane(static_cast<size_t>(width) * height);
    int bestVotes = 0, bestRadius = 0;
    tagPOINT best;
    // The upper bound is excluded: bounds 50 and 100 try radii 50 to 99. Equal bounds try none,
    // and the call then answers 0.
    for (int r = lo; r < hi; ++r) {
        // The plane is shared by all radii, so it must be emptied before each one; otherwise votes
        // of smaller circles would count for larger ones.
        std::fill(plane.begin(), plane.end(), 0);
        for (const tagPOINT& p : edges)
            for (int k = 0; k <= steps; ++k) {
                // Truncation comes before the bounds test, so -0.4 becomes 0 and still votes in
                // column 0, while -1.0 is dropped. Neighbouring angles may fall into the same
                // cell, so one edge pixel can give a cell several votes; the total is not a count
                // of edge pixels.
                const int64_t cx = static_cast<int64_t>(std::fma(r, cosines[k], static_cast<double>(p.x)));
                const int64_t cy = static_cast<int64_t>(std::fma(r, sines[k], static_cast<double>(p.y)));
                if (cx >= 0 && cx < width && cy >= 0 && cy < height) ++plane[cy * width + cx];
            }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (plane[static_cast<size_t>(y) * width + x] > bestVotes) {
                    bestVotes = plane[static_cast<size_t>(y) * width + x];
                    bestRadius = r;
                    best = tagPOINT{x, y};
                }
    }
    if (bestVotes == 0) return 0;
    centre = best;
    radius = bestRadius;
    votes = bestVotes;
    return 1;
}

// ---- Feature marks --------------------------------------------------------------------------------

void CThaiFeature::resetVar() {
    for (Feature& f : m_features) f = Feature{};
}

int CThaiFeature::getProj(const tagRECT* rects, int count, int mode, std::vector<float>& proj) {
    if (!rects || (mode != 0 && mode != 1)) return 1;
    const int64_t n = static_cast<int64_t>(proj.size());
    for (int i = 0; i < count; ++i) {
        const tagRECT& r = rects[i];
        // Mode 1 projects onto x, with the height as the weight; mode 0 projects onto y, with the
        // width as the weight.
        const int64_t first = mode == 1 ? r.left : r.top, last = mode == 1 ? r.right : r.bottom;
        const int64_t across = mode == 1 ? Height(r) : Width(r);
        for (int64_t v = std::max<int64_t>(first, 0); v < std::min(last, n); ++v) {
            // The value q is the distance from the centre as a share of half the side: 1 at the
            // first edge, 0 at the centre. A rectangle from 2 to 6 with a weight of 10 adds 0, 5,
            // 10 and 5 at positions 2 to 5. A rectangle without extent never enters the loop, so
            // the division by last - first cannot meet zero.
            const float q = std::fabs(static_cast<float>(first + last - 2 * v)) / static_cast<float>(last - first);
            proj[v] = static_cast<float>(static_cast<double>(proj[v]) + static_cast<double>(across) * (1.0 - q));
        }
    }
    return 1;
}

int CThaiFeature::extractFeature(const CRawImage& image, int* x, int* y) {
    if (image.IsEmpty() || image.m_nWidth <= 0 || image.m_nHeight <= 0 || !x || !y) return 1;
    // Both arrays need room for six entries. They are filled with -1 first, because the loops
    // below skip marks that were not found.
    std::fill(x, x + 6, -1);
    std::fill(y, y + 6, -1);
    resetVar();
    // The order matters: the barcode and title searches read the circle's record, the chip search
    // reads the barcode's, and the name and digit searches read the chip's. Run too early, a
    // search would see bFound false and fall back to its fixed window. The return values can be
    // ignored because each record carries its own bFound.
    calcuCirclePos(image);
    calcuBarcodePos(image);
    calcuChipPos(image);
    calcuTitlePos(image);
    calcuNamePos(image);
    calcuDigtalPos(image);
    // Output slots follow this array, not the enum: the chip goes to slot 2 and the title to slot
    // 3, whereas kTitle is 2 and kChip is 3. Reordering the list changes what callers read.
    const Mark centred[4] = {kCircle, kBarcode, kChip, kTitle};
    for (int i = 0; i < 4; ++i) {
        const Feature& f = m_features[centred[i]];
        if (!f.bFound) continue;
        x[i] = static_cast<int>((f.rc.left + f.rc.right) / 2);
        y[i] = static_cast<int>((f.rc.top + f.rc.bottom) / 2);
    }
    const Mark cornered[2] = {kName, kDigits};
    for (int i = 0; i < 2; ++i) {
        const Feature& f = m_features[cornered[i]];
        if (!f.bFound) continue;
        x[4 + i] = static_cast<int>(f.rc.left);
        y[4 + i] = static_cast<int>(f.rc.top);
    }
    return 0;
}

bool CThaiFeature::calcuCirclePos(const CRawImage& image) {
    // Clears the earlier result before anything can fail, so that every early return leaves the
    // mark as not found. The other searches begin the same way.
    Feature& record = m_features[kCircle] = Feature{};
    const int64_t W = image.m_nWidth, H = image.m_nHeight;
    Window window(image, tagRECT{0, 0, W / 6, H / 4});
    if (window.Empty()) return false;
    CRawImage edges;
    const int ww = window.grey.m_nWidth, wh = window.grey.m_nHeight;
    edges.Init(ww, wh, 8, 300);
    libRURuzuKernal::CCanyEdge canny;
    if (!canny.CannyFilter(window.grey, edges, 1.0, 0.5, 0.8)) return false;
    // The Hough vote reads one byte per pixel and counts those equal to 0, so the edge image is
    // binarised and then brought back to grey. The bit count is checked before its rows are handed
    // over.
    edges.GrayToBinary(nullptr, 6);
    edges.BinToGray(nullptr);
    if (edges.IsEmpty() || edges.m_nBitCount != 8) return false;

    CHoughCircle hough;
    tagPOINT centre;
    int radius = 0, votes = 0;
    // The radii tried depend on the window: a card 1200 wide gives a window of 200 and radii 50 to
    // 99, with 360 steps of about one degree.
    if (!hough.detect(edges.m_ppRows, edges.m_nWidth, edges.m_nHeight, ww / 4, ww / 2, 360, centre, radius, votes))
        return false;
    // Limits are relative to the card and inclusive: at W = 1200 the radius must lie between 36
    // and 120.
    if (radius < 3 * W / 100 || radius > W / 10) return false;
    return Keep(record, window, tagRECT{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius});
}

bool CThaiFeature::calcuBarcodePos(const CRawImage& image) {
    Feature& record = m_features[kBarcode] = Feature{};
    const int64_t W = image.m_nWidth, H = image.m_nHeight;
    Window window(
        image, WindowAfter(m_features[kCircle], tagRECT{W / 64, H / 5, W / 6, H - H / 15}, [&](const tagRECT& c) {
            // The strip starts a third of the circle's height below it and takes three quarters of
            // its width. A circle box from 20 to 100 both ways gives left 20, right 80 and top
            // 126.
            return tagRECT{c.left, c.bottom + (c.bottom - c.top) / 3, c.left + 3 * (c.right - c.left) / 4, H - H / 15};
        }));
    if (window.Empty()) return false;
    std::vector<tagRECT> parts = Components(window.grey, 6, 1);
    if (parts.empty()) return false;
    std::vector<float> proj(window.grey.m_nWidth, 0.f);
    getProj(parts.data(), static_cast<int>(parts.size()), 1, proj);

    // The peak is the column where the stacked bars weigh most. Column 0 is refused because the
    // left edge is searched no further than column 1.
    const int p = FirstPeak(proj);
    if (p < 1) return false;
    // The tents fall to zero at the sides of the bars, so the first columns below 5 on either side
    // of the peak bound the barcode. If no such column exists within the window, the mark counts
    // as not found.
    const int l = EdgeBelow(proj, p, 1, 5.f);
    const int r = EdgeAbove(proj, p, 5.f);
    if (l < 0 || r < 0) return false;

    std::vector<tagRECT> bars;
    // Only components that strictly cross the peak column belong to the stack; text or specks
    // beside it drop out.
    for (const tagRECT& c : parts)
        if (c.left < p && p < c.right) bars.push_back(c);
    if (bars.empty()) return false;
    std::stable_sort(bars.begin(), bars.end(), sort_vert);
    const int n = static_cast<int>(bars.size()), m = n / 2;
    // Gaps are measured against half the barcode's width, so the test scales with the card.
    const int64_t halfWidth = (r - l) / 2;
    int64_t top = bars[0].top, bottom = bars[n - 1].bottom;
    // Walks outwards from the middle bar and stops at the first wide gap, which cuts off stray
    // components above or below. With a limit of 20 and bars at 0-10, 40-50, 55-70 and 75-90, the
    // walk starts at the third, passes the gap of 5 and stops at the gap of 30, so top is 40;
    // below, no gap is too wide and bottom stays 90.
    for (int b = m; b >= 1; --b)
        if (bars[b].top - bars[b - 1].bottom > halfWidth) {
            top = bars[b].top;
            break;
        }
    for (int j = m; j <= n - 2; ++j)
        if (bars[j + 1].top - bars[j].bottom > halfWidth) {
            bottom = bars[j].bottom;
            break;
        }
    const int64_t width = r - l, height = bottom - top;
    if (!(W / 50 < width && width < 8 * W / 100 && 40 * H / 100 < height && height < 70 * H / 100)) return false;
    return Keep(record, window, tagRECT{l, top, r, bottom});
}

bool CThaiFeature::calcuChipPos(const CRawImage& image) {
    Feature& record = m_features[kChip] = Feature{};
    const int64_t W = image.m_nWidth, H = image.m_nHeight;
    Window window(
        image,
        WindowAfter(m_features[kBarcode], tagRECT{6 * W / 100, 28 * H / 100, 3 * W / 10, 61 * H / 100},
                    [](const tagRECT& b) {
                        // The window begins 5 pixels right of the barcode and extends to four
                        // barcode widths beyond it: a barcode from 20 to 60 gives 65 to 220. It
                        // ends at half the barcode's height.
                        return tagRECT{b.right + 5, b.top + 10, 5 * b.right - 4 * b.left, (b.top + b.bottom) / 2};
                    }));
    if (window.Empty()) return false;
    const std::vector<tagRECT> parts = Components(window.grey, 6, 100);
    const tagRECT* largest = nullptr;
    int64_t largestArea = 0;
    // The strict comparison keeps the first of equally large components and ignores those without
    // area. The pointer refers into parts, which must stay unchanged until Keep has copied the
    // rectangle.
    for (const tagRECT& c : parts)
        if (Width(c) * Height(c) > largestArea) {
            largestArea = Width(c) * Height(c);
            largest = &c;
        }
    if (!largest) return false;
    const float ratio = Ratio(Height(*largest), Width(*largest));
    const int64_t width = Width(*largest);
    // The chip must be nearly square, and its width must lie strictly between 12 % and 18 % of the
    // card's: more than 120 and less than 180 at W = 1000.
    if (!(ratio > 0.85f && ratio < 1.1f && 12 * W / 100 < width && width < 18 * W / 100)) return false;
    return Keep(record, window, *largest);
}

bool CThaiFeature::calcuTitlePos(const CRawImage& image) {
    Feature& record = m_features[kTitle] = Feature{};
    const int64_t W = image.m_nWidth, H = image.m_nHeight;
    Window window(image, WindowAfter(m_features[kCircle], tagRECT{15 * W / 100, H / 40, 99 * W / 100, 15 * H / 100},
                                     [&](const tagRECT& c) {
                                         // Starts 10 pixels right of the circle and covers only
                                         // the upper half of its height.
                                         return tagRECT{c.right + 10, c.top, 99 * W / 100, (c.top + c.bottom) / 2};
                                     }));
    if (window.Empty()) return false;
    const std::vector<tagRECT> parts = Components(window.grey, 8, 15);
    std::vector<float> proj(window.grey.m_nHeight, 0.f);
    getProj(parts.data(), static_cast<int>(parts.size()), 0, proj);

    const int p = FirstPeak(proj);
    if (p < 0) return false;
    // Rows below 10 on both sides of the peak bound the text line. If the peak itself is below 10,
    // both searches stop on it and t is 0; that case is refused, because t divides the shares
    // below.
    const int g = EdgeBelow(proj, p, 0, 10.f);
    const int r = EdgeAbove(proj, p, 10.f);
    const int64_t t = r - g;
    if (g < 0 || r < 0 || t <= 0) return false;

    std::vector<tagRECT> line;
    for (const tagRECT& c : parts)
        if (c.top < p && p < c.bottom) line.push_back(c);
    if (line.empty()) return false;
    bool haveLeft = false, haveRight = false;
    int64_t u = 0, v = 0;
    // The left end comes from the first fitting component in list order and the right end from the
    // last; no sorting is done here. With g = 20 and r = 60, a component may overshoot the line by
    // up to 12 rows above and below to set the left end, but by only 10, with a height of at most
    // 48, to set the right end. One lying inside the line gives negative shares and passes.
    for (const tagRECT& c : line)
        if (Ratio(g - c.top, t) <= 0.3f && Ratio(c.bottom - r, t) <= 0.3f) {
            u = c.left;
            haveLeft = true;
            break;
        }
    for (auto c = line.rbegin(); c != line.rend(); ++c)
        if (Ratio(g - c->top, t) <= 0.25f && Ratio(c->bottom - r, t) <= 0.25f && Ratio(Height(*c), t) <= 1.2f) {
            v = c->right;
            haveRight = true;
            break;
        }
    if (!haveLeft || !haveRight) return false;
    return Keep(record, window, tagRECT{u, g, v, r});
}

bool CThaiFeature::calcuNamePos(const CRawImage& image) {
    Feature& record = m_features[kName] = Feature{};
    const int64_t W = image.m_nWidth, H = image.m_nHeight;
    Window window(image, WindowAfter(m_features[kChip], tagRECT{27 * W / 100, 29 * H / 100, 39 * W / 100, 38 * H / 100},
                                     [](const tagRECT& k) {
                                         // The window is scaled from the chip, starting a quarter
                                         // of its width to the right: a chip from 100 to 240 gives
                                         // 275 to 350.
                                         return tagRECT{k.right + (k.right - k.left) / 4, k.top - 10,
                                                        k.right + (k.right - k.left) * 110 / 140,
                                                        k.top + (k.bottom - k.top) * 3 / 10};
                                     }));
    if (window.Empty()) return false;
    std::vector<tagRECT> tall;
    // Components of 6 rows or fewer are dropped so that a speck cannot become the leftmost one,
    // whose top-left corner is the reported point.
    for (const tagRECT& c : Components(window.grey, 6, 1))
        if (Height(c) > 6) tall.push_back(c);
    if (tall.empty()) return false;
    std::stable_sort(tall.begin(), tall.end(), sort_hori);
    return Keep(record, window, tall.front());
}

bool CThaiFeature::calcuDigtalPos(const CRawImage& image) {
    Feature& record = m_features[kDigits] = Feature{};
    const int64_t W = image.m_nWidth, H = image.m_nHeight;
    Window window(image, WindowAfter(m_features[kChip], tagRECT{71 * W / 100, 87 * H / 100, 97 * W / 100, 96 * H / 100},
                                     [](const tagRECT& k) {
                                         const double w = static_cast<double>(Width(k)),
                                                      h = static_cast<double>(Height(k));
                                         // Offsets are proportional to the chip's size and
                                         // truncated: a chip of 138 by 130 puts the window 438 to
                                         // 656 right of it and 196 to 240 below it.
                                         return tagRECT{k.right + static_cast<int64_t>(w * 438 / 138),
                                                        k.bottom + static_cast<int64_t>(h * 196 / 130),
                                                        k.right + static_cast<int64_t>(w * 656 / 138),
                                                        k.bottom + static_cast<int64_t>(h * 240 / 130)};
                                     }));
    if (window.Empty()) return false;
    const std::vector<tagRECT> parts = Components(window.grey, 8, 1);
    std::vector<float> proj(window.grey.m_nHeight, 0.f);
    getProj(parts.data(), static_cast<int>(parts.size()), 0, proj);

    // Of values with the same integer part the later index wins.
    int p = -1, running = 0;
    // After 12.7 the comparison is against 12, so a later 12.2 takes over while an exact 12.0 does
    // not. FirstPeak would stay at 12.7.
    for (int i = 0; i < static_cast<int>(proj.size()); ++i)
        if (proj[i] > static_cast<float>(running)) {
            p = i;
            running = static_cast<int>(proj[i]);
        }
    if (p < 0) return false;
    const int d = EdgeBelow(proj, p, 0, 10.f);
    const int r = EdgeAbove(proj, p, 10.f);
    if (d < 0 || r < 0) return false;

    std::vector<tagRECT> digits;
    for (const tagRECT& c : parts) {
        if (Height(c) <= 0) continue;
        // A component counts as a digit when more than three quarters of its height lies in the
        // band: with a height of 20, an overlap of 16 passes and 15 does not. Components outside
        // the band give a negative overlap and fail.
        const int64_t overlap = std::min<int64_t>(c.bottom, r) - std::max<int64_t>(c.top, d);
        if (Ratio(overlap, Height(c)) > 0.75f) digits.push_back(c);
    }
    if (digits.empty()) return false;
    std::stable_sort(digits.begin(), digits.end(), sort_hori);
    // Top and bottom come from the band and the sides from the first and last digit, so a tall
    // component cannot shift the reported corner vertically.
    return Keep(record, window, tagRECT{digits.front().left, d, digits.back().right, r});
}
