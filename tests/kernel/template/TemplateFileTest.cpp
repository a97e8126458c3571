// Template files: the template element, sub-template expansion, the file and list readers with
// their status codes, and the look-ups on a loaded template.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TemplateXml.h"
#include "TestSupport.h"
#include "kernel/template/RURuzuTemplate.h"

using libRURuzuKernal::CProcessImage;
using libRURuzuKernal::CRegion;
using libRURuzuKernal::CRURuzuTemplate;
using testsupport::Root;
using testsupport::Vec;
using testsupport::XmlAttrs;
using testsupport::XmlNode;

namespace {

using Groups = std::vector<CRURuzuTemplate::Group>;

// Empty lists produce no element at all, which the reader treats differently from an empty
// element. The light types go in before the lines because the reader searches forward and would
// miss them in the wrong place.
XmlNode Region(const std::string& index, const std::string& order, std::vector<int> lightTypes = {},
               std::vector<XmlNode> lines = {}) {
    std::vector<XmlNode> children;
    if (!lightTypes.empty()) children.push_back(testsupport::LightTypes(lightTypes));
    if (!lines.empty()) children.push_back(Vec("vecLine", std::move(lines)));
    return XmlNode("CRegion", {{"nIndex", index}, {"nRegionType", "1"}, {"nProcessOrder", order}},
                   std::move(children));
}
// Each entry of units becomes the nIndex of one recognition unit, the number that GetLayerIndex
// searches for. Repeated values are allowed and are used to test which match wins.
XmlNode Line(const std::string& index, const std::vector<std::string>& units) {
    std::vector<XmlNode> records;
    for (const std::string& unit : units) records.push_back(XmlNode("CRecogUnit", {{"nIndex", unit}}));
    return XmlNode("CLine", {{"nIndex", index}}, {Vec("vecRecogUnit", std::move(records))});
}
XmlNode Anchor(const std::string& index) { return XmlNode("CAnchor", {{"nIndex", index}, {"anchorType", "1"}}); }
XmlNode Field(const std::string& index, const std::string& name) {
    return XmlNode("COutPutResult", {{"nIndex", index}, {"cellName", name}});
}
XmlNode Derive(const std::string& index) { return XmlNode("CDeriveUnit", {{"nIndex", index}}); }
XmlNode Merge(const std::string& dest) { return XmlNode("CMergeUnit", {{"nDestUnitIndex", dest}}); }
XmlNode Template(XmlAttrs attrs, std::vector<XmlNode> children) {
    return XmlNode("CRURuzuTemplate", std::move(attrs), std::move(children));
}

std::vector<int> RegionIndexes(const CRURuzuTemplate& t) {
    std::vector<int> out;
    for (const CRegion& r : t.vecRegion) out.push_back(r.nIndex);
    return out;
}
// Lists nProcessOrder in stored order. Together with RegionIndexes it shows both which regions
// survived an expansion and how they were sorted, since several regions may share one nIndex.
std::vector<int> RegionOrders(const CRURuzuTemplate& t) {
    std::vector<int> out;
    for (const CRegion& r : t.vecRegion) out.push_back(r.nProcessOrder);
    return out;
}
// Collects one value per element through the given callable, so a whole list can be compared in a
// single check, including its order and duplicates.
template <class List, class Key>
std::vector<int> Keys(const List& list, Key key) {
    std::vector<int> out;
    for (const auto& item : list) out.push_back(key(item));
    return out;
}

// SetUp fetches the directory before each test, and Write and Reader both work in it, so a list
// file can name templates that the same test has just written.
class TemplateFile : public ::testing::Test {
protected:
    void SetUp() override { dir = testsupport::TempDir(); }

    std::wstring Write(const std::string& name, const XmlNode& root) {
        return testsupport::WriteXmlFile(dir, name, root);
    }
    // Reads one template file with the front end's reader.
    Groups ReadFile(const XmlNode& root, int expectStatus = 0) {
        // The file name is fixed, so this helper suits tests with one template file; tests that
        // need several call Write with names of their own.
        const std::wstring path = Write("card.xml", root);
        Groups groups;
        std::vector<CProcessImage> steps;
        // A status mismatch is recorded but does not end the test, so callers still assert the
        // group count before they index.
        EXPECT_EQ(CRURuzuTemplate().ReadRURuzuTemplate(path.c_str(), groups, steps), expectStatus);
        return groups;
    }
    // A reader whose data directory is the test folder.
    CRURuzuTemplate Reader() {
        CRURuzuTemplate reader;
        // The slash at the end is needed because a listed name is joined directly to this path:
        // "a.xml" becomes dir + "/a.xml".
        reader.SetCurrentPath(testsupport::Wide(dir + "/"));
        return reader;
    }

    std::string dir;
};

// A base template with three regions, two anchors, three fields, one derive and one merge rule.
XmlNode BaseTemplate(std::vector<XmlNode> subTemplates) {
    // The lists stand in an order the forward-searching reader accepts, so moving one can make it
    // vanish from the result. The regions are deliberately unsorted (30, 10, 20), and region 2 and
    // field 1 occur twice to exercise the matching by index.
    std::vector<XmlNode> children = {
        Vec("vecAutoProcess", {}),
        Vec("vecProcessImage", {}),
        Vec("vecDetectTextLine", {XmlNode("CDetectTextLine", {{"nDetectType", "1"}})}),
        Vec("vecRegion", {Region("1", "30"), Region("2", "10"), Region("2", "20")}),
        Vec("vecDeriveUnit", {Derive("8")}),
        Vec("vecAnchor", {Anchor("0"), Anchor("1")}),
        Vec("vecOutPutResult", {Field("1", "name"), Field("2", "number"), Field("1", "name again")}),
        Vec("vecMergeUnit", {Merge("1")}),
    };
    // Without variants the element is left out entirely, which gives the plain case of a group
    // with one template.
    if (!subTemplates.empty()) children.push_back(Vec("vecSubTemplate", std::move(subTemplates)));
    return Template({{"nMainDocumentID", "7"}, {"chDocumentName", "Base"}, {"engDocumentName", "Base card"},
                     {"bVariableName", "1"}, {"imageSizeType", "2"}},
                    std::move(children));
}

}  // namespace

TEST_F(TemplateFile, ATemplateWithoutSubTemplatesIsAGroupOfOne) {
    const Groups groups = ReadFile(Root({BaseTemplate({})}));
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].size(), 1u);
    const CRURuzuTemplate& t = groups[0][0];
    EXPECT_EQ(t.nMainDocumentID, 7);
    // The file gives no nSubID. Expansion assigns 1 to a template without variants, while
    // LoadSingleTemplate, which does not expand, leaves 0.
    EXPECT_EQ(t.nSubID, 1);
    EXPECT_EQ(std::wstring(t.chDocumentName), L"Base");
    EXPECT_EQ(std::wstring(t.engDocumentName), L"Base card");
    EXPECT_TRUE(t.bVariableName);
    EXPECT_EQ(t.imageSizeType, 2);
    EXPECT_FALSE(t.m_bReconverted);
    EXPECT_TRUE(t.vecSubTemplate.empty());
    EXPECT_TRUE(t.vecAutoProcess.empty());  // both step lists of the file are empty
    EXPECT_TRUE(t.vecProcessImage.empty());
    // Expansion sorts the regions by nProcessOrder, so the file order 30, 10, 20 comes out as 10,
    // 20, 30.
    EXPECT_EQ(RegionOrders(t), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(t.vecDetectTextLine.size(), 1u);
    EXPECT_EQ(t.vecDeriveUnit.size(), 1u);
    EXPECT_EQ(t.vecAnchor.size(), 2u);
    // Both fields with index 1 are kept; reading does not remove duplicates.
    EXPECT_EQ(t.vecOutPutResult.size(), 3u);
    EXPECT_EQ(t.vecMergeUnit.size(), 1u);
}

// Each variant is built from a fresh copy of the base, and the lists follow different rules.
// Regions are replaced by nIndex or added, anchors, derive rules and merge rules are appended, and
// output fields are only renamed. The group holds the two variants and no separate entry for the
// base.
TEST_F(TemplateFile, SubTemplatesReplaceAndAddToTheBase) {
    const Groups groups = ReadFile(Root({BaseTemplate({
        XmlNode("CSubTemplate", {{"nSubID", "2"}, {"chDocumentName", "Variant"}, {"bVariableName", "0"}}, {
            // Two regions 2 replace both base regions 2 in turn; region 9 is added.
            Vec("vecRegion", {Region("2", "5", {4}), Region("9", "25"), Region("2", "40", {2})}),
            Vec("vecDeriveUnit", {Derive("8")}),
            Vec("vecAnchor", {Anchor("1"), Anchor("5")}),
            Vec("vecMergeUnit", {Merge("3")}),
            Vec("vecOutPutResult", {Field("1", "Name"), Field("6", "never added")}),
        }),
        XmlNode("CSubTemplate", {{"nSubID", "5"}, {"engDocumentName", "ignored"}}, {
            // Three regions 1: the first replaces the only base region 1, the others are added.
            Vec("vecRegion", {Region("1", "1"), Region("1", "2"), Region("1", "3")}),
        }),
    })}));
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].size(), 2u);

    const CRURuzuTemplate& a = groups[0][0];
    EXPECT_EQ(a.nSubID, 2);
    EXPECT_EQ(a.nMainDocumentID, 7);
    EXPECT_EQ(std::wstring(a.chDocumentName), L"Variant");
    EXPECT_EQ(std::wstring(a.engDocumentName), L"");  // taken with the local name, even empty
    EXPECT_FALSE(a.bVariableName);
    EXPECT_TRUE(a.vecSubTemplate.empty());
    // The base has 1(30), 2(10) and 2(20), written as index(order). The variant's first region 2
    // takes the place of one base region 2 and its second takes the other, while 9 is new. Sorting
    // 1(30), 2(5), 2(40), 9(25) by order gives 2, 9, 1, 2.
    EXPECT_EQ(RegionIndexes(a), (std::vector<int>{2, 9, 1, 2}));
    EXPECT_EQ(RegionOrders(a), (std::vector<int>{5, 25, 30, 40}));
    // The light types show that whole regions were exchanged and not just their order: 4 belongs
    // to the variant's first region 2 and 2 to its second.
    EXPECT_EQ(a.vecRegion[0].vecImageLightType, (std::vector<int>{4}));
    EXPECT_EQ(a.vecRegion[3].vecImageLightType, (std::vector<int>{2}));
    // Anchors are appended without comparing indexes, so anchor 1 appears twice: 0 and 1 from the
    // base, then 1 and 5 from the variant.
    EXPECT_EQ(Keys(a.vecAnchor, [](auto& x) { return x.nIndex; }), (std::vector<int>{0, 1, 1, 5}));
    // Derive rules are appended the same way, which keeps both rules with index 8.
    EXPECT_EQ(Keys(a.vecDeriveUnit, [](auto& x) { return x.nIndex; }), (std::vector<int>{8, 8}));
    EXPECT_EQ(Keys(a.vecMergeUnit, [](auto& x) { return x.nDestUnitIndex; }), (std::vector<int>{1, 3}));
    // Fields are matched by nIndex and the list does not grow. The variant's field 1 renames both
    // base fields with that index, field 2 keeps its name, and field 6 finds no partner and is
    // dropped.
    ASSERT_EQ(a.vecOutPutResult.size(), 3u);
    EXPECT_EQ(a.vecOutPutResult[0].cellName, L"Name");
    EXPECT_EQ(a.vecOutPutResult[1].cellName, L"number");
    EXPECT_EQ(a.vecOutPutResult[2].cellName, L"Name");

    const CRURuzuTemplate& b = groups[0][1];
    EXPECT_EQ(b.nSubID, 5);
    EXPECT_EQ(std::wstring(b.chDocumentName), L"Base");  // empty local name: both base names stay
    // The local name decides for both names. This variant has no chDocumentName, so its
    // engDocumentName "ignored" is not taken over.
    EXPECT_EQ(std::wstring(b.engDocumentName), L"Base card");
    EXPECT_FALSE(b.bVariableName);  // missing in the sub-template: false
    EXPECT_EQ(RegionIndexes(b), (std::vector<int>{1, 1, 1, 2, 2}));
    // One variant region 1 replaces the base region with order 30 and the other two are added,
    // giving orders 1, 2 and 3 ahead of the untouched base regions 10 and 20.
    EXPECT_EQ(RegionOrders(b), (std::vector<int>{1, 2, 3, 10, 20}));
    EXPECT_EQ(b.vecAnchor.size(), 2u);  // nothing of the first variant leaks into the second
    EXPECT_EQ(b.vecOutPutResult[0].cellName, L"name");
}

TEST_F(TemplateFile, ListsBeforeTheirPlaceAreNotRead) {
    const Groups groups = ReadFile(Root({Template({}, {
        Vec("vecAnchor", {Anchor("1")}),
        Vec("vecRegion", {Region("1", "1")}),
        // In a template the output fields come before the merge rules (in a sub-template after).
        Vec("vecMergeUnit", {Merge("1")}),
        Vec("vecOutPutResult", {Field("1", "after merge rules")}),
    })}));
    ASSERT_EQ(groups.size(), 1u);
    const CRURuzuTemplate& t = groups[0][0];
    // Anchors are looked for after the regions, and finding vecRegion has already carried the
    // search past this list.
    EXPECT_TRUE(t.vecAnchor.empty());
    EXPECT_EQ(t.vecRegion.size(), 1u);
    // The output fields are found beyond the merge rules, so the later search for vecMergeUnit
    // starts behind its element and finds nothing.
    EXPECT_EQ(t.vecOutPutResult.size(), 1u);
    EXPECT_TRUE(t.vecMergeUnit.empty());
    // Missing attributes read 0.
    EXPECT_EQ(t.nMainDocumentID, 0);
    EXPECT_EQ(t.imageSizeType, 0);
}

TEST_F(TemplateFile, TheWorkingTemplateCarriesVariableNameToTheNextTemplate) {
    // bVariableName is "leading 1": "1x" and "10" set it, "01" clears it, and an empty or missing
    // attribute keeps what the template before it in the same file had.
    const struct {
        const char* value;  // null: attribute missing
        // Includes the carried value: "" keeps the true set by "1x", the first null keeps the
        // false set by "01", and the last null keeps the true set by "10".
        bool expected;
    } sequence[] = {{"1x", true}, {"", true}, {"01", false}, {nullptr, false}, {"10", true}, {nullptr, true}};
    std::vector<XmlNode> templates;
    for (const auto& s : sequence) {
        XmlAttrs attrs;
        // A null pointer leaves the attribute out, while "" writes it with no content. They are
        // separate inputs that must both keep the previous value.
        if (s.value) attrs.push_back({"bVariableName", s.value});
        templates.push_back(Template(attrs, {}));
    }
    // A template with a sub-template hands its last variant's value on.
    templates.push_back(Template({}, {Vec("vecSubTemplate", {XmlNode("CSubTemplate", {{"bVariableName", "0"}})})}));
    // Has no attribute of its own, so it shows what the template before it handed on. The flag was
    // true after the sequence, and the variant's "0" turned it false.
    templates.push_back(Template({}, {}));

    const Groups groups = ReadFile(Root(templates));
    // One group for each entry of the sequence, plus the template with a variant and the plain one
    // after it. This makes groups[i] line up with sequence[i] below.
    ASSERT_EQ(groups.size(), std::size(sequence) + 2);
    for (size_t i = 0; i < std::size(sequence); ++i) EXPECT_EQ(groups[i][0].bVariableName, sequence[i].expected) << i;
    EXPECT_FALSE(groups.back()[0].bVariableName);
}

// Covers both sides of the limit: 300 characters are cut to the first 254, while a name of exactly
// 254 is kept whole.
TEST_F(TemplateFile, DocumentNamesAreCutTo254Characters) {
    const Groups groups =
        ReadFile(Root({Template({{"chDocumentName", std::string(300, 'c')}, {"engDocumentName", std::string(254, 'e')}}, {})}));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(std::wstring(groups[0][0].chDocumentName), std::wstring(254, L'c'));
    EXPECT_EQ(std::wstring(groups[0][0].engDocumentName), std::wstring(254, L'e'));
}

TEST_F(TemplateFile, LookUpsFindTheFirstMatch) {
    const Groups groups = ReadFile(Root({Template({}, {
        Vec("vecRegion", {
            Region("1", "2", {}, {Line("0", {"5", "6"}), Line("1", {"7", "5"})}),
            Region("2", "1", {}, {Line("0", {"6"})}),
            Region("3", "3"),
        }),
        Vec("vecOutPutResult", {Field("1", "Name"), Field("2", ""), Field("3", "Name"), Field("4", "Nam")}),
    })}));
    ASSERT_EQ(groups.size(), 1u);
    const CRURuzuTemplate& t = groups[0][0];

    // Fields 0 and 2 are both called "Name" and the lower position wins. The result is a position
    // in the list, not the field's nIndex.
    EXPECT_EQ(t.GetOutputResultIndex(L"Name"), 0);
    // An empty name is an ordinary search value and matches the field whose cellName is empty. The
    // template without fields below has nothing to match and gives -1.
    EXPECT_EQ(t.GetOutputResultIndex(L""), 1);
    EXPECT_EQ(t.GetOutputResultIndex(L"Nam"), 3);
    // The comparison is case-sensitive and covers the whole name, so neither "name" nor the longer
    // "Names" matches.
    EXPECT_EQ(t.GetOutputResultIndex(L"name"), -1);
    EXPECT_EQ(t.GetOutputResultIndex(L"Names"), -1);
    EXPECT_EQ(CRURuzuTemplate().GetOutputResultIndex(L""), -1);

    // Regions are in process order: region 2 (order 1) comes first.
    int region = -9, line = -9, unit = -9;
    // Unit 6 is in both regions 1 and 2. The search follows the stored order, so region 2 at
    // position 0 wins, and the outputs are positions and not nIndex values.
    ASSERT_TRUE(t.GetLayerIndex(6, region, line, unit));
    EXPECT_EQ(region, 0);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(unit, 0);
    ASSERT_TRUE(t.GetLayerIndex(5, region, line, unit));
    EXPECT_EQ(region, 1);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(unit, 0);
    ASSERT_TRUE(t.GetLayerIndex(7, region, line, unit));
    EXPECT_EQ(line, 1);
    EXPECT_EQ(unit, 0);
    // Reset because the calls above wrote valid positions. A failed search returns false and must
    // leave all three outputs alone.
    region = line = unit = -9;
    EXPECT_FALSE(t.GetLayerIndex(8, region, line, unit));
    EXPECT_FALSE(CRURuzuTemplate().GetLayerIndex(5, region, line, unit));
    EXPECT_EQ(region, -9);
    EXPECT_EQ(line, -9);
    EXPECT_EQ(unit, -9);
}

TEST_F(TemplateFile, EveryTemplateOfAFileBecomesAGroup) {
    Groups groups(1);  // appended to, never emptied
    std::vector<CProcessImage> steps(2);
    const std::wstring path = Write("two.xml", Root({
        Vec("vecProcessImage", {}),
        Template({{"nMainDocumentID", "11"}}, {}),
        XmlNode("Other"),
        Template({{"nMainDocumentID", "12"}}, {Vec("vecSubTemplate", {
            XmlNode("CSubTemplate", {{"nSubID", "3"}}), XmlNode("CSubTemplate", {{"nSubID", "4"}})})}),
    }));
    EXPECT_EQ(CRURuzuTemplate().ReadRURuzuTemplate(path.c_str(), groups, steps), 0);
    // The placeholder group plus one for each of the two templates; the element "Other" between
    // them is skipped and does not end the search.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[1][0].nMainDocumentID, 11);
    // Two variants make two members, each with the base's document ID 12 and its own nSubID.
    ASSERT_EQ(groups[2].size(), 2u);
    EXPECT_EQ(groups[2][0].nMainDocumentID, 12);
    EXPECT_EQ(groups[2][0].nSubID, 3);
    EXPECT_EQ(groups[2][1].nSubID, 4);
    EXPECT_TRUE(steps.empty());  // the file's own step list replaced the old one
}

TEST_F(TemplateFile, UnreadableOrDamagedFilesAddNothing) {
    const std::wstring missing = testsupport::Wide(dir + "/missing.xml");
    // The open elements are never closed, so the document is cut off after a complete region.
    // Nothing of that readable part may reach the caller.
    const std::wstring truncated = testsupport::WriteRawFile(
        dir, "truncated.xml", "<RURUZU><CRURuzuTemplate nMainDocumentID=\"3\"><vecRegion><CRegion nIndex=\"1\"/>");
    // XML allows a single root element, so the second RURUZU makes the whole file count as damaged
    // although the first is complete.
    const std::wstring twoRoots = testsupport::WriteRawFile(
        dir, "two-roots.xml", "<RURUZU><CRURuzuTemplate nMainDocumentID=\"3\"/></RURUZU><RURUZU/>");
    const std::wstring noRoot = Write("no-root.xml", XmlNode("OTHER", {}, {Template({}, {})}));
    const std::wstring noTemplate = Write("no-template.xml", Root({Vec("vecProcessImage", {})}));

    for (const std::wstring& path : {missing, truncated, twoRoots}) {
        // Both outputs start with one element, so the checks below would notice a reader that
        // cleared or extended them before failing.
        Groups groups(1);
        std::vector<CProcessImage> steps(1);
        EXPECT_EQ(CRURuzuTemplate().ReadRURuzuTemplate(path.c_str(), groups, steps), -1);
        EXPECT_EQ(groups.size(), 1u);
        EXPECT_EQ(steps.size(), 1u);

        CRURuzuTemplate t;
        t.nMainDocumentID = 99;
        // The same load failure is 1 here but -1 from ReadRURuzuTemplate, so the two status codes
        // must not be handled alike. The marker 99 shows that the object keeps its previous
        // content.
        EXPECT_EQ(t.LoadSingleTemplate(path.c_str()), 1);
        EXPECT_EQ(t.nMainDocumentID, 99);
        EXPECT_TRUE(t.vecRegion.empty());
    }

    Groups groups;
    std::vector<CProcessImage> steps(1);
    // The file itself is well formed, so a foreign root gives status 0 with no groups and the old
    // steps kept. A caller has to look at the groups and not just at the status.
    EXPECT_EQ(CRURuzuTemplate().ReadRURuzuTemplate(noRoot.c_str(), groups, steps), 0);
    EXPECT_TRUE(groups.empty());
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_EQ(CRURuzuTemplate().ReadRURuzuTemplate(nullptr, groups, steps), 0);
    // This reader does need a template: a foreign root and a root without one both give 1. A null
    // path, however, returns 0 without anything having been loaded.
    EXPECT_EQ(CRURuzuTemplate().LoadSingleTemplate(noRoot.c_str()), 1);
    EXPECT_EQ(CRURuzuTemplate().LoadSingleTemplate(noTemplate.c_str()), 1);
    EXPECT_EQ(CRURuzuTemplate().LoadSingleTemplate(nullptr), 0);
}

TEST_F(TemplateFile, LoadSingleTemplateReadsTheFirstTemplate) {
    const std::wstring path = Write("single.xml", Root({
        Template({{"nMainDocumentID", "21"}}, {Vec("vecRegion", {Region("1", "9"), Region("2", "3")})}),
        Template({{"nMainDocumentID", "22"}}, {}),
    }));
    CRURuzuTemplate t;
    ASSERT_EQ(t.LoadSingleTemplate(path.c_str()), 0);
    // Reading stops at the first template, so the ID is 21 and the second template's 22 does not
    // overwrite it.
    EXPECT_EQ(t.nMainDocumentID, 21);
    EXPECT_EQ(t.nSubID, 0);                        // set only by the expansion
    EXPECT_EQ(RegionOrders(t), (std::vector<int>{9, 3}));  // sorted only by the expansion
}

TEST_F(TemplateFile, ATemplateListNamesTheFilesToRead) {
    Write("a.xml", Root({Template({{"nMainDocumentID", "1"}}, {})}));
    Write("b.xml", Root({Template({{"nMainDocumentID", "2"}}, {Vec("vecSubTemplate", {
        XmlNode("CSubTemplate", {{"nSubID", "1"}}), XmlNode("CSubTemplate", {{"nSubID", "2"}})})})}));
    // The list names its files relative to the data directory, so it can only be used through a
    // reader whose current path is set.
    const std::wstring list = Write("list.xml", Root({
        Vec("vecProcessImage", {}), testsupport::TemplatePath("a.xml"), testsupport::TemplatePath("b.xml")}));

    CRURuzuTemplate reader = Reader();
    Groups groups;
    std::vector<CProcessImage> steps(3);
    // With 0 as the last argument the path is taken as a list. Each named file adds its groups in
    // list order, so b.xml's two variants form the second group.
    ASSERT_EQ(reader.ReadRURuzuTemplates(list.c_str(), groups, steps, 0), 0);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0][0].nMainDocumentID, 1);
    EXPECT_EQ(groups[1].size(), 2u);
    EXPECT_TRUE(steps.empty());
    // The reader remembers the files it was led to, with the data directory already put in front.
    ASSERT_EQ(reader.m_vecTemplateFile.size(), 2u);
    EXPECT_EQ(reader.m_vecTemplateFile[1], testsupport::Wide(dir + "/b.xml"));

    std::vector<CStdStr<wchar_t>> paths;
    // Returns the names just as they are written in the list, whereas ReadTemplateList below
    // returns them with the data directory in front.
    ASSERT_EQ(reader.StoreMinorTemplatePath(list.c_str(), paths), 0);
    EXPECT_EQ(paths, (std::vector<CStdStr<wchar_t>>{L"a.xml", L"b.xml"}));
    // ReadTemplateList keeps paths that are already there, so the list is emptied first to make
    // paths[0] the first listed file.
    paths.clear();
    steps.resize(2);
    ASSERT_EQ(reader.ReadTemplateList(list.c_str(), steps, paths), 0);
    EXPECT_EQ(paths[0], testsupport::Wide(dir + "/a.xml"));
    EXPECT_TRUE(steps.empty());
}

TEST_F(TemplateFile, TemplateListStatusCodes) {
    const std::wstring list = Write("list.xml", Root({testsupport::TemplatePath("gone.xml")}));
    const std::wstring empty = Write("empty.xml", Root({Vec("vecProcessImage", {})}));
    const std::wstring noRoot = Write("no-root.xml", XmlNode("OTHER", {}, {testsupport::TemplatePath("x.xml")}));
    const std::wstring missing = testsupport::Wide(dir + "/missing.xml");
    std::vector<CProcessImage> steps;
    std::vector<CStdStr<wchar_t>> paths;
    Groups groups;

    CRURuzuTemplate noDirectory;
    // The list file exists, so -2 comes from the missing data directory alone. The null path
    // further down returns 0 even without a directory.
    EXPECT_EQ(noDirectory.ReadRURuzuTemplates(list.c_str(), groups, steps, 0), -2);
    EXPECT_EQ(noDirectory.StoreMinorTemplatePath(list.c_str(), paths), -2);
    EXPECT_EQ(noDirectory.ReadTemplateList(list.c_str(), steps, paths), -2);
    EXPECT_EQ(noDirectory.ReadRURuzuTemplates(nullptr, groups, steps, 0), 0);

    CRURuzuTemplate reader = Reader();
    EXPECT_EQ(reader.ReadRURuzuTemplates(missing.c_str(), groups, steps, 0), -1);
    EXPECT_EQ(reader.StoreMinorTemplatePath(missing.c_str(), paths), -1);
    EXPECT_EQ(reader.ReadTemplateList(missing.c_str(), steps, paths), -1);
    // Without "TemplatePath" children: -3 unless the path list already held paths.
    EXPECT_EQ(reader.ReadTemplateList(empty.c_str(), steps, paths), -3);
    // A foreign root is reported like a list without paths, even though this file has a
    // TemplatePath under its other root.
    EXPECT_EQ(reader.ReadTemplateList(noRoot.c_str(), steps, paths), -3);
    paths.push_back(L"earlier.xml");
    // The earlier path alone turns -3 into 0, although the file contributed nothing. Callers that
    // want to detect an empty list must pass an empty vector.
    EXPECT_EQ(reader.ReadTemplateList(empty.c_str(), steps, paths), 0);
    EXPECT_EQ(paths.size(), 1u);
    // A listed file that cannot be loaded.
    EXPECT_EQ(reader.ReadRURuzuTemplates(list.c_str(), groups, steps, 0), 1);
    // The list was readable but the file it names was not, which gives 1 where an unreadable list
    // gives -1.
    EXPECT_TRUE(groups.empty());
}

TEST_F(TemplateFile, SingleFileModeRereadsTheFilesStoredBefore) {
    const std::wstring first = Write("first.xml", Root({Template({{"nMainDocumentID", "1"}}, {})}));
    const std::wstring second = Write("second.xml", Root({Template({{"nMainDocumentID", "2"}}, {})}));
    const std::wstring bad = testsupport::WriteRawFile(dir, "bad.xml", "<RURUZU><CRURuzuTemplate>");
    CRURuzuTemplate reader;  // no data directory needed in this mode
    Groups groups;
    std::vector<CProcessImage> steps;
    // With 1 as the last argument the path is itself a template file, and the reader remembers it
    // for later calls.
    ASSERT_EQ(reader.ReadRURuzuTemplates(first.c_str(), groups, steps, 1), 0);
    ASSERT_EQ(reader.ReadRURuzuTemplates(second.c_str(), groups, steps, 1), 0);
    // The first call adds 1. The second reads first.xml again and then second.xml, adding 1 and 2
    // to groups that were not emptied.
    EXPECT_EQ(Keys(groups, [](auto& g) { return g[0].nMainDocumentID; }), (std::vector<int>{1, 1, 2}));
    // A damaged file fails the call; the groups of the files before it stay.
    EXPECT_EQ(reader.ReadRURuzuTemplates(bad.c_str(), groups, steps, 1), 1);
    // The failing call rereads the two good files before it reaches the damaged one, so 1 and 2
    // are added once more despite the error status.
    EXPECT_EQ(Keys(groups, [](auto& g) { return g[0].nMainDocumentID; }), (std::vector<int>{1, 1, 2, 1, 2}));
}

TEST_F(TemplateFile, CopiesLeaveTheReaderStateBehind) {
    CRURuzuTemplate reader = Reader();
    reader.m_vecTemplateFile.push_back(L"x.xml");
    reader.nMainDocumentID = 5;
    reader.vecRegion.resize(2);

    // The copy constructor takes the template data but starts with no current path and no file
    // list, so a copied template cannot be used as a configured reader.
    const CRURuzuTemplate copy = reader;
    EXPECT_EQ(copy.nMainDocumentID, 5);
    EXPECT_EQ(copy.vecRegion.size(), 2u);
    EXPECT_TRUE(copy.m_strCurrentPath.empty());
    EXPECT_TRUE(copy.m_vecTemplateFile.empty());

    CRURuzuTemplate target;
    target.SetCurrentPath(L"/data/");
    // Assignment replaces the template data and keeps the target's own reader state: the path
    // stays "/data/" and x.xml does not come across.
    target = reader;
    EXPECT_EQ(target.m_strCurrentPath, L"/data/");
    EXPECT_TRUE(target.m_vecTemplateFile.empty());
    EXPECT_EQ(target.vecRegion.size(), 2u);
}

TEST(TemplateSave, WritesNothingAndSucceeds) {
    libRURuzuKernal::CMarkup xml;
    CRURuzuTemplate t;
    EXPECT_TRUE(t.SaveSingleTemplate(xml));
    wchar_t path[] = L"unused.xml";
    // The value 1 accompanies the true of the call above. For the template readers 1 means that a
    // file could not be loaded, so the codes are not interchangeable.
    EXPECT_EQ(libRURuzuKernal::SaveRURuzuTemplate(path, {t}), 1);
}
