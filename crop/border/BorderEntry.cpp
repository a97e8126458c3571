// Card-border detection: settings, the stored background, the entry ProdDetectCardBorder, the
// preparation of the working images, line detection and the big-angle pre-check.
//
// The entry works on three working images (scaled copy, grey, binary) of the caller's image and,
// when a background of the same size and depth is stored, on those of the absolute difference
// against it (lines are then found in the difference's grey image).  Corners go back to the
// caller's pixels by dividing by the scale (truncated).  A frame whose longer side exceeds
// border::kLongestWorkingSide is scaled down to it even when the caller asked for no scaling
// (or for less), so that the work stays bounded on frames of tens of megapixels.
//
// The general road expects a scanner's capture.  For a card photographed by a camera it falls
// back on the card found by its outline alone (BorderCamera.cpp), answered as a four-line card
// (1, four corners, angle 0): when the pre-check finds the text leaning but no print leans on
// that card (the card itself is turned, or the text was another object's), when the road finds
// no rectangle or no angle, and when the road's outline parts from its surroundings less than
// half as clearly as that card's.  A print leaning on a card lying square keeps the pre-check's
// answer, and a road whose outline parts clearly keeps its own.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "crop/AutoCrop.h"
#include "crop/CropGeometry.h"
#include "crop/border/BorderJudge.h"
#include "detect/ImageScale.h"
#include "imagelib/components/ConnectAnalyzer.h"

using cropgeom::RectH;
using cropgeom::RectW;

namespace {

constexpr double kPi = 3.141592653589793;

// The byte-wise absolute difference of two images of one size and depth.
bool DifferenceImage(const CRawImage& image, const CRawImage& background, CRawImage& out) {
    if (!out.Init(background.m_nWidth, background.m_nHeight, background.m_nBitCount, image.m_nXDpi)) return false;
    const int bytes = std::min(image.m_nRowBytes, background.m_nRowBytes);
    for (int y = 0; y < out.m_nHeight; ++y) {
        const unsigned char* a = image.m_ppRows[y];
        const unsigned char* b = background.m_ppRows[y];
        unsigned char* d = out.m_ppRows[y];
        for (int i = 0; i < bytes; ++i) d[i] = static_cast<unsigned char>(std::abs(int(a[i]) - int(b[i])));
    }
    return true;
}

// The pre-check's character boxes: components of 9 to 99 pixels a side, not too slender.
CAutoCrop::Rects CharacterBoxes(const CRawImage& binary) {
    CRawImage copy(binary);
    CConnectAnalyzer analyser(&copy);
    CAutoCrop::Rects boxes;
    if (analyser.Analyse(nullptr)) {
        for (int i = 0; i < analyser.m_ConnectBlocks.GetSize(); ++i) {
            const tagRECT& r = analyser.m_ConnectBlocks[i].m_rect;
            const int w = RectW(r), h = RectH(r);
            if (w < 9 || w > 99 || h < 9 || h > 99) continue;
            if (double(w) / h > 0.4 && double(h) / w > 0.5) boxes.push_back(r);
        }
    }
    return boxes;
}

// Whether the print on a card found by its outline leans against that outline as the big-angle
// pre-check measures a lean: the pre-check's text chains of the character boxes inside the
// card, their angle against the outline's.  False when no chain lies inside.
bool PrintLeansOnCard(CAutoCrop& crop, const CRawImage& binary, const FOUR_POINTS& card, float lean) {
    CAutoCrop::Rects inside;
    for (const tagRECT& r : CharacterBoxes(binary)) {
        const tagPOINT centre{(r.left + r.right) >> 1, (r.top + r.bottom) >> 1};
        if (crop.PtInRect(centre, card.pt[0], card.pt[2], card.pt[3], card.pt[1])) inside.push_back(r);
    }
    std::vector<CAutoCrop::Rects> groups;
    bool horizontal = true;
    crop.ProdPreGetText(inside, groups, horizontal);
    if (groups.empty()) return false;
    float text = 0.0f;
    crop.ProdPreGetAngle(groups, horizontal, text);
    const double t = (CAutoCrop::m_bIsVerification ? 0.01 : 2.0) * kPi / 180;
    return std::fabs(double(text) - double(lean)) > t;
}

int CentreX(const tagRECT& r) { return static_cast<int>((r.left + r.right) / 2); }
int CentreY(const tagRECT& r) { return static_cast<int>((r.top + r.bottom) / 2); }

}  // namespace

void CAutoCrop::SetProdCardType(int kind, int size2, int size1) {
    m_nProdCardType = kind;
    m_nProdSize2 = size2;
    m_nProdSize1 = size1;
}

int CAutoCrop::SetDeviceAttribute(int attr1, int attr2, int) {
    m_nDeviceAttr1 = attr1;
    m_nDeviceAttr2 = attr2;
    return 0;
}

// The caller's rows may be unpadded: only the bytes the pixels need are copied from each row.
int CAutoCrop::LoadImageDataBackGround(unsigned char** rows, int width, int height, int bitCount) {
    m_imgBackGround.Unload();
    if (!rows || width <= 0 || height <= 0 || (bitCount != 1 && bitCount != 8 && bitCount != 24)) return -1;
    const int64_t needed = bitCount == 1 ? (int64_t(width) + 7) / 8 : int64_t(width) * (bitCount / 8);
    for (int y = 0; y < height; ++y)
        if (!rows[y]) return -1;
    if (!m_imgBackGround.Init(width, height, bitCount, 300)) {
        m_imgBackGround.Unload();
        return -1;
    }
    for (int y = 0; y < height; ++y) std::memcpy(m_imgBackGround.m_ppRows[y], rows[y], static_cast<size_t>(needed));
    return 0;
}

int CAutoCrop::ProdGetDirectAngle(int& direct, float& angle) {
    direct = m_nProdDirect;
    angle = m_fAngle;
    return 0;
}

int CAutoCrop::ProdDetectCardBorder(CRawImage& image, bool& cornersValid, bool& special, int& x1, int& y1, int& x2,
                                    int& y2, int& x3, int& y3, int& x4, int& y4, bool scaleImage, float scale,
                                    bool frameFilter) {
    if (image.IsEmpty() || image.m_nHeight < 600 || image.m_nWidth < 800) return 0;
    const int width = image.m_nWidth, height = image.m_nHeight;
    // A frame larger than the route works at is searched in a copy reduced to it, unless the
    // caller reduces it further.  The working scale is set on every call: a reduced frame's scale
    // does not carry over to the next frame.
    const float fit = static_cast<float>(border::kLongestWorkingSide) / static_cast<float>(std::max(width, height));
    if (fit < 1.0f && (!scaleImage || scale > fit)) {
        scaleImage = true;
        scale = fit;
    }
    m_fProdScale = 1.0f;
    m_nProdImageWidth = width;
    m_fAngle = 0.0f;
    cornersValid = false;
    m_bProdSpecial = false;
    m_bProdJudgeDirect = true;
    m_bProdCornerValid = false;
    m_ptProdCorner = FOUR_POINTS{};
    m_bProdSizesScaled = false;

    // Background difference, only against a stored picture of the same size and depth.
    CRawImage dScaled, dGrey, dBinary;
    const bool useBackground = !m_imgBackGround.IsEmpty() && m_imgBackGround.m_nWidth == width &&
                               m_imgBackGround.m_nHeight == height &&
                               m_imgBackGround.m_nBitCount == image.m_nBitCount &&
                               (image.m_nBitCount == 24 || image.m_nBitCount == 8);
    if (useBackground) {
        CRawImage difference;
        if (!DifferenceImage(image, m_imgBackGround, difference)) return -301;
        bool doScale = scaleImage;
        float f = scale;
        if (!ProdGet3Image(difference, dScaled, dGrey, dBinary, doScale, f)) return -301;
    }
    CRawImage scaled, grey, binary;
    {
        bool doScale = scaleImage;
        float f = scale;
        if (!ProdGet3Image(image, scaled, grey, binary, doScale, f)) return -301;
    }

    // The card found by its outline (general road only), searched once when first needed.
    const bool generalRoad = m_nProdCardType < 1 || m_nProdSize2 < 51 || m_nProdSize1 < 51;
    CRawImage& lineImage = useBackground ? dGrey : grey;
    FOUR_POINTS card;
    float cardLean = 0.0f;
    int cardSearch = -1;  // not yet, 0 nothing found, 1 found
    const auto cameraCard = [&]() {
        if (cardSearch < 0) {
            m_nWidth = lineImage.m_nWidth;
            m_nHeight = lineImage.m_nHeight;
            cardSearch = generalRoad && border::CameraCard(*this, useBackground ? dScaled : scaled, card, cardLean);
        }
        return cardSearch == 1;
    };
    const double s = scaleImage ? static_cast<double>(scale) : 1.0;
    const auto out = [s](int64_t v) { return static_cast<int>(static_cast<double>(v) / s); };
    // The camera's card as the border: four corners, judged for direction like the four-line
    // candidate, whose corners carry the turn (angle 0).
    const auto reportCard = [&]() {
        const tagPOINT* p = card.pt;
        tagRECT bound{std::min(p[0].x, p[2].x), std::min(p[0].y, p[1].y), std::max(p[1].x, p[3].x),
                      std::max(p[2].y, p[3].y)};
        m_bProdResult = true;
        m_bProdSpecial = false;
        m_bProdJudgeDirect = true;
        m_bProdCornerValid = true;
        m_ptProdCorner = card;
        ProdJudgeDirect(grey, bound);
        m_fAngle = 0.0f;
        special = false;
        cornersValid = true;
        x1 = out(p[0].x), y1 = out(p[0].y), x2 = out(p[1].x), y2 = out(p[1].y);
        x3 = out(p[2].x), y3 = out(p[2].y), x4 = out(p[3].x), y4 = out(p[3].y);
        return 1;
    };

    if (!frameFilter) {
        float ignored = 0.0f;
        if (ProdPreIsBigAngle(binary, ignored)) {
            // The text leans.  A card whose outline the camera search finds, and on which no
            // print leans against that outline as the pre-check measures it (the text was
            // another object's, or the card is turned with its print), is described by its
            // corners; a print leaning on its card stays the pre-check's answer.
            if (cameraCard() && !PrintLeansOnCard(*this, binary, card, cardLean)) return reportCard();
            // Tilted: no border is reported, so every corner is marked -1 rather than left stale.
            special = false;
            x1 = y1 = x2 = y2 = x3 = y3 = x4 = y4 = -1;
            return 2;
        }
    }

    m_nWidth = lineImage.m_nWidth;
    m_nHeight = lineImage.m_nHeight;
    Lines hor, ver;
    ProdDetectLine(lineImage, hor, ver, 0.5);
    if (frameFilter) ProdFiltRoteLine(lineImage, hor, ver);
    if (hor.empty() && ver.empty()) return -302;

    m_bProdResult = true;
    tagRECT rect{};
    if (!ProdGetDstRect(grey, binary, hor, ver, rect)) return cameraCard() ? reportCard() : -303;
    if (generalRoad) {
        // A second opinion where the road's outline parts little from its surroundings: a card
        // found by its own outline, elsewhere, whose sides (all but the weakest) part it at least
        // twice as clearly, is the border.
        FOUR_POINTS road = m_ptProdCorner;
        if (!m_bProdCornerValid) {
            road.pt[0] = tagPOINT{rect.left, rect.top};
            road.pt[1] = tagPOINT{rect.right, rect.top};
            road.pt[2] = tagPOINT{rect.left, rect.bottom};
            road.pt[3] = tagPOINT{rect.right, rect.bottom};
        }
        const double roadContrast = border::OutlineContrast(grey, road);
        if (2 * roadContrast < 255 && cameraCard()) {
            double apart = 0;
            for (int i = 0; i < 4; ++i)
                apart = std::max(apart, std::hypot(double(road.pt[i].x - card.pt[i].x),
                                                   double(road.pt[i].y - card.pt[i].y)));
            const double diagonal =
                std::hypot(double(card.pt[3].x - card.pt[0].x), double(card.pt[3].y - card.pt[0].y));
            if (apart > 0.02 * diagonal && border::OutlineContrast(grey, card) > 2 * roadContrast) return reportCard();
        }
    }
    if (m_bProdJudgeDirect) ProdJudgeDirect(grey, rect);
    m_bProdCornerValid = m_bProdCornerValid && !m_bProdSpecial;
    if (!frameFilter && !ProdGetCardAngle(grey, binary, rect, hor, ver)) return cameraCard() ? reportCard() : -304;

    special = m_bProdSpecial;
    cornersValid = m_bProdCornerValid;
    if (cornersValid) {
        const tagPOINT* p = m_ptProdCorner.pt;
        x1 = out(p[0].x), y1 = out(p[0].y), x2 = out(p[1].x), y2 = out(p[1].y);
        x3 = out(p[2].x), y3 = out(p[2].y), x4 = out(p[3].x), y4 = out(p[3].y);
    } else {
        const int L = out(rect.left), T = out(rect.top), R = out(rect.right), B = out(rect.bottom);
        x1 = x3 = L > 0 ? L : 0;
        y1 = y2 = T > 0 ? T : 0;
        x2 = x4 = R < width ? R : width - 1;
        y3 = y4 = B < height ? B : height - 1;
    }
    return m_bProdResult ? 1 : 2;
}

bool CAutoCrop::ProdGet3Image(CRawImage& source, CRawImage& scaled, CRawImage& grey, CRawImage& binary,
                              bool& scaleImage, float& scale) {
    if (scaleImage) {
        // A colour source is scaled from a grey copy; the caller's pixels stay as they are.
        CRawImage greySource;
        CRawImage* from = &source;
        if (source.m_nBitCount == 24) {
            source.TrueColorToGray(&greySource, -1);
            from = &greySource;
        }
        CImageScale::ImageScale(*from, scaled, scale, scale, 0);
        m_fProdScale = scale;
        if (!m_bProdSizesScaled) {
            m_nProdSize1 = static_cast<int>(static_cast<float>(m_nProdSize1) * scale);
            m_nProdSize2 = static_cast<int>(static_cast<float>(m_nProdSize2) * scale);
            m_bProdSizesScaled = true;
        }
    } else {
        scaled = source;
    }
    if (scaled.IsEmpty()) return false;
    switch (scaled.m_nBitCount) {
        case 24:
            scaled.TrueColorToGray(&grey, 0);
            grey.GrayToBinary(&binary, 6);
            break;
        case 8:
            grey = scaled;
            scaled.GrayToBinary(&binary, 6);
            break;
        case 1:
            scaled.BinToGray(&grey);
            binary = scaled;
            break;
        default: return false;
    }
    return !grey.IsEmpty() && !binary.IsEmpty();
}

void CAutoCrop::ProdDetectLine(CRawImage& grey, Lines& hor, Lines& ver, double scale) {
    DetectLine(grey, hor, ver, scale);
}

bool CAutoCrop::ProdPreIsBigAngle(const CRawImage& binary, float&) {
    m_imgWork = binary;
    std::vector<Rects> groups;
    bool horizontal = true;
    ProdPreGetText(CharacterBoxes(binary), groups, horizontal);
    if (groups.empty()) return false;
    return ProdPreGetAngle(groups, horizontal, m_fAngle);
}

void CAutoCrop::ProdPreGetText(Rects boxes, std::vector<Rects>& groups, bool& horizontal) {
    std::vector<Rects> rows, columns;
    GetHorText(boxes, rows);
    GetVerText(boxes, columns);
    std::sort(rows.begin(), rows.end(), sort_text_long);
    std::sort(columns.begin(), columns.end(), sort_text_long);
    const auto firstThree = [](const std::vector<Rects>& g) {
        size_t n = 0;
        for (size_t i = 0; i < g.size() && i < 3; ++i) n += g[i].size();
        return n;
    };
    if (firstThree(rows) < firstThree(columns)) {
        groups = std::move(columns);
        horizontal = false;
    } else {
        groups = std::move(rows);
        horizontal = true;
    }
}

namespace {

// Chains of like boxes along one axis: each unmarked box starts a chain that takes every later
// unmarked box continuing its last box; chains of four or more are kept.
void ChainBoxes(CAutoCrop& crop, CAutoCrop::Rects boxes, std::vector<CAutoCrop::Rects>& groups, bool horizontal) {
    std::sort(boxes.begin(), boxes.end(), horizontal ? CAutoCrop::sort_x : CAutoCrop::sort_y);
    std::vector<bool> marked(boxes.size(), false);
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (marked[i]) continue;
        CAutoCrop::Rects chain{boxes[i]};
        marked[i] = true;
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            if (marked[j] || !crop.PreIsValidNNC(chain.back(), boxes[j], horizontal)) continue;
            chain.push_back(boxes[j]);
            marked[j] = true;
        }
        if (chain.size() >= 4) groups.push_back(std::move(chain));
    }
}

}  // namespace

void CAutoCrop::GetHorText(Rects boxes, std::vector<Rects>& groups) { ChainBoxes(*this, std::move(boxes), groups, true); }
void CAutoCrop::GetVerText(Rects boxes, std::vector<Rects>& groups) {
    ChainBoxes(*this, std::move(boxes), groups, false);
}

bool CAutoCrop::PreIsValidNNC(const tagRECT& a, const tagRECT& b, bool horizontal) {
    const int aw = RectW(a), bw = RectW(b), ah = RectH(a), bh = RectH(b);
    if (aw <= 0 && bw <= 0 && ah <= 0 && bh <= 0) return false;
    // A zero side gives an infinite quotient, so a degenerate box never continues a chain.
    const float qh = static_cast<float>(cropgeom::Ratio(std::max(ah, bh), std::min(ah, bh)));
    const float qw = static_cast<float>(cropgeom::Ratio(std::max(aw, bw), std::min(aw, bw)));
    if (qh > 1.8f || qw > 1.9f) return false;
    if (horizontal) {
        const int m = std::min(ah, bh);
        return std::abs(ah - bh) < 0.5 * m && b.left - a.right < static_cast<int>(0.6 * ah) &&
               std::abs(CentreY(b) - CentreY(a)) <= 0.8 * m;
    }
    const int m = std::min(aw, bw);
    return std::abs(aw - bw) < 0.5 * m && b.top - a.bottom < static_cast<int>(0.6 * aw) &&
           std::abs(CentreX(b) - CentreX(a)) <= 0.8 * m;
}

bool CAutoCrop::ProdPreGetAngle(std::vector<Rects> groups, bool horizontal, float& angle) {
    angle = 0.0f;
    const size_t m = std::min<size_t>(groups.size(), 5);
    if (m == 0) return false;
    std::vector<float> angles;
    for (size_t i = 0; i < m; ++i) {
        const tagRECT& F = groups[i].front();
        const tagRECT& L = groups[i].back();
        float a;
        if (horizontal) {
            const int den = std::max(CentreX(L) - CentreX(F), 1);
            a = std::atan(static_cast<float>(double(CentreY(F) - CentreY(L)) / den));
        } else {
            const int den = std::max(CentreY(L) - CentreY(F), 1);
            a = std::atan(static_cast<float>(double(CentreX(L) - CentreX(F)) / den));
        }
        angles.push_back(a);
    }
    std::sort(angles.begin(), angles.end(), sort_f_valid);
    angle = angles[m / 2];
    const float t = m_bIsVerification ? 0.01f : 2.0f;
    return angle > t * kPi / 180 || angle < -t * kPi / 180;
}

bool CAutoCrop::sort_text_long(const Rects& a, const Rects& b) { return a.size() > b.size(); }
bool CAutoCrop::sort_f_valid(float a, float b) { return a < b; }
