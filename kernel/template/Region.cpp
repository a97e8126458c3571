/*
 * Loads a region with its nested pre-processing steps, light types, locating settings and text
 * lines. The nested readers share one cursor inside the region element, and their answers are
 * dropped, so a region counts as read even when children are missing.
 */
#include "kernel/template/Region.h"

namespace libRURuzuKernal {

bool CRegion::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CRegion)) return false;
    nIndex = xmlread::Int(xml, attrN_nIndex);
    nRegionType = xmlread::Int(xml, attrN_nRegionType);
    nProcessOrder = xmlread::Int(xml, attrN_nProcessOrder);
    xmlread::Inside(xml, [&] {
        CProcessImage::ReadAllProcessInfo(xml, vecProcessImage);
        xmlread::LightTypes(xml, vecImageLightType);
        locateRegion.Read(xml);
        locateLine.Read(xml);
        CLine().ReadAllLineInfo(xml, vecLine);
    });
    return true;
}

bool CRegion::ReadAllRegionInfo(CMarkup& xml, std::vector<CRegion>& list) {
    CRegion working;
    return xmlread::List(xml, mark_vecRegion, list, working);
}

}  // namespace libRURuzuKernal
