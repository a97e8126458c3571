// Card classification through the front end's own classifiers (answered by the stand-in image
// classifier library): the answers of ClassifyRURuzuML and its roads, the clean-up of
// ClassifyRURuzu, the automatic choice of the road, the judging recognition of look-alike kinds,
// and the choice of the image classifier's SVM model.
#include <memory>
#include <string>

#include "RecogFixture.h"
#include "cardivex/cardivex.h"
#include "ClassifierXml.h"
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
        LoadClassifiers();
        process->SetRecogID(1 << 4, &kSubZero, 1);  // main identifier 5
    }
};

// A card classifier whose last filter is an SVM filter with these records (SVM identifier and
// the main identifiers of its cards).
void UseSvmClassifier(CProcess& process, const std::vector<std::pair<int, std::vector<int>>>& records) {
    libRURuzuKernal::CClassifierLight& light = process.m_cardClassifier;
    light.Free();
    auto filter = std::make_unique<libRURuzuKernal::CVarisortLinux>(false);
    filter->SetBaseParams(0, 3, 0);
    for (const auto& [svmID, mains] : records) {
        SVMClassfier record;
        record.nSVMID = svmID;
        for (int m : mains) record.vecCardID.push_back(CardID{m, 1});
        filter->m_vecSVMClassfier.push_back(record);
    }
    light.m_vecFilter.push_back(std::move(filter));
}

libRURuzuKernal::CVarisort& FirstSvmFilter(CProcess& process) {
    return dynamic_cast<libRURuzuKernal::CVarisort&>(*process.m_cardClassifier.m_vecFilter.front());
}

}  // namespace

TEST_F(Classify, AnswersOfTheRoads) {
    LoadClassifiers({5, 7});
    int mainID = -1, subID = -1;
    // Kind 2: the card classifier, which found the card upside down.
    Answer(5, 2, true);
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), 0);
    EXPECT_EQ(mainID, 5);
    EXPECT_EQ(subID, 2);
    EXPECT_EQ(process->m_workTemplate.nSubID, 2);
    EXPECT_EQ(process->m_nRotateFlag, 2);
    EXPECT_TRUE(process->m_bClassified);
    EXPECT_EQ(Predictions(kCardSvm), 1);
    EXPECT_EQ(Predictions(kZoneSvm), 0);
    // Sub identifier 0 takes the group's first template.
    Answer(5, 0);
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), 0);
    EXPECT_EQ(subID, 1);
    EXPECT_EQ(process->m_nRotateFlag, 0);

    Answer(6, 1);
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), -7);  // 6 was not requested
    EXPECT_EQ(process->ClassifyRURuzuML(1, mainID, subID), -6);  // nor can the zone classifier answer it
    // Kind 1: the zone classifier, by the model its template names.
    Answer(5, 2);
    EXPECT_EQ(process->ClassifyRURuzuML(1, mainID, subID), 0);
    EXPECT_EQ(subID, 2);
    EXPECT_EQ(Predictions(kZoneSvm), 2);
    AddGroup({Card(7, 1), Card(7, 3)});
    const int sub = 0;
    process->AddRURuzuID(7, &sub, 1);
    Answer(7, 2);
    EXPECT_EQ(process->ClassifyRURuzuML(1, mainID, subID), -5);  // no template (7, 2)
    Answer(5, 9);
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), -5);  // no sub-template 9
    Refuse();
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), -6);
    EXPECT_EQ(process->ClassifyRURuzuML(4, mainID, subID), -6);

    // Kind 3 reports the classifier's card (model 101) without looking for a template.
    Answer(77, 3);
    EXPECT_EQ(process->ClassifyRURuzuML(3, mainID, subID), 0);
    EXPECT_EQ(mainID, 77);
    EXPECT_EQ(Predictions(101), 1);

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
    Answer(5, 2, true);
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
    Refuse();
    EXPECT_EQ(process->ClassifyRURuzu(1, mainID, subID, orientation), -6);  // the zone classifier gave no card
}

TEST_F(Classify, AutomaticRoadFollowsTheLightTypes) {
    int mainID = 0, subID = 0, orientation = 0;
    Answer(5, 1);
    // One white image and no zone card requested: nothing to classify with.
    EXPECT_EQ(process->AutoClassifyRURuzu(mainID, subID, orientation), -6);
    EXPECT_EQ(Predictions(kCardSvm), 0);
    // White and infrared: the card classifier.
    AddImage(2);
    EXPECT_EQ(process->AutoClassifyRURuzu(mainID, subID, orientation), 0);
    EXPECT_EQ(Predictions(kCardSvm), 1);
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
    LoadClassifiers({13, 5});
    EXPECT_TRUE(process->ClassifyIsMRZ());
    process->ResetRURuzuID();
    EXPECT_FALSE(process->ClassifyIsMRZ());

    // In the recognition road the zone classifier answers first when a zone card is requested.
    process->SetRecogID(1 << 4, &kSubZero, 1);
    process->m_nInitType = 1;
    Answer(5, 2);
    EXPECT_EQ(process->RecogActual({{5, {0}}}), 5);
    EXPECT_EQ(process->m_nSubID, 2);
    EXPECT_EQ(Predictions(kZoneSvm), 1);
    EXPECT_EQ(Predictions(kCardSvm), 0);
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
    Answer(22, 1);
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
    Answer(2, 1);
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), 0);
    EXPECT_EQ(mainID, 2);
    EXPECT_EQ(process->m_workTemplate.nMainDocumentID, 2);
    // A judging template without output fields stops the scan at 2 as well.
    process->m_vecTemplate.back().front().vecOutPutResult.clear();
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), 0);
    EXPECT_EQ(mainID, 2);
}

TEST_F(Classify, TextClassifierCallsBackIntoTheFrontEnd) {
    using namespace testsupport;
    // A text filter before the image classifier: while classifying it has the front end
    // recognise its reading template (6) and reads that template's first output field, empty
    // here, so the classifier gives no card and the image classifier is not asked.
    data->Write("IDCDF/IDKClassifier.xml",
                ClassifierDoc(false, 2,
                              {TextFilter(2, 6, 0, {0}, {{1, {"ABC"}}}),
                               VarisortFilter(1, {{kCardSvm, DataDirectory::kVarisortDescription}})},
                              std::vector<XmlNode>{ClassTemplate(5, 1, {}, {TextFeature(2, 1, {{"ABC"}})})}));
    ASSERT_EQ(process->m_cardClassifier.Init(data->WidePath(), L"IDCDF/IDKClassifier.xml", 1, false), 0);
    process->SetCardSvmModel(kCardSvm);
    Answer(5, 1);
    int mainID = 0, subID = 0;
    EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), -6);
    EXPECT_EQ(process->m_classTemplate.nMainDocumentID, 6);
    EXPECT_EQ(Predictions(kCardSvm), 0);

    // The front end's classifier mode reaches the classifier: in mode 2 (initialisation types 1,
    // 2, 7, 8) a size filter's choice must leave a candidate with a feature, in mode 3 not.
    const int width = Marked().m_nWidth * 1000 / Marked().m_nXDpi;
    const int height = Marked().m_nHeight * 1000 / Marked().m_nYDpi;
    data->Write("IDCDF/IDKClassifier.xml",
                ClassifierDoc(false, 2,
                              {SizeFilter(3, 0, {{1, width, height}, {2, 3370, 2125}}),
                               VarisortFilter(1, {{kCardSvm, DataDirectory::kVarisortDescription}})},
                              std::vector<XmlNode>{ClassTemplate(5, 1, {{"SizeType", "1"}}, {}),
                                                   ClassTemplate(6, 1, {{"SizeType", "2"}}, {})}));
    ASSERT_EQ(process->m_cardClassifier.Init(data->WidePath(), L"IDCDF/IDKClassifier.xml", 1, false), 0);
    process->SetCardSvmModel(kCardSvm);
    for (const int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        process->m_nClassifierMode = mode;
        EXPECT_EQ(process->ClassifyRURuzuML(2, mainID, subID), mode == 2 ? -6 : 0);
    }
    EXPECT_EQ(Predictions(kCardSvm), 1);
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
        UseSvmClassifier(process, {{1, {2, 3, 4}}, {2, {2, 3}}});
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
    UseSvmClassifier(process, {{4, {5}}});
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
