// The card classifier: reading its description, and the three classification roads over size,
// text and image-classifier filters.
#include "ClassifierFixture.h"
#include "VarisortStub.h"
#include "kernel/engines/ClassifierLight.h"
#include "kernel/engines/ClassifierText.h"
#include "kernel/engines/ClassifierVarisort.h"

namespace {

using namespace cltest;
using testsupport::ClassifierDoc;
using testsupport::ClassTemplate;
using testsupport::SizeFilter;
using testsupport::SvmFeature;
using testsupport::TextFeature;
using testsupport::TextFilter;
using testsupport::VarisortFilter;

// Both identifiers begin at 77, a value the descriptions here never use. A 77 still there after a
// call means that nothing was written, while -1 means that the call wrote "no card".
class ClassifierLightTest : public ClassifierTest {
protected:
    int Init(const XmlNode& doc, bool mrz = false, int type = 1) {
        return classifier.Init(Write("classifier.xml", doc), L"classifier.xml", type, mrz);
    }
    int Classify(const ImageSet& images) { return classifier.Classify(images.views, &host, cids, mainID, subID); }
    int ClassifyMRZ(const ImageSet& images) {
        return classifier.ClassifyMRZCard(images.views, &host, cids, mainID, subID);
    }
    static std::vector<CID> Kinds(std::initializer_list<int> mainIDs) {
        std::vector<CID> kinds;
        for (int id : mainIDs) kinds.emplace_back(id, nullptr, 0);
        return kinds;
    }

    CClassifierLight classifier;
    std::vector<CID> cids;
    int mainID = 77;
    int subID = 77;
    ImageSet card{674, 425, 200};  // 3370 x 2125 thousandths of an inch
};

// The description most tests use: sizes of identity cards (1) and passports (3), then a text
// filter reading fields 4 and 6 with template 1015.
XmlNode SizeThenText(std::vector<XmlNode> templates, int validThresh = 0) {
    // Platform 2 makes the classifier read the template list without the zone flag; with 0 here
    // the templates would be skipped.
    return ClassifierDoc(false, 2,
                         {SizeFilter(1, validThresh, {{1, 3370, 2125}, {3, 4921, 3465}}),
                          TextFilter(2, 1015, 0, {4, 6}, {})},
                         std::move(templates));
}

// The codes follow the stages of loading: -1 for a file that cannot be read or parsed, -2 for a
// wrong root element, -3 for the filters, -4 for the template list. One classifier goes through
// all rows, so a failed load must not spoil the next.
TEST_F(ClassifierLightTest, InitialisationCodes) {
    const XmlNode size = SizeFilter(1, 0, {{1, 3370, 2125}});
    struct Case {
        const char* what;
        XmlNode doc;
        bool mrz;
        int code;
    };
    const Case cases[] = {
        {"no Classifier", XmlNode("Classifiers", {}, {XmlNode("FilterList")}), false, -2},
        {"no FilterList", XmlNode("Classifier", {}, {XmlNode("Filters")}), false, -3},
        {"a filter of type 4", ClassifierDoc(false, 0, {size, XmlNode("Filter", {{"Type", "4"}})}), false, -3},
        {"a filter without type", ClassifierDoc(false, 0, {XmlNode("Filter")}), false, -3},
        {"a size filter without sizes", ClassifierDoc(false, 0, {size, XmlNode("Filter", {{"Type", "1"}})}), false, -3},
        {"a text filter without RecogInfo", ClassifierDoc(false, 0, {XmlNode("Filter", {{"Type", "2"}})}), false, -3},
        {"zone classifier without templates", ClassifierDoc(false, 0, {size}), true, -4},
        {"templates on platform 2 without a list", ClassifierDoc(false, 2, {size}), false, -4},
        {"filters alone", ClassifierDoc(false, 0, {size}), false, 0},
        {"no filter at all", ClassifierDoc(false, 0, {}), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Init(c.doc, c.mrz), c.code);
        // Some -3 rows place a good size filter before the bad one, so the empty list shows that
        // filters already read are dropped too and no half-loaded chain remains.
        if (c.code == -3) {
            EXPECT_TRUE(classifier.m_vecFilter.empty());
        }
    }
    EXPECT_EQ(classifier.Init(testsupport::Wide(dir + "/"), L"missing.xml", 1, false), -1);
    testsupport::WriteRawFile(dir, "broken.xml", "<Classifier><FilterList>");
    EXPECT_EQ(classifier.Init(testsupport::Wide(dir + "/"), L"broken.xml", 1, false), -1);
    // Filters keep their description's index, type and threshold.
    ASSERT_EQ(Init(ClassifierDoc(false, 0, {SizeFilter(4, 650, {{1, 1, 1}})})), 0);
    ASSERT_EQ(classifier.m_vecFilter.size(), 1u);
    EXPECT_EQ(classifier.m_vecFilter[0]->GetIndex(), 4);
    EXPECT_EQ(classifier.m_vecFilter[0]->GetType(), 1);
    EXPECT_EQ(classifier.m_vecFilter[0]->m_nValidThresh, 650);
    EXPECT_EQ(classifier.m_strDirectory, testsupport::Wide(dir + "/"));
}

TEST_F(ClassifierLightTest, TemplatesAndTheirMainIdentifiers) {
    const std::vector<XmlNode> templates = {
        ClassTemplate(2, 1, {}, {}),
        ClassTemplate(2, 2, {{"Enable", "true"}}, {}),
        ClassTemplate(13, 0, {}, {SvmFeature(3, 8)}),
        ClassTemplate(2, 3, {}, {}),
        ClassTemplate(5, 0, {}, {XmlNode("FilterInfo", {{"Index", "1"}, {"Type", "1"}})}),  // ends the list
        ClassTemplate(6, 0, {}, {}),
    };
    ASSERT_EQ(Init(ClassifierDoc(false, 2, {SizeFilter(1, 0, {{1, 1, 1}})}, templates)), 0);
    // The template with Enable "true" goes to the disabled list. The fifth has a feature of type
    // 1, which cannot be read, so template 6 is never reached. Init still returns 0: a broken
    // template shortens the list without failing the load.
    EXPECT_EQ(MainIDs(classifier.m_vecTemplate), (std::vector<int>{2, 13, 2}));
    EXPECT_EQ(MainIDs(classifier.m_vecDisabledTemplate), std::vector<int>{2});
    // Main identifier 2 has two enabled templates but still maps to 1, so the value is no count of
    // templates.
    EXPECT_EQ(classifier.m_mapMainID, (std::map<int, int>{{2, 1}, {13, 1}}));
    EXPECT_FALSE(classifier.m_bMRZ);
    EXPECT_EQ(classifier.m_nPlatform, 2);

    // Another platform reads no template; the description's bMRZ wins over the flag.
    ASSERT_EQ(Init(ClassifierDoc(true, 0, {SizeFilter(1, 0, {{1, 1, 1}})}, templates)), 0);
    EXPECT_TRUE(classifier.m_vecTemplate.empty());
    EXPECT_TRUE(classifier.m_mapMainID.empty());
    EXPECT_TRUE(classifier.m_bMRZ);
    ASSERT_EQ(Init(ClassifierDoc(false, 0, {SizeFilter(1, 0, {{1, 1, 1}})}, templates), true), 0);
    // Reading the templates depends on the flag given to Init, not on the stored m_bMRZ: here the
    // flag is true, the description says false, and the list is read. In the load before, with
    // both reversed, it was not.
    EXPECT_FALSE(classifier.m_bMRZ);
    EXPECT_EQ(classifier.m_vecTemplate.size(), 3u) << "the zone classifier reads its templates";

    classifier.Free();
    EXPECT_TRUE(classifier.m_vecFilter.empty());
    EXPECT_TRUE(classifier.m_vecTemplate.empty());
    EXPECT_TRUE(classifier.m_vecDisabledTemplate.empty());
    EXPECT_FALSE(classifier.m_strDirectory.empty());
}

// The card fits size 1 best, so template 13 drops out although its pattern "2024" fits the text.
// The text begins with "2", which rules out pattern "X", and only main identifier 2 with
// sub-identifier 4 is left.
TEST_F(ClassifierLightTest, SizeAndTextNameTheCard) {
    SetLinePatternScorer(ScriptedScore);
    host.fields = {{4, L"2024"}, {6, L"NAME"}};
    ASSERT_EQ(Init(SizeThenText({ClassTemplate(13, 0, {{"SizeType", "3"}}, {TextFeature(2, 0, {{"2024"}})}),
                                 ClassTemplate(2, 1, {{"SizeType", "1"}}, {TextFeature(2, 0, {{"X"}})}),
                                 ClassTemplate(2, 4, {{"SizeType", "1"}}, {TextFeature(2, 0, {{"2024", "NAME"}})})})),
              0);
    EXPECT_EQ(Classify(card), 0);
    EXPECT_EQ(mainID, 2);
    EXPECT_EQ(subID, 4);
    EXPECT_EQ(host.reads, (std::vector<std::pair<int, int>>{{1015, 0}}));
}

// In mode 2 the first remaining candidate must have a feature, and that feature's index must
// belong to a loaded filter. Otherwise the call ends with -2 or -3.
TEST_F(ClassifierLightTest, ClassifierModeTwoChecksTheSizeFilter) {
    host.fields = {{4, L"2024"}, {6, L"NAME"}};
    struct Case {
        const char* what;
        std::vector<XmlNode> templates;
        int validThresh;
        int mode;
        int code;
    };
    // The second template in each row keeps two size classes among the candidates. With one class
    // the size filter passes without scoring, and the threshold 1001, which not even an exact
    // match with its 1000 reaches, would reject nothing.
    const Case cases[] = {
        {"the size is too far off", {ClassTemplate(2, 1, {{"SizeType", "1"}}, {}), ClassTemplate(13, 0, {{"SizeType", "3"}}, {})},
         1001, 2, -6},
        {"the first candidate has no feature", {ClassTemplate(2, 1, {{"SizeType", "1"}}, {}), ClassTemplate(13, 0, {{"SizeType", "3"}}, {})},
         0, 2, -2},
        {"its feature belongs to no filter",
         {ClassTemplate(2, 1, {{"SizeType", "1"}}, {TextFeature(9, 0, {{"X"}})}), ClassTemplate(13, 0, {{"SizeType", "3"}}, {})},
         0, 2, -3},
        {"in another mode the size verdict is the filter's", {ClassTemplate(2, 1, {{"SizeType", "1"}}, {}), ClassTemplate(13, 0, {{"SizeType", "3"}}, {})},
         1001, 3, -6},
        {"in another mode nothing else is checked", {ClassTemplate(2, 1, {{"SizeType", "1"}}, {}), ClassTemplate(13, 0, {{"SizeType", "3"}}, {})},
         0, 3, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Init(SizeThenText(c.templates, c.validThresh)), 0);
        host.mode = c.mode;
        mainID = subID = 77;
        EXPECT_EQ(Classify(card), c.code);
        // Code -4 means that the filters ran to the end without naming a card. That path writes -1
        // to the identifiers, so it is left out of this check.
        if (c.code != -4) {
            EXPECT_EQ(mainID, 77) << "an early end writes no identifier";
        }
    }
}

// An earlier filter's answer is not carried over. The text filter leaves one candidate, template
// 2, so the size filter sees a single size class and passes, but it names no card and the result
// is -4.
TEST_F(ClassifierLightTest, OnlyTheLastAnswerCounts) {
    SetLinePatternScorer(ScriptedScore);
    host.fields = {{4, L"2024"}, {6, L"NAME"}};
    // Text names the card, but the size filter runs last and names nothing.
    ASSERT_EQ(Init(ClassifierDoc(false, 2,
                                 {TextFilter(2, 1015, 0, {4, 6}, {}), SizeFilter(1, 0, {{1, 3370, 2125}, {3, 4921, 3465}})},
                                 std::vector<XmlNode>{ClassTemplate(2, 1, {{"SizeType", "1"}}, {TextFeature(2, 0, {{"2024"}})}),
                                                      ClassTemplate(13, 0, {{"SizeType", "3"}}, {TextFeature(2, 0, {{"X"}})})})),
              0);
    host.mode = 3;
    EXPECT_EQ(Classify(card), -4);
    EXPECT_EQ(mainID, -1);
    EXPECT_EQ(subID, -1);
    // The text filter's own failure ends the call with its code.
    host.recognised = 0;
    mainID = 77;
    EXPECT_EQ(Classify(card), -1);
    EXPECT_EQ(mainID, 77);
    // Without filters there is no answer.
    ASSERT_EQ(Init(ClassifierDoc(false, 0, {})), 0);
    classifier.m_nImageRotation = 5;
    EXPECT_EQ(Classify(card), -4);
    EXPECT_EQ(mainID, -1);
    EXPECT_EQ(classifier.m_nImageRotation, 5);
}

TEST_F(ClassifierLightTest, ImageClassifierAloneNamesTheCard) {
    testsupport::VarisortStub stub;
    ASSERT_EQ(Init(ClassifierDoc(false, 0, {VarisortFilter(3, {{7, "v.xml"}})})), 0);
    // The identifier to ask for can come from a template's feature. This description has no
    // templates, so the concrete type is needed to set m_nSVMID directly.
    auto* filter = dynamic_cast<CVarisort*>(classifier.m_vecFilter.at(0).get());
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(filter->m_bMRZ);
    EXPECT_EQ(Classify(card), -4) << "no SVM identifier chosen yet";
    filter->m_nSVMID = 7;
    // The predicted sub-identifier 0x10005 holds two things: the low part 5 becomes subID, and the
    // upside-down bit 0x10000 becomes rotation 2.
    stub.Predict(1, true, 2, 0x10005);
    EXPECT_EQ(Classify(card), 0);
    EXPECT_EQ(mainID, 2);
    EXPECT_EQ(subID, 5);
    EXPECT_EQ(classifier.m_nImageRotation, 2);
    // A failed prediction ends the call with 1 and leaves everything as it was.
    stub.Predict(0, true, 2, 1);
    mainID = 77;
    EXPECT_EQ(Classify(card), 1);
    EXPECT_EQ(mainID, 77);
    EXPECT_EQ(classifier.m_nImageRotation, 2);
    // The next successful run clears the finding.
    stub.Predict(1, true, 2, 1);
    EXPECT_EQ(Classify(card), 0);
    EXPECT_EQ(classifier.m_nImageRotation, 0);
    classifier.Free();
    EXPECT_EQ(stub.Count("FreeVarisort"), 1);
}

TEST_F(ClassifierLightTest, ZoneClassification) {
    testsupport::VarisortStub stub;
    // Only the two templates of 13 are enabled. The other kinds have disabled templates alone, one
    // for 1033 and two for 1034, because a disabled template can answer just when it is the single
    // one of the requested kind.
    const std::vector<XmlNode> templates = {
        ClassTemplate(13, 2, {{"SizeType", "3"}}, {SvmFeature(3, 7)}),
        ClassTemplate(13, 3, {{"SizeType", "1"}}, {SvmFeature(3, 8)}),
        ClassTemplate(1033, 0, {{"Enable", "0"}}, {}),
        ClassTemplate(1034, 0, {{"Enable", "0"}}, {}),
        ClassTemplate(1034, 1, {{"Enable", "0"}}, {}),
    };
    // Image classifier, size, image classifier again.
    const std::vector<XmlNode> filters = {VarisortFilter(3, {{7, "v.xml"}}),
                                          SizeFilter(1, 900, {{3, 4921, 3465}, {1, 3370, 2125}}),
                                          VarisortFilter(3, {{7, "v.xml"}})};
    ASSERT_EQ(Init(ClassifierDoc(true, 0, filters, templates), true), 0);
    EXPECT_TRUE(dynamic_cast<CVarisort*>(classifier.m_vecFilter.at(0).get())->m_bMRZ);
    EXPECT_EQ(classifier.m_mapMainID, (std::map<int, int>{{13, 1}}));

    EXPECT_EQ(ClassifyMRZ(card), -1) << "no requested kinds";
    // Only one disabled template carries the kind: answered without running a filter.
    cids = Kinds({1033});
    stub.Reset();
    EXPECT_EQ(ClassifyMRZ(card), 0);
    EXPECT_EQ(mainID, 1033);
    EXPECT_EQ(subID, 0);
    EXPECT_EQ(stub.Calls(), "");
    cids = Kinds({1034});
    EXPECT_EQ(ClassifyMRZ(card), -2) << "two disabled templates";
    cids = Kinds({99});
    EXPECT_EQ(ClassifyMRZ(card), -2);

    // A passport-sized image: the image classifier asks with the first template's identifier and
    // names a passport; the upside-down bits of main identifier 13 stay.
    cids = Kinds({13});
    // At 200 dpi this is 4920 by 3465 thousandths of an inch, one off the nominal 4921 by 3465, so
    // the size filter's threshold of 900 lets it through between the two image classifier runs.
    ImageSet passport(984, 693, 200);
    stub.Predict(1, true, 13, 0x10003);
    classifier.m_nImageRotation = 0;
    EXPECT_EQ(ClassifyMRZ(passport), 0);
    EXPECT_EQ(mainID, 13);
    EXPECT_EQ(subID, 0x10003);
    // The last number is the identifier asked for: 7 from the first template, not 8 from the
    // second.
    EXPECT_NE(stub.Calls().find("PredictImageMemory 984 693 8 7\n"), std::string::npos);
    stub.Predict(1, true, 2, 0x10003);
    EXPECT_EQ(ClassifyMRZ(passport), -2) << "an answer outside the requested kinds";
    EXPECT_EQ(classifier.m_nImageRotation, 0) << "zone classification leaves the rotation alone";
    // A failed prediction (1) does not stop the chain: the size filter still rejects a small image.
    stub.Predict(0, true, 13, 2);
    // At 200 dpi this is 500 by 500 thousandths of an inch, far from both sizes, so the best score
    // stays under 900.
    ImageSet small(100, 100, 200);
    EXPECT_EQ(ClassifyMRZ(small), -6);
    // The last filter's 1 is passed on when the answer is among the kinds.
    cids = Kinds({13, -1});
    // The failed prediction names nothing, so the answer is -1. Listing -1 as a kind lets it pass
    // the membership check; without it the result would be -2 and the filter's own 1 would not be
    // seen.
    EXPECT_EQ(ClassifyMRZ(passport), 1);
    EXPECT_EQ(mainID, -1);
}

TEST_F(ClassifierLightTest, ImageClassifierRunWithIdentifier101) {
    ASSERT_EQ(Init(ClassifierDoc(false, 0, {SizeFilter(1, 0, {{1, 1, 1}})})), 0);
    EXPECT_EQ(classifier.ClassifyCCJR(card.views, &host, mainID, subID), -4);

    testsupport::VarisortStub stub;
    ASSERT_EQ(Init(ClassifierDoc(false, 0, {SizeFilter(1, 0, {{1, 1, 1}}), VarisortFilter(3, {{101, "v.xml"}})})), 0);
    // The field is static and so shared by all filters. Starting it at 2 shows that the run clears
    // it: sub-identifier 6 has no upside-down bit, and the rotation must come out as 0.
    CIDClassifierBase::m_nImageRoate = 2;  // left over from an earlier classification
    stub.Predict(1, true, 2, 6);
    EXPECT_EQ(classifier.ClassifyCCJR(card.views, &host, mainID, subID), 0);
    EXPECT_EQ(mainID, 2);
    EXPECT_EQ(subID, 6);
    EXPECT_EQ(classifier.m_nImageRotation, 0);
    // The image is 674 pixels wide, but the width passed on is 676, the next multiple of four; the
    // 984 of the zone test is already one and stays. The 101 is fixed by this call, as no template
    // is read here.
    EXPECT_NE(stub.Calls().find("PredictImageMemory 676 425 8 101\n"), std::string::npos);
    stub.Predict(-1, true, 2, 6);
    mainID = 77;
    EXPECT_EQ(classifier.ClassifyCCJR(card.views, &host, mainID, subID), 1);
    EXPECT_EQ(mainID, 77);
}

// Sub-identifiers are ignored: card 2/9 is a hit although that kind lists only 4, and card 4/2 is
// none because 4 occurs just as a sub-identifier. An empty list hits nothing in either overload.
TEST(ClassifierIsHit, MainIdentifiersOnly) {
    const int subs[] = {4};
    const std::vector<CID> cids = {CID(2, subs, 1), CID(13, nullptr, 0)};
    EXPECT_TRUE(CClassifierLight::isHit(CardID{2, 9}, cids));
    EXPECT_FALSE(CClassifierLight::isHit(CardID{4, 2}, cids));
    EXPECT_FALSE(CClassifierLight::isHit(CardID{2, 4}, {}));
    CIDClassTemplate t;
    t.m_nMainID = 13;
    EXPECT_TRUE(CClassifierLight::isHit(&t, cids));
    EXPECT_FALSE(CClassifierLight::isHit(&t, {}));
}

}  // namespace
