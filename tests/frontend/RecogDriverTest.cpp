// The recognition driver on templates and images set by hand: its answer codes, the choice of
// template and sub-template (directly or through the card classifier), the bit-mask
// forms, the second pass of 1015 on the turned image, anchors handed from one credible
// recognition to the next, the credibility switch and the passport's merged field.
#include <functional>
#include <string>
#include <tuple>

#include "FrontEndFixture.h"
#include "RecogFixture.h"

using fetest::FrontEnd;
using RecogDriver = fetest::RecogFixture;
using libRURuzuKernal::CAnchor;
using libRURuzuKernal::CRURuzuTemplate;

namespace {

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(RecogDriver, AnswerCodesOfTheCore) {
    struct Case {
        const char* name;
        std::function<void(CProcess&)> setup;
        std::vector<frontend::RequestedCard> ids;
        int expected;
    };
    const std::vector<Case> cases = {
        {"recognised", [](CProcess&) {}, {{5, {1}}}, 5},
        {"no identifier, no image either", [](CProcess& p) { p.m_vecImage.clear(); }, {}, -5},
        {"main identifier 0", [](CProcess&) {}, {{0, {0}}}, -5},
        {"negative sub identifier", [](CProcess&) {}, {{5, {-1}}}, -5},
        {"two sub identifiers", [](CProcess&) {}, {{5, {1, 2}}}, -5},
        {"no template loaded", [](CProcess&) {}, {{77, {0}}}, -5},
        {"missing sub-template", [](CProcess&) {}, {{5, {9}}}, -5},
        {"no image", [](CProcess& p) { p.m_vecImage.clear(); }, {{5, {1}}}, -4},
        {"empty first image", [](CProcess& p) { p.m_vecImage.front().m_ColorImage.Unload(); }, {{5, {1}}}, -4},
        {"not credible",
         [](CProcess& p) {
             p.m_vecTemplate[0][0].vecOutPutResult = {MainField(0)};
             p.SetRURuzuRejectType(5, true);
         },
         {{5, {1}}},
         -6},
        {"automatic processing without its template",
         [](CProcess& p) {
             p.m_bInit = true;
             p.m_nProcessMode = 0;
             p.m_nProcessMainID = 99;
         },
         {{5, {1}}},
         -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        AddGroup({Card(5, 1), Card(5, 2)});
        c.setup(*process);
        EXPECT_EQ(process->RecogActual(c.ids), c.expected);
    }
}

TEST_F(RecogDriver, SubTemplateChoice) {
    AddGroup({Card(5, 1), Card(5, 2)});
    AddGroup({Card(6, 4)});
    AddGroup({Card(2011, 1)});
    LoadClassifiers();
    process->m_nInitType = 1;

    // A named sub-template is recognised without the classifier.
    EXPECT_EQ(process->RecogActual({{5, {2}}}), 5);
    EXPECT_EQ(process->m_workTemplate.nSubID, 2);
    // A group of one template needs no classifier, whatever sub identifier was asked for.
    EXPECT_EQ(process->RecogActual({{6, {0}}}), 6);
    EXPECT_EQ(process->RecogActual({{6, {7}}}), 6);
    EXPECT_EQ(process->m_nSubID, 4);
    EXPECT_EQ(Predictions(kCardSvm), 0);

    // Sub identifier 0 of a group of two: the classifier chooses.
    Answer(5, 2);
    EXPECT_EQ(process->RecogActual({{5, {0}}}), 5);
    EXPECT_EQ(Predictions(kCardSvm), 1);
    EXPECT_EQ(process->m_nSubID, 2);
    EXPECT_EQ(process->m_workTemplate.nSubID, 2);
    EXPECT_TRUE(process->m_bClassified);

    // 2011 always asks the classifier.
    Answer(2011, 1);
    EXPECT_EQ(process->RecogActual({{2011, {0}}}), 2011);
    EXPECT_EQ(Predictions(kCardSvm), 2);

    // A failed classification falls back on the request: its sub identifier 0 takes the first.
    Refuse();
    EXPECT_EQ(process->RecogActual({{5, {0}}}), 5);
    EXPECT_EQ(process->m_nSubID, 1);

    // Several identifiers: the classifier's card is recognised, or -5 when it has no template.
    Answer(6, 0);
    EXPECT_EQ(process->RecogActual({{5, {0}}, {6, {0}}}), 6);
    Answer(8, 0);
    EXPECT_EQ(process->RecogActual({{5, {0}}, {6, {0}}}), -5);
}

TEST_F(RecogDriver, ClassifierFoundUpsideDownTurnsEveryImage) {
    AddGroup({Card(5, 1), Card(5, 2)});
    AddImage(2);
    const CRawImage before = process->m_vecImage[1].m_ColorImage;
    LoadClassifiers();
    process->m_nInitType = 1;
    Answer(5, 1, true);
    EXPECT_EQ(process->RecogActual({{5, {0}}}), 5);
    EXPECT_TRUE(TurnedHalf(before, process->m_vecImage[1].m_ColorImage));
    EXPECT_TRUE(TurnedHalf(Marked(), process->m_vecImage[0].m_ColorImage));
}

TEST_F(RecogDriver, BitMaskForms) {
    AddGroup({Card(1, 1)});
    AddGroup({Card(1000, 1)});
    AddGroup({Card(1015, 1)});
    EXPECT_EQ(process->Recog(0), -5);
    EXPECT_EQ(process->Recog(1), 1);
    EXPECT_EQ(process->Recog(1 << 16), 65536);
    // 1015 is bit 31: the bit pattern, distinct from every failure code.
    EXPECT_EQ(static_cast<unsigned>(process->Recog(static_cast<int>(1u << 31))), 0x80000000u);
    EXPECT_EQ(process->m_nMainID, 1015);
    // Bit 2 asks for main identifier 3, which has no template.
    EXPECT_EQ(process->Recog(4), -5);

    process->SetRecogID(1 << 16, nullptr, 0);
    EXPECT_EQ(process->RecogEX(), -5);  // no sub identifier given: unusable
    const int sub = 0;
    process->SetRecogID(1 << 16, &sub, 1);
    EXPECT_EQ(process->RecogEX(), 65536);
}

TEST_F(RecogDriver, NotCredible1015IsRetriedOnceOnTheTurnedFirstImage) {
    for (int mainID : {1015, 1014}) {
        SCOPED_TRACE(mainID);
        Reset();
        AddImage(2);
        const CRawImage second = process->m_vecImage[1].m_ColorImage;
        CRURuzuTemplate tmpl = Card(mainID, 1);
        tmpl.vecOutPutResult = {MainField(0)};
        AddGroup({tmpl});
        process->SetRURuzuRejectType(mainID, true);
        const std::string before = log->Content();

        EXPECT_EQ(process->RecogRURuzuEX(mainID, 0), -6);
        const int passes = Count(log->Content(), "CProcess::RecogActual") - Count(before, "CProcess::RecogActual");
        EXPECT_EQ(passes, mainID == 1015 ? 2 : 1);
        EXPECT_EQ(TurnedHalf(Marked(), process->m_vecImage[0].m_ColorImage), mainID == 1015);
        EXPECT_TRUE(testsupport::SamePixels(second, process->m_vecImage[1].m_ColorImage));
        EXPECT_EQ(process->m_bSkipAutoProcess, mainID == 1015);
    }
    // The same through the requested list.
    Reset();
    CRURuzuTemplate tmpl = Card(1015, 1);
    tmpl.vecOutPutResult = {MainField(0)};
    AddGroup({tmpl});
    process->SetRURuzuRejectType(1015, true);
    const int sub = 0;
    process->SetRecogID(static_cast<int>(1u << 31), &sub, 1);
    EXPECT_EQ(process->RecogRURuzu(), -6);
    EXPECT_TRUE(TurnedHalf(Marked(), process->m_vecImage[0].m_ColorImage));
}

TEST_F(RecogDriver, EntryChecksOfRecogRURuzuEX) {
    EXPECT_EQ(process->RecogRURuzuEX(0, 0), -101);
    EXPECT_EQ(process->RecogRURuzuEX(4242, 0), -101);  // neither loaded nor listed
    AddGroup({Card(5, 1)});
    // A classification that found the card upside down turns every image first.
    process->m_nRotateFlag = 1;
    EXPECT_EQ(process->RecognizeSpecifiedRURuzu(5, 0), 5);
    EXPECT_TRUE(TurnedHalf(Marked(), process->m_vecImage[0].m_ColorImage));
    EXPECT_EQ(process->AcquireAndRecogRURuzu(1, 2, 3), -4);
}

TEST_F(RecogDriver, AnchorsPassToTheNextRecognitionOfTheSameCardOnce) {
    // imageSizeType 1 matches the fixture image, so the flow marks the first anchor located.
    CRURuzuTemplate seven = Card(7, 1);
    seven.imageSizeType = 1;
    seven.vecAnchor = {Anchor(0, 1, true), Anchor(1, 3, true)};
    AddGroup({seven});
    AddGroup({Card(8, 1)});

    ASSERT_EQ(process->RecogActual({{7, {1}}}), 7);
    ASSERT_TRUE(process->m_bAnchorInherited);
    ASSERT_EQ(process->m_vecInheritedAnchor.size(), 1u);
    process->m_vecInheritedAnchor[0].anchorPos = 321;  // where the first recognition found it

    ASSERT_EQ(process->RecogActual({{7, {1}}}), 7);
    EXPECT_EQ(process->m_workTemplate.vecAnchor[0].anchorPos, 321);

    // Another card in between drops the kept anchors.
    process->m_vecInheritedAnchor[0].anchorPos = 555;
    ASSERT_EQ(process->RecogActual({{8, {1}}}), 8);
    EXPECT_FALSE(process->m_bAnchorInherited);
    ASSERT_EQ(process->RecogActual({{7, {1}}}), 7);
    EXPECT_EQ(process->m_workTemplate.vecAnchor[0].anchorPos, 0);

    // A result that is not credible keeps nothing new.
    process->m_bAnchorInherited = false;
    process->m_vecInheritedAnchor.clear();
    process->m_vecTemplate[0][0].vecOutPutResult = {MainField(0)};
    process->SetRURuzuRejectType(7, true);
    EXPECT_EQ(process->RecogActual({{7, {1}}}), -6);
    EXPECT_FALSE(process->m_bAnchorInherited);
}

TEST_F(RecogDriver, InheritedAnchorReplacesOnlyAMatchingUnlocatedAnchor) {
    const CAnchor kept = [] {
        CAnchor a = Anchor(1, 4, true);
        a.bEnable = true;
        a.anchorPos = 99;
        return a;
    }();
    struct Case {
        const char* name;
        CAnchor target;
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"matching", Anchor(1, 4, true), true},
        {"not inheritable", Anchor(1, 4, false), false},
        {"other side code", Anchor(1, 3, true), false},
        {"already located", [] { CAnchor a = Anchor(1, 4, true); a.bEnable = true; return a; }(), false},
        {"side code 0", Anchor(1, 0, true), false},
        {"other index at that place", Anchor(5, 4, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRURuzuTemplate tmpl = Card(7, 1);
        tmpl.vecAnchor = {Anchor(0, 1, true), c.target};
        process->m_workTemplate = tmpl;
        process->m_vecInheritedAnchor = {kept};
        process->m_bAnchorInherited = true;
        process->m_nInheritedMainID = 7;
        EXPECT_EQ(process->ActiveInheritedAnchor(process->m_workTemplate), 1);
        EXPECT_EQ(process->m_workTemplate.vecAnchor[1].anchorPos == 99, c.replaced);
        EXPECT_EQ(process->m_workTemplate.vecAnchor[1].bEnable, c.replaced || c.target.bEnable);
        // Used once: the next call finds nothing kept.
        EXPECT_TRUE(process->m_vecInheritedAnchor.empty());
        EXPECT_EQ(process->ActiveInheritedAnchor(process->m_workTemplate), 0);
    }
    // An index beyond the template's anchors is skipped.
    process->m_vecInheritedAnchor = {Anchor(9, 4, true)};
    process->m_bAnchorInherited = true;
    EXPECT_EQ(process->ActiveInheritedAnchor(process->m_workTemplate), 1);
}

TEST_F(RecogDriver, DisabledRejectionSkipsOneCheck) {
    CRURuzuTemplate tmpl = Card(5, 1);
    tmpl.vecOutPutResult = {MainField(0)};
    AddGroup({tmpl});
    process->SetRURuzuRejectType(5, true);
    process->DisableRejectionFunction();
    EXPECT_EQ(process->RecogActual({{5, {1}}}), 5);
    EXPECT_EQ(process->RecogActual({{5, {1}}}), -6);
    process->SetRURuzuRejectType(5, false);
    EXPECT_EQ(process->RecogActual({{5, {1}}}), 5);
    // After -6 the working template and identifiers name the chosen template.
    process->SetRURuzuRejectType(5, true);
    EXPECT_EQ(process->RecogActual({{5, {1}}}), -6);
    EXPECT_EQ(process->m_nMainID, 5);
    EXPECT_EQ(process->m_workTemplate.nMainDocumentID, 5);
}

TEST_F(RecogDriver, ClassRecognitionJudgesTheTemplateItRecognised) {
    CRURuzuTemplate failing = Card(9, 1);
    failing.vecOutPutResult = {MainField(0)};
    AddGroup({Card(9, 1)});
    AddGroup({failing, Card(9, 2)});  // not reached: the first group of 9 serves
    process->m_vecTemplate[1][0].nMainDocumentID = 10;
    process->m_vecTemplate[1][1].nMainDocumentID = 10;
    process->SetRURuzuRejectType(5, true);
    process->SetRURuzuRejectType(10, true);
    // The working template would fail its check; the judged one passes.
    process->m_workTemplate = failing;
    process->m_workTemplate.nMainDocumentID = 5;
    process->m_nMainID = 5;
    EXPECT_EQ(process->RecogRURuzuClass(9, 0), 9);
    EXPECT_EQ(process->m_classTemplate.nSubID, 1);
    // And the other way round.
    process->m_workTemplate = Card(5, 1);
    EXPECT_EQ(process->RecogRURuzuClass(10, 1), -6);
    EXPECT_EQ(process->RecogRURuzuClass(10, 2), 10);
    EXPECT_EQ(process->RecogRURuzuClass(10, 3), -5);
    process->m_vecImage.clear();
    EXPECT_EQ(process->RecogRURuzuClass(9, 0), -4);
}

TEST_F(RecogDriver, PassportMergesTwoFieldsIntoTheNineteenth) {
    for (const auto& [mainID, subID, merged] :
         {std::tuple<int, int, bool>{13, 1, true}, {13, 262, false}, {12, 1, false}}) {
        SCOPED_TRACE(subID);
        std::vector<libRURuzuKernal::COutPutResult> fields(19);
        fields[10].strResult = L"AB";
        fields[10].nConfidence = 80;
        fields[11].strResult = L"CD";
        fields[11].nConfidence = 71;
        fields[18].strResult = L"old";
        process->m_workTemplate.vecOutPutResult = fields;
        process->m_nMainID = mainID;
        process->m_nSubID = subID;
        process->PostprocessPassport();
        const auto& out = process->m_workTemplate.vecOutPutResult[18];
        EXPECT_EQ(out.strResult, merged ? L"ABCD" : L"old");
        EXPECT_EQ(out.nConfidence, merged ? 75 : 0);
    }
    process->m_workTemplate.vecOutPutResult.resize(18);
    process->m_nSubID = 1;
    process->PostprocessPassport();  // too few fields: untouched, no access beyond the list
    EXPECT_EQ(process->m_workTemplate.vecOutPutResult.size(), 18u);
}

TEST_F(RecogDriver, TemplateStepsAreCopiedOncePerMainIdentifier) {
    AddGroup({Card(5, 1)});
    AddGroup({Card(6, 1)});
    EXPECT_EQ(process->RecogActual({{5, {1}}}), 5);
    EXPECT_TRUE(process->m_bStepsCopied);
    EXPECT_EQ(process->m_nStepsMainID, 5);
    EXPECT_EQ(process->RecogActual({{6, {1}}}), 6);
    EXPECT_EQ(process->m_nStepsMainID, 6);
    // The global steps' largest ratio above 1 is kept; without steps it stays 0.
    EXPECT_EQ(process->m_nGlobalRatio, 0);
    // Every work image was filled from its colour image.
    EXPECT_FALSE(process->m_vecImage[0].m_WorkImage.IsEmpty());
}

TEST_F(RecogDriver, AutomaticProcessingAnswers) {
    AddGroup({Card(5, 1)});
    EXPECT_EQ(process->AutoProcessImage(), -1);  // not initialised
    process->m_bInit = true;
    process->m_nProcessMode = 1;
    process->m_nProcessMainID = 99;
    EXPECT_EQ(process->AutoProcessImage(), -2);
    EXPECT_TRUE(process->m_bAutoProcessed);
    process->m_nProcessMainID = 5;
    EXPECT_EQ(process->AutoProcessImage(), 0);
    EXPECT_EQ(process->m_autoTemplate.nMainDocumentID, 5);

    // A skip set by the 1015 retry is consumed by the next recognition instead of the steps.
    process->m_nProcessMainID = 99;
    process->m_bSkipAutoProcess = true;
    EXPECT_EQ(process->RecogActual({{5, {1}}}), 5);
    EXPECT_FALSE(process->m_bSkipAutoProcess);
    EXPECT_EQ(process->RecogActual({{5, {1}}}), -7);
}

// The reduced credibility check of the working template: only the identity-number and document
// letter tests; an empty reject list or a disabled check answers 1 (the switch is used up).
TEST_F(RecogDriver, ReducedCredibilityOfTheWorkingTemplate) {
    libRURuzuKernal::COutPutResult number = MainField(0);
    number.cellRecogType = 7;
    number.strResult = L"12345";
    number.nConfidence = 90;
    libRURuzuKernal::CRecogUnit unit;
    unit.recogInfo.vecResult.resize(5);
    number.vecFieldUnit = {unit};
    process->m_workTemplate = Card(5, 1);
    process->m_workTemplate.vecOutPutResult = {number};
    process->m_nMainID = 5;
    EXPECT_EQ(process->IsCredibleHigherConfidence(), 1);  // no reject entry for 5
    process->SetRURuzuRejectType(5, true);
    EXPECT_EQ(process->IsCredibleHigherConfidence(), 0);
    process->DisableRejectionFunction();
    EXPECT_EQ(process->IsCredibleHigherConfidence(), 1);
    EXPECT_EQ(process->IsCredibleHigherConfidence(), 0);
    process->m_workTemplate.vecOutPutResult[0].strResult = L"11010519491231002X";
    EXPECT_EQ(process->IsCredibleHigherConfidence(), 1);
}
