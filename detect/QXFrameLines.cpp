// Frame lines: zoom, edge enhancement, LSD segments sorted into horizontal and vertical lines,
// end-to-start chaining, overlap merging and pairwise merging with an angle test.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "detect/FrameLineMerge.h"
#include "detect/QXLineDetector.h"
#include "detect/lsd/LineDectorOnLSD.h"

namespace {

using Lines = CQXLineDetector::Lines;

// Coordinates along and across a line: x and y for horizontal lines, y and x for vertical ones.
int64_t Along1(const LIINE_INFO& l, bool horizontal) { return horizontal ? l.ptStart.x : l.ptStart.y; }
int64_t Along2(const LIINE_INFO& l, bool horizontal) { return horizontal ? l.ptEnd.x : l.ptEnd.y; }
int64_t Across1(const LIINE_INFO& l, bool horizontal) { return horizontal ? l.ptStart.y : l.ptStart.x; }
int64_t Across2(const LIINE_INFO& l, bool horizontal) { return horizontal ? l.ptEnd.y : l.ptEnd.x; }
void SetAlong(LIINE_INFO& l, bool horizontal, int64_t a1, int64_t a2) {
    (horizontal ? l.ptStart.x : l.ptStart.y) = a1;
    (horizontal ? l.ptEnd.x : l.ptEnd.y) = a2;
}
void SetAcross(LIINE_INFO& l, bool horizontal, int64_t c1, int64_t c2) {
    (horizontal ? l.ptStart.y : l.ptStart.x) = c1;
    (horizontal ? l.ptEnd.y : l.ptEnd.x) = c2;
}

// h folds a horizontal direction to about -90..89, v a vertical one to 0..180.
int FoldHorizontal(int a) {
    // Opposite directions fold to one value: 10 and 190 both give 10, 170 and 350 both give -10.
    // Angles from 270 on start again at -90, and a negative angle counts as 0.
    if (a < 0) return 0;
    if (a < 90) return a;
    if (a <= 269) return a - 180;
    return a - 360;
}
int FoldVertical(int a) {
    if (a < 0) return 0;
    if (a <= 180) return a;
    if (a <= 360) return a - 180;
    return 0;
}

// The six end-to-start chaining members differ only in these settings.
enum class AngleTest { None, FoldHorizontal5, FoldVertical10, Mod180Within4 };
// The merge members fill this by position, so the field order must match their brace lists.
struct ChainSettings {
    bool horizontal;
    int joint;      // J: offset of a joint across the line
    int stopGap;    // G: a gap this large ends the chain
    AngleTest angleTest;
    int keepLength; // a chain is kept when L > keepLength (or L >= keepLength with keepAtLeast)
    bool keepAtLeast;
    bool squaredLength;  // nLength = dx^2 + dy^2 of the chain
};

// first is the angle of the segment that started the chain, not of the last one joined, so a chain
// cannot bend step by step beyond the limit.
bool AnglesAgree(AngleTest test, int first, int other) {
    switch (test) {
        case AngleTest::None:
            return true;
        case AngleTest::FoldHorizontal5:
            return std::abs(FoldHorizontal(first) - FoldHorizontal(other)) <= 5;
        case AngleTest::FoldVertical10:
            return std::abs(FoldVertical(first) - FoldVertical(other)) <= 10;
        case AngleTest::Mod180Within4:
            return std::abs(other % 180 - first % 180) <= 4;
    }
    return false;
}

// Greedy chaining: each unused segment starts a chain, which repeatedly takes the nearest fitting
// segment at its end and then at its start. The list is replaced by the chains that are long
// enough; the segments of shorter ones are dropped.
int Chain(Lines& lines, const ChainSettings& s) {
    const bool h = s.horizontal;
    // Shared by all chains, so a segment joins at most one, even if that chain is later dropped.
    // It also ends the inner loops, as each round uses up a segment.
    std::vector<char> used(lines.size(), 0);
    Lines result;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (used[i]) continue;
        used[i] = 1;
        tagPOINT E = lines[i].ptEnd, S = lines[i].ptStart;
        const int firstAngle = lines[i].nAngle;
        auto along = [h](const tagPOINT& p) { return static_cast<int>(h ? p.x : p.y); };
        auto across = [h](const tagPOINT& p) { return static_cast<int>(h ? p.y : p.x); };
        // Forward from E, then backward from S.
        for (int direction = 0; direction < 2; ++direction) {
            for (;;) {
                int best = 65535;
                size_t bestIndex = lines.size();
                for (size_t k = 0; k < lines.size(); ++k) {
                    if (used[k]) continue;
                    const LIINE_INFO& c = lines[k];
                    int offset, gap;
                    if (direction == 0) {
                        offset = std::abs(across(c.ptStart) - across(E));
                        // Negative when the candidate starts before the chain's end. An overlap of
                        // up to 5 is accepted: with the chain ending at 100, a start at 97 fits
                        // and one at 90 does not.
                        gap = along(c.ptStart) - along(E);
                    } else {
                        offset = std::abs(across(c.ptEnd) - across(S));
                        gap = along(S) - along(c.ptEnd);
                    }
                    if (offset > s.joint || gap < -5 || !AnglesAgree(s.angleTest, firstAngle, c.nAngle)) continue;
                    if (gap < best) {
                        best = gap;
                        bestIndex = k;
                    }
                }
                // Nothing fitted, or the nearest candidate is too far: a gap equal to stopGap
                // already ends the chain in this direction.
                if (bestIndex == lines.size() || best >= s.stopGap) break;
                used[bestIndex] = 1;
                if (direction == 0) {
                    E = lines[bestIndex].ptEnd;
                } else {
                    S = lines[bestIndex].ptStart;
                }
            }
        }
        // Measured straight from end to end, so bridged gaps count towards the length.
        const int L = SegmentLength(S, E);
        if (s.keepAtLeast ? L >= s.keepLength : L > s.keepLength) {
            LIINE_INFO chained;
            chained.ptStart = S;
            chained.ptEnd = E;
            chained.nAngle = firstAngle;
            if (s.squaredLength) {
                const int dx = std::abs(static_cast<int>(S.x - E.x)), dy = std::abs(static_cast<int>(S.y - E.y));
                chained.nLength = dx * dx + dy * dy;
            }
            result.push_back(chained);
        }
    }
    lines.swap(result);
    return 1;
}

// Segments of the image sorted into the two classes, each stored in its reading direction.
void ClassifiedSegments(unsigned char** rows, int width, int height, bool wide, Lines& hor, Lines& ver) {
    // Lines are appended to hor and ver; a bad argument leaves both as they came.
    if (rows == nullptr || width < 1 || height < 1) return;
    // Every pixel is written before the detector reads the image.
    std::unique_ptr<double[]> image(new double[static_cast<size_t>(width) * height]);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image[static_cast<size_t>(y) * width + x] = rows[y][x];
    }
    CLineDectorOnLSD detector;
    int count = 0;
    detector.lsdEx(&count, image.get(), width, height);
    image.reset();
    for (int i = 0; i < count && i < static_cast<int>(detector.m_vecSegments.size()); ++i) {
        const lineSegment& seg = detector.m_vecSegments[i];
        LIINE_INFO line;
        line.ptStart.x = seg.x1;
        line.ptStart.y = seg.y1;
        line.ptEnd.x = seg.x2;
        line.ptEnd.y = seg.y2;
        // Taken before the ends are swapped, so nAngle keeps the detected direction and may point
        // opposite to start and end. This is why the later angle tests have to fold directions.
        line.nAngle = LineAngleOf(line.ptStart, line.ptEnd);
        const bool isHor = wide ? IsWideHorizontal(line.nAngle) : IsFrameHorizontal(line.nAngle);
        const bool isVer = wide ? IsWideVertical(line.nAngle) : IsFrameVertical(line.nAngle);
        // Horizontal is tested first, and a segment in neither class is dropped. Chaining and the
        // corner search rely on the swaps below: start is the left or the upper end.
        if (isHor) {
            if (line.ptEnd.x < line.ptStart.x) std::swap(line.ptStart, line.ptEnd);
            hor.push_back(line);
        } else if (isVer) {
            if (line.ptEnd.y < line.ptStart.y) std::swap(line.ptStart, line.ptEnd);
            ver.push_back(line);
        }
    }
}

}  // namespace

// ---- overlap merging shared by the frame-line and business-card merges ------------------------

void OverlapMerge(Lines& lines, bool horizontal, const OverlapMergeSettings& s) {
    if (lines.empty()) return;
    const bool h = horizontal;
    auto longEnough = [&](const LIINE_INFO& l) { return !s.dropShort || l.nLength >= s.minLength; };
    // For a last line at y 10 to 12 and a line at 15 to 18, the edge form gives 15 - 12 = 3, while
    // the middles used by verticalByMid, had they applied, would be 11 and 16 and give 5.
    auto offset = [&](const LIINE_INFO& line, const LIINE_INFO& last) {
        if (!h && s.verticalByMid) {
            return std::abs(static_cast<int>((Across1(line, h) + Across2(line, h)) / 2 -
                                             (Across1(last, h) + Across2(last, h)) / 2));
        }
        return std::abs(static_cast<int>(std::min(Across1(line, h), Across2(line, h)) -
                                         std::max(Across1(last, h), Across2(last, h))));
    };

    size_t first = 0;
    while (first < lines.size() && !longEnough(lines[first])) ++first;
    if (first == lines.size()) {
        lines.clear();
        return;
    }
    Lines result{lines[first]};
    // A line that merged into a kept line is consumed: it is neither merged again nor kept.
    std::vector<char> consumed(lines.size(), 0);
    const size_t walkFrom = (s.dropShort && h) ? first + 1 : 1;
    // Each round tries to absorb the remaining lines into the last kept one. If line j is not
    // absorbed, it becomes the new last line, and the earlier kept ones no longer change.
    for (size_t j = walkFrom; j < lines.size(); ++j) {
        if (!longEnough(lines[j]) || consumed[j]) continue;
        for (size_t k = j; k < lines.size(); ++k) {
            const LIINE_INFO& line = lines[k];
            if (!longEnough(line) || consumed[k]) continue;
            LIINE_INFO& last = result.back();
            const int d = offset(line, last);
            // The list has to be sorted across the lines, since a line too far away ends the scan.
            // With mergeMax 29, an offset of 29 can merge, 30 is passed over and 31 stops.
            if (d > s.mergeMax + 1) break;
            if (d == s.mergeMax + 1) continue;
            const int64_t start = std::max(Along1(last, h), Along1(line, h));
            const int64_t end = std::min(Along2(last, h), Along2(line, h));
            // Overlap along the line, loosened by the gap. Spans 0 to 100 and 120 to 200 have
            // start 120 and end 100: a gap of 30 gives 90 < 100 and merges, a gap of 20 does not.
            if (!(start - s.gap < end)) continue;
            const int64_t a1 = std::min(Along1(last, h), Along1(line, h));
            const int64_t a2 = std::max(Along2(last, h), Along2(line, h));
            if (s.keepLongerAcross && h) {
                // The longer line decides the position across, so its tilt is preserved. The
                // length is refreshed below because the next comparison uses it.
                if (line.nLength >= last.nLength) SetAcross(last, h, Across1(line, h), Across2(line, h));
                SetAlong(last, h, a1, a2);
                last.nLength = SegmentLength(last.ptStart, last.ptEnd);
            } else {
                // The merged line is laid exactly level or upright at the mean of the two middles:
                // 11 and 16 give 13. FindSides then measures an angle of 0 or 90 for it.
                const int64_t mid = ((Across1(last, h) + Across2(last, h)) / 2 + (Across1(line, h) + Across2(line, h)) / 2) / 2;
                SetAlong(last, h, a1, a2);
                SetAcross(last, h, mid, mid);
                if (s.keepLongerAcross) last.nLength = static_cast<int>(a2 - a1);
            }
            consumed[k] = 1;
        }
        // A line that merged nothing is kept, even when others merged during its scan.
        if (!consumed[j]) result.push_back(lines[j]);
    }
    lines.swap(result);
}

// ---- CQXLineDetector ---------------------------------------------------------------------------

int CQXLineDetector::qxzoomGrayImg(unsigned char** src, int srcW, int srcH, unsigned char** dst, double scaleX,
                                   double scaleY, bool bilinear) {
    // The result is 1 on refusal as on success, and dst is then untouched. The negated comparisons
    // also refuse NaN. dst must offer trunc(srcW * scaleX) by trunc(srcH * scaleY) pixels.
    if (src == nullptr || dst == nullptr || srcW < 1 || srcH < 1 || !(scaleX > 0.0) || !(scaleY > 0.0)) return 1;
    const double w = std::trunc(srcW * scaleX), h = std::trunc(srcH * scaleY);
    if (w < 1.0 || h < 1.0 || w > INT_MAX || h > INT_MAX) return 1;
    const int dstW = static_cast<int>(w), dstH = static_cast<int>(h);
    struct Tap {
        int index;
        int w0, w1;
    };
    auto table = [](int count, double scale) {
        std::vector<Tap> taps(static_cast<size_t>(count));
        const double inverse = 1.0 / scale;
        for (int i = 0; i < count; ++i) {
            // Pixel centres are mapped back: at scale 0.5 target 0 falls on 0.5, giving index 0
            // and weights 1024 and 1024. At scale 2 it falls on -0.25, giving index 0 with weights
            // 2560 and -512, so blended values can leave 0..255.
            const float s = static_cast<float>((i + 0.5) * inverse - 0.5);
            const int index = static_cast<int>(s);
            const float frac = s - static_cast<float>(index);
            taps[i] = Tap{index, static_cast<short>(static_cast<int>((1.0f - frac) * 2048)),
                          static_cast<short>(static_cast<int>(frac * 2048))};
        }
        return taps;
    };
    const std::vector<Tap> xs = table(dstW, scaleX), ys = table(dstH, scaleY);
    for (int y = 0; y < dstH; ++y) {
        const Tap& ty = ys[y];
        if (ty.index < 0 || ty.index >= srcH) continue;
        const int y2 = std::min(ty.index + 1, srcH - 1);
        for (int x = 0; x < dstW; ++x) {
            const Tap& tx = xs[x];
            if (tx.index < 0 || tx.index >= srcW) continue;
            if (!bilinear) {
                dst[y][x] = src[ty.index][tx.index];
                continue;
            }
            const int x2 = std::min(tx.index + 1, srcW - 1);
            const int v = (tx.w0 * src[ty.index][tx.index] + tx.w1 * src[ty.index][x2]) * ty.w0 +
                          (tx.w0 * src[y2][tx.index] + tx.w1 * src[y2][x2]) * ty.w1;
            // The weights of the two directions multiply to 2048 * 2048, which is 1 << 22.
            const int value = v / (1 << 22);
            dst[y][x] = static_cast<unsigned char>(std::min(std::max(value, 0), 255));
        }
    }
    return 1;
}

void CQXLineDetector::qxGrayEnhance(unsigned char** rows, int width, int height, int mode) {
    if (rows == nullptr || width < 3 || height < 3 || (mode != 0 && mode != 1)) return;
    // The filter reads neighbours on both sides, so it has to work from unmodified pixels while
    // rows is overwritten.
    std::vector<unsigned char> copy(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) std::copy(rows[y], rows[y] + width, copy.begin() + static_cast<size_t>(y) * width);
    auto P = [&](int r, int c) { return static_cast<int>(copy[static_cast<size_t>(r) * width + c]); };
    for (int r = 1; r <= height - 2; ++r) {
        for (int c = 1; c <= width - 2; ++c) {
            int v;
            if (mode == 1) {
                // A signed Sobel sum is added to the pixel. With 50 on the left and 100 elsewhere,
                // 100 + 400 - 200 = 300 is stored as 255; with 50 on the right and 100 elsewhere,
                // -100 is stored as 0. Edges thus turn white or black depending on their
                // direction.
                v = P(r, c) + (P(r - 1, c + 1) + 2 * P(r, c + 1) + P(r + 1, c + 1)) -
                    (P(r - 1, c - 1) + 2 * P(r, c - 1) + P(r + 1, c - 1));
            } else {
                v = P(r, c) + (P(r + 1, c - 1) + 2 * P(r + 1, c) + P(r + 1, c + 1)) -
                    (P(r - 1, c - 1) + 2 * P(r - 1, c) + P(r - 1, c + 1));
            }
            rows[r][c] = static_cast<unsigned char>(std::min(std::max(v, 0), 255));
        }
    }
}

// The chaining limits come from m_dScale, so that has to match the zoom of the image passed in.
// New segments join whatever the lists already hold, and both are then chained.
int CQXLineDetector::qxdetectLineBasedLsd(unsigned char** rows, int width, int height, Lines& hor, Lines& ver) {
    ClassifiedSegments(rows, width, height, false, hor, ver);
    qxmergeHorLineXY(hor);
    qxmergeVerLineXY(ver);
    return 1;
}

// Uses the wide angle classes and chains without an angle test; CheckLineAngle runs last, on the
// finished chains.
int CQXLineDetector::qxdetectLineBasedLsd4CG(unsigned char** rows, int width, int height, Lines& hor, Lines& ver) {
    ClassifiedSegments(rows, width, height, true, hor, ver);
    qxmergeHorLine(hor);
    qxmergeVerLine(ver);
    CheckLineAngle(hor);
    CheckLineAngle(ver);
    return 1;
}

// Returns sorted lines in coordinates of the image passed in, even when the search ran on a zoomed
// copy. Chaining reads m_dScale and not scale, so the caller sets both alike, as FindSides does.
void CQXLineDetector::qxlsdFrameLine(unsigned char** rows, int width, int height, double scale, Lines& hor,
                                     Lines& ver) {
    hor.clear();
    ver.clear();
    if (rows == nullptr || width < 1 || height < 1 || !(scale > 0.0)) return;
    const bool zoomed = !(std::fabs(scale - 1.0) < 1e-6);
    if (!zoomed) {
        qxdetectLineBasedLsd(rows, width, height, hor, ver);
    } else {
        const double w = std::trunc(width * scale), h = std::trunc(height * scale);
        if (w < 1.0 || h < 1.0 || w * h > double(INT_MAX)) return;
        const int dstW = static_cast<int>(w), dstH = static_cast<int>(h);
        // Zero-filled because the zoom skips target pixels whose source index falls outside the
        // image.
        std::vector<unsigned char> pixels(static_cast<size_t>(dstW) * dstH, 0);
        std::vector<unsigned char*> zoomRows(static_cast<size_t>(dstH));
        for (int y = 0; y < dstH; ++y) zoomRows[y] = pixels.data() + static_cast<size_t>(y) * dstW;
        qxzoomGrayImg(rows, width, height, zoomRows.data(), scale, scale, false);
        qxdetectLineBasedLsd(zoomRows.data(), dstW, dstH, hor, ver);
    }
    // Chaining returns lines in the order of their first segments, while OverlapMerge and
    // qxfindFourLine stop at the first line too far off and so need sorted lists.
    std::sort(hor.begin(), hor.end(), sort_hor_line);
    std::sort(ver.begin(), ver.end(), sort_ver_line);
    if (zoomed) {
        auto back = [scale](int64_t v, int size) {
            // Adds 1.5 and truncates: at scale 0.5, 10 maps to 21. The cap at size - 1 keeps the
            // result from passing the last row or column.
            const double t = std::trunc(static_cast<double>(v) / scale + 1.5);
            const int mapped = t >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(t);
            return static_cast<int64_t>(std::min(mapped, size - 1));
        };
        for (Lines* list : {&hor, &ver}) {
            for (LIINE_INFO& line : *list) {
                line.ptStart.x = back(line.ptStart.x, width);
                line.ptStart.y = back(line.ptStart.y, height);
                line.ptEnd.x = back(line.ptEnd.x, width);
                line.ptEnd.y = back(line.ptEnd.y, height);
            }
        }
    }
}

// At m_dScale 0.5 a gap of 25 ends the chain, and a chain must be longer than 50 to stay.
int CQXLineDetector::qxmergeHorLine(Lines& lines) {
    return Chain(lines, {true, 2, static_cast<int>(50 * m_dScale), AngleTest::None,
                         static_cast<int>(100 * m_dScale), false, false});
}
int CQXLineDetector::qxmergeVerLine(Lines& lines) {
    return Chain(lines, {false, 2, static_cast<int>(50 * m_dScale), AngleTest::None,
                         static_cast<int>(100 * m_dScale), false, false});
}
int CQXLineDetector::qxmergeHorLineXY(Lines& lines) {
    return Chain(lines, {true, 2, static_cast<int>(50 * m_dScale), AngleTest::FoldHorizontal5,
                         static_cast<int>(80 * m_dScale), false, false});
}
// Verticals get shorter limits and a looser angle than horizontals: at m_dScale 1, gaps below 30
// and lengths above 60, against 50 and 80.
int CQXLineDetector::qxmergeVerLineXY(Lines& lines) {
    return Chain(lines, {false, 2, static_cast<int>(30 * m_dScale), AngleTest::FoldVertical10,
                         static_cast<int>(60 * m_dScale), false, false});
}
// Fixed pixel limits, independent of m_dScale. nLength becomes a square here, 40000 for a level
// chain of 200, so it must not be compared with lengths from SegmentLength.
int CQXLineDetector::LinkHorLine(Lines& lines) {
    return Chain(lines, {true, 4, 30, AngleTest::Mod180Within4, 151, true, true});
}
int CQXLineDetector::LinkVerLine(Lines& lines) {
    return Chain(lines, {false, 4, 30, AngleTest::Mod180Within4, 151, true, true});
}

void CQXLineDetector::qxMergeLine(Lines& hor, Lines& ver, bool horizontal) {
    OverlapMergeSettings s;
    s.mergeMax = horizontal ? 9 : 29;
    OverlapMerge(horizontal ? hor : ver, horizontal, s);
}

bool CQXLineDetector::qxIsMerge(LIINE_INFO& a, LIINE_INFO& b, bool horizontal) {
    int d;
    if (horizontal) {
        const int fa = a.nAngle > 180 ? 360 - a.nAngle : a.nAngle;
        const int fb = b.nAngle > 180 ? 360 - b.nAngle : b.nAngle;
        d = std::abs(fa - fb);
        // Folds differences near 180 back: 179 and 1 differ by 178, which becomes 2 and still
        // passes.
        if (d >= 46) d = std::abs(180 - d);
    } else {
        d = std::abs(a.nAngle - b.nAngle);
        if (d > 45 && d < 180) {
            d = 180 - d;
        } else if (d >= 180) {
            d -= 180;
        }
    }
    if (d > 2) return false;
    const bool h = horizontal;
    if (std::llabs(std::min(Across1(a, h), Across2(a, h)) - std::max(Across1(b, h), Across2(b, h))) > 20) return false;

    // The gap may be as long as the shorter line for horizontals, but as long as the longer one
    // for verticals: lengths 60 and 200 allow 60 or 200.
    const int limit = h ? std::min(a.nLength, b.nLength) : std::max(a.nLength, b.nLength);
    auto gapLength = [](const tagPOINT& from, const tagPOINT& to) { return SegmentLength(from, to); };
    if (Along1(a, h) < Along1(b, h)) {
        if (Along1(b, h) < Along2(a, h)) return true;
        return limit >= gapLength(a.ptEnd, b.ptStart);
    }
    if (Along1(a, h) < Along2(b, h)) return true;
    return limit >= gapLength(b.ptEnd, a.ptStart);
}

float CQXLineDetector::qxMergeTwoLine(LIINE_INFO& a, LIINE_INFO& b, bool horizontal) {
    const bool h = horizontal;
    const int e = static_cast<int>((Across1(b, h) + Across2(b, h)) / 2) - static_cast<int>((Across1(a, h) + Across2(a, h)) / 2);
    // When b is at least as long, it supplies the end and the angle, and a keeps only its start
    // coordinate along the line.
    if (a.nLength <= b.nLength) {
        a.ptEnd = b.ptEnd;
        if (h) {
            a.ptStart.y = b.ptStart.y - e;
        } else {
            a.ptStart.x = b.ptStart.x - e;
        }
        a.nAngle = b.nAngle;
    } else if (Along2(a, h) < Along2(b, h)) {
        // The longer a is stretched to b's end, with e taken off so that it stays at its own
        // level: middles 10 and 14 give e = 4, and an end at y 14 becomes 10.
        if (h) {
            a.ptEnd.x = b.ptEnd.x;
            a.ptEnd.y = b.ptEnd.y - e;
        } else {
            a.ptEnd.y = b.ptEnd.y;
            a.ptEnd.x = b.ptEnd.x - e;
        }
    }
    a.nLength = SegmentLength(a.ptStart, a.ptEnd);
    return static_cast<float>(a.nLength);
}

void CQXLineDetector::qxMergeLineWithAngle(Lines& hor, Lines& ver, bool horizontal) {
    Lines& lines = horizontal ? hor : ver;
    if (lines.empty()) return;
    // The comparators are used crosswise compared with qxlsdFrameLine, and the result stays in
    // this order.
    std::sort(lines.begin(), lines.end(), horizontal ? sort_ver_line : sort_hor_line);
    std::vector<char> merged(lines.size(), 0);
    Lines result;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (merged[i]) continue;
        for (size_t j = i + 1; j < lines.size(); ++j) {
            if (merged[j]) continue;
            // lines[i] grows in place, so later lines are tested against the merged line, but a
            // line refused earlier in this pass is not tried against it again.
            if (qxIsMerge(lines[j], lines[i], horizontal)) {
                qxMergeTwoLine(lines[i], lines[j], horizontal);
                merged[j] = 1;
            }
        }
        result.push_back(lines[i]);
    }
    for (LIINE_INFO& line : result) line.nLength = SegmentLength(line.ptStart, line.ptEnd);
    lines.swap(result);
}
