// The Japanese driving-licence road and its border finder.
//
//   ProcessJPDLTY             the general road with three changes: the images are first turned by
//                             the angle of the side lines that run along text; no crop prediction
//                             and no whole-image test; the borders are first derived from the
//                             licence's text (FindJapDriveFourCross), then selected by
//                             SelectLineProcessForJPDL
//   GetJapDriveAngle          histogram of the angles of the side lines with text beside them
//   GetValidCc                components of the most frequent character sizes
//   GetNearRectCount          components in a band on one side of a line
//   CalcLineAngle             line angle 0..179, anticlockwise from +x with y pointing down
//   FindJapDriveFourCross     left, top and bottom borders next to the outermost text, the right
//                             border at the licence's proportions; answers 0 or 1..4 (which failed)
//   CalcParallelLinesDist     distance of two nearly parallel lines (2147483647 when not parallel)
//   SelectLinesJPDL, SelectBestLinesJPDL  the first four-line road with the licence's weights
//
// Side 0 is right of a steep line and below a flat one; side 1 left and above.  Averages of
// component sizes are integer averages.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/CloudPorts.h"
#include "cardkinds/CloudRoadSteps.h"
#include "corners/ConfirmRURuzuCorners.h"

namespace {

int Width(const tagRECT& r) { return int(r.right - r.left); }
int Height(const tagRECT& r) { return int(r.bottom - r.top); }

int AverageWidth(const std::vector<tagRECT>& rects) {
    if (rects.empty()) return 0;
    int64_t sum = 0;
    for (const tagRECT& r : rects) sum += Width(r);
    return int(sum / int64_t(rects.size()));
}
int AverageHeight(const std::vector<tagRECT>& rects) {
    if (rects.empty()) return 0;
    int64_t sum = 0;
    for (const tagRECT& r : rects) sum += Height(r);
    return int(sum / int64_t(rects.size()));
}

// Truncated single-precision length of the segment from p to q.
int PointDistance(const tagPOINT& p, const tagPOINT& q) {
    // The squares are summed as 64-bit integers before the conversion to float, so large
    // coordinates do not overflow.
    const int64_t dx = q.x - p.x, dy = q.y - p.y;
    return int(std::sqrt(float(dx * dx + dy * dy)));
}

// The measures of a four-line candidate that its validity check writes.
float& RatioDev(FOUR_LIINES& c) { return c.fRatioDiff; }
int& LineLength(FOUR_LIINES& c) { return c.nLineSum; }

// Both limits are excluded. The 2147483647 that CalcParallelLinesDist gives for lines that are not
// parallel therefore falls outside the small windows used here.
bool Within(int d, int lowExclusive, int highExclusive) { return d > lowExclusive && d < highExclusive; }

}  // namespace

// Tries the borders derived from text first and the weighted selection second. When no side lines
// are found, or the selection fails, the whole source picture is delivered with kind, so a
// successful answer does not prove that a card was cut out.
int CCloudGeneral::ProcessJPDLTY(Images& out, CRawImage& image, int kind, int height, int width) {
    CRawImage grey, binary;
    const int start = cardkinds::StartRoad(*this, out, image, height, width, grey, binary);
    if (start < 0) return start;

    float angle = 0.0f;
    // The three pictures turn by the same angle in radians, so that positions found in grey and
    // binary still fit m_imgSrc, from which the card is cut. A non-zero answer means no usable
    // angle, and the pictures stay as they are.
    if (GetJapDriveAngle(grey, binary, angle) == 0)
        for (CRawImage* im : {&m_imgSrc, &grey, &binary}) im->RotateEx(nullptr, 0, angle, 1, 0, 0);
    std::vector<tagRECT> upright, turned;
    cardkinds::JudgeAndTurn(*this, grey, binary, upright, turned, false);

    tagRECT text{};
    std::vector<tagRECT> chars;
    GetProximateRect(text, chars, upright, turned);
    const bool weak = cardkinds::IsWeakText(text, chars.size());

    Lines vertical, horizontal;
    // Side lines are detected again because those found inside GetJapDriveAngle belong to the
    // pictures before turning.
    if (!DetectSideLine(grey, vertical, horizontal, 0.5f)) {
        out.push_back(m_imgSrc);
        return kind;
    }
    std::vector<FOUR_POINTS> corners;
    // PtProcess runs only when four borders were found. If it fails, control falls through to the
    // selection instead of ending the road.
    if (FindJapDriveFourCross(horizontal, vertical, binary, corners) == 0 &&
        PtProcess(out, m_imgSrc, corners, 1.0f) >= 0)
        return kind;
    if (!weak) {
        corners.clear();
        if (!SelectLineProcessForJPDL(text, chars, vertical, horizontal, corners)) {
            // The earlier PtProcess attempt also wrote to out, so the list is emptied to leave the
            // source picture as the single result.
            out.clear();
            out.push_back(m_imgSrc);
            return kind;
        }
        const int answer = PtProcess(out, m_imgSrc, corners, 1.0f);
        // This is the last attempt, so a negative code goes to the caller instead of starting
        // another fallback.
        return answer < 0 ? answer : kind;
    }
    // Weak text cannot support a selection weighted by characters, so the numbers of side lines
    // found decide how the road ends.
    return cardkinds::FinishWeakText(*this, out, image, vertical.size(), horizontal.size(), kind, height, width);
}

// Answers 0 with angle in radians, 1 when no side lines are detected and 2 when no line has enough
// text beside it. The angle is written only with answer 0.
int CCloudGeneral::GetJapDriveAngle(CRawImage& grey, CRawImage& binary, float& angle) {
    std::vector<tagRECT> components;
    GetValidCc(binary, components);
    Lines vertical, horizontal;
    if (!DetectSideLine(grey, vertical, horizontal, 0.5f)) return 1;
    std::vector<tagRECT> near;
    auto take = [&](Lines& lines, Lines& taken) {
        int support = 0;
        for (const LIINE_INFO& l : lines) {
            // Just side 0 is examined, and a line needs at least four components there. One
            // component may support several lines, so the sums measure how strongly a direction is
            // backed, not how many components exist.
            const int n = GetNearRectCount(l, components, 0, near);
            if (n > 3) {
                taken.push_back(l);
                support += n;
            }
        }
        return support;
    };
    Lines takenH, takenV;
    const int supportH = take(horizontal, takenH);
    const int supportV = take(vertical, takenV);
    // The direction with more supporting components wins, and a tie goes to the horizontal lines.
    // The two groups are not mixed, since their angles lie about 90 degrees apart.
    Lines& chosen = supportH >= supportV ? takenH : takenV;
    if (chosen.empty()) return 2;
    int histogram[180] = {};
    for (LIINE_INFO& l : chosen) {
        const int a = CalcLineAngle(l);
        if (a >= 0 && a < 180) ++histogram[a];
    }
    int peak = 0;
    for (int i = 1; i < 180; ++i)
        if (histogram[i] > histogram[peak]) peak = i;
    int64_t weighted = 0, count = 0;
    // Averages the bins within five degrees of the peak, limited to the array. With one line at 2,
    // four at 3 and one at 5 degrees, the sum is 19 over 6 lines, so the whole-number mean is 3.
    for (int i = std::max(peak - 5, 0); i <= std::min(peak + 5, 179); ++i) {
        weighted += int64_t(i) * histogram[i];
        count += histogram[i];
    }
    const int64_t mean = count > 0 ? weighted / count : peak;
    angle = float(double(mean) * 3.141592653589793 / 180.0);
    return 0;
}

// Keeps the components whose longer side is near the picture's common sizes, which drops specks
// and large shapes. Results are appended to out, so callers pass an empty list. A picture that is
// empty or not one bit deep gives 1.
int CCloudGeneral::GetValidCc(CRawImage& binary, std::vector<tagRECT>& out) {
    if (binary.IsEmpty() || binary.m_nBitCount != 1) return 1;
    constexpr int kCapacity = 10000;
    std::vector<tagRECT> components(kCapacity);
    // The count goes in as the room available and comes back as the number of components, which
    // sizes the second call when the first one fails.
    int count = kCapacity;
    if (!binary.GetConnectedComponent(10, components.data(), count)) {
        // More components than room: list them all and keep the first ones.
        components.assign(size_t(std::max(count, 0)), tagRECT{});
        int all = count;
        if (!binary.GetConnectedComponent(10, components.data(), all)) all = 0;
        count = std::min(all, kCapacity);
    }
    components.resize(size_t(std::max(count, 0)));
    const int longest = std::max(binary.m_nWidth, binary.m_nHeight);
    std::vector<int> histogram(size_t(longest) + 1, 0);
    auto longer = [](const tagRECT& r) { return std::max(Width(r), Height(r)); };
    // Boxes of at most 7 in both directions do not vote for a size, yet they count in the total
    // below and can still be kept at the end.
    for (const tagRECT& r : components)
        if (Width(r) > 7 || Height(r) > 7) {
            const int s = longer(r);
            if (s >= 0 && s <= longest) ++histogram[size_t(s)];
        }
    // The first bin with the highest count among bins of at least 2; bin 0 when none has 2.
    auto choose = [&histogram]() {
        int best = -1;
        for (size_t b = 0; b < histogram.size(); ++b)
            if (histogram[b] >= 2 && (best < 0 || histogram[b] > histogram[size_t(best)])) best = int(b);
        return best < 0 ? 0 : best;
    };
    std::vector<int> chosen{choose()};
    int64_t covered = histogram[size_t(chosen.back())];
    // Sizes are added until they cover more than nine tenths of the components, or five are
    // chosen. For 200 components the mark is 180: bins of 60, 50, 40 and 35 reach 185, so four
    // sizes are taken.
    const int64_t enough = int64_t(0.9 * double(components.size()));
    while (covered <= enough && chosen.size() < 5) {
        // Emptying the bin lets the next call find another size. When no bin holds two, choose
        // gives bin 0, which is empty because voters are longer than 7. That adds no coverage but
        // pulls the smallest size to 0, and so the lower limit to 5.
        histogram[size_t(chosen.back())] = 0;
        chosen.push_back(choose());
        covered += histogram[size_t(chosen.back())];
    }
    const int smin = *std::min_element(chosen.begin(), chosen.end());
    const int smax = *std::max_element(chosen.begin(), chosen.end());
    // The range reaches 20 beyond the chosen sizes on both ends: sizes from 30 to 42 keep lengths
    // 10 to 62. The floor of 5 applies up to a smallest size of 25, where subtracting 20 would
    // give 5 or less.
    const int lo = smin <= 25 ? 5 : smin - 20;
    const int hi = std::min(smax + 20, longest - 1);
    for (const tagRECT& r : components) {
        const int s = longer(r);
        if (s >= lo && s <= hi) out.push_back(r);
    }
    return 0;
}

// Sorts the line into a slope class, then takes the components whose centre lies between the
// line's ends and in a band on the chosen side. The band grows with each component's own size, so
// the test works at any text scale. The list out is emptied first and describes just this call.
int CCloudGeneral::GetNearRectCount(LIINE_INFO line, const std::vector<tagRECT>& components, int side,
                                    std::vector<tagRECT>& out) {
    out.clear();
    if (side != 0 && side != 1) return 0;
    const int64_t x1 = line.ptStart.x, y1 = line.ptStart.y, x2 = line.ptEnd.x, y2 = line.ptEnd.y;
    const int32_t dx = int32_t(x2 - x1), dy = int32_t(y2 - y1);
    const int64_t ylo = std::min(y1, y2), yhi = std::max(y1, y2), xlo = std::min(x1, x2), xhi = std::max(x1, x2);

    enum class Kind { Vertical, OpenVertical, Horizontal, Steep, Flat } kind;
    float k = 0.0f;
    if (x1 == x2) {
        kind = Kind::Vertical;
    } else if (y1 == y2) {
        kind = Kind::Horizontal;
    } else if (std::abs(int64_t(dx)) < std::abs(int64_t(dy))) {
        // The larger difference is the divisor, so k stays within -1 to 1 and a division by zero
        // cannot happen. For steep lines k is the x step per row, for flat ones the y step per
        // column.
        k = float(double(x1 - x2) / double(y1 - y2));
        kind = std::fabs(k) < 0.00001f ? Kind::OpenVertical : Kind::Steep;
    } else {
        k = float(double(y1 - y2) / double(x1 - x2));
        kind = std::fabs(k) < 0.00001f ? Kind::Horizontal : Kind::Flat;
    }
    for (const tagRECT& r : components) {
        const int64_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        const int64_t w = r.right - r.left, h = r.bottom - r.top;
        bool in = false;
        switch (kind) {
            // An exactly upright line includes the outer limit of the band: at x 100, a component
            // 20 wide counts on side 0 with its centre from 101 to 140. The nearly upright case
            // below stops at 139.
            case Kind::Vertical:
                in = ylo <= cy && cy <= yhi &&
                     (side == 0 ? (x1 < cx && cx <= x1 + 2 * w) : (x1 - 2 * w <= cx && cx < x1));
                break;
            case Kind::OpenVertical:
                in = ylo <= cy && cy <= yhi &&
                     (side == 0 ? (x1 < cx && cx < x1 + 2 * w) : (x1 - 2 * w < cx && cx < x1));
                break;
            case Kind::Horizontal: {
                // The band is one and a half component heights, with both ends excluded. At y 100,
                // a component 20 high counts on side 0 with its centre from 101 to 129.
                const double c = double(cy), y = double(y1), band = 1.5 * double(h);
                in = xlo <= cx && cx <= xhi && (side == 0 ? (y < c && c < y + band) : (y - band < c && c < y));
                break;
            }
            case Kind::Steep: {
                // Finds the line's x at the height of the component's centre. From (100, 0) to
                // (120, 200), k is 0.1 and height 100 gives 110, so a 20 by 30 component counts on
                // side 0 with its centre from 111 to 159.
                const int64_t lx = int64_t((float(x1) - k * float(y1)) + k * float(cy));
                in = ylo <= cy && cy <= yhi &&
                     (side == 0 ? (lx < cx && cx < lx + w + h) : (lx - (w + h) < cx && cx < lx));
                break;
            }
            case Kind::Flat: {
                // The same test with the axes exchanged: the line's y is taken at the component's
                // centre column and compared with the centre's height.
                const int64_t ly = int64_t((float(y1) - k * float(x1)) + k * float(cx));
                in = xlo <= cx && cx <= xhi &&
                     (side == 0 ? (ly < cy && cy < ly + w + h) : (ly - (w + h) < cy && cy < ly));
                break;
            }
        }
        if (in) out.push_back(r);
    }
    return int(out.size());
}

// Also stores the angle in the line's nAngle, so calling this changes the line passed in.
int CCloudGeneral::CalcLineAngle(LIINE_INFO& line) {
    const int32_t x1 = int32_t(line.ptStart.x), y1 = int32_t(line.ptStart.y);
    const int32_t x2 = int32_t(line.ptEnd.x), y2 = int32_t(line.ptEnd.y);
    int a = 0;
    if (x1 == x2) {
        a = 90;
    } else if (y1 == y2) {
        a = 0;
    } else {
        const float t = std::atan(-float(int64_t(y2) - y1) / float(int64_t(x2) - x1));
        // Truncation is toward zero before the shift into the positive range. From (0, 0) to (100,
        // 50) the angle is -26.56 degrees, which becomes -26 and then 154.
        a = int(180.0 * double(t) / 3.1415926);
        if (a < 0) a += 180;
        if (a >= 181) a -= 180;
    }
    line.nAngle = a;
    return a;
}

// Both lines are first given their whole-degree angles, which also updates nAngle in each. The
// measure is taken from line a, so swapping the arguments can change the result.
int CCloudGeneral::CalcParallelLinesDist(LIINE_INFO& a, LIINE_INFO& b, int tolerance) {
    const int angleA = CalcLineAngle(a), angleB = CalcLineAngle(b);
    int d = std::abs(angleB - angleA);
    // Directions repeat after 180 degrees, so 178 and 2 differ by 4, not by 176.
    d = std::min(d, 180 - d);
    if (d > tolerance) return INT_MAX;
    auto clampInt = [](int64_t v) { return int(std::min<int64_t>(v, INT_MAX)); };
    // For an exactly upright or level line a, just the start points are compared. Any tilt of b
    // within the tolerance is left out of the distance.
    if (a.ptStart.x == a.ptEnd.x) return clampInt(std::llabs(a.ptStart.x - b.ptStart.x));
    if (a.ptStart.y == a.ptEnd.y) return clampInt(std::llabs(a.ptStart.y - b.ptStart.y));
    const float m = float(double(int32_t(a.ptEnd.y - a.ptStart.y)) / double(int32_t(a.ptEnd.x - a.ptStart.x)));
    const tagPOINT far{0, int64_t(float(a.ptStart.y) + float(a.ptEnd.x) / m)};
    const tagPOINT cross = GetCrossPoint(a.ptStart, far, b.ptStart, b.ptEnd);
    return PointDistance(a.ptStart, cross);
}

// Each border starts from a seed line beside text and moves outward from it. The searches rely on
// list order: a lower index is taken as further left among the vertical lines and higher up among
// the horizontal ones. The list corners stays empty unless all four borders are found.
int CCloudGeneral::FindJapDriveFourCross(Lines& horizontal, Lines& vertical, CRawImage& binary,
                                         std::vector<FOUR_POINTS>& corners) {
    corners.clear();
    std::vector<tagRECT> components;
    if (GetValidCc(binary, components) == 1) return 1;
    // Shared by the searches below and overwritten by each count, so averages must be read right
    // after the loop that stops at a seed, while the list still holds that seed's components.
    std::vector<tagRECT> near;

    // Left border: the line just left of the first line with text on its right.
    if (vertical.empty()) return 2;
    int seed = -1;
    for (size_t i = 0; i < vertical.size() && seed < 0; ++i)
        if (GetNearRectCount(vertical[i], components, 0, near) >= 6) seed = int(i);
    if (seed < 0) return 2;
    const int avgW = AverageWidth(near);
    LIINE_INFO left = vertical[size_t(seed)];
    bool got = false;
    // Walks outward from the seed and stops at the first line at a plausible margin. With an
    // average width of 20 the distance must be 11 to 59, which passes over a second detection of
    // the same edge close by.
    for (int j = seed - 1; j >= 0 && !got; --j)
        if (Within(CalcParallelLinesDist(vertical[size_t(seed)], vertical[size_t(j)], 8), avgW / 2, 3 * avgW)) {
            left = vertical[size_t(j)];
            got = true;
        }
    if (!got) {
        left = vertical[size_t(seed)];
        // Without such a line the seed itself is moved left by two average widths, stopping at the
        // picture edge: x 50 with an average of 20 becomes 10. The slope is kept unless one end is
        // stopped.
        left.ptStart.x = std::max<int64_t>(left.ptStart.x - 2 * avgW, 0);
        left.ptEnd.x = std::max<int64_t>(left.ptEnd.x - 2 * avgW, 0);
    }

    // Top border: the line just above the first line with text below it.
    if (horizontal.empty()) return 3;
    seed = -1;
    for (size_t i = 0; i < horizontal.size() && seed < 0; ++i)
        if (GetNearRectCount(horizontal[i], components, 0, near) >= 11) seed = int(i);
    if (seed < 0) return 3;
    const int avgH = AverageHeight(near);
    int64_t maxRight = 0;
    // Remembers how far right the text under the top seed reaches. The right border is checked
    // against it later, when near has been overwritten.
    for (const tagRECT& r : near) maxRight = std::max(maxRight, r.right);
    LIINE_INFO top = horizontal[size_t(seed)];
    got = false;
    // Rows lie closer together than the side margin, so the limits are tighter: within 3 degrees,
    // and for an average height of 24 a distance of 13 to 47.
    for (int j = seed - 1; j >= 0 && !got; --j)
        if (Within(CalcParallelLinesDist(horizontal[size_t(seed)], horizontal[size_t(j)], 3), avgH / 2, 2 * avgH)) {
            top = horizontal[size_t(j)];
            got = true;
        }
    if (!got) {
        top = horizontal[size_t(seed)];
        // The fallback moves the seed up by one average height and stops at row 0.
        top.ptStart.y = std::max<int64_t>(top.ptStart.y - avgH, 0);
        top.ptEnd.y = std::max<int64_t>(top.ptEnd.y - avgH, 0);
    }

    // Bottom border: the line just below the last line with text above it.
    seed = -1;
    // Starts from the lowest line and counts on side 1, the side above, so the first hit is the
    // last line that closes off text.
    for (int i = int(horizontal.size()) - 1; i >= 0 && seed < 0; --i)
        if (GetNearRectCount(horizontal[size_t(i)], components, 1, near) >= 10) seed = i;
    if (seed < 0) return 4;
    const int avgH2 = AverageHeight(near);
    LIINE_INFO bottom = horizontal[size_t(seed)];
    got = false;
    for (size_t j = size_t(seed) + 1; j < horizontal.size() && !got; ++j)
        if (Within(CalcParallelLinesDist(horizontal[size_t(seed)], horizontal[j], 3), avgH2 / 2, 2 * avgH2)) {
            bottom = horizontal[j];
            got = true;
        }
    if (!got) {
        bottom = horizontal[size_t(seed)];
        const int64_t H = binary.m_nHeight;
        // The fallback moves down one average height, and an end that would leave the picture is
        // put on the last row.
        for (tagPOINT* p : {&bottom.ptStart, &bottom.ptEnd}) p->y = p->y + avgH2 < H ? p->y + avgH2 : H - 1;
    }

    // Right border: at the licence's proportions from the left border, clear of text, reaching
    // the top and bottom borders; the longest against its span between them wins.
    const int dTB = CalcParallelLinesDist(top, bottom, 30);
    const LIINE_INFO* right = nullptr;
    float best = 0.000001f;
    // A zero or unmeasurable top-bottom distance gives no proportion, and so no right border.
    if (dTB > 0 && dTB != INT_MAX) {
        for (int i = int(vertical.size()) - 1; i >= 0; --i) {
            LIINE_INFO& line = vertical[size_t(i)];
            // For a top-bottom distance of 400 the right border must lie 500 to 800 from the left
            // one. A line not parallel to the left border measures 2147483647 and drops out
            // through this same ratio test.
            const float ratio = float(double(CalcParallelLinesDist(left, line, 30)) / double(dTB));
            if (ratio < 1.25f || ratio > 2.0f) continue;
            // More than three components just left of the line mean that it runs along text inside
            // the card.
            if (GetNearRectCount(line, components, 1, near) > 3) continue;
            const tagPOINT P = GetCrossPoint(line.ptStart, line.ptEnd, top.ptStart, top.ptEnd);
            // The top right corner may fall short of the top line's right end, or of the text's
            // right end, by at most one average character height. A line further in would cut off
            // part of the card.
            if (P.x < std::max(top.ptStart.x, top.ptEnd.x) - avgH || P.x < maxRight - avgH) continue;
            const tagPOINT Q = GetCrossPoint(line.ptStart, line.ptEnd, bottom.ptStart, bottom.ptEnd);
            if (Q.x < std::max(bottom.ptStart.x, bottom.ptEnd.x) - avgH) continue;
            const int span = PointDistance(P, Q);
            if (span <= 0) continue;
            // A line of length 300 against a span of 400 between the borders scores 0.75. Lines
            // are tried from the highest index down and only a better score replaces the choice,
            // so on a tie the one tried first stays.
            const float score = float(double(PointDistance(line.ptStart, line.ptEnd)) / double(span));
            if (score > best) {
                best = score;
                right = &line;
            }
        }
    }
    // A missing right border shares answer 2 with the left one, so this code alone does not tell
    // which of the two failed.
    if (!right) return 2;

    FOUR_POINTS p;
    // The corner order is top left, top right, bottom left, bottom right. It runs row by row, not
    // around the outline.
    p.pt[0] = GetCrossPoint(left.ptStart, left.ptEnd, top.ptStart, top.ptEnd);
    p.pt[1] = GetCrossPoint(right->ptStart, right->ptEnd, top.ptStart, top.ptEnd);
    p.pt[2] = GetCrossPoint(left.ptStart, left.ptEnd, bottom.ptStart, bottom.ptEnd);
    p.pt[3] = GetCrossPoint(right->ptStart, right->ptEnd, bottom.ptStart, bottom.ptEnd);
    p.bWide = 1;
    corners.push_back(p);
    return 0;
}

// Three attempts run in order, and the first success ends the search. The licence's own selection
// sees the lines before FilterLines is applied, the two general ones after it.
bool CCloudGeneral::SelectLineProcessForJPDL(tagRECT text, std::vector<tagRECT> chars, Lines& vertical,
                                             Lines& horizontal, std::vector<FOUR_POINTS>& corners) {
    if (SelectLinesJPDL(vertical, horizontal, corners, chars, true, 70, 90)) return true;
    FilterLines(text, vertical, horizontal);
    if (SelectLines(text, vertical, horizontal, corners, chars)) return true;
    return SelectLinesEx(text, vertical, horizontal, corners);
}

// Fewer than two lines in either direction cannot enclose a card, so that case returns before
// corners is touched. Otherwise candidates are built from parallel pairs and the best one is
// chosen by score.
bool CCloudGeneral::SelectLinesJPDL(Lines& vertical, Lines& horizontal, std::vector<FOUR_POINTS>& corners,
                                    std::vector<tagRECT> chars, bool span, int coverage, int textShare) {
    if (vertical.size() < 2 || horizontal.size() < 2) return false;
    corners.clear();
    std::vector<FOUR_LIINES> candidates;
    SelectByParallelLinesEx(vertical, horizontal, candidates);
    return SelectBestLinesJPDL(candidates, corners, std::move(chars), span, coverage, textShare);
}

// Drops invalid candidates, scores the rest and returns the corners of the best one. On success
// the caller's candidate list holds just the survivors, highest score first.
bool CCloudGeneral::SelectBestLinesJPDL(std::vector<FOUR_LIINES>& candidates, std::vector<FOUR_POINTS>& corners,
                                        std::vector<tagRECT> chars, bool span, int coverage, int textShare) {
    if (candidates.empty()) return false;
    std::vector<tagPOINT> centres;
    CConfirmRURuzuCorners().RECT2XYPoint(std::move(chars), centres);
    std::vector<FOUR_LIINES> kept;
    for (FOUR_LIINES& c : candidates) {
        // The check must come before the scoring because it fills in the measures used there.
        // Perimeters below 1 are dropped since the score divides by them.
        ValidFlag(c) = Check4LinesValidNew(c, centres, span, coverage, textShare) ? 1 : 0;
        if (!ValidFlag(c) || c.nPerimeter < 1) continue;
        double score = 0.0;
        // A known proportion adds up to 5 points for a good fit. With fRatioDiff 0.06, nLineSum
        // 1500, nPerimeter 2000 and a text share of 80, the score is 4 + 30 + 44 = 78. Without the
        // proportion it is 37.5 + 40 = 77.5.
        if (m_bDstRatioValid)
            score = 5.0 * (1.0 - double(RatioDev(c)) / 0.3) + double(40 * LineLength(c)) / c.nPerimeter +
                    double((55 * TextInside(c)) / 100);
        else
            score = double(50 * LineLength(c)) / c.nPerimeter + double(TextInside(c) / 2);
        c.fScore = float(score);
        kept.push_back(c);
    }
    candidates.swap(kept);
    // With no survivor the candidate list is left empty and corners keeps what it held on entry.
    if (candidates.empty()) return false;
    corners.clear();
    // Higher scores come first. The order among equal scores is not defined by this sort, so
    // either of two tied candidates may be used.
    std::sort(candidates.begin(), candidates.end(),
              [](const FOUR_LIINES& a, const FOUR_LIINES& b) { return a.fScore > b.fScore; });
    corners.push_back(candidates.front().points);
    return true;
}
