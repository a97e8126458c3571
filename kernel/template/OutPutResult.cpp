/*
 * Reads a template's output fields from XML through one working field: ReadALLOutPutResult passes
 * itself to the list helper, and Read fills it for each element. Plain attributes are overwritten
 * every time, while conditional ones keep their last value, so the order of the elements matters.
 */
#include "kernel/template/OutPutResult.h"

namespace libRURuzuKernal {

bool COand0Classify::Read(CMarkup& xml) {
    if (xmlread::Find(xml, mark_COand0Classify)) strAllIndex = xmlread::Text(xml, attrN_strAllIndex);
    return true;
}

bool COutPutResult::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_COutPutResult)) return false;
    nIndex = xmlread::Int(xml, attrN_nIndex);
    cellRecogType = xmlread::Int(xml, attrN_cellRecogType);
    cellName = xmlread::Text(xml, attrN_cellName);
    cellNameEng = xmlread::Text(xml, attrN_cellNameEng);
    nOutputThreshold = xmlread::Int(xml, attrN_nOutputThreshold);
    nOutputNumber = xmlread::Int(xml, attrN_nOutputNumber);
    bMainField = xmlread::NonZero(xml, attrN_bMainField);
    bFormatResult = xmlread::NonZero(xml, attrN_bFormatResult);
    // Stricter than the two flags above: a value of 2 sets bFormatResult but not bRecogOand0.
    bRecogOand0 = xmlread::EqualsOne(xml, attrN_bRecogOand0);
    // Only a text starting with '0' clears the flag; nothing sets it again.
    const CStdStr<wchar_t> checkMRZ = xmlread::Text(xml, attrN_bCheckMRZ);
    if (!checkMRZ.empty() && checkMRZ[0] == L'0') bCheckMRZ = false;
    const int rejectThresh = xmlread::Int(xml, attrN_nRejectThresh);
    // Zero and negative numbers leave the old threshold: after a field with 50, a field with 0
    // still has 50.
    if (rejectThresh > 0) nRejectThresh = rejectThresh;
    // Each child is looked for from the first child, so the two may come in either order.
    if (bFormatResult || bRecogOand0) {
        xmlread::Inside(xml, [&] {
            if (bFormatResult) formatInfo.Read(xml);
            if (!bRecogOand0) return;
            if (bFormatResult) xmlread::ReenterAtFirstChild(xml);
            oand0Classify.Read(xml);
        });
    }
    xmlread::LeadingOne(xml, attrN_bCountryCode, bCountryCode);
    const int contentType = xmlread::Int(xml, attrN_nContentType);
    // Raises 0, negative and missing values to 1; a value of 3 stays 3.
    nContentType = contentType < 2 ? 1 : contentType;
    return true;
}

bool COutPutResult::ReadALLOutPutResult(CMarkup& xml, std::vector<COutPutResult>& list) {
    return xmlread::List(xml, mark_vecOutPutResult, list, *this, xmlread::EmptyList::First,
                         [&xml](COutPutResult& field) {
                             if (!field.Read(xml)) return false;
                             field.vecFieldUnit.clear();
                             return true;
                         });
}

}  // namespace libRURuzuKernal

