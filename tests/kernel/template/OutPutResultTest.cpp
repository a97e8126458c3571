// Output fields: attribute forms, the conditional children and what carries over from one field
// to the next through the list's working field.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TemplateListXml.h"
#include "TestSupport.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RURuzuTemplate.h"

using libRURuzuKernal::CMarkup;
using libRURuzuKernal::COutPutResult;
using libRURuzuKernal::CRURuzuTemplate;
using testsupport::Vec;
using testsupport::XmlAttrs;
using testsupport::XmlNode;

namespace {

// Without children the field has attributes alone, which is how the tests present a field whose
// flag is set but whose description is absent.
XmlNode Field(XmlAttrs attrs, std::vector<XmlNode> children = {}) {
    return XmlNode("COutPutResult", std::move(attrs), std::move(children));
}

// The default text serves as a marker: it tells which field's format description a record ended up
// with.
XmlNode Format(const std::string& def) { return XmlNode("CFormatInfo", {{"strDefault", def}}); }
// The positions are one comma-separated text, and the tests expect that text back unsplit.
XmlNode Oand0(const std::string& positions) { return XmlNode("COand0Classify", {{"strAllIndex", positions}}); }

// Reads the fields of one "vecOutPutResult" through a fresh working field.
std::vector<COutPutResult> ReadFields(std::vector<XmlNode> fields) {
    // The working field is a temporary made for this one call, so values can carry over between
    // the fields of one list but not from one call to the next. The list starts with two entries
    // to show that old content is dropped.
    CMarkup xml;
    EXPECT_TRUE(testsupport::EnterDocument(xml, {Vec("vecOutPutResult", std::move(fields))}));
    std::vector<COutPutResult> list(2);
    EXPECT_TRUE(COutPutResult().ReadALLOutPutResult(xml, list));
    return list;
}

}  // namespace

// These values matter beyond construction. A threshold of 30, a content type of 1 and a true
// bCheckMRZ survive reading a field that lacks those attributes, while nIndex -1 and cellRecogType
// 20 are overwritten with 0.
TEST(OutPutResult, ConstructionValues) {
    const COutPutResult f;
    EXPECT_EQ(f.nIndex, -1);
    EXPECT_EQ(f.cellRecogType, 20);
    EXPECT_FALSE(f.bFormatResult);
    EXPECT_FALSE(f.bRecogOand0);
    EXPECT_TRUE(f.bCheckMRZ);
    EXPECT_TRUE(f.bHasPosition);
    EXPECT_EQ(f.nContentType, 1);
    EXPECT_EQ(f.nRejectThresh, 30);
    EXPECT_EQ(f.nConfidence, 0);
}

// Covers the plain case in which each attribute is given. The non-ASCII name also checks that the
// document's text reaches the wide string intact.
TEST(OutPutResult, ReadsEveryAttribute) {
    const auto list = ReadFields({Field({{"nIndex", "4"}, {"cellRecogType", "11"}, {"cellName", "姓名"},
                                         {"cellNameEng", "Name"}, {"nOutputThreshold", "60"}, {"nOutputNumber", "8"},
                                         {"bMainField", "2"}, {"bFormatResult", "0"}, {"bRecogOand0", "0"},
                                         {"bCheckMRZ", "1"}, {"nRejectThresh", "45"}, {"bCountryCode", "1"},
                                         {"nContentType", "3"}})});
    ASSERT_EQ(list.size(), 1u);
    const COutPutResult& f = list[0];
    EXPECT_EQ(f.nIndex, 4);
    EXPECT_EQ(f.cellRecogType, 11);
    EXPECT_EQ(f.cellName, L"姓名");
    EXPECT_EQ(f.cellNameEng, L"Name");
    EXPECT_EQ(f.nOutputThreshold, 60);
    EXPECT_EQ(f.nOutputNumber, 8);
    EXPECT_TRUE(f.bMainField);  // any non-zero number
    EXPECT_FALSE(f.bFormatResult);
    EXPECT_FALSE(f.bRecogOand0);
    EXPECT_TRUE(f.bCheckMRZ);
    EXPECT_EQ(f.nRejectThresh, 45);
    EXPECT_TRUE(f.bCountryCode);
    EXPECT_EQ(f.nContentType, 3);
}

TEST(OutPutResult, MissingAttributesAndTheirForms) {
    // Each field is read first in a fresh list, so nothing carries over.
    const struct {
        // Each row holds the attributes of a single field and the values expected after reading
        // it. The thresholds "0" and "-5" leave 30 in place, while "7x" is read up to its first
        // non-digit and gives 7.
        XmlAttrs attrs;
        int index, type, reject, content;
        // The flags do not share one rule. For "2", bMainField is true but bRecogOand0 and
        // bCountryCode are false. For "x", bCheckMRZ keeps its true value while bMainField and
        // bCountryCode become false. A bCheckMRZ of "00" counts as zero and clears the flag.
        bool oand0, mainField, checkMRZ, country;
    } cases[] = {
        {{}, 0, 0, 30, 1, false, false, true, false},
        {{{"nContentType", "0"}, {"nRejectThresh", "0"}}, 0, 0, 30, 1, false, false, true, false},
        {{{"nContentType", "-4"}, {"nRejectThresh", "-5"}}, 0, 0, 30, 1, false, false, true, false},
        {{{"nContentType", "2"}, {"nRejectThresh", "7x"}}, 0, 0, 7, 2, false, false, true, false},
        {{{"bRecogOand0", "2"}, {"bMainField", "2"}}, 0, 0, 30, 1, false, true, true, false},
        {{{"bRecogOand0", "1"}, {"bMainField", "x"}}, 0, 0, 30, 1, true, false, true, false},
        {{{"bCheckMRZ", "0"}}, 0, 0, 30, 1, false, false, false, false},
        {{{"bCheckMRZ", "00"}}, 0, 0, 30, 1, false, false, false, false},
        {{{"bCheckMRZ", ""}}, 0, 0, 30, 1, false, false, true, false},
        {{{"bCheckMRZ", "x"}}, 0, 0, 30, 1, false, false, true, false},
        {{{"bCountryCode", "123"}}, 0, 0, 30, 1, false, false, true, true},
        {{{"bCountryCode", "0"}}, 0, 0, 30, 1, false, false, true, false},
        {{{"bCountryCode", "2"}}, 0, 0, 30, 1, false, false, true, false},
        {{{"bCountryCode", "x"}}, 0, 0, 30, 1, false, false, true, false},
    };
    for (const auto& c : cases) {
        const auto list = ReadFields({Field(c.attrs)});
        ASSERT_EQ(list.size(), 1u);
        const COutPutResult& f = list[0];
        // The field's own XML text is attached to each check, so a failure names the row it came
        // from.
        const std::string what = XmlNode("COutPutResult", c.attrs).Str();
        EXPECT_EQ(f.nIndex, c.index) << what;
        EXPECT_EQ(f.cellRecogType, c.type) << what;
        EXPECT_EQ(f.nRejectThresh, c.reject) << what;
        EXPECT_EQ(f.nContentType, c.content) << what;
        EXPECT_EQ(f.bRecogOand0, c.oand0) << what;
        EXPECT_EQ(f.bMainField, c.mainField) << what;
        EXPECT_EQ(f.bCheckMRZ, c.checkMRZ) << what;
        EXPECT_EQ(f.bCountryCode, c.country) << what;
    }
}

// All fields of a list are read through one working field, and each list entry shows its state at
// that point. The four fields here set, omit, and set again the values whose reading depends on a
// condition.
TEST(OutPutResult, ConditionalValuesCarryOverToLaterFields) {
    // The second field omits the threshold and both descriptions, the third sets both description
    // flags but has no children, and the fourth brings a new threshold and format. Each later
    // field can therefore be checked against what the earlier ones left behind.
    const auto list = ReadFields({
        Field({{"nIndex", "1"}, {"nRejectThresh", "50"}, {"bCountryCode", "1"}, {"bFormatResult", "1"},
               {"bRecogOand0", "1"}},
              {Format("first"), Oand0("5,17")}),
        Field({{"nIndex", "2"}, {"bCheckMRZ", "0"}, {"bCountryCode", ""}}),
        Field({{"nIndex", "3"}, {"bCheckMRZ", "1"}, {"bFormatResult", "1"}, {"bRecogOand0", "1"}}),
        Field({{"nIndex", "4"}, {"nRejectThresh", "20"}, {"bCountryCode", "0"}, {"bFormatResult", "1"}},
              {Format("fourth")}),
    });
    ASSERT_EQ(list.size(), 4u);
    // bCheckMRZ once cleared stays false for the rest of the list.
    EXPECT_TRUE(list[0].bCheckMRZ);
    // The second field clears the flag with "0". The third gives "1" and still ends up false, so a
    // "1" does not restore it.
    EXPECT_FALSE(list[1].bCheckMRZ);
    EXPECT_FALSE(list[2].bCheckMRZ);
    EXPECT_FALSE(list[3].bCheckMRZ);
    // A threshold that is not positive and an empty country flag keep the previous field's.
    EXPECT_EQ(list[1].nRejectThresh, 50);
    // The threshold runs 50, 50, 50, 20 over the list: a positive number replaces the value, and a
    // missing one reads as not positive.
    EXPECT_EQ(list[3].nRejectThresh, 20);
    EXPECT_TRUE(list[1].bCountryCode);
    // The third field has no bCountryCode at all, which acts like the empty text of the second.
    // Only the "0" of the fourth field clears the flag.
    EXPECT_TRUE(list[2].bCountryCode);
    EXPECT_FALSE(list[3].bCountryCode);
    // Descriptions not read, or whose child is missing, are the previous field's.
    EXPECT_EQ(list[0].oand0Classify.strAllIndex, L"5,17");
    EXPECT_EQ(list[0].formatInfo.strDefault, L"first");
    // The flag itself does not carry over: a field without bFormatResult reads false, although the
    // description "first" is still in its record. Code using formatInfo therefore has to look at
    // the flag as well.
    EXPECT_FALSE(list[1].bFormatResult);
    EXPECT_EQ(list[1].formatInfo.strDefault, L"first");
    EXPECT_TRUE(list[2].bFormatResult);
    EXPECT_EQ(list[2].formatInfo.strDefault, L"first");
    // The positions come from the first field, two entries back, since neither field in between
    // supplied a "COand0Classify" child.
    EXPECT_EQ(list[2].oand0Classify.strAllIndex, L"5,17");
    EXPECT_EQ(list[3].formatInfo.strDefault, L"fourth");
}

TEST(OutPutResult, FormatAndOand0ChildrenInEitherOrder) {
    // Both flags must be set for this test, because a child whose flag is off is not read in any
    // order.
    const XmlAttrs both = {{"bFormatResult", "1"}, {"bRecogOand0", "1"}};
    for (bool formatFirst : {true, false}) {
        std::vector<XmlNode> children = {Format("def"), Oand0("0,3,12")};
        // With formatFirst false the positions come first, so looking up the format must not move
        // past them for good, nor the other way round.
        if (!formatFirst) std::swap(children[0], children[1]);
        const auto list = ReadFields({Field(both, children)});
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].formatInfo.strDefault, L"def") << formatFirst;
        EXPECT_EQ(list[0].oand0Classify.strAllIndex, L"0,3,12") << formatFirst;
    }
    // The children are read only under their flags (bRecogOand0 only for exactly 1).
    const auto list = ReadFields({Field({{"bFormatResult", "0"}, {"bRecogOand0", "2"}}, {Format("d"), Oand0("1")})});
    ASSERT_EQ(list.size(), 1u);
    // The field has both children, so the empty texts here come from the flags and not from absent
    // elements.
    EXPECT_TRUE(list[0].formatInfo.strDefault.empty());
    EXPECT_TRUE(list[0].oand0Classify.strAllIndex.empty());
}

TEST(OutPutResult, ListCopiesHaveNoUnitsAndTheListIsEmptiedFirst) {
    CMarkup xml;
    ASSERT_TRUE(testsupport::EnterDocument(xml, {Vec("vecOutPutResult", {Field({{"nIndex", "1"}})})}));
    COutPutResult working;
    // Units are put into the working field beforehand. If the list entries were plain copies of
    // it, the field read below would have three units.
    working.vecFieldUnit.resize(3);
    // Five entries before a one-field document show that the old content goes away before the new
    // is added.
    std::vector<COutPutResult> list(5);
    ASSERT_TRUE(working.ReadALLOutPutResult(xml, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].vecFieldUnit.empty());
    // No container: false and an empty list.
    EXPECT_FALSE(working.ReadALLOutPutResult(xml, list));
    // The first call has already gone past the only "vecOutPutResult", so the second finds none.
    // The one field from the first call must not remain.
    EXPECT_TRUE(list.empty());
}

// Runs the whole template path, from a file on disk to formatted text. A regular expression that
// does not compile costs that one rule, not the field or the template.
TEST(OutPutResult, ATemplateWithAnInvalidPatternLoadsWithoutThatPattern) {
    // The first pattern, "([0-9]", has an unclosed parenthesis and cannot compile. The second is
    // valid and turns "-" into "/", so its effect proves that the rules after a bad one still
    // work.
    const XmlNode format("CFormatInfo", {}, {Vec("vecCRegex", {
        XmlNode("CRegex", {{"nOperateType", "1"}, {"regexStr1", "([0-9]"}, {"regexStr2", "x"}}),
        XmlNode("CRegex", {{"nOperateType", "1"}, {"regexStr1", "-"}, {"regexStr2", "/"}}),
    })});
    const std::wstring path = testsupport::WriteXmlFile(testsupport::TempDir(), "card.xml", testsupport::Root({
        XmlNode("CRURuzuTemplate", {{"nMainDocumentID", "9"}}, {
            Vec("vecOutPutResult", {Field({{"nIndex", "1"}, {"bFormatResult", "1"}}, {format})}),
        }),
    }));
    std::vector<CRURuzuTemplate::Group> groups;
    std::vector<libRURuzuKernal::CProcessImage> steps;
    // The reader answers 0 here for success, unlike the list readers above, which answer true.
    ASSERT_EQ(CRURuzuTemplate().ReadRURuzuTemplate(path.c_str(), groups, steps), 0);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].size(), 1u);
    const COutPutResult& field = groups[0][0].vecOutPutResult.at(0);
    // The invalid rule keeps its place in the list and is marked by having no pattern, so the
    // indexes of later rules do not shift.
    ASSERT_EQ(field.formatInfo.vecCRegex.size(), 2u);
    EXPECT_FALSE(field.formatInfo.vecCRegex[0].HasPattern());
    CStdStr<wchar_t> text;
    // The rule without a pattern is passed over, so its replacement "x" does not appear, and the
    // second rule turns "12-34" into "12/34".
    field.formatInfo.FormatChars(L"12-34", text, field.cellRecogType);
    EXPECT_EQ(text, L"12/34");
}
