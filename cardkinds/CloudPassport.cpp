// The passport road: the data page found from its machine-readable zone (MRZ).
//
//   ProcessPassportEx       scale, turn by the passport direction judge, deskew, find the zone and
//                           the page rectangle, turn a page lying below its zone by a half turn,
//                           search the four edges in bands, then correct by perspective or crop
//   GetPassPortRectByMRZ    zone lines among the layout's text lines (or rebuilt from the
//                           longest line), then the page rectangle from the zone's characters
//   CalPassportRegionByMRZ  page height 16 x H2 and width H2 x 2000 / 88 from the characters'
//                           height H2; the page lies above the zone unless it cannot fit
//   SelectLinePassPort      one edge per side by length and distance; four edges give corners,
//                           fewer a crop of the colour image to the edges found
//   ReCheckImg              deskews each page by the text of its lower 30 percent
//
// A zone entry is a list of rectangles: element 0 the line rectangle, then its character boxes.
// Coordinates are work-image pixels; the colour image m_imgSrc is scaled and turned with the work
// image.  m_bTopMRZ records that a single zone line has at least as much text below it as above;
// m_bPassportRotate180 that the page lies below the zone (the images are then turned).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/CloudPorts.h"
#include "cardkinds/CloudRoadSteps.h"
#include "corners/CornerImages.h"
#include "corners/DetectDirectNew.h"
#include "crop/AutoCrop.h"

namespace {

int Width(const tagRECT& r) { return int(r.right - r.left); }
int Height(const tagRECT& r) { return int(r.bottom - r.top); }

// Truncated float length of a segment, and its mid-point by integer halves.
int Length(const LIINE_INFO& l) {
    const double dx = double(l.ptEnd.x - l.ptStart.x), dy = double(l.ptEnd.y - l.ptStart.y);
    return int(std::sqrt(float(dx * dx + dy * dy)));
}
int64_t MidX(const LIINE_INFO& l) { return (l.ptStart.x + l.ptEnd.x) / 2; }
int64_t MidY(const LIINE_INFO& l) { return (l.ptStart.y + l.ptEnd.y) / 2; }

// Deviation in degrees of a line's angle from vertical.
int VerticalDeviation(const LIINE_INFO& l) { return std::min(std::abs(l.nAngle - 90), std::abs(l.nAngle - 270)); }

// The components of binary inside rect that look like characters (area above 30, larger side
// above 5), in rect coordinates.
int CharacterCount(CRawImage& binary, const tagRECT& rect) {
    CRawImage cut;
    if (!binary.Crop(&cut, rect)) return 0;
    int n = 0;
    for (const tagRECT& r : corners::ConnectedRects(cut))
        if (int64_t(Width(r)) * Height(r) > 30 && std::max(Width(r), Height(r)) > 5) ++n;
    return n;
}

// A side chosen by score: the highest scoring line that is not skipped (null when all are).
template <typename Skip, typename Score>
LIINE_INFO* BestScored(std::vector<LIINE_INFO>& lines, Skip skip, Score score) {
    LIINE_INFO* best = nullptr;
    for (LIINE_INFO& l : lines) {
        l.nExtra1 = -100000;
        if (skip(l)) continue;
        l.nExtra1 = score(l);
        if (!best || l.nExtra1 > best->nExtra1) best = &l;
    }
    return best;
}

}  // namespace

int CCloudGeneral::ProcessPassportEx(Images& out, CRawImage& image, int /*kind*/, int height, int width) {
    CRawImage grey, binary;
    const int start = cardkinds::StartRoad(*this, out, image, height, width, grey, binary);
    if (start < 0) return start;
    m_bPassportRotate180 = false;
    m_bTopMRZ = false;

    m_nDirect = CDetectDirectNew().CheckDirect2017(grey, binary, true, 7);
    cardkinds::TurnByDirection({&grey, &binary, &m_imgSrc}, m_nDirect);
    const CRawImage turnedGrey(grey), turnedBinary(binary), turnedSource(m_imgSrc);
    const bool measured = GetAngle(grey, binary);
    if (measured)
        for (CRawImage* im : {&grey, &binary, &m_imgSrc}) im->RotateEx(nullptr, 0, m_fAngle, 1, 0, 1);
    m_imgWork = grey;
    m_nWorkWidth = m_imgWork.m_nWidth;
    m_nWorkHeight = m_imgWork.m_nHeight;

    tagRECT region{};
    MRZList mrz;
    bool zone = GetPassPortRectByMRZ(binary, region, mrz);
    // A page turned further than its text lines can be measured at (the layout analyser breaks
    // lines slanting by more than about 15 degrees into short pieces): the page is turned back by
    // a first guess either way and its text measured again; the page straightened by the guess
    // and what the text still slants goes on when its zone is found there.
    if (!measured || !zone) zone = StraightenTurnedPage(turnedGrey, turnedBinary, turnedSource, grey, binary, region, mrz) || zone;
    if (!zone) {
        out.clear();
        return -1;
    }
    if (m_bPassportRotate180) {
        cardkinds::TurnByDirection({&grey, &binary, &m_imgSrc}, 2);
        auto mirror = [this](tagRECT& r) {
            r = tagRECT{m_nWorkWidth - r.right, m_nWorkHeight - r.bottom, m_nWorkWidth - r.left,
                        m_nWorkHeight - r.top};
        };
        mirror(region);
        for (auto& entry : mrz)
            for (tagRECT& r : entry) mirror(r);
    }
    Lines left, right, top, bottom;
    DetectLinePassport(region, 0, grey, 0.8f, left, right, top, bottom);
    std::vector<FOUR_POINTS> corners;
    bool found = false;
    SelectLinePassPort(region, mrz, left, right, top, bottom, corners, found);
    if (found) return PtPassPort(out, m_imgSrc, corners);
    out.push_back(m_imgSrc);
    return 13;
}

int CCloudGeneral::ReCheckImg(Images& out) {
    Images items;
    items.swap(out);
    for (CRawImage& item : items) {
        if (!item.IsEmpty()) {
            CRawImage lower(item);
            lower.Crop(nullptr, tagRECT{0, int64_t(0.7 * item.m_nHeight), item.m_nWidth - 1, item.m_nHeight - 1});
            CRawImage grey, binary;
            cardkinds::GreyBinaryOf(lower, grey, binary);
            m_fAngle = 0.0f;
            if (GetAngle(grey, binary)) item.RotateEx(nullptr, 0, m_fAngle, 1, 0, 1);
        }
        out.push_back(item);
    }
    return 0;
}

bool CCloudGeneral::StraightenTurnedPage(const CRawImage& grey, const CRawImage& binary, const CRawImage& source,
                                        CRawImage& greyOut, CRawImage& binaryOut, tagRECT& region, MRZList& mrz) {
    // Text lines are measured when they slant by less than about 8 degrees: guesses 12 degrees
    // apart, the nearest first, leave at most 6 degrees to measure on a page turned up to 90
    // degrees either way (what a quarter turn more or less the page then lies at, the direction
    // judged again on the level page turns).
    constexpr float kStep = 12.0f * 3.14159265f / 180.0f;
    std::vector<float> guesses;
    for (int k = 1; k <= 7; ++k) guesses.insert(guesses.end(), {k * kStep, -k * kStep});
    const float keptAngle = m_fAngle;
    const bool keptTop = m_bTopMRZ, keptHalfTurn = m_bPassportRotate180;
    const int keptWidth = m_nWorkWidth, keptHeight = m_nWorkHeight;
    // The text's slant on the binary image turned by angle (the grey image is not looked at).
    const auto slant = [&](float angle, float& left) {
        CRawImage turned(binary);
        turned.RotateEx(nullptr, 0, angle, 1, 0, 1);
        if (!GetAngle(turned, turned)) return false;
        left = m_fAngle;
        return true;
    };
    for (const float guess : guesses) {
        float left = 0.0f;
        if (!slant(guess, left)) continue;
        // Measured on lines the slant broke up, the angle is rough: the text of the page turned
        // by it, whose lines now run whole, gives what is left.
        float angle = guess + left;
        if (slant(angle, left)) angle += left;
        CRawImage g(grey), b(binary);
        CRawImage s(source);
        for (CRawImage* im : {&g, &b, &s}) im->RotateEx(nullptr, 0, angle, 1, 0, 1);
        // The direction judged on the page at a slant is judged again on the level page.
        const int direction = CDetectDirectNew().CheckDirect2017(g, b, true, 7);
        cardkinds::TurnByDirection({&g, &b, &s}, direction);
        m_nWorkWidth = g.m_nWidth;
        m_nWorkHeight = g.m_nHeight;
        m_bTopMRZ = false;
        m_bPassportRotate180 = false;
        tagRECT r{};
        MRZList z;
        if (!GetPassPortRectByMRZ(b, r, z)) continue;
        if (!m_bPassportRotate180 && TextBelowZone(b, z)) {
            // The page's text lies under its zone: the page is upside down where the direction
            // could not tell it (a zone lies at the page's foot).
            cardkinds::TurnByDirection({&g, &b, &s}, 2);
            m_bTopMRZ = false;
            r = tagRECT{};
            z.clear();
            if (!GetPassPortRectByMRZ(b, r, z)) continue;
        }
        m_fAngle = angle;
        greyOut = g;
        binaryOut = b;
        m_imgSrc = s;
        m_imgWork = g;
        region = r;
        mrz = std::move(z);
        return true;
    }
    m_fAngle = keptAngle;
    m_bTopMRZ = keptTop;
    m_bPassportRotate180 = keptHalfTurn;
    m_nWorkWidth = keptWidth;
    m_nWorkHeight = keptHeight;
    return false;
}

bool CCloudGeneral::TextBelowZone(CRawImage& binary, const MRZList& mrz) {
    if (mrz.empty() || mrz.front().empty()) return false;
    tagRECT zone = mrz.front().front();
    for (const auto& entry : mrz)
        if (!entry.empty()) zone = UnionRect(zone, entry.front());
    // The page is about 0.7 of its zone's width high.
    const int64_t reach = 7 * (zone.right - zone.left) / 10;
    libIPLayout::CAutoLayout layout;
    AutoLayoutEx(binary, layout);
    int64_t above = 0, below = 0;
    for (const auto& line : layout.m_vecLines) {
        const tagRECT& r = line.rcLine;
        const int64_t middle = (r.left + r.right) / 2;
        if (middle < zone.left || middle > zone.right) continue;
        const int64_t n = int64_t(line.vecCharRect.size());
        if (r.bottom <= zone.top && r.top >= zone.top - reach) above += n;
        if (r.top >= zone.bottom && r.bottom <= zone.bottom + reach) below += n;
    }
    return below > above;
}

bool CCloudGeneral::GetPassPortRectByMRZ(CRawImage& binary, tagRECT& region, MRZList& mrz) {
    if (binary.IsEmpty() || binary.m_nBitCount != 1) return false;
    libIPLayout::CAutoLayout layout;
    AutoLayoutEx(binary, layout);
    if (layout.m_vecLines.size() < 3) return false;
    if (!GetPassportMRZ(mrz, layout, binary)) GetMRZNEW(mrz, layout, binary);
    return CalPassportRegionByMRZ(region, mrz, layout);
}

bool CCloudGeneral::AutoLayoutEx(CRawImage image, libIPLayout::CAutoLayout& layout) {
    if (image.IsEmpty() || image.m_nWidth < 3 || image.m_nHeight < 3) return false;
    layout.SetLayoutAtttib(true, true);
    layout.Analyze(image, tagRECT{1, 1, image.m_nWidth - 1, image.m_nHeight - 1}, 300);
    return layout.m_vecLines.size() > 2;
}

bool CCloudGeneral::GetPassportMRZ(MRZList& mrz, const libIPLayout::CAutoLayout& layout, CRawImage& binary) {
    mrz.clear();
    for (const auto& line : layout.m_vecLines) {
        const size_t n = line.vecCharRect.size();
        const int w = Width(line.rcLine), h = Height(line.rcLine);
        if (n < 30 || n > 54 || w <= 0 || h <= 0) continue;
        if (!(5 * int64_t(h) < w || 5 * int64_t(w) < h)) continue;
        if (n <= 40) {
            const int count = CharacterCount(binary, line.rcLine);
            if (count < 39 || count > 54) continue;
        }
        std::vector<tagRECT> entry{line.rcLine};
        entry.insert(entry.end(), line.vecCharRect.begin(), line.vecCharRect.end());
        mrz.push_back(std::move(entry));
    }
    if (mrz.size() >= 3) {
        float r[3];
        for (int i = 0; i < 3; ++i) r[i] = float(double(Width(mrz[size_t(i)][0])) / Height(mrz[size_t(i)][0]));
        if (r[0] < 1 && r[1] < 1 && r[2] < 1)
            for (float& v : r) v = 1.0f / v;
        for (int i = 0; i < 3; ++i) {
            const float a = r[(i + 1) % 3], b = r[(i + 2) % 3];
            if (r[i] < a && r[i] < b && std::min(a, b) > 15) {
                mrz.erase(mrz.begin() + i);
                break;
            }
        }
    }
    return !mrz.empty();
}

void CCloudGeneral::GetMRZNEW(MRZList& mrz, libIPLayout::CAutoLayout& layout, CRawImage& binary) {
    mrz.clear();
    const auto& lines = layout.m_vecLines;
    if (lines.empty() || binary.IsEmpty()) return;
    size_t longest = 0;
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i].vecCharRect.size() > lines[longest].vecCharRect.size()) longest = i;
    tagRECT a = lines[longest].rcLine;
    std::vector<tagRECT> boxes = lines[longest].vecCharRect;
    for (size_t j = 0; j < lines.size() && boxes.size() <= 30; ++j) {
        if (j == longest) continue;
        const tagRECT& b = lines[j].rcLine;
        const double span = double(std::max(a.bottom, b.bottom) - std::min(a.top, b.top));
        if (span <= 0) continue;
        const float overlap = float(double(std::min(a.bottom, b.bottom) - std::max(a.top, b.top)) / span);
        const int gap = int(std::max(a.left, b.left) - std::min(a.right, b.right));
        if (!(overlap > 0.6f && gap >= 1 && int64_t(gap) < 2 * int64_t(Height(a)))) continue;
        const auto& more = lines[j].vecCharRect;
        if (a.left < b.right)
            boxes.insert(boxes.end(), more.begin(), more.end());
        else
            boxes.insert(boxes.begin(), more.begin(), more.end());
        a = tagRECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), b.bottom};
    }
    const int64_t half = (a.right - a.left) / 2;
    const tagRECT window{std::max<int64_t>(a.left - half, 0), a.top - 5 > 0 ? a.top - 5 : 0,
                         std::min<int64_t>(a.right + half, binary.m_nWidth - 1),
                         std::min<int64_t>(a.bottom + 5, binary.m_nHeight - 1)};
    CRawImage cut;
    if (!binary.Crop(&cut, window)) return;
    const int64_t widest = 3 * ((a.bottom - a.top) / 2);
    std::vector<tagRECT> kept;
    for (const tagRECT& r : corners::ConnectedRects(cut))
        if (int64_t(Width(r)) * Height(r) >= 31 && std::max(Width(r), Height(r)) >= 6 && Width(r) < widest)
            kept.push_back(r);
    if (kept.size() < 20) return;
    CAutoCrop().FiltCCNByValid(kept);
    if (kept.size() < 28 || kept.size() > 60) return;
    for (tagRECT& r : kept) {
        r.left += window.left;
        r.right += window.left;
        r.top += window.top;
        r.bottom += window.top;
    }
    tagRECT bound = kept.front();
    for (const tagRECT& r : kept) bound = UnionRect(bound, r);
    std::vector<tagRECT> entry{bound};
    entry.insert(entry.end(), kept.begin(), kept.end());
    mrz.push_back(std::move(entry));
}

bool CCloudGeneral::CalPassportRegionByMRZ(tagRECT& region, MRZList& mrz, libIPLayout::CAutoLayout& layout) {
    if (mrz.empty()) return false;
    region = tagRECT{};
    int64_t sum = 0, count = 0, tallest = 0;
    bool forty = false;
    for (const auto& entry : mrz) {
        if (entry.size() >= 40) forty = true;
        if (entry.size() < 2) continue;
        for (size_t i = 1; i < entry.size(); ++i) {
            const int64_t h = entry[i].bottom - entry[i].top;
            sum += h;
            ++count;
            tallest = std::max(tallest, h);
        }
    }
    const int64_t avg = sum / std::max<int64_t>(count, 1);
    const int64_t h2 = avg < 4 * (tallest - avg) ? avg + avg : avg + tallest;
    const int64_t c = 16 * h2, r = (h2 * 2000) / 88;

    tagRECT ref;
    int f = 7;
    if (mrz.size() == 1) {
        ref = mrz[0][0];
        CheckIsTopMRZ(m_bTopMRZ, ref, layout);
        f = m_bTopMRZ ? 15 : 7;
    } else {
        ref = mrz[1][0].bottom > mrz[0][0].bottom ? mrz[1][0] : mrz[0][0];
    }
    const int64_t W = m_nWorkWidth, H = m_nWorkHeight;
    const double L = double(ref.left), T = double(ref.top), R = double(ref.right), B = double(ref.bottom);
    int64_t bottom = std::min<int64_t>(int64_t(B + double(c) * f / 88.0), H - 1);
    int64_t top = bottom - c;
    if (top < 2) top = 1;
    int64_t left = int64_t(L - 6.0 * double(r) / 125.0);
    if (left < 2) left = 1;
    const int64_t right = std::min<int64_t>(forty ? int64_t(R + 8.0 * double(r) / 125.0) : int64_t(R + double(r) * 0.125),
                                            W - 1);
    if (0.75 * double(c) > double(bottom - top)) {
        // The page does not fit above the zone: it lies below it, upside down.
        const int g = (m_bTopMRZ && mrz.size() == 1) ? 7 : 15;
        top = int64_t(T - double(g) * double(c) / 88.0);
        if (top < 2) top = 1;
        bottom = std::min<int64_t>(std::max<int64_t>(top + c, ref.bottom), H - 1);
        m_bPassportRotate180 = true;
    }
    region = tagRECT{left, top, right, bottom};
    return !(0.75 * double(c) > double(bottom - top) || 0.75 * double(r) > double(right - left));
}

bool CCloudGeneral::CheckIsTopMRZ(bool& textBelow, tagRECT line, libIPLayout::CAutoLayout& layout) {
    const int64_t h = line.bottom - line.top;
    const int64_t upperTop = std::max<int64_t>(line.top - 3 * h, 0);
    const int64_t lowerBottom = std::min<int64_t>(line.bottom + 3 * h, m_nWorkHeight - 1);
    int64_t above = 0, below = 0;
    for (const auto& text : layout.m_vecLines) {
        const tagRECT& r = text.rcLine;
        if (r.left < 2) continue;
        const int64_t n = int64_t(text.vecCharRect.size());
        if (r.right < line.right && r.top > upperTop && r.bottom < line.top) above += n;
        if (r.right < m_nWorkWidth - 1 && r.top > line.bottom && r.bottom < lowerBottom) below += n;
    }
    if (!(above > below)) textBelow = true;
    return true;
}

bool CCloudGeneral::DetectLinePassport(tagRECT& region, int /*unused*/, CRawImage& grey, float scale, Lines& left,
                                       Lines& right, Lines& top, Lines& bottom) {
    const int64_t L = region.left, T = region.top, R = region.right, B = region.bottom;
    const int64_t dw = (R - L) / 8, dh = (B - T) / 8, W = m_nWorkWidth, H = m_nWorkHeight;
    left.clear();
    right.clear();
    top.clear();
    bottom.clear();
    // The top edge is looked for from a quarter of the region's height above its top: where the
    // zone is the far side of a tilted page its characters are smaller than the rest of the page,
    // and the page they measure comes out up to a fifth short.
    DetectSideLineSimple(grey, tagRECT{std::max<int64_t>(L - dw, 1), std::max<int64_t>(T - 2 * dh, 0),
                                       std::min(R + dw, W - 1), std::min(T + 3 * dh, H - 1)},
                         top, scale, 1, 1);
    const tagRECT lower{std::max<int64_t>(L - dw, 1), std::max<int64_t>(B - dh, 0), std::min(R + dw, W - 1),
                        std::min(B + dh, H - 1)};
    if (!DetectSideLineSimple(grey, lower, bottom, scale, 1, 1) || bottom.empty()) {
        tagRECT deeper = lower;
        deeper.bottom = std::min(B + 2 * dh, H - 1);
        DetectSideLineSimple(grey, deeper, bottom, scale, 1, 1);
    }
    DetectSideLineSimple(grey, tagRECT{L - dw > 3 ? L - dw : 3, T, std::min(L + dw, W - 3), std::min(B + dh, H - 1)},
                         left, scale, 0, 1);
    DetectSideLineSimple(grey, tagRECT{R - dw > 3 ? R - dw : 3, T, std::min(R + dw, W - 3), std::min(B + dh, H - 1)},
                         right, scale, 0, 1);
    FiltRoteLine(grey, left, right, top, bottom);
    FiltBigAngleLine(left, right, top, bottom);
    return !left.empty() && !right.empty() && !top.empty() && !bottom.empty();
}

bool CCloudGeneral::GetMRZRectAndLine(tagRECT& band, LIINE_INFO& baseline, MRZList mrz) {
    if (mrz.empty() || mrz.size() > 2) return false;
    if (mrz.size() == 1) {
        const tagRECT& r = mrz[0][0];
        const double h = double(r.bottom - r.top), B = double(r.bottom);
        band = m_bTopMRZ ? tagRECT{r.left, int64_t(B + 1.5 * h), r.right, int64_t(B + 2.5 * h)}
                         : tagRECT{r.left, r.bottom, r.right, r.bottom + (r.bottom - r.top)};
    } else {
        const tagRECT& a = mrz[0][0];
        const tagRECT& b = mrz[1][0];
        band = b.top > a.top ? b : a;
        band.bottom += int64_t(0.5 * double(band.bottom - band.top));
        band.left = std::min(a.left, b.left);
        band.right = std::max(a.right, b.right);
    }
    baseline = LIINE_INFO{};
    baseline.ptStart = tagPOINT{band.left < 36 ? 0 : band.left - 35, band.bottom};
    baseline.ptEnd = tagPOINT{std::min<int64_t>(band.right + 35, m_nWorkWidth - 1), band.bottom};
    if (baseline.ptStart.x == baseline.ptEnd.x)
        baseline.nAngle = 90;
    else
        baseline.nAngle = baseline.ptStart.x > baseline.ptEnd.x ? 180 : 0;
    return true;
}

bool CCloudGeneral::SelectLinePassPort(tagRECT region, MRZList mrz, Lines& left, Lines& right, Lines& top,
                                       Lines& bottom, std::vector<FOUR_POINTS>& corners, bool& found) {
    corners.clear();
    found = false;
    tagRECT band{};
    LIINE_INFO base;
    const bool haveMRZ = GetMRZRectAndLine(band, base, mrz);
    int64_t Rl = region.left, Rt = region.top, Rr = region.right, Rb = region.bottom;
    for (Lines* list : {&left, &right, &top, &bottom})
        for (LIINE_INFO& l : *list) l.nLength = Length(l);
    const bool baseShort = Length(base) < 10;
    auto crosses = [&](const LIINE_INFO& l) {
        const int64_t x = GetCrossPoint(l.ptStart, l.ptEnd, base.ptStart, base.ptEnd).x;
        return x > base.ptStart.x && x < base.ptEnd.x;
    };
    // With a zone, a side that crosses its baseline (or any side, when the baseline is too short
    // to tell) is never chosen.
    auto zoneSkips = [&](const LIINE_INFO& l) { return haveMRZ && (baseShort || crosses(l)); };

    // Bottom edge: the first long line above the region's bottom and below the zone, else by score.
    std::sort(bottom.begin(), bottom.end(), sort_y);
    LIINE_INFO* bot = nullptr;
    for (LIINE_INFO& l : bottom)
        if (l.nLength > 0.7 * double(Rr - Rl) && MidY(l) < Rb && (!haveMRZ || MidY(l) >= band.bottom)) {
            bot = &l;
            Rb = MidY(l);
            break;
        }
    if (!bot) {
        const double bandHeight = double(band.bottom - band.top);
        bot = BestScored(
            bottom,
            [&](const LIINE_INFO& l) {
                if (!haveMRZ) return false;
                if (mrz.size() == 2 && double(MidY(l)) > double(Rb) + 0.7 * bandHeight) return true;
                if (l.ptStart.y < band.bottom && l.ptEnd.y < band.bottom) return true;
                return zoneSkips(l);
            },
            [&](const LIINE_INFO& l) {
                // Without a zone there is no baseline angle to compare with.
                const int turn = haveMRZ ? 50 * std::abs(base.nAngle - l.nAngle) : 0;
                return int(2 * int64_t(l.nLength) - 3 * std::llabs(MidY(l) - Rb) - turn);
            });
    }

    const double span = double(Rb - Rt);
    bool longInside = false;
    for (const LIINE_INFO& l : left) longInside = longInside || (l.nLength > 0.7 * span && MidX(l) > Rl);
    LIINE_INFO* lft = BestScored(
        left,
        [&](const LIINE_INFO& l) {
            if (longInside && MidX(l) < Rl) return true;
            if (zoneSkips(l)) return true;
            return l.nLength < 0.4 * span && VerticalDeviation(l) > 9;
        },
        [&](const LIINE_INFO& l) { return int(2 * int64_t(l.nLength) - 3 * std::llabs(MidX(l) - Rl)); });

    longInside = false;
    for (const LIINE_INFO& l : right) longInside = longInside || (l.nLength > 0.7 * span && MidX(l) < Rr);
    LIINE_INFO* rgt = BestScored(
        right, [&](const LIINE_INFO& l) { return (longInside && MidX(l) > Rr) || zoneSkips(l); },
        [&](const LIINE_INFO& l) { return int(2 * int64_t(l.nLength) - 3 * std::llabs(MidX(l) - Rr)); });

    std::sort(top.begin(), top.end(), sort_y);
    LIINE_INFO* tp = nullptr;
    for (LIINE_INFO& l : top)
        if (l.nLength > (Rr - Rl) / 3) {
            tp = &l;
            break;
        }
    if (!tp)
        tp = BestScored(
            top, [](const LIINE_INFO&) { return false; },
            [&](const LIINE_INFO& l) { return int(2 * int64_t(l.nLength) - 3 * std::llabs(MidY(l) - Rt)); });
    // The top edge may not lie far below where the zone puts the page's top: within 51 pixels
    // of 23 zone bands above the zone.  Those lie above a whole page (a band is one and a half
    // zone lines, and on a photograph a slanting line's rectangle is several characters high),
    // so that only a top edge at the image's top passed, as on a scan of the page alone.  A long
    // edge (as long as the bottom edge taken at once) is a page's top as well when it lies at
    // most a quarter of the page below the region's top, where the zone's characters put it (a
    // page of 16 H2): so a photographed page keeps its top and is straightened by its corners.
    const int64_t bandHeight = band.bottom - band.top;
    const int64_t pageHeight = region.bottom - region.top;
    bool topOK = tp && (!haveMRZ || MidY(*tp) - std::max<int64_t>(band.top - 23 * bandHeight, 0) < 51 ||
                        (tp->nLength > 0.7 * double(Rr - Rl) && MidY(*tp) - region.top < pageHeight / 4));

    // Proportion test of the box the chosen sides span.
    auto proportionFails = [&](int64_t boxLeft) {
        const int64_t boxTop = std::min(tp->ptStart.y, tp->ptEnd.y);
        const int64_t boxRight = rgt ? std::max(rgt->ptStart.x, rgt->ptEnd.x) : Rr;
        const int64_t boxBottom = bot ? std::max(bot->ptStart.y, bot->ptEnd.y) : Rb;
        if (boxBottom == boxTop) return true;
        const double ratio = double(boxRight - boxLeft) / double(boxBottom - boxTop);
        return std::fabs(float(ratio - 1.65)) <= 0.08f || std::fabs(float(ratio - 1.42)) > 0.2f;
    };
    if (lft && VerticalDeviation(*lft) < 3) {
        if (topOK && proportionFails(std::min(lft->ptStart.x, lft->ptEnd.x))) topOK = false;
    } else if (rgt && VerticalDeviation(*rgt) < 3 && topOK) {
        if (proportionFails(lft ? std::min(lft->ptStart.x, lft->ptEnd.x) : Rl)) topOK = false;
    }

    if (lft && rgt && bot && topOK) {
        FOUR_POINTS p;
        p.pt[0] = GetCrossPoint(lft->ptStart, lft->ptEnd, tp->ptStart, tp->ptEnd);
        p.pt[1] = GetCrossPoint(rgt->ptStart, rgt->ptEnd, tp->ptStart, tp->ptEnd);
        p.pt[2] = GetCrossPoint(lft->ptStart, lft->ptEnd, bot->ptStart, bot->ptEnd);
        p.pt[3] = GetCrossPoint(rgt->ptStart, rgt->ptEnd, bot->ptStart, bot->ptEnd);
        corners.push_back(p);
        found = true;
        return true;
    }

    // Fallback crop to the sides found, never higher than a page of ratio 1.4 without a top edge.
    int64_t cl = lft ? std::min(lft->ptStart.x, lft->ptEnd.x) : Rl;
    int64_t cr = rgt ? std::max(rgt->ptStart.x, rgt->ptEnd.x) : Rr;
    int64_t ct = topOK ? std::min(tp->ptStart.y, tp->ptEnd.y) : Rt;
    const int64_t cb = bot ? std::max(bot->ptStart.y, bot->ptEnd.y) : Rb;
    const int64_t tallest = int64_t(double(cr - cl) / 1.4);
    if (!topOK && cb - ct > tallest) ct = cb - tallest;
    if (haveMRZ) {
        cl = std::min(cl, base.ptStart.x);
        cr = std::max(cr, base.ptEnd.x);
    }
    m_imgSrc.Crop(nullptr, tagRECT{cl, ct, cr, cb});
    found = false;
    return true;
}

int CCloudGeneral::PtPassPort(Images& out, CRawImage source, std::vector<FOUR_POINTS>& corners) {
    if (corners.empty() || source.IsEmpty()) return -5;
    out.clear();
    int x[4], y[4];
    cardkinds::ClampCorners(corners.front(), source.m_nWidth, source.m_nHeight, x, y);
    CRawImage page;
    if (m_nDstWidth > 0 && m_nDstHeight > 0)
        source.PerspectiveTransform(&page, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3], m_nDstWidth, m_nDstHeight);
    if (page.IsEmpty()) return -5;
    out.push_back(page);
    return 13;
}

// ---- members no road calls ------------------------------------------------------------------

bool CCloudGeneral::CalMRZElem(MRZList& mrz, int& maxHeight, int& maxWidth, int& meanWidth, int& meanHeight) {
    if (mrz.empty()) return false;
    int64_t sumW = 0, sumH = 0, n = 0;
    maxHeight = maxWidth = 0;
    for (const auto& entry : mrz)
        for (size_t i = 1; i < entry.size(); ++i) {
            maxHeight = std::max(maxHeight, Height(entry[i]));
            maxWidth = std::max(maxWidth, Width(entry[i]));
            sumW += Width(entry[i]);
            sumH += Height(entry[i]);
            ++n;
        }
    n = std::max<int64_t>(n, 1);
    meanWidth = int(sumW / n);
    meanHeight = int(sumH / n);
    return true;
}

int CCloudGeneral::qxgetLineAngle(LIINE_INFO& line) {
    const int64_t dx = line.ptEnd.x - line.ptStart.x, dy = line.ptEnd.y - line.ptStart.y;
    if (dx == 0) {
        line.nAngle = line.ptStart.y < line.ptEnd.y ? 270 : 90;
        return 0;
    }
    if (dy == 0) {
        line.nAngle = line.ptStart.x < line.ptEnd.x ? 0 : 180;
        return 0;
    }
    line.nAngle = int(std::atan(std::fabs(double(dy) / double(dx))) * 180.0 / 3.1415926);
    return line.nAngle;
}
