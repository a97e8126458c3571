/*
 * Loads detection model settings from template XML. Each Read moves to its element first and fills
 * its fields only once that is found; the list readers pass the current object as the working
 * entry that xmlread::List reads through, so its own fields may be overwritten.
 */
#include "kernel/template/DetectTextLine.h"

namespace libRURuzuKernal {

bool CDLKernalInfo::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CDLKernalInfo)) return false;
    nType = xmlread::Int(xml, attrN_nType);
    nID = xmlread::Int(xml, attrN_nID);
    nIndex = xmlread::Int(xml, attrN_nIndex);
    nTYType = xmlread::Int(xml, attrN_nTYType);
    nParam1 = xmlread::Int(xml, attrN_nParam1);
    nParam2 = xmlread::Int(xml, attrN_nParam2);
    nRecogImgeType = xmlread::Int(xml, attrN_nRecogImgeType);
    strModel = xmlread::Text(xml, attrN_strModel);
    return true;
}

bool CDLKernalInfo::ReadAllKernalInfo(CMarkup& xml, std::vector<CDLKernalInfo>& list) {
    return xmlread::List(xml, mark_vecDLKernalInfo, list, *this, xmlread::EmptyList::WhenFound);
}

bool CDetectTextLine::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, L"CDetectTextLine")) return false;
    nDetectType = xmlread::Int(xml, L"nDetectType");
    // A fresh model record serves as working entry for this detector's list, so no model values
    // come from another detector.
    xmlread::Inside(xml, [&] { CDLKernalInfo().ReadAllKernalInfo(xml, vecDLKernalInfo); });
    return true;
}

bool CDetectTextLine::ReadAllInfo(CMarkup& xml, std::vector<CDetectTextLine>& list) {
    return xmlread::List(xml, L"vecDetectTextLine", list, *this);
}

}  // namespace libRURuzuKernal
