// State of the corner confirmation, its search rectangles, the aspect table and the two image
// helpers the roads share (dark-ground test and layout analysis of a binary image).
#include "corners/ConfirmRURuzuCorners.h"

#include <cstdint>

// Sets up the search state for a card and answers two questions about its image. The statics
// belong to the process, so what one object writes there is seen by the next, while the
// rectangles, ratios and corner list belong to each object. The two image helpers run the same
// layout analysis with the same settings: one compares its text yield on an image and its inverse,
// the other hands the layout back to the caller.
long CConfirmRURuzuCorners::m_LTX = 0;
long CConfirmRURuzuCorners::m_LTY = 0;
long CConfirmRURuzuCorners::m_RTX = 0;
long CConfirmRURuzuCorners::m_RTY = 0;
long CConfirmRURuzuCorners::m_LBX = 0;
long CConfirmRURuzuCorners::m_LBY = 0;
long CConfirmRURuzuCorners::m_RBX = 0;
long CConfirmRURuzuCorners::m_RBY = 0;
bool CConfirmRURuzuCorners::m_bLastExist = false;
int CConfirmRURuzuCorners::DetectLine_count = 0;
bool CConfirmRURuzuCorners::bGrayMethodToggle = false;

CConfirmRURuzuCorners::CConfirmRURuzuCorners() = default;
CConfirmRURuzuCorners::~CConfirmRURuzuCorners() = default;

// Touches only the statics; corners, rectangles and ratios held by existing objects stay as they
// are.
void CConfirmRURuzuCorners::ResetStatics() {
    m_LTX = m_LTY = m_RTX = m_RTY = m_LBX = m_LBY = m_RBX = m_RBY = 0;
    m_bLastExist = false;
    DetectLine_count = 0;
    bGrayMethodToggle = false;
}

bool CConfirmRURuzuCorners::GetFourCorners(std::vector<tagPOINT>& corners) {
    // The caller's list is overwritten even when nothing was found, so a false return leaves it
    // empty.
    corners = m_vecCorners;
    return !corners.empty();
}

// Grows and shrinks the card by an eighth of the image size per side, clamped to the image. With
// an 800 x 480 image and card {50, 100, 700, 400}, the steps are 100 and 60, giving outer {0, 40,
// 799, 460} and inner {150, 160, 600, 340}.
void CConfirmRURuzuCorners::VsGetMaxMinRegions(CRawImage& image, tagRECT card) {
    // Sums are taken on the low 32 bits of the coordinates.
    const int W = image.m_nWidth, H = image.m_nHeight;
    const int dx = W / 8, dy = H / 8;
    const int l = static_cast<int>(card.left), t = static_cast<int>(card.top);
    const int r = static_cast<int>(card.right), b = static_cast<int>(card.bottom);
    m_nXYOffScale = 8;
    m_bRegionsSet = true;
    m_rcCard = card;
    m_nImgWidth = W;
    m_nImgHeight = H;
    m_rcOuter = {l - dx > 0 ? l - dx : 0, t - dy > 0 ? t - dy : 0, r + dx < W ? r + dx : W - 1,
                 b + dy < H ? b + dy : H - 1};
    // A card narrower than two steps gives an inner rectangle whose left exceeds its right; the
    // same holds for its height.
    m_rcInner = {l + dx < W ? l + dx : W - 1, t + dy < H ? t + dy : H - 1, r - dx > 0 ? r - dx : 0,
                 b - dy > 0 ? b - dy : 0};
    m_rcImage = {0, 0, W - 1, H - 1};
}

void CConfirmRURuzuCorners::VsGetWHRatio(int kind) {
    static const float kRatios[7] = {1.585f, 1.42f, 1.65f, 1.42f, 1.42f, 1.42f, 1.43f};
    // A negative kind becomes a huge unsigned value, so the single upper test also sends it to
    // 1.42.
    const unsigned index = static_cast<unsigned>(kind);
    m_fWHRatio = index < 7 ? kRatios[index] : 1.42f;
}

void CConfirmRURuzuCorners::SetCardRatio(int width, int height) {
    m_nCardRatioW = width;
    m_nCardRatioH = height;
}

namespace {

// Characters in text lines of at least three blocks, after a layout analysis of a binary image;
// false when the image cannot be analysed.
bool CountLineCharacters(CRawImage& binary, int& count) {
    // Below three pixels a side, the one-pixel margin taken off for the analysis would leave no
    // area.
    if (binary.IsEmpty() || binary.m_nBitCount != 1 || binary.m_nWidth < 3 || binary.m_nHeight < 3) return false;
    libIPLayout::CAutoLayout layout;
    layout.SetLayoutAtttib(true, true);
    layout.Analyze(binary, tagRECT{1, 1, binary.m_nWidth - 1, binary.m_nHeight - 1}, 300);
    count = 0;
    for (const libIPLayout::TextLineInfo& line : layout.m_vecLines)
        if (line.vecCharRect.size() >= 3) count += static_cast<int>(line.vecCharRect.size());
    return true;
}

}  // namespace

// Judges by text yield, not brightness: the polarity with more characters in lines wins. On true
// the caller's image has been replaced by its inverse; on false it keeps its polarity.
bool CConfirmRURuzuCorners::IsBlackImageEx(CRawImage& image) {
    if (image.IsEmpty() || image.m_nBitCount != 8) return false;
    // The inverter changes its source too: it works on a copy.
    CRawImage inverse(image);
    inverse.Invert(nullptr, tagRECT{0, 0, image.m_nWidth - 1, image.m_nHeight - 1});
    CRawImage binaryA, binaryB;
    image.GrayToBinary(&binaryA, 6);
    inverse.GrayToBinary(&binaryB, 6);
    int countA = 0, countB = 0;
    if (!CountLineCharacters(binaryA, countA) || !CountLineCharacters(binaryB, countB)) return false;
    // A tie, including no text in either, counts as not dark.
    if (countB <= countA) return false;
    image = inverse;
    return true;
}

bool CConfirmRURuzuCorners::fullImage(CRawImage& binary, libIPLayout::CAutoLayout& layout, tagRECT region,
                                      bool useRegion) {
    if (binary.IsEmpty() || binary.m_nBitCount != 1) return false;
    if (useRegion) {
        if (region.right <= region.left || region.bottom <= region.top) return false;
    } else {
        if (binary.m_nWidth <= 2 || binary.m_nHeight <= 2) return false;
        // Without a caller's region, the passed value is ignored and the image less its border is
        // analysed.
        region = tagRECT{1, 1, binary.m_nWidth - 1, binary.m_nHeight - 1};
    }
    layout.SetLayoutAtttib(true, true);
    layout.Analyze(binary, region, 300);
    return true;
}

void CConfirmRURuzuCorners::AppendCorners(const FOUR_POINTS& corners) {
    // Adds to the list without clearing it, so successive calls accumulate corner sets in call
    // order.
    for (const tagPOINT& p : corners.pt) m_vecCorners.push_back(p);
}
