/*
 * Fills sub-template records from a forward-only XML reader. The list reader calls the record
 * reader once per sibling, and each success appends a copy of the shared working record, vectors
 * included.
 */
#include "kernel/template/SubTemplate.h"

namespace libRURuzuKernal {

bool CSubTemplate::ReadSubTemplate(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CSubTemplate)) return false;
    nSubID = xmlread::Int(xml, attrN_nSubID);
    xmlread::FixedText(xml, attrN_chDocumentName, chDocumentName);
    xmlread::FixedText(xml, attrN_engDocumentName, engDocumentName);
    // A missing or empty attribute leaves the flag as the previous record set it, while nSubID
    // falls back to 0 and both names become empty.
    xmlread::LeadingOne(xml, attrN_bVariableName, bVariableName);
    xmlread::Inside(xml, [&] {
        // Keep this order: a container standing before one already found is not seen.
        CRegion::ReadAllRegionInfo(xml, vecRegion);
        CDeriveUnit::ReadAllInfo(xml, vecDeriveUnit);
        CAnchor().ReadAllAnchors(xml, vecAnchor);
        CMergeUnit::ReadAllInfo(xml, vecMergeUnit);
        COutPutResult().ReadALLOutPutResult(xml, vecOutPutResult);
    });
    return true;
}

bool CSubTemplate::ReadAllSubTemplate(CMarkup& xml, std::vector<CSubTemplate>& list) {
    CSubTemplate working;
    return xmlread::List(xml, mark_vecSubTemplate, list, working, xmlread::EmptyList::First,
                         [&xml](CSubTemplate& record) { return record.ReadSubTemplate(xml); });
}

}  // namespace libRURuzuKernal
