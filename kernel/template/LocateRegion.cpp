/*
 * Fills one CLocateRegion from its XML element, handing each child list to that list's own reader.
 */
#include "kernel/template/LocateRegion.h"

#include "kernel/template/RectInfo.h"

namespace libRURuzuKernal {

bool CLocateRegion::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CLocateRegion)) return false;
    // Read while the position is still on the element itself, before Inside goes down to its
    // children.
    bAccurateLocate = xmlread::NonZero(xml, attrN_bAccurateLocate);
    xmlread::Inside(xml, [&] {
        xmlread::LightTypes(xml, vecImageLightType);
        CProcessImage::ReadAllProcessInfo(xml, vecProcessImage);
        CRectInfo::Read(xml, rcMinRegion);
        CAnchorLocateInfo::ReadAllAnchorLocateInfo(xml, vecAnchorLocateInfo);
        CLocateAnchor().ReadAllLocateAnchors(xml, vecCLocateAnchor);
    });
    return true;
}

}  // namespace libRURuzuKernal
