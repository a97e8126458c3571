/*
 * Fills one CLocateLine from its XML element; when the element is missing, Read returns false
 * before anything is assigned, so settings from an earlier read survive.
 */
#include "kernel/template/LocateLine.h"

#include "kernel/template/RectInfo.h"

namespace libRURuzuKernal {

bool CLocateLine::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CLocateLine)) return false;
    xmlread::Inside(xml, [&] {
        CRectInfo::Read(xml, rcEndArea);
        CRectInfo::Read(xml, rcRowArea);
        // Set before locateInfo.Read, so that the read runs with type 1 already in place.
        locateInfo.SetLocateType(1);
        locateInfo.Read(xml);
        if (xmlread::Find(xml, mark_positionPlus)) {
            nLeftPlus = xmlread::Int(xml, attrN_nLeftPlus);
            nRightPlus = xmlread::Int(xml, attrN_nRightPlus);
            nTopPlus = xmlread::Int(xml, attrN_nTopPlus);
            nBottomPlus = xmlread::Int(xml, attrN_nBottomPlus);
        }
    });
    return true;
}

}  // namespace libRURuzuKernal
