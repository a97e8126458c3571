// Recognition settings: region types, automatic-processing mode and type, field-name language,
// camera-buffer rotation, credibility switches, deep-learning attributes and the card-type
// expansion of border detection.  They survive image loads and, except the automatic-processing
// mode and its main identifier, FreeRURuzu.
#include <algorithm>

#include "foundation/log/StaticTime.h"
#include "frontend/Process.h"
#include "frontend/ProcessSteps.h"

namespace {

constexpr int kAllRegionTypes = 0xffff;

// Keeps a list free of duplicates while preserving the order in which values first arrived.
void AppendOnce(std::vector<int>& list, int value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

// Adds one region type to the selection, or clears it with -1; an unknown type gives -101 and
// changes nothing. The all-types value calls this method again for 0, 1, 4 and 6, then goes on as
// type 5. From an empty list the order becomes 0, 1, 2, 3, 4, 6, 5, as type 1 brings 2 and 3 with
// it.
int CProcess::SetCurrentRegionType(int regionType) {
    if (regionType == kAllRegionTypes) {
        for (int t : {0, 1, 4, 6}) SetCurrentRegionType(t);
        regionType = 5;
    }
    switch (regionType) {
    case 0:
    case 1:
    case 4:
    case 5:
    case 6:
        if (IsHitRegionType(regionType)) return 0;
        m_vecRegionType.push_back(regionType);
        // Types 2 and 3 come only together with 1.
        if (regionType == 1) {
            for (int t : {0, 2, 3}) AppendOnce(m_vecRegionType, t);
        }
        return 0;
    case -1:
        m_vecRegionType.clear();
        return 0;
    default:
        return -101;
    }
}

bool CProcess::IsHitRegionType(int regionType) const {
    return std::find(m_vecRegionType.begin(), m_vecRegionType.end(), regionType) != m_vecRegionType.end();
}

// Answers with light types added together, so one number can name several missing images. For kind
// 1, a set holding only the infrared image gives 6 - 2 = 4, and one holding both gives 0.
int CProcess::GetRequiredImageType(int kind) {
    const auto hasLightType = [this](int lightType) {
        return std::any_of(m_vecImage.begin(), m_vecImage.end(),
                           [lightType](const frontend::ImageSetEntry& e) { return e.m_nLightType == lightType; });
    };
    switch (kind) {
    case 1: {
        int missing = 6;  // infrared 2 + ultraviolet 4
        for (const frontend::ImageSetEntry& entry : m_vecImage) {
            if (entry.m_nLightType == 2 || entry.m_nLightType == 4) missing -= entry.m_nLightType;
        }
        return missing;
    }
    case 2: {
        if (m_workTemplate.nMainDocumentID <= 0) return 0;
        std::vector<int> taken;
        for (const libRURuzuKernal::CRegion& region : m_workTemplate.vecRegion) {
            if (!IsHitRegionType(region.nRegionType) || region.vecImageLightType.empty()) continue;
            const int lightType = region.vecImageLightType.front();
            // Regions that share a missing light type count once: two regions needing 2 and one
            // needing 4 give 6, not 8.
            if (!hasLightType(lightType)) AppendOnce(taken, lightType);
        }
        int sum = 0;
        for (int lightType : taken) sum += lightType;
        return sum;
    }
    case 3: {
        const auto main = std::count_if(m_vecImage.begin(), m_vecImage.end(),
                                        [](const frontend::ImageSetEntry& e) { return e.m_nLightType == 1; });
        // Gives 1 while no image of light type 1 is loaded and 0 once there is one.
        return 1 - static_cast<int>(main);
    }
    default:
        return 0;
    }
}

// Must come before SetProcessType, which looks up the template by this main identifier and picks
// the steps by this mode. Clearing the flag marks earlier prepared steps as out of date.
void CProcess::SetParameter(int mode, int mainID) {
    libRURuzuKernal::CStaticTime timer(std::string("CProcess::SetParameter"));
    if (!m_bInit) return;
    m_nProcessMode = mode;
    m_nProcessMainID = mainID;
    m_bProcessTypeSet = false;
}

void CProcess::SetProcessType(int first, int second) {
    if (!m_bInit) return;
    m_nProcessType = first;
    m_nProcessSubType = second;
    // Cleared first, so that a main identifier without a template group leaves the flag false.
    m_bProcessTypeSet = false;
    const TemplateGroup* group = FindTemplateGroup(m_nProcessMainID);
    if (!group) return;
    m_autoTemplate = group->front();
    for (libRURuzuKernal::CAutoProcess::AutoProcessMode& mode : m_autoTemplate.vecAutoProcess) {
        if (mode.m_nMode == m_nProcessMode) frontend::PrepareAutoProcessSteps(mode, first, second);
    }
    m_bProcessTypeSet = true;
}

int CProcess::SetLanguage(int language) {
    m_nLanguage = language;
    return 0;
}

int CProcess::SetRotateType(int type) {
    m_nRotateType = type;
    return 0;
}

// Keeps one attribute per main identifier; a later call for the same one replaces it.
int CProcess::SetDLRecogAttribute(int mainID, int attribute) {
    if (mainID <= 0) return -1;
    m_mapDLAttribute[mainID] = attribute;
    return 0;
}

void CProcess::SetReadAllDG(int value) {
    // A value other than 0 or 1 leaves the switch as it was.
    if (value == 0 || value == 1) m_bReadAllDG = value == 1;
}

void CProcess::SetExpandCardType(int productType, int width, int height) {
    m_IP_nProdType = productType;
    m_IP_nWidth = width;
    m_IP_nHeight = height;
}
