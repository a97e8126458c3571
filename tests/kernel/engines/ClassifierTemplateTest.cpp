// Card identifiers and classification templates as read from a "TemplateList".
#include "ClassifierFixture.h"
#include "kernel/engines/ClassifierText.h"

namespace {

using namespace cltest;
using testsupport::ClassTemplate;
using testsupport::SvmFeature;
using testsupport::TextFeature;

using ClassTemplateTest = ClassifierTest;

// Reads every template of the list, as the card classifier does; the last code ends the loop.
std::vector<std::unique_ptr<CIDClassTemplate>> ReadAll(const std::vector<XmlNode>& templates, int& last) {
    CMarkup xml;
    std::vector<std::unique_ptr<CIDClassTemplate>> read;
    EXPECT_TRUE(testsupport::SetMarkup(xml, XmlNode("TemplateList", {}, templates)));
    EXPECT_TRUE(xml.FindElem(L"TemplateList") && xml.IntoElem());
    // ReadXml moves to the next template by itself and returns 0 for a good one, -1 at the end of
    // the list, and -2 or -3 for a bad feature. The loop therefore ends at the first bad template,
    // and the ones after it are not read.
    for (;;) {
        auto t = std::make_unique<CIDClassTemplate>();
        last = t->ReadXml(xml);
        if (last != 0) {
            EXPECT_TRUE(t->m_vecFeature.empty()) << "a failed template keeps no features";
            break;
        }
        read.push_back(std::move(t));
    }
    return read;
}

TEST(CardIdentifier, CopiesAreDeep) {
    const int subs[] = {3, 5, 7};
    CID original(13, subs, 3);
    CID copy = original;
    // Writing through the copy would also change the original if both shared one array.
    copy.m_pSubID[0] = 99;
    EXPECT_EQ(original.m_pSubID[0], 3);
    EXPECT_EQ(copy.m_nSubIDCount, 3);
    CID assigned(2, subs, 1);
    assigned = original;
    EXPECT_EQ(assigned.m_nMainID, 13);
    EXPECT_EQ(std::vector<int>(assigned.m_pSubID.get(), assigned.m_pSubID.get() + 3), (std::vector<int>{3, 5, 7}));
    EXPECT_NE(assigned.m_pSubID.get(), original.m_pSubID.get());
    assigned = CID(4, subs, 0);
    EXPECT_EQ(assigned.m_pSubID, nullptr);
    EXPECT_EQ(assigned.m_nSubIDCount, 0);
    // Count and array have to agree: count 0 leaves a null pointer, and a null array forces the
    // count to 0 whatever was passed, so a loop up to m_nSubIDCount does not read through null.
    EXPECT_EQ(CID(4, nullptr, 2).m_nSubIDCount, 0);
    const CardID none;
    EXPECT_EQ(none.nMainID, -1);
    EXPECT_EQ(none.nSubID, -1);
}

// The attribute is compared as text, not as a number: "01" and " 1" would both give 1 when parsed,
// yet count as off. ReadXml still returns 0 for a disabled template, so its caller must sort it
// out.
TEST_F(ClassTemplateTest, OnlyExactlyOneEnablesOrMarksABase) {
    const std::vector<std::pair<const char*, bool>> values = {{"1", true}, {"true", false}, {"01", false},
                                                              {"", false},  {" 1", false},  {"2", false}};
    for (const auto& [value, expected] : values) {
        SCOPED_TRACE(value);
        int last = 0;
        auto read = ReadAll({ClassTemplate(2, 1, {{"Enable", value}, {"IsBase", value}}, {})}, last);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0]->m_bEnable, expected);
        EXPECT_EQ(read[0]->m_bIsBase, expected);
    }
    // A template without Enable is disabled.
    int last = 0;
    // This is a plain node because ClassTemplate supplies Enable by itself; with that helper the
    // attribute would not be missing.
    auto read = ReadAll({XmlNode("Template", {{"MainID", "2"}})}, last);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_FALSE(read[0]->m_bEnable);
    EXPECT_EQ(last, -1);
}

TEST_F(ClassTemplateTest, AttributesAndFeaturesInDocumentOrder) {
    int last = 0;
    auto read = ReadAll({ClassTemplate(2, 7, {{"Name", "身份证"}, {"SizeType", "3"}},
                                       {TextFeature(2, 5, {{"[0123]\\D", "X"}, {}}), SvmFeature(3, 42), SvmFeature(4, -1)}),
                         ClassTemplate(13, 0, {}, {})},
                        last);
    EXPECT_EQ(last, -1);
    ASSERT_EQ(read.size(), 2u);
    const CIDClassTemplate& t = *read[0];
    EXPECT_EQ(t.m_nMainID, 2);
    EXPECT_EQ(t.m_nSubID, 7);
    EXPECT_EQ(t.m_strName, L"身份证");
    EXPECT_EQ(t.m_nSizeType, 3);
    ASSERT_EQ(t.m_vecFeature.size(), 3u);
    const auto* text = dynamic_cast<const CTextInfoFeature*>(t.GetClassFeature(2));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_nType, 2);
    EXPECT_EQ(text->m_nClassType, 5);
    EXPECT_EQ(text->m_vecTextInfo, (std::vector<std::vector<std::wstring>>{{L"[0123]\\D", L"X"}, {}}));
    const auto* svm = dynamic_cast<const CMLInfoFeature*>(t.GetClassFeature(3));
    ASSERT_NE(svm, nullptr);
    EXPECT_EQ(svm->m_nClassfierID, 42);
    EXPECT_EQ(dynamic_cast<const CMLInfoFeature*>(t.GetClassFeature(4))->m_nClassfierID, -1)
        << "without SVMFilter the filter asks nothing";
    // Without an index the first feature in document order comes back. With one, features are
    // matched by their index, and an index that no feature has gives null, so callers must check
    // before using the result.
    EXPECT_EQ(t.GetClassFeature(), text);
    EXPECT_TRUE(t.IsHit(3));
    EXPECT_FALSE(t.IsHit(1));
    EXPECT_EQ(t.GetClassFeature(1), nullptr);
    // The second template has no FilterInfoList and no features.
    EXPECT_TRUE(read[1]->m_vecFeature.empty());
    EXPECT_EQ(read[1]->GetClassFeature(), nullptr);
}

TEST_F(ClassTemplateTest, BadFeaturesEndTheList) {
    struct Case {
        XmlNode feature;
        int code;
    };
    const Case cases[] = {
        {XmlNode("FilterInfo", {{"Index", "1"}, {"Type", "1"}}), -2},
        {XmlNode("FilterInfo", {{"Index", "1"}}), -2},
        {XmlNode("FilterInfo", {{"Index", "1"}, {"Type", "2"}}), -3},  // a text feature needs its ClassInfo
    };
    for (const Case& c : cases) {
        int last = 0;
        // The bad feature follows a good one in template 2. ReadAll checks that the good one is
        // dropped as well, and only template 1 is kept, since reading ends before template 3.
        auto read = ReadAll({ClassTemplate(1, 0, {}, {}), ClassTemplate(2, 0, {}, {SvmFeature(1, 5), c.feature}),
                             ClassTemplate(3, 0, {}, {})},
                            last);
        EXPECT_EQ(last, c.code);
        EXPECT_EQ(read.size(), 1u);
    }
}

TEST_F(ClassTemplateTest, FirstFeatureOfAnIndexCounts) {
    CIDClassTemplate t;
    auto first = std::make_unique<CMLInfoFeature>();
    first->m_nIndex = 2;
    first->m_nClassfierID = 1;
    auto second = std::make_unique<CMLInfoFeature>();
    second->m_nIndex = 2;
    second->m_nClassfierID = 2;
    // The address is taken before the move, since first is null afterwards.
    const CClassFeatureBase* expected = first.get();
    t.AddClassFeature(std::move(first));
    t.AddClassFeature(std::move(second));
    t.AddClassFeature(nullptr);
    // Duplicates are stored, and only the lookup prefers the first, while the null pointer is
    // ignored: three calls give two entries.
    EXPECT_EQ(t.m_vecFeature.size(), 2u);
    EXPECT_EQ(t.GetClassFeature(2), expected);
    t.FreeFeatures();
    EXPECT_FALSE(t.IsHit(2));
}

}  // namespace

namespace {

// An image-set record with the fields the classifiers read.
struct Entry {
    int m_nLightType = 0;
    CRawImage m_ColorImage;
    CRawImage m_WorkImage;
};

TEST(ClassifierImageSet, ViewsBorrowTheRecords) {
    // The views hold pointers into the vector's elements, so the vector must outlive them and must
    // not grow while they are used; a reallocation would leave the pointers dangling.
    std::vector<Entry> set(2);
    set[1].m_nLightType = 4;
    const ClassifierImageSet views = ViewImageSet(set);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[1].m_nLightType, 4);
    EXPECT_EQ(views[1].m_pColorImage, &set[1].m_ColorImage);
    EXPECT_EQ(views[1].m_pWorkImage, &set[1].m_WorkImage);
}

}  // namespace
