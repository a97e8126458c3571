// The video road's processes by card kind.  Each warps a candidate out of the grey frame to a
// fixed size (856 x 540; 880 x 600 for vehicle licences), decides how the card lies and, for
// identity cards and vehicle licences, whether the expected side or title is there.  The accepted
// card becomes the perspective image (m_imgPT, fetched with RTGetPTImg) and its orientation the
// direction code (m_nDirect): 0 upright, +1 when the card was found in portrait position (it comes
// out turned a quarter clockwise, its left edge on top), +2 when it was turned by 180 degrees.
//
// Every process answers -1 for an empty candidate list or a grey frame without pixels and then
// writes nothing; -139 (identity cards, vehicle licences) when no candidate passed its check.
#include <cstdint>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerPorts.h"
#include "corners/ExclusiveCard.h"

namespace {

constexpr int kCardWidth = 856, kCardHeight = 540;
constexpr int kLicenceWidth = 880, kLicenceHeight = 600;

bool Unusable(const CRawImage& grey, const std::vector<FOUR_POINTS>& candidates) {
    return candidates.empty() || grey.IsEmpty();
}

// The frame a process reads: the image operations used on it (warping, the orientation judge) take
// their source by reference and only read it, so the caller's frame is not copied.
CRawImage& Read(const CRawImage& frame) { return const_cast<CRawImage&>(frame); }

// The candidate warped to width x height: its corners (TL, TR, BL, BR) when it lies landscape,
// (BL, TL, BR, TR) when it lies portrait.
CRawImage Warp(const CRawImage& frame, const FOUR_POINTS& c, int width, int height) {
    const int order[2][4] = {{2, 0, 3, 1}, {0, 1, 2, 3}};
    const int* o = order[c.bWide ? 1 : 0];
    auto x = [&c, o](int i) { return static_cast<int>(c.pt[o[i]].x); };
    auto y = [&c, o](int i) { return static_cast<int>(c.pt[o[i]].y); };
    CRawImage card;
    Read(frame).PerspectiveTransform(&card, x(0), y(0), x(1), y(1), x(2), y(2), x(3), y(3), width, height);
    return card;
}

// The image turned by 180 degrees, into `out` or (null) in place.
void HalfTurn(CRawImage& image, CRawImage* out) { image.RotateEx(out, 2, 0.0, 0, 1, 0); }

int PortraitStep(const FOUR_POINTS& c) { return c.bWide ? 0 : 1; }

// Grey and binary forms of a warped card (both empty for depths other than 8 and 24 bits).
void GreyAndBinary(CRawImage& card, int greyFilter, int binaryMethod, CRawImage& grey, CRawImage& binary) {
    if (card.m_nBitCount == 8)
        grey = card;
    else if (card.m_nBitCount == 24)
        card.TrueColorToGray(&grey, greyFilter);
    if (!grey.IsEmpty()) grey.GrayToBinary(&binary, binaryMethod);
}

// Whether the orientation judge finds the grey card upside down.
bool JudgedUpsideDown(const CRawImage& frame, CRawImage& grey, CRawImage& binary) {
    CRawImage turned;
    if (!grey.IsEmpty()) HalfTurn(grey, &turned);
    std::vector<tagRECT> upright, turnedRects;
    return corners::Orientation().Auto180Judge(false, Read(frame), grey, turned, binary, upright, turnedRects);
}

// The card when it passes the check (rotation 0), else its half-turned copy when that passes
// (rotation 2); the passing image is accepted.  The turned copy is made only when needed.
template <class Turned, class Check>
bool UprightOrTurned(CRawImage& card, Turned turned, Check passes, CRawImage& accepted, int& rotation) {
    if (passes(card)) {
        accepted = card;
        rotation = 0;
        return true;
    }
    CRawImage other = turned();
    if (!passes(other)) return false;
    accepted = other;
    rotation = 2;
    return true;
}

// Black pixels of the left and of the right half of a 1-bit image.
void HalfCounts(const CRawImage& binary, int64_t& left, int64_t& right) {
    left = right = 0;
    const int w = binary.m_nWidth, h = binary.m_nHeight, half = w / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool black = false;
            binary.GetBincolor(x, y, &black);
            if (black) ++(x < half ? left : right);
        }
}

}  // namespace

int CConfirmRURuzuCorners::RTRURuzuProcessEx(const CRawImage& grey, std::vector<FOUR_POINTS>& candidates, int sideMode) {
    if (Unusable(grey, candidates)) return -1;
    for (const FOUR_POINTS& c : candidates) {
        int rotation = 0, side = 0;
        if (!RTExclusive(Warp(grey, c, kCardWidth, kCardHeight), sideMode, rotation, side)) continue;
        m_nDirect = rotation + PortraitStep(c);
        return side == 1 ? 4 : side == 2 ? 5 : -139;
    }
    return -139;
}

bool CConfirmRURuzuCorners::RTExclusive(CRawImage card, int sideMode, int& rotation, int& side) {
    if (card.m_nWidth != kCardWidth || card.m_nHeight != kCardHeight) return false;
    if (sideMode != 0 && sideMode != 4 && sideMode != 5) return false;
    CRawImage turned;
    HalfTurn(card, &turned);
    if (sideMode != 5 && RTFront(card, turned, rotation)) {
        side = 1;
        return true;
    }
    if (sideMode != 4 && RTBack(card, turned, rotation)) {
        side = 2;
        return true;
    }
    return false;
}

bool CConfirmRURuzuCorners::RTFront(CRawImage& card, CRawImage& turned, int& rotation) {
    return RTFace(card, turned, 4, rotation);
}

bool CConfirmRURuzuCorners::RTBack(CRawImage& card, CRawImage& turned, int& rotation) {
    return RTFace(card, turned, 5, rotation);
}

bool CConfirmRURuzuCorners::RTFace(CRawImage& card, CRawImage& turned, int kind, int& rotation) {
    ExclusiveCard check(nullptr);
    return UprightOrTurned(
        card, [&turned] { return turned; }, [&check, kind](CRawImage& image) { return check.RTprocess(image, kind) > 0; },
        m_imgPT, rotation);
}

int CConfirmRURuzuCorners::RTCloudGeneralProcess(const CRawImage& grey, std::vector<FOUR_POINTS>& candidates, int kind) {
    if (Unusable(grey, candidates)) return -1;
    const FOUR_POINTS& c = candidates.front();
    CRawImage card = Warp(grey, c, kCardWidth, kCardHeight);
    CRawImage greyCard, binary;
    GreyAndBinary(card, 0, 6, greyCard, binary);
    const bool upsideDown = JudgedUpsideDown(grey, greyCard, binary);
    m_imgPT = card;
    if (upsideDown) HalfTurn(m_imgPT, nullptr);
    m_nDirect = (upsideDown ? 2 : 0) + PortraitStep(c);
    return kind;
}

int CConfirmRURuzuCorners::RTBLProcess(const CRawImage& grey, std::vector<FOUR_POINTS>& candidates, int kind) {
    return RTTextDirectionProcess(grey, candidates, kind, false);
}

int CConfirmRURuzuCorners::RTBCProcess(const CRawImage& grey, std::vector<FOUR_POINTS>& candidates, int kind) {
    return RTTextDirectionProcess(grey, candidates, kind, true);
}

int CConfirmRURuzuCorners::RTTextDirectionProcess(const CRawImage& grey, std::vector<FOUR_POINTS>& candidates, int kind,
                                                  bool businessCard) {
    if (Unusable(grey, candidates)) return -1;
    m_nDirect = 0;
    const FOUR_POINTS& c = candidates.front();
    CRawImage card = Warp(grey, c, kCardWidth, kCardHeight);
    m_imgPT = card;
    // A business card printed light on dark is judged inverted; the perspective image keeps it.
    if (businessCard) IsBlackImageEx(card);
    const int o = VsBCNewDirectY(card);
    m_nDirect = c.bWide ? o : (o + 1) % 4;
    if (businessCard) {
        const int d = c.bWide ? o : m_nDirect - 1;
        m_nBCTurned = d == 0 || d == 2 ? 0 : 1;
    }
    return kind;
}

int CConfirmRURuzuCorners::RTOthersProcess(const CRawImage& grey, const CRawImage& input,
                                           std::vector<FOUR_POINTS>& candidates, int kind, bool direction) {
    if (Unusable(grey, candidates)) return -1;
    const FOUR_POINTS& c = candidates.front();
    const CRawImage& source = kind == 9 && input.m_nBitCount == 24 && !input.IsEmpty() ? input : grey;
    CRawImage card = Warp(source, c, kCardWidth, kCardHeight);
    CRawImage greyCard, binary;
    GreyAndBinary(card, kind == 9 ? 3 : 0, kind == 9 ? 3 : 6, greyCard, binary);
    m_imgPT = card;
    bool turned = false;
    if (direction && kind == 9 && !binary.IsEmpty()) {
        // The middle band of the card: more ink on the right than on the left means upside down.
        const int w = binary.m_nWidth, h = binary.m_nHeight;
        binary.Crop(nullptr, tagRECT{w * 30 / 100, h / 10, w * 70 / 100, h * 9 / 10});
        int64_t left = 0, right = 0;
        HalfCounts(binary, left, right);
        turned = right > left;
    } else if (direction && (kind == 1 || kind == 3)) {
        turned = JudgedUpsideDown(grey, greyCard, binary);
    }
    if (turned) HalfTurn(m_imgPT, nullptr);
    m_nDirect = (turned ? 2 : 0) + PortraitStep(c);
    return kind;
}

int CConfirmRURuzuCorners::RTDrivingProcess(const CRawImage& grey, std::vector<FOUR_POINTS>& candidates) {
    if (Unusable(grey, candidates)) return -1;
    for (const FOUR_POINTS& c : candidates) {
        int rotation = 0;
        if (!RTDrivingExclusive(Warp(grey, c, kLicenceWidth, kLicenceHeight), rotation)) continue;
        m_nDirect = rotation + PortraitStep(c);
        m_vecCorners.clear();
        AppendCorners(c);
        return 6;
    }
    return -139;
}

bool CConfirmRURuzuCorners::RTDrivingExclusive(CRawImage card, int& rotation) {
    if (card.m_nWidth != kLicenceWidth || card.m_nHeight != kLicenceHeight) return false;
    // Each side is checked by a fresh key-word check.
    auto turned = [&card] {
        CRawImage copy;
        HalfTurn(card, &copy);
        return copy;
    };
    return UprightOrTurned(
        card, turned, [](CRawImage& image) { return ExclusiveCard(nullptr).RTDrivingProcess(image); }, m_imgPT,
        rotation);
}

int CConfirmRURuzuCorners::RTRURuzuProcess(const CRawImage& grey, std::vector<FOUR_POINTS>& candidates, int sideMode) {
    if (Unusable(grey, candidates)) return -1;
    const double card[4][2] = {{0, 0}, {kCardWidth, 0}, {kCardWidth, kCardHeight}, {0, kCardHeight}};
    const double h = grey.m_nHeight;
    // Portrait candidates are matched against the frame turned a quarter clockwise once; the
    // frame itself stays as it came, so every candidate sees the same two images.
    CRawImage quarter;
    for (const FOUR_POINTS& c : candidates) {
        const tagPOINT &TL = c.pt[0], &TR = c.pt[1], &BL = c.pt[2], &BR = c.pt[3];
        auto at = [](const tagPOINT& p) { return std::pair<double, double>(static_cast<double>(p.x), static_cast<double>(p.y)); };
        auto turnedAt = [h](const tagPOINT& p) {
            return std::pair<double, double>(h - static_cast<double>(p.y), static_cast<double>(p.x));
        };
        const std::pair<double, double> corners[4] = {
            c.bWide ? at(TL) : turnedAt(BL), c.bWide ? at(TR) : turnedAt(TL), c.bWide ? at(BR) : turnedAt(TR),
            c.bWide ? at(BL) : turnedAt(BR)};
        const double image[4][2] = {{corners[0].first, corners[0].second}, {corners[1].first, corners[1].second},
                                    {corners[2].first, corners[2].second}, {corners[3].first, corners[3].second}};
        double M[3][3];
        if (qxgetPerspectiveTransformEx(card, image, M) != 0) continue;
        if (!c.bWide && quarter.IsEmpty()) Read(grey).RotateEx(&quarter, 1, 0.0, 0, 1, 0);
        int rotation = 0, side = 0;
        if (!VsExclusive(c.bWide ? grey : quarter, M, sideMode, rotation, side)) continue;
        m_nDirect = rotation + PortraitStep(c);
        return side == 1 ? 4 : side == 2 ? 5 : -139;
    }
    return -139;
}

void CConfirmRURuzuCorners::RTGet4Corners(int rotation, FOUR_POINTS c) {
    static const int kOrders[4][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}, {3, 2, 1, 0}, {1, 3, 0, 2}};
    m_vecCorners.clear();
    if (rotation < 0 || rotation > 3) return;
    for (int i : kOrders[rotation]) m_vecCorners.push_back(c.pt[i]);
}
