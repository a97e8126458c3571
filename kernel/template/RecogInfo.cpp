/*
 * Fills the recognition items of a line or unit from the template markup. ReadRecogItems reads the
 * deep-learning items first, then rewinds the shared cursor and lets CRecogInfo::Read take the
 * classic item. ReadALLRecogInfo instead collects classic items through one working item, so a
 * list missing from one element can carry over from the element before it.
 */
#include "kernel/template/RecogInfo.h"

namespace libRURuzuKernal {

bool CRecogInfo::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CRecogInfo)) return false;
    bMatchRegExp = xmlread::NonZero(xml, attrN_bMatchRegExp);
    charOrder = xmlread::Text(xml, attrN_charOrder);
    bConfirmParams = xmlread::NonZero(xml, attrN_bConfirmParams);
    bIgnorePoint = xmlread::NonZero(xml, attrN_bIgnorePoint);
    bDetectLine = xmlread::NonZero(xml, attrN_bDetectLine);
    nMaxPointWidth = xmlread::Int(xml, attrN_nMaxPointWidth);
    nMaxPointHeight = xmlread::Int(xml, attrN_nMaxPointHeight);
    nKernelType = xmlread::Int(xml, attrN_nKernelType);
    nProcessOrder = xmlread::Int(xml, attrN_nProcessOrder);
    // Zero and negative values are skipped: with the default still in place, 0 leaves -1 and 2
    // stores 2.
    if (const int kind = xmlread::Int(xml, attrN_nWordFreqType); kind > 0) nWordFreqType = kind;
    xmlread::Inside(xml, [&] {
        xmlread::LightTypes(xml, vecImageLightType);
        locateInfo.Read(xml);
        CKernalInfo::ReadAllKernalInfo(xml, vecKernal);
    });
    return true;
}

bool CRecogInfo::ReadALLRecogInfo(CMarkup& xml, std::vector<CRecogInfo>& list) {
    CRecogInfo working;
    return xmlread::List(xml, mark_vecRecogInfo, list, working);
}

bool ReadRecogItems(CMarkup& xml, CRecogInfo& info, std::vector<CRegionRecogInfo>& items, int& order) {
    if (!xmlread::Find(xml, CRecogInfo::mark_vecRecogInfo)) return false;
    xmlread::Inside(xml, [&] {
        if (xmlread::Find(xml, CRegionRecogInfo::mark_vecRegionRecogInfo)) {
            order = xmlread::Int(xml, CRegionRecogInfo::attrN_nProcessOrder);
            xmlread::Inside(xml, [&] { CRegionRecogInfo::ReadALLRegionRecogInfo(xml, items); });
            // One order, taken from the enclosing element, replaces whatever each item held.
            for (CRegionRecogInfo& item : items) item.nProcessOrder = order;
        } else {
            order = -1;
        }
        // The "CRecogInfo" may stand before or after the deep-learning items: look for it from
        // the first child again.
        xmlread::ReenterAtFirstChild(xml);
        // The answer is dropped: without a "CRecogInfo" child, info stays as it was and the caller
        // still gets true.
        info.Read(xml);
    });
    return true;
}

}  // namespace libRURuzuKernal
