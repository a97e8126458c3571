/*
 * Decides which way up a card image lies, as a code from 0 to 3. The binary image goes through
 * layout analysis, its text lines vote for horizontal or vertical, a vertical image is turned a
 * quarter, and the orientation port then compares it with its half-turned copy. JudgeDirect also
 * stores the character rectangles of both readings, which GetRecogUpDownRectEx hands out
 * afterwards.
 */
#include "corners/DetectDirectNew.h"

#include "corners/CornerPorts.h"

namespace {

bool HasPixels(const CRawImage& image) { return !image.IsEmpty(); }

// Turns both images a quarter clockwise for the vertical layout and makes the half-turned grey
// copy the judgements compare with.
void PrepareTurns(CRawImage& grey, CRawImage& binary, int layout, CRawImage& turned) {
    if (layout == 3) {
        grey.Rotate(nullptr, 1, 0.0);
        binary.Rotate(nullptr, 1, 0.0);
    }
    // Must follow the quarter turn, so that the copy is the half turn of the image being judged.
    grey.Rotate(&turned, 2, 0.0);
}

// The answer from the half-turn judgement for a layout code.
int DirectionCode(bool upsideDown, int layout) {
    // Horizontal layouts give 0 or 2, vertical ones 1 or 3; the higher code of each pair means
    // upside down.
    if (upsideDown) return layout == 3 ? 3 : 2;
    return layout == 3 ? 1 : 0;
}

}  // namespace

int CDetectDirectNew::FullImageNew(CRawImage& image, libIPLayout::CAutoLayout& layout) {
    layout.SetLayoutAtttib(true, true);
    if (!image.IsEmpty() && image.m_nBitCount == 1 && image.m_nWidth >= 3 && image.m_nHeight >= 3)
        layout.Analyze(image, tagRECT{1, 1, image.m_nWidth - 1, image.m_nHeight - 1}, 300);
    return 0;
}

int CDetectDirectNew::JudgetCardHorOrVer(libIPLayout::CAutoLayout& layout) {
    int horizontal = 0, vertical = 0;
    for (const libIPLayout::TextLineInfo& line : layout.m_vecLines) {
        if (line.vecCharRect.size() < 4) continue;
        const int w = static_cast<int>(line.rcLine.right - line.rcLine.left);
        const int h = static_cast<int>(line.rcLine.bottom - line.rcLine.top);
        const int64_t w64 = w, h64 = h;
        // Longer lines weigh more: 400 x 60 adds 2 to horizontal, 200 x 60 adds 1, and 100 x 60
        // adds nothing.
        if (w64 >= 5 * h64) horizontal += 2;
        else if (w64 >= 3 * h64) horizontal += 1;
        else if (h64 >= 5 * w64) vertical += 2;
        else if (h64 >= 3 * w64) vertical += 1;
    }
    // A tie, including no votes at all, counts as horizontal.
    return vertical > horizontal ? 1 : 0;
}

int CDetectDirectNew::CheckIsHorNew(CRawImage binary) {
    if (binary.IsEmpty() || binary.m_nBitCount != 1) return 0;
    libIPLayout::CAutoLayout layout;
    FullImageNew(binary, layout);
    return JudgetCardHorOrVer(layout);
}

int CDetectDirectNew::CheckDirectNew(CRawImage grey, CRawImage binary, bool componentsOnly) {
    if (binary.m_nBitCount != 1 || grey.m_nBitCount != 8) return 0;
    if (grey.m_nWidth < 50 || grey.m_nHeight < 50 || binary.m_nWidth < 50 || binary.m_nHeight < 50) return 0;
    // The size and depth checks above return first, so after such a 0 the rectangles of the
    // previous call remain.
    m_vecUpRect.clear();
    m_vecDownRect.clear();
    libIPLayout::CAutoLayout layout;
    FullImageNew(binary, layout);
    const bool vertical = JudgetCardHorOrVer(layout) == 1;
    if (!HasPixels(grey) || !HasPixels(binary)) return -1;
    return JudgeDirect(grey, binary, vertical ? 3 : 2, componentsOnly);
}

int CDetectDirectNew::JudgeDirect(CRawImage& grey, CRawImage& binary, int layout, bool componentsOnly) {
    if (!HasPixels(grey) || !HasPixels(binary)) return 0;
    CRawImage turned;
    // With layout 3 this turns the caller's own grey and binary, since both are references.
    PrepareTurns(grey, binary, layout, turned);
    const bool upsideDown =
        corners::Orientation().Auto180Judge(componentsOnly, grey, grey, turned, binary, m_vecUpRect, m_vecDownRect);
    return DirectionCode(upsideDown, layout);
}

int CDetectDirectNew::CheckDirect2017(CRawImage grey, CRawImage binary, bool chevrons, int mode) {
    if (binary.m_nBitCount != 1 || grey.m_nBitCount != 8) return 0;
    libIPLayout::CAutoLayout layout;
    FullImageNew(binary, layout);
    const bool vertical = JudgetCardHorOrVer(layout) == 1;
    return JudgeDirect2017(grey, binary, vertical ? 3 : 2, chevrons, mode);
}

int CDetectDirectNew::JudgeDirect2017(CRawImage grey, CRawImage binary, int layout, bool chevrons, int mode) {
    if (!HasPixels(grey) || !HasPixels(binary)) return 0;
    CRawImage turned;
    PrepareTurns(grey, binary, layout, turned);
    const bool upsideDown = corners::Orientation().Auto180Judge2017(chevrons, grey, grey, turned, binary, mode);
    return DirectionCode(upsideDown, layout);
}

int CDetectDirectNew::JudgetCardUpOrDown(CRawImage& grey, CRawImage& binary, int choice, bool componentsOnly) {
    if (!HasPixels(grey) || !HasPixels(binary)) return -1;
    if (choice == 0) return JudgeDirect(grey, binary, 2, componentsOnly);
    if (choice == 1) return JudgeDirect(grey, binary, 3, componentsOnly);
    // Any other choice is taken as the finished answer, so 2 returns 2 without a judgement.
    return choice;
}

void CDetectDirectNew::GetRecogUpDownRectEx(std::vector<tagRECT>& upright, std::vector<tagRECT>& turned) {
    upright = m_vecUpRect;
    turned = m_vecDownRect;
}
