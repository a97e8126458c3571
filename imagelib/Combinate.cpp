/*
 * Joins two images by sizing the destination for both and pasting them in turn. CPaster is bound
 * to the destination here and reads the image handed to its ProcessTo, so the destination must
 * have its final geometry before either paste.
 */
#include "imagelib/Combinate.h"

#include <climits>

#include "imagelib/Paster.h"

int CCombinate::Combinate(CRawImage* other, CRawImage* dst, int mode) {
    CRawImage* source = m_pSource;
    if (!other || !dst || !source || source->IsEmpty() || other->IsEmpty()) return 0;
    // Init would replace the pixels of an input that is also the destination before they were
    // pasted.
    if (dst == source || dst == other) return 0;
    if (source->m_nBitCount != other->m_nBitCount) return 0;

    // In mode 1, 100 x 50 joined with 60 x 50 gives 160 x 50, with the second image at x = 100.
    tagPOINT second;
    int64_t width = source->m_nWidth, height = source->m_nHeight;
    if (mode == 1) {
        if (other->m_nHeight != source->m_nHeight) return 0;
        width += other->m_nWidth;
        second.x = source->m_nWidth;
    } else if (mode == 0) {
        if (other->m_nWidth != source->m_nWidth) return 0;
        height += other->m_nHeight;
        second.y = source->m_nHeight;
    } else {
        return 0;  // no such mode: nothing is produced
    }
    if (width > INT_MAX || height > INT_MAX) return 0;
    if (!dst->Init(static_cast<int>(width), static_cast<int>(height), source->m_nBitCount, source->m_nXDpi)) return 0;
    CPaster paster(dst);
    paster.SetPoint(tagPOINT{});
    paster.ProcessTo(source);
    paster.SetPoint(second);
    paster.ProcessTo(other);
    return 1;
}
