// The template element, its expansion into a group of templates and the look-ups on a template.
#include "kernel/template/RURuzuTemplate.h"

#include <algorithm>
#include <cwchar>
#include <deque>
#include <unordered_map>

namespace libRURuzuKernal {

bool CRURuzuTemplate::ReadSingleTemplate(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CRURuzuTemplate)) return false;
    nMainDocumentID = xmlread::Int(xml, attrN_nMainDocumentID);
    xmlread::FixedText(xml, attrN_chDocumentName, chDocumentName);
    xmlread::FixedText(xml, attrN_engDocumentName, engDocumentName);
    xmlread::LeadingOne(xml, attrN_bVariableName, bVariableName);
    imageSizeType = xmlread::Int(xml, attrN_imageSizeType);
    xmlread::Inside(xml, [&] {
        // The calls follow the order of the child elements: the search only moves forward among
        // siblings, so a list standing before the current position would be missed.
        CAutoProcess::ReadVecAutoProcess(xml, vecAutoProcess);
        CProcessImage::ReadAllProcessInfo(xml, vecProcessImage);
        CDetectTextLine().ReadAllInfo(xml, vecDetectTextLine);
        CRegion::ReadAllRegionInfo(xml, vecRegion);
        CDeriveUnit::ReadAllInfo(xml, vecDeriveUnit);
        CAnchor().ReadAllAnchors(xml, vecAnchor);
        // The temporary is the working field, so values that carry over from field to field start
        // from the defaults in each template.
        COutPutResult().ReadALLOutPutResult(xml, vecOutPutResult);
        CMergeUnit::ReadAllInfo(xml, vecMergeUnit);
        ReadAllSubTemplate(xml);
    });
    // Must follow ReadAllSubTemplate and come before ExpandTemplate, which empties vecSubTemplate,
    // because the fields of the sub-templates are searched too.
    CollectPatternProblems();
    return true;
}

void CRURuzuTemplate::CollectPatternProblems() {
    m_vecPatternProblem.clear();
    const auto collect = [this](const std::vector<COutPutResult>& fields) {
        for (const COutPutResult& field : fields) {
            for (const CRegex& rule : field.formatInfo.vecCRegex) {
                const CRegex::PatternProblem& problem = rule.Problem();
                // An empty message marks a rule without a problem.
                if (problem.message.empty()) continue;
                m_vecPatternProblem.push_back(
                    CPatternProblem{field.nIndex, field.cellName, problem.pattern, problem.message});
            }
        }
    };
    collect(vecOutPutResult);
    for (const CSubTemplate& sub : vecSubTemplate) collect(sub.vecOutPutResult);
}

bool CRURuzuTemplate::ReadAllSubTemplate(CMarkup& xml) {
    xmlread::ListFresh(xml, CSubTemplate::mark_vecSubTemplate, vecSubTemplate,
                       [&xml](CSubTemplate& record) { return record.ReadSubTemplate(xml); });
    return true;
}

namespace {

// The sort is stable, so regions with equal nProcessOrder keep their list order.
void SortRegions(std::vector<CRegion>& regions) {
    std::stable_sort(regions.begin(), regions.end(), CRURuzuTemplate::CompareRegionOrder);
}

// Applies one sub-template to a copy of the base template, in time proportional to the sizes of
// both.
void ApplySubTemplate(CRURuzuTemplate& t, const CSubTemplate& s) {
    t.nSubID = s.nSubID;
    // The local name decides for both: when it is empty, the base keeps its English name too, even
    // if the sub-template has one.
    if (s.chDocumentName[0] != L'\0') {
        std::wmemcpy(t.chDocumentName, s.chDocumentName, kDocumentNameSize);
        std::wmemcpy(t.engDocumentName, s.engDocumentName, kDocumentNameSize);
    }
    // Unlike the names, this flag is taken over unconditionally.
    t.bVariableName = s.bVariableName;
    t.vecSubTemplate.clear();

    // Each sub-template region replaces the first still unreplaced base region with its nIndex
    // (sub-template regions with the same nIndex replace successive base regions, in order); the
    // ones that replace nothing are added.
    std::unordered_map<int, std::deque<size_t>> unusedByIndex;
    // Queues the positions of the sub-template regions by nIndex. With regions 5, 7, 5 the queue
    // for 5 holds 0 and 2; of three base regions with nIndex 5, the first takes 0, the second
    // takes 2 and the third stays as it is. Region 7 is added below if no base region has that
    // nIndex.
    for (size_t i = 0; i < s.vecRegion.size(); ++i) unusedByIndex[s.vecRegion[i].nIndex].push_back(i);
    std::vector<bool> used(s.vecRegion.size(), false);
    for (CRegion& region : t.vecRegion) {
        const auto match = unusedByIndex.find(region.nIndex);
        if (match == unusedByIndex.end() || match->second.empty()) continue;
        const size_t i = match->second.front();
        match->second.pop_front();
        region = s.vecRegion[i];
        used[i] = true;
    }
    // A sub-template output field replaces every base field with its nIndex and is never added;
    // of several with one nIndex the last one wins.
    std::unordered_map<int, const COutPutResult*> fieldByIndex;
    // The map points into s, which does not change here, so a field is copied only when it
    // replaces a base field.
    for (const COutPutResult& field : s.vecOutPutResult) fieldByIndex[field.nIndex] = &field;
    for (COutPutResult& base : t.vecOutPutResult) {
        const auto match = fieldByIndex.find(base.nIndex);
        if (match != fieldByIndex.end()) base = *match->second;
    }
    for (size_t i = 0; i < s.vecRegion.size(); ++i) {
        if (!used[i]) t.vecRegion.push_back(s.vecRegion[i]);
    }
    // These three lists only grow: a sub-template cannot replace a base entry, and its merge rules
    // come after those of the base.
    t.vecDeriveUnit.insert(t.vecDeriveUnit.end(), s.vecDeriveUnit.begin(), s.vecDeriveUnit.end());
    t.vecAnchor.insert(t.vecAnchor.end(), s.vecAnchor.begin(), s.vecAnchor.end());
    t.vecMergeUnit.insert(t.vecMergeUnit.end(), s.vecMergeUnit.begin(), s.vecMergeUnit.end());
    // Done last, because a replacing region may bring another nProcessOrder and added regions
    // stand at the end.
    SortRegions(t.vecRegion);
}

// Records of the lists a variant copies or adds: regions with their lines and units, output
// fields, derive units, anchors and merge rules.
size_t RegionRecords(const std::vector<CRegion>& regions) {
    size_t records = regions.size();
    for (const CRegion& region : regions) {
        records += region.vecLine.size();
        for (const CLine& line : region.vecLine) records += line.vecRecogUnit.size();
    }
    return records;
}

// Serves both templates and sub-templates, which use the same list names. Other lists, such as
// vecDetectTextLine, are not counted.
template <class T>
size_t Records(const T& t) {
    return RegionRecords(t.vecRegion) + t.vecOutPutResult.size() + t.vecDeriveUnit.size() + t.vecAnchor.size() +
           t.vecMergeUnit.size();
}

}  // namespace

// All size checks come before the first change to working, so a refusal has nothing to undo.
bool ExpandTemplate(CRURuzuTemplate& working, std::vector<CRURuzuTemplate::Group>& groups) {
    CRURuzuTemplate::Group group;
    if (working.vecSubTemplate.empty()) {
        working.nSubID = 1;
        SortRegions(working.vecRegion);
        group.push_back(working);
        groups.push_back(std::move(group));
        return true;
    }
    // Every variant copies the base and adds its own records.
    const size_t variants = working.vecSubTemplate.size();
    const size_t base = Records(working);
    // Dividing keeps base * variants from overflowing; variants is not 0 here, as the empty case
    // has returned. With 3 variants the base may hold 50000 / 3 = 16666 records; 16667 is refused,
    // since three times that is 50001.
    if (variants > kMaxExpandedRecords || base > kMaxExpandedRecords / variants) return false;
    size_t records = base * variants;
    for (const CSubTemplate& sub : working.vecSubTemplate) {
        // Counts a record even if it will replace a base one, so the sum is an upper bound. A base
        // of 100 with three sub-templates of 20 gives 300 + 60 = 360.
        records += Records(sub);
        if (records > kMaxExpandedRecords) return false;
    }
    // Moved out first, so that the copies of working made below do not each carry the whole list
    // of sub-templates.
    const std::vector<CSubTemplate> subs = std::move(working.vecSubTemplate);
    working.vecSubTemplate.clear();
    group.reserve(variants);
    for (const CSubTemplate& sub : subs) {
        group.push_back(working);
        // Changes only the copy in the group, so the next variant starts from the unmodified base
        // again.
        ApplySubTemplate(group.back(), sub);
    }
    // Must come before the group is moved into groups, which leaves group without usable contents.
    working = group.back();
    groups.push_back(std::move(group));
    return true;
}

// Call this on the object that does the reading: ReaderState keeps the path out of copies, so a
// newly copied template starts with an empty one.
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

// The results are positions in the nested lists, so sorting, adding or replacing regions
// afterwards makes them stale.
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
