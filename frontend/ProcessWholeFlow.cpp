// Whole-flow recognition: one loaded photograph that may hold one or two cards, to recognised
// cards in one call.  The corner finders that a template's automatic-processing list names cut
// each card out and straighten it; each crop becomes the image set, its template is chosen (by
// the requested identifiers, the machine-readable-zone classifier or the card classifier) and it
// is recognised by RecogActual.  One record set per recognised card is kept for the per-card
// queries.
#include <algorithm>
#include <string>
#include <utility>

#include "foundation/log/StaticTime.h"
#include "frontend/Process.h"
#include "ipapi/ImageProcess.h"
#include "kernel/preprocess/DLCornerSteps.h"
#include "kernel/preprocess/WarpSteps.h"

using libRURuzuKernal::CStaticTime;

namespace {

constexpr int kFourCornersStep = 25;
constexpr int kDLModelStep = 26;
constexpr int kObjectDetectStep = 27;
constexpr int kEightCornersStep = 29;
constexpr int kFourPointCornersStep = 31;

// The whole image set made of one crop: colour and work image both the crop.
frontend::ImageSetEntry CropEntry(CRawImage&& crop) {
    frontend::ImageSetEntry entry;
    entry.m_nLightType = 0;
    entry.m_WorkImage = crop;
    entry.m_ColorImage = std::move(crop);
    return entry;
}

frontend::RequestedCard Card(int mainID, int subID) {
    frontend::RequestedCard card;
    card.m_nMainID = mainID;
    card.m_vecSubID = {subID};
    return card;
}

// The partner side of a two-sided document (lower identifier first), or 0.
std::pair<int, int> TwoSidedPair(int mainID) {
    switch (mainID) {
    case 5:
    case 28: return {5, 28};
    case 6:
    case 30: return {6, 30};
    case 2:
    case 3: return {2, 3};
    default: return {0, 0};
    }
}

// The kinds the card classifier chooses a crop's among: the requested ones, or both sides of a
// two-sided document where one of them was requested and more than one card was cut out.
std::vector<frontend::RequestedCard> ClassifierCandidates(const std::vector<frontend::RequestedCard>& requested,
                                                          int count) {
    std::vector<frontend::RequestedCard> candidates = requested;
    if (candidates.size() == 1 && count >= 2) {
        const std::pair<int, int> pair = TwoSidedPair(candidates.front().m_nMainID);
        if (pair.first != 0) {
            frontend::RequestedCard partner = candidates.front();
            candidates.front().m_nMainID = pair.first;
            partner.m_nMainID = pair.second;
            candidates.push_back(partner);
        }
    }
    return candidates;
}

size_t EmptyTexts(const RECOGRESULT& record) {
    return static_cast<size_t>(std::count_if(record.vecResult.begin(), record.vecResult.end(),
                                             [](const CStdStr<wchar_t>& text) { return text.empty(); }));
}

}  // namespace

bool CProcess::sort_Area(const tagRECT& a, const tagRECT& b) {
    return (a.right - a.left) * (a.bottom - a.top) > (b.right - b.left) * (b.bottom - b.top);
}

namespace {

// The result texts and field names of a template's output fields.
RECOGRESULT ResultRecord(int mainID, const libRURuzuKernal::CRURuzuTemplate& tmpl) {
    RECOGRESULT record;
    record.nMainID = mainID;
    for (const libRURuzuKernal::COutPutResult& field : tmpl.vecOutPutResult) {
        record.vecResult.push_back(field.strResult);
        record.vecFieldName.push_back(field.cellName);
    }
    return record;
}

}  // namespace

// The corner search of one template group's first process mode: the crop count (-1 when no
// finder ran, 0 no card, negative a finder's failure) and whether a deep-learning step was seen.
static int FindCards(CProcess& p, bool general, const CRawImage& image, std::vector<CRawImage>& crops, bool& seen) {
    seen = false;
    int count = -1;
    CProcess::TemplateGroup* group = p.FindTemplateGroup(p.m_nProcessMainID);
    if (!group || group->empty() || group->front().vecAutoProcess.empty()) return count;
    // The finders may change the image they search, which stays the loaded set's when they find
    // nothing: they search a copy, made when the first of them runs.
    CRawImage copy;
    bool copied = false;
    const auto source = [&]() {
        if (!copied) copy = image;
        copied = true;
        return &copy;
    };
    const std::wstring directory(p.m_strDataDir);
    for (libRURuzuKernal::CAutoProcess& step : group->front().vecAutoProcess.front().m_vecProcess) {
        libRURuzuKernal::CProcessImgBase* object = step.m_pProcess.get();
        switch (step.m_nProcessType) {
        case kFourCornersStep:
            if (auto* s = dynamic_cast<libRURuzuKernal::CPerspectiveTransformExRURuzu*>(object)) {
                seen = true;
                count = m_gImageProcess.CloudPTFindCorners(crops, source(), s->m_nType, s->m_nWidth, s->m_nHeight);
                m_gImageProcess.GetCropPos(p.m_vecCropPos);
            }
            break;
        case kDLModelStep:
            if (auto* s = dynamic_cast<libRURuzuKernal::CPerspectiveDLModel*>(object)) {
                seen = true;
                count = m_gImageProcess.CloudPTFindCornersDL(directory.c_str(), crops, source(), s->m_nType, s->m_nWidth,
                                                             s->m_nHeight);
            }
            break;
        case kObjectDetectStep:
            if (auto* s = dynamic_cast<libRURuzuKernal::CPerspectiveObjDectRURuzu*>(object)) {
                seen = true;
                count = m_gImageProcess.CloudPTFindCornersObjDetect(directory.c_str(), crops, source(), s->m_nType,
                                                                    s->m_nWidth, s->m_nHeight);
                m_gImageProcess.GetCropPos(p.m_vecCropPos);
            }
            break;
        case kEightCornersStep:
            if (auto* s = dynamic_cast<libRURuzuKernal::CPerspectiveEightCornersDL*>(object)) {
                seen = true;
                if (s->m_vecDLKernalInfo.empty()) break;
                const libRURuzuKernal::CDLKernalInfo& k = s->m_vecDLKernalInfo.front();
                const std::wstring model(k.strModel);
                count = m_gImageProcess.CloudPTFindEightCornersDL(directory.c_str(), crops, source(), s->m_nType,
                                                                  s->m_nWidth, s->m_nHeight, k.nID, k.nIndex,
                                                                  p.m_nGpuID, model.c_str());
            }
            break;
        case kFourPointCornersStep:
            if (!general) break;
            if (auto* s = dynamic_cast<libRURuzuKernal::CPerspectiveFourCornersDL*>(object)) {
                seen = true;
                if (s->m_vecDLKernalInfo.empty()) break;
                const libRURuzuKernal::CDLKernalInfo& k = s->m_vecDLKernalInfo.front();
                const std::wstring model(k.strModel);
                count = m_gImageProcess.CloudPTFindFourCornersDL(directory.c_str(), crops, source(), s->m_nType,
                                                                 s->m_nWidth, s->m_nHeight, k.nID, k.nIndex,
                                                                 p.m_nGpuID, model.c_str());
            }
            break;
        default: break;
        }
        if (count > 0) break;
    }
    return count;
}

void CProcess::HandRegionSet(bool lettingGo) {
    for (REGIONPOS& record : m_vecRegionPos) {
        // A record naming another set than the one loaded keeps its name: that set is set aside
        // while a copy of it is read in its place, and comes back unchanged under its serial
        // (RecogFittedRURuzuEX), or it is gone, and no other set is ever given its serial.
        if (record.loadedSerial == 0 || record.loadedSerial != m_nImageSerial) continue;
        if (lettingGo) {
            record.vecImage = std::move(m_vecImage);
            m_vecImage.clear();
        } else {
            record.vecImage = m_vecImage;
        }
        record.loadedSerial = 0;
    }
}

const frontend::ImageSet& CProcess::RegionSet(const REGIONPOS& record) const {
    static const frontend::ImageSet kNone;
    if (record.loadedSerial == 0) return record.vecImage;
    return record.loadedSerial == m_nImageSerial ? m_vecImage : kNone;
}

int CProcess::RecogRURuzuID() { return RecogWholeFlow(true); }

int CProcess::RecogRURuzuIDSFZ() { return RecogWholeFlow(false); }

int CProcess::RecogWholeFlow(bool general) {
    if (general && m_bIDChanged) SetSVMIDForCard();
    CStaticTime timer(std::string(general ? "CProcess::RecogRURuzuID" : "CProcess::RecogRURuzuIDSFZ"));
    CStaticTime::SetSplitLine();

    if (!m_bImageLoaded) return -1;
    if (m_vecImage.empty() || m_vecImage.front().m_ColorImage.m_nWidth < 1 ||
        m_vecImage.front().m_ColorImage.m_nHeight < 1)
        return -1;
    if (general && m_vecCID.empty()) return -4;
    m_nCopyResult = 0;
    m_vecRecogResult.clear();
    m_vecRegionPos.clear();
    m_vecRecogUnit.clear();
    if (!general) {
        const int zero[1] = {0};
        if (SetRURuzuID(2, zero, 1) == 0 && AddRURuzuID(3, zero, 1) == 0) AddRURuzuID(4, zero, 1);
        if (m_vecCID.empty()) return -4;
    }

    std::vector<CRawImage> crops;
    bool seen = false;
    int count = FindCards(*this, general, m_vecImage.front().m_ColorImage, crops, seen);
    m_nProcessMode = -1;
    m_nProcessMainID = 0;
    if (seen) {
        if (count < 0) return -2;
        if (count == 0) return -3;
    } else {
        // The image itself is the one crop (the set is replaced by each crop below).
        crops.push_back(std::move(m_vecImage.front().m_ColorImage));
        m_nProcessMode = 0;
        m_nProcessMainID = m_vecCID.front().m_nMainID;
        count = 1;
    }
    // A finder may report more cards than it handed over.
    if (static_cast<size_t>(count) > crops.size()) count = static_cast<int>(crops.size());

    int answer = -3;
    for (CRawImage& crop : crops) {
        ResetImageData(0);
        m_vecImage.push_back(CropEntry(std::move(crop)));
        m_bImageLoaded = true;
        NewImageSerial();

        WholeFlowChoice choice = ChooseCropKind(general, count);
        if (choice.outcome == WholeFlowChoice::Outcome::kUnclassified) return -5;
        if (choice.outcome == WholeFlowChoice::Outcome::kSkipped) continue;
        answer = ReadCropAs(general, choice);
        if (answer > 0) RecordWholeFlowReading(answer);
    }

    KeepFullerOfSameKind();
    for (const REGIONPOS& region : m_vecRegionPos)
        if (!region.imgHead.IsEmpty()) m_imgHead = region.imgHead;
    return m_vecRecogResult.empty() ? answer : m_vecRecogResult.front().nMainID;
}

CProcess::WholeFlowChoice CProcess::ChooseCropKind(bool general, int count) {
    WholeFlowChoice choice;
    const TemplateGroup* single = general && count == 1 && m_vecCID.size() == 1
                                      ? FindTemplateGroup(m_vecCID.front().m_nMainID)
                                      : nullptr;
    if (single && single->size() == 1) {
        choice.chosen = {m_vecCID.front()};
        return choice;
    }
    const libRURuzuKernal::ClassifierImageSet view = libRURuzuKernal::ViewImageSet(m_vecImage);
    bool classified = false;
    if (general) {
        choice.candidates = ClassifierCandidates(m_vecCID, count);
        int orientation = 0;
        if (!ClassifyIsMRZ() || ClassifyRURuzu(1, m_nMainID, m_nSubID, orientation) != 0) {
            const int r = m_cardClassifier.Classify(view, this, frontend::ToCIDs(choice.candidates), m_nMainID,
                                                     m_nSubID);
            m_nRotateFlag = m_cardClassifier.m_nImageRotation;
            if (r != 0) choice.chosen = {m_vecCID.front()};
            else classified = true;
        } else {
            classified = true;
            choice.byZone = true;
        }
    } else {
        m_nMainID = m_nSubID = -1;
        SetCardSvmModel(1015);
        if (m_cardClassifier.Classify(view, this, {}, m_nMainID, m_nSubID) != 0) {
            choice.outcome = WholeFlowChoice::Outcome::kUnclassified;
            return choice;
        }
        classified = true;
    }
    if (classified) {
        const bool requested = std::any_of(m_vecCID.begin(), m_vecCID.end(), [this](const auto& card) {
            return card.m_nMainID == m_nMainID;
        });
        if (requested)
            choice.chosen = {Card(m_nMainID, m_nSubID)};
        else if (count == 2)
            choice.outcome = WholeFlowChoice::Outcome::kSkipped;
        else
            choice.chosen = {m_vecCID.front()};
    }
    return choice;
}

int CProcess::ReadCropAs(bool general, WholeFlowChoice& choice) {
    std::vector<frontend::RequestedCard>& chosen = choice.chosen;
    if (chosen.front().m_nMainID == 2) {
        if (IDCopyPredict(2) == 1) {
            m_nCopyResult = 1;
            // A card requested without sub identifiers has none to mark.
            if (!chosen.front().m_vecSubID.empty()) chosen.front().m_vecSubID.front() = 2;
        } else {
            m_nCopyResult = 0;
        }
    }
    SetDLRecogAttribute(chosen.front().m_nMainID, 3);
    // The crop as the card's reading finds it: a zone classification of this crop read it
    // under this serial, and its reading answers for it after the card's steps change the set.
    const uint64_t cropSerial = m_nImageSerial;
    int answer = RecogActual(chosen);
    if (general) answer = KeepBetterZoneReading(answer, cropSerial);
    // A kind the zone decided whose reading is not credible (lines of a zone's shape that are no
    // zone, as a notice in OCR-B along a card's edge, or of no layout's length): the card
    // classifier decides among the requested kinds, on the crop as that reading left it.
    if (general && choice.byZone && answer <= 0) answer = RereadByCardClassifier(choice, cropSerial, answer);
    return answer;
}

int CProcess::RereadByCardClassifier(const WholeFlowChoice& choice, uint64_t cropSerial, int answer) {
    const libRURuzuKernal::ClassifierImageSet view = libRURuzuKernal::ViewImageSet(m_vecImage);
    int mainID = -1, subID = -1;
    if (m_cardClassifier.Classify(view, this, frontend::ToCIDs(choice.candidates), mainID, subID) == 0 &&
        mainID != choice.chosen.front().m_nMainID &&
        std::any_of(m_vecCID.begin(), m_vecCID.end(),
                    [mainID](const auto& card) { return card.m_nMainID == mainID; })) {
        m_nRotateFlag = m_cardClassifier.m_nImageRotation;
        m_nMainID = mainID;
        m_nSubID = subID;
        SetDLRecogAttribute(mainID, 3);
        answer = KeepBetterZoneReading(RecogActual({Card(mainID, subID)}), cropSerial);
    }
    return answer;
}

void CProcess::RecordWholeFlowReading(int answer) {
    m_vecRecogResult.push_back(ResultRecord(answer, m_workTemplate));
    RECOGUNIT units;
    units.nMainID = answer;
    units.vecUnit = m_workTemplate.m_vecAllRecogUnit;
    m_vecRecogUnit.push_back(std::move(units));
    REGIONPOS region;
    region.nMainID = answer;
    region.vecOutPut = m_workTemplate.vecOutPutResult;
    // The next crop replaces the set (ResetImageData in RecogWholeFlow), which hands it to this
    // record; the last crop's set stays loaded, and its record names it until it is let go or
    // changed (HandRegionSet).
    region.loadedSerial = m_nImageSerial;
    if (!m_imgHead.IsEmpty()) region.imgHead = m_imgHead;
    m_vecRegionPos.push_back(std::move(region));
}

void CProcess::KeepFullerOfSameKind() {
    if (m_vecRecogResult.size() != 2 || m_vecRecogResult[0].nMainID != m_vecRecogResult[1].nMainID) return;
    const size_t drop = EmptyTexts(m_vecRecogResult[1]) < EmptyTexts(m_vecRecogResult[0]) ? 0 : 1;
    const auto at = static_cast<std::ptrdiff_t>(drop);
    m_vecRecogResult.erase(m_vecRecogResult.begin() + at);
    if (drop < m_vecRegionPos.size()) m_vecRegionPos.erase(m_vecRegionPos.begin() + at);
    if (drop < m_vecRecogUnit.size()) m_vecRecogUnit.erase(m_vecRecogUnit.begin() + at);
}

int CProcess::RecogRURuzuIDW() {
    CStaticTime timer(std::string("CProcess::RecogRURuzuIDW"));
    if (!m_bImageLoaded || m_vecImage.empty() || m_vecImage.front().m_ColorImage.m_nWidth < 1 ||
        m_vecImage.front().m_ColorImage.m_nHeight < 1)
        return -1;
    if (m_vecCID.empty()) return -4;
    std::vector<CRawImage> crops;
    CRawImage first = m_vecImage.front().m_ColorImage;
    m_gImageProcess.CloudPTFindCorners(crops, &first, 99, 896, 569);
    for (CRawImage& crop : crops) {
        ResetImageData(0);
        m_vecImage.push_back(CropEntry(std::move(crop)));
        m_bImageLoaded = true;
        NewImageSerial();
    }
    // The card classifier reads work images: with no crop the loaded set gets its own, as every
    // classification fills them from the colour images.
    HandRegionSet(false);
    for (frontend::ImageSetEntry& entry : m_vecImage) entry.FillWorkImage();
    SetCardSvmModel(1005);
    int mainID = -1, subID = 1;
    const libRURuzuKernal::ClassifierImageSet view = libRURuzuKernal::ViewImageSet(m_vecImage);
    if (m_cardClassifier.Classify(view, this, {}, mainID, subID) != 0) return -5;
    const int result = RecogRURuzuEX(mainID, subID);
    m_vecRecogResult.clear();
    if (result >= 1) m_vecRecogResult.push_back(ResultRecord(result, m_workTemplate));
    return result;
}

int CProcess::ProcessImgAfterDlCrop(CRawImage crop, int width, int height, CRawImage& head,
                                    std::vector<tagRECT>& margins) {
    if (crop.IsEmpty()) return -2;
    margins.clear();
    head.Unload();
    const int64_t cropArea = static_cast<int64_t>(crop.m_nWidth) * crop.m_nHeight;
    ResetImageData(0);
    m_vecImage.push_back(CropEntry(std::move(crop)));
    m_bImageLoaded = true;
    NewImageSerial();

    const int a = RecogActual({Card(2, 0)});
    const int c = PostProcessor().GetFieldConf(m_workTemplate.vecOutPutResult, 6);
    m_nCopyResult = IDCopyPredict(2) == 1 ? 1 : 0;
    int answer = -2;
    if (a == 2 && c >= 35) {
        m_vecRecogResult.push_back(ResultRecord(2, m_workTemplate));
        if (!m_imgHead.IsEmpty()) head = m_imgHead;
        int p[8] = {};
        m_gImageProcess.GetDlCropPoint(p);
        const int64_t minX = std::max<int64_t>(std::min({p[0], p[2], p[4], p[6]}), 0);
        const int64_t maxX = std::min<int64_t>(std::max({p[0], p[2], p[4], p[6]}), width);
        const int64_t minY = std::max<int64_t>(std::min({p[1], p[3], p[5], p[7]}), 0);
        const int64_t maxY = std::min<int64_t>(std::max({p[1], p[3], p[5], p[7]}), height);
        auto rect = [](int64_t l, int64_t t, int64_t r, int64_t b) {
            tagRECT out;
            out.left = l, out.top = t, out.right = r, out.bottom = b;
            return out;
        };
        margins = {rect(0, 0, minX, height), rect(maxX, 0, width, height), rect(0, 0, width, minY),
                   rect(0, maxY, width, height)};
        std::sort(margins.begin(), margins.end(), sort_Area);
        const tagRECT& largest = margins.front();
        const int64_t area = (largest.right - largest.left) * (largest.bottom - largest.top);
        answer = area > cropArea * 3 / 4 ? -1 : 1;
    }
    m_vecImage.clear();
    NewImageSerial();
    return answer;
}
