// The recognition driver: every recognition entry ends in RecogActual, which picks the template
// (directly or through the card classifier), runs the automatic processing and the global and
// template pre-processing steps, detects text lines, runs the per-template flow, post-processes
// the fields, judges credibility and keeps the template's inheritable anchors for the next
// recognition of the same card kind.
#include <string>

#include "foundation/log/StaticTime.h"
#include "frontend/zone/FittedSet.h"
#include "frontend/Process.h"
#include "frontend/zone/ZoneFrame.h"

using libRURuzuKernal::CStaticTime;

namespace {

// The main identifier a mask bit asks for: bits 0 to 15 are 1 to 16, bits 16 to 31 are 1000 to
// 1015.
int MainIDOfBit(unsigned bit) { return bit < 16 ? static_cast<int>(bit) + 1 : 984 + static_cast<int>(bit); }

// A recognised main identifier as its mask bit.  The shift is unsigned, so 1015 (bit 31) gives
// the bit pattern 0x80000000, which callers read as an unsigned mask; failures stay unchanged.
int BitOfResult(int result) {
    // Zero and negative codes pass through as they are. For the rest this inverts MainIDOfBit: 13
    // gives shift 12 and so 0x1000, and 1003 gives 1003 - 984 = 19 and so 0x80000. The modulo
    // keeps the shift below 32, since shifting a 32-bit value by its width or more is undefined.
    if (result <= 0) return result;
    const unsigned shift = static_cast<unsigned>(result < 1000 ? result - 1 : result - 984) % 32u;
    return static_cast<int>(1u << shift);
}

// The sub-identifier list gets exactly one entry because isNeedClassification refuses a
// single-card request with any other count. Sub-identifier 0 leaves the choice open: the first
// template of the group stands in until a classifier decides.
frontend::RequestedCard SingleCard(int mainID, int subID) {
    frontend::RequestedCard card;
    card.m_nMainID = mainID;
    card.m_vecSubID.push_back(subID);
    return card;
}

// Colour and work image are turned together, so positions found on one still hold on the other.
void TurnHalf(frontend::ImageSetEntry& entry) {
    entry.m_ColorImage.Rotate(nullptr, 2, 0);
    entry.m_WorkImage.Rotate(nullptr, 2, 0);
}

// The flow's view of the image set: light type and work image of every entry.
libRURuzuKernal::FlowImageSet FlowView(frontend::ImageSet& images) {
    // The view stores pointers into the set, so the set must not be resized, moved or destroyed
    // while the flow uses it.
    libRURuzuKernal::FlowImageSet view;
    view.reserve(images.size());
    for (frontend::ImageSetEntry& entry : images) view.push_back({entry.m_nLightType, &entry.m_WorkImage});
    return view;
}

// Runs every step of a list on the image set, with the first entry's resolution and work size.
template <class Steps>
void RunSteps(Steps& steps, frontend::ImageSet& images, int& ratio, bool keepRatio) {
    // The set must not be empty, which both callers check first. The first entry is read again for
    // each step because the step before may have changed its size. With keepRatio the last ratio
    // above 1 wins; ratios of several steps are not multiplied.
    for (auto& step : steps) {
        const frontend::ImageSetEntry& first = images.front();
        step.SetResolution(first.m_nXResolution, first.m_nYResolution);
        step.Convert(first.m_WorkImage.m_nWidth, first.m_WorkImage.m_nHeight);
        step.ProcessImageALL(images, 0);
        if (keepRatio && step.GetRatio() > 1) ratio = step.GetRatio();
    }
}

// Whether the template holds lines already read: a zone that the classification by the zone
// carried in, its positions on the set as loaded (a recognition that keeps the template does not
// read them again).
bool HoldsReadLines(const libRURuzuKernal::CRURuzuTemplate& tmpl) {
    // One line that is done and not pending is enough. RecogFittedRURuzuEX uses this to decide
    // whether the working template already holds positions in the coordinates of the loaded set.
    for (const libRURuzuKernal::CRegion& region : tmpl.vecRegion)
        for (const libRURuzuKernal::CLine& line : region.vecLine)
            if (line.recogInfo.m_bDone && !line.recogInfo.m_bPending) return true;
    return false;
}

// Only the first entry is tested, because the size and resolution handed to the steps come from
// it.
bool FirstImageUsable(const frontend::ImageSet& images) {
    return !images.empty() && images.front().m_ColorImage.m_nWidth >= 1 && images.front().m_ColorImage.m_nHeight >= 1;
}

}  // namespace

// ---- Entry forms -------------------------------------------------------------------------------

int CProcess::RecogRetryTurned(const std::vector<frontend::RequestedCard>& ids, int mainID, frontend::ImageSet& images,
                               Template& tmpl) {
    // Only an answer of -6, a reading judged not credible, is tried again, and only when the first
    // requested card is 1015. The second answer is final whatever it is, and the first image stays
    // turned.
    int result = RecogActualOver(ids, images, tmpl);
    if (result == -6 && mainID == 1015 && !images.empty()) {
        TurnHalf(images.front());
        ImagesChanged(images);
        // The second pass must not run the automatic processing again on an image that already
        // went through it. RecogActualOver uses this flag up where that step would have run.
        m_bSkipAutoProcess = true;
        result = RecogActualOver(ids, images, tmpl);
    }
    return result;
}

int CProcess::RecogRURuzu() {
    if (m_bIDChanged) SetSVMIDForCard();
    // The request is copied, so it stays fixed during the recognition even if m_vecCID changes. An
    // empty request passes 0 as main identifier, which rules out the retry, and RecogActualOver
    // answers -5.
    const std::vector<frontend::RequestedCard> ids = m_vecCID;
    return RecogRetryTurned(ids, ids.empty() ? 0 : ids.front().m_nMainID, m_vecImage, m_workTemplate);
}

int CProcess::RecogRURuzuEX(int mainID, int subID) { return RecogTemplateOver(mainID, subID, m_vecImage, m_workTemplate); }

int CProcess::RecogTemplateOver(int mainID, int subID, frontend::ImageSet& images, Template& tmpl) {
    CStaticTime timer(std::string("CProcess::RecogRURuzuEX"));
    ImagesChanging(images);
    // A rotation flag left by an earlier classification is applied before the named template is
    // read. SettleRecogTemplate resets it to 0 on the way through the core.
    if (m_nRotateFlag == 1 || m_nRotateFlag == 2) {
        for (frontend::ImageSetEntry& entry : images) TurnHalf(entry);
        ImagesChanged(images);
    }
    if (mainID == 0) return -101;
    // An answer of 1 makes the template load from m_strTemplatePath before it is used, and a load
    // code other than 0 goes back to the caller unchanged. Both an identifier of 0 and an answer
    // of -1 give -101.
    const int exists = CheckTemplateExist(mainID);
    if (exists == -1) return -101;
    if (exists == 1) {
        const int loaded = AddSingleTemplate(m_strTemplatePath);
        if (loaded != 0) return loaded;
    }
    return RecogRetryTurned({SingleCard(mainID, subID)}, mainID, images, tmpl);
}

double CProcess::FittedFactor() {
    // A factor of 1 stands for no reduction and covers both an empty set and a first image not
    // worth fitting.
    if (m_vecImage.empty() || !frontend::WorthFitting(m_vecImage.front().m_ColorImage)) return 1;
    return frontend::FittedReduction(m_vecImage.front().m_ColorImage, LocatedZones());
}

int CProcess::RecogFittedRURuzuEX(int mainID, int subID) {
    // The reduced copy is used only in mode -1, where RecogActualOver runs no automatic processing
    // that would change the set. Card 1015 is read directly, as its retry turns the first image in
    // place and that turn would be lost with the copy.
    if (m_nProcessMode != -1 || mainID == 1015 || !m_bImageLoaded) return RecogRURuzuEX(mainID, subID);
    // A classified template holding a zone read on the set as loaded is read on that set: the
    // copy's positions, moved back onto it, would move the zone's twice.
    if (ClassifiedOnThisLoad() && m_workTemplate.nMainDocumentID == mainID && HoldsReadLines(m_workTemplate))
        return RecogRURuzuEX(mainID, subID);
    const double factor = FittedFactor();
    frontend::ImageSet reduced = m_fittedSet.Of(m_vecImage, factor, m_nImageSerial);
    // An empty copy means there is nothing reduced to read, so the loaded set is recognised
    // directly.
    if (reduced.empty()) return RecogRURuzuEX(mainID, subID);
    // The half turn the classifier asked for is made on the set as loaded too.
    if (m_nRotateFlag == 1 || m_nRotateFlag == 2) {
        // The copy was made before this turn, and RecogTemplateOver turns it by the same flag.
        // Both sets thus end up the same way round, which the mapping of positions back needs.
        // HandRegionSet comes before the change and the new serial after it, the order
        // ImagesChanging and ImagesChanged keep elsewhere.
        HandRegionSet(false);
        for (frontend::ImageSetEntry& entry : m_vecImage) TurnHalf(entry);
        NewImageSerial();
    }
    // The set as loaded is read through its copy and put back as it was, under its serial.
    const uint64_t loadedSerial = m_nImageSerial;
    // The copy takes the place of m_vecImage itself because the core tells the live set by its
    // address. It gets its own serial, so that nothing tied to the loaded set is taken to belong
    // to the copy.
    frontend::ImageSet loaded = std::move(m_vecImage);
    m_vecImage = std::move(reduced);
    NewImageSerial();
    const int answer = RecogRURuzuEX(mainID, subID);
    // Positions in the template are in the copy's coordinates and go back by the inverse factor: a
    // factor of 0.5 builds the frame with 2.0. This is done whatever the answer, since fields can
    // be queried after a rejected reading too.
    const frontend::ZoneFrame frame = frontend::ZoneFrame::Enlarged(1.0 / factor);
    frontend::MapTemplateGeometry(m_workTemplate, frame);
    m_rcHead = frame.MapRect(m_rcHead);
    // The portrait is cut again from the set as loaded, at its own resolution.
    CRawImage head;
    // The crop needs m_rcHead already mapped and the loaded set still in this local, so it stands
    // between those two steps. If the crop fails or is empty, the portrait cut from the copy is
    // kept.
    if (!m_imgHead.IsEmpty() && loaded.front().m_ColorImage.Crop(&head, m_rcHead) && !head.IsEmpty())
        m_imgHead = std::move(head);
    m_vecImage = std::move(loaded);
    // The old serial returns with the old set, so what was tied to that load still matches it.
    m_nImageSerial = loadedSerial;
    return answer;
}

int CProcess::Recog(int mask) {
    std::vector<frontend::RequestedCard> ids;
    // A mask of 0x1001 has bits 0 and 12 set and asks for cards 1 and 13, each with sub-identifier
    // 0. Lower bits come first, which matters because classifyCurrImage falls back on the first
    // card of the list. A mask of 0 leaves the list empty and gives -5.
    const unsigned bits = static_cast<unsigned>(mask);
    for (unsigned bit = 0; bit < 32; ++bit)
        if (bits & (1u << bit)) ids.push_back(SingleCard(MainIDOfBit(bit), 0));
    return BitOfResult(RecogActual(ids));
}

int CProcess::RecogEX() {
    // This entry goes straight to the core, so unlike RecogRURuzu it makes no second attempt with
    // a turned image.
    const std::vector<frontend::RequestedCard> ids = m_vecCID;
    return BitOfResult(RecogActual(ids));
}

void CProcess::SetRecogImagePlus(frontend::ImageSet) { CStaticTime timer(std::string("CProcess::SetRecogImagePlus")); }

// ---- The core ----------------------------------------------------------------------------------

bool CProcess::CopyTemplate(int mainID, int& subID, Template& tmpl) {
    // Sub-identifier 0 takes the first template of the group and writes its real sub-identifier
    // back through the reference. Another value must match exactly. On failure neither tmpl nor
    // subID is touched.
    const TemplateGroup* group = FindTemplateGroup(mainID);
    if (!group || group->empty()) return false;
    if (subID == 0) {
        tmpl = group->front();
        subID = tmpl.nSubID;
        return true;
    }
    for (const Template& candidate : *group)
        if (candidate.nSubID == subID) {
            tmpl = candidate;
            return true;
        }
    return false;
}

void CProcess::ImagesChanged(const frontend::ImageSet& images) {
    // Only m_vecImage has a serial; a set owned by a caller is recognised without touching it.
    if (&images == &m_vecImage) NewImageSerial();
}

void CProcess::ImagesChanging(const frontend::ImageSet& images) {
    // Call this before changing a set and ImagesChanged after it. As with the serial, only the
    // live set is concerned.
    if (&images == &m_vecImage) HandRegionSet(false);
}

bool CProcess::PrepareImages() { return PrepareImages(m_vecImage); }

bool CProcess::PrepareImages(frontend::ImageSet& images) {
    // The work images are filled before the global steps run, because RunSteps takes the size it
    // hands to each step from the first work image.
    if (!FirstImageUsable(images)) return false;
    ImagesChanging(images);
    ImagesChanged(images);
    for (frontend::ImageSetEntry& entry : images) entry.FillWorkImage();
    prerocessImageGlobal(images, m_nGlobalRatio);
    return true;
}

int CProcess::RecogActual(const std::vector<frontend::RequestedCard>& ids) {
    return RecogActualOver(ids, m_vecImage, m_workTemplate);
}

int CProcess::RecogActualOver(const std::vector<frontend::RequestedCard>& ids, frontend::ImageSet& images,
                              Template& tmpl) {
    CStaticTime timer(std::string("CProcess::RecogActual"));
    ImagesChanging(images);
    // The portrait, its rectangle and the ratio are cleared before the first early return, so a
    // failed call does not leave those of the previous card behind.
    m_imgHead.Unload();
    m_nGlobalRatio = 0;
    m_rcHead = tagRECT{};
    if (ids.empty()) return -5;
    SetDLRecogAttribute(ids.front().m_nMainID, 3);

    bool classified = false;
    int need = 0;
    // A working template of card 2010 in mode 1 is taken as it stands, without
    // isNeedClassification. It counts as classified, so its own steps run first, yet need 1 still
    // sends the images to the classifier afterwards.
    if (m_nProcessMode == 1 && tmpl.nMainDocumentID == 2010) {
        classified = true;
        need = 1;
        if (m_nProcessMainID != 0) {
            m_bSkipAutoProcess = false;
            m_bAutoProcessed = true;
        }
    } else {
        need = isNeedClassification(ids, classified, tmpl);
        // A negative need means the request is malformed or names a card without templates.
        if (need < 0) return -5;
        if (m_nProcessMode != -1 && m_nProcessMainID != 0) {
            // The skip flag works once: it is cleared here, and the images count as processed.
            // Otherwise any answer other than 0 from the automatic processing ends the recognition
            // with -7.
            if (m_bSkipAutoProcess) {
                m_bSkipAutoProcess = false;
                m_bAutoProcessed = true;
            } else if (AutoProcessImage(images) != 0) {
                return -7;
            }
        }
    }

    // The order is fixed: automatic processing changes the set first, then the work images are
    // filled, then the template is settled and read.
    if (!PrepareImages(images)) return -4;
    if (!SettleRecogTemplate(ids, images, tmpl, classified, need)) return -5;
    ReadWithTemplate(tmpl, images);

    // The fields stay in the template after -6, and only a credible reading hands its anchors on
    // to the next recognition.
    if (!IsCredibleFor(tmpl, m_nMainID)) return -6;
    InheritCurrentAnchor(tmpl, m_nMainID);
    return m_nMainID;
}

bool CProcess::SettleRecogTemplate(const std::vector<frontend::RequestedCard>& ids, frontend::ImageSet& images,
                                   Template& tmpl, bool classified, int need) {
    // There are three ways in. A template already chosen runs its steps first, and the classifier
    // follows if need asks for it. With need 0 and no chosen template, the identifiers of an
    // earlier classification are looked up again. Otherwise the classifier sees the images after
    // the global steps alone, and the template is always copied afresh.
    bool found = true;
    // The flag must be cleared before a classifier runs, or an old rotation would be applied to
    // the new images.
    m_nRotateFlag = 0;
    if (classified) {
        preprocessImage(tmpl, images);
        if (need >= 1) {
            classifyCurrImage(ids, images);
        } else {
            m_nMainID = tmpl.nMainDocumentID;
            m_nSubID = tmpl.nSubID;
        }
    } else if (need == 0) {
        found = findTemplate(m_nMainID, m_nSubID, tmpl) != 0;
    } else {
        classifyCurrImage(ids, images);
        found = false;
    }

    // Only flag 2 is acted on at once. Flag 1 stays set for a later RecogTemplateOver, which turns
    // for both values.
    if (m_nRotateFlag == 2) {
        for (frontend::ImageSetEntry& entry : images) TurnHalf(entry);
        ImagesChanged(images);
    }

    // The classifier may settle on another sub-identifier than the template held so far. If tmpl
    // holds sub-identifier 1 and the answer is 3, the template is replaced here.
    if (!found || tmpl.nMainDocumentID != m_nMainID || tmpl.nSubID != m_nSubID) {
        if (!CopyTemplate(m_nMainID, m_nSubID, tmpl)) return false;
    }
    // In the classified case the steps ran at the top, and a second run would process the same
    // images twice.
    if (!classified) preprocessImage(tmpl, images);
    return true;
}

void CProcess::ReadWithTemplate(Template& tmpl, frontend::ImageSet& images) {
    libRURuzuKernal::CFullImage flow;
    flow.SetCurrentRegionType(m_vecRegionType);
    // The template is passed as its own working copy, so only anchors it has not enabled itself
    // are replaced. This has to come before the flow, which reads the template.
    ActiveInheritedAnchor(tmpl, tmpl);

    std::vector<std::vector<tagPOINT>> textLines;
    // Text lines are detected on the pre-processed images and handed to the flow before it starts.
    m_detectTextLine.Process(tmpl.vecDetectTextLine, images, m_strDataDir, textLines);
    flow.SetTextLinesRect(textLines);

    flow.SetDLRecogAttribute(m_mapDLAttribute, m_nGpuID);
    libRURuzuKernal::FlowImageSet view = FlowView(images);
    flow.Process(tmpl, view);
    ImagesChanged(images);  // the flow may re-anchor the images it reads
    flow.GetHeadImage(m_imgHead);
    flow.GetHeadImagePos(m_rcHead);

    libRURuzuKernal::CPostProcess& post = PostProcessor();
    post.m_nInitType = m_nInitType;
    post.m_nLanguage = m_nLanguage;
    post.RecogResultProcess(tmpl, m_strDataDir, m_nSubID);
    // The joined passport field is built from two finished fields, so it comes after the
    // post-processing.
    PostprocessPassport(tmpl);
}

int CProcess::isNeedClassification(const std::vector<frontend::RequestedCard>& ids, bool& classified,
                                   Template& tmpl) {
    // The answer is -1 for a refused request, 0 when no classifier is needed and 1 when one is;
    // classified tells whether tmpl holds the chosen template. A request for several cards, or for
    // none, skips the classifier only after an earlier classification as 2 or 3 with
    // sub-identifier 1.
    if (ids.size() != 1) {
        classified = false;
        return m_bClassified && (m_nMainID == 2 || m_nMainID == 3) && m_nSubID == 1 ? 0 : 1;
    }
    const frontend::RequestedCard& card = ids.front();
    const int mainID = card.m_nMainID;
    // A single card needs exactly one sub-identifier, not negative, and a positive main
    // identifier.
    if (card.m_vecSubID.size() != 1 || card.m_vecSubID.front() < 0 || mainID < 1) return -1;
    const int subID = card.m_vecSubID.front();
    // The template as classified, with what was read of that load, serves that load only.
    if (ClassifiedOnThisLoad() && subID != 0 && tmpl.nMainDocumentID == mainID && tmpl.nSubID == subID) {
        classified = true;
        return 0;
    }
    const TemplateGroup* group = FindTemplateGroup(mainID);
    if (!group || group->empty()) return -1;
    if (subID != 0) {
        // A group of one template serves whatever sub-identifier was asked for, while a larger
        // group needs an exact match. CopyTemplate takes its sub-identifier by reference, hence
        // the local copy.
        if (group->size() == 1) {
            tmpl = group->front();
        } else {
            int wanted = subID;
            if (!CopyTemplate(mainID, wanted, tmpl)) return -1;
        }
        classified = true;
        return 0;
    }
    // With sub-identifier 0 the first template provides the pre-processing steps. The classifier
    // is still needed when the group offers a choice, and in any case for 2011.
    tmpl = group->front();
    classified = true;
    return group->size() > 1 || mainID == 2011 ? 1 : 0;
}

int CProcess::classifyCurrImage(const std::vector<frontend::RequestedCard>& ids, frontend::ImageSet& images) {
    // The machine-readable zone is tried first where it applies, then the card classifier. Outside
    // initialisation types 1 to 8 neither runs and the first requested card is taken. The method
    // answers 0 on every path, so a wrong fallback only shows when CopyTemplate finds no template.
    if (m_nInitType >= 1 && m_nInitType <= 8) {
        const std::vector<libRURuzuKernal::CID> cids = frontend::ToCIDs(ids);
        const libRURuzuKernal::ClassifierImageSet view = libRURuzuKernal::ViewImageSet(images);
        if (ClassifyIsMRZ() && m_mrzClassifier.ClassifyMRZCard(view, this, cids, m_nMainID, m_nSubID) == 0) {
            SetClassified();
            return 0;
        }
        const int answer = m_cardClassifier.Classify(view, this, cids, m_nMainID, m_nSubID);
        // The rotation is taken over even if the classification itself fails, so the fallback card
        // is also read the right way round.
        m_nRotateFlag = m_cardClassifier.m_nImageRotation;
        if (answer == 0) {
            SetClassified();
            return 0;
        }
    }
    if (!ids.empty()) {
        m_nMainID = ids.front().m_nMainID;
        // A sub-identifier of 0 may be stored here; CopyTemplate later replaces it by that of the
        // first template in the group.
        m_nSubID = ids.front().m_vecSubID.empty() ? 1 : ids.front().m_vecSubID.front();
    }
    SetClassified();
    return 0;
}

int CProcess::findTemplate(int& mainID, int& subID, Template& tmpl) {
    return CopyTemplate(mainID, subID, tmpl) ? 1 : 0;
}

// ---- Image steps -------------------------------------------------------------------------------

int CProcess::prerocessImageGlobal(frontend::ImageSet& images, int& ratio) {
    CStaticTime timer(std::string("CProcess::prerocessImageGlobal"));
    ImagesChanging(images);
    // The ratio is kept for these steps only. It ends up in m_nGlobalRatio, by which
    // SaveRecImg4Cloud reduces the saved images.
    if (!images.empty()) RunSteps(m_vecGlobalProcess, images, ratio, true);
    ImagesChanged(images);
    return 1;
}

int CProcess::preprocessImage(const Template& tmpl, frontend::ImageSet& images) {
    CStaticTime timer(std::string("CProcess::preprocessImage"));
    ImagesChanging(images);
    // The steps run on a copy because running them changes them and the template is const. The
    // copy is kept between calls and renewed when the main identifier changes.
    if (!m_bStepsCopied || m_nStepsMainID != tmpl.nMainDocumentID) m_vecTemplateProcess = tmpl.vecProcessImage;
    int unused = 0;
    if (!images.empty()) RunSteps(m_vecTemplateProcess, images, unused, false);
    ImagesChanged(images);
    m_bStepsCopied = true;
    m_nStepsMainID = tmpl.nMainDocumentID;
    return 1;
}

int CProcess::AutoProcessImage() { return AutoProcessImage(m_vecImage); }

int CProcess::AutoProcessImage(frontend::ImageSet& images) {
    CStaticTime timer(std::string("CProcess::AutoProcessImage"));
    if (!m_bInit) return -1;
    ImagesChanging(images);
    // The serial changes before the steps run, so the early returns further down cannot leave a
    // changed set under its old serial.
    ImagesChanged(images);  // its steps change the set in place
    const bool haveImage = !images.empty();
    const auto prepare = [&](libRURuzuKernal::CAutoProcess& step, int width, int height) {
        // Leftovers of the previous image are removed before the card rectangle, the four corners
        // and the resolution are handed over. Convert comes last, once the step has its
        // resolution.
        step.RemoveTemporaryData();
        step.SetCropInfo(m_rcCard, m_bRotatedRegion, m_fVideoAngle);
        step.SetFourConers(m_nCorners[0], m_nCorners[1], m_nCorners[2], m_nCorners[3], m_nCorners[4],
                           m_nCorners[5], m_nCorners[6], m_nCorners[7]);
        if (haveImage) step.SetResolution(images.front().m_nXResolution, images.front().m_nYResolution);
        step.Convert(width, height);
    };
    // The size is taken once, from the colour image before any step has changed it.
    const int width = haveImage ? images.front().m_ColorImage.m_nWidth : 0;
    const int height = haveImage ? images.front().m_ColorImage.m_nHeight : 0;

    // Unless the process type was set and the mode is 0, the first template of m_nProcessMainID
    // provides the steps. Only the first step of each entry with the current mode is run. A
    // missing group gives -2, although in mode 1 the images count as processed even then.
    if (!m_bProcessTypeSet || m_nProcessMode != 0) {
        const TemplateGroup* group = FindTemplateGroup(m_nProcessMainID);
        const bool found = group && !group->empty();
        if (found) {
            m_autoTemplate = group->front();
            for (libRURuzuKernal::CAutoProcess::AutoProcessMode& mode : m_autoTemplate.vecAutoProcess) {
                if (mode.m_nMode != m_nProcessMode || mode.m_vecProcess.empty()) continue;
                libRURuzuKernal::CAutoProcess& step = mode.m_vecProcess.front();
                prepare(step, width, height);
                step.ProcessImageALL(images, 0);
            }
        }
        if (m_nProcessMode == 1) m_bAutoProcessed = true;
        return found ? 0 : -2;
    }

    constexpr int kPerspectiveType = 25;
    // Here m_autoTemplate is used as it stands, without a new copy. In each entry of the mode the
    // first step of type 25 runs and the others are passed over. The first answer other than 0
    // ends the method; finding no such step counts as success.
    for (libRURuzuKernal::CAutoProcess::AutoProcessMode& mode : m_autoTemplate.vecAutoProcess) {
        if (mode.m_nMode != m_nProcessMode) continue;
        for (libRURuzuKernal::CAutoProcess& step : mode.m_vecProcess) {
            if (step.m_nProcessType != kPerspectiveType) continue;
            prepare(step, width, height);
            step.SetGpuID(m_nGpuID);
            const int answer = step.ProcessImageALL(images, 0);
            if (answer != 0) return answer;
            break;
        }
    }
    return 0;
}

// ---- Anchors -----------------------------------------------------------------------------------

int CProcess::ActiveInheritedAnchor(Template& tmpl) { return ActiveInheritedAnchor(tmpl, m_workTemplate); }

int CProcess::ActiveInheritedAnchor(Template& tmpl, const Template& working) {
    if (!m_bAnchorInherited) return 0;
    // The flag is cleared before the card is compared, so kept anchors are offered to the very
    // next recognition only, even when that one reads another card.
    m_bAnchorInherited = false;
    if (tmpl.nMainDocumentID != m_nInheritedMainID || m_vecInheritedAnchor.empty()) return 0;
    std::vector<libRURuzuKernal::CAnchor>& anchors = tmpl.vecAnchor;
    const std::vector<libRURuzuKernal::CAnchor>& workingAnchors = working.vecAnchor;
    for (const libRURuzuKernal::CAnchor& kept : m_vecInheritedAnchor) {
        // nIndex is the anchor's place in the list and must lie within both templates.
        const int i = kept.nIndex;
        if (i < 0 || static_cast<size_t>(i) >= anchors.size() || static_cast<size_t>(i) >= workingAnchors.size()) continue;
        libRURuzuKernal::CAnchor& target = anchors[static_cast<size_t>(i)];
        // An anchor is replaced only if the template lets it be inherited and the working template
        // has not enabled its own. Type and index must agree as well, and type 0 never takes part.
        if (!target.bInherited || workingAnchors[static_cast<size_t>(i)].bEnable) continue;
        if (target.anchorType == 0 || target.anchorType != kept.anchorType || target.nIndex != i) continue;
        target = kept;
        target.bEnable = true;
    }
    m_vecInheritedAnchor.clear();
    return 1;
}

bool CProcess::InheritCurrentAnchor(const Template& tmpl, int mainID, int) {
    CStaticTime timer(std::string("CProcess::InheritCurrentAnchor"));
    // If the identifier does not belong to this template, its anchors would be applied to the
    // wrong card kind, so inheritance is switched off.
    if (mainID != tmpl.nMainDocumentID) {
        m_bAnchorInherited = false;
        return false;
    }
    m_vecInheritedAnchor.clear();
    // Only enabled anchors that may be inherited are kept. The copies are independent of the
    // template, which the next recognition may overwrite.
    for (const libRURuzuKernal::CAnchor& anchor : tmpl.vecAnchor)
        if (anchor.bInherited && anchor.bEnable && anchor.anchorType != 0) m_vecInheritedAnchor.push_back(anchor);
    if (m_vecInheritedAnchor.empty()) return false;
    m_nInheritedMainID = mainID;
    m_bAnchorInherited = true;
    return true;
}

// ---- Results -----------------------------------------------------------------------------------

void CProcess::PostprocessPassport() { PostprocessPassport(m_workTemplate); }

void CProcess::PostprocessPassport(Template& tmpl) {
    CStaticTime timer(std::string("CProcess::PostprocessPassport"));
    if (m_nMainID != 13 || m_nSubID == 261 || m_nSubID == 262 || m_nSubID == 263) return;
    std::vector<libRURuzuKernal::COutPutResult>& fields = tmpl.vecOutPutResult;
    // Index 18 is written below, so at least 19 fields are needed.
    if (fields.size() < 19) return;
    fields[18].strResult = fields[10].strResult + fields[11].strResult;
    // The average is an integer: confidences of 90 and 85 give 87.
    fields[18].nConfidence = (fields[10].nConfidence + fields[11].nConfidence) / 2;
}

bool CProcess::IsCredibleFor(Template& tmpl, int mainID) {
    CStaticTime timer(std::string("CProcess::IsCredible"));
    // Switching rejection off holds for one judgement only; the flag is used up here.
    if (m_bRejectDisabled) {
        m_bRejectDisabled = false;
        return true;
    }
    // A card is checked only if the list has an enabled entry for it; without one it counts as
    // credible. The post-processor answers 0 for an accepted result.
    for (const auto& entry : m_vecRejectType)
        if (entry.first == mainID && entry.second)
            return PostProcessor().CheckRecogResult(tmpl, m_strDataDir, mainID) == 0;
    return true;
}

bool CProcess::IsCredible() { return IsCredibleFor(m_workTemplate, m_nMainID); }

int CProcess::IsCredibleHigherConfidence() {
    // This shares the one-time flag with IsCredibleFor, so whichever of the two is asked first
    // uses it up.
    if (m_bRejectDisabled) {
        m_bRejectDisabled = false;
        return 1;
    }
    for (const auto& entry : m_vecRejectType)
        if (entry.first == m_nMainID && entry.second)
            return PostProcessor().CheckRecogResultHigherConfidence(m_workTemplate, m_strDataDir, m_nMainID) == 0 ? 1 : 0;
    return 1;
}

// ---- The classifiers' recognition of one named template -----------------------------------------

int CProcess::RecogRURuzuClass(int mainID, int subID) {
    CStaticTime timer(std::string("CProcess::RecogRURuzuClass"));
    // The recognition runs on m_classTemplate, so the fields of m_workTemplate are not overwritten
    // while a classifier tries out a card.
    m_imgHead.Unload();
    m_nGlobalRatio = 0;
    if (!PrepareImages()) return -4;
    // A template of a zone alone reads only a crop of the zone: the zone entries find it.
    if (IsZoneEntryTemplate(mainID)) {
        const int answer = RecogZoneClass();
        // A positive answer is the main identifier found, and credibility is judged for that one
        // rather than for the one requested.
        if (answer < 1) return answer;
        if (!IsCredibleFor(m_classTemplate, answer)) return -6;
        return answer;
    }
    // A sub-identifier of 0 is replaced here by the real one, which the post-processing below then
    // receives.
    if (!CopyTemplate(mainID, subID, m_classTemplate)) return -5;

    preprocessImage(m_classTemplate, m_vecImage);
    libRURuzuKernal::CFullImage flow;
    flow.SetCurrentRegionType(m_vecRegionType);
    // This form compares with m_workTemplate: an anchor enabled there keeps the inherited one from
    // being applied to the class template.
    ActiveInheritedAnchor(m_classTemplate);
    flow.SetDLRecogAttribute(m_mapDLAttribute, m_nGpuID);
    libRURuzuKernal::FlowImageSet view = FlowView(m_vecImage);
    flow.ClassifyMRZCard(m_classTemplate, view);
    NewImageSerial();  // the flow may re-anchor the images it reads
    flow.GetHeadImage(m_imgHead);

    libRURuzuKernal::CPostProcess& post = PostProcessor();
    post.m_nInitType = m_nInitType;
    post.m_nLanguage = m_nLanguage;
    post.RecogResultProcess(m_classTemplate, m_strDataDir, subID);
    // The template just recognised is the one judged.
    if (!IsCredibleFor(m_classTemplate, mainID)) return -6;
    InheritCurrentAnchor(m_classTemplate, mainID);
    return mainID;
}

void CProcess::GetOcrResult(int field, std::vector<_OCR_RESULT>& chars) {
    // The characters come from the template of the last RecogRURuzuClass, whereas the field
    // queries read the working template.
    PostProcessor().GetOcrResult(m_classTemplate.vecOutPutResult, field, chars);
}
