/*
 * Holds what a flow step takes from outside and passes it from parent to child. The image setters
 * store addresses, not pixels, so the images must outlive the step. ShareWith hands over the
 * pointer list and the ratio flag but no text lines. GetProcessImageIndex turns light types into
 * positions in that list.
 */
#include "kernel/flow/Base.h"

#include "foundation/log/StaticTime.h"

namespace libRURuzuKernal {

int CBase::SetFullImage(const CRawImage& image) {
    m_vecFullImage.push_back(&image);
    return 1;
}

int CBase::SetFullImage(std::vector<const CRawImage*> images) {
    CStaticTime timer(std::string("CBase::SetFullImage"));
    m_vecFullImage = std::move(images);
    return 1;
}

int CBase::SetTextLinesRect(std::vector<tagRECT> rects) {
    m_vecTextLineRect = std::move(rects);
    return 1;
}

int CBase::SetTextLinesRect(std::vector<std::vector<tagPOINT>> quads) {
    m_vecTextLinePoints = std::move(quads);
    return 1;
}

void CBase::GetProcessImageIndex(const std::vector<LIGHTTYPE>& lights, std::vector<int>& indices) {
    indices.clear();
    // Indices follow the order of lights, not of the images: stored types 1, 2, 1 asked for 2,
    // then 1 give 1, 0.
    for (LIGHTTYPE light : lights)
        for (size_t i = 0; i < m_vecFullImage.size(); ++i)
            if (m_vecFullImage[i] && m_vecFullImage[i]->m_nLightType == light) {
                indices.push_back(static_cast<int>(i));
                break;
            }
    if (indices.empty())
        for (size_t i = 0; i < m_vecFullImage.size(); ++i) indices.push_back(static_cast<int>(i));
}

bool CBase::sort_Order(const std::pair<int, CRecogBase*>& a, const std::pair<int, CRecogBase*>& b) {
    return a.second->nProcessOrder > b.second->nProcessOrder;
}

void CBase::ShareWith(CBase& child) const {
    child.SetFullImage(m_vecFullImage);
    child.m_bRatioMatched = m_bRatioMatched;
}

}  // namespace libRURuzuKernal
