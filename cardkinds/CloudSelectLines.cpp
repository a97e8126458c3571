// The choice of one side line per side of a card rectangle, and the cut.
//
// The key text line (the identity number, or a licence's title) anchors the side nearest to it:
// the bottom of identity and temporary identity cards, the top of licences.  That side is chosen
// first and most strictly, then left, right and the fourth side.  Four lines give four corners
// and a perspective correction of the full-size source to the requested size; fewer give an
// upright crop whose missing sides are the rectangle's.  An upright crop that comes out empty
// (an inverted rectangle) is not handed on: the selection answers false.
//
// Candidate angles are rewritten into deviations from their side's direction; lengths (nLength)
// and scores (nExtra1, -100000 for a rejected candidate) are filled in; the left, right and
// fourth-side lists are re-ordered and thinned.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "cardkinds/CloudGeneral.h"

namespace {

using Lines = CCloudGeneral::Lines;

enum class Family { IdCard, Temporary, Licence };

constexpr int kRejected = -100000;

int64_t MidX(const LIINE_INFO& l) { return (l.ptStart.x + l.ptEnd.x) / 2; }
int64_t MidY(const LIINE_INFO& l) { return (l.ptStart.y + l.ptEnd.y) / 2; }

void Measure(Lines& lines) {
    for (LIINE_INFO& l : lines) {
        l.nLength = SegmentLength(l.ptStart, l.ptEnd);
        l.nExtra1 = kRejected;
    }
}

// The best accepted candidate (the first of equal scores); score answers false to reject.
template <typename Score>
bool Choose(Lines& lines, Score score, LIINE_INFO& chosen) {
    bool found = false;
    int best = 0;
    for (LIINE_INFO& l : lines) {
        int64_t s = 0;
        if (!score(l, s)) continue;
        l.nExtra1 = int(s);
        if (!found || l.nExtra1 > best) {
            best = l.nExtra1;
            chosen = l;
            found = true;
        }
    }
    return found;
}

// The candidates sorted by their mid x (or y), walked from the largest or the smallest end,
// leaving out those `skip` names and stopping after the first kept one longer than `stop`
// (no stop when `stop` is negative).
template <typename Skip>
void Thin(Lines& lines, bool byX, bool fromLargest, double stop, Skip skip) {
    auto key = [byX](const LIINE_INFO& l) { return byX ? MidX(l) : MidY(l); };
    std::stable_sort(lines.begin(), lines.end(), [&](const LIINE_INFO& a, const LIINE_INFO& b) { return key(a) < key(b); });
    if (fromLargest) std::reverse(lines.begin(), lines.end());
    Lines kept;
    for (const LIINE_INFO& l : lines) {
        if (skip(l)) continue;
        kept.push_back(l);
        if (stop >= 0.0 && double(l.nLength) > stop) break;
    }
    lines.swap(kept);
}

void Thin(Lines& lines, bool byX, bool fromLargest, double stop) {
    Thin(lines, byX, fromLargest, stop, [](const LIINE_INFO&) { return false; });
}

int64_t ToSource(int64_t v, float scale) { return int64_t(float(v) / scale); }

bool SelectSides(CCloudGeneral& e, Family family, tagRECT rc, Lines& left, Lines& right, Lines& top,
                 Lines& bottom, CCloudGeneral::Images& out, bool keyed) {
    e.reCheck4LAngle(left, false);
    e.reCheck4LAngle(right, false);
    e.reCheck4LAngle(top, true);
    e.reCheck4LAngle(bottom, true);
    for (Lines* lines : {&left, &right, &top, &bottom}) Measure(*lines);

    const bool licence = family == Family::Licence, temporary = family == Family::Temporary;
    const int rcW = int(rc.right - rc.left), rcH = int(rc.bottom - rc.top);
    const int64_t W = e.m_nWorkWidth, H = e.m_nWorkHeight;
    tagRECT keyRect;
    LIINE_INFO keyLine;
    const bool haveKey = keyed && e.GetIDRectAndLine(keyRect, keyLine);
    const int64_t xLimit = haveKey ? std::min(W - 1, keyLine.ptEnd.x) : 0;
    // A candidate that crosses the key line between its ends cuts through the key text.
    auto clearOfKey = [&](const LIINE_INFO& c) { return e.CheckBotLineValid(keyLine, c); };

    LIINE_INFO lineL, lineR, lineT, lineB;
    bool foundL = false, foundR = false, foundT = false, foundB = false;

    if (!licence) {
        foundB = Choose(bottom, [&](const LIINE_INFO& c, int64_t& s) {
            const int64_t y1 = c.ptStart.y, y2 = c.ptEnd.y;
            if (haveKey) {
                if (std::abs(keyLine.nAngle - c.nAngle) > 3) return false;
                if (y1 < keyRect.bottom && y2 < keyRect.bottom) return false;
                const float lim = float(keyRect.bottom) + 3.0f * e.m_fCharHeight;
                if (float(y1) > lim && float(y2) > lim) return false;
                if (!clearOfKey(c)) return false;
            } else if (std::abs(c.nAngle) > 4) {
                return false;
            }
            if (c.nLength < rcW / (temporary ? 5 : 4)) return false;
            if (!keyed && e.m_nBackBottom > MidY(c)) return false;
            const int64_t d = std::llabs(MidY(c) - rc.bottom);
            s = temporary ? c.nLength - 4 * d : 2 * int64_t(c.nLength) - 3 * d;
            return true;
        }, lineB);
        if (temporary && foundB) {
            // A bottom line a little above the rectangle's bottom is moved down onto it.
            const int64_t d = std::llabs(((lineB.ptStart.y + lineB.ptEnd.y) >> 1) - rc.bottom);
            if (d <= rcH / 13 && lineB.ptStart.y <= rc.bottom && lineB.ptEnd.y <= rc.bottom) {
                lineB.ptStart.y += d;
                lineB.ptEnd.y += d;
            }
        }
    } else {
        foundT = Choose(top, [&](const LIINE_INFO& c, int64_t& s) {
            const int64_t y1 = c.ptStart.y, y2 = c.ptEnd.y;
            if (haveKey) {
                if (std::abs(keyLine.nAngle - c.nAngle) > 3) return false;
                if (y1 > keyRect.top && y2 > keyRect.top) return false;
                const float lim = float(keyRect.top) - 2.0f * e.m_fCharHeight;
                if (float(y1) < lim && float(y2) < lim) return false;
                if (!clearOfKey(c)) return false;
            } else if (std::abs(c.nAngle) > 14) {
                return false;
            }
            if (c.nLength < rcW / 4 || c.nLength > rcW) return false;
            s = 2 * int64_t(c.nLength) - 3 * std::llabs(MidY(c) - rc.top);
            return true;
        }, lineT);
    }

    if (licence)
        Thin(left, true, true, -1.0);
    else
        Thin(left, true, true, 0.6 * rcH);
    foundL = Choose(left, [&](const LIINE_INFO& c, int64_t& s) {
        if (std::abs(c.nAngle) > 15) return false;
        if (!licence && haveKey && !clearOfKey(c)) return false;
        if (c.nLength < rcH / 4 || (licence && c.nLength > rcH)) return false;
        s = c.nLength - 2 * std::llabs(MidX(c) - rc.left);
        return true;
    }, lineL);

    if (licence)
        Thin(right, true, false, -1.0);
    else
        Thin(right, true, false, 0.8 * rcH);
    foundR = Choose(right, [&](const LIINE_INFO& c, int64_t& s) {
        if (std::abs(c.nAngle) > 15) return false;
        if (haveKey && ((!licence && !clearOfKey(c)) || MidX(c) < xLimit)) return false;
        if (c.nLength < rcH / 4) return false;
        s = c.nLength - 2 * std::llabs(MidX(c) - rc.right);
        return true;
    }, lineR);

    const LIINE_INFO& anchored = licence ? lineT : lineB;
    const bool straight = foundL && foundR && (licence ? foundT : foundB) && std::abs(lineL.nAngle) < 5 &&
                          std::abs(lineR.nAngle) < 5 && std::abs(anchored.nAngle) < 4;

    if (!licence) {
        Thin(top, false, true, 0.6 * rcW, [&](const LIINE_INFO& c) { return straight && std::abs(c.nAngle) > 8; });
        foundT = Choose(top, [&](const LIINE_INFO& c, int64_t& s) {
            if (std::abs(c.nAngle) > 8 || c.nLength < rcW / 6) return false;
            const int64_t d = std::llabs(c.ptStart.y - rc.top);
            s = straight ? 1000 - d : c.nLength - 6 * d;
            return true;
        }, lineT);
    } else {
        Thin(bottom, false, false, -1.0, [&](const LIINE_INFO& c) { return straight && std::abs(c.nAngle) > 4; });
        foundB = Choose(bottom, [&](const LIINE_INFO& c, int64_t& s) {
            if (std::abs(c.nAngle) > 15 || c.nLength < rcW / 4) return false;
            const int64_t d = std::max(std::llabs(c.ptStart.y - rc.bottom), std::llabs(c.ptEnd.y - rc.bottom));
            s = straight ? 1000 - d : c.nLength - 6 * d;
            return true;
        }, lineB);
    }

    const float scale = e.m_fScale;
    if (foundL && foundR && foundT && foundB) {
        tagPOINT tl = e.GetCrossPoint(lineL.ptStart, lineL.ptEnd, lineT.ptStart, lineT.ptEnd);
        tagPOINT tr = e.GetCrossPoint(lineR.ptStart, lineR.ptEnd, lineT.ptStart, lineT.ptEnd);
        tagPOINT bl = e.GetCrossPoint(lineL.ptStart, lineL.ptEnd, lineB.ptStart, lineB.ptEnd);
        tagPOINT br = e.GetCrossPoint(lineR.ptStart, lineR.ptEnd, lineB.ptStart, lineB.ptEnd);
        tl.x = std::max<int64_t>(tl.x, 0);
        tl.y = std::max<int64_t>(tl.y, 0);
        tr.y = std::max<int64_t>(tr.y, 0);
        bl.x = std::max<int64_t>(bl.x, 0);
        tr.x = std::min(tr.x, W - 1);
        br.x = std::min(br.x, W - 1);
        bl.y = std::min(bl.y, H - 1);
        br.y = std::min(br.y, H - 1);
        for (tagPOINT* p : {&tl, &tr, &bl, &br}) {
            p->x = ToSource(p->x, scale);
            p->y = ToSource(p->y, scale);
        }
        CRawImage card;
        e.m_imgSrc.PerspectiveTransform(&card, int(tl.x), int(tl.y), int(tr.x), int(tr.y), int(bl.x), int(bl.y),
                                        int(br.x), int(br.y), e.m_nDstWidth, e.m_nDstHeight);
        if (card.IsEmpty()) return false;
        out.push_back(card);
        return true;
    }

    tagRECT box;
    box.left = foundL ? std::min(lineL.ptStart.x, lineL.ptEnd.x) : rc.left;
    box.right = std::max(foundR ? std::max(lineR.ptStart.x, lineR.ptEnd.x) : rc.right, xLimit);
    box.top = foundT ? std::min(lineT.ptStart.y, lineT.ptEnd.y) : rc.top;
    box.bottom = foundB ? std::max(lineB.ptStart.y, lineB.ptEnd.y) : rc.bottom;
    box = tagRECT{ToSource(box.left, scale), ToSource(box.top, scale), ToSource(box.right, scale),
                  ToSource(box.bottom, scale)};
    CRawImage crop;
    if (!e.m_imgSrc.Crop(&crop, box) || crop.IsEmpty()) return false;
    out.push_back(crop);
    return true;
}

}  // namespace

bool CCloudGeneral::GetIDRectAndLine(tagRECT& keyRect, LIINE_INFO& keyLine) {
    const size_t n = m_vecIDRects.size();
    if (n < 1) return false;
    std::stable_sort(m_vecIDRects.begin(), m_vecIDRects.end(), sort_rcx);
    tagRECT box = m_vecIDRects.front();
    for (const tagRECT& r : m_vecIDRects) box = UnionRect(box, r);
    keyRect = box;
    // The line runs from the bottom left of the first character to the bottom right of the last;
    // a key of one rectangle runs along that rectangle's bottom.
    const tagRECT& first = m_vecIDRects[std::min<size_t>(1, n - 1)];
    const tagRECT& last = m_vecIDRects[n - 1];
    keyLine = LIINE_INFO{};
    keyLine.ptStart = tagPOINT{first.left, first.bottom};
    keyLine.ptEnd = tagPOINT{std::min<int64_t>(last.right, m_nWorkWidth - 1), last.bottom};
    const int dx = int(keyLine.ptEnd.x - keyLine.ptStart.x), dy = int(keyLine.ptEnd.y - keyLine.ptStart.y);
    int angle = 0;
    if (dx == 0) {
        angle = dy > 0 ? 270 : 90;
    } else if (dy == 0) {
        angle = dx > 0 ? 0 : 180;
    } else {
        const float slope = std::atan(std::fabs(float(dy) / float(dx)));
        const int a = int(double(slope) / 3.1415926 * 180);
        angle = dx > 0 && dy > 0 ? -a : a;
    }
    keyLine.nAngle = angle;
    return true;
}

bool CCloudGeneral::SelectLineRURuzu(tagRECT rc, Lines& left, Lines& right, Lines& top, Lines& bottom, Images& out,
                                     bool keyed) {
    return SelectSides(*this, Family::IdCard, rc, left, right, top, bottom, out, keyed);
}

bool CCloudGeneral::SelectLineTemporaryRURuzu(tagRECT rc, Lines& left, Lines& right, Lines& top, Lines& bottom,
                                              Images& out, bool keyed) {
    return SelectSides(*this, Family::Temporary, rc, left, right, top, bottom, out, keyed);
}

bool CCloudGeneral::SelectLineDVCard(tagRECT rc, Lines& left, Lines& right, Lines& top, Lines& bottom, Images& out,
                                     bool keyed) {
    return SelectSides(*this, Family::Licence, rc, left, right, top, bottom, out, keyed);
}
