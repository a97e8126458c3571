// Card images from card rectangles: side lines are detected around each rectangle and one
// selection per card family cuts the card out.  Identity cards and licence pages put a plain
// crop of a derived first rectangle in front when no key line was found; the temporary identity
// card takes its own detector and selection and a lower whole-picture threshold.
#include "cardkinds/CloudGeneral.h"

int CCloudGeneral::CropAlongSides(Images& out, CRawImage& grey, std::vector<tagRECT>& rects, int kind,
                                  bool plainFirst, bool temporary, SideSelection select) {
    out.clear();
    if (grey.IsEmpty()) return -1;
    if (plainFirst && rects.size() == 2 && m_vecIDRects.empty()) {
        // An inverted rectangle crops to nothing, and nothing is handed on.
        CRawImage crop;
        if (m_imgWork.Crop(&crop, rects.front()) && !crop.IsEmpty()) out.push_back(crop);
    }
    for (size_t i = 0; i < rects.size(); ++i) {
        Lines top, bottom, left, right;
        if (temporary)
            DetectLineTemporaryRURuzu(rects[i], grey, 0.5f, top, bottom, left, right);
        else
            DetectLineRURuzu(rects[i], grey, 0.5f, top, bottom, left, right);
        (this->*select)(rects[i], left, right, top, bottom, out, i == 0 && !m_vecIDRects.empty());
    }
    return kind;
}

int CCloudGeneral::GetDstImgRURuzu(Images& out, CRawImage& grey, std::vector<tagRECT>& rects, int kind) {
    return CropAlongSides(out, grey, rects, kind, true, false, &CCloudGeneral::SelectLineRURuzu);
}

int CCloudGeneral::GetTemporaryRURuzuDstRcFast(Images& out, CRawImage& grey, std::vector<tagRECT> rects, int kind) {
    return CropRectsOrWhole(out, grey, rects, kind, 0.88f, &CCloudGeneral::GetDstImgTemporaryRURuzu);
}

int CCloudGeneral::GetDstImgTemporaryRURuzu(Images& out, CRawImage& grey, std::vector<tagRECT>& rects, int kind) {
    return CropAlongSides(out, grey, rects, kind, false, true, &CCloudGeneral::SelectLineTemporaryRURuzu);
}

int CCloudGeneral::GetDstImgDVCard(Images& out, CRawImage& grey, std::vector<tagRECT>& rects, int kind) {
    return CropAlongSides(out, grey, rects, kind, true, false, &CCloudGeneral::SelectLineDVCard);
}
