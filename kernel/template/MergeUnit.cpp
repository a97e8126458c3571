/*
 * Reads merge rules from XML: ReadAllInfo hands the list helper one working record, and Read
 * assigns every member of it, so no value carries over from one rule to the next.
 */
#include "kernel/template/MergeUnit.h"

namespace libRURuzuKernal {

bool CMergeUnit::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, L"CMergeUnit")) return false;
    nSrcUintStart = xmlread::Int(xml, L"nSrcUintStart");
    nSrcUintEnd = xmlread::Int(xml, L"nSrcUintEnd");
    nDestUnitIndex = xmlread::Int(xml, L"nDestUnitIndex");
    nDestUnitType = xmlread::Int(xml, L"nDestUnitType");
    nSrcUnitIndex = xmlread::Int(xml, L"nSrcUnitIndex");
    nSrcUnitType = xmlread::Int(xml, L"nSrcUnitType");
    nProcessPos = xmlread::Int(xml, L"nProcessPos");
    nOperateType = xmlread::Int(xml, L"nOperateType");
    strSrc = xmlread::Text(xml, L"strSrc");
    strDest = xmlread::Text(xml, L"strDest");
    bSynchronous = xmlread::Int(xml, L"bSynchronous");
    // A rule without this attribute ends up with 0, not with the member's default 1.
    bMeet = xmlread::Int(xml, L"bMeet");
    return true;
}

bool CMergeUnit::ReadAllInfo(CMarkup& xml, std::vector<CMergeUnit>& list) {
    CMergeUnit working;
    return xmlread::List(xml, L"vecMergeUnit", list, working);
}

}  // namespace libRURuzuKernal
