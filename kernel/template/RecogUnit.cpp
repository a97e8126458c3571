/*
 * Reads the units of a line with the rules that place them, and turns their character results into
 * text. CRecogUnit::Read takes its flags before entering the element, since they decide which
 * children are read at all. The strings made by GetRecogString are copies, so it must run again
 * whenever the results in recogInfo change.
 */
#include "kernel/template/RecogUnit.h"

namespace libRURuzuKernal {

CStdStr<wchar_t> CRecogUnit::FirstCandidates(const std::vector<_OCR_RESULT>& results) {
    CStdStr<wchar_t> text;
    text.reserve(results.size());
    // Only slot 0 is used, so the text has exactly one character per result; a first code of 0 is
    // appended too, not skipped.
    for (const _OCR_RESULT& result : results) text.push_back(static_cast<wchar_t>(result.wCandidate[0]));
    return text;
}

bool CLocateRecogUnit::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CLocateRecogUnit)) return false;
    bStart = xmlread::NonZero(xml, attrN_bStart);
    nStartIndexInChar = xmlread::Int(xml, attrN_nStartIndexInChar);
    bEnd = xmlread::NonZero(xml, attrN_bEnd);
    nEndIndexInChar = xmlread::Int(xml, attrN_nEndIndexInChar);
    xmlread::Inside(xml, [&] { CAnchorLocateInfo::ReadAllAnchorLocateInfo(xml, vecAnchorLocateInfo); });
    return true;
}

bool CRecogUnit::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CRecogUnit)) return false;
    nIndex = xmlread::Int(xml, attrN_nIndex);
    bLocate = xmlread::NonZero(xml, attrN_bLocate) ? 1 : 0;
    bRecog = xmlread::NonZero(xml, attrN_bRecog);
    xmlread::Inside(xml, [&] {
        if (bLocate) locateRecogUnit.Read(xml);
        // The placement and the recognition items may come in either order: the items are looked
        // for from the unit's first child again.
        xmlread::ReenterAtFirstChild(xml);
        if (bRecog) {
            int order = nProcessOrder;
            // The unit's order changes only when "vecRecogInfo" is found: 5 on its
            // "vecRegionRecogInfo" gives 5, while no such element inside it gives -1.
            if (ReadRecogItems(xml, recogInfo, vecRegionRecogInfo, order)) nProcessOrder = order;
        }
        CInsertChar::ReadAllInfo(xml, vecCInsertChar);
    });
    return true;
}

bool CRecogUnit::ReadALLRecogUnit(CMarkup& xml, std::vector<CRecogUnit>& list) {
    return xmlread::ListFresh(xml, mark_vecRecogUnit, list);
}

bool CRecogUnit::GetRecogString() {
    strRawResult = FirstCandidates(recogInfo.vecRawResult);
    strResult = FirstCandidates(recogInfo.vecResult);
    return true;
}

}  // namespace libRURuzuKernal
