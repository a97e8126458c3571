/*
 * Decides whether a page lies sideways and crops or turns it to match. JudgeLayMode works on a
 * reduced binary copy: it compares average black counts of rows and columns, and falls back on
 * counting text lines in both directions when these are close. ChangeLayMode and ChangeLayModeAll
 * pass that answer to Apply, which alone alters the caller's images.
 */
#include "kernel/preprocess/JudgeLayMode.h"

#include <algorithm>

#include "kernel/preprocess/RotateImage.h"

namespace libRURuzuKernal {

namespace {

// Crops to [0, width) x [0, height) clamped to the image; an empty result keeps the image.
void CropTo(CRawImage& image, int width, int height) {
    const int w = std::min(std::max(width, 0), image.m_nWidth), h = std::min(std::max(height, 0), image.m_nHeight);
    if (w <= 0 || h <= 0 || (w == image.m_nWidth && h == image.m_nHeight)) return;
    image.Crop(nullptr, tagRECT{0, 0, w, h});
}

// Text lines of a 1-bit image: its kept components, merged, grouped.
size_t CountLines(CRotateImage& rotate, CRawImage& binary, std::vector<tagRECT>& components) {
    rotate.MergeCharVertical(components);
    std::vector<std::vector<tagRECT>> lines;
    rotate.GenerateTextLines(binary, components, lines);
    return lines.size();
}

}  // namespace

// The range from..to refers to places after sorting, not to profile entries. Counts 3, 0, 9 sort
// to 9, 3, 0, and places 0 to 1 average to 6. Sorting a copy leaves the caller's profile in order.
int CJudgeLayMode::GetSortResult(const ZQ_PROJINFO* profile, int first, int last, int from, int to) {
    if (!profile || last < first) return 0;
    std::vector<ZQ_PROJINFO> sorted(profile + first, profile + last + 1);
    std::stable_sort(sorted.begin(), sorted.end(), CompareProjInfo);
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(sorted.size()) - 1);
    return CImageTool().GetAverageProjEx(from, to, sorted.data());
}

int CJudgeLayMode::JudgeLayMode(const CRawImage& image) {
    if (image.IsEmpty()) return 0;
    const int H0 = image.m_nHeight;
    CRawImage a;
    // Integer division: 1200 rows give a factor of 4, 599 rows give 1.
    if (H0 / 300 > 1) {  // below 600 rows the factor is 1: the copy as it is
        // Reduced straight from the caller's pixels (ReduceImage only reads its source).
        const_cast<CRawImage&>(image).ReduceImage(&a, H0 / 300);
    }
    if (a.IsEmpty()) a = image;
    // Each conversion lowers the depth the next test looks at, so a colour copy passes through
    // both.
    if (a.m_nBitCount == 24) a.TrueColorToGray(nullptr, 0);
    if (a.m_nBitCount == 8) a.GrayToBinary(nullptr, 8);
    if (a.m_nBitCount != 1) return 0;

    CRotateImage rotate;
    // The components are taken on a second copy, because a is needed whole for the line count and
    // the turn.
    CRawImage b(a);
    // The box starts inverted, so if no component changes it the crop below is skipped.
    tagRECT box{a.m_nWidth - 1, a.m_nHeight - 1, 0, 0};
    std::vector<tagRECT> components;
    rotate.CalculateCCNEx(b, components, box);
    if (box.left < box.right && box.top < box.bottom) b.Crop(nullptr, box);

    const int w = b.m_nWidth, h = b.m_nHeight;
    CImageTool tool;
    std::vector<ZQ_PROJINFO> rows(static_cast<size_t>(std::max(h, 1))), columns(static_cast<size_t>(std::max(w, 1)));
    const tagRECT whole{0, 0, w, h};
    tool.HGetProjInfo(b, rows.data(), &whole);
    tool.VGetProjInfo(b.m_ppRows, w, h, columns.data(), &whole);
    const int Hv = GetSortResult(rows.data(), 0, h - 1, 0, h - 1);
    const int Vv = GetSortResult(columns.data(), 0, w - 1, 0, w - 1);

    // For 1200 rows the cap is 40 / 4 = 10; averages of 30 and 12 give min(12 / 2, 10) = 6, and
    // their difference of 18 decides. When the smaller average is below 2 the margin is 0, and a
    // tie counts as horizontal.
    int margin = 40;
    if (H0 >= 300) margin = std::min(std::min(Hv, Vv) / 2, 40 / std::max(H0 / 300, 1));
    if (Hv - Vv >= margin) return 0;
    if (Vv - Hv >= margin) return 1;

    const size_t upright = CountLines(rotate, a, components);
    // More than four upright lines settle the answer without the turn and second search.
    if (upright > 4) return 0;
    CRawImage r;
    a.Rotate(&r, 1, 0);
    components.clear();
    rotate.CalculateCCNEx(r, components, box);
    const size_t turned = CountLines(rotate, r, components);
    return upright < turned ? 1 : 0;
}

void CJudgeLayMode::Apply(CRawImage& image, LAYMODE_SIZE size, bool vertical) {
    if (vertical) {
        // Width and height are swapped because the crop precedes the turn: for a size of 800 x 600
        // it keeps 600 x 800, which turns into 800 x 600.
        CropTo(image, size.nHeight, size.nWidth);
        image.Rotate(nullptr, 1, 0);
    } else {
        CropTo(image, size.nWidth, size.nHeight);
    }
}

int CJudgeLayMode::ChangeLayMode(CRawImage& image, LAYMODE_SIZE size) {
    const bool vertical = JudgeLayMode(image) == 1;
    Apply(image, size, vertical);
    return vertical ? 2 : 1;
}

int CJudgeLayMode::ChangeLayModeAll(std::vector<CRawImage>& images, LAYMODE_SIZE size, int index) {
    const int n = static_cast<int>(images.size());
    if (n < 1 || index >= n) return 1;
    if (index == -1) {
        for (CRawImage& image : images) ChangeLayMode(image, size);
        return 0;
    }
    if (index < 0) return 0;
    // Judged once before the loop, since Apply also changes the image the answer comes from.
    const bool vertical = JudgeLayMode(images[index]) == 1;
    for (CRawImage& image : images) Apply(image, size, vertical);
    return 0;
}

}  // namespace libRURuzuKernal
