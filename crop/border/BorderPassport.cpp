// Border route: the passport page found from its machine-readable zone, and the card's turn from
// two or three zone lines among the kept text lines.
//
// A zone group is a list of rectangles: element 0 the zone line (or the zone found from
// components), then its character boxes.  The page rectangle uses the passport page's
// height-to-width ratio 88 : 125; the zone's half of the page tells upright from upside down.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "crop/AutoCrop.h"
#include "crop/CropGeometry.h"
#include "imagelib/components/ConnectAnalyzer.h"

using cropgeom::RectH;
using cropgeom::RectW;
using libIPLayout::TextLineInfo;

namespace {

// Locates a passport page and its turn from the machine-readable zone. Zone lines are first picked
// from the text layout by character count; if none fit, a zone is rebuilt from connected
// components around the line with the most characters. Either result is merged into one box, from
// which the page's sides are sought among long frame lines. A separate check works from the stored
// text lines and a given rectangle, and settles only the turn. Both routes clear
// m_bProdJudgeDirect when they decide the turn themselves.
bool IsCharacter(const tagRECT& r) {
    const int w = RectW(r), h = RectH(r);
    return static_cast<int64_t>(w) * h > 30 && std::max(w, h) > 5;
}

// The character components of binary inside crop (in crop coordinates); empty when the crop fails.
std::vector<tagRECT> CharacterComponents(CRawImage& binary, tagRECT crop) {
    std::vector<tagRECT> out;
    CRawImage part;
    if (!binary.Crop(&part, crop)) return out;
    CConnectAnalyzer analyser(&part);
    // A failed analysis also gives an empty list.
    if (!analyser.Analyse(nullptr)) return out;
    for (int i = 0; i < analyser.m_ConnectBlocks.GetSize(); ++i) {
        const tagRECT& r = analyser.m_ConnectBlocks[i].m_rect;
        if (IsCharacter(r)) out.push_back(r);
    }
    return out;
}

// The list must not be empty, since its first element is the starting box; the callers check this.
tagRECT BoundingBox(const std::vector<tagRECT>& rects) {
    tagRECT b = rects.front();
    for (const tagRECT& r : rects) {
        b.left = std::min(b.left, r.left), b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right), b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

// Division rounds towards zero, unlike the shift in MidY, so the two differ for a negative odd
// sum: -3 gives -1 here and -2 there.
int MidY2(const LIINE_INFO& l) { return static_cast<int>((l.ptStart.y + l.ptEnd.y) / 2); }

// The longest vertical line (first of equals, length above 0) among those accepted by keep.
template <typename Keep>
const LIINE_INFO* LongestVertical(const std::vector<LIINE_INFO>& ver, Keep keep) {
    const LIINE_INFO* best = nullptr;
    for (const LIINE_INFO& l : ver)
        if (keep(l) && l.nLength > 0 && (!best || l.nLength > best->nLength)) best = &l;
    return best;
}

// The long horizontal line whose mid-row lies nearest target and less than 101 away.
const LIINE_INFO* NearestLong(const std::vector<LIINE_INFO>& hor, int minLength, int64_t target) {
    const LIINE_INFO* best = nullptr;
    int64_t bestGap = 101;
    for (const LIINE_INFO& l : hor) {
        if (l.nLength < minLength) continue;
        const int64_t gap = std::llabs(MidY2(l) - target);
        if (gap < bestGap) bestGap = gap, best = &l;
    }
    return best;
}

}  // namespace

bool CAutoCrop::GetPassportMRZ(std::vector<Rects>& groups, const libIPLayout::CAutoLayout& layout, CRawImage& binary) {
    groups.clear();
    if (layout.m_vecLines.empty() || binary.IsEmpty()) return false;
    for (const TextLineInfo& line : layout.m_vecLines) {
        const size_t n = line.vecCharRect.size();
        const int lw = RectW(line.rcLine), lh = RectH(line.rcLine);
        // The shape test accepts a long thin box in either direction, so lines of a page lying
        // sideways pass too.
        if (n < 31 || n > 54 || !(5 * lh < lw || 5 * lw < lh)) continue;
        // With 31 to 40 characters the layout's count is not enough by itself: the components
        // inside the line's box must number 39 to 54.
        if (n < 41) {
            const size_t count = CharacterComponents(binary, line.rcLine).size();
            if (count < 39 || count > 54) continue;
        }
        Rects group{line.rcLine};
        group.insert(group.end(), line.vecCharRect.begin(), line.vecCharRect.end());
        groups.push_back(std::move(group));
    }
    if (groups.size() > 2) {
        const auto ratio = [&groups](size_t i) {
            return static_cast<float>(cropgeom::Ratio(RectW(groups[i][0]), RectH(groups[i][0])));
        };
        float d = ratio(0), f = ratio(1), e = ratio(2);
        // When all three ratios are below one the lines run vertically, and inverting them lets
        // the same tests serve both directions.
        if (d < 1 && f < 1 && e < 1) d = 1 / d, f = 1 / f, e = 1 / e;
        int drop = -1;
        // The least elongated of the first three groups is dropped if the other two both exceed
        // 15: ratios 20, 18 and 6 drop the third. A tie for the lowest drops none, and groups
        // after the third are not compared.
        if (e < f && d > e && std::min(d, f) > 15) drop = 2;
        if (e > f && d > f && std::min(d, e) > 15) drop = 1;
        if (d < f && d < e && std::min(e, f) > 15) drop = 0;
        if (drop >= 0) groups.erase(groups.begin() + drop);
    }
    return !groups.empty();
}

int CAutoCrop::GetMRZNEW(std::vector<Rects>& groups, libIPLayout::CAutoLayout& layout, CRawImage& binary) {
    groups.clear();
    if (layout.m_vecLines.empty() || binary.IsEmpty()) return 0;
    const TextLineInfo* longest = &layout.m_vecLines.front();
    for (const TextLineInfo& l : layout.m_vecLines)
        if (l.vecCharRect.size() > longest->vecCharRect.size()) longest = &l;
    const tagRECT& rc = longest->rcLine;
    // The search box reaches half the line's width beyond each end, to take in characters the
    // layout left out: a line from 300 to 700 is searched from 100 to 900, clipped to the image.
    const int64_t hw = (rc.right - rc.left) >> 1;
    const tagRECT crop{std::max<int64_t>(rc.left - hw, 0), std::max<int64_t>(rc.top - 5, 0),
                       std::min<int64_t>(rc.right + hw, binary.m_nWidth - 1),
                       std::min<int64_t>(rc.bottom + 5, binary.m_nHeight - 1)};
    Rects kept;
    // Components as wide as about one and a half line heights are refused; a height of 20 gives a
    // limit of 30.
    const int64_t limit = 3 * ((rc.bottom - rc.top) >> 1);
    for (const tagRECT& r : CharacterComponents(binary, crop))
        if (RectW(r) < limit) kept.push_back(r);
    if (kept.size() < 20) return 0;
    FiltCCNByValid(kept);
    // Component boxes are relative to the crop, so its corner is added to bring them back to image
    // coordinates.
    for (tagRECT& r : kept) r.left += crop.left, r.right += crop.left, r.top += crop.top, r.bottom += crop.top;
    // The count is tested again because the filter may have removed boxes.
    if (kept.size() >= 28 && kept.size() <= 60) {
        Rects group{BoundingBox(kept)};
        group.insert(group.end(), kept.begin(), kept.end());
        groups.push_back(std::move(group));
    }
    return static_cast<int>(groups.size());
}

// Keeps boxes that stand in rows of close neighbours, judged by horizontal gaps alone, and returns
// them in sorted order.
void CAutoCrop::FiltCCNByValid(Rects& boxes) {
    Rects sorted = boxes;
    std::sort(sorted.begin(), sorted.end(), sort_x);
    Rects result;
    size_t i = 0;
    // A run grows while the next box follows closely; the last box of the list is never taken.
    while (i + 1 < sorted.size()) {
        Rects run;
        size_t j = i;
        for (; j + 1 < sorted.size(); ++j) {
            run.push_back(sorted[j]);
            const tagRECT &box = sorted[j], &next = sorted[j + 1];
            // The narrower box sets the allowed gap: widths 10 and 8 allow 16 pixels, and 17 ends
            // the run.
            if (next.left - box.right > 2 * int64_t(std::min(RectW(box), RectW(next)))) break;
        }
        // Runs of fewer than four boxes are discarded as stray marks.
        if (run.size() >= 4) result.insert(result.end(), run.begin(), run.end());
        i = j + 1;
    }
    boxes = result;
}

// Leaves rect unchanged when no group has a head.
void CAutoCrop::GetMRZRect(tagRECT& rect, std::vector<Rects> groups) {
    Rects heads;
    for (const Rects& g : groups)
        if (!g.empty()) heads.push_back(g[0]);
    if (!heads.empty()) rect = BoundingBox(heads);
}

// Answers 2 when the page found covers too little of the frame, 1 when it covers enough and the
// zone lies well away from mid-height, and 0 otherwise, including when there is no zone or the
// text is not horizontal.
int CAutoCrop::ProdGetPassPortRC(CRawImage& binary, libIPLayout::CAutoLayout& layout, Lines& hor, Lines& ver, int H,
                                 int W, bool horizontal, tagRECT& rect) {
    // Any side for which no line is found below stays at the frame's edge.
    rect = tagRECT{1, 1, W - 1, H - 1};
    std::vector<Rects> groups;
    if (!GetPassportMRZ(groups, layout, binary)) GetMRZNEW(groups, layout, binary);
    if (groups.empty()) return 0;
    tagRECT zone{};
    GetMRZRect(zone, groups);
    if (!horizontal) return 0;
    m_bProdJudgeDirect = false;
    const int64_t c = zone.right + 10;
    const int minLength = m_nWidth / 2;
    const LIINE_INFO* right =
        LongestVertical(ver, [c](const LIINE_INFO& l) { return l.ptStart.x >= c && l.ptEnd.x >= c; });
    if (right) rect.right = std::max(right->ptStart.x, right->ptEnd.x);
    // A zone centred in the lower half means upright: 700 to 760 in a height of 1000 gives 1460 >=
    // 1000. Without m_bProdResult the other branch is taken wherever the zone lies.
    if (zone.top + zone.bottom >= m_nHeight && m_bProdResult) {
        m_nProdDirect = 0;
        // The first qualifying line in list order wins, so the order of hor matters; the
        // upside-down branch walks it backwards.
        for (const LIINE_INFO& l : hor)
            if (l.nLength >= minLength && MidY2(l) >= zone.bottom + 20) {
                rect.bottom = std::max(l.ptStart.y, l.ptEnd.y);
                break;
            }
        const double g = static_cast<double>(rect.right - rect.left);
        // The page height follows from its width: 1250 wide gives 880, so a bottom at 900 puts the
        // expected top at 20.
        const int64_t target = static_cast<int64_t>(static_cast<double>(rect.bottom) - 88 * g / 125);
        if (const LIINE_INFO* top = NearestLong(hor, minLength, target)) rect.top = std::min(top->ptStart.y, top->ptEnd.y);
    } else {
        m_nProdDirect = 2;
        const int64_t limit = zone.left - 10;
        const LIINE_INFO* left =
            LongestVertical(ver, [limit](const LIINE_INFO& l) { return l.ptStart.x <= limit && l.ptEnd.x <= limit; });
        if (left) rect.left = std::min(left->ptStart.x, left->ptEnd.x);
        for (auto it = hor.rbegin(); it != hor.rend(); ++it)
            if (it->nLength >= minLength && MidY2(*it) <= zone.top - 40) {
                rect.top = std::min(it->ptStart.y, it->ptEnd.y);
                break;
            }
        const double g = static_cast<double>(rect.right - rect.left);
        // Mirror of the upright case: the expected bottom is measured down from the top just
        // found.
        const int64_t target = static_cast<int64_t>(static_cast<double>(rect.top) + 88 * g / 125);
        if (const LIINE_INFO* bottom = NearestLong(hor, minLength, target))
            rect.bottom = std::max(bottom->ptStart.y, bottom->ptEnd.y);
    }
    const double g = static_cast<double>(rect.right - rect.left);
    // The share is measured against the H and W passed in: 900 by 700 in a 1000 by 1000 frame is
    // 0.63, below the limit, and gives 2.
    if (static_cast<float>(g * static_cast<double>(rect.bottom - rect.top) / H / W) < 0.69f) return 2;
    const int64_t zm = (zone.top + zone.bottom) / 2;
    return (zm < 0.35 * m_nHeight || zm > 0.65 * m_nHeight) ? 1 : 0;
}

bool CAutoCrop::ProdCheck3MRZ(tagRECT& rect) {
    if (RectW(rect) <= 0 || RectH(rect) <= 0 || m_vecTextLine.size() < 4) return false;
    TextLines zone;
    for (const TextLineInfo& l : m_vecTextLine)
        if (l.vecCharRect.size() >= 20 && l.vecCharRect.size() <= 35) zone.push_back(l);
    if (zone.size() != 2 && zone.size() != 3) return false;
    // May leave two lines; both counts are accepted below.
    if (zone.size() == 3) ProdCheck3Valid(zone);
    Rects heads;
    for (const TextLineInfo& l : zone) heads.push_back(l.rcLine);
    const tagRECT z = BoundingBox(heads);
    // The zone belongs at the bottom of an upright card. In a portrait or square rectangle, a zone
    // right of the middle gets there by a clockwise turn (1), and one on the left by an
    // anticlockwise turn (3).
    if (RectW(rect) > RectH(rect))
        m_nProdDirect = ((rect.top + rect.bottom) >> 1) < ((z.top + z.bottom) >> 1) ? 0 : 2;
    else
        m_nProdDirect = ((rect.left + rect.right) >> 1) < ((z.left + z.right) >> 1) ? 1 : 3;
    m_bProdJudgeDirect = false;
    return true;
}

void CAutoCrop::ProdCheck3Valid(TextLines& lines) {
    if (lines.size() != 3) return;
    // The gaps below are only meaningful from top to bottom.
    std::sort(lines.begin(), lines.end(), sort_text_top);
    const int64_t gap01 = lines[1].rcLine.top - lines[0].rcLine.bottom;
    const int64_t gap12 = lines[2].rcLine.top - lines[1].rcLine.bottom;
    const int h0 = RectH(lines[0].rcLine), h1 = RectH(lines[1].rcLine);
    // An outer line is dropped when it stands apart while the other two are close: with heights of
    // 20, gaps of 60 and 10 drop the first. If both gaps are wide or both narrow, all three stay.
    if (gap01 >= 2 * h0 && gap12 < 2 * h1) lines.erase(lines.begin());
    else if (gap12 >= 2 * h1 && gap01 < 2 * h0) lines.pop_back();
}
