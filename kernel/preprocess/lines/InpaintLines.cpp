// CInpaint_: which lines of a text-line image to erase, text lines and dotted guide lines, and the
// three entry roads.  Component rectangles are those of CRawImage::GetConnectedComponent (right
// and bottom one past the last pixel).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/preprocess/lines/FrameLine.h"
#include "kernel/preprocess/lines/Inpaint.h"

namespace libRURuzuKernal {

// Finds horizontal lines and dotted guide lines in a 1-bit text image, decides which of them
// belong to the text, and erases the rest, optionally repainting the matching grey pixels. The
// line roads share one start: copy the inputs, detect lines on the binary copy, then collect
// components and group them into text lines. Marking has to come before erasing, because a line is
// spared by writing kSpare into its nEraseMark. Components and groups are measured before anything
// is erased and are not refreshed, so later steps work with the original geometry. The noise road
// skips detection and rebuilds the binary image from an inpainted background.
bool sort_rect(const tagRECT& a, const tagRECT& b) { return a.left < b.left; }

Scalar4 initScalar(double a, double b, double c, double d) {
    Scalar4 s;
    s.v[0] = a, s.v[1] = b, s.v[2] = c, s.v[3] = d;
    return s;
}

// Median of three without sorting: for 5, 1, 3 the inner values are min 1 and min(5, 3) = 3, and
// the larger, 3, is the median.
int CInpaint_::mid(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

namespace {

constexpr int kMaxComponents = 2048;
// Value written to nEraseMark to keep a line. setEraseLine also skips lines that already carry it,
// so a line is counted once even when several text lines claim it.
constexpr int kSpare = 5;

// Later code indexes both images with the same x and y and assumes one byte per grey pixel and one
// bit per binary pixel, so size and depth must match before anything else runs.
bool UsablePair(const CRawImage& grey, const CRawImage& bin) {
    return !grey.IsEmpty() && !bin.IsEmpty() && grey.m_nBitCount == 8 && bin.m_nBitCount == 1 &&
           grey.m_nWidth == bin.m_nWidth && grey.m_nHeight == bin.m_nHeight;
}

// The leftmost pixel is the top bit of its byte: x = 10 lies in byte 1 under mask 0x20. The bounds
// test lets callers pass coordinates outside the image.
inline void ClearBit(CRawImage& bin, int x, int y) {
    if (x < 0 || y < 0 || x >= bin.m_nWidth || y >= bin.m_nHeight) return;
    bin.m_ppRows[y][x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
}

// A set bit is black. There is no bounds test here, so x and y must lie inside the image.
inline bool IsBlack(const CRawImage& bin, int x, int y) { return (bin.m_ppRows[y][x >> 3] & (0x80 >> (x & 7))) != 0; }

void EraseWhite(CRawImage& bin, const tagRECT& r) { bin.EraseRect(nullptr, r, 0, 1); }

int Height(const tagRECT& r) { return int(r.bottom - r.top); }
int Width(const tagRECT& r) { return int(r.right - r.left); }

// The detection rectangle leaves out the outermost pixel on every side.
int DetectLines(CFrameLine& frame, CRawImage& bin) {
    return frame.DetectFrame(&bin, tagRECT{1, 1, bin.m_nWidth - 1, bin.m_nHeight - 1});
}

}  // namespace

// Returns true even when the search fails; the caller then sees an empty list.
bool CInpaint_::getComponent(CRawImage& bin, Rects& comps) {
    comps.clear();
    std::vector<tagRECT> rects(kMaxComponents);
    // Goes in as the capacity of rects and is read back as the number found; the min below keeps
    // the copy inside the buffer whatever comes back.
    int count = kMaxComponents;
    if (bin.GetConnectedComponent(1, rects.data(), count) == 1)
        comps.assign(rects.begin(), rects.begin() + std::min(count, kMaxComponents));
    return true;
}

// Appends one rectangle for each run of rows that starts above 0.5 and ends at the first row below
// 0.5, with bottom exclusive. The profile 0, 0, 1, 2, 1, 0 gives top 2 and bottom 5. The caller
// clears the list beforehand.
int CInpaint_::calTextLinePos(const double* profile, int n, int width, Rects& lines) {
    int i = 0;
    while (i < n) {
        if (profile[i] <= 0.5) {
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < n && !(profile[j] < 0.5)) ++j;
        if (j >= n) break;  // a run reaching the last row is not reported
        lines.push_back(tagRECT{0, i, width - 1, j});
        // Row j is already known to be below 0.5, so the scan can resume after it.
        i = j + 1;
    }
    return 0;
}

// Builds a row profile from the components of at least minHeight, cuts it into bands, then gives
// components of any height to the band they overlap most. On return groups[k] belongs to lines[k];
// a component that touches no line even after the lines have grown is in no group.
bool CInpaint_::getTextLines(CRawImage& bin, const Rects& comps, Rects& lines, RectGroups& groups, int minHeight) {
    const int height = bin.m_nHeight, width = bin.m_nWidth;
    std::vector<double> raw(size_t(std::max(height, 0)), 0.0);
    for (const tagRECT& c : comps) {
        const int h = Height(c);
        if (h < minHeight || h <= 0) continue;
        // Each component adds a triangular weight, 0 at its top row and 1 at its centre. For rows
        // 10 to 20, row 12 adds 1 - 6/10 = 0.4 and row 15 adds 1. Rows through the middle of many
        // characters therefore stand out from rows touched only by their ends.
        for (int64_t y = std::max<int64_t>(c.top, 0); y < c.bottom && y < height; ++y)
            raw[size_t(y)] += 1.0f - float(std::llabs(c.top + c.bottom - 2 * y)) / float(h);
    }
    std::vector<double> profile = raw;
    // The cast to int drops sums below 1 and the median removes single-row peaks, so one component
    // alone seldom forms a band; several side by side do. The first and last rows keep their raw
    // value.
    for (int y = 1; y + 1 < height; ++y)
        profile[size_t(y)] = mid(int(raw[size_t(y - 1)]), int(raw[size_t(y)]), int(raw[size_t(y + 1)]));
    lines.clear();
    calTextLinePos(profile.data(), height, width, lines);
    // Left and right start inverted, so the band has no horizontal extent of its own; the
    // components joined in grow supply it. A line whose group stays empty keeps the inverted
    // values.
    for (tagRECT& l : lines) l.left = width - 1, l.right = 0;
    groups.assign(lines.size(), {});
    // Picks the line sharing the most rows with the component, or -1 when there is none. The
    // strict comparison gives a tie to the upper line, since lines are listed from top to bottom.
    auto best = [&](const tagRECT& c) {
        int pick = -1;
        int64_t most = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            const int64_t overlap = std::min(c.bottom, lines[k].bottom) - std::max(c.top, lines[k].top);
            if (overlap > 0 && overlap > most) most = overlap, pick = int(k);
        }
        return pick;
    };
    auto grow = [&] {
        for (size_t k = 0; k < lines.size(); ++k)
            for (const tagRECT& c : groups[k]) lines[k] = UnionRect(lines[k], c);
    };
    // Components that miss the narrow bands wait until the lines have grown to full character
    // height. With a band of rows 12 to 18, a mark at rows 5 to 10 is set aside, then joins once a
    // character at rows 4 to 25 has widened the line.
    Rects aside;
    for (const tagRECT& c : comps) {
        const int k = best(c);
        if (k >= 0) groups[size_t(k)].push_back(c);
        else aside.push_back(c);
    }
    grow();
    for (const tagRECT& c : aside) {
        const int k = best(c);
        if (k >= 0) groups[size_t(k)].push_back(c);
    }
    grow();
    return true;
}

// Spares horizontal lines that look like strokes running through the characters of a text line.
// Returns true when at least one line is left to erase; without text lines, detecting any line is
// enough.
bool CInpaint_::setEraseLine(CFrameLine& frame, const Rects& lines, RectGroups& groups) {
    CDirLine& hor = frame.m_HorDetector;
    if (lines.empty()) return hor.m_nLineCount >= 1;
    int marked = 0;
    for (size_t t = 0; t < lines.size() && t < groups.size(); ++t) {
        const tagRECT& text = lines[t];
        std::sort(groups[t].begin(), groups[t].end(), sort_rect);
        for (int i = 0; i < hor.m_nLineCount; ++i) {
            FormLineStruct& l = hor.m_pLines[size_t(i)];
            if (l.nEraseMark == kSpare) continue;
            // A line belongs to the text line that contains its upper end; lines above or below
            // the text are not examined and so stay erasable.
            const int upper = int(std::min(l.y1, l.y2));
            if (upper < text.top || upper >= text.bottom) continue;
            int counted = 0, crossed = 0;
            int64_t widths = 0;
            const float slope = l.x2 != l.x1 ? float(l.y2 - l.y1) / float(l.x2 - l.x1) : 0.0f;
            for (const tagRECT& c : groups[t]) {
                if (!(c.right >= l.x1 && c.left <= l.x2)) continue;
                ++counted;
                // Height of the possibly slanted line at the component's centre column. The
                // component counts as crossed only if this row falls inside it.
                const int at = int(float(l.y1) + slope * float((c.left + c.right) / 2 - l.x1));
                if (c.top <= at && at < c.bottom) {
                    ++crossed;
                    widths += c.right - c.left;
                }
            }
            // The crossed > 0 test comes first because it guards the division that follows. The
            // line is spared when the crossed components average less than 1.25 text heights in
            // width and make up more than 60 percent of those in its span: 4 of 5 passes, 3 of 5
            // does not. With two or more components in its span, the line must also be no longer
            // than the text line.
            if (crossed > 0 && (counted < 2 || text.right - text.left >= l.x2 - l.x1) &&
                1.25 * double(text.bottom - text.top) > double(widths / crossed) &&
                double(crossed) / counted > 0.6) {
                l.nEraseMark = kSpare;
                ++marked;
            }
        }
    }
    return marked != hor.m_nLineCount;
}

// Joins line segments into chains and keeps only the longest chain for erasing; the other lines
// are marked kSpare. Returns false without marking anything when that chain is shorter than
// minLength, and otherwise returns whether any chain member is still to be erased.
bool CInpaint_::setEraseLineForDPName(CFrameLine& frame, tagRECT textLine, int minLength) {
    CDirLine& hor = frame.m_HorDetector;
    const int n = hor.m_nLineCount;
    const auto& L = hor.m_pLines;
    std::vector<int> remaining;
    for (int i = 0; i < n; ++i) remaining.push_back(i);
    std::vector<int> bestChain;
    int64_t bestExtent = -1;
    for (size_t pos = 0; pos < remaining.size(); ++pos) {
        const int start = remaining[pos];
        std::vector<int> chain{start};
        // Searches only behind pos, because earlier entries have already started chains. That also
        // means erasing a pick does not shift the entry at pos.
        auto candidates = [&](auto accept, auto cost) {
            int pick = -1;
            int64_t best = 0;
            for (size_t k = pos + 1; k < remaining.size(); ++k) {
                const int c = remaining[k];
                if (!accept(L[size_t(c)])) continue;
                const int64_t v = cost(L[size_t(c)]);
                if (pick < 0 || v < best) pick = int(k), best = v;
            }
            return pick;
        };
        for (;;) {  // to the right
            const FormLineStruct& end = L[size_t(chain.back())];
            const int k = candidates([&](const FormLineStruct& c) { return c.x1 > end.x2; },
                                     [&](const FormLineStruct& c) { return c.x1 - end.x2 + std::llabs(c.y1 - end.y2); });
            // Only the cheapest candidate, by gap plus height difference, is tried; if its ends
            // differ by more than 4 rows the chain stops, even if a dearer one would fit. Segments
            // 10 to 60 at row 30 and 66 to 120 at row 32 cost 6 + 2 = 8, differ by 2 rows and join
            // into an extent of 110.
            if (k < 0 || std::llabs(L[size_t(remaining[size_t(k)])].y1 - end.y2) > 4) break;
            chain.push_back(remaining[size_t(k)]);
            remaining.erase(remaining.begin() + k);
        }
        for (;;) {  // to the left
            const FormLineStruct& first = L[size_t(chain.front())];
            const int k = candidates([&](const FormLineStruct& c) { return c.x2 < first.x1; },
                                     [&](const FormLineStruct& c) { return first.x1 - c.x2 + std::llabs(c.y2 - first.y1); });
            if (k < 0 || std::llabs(L[size_t(remaining[size_t(k)])].y2 - first.y1) > 4) break;
            chain.insert(chain.begin(), remaining[size_t(k)]);
            remaining.erase(remaining.begin() + k);
        }
        const int64_t extent = L[size_t(chain.back())].x2 - L[size_t(chain.front())].x1;
        if (extent > bestExtent) bestExtent = extent, bestChain = chain;
    }
    if (bestChain.empty() || bestExtent < minLength) return false;
    bool result = false;
    const int64_t refHeight = textLine.bottom - textLine.top;
    for (int i = 0; i < n; ++i) {
        FormLineStruct& l = hor.m_pLines[size_t(i)];
        if (std::find(bestChain.begin(), bestChain.end(), i) == bestChain.end()) {
            l.nEraseMark = kSpare;
            continue;
        }
        // A chain member lying wholly inside the text rows and no longer than the text is high may
        // be part of a character, so it is spared as well. Equal top and bottom mean there is no
        // text line, and the test is skipped.
        if (textLine.top != textLine.bottom && std::min(l.y1, l.y2) >= textLine.top &&
            std::max(l.y1, l.y2) <= textLine.bottom && std::llabs(l.x1 - l.x2) <= refHeight) {
            l.nEraseMark = kSpare;
        } else {
            result = true;
        }
    }
    return result;
}

// Erases specks under 3 by 3 pixels anywhere, and components under 5 rows high that begin at or
// below the bottom of the text line. The second rule needs a text line, recognised by top
// differing from bottom.
bool CInpaint_::eraseSmallNoise(CRawImage& bin, const Rects& comps, tagRECT textLine) {
    bool erased = false;
    for (const tagRECT& c : comps) {
        const bool tiny = Width(c) < 3 && Height(c) < 3;
        const bool lowSliver = textLine.top != textLine.bottom && Height(c) < 5 && c.top >= textLine.bottom;
        if (tiny || lowSliver) {
            EraseWhite(bin, c);
            erased = true;
        }
    }
    return erased;
}

// Works from the topmost and bottommost black pixel of each column in greyOfBin, where 0 is black,
// and clears bits in bin. Those limits are measured once, so clearing pixels does not change later
// decisions.
bool CInpaint_::getContour(CRawImage& greyOfBin, CRawImage& bin, tagRECT ref, const Rects& comps) {
    const int width = greyOfBin.m_nWidth, height = greyOfBin.m_nHeight;
    if (greyOfBin.IsEmpty() || greyOfBin.m_nBitCount != 8 || width != bin.m_nWidth || height != bin.m_nHeight)
        return false;
    // An empty column keeps top = height - 1 and bottom = 0, so its span is negative in images of
    // more than one row; the tests below use that to recognise it.
    std::vector<int> top(size_t(width), height - 1), bottom(size_t(width), 0), middle(size_t(width), 0);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            if (greyOfBin.m_ppRows[y][x] == 0) {
                top[size_t(x)] = y;
                break;
            }
        for (int y = height - 1; y >= 0; --y)
            if (greyOfBin.m_ppRows[y][x] == 0) {
                bottom[size_t(x)] = y;
                break;
            }
        middle[size_t(x)] = (top[size_t(x)] + bottom[size_t(x)]) / 2;
    }
    struct Run {
        int first, last;
    };
    std::vector<Run> runs;
    for (int x = 0; x < width; ++x) {
        const int span = bottom[size_t(x)] - top[size_t(x)];
        // Only columns whose black pixels span at most 6 rows can start or extend a run, as a bare
        // line would.
        if (span < 0 || span > 5) continue;
        int pick = -1, best = 0;
        for (size_t r = 0; r < runs.size(); ++r) {
            // The column joins the run whose last middle is nearest, within 4 rows. The horizontal
            // gap is not limited, so a run may pass over characters and continue on their far
            // side.
            const int d = std::abs(middle[size_t(runs[r].last)] - middle[size_t(x)]);
            if (d < 5 && (pick < 0 || d < best)) pick = int(r), best = d;
        }
        if (pick >= 0) runs[size_t(pick)].last = x;
        else runs.push_back({x, x});
    }
    // Erased components are removed from this copy so they are not matched again, while the
    // caller's list stays whole for eraseSmallNoise.
    Rects copy = comps;
    bool result = false;
    // Clears everything from the column's first to its last black pixel, including parts of other
    // components in between.
    auto clearColumn = [&](int c) {
        if (bottom[size_t(c)] < top[size_t(c)]) return;
        for (int y = top[size_t(c)]; y <= bottom[size_t(c)]; ++y) ClearBit(bin, c, y);
        result = true;
    };
    const bool hasRef = ref.top != ref.bottom;
    const int H = int(ref.bottom - ref.top);
    for (const Run& run : runs) {
        const int f = run.first, l = run.last;
        // A run that lies above or below the text line at either end is cleared as one block
        // spanning the rows of both ends, without looking at components.
        if (hasRef && (std::min(bottom[size_t(f)], bottom[size_t(l)]) < ref.top ||
                       std::max(top[size_t(f)], top[size_t(l)]) > ref.bottom)) {
            const int y0 = std::min(top[size_t(f)], top[size_t(l)]), y1 = std::max(bottom[size_t(f)], bottom[size_t(l)]);
            for (int y = y0; y < y1; ++y)
                for (int x = f; x < l; ++x) ClearBit(bin, x, y);
            result = true;
            continue;
        }
        // Walks every column from first to last, not just the thin ones, so characters within the
        // run are tested too. The component is the one holding the column's topmost black pixel.
        for (int c = f; c <= l; ++c) {
            int k = -1;
            for (size_t i = 0; i < copy.size(); ++i)
                if (copy[i].left <= c && c < copy[i].right && copy[i].top <= top[size_t(c)] &&
                    top[size_t(c)] < copy[i].bottom) {
                    k = int(i);
                    break;
                }
            if (k < 0) continue;
            const tagRECT comp = copy[size_t(k)];
            const int ch = Height(comp), cw = Width(comp);
            if (hasRef) {
                // A tall, wide component whose column starts in the bottom third of the text line
                // loses only that column. With H = 60 and ref.bottom = 100, the column must start
                // below row 80.
                if (ch > 20 && top[size_t(c)] > int(ref.bottom - H / 3.0) && 0.9 * H < cw) {
                    clearColumn(c);
                    continue;
                }
                // From here on only low components matter. With H = 60 they must be under 15 rows
                // high, and their columns are cleared when they reach into the top or bottom 15
                // rows of the text line.
                if (ch >= H / 4) continue;
                if (comp.top <= ref.top + H / 4 || comp.bottom >= ref.bottom - H / 4) clearColumn(c);
                if (comp.top <= ref.bottom - H / 3) continue;
                // In the bottom third, a flat component wider than the text is high, or a dot of
                // at most 4 by 4, is erased whole.
                if ((ch <= 9 && cw > H) || (ch <= 4 && cw <= 4)) {
                    EraseWhite(bin, comp);
                    copy.erase(copy.begin() + k);
                    result = true;
                }
            } else {
                // Without a text line the image height stands in for it, with similar limits.
                const int h = height;
                if (ch > 20 && top[size_t(c)] > int(h * 3 / 5.0) && 0.9 * ch < cw) {
                    clearColumn(c);
                    continue;
                }
                if (ch >= h / 4) continue;
                if (comp.top <= ref.top + h / 4 || comp.bottom >= h - h / 4) clearColumn(c);
                if (!(comp.top > h - h / 3) || ch > 9) continue;
                if (cw > width / 5 || (ch <= 4 && cw <= 4)) {
                    EraseWhite(bin, comp);
                    copy.erase(copy.begin() + k);
                    result = true;
                }
            }
        }
    }
    // Left edge: marks in the first quarter before an empty stretch are margin debris.
    if (width >= 4) {
        const int quarter = std::max(width / 4, 1);
        int runStart = -1;
        for (int x = 0; x < quarter; ++x) {
            const int span = bottom[size_t(x)] - top[size_t(x)];
            const bool emptyOrLow = span < 0 || (span > 0 && span <= 4 && middle[size_t(x)] > height / 2);
            if (!emptyOrLow) {
                runStart = -1;
                continue;
            }
            if (runStart < 0) runStart = x;
            // Three such columns in a row end the scan, and only the first stretch counts. With
            // marks in columns 0 to 6 and 7 to 9 empty, before is 6 and columns 0 to 6 are cleared
            // over the full height. A stretch starting beyond column 16 clears nothing.
            if (x - runStart == 2) {
                const int before = runStart == 0 ? 0 : runStart - 1;
                if (before <= 15) {
                    for (int c = 0; c <= before; ++c)
                        for (int y = 0; y < height; ++y) ClearBit(bin, c, y);
                    result = true;
                }
                break;
            }
        }
    }
    return result;
}

// The text line with the most components serves as reference. Without text lines ref stays all
// zero, which the helpers read as no reference because top equals bottom.
bool CInpaint_::eraseLineForDPName(CRawImage& greyOfBin, CRawImage& bin, CFrameLine& frame, Rects& comps,
                                   const Rects& lines, const RectGroups& groups) {
    tagRECT ref{0, 0, 0, 0};
    size_t most = 0;
    for (size_t k = 0; k < lines.size() && k < groups.size(); ++k)
        if (k == 0 || groups[k].size() > most) most = groups[k].size(), ref = lines[k];
    const int width = bin.m_nWidth;
    const bool marked = setEraseLineForDPName(frame, ref, width / 6);
    if (marked) {
        // The switch at 120 keeps the second parameter from falling below 20, since 120 / 6 = 20.
        frame.SetEraseLineParams(0.65f, width < 120 ? 20 : width / 6);
        frame.EraseLine(3);
    }
    // greyOfBin and comps date from before EraseLine, so the contour still sees the erased lines
    // and can clear what is left of them. Both steps run whatever the other returns.
    const bool contour = getContour(greyOfBin, bin, ref, comps);
    const bool noise = eraseSmallNoise(bin, comps, ref);
    return marked || contour || noise;
}

// The weights are normalised to sum to 1 and the border values are repeated outwards. Results are
// truncated: with sigma 0.4 the radius is 2 and the centre weight about 0.92, so a lone count of
// 10 becomes 9 and a lone 1 becomes 0. The result is built separately, so out and in may be the
// same vector.
void CInpaint_::FilterGauss(std::vector<int>& out, const std::vector<int>& in, float sigma) {
    if (in.empty() || !(sigma > 0)) {
        out = in;
        return;
    }
    const int n = int(in.size());
    const int r = int(3 * sigma) + 1;
    std::vector<float> taps(size_t(2 * r + 1));
    float sum = 0;
    for (int k = -r; k <= r; ++k) sum += taps[size_t(k + r)] = std::exp(-float(k * k) / (2 * sigma * sigma));
    for (float& t : taps) t /= sum;
    std::vector<int> result(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        double acc = 0;
        for (int k = -r; k <= r; ++k) acc += double(taps[size_t(k + r)]) * in[size_t(std::clamp(i + k, 0, n - 1))];
        result[size_t(i)] = int(acc);
    }
    out.swap(result);
}

// Least-squares line through the rectangle centres. With a = 1 it reads y = c * x + b: centres
// (10, 5), (20, 7), (30, 9) give c = 120 / 600 = 0.2 and b = 3. Returns false for an empty list or
// when all centres coincide.
bool CInpaint_::makeLine(const Rects& rects, float& a, float& b, float& c) {
    a = b = c = 0;
    const int64_t n = int64_t(rects.size());
    if (n == 0) return false;
    int64_t sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (const tagRECT& r : rects) {
        const int64_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
    }
    // The sums are integers, so this comparison is exact: equality means all centres share one x
    // and the division would be by zero.
    if (n * sxx != sx * sx) {
        c = float(double(n * sxy - sx * sy) / double(n * sxx - sx * sx));
        b = float((double(sy) - c * double(sx)) / double(n));
        a = 1;
        return true;
    }
    if (n * syy != sy * sy) {
        c = float(double(n * sxy - sx * sy) / double(n * syy - sy * sy));
        b = float((c * double(sy) - double(sx)) / double(n));
        a = 0;
        return true;
    }
    return false;
}

// Estimates the dot height from a histogram of small components, fits a line through the largest
// row of such dots, and erases small components near it. Returns false when too few dots are
// found.
bool CInpaint_::EraseDotLine(CRawImage& bin, const Rects& comps, const RectGroups& groups, int maxHalfHeight,
                             int maxHalfWidth) {
    if (groups.empty()) return false;
    size_t main = 0;
    for (size_t k = 1; k < groups.size(); ++k)
        if (groups[k].size() > groups[main].size()) main = k;
    const Rects& line = groups[main];
    const int64_t n = int64_t(line.size());
    if (n <= 0) return false;
    int64_t sumH = 0, sumW = 0, sumTop = 0, sumBottom = 0, minLeft = line[0].left, maxRight = line[0].right;
    for (const tagRECT& c : line) {
        sumH += Height(c), sumW += Width(c), sumTop += c.top, sumBottom += c.bottom;
        minLeft = std::min(minLeft, c.left), maxRight = std::max(maxRight, c.right);
    }
    // Half the mean character height, capped, is the limit for a small component. Requiring more
    // than 4 also keeps index 3 of the histogram valid below.
    const int H = int(std::min<int64_t>(sumH / n / 2, maxHalfHeight));
    if (H <= 4) return false;
    const int W = int(std::min<int64_t>(sumW / n / 2, maxHalfWidth));
    const int64_t meanTop = sumTop / n, meanBottom = sumBottom / n;
    std::vector<int> hist(size_t(H), 0);
    Rects small, candidates;
    for (const tagRECT& c : comps) {
        if (Height(c) >= H || Height(c) < 0) continue;
        small.push_back(c);
        if (c.left >= minLeft && c.right <= maxRight) {
            ++hist[size_t(Height(c))];
            candidates.push_back(c);
        }
    }
    std::vector<int> smooth;
    FilterGauss(smooth, hist, 0.4f);
    // The search for the most common height starts at 3, so specks do not set it, and ties go to
    // the taller height. One more row is then allowed where the histogram has room.
    int e = 3;
    for (int i = 3; i < H; ++i)
        if (smooth[size_t(i)] >= smooth[size_t(e)]) e = i;
    if (e != H - 1) ++e;
    int mass = 0;
    for (int i = 0; i <= e && i < H; ++i) mass += smooth[size_t(i)];
    if (mass <= 2) return false;
    Rects dots;
    for (const tagRECT& c : candidates)
        if (Height(c) <= e) dots.push_back(c);
    Rects dotLines;
    RectGroups dotGroups;
    // The same row grouping as for text, with minimum height 1 so that dots can form a band. At
    // least 3 must share a row before a line is fitted.
    getTextLines(bin, dots, dotLines, dotGroups, 1);
    size_t best = 0;
    for (size_t k = 1; k < dotGroups.size(); ++k)
        if (dotGroups[k].size() > dotGroups[best].size()) best = k;
    if (dotGroups.empty() || dotGroups[best].size() < 3) return false;
    float a = 0, b = 0, c = 0;
    if (!makeLine(dotGroups[best], a, b, c)) return false;
    // Goes over all small components, not just the dots, so marks left or right of the text are
    // included. The centre must lie within 3 rows of the fitted line.
    for (const tagRECT& s : small) {
        const int64_t xc = (s.left + s.right) / 2, yc = (s.top + s.bottom) / 2;
        if (std::llabs(int64_t(c * float(xc) + b) - yc) > 3) continue;
        // Outside the mean text rows, position alone is enough. Inside them the component must
        // also be narrower than half the mean character width, which protects flat strokes of
        // characters.
        if (yc < meanTop || yc > meanBottom) EraseWhite(bin, s);
        else if (Height(s) < H && Width(s) < W) EraseWhite(bin, s);
    }
    return true;
}

// The general road's erasure: the horizontal lines not spared for the text they cross.
bool CInpaint_::EraseUnspared(CFrameLine& frame, const Rects& lines, RectGroups& groups) {
    // setEraseLine runs only when there are lines, and it must run before EraseLine because it
    // sets the marks.
    if (frame.m_HorDetector.m_nLineCount < 1 || !setEraseLine(frame, lines, groups)) return false;
    frame.SetEraseLineParams(0.75f, 80);
    frame.EraseLine(3);
    return true;
}

// Repaints dst (a copy of grey) with the inpainting where mask(x, y) says.
template <typename Masked>
bool CInpaint_::InpaintWhere(const CRawImage& grey, ByteMat& dst, Masked masked) {
    const int width = grey.m_nWidth, height = grey.m_nHeight;
    ByteMat mask, src;
    if (!mask.Create(width, height) || !transRawimageToImgData(grey, src) || !transRawimageToImgData(grey, dst))
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) mask(y, x) = masked(x, y) ? 255 : 0;
    // src stays an untouched copy of the grey image, while dst starts as a second copy and
    // receives the result.
    return process(src, mask, dst, 3);
}

// The common start of both line roads: the output copies, the lines of the binary copy, its
// components and text lines.  False when the roads stop here (no horizontal line and no
// dotted-line erasing asked for).
bool CInpaint_::StartRoad(CRawImage& grey, CRawImage& bin, CRawImage& outGrey, CRawImage& outBin, CFrameLine& frame,
                          bool bDotLine, bool spareVerticals, int minHeight, Rects& comps, Rects& lines,
                          RectGroups& groups) {
    if (!UsablePair(grey, bin)) return false;
    // The copies are made before any line test, so a caller that gets false for lack of lines
    // still holds full copies of the inputs. Detection and erasing use outBin, and bin stays as it
    // was.
    outGrey.Copy(&grey);
    outBin.Copy(&bin);
    DetectLines(frame, outBin);
    if (frame.m_HorDetector.m_nLineCount == 0 && !bDotLine) return false;
    if (spareVerticals)
        for (int i = 0; i < frame.m_VerDetector.m_nLineCount; ++i)
            frame.m_VerDetector.m_pLines[size_t(i)].nEraseMark = kSpare;
    getComponent(outBin, comps);
    getTextLines(outBin, comps, lines, groups, minHeight);
    return true;
}

bool CInpaint_::eraseLines(CRawImage& grey, CRawImage& bin, CRawImage& outGrey, CRawImage& outBin, int mode,
                           bool bDotLine) {
    CFrameLine frame;
    Rects comps, lines;
    RectGroups groups;
    if (!StartRoad(grey, bin, outGrey, outBin, frame, bDotLine, true, 25, comps, lines, groups)) return false;
    bool result = false;
    if (mode == 2) {
        // Taken before any erasing, since getContour needs the lines still in place.
        CRawImage greyOfBin;
        outBin.BinToGray(&greyOfBin);
        result = eraseLineForDPName(greyOfBin, outBin, frame, comps, lines, groups);
    } else {
        result = EraseUnspared(frame, lines, groups);
    }
    if (bDotLine) {
        // Called on its own line so that an earlier success does not short-circuit it away.
        const bool dots = EraseDotLine(outBin, comps, groups, 15, 15);
        result = result || dots;
    }
    return result;
}

bool CInpaint_::inpaintGrayImage(CRawImage& grey, CRawImage& bin, CRawImage& outGrey, CRawImage& outBin,
                                 bool bDotLine) {
    CFrameLine frame;
    Rects comps, lines;
    RectGroups groups;
    if (!StartRoad(grey, bin, outGrey, outBin, frame, bDotLine, false, 20, comps, lines, groups)) return false;
    bool erased = EraseUnspared(frame, lines, groups);
    if (!erased && !bDotLine) return false;
    if (bDotLine) {
        const bool dots = EraseDotLine(outBin, comps, groups, 15, 15);
        erased = erased || dots;
    }
    if (!erased) return false;
    const int width = grey.m_nWidth, height = grey.m_nHeight;
    ByteMat dst;
    // The pixels to repaint are those that differ between the untouched input and the erased copy,
    // so only what was really removed is inpainted.
    const bool ok = InpaintWhere(grey, dst, [&](int x, int y) { return IsBlack(bin, x, y) != IsBlack(outBin, x, y); });
    if (ok)
        for (int y = 0; y < height; ++y) std::memcpy(outGrey.m_ppRows[y], dst.m_ppRows[y], size_t(width));
    return ok;
}

// Inpaints over all black pixels to estimate the background, returns it in outGrey, and rebuilds
// outBin from how much darker the original is. If inpainting fails, both outputs remain plain
// copies.
bool CInpaint_::eraseNoiseInpaint(CRawImage& grey, CRawImage& bin, CRawImage& outGrey, CRawImage& outBin) {
    if (!UsablePair(grey, bin)) return false;
    outGrey.Copy(&grey);
    outBin.Copy(&bin);
    const int width = grey.m_nWidth, height = grey.m_nHeight;
    ByteMat dst;
    if (!InpaintWhere(grey, dst, [&](int x, int y) { return IsBlack(bin, x, y); })) return false;
    for (int y = 0; y < height; ++y) std::memcpy(outGrey.m_ppRows[y], dst.m_ppRows[y], size_t(width));
    // Gives outBin the 8-bit format of the grey image so that bytes can be written to it; its
    // pixels are all overwritten below.
    outBin.Copy(&outGrey);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            outBin.m_ppRows[y][x] = int(dst(y, x)) - int(grey.m_ppRows[y][x]) < 11 ? 255 : 0;
    outBin.GrayToBinary(nullptr, 6);
    return true;
}

}  // namespace libRURuzuKernal
