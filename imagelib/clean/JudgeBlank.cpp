/*
 * Judges a page blank by black pixel count, largest component and colour ratio, cheapest test
 * first. IsBlankPage brings other depths to 1 bit in a local image, then hands over to IsBinBlank.
 */
#include "imagelib/clean/JudgeBlank.h"

#include <climits>
#include <cstdint>

#include "imagelib/ColorConvert.h"
#include "imagelib/binarise/GrayToBinary.h"
#include "imagelib/clean/BinaryCount.h"
#include "imagelib/components/ConnectRC.h"

namespace {

// int(float(x dpi x y dpi) / float(reference²) x float(maximum)), in single precision as the
// limit has always been computed, saturated to the int range.
int ComponentLimit(const CRawImage& image, int reference, int maximum) {
    const float dots = static_cast<float>(static_cast<int64_t>(image.m_nXDpi) * image.m_nYDpi);
    const float area = static_cast<float>(static_cast<int64_t>(reference) * reference);
    // At 600 x 600 dpi with reference 300 and maximum 50 the factor is 4, so the limit is 200.
    const float limit = dots / area * static_cast<float>(maximum);
    // Converting an out-of-range float to int is undefined, so both ends are caught before the
    // cast.
    if (!(limit > static_cast<float>(INT_MIN))) return INT_MIN;
    if (!(limit < static_cast<float>(INT_MAX))) return INT_MAX;
    return static_cast<int>(limit);
}

}  // namespace

int CJudgeBlank::IsBinBlank(CRawImage* image, int reference, int maximum, int ratio) {
    if (!image || image->m_nHeight <= 0 || image->IsEmpty()) return 1;
    if (image->m_nBitCount != 1 || image->m_nWidth <= 0) return 0;
    // This also replaces zero and negative values, so ComponentLimit never divides by zero.
    if (reference < 50) reference = 300;
    const int limit = ComponentLimit(*image, reference, maximum);

    const int64_t n = static_cast<int64_t>(image->m_nWidth) * image->m_nHeight;
    const int64_t b = cleancount::CountImage(*image);
    // Past this line both colours occur, which keeps the divisor d below above zero.
    if (b == 0 || b == n) return 1;

    // Labelling stops at the first component over the limit.
    ConnectRC labeller;
    labeller.m_ppRows = image->m_ppRows;
    labeller.m_rcAnalyse.right = image->m_nWidth;
    labeller.m_rcAnalyse.bottom = image->m_nHeight;
    if (limit < 0 || labeller.IsHaveBigBlock(limit)) return 0;

    const int64_t d = b > n / 2 ? n - b : b;  // the minority colour's count
    // Integer division rounds down: with n 1000 and d 150, 850 / 150 gives 5, which fails a ratio
    // of 6.
    return (n - d) / d >= ratio ? 1 : 0;
}

int CJudgeBlank::IsBlankPage(int reference, int maximum, int ratio) {
    if (!m_pSource) return 1;
    if (m_pSource->m_nBitCount == 1) return IsBinBlank(m_pSource, reference, maximum, ratio);
    CRawImage binary;
    if (m_pSource->m_nBitCount == 8) {
        CGrayToBinary binariser(m_pSource);
        binariser.SetMethod(6);
        binariser.ProcessTo(&binary);
    } else {
        // The grey image goes into binary, which is then binarised in place.
        CTrueColorToGray grey(m_pSource);
        grey.SetFilter(0);
        grey.ProcessTo(&binary);
        CGrayToBinary binariser(&binary);
        binariser.SetMethod(6);
        binariser.Process();
    }
    return IsBinBlank(&binary, reference, maximum, ratio);
}
