// Card classification through scripted classifiers: the answers of ClassifyRURuzuML and its
// roads, the clean-up of ClassifyRURuzu, the automatic choice of the road, the judging
// recognition of look-alike kinds, and the choice of the image classifier's SVM model.
#include <memory>
#include <string>

#include "RecogFixture.h"
#include "cardivex/cardivex.h"
#include "frontend/CardClassifier.h"
#include "kernel/engines/ClassifierVarisort.h"

using libRURuzuKernal::CardID;
using libRURuzuKernal::SVMClassfier;

namespace {

constexpr int kSubZero = 0;

class Classify : public fetest::RecogFixture {
protected:
    void SetUp() override {
        RecogFixture::SetUp();
        AddGroup({Card(5, 1), Card(5, 2)});
        AddGroup({Card(6, 1)});
        UseScriptedClassifiers();
        process->SetRecogID(1 << 4, &kSubZero, 1);  // main identifier 5
    }
};

// A card classifier whose last filter is an SVM filter with these records (SVM identifier and
// the main identifiers of its cards).
std::unique_ptr<frontend::LightClassifier> SvmClassifier(const std::vector<std::pair<int, std::vector<int>>>& records) {
    auto light = std::make_unique<frontend::LightClassifier>();
    auto filter = std::make_unique<libRURuzuKernal::CVarisortLinux>(false);
    filter->SetBaseParams(0, 3, 0);
    for (const auto& [svmID, mains] : records) {
        SVMClassfier record;
        record.nSVMID = svmID;
        for (int m : mains) record.vecCardID.push_back(CardID{m, 1});
        filter->m_vecSVMClassfier.push_back(record);
    }
    light->Classifier().m_vecFilter.push_back(std::move(filter));
    return light;
}

libRURuzuKernal::CVarisort& FirstSvmFilter(CProcess& process) {
    auto* light = dynamic_cast<frontend::LightClassifier*>(process.m_cardClassifier.get());
    return dynamic_cast<libRURuzuKernal::CVarisort&>(*light->Classifier().m_vecFilter.front());
}

}  // namespace

TEST_F(Classify, AnswersOfTheRoads) {
    int mainID = -1, subID = -1;
    // Kind 2: the card classifier.
    card->Answer(0, 5, 2);
    card->orientation = 2;
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), 0);
    EXPECT_EQ(mainID, 5);
    EXPECT_EQ(subID, 2);
    EXPECT_EQ(process->m_workTemplate.nSubID, 2);
    EXPECT_EQ(process->m_nRotateFlag, 2);
    EXPECT_TRUE(process->m_bClassified);
    // Sub identifier 0 takes the group's first template.
    card->Answer(0, 5, 0);
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), 0);
    EXPECT_EQ(subID, 1);

    card->Answer(0, 6, 1);
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), -7);  // 6 was not requested
    EXPECT_EQ(process->ClassifyRURuzuML(1, mainID, subID), -6);  // the zone classifier did not answer
    mrz->Answer(1, 6, 1);
    EXPECT_EQ(process->ClassifyRURuzuML(1, mainID, subID), 1);  // kind 1 does not check the request
    mrz->Answer(0, 7, 1);
    EXPECT_EQ(process->ClassifyRURuzuML(1, mainID, subID), -5);  // no template of 7
    card->Answer(0, 5, 9);
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), -5);  // no sub-template 9
    card->Answer(-3, 0, 0);
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), -6);
    EXPECT_EQ(process->ClassifyRURuzuML(4, mainID, subID), -6);

    // Kind 3 reports the classifier's card without looking for a template.
    card->Answer(0, 77, 3);
    card->orientation = 0;
    EXPECT_EQ(process->ClassifyRURuzuML(3, mainID, subID), 0);
    EXPECT_EQ(mainID, 77);

    process->ResetRURuzuID();
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), -1);
    EXPECT_EQ(process->ClassifyRURuzuML(3, mainID, subID), 0);  // kind 3 needs no request
    process->m_vecImage.clear();
    EXPECT_EQ(process->ClassifyRURuzuML(3, mainID, subID), -4);
}

TEST_F(Classify, ClassifyRURuzuCleansUpForTheNextRecognition) {
    AddImage(2);
    AddImage(4);
    for (auto& entry : process->m_vecImage) entry.FillWorkImage();
    process->m_nStepsMainID = 5;
    card->Answer(0, 5, 2);
    card->orientation = 2;
    int mainID = 0, subID = 0, orientation = 0;
    EXPECT_EQ(process->ClassifyRURuzu(2, mainID, subID, orientation), 0);
    EXPECT_EQ(orientation, 2);
    EXPECT_EQ(process->m_nStepsMainID, -1);
    EXPECT_TRUE(process->m_vecImage[0].m_WorkImage.IsEmpty());
    EXPECT_TRUE(process->m_vecImage[1].m_WorkImage.IsEmpty());
    EXPECT_FALSE(process->m_vecImage[2].m_WorkImage.IsEmpty());  // ultraviolet keeps its work image

    // The next RecogRURuzuEX turns the images as found and recognises the classified template.
    EXPECT_EQ(process->RecogRURuzuEX(5, 2), 5);
    EXPECT_TRUE(TurnedHalf(Marked(), process->m_vecImage[0].m_ColorImage));

    EXPECT_EQ(process->ClassifyRURuzu(9, mainID, subID, orientation), -6);
    EXPECT_EQ(process->ClassifyRURuzu(1, mainID, subID, orientation), -6);  // the zone classifier gave no card
}

TEST_F(Classify, AutomaticRoadFollowsTheLightTypes) {
    int mainID = 0, subID = 0, orientation = 0;
    card->Answer(0, 5, 1);
    // One white image and no zone card requested: nothing to classify with.
    EXPECT_EQ(process->AutoClassifyRURuzu(mainID, subID, orientation), -6);
    EXPECT_EQ(card->calls, 0);
    // White and infrared: the card classifier.
    AddImage(2);
    EXPECT_EQ(process->AutoClassifyRURuzu(mainID, subID, orientation), 0);
    EXPECT_EQ(card->calls, 1);
    EXPECT_EQ(mainID, 5);
    // White and ultraviolet only: -6.
    process->m_vecImage.pop_back();
    AddImage(4);
    EXPECT_EQ(process->AutoClassifyRURuzu(mainID, subID, orientation), -6);
    process->m_vecImage.clear();
    EXPECT_EQ(process->AutoClassifyRURuzu(mainID, subID, orientation), 1001);

    // Through the C interface, null outputs are allowed.
    EXPECT_EQ(AutoClassifyRURuzu(nullptr, nullptr, nullptr), 1001);
    EXPECT_EQ(ClassifyRURuzu(7, nullptr, nullptr, nullptr), -6);
}

TEST_F(Classify, ZoneCardsAreRecognisedByTheirZoneClassifier) {
    EXPECT_FALSE(process->ClassifyIsMRZ());
    mrz->templateMains = {13, 5};
    EXPECT_TRUE(process->ClassifyIsMRZ());
    process->ResetRURuzuID();
    EXPECT_FALSE(process->ClassifyIsMRZ());

    // In the recognition road the zone classifier answers first when a zone card is requested.
    process->SetRecogID(1 << 4, &kSubZero, 1);
    process->m_nInitType = 1;
    mrz->Answer(0, 5, 2);
    card->Answer(0, 5, 1);
    EXPECT_EQ(process->RecogActual({{5, {0}}}), 5);
    EXPECT_EQ(process->m_nSubID, 2);
    EXPECT_EQ(card->calls, 0);
}

TEST_F(Classify, LookAlikeKindsAreJudgedByRecognition) {
    // The judging template of 22/29 recognises with region type 1 added for the call; an empty
    // first field keeps the classified kind.
    AddGroup({Card(22, 1)});
    AddGroup({Card(30003, 1)});
    process->m_vecRegionType = {4};
    process->SetRecogID(0, nullptr, 0);
    const int sub = 0;
    process->AddRURuzuID(22, &sub, 1);
    card->Answer(0, 22, 1);
    int mainID = 0, subID = 0;
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), 0);
    EXPECT_EQ(mainID, 22);
    EXPECT_EQ(process->m_workTemplate.nMainDocumentID, 22);
    EXPECT_EQ(process->m_vecRegionType, std::vector<int>{4});

    // A failed judging recognition of 18006 keeps main identifier 2.
    AddGroup({Card(2, 1)});
    CProcess::Template judging = Card(18006, 1);
    judging.vecOutPutResult = {MainField(0)};
    AddGroup({judging});
    process->SetRURuzuRejectType(18006, true);
    process->AddRURuzuID(2, &sub, 1);
    card->Answer(0, 2, 1);
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), 0);
    EXPECT_EQ(mainID, 2);
    EXPECT_EQ(process->m_workTemplate.nMainDocumentID, 2);
    // A judging template without output fields stops the scan at 2 as well.
    process->m_vecTemplate.back().front().vecOutPutResult.clear();
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), 0);
    EXPECT_EQ(mainID, 2);
}

TEST_F(Classify, TextClassifierCallsBackIntoTheFrontEnd) {
    // The text classifier recognises its judging template while classifying.
    int judged = 0;
    card->during = [&](libRURuzuKernal::CClassifierHost* host) {
        EXPECT_EQ(host->ClassifierMode(), process->m_nClassifierMode);
        judged = host->RecogRURuzuClass(6, 0);
        std::vector<_OCR_RESULT> chars(3);
        host->GetOcrResult(0, chars);
        EXPECT_TRUE(chars.empty());
    };
    card->Answer(0, 5, 1);
    int mainID = 0, subID = 0;
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), 0);
    EXPECT_EQ(judged, 6);
    EXPECT_EQ(process->m_classTemplate.nMainDocumentID, 6);
}

TEST(SvmModelChoice, FewestCardsThatFitTheRequest) {
    struct Case {
        const char* name;
        int mode;
        std::vector<int> requested;
        int answer;
        int svmID;
    };
    // Record 1 tells 2, 3 and 4 apart; record 2 only 2 and 3.
    const std::vector<Case> cases = {
        {"mode 2, 2 and 3", 2, {2, 3}, 0, 2},
        {"mode 2, 2 alone", 2, {2}, 0, 2},
        {"mode 2, 2 3 4", 2, {2, 3, 4}, 0, 1},
        {"mode 2, uncovered only", 2, {9}, 0, 2},
        {"exact, 2 and 3", 3, {2, 3}, 0, 2},
        {"exact, 2 alone", 3, {2}, 1, -1},
        {"exact, 2 3 and uncovered 9", 4, {2, 3, 9}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProcess process;
        process.SetClassifiers(SvmClassifier({{1, {2, 3, 4}}, {2, {2, 3}}}), nullptr);
        process.m_nClassifierMode = c.mode;
        for (int m : c.requested) process.AddRecogID(1 << (m - 1), &kSubZero, 1);
        int svmID = -1;
        EXPECT_EQ(process.MatchSVMIDFromVecID(svmID), c.answer);
        EXPECT_EQ(svmID, c.svmID);

        EXPECT_EQ(process.SetSVMIDForCard(), c.answer == 0 ? 0 : -8);
        EXPECT_EQ(FirstSvmFilter(process).m_nSVMID, c.svmID);
        EXPECT_EQ(process.m_bIDChanged, c.answer != 0);
    }
    // Without an SVM filter: nothing to choose.
    CProcess process;
    int svmID = 5;
    EXPECT_EQ(process.MatchSVMIDFromVecID(svmID), 2);
    EXPECT_EQ(process.SetSVMIDForCard(), 0);
    EXPECT_EQ(svmID, 5);
}

TEST(SvmModelChoice, RecognitionChoosesTheModelWhenTheRequestChanged) {
    CProcess process;
    process.SetClassifiers(SvmClassifier({{4, {5}}}), nullptr);
    const int sub = 0;
    process.SetRecogID(1 << 4, &sub, 1);
    EXPECT_TRUE(process.m_bIDChanged);
    EXPECT_EQ(process.RecogRURuzu(), -5);  // nothing loaded, but the model was chosen
    EXPECT_EQ(FirstSvmFilter(process).m_nSVMID, 4);
    EXPECT_FALSE(process.m_bIDChanged);
}

TEST(ClassifyHelpers, TransPadsOneDigit) {
    EXPECT_EQ(CProcess::Trans(7), "07");
    EXPECT_EQ(CProcess::Trans(10), "10");
    EXPECT_EQ(CProcess::Trans(123), "123");
    EXPECT_TRUE(CProcess::compareSVMID({9, 1}, {1, 2}));
    EXPECT_FALSE(CProcess::compareSVMID({1, 2}, {9, 2}));
}
