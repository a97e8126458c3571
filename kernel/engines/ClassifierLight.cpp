/*
 * Builds a card classifier from an XML description and runs its filters over an image set. Init
 * has to come first: it fills the filter chain and, depending on the settings, the template lists,
 * which stay until Free or the next Init. Classify and ClassifyMRZCard pass a list of borrowed
 * template pointers from filter to filter, each narrowing it in place, while ClassifyCCJR goes
 * straight to the first image classifier and passes no templates. The rotation finding travels
 * through a process-wide static that Classify and ClassifyCCJR copy into the object.
 */
#include "kernel/engines/ClassifierLight.h"

#include <algorithm>

#include "foundation/log/StaticTime.h"
#include "kernel/engines/ClassifierSize.h"
#include "kernel/engines/ClassifierText.h"
#include "kernel/engines/ClassifierVarisort.h"
#include "kernel/engines/ClassifierXml.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

using namespace classifierxml;

int CIDClassifierBase::m_nImageRoate = 0;

void ResetClassifierGlobals() {
    CIDClassifierBase::m_nImageRoate = 0;
    SetLinePatternScorer(nullptr);
    CVarisortLinux::SetLibraryPath(std::string());
}

namespace {

// The pointers are borrowed: a filter can drop entries from this list while the classifier keeps
// owning the templates. They dangle after Free.
std::vector<CIDClassTemplate*> Pointers(const std::vector<std::unique_ptr<CIDClassTemplate>>& templates) {
    std::vector<CIDClassTemplate*> list;
    list.reserve(templates.size());
    for (const auto& t : templates) list.push_back(t.get());
    return list;
}

// An unknown type gives null, which ReadFilters turns into a failed load.
std::unique_ptr<CIDClassifierBase> MakeFilter(int type, bool mrz) {
    switch (type) {
        case 1: return std::make_unique<CSizeClassifier>();
        case 2: return std::make_unique<CTextClassifier>();
        case 3: return std::make_unique<CVarisortLinux>(mrz);
        default: return nullptr;
    }
}

}  // namespace

int CClassifierLight::Init(const std::wstring& dataDir, const std::wstring& descriptionFile, int initType,
                           bool mrz) {
    Free();
    m_bMRZ = mrz;
    m_strDirectory = dataDir;
    const std::wstring path = dataDir + descriptionFile;
    CMarkup xml;
    if (!xmlread::LoadFile(xml, path.c_str())) return -1;
    if (!xmlread::Find(xml, mark_Classifier)) return -2;
    // The description's attribute replaces the argument here and is what MakeFilter receives; the
    // argument itself still decides below whether the templates are read.
    m_bMRZ = xmlread::NonZero(xml, attrN_bMRZ);
    m_nPlatform = xmlread::Int(xml, attrN_nPlatform);

    int result = 0;
    xmlread::Inside(xml, [&] {
        if (ReadFilters(xml, initType) != 0) {
            result = -3;
        } else if ((mrz || m_nPlatform == 2) && ReadTemplates(xml, 0) != 0) {
            result = -4;
        }
    });
    if (result != 0) return result;
    RemoveDuplicatesMainID();
    return 0;
}

int CClassifierLight::ReadFilters(CMarkup& xml, int initType) {
    if (!xmlread::Find(xml, mark_FilterList)) return -1;
    int result = 0;
    xmlread::Inside(xml, [&] {
        while (result == 0 && xmlread::Find(xml, mark_Filter)) {
            const int index = xmlread::Int(xml, attrN_Index);
            const int type = xmlread::Int(xml, attrN_Type);
            const int validThresh = xmlread::Int(xml, attrN_ValidThresh);
            std::unique_ptr<CIDClassifierBase> filter = MakeFilter(type, m_bMRZ);
            if (!filter) {
                Free();
                result = -2;
                break;
            }
            int initialised = -1;
            xmlread::Inside(xml, [&] { initialised = filter->Init(m_strDirectory, xml, initType); });
            if (initialised != 0) {
                // The failed filter is not in m_vecFilter yet, so the classifier's own Free would
                // not reach it.
                filter->Free();
                Free();
                result = -3;
                break;
            }
            // Index and type are set only after Init has succeeded, so a filter's Init cannot rely
            // on them.
            filter->SetBaseParams(index, type, validThresh);
            m_vecFilter.push_back(std::move(filter));
        }
    });
    return result;
}

int CClassifierLight::ReadTemplates(CMarkup& xml, int) {
    if (!xmlread::Find(xml, mark_TemplateList)) return -1;
    xmlread::Inside(xml, [&] {
        for (;;) {
            auto tpl = std::make_unique<CIDClassTemplate>();
            if (tpl->ReadXml(xml) != 0) break;  // the end of the list, or a template that failed
            (tpl->m_bEnable ? m_vecTemplate : m_vecDisabledTemplate).push_back(std::move(tpl));
        }
    });
    return 0;
}

void CClassifierLight::RemoveDuplicatesMainID() {
    // The map serves as a set: two enabled templates with main identifier 13 leave one key 13, and
    // both templates stay in the list.
    for (const auto& t : m_vecTemplate) m_mapMainID[t->m_nMainID] = 1;
}

void CClassifierLight::Free() {
    for (auto& filter : m_vecFilter) filter->Free();
    m_vecFilter.clear();
    for (auto& t : m_vecTemplate) t->FreeFeatures();
    m_vecTemplate.clear();
    m_vecDisabledTemplate.clear();
    m_mapMainID.clear();
}

// The sub identifier plays no part: an answer (13, 5) hits a request for 13 whatever sub
// identifiers that lists. An empty request hits nothing.
bool CClassifierLight::isHit(const CardID& card, const std::vector<CID>& cids) {
    return std::any_of(cids.begin(), cids.end(), [&](const CID& c) { return c.m_nMainID == card.nMainID; });
}

bool CClassifierLight::isHit(const CIDClassTemplate* tpl, const std::vector<CID>& cids) {
    return tpl && isHit(CardID{tpl->m_nMainID, tpl->m_nSubID}, cids);
}

// When a filter fails or the size check does not hold, mainID and subID keep the caller's values;
// an empty chain sets both to -1.
int CClassifierLight::Classify(const ClassifierImageSet& images, CClassifierHost* host, const std::vector<CID>& cids,
                               int& mainID, int& subID) {
    CStaticTime timer(std::string("CClassifierLight::Classify"));
    if (m_vecFilter.empty()) {
        mainID = -1;
        subID = -1;
        return -4;
    }
    const bool sizeChecked = host && host->ClassifierMode() == 2;
    std::vector<CIDClassTemplate*> candidates = Pointers(m_vecTemplate);
    CardID answer;
    for (const auto& filter : m_vecFilter) {
        // Process takes the kinds by non-const reference, so each filter gets a fresh copy and
        // cannot alter what the next one sees.
        std::vector<CID> kinds = cids;
        // Resetting the answer per filter means that only the last filter in the chain names the
        // card.
        answer = CardID{};
        const int result = filter->Process(candidates, images, host, kinds, answer);
        if (sizeChecked && filter->GetType() == 1) {
            if (result != 0) return -6;
            const CClassFeatureBase* feature = candidates.empty() ? nullptr : candidates.front()->GetClassFeature();
            if (!feature) return -2;
            // The first remaining candidate must have a feature that some loaded filter handles:
            // index 2 with type 3 needs a filter with exactly that pair.
            const bool served = std::any_of(m_vecFilter.begin(), m_vecFilter.end(), [&](const auto& f) {
                return f->GetIndex() == feature->m_nIndex && f->GetType() == feature->m_nType;
            });
            if (!served) return -3;
        } else if (result != 0) {
            return result;
        }
    }
    // Copied because the static is shared by all classifiers and a later run may overwrite it.
    m_nImageRotation = CIDClassifierBase::m_nImageRoate;
    mainID = answer.nMainID;
    subID = answer.nSubID;
    return mainID < 0 || subID < 0 ? -4 : 0;
}

int CClassifierLight::ClassifyMRZCard(const ClassifierImageSet& images, CClassifierHost* host,
                                      const std::vector<CID>& cids, int& mainID, int& subID) {
    CStaticTime timer(std::string("CClassifierLight::ClassifyMRZCard"));
    if (cids.empty()) return -1;
    std::vector<CIDClassTemplate*> enabled;
    std::vector<CIDClassTemplate*> disabled;
    for (const auto& t : m_vecTemplate) {
        if (isHit(t.get(), cids)) enabled.push_back(t.get());
    }
    for (const auto& t : m_vecDisabledTemplate) {
        if (isHit(t.get(), cids)) disabled.push_back(t.get());
    }
    // The templates outlive the call, so confidences from an earlier run are cleared before the
    // filters see them.
    for (CIDClassTemplate* t : enabled) t->m_nConf = 0;
    for (CIDClassTemplate* t : disabled) t->m_nConf = 0;
    if (enabled.empty()) {
        // With no enabled template, a single matching disabled one is the answer without running a
        // filter; none, or two and more, decide nothing.
        if (disabled.size() != 1) return -2;
        mainID = disabled.front()->m_nMainID;
        subID = disabled.front()->m_nSubID;
        return 0;
    }

    CardID answer;
    int result = -1;
    for (const auto& filter : m_vecFilter) {
        std::vector<CID> kinds = cids;
        result = filter->Process(enabled, images, host, kinds, answer);
        // A result of 1 lets the chain go on, but the last filter decides what is returned: 1 then
        // 0 gives 0, 0 then 1 gives 1.
        if (result != 0 && result != 1) return result;
    }
    if (enabled.empty() || !isHit(answer, cids)) return -2;
    mainID = answer.nMainID;
    subID = answer.nSubID;
    return result == 1 ? 1 : 0;
}

int CClassifierLight::ClassifyCCJR(const ClassifierImageSet& images, CClassifierHost* host, int& mainID,
                                   int& subID) {
    CStaticTime timer(std::string("CClassifierLight::ClassifyCCJR"));
    CVarisort* varisort = nullptr;
    for (const auto& filter : m_vecFilter) {
        if (filter->GetType() == 3) {
            varisort = dynamic_cast<CVarisort*>(filter.get());
            break;
        }
    }
    if (!varisort) return -4;
    // A rotation finding of an earlier classification must not carry over into this run.
    CIDClassifierBase::m_nImageRoate = 0;
    CardID answer;
    // The outputs and the stored rotation change only when this returns 0.
    const int result = varisort->ProcessOnce(images, host, 101, answer);
    if (result == 0) {
        m_nImageRotation = CIDClassifierBase::m_nImageRoate;
        mainID = answer.nMainID;
        subID = answer.nSubID;
    }
    return result;
}

}  // namespace libRURuzuKernal
