// The passport road: the machine-readable zone found by the text layout analyser gives the
// page's direction and a search region per side; one line per side closes the page, whose
// corners straighten it to the caller's size with the zone at the bottom.
//
// Page direction (dir): 0 zone below the text (upright), 1 zone right of it, 2 zone above it
// (upside down), 3 zone left of it.  Rectangles are clamped to the image as: left or top below 1
// becomes 1, a right or bottom at or past the image's width or height becomes width - 1 or
// height - 1.  Rectangle arithmetic is on the low 32 bits of the coordinates.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerImages.h"
#include "corners/CornerPorts.h"

namespace {

constexpr int kBlockBinariser = 6;
constexpr int kHorizontal = 4;
constexpr int kVertical = 5;
// Returned by the orientation and direction helpers when there is no zone line. It lies outside 0
// to 3, so CalPassportRegionBaseMRZ refuses it as a direction.
constexpr int kNoEntry = -127;
constexpr double kPi = 3.141592653589793;

int32_t Lo(int64_t v) { return static_cast<int32_t>(v); }
int32_t Width(const tagRECT& r) { return Lo(r.right) - Lo(r.left); }
int32_t Height(const tagRECT& r) { return Lo(r.bottom) - Lo(r.top); }

// Boxes close to square count as vertical: 110 x 100 is vertical, 130 x 100 is horizontal.
bool IsHorizontalLine(const tagRECT& r) { return 1.2 * Height(r) < Width(r); }

}  // namespace

// ---- grey and binary copies, zone lines ---------------------------------------------------------

bool CConfirmRURuzuCorners::ImgGrayAndBinary(CRawImage& source, CRawImage& grey, CRawImage& binary) {
    if (source.IsEmpty()) return false;
    if (source.m_nBitCount == 8) {
        grey = source;
        source.GrayToBinary(&binary, kBlockBinariser);
    } else if (source.m_nBitCount == 24) {
        source.TrueColorToGray(&grey, 0);
        // The grey image is copied first and the copy binarised in place, so grey keeps its levels
        // for the later edge search.
        binary = grey;
        binary.GrayToBinary(nullptr, kBlockBinariser);
    } else {
        // Depths other than 8 and 24 are taken as already binary, so no threshold is applied.
        source.BinToGray(&grey);
        binary = source;
    }
    return !grey.IsEmpty() && !binary.IsEmpty();
}

// Picks the text lines that can belong to the zone by block count and elongation. An entry holds
// the line's rectangle at index 0 and its character blocks from index 1, a layout the helpers
// below rely on.
bool CConfirmRURuzuCorners::GetPassportMRZ(MrzLines& mrz, const libIPLayout::CAutoLayout& layout, CRawImage& binary) {
    mrz.clear();
    if (layout.m_vecLines.empty() || binary.IsEmpty()) return false;
    for (const libIPLayout::TextLineInfo& line : layout.m_vecLines) {
        const size_t k = line.vecCharRect.size();
        const int64_t w = Width(line.rcLine), h = Height(line.rcLine);
        if (k < 31 || k > 54) continue;
        // The line must be more than five times as long as it is thick, in either direction: 400 x
        // 50 passes because 250 < 400.
        if (!(5 * h < w || 5 * w < h)) continue;
        if (k <= 40) {
            // Few blocks for a zone line: its components must still be many enough.
            CRawImage crop;
            int count = 0;
            if (binary.Crop(&crop, line.rcLine) && !crop.IsEmpty()) {
                for (const tagRECT& r : corners::ConnectedRects(crop)) {
                    const int64_t cw = Lo(r.right - r.left), ch = Lo(r.bottom - r.top);
                    if (cw * ch > 30 && std::max(cw, ch) > 5) ++count;
                }
            }
            // Lines with 41 to 54 blocks skip this recount. A crop that fails leaves count at 0,
            // so the line is dropped.
            if (count < 39 || count > 54) continue;
        }
        std::vector<tagRECT> entry{line.rcLine};
        entry.insert(entry.end(), line.vecCharRect.begin(), line.vecCharRect.end());
        mrz.push_back(std::move(entry));
    }
    // One or two lines are taken as they are; from three on, the first three are compared, because
    // later steps take the zone rectangle from the first two entries.
    if (mrz.size() <= 2) return !mrz.empty();

    float ratio[3];
    for (int i = 0; i < 3; ++i)
        ratio[i] = static_cast<float>(Width(mrz[i][0])) / static_cast<float>(std::max(Height(mrz[i][0]), 1));
    // Lines that all run vertically have their ratios inverted, so the comparison below works on
    // length over thickness in both cases.
    if (ratio[0] < 1 && ratio[1] < 1 && ratio[2] < 1)
        for (float& r : ratio) r = r > 0 ? 1.0f / r : 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float a = ratio[(i + 1) % 3], b = ratio[(i + 2) % 3];
        // The stubbiest of the three goes when the other two are clearly long: ratios 30, 12 and
        // 28 drop the second line. At most one line is removed.
        if (ratio[i] < a && ratio[i] < b && a > 15 && b > 15) {
            mrz.erase(mrz.begin() + i);
            break;
        }
    }
    return true;
}

int CConfirmRURuzuCorners::GetPassportHorOrVer(const MrzLines& mrz) {
    if (mrz.empty() || mrz[0].empty()) return kNoEntry;
    return IsHorizontalLine(mrz[0][0]) ? kHorizontal : kVertical;
}

int CConfirmRURuzuCorners::GetPassportDirect(const MrzLines& mrz, const tagRECT& text) {
    if (mrz.empty() || mrz[0].empty()) return kNoEntry;
    const tagRECT& L = mrz[0][0];
    // Sums of opposite edges are doubled centres, so no halving is needed. Text rows 100 to 500
    // against zone rows 700 to 760 compare 600 with 1460 and give 0; equal centres give 2, or 3
    // for a vertical zone.
    if (IsHorizontalLine(L)) return Lo(text.top) + Lo(text.bottom) >= Lo(L.top) + Lo(L.bottom) ? 2 : 0;
    return Lo(text.left) + Lo(text.right) >= Lo(L.left) + Lo(L.right) ? 3 : 1;
}

bool CConfirmRURuzuCorners::CalMRZElem(const MrzLines& mrz, int& maxHeight, int& maxWidth, int& meanWidth,
                                       int& meanHeight) {
    if (mrz.empty()) return false;
    // Index 0 is the line rectangle and is skipped below. If no entry has blocks, the means are 0
    // but the maxima stay at INT_MIN, so callers need entries with blocks.
    int32_t bigH = INT_MIN, bigW = INT_MIN, sumW = 0, sumH = 0, count = 0;
    for (const std::vector<tagRECT>& entry : mrz) {
        for (size_t i = 1; i < entry.size(); ++i) {
            const int32_t w = Width(entry[i]), h = Height(entry[i]);
            bigW = std::max(bigW, w);
            bigH = std::max(bigH, h);
            sumW += w;
            sumH += h;
            ++count;
        }
    }
    const int32_t n = count == 0 ? 1 : count;
    maxHeight = bigH;
    maxWidth = bigW;
    meanWidth = sumW / n;
    meanHeight = sumH / n;
    return true;
}

bool CConfirmRURuzuCorners::GetMRZRect(tagRECT& zone, const MrzLines& mrz) {
    if (mrz.empty() || mrz[0].empty()) return false;
    zone = mrz[0][0];
    // Entries after the second do not contribute to the zone rectangle.
    if (mrz.size() >= 2 && !mrz[1].empty()) zone = UnionRect(mrz[0][0], mrz[1][0]);
    return true;
}

// ---- page region and search rectangles ----------------------------------------------------------

bool CConfirmRURuzuCorners::CalPassportRegionBaseMRZ(tagRECT& page, MrzLines& mrz, int dir) {
    // Estimates the page from the zone alone: block size gives the page size, and the line nearest
    // the page edge anchors its position. It may also rewrite lines in mrz, which the caller goes
    // on using.
    if (mrz.empty() || mrz[0].empty()) return false;
    page = tagRECT{};
    int maxH = 0, maxW = 0, W = 0, H = 0;
    CalMRZElem(mrz, maxH, maxW, W, H);
    int32_t c;
    // c is about two character sizes across the zone. A maximum more than a quarter above the mean
    // is treated as an outlier: mean 20 with maximum 24 gives 44, with maximum 30 it gives 40.
    if (dir == 0 || dir == 2)
        c = H + (H < 4 * (maxH - H) ? H : maxH);
    else if (dir == 1 || dir == 3)
        c = W + (W < 4 * (maxW - W) ? W : maxW);
    else
        return false;
    // S is the page's side across the zone and K the side along it, in the ratio 88 to 125. c = 44
    // gives S = 704 and K = 1000.
    const int32_t S = 16 * c, K = 2000 * c / 88;

    tagRECT L = mrz[0][0];
    if (mrz.size() >= 2 && !mrz[1].empty()) {
        tagRECT& L0 = mrz[0][0];
        tagRECT& L1 = mrz[1][0];
        const int32_t w0 = Width(L0), w1 = Width(L1), h0 = Height(L0), h1 = Height(L1);
        // The shorter line takes the longer one's extent along the zone when it falls short by
        // more than slack.
        const auto alignAlong = [&](bool columns, int32_t slack) {
            const int32_t n0 = columns ? w0 : h0, n1 = columns ? w1 : h1;
            // At most one line changes, and two lines whose lengths differ by no more than the
            // slack both stay as they are.
            tagRECT* to = slack + n1 < n0 ? &L1 : (slack + n0 < n1 ? &L0 : nullptr);
            if (!to) return;
            const tagRECT& from = to == &L1 ? L0 : L1;
            (columns ? to->left : to->top) = columns ? from.left : from.top;
            (columns ? to->right : to->bottom) = columns ? from.right : from.bottom;
        };
        switch (dir) {
        case 0:
            // Only the second line is stretched; when it is also much shorter it takes the
            // first line's blocks.
            if (K + w1 < w0) {
                alignAlong(true, K);
                // w1 is still the length before stretching: 500 against 900 compares 750 < 900, so
                // the blocks are replaced too. Later block averages then come from the first
                // line's blocks.
                if (1.5 * w1 < w0) {
                    std::vector<tagRECT> stretched{mrz[1][0]};
                    stretched.insert(stretched.end(), mrz[0].begin() + 1, mrz[0].end());
                    mrz[1] = std::move(stretched);
                }
            }
            // Read through mrz and not through L1, because replacing mrz[1] above leaves that
            // reference dangling. The lower line is the one next to the page's bottom edge.
            L = mrz[0][0].bottom < mrz[1][0].bottom ? mrz[1][0] : mrz[0][0];
            break;
        case 1:
        case 3:
            alignAlong(false, H);
            // The anchor is the outer line again: the right one for a zone at the right, the left
            // one for a zone at the left.
            if (dir == 1)
                L = L0.right < L1.right ? L1 : L0;
            else
                L = L0.right < L1.right ? L0 : L1;
            break;
        default:  // 2
            alignAlong(true, W);
            L = L0.bottom < L1.bottom ? L0 : L1;
            break;
        }
    }

    const int32_t imgW = m_nImgWidth, imgH = m_nImgHeight;
    const auto low = [](int32_t v) { return v < 1 ? 1 : v; };
    const auto right = [&](int32_t v) { return v >= imgW ? imgW - 1 : v; };
    const auto bottom = [&](int32_t v) { return v >= imgH ? imgH - 1 : v; };
    const int32_t l = Lo(L.left), t = Lo(L.top), r = Lo(L.right), b = Lo(L.bottom);
    int32_t pl = 0, pt = 0, pr = 0, pb = 0;
    switch (dir) {
    case 0:
        // With S = 704 and K = 1000, a line at columns 100 to 950 with bottom 800 gives columns 52
        // to 1022 and rows 152 to 856, before the limits of the image apply.
        pl = low(l - 6 * K / 125);
        pt = low(b - 81 * S / 88);
        pr = right(r + 9 * K / 125);
        pb = bottom(std::max(pt + S, b));
        break;
    case 1:
        pt = low(t - 9 * K / 125);
        // The right edge is fixed first, because the left edge is measured back from its clamped
        // value. Taking the smaller of that and l keeps the zone line inside the page.
        pr = right(r + std::max(S / 11, W));
        pl = low(std::min(pr - S, l));
        pb = bottom(std::max(pt + K, b + 2 * H));
        break;
    case 2:
        pl = low(l - 9 * K / 125);
        // With the zone on top, the page begins S / 11 above the line and extends downwards by S.
        pt = low(t - S / 11);
        pr = right(std::max(pl + K, r + 2 * W));
        pb = bottom(std::max(pt + S, b));
        break;
    default:  // 3
        pt = low(t - 6 * K / 125);
        // Mirror case of direction 1: the left edge is set beside the zone and the page extends
        // rightwards by S.
        pl = low(l - std::max(S / 11, 2 * W));
        pr = right(std::max(pl + S, r));
        pb = bottom(std::max(pt + K, b + 2 * H));
        break;
    }
    page = tagRECT{pl, pt, pr, pb};
    return true;
}

bool CConfirmRURuzuCorners::CalMinMaxROIBaseTextRegionMRZ(tagRECT& inner, tagRECT& outer, tagRECT /*unused*/,
                                                          const tagRECT& page, const MrzLines& mrz, int dir) {
    // Builds two search limits for the page edges: inner lies inside the expected page and outer
    // lies around it, both offset by multiples of the block size so that they scale with the
    // image.
    inner = outer = tagRECT{};
    tagRECT Z;
    if (!GetMRZRect(Z, mrz) || dir < 0 || dir > 3) return false;
    int maxH = 0, maxW = 0, W = 0, H = 0;
    CalMRZElem(mrz, maxH, maxW, W, H);
    const int32_t zl = Lo(Z.left), zt = Lo(Z.top), zr = Lo(Z.right), zb = Lo(Z.bottom);
    const int32_t rl = Lo(page.left), rt = Lo(page.top), rr = Lo(page.right), rb = Lo(page.bottom);
    int32_t o[4];
    switch (dir) {
    case 0:
        // The side away from the zone comes from the page estimate, the other three from the zone,
        // and the cases below follow the same pattern. With W = 15, H = 20, page top 150 and a
        // zone at columns 100 to 900, rows 700 to 760, inner is 130, 290, 870, 740.
        inner = tagRECT{zl + 2 * W, rt + 7 * H, zr - 2 * W, zb - H};
        o[0] = rl - 4 * maxW, o[1] = rt - 7 * H, o[2] = rr + 3 * W, o[3] = rb + 3 * H;
        break;
    case 1:
        inner = tagRECT{static_cast<int32_t>(rl + 7.5 * W), zt + 2 * H, zr - 2 * W, zb - 2 * H};
        o[0] = rl - 5 * maxW, o[1] = rt - 2 * H, o[2] = rr + 2 * W, o[3] = rb + 3 * H;
        break;
    case 2:
        inner = tagRECT{zl + 2 * W, zt + 2 * H, zr - 2 * W, static_cast<int32_t>(rb - 4.5 * H)};
        o[0] = rl - 3 * maxW, o[1] = rt - 3 * H, o[2] = rr + 3 * W, o[3] = rb + 3 * H;
        break;
    default:
        inner = tagRECT{zl + 2 * W, zt + 2 * H, rr - 4 * W, zb - 2 * H};
        o[0] = rl - 2 * maxW, o[1] = rt - 2 * H, o[2] = rr + 5 * W, o[3] = rb + 4 * H;
        break;
    }
    // Only outer is clamped to the image; inner is passed on as computed.
    outer = tagRECT{std::max(o[0], 1), std::max(o[1], 1), o[2] >= m_nImgWidth ? m_nImgWidth - 1 : o[2],
                    o[3] >= m_nImgHeight ? m_nImgHeight - 1 : o[3]};
    return true;
}

// ---- corners --------------------------------------------------------------------------------------

bool CConfirmRURuzuCorners::isExpandImg(tagRECT& margins, tagPOINT topLeft, tagPOINT topRight, tagPOINT bottomLeft,
                                        tagPOINT bottomRight) {
    margins = tagRECT{};
    const int64_t imgW = m_nImgWidth, imgH = m_nImgHeight;
    const int64_t minX = std::min(topLeft.x, bottomLeft.x), minY = std::min(topLeft.y, topRight.y);
    const int64_t maxX = std::max(topRight.x, bottomRight.x), maxY = std::max(bottomLeft.y, bottomRight.y);
    // The margin puts the outermost corner two pixels inside the new border: minX = -5 gives 7,
    // which moves that corner to 2.
    if (minX < 0) margins.left = 2 - minX;
    if (minY < 0) margins.top = 2 - minY;
    // A corner at imgW + 4 gives a margin of 7, leaving two columns to its right.
    if (maxX > imgW - 1) margins.right = maxX - imgW + 3;
    if (maxY > imgH - 1) margins.bottom = maxY - imgH + 3;
    return margins.left != 0 || margins.top != 0 || margins.right != 0 || margins.bottom != 0;
}

bool CConfirmRURuzuCorners::ExpandImg(CRawImage& image, const tagRECT& margins) {
    if (image.IsEmpty()) return false;
    // Summed in 64 bits so that the INT_MAX test below sees the true size before it is narrowed.
    const int64_t width = image.m_nWidth + margins.left + margins.right;
    const int64_t height = image.m_nHeight + margins.top + margins.bottom;
    if (margins.left < 0 || margins.top < 0 || width > INT_MAX || height > INT_MAX || width <= 0 || height <= 0)
        return false;
    CRawImage grown;
    if (!grown.Init(static_cast<int>(width), static_cast<int>(height), image.m_nBitCount, 300)) return false;
    // White: every byte 255 at 8 and 24 bits; clear bits at 1 bit, where a set bit is black.
    const unsigned char white = image.m_nBitCount == 1 ? 0x00 : 0xFF;
    for (int y = 0; y < grown.m_nHeight; ++y) std::fill_n(grown.m_ppRows[y], grown.m_nRowBytes, white);
    // The old image lands at the left and top margins, the same shift the caller adds to its
    // corners.
    grown.CopyRegionFrom(image, tagRECT{0, 0, image.m_nWidth, image.m_nHeight}, static_cast<int>(margins.left),
                         static_cast<int>(margins.top));
    image = grown;
    return true;
}

int CConfirmRURuzuCorners::ConfirmPassportCorners(std::vector<tagPOINT>& corners, CRawImage& image, bool& expanded,
                                                  LIINE_INFO left, LIINE_INFO top, LIINE_INFO right,
                                                  LIINE_INFO bottom, int dir) {
    corners.clear();
    expanded = false;
    const auto cross = [&](const LIINE_INFO& a, const LIINE_INFO& b) {
        const std::pair<int, int> p = GetCrossPoint(a.ptStart, a.ptEnd, b.ptStart, b.ptEnd);
        return tagPOINT{p.first, p.second};
    };
    // Neighbouring edges are crossed as endless lines, so a corner may fall outside the image.
    tagPOINT tl = cross(left, top), tr = cross(right, top), bl = cross(left, bottom), br = cross(right, bottom);
    tagRECT margins;
    if (isExpandImg(margins, tl, tr, bl, br)) {
        expanded = true;
        // image stays unchanged when it cannot be grown, but expanded is already true by then, so
        // the return value has to be checked first.
        if (!ExpandImg(image, margins)) return -128;
        for (tagPOINT* p : {&tl, &tr, &bl, &br}) {
            p->x += margins.left;
            p->y += margins.top;
        }
    }
    switch (dir) {
    // The order is top left, top right, bottom left, bottom right of the upright page. With the
    // zone at the right, the image's bottom left corner is the page's top left, hence bl first. An
    // unknown direction leaves the list empty.
    case 0: corners = {tl, tr, bl, br}; break;
    case 1: corners = {bl, tl, br, tr}; break;
    case 2: corners = {br, bl, tr, tl}; break;
    case 3: corners = {tr, br, tl, bl}; break;
    default: break;
    }
    return 0;
}

// ---- the road -------------------------------------------------------------------------------------

int CConfirmRURuzuCorners::FindCornersCloudOrMBPassport(CRawImage& image, int width, int height) {
    if (image.IsEmpty()) return -101;
    const CRawImage backup(image);
    // Set before any helper runs, because the region, search and margin helpers clamp against
    // these two sizes.
    m_nImgWidth = image.m_nWidth;
    m_nImgHeight = image.m_nHeight;
    const auto fallback = [&]() {
        // The caller's image is restored first, so the road without a zone starts from the
        // original pixels.
        image = backup;
        return PassportNoFindMRZProcess(image, width, height);
    };

    CRawImage grey, binary;
    if (!ImgGrayAndBinary(image, grey, binary)) return -101;
    // The analysed region is inset by one pixel on each side, so three pixels is the smallest size
    // that leaves something inside: width 3 gives columns 1 to 2.
    if (binary.m_nBitCount != 1 || binary.m_nWidth < 3 || binary.m_nHeight < 3) return -120;
    libIPLayout::CAutoLayout layout;
    layout.SetLayoutAtttib(true, true);
    layout.Analyze(binary, tagRECT{1, 1, binary.m_nWidth - 1, binary.m_nHeight - 1}, 300);

    MrzLines mrz;
    if (!GetPassportMRZ(mrz, layout, binary)) return fallback();
    std::vector<libIPLayout::TextLineInfo> text;
    judgetCardHorOrVer(layout, text);
    const int orientation = GetPassportHorOrVer(mrz);
    tagRECT textRegion{};
    // From here a failure returns its own code; the fallback serves a missing zone and missing
    // edge lines.
    if (!confirmTextLineRegion(textRegion, text, orientation, true, m_nAvgLineHeight, m_nAvgLineWidth)) return -103;
    const int dir = GetPassportDirect(mrz, textRegion);
    tagRECT page{};
    if (!CalPassportRegionBaseMRZ(page, mrz, dir)) return -131;

    CRawImage pageCrop;
    CRawImage source(backup);
    // The skew is measured on the page alone, cut from a copy of the backup, so image itself stays
    // uncropped.
    source.Crop(&pageCrop, page);
    const double a = std::atan(pageCrop.DetectSkew()) * 180 / kPi;
    // Maps the skew into 0 to 180 degrees with the sign reversed: 2 becomes 178 and -2 becomes 2.
    m_dCardAngle = a > 0 ? 180 - a : std::fabs(a);

    tagRECT inner{}, outer{};
    if (!CalMinMaxROIBaseTextRegionMRZ(inner, outer, tagRECT{}, page, mrz, dir)) return -132;
    Lines candidates[4];  // left, top, right, bottom
    int status[4] = {};
    m_lineDetector.qxDetectCardLineBaseLSDFourEdge(grey, page, inner, outer, 0.8, candidates[0], candidates[1],
                                                   candidates[2], candidates[3], status, false);
    // Sides 1 left, 2 right, 3 top, 4 bottom, by their candidate lists.
    const int listOf[5] = {0, 0, 2, 1, 3};
    Lines selected[5];
    // The side numbering differs from the order of the candidate lists: side 2, the right, uses
    // list 2 and side 3, the top, uses list 1. Both steps must leave a line on success, since
    // element 0 is read below.
    for (int side = 1; side <= 4; ++side) {
        if (!SelectEdgeLinePassport(selected[side], page, inner, candidates[listOf[side]], side) ||
            !FilterPassportEdgeLine(selected[side], mrz, text, dir, side, &page, side == 3 ? &inner : nullptr))
            return fallback();
    }

    // Arguments go in as left, top, right, bottom, so side 3 comes before side 2. When the image
    // is grown, m_vecCorners refers to the grown image and m_bExpanded tells so.
    const int answer = ConfirmPassportCorners(m_vecCorners, image, m_bExpanded, selected[1][0], selected[3][0],
                                              selected[2][0], selected[4][0], dir);
    if (answer != 0) return answer;
    // Four corners are required before the lambdas below index the list up to 3.
    if (m_vecCorners.size() != 4) return -131;
    const auto x = [&](int i) { return static_cast<int>(m_vecCorners[static_cast<size_t>(i)].x); };
    const auto y = [&](int i) { return static_cast<int>(m_vecCorners[static_cast<size_t>(i)].y); };
    // Straightens image in place. The corner order already accounts for the direction, so the zone
    // ends at the bottom without a separate turn.
    if (!image.PerspectiveTransform(nullptr, x(0), y(0), x(1), y(1), x(2), y(2), x(3), y(3), width, height)) return -136;
    return 0;
}

// ---- further operations of the family -------------------------------------------------------------

bool CConfirmRURuzuCorners::CalPassportAngleBaseMRZ(float& angle, const MrzLines& mrz, int blockWidth,
                                                    int blockHeight) {
    if (mrz.empty() || mrz[0].empty()) return false;
    // The result is a mean slope, not degrees. It is set to 0 first, so it reads 0 when too few
    // blocks are found and the method returns false.
    angle = 0;
    const bool horizontal = GetPassportHorOrVer(mrz) == kHorizontal;
    float sum = 0;
    int pairs = 0;
    for (const std::vector<tagRECT>& entry : mrz) {
        // Blocks as (first, second, third, fourth) coordinates: transposed for a vertical zone.
        std::vector<tagRECT> group;
        for (size_t i = 1; i < entry.size(); ++i) {
            const tagRECT& r = entry[i];
            // Blocks more than 9 pixels off the given size are left out, so joined or broken
            // characters do not disturb the slope.
            if (horizontal && std::abs(Height(r) - blockHeight) <= 9) group.push_back(r);
            if (!horizontal && std::abs(Width(r) - blockWidth) <= 9) group.push_back(tagRECT{r.top, r.left, r.bottom, r.right});
        }
        // A line needs at least four fitting blocks to contribute.
        if (group.size() <= 3) continue;
        std::stable_sort(group.begin(), group.end(), [](const tagRECT& a, const tagRECT& b) { return a.left < b.left; });
        for (size_t i = 0; i + 1 < group.size(); ++i) {
            const tagRECT &p = group[i], &q = group[i + 1];
            const int64_t cp = (p.left + p.right) >> 1, cq = (q.left + q.right) >> 1;
            // Difference of neighbouring bottoms over the distance of their centres: bottoms 200
            // and 198 with centres 20 apart give 0.1, positive when the row rises to the right.
            // The minimum of 1 prevents a division by zero for blocks with the same centre.
            sum += static_cast<float>(static_cast<double>(p.bottom - q.bottom) / static_cast<double>(std::max<int64_t>(cq - cp, 1)));
            ++pairs;
        }
    }
    if (pairs == 0) return false;
    angle = sum / static_cast<float>(pairs);
    return true;
}

int CConfirmRURuzuCorners::IsPassportAfterPTTilt(CRawImage& image) {
    if (image.IsEmpty()) return -101;
    CRawImage copy(image);
    const double s = copy.DetectSkew();
    // Turns the image against its measured skew if that lies between 0.017 and 0.3; smaller and
    // larger values leave it as it is. The result is 0 in both cases, so it does not tell whether
    // a turn took place.
    if (std::fabs(s) >= 0.017 && std::fabs(s) <= 0.3) image.RotateEx(nullptr, 0, -s, 1, 1, 1);
    return 0;
}
