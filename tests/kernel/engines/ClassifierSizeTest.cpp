// The size filter: scores of nominal sizes and the narrowing of the candidates.
#include "ClassifierFixture.h"
#include "kernel/engines/ClassifierSize.h"

namespace {

using namespace cltest;
using testsupport::SizeFilter;

class SizeFilterTest : public ClassifierTest {
protected:
    // A size filter read from its description, and candidate templates of the given size classes.
    void Make(int validThresh, const std::vector<testsupport::SizeEntry>& sizes, const std::vector<int>& sizeTypes) {
        CMarkup xml;
        Inside(xml, SizeFilter(1, validThresh, sizes));
        ASSERT_EQ(filter.Init(L"", xml, 1), 0);
        filter.SetBaseParams(1, 1, validThresh);
        templates.clear();
        candidates.clear();
        for (int type : sizeTypes) {
            templates.push_back(std::make_unique<CIDClassTemplate>());
            templates.back()->m_nSizeType = type;
            templates.back()->m_nMainID = static_cast<int>(templates.size());
            candidates.push_back(templates.back().get());
        }
    }
    int Run(const ImageSet& images) {
        std::vector<CID> cids;
        CardID answer;
        const int result = filter.Process(candidates, images.views, nullptr, cids, answer);
        EXPECT_EQ(answer.nMainID, -1) << "the size filter names no card";
        return result;
    }

    CSizeClassifier filter;
    std::vector<std::unique_ptr<CIDClassTemplate>> templates;
    std::vector<CIDClassTemplate*> candidates;
};

TEST(SizeScore, NominalSizesAgainstAnIdentityCard) {
    const std::pair<SIZE_INFO_NODE, unsigned> cases[] = {
        {{1, 3370, 2125}, 1000u}, {{1, 3370, 2126}, 999u}, {{1, 3400, 2200}, 976u}, {{1, 1000, 2000}, 281u}};
    for (const auto& [size, expected] : cases) {
        EXPECT_EQ(CSizeClassifier::Score(size, 3370, 2125), expected) << size.nWidth << "x" << size.nHeight;
    }
    // Without a height (a resolution of 0) the size scores at most 300; without any size, 0.
    EXPECT_LE(CSizeClassifier::Score({1, 3370, 2125}, 3370, 0), 300u);
    EXPECT_EQ(CSizeClassifier::Score({1, 3370, 2125}, 0, 0), 0u);
    EXPECT_EQ(CSizeClassifier::Score({1, 0, 0}, 3370, 2125), 0u);
}

TEST_F(SizeFilterTest, KeepsTheCandidatesOfTheBestSize) {
    Make(0, {{1, 3370, 2125}, {3, 4921, 3465}, {9, 100, 100}}, {3, 1, 3, 1});
    ImageSet card(674, 425, 200);  // 3370 x 2125 thousandths of an inch
    EXPECT_EQ(Run(card), 0);
    EXPECT_EQ(MainIDs(candidates), (std::vector<int>{2, 4}));

    // The resolution comes from the colour image, the size from the work image.
    Make(0, {{1, 3370, 2125}, {3, 4921, 3465}}, {3, 1});
    ImageSet passport(100, 100, 100);
    passport.work = testsupport::MakeImage(493, 347, 8, [](int, int, int) { return 0; });
    passport.color.m_nXDpi = passport.color.m_nYDpi = 100;
    EXPECT_EQ(Run(passport), 0);
    EXPECT_EQ(MainIDs(candidates), std::vector<int>{1});
}

TEST_F(SizeFilterTest, OneSizeClassPassesWithoutLookingAtTheImage) {
    Make(1001, {{1, 3370, 2125}, {3, 4921, 3465}}, {1, 1});
    ImageSet none(10, 10, 0);
    EXPECT_EQ(Run(none), 0);
    EXPECT_EQ(candidates.size(), 2u);
    // No candidates: nothing to do.
    candidates.clear();
    EXPECT_EQ(Run(none), 0);
}

TEST_F(SizeFilterTest, ThresholdRejectsTheImage) {
    ImageSet card(674, 425, 200);
    const std::pair<int, int> cases[] = {{0, 0}, {999, 0}, {1000, -6}, {1001, -6}};  // best score 999
    for (const auto& [thresh, expected] : cases) {
        SCOPED_TRACE(thresh);
        Make(thresh, {{1, 3370, 2126}, {3, 4921, 3465}}, {1, 3});
        EXPECT_EQ(Run(card), expected);
        EXPECT_EQ(candidates.empty(), expected != 0);
    }
    // A zero resolution in one direction: every size scores at most 300.
    Make(301, {{1, 3370, 2125}, {3, 4921, 3465}}, {1, 3});
    ImageSet flat(674, 425, 200);
    flat.color.m_nYDpi = 0;
    EXPECT_EQ(Run(flat), -6);
    // No image at all: no size can be chosen.
    Make(0, {{1, 3370, 2125}, {3, 4921, 3465}}, {1, 3});
    std::vector<CID> cids;
    CardID answer;
    EXPECT_EQ(filter.Process(candidates, {}, nullptr, cids, answer), -6);
}

TEST_F(SizeFilterTest, EqualScoresGoToTheEarlierSize) {
    Make(0, {{3, 3370, 2125}, {1, 3370, 2125}}, {1, 3, 1});
    ImageSet card(674, 425, 200);
    EXPECT_EQ(Run(card), 0);
    EXPECT_EQ(MainIDs(candidates), std::vector<int>{2});
}

TEST_F(SizeFilterTest, DescriptionWithoutSizeList) {
    CMarkup xml;
    Inside(xml, XmlNode("Filter", {}, {XmlNode("SizeInfo", {{"Type", "1"}})}));
    EXPECT_EQ(filter.Init(L"", xml, 1), -2);
    Make(0, {{1, 3370, 2125}, {2, 1, 2}}, {});
    EXPECT_EQ(filter.m_vecSizeInfo.size(), 2u);
    filter.Free();
    EXPECT_TRUE(filter.m_vecSizeInfo.empty());
}

}  // namespace
