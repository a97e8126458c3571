// Card classification: the choice of the image classifier's SVM model for the requested card
// kinds, the classification roads (card classifier, machine-readable-zone classifier, the card
// classifier's third road), the refinement of look-alike kinds by judging templates, and the
// automatic choice of the road from the image set.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "foundation/log/StaticTime.h"
#include "frontend/zone/FittedSet.h"
#include "frontend/Process.h"
#include "kernel/engines/ClassifierLight.h"
#include "kernel/engines/ClassifierVarisort.h"

using libRURuzuKernal::CStaticTime;

namespace frontend {

// Keeps the order of the requests. A card without sub identifiers passes a count of 0, whatever
// pointer data() gives.
std::vector<libRURuzuKernal::CID> ToCIDs(const std::vector<RequestedCard>& cards) {
    std::vector<libRURuzuKernal::CID> cids;
    cids.reserve(cards.size());
    for (const RequestedCard& card : cards)
        cids.emplace_back(card.m_nMainID, card.m_vecSubID.data(), static_cast<int>(card.m_vecSubID.size()));
    return cids;
}

}  // namespace frontend

namespace {

constexpr int kSvmFilterType = 3;

// The first (or last) SVM filter of a classifier, or null.
libRURuzuKernal::CVarisort* SvmFilter(libRURuzuKernal::CClassifierLight& classifier, bool last) {
    // Without the break the loop keeps overwriting found, which yields the last match. The
    // classifier still owns the filter, so the pointer must not be deleted or kept beyond the
    // filter's life.
    libRURuzuKernal::CVarisort* found = nullptr;
    for (const auto& filter : classifier.m_vecFilter) {
        if (!filter || filter->GetType() != kSvmFilterType) continue;
        auto* svm = dynamic_cast<libRURuzuKernal::CVarisort*>(filter.get());
        if (!svm) continue;
        found = svm;
        if (!last) break;
    }
    return found;
}

// The first characters of the first output field's text.
CStdStr<wchar_t> FirstFieldPrefix(const libRURuzuKernal::CRURuzuTemplate& tmpl, size_t count) {
    // A template without output fields gives an empty text, so callers can compare without a test
    // of their own; a field shorter than count is returned whole.
    if (tmpl.vecOutPutResult.empty()) return {};
    return CStdStr<wchar_t>(tmpl.vecOutPutResult.front().strResult.substr(0, count));
}

}  // namespace

// ---- SVM model choice --------------------------------------------------------------------------

void CProcess::SetCardSvmModel(int svmID) {
    // Holds until SetSVMIDForCard sets the model again, which ClassifyRURuzuML triggers when
    // m_bIDChanged is set.
    if (libRURuzuKernal::CVarisort* filter = SvmFilter(m_cardClassifier, false)) filter->m_nSVMID = svmID;
}

int CProcess::SetSVMIDForCard() {
    libRURuzuKernal::CVarisort* filter = SvmFilter(m_cardClassifier, false);
    if (!filter) return 0;
    // The old model is dropped before matching. If no model fits, -1 stays in place and
    // m_bIDChanged stays set, so the next classification tries again.
    filter->m_nSVMID = -1;
    int svmID = -1;
    if (MatchSVMIDFromVecID(svmID) != 0) return -8;
    filter->m_nSVMID = svmID;
    m_bIDChanged = false;
    return 0;
}

// Picks the model whose main identifiers suit the requested cards: 0 with svmID set, 1 when none
// fits, 2 without an SVM filter. svmID is written only on success.
int CProcess::MatchSVMIDFromVecID(int& svmID) {
    const libRURuzuKernal::CVarisort* filter = SvmFilter(m_cardClassifier, true);
    if (!filter) return 2;

    std::vector<std::pair<int, int>> counts;
    std::map<int, std::set<int>> mainsOf;
    std::set<int> covered;
    for (const libRURuzuKernal::SVMClassfier& record : filter->m_vecSVMClassfier) {
        counts.emplace_back(record.nSVMID, static_cast<int>(record.vecCardID.size()));
        std::set<int>& mains = mainsOf[record.nSVMID];
        // When two records share a model identifier, the later one's main identifiers replace the
        // earlier one's.
        mains.clear();
        for (const libRURuzuKernal::CardID& card : record.vecCardID) {
            mains.insert(card.nMainID);
            covered.insert(card.nMainID);
        }
    }
    // The order decides which model wins when several fit; stable sorting keeps records that
    // compare equal in their listed order.
    std::stable_sort(counts.begin(), counts.end(), compareSVMID);

    std::set<int> wanted;
    // Requested cards that no model knows are left out, as they would otherwise make every
    // comparison fail. With models covering {2, 31} and {2, 5, 31}, a request for 2, 31 and 99
    // looks for {2, 31}.
    for (const frontend::RequestedCard& card : m_vecCID)
        if (covered.count(card.m_nMainID)) wanted.insert(card.m_nMainID);

    for (const auto& entry : counts) {
        const std::set<int>& mains = mainsOf[entry.first];
        // Mode 2 takes the first model that covers at least the wanted identifiers; other modes
        // need exactly the same set. For {2, 31}, a model with {2, 5, 31} fits in mode 2 only.
        // std::includes needs sorted ranges, which std::set provides. An empty wanted set is
        // covered by the first model in mode 2.
        const bool fits = m_nClassifierMode == 2
                              ? std::includes(mains.begin(), mains.end(), wanted.begin(), wanted.end())
                              : mains == wanted;
        if (fits) {
            svmID = entry.first;
            return 0;
        }
    }
    return 1;
}

// ---- Classification roads ----------------------------------------------------------------------

bool CProcess::ClassifyIsMRZ() {
    // One requested card known to the zone classifier is enough; the others need not be.
    for (const frontend::RequestedCard& card : m_vecCID)
        if (m_mrzClassifier.m_mapMainID.count(card.m_nMainID) != 0) return true;
    return false;
}

// Region type 1 is added for this recognition only and the former list is put back afterwards.
// Callers take a result above 0 as success and then read the fields from m_workTemplate; they must
// also expect m_nMainID to have changed.
int CProcess::RecogJudgingTemplate(int mainID) {
    const std::vector<int> regionTypes = m_vecRegionType;
    m_vecRegionType.push_back(1);
    const int result = RecogActual({frontend::RequestedCard{mainID, {1}}});
    m_vecRegionType = regionTypes;
    return result;
}

void CProcess::Classify2_31(int groups, int& mainID) {
    const int count = std::min(groups, static_cast<int>(m_vecTemplate.size()));
    for (int g = 0; g < count; ++g) {
        const TemplateGroup& group = m_vecTemplate[static_cast<size_t>(g)];
        if (group.empty() || group.front().nMainDocumentID != 18006) continue;
        if (RecogJudgingTemplate(18006) <= 0) continue;  // main stays 2, the scan goes on
        const CStdStr<wchar_t> prefix = FirstFieldPrefix(m_workTemplate, 6);
        // A match sets 31 but does not end the scan, whereas any other text read, even an empty
        // one, settles on 2 at once. A first group reading 810000 and a second reading 110101
        // therefore end as 2.
        if (prefix == L"810000" || prefix == L"820000" || prefix == L"830000") {
            mainID = 31;
            continue;
        }
        mainID = 2;
        return;
    }
}

// Classifies the image set, refines look-alike kinds, then fetches the template of the final
// identifiers. mainID and subID are written only on success. Failures are -1 for no requested
// cards (kind 3 needs none), -4 for images that cannot be prepared, -6 for a failed classifier or
// unknown kind, -7 for a kind 2 result outside the request and -5 for no template.
int CProcess::ClassifyRURuzuML(int kind, int& mainID, int& subID) {
    CStaticTime timer(std::string("CProcess::ClassifyRURuzuML"));
    m_imgHead.Unload();
    const std::vector<frontend::RequestedCard> ids = m_vecCID;
    m_nGlobalRatio = 0;
    if (kind != 3 && ids.empty()) return -1;
    if (!PrepareImages()) return -4;
    // Must come before the classifier runs, as it sets the model. Its answer is not used: a failed
    // match leaves model -1 and classification goes on.
    if (m_bIDChanged) SetSVMIDForCard();

    const libRURuzuKernal::ClassifierImageSet view = libRURuzuKernal::ViewImageSet(m_vecImage);
    const std::vector<libRURuzuKernal::CID> cids = frontend::ToCIDs(ids);
    int answer = 0;
    switch (kind) {
        case 3:
            // Kind 3 ignores the requested cards and returns here, without judging templates or
            // CopyTemplate.
            if (m_cardClassifier.ClassifyCCJR(view, this, m_nMainID, m_nSubID) != 0) return -6;
            mainID = m_nMainID;
            subID = m_nSubID;
            SetClassified();
            m_nRotateFlag = m_cardClassifier.m_nImageRotation;
            return 0;
        case 1:
            answer = m_mrzClassifier.ClassifyMRZCard(view, this, cids, m_nMainID, m_nSubID);
            // An answer of 1 is not a failure: it goes through the remaining steps and is returned
            // with the outputs filled.
            if (answer != 0 && answer != 1) return -6;
            break;
        case 2:
            if (m_cardClassifier.Classify(view, this, cids, m_nMainID, m_nSubID) != 0) return -6;
            break;
        default:
            return -6;
    }

    if (!m_vecTemplate.empty()) {
        if (m_nMainID == 2) {
            // The judging recognitions overwrite m_nMainID: the scan works on its own copy.
            int judged = m_nMainID;
            Classify2_31(static_cast<int>(m_vecTemplate.size()), judged);
            m_nMainID = judged;
        } else if (m_nMainID == 22 || m_nMainID == 29) {
            const int classifiedMain = m_nMainID;
            for (size_t g = 0; g < m_vecTemplate.size(); ++g) {
                const TemplateGroup& group = m_vecTemplate[g];
                if (group.empty() || group.front().nMainDocumentID != 30003) continue;
                const int result = RecogJudgingTemplate(30003);
                // The judging run has overwritten the main identifier, so the classified one is
                // restored before any exit from the loop.
                m_nMainID = classifiedMain;
                if (result <= 0) continue;
                const CStdStr<wchar_t> prefix = FirstFieldPrefix(m_workTemplate, 3);
                // An empty text ends the scan with the classified kind kept; a text other than CSC
                // or CDL lets the next group try.
                if (prefix.empty()) break;
                if (prefix == L"CSC") {
                    m_nMainID = 22;
                    break;
                }
                if (prefix == L"CDL") {
                    m_nMainID = 29;
                    break;
                }
            }
        }
    }

    // Tests the identifiers after judging, so a card refined from 2 to 31 is compared with the
    // request as 31.
    if (kind == 2) {
        libRURuzuKernal::CardID card;
        card.nMainID = m_nMainID;
        card.nSubID = m_nSubID;
        if (!libRURuzuKernal::CClassifierLight::isHit(card, cids)) return -7;
    }
    // Has to follow the judging, because it takes the final identifiers and the judging runs use
    // m_workTemplate too.
    if (!CopyTemplate(m_nMainID, m_nSubID, m_workTemplate)) return -5;
    mainID = m_nMainID;
    subID = m_nSubID;
    if (kind == 2) m_nRotateFlag = m_cardClassifier.m_nImageRotation;
    SetClassified();
    return answer;
}

int CProcess::ClassifyAllCard(int kind, int& mainID, int& subID, int& orientation) {
    const int result = ClassifyRURuzuML(kind, mainID, subID);
    // The caller's orientation stays untouched on failure, while the clean-up below runs in either
    // case.
    if (result == 0) orientation = m_nRotateFlag;
    m_nStepsMainID = -1;
    HandRegionSet(false);
    for (frontend::ImageSetEntry& entry : m_vecImage)
        if (entry.m_nLightType == 1 || entry.m_nLightType == 2) entry.m_WorkImage.Unload();
    return result;
}

int CProcess::ClassifyRURuzu(int kind, int& mainID, int& subID, int& orientation) {
    CStaticTime timer(std::string("CProcess::ClassifyRURuzu"));
    // The zone road leaves orientation as the caller passed it.
    if (kind == 1) return DetectRecognizeMRZ(mainID, subID);
    if (kind == 2 || kind == 3) return ClassifyAllCard(kind, mainID, subID, orientation);
    return -6;
}

// Classifies on a reduced copy of the loaded images, swapped in for the duration of the call.
// Other kinds, a set that was not loaded and an empty reduction all use the full set.
int CProcess::ClassifyFittedRURuzu(int kind, int& mainID, int& subID, int& orientation) {
    if ((kind != 2 && kind != 3) || !m_bImageLoaded) return ClassifyRURuzu(kind, mainID, subID, orientation);
    frontend::ImageSet reduced = m_fittedSet.Of(m_vecImage, FittedFactor(), m_nImageSerial);
    if (reduced.empty()) return ClassifyRURuzu(kind, mainID, subID, orientation);
    HandRegionSet(false);  // its work images are let go below
    // The set as loaded is read through its copy and put back as it was, under its serial.
    const uint64_t loadedSerial = m_nImageSerial;
    frontend::ImageSet loaded = std::move(m_vecImage);
    m_vecImage = std::move(reduced);
    // The reduced set gets its own serial, so that one serial never stands for two different sets;
    // the loaded set's serial returns together with its images.
    NewImageSerial();
    const int answer = ClassifyRURuzu(kind, mainID, subID, orientation);
    m_vecImage = std::move(loaded);
    m_nImageSerial = loadedSerial;
    // As the classification leaves the set it reads: the next reading makes these work images
    // again from the colour images.
    for (frontend::ImageSetEntry& entry : m_vecImage)
        if (entry.m_nLightType == 1 || entry.m_nLightType == 2) entry.m_WorkImage.Unload();
    return answer;
}

int CProcess::AutoClassifyRURuzu(int& mainID, int& subID, int& orientation) {
    if (m_vecImage.empty()) return 1001;
    int lights = 0;
    // Light types are single bits, so the sum shows which are present: types 1 and 2 give 3, and
    // adding type 4 gives 7.
    for (const frontend::ImageSetEntry& entry : m_vecImage) lights |= entry.m_nLightType;
    const bool mrz = ClassifyIsMRZ();
    // With only one of types 1 and 2 the zone road is the sole choice, and it needs a requested
    // card that the zone classifier knows.
    if (lights == 1 || lights == 2) return mrz ? ClassifyRURuzu(1, mainID, subID, orientation) : -6;
    // Both types 1 and 2 are needed from here on; 3 and 7 pass, while 4, 5 and 6 are refused. The
    // zone road is then tried first where it applies, and any answer but 0 falls back to the card
    // classifier.
    if ((lights & 3) != 3) return -6;
    if (mrz && ClassifyRURuzu(1, mainID, subID, orientation) == 0) return 0;
    return ClassifyRURuzu(2, mainID, subID, orientation);
}

std::string CProcess::Trans(int value) {
    const std::string digits = std::to_string(value);
    // Pads single digits to two places: 7 gives "07" and 12 stays "12".
    return value <= 9 ? "0" + digits : digits;
}
