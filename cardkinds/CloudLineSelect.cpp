// The line normal form, the filters between the line roads and the two four-line roads of
// CCloudGeneral.
//
// Four-line candidates are built from pairs of parallel lines (left/right from the vertical
// list sorted by x1 + x2, top/bottom from the horizontal list sorted by y1 + y2), checked by
// CloudLineChecks.cpp and scored; the best candidate's corners (TL, TR, BL, BR) are handed out.
//   SelectLinesNew  pairs at least a fifth of the image apart (at most 50 lines a list), checked
//                   with the text centres; score 50 x coverage + text share / 2 (the ratio takes
//                   5 of the 50 when known)
//   SelectLines     pairs around the text rectangle, the slant check; score 100 x coverage (the
//                   ratio takes 10 when known) plus the text share over the area share
// A midpoint across a line is the integer half of its two end coordinates (32-bit).
#include <algorithm>
#include <cstdint>

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/CloudPorts.h"
#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerMath.h"

namespace {

using Pairs = std::vector<std::pair<size_t, size_t>>;

int32_t MidX(const LIINE_INFO& l) { return static_cast<int32_t>((l.ptStart.x + l.ptEnd.x) / 2); }
int32_t MidY(const LIINE_INFO& l) { return static_cast<int32_t>((l.ptStart.y + l.ptEnd.y) / 2); }

// Pairs (i, j), i < j with i the outer loop, of the lines for which pairs(i, j) holds.
template <typename Rule>
Pairs PairsOf(const std::vector<LIINE_INFO>& lines, Rule rule) {
    Pairs pairs;
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j)
            if (rule(lines[i], lines[j])) pairs.emplace_back(i, j);
    return pairs;
}

void Combine(const std::vector<LIINE_INFO>& vertical, const std::vector<LIINE_INFO>& horizontal, const Pairs& vp,
             const Pairs& hp, std::vector<FOUR_LIINES>& candidates) {
    for (const auto& v : vp)
        for (const auto& h : hp) {
            FOUR_LIINES set{};
            set.lines[0] = vertical[v.first];
            set.lines[1] = vertical[v.second];
            set.lines[2] = horizontal[h.first];
            set.lines[3] = horizontal[h.second];
            candidates.push_back(set);
        }
}

void SortLists(std::vector<LIINE_INFO>& vertical, std::vector<LIINE_INFO>& horizontal) {
    std::stable_sort(vertical.begin(), vertical.end(), CCloudGeneral::sort_x);
    std::stable_sort(horizontal.begin(), horizontal.end(), CCloudGeneral::sort_y);
}

// The base score: line coverage (scale x nLineSum / nPerimeter) with, when the wanted ratio is
// known, ratioWeight of it given to the ratio fit instead.
double BaseScore(const FOUR_LIINES& set, bool useRatio, int scale, int ratioWeight) {
    if (!useRatio) return static_cast<double>(corners::Mul32(scale, set.nLineSum)) / set.nPerimeter;
    return ratioWeight * (1.0 - set.fRatioDiff / 0.3) +
           static_cast<double>(corners::Mul32(scale - ratioWeight, set.nLineSum)) / set.nPerimeter;
}

// Keeps the valid candidates with a perimeter, scored by score(set).
template <typename Score>
void KeepScored(std::vector<FOUR_LIINES>& candidates, Score score) {
    std::vector<FOUR_LIINES> kept;
    for (FOUR_LIINES& set : candidates) {
        if (!CCloudGeneral::ValidFlag(set) || set.nPerimeter < 1) continue;
        set.fScore = static_cast<float>(score(set));
        kept.push_back(set);
    }
    candidates.swap(kept);
}

// The best candidate's corners as the only entry; false without candidates.
bool HandOutBest(std::vector<FOUR_LIINES>& candidates, std::vector<FOUR_POINTS>& corners) {
    if (candidates.empty()) return false;
    corners.clear();
    std::stable_sort(candidates.begin(), candidates.end(), CCloudGeneral::sort_score);
    corners.push_back(candidates.front().points);
    return true;
}

// The slant check of every candidate, then the valid ones with their base score (coverage out
// of 100, of which 10 go to the ratio fit when the wanted ratio is known).
void SlantScored(CCloudGeneral& engine, std::vector<FOUR_LIINES>& candidates) {
    for (FOUR_LIINES& set : candidates) CCloudGeneral::ValidFlag(set) = engine.SlantCheck4LinesValid(set) ? 1 : 0;
    const bool useRatio = engine.m_bDstRatioValid;
    KeepScored(candidates, [&](FOUR_LIINES& set) { return BaseScore(set, useRatio, 100, 10); });
}

std::vector<tagPOINT> Centres(const std::vector<tagRECT>& boxes) {
    std::vector<tagPOINT> centres;
    CConfirmRURuzuCorners().RECT2XYPoint(boxes, centres);
    return centres;
}

}  // namespace

// ---- normal form and filters --------------------------------------------------------------

void CCloudGeneral::ResetLinePoint(Lines& vertical, Lines& horizontal) {
    CConfirmRURuzuCorners().ResetLinePoint(vertical, horizontal);
}

void CCloudGeneral::FilterLines(tagRECT text, Lines& vertical, Lines& horizontal) {
    if (vertical.empty() && horizontal.empty()) return;
    const int32_t l = static_cast<int32_t>(text.left), t = static_cast<int32_t>(text.top);
    const int64_t left = l > 10 ? l - 10 : 0, top = t > 10 ? t - 10 : 0;
    const int64_t right = std::min<int64_t>(static_cast<int32_t>(text.right) + int64_t(10), m_nWorkWidth - 1);
    const int64_t bottom = std::min<int64_t>(static_cast<int32_t>(text.bottom) + int64_t(10), m_nWorkHeight - 1);
    auto strictlyInside = [&](const tagPOINT& p) { return left < p.x && p.x < right && top < p.y && p.y < bottom; };
    for (Lines* list : {&vertical, &horizontal}) {
        Lines all;
        all.swap(*list);
        for (const LIINE_INFO& line : all)
            if (line.nAngle <= 9 && !strictlyInside(line.ptStart) && !strictlyInside(line.ptEnd))
                list->push_back(line);
    }
}

void CCloudGeneral::AddLines(Lines& vertical, Lines& horizontal) {
    const int64_t W = m_nWorkWidth, H = m_nWorkHeight;
    auto border = [](int64_t x1, int64_t y1, int64_t x2, int64_t y2, int angle, int length) {
        LIINE_INFO line;
        line.ptStart = tagPOINT{x1, y1};
        line.ptEnd = tagPOINT{x2, y2};
        line.nAngle = angle;
        line.nLength = length;
        return line;
    };
    if (vertical.size() < 2) {
        vertical.push_back(border(0, 0, 0, H - 1, 90, m_nWorkHeight));
        vertical.push_back(border(W - 1, 0, W - 1, H - 1, 90, m_nWorkHeight));
    }
    if (horizontal.size() < 2) {
        horizontal.push_back(border(0, 0, W - 1, 0, 0, m_nWorkWidth));
        horizontal.push_back(border(0, H - 1, W - 1, H - 1, 0, m_nWorkWidth));
    }
}

bool CCloudGeneral::CalcAllLineRect(Lines& vertical, Lines& horizontal, tagRECT& rect) {
    rect = tagRECT{0, 0, 0, 0};
    if (vertical.empty() && horizontal.empty()) return false;
    rect = tagRECT{m_nWorkWidth - 1, m_nWorkHeight - 1, 0, 0};
    for (const Lines* list : {&vertical, &horizontal})
        for (const LIINE_INFO& line : *list)
            for (const tagPOINT& p : {line.ptStart, line.ptEnd}) {
                rect.left = std::min(rect.left, p.x);
                rect.top = std::min(rect.top, p.y);
                rect.right = std::max(rect.right, p.x);
                rect.bottom = std::max(rect.bottom, p.y);
            }
    return rect.left >= 0 && rect.top >= 0 && rect.right <= m_nWorkWidth && rect.bottom <= m_nWorkHeight;
}

void CCloudGeneral::FilterLinesByLength(Lines& vertical, Lines& horizontal) {
    const int minimum = std::min(m_nWorkWidth, m_nWorkHeight) / 16;
    for (Lines* list : {&vertical, &horizontal})
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [minimum](const LIINE_INFO& l) { return l.nLength < minimum; }),
                    list->end());
}

void CCloudGeneral::GetOutOfRect(tagRECT& rect, std::vector<tagRECT> rects) {
    if (rects.empty()) return;
    rect = rects.front();
    for (const tagRECT& r : rects) rect = UnionRect(rect, r);
}

void CCloudGeneral::GetProximateRectForDV(tagRECT& text, std::vector<tagRECT>& kept, std::vector<tagRECT>& boxes,
                                          std::vector<tagRECT>& more) {
    kept = boxes;
    if (boxes.empty()) return;
    GetOutOfRect(text, boxes);
    int64_t w = 0, h = 0, cx = 0, cy = 0;
    for (const tagRECT& r : boxes) {
        w += r.right - r.left;
        h += r.bottom - r.top;
        cx += (r.left + r.right) / 2;
        cy += (r.top + r.bottom) / 2;
    }
    const int64_t n = int64_t(boxes.size());
    w /= n, h /= n, cx /= n, cy /= n;
    const tagPOINT probe{cx + 10 * w, cy + 8 * h};
    std::vector<tagRECT> holding;
    for (const tagRECT& r : more)
        if (r.left <= probe.x && probe.x <= r.right && r.top <= probe.y && probe.y <= r.bottom) holding.push_back(r);
    more.swap(holding);
    for (const tagRECT& r : more) text = UnionRect(text, r);
    const int64_t tw = text.right - text.left, th = text.bottom - text.top;
    if (double(tw) > 2.5 * double(th) || double(th) > 2.5 * double(tw))
        for (const tagRECT& r : kept) text = UnionRect(text, r);
}

bool CCloudGeneral::AutoLayout(CRawImage image, libIPLayout::CAutoLayout& layout, std::vector<tagRECT>& boxes,
                               tagRECT& text, tagRECT& longest, tagRECT& quartiles) {
    if (image.IsEmpty() || image.m_nWidth < 3 || image.m_nHeight < 3) return false;
    layout.SetLayoutAtttib(true, true);
    layout.Analyze(image, tagRECT{1, 1, image.m_nWidth - 1, image.m_nHeight - 1}, 300);
    size_t most = 0;
    bool anyText = false;
    for (const libIPLayout::TextLineInfo& line : layout.m_vecLines) {
        for (const tagRECT& r : line.vecCharRect) {
            const int64_t w = r.right - r.left, h = r.bottom - r.top;
            if (h <= 9 || w <= 0 || w * h < 100 || w * h > 10000) continue;
            if (h / w < 4 && w / h <= 3) boxes.push_back(r);
        }
        if (line.vecCharRect.size() > most) {
            most = line.vecCharRect.size();
            longest = line.rcLine;
        }
        if (line.vecCharRect.size() > 3) {
            text = anyText ? UnionRect(text, line.rcLine) : line.rcLine;
            anyText = true;
        }
    }
    if (boxes.size() > 10) {
        std::vector<tagRECT> byLeft = boxes, byTop = boxes;
        std::stable_sort(byLeft.begin(), byLeft.end(), sort_rcx);
        std::stable_sort(byTop.begin(), byTop.end(), sort_rcy);
        const size_t q1 = boxes.size() / 4, q3 = boxes.size() * 3 / 4;
        quartiles = tagRECT{byLeft[q1].left, byTop[q1].top, byLeft[q3].right, byTop[q3].bottom};
    }
    return true;
}

// ---- pairing ------------------------------------------------------------------------------

void CCloudGeneral::SelectByParallelLinesEx(Lines& vertical, Lines& horizontal, std::vector<FOUR_LIINES>& candidates) {
    if (vertical.size() < 2 || vertical.size() > 50 || horizontal.size() < 2 || horizontal.size() > 50) return;
    SortLists(vertical, horizontal);
    const double gapX = 0.2 * m_nWorkWidth, gapY = 0.2 * m_nWorkHeight;
    const Pairs vp = PairsOf(vertical, [&](const LIINE_INFO& a, const LIINE_INFO& b) {
        return double(int64_t(MidX(b)) - MidX(a)) >= gapX;
    });
    const Pairs hp = PairsOf(horizontal, [&](const LIINE_INFO& a, const LIINE_INFO& b) {
        return double(int64_t(MidY(b)) - MidY(a)) >= gapY;
    });
    Combine(vertical, horizontal, vp, hp, candidates);
}

void CCloudGeneral::SelectByParallelLines(tagRECT text, Lines& vertical, Lines& horizontal,
                                          std::vector<FOUR_LIINES>& candidates) {
    if (vertical.size() < 2 || horizontal.size() < 2) return;
    SortLists(vertical, horizontal);
    const double minGap = 0.7 * double(text.bottom - text.top);
    const Pairs vp = PairsOf(vertical, [&](const LIINE_INFO& a, const LIINE_INFO& b) {
        return MidX(a) <= text.left && MidX(b) >= text.right;
    });
    const Pairs hp = PairsOf(horizontal, [&](const LIINE_INFO& a, const LIINE_INFO& b) {
        return MidY(a) <= text.top && MidY(b) >= text.bottom && double(int64_t(MidY(b)) - MidY(a)) >= minGap;
    });
    Combine(vertical, horizontal, vp, hp, candidates);
}

namespace {

LIINE_INFO Transposed(LIINE_INFO l) {
    std::swap(l.ptStart.x, l.ptStart.y);
    std::swap(l.ptEnd.x, l.ptEnd.y);
    return l;
}

// Candidates from the pairs of "vertical" lines around the text: each "horizontal" line above or
// below the text whose ends lie within 99 pixels of the two pair lines is one side, and the
// opposite side is placed the pair's separation / ratio away.
void OneParVertical(const tagRECT& text, const std::vector<LIINE_INFO>& vertical,
                    const std::vector<LIINE_INFO>& horizontal, double ratio, std::vector<FOUR_LIINES>& out) {
    auto near = [](int64_t a, int64_t b) { return std::llabs(a - b) <= 99; };
    for (const auto& p : PairsOf(vertical, [&](const LIINE_INFO& a, const LIINE_INFO& b) {
             return MidX(a) <= text.left && MidX(b) >= text.right;
         })) {
        const LIINE_INFO &L = vertical[p.first], &R = vertical[p.second];
        const int64_t across = corners::TruncToInt((MidX(R) - MidX(L)) / ratio);
        for (const LIINE_INFO& side : horizontal) {
            const bool above = MidY(side) <= text.top, below = MidY(side) >= text.bottom;
            if (!(above || below) || !near(side.ptStart.x, MidX(L)) || !near(side.ptEnd.x, MidX(R))) continue;
            const int64_t y = MidY(side) + (above ? across : -across);
            LIINE_INFO opposite;
            opposite.ptStart = tagPOINT{MidX(L), y};
            opposite.ptEnd = tagPOINT{MidX(R), y};
            opposite.nLength = SegmentLength(opposite.ptStart, opposite.ptEnd);
            FOUR_LIINES set{};
            set.lines[0] = L;
            set.lines[1] = R;
            set.lines[above ? 2 : 3] = side;
            set.lines[above ? 3 : 2] = opposite;
            out.push_back(set);
        }
    }
}

}  // namespace

void CCloudGeneral::SelectByOnePar(tagRECT text, Lines& vertical, Lines& horizontal,
                                   std::vector<FOUR_LIINES>& candidates) {
    const double ratio = m_bDstRatioValid ? double(m_fDstRatio) : 1.585;
    Lines v = vertical, h = horizontal;
    SortLists(v, h);
    OneParVertical(text, v, h, ratio, candidates);
    // A horizontal pair is the vertical case with x and y exchanged (the separation then times
    // the ratio); its candidates are exchanged back, top and bottom becoming left and right.
    Lines tv, th;
    for (const LIINE_INFO& l : h) tv.push_back(Transposed(l));
    for (const LIINE_INFO& l : v) th.push_back(Transposed(l));
    std::vector<FOUR_LIINES> turned;
    OneParVertical(tagRECT{text.top, text.left, text.bottom, text.right}, tv, th, 1.0 / ratio, turned);
    for (const FOUR_LIINES& t : turned) {
        FOUR_LIINES set{};
        const int from[4] = {2, 3, 0, 1};
        for (int i = 0; i < 4; ++i) set.lines[i] = Transposed(t.lines[from[i]]);
        candidates.push_back(set);
    }
}

// ---- selection ----------------------------------------------------------------------------

bool CCloudGeneral::SelectLinesNew(Lines& vertical, Lines& horizontal, std::vector<FOUR_POINTS>& corners,
                                   std::vector<tagRECT> boxes, bool span, int minCover, int minInside) {
    if (vertical.size() < 2 || horizontal.size() < 2) return false;
    corners.clear();
    std::vector<FOUR_LIINES> candidates;
    SelectByParallelLinesEx(vertical, horizontal, candidates);
    return SelectBestLinesNew(candidates, corners, std::move(boxes), span, minCover, minInside);
}

bool CCloudGeneral::SelectBestLinesNew(std::vector<FOUR_LIINES>& candidates, std::vector<FOUR_POINTS>& corners,
                                       std::vector<tagRECT> boxes, bool span, int minCover, int minInside) {
    if (candidates.empty()) return false;
    std::vector<tagPOINT> centres = Centres(boxes);
    for (FOUR_LIINES& set : candidates)
        ValidFlag(set) = Check4LinesValidNew(set, centres, span, minCover, minInside) ? 1 : 0;
    const bool useRatio = m_bDstRatioValid;
    KeepScored(candidates, [&](FOUR_LIINES& set) {
        return BaseScore(set, useRatio, 50, 5) + TextInside(set) / 2;
    });
    return HandOutBest(candidates, corners);
}

bool CCloudGeneral::SelectLines(tagRECT text, Lines& vertical, Lines& horizontal, std::vector<FOUR_POINTS>& corners,
                                std::vector<tagRECT> boxes) {
    if (vertical.empty() && horizontal.empty()) return false;
    corners.clear();
    std::vector<FOUR_LIINES> candidates;
    SelectByParallelLines(text, vertical, horizontal, candidates);
    return SelectBestLines(candidates, corners, std::move(boxes));
}

bool CCloudGeneral::SelectBestLines(std::vector<FOUR_LIINES>& candidates, std::vector<FOUR_POINTS>& corners,
                                    std::vector<tagRECT> boxes) {
    if (candidates.empty()) return false;
    SlantScored(*this, candidates);
    std::vector<tagPOINT> centres = Centres(boxes);
    // The text term: share of text centres inside over share of the image covered.  Without boxes
    // or without area there is no share to weigh and the term is left out.
    CConfirmRURuzuCorners counter;
    for (FOUR_LIINES& set : candidates) {
        if (centres.empty()) continue;
        const double share = counter.GetNumOfInRect(set, centres) * 100.0 / double(boxes.size());
        const double cover = double(set.rcBound.right - set.rcBound.left) * double(set.rcBound.bottom - set.rcBound.top);
        const float area = static_cast<float>(cover / m_nWorkHeight / m_nWorkWidth);
        if (!(area > 0.0f)) continue;
        set.fScore += static_cast<float>(share / double(area));
    }
    return HandOutBest(candidates, corners);
}

bool CCloudGeneral::SlantSelectLines(Lines& vertical, Lines& horizontal, std::vector<FOUR_POINTS>& corners) {
    if (vertical.size() < 2 || horizontal.size() < 2) return false;
    std::vector<FOUR_LIINES> candidates;
    SelectByParallelLinesEx(vertical, horizontal, candidates);
    return SlantSelectBestLines(candidates, corners);
}

bool CCloudGeneral::SlantSelectBestLines(std::vector<FOUR_LIINES>& candidates, std::vector<FOUR_POINTS>& corners) {
    if (candidates.empty()) return false;
    SlantScored(*this, candidates);
    return HandOutBest(candidates, corners);
}

void CCloudGeneral::SelectLineProcessForDV(tagRECT text, std::vector<tagRECT>& boxes, Lines& vertical,
                                           Lines& horizontal, std::vector<FOUR_POINTS>& corners) {
    SelectLineProcess(text, boxes, vertical, horizontal, corners);
}
