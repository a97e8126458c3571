// CLocateRegion: how a region is found: the steps run on its work image, the inner rectangle it
// must cover, the anchor rules that give its sides and the anchors its located sides position.
#pragma once

#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"
#include "kernel/template/Anchor.h"
#include "kernel/template/LocateAnchor.h"
#include "kernel/preprocess/ProcessImage.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CLocateRegion {
public:
    static inline const wchar_t* const mark_CLocateRegion = L"CLocateRegion";
    static inline const wchar_t* const attrN_bAccurateLocate = L"bAccurateLocate";

    std::vector<CProcessImage> vecProcessImage;  // steps run on the work image before locating
    CRawImage imgRegion;                         // run time: the image the region is located in
    tagRECT rcMinRegion;                         // inner rectangle the region must cover (template units)
    bool bAccurateLocate = false;                // refine anchor-given sides by a boundary search
    std::vector<LIGHTTYPE> vecImageLightType;    // light types of the source images to try
    std::vector<CAnchorLocateInfo> vecAnchorLocateInfo;  // anchors that give the region's sides
    std::vector<CLocateAnchor> vecCLocateAnchor;         // anchors placed from the located sides

    // Reads the next "CLocateRegion" sibling; without one nothing changes.  Light types, the
    // rectangle and the anchor rules keep their values when their children are missing.
    bool Read(CMarkup& xml);
    bool Save(CMarkup&) { return true; }
};

}  // namespace libRURuzuKernal
