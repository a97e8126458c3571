// CCloudGeneral: the dispatcher, the per-kind entries and their post-processing, pre-scaling,
// grey and binary images, the skew estimators, the large-angle fallback and small helpers.
#include "cardkinds/CloudGeneral.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "cardkinds/CloudPorts.h"
#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerImages.h"
#include "corners/DetectDirectNew.h"
#include "corners/ExclusiveCard.h"
#include "detect/ImageScale.h"

// Puts the request state back to its defaults, so a road starts without key lines, images or angle
// from an earlier call. m_bAngleRotated is not touched here; OpenTextRoad clears it itself.
void CCloudGeneral::ResetTemporary() {
    m_vecIDRects.clear();
    m_imgWork.Unload();
    m_imgSrc.Unload();
    m_nWorkWidth = m_nWorkHeight = 0;
    m_nDstWidth = m_nDstHeight = 0;
    m_fDstRatio = 0.0f;
    m_bDstRatioValid = false;
    m_nDirect = 0;
    m_fAngle = 0.0f;
    m_bPassportRotate180 = false;
    m_bPtCropped = false;
    m_fScale = 1.0f;
    m_nBackBottom = 0;
    m_bBigAngle = false;
    m_bTopMRZ = false;
    m_fCharHeight = 10.0f;
}

// ---- dispatcher ----------------------------------------------------------------------------

int CCloudGeneral::ProcessAll(Images& out, CRawImage& image, int kind, int height, int width) {
    out.clear();
    switch (kind) {
        case 0: return ProcessRURuzu(out, image, 0, height, width);
        case 4: return ProcessTemporaryRURuzu(out, image, 4, height, width);
        case 5: return ProcessDrivingLicense(out, image, 5, height, width);
        // This case repeats the two steps of ProcessVehicleLicense; its crops get no width check
        // afterwards.
        case 6: ResetTemporary(); return ProcessVLCardFast(out, image, 6, height, width);
        case 13: return ProcessPassport(out, image, 13, height, width);
        case 2051: return ProcessJaPanVehicleLicense(out, image, 2051, height, width);
        default: return ProcessGeneral(out, image, kind, height, width);
    }
}

// Runs one road and then brings crops whose width is more than 20 percent off to the requested
// width. The reset has to come first, because the road itself stores the requested size in
// m_nDstWidth. One factor serves both directions, so the proportions stay: for a requested width
// of 1000, a crop 500 wide gets factor 2.0, while one 900 wide gives 1.11 and is left alone.
int CCloudGeneral::ProcessWithWidthCheck(int (CCloudGeneral::*road)(Images&, CRawImage&, int, int, int),
                                         Images& out, CRawImage& image, int kind, int height, int width) {
    ResetTemporary();
    const int answer = (this->*road)(out, image, kind, height, width);
    if (answer < 0) return answer;
    Images crops;
    // The swap empties the output, which is then refilled in the same order.
    crops.swap(out);
    for (CRawImage& crop : crops) {
        // A crop without width keeps its size (there is no factor to take).
        if (crop.m_nWidth > 0) {
            const float f = float(double(m_nDstWidth) / double(crop.m_nWidth));
            if (double(f) < 0.8 || double(f) > 1.2) CImageScale::ResizeImage(crop, f);
        }
        out.push_back(crop);
    }
    return answer;
}

// After the width check the crops are sorted by side, so success is reported as 0 from
// RURuzuExcluDst, not as the road's own answer; -6 means that no crop was recognised as a side.
int CCloudGeneral::ProcessRURuzu(Images& out, CRawImage& image, int kind, int height, int width) {
    const int answer = ProcessWithWidthCheck(&CCloudGeneral::ProcessRURuzuFast, out, image, kind, height, width);
    if (answer < 0) return answer;
    return RURuzuExcluDst(out, kind);
}

int CCloudGeneral::ProcessTemporaryRURuzu(Images& out, CRawImage& image, int kind, int height, int width) {
    return ProcessWithWidthCheck(&CCloudGeneral::ProcessTemporaryRURuzuFast, out, image, kind, height, width);
}

int CCloudGeneral::ProcessDrivingLicense(Images& out, CRawImage& image, int kind, int height, int width) {
    return ProcessWithWidthCheck(&CCloudGeneral::ProcessDLCardFast, out, image, kind, height, width);
}

int CCloudGeneral::ProcessVehicleLicense(Images& out, CRawImage& image, int kind, int height, int width) {
    ResetTemporary();
    return ProcessVLCardFast(out, image, kind, height, width);
}

int CCloudGeneral::ProcessPassport(Images& out, CRawImage& image, int kind, int height, int width) {
    const int answer = ProcessPassportEx(out, image, kind, height, width);
    // Only an answer equal to the kind goes on to the checks; other values, negative or not, go
    // back unchanged.
    if (answer != kind) return answer;
    ReCheckImg(out);
    // A single page is scaled to the requested size (a size below one pixel leaves it).
    if (out.size() == 1 && m_nDstWidth > 0 && m_nDstHeight > 0) {
        CRawImage& page = out.front();
        const int w = page.m_nWidth, h = page.m_nHeight;
        // The corners are passed as top left, top right, bottom left, bottom right. They span the
        // whole page, so it is stretched to the requested size even when its proportions differ.
        page.PerspectiveTransform(nullptr, 0, 0, w - 1, 0, 0, h - 1, w - 1, h - 1, m_nDstWidth, m_nDstHeight);
    }
    return 13;
}

int CCloudGeneral::ProcessJaPanVehicleLicense(Images& out, CRawImage& image, int kind, int height, int width) {
    out.clear();
    const int answer = ProcessJPDLTY(out, image, kind, height, width);
    if (answer < 0) return answer;
    // The recheck gets -1 here in place of the kind, unlike in ProcessGeneral. Both skip it when
    // the road has set m_bPtCropped.
    if (!m_bPtCropped) ReCheckImgTY(out, -1);
    return kind;
}

int CCloudGeneral::ProcessGeneral(Images& out, CRawImage& image, int kind, int height, int width) {
    out.clear();
    const int answer = ProcessTY(out, image, kind, height, width);
    if (answer < 0) return answer;
    if (!m_bPtCropped) ReCheckImgTY(out, kind);
    return kind;
}

// Reduces the crops to at most one per side: the first that the judge accepts for type 4, then the
// first it accepts for type 5. Kind 3 skips the first test and kind 2 the second. The output order
// is fixed whatever the input order: if the first crop passes only as 5 and the second as 4, the
// second is returned in front.
int CCloudGeneral::RURuzuExcluDst(Images& out, int kind) {
    if (out.empty()) return -6;
    const CRawImage* numberSide = nullptr;
    const CRawImage* authoritySide = nullptr;
    for (const CRawImage& crop : out) {
        if (crop.IsEmpty()) continue;
        ExclusiveCard judge(nullptr);
        if (kind != 3 && !numberSide) {
            if (judge.process(CRawImage(crop), 4) == 1) {
                numberSide = &crop;
                continue;
            }
        }
        if (kind != 2 && !authoritySide) {
            if (judge.process(CRawImage(crop), 5) == 1) authoritySide = &crop;
        }
    }
    Images kept;
    // The pointers refer to elements of the output list, so the crops are copied before the swap
    // replaces it.
    if (numberSide) kept.push_back(*numberSide);
    if (authoritySide) kept.push_back(*authoritySide);
    out.swap(kept);
    return out.empty() ? -6 : 0;
}

// ---- shared steps --------------------------------------------------------------------------

int CCloudGeneral::PreProcess(bool& resized, float& scale) {
    scale = 1.0f;
    if (m_imgWork.IsEmpty()) return -1;
    // The pixel count in 64 bits: a product that wrapped would pick the largest up-scaling.
    const int64_t n = int64_t(m_imgWork.m_nWidth) * m_imgWork.m_nHeight;
    struct Step {
        int64_t from;
        float scale;
    };
    // Lower bounds of the pixel count in falling order; the first one reached decides, so a new
    // step must keep the order. A 4000 x 3000 picture has 12000000 pixels, misses 15010000,
    // reaches 10010000 and is scaled by 0.25 to about 1000 x 750. Below 300000 pixels the factor
    // stays 2.0.
    static const Step kSteps[] = {{15010000, 0.2f}, {10010000, 0.25f}, {7010000, 0.3f}, {5010000, 0.5f},
                                  {3010000, 0.6f},  {2010000, 0.9f},   {700000, 1.0f},  {600000, 1.2f},
                                  {400000, 1.5f},   {300000, 1.8f}};
    scale = 2.0f;
    for (const Step& step : kSteps)
        if (n >= step.from) {
            scale = step.scale;
            break;
        }
    // Pictures from 700000 up to 2009999 pixels have factor 1.0 and skip this block. The flag is
    // only ever set here, so the caller must start it as false.
    if (scale < 0.999999f || scale > 1.000001f) {
        // A scaled colour picture is already grey when GreyAndBinary sees it, so the colour filter
        // chosen there acts only on 24-bit pictures that kept their size.
        if (m_imgWork.m_nBitCount == 24) m_imgWork.TrueColorToGray(nullptr, 0);
        CImageScale::ResizeImage(m_imgWork, scale);
        resized = true;
    }
    m_nWorkWidth = m_imgWork.m_nWidth;
    m_nWorkHeight = m_imgWork.m_nHeight;
    GetCGRatio();
    return 0;
}

int CCloudGeneral::OpenTextRoad(Images& out, CRawImage& image, int height, int width, const TextRoadSteps& steps,
                                CRawImage& grey, CRawImage& binary) {
    // This refusal comes before any member or the output is changed.
    if (image.m_nHeight < 51 || image.m_nWidth < 51) return -1;
    m_bPtCropped = false;
    m_bBigAngle = false;
    out.clear();
    m_vecIDRects.clear();
    m_imgSrc = image;
    m_nDstHeight = height;
    m_nDstWidth = width;
    m_nDirect = 0;
    m_fScale = 1.0f;
    m_bAngleRotated = false;
    m_imgWork = m_imgSrc;
    m_fCharHeight = 10.0f;

    bool resized = false;
    if (PreProcess(resized, m_fScale) < 0) return -2;
    (this->*steps.images)(grey, binary);

    CDetectDirectNew judge;
    m_nDirect = judge.CheckDirect2017(grey, binary, true, steps.directType);
    if (m_nDirect != 0) {
        const auto option = static_cast<unsigned long>(m_nDirect);
        // Source, grey and binary must make the same turns, or work coordinates divided by
        // m_fScale would no longer point at the same spot in the source.
        m_imgSrc.Rotate(nullptr, option, 0.0);
        grey.Rotate(nullptr, option, 0.0);
        binary.Rotate(nullptr, option, 0.0);
    }
    // The chosen estimator leaves its result in m_fAngle; when it returns false nothing is
    // rotated.
    if (steps.licenceAngle ? GetAngleDVCard(grey, binary) : GetAngleRURuzu(grey, binary)) {
        m_bAngleRotated = true;
        grey.RotateEx(nullptr, 0, m_fAngle, 1, 0, 1);
        binary.RotateEx(nullptr, 0, m_fAngle, 1, 0, 1);
        m_imgSrc.RotateEx(nullptr, 0, m_fAngle, 1, 0, 1);
    }
    // The work image was not turned with the others, so the straightened grey replaces it, and the
    // size is read again because turning can change it.
    m_imgWork = grey;
    m_nWorkWidth = m_imgWork.m_nWidth;
    m_nWorkHeight = m_imgWork.m_nHeight;
    return 0;
}

namespace {

// A 1-bit picture is its own binary image and the grey is derived from it; otherwise the grey
// comes first and is thresholded. An empty picture or another depth leaves both outputs as they
// were.
void GreyAndBinary(CRawImage& work, CRawImage& grey, CRawImage& binary, int colourFilter) {
    if (work.IsEmpty()) return;
    switch (work.m_nBitCount) {
        case 1:
            binary = work;
            binary.BinToGray(&grey);
            break;
        case 8:
            grey = work;
            grey.GrayToBinary(&binary, 6);
            break;
        case 24:
            work.TrueColorToGray(&grey, colourFilter);
            grey.GrayToBinary(&binary, 6);
            break;
        default: break;
    }
}

}  // namespace

void CCloudGeneral::GetGrayBinImg(CRawImage& grey, CRawImage& binary) { GreyAndBinary(m_imgWork, grey, binary, -1); }

void CCloudGeneral::GetGrayBinImgDV(CRawImage& grey, CRawImage& binary) { GreyAndBinary(m_imgWork, grey, binary, 0); }

bool CCloudGeneral::GetAngleRURuzu(CRawImage& grey, CRawImage& binary) {
    // Cleared first, so that an early return leaves no old angle behind.
    m_fAngle = 0.0f;
    if (grey.IsEmpty() || binary.IsEmpty()) return false;
    CRawImage copy(binary);
    TextLines lines;
    GetTextLines(copy, lines);
    return GetAngleRURuzuProcess(lines);
}

// Measures the skew from character-sized components grouped into horizontal lines. The grey image
// plays no part.
bool CCloudGeneral::GetAngleDVCard(const CRawImage& /*grey*/, const CRawImage& binary) {
    CRawImage copy(binary);
    std::vector<tagRECT> chars;
    for (const tagRECT& r : corners::ConnectedRects(copy)) {
        const int w = int(r.right - r.left), h = int(r.bottom - r.top);
        if (w < 7 || w > 99 || h < 7 || h > 99) continue;
        // Both ratios must exceed 0.4, which drops strokes and rules: 20 x 60 gives 0.33 and is
        // dropped, 20 x 45 gives 0.44 and stays.
        if (double(w) / h > 0.4 && double(h) / w > 0.4) chars.push_back(r);
    }
    std::vector<std::vector<tagRECT>> lines;
    bool flag = false;
    GetValidHorTextLine(copy, chars, lines, flag);
    if (lines.empty()) return false;
    return CalDVCardAngle(lines, true, m_fAngle);
}

// Note the order: height comes before width here, but the corner finder and the transform take
// width first. The output is written only when corners were found.
bool CCloudGeneral::ToBigAngle(CRawImage source, CRawImage& out, int height, int width) {
    int c[8] = {};
    const int answer = cardkinds::VideoCorners().RTFindFourConers(source, width, height, c);
    if (answer > 0)
        source.PerspectiveTransform(&out, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], width, height);
    return answer > 0;
}

// Upright bounding box of four corners given in any order, clamped to the picture. With W = 205, x
// values of -5, 3, 200 and 210 give left 0 and right 205. Corners wholly beyond an edge give an
// inverted rectangle, for example left 300 and right 205, and the answer is still 0.
int CCloudGeneral::GetDLCropRect(int W, int H, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                                 tagRECT& rect) {
    rect.left = std::max(std::min({x1, x2, x3, x4}), 0);
    rect.top = std::max(std::min({y1, y2, y3, y4}), 0);
    rect.right = std::min(std::max({x1, x2, x3, x4}), W);
    rect.bottom = std::min(std::max({y1, y2, y3, y4}), H);
    return 0;
}

// Decides whether the text belongs to one card or to two side by side or stacked. A long box is
// halved at its centre, and each half needs at least 4 lines to count as a card: 10 lines split 5
// and 5 mean two cards, 7 and 3 mean one. The direction flag is written only when the answer is
// false.
bool CCloudGeneral::CheckIsSingle(tagRECT box, TextLines lines, bool& vertical) {
    const int n = int(lines.size());
    if (n <= 9) return true;
    const int bw = int(box.right - box.left), bh = int(box.bottom - box.top);
    auto countUpTo = [&](int64_t mid, bool byY) {
        int k = 0;
        for (const auto& line : lines) {
            const tagRECT& r = line.rcLine;
            if ((byY ? (r.top + r.bottom) / 2 : (r.left + r.right) / 2) <= mid) ++k;
        }
        return k;
    };
    if (double(bh) / bw > 1.3) {
        const int k = countUpTo((box.top + box.bottom) / 2, true);
        if (k >= 4 && n - k > 3) {
            vertical = true;
            return false;
        }
    } else if (double(bw) / bh > 2.0) {
        const int k = countUpTo((box.left + box.right) / 2, false);
        if (k >= 4 && n - k > 3) {
            vertical = false;
            return false;
        }
    }
    return true;
}

// Tells whether b can follow a in one text line. For heights 30 and 24 the tolerance is min(10, 8)
// = 8: the height difference of 6 passes, the gap must stay under 27 and the centres may be at
// most 8 apart. Heights below 3 give tolerance 0 and always fail.
bool CCloudGeneral::VsIsValidNNC(const tagRECT& a, const tagRECT& b, bool horizontal) {
    if (!horizontal) return false;
    const int ha = int(a.bottom - a.top), hb = int(b.bottom - b.top);
    const int m = std::min(ha / 3, hb / 3);
    if (std::abs(ha - hb) >= m) return false;
    // Only a gap to the right is limited; a negative one passes, so a is expected to be the left
    // box.
    if (int(b.left - a.right) >= int(0.9 * ha)) return false;
    if (std::llabs((b.top + b.bottom) / 2 - (a.top + a.bottom) / 2) > m) return false;
    return true;
}

bool CCloudGeneral::IsBlackImage(CRawImage& grey) {
    CConfirmRURuzuCorners judge;
    return judge.IsBlackImageEx(grey);
}

