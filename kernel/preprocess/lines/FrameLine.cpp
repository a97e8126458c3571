// CFrameLine: detection, repair of broken lines, skew, segments between crossings and erasure.
#include "kernel/preprocess/lines/FrameLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "detect/QXLineDetector.h"

namespace libRURuzuKernal {

namespace {

constexpr double kPi = 3.1415926535;
constexpr double kHalfPi = 1.57079632675;
// Angle tolerances in radians, the unit dAngle is compared in. Ten degrees separates parallel from
// crossing lines and sets the slant limit, five narrows the second skew pass, and two applies to
// overlapping horizontal lines in MergePass.
constexpr double kTenDegrees = 0.17453292519444444;
constexpr double kFiveDegrees = 0.08726646259722222;
constexpr double kTwoDegrees = 0.03490658503888889;

int RoundedLength(const FormLineStruct& l) {
    return CFrameLine::GetDistance(tagPOINT{l.x1, l.y1}, tagPOINT{l.x2, l.y2});
}

}  // namespace

CFrameLine::CFrameLine() = default;

// Forwards the crossing of two lines given as point pairs. The overload taking two FormLineStruct
// does its own arithmetic and also checks how far the crossing lies from both lines.
tagPOINT CFrameLine::GetCrossPoint(tagPOINT p1, tagPOINT p2, tagPOINT p3, tagPOINT p4) {
    return CQXLineDetector::qxgetCrossPoint(p1, p2, p3, p4);
}

CFrameLine::~CFrameLine() {
    FreeLineSegs();
    m_dSkewAngle = 0;
    m_bSkewValid = m_bDetected = m_bErased = m_bImageSet = 0;
}

// One source for the settings, so that DetectFrame, SetImageInfo and GetParamsFromINIFile all
// start from the same values. A change here reaches both detectors the next time one of the first
// two runs.
ParameterStruct CFrameLine::FrameParams() {
    ParameterStruct p;
    p.nValleyDepth = 30;
    p.nCharSizeAcross = 0;
    p.nCharSizeAlong = 0;
    p.nMaxLineWidth = 14;
    p.bDropShortChains = 0;
    p.bSmoothRuns = 1;
    p.bKeepSlantLines = 1;
    p.nMaxGap = 5;
    return p;
}

// Loads the fixed values of FrameParams into m_Params without reading a file. The detectors keep
// their earlier settings until SetDetectParams is called again.
void CFrameLine::GetParamsFromINIFile() { m_Params = FrameParams(); }

// Returns the stored image's size through the references, or 0 by 0 when there is no image. It
// marks the image as set without storing a pointer, so DetectFrame() still returns -1 until
// m_pImage is filled.
int CFrameLine::SetImageInfo(int& width, int& height) {
    width = m_pImage ? m_pImage->m_nWidth : 0;
    height = m_pImage ? m_pImage->m_nHeight : 0;
    m_Params = FrameParams();
    m_HorDetector.SetDetectParams(1, m_Params);
    m_VerDetector.SetDetectParams(0, m_Params);
    m_bImageSet = 1;
    return 0;
}

// EraseLineWithCharBlock tests these limits only for lines whose nEraseMark is 0. Lines with
// another mark are chosen without them.
void CFrameLine::SetEraseLineParams(float fillRate, int minLength) {
    m_fEraseFillRate = fillRate;
    m_nEraseMinLength = minLength;
}

// Keeps the caller's pointer rather than a copy, so the image must outlive later detection and
// erasure. m_bDetected is cleared first, so a failed run is not taken for a finished one by
// GetLines or EraseLine.
int CFrameLine::DetectFrame(CRawImage* image, tagRECT region) {
    if (!image || image->IsEmpty()) return -1;
    m_bDetected = 0;
    m_pImage = image;
    m_rcDetect = region;
    m_Params = FrameParams();
    m_HorDetector.SetDetectParams(1, m_Params);
    m_VerDetector.SetDetectParams(0, m_Params);
    m_bImageSet = 1;
    return DetectFrame();
}

int CFrameLine::DetectFrame() {
    if (!m_bImageSet || !m_pImage || m_pImage->IsEmpty()) return -1;
    if (m_HorDetector.Detect(*m_pImage, m_rcDetect) != 0) return -1;
    if (m_VerDetector.Detect(*m_pImage, m_rcDetect) != 0) return -1;
    // Runs before and after merging because merged lines have new angles and lengths. With
    // bKeepSlantLines at 1, as FrameParams sets it, nothing is deleted, but the call still
    // refreshes the skew and the bSlant flags that GetLineSegs reads.
    auto skewStep = [&] {
        const double skew = GetAverSkewAngle();
        if (m_Params.bKeepSlantLines == 0) {
            m_HorDetector.DeleteSlantLine(skew);
            m_VerDetector.DeleteSlantLine(skew);
        }
    };
    skewStep();
    // The merge tolerance follows the detector's character size: 20 along and 32 across give 32. A
    // size of 0 along gives 50, whatever the size across is.
    const int along = m_HorDetector.m_nCharSizeAlong;
    MergeFrameLine(along == 0 ? 50 : std::max(along, m_HorDetector.m_nCharSizeAcross));
    skewStep();
    m_bDetected = 1;
    return 0;
}

// The length-weighted mean angle of the lines that qualify, first around the expected direction
// (10 degrees), then around that mean (5 degrees); with at most 19 horizontal lines the vertical
// lines alone decide.
double CFrameLine::SkewFromLines(bool imageLines) {
    m_dSkewAngle = 0;
    CDirLine& hor = m_HorDetector;
    CDirLine& ver = m_VerDetector;
    // Without horizontal lines the skew is 0 even if vertical lines exist, and their bSlant flags
    // stay as they were.
    if (hor.m_nLineCount == 0) {
        m_bSkewValid = 1;
        return 0;
    }
    const int imageWidth = m_pImage ? m_pImage->m_nWidth : 0, imageHeight = m_pImage ? m_pImage->m_nHeight : 0;
    // The shift turns an angle into a deviation from the expected direction: 0 for horizontal
    // lines, and half pi for vertical ones, whose angles lie near minus half pi. On false, skew is
    // left unset and the caller uses 0.
    auto estimate = [&](const CDirLine& d, double shift, bool horizontal, double& skew) {
        double sum = 0, weight = 0;
        auto usable = [&](const FormLineStruct& l) {
            if (!imageLines) return true;
            const int len = RoundedLength(l);
            // The image variant trusts only well-filled, long lines: in an image 1000 wide, a
            // horizontal line must be longer than 750. Without an image both sizes are 0, so any
            // nonzero length passes.
            return l.dFillRate > 0.9 && (horizontal ? len > imageWidth * 3 / 4.0 : len > imageHeight / 2.0);
        };
        for (int i = 0; i < d.m_nLineCount; ++i) {
            const FormLineStruct& l = d.m_pLines[size_t(i)];
            if (!usable(l) || !(std::fabs(l.dAngle + shift) < kTenDegrees)) continue;
            sum += RoundedLength(l) * l.dAngle, weight += RoundedLength(l);
        }
        if (weight <= 0) return false;
        // This mean holds raw angles without the shift, so the second pass compares it with raw
        // dAngle and adds the shift only to its sum. Vertical lines of length 100 at -1.5508 and
        // 300 at -1.5608 give a mean of -1.5583 and a skew of about 0.0125.
        const double mean1 = sum / weight;
        sum = weight = 0;
        for (int i = 0; i < d.m_nLineCount; ++i) {
            const FormLineStruct& l = d.m_pLines[size_t(i)];
            if (!usable(l) || !(std::fabs(l.dAngle + shift) < kTenDegrees) || !(std::fabs(l.dAngle - mean1) < kFiveDegrees))
                continue;
            sum += RoundedLength(l) * (l.dAngle + shift), weight += RoundedLength(l);
        }
        if (weight <= 0) return false;
        skew = sum / weight;
        return true;
    };
    double skew = 0;
    const bool found = hor.m_nLineCount <= 19 ? (ver.m_nLineCount > 0 && estimate(ver, kHalfPi, false, skew))
                                              : estimate(hor, 0.0, true, skew);
    if (!found) skew = 0;
    m_dSkewAngle = skew;
    // Slant is measured from the skew just found, so a page turned as a whole does not mark its
    // own lines. For vertical lines the expected angle is the skew minus half pi: at skew 0.0125,
    // a line at -1.3 is off by about 0.258, above the limit of 0.1745, and is slanted.
    for (int i = 0; i < hor.m_nLineCount; ++i)
        hor.m_pLines[size_t(i)].bSlant = std::fabs(hor.m_pLines[size_t(i)].dAngle - skew) > kTenDegrees;
    for (int i = 0; i < ver.m_nLineCount; ++i)
        ver.m_pLines[size_t(i)].bSlant = std::fabs(ver.m_pLines[size_t(i)].dAngle - skew + kHalfPi) > kTenDegrees;
    m_bSkewValid = 1;
    return skew;
}

double CFrameLine::GetAverSkewAngle() { return SkewFromLines(false); }
double CFrameLine::GetImageSkewAngle() { return SkewFromLines(true); }

// Rounds to the nearest whole pixel: offsets 3 and 4 give 5, while 1 and 1 give 1.41 and so 1. The
// overload on doubles does not round, which the tolerance test in GetCrossPoint needs.
int CFrameLine::GetDistance(const tagPOINT& p, const tagPOINT& q) {
    const double dx = double(p.x - q.x), dy = double(p.y - q.y);
    return int(std::sqrt(dx * dx + dy * dy) + 0.5);
}

double CFrameLine::GetDistance(double x1, double y1, double x2, double y2) {
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

// Returns 0 when the lines cross within the tolerance, -1 when they are too parallel to have a
// usable crossing, and -2 when the crossing lies too far from either line. On -2, p has already
// been written, so callers must test the result before using it.
int CFrameLine::GetCrossPoint(const FormLineStruct& a, const FormLineStruct& b, tagPOINT& p, int tolerance) {
    const double d = std::fabs(a.dAngle - b.dAngle);
    // Two lines running in opposite directions differ by about pi and are just as parallel as two
    // that differ by about 0.
    if (d < kTenDegrees || std::fabs(d - kPi) < kTenDegrees) return -1;
    const double x1a = double(a.x1), y1a = double(a.y1), x1b = double(b.x1), y1b = double(b.y1);
    const double dxa = double(a.x2 - a.x1), dya = double(a.y2 - a.y1);
    const double dxb = double(b.x2 - b.x1), dyb = double(b.y2 - b.y1);
    // Keeps the divisions below from dividing by zero. If dxa is 0, passing this test also means
    // dxb is not 0, which the second branch relies on.
    if (dya * dxb == dxa * dyb) return -1;
    double x, y;
    if (dxa != 0) {
        // For a from (0,0) to (100,0) and b from (50,-10) to (50,40), this is -250000 / -5000 =
        // 50, and y then comes out as 0.
        x = (dya * dxb * x1a + dxa * dxb * (y1b - y1a) - x1b * dxa * dyb) / (dxb * dya - dxa * dyb);
        y = y1a + dya * (x - x1a) / dxa;
    } else {
        x = x1a;
        y = y1b + (x1a - x1b) * dyb / dxb;
    }
    p.x = int64_t(x + 0.5);
    p.y = int64_t(y + 0.5);
    for (const FormLineStruct* l : {&a, &b}) {
        const double len = GetDistance(double(l->x1), double(l->y1), double(l->x2), double(l->y2));
        const double around = GetDistance(x, y, double(l->x1), double(l->y1)) + GetDistance(x, y, double(l->x2), double(l->y2));
        // A point on the line but d pixels past its end makes the two distances sum to the length
        // plus 2d, hence the factor 2. With length 100 and tolerance 10, a point 12 past the end
        // gives 12 + 112 - 100 = 24, over 20, so it is rejected.
        if (around - len > 2.0 * tolerance) return -2;
    }
    return 0;
}

// One pass of the repair of broken lines (see MergeFrameLine).
void CFrameLine::MergePass(bool horizontal, int t) {
    CDirLine& d = horizontal ? m_HorDetector : m_VerDetector;
    CDirLine& across = horizontal ? m_VerDetector : m_HorDetector;
    const double overlapAngle = horizontal ? kTwoDegrees : kTenDegrees;
    auto start = [&](const FormLineStruct& l) { return horizontal ? l.x1 : l.y1; };
    auto end = [&](const FormLineStruct& l) { return horizontal ? l.x2 : l.y2; };
    int i = 0;
    int guard = 0;
    while (i < d.m_nLineCount && guard++ < 100000) {
        const FormLineStruct li = d.m_pLines[size_t(i)];
        bool merged = false;
        int j = i + 1;
        while (j < d.m_nLineCount) {
            const FormLineStruct lj = d.m_pLines[size_t(j)];
            // lo is the nearer end and hi the farther start, so lo >= hi means the lines overlap
            // and hi - lo is otherwise the gap. Lines over 0..100 and 120..200 give lo 100, hi 120
            // and w 110, the middle of the gap, where their offsets may differ by at most 5.
            const int lo = int(std::min(end(li), end(lj))), hi = int(std::max(start(li), start(lj)));
            const int w = (lo + hi) / 2;
            const double oi = d.LineOffset(li, w), oj = d.LineOffset(lj, w);
            if (std::fabs(oi - oj) > 5) {
                ++j;
                continue;
            }
            const double angle = std::fabs(li.dAngle - lj.dAngle);
            const bool close = angle < overlapAngle || std::fabs(angle - kPi) < overlapAngle;
            bool merge = lo >= hi && close;
            if (!merge) {
                // Rejects a gap of t or more, a pair whose end-to-start distances are both t or
                // more, and angles ten degrees or more apart. The last test still matters for
                // overlapping lines that failed the stricter overlap angle.
                const bool skip =
                    hi >= lo + t ||
                    (GetDistance(tagPOINT{li.x1, li.y1}, tagPOINT{lj.x2, lj.y2}) >= t &&
                     GetDistance(tagPOINT{lj.x1, lj.y1}, tagPOINT{li.x2, li.y2}) >= t) ||
                    !(angle < kTenDegrees || std::fabs(angle - kPi) < kTenDegrees);
                if (skip) {
                    ++j;
                    continue;
                }
                const int q = int((oi + oj) / 2);
                const tagPOINT centre = horizontal ? tagPOINT{w, q} : tagPOINT{q, w};
                // Counts perpendicular lines that cross line i close to the middle of the gap,
                // with 3 pixels of slack at either side. More than two such crossings leave the
                // lines separate.
                int crossings = 0;
                for (int k = 0; k < across.m_nLineCount; ++k) {
                    tagPOINT p;
                    if (GetCrossPoint(li, across.m_pLines[size_t(k)], p, t) != 0) continue;
                    const int64_t along = horizontal ? p.x : p.y;
                    if (GetDistance(p, centre) < t / 2 && lo - 3 < along && along < hi + 3) ++crossings;
                }
                if (crossings > 2) {
                    ++j;
                    continue;
                }
                merge = true;
            }
            if (merge && d.MergeLine(i, j, 1) == 0) {
                merged = true;  // line j is gone: the same index holds the next line
                continue;
            }
            ++j;
        }
        // A horizontal line that absorbed another is taken again from the same index, since its
        // longer extent may now reach lines it missed. A vertical line gets one sweep. The guard
        // bounds these repeats.
        if (!(merged && horizontal)) ++i;
    }
}

// The horizontal pass goes first, so the vertical pass counts its crossings against horizontal
// lines that are already joined.
int CFrameLine::MergeFrameLine(int tolerance) {
    MergePass(true, tolerance);
    MergePass(false, tolerance);
    return 0;
}

// Segments, flags and count are cleared together because EraseLineWithCharBlock indexes m_pSegs by
// m_nSegCount.
int CFrameLine::FreeLineSegs() {
    m_pSegFlags.clear();
    m_pSegs.clear();
    m_nSegCount = 0;
    return 0;
}

// Splits every line at its crossings and ends and stores each piece in both directions. Returns -1
// if there are no lines, no segments or no memory for them. A -2 means only the flags could not be
// allocated, and the segments and their count then remain.
int CFrameLine::GetLineSegs(int t) {
    FreeLineSegs();
    // The skew step sets the bSlant flags used below, so it must have run before the lines are
    // copied.
    if (!m_bSkewValid) GetAverSkewAngle();
    std::vector<FormLineStruct> lines;
    const int horCount = m_HorDetector.m_nLineCount;
    try {
        lines.assign(m_HorDetector.m_pLines.begin(), m_HorDetector.m_pLines.begin() + horCount);
        lines.insert(lines.end(), m_VerDetector.m_pLines.begin(),
                     m_VerDetector.m_pLines.begin() + m_VerDetector.m_nLineCount);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const int n = int(lines.size());
    if (n == 0) return -1;
    std::vector<int> len(static_cast<size_t>(n), 0);
    for (int k = 0; k < n; ++k) len[size_t(k)] = RoundedLength(lines[size_t(k)]);
    struct Node {
        tagPOINT p;
        int line;
        bool slant;
        bool dropped = false;
        bool crossing = false;
        int cluster = -1;
    };
    std::vector<Node> nodes;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            tagPOINT p;
            // Limits the reach to a fifth of the shorter line, so short lines do not connect far
            // past their ends: lengths 60 and 400 with t = 30 give 12.
            const int tol = std::min(std::min(len[size_t(i)] / 5, len[size_t(j)] / 5), t);
            if (GetCrossPoint(lines[size_t(i)], lines[size_t(j)], p, tol) != 0) continue;
            const bool slant = lines[size_t(i)].bSlant || lines[size_t(j)].bSlant;
            // A crossing is stored once for each of its lines. Both copies share a position and so
            // always fall into the same cluster, which keeps the segments of the two lines meeting
            // at exactly one point.
            nodes.push_back({p, i, slant, false, true});
            nodes.push_back({p, j, slant, false, true});
        }
    const size_t crossingCount = nodes.size();
    for (int k = 0; k < n; ++k) {
        const FormLineStruct& l = lines[size_t(k)];
        const bool vertical = k >= horCount;
        const int limit = std::min(len[size_t(k)] / 5, t);
        for (int e = 0; e < 2; ++e) {
            const tagPOINT end = e == 0 ? tagPOINT{l.x1, l.y1} : tagPOINT{l.x2, l.y2};
            int nearest = -1, best = 0;
            // Only entries below crossingCount are searched, because end nodes are appended to the
            // same vector during this loop.
            for (size_t c = 0; c < crossingCount; ++c) {
                const int dist = GetDistance(nodes[c].p, end);
                if (dist < limit && (nearest < 0 || dist < best)) nearest = int(c), best = dist;
            }
            if (nearest < 0) {
                nodes.push_back({end, k, l.bSlant != 0, false, false});
                continue;
            }
            // A crossing near the end takes the place of the end, and nodes of this line beyond it
            // are dropped. With a start at x = 100, a limit of 12 and crossings at 92 and 103, the
            // one at 103 is nearest, so the one at 92 is dropped and no node is added at 100.
            const int64_t at = vertical ? nodes[size_t(nearest)].p.y : nodes[size_t(nearest)].p.x;
            for (Node& node : nodes) {
                if (node.line != k) continue;
                const int64_t v = vertical ? node.p.y : node.p.x;
                if (e == 0 ? v < at : v > at) node.dropped = true;
            }
        }
    }
    // Nodes within 10 pixels of every member of a cluster move to its mean.
    int clusters = 0;
    for (size_t a = 0; a < nodes.size(); ++a) {
        if (nodes[a].cluster >= 0) continue;
        std::vector<size_t> members{a};
        nodes[a].cluster = clusters;
        for (size_t b = a + 1; b < nodes.size(); ++b) {
            if (nodes[b].cluster >= 0) continue;
            bool nearAll = true;
            for (size_t m : members)
                if (GetDistance(nodes[m].p, nodes[b].p) > 10) {
                    nearAll = false;
                    break;
                }
            if (!nearAll) continue;
            nodes[b].cluster = clusters;
            members.push_back(b);
        }
        int64_t sx = 0, sy = 0;
        for (size_t m : members) sx += nodes[m].p.x, sy += nodes[m].p.y;
        // Positions change only after the cluster is complete, so every distance test used the
        // original points. Nodes at x = 100, 104 and 109 on one row all move to 313 / 3 = 104 in
        // whole numbers. Dropped nodes count towards the mean as well.
        const tagPOINT mean{sx / int64_t(members.size()), sy / int64_t(members.size())};
        for (size_t m : members) nodes[m].p = mean;
        ++clusters;
    }
    // Writes the forward segment and its reverse next to each other, so even indices are forward
    // ones. EraseLineWithCharBlock depends on this pairing when it steps by two.
    auto addSegment = [&](int line, tagPOINT a, tagPOINT b) {
        if (m_pSegs.size() == m_pSegs.capacity()) m_pSegs.reserve(m_pSegs.size() + 100);
        FrameSegStruct forward;
        forward.nLine = line;
        forward.x1 = a.x, forward.y1 = a.y, forward.x2 = b.x, forward.y2 = b.y;
        forward.dAngle = lines[size_t(line)].dAngle;
        FrameSegStruct reverse = forward;
        reverse.x1 = b.x, reverse.y1 = b.y, reverse.x2 = a.x, reverse.y2 = a.y;
        reverse.dAngle = forward.dAngle - kPi;
        // Brings the reversed angle back to -pi or above: a forward angle of -1.57 becomes -4.71
        // and then 1.57.
        if (reverse.dAngle < -kPi) reverse.dAngle += 2 * kPi;
        m_pSegs.push_back(forward);
        m_pSegs.push_back(reverse);
    };
    auto samePoint = [](const tagPOINT& a, const tagPOINT& b) { return a.x == b.x && a.y == b.y; };
    try {
        m_pSegs.reserve(100);
        for (int k = 0; k < n; ++k) {
            const bool vertical = k >= horCount;
            std::vector<size_t> own;
            for (size_t a = 0; a < nodes.size(); ++a)
                if (nodes[a].line == k && !nodes[a].dropped) own.push_back(a);
            if (own.empty()) continue;
            // Starts from the lowest position along the line, as a crossing may lie before the
            // line's first point or clustering may have moved a node there. Going to the nearest
            // free node each time then puts the nodes in order along the line.
            tagPOINT from{lines[size_t(k)].x1, lines[size_t(k)].y1};
            for (size_t a : own) {
                const int64_t v = vertical ? nodes[a].p.y : nodes[a].p.x;
                if (v < (vertical ? from.y : from.x)) from = nodes[a].p;
            }
            std::vector<size_t> order;
            std::vector<bool> taken(own.size(), false);
            tagPOINT cur = from;
            for (size_t step = 0; step < own.size(); ++step) {
                int pick = -1, best = 0;
                for (size_t a = 0; a < own.size(); ++a) {
                    if (taken[a]) continue;
                    const int dist = GetDistance(cur, nodes[own[a]].p);
                    if (pick < 0 || dist < best) pick = int(a), best = dist;
                }
                taken[size_t(pick)] = true;
                order.push_back(own[size_t(pick)]);
                cur = nodes[own[size_t(pick)]].p;
            }
            auto straightNodeAt = [&](const tagPOINT& p) {
                for (const Node& node : nodes)
                    if (!node.slant && samePoint(node.p, p)) return true;
                return false;
            };
            for (size_t s = 0; s + 1 < order.size(); ++s) {
                const tagPOINT a = nodes[order[s]].p, b = nodes[order[s + 1]].p;
                if (samePoint(a, b)) continue;
                // Nodes of a slanted line are themselves marked slant, so a straight node at an
                // end must belong to other lines clustered there. A piece of a slanted line with
                // no such node at either end is left out.
                if (lines[size_t(k)].bSlant && !straightNodeAt(a) && !straightNodeAt(b)) continue;
                addSegment(k, a, b);
            }
        }
    } catch (const std::bad_alloc&) {
        FreeLineSegs();
        return -1;
    }
    if (m_pSegs.empty()) return -1;
    m_pSegs.shrink_to_fit();
    m_nSegCount = int(m_pSegs.size());
    try {
        m_pSegFlags.assign(m_pSegs.size(), 0);
    } catch (const std::bad_alloc&) {
        return -2;
    }
    return 0;
}

// Mode 1 erases complete lines, 2 erases lines, 3 works by segments, and 0 only makes sure that
// detection has run. Detection started here runs just the two detectors, without the merge and
// skew steps of DetectFrame.
int CFrameLine::EraseLine(int mode) {
    if (mode < 0 || mode > 3) return -1;
    if (!m_bDetected) {
        if (!m_pImage || m_pImage->IsEmpty()) return -1;
        m_HorDetector.Detect(*m_pImage, m_rcDetect);
        m_VerDetector.Detect(*m_pImage, m_rcDetect);
        m_bDetected = 1;
    }
    if (!m_pImage || m_pImage->IsEmpty()) return -1;
    switch (mode) {
        case 1:
            m_HorDetector.EraseCompleteLine(*m_pImage, tagRECT{});
            m_VerDetector.EraseCompleteLine(*m_pImage, tagRECT{});
            return 0;
        case 2:
            m_HorDetector.EraseLine(*m_pImage, tagRECT{});
            m_VerDetector.EraseLine(*m_pImage, tagRECT{});
            return 0;
        case 3:
            return EraseLineWithCharBlock();
        default:
            return 0;
    }
}

// Erases by segments where GetLineSegs found some, and otherwise by whole lines. Once it has
// succeeded, m_bErased makes further calls return -1 without changing the image.
int CFrameLine::EraseLineWithCharBlock() {
    if (!m_pImage || m_pImage->IsEmpty()) return -1;
    // After -2 the segments are still there, so they are freed to make the count 0 and select the
    // whole-line branch.
    if (GetLineSegs(30) != 0) FreeLineSegs();
    if (m_bErased) return -1;
    CDirLine& hor = m_HorDetector;
    CDirLine& ver = m_VerDetector;
    const int horCount = hor.m_nLineCount;
    // Each mask runs along its detector's direction: image width for horizontal lines, height for
    // vertical ones. They are zeroed before erasing starts and released at the end.
    hor.m_pColumnMask.assign(size_t(m_pImage->m_nWidth), 0);
    ver.m_pColumnMask.assign(size_t(m_pImage->m_nHeight), 0);
    if (m_nSegCount == 0) {
        hor.EraseLine(*m_pImage, tagRECT{});
        ver.EraseLine(*m_pImage, tagRECT{});
    } else {
        for (int s = 0; s < m_nSegCount;) {
            const FrameSegStruct& seg = m_pSegs[size_t(s)];
            const bool horizontal = seg.nLine < horCount;
            CDirLine& d = horizontal ? hor : ver;
            CDirLine& across = horizontal ? ver : hor;
            const int index = horizontal ? seg.nLine : seg.nLine - horCount;
            const FormLineStruct& l = d.m_pLines[size_t(index)];
            bool qualifies;
            if (horizontal) {
                // An unmarked horizontal line is measured from this segment's start to the line's
                // end: with x2 = 500, a start at 460 and a minimum of 50, the remaining 40 is too
                // short. Unmarked vertical lines use their full length instead.
                if (l.nEraseMark == 0)
                    qualifies = l.dFillRate > m_fEraseFillRate && l.x2 - seg.x1 >= m_nEraseMinLength;
                else if (l.nEraseMark == 5)
                    qualifies = false;
                else
                    qualifies = l.nKind != 3 && seg.x2 >= seg.x1;
            } else {
                if (l.nEraseMark == 0)
                    qualifies = l.dFillRate >= m_fEraseFillRate && l.y2 - l.y1 >= m_nEraseMinLength;
                else
                    qualifies = l.nKind != 3 && seg.y2 >= seg.y1;
            }
            // Skips the reverse twin, so only forward segments are examined.
            int next = s + 2;
            if (!qualifies) {
                s = next;
                continue;
            }
            // Extend over the following segments of the same line until a marked perpendicular
            // line meets it.
            tagPOINT first{seg.x1, seg.y1}, end{seg.x2, seg.y2};
            for (;;) {
                bool blocked = false;
                const int64_t firstAlong = horizontal ? first.x : first.y;
                const int64_t endAlong = horizontal ? end.x : end.y;
                for (int k = 0; k < across.m_nLineCount && !blocked; ++k) {
                    const FormLineStruct& p = across.m_pLines[size_t(k)];
                    if (p.nEraseMark == 0) continue;
                    const double centre = horizontal ? (p.x1 + p.x2) / 2.0 : (p.y1 + p.y2) / 2.0;
                    if (centre < firstAlong) continue;
                    // Stopping here relies on the perpendicular lines being stored in ascending
                    // order of centre, since later ones are not looked at. The 50 pixels let a
                    // line just ahead stop the extension.
                    if (centre > endAlong + 50) break;
                    // Where the line through first and end meets the perpendicular line.
                    const double ax = double(first.x), ay = double(first.y);
                    const double dx = double(end.x - first.x), dy = double(end.y - first.y);
                    const double px = double(p.x1), py = double(p.y1);
                    const double ex = double(p.x2 - p.x1), ey = double(p.y2 - p.y1);
                    const double den = dx * ey - dy * ex;
                    if (den == 0) continue;
                    // u is the position of the meeting point along first to end. From (100,50) to
                    // (300,50), a vertical line at x = 340 from y = 20 to 80 gives 14400 / 12000 =
                    // 1.2 and across1 = 50. That lies within 5..95, so the span ends at 300.
                    const double u = ((px - ax) * ey - (py - ay) * ex) / den;
                    const double across1 = horizontal ? ay + u * dy : ax + u * dx;
                    const double lo = double(horizontal ? std::min(p.y1, p.y2) : std::min(p.x1, p.x2)) - 15;
                    const double hi = double(horizontal ? std::max(p.y1, p.y2) : std::max(p.x1, p.x2)) + 15;
                    if (across1 >= lo && across1 <= hi) blocked = true;
                }
                // GetLineSegs writes all segments of one line in a row, so a new nLine marks the
                // end of this line. The first segment is erased even if it is blocked at once.
                if (blocked || next >= m_nSegCount || m_pSegs[size_t(next)].nLine != seg.nLine) break;
                end = tagPOINT{m_pSegs[size_t(next)].x2, m_pSegs[size_t(next)].y2};
                next += 2;
            }
            LineSegStruct span;
            span.x1 = first.x, span.y1 = first.y, span.x2 = end.x, span.y2 = end.y;
            span.dAngle = l.dAngle;
            d.EraseLineSeg(*m_pImage, span, index, 1);
            // Continues after the segments merged into this span, so none of them is erased twice.
            s = next;
        }
    }
    m_bErased = 1;
    hor.m_pColumnMask.clear();
    ver.m_pColumnMask.clear();
    return 0;
}

// Returns the number of lines in a malloc block that the caller must release with free, horizontal
// lines first. With no lines or no memory it returns -1 and out is null.
int CFrameLine::GetFormLine(FormLineStruct*& out) {
    out = nullptr;
    const int total = m_HorDetector.m_nLineCount + m_VerDetector.m_nLineCount;
    if (total <= 0) return -1;
    out = static_cast<FormLineStruct*>(std::malloc(sizeof(FormLineStruct) * size_t(total)));
    if (!out) return -1;
    std::copy(m_HorDetector.m_pLines.begin(), m_HorDetector.m_pLines.begin() + m_HorDetector.m_nLineCount, out);
    std::copy(m_VerDetector.m_pLines.begin(), m_VerDetector.m_pLines.begin() + m_VerDetector.m_nLineCount,
              out + m_HorDetector.m_nLineCount);
    return total;
}

// Call it with a null out to get the count, then with a buffer whose capacity is in n. On return n
// is the number copied. With 4 horizontal and 3 vertical lines, a capacity of 5 yields all the
// horizontal lines and one vertical.
int CFrameLine::GetLines(FormLineStruct* out, int& n) {
    if (!m_bDetected) return -1;
    const int total = m_HorDetector.m_nLineCount + m_VerDetector.m_nLineCount;
    if (!out) {
        n = total;
        return 0;
    }
    int copied = 0;
    for (const CDirLine* d : {&m_HorDetector, &m_VerDetector})
        for (int i = 0; i < d->m_nLineCount && copied < n; ++i) out[copied++] = d->m_pLines[size_t(i)];
    n = copied;
    return 0;
}

}  // namespace libRURuzuKernal
