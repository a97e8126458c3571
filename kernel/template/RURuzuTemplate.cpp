// The template element, its expansion into a group of templates and the look-ups on a template.
#include "kernel/template/RURuzuTemplate.h"

#include <algorithm>
#include <cwchar>

namespace libRURuzuKernal {

bool CRURuzuTemplate::ReadSingleTemplate(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CRURuzuTemplate)) return false;
    nMainDocumentID = xmlread::Int(xml, attrN_nMainDocumentID);
    xmlread::FixedText(xml, attrN_chDocumentName, chDocumentName);
    xmlread::FixedText(xml, attrN_engDocumentName, engDocumentName);
    xmlread::LeadingOne(xml, attrN_bVariableName, bVariableName);
    imageSizeType = xmlread::Int(xml, attrN_imageSizeType);
    xmlread::Inside(xml, [&] {
        CAutoProcess::ReadVecAutoProcess(xml, vecAutoProcess);
        CProcessImage::ReadAllProcessInfo(xml, vecProcessImage);
        CDetectTextLine().ReadAllInfo(xml, vecDetectTextLine);
        CRegion::ReadAllRegionInfo(xml, vecRegion);
        CDeriveUnit::ReadAllInfo(xml, vecDeriveUnit);
        CAnchor().ReadAllAnchors(xml, vecAnchor);
        COutPutResult().ReadALLOutPutResult(xml, vecOutPutResult);
        CMergeUnit::ReadAllInfo(xml, vecMergeUnit);
        ReadAllSubTemplate(xml);
    });
    return true;
}

bool CRURuzuTemplate::ReadAllSubTemplate(CMarkup& xml) {
    xmlread::ListFresh(xml, CSubTemplate::mark_vecSubTemplate, vecSubTemplate,
                       [&xml](CSubTemplate& record) { return record.ReadSubTemplate(xml); });
    return true;
}

namespace {

void SortRegions(std::vector<CRegion>& regions) {
    std::stable_sort(regions.begin(), regions.end(), CRURuzuTemplate::CompareRegionOrder);
}

// Applies one sub-template to a copy of the base template.
void ApplySubTemplate(CRURuzuTemplate& t, const CSubTemplate& s) {
    t.nSubID = s.nSubID;
    if (s.chDocumentName[0] != L'\0') {
        std::wmemcpy(t.chDocumentName, s.chDocumentName, kDocumentNameSize);
        std::wmemcpy(t.engDocumentName, s.engDocumentName, kDocumentNameSize);
    }
    t.bVariableName = s.bVariableName;
    t.vecSubTemplate.clear();

    // Each sub-template region replaces the first still unreplaced base region with its nIndex;
    // the ones that replace nothing are added.
    std::vector<CRegion> unused = s.vecRegion;
    for (CRegion& region : t.vecRegion) {
        if (unused.empty()) break;
        const auto match = std::find_if(unused.begin(), unused.end(),
                                        [&](const CRegion& r) { return r.nIndex == region.nIndex; });
        if (match == unused.end()) continue;
        region = *match;
        unused.erase(match);
    }
    // A sub-template output field replaces every base field with its nIndex and is never added.
    for (const COutPutResult& field : s.vecOutPutResult) {
        for (COutPutResult& base : t.vecOutPutResult) {
            if (base.nIndex == field.nIndex) base = field;
        }
    }
    t.vecRegion.insert(t.vecRegion.end(), unused.begin(), unused.end());
    t.vecDeriveUnit.insert(t.vecDeriveUnit.end(), s.vecDeriveUnit.begin(), s.vecDeriveUnit.end());
    t.vecAnchor.insert(t.vecAnchor.end(), s.vecAnchor.begin(), s.vecAnchor.end());
    t.vecMergeUnit.insert(t.vecMergeUnit.end(), s.vecMergeUnit.begin(), s.vecMergeUnit.end());
    SortRegions(t.vecRegion);
}

}  // namespace

void ExpandTemplate(CRURuzuTemplate& working, std::vector<CRURuzuTemplate::Group>& groups) {
    CRURuzuTemplate::Group group;
    if (working.vecSubTemplate.empty()) {
        working.nSubID = 1;
        SortRegions(working.vecRegion);
        group.push_back(working);
    } else {
        const CRURuzuTemplate base = working;
        for (const CSubTemplate& sub : base.vecSubTemplate) {
            working = base;
            ApplySubTemplate(working, sub);
            group.push_back(working);
        }
    }
    groups.push_back(std::move(group));
}

int CRURuzuTemplate::SetCurrentPath(const CStdStr<wchar_t>& path) {
    m_strCurrentPath = path;
    return 0;
}

int CRURuzuTemplate::GetOutputResultIndex(const CStdStr<wchar_t>& name) const {
    for (size_t i = 0; i < vecOutPutResult.size(); ++i) {
        if (vecOutPutResult[i].cellName == name) return static_cast<int>(i);
    }
    return -1;
}

bool CRURuzuTemplate::GetLayerIndex(int unitIndex, int& region, int& line, int& unit) const {
    for (size_t r = 0; r < vecRegion.size(); ++r) {
        const std::vector<CLine>& lines = vecRegion[r].vecLine;
        for (size_t l = 0; l < lines.size(); ++l) {
            const std::vector<CRecogUnit>& units = lines[l].vecRecogUnit;
            for (size_t u = 0; u < units.size(); ++u) {
                if (units[u].nIndex != unitIndex) continue;
                region = static_cast<int>(r);
                line = static_cast<int>(l);
                unit = static_cast<int>(u);
                return true;
            }
        }
    }
    return false;
}

}  // namespace libRURuzuKernal
