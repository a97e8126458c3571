/*
 * Finds a template region in the page images and drives the reading of its lines and units.
 * CLocateRegionProcess builds the rectangle from anchors, can tighten its borders by grey
 * statistics or by a column gap, and then looks for further anchors inside it. CRegionProcess::Run
 * passes that rectangle on to line locating and line processing; RecogUnitProcess is a separate
 * later pass over the lines this produced. The anchor list is shared by all stages, and the
 * template objects themselves receive the results. Convert turns relative positions into pixels
 * and must precede locating.
 */
#include "kernel/flow/RegionProcess.h"

#include <algorithm>
#include <cmath>

#include "foundation/log/StaticTime.h"
#include "kernel/flow/KeyWordProcess.h"
#include "kernel/flow/RecogItems.h"

namespace libRURuzuKernal {

namespace {

// Positions are ten-thousandths of the image size: 2500 with a size of 1920 gives 480. Multiplying
// before dividing keeps the precision, and the 64-bit value leaves room for the product.
int64_t Scale(int64_t value, int size) { return value * size / 10000; }

// The grey statistics a boundary search holds every line against: the mean M and deviation S of
// the whole rectangle (T the quietness a line's edge must reach) and the inner rectangle B.
struct BoundaryStats {
    tagRECT B;
    float M;
    float S;
    float T;
};

struct BoundaryScan {
    // Stays -1 when no scanned line qualifies as an edge; quietest is then the fallback.
    int64_t edge = -1;
    int64_t quietest;
    // Tells a real quietest line from the starting line that quietest is preset to.
    bool quieterFound = false;
};

// Scans lines from `from` to `to` (step +1 or -1) and answers the edge found (or -1) and the
// quietest line; a column spans B's rows, a row B's columns.
BoundaryScan ScanBoundaryLines(const CImageTool& tool, const CRawImage& image, const BoundaryStats& stats,
                               bool column, int64_t from, int64_t to, float threshold) {
    const tagRECT& B = stats.B;
    BoundaryScan result;
    result.quietest = from;
    // A line must be calmer than the rectangle as a whole to count as quiet. The value is
    // truncated, so after a line with deviation 12.8 the next must be below 12, and 12.5 does not
    // replace it.
    int quietValue = static_cast<int>(stats.S);
    const int64_t step = to >= from ? 1 : -1;
    for (int64_t v = from;; v += step) {
        float m = 0, s = 0;
        if (column)
            tool.HistogramAnalysisEx(image.m_pBits, static_cast<int>(v), static_cast<int>(B.top), 1,
                                     static_cast<int>(std::max<int64_t>(B.bottom - B.top, 1)), image.m_nRowBytes,
                                     m, s);
        else
            tool.HistogramAnalysisEx(image.m_pBits, static_cast<int>(B.left), static_cast<int>(v),
                                     static_cast<int>(std::max<int64_t>(B.right - B.left, 1)), 1, image.m_nRowBytes,
                                     m, s);
        if (s < quietValue) {
            quietValue = static_cast<int>(s);
            result.quietest = v;
            result.quieterFound = true;
        }
        // An edge is a uniform line whose grey stands apart from the whole. With M 120, S 30, T 10
        // and a threshold of 20, a line of mean 200 and deviation 4 ends the scan, while one of
        // mean 130 and deviation 4 is merely quiet.
        if (std::fabs(m - stats.M) > threshold && s < stats.T) {
            result.edge = v;
            break;
        }
        // Tested after the line has been measured, so the last line is included and from equal to
        // its end still measures one line.
        if (v == to) break;
    }
    return result;
}

}  // namespace

// ---- CLocateRegionProcess -----------------------------------------------------------------------

int CLocateRegionProcess::Convert(CLocateRegion& locate, int width, int height) {
    // The values are overwritten in place, so a second call would scale pixels as if they were
    // ten-thousandths.
    for (CAnchorLocateInfo& info : locate.vecAnchorLocateInfo) info.Convert(width, height);
    tagRECT& b = locate.rcMinRegion;
    b.left = Scale(b.left, width);
    b.right = Scale(b.right, width);
    b.top = Scale(b.top, height);
    b.bottom = Scale(b.bottom, height);
    for (CProcessImage& step : locate.vecProcessImage) step.Convert(width, height);
    return 1;
}

// Tries the source images in turn and answers 0 with the first that yields four sides and a
// rectangle with area, else 1. The rectangle is written while searching, so a failed attempt does
// not keep the caller's former value.
int CLocateRegionProcess::LocateRegion(CLocateRegion& locate, tagRECT& rect, std::vector<CAnchor>& anchors) {
    CStaticTime timer(std::string("CLocateRegionProcess::LocateRegion"));
    std::vector<int> indices;
    GetProcessImageIndex(locate.vecImageLightType, indices);
    const tagRECT& B = locate.rcMinRegion;
    for (int index : indices) {
        const CRawImage* source = m_vecFullImage[index];
        if (!source || source->IsEmpty()) continue;
        const int64_t W = source->m_nWidth, H = source->m_nHeight;
        // The region is located in the source image as it stands, or in a copy of it where the
        // region's steps change it: a frame's colour copy is tens of megabytes.
        const CRawImage* image = source;
        if (!locate.vecProcessImage.empty()) {
            // Copied afresh for each source, since the steps change the image in place and must
            // not build on the previous source's result.
            locate.imgRegion = *source;
            for (CProcessImage& step : locate.vecProcessImage) step.ProcessImage(locate.imgRegion);
            image = &locate.imgRegion;
        }
        // Sides: 0 left, 1 right, 2 top, 3 bottom.
        bool set[4] = {false, false, false, false};
        bool hasDefault[4] = {false, false, false, false};
        int64_t defaults[4] = {0, 0, 0, 0};
        for (const CAnchorLocateInfo& info : locate.vecAnchorLocateInfo) {
            const CAnchor* a = AnchorAt(anchors, info.nAnchorIndex);
            if (!a || info.anchorType < 1 || info.anchorType > 4) continue;
            const int side = info.anchorType - 1;
            const int64_t p = static_cast<int64_t>(a->anchorPos) + info.nDisToAnchor;
            // Left and top are held at 0 or above, right and bottom at the last column or row: in
            // an image 1920 wide, an anchor at 1900 with distance 50 gives 1919.
            const int64_t value = side == 0 || side == 2 ? std::max<int64_t>(p, 0)
                                  : side == 1            ? std::min<int64_t>(p, W - 1)
                                                         : std::min<int64_t>(p, H - 1);
            if (a->bEnable) {
                // The first enabled anchor that settles a side wins; later ones for it are passed
                // over.
                if (set[side]) continue;
                bool insideMinimum = false;
                switch (side) {
                    case 0: rect.left = value; insideMinimum = value > B.left; break;
                    case 1: rect.right = value; insideMinimum = value < B.right; break;
                    case 2: rect.top = value; insideMinimum = value > B.top; break;
                    default: rect.bottom = value; insideMinimum = value < B.bottom; break;
                }
                // For a ratio match, a side that would cut into the minimum region does not count
                // as found, so another anchor or a default may still supply it. With B.left at
                // 100, a left of 140 is such a case. Without a ratio match it is accepted.
                set[side] = !(m_bRatioMatched && insideMinimum);
            } else if (a->anchorType == 0) {
                // Unlike a unit's default in ConfirmPos, this one includes anchorPos. The last
                // default given for a side is the one kept.
                defaults[side] = value;
                hasDefault[side] = true;
            }
        }
        int64_t* sides[4] = {&rect.left, &rect.right, &rect.top, &rect.bottom};
        for (int side = 0; side < 4; ++side)
            if (!set[side] && hasDefault[side]) {
                *sides[side] = defaults[side];
                set[side] = true;
            }
        if (set[0] && set[1] && set[2] && set[3]) {
            // Defaults were not held against the minimum region, so the rectangle is widened here
            // until it contains it.
            if (m_bRatioMatched) {
                rect.left = std::min(rect.left, B.left);
                rect.top = std::min(rect.top, B.top);
                rect.right = std::max(rect.right, B.right);
                rect.bottom = std::max(rect.bottom, B.bottom);
            }
            // The answer is not looked at: when the borders cannot be refined, the anchor
            // rectangle stands.
            if (locate.bAccurateLocate) ConfirmBoundaryIn(*image, locate, rect, false, false, false, false);
            // Runs after the borders are settled because the search takes the final rectangle.
            CLocateAnchorProcess().LocateAnchors(locate.vecCLocateAnchor, rect, anchors);
            if (rect.left < rect.right && rect.top < rect.bottom) return 0;
        }
        // Cleared so that sides from this image cannot mix with those of the next.
        rect = tagRECT();
    }
    return 1;
}

// Narrows the rectangle to the first half of a blank gap between columns. It looks for three blank
// columns in a row, then for three inked ones after them. With left at 200, a gap starting at
// offset 40 and ink at 60, the result runs from 240 to 250. An answer of 2 leaves the rectangle as
// it was.
int CLocateRegionProcess::ConfirmGap(const CRawImage& image, tagRECT& rect) {
    if (image.m_nBitCount != 1 || image.IsEmpty() || rect.left < 0 || rect.top < 0 || rect.right <= rect.left)
        return 2;
    std::vector<ZQ_PROJINFO> proj(static_cast<size_t>(rect.right - rect.left));
    m_imageTool.VGetProjInfo(image.m_ppRows, image.m_nWidth, image.m_nHeight, proj.data(), &rect);
    // Keeps the look-ahead of two columns inside proj; a rectangle of three columns or fewer is
    // not searched and ends in 2.
    const int64_t limit = rect.right - rect.left - 3;
    int64_t d = -1, e = -1;
    for (int64_t i = 0; i < limit && e < 0; ++i) {
        const bool empty3 = !proj[i].nCount && !proj[i + 1].nCount && !proj[i + 2].nCount;
        const bool ink3 = proj[i].nCount && proj[i + 1].nCount && proj[i + 2].nCount;
        if (d < 0 && empty3) d = i;
        else if (d >= 0 && ink3) e = i;
    }
    if (d < 0 || e < 0) return 2;
    const int64_t oldLeft = rect.left;
    rect.left = oldLeft + d;
    rect.right = oldLeft + d + (e - d) / 2;
    return 0;
}

int CLocateRegionProcess::ConfirmBoundary(CLocateRegion& locate, tagRECT& rect, bool leftFixed, bool rightFixed,
                                          bool topFixed, bool bottomFixed) {
    // Works on imgRegion, which LocateRegion fills when the region has processing steps and Run
    // unloads afterwards.
    return ConfirmBoundaryIn(locate.imgRegion, locate, rect, leftFixed, rightFixed, topFixed, bottomFixed);
}

int CLocateRegionProcess::ConfirmBoundaryIn(const CRawImage& image, const CLocateRegion& locate, tagRECT& rect,
                                            bool leftFixed, bool rightFixed, bool topFixed, bool bottomFixed) {
    CStaticTime timer(std::string("CLocateRegionProcess::ConfirmBoundary"));
    // Answers 1 when the rectangle reaches beyond the image. The later 0 for an unsuitable image
    // means that the rectangle was kept, not that a border was found.
    if (rect.right > image.m_nWidth || rect.bottom > image.m_nHeight) return 1;
    if (leftFixed && rightFixed && topFixed && bottomFixed) return 0;
    // The gap search takes no notice of the individual fixed flags; fixing all four sides is what
    // prevents it.
    if (m_nRegionType == 3) return ConfirmGap(image, rect);
    // Grey statistics need an 8-bit image and a rectangle inside it.
    if (image.IsEmpty() || image.m_nBitCount != 8 || rect.left < 0 || rect.top < 0 || rect.right <= rect.left ||
        rect.bottom <= rect.top)
        return 0;
    const int W = image.m_nWidth, H = image.m_nHeight;
    float M = 0, S = 0;
    m_imageTool.HistogramAnalysisEx(image.m_pBits, static_cast<int>(rect.left), static_cast<int>(rect.top),
                                    static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top),
                                    image.m_nRowBytes, M, S);
    const float T = S / 3;
    // The inner rectangle, kept inside the image so that every scanned line is.
    tagRECT B = locate.rcMinRegion;
    B.left = std::clamp<int64_t>(B.left, 0, W - 1);
    B.right = std::clamp<int64_t>(B.right, 0, W - 1);
    B.top = std::clamp<int64_t>(B.top, 0, H - 1);
    B.bottom = std::clamp<int64_t>(B.bottom, 0, H - 1);
    const BoundaryStats stats{B, M, S, T};
    auto scan = [&](bool column, int64_t from, int64_t to, float threshold) {
        return ScanBoundaryLines(m_imageTool, image, stats, column, from, to, threshold);
    };
    // Each free side is scanned from the inner rectangle outwards, so the nearest edge wins. A
    // side already at or within the inner border is simply set to that border.
    if (!leftFixed) {
        if (rect.left >= B.left) {
            rect.left = B.left;
        } else {
            const BoundaryScan r = scan(true, B.left, rect.left, 15);
            // An edge on the outer border itself does not count. With the outer left at 50 and
            // B.left at 100, an edge at 80 gives 80; without one, a quietest column at 65 gives
            // 65, and if no column was calm the side falls back to 100.
            rect.left = std::max<int64_t>(r.edge > rect.left ? r.edge : r.quietest, 0);
        }
    }
    if (!rightFixed) {
        // The right side may equal the image width, which is one past the last column that can be
        // measured.
        const int64_t outer = std::min<int64_t>(rect.right, W - 1);
        if (outer <= B.right) {
            rect.right = B.right;
        } else {
            const BoundaryScan r = scan(true, B.right, outer, 20);
            // The test for 0 or more is needed because the -1 of a missing edge would also be
            // below rect.right.
            rect.right = std::min<int64_t>(r.edge >= 0 && r.edge < rect.right ? r.edge : r.quietest, W - 1);
        }
    }
    if (!topFixed) {
        if (rect.top >= B.top) {
            rect.top = B.top;
        } else {
            const BoundaryScan r = scan(false, B.top, rect.top, 20);
            int64_t v;
            // The top differs from the other sides when no row was calm: it goes to an edge on the
            // outer border, or else one row above the old top, so 40 becomes 39, instead of
            // shrinking to the inner border.
            if (r.edge > rect.top) v = r.edge;
            else if (r.quieterFound) v = r.quietest;
            else v = r.edge >= 0 ? r.edge : rect.top - 1;
            rect.top = std::max<int64_t>(v, 0);
        }
    }
    if (!bottomFixed) {
        const int64_t outer = std::min<int64_t>(rect.bottom, H - 1);
        if (outer <= B.bottom) {
            rect.bottom = B.bottom;
        } else {
            const BoundaryScan r = scan(false, B.bottom, outer, 20);
            rect.bottom = std::min<int64_t>(r.edge >= 0 && r.edge < rect.bottom ? r.edge : r.quietest, H - 1);
        }
    }
    return 0;
}

// ---- CRegionProcess -----------------------------------------------------------------------------

int CRegionProcess::SetDLRecogAttribute(std::map<int, int> attributes, int value) {
    m_mapDLAttribute = std::move(attributes);
    m_nGpuID = value;
    return 0;
}

int CRegionProcess::Convert(CRegion& region, int width, int height) {
    // Scaling runs down from the region to its lines, in place, so it belongs once to each freshly
    // loaded set of relative values.
    tagRECT& r = region.rcRegion;
    r.left = Scale(r.left, width);
    r.right = Scale(r.right, width);
    r.top = Scale(r.top, height);
    r.bottom = Scale(r.bottom, height);
    CLocateRegionProcess::Convert(region.locateRegion, width, height);
    CLocateLineProcess::Convert(region.locateLine, width, height);
    for (CLine& line : region.vecLine) CLineProcess::Convert(line, width, height);
    return 1;
}

int CRegionProcess::Run(CRegion& region, std::vector<CAnchor>& anchors, bool passTextLines) {
    ShareWith(m_locateRegion);
    // The type has to be set before locating, because type 3 switches border finding to the gap
    // search.
    m_locateRegion.SetRegionType(region.nRegionType);
    // The region's light types serve as the fallback and stay stored in the locating part
    // afterwards.
    if (region.locateRegion.vecImageLightType.empty())
        region.locateRegion.vecImageLightType = region.vecImageLightType;
    const int located = m_locateRegion.LocateRegion(region.locateRegion, region.rcRegion, anchors);
    // The image the region was located in is of no further use: a template read again, or
    // copied, does not carry it.
    region.locateRegion.imgRegion.Unload();
    // Answers 1 when the region and 2 when its lines were not located, so that no later stage
    // works on a missing rectangle.
    if (located != 0) return 1;
    CLocateInfo& lineInfo = region.locateLine.locateInfo;
    lineInfo.rcLocate = region.rcRegion;
    // Regions of these two types end with their rectangle; no lines are sought in them.
    if (region.nRegionType == 0 || region.nRegionType == 3) return 0;
    ShareWith(m_locateLine);
    if (lineInfo.vecImageLightType.empty()) lineInfo.vecImageLightType = region.vecImageLightType;
    // ProcessMRZCard comes through with false and so does not hand over the text line points.
    if (passTextLines) m_locateLine.SetTextLinesRect(m_vecTextLinePoints);
    if (m_locateLine.LocateLine(region, anchors) != 0) return 2;
    lineInfo.imgLocate.Unload();
    ShareWith(m_lineProcess);
    m_lineProcess.SetDLRecogAttribute(m_mapDLAttribute, m_nGpuID);
    // What single lines come to does not change the answer: once lines are located, the region
    // counts as processed.
    m_lineProcess.ProcessAllLine(region, anchors);
    return 0;
}

int CRegionProcess::Process(CRegion& region, std::vector<CAnchor>& anchors) { return Run(region, anchors, true); }

int CRegionProcess::ProcessMRZCard(CRegion& region, std::vector<CAnchor>& anchors) {
    return Run(region, anchors, false);
}

int CRegionProcess::RecogUnitProcess(CRegion& region, std::vector<CAnchor>& anchors, int oand0Position,
                                     CStdStr<wchar_t> oand0Index) {
    // Expects Run to have filled the lines, since a unit may take its characters and place from
    // them.
    ShareWith(m_recogUnitProcess);
    for (CLine& line : region.vecLine) {
        m_recogUnitProcess.SetDLRecogAttribute(m_mapDLAttribute, m_nGpuID);
        for (CRecogUnit& unit : line.vecRecogUnit) {
            // The character item gets the region's light types outright, whereas a whole-line item
            // keeps its own if it has some.
            unit.recogInfo.locateInfo.vecImageLightType = region.vecImageLightType;
            for (CRegionRecogInfo& item : unit.vecRegionRecogInfo)
                if (item.vecImageLightType.empty()) item.vecImageLightType = region.vecImageLightType;
            // The unit's answer is not looked at, so one that cannot be placed does not stop the
            // ones after it.
            m_recogUnitProcess.Process(line, unit, anchors, oand0Position, oand0Index);
        }
    }
    return 0;
}

bool CRegionProcess::RegionRectValid(const CRegion& region) const {
    const tagRECT& r = region.rcRegion;
    if (m_vecFullImage.empty() || !m_vecFullImage.front()) return false;
    // Compares the horizontal extent with the first full image; right may equal its width.
    return r.left < r.right && r.right <= m_vecFullImage.front()->m_nWidth;
}

int CRegionProcess::GetRegionImage(CRegion& region, CRawImage& out) {
    CStaticTime timer(std::string("CRegionProcess::GetRegionImage"));
    if (!RegionRectValid(region)) return 1;
    std::vector<int> indices;
    GetProcessImageIndex(region.vecImageLightType, indices);
    // Just the first matching image is used. If that entry is null or there is none, out keeps its
    // former content and the answer is still 0.
    if (!indices.empty() && m_vecFullImage[indices.front()]) {
        out = m_vecFullImage[indices.front()]->RegionCopy(region.rcRegion);
    }
    return 0;
}

int CRegionProcess::GetRegionImagePos(CRegion& region, tagRECT& out) {
    if (!RegionRectValid(region)) return 1;
    out = region.rcRegion;
    return 0;
}

}  // namespace libRURuzuKernal
