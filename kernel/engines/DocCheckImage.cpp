// Image steps shared by the document checks; see DocCheckImage.h.
#include "kernel/engines/DocCheckImage.h"

namespace libRURuzuKernal {
namespace doccheck {

CRawImage CropGrey(const CRawImage& image, tagRECT rect) {
    CRawImage out;
    // Cropping into another image only reads the source.
    const_cast<CRawImage&>(image).Crop(&out, rect);
    if (!out.IsEmpty() && out.m_nBitCount == 24) out.TrueColorToGray(nullptr, -1);
    return out;
}

std::vector<tagRECT> ComponentRects(CRawImage& binary, int minimum) {
    if (binary.IsEmpty() || binary.m_nBitCount != 1) return {};
    int count = 0;
    binary.GetConnectedComponent(1, nullptr, count);
    if (count <= 0) return {};
    std::vector<tagRECT> rects(count);
    if (!binary.GetConnectedComponent(minimum, rects.data(), count)) return {};
    rects.resize(count);
    return rects;
}

std::vector<tagRECT> Components(CRawImage& grey, int method, int minimum) {
    if (grey.IsEmpty() || grey.m_nBitCount != 8) return {};
    grey.GrayToBinary(nullptr, method);
    return ComponentRects(grey, minimum);
}

}  // namespace doccheck
}  // namespace libRURuzuKernal
