// Recognition items and units: the attributes of the classic item, the unit's placement, its
// recognition items and character-insertion rules in the orders a template may give them, and
// the unit's texts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TemplateDoc.h"
#include "kernel/template/RecogUnit.h"

using libRURuzuKernal::CInsertChar;
using libRURuzuKernal::CLocateRecogUnit;
using libRURuzuKernal::CMarkup;
using libRURuzuKernal::CRecogInfo;
using libRURuzuKernal::CRecogUnit;
using testsupport::ReadOne;
using testsupport::Vec;
using testsupport::XmlAttrs;
using testsupport::XmlNode;

namespace {

// The children are written in the order given, which matters here: some tests depend on which
// child of a unit comes first.
XmlNode Unit(XmlAttrs attrs, std::vector<XmlNode> children = {}) {
    return XmlNode("CRecogUnit", std::move(attrs), std::move(children));
}
XmlNode Placement(XmlAttrs attrs, std::vector<XmlNode> children = {}) {
    return XmlNode("CLocateRecogUnit", std::move(attrs), std::move(children));
}
// Takes the deep container and the classic item side by side, since a unit looks for both inside
// one "vecRecogInfo".
XmlNode Items(std::vector<XmlNode> children) { return XmlNode("vecRecogInfo", {}, std::move(children)); }
// The order is an attribute of the container and not of its items, so an item can only get it from
// the reader. The parentheses around count matter: they ask for that many copies of the node.
XmlNode DeepItems(const char* order, int count) {
    std::vector<XmlNode> items(count, XmlNode("CRegionRecogInfo", {{"nKernelType", "1"}}));
    return XmlNode("vecRegionRecogInfo", {{"nProcessOrder", order}}, std::move(items));
}
// The charOrder text doubles as a label that shows which item a record was read from.
XmlNode Item(const char* charOrder) { return XmlNode("CRecogInfo", {{"charOrder", charOrder}}); }
XmlNode Insertions(std::vector<XmlNode> rules) { return Vec("vecCInsertChar", std::move(rules)); }
XmlNode Insertion(const char* text) { return XmlNode("CInsertChar", {{"nInsertType", "2"}, {"strInsert", text}}); }

// The second candidate is set to 'x' so that a string built from anything beyond the first
// candidate would show it. The code must fit in 16 bits, as 0x5F20 does.
_OCR_RESULT Char(wchar_t code) {
    _OCR_RESULT result;
    result.wCandidate[0] = static_cast<uint16_t>(code);
    result.wCandidate[1] = 'x';
    return result;
}

}  // namespace

// The -1 values tell a record that was not read from one read without the attributes, which holds
// 0 instead. Several tests below rely on that difference.
TEST(RecogInfo, ConstructionValues) {
    const CRecogInfo info;
    EXPECT_TRUE(info.m_bPending);
    EXPECT_FALSE(info.m_bDone);
    EXPECT_EQ(info.nKernelType, -1);
    EXPECT_EQ(info.nProcessOrder, -1);
    EXPECT_EQ(info.nWordFreqType, -1);
    EXPECT_EQ(info.nMaxPointWidth, 0);  // left open by the record: starts at 0
    EXPECT_EQ(info.nMaxPointHeight, 0);
    const CLocateRecogUnit placement;
    EXPECT_FALSE(placement.bStart);  // left open by the record: start false
    EXPECT_FALSE(placement.bEnd);
    EXPECT_EQ(placement.nStartIndexInChar, -1);
    EXPECT_EQ(placement.nEndIndexInChar, -1);
    const CRecogUnit unit;
    EXPECT_EQ(unit.nIndex, -1);
    EXPECT_EQ(unit.bLocate, 0);
    EXPECT_FALSE(unit.bRecog);
}

TEST(RecogInfo, ReadsAttributesAndChildren) {
    // The flags are given as "1", "2" and "-1" to show that any of these counts as true, and
    // charOrder has blanks at both ends to show that the text is not trimmed.
    const CRecogInfo info = ReadOne<CRecogInfo>(XmlNode("CRecogInfo", {
        {"bMatchRegExp", "1"}, {"charOrder", " [A-Z]{2} "}, {"bConfirmParams", "2"}, {"bIgnorePoint", "-1"},
        {"bDetectLine", "1"}, {"nMaxPointWidth", "30"}, {"nMaxPointHeight", "40"}, {"nKernelType", "1"},
        {"nProcessOrder", "6"}, {"nWordFreqType", "3"},
    }, {
        testsupport::LightTypes({2, 1}),
        XmlNode("CLocateInfo", {{"nMaxElementNum", "18"}}),
        Vec("vecKernal", {XmlNode("CKernalInfo", {{"kernalMainType", "10"}}), XmlNode("CKernalInfo")}),
    }));
    EXPECT_TRUE(info.bMatchRegExp);
    EXPECT_EQ(info.charOrder, L" [A-Z]{2} ");
    EXPECT_TRUE(info.bConfirmParams);
    EXPECT_TRUE(info.bIgnorePoint);
    EXPECT_TRUE(info.bDetectLine);
    EXPECT_EQ(info.nMaxPointWidth, 30);
    EXPECT_EQ(info.nMaxPointHeight, 40);
    EXPECT_EQ(info.nKernelType, 1);
    EXPECT_EQ(info.nProcessOrder, 6);
    EXPECT_EQ(info.nWordFreqType, 3);
    EXPECT_EQ(info.vecImageLightType, (std::vector<int>{2, 1}));
    EXPECT_EQ(info.locateInfo.nMaxElementNum, 18);
    EXPECT_EQ(info.locateInfo.nLocateType, 0);  // characters stand side by side
    ASSERT_EQ(info.vecKernal.size(), 2u);
    EXPECT_EQ(info.vecKernal[0].kernalMainType, 10);
    // The second kernel has no attributes; it still takes a place in the list and reads 0.
    EXPECT_EQ(info.vecKernal[1].kernalMainType, 0);

    // Missing attributes read 0 (not the construction's -1) and false; nWordFreqType changes only
    // for positive values; the light types and kernels stay without their children.
    CRecogInfo before = info;
    // The cast gives the null pointer the same type as the literals; without it the braced list
    // has no single element type and does not compile. Null stands for leaving the attribute out.
    for (const char* freq : {static_cast<const char*>(nullptr), "0", "-2"}) {
        XmlAttrs attrs;
        if (freq) attrs.push_back({"nWordFreqType", freq});
        // Reading starts from a filled record, so each value below shows whether it is overwritten
        // or kept. nKernelType drops from 1 to 0, while nWordFreqType stays at 3.
        const CRecogInfo again = ReadOne<CRecogInfo>(XmlNode("CRecogInfo", attrs), before);
        EXPECT_EQ(again.nWordFreqType, 3);
        EXPECT_EQ(again.nKernelType, 0);
        EXPECT_EQ(again.nProcessOrder, 0);
        EXPECT_EQ(again.nMaxPointWidth, 0);
        EXPECT_FALSE(again.bMatchRegExp);
        EXPECT_EQ(again.charOrder, L"");
        EXPECT_EQ(again.vecImageLightType, (std::vector<int>{2, 1}));
        EXPECT_EQ(again.vecKernal.size(), 2u);
    }
    // On a fresh record the same "0" leaves the construction value -1, so the value is kept and
    // not set to some default.
    EXPECT_EQ(ReadOne<CRecogInfo>(XmlNode("CRecogInfo", {{"nWordFreqType", "0"}})).nWordFreqType, -1);
    // An empty light-type list empties the item's list.
    const CRecogInfo emptied = ReadOne<CRecogInfo>(XmlNode("CRecogInfo", {}, {XmlNode("vecImageLightType")}), before);
    // An empty container differs from a missing one: the missing one in the loop above left {2, 1}
    // in place.
    EXPECT_TRUE(emptied.vecImageLightType.empty());
}

TEST(RecogInfo, ListReaderAndMissingElement) {
    CMarkup xml;
    ASSERT_TRUE(testsupport::EnterDoc(xml, {XmlNode("vecRecogInfo", {}, {Item("A"), Item("B")})}));
    // Three old entries against two items in the document, so leftovers would show in the size.
    std::vector<CRecogInfo> list(3);
    EXPECT_TRUE(CRecogInfo::ReadALLRecogInfo(xml, list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].charOrder, L"B");
    EXPECT_FALSE(CRecogInfo::ReadALLRecogInfo(xml, list));
    // The second call finds no further container after the one already read. It answers false and
    // still empties the list, so a caller cannot go on with the old items.
    EXPECT_TRUE(list.empty());
    CRecogInfo item;
    item.charOrder = L"kept";
    // A single item behaves differently from the list: when its element is missing the record is
    // left as it was.
    EXPECT_FALSE(item.Read(xml));
    EXPECT_EQ(item.charOrder, L"kept");
}

// Each text is used for bLocate, bStart and bEnd at once. Any non-zero number turns them on, while
// "0" and text that is no number turn them off.
TEST(RecogUnit, AttributesAndPlacement) {
    const struct {
        const char* text;
        int locate;
        bool flag;
    } cases[] = {{"1", 1, true}, {"2", 1, true}, {"-4", 1, true}, {"0", 0, false}, {"x", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CRecogUnit unit = ReadOne<CRecogUnit>(Unit({{"nIndex", "12"}, {"bLocate", c.text}}, {
            Placement({{"bStart", c.text}, {"nStartIndexInChar", "2"}, {"bEnd", c.text}, {"nEndIndexInChar", "-1"}},
                      {Vec("vecAnchorLocateInfo", {XmlNode("CAnchorLocateInfo", {{"nAnchorIndex", "3"},
                                                                                 {"anchorType", "1"}})})}),
        }));
        EXPECT_EQ(unit.nIndex, 12);
        // bLocate is a number but is reduced to 0 or 1: both "2" and "-4" read as 1.
        EXPECT_EQ(unit.bLocate, c.locate);
        if (c.locate) {
            EXPECT_EQ(unit.locateRecogUnit.bStart, c.flag);
            EXPECT_EQ(unit.locateRecogUnit.bEnd, c.flag);
            EXPECT_EQ(unit.locateRecogUnit.nStartIndexInChar, 2);
            EXPECT_EQ(unit.locateRecogUnit.nEndIndexInChar, -1);
            ASSERT_EQ(unit.locateRecogUnit.vecAnchorLocateInfo.size(), 1u);
            EXPECT_EQ(unit.locateRecogUnit.vecAnchorLocateInfo[0].nAnchorIndex, 3);
        } else {
            // Without bLocate the placement is not read.
            EXPECT_EQ(unit.locateRecogUnit.nStartIndexInChar, -1);
            EXPECT_TRUE(unit.locateRecogUnit.vecAnchorLocateInfo.empty());
        }
    }
    // A placement without indexes reads them as 0, a character of the line.
    const CRecogUnit bare = ReadOne<CRecogUnit>(Unit({{"bLocate", "1"}}, {Placement({})}));
    // Reading turns the construction's -1 into 0, so a placement element without indexes is not
    // the same as having no placement at all.
    EXPECT_EQ(bare.locateRecogUnit.nStartIndexInChar, 0);
    EXPECT_EQ(bare.locateRecogUnit.nEndIndexInChar, 0);
}

TEST(RecogUnit, RecognitionItemsAreReadOnlyForUnitsReadOnTheirOwn) {
    // The same items are used with bRecog off and on, so the differences below come from the flag
    // alone.
    const XmlNode items = Items({DeepItems("4", 2), Item("[0-9]")});
    const CRecogUnit ignored = ReadOne<CRecogUnit>(Unit({{"bRecog", "0"}}, {items}));
    EXPECT_FALSE(ignored.bRecog);
    EXPECT_EQ(ignored.recogInfo.charOrder, L"");
    // Reading an item without nKernelType would give 0, so -1 shows that the classic item was not
    // touched.
    EXPECT_EQ(ignored.recogInfo.nKernelType, -1);
    EXPECT_TRUE(ignored.vecRegionRecogInfo.empty());
    EXPECT_EQ(ignored.nProcessOrder, -1);

    const CRecogUnit read = ReadOne<CRecogUnit>(Unit({{"bRecog", "2"}}, {items}));
    EXPECT_TRUE(read.bRecog);
    EXPECT_EQ(read.recogInfo.charOrder, L"[0-9]");
    ASSERT_EQ(read.vecRegionRecogInfo.size(), 2u);
    // The container's "4" is passed on to the unit and to each of its deep items, none of which
    // carries the attribute itself.
    EXPECT_EQ(read.nProcessOrder, 4);
    for (const auto& item : read.vecRegionRecogInfo) EXPECT_EQ(item.nProcessOrder, 4);

    const CRecogUnit classic = ReadOne<CRecogUnit>(Unit({{"bRecog", "1"}}, {Items({Item("A")})}));
    // Without a deep container nothing sets the unit's order, so -1 also tells that the unit has
    // only the classic item.
    EXPECT_EQ(classic.nProcessOrder, -1);
    EXPECT_TRUE(classic.vecRegionRecogInfo.empty());
    EXPECT_EQ(classic.recogInfo.charOrder, L"A");
}

TEST(RecogUnit, PlacementAndItemsInEitherOrder) {
    const XmlNode placement = Placement({{"nStartIndexInChar", "5"}});
    // The two loops give four arrangements: placement before or after the items, and deep items
    // before or after the classic one. All four must produce the same unit.
    for (bool placementFirst : {true, false}) {
        for (bool deepFirst : {true, false}) {
            // The trace shows the arrangement as two digits: "10" means placement first and deep
            // items second.
            SCOPED_TRACE(std::to_string(placementFirst) + std::to_string(deepFirst));
            std::vector<XmlNode> inner = {DeepItems("7", 1), Item("Z")};
            if (!deepFirst) std::swap(inner[0], inner[1]);
            std::vector<XmlNode> children = {placement, Items(inner)};
            if (!placementFirst) std::swap(children[0], children[1]);
            // The insertion rules are added after the swaps so that they stay last. With bRecog
            // set, the unit would not find them if they stood before the items.
            children.push_back(Insertions({Insertion("-")}));
            const CRecogUnit unit = ReadOne<CRecogUnit>(Unit({{"bLocate", "1"}, {"bRecog", "1"}}, children));
            EXPECT_EQ(unit.locateRecogUnit.nStartIndexInChar, 5);
            EXPECT_EQ(unit.recogInfo.charOrder, L"Z");
            EXPECT_EQ(unit.vecRegionRecogInfo.size(), 1u);
            EXPECT_EQ(unit.nProcessOrder, 7);
            EXPECT_EQ(unit.vecCInsertChar.size(), 1u);
        }
    }
}

TEST(RecogUnit, InsertionRulesFollowTheItemsOfAUnitReadOnItsOwn) {
    // The same two children, rules before items, are read under both values of bRecog, so only the
    // flag decides whether the rule is found.
    const std::vector<XmlNode> rulesFirst = {Insertions({Insertion("/")}), Items({Item("A")})};
    // Read on its own: the lookup continues after "vecRecogInfo", so rules before it are missed.
    EXPECT_TRUE(ReadOne<CRecogUnit>(Unit({{"bRecog", "1"}}, rulesFirst)).vecCInsertChar.empty());
    // Otherwise the lookup starts at the unit's first child.
    EXPECT_EQ(ReadOne<CRecogUnit>(Unit({{"bRecog", "0"}}, rulesFirst)).vecCInsertChar.size(), 1u);
    // A unit read on its own whose items are missing looks from the first child as well.
    EXPECT_EQ(ReadOne<CRecogUnit>(Unit({{"bRecog", "1"}}, {Insertions({Insertion("/")})})).vecCInsertChar.size(), 1u);
}

// Unlike the output fields, units take nothing over from the one before. The first unit fills
// every part and the second gives just nIndex, so any leftover would show in the second.
TEST(RecogUnit, UnitsOfAListAreReadIntoFreshRecords) {
    CMarkup xml;
    ASSERT_TRUE(testsupport::EnterDoc(xml, {Vec("vecRecogUnit", {
        Unit({{"nIndex", "1"}, {"bLocate", "1"}, {"bRecog", "1"}},
             {Placement({{"nStartIndexInChar", "3"}}), Items({DeepItems("2", 1), Item("A")}),
              Insertions({Insertion("x")})}),
        Unit({{"nIndex", "2"}}),
    })}));
    std::vector<CRecogUnit> units;
    ASSERT_TRUE(CRecogUnit::ReadALLRecogUnit(xml, units));
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].nProcessOrder, 2);
    EXPECT_EQ(units[1].nIndex, 2);
    // The value -1 rather than 3 or 0 shows both that the first unit's placement did not carry
    // over and that none was read for this one.
    EXPECT_EQ(units[1].locateRecogUnit.nStartIndexInChar, -1);
    EXPECT_EQ(units[1].recogInfo.charOrder, L"");
    EXPECT_TRUE(units[1].vecRegionRecogInfo.empty());
    EXPECT_TRUE(units[1].vecCInsertChar.empty());
    EXPECT_EQ(units[1].nProcessOrder, -1);
}

TEST(InsertChar, ReadsEveryAttribute) {
    CMarkup xml;
    ASSERT_TRUE(testsupport::EnterDoc(xml, {Insertions({
        XmlNode("CInsertChar", {{"nInsertType", "3"}, {"nMinSpace", "20"}, {"nMaxSpce", "90"}, {"nCharPos", "-2"},
                                {"strInsert", " -"}}),
        XmlNode("CInsertChar"),
    })}));
    // The list begins with four entries for two rules, so the size check below also shows that it
    // was replaced.
    std::vector<CInsertChar> rules(4);
    EXPECT_TRUE(CInsertChar::ReadAllInfo(xml, rules));
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].nInsertType, 3);
    EXPECT_EQ(rules[0].nMinSpace, 20);
    EXPECT_EQ(rules[0].nMaxSpce, 90);
    EXPECT_EQ(rules[0].nCharPos, -2);
    EXPECT_EQ(rules[0].strInsert, L" -");
    // A rule without attributes is kept as a record of zeros and empty text, not dropped, so rule
    // positions match the template.
    EXPECT_EQ(rules[1].nInsertType, 0);
    EXPECT_EQ(rules[1].nCharPos, 0);
    EXPECT_EQ(rules[1].strInsert, L"");
    // A missing container empties the list and still answers true.
    EXPECT_TRUE(CInsertChar::ReadAllInfo(xml, rules));
    EXPECT_TRUE(rules.empty());
}

// The two texts come from two separate lists of the recognition item: strRawResult from
// vecRawResult and strResult from vecResult. They may differ in length, here two characters
// against three.
TEST(RecogUnit, RecogStringTakesTheFirstCandidates) {
    CRecogUnit unit;
    // The old text must disappear even though there are no results yet. The call rebuilds the
    // string from nothing, and empty lists are no failure, so it answers true.
    unit.strResult = L"old";
    EXPECT_TRUE(unit.GetRecogString());
    EXPECT_EQ(unit.strResult, L"");
    EXPECT_EQ(unit.strRawResult, L"");
    // The raw list has no "-" while the final one does, so mixing up the two lists would change
    // both strings.
    unit.recogInfo.vecRawResult = {Char(L'A'), Char(L'B')};
    unit.recogInfo.vecResult = {Char(L'A'), Char(L'-'), Char(0x5F20)};
    unit.vecResult = {Char(L'Q')};  // the unit's own lists are not used
    EXPECT_TRUE(unit.GetRecogString());
    EXPECT_EQ(unit.strRawResult, L"AB");
    // The left side has to be a std::wstring: adding a wchar_t to a bare literal would move the
    // pointer and not append the character.
    EXPECT_EQ(unit.strResult, std::wstring(L"A-") + wchar_t(0x5F20));
}
