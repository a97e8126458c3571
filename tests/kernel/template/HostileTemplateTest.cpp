// Hostile template data: sub-template bombs and pattern bombs.  Every case is refused or
// answered within its stated bound (64 MiB of heap and 5 s; see HostileCost.h), never by a
// crash, a hang or gigabytes.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostileCost.h"
#include "TemplateXml.h"
#include "TestSupport.h"
#include "kernel/template/RURuzuTemplate.h"

using libRURuzuKernal::CProcessImage;
using libRURuzuKernal::CRURuzuTemplate;
using testsupport::Root;
using testsupport::Vec;
using testsupport::XmlNode;

namespace {

using Groups = std::vector<CRURuzuTemplate::Group>;

// Indices run from 0 to count - 1 without gaps, so an index taken modulo count, as SubTemplateBomb
// does, names a region that is in the list.
XmlNode Regions(int count) {
    std::vector<XmlNode> regions;
    for (int i = 0; i < count; ++i) regions.push_back(XmlNode("CRegion", {{"nIndex", std::to_string(i)}}));
    return Vec("vecRegion", std::move(regions));
}

// A template of `regions` regions and `subs` sub-templates, each sub-template replacing one region.
XmlNode SubTemplateBomb(int regions, int subs) {
    std::vector<XmlNode> variants;
    for (int i = 0; i < subs; ++i) {
        // Sub-template ids start at 1 while region indices start at 0. The modulo wraps the target
        // when there are more sub-templates than regions; with equal counts each sub-template
        // targets a region of its own.
        variants.push_back(XmlNode("CSubTemplate", {{"nSubID", std::to_string(i + 1)}}, {
            Vec("vecRegion", {XmlNode("CRegion", {{"nIndex", std::to_string(i % regions)}})}),
        }));
    }
    return Root({XmlNode("CRURuzuTemplate", {{"nMainDocumentID", "7"}}, {
        Regions(regions),
        Vec("vecSubTemplate", std::move(variants)),
    })});
}

// A template whose one output field carries the given replace patterns.
XmlNode PatternTemplate(const std::vector<std::string>& patterns) {
    // One rule is built per pattern, in the order given, so a pattern's position in the argument
    // is also its position in vecCRegex. The tests rely on this when they look up a rule after a
    // refused one.
    std::vector<XmlNode> rules;
    for (const std::string& p : patterns) {
        rules.push_back(XmlNode("CRegex", {{"nOperateType", "1"}, {"regexStr1", p}, {"regexStr2", "x"}}));
    }
    // The index 4 and the name "number" are what a problem record must report back, so the
    // nested-parentheses case below depends on these two values.
    return Root({XmlNode("CRURuzuTemplate", {{"nMainDocumentID", "9"}}, {
        Vec("vecOutPutResult", {XmlNode("COutPutResult",
                                        {{"nIndex", "4"}, {"cellName", "number"}, {"bFormatResult", "1"}},
                                        {XmlNode("CFormatInfo", {}, {Vec("vecCRegex", std::move(rules))})})}),
    })});
}

// Goes through a real file and a fresh reader, and hands back the reader's own code: the tests
// here expect 0 for a template that loads and -1 for one that is refused. The processing steps are
// read but dropped.
int ReadTemplateFile(const XmlNode& root, Groups& groups) {
    const std::wstring path = testsupport::WriteXmlFile(testsupport::TempDir(), "card.xml", root);
    std::vector<CProcessImage> steps;
    return CRURuzuTemplate().ReadRURuzuTemplate(path.c_str(), groups, steps);
}

std::wstring Repeat(const std::wstring& unit, size_t times) {
    std::wstring out;
    for (size_t i = 0; i < times; ++i) out += unit;
    return out;
}

}  // namespace

TEST(HostileTemplates, AreAnsweredWithinTheirBounds) {
    // Building the table runs nothing; the bodies run in RunHostileCases. Each lambda holds its
    // own state, and a failed ASSERT leaves only that lambda, not the whole test.
    const std::vector<testsupport::HostileCase> cases = {
        {"2,000 regions x 2,000 sub-templates",
         [] {
             Groups groups;
             // Each expanded template carries a full region list, so this small file would grow to
             // 2,000 x 2,000 = 4,000,000 regions.
             EXPECT_EQ(ReadTemplateFile(SubTemplateBomb(2000, 2000), groups), -1);
             EXPECT_TRUE(groups.empty());
         }},
        {"the same bomb listed in a template list",
         [] {
             const std::string dir = testsupport::TempDir();
             testsupport::WriteXmlFile(dir, "bomb.xml", SubTemplateBomb(2000, 2000));
             testsupport::WriteXmlFile(dir, "list.xml", Root({testsupport::TemplatePath("bomb.xml")}));
             CRURuzuTemplate reader;
             // The list names its template by bare file name, so the reader needs the folder, with
             // the closing slash, before it reads the list.
             reader.SetCurrentPath(testsupport::Wide(dir + "/"));
             Groups groups;
             std::vector<CProcessImage> steps;
             // Unlike the direct read, which answers -1, the list read answers 1 although its
             // single template is refused. The empty groups are what shows that nothing was
             // loaded.
             EXPECT_EQ(reader.ReadRURuzuTemplates(testsupport::Wide(dir + "/list.xml").c_str(), groups, steps, 0), 1);
             EXPECT_TRUE(groups.empty());
         }},
        {"100 regions x 100 sub-templates (within the limit)",
         [] {
             Groups groups;
             ASSERT_EQ(ReadTemplateFile(SubTemplateBomb(100, 100), groups), 0);
             ASSERT_EQ(groups.size(), 1u);
             ASSERT_EQ(groups[0].size(), 100u);
             // Still 100 regions and not 101: a sub-template's region takes the place of one in
             // the main list. The whole group holds 100 x 100 = 10,000 regions.
             EXPECT_EQ(groups[0][99].vecRegion.size(), 100u);
         }},
        {"10,000 nested parentheses in a pattern",
         [] {
             Groups groups;
             const std::string nested = std::string(10000, '(') + "a" + std::string(10000, ')');
             // A refused pattern does not refuse the template: the read still answers 0 and the
             // trouble is reported in m_vecPatternProblem.
             ASSERT_EQ(ReadTemplateFile(PatternTemplate({nested, "-"}), groups), 0);
             const CRURuzuTemplate& t = groups.at(0).at(0);
             ASSERT_EQ(t.m_vecPatternProblem.size(), 1u);
             EXPECT_EQ(t.m_vecPatternProblem[0].nIndex, 4);
             EXPECT_EQ(t.m_vecPatternProblem[0].cellName, L"number");
             EXPECT_EQ(t.m_vecPatternProblem[0].pattern.size(), nested.size());
             EXPECT_FALSE(t.m_vecPatternProblem[0].message.empty());
             // The refused rule keeps its slot at 0, so "-" is still rule 1 and usable. If refused
             // rules were dropped, at(1) would throw.
             EXPECT_TRUE(t.vecOutPutResult.at(0).formatInfo.vecCRegex.at(1).HasPattern());
         }},
        {"Regex_match of 200,000 characters against (a|b)*",
         [] { CRegex::Regex_match(std::wstring(200000, L'a'), L"(a|b)*"); }},
        {"Regex_Replace of 200,000 characters with (a|b)*c",
         [] { EXPECT_EQ(CRegex::Regex_Replace(std::wstring(200000, L'a'), L"(a|b)*c", L"x").size(), 200000u); }},
        {"(a+)+b on 30 characters", [] { EXPECT_FALSE(CRegex::Regex_match(std::wstring(30, L'a'), L"(a+)+b")); }},
        {"(a|aa)+$ backtracking over 40 characters then a mismatch",
         [] { EXPECT_FALSE(CRegex::Regex_match(std::wstring(40, L'a') + L"!", L"(a|aa)+")); }},
        {"(.*)*x over 5,000 characters",
         [] { EXPECT_EQ(CRegex::Regex_Search(Repeat(L"ab", 2500), L"(.*)*x").size(), 5000u); }},
        {"pattern of 100,000 alternatives",
         [] { EXPECT_FALSE(CRegex::Regex_match(L"z", Repeat(L"a|", 50000) + L"b")); }},
    };
    testsupport::RunHostileCases(cases);
}

TEST(HostileTemplates, EveryRefusedPatternIsListedForTheFrontEnd) {
    Groups groups;
    // Three ways to be refused, with a good pattern among them: an unclosed group, a reversed
    // range and a pattern that is too long.
    ASSERT_EQ(ReadTemplateFile(PatternTemplate({"(", "ok", "[b-a]", std::string(5000, 'a')}), groups), 0);
    const std::vector<libRURuzuKernal::CPatternProblem>& problems = groups.at(0).at(0).m_vecPatternProblem;
    // Problems keep the order of the rules but skip the good ones, so a position in this list is
    // not a rule number: "[b-a]" is rule 2 but problem 1.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].pattern, L"(");
    EXPECT_EQ(problems[1].pattern, L"[b-a]");
    EXPECT_EQ(problems[2].pattern.size(), 5000u) << "over the length limit";
    for (const auto& p : problems) EXPECT_FALSE(p.message.empty());
}
