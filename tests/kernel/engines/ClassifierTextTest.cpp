// The text filter: reading its description, the first-character test, the text class, the
// ranking with the base-variant rule, and the failures of the front end's reading.
#include "ClassifierFixture.h"
#include "kernel/engines/ClassifierText.h"

namespace {

using namespace cltest;
using testsupport::TextFilter;

class TextFilterTest : public ClassifierTest {
protected:
    void SetUp() override {
        ClassifierTest::SetUp();
        CMarkup xml;
        Inside(xml, TextFilter(2, 1015, 3, {4, 6}, {{7, {"CLASS-A"}}, {8, {"CLASS-B"}}}));
        ASSERT_EQ(filter.Init(L"", xml, 1), 0);
        filter.SetBaseParams(2, 2, 0);
        host.fields = {{4, L"2024"}, {6, L"CLASS-B"}};
    }
    // A candidate with a text feature for this filter (index 2) of the given class and pattern
    // lists; index 0 gives it a feature of another filter only.
    CIDClassTemplate* Add(int mainID, int classType, std::vector<std::vector<std::wstring>> lists, bool base = false,
                          int index = 2) {
        templates.push_back(std::make_unique<CIDClassTemplate>());
        CIDClassTemplate* t = templates.back().get();
        t->m_nMainID = mainID;
        t->m_nSubID = mainID * 10;
        t->m_bIsBase = base;
        auto feature = std::make_unique<CTextInfoFeature>();
        feature->m_nIndex = index;
        feature->m_nType = 2;
        feature->m_nClassType = classType;
        feature->m_vecTextInfo = std::move(lists);
        t->AddClassFeature(std::move(feature));
        candidates.push_back(t);
        return t;
    }
    int Run() {
        std::vector<CID> cids;
        return filter.Process(candidates, {}, &host, cids, answer);
    }

    CTextClassifier filter;
    std::vector<std::unique_ptr<CIDClassTemplate>> templates;
    std::vector<CIDClassTemplate*> candidates;
    CardID answer;
};

TEST_F(TextFilterTest, DescriptionIsRead) {
    EXPECT_EQ(filter.m_nMainID, 1015);
    EXPECT_EQ(filter.m_nSubID, 3);
    EXPECT_EQ(filter.m_vecValidFieldIndex, (std::vector<int>{4, 6}));
    ASSERT_EQ(filter.m_vecClassInfo.size(), 2u);
    EXPECT_EQ(filter.m_vecClassInfo[1].nType, 8);
    EXPECT_EQ(filter.m_vecClassInfo[1].vecTextLine, std::vector<std::wstring>{L"CLASS-B"});

    CTextClassifier other;
    CMarkup xml;
    Inside(xml, XmlNode("Filter", {}, {XmlNode("ClassInfoList")}));
    EXPECT_EQ(other.Init(L"", xml, 1), -1);
    Inside(xml, XmlNode("Filter", {}, {XmlNode("ClassInfoList"), XmlNode("RecogInfo")}));
    EXPECT_EQ(other.Init(L"", xml, 1), -2) << "the class list must follow RecogInfo";
    filter.Free();
    EXPECT_TRUE(filter.m_vecValidFieldIndex.empty());
    EXPECT_TRUE(filter.m_vecClassInfo.empty());
    EXPECT_EQ(filter.m_nMainID, 1015);
}

TEST_F(TextFilterTest, FirstCharacterTest) {
    // Every list scores 0 here, so the first-character test alone decides.
    SetLinePatternScorer([](const std::vector<std::wstring>&, const std::vector<_OCR_RESULT*>&,
                            const std::vector<int>&) { return 0.0; });
    // The recognised text begins with "2".
    Add(1, 0, {{L"[0123]\\D{3}"}});
    Add(2, 0, {{L"A"}});
    Add(3, 0, {{L"2"}});
    Add(4, 0, {{L"[\\D2]"}});  // a backslash in the set: never by the bracket rule
    Add(5, 0, {{L"[2"}});      // no closing bracket
    Add(6, 0, {});             // no pattern
    Add(7, 0, {{L"[]2"}});     // the set ends at the first "]"
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(MainIDs(candidates), (std::vector<int>{1, 3}));
    EXPECT_EQ(answer.nMainID, 1) << "without scores the first passing candidate is named";
    EXPECT_EQ(answer.nSubID, 10);
    EXPECT_EQ(host.reads, (std::vector<std::pair<int, int>>{{1015, 3}}));

    // "]" itself is inside the set; when nobody passes everybody goes on.
    host.fields[4] = L"]X";
    candidates.clear();
    templates.clear();
    Add(1, 0, {{L"[0]"}});
    Add(2, 0, {{L"A"}});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(MainIDs(candidates), (std::vector<int>{1}));
    host.fields[4] = L"Q";
    candidates = {templates[0].get(), templates[1].get()};
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(MainIDs(candidates), (std::vector<int>{1, 2}));
    SetLinePatternScorer(nullptr);
}

TEST_F(TextFilterTest, TextClassThenRanking) {
    SetLinePatternScorer(ScriptedScore);
    // Classes 7 ("CLASS-A", no line) and 8 ("CLASS-B", a recognised line): class 8 wins.
    Add(1, 7, {{L"=900"}});
    Add(2, 8, {{L"=300"}, {L"=600", L"=200"}});  // best list: 400
    Add(3, 8, {{L"=500"}});
    Add(4, 9, {{L"=999"}});  // a class the filter does not know
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(MainIDs(candidates), (std::vector<int>{3, 2}));
    EXPECT_EQ(templates[1]->m_nConf, 400);
    EXPECT_EQ(templates[2]->m_nConf, 500);
    EXPECT_EQ(answer.nMainID, 3);

    // Equal class scores: the earlier class; a class whose best score is 0 is never chosen.
    CTextClassifier twoClasses;
    CMarkup xml;
    Inside(xml, TextFilter(2, 1, 0, {4}, {{5, {"=0"}}, {7, {"=500"}}, {8, {"=500"}}}));
    ASSERT_EQ(twoClasses.Init(L"", xml, 1), 0);
    twoClasses.SetBaseParams(2, 2, 0);
    Add(5, 5, {{L"=999"}});
    candidates = {templates[4].get(), templates[0].get(), templates[1].get(), templates[2].get()};
    std::vector<CID> cids;
    EXPECT_EQ(twoClasses.Process(candidates, {}, &host, cids, answer), 0);
    EXPECT_EQ(MainIDs(candidates), std::vector<int>{1});
}

TEST_F(TextFilterTest, BaseVariantYieldsOnlyAtEqualConfidence) {
    SetLinePatternScorer(ScriptedScore);
    filter.m_vecClassInfo.clear();
    Add(1, 0, {{L"=700"}}, true);
    Add(2, 0, {{L"=700"}}, true);
    Add(3, 0, {{L"=700"}}, false);
    Add(4, 0, {{L"=100"}}, false);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(answer.nMainID, 3);
    EXPECT_EQ(MainIDs(candidates).front(), 3);

    templates.clear();
    candidates.clear();
    Add(1, 0, {{L"=700"}}, true);
    Add(2, 0, {{L"=600"}}, false);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(answer.nMainID, 1);
}

TEST_F(TextFilterTest, CandidatesWithoutATextFeatureOfThisFilter) {
    // Dropped by the ranking when another candidate has one.
    Add(1, 0, {{L"X"}}, false, 9);
    Add(2, 0, {{L"X"}});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(MainIDs(candidates), std::vector<int>{2});
    // Nobody belongs to this filter: nothing is read and nothing changes.
    templates.clear();
    candidates.clear();
    host.reads.clear();
    Add(1, 0, {{L"X"}}, false, 9);
    answer = CardID{5, 5};
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(MainIDs(candidates), std::vector<int>{1});
    EXPECT_TRUE(host.reads.empty());
    EXPECT_EQ(answer.nMainID, 5);
}

TEST_F(TextFilterTest, ReadingFailuresEmptyTheCandidates) {
    struct Case {
        const char* what;
        int recognised;
        std::map<int, std::wstring> fields;
        bool noValidField;
        int code;
    };
    const Case cases[] = {
        {"the reading template failed", 0, {{4, L"2"}, {6, L"x"}}, false, -1},
        {"a valid field without characters", 1, {{4, L"2"}}, false, -2},
        {"no valid field", 1, {{4, L"2"}, {6, L"x"}}, true, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        templates.clear();
        candidates.clear();
        Add(1, 0, {{L"2"}});
        host.recognised = c.recognised;
        host.fields = c.fields;
        if (c.noValidField) filter.m_vecValidFieldIndex.clear();
        answer = CardID{};
        EXPECT_EQ(Run(), c.code);
        EXPECT_TRUE(candidates.empty());
        EXPECT_EQ(answer.nMainID, -1);
    }
    // Without a front end nothing can be read.
    Add(1, 0, {{L"2"}});
    std::vector<CID> cids;
    EXPECT_EQ(filter.Process(candidates, {}, nullptr, cids, answer), -1);
}

TEST_F(TextFilterTest, SimilarityForms) {
    SetLinePatternScorer(ScriptedScore);
    std::vector<_OCR_RESULT> line = Chars(L"2024");
    const std::vector<_OCR_RESULT*> lines = {line.data()};
    const std::vector<int> counts = {4};
    std::pair<std::vector<std::wstring>, int> empty({}, 77);
    EXPECT_EQ(CTextClassifier::CalcSimilarity(empty, lines, counts), 0);
    EXPECT_EQ(empty.second, 0);
    std::pair<std::vector<std::wstring>, int> pair({L"2024", L"=0"}, 0);
    EXPECT_EQ(CTextClassifier::CalcSimilarity(pair, lines, counts), 500);
    EXPECT_EQ(pair.second, 500);
    CTextInfoFeature feature;
    EXPECT_EQ(CTextClassifier::CalcSimilarity(&feature, lines, counts), 0);
    feature.m_vecTextInfo = {{L"=250.9"}, {L"=1500"}, {L"=-5"}};
    EXPECT_EQ(CTextClassifier::CalcSimilarity(&feature, lines, counts), 1000) << "scores stay within 0 to 1000";
    feature.m_vecTextInfo = {{L"=250.9"}};
    EXPECT_EQ(CTextClassifier::CalcSimilarity(&feature, lines, counts), 250) << "truncated";
    // The default scorer is the line pattern matcher: four digits against "2024" score 1000, four
    // letters nothing.
    SetLinePatternScorer(nullptr);
    std::pair<std::vector<std::wstring>, int> digits({L"\\D{4}"}, 0), letters({L"\\C{4}"}, 0);
    EXPECT_EQ(CTextClassifier::CalcSimilarity(digits, lines, counts), 1000);
    EXPECT_LT(CTextClassifier::CalcSimilarity(letters, lines, counts), 1000);
}

}  // namespace
