/*
 * Builds the deep-learning items as a tree: an item holds kernels, and a kernel holds its models.
 * Each level reads its own attributes before entering its element for the children. Kernels and
 * models are read through a temporary record made anew for each parent element.
 */
#include "kernel/template/RegionRecogInfo.h"

namespace libRURuzuKernal {

bool CRegionKernalInfo::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CRegionKernalInfo)) return false;
    kernalMainType = xmlread::Int(xml, attrN_kernalMainType);
    nKernalSubType = xmlread::Int(xml, attrN_nKernalSubType);
    nMainID = xmlread::Int(xml, attrN_nMainID);
    strFilterPlus = xmlread::Text(xml, attrN_strFilterPlus);
    nRecogType = xmlread::Int(xml, attrN_nRecogType);
    xmlread::Inside(xml, [&] { CDLKernalInfo().ReadAllKernalInfo(xml, vecDLKernalInfo); });
    return true;
}

bool CRegionKernalInfo::ReadAllKernalInfo(CMarkup& xml, std::vector<CRegionKernalInfo>& list) {
    // The object itself serves as the working record and may end up changed, so call this on a
    // throwaway, not on a kernel in use.
    return xmlread::List(xml, mark_vecRegionKernal, list, *this, xmlread::EmptyList::WhenFound);
}

bool CRegionRecogInfo::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CRegionRecogInfo)) return false;
    // The processing order is not read here, because it stands on the enclosing element;
    // ReadRecogItems copies it into the items afterwards.
    nKernelType = xmlread::Int(xml, attrN_nKernelType);
    nMinElementNum = xmlread::Int(xml, attrN_nMinElementNum);
    nMaxElementNum = xmlread::Int(xml, attrN_nMaxElementNum);
    xmlread::Inside(xml, [&] {
        xmlread::LightTypes(xml, vecImageLightType);
        CProcessImage::ReadAllProcessInfo(xml, vecProcessImage);
        CRegionKernalInfo().ReadAllKernalInfo(xml, vecRegionKernal);
    });
    return true;
}

bool CRegionRecogInfo::ReadALLRegionRecogInfo(CMarkup& xml, std::vector<CRegionRecogInfo>& list) {
    CRegionRecogInfo working;
    xmlread::Siblings(xml, list, working);
    return true;
}

}  // namespace libRURuzuKernal
