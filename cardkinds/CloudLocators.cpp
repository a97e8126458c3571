// The roads that ask an outside locator for a card's corners and cut the card out with a
// perspective correction.
//
// Corner arrays arrive as x, y pairs.  The eight-corner, four-corner and object locators give the
// corners clockwise from the top-left (TL, TR, BR, BL); the warp takes TL, TR, BL, BR, so their
// third and fourth corners are passed swapped.  The deep-learning crop already gives TL, TR, BL,
// BR.  The eight-corner locator speaks in 1/128 of the image's width (x) and height (y).
#include <algorithm>
#include <cstdint>

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/LocatorBands.h"
#include "imagelib/Measure.h"

namespace {

// Bounding box of four corners clamped to the picture, with its extent.
struct Extent {
    int minX, minY, maxX, maxY, dx, dy;
};

Extent ExtentOf(const int* c, int W, int H) {
    Extent e{};
    e.minX = std::max(std::min({c[0], c[2], c[4], c[6]}), 0);
    e.maxX = std::min(std::max({c[0], c[2], c[4], c[6]}), W);
    e.minY = std::max(std::min({c[1], c[3], c[5], c[7]}), 0);
    e.maxY = std::min(std::max({c[1], c[3], c[5], c[7]}), H);
    e.dx = e.maxX - e.minX;
    e.dy = e.maxY - e.minY;
    return e;
}

// Warps the quadrilateral to width x height; clockwise corner lists have TL, TR, BR, BL.
CRawImage Warp(CRawImage& source, const int* c, bool clockwise, int width, int height) {
    CRawImage result;
    if (clockwise)
        source.PerspectiveTransform(&result, c[0], c[1], c[2], c[3], c[6], c[7], c[4], c[5], width, height);
    else
        source.PerspectiveTransform(&result, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], width, height);
    return result;
}

// Whether the card covers at most half of the picture: (W x H) / max(dx x dy, 1) >= 2.
bool LeavesRoom(int W, int H, const Extent& e) {
    return (int64_t(W) * H) / std::max<int64_t>(int64_t(e.dx) * e.dy, 1) >= 2;
}

// The band with the highest grey deviation of the picture's grey copy.
size_t BusiestBand(const CRawImage& image, const std::vector<tagRECT>& bands) {
    CRawImage grey(image);
    if (grey.m_nBitCount == 24) grey.TrueColorToGray(nullptr, 0);
    std::vector<float> deviations;
    for (const tagRECT& b : bands) {
        float mean = 0.0f, deviation = 0.0f;
        if (grey.m_nBitCount == 8 && !grey.IsEmpty())
            measure::GreyMeanDeviation(grey.m_ppRows, int(b.left), int(b.top), int(b.right - b.left),
                                       int(b.bottom - b.top), &mean, &deviation);
        deviations.push_back(deviation);
    }
    return cardkinds::PickBand(deviations);
}

// Bands beside a card, in the order above, left, below, right; below and right need at least
// `depth` times the card's extent.
std::vector<tagRECT> BandsBeside(const Extent& e, int W, int H, double depth) {
    std::vector<tagRECT> bands;
    if (e.dy <= e.minY) bands.push_back(tagRECT{0, 0, W, e.minY});
    if (e.dx <= e.minX) bands.push_back(tagRECT{0, 0, e.minX, H});
    if (depth * e.dy <= double(H - e.maxY)) bands.push_back(tagRECT{0, e.maxY, W, H});
    if (depth * e.dx <= double(W - e.maxX)) bands.push_back(tagRECT{e.maxX, 0, W, H});
    return bands;
}

// Eight-corner coordinates in 1/128 of the picture to pixels, in place.
void ToPixels(int* c, int count, int W, int H) {
    for (int i = 0; i < count; ++i) c[i] = int(c[i] / 128.0 * (i % 2 == 0 ? W : H));
}

// Every locator road starts from a reset object and works on a copy of the caller's image.
CRawImage FreshCopy(CCloudGeneral& engine, const CRawImage& image) {
    engine.ResetTemporary();
    CRawImage copy;
    copy.Copy(&image);
    return copy;
}

bool IsObjectKind(int kind, std::initializer_list<int> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

}  // namespace

// ---- deep-learning crop --------------------------------------------------------------------

int CCloudGeneral::ProcessAllDL(cardkinds::DLCropLocator& crop, Images& out, CRawImage& image, int mode, int height,
                                int width) {
    out.clear();
    if (mode != 0) return -1;
    return ProcessRURuzuDL(crop, out, image, 0, height, width);
}

int CCloudGeneral::ProcessRURuzuDL(cardkinds::DLCropLocator& crop, Images& out, CRawImage& image, int kind,
                                   int height, int width) {
    CRawImage copy = FreshCopy(*this, image);
    const int W = copy.m_nWidth, H = copy.m_nHeight;
    int c[8] = {};
    const int answer = crop.AutoCrop(copy.m_ppRows, W, H, copy.m_nBitCount / 8, c);
    if (answer != 1) return answer;
    const Extent e = ExtentOf(c, W, H);
    if (e.dx < 100 || e.dy < 100) return -2;
    out.push_back(Warp(copy, c, false, width, height));

    if (LeavesRoom(W, H, e)) {
        const std::vector<tagRECT> bands = BandsBeside(e, W, H, 1.0);
        if (!bands.empty()) {
            CRawImage second(copy);
            const tagRECT band = bands[BusiestBand(second, bands)];
            second.Crop(nullptr, band);
            int c2[8] = {};
            if (!second.IsEmpty() &&
                crop.AutoCrop(second.m_ppRows, second.m_nWidth, second.m_nHeight, second.m_nBitCount / 8, c2) == 1) {
                const Extent e2 = ExtentOf(c2, W, H);
                if (e2.dx >= 100 && e2.dy >= 100) out.push_back(Warp(second, c2, false, width, height));
            }
        }
    }
    return kind;
}

// ---- eight-corner locator ------------------------------------------------------------------

int CCloudGeneral::ProcessAllEightCornersDL(cardkinds::EightCornerLocator& locator, Images& out, CRawImage& image,
                                            int mode, int height, int width, int mainType, int subType) {
    out.clear();
    if (mode != 0) return -1;
    return ProcessRURuzuEightCornersDL(locator, out, image, 0, height, width, mainType, subType);
}

int CCloudGeneral::ProcessRURuzuEightCornersDL(cardkinds::EightCornerLocator& locator, Images& out,
                                               CRawImage& image, int kind, int height, int width, int mainType,
                                               int subType) {
    CRawImage copy = FreshCopy(*this, image);
    const int W = copy.m_nWidth, H = copy.m_nHeight;
    int a[18] = {};
    if (locator.ProcessEightCornersLocate(copy, mainType, subType, a) != 0) return -2;
    ToPixels(a + 2, 16, W, H);

    if (a[0] >= 0) {
        const int* first = a + 2;
        m_vecDLCorners.push_back(2);
        m_vecDLCorners.insert(m_vecDLCorners.end(), first, first + 8);
        const int minX = std::min({first[0], first[2], first[4], first[6]});
        const int maxX = std::max({first[0], first[2], first[4], first[6]});
        const int minY = std::min({first[1], first[3], first[5], first[7]});
        const int maxY = std::max({first[1], first[3], first[5], first[7]});
        const int bw = maxX - minX, bh = maxY - minY;
        bool warped = false;
        if (float(bw) * float(bh) * 4.0f < float(int64_t(W) * H)) {
            // A small card: locate it again on a crop with a margin of a tenth of its width.
            const int m = int(bw * 0.1);
            CRawImage near;
            copy.Crop(&near, tagRECT{std::max(minX - m, 0), std::max(minY - m, 0), std::min(maxX + m, W),
                                     std::min(maxY + m, H)});
            int b[18] = {};
            if (!near.IsEmpty() && locator.ProcessEightCornersLocate(near, mainType, subType, b) == 0 && b[0] >= 0) {
                ToPixels(b + 2, 8, near.m_nWidth, near.m_nHeight);
                out.push_back(Warp(near, b + 2, true, width, height));
                warped = true;
            }
        }
        if (!warped) out.push_back(Warp(copy, first, true, width, height));
    }
    if (a[1] >= 0) {
        const int* second = a + 10;
        m_vecDLCorners.push_back(3);
        m_vecDLCorners.insert(m_vecDLCorners.end(), second, second + 8);
        out.push_back(Warp(copy, second, true, width, height));
    }
    return out.empty() ? -2 : kind;
}

// ---- four-corner locator -------------------------------------------------------------------

int CCloudGeneral::ProcessAllFourCornersDL(cardkinds::FourCornerLocator& locator, Images& out, CRawImage& image,
                                           int mode, int height, int width, int mainType, int subType) {
    out.clear();
    if (mode != 0) return -1;
    return ProcessRURuzuFourCornersDL(locator, out, image, 0, height, width, mainType, subType);
}

int CCloudGeneral::ProcessRURuzuFourCornersDL(cardkinds::FourCornerLocator& locator, Images& out, CRawImage& image,
                                              int kind, int height, int width, int mainType, int subType) {
    CRawImage copy = FreshCopy(*this, image);
    int a[10] = {};
    if (locator.ProcessFourCornersLocate(copy, mainType, subType, a) != 0) return -2;
    if (a[0] >= 0) out.push_back(Warp(copy, a + 1, true, width, height));
    return out.empty() ? -2 : kind;
}

// ---- object locator ------------------------------------------------------------------------

int CCloudGeneral::ProcessAllObjDetect(cardkinds::ObjectLocator& locator, Images& out, CRawImage& image, int kind,
                                       int height, int width) {
    out.clear();
    if (!IsObjectKind(kind, {2, 3, 5, 6, 14, 16, 22, 25, 28, 30, 1001, 1005, 2082})) return -1;
    return ProcessRURuzuObjdet(locator, out, image, kind, height, width);
}

int CCloudGeneral::ProcessRURuzuObjdet(cardkinds::ObjectLocator& locator, Images& out, CRawImage& image, int kind,
                                       int height, int width) {
    CRawImage copy = FreshCopy(*this, image);
    const int W = copy.m_nWidth, H = copy.m_nHeight;
    int c[8] = {};
    const int answer = locator.LocateProcess(copy, kind, c);
    if (answer != 0) return answer;
    const Extent e = ExtentOf(c, W, H);
    if (e.dx < 100 || e.dy < 100) return -2;
    out.push_back(Warp(copy, c, true, width, height));

    const int partner = kind == 5 ? 28 : kind == 28 ? 5 : kind == 6 ? 30 : kind == 30 ? 6 : -1;
    if (partner < 0 || !LeavesRoom(W, H, e)) return kind;
    // Below and to the right a band 90 % as deep as the card will do.
    const std::vector<tagRECT> bands = BandsBeside(e, W, H, 0.9);
    if (bands.empty()) return kind;
    CRawImage second(copy);
    second.Crop(nullptr, bands[BusiestBand(second, bands)]);
    int c2[8] = {};
    if (!second.IsEmpty() && locator.LocateProcess(second, partner, c2) == 0) {
        const Extent e2 = ExtentOf(c2, W, H);
        if (e2.dx >= 100 && e2.dy >= 100) out.push_back(Warp(second, c2, true, width, height));
    }
    return kind;
}

int CCloudGeneral::ProcessAllObjDetectPhone(cardkinds::ObjectLocator& locator, CRawImage& image, int kind,
                                            int unused1, int unused2) {
    if (!IsObjectKind(kind, {2, 3, 5, 6, 16, 28, 30})) return -1;
    return ProcessRURuzuObjdetPhone(locator, image, kind, unused1, unused2);
}

int CCloudGeneral::ProcessRURuzuObjdetPhone(cardkinds::ObjectLocator& locator, CRawImage& image, int kind, int,
                                            int) {
    CRawImage copy = FreshCopy(*this, image);
    int c[8] = {};
    return locator.LocateProcess(copy, kind, c);
}
