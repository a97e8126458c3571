// The shared reader rules: attribute forms, list reading through a working object, the order of
// children and the unit conversion.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TemplateXml.h"
#include "kernel/template/TemplateReader.h"

using libRURuzuKernal::CMarkup;
using testsupport::XmlAttrs;
using testsupport::XmlNode;
namespace xmlread = libRURuzuKernal::xmlread;

namespace {

// Loads one element and makes it the current one.
void Current(CMarkup& xml, const XmlNode& element) {
    ASSERT_TRUE(testsupport::SetMarkup(xml, element));
    ASSERT_TRUE(xmlread::Find(xml, testsupport::Wide(element.name).c_str()));
}

// A null value gives an element without the attribute, while "" gives one whose attribute is
// present but empty, so the case tables can test the two separately.
XmlAttrs AttrOrNone(const char* value) {
    if (!value) return {};
    return {{"a", value}};
}

// A record with one member that is always read and one that is read only when present.
struct Probe {
    // Both members start at -1, a value none of the test records carries, so a member still at -1
    // was never read.
    int always = -1;
    int sometimes = -1;
    bool Read(CMarkup& xml) {
        // With no further "P" the method returns before touching either member.
        if (!xmlread::Find(xml, L"P")) return false;
        // This assignment is unconditional: a record without "n" overwrites the old value with 0.
        always = xmlread::Int(xml, L"n");
        // An empty "k" counts like a missing one. The member then keeps what the object held
        // before, which is the previous record's value when one object serves the whole list.
        if (!xmlread::Text(xml, L"k").empty()) sometimes = xmlread::Int(xml, L"k");
        return true;
    }
};

std::vector<int> Always(const std::vector<Probe>& list) {
    std::vector<int> out;
    for (const Probe& p : list) out.push_back(p.always);
    return out;
}
std::vector<int> Sometimes(const std::vector<Probe>& list) {
    std::vector<int> out;
    for (const Probe& p : list) out.push_back(p.sometimes);
    return out;
}

}  // namespace

TEST(TemplateReader, IntegersAreTheLeadingNumberAndZeroWhenMissing) {
    const struct {
        const char* text;  // null: attribute missing
        int value;
    } cases[] = {{"12", 12}, {" 7", 7}, {"-3", -3}, {"+4", 4}, {"5x", 5}, {"x5", 0}, {"", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        CMarkup xml;
        Current(xml, XmlNode("E", AttrOrNone(c.text)));
        EXPECT_EQ(xmlread::Int(xml, L"a"), c.value) << (c.text ? c.text : "(missing)");
    }
}

TEST(TemplateReader, TheFourBooleanForms) {
    // The forms differ in what they compare. "1x" has the leading number 1 but is not exactly the
    // text "1", so equalsOne holds and textOne does not. "10" is not the number 1 yet begins with
    // that character, so only nonZero and leadingOne hold. "01" and " 1" equal one as numbers but
    // begin with another character.
    const struct {
        const char* text;  // null: attribute missing
        bool nonZero, equalsOne, textOne;
        int leadingOne;  // 1 true, 0 false, -1 member unchanged
    } cases[] = {
        {"1", true, true, true, 1},     {"2", true, false, false, 0},   {"0", false, false, false, 0},
        {"01", true, true, false, 0},   {"1x", true, true, false, 1},   {"10", true, false, false, 1},
        {"11", true, false, false, 1},  {"x", false, false, false, 0},  {" 1", true, true, false, 0},
        {"", false, false, false, -1},  {nullptr, false, false, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(missing)");
        CMarkup xml;
        Current(xml, XmlNode("E", AttrOrNone(c.text)));
        EXPECT_EQ(xmlread::NonZero(xml, L"a"), c.nonZero);
        EXPECT_EQ(xmlread::EqualsOne(xml, L"a"), c.equalsOne);
        EXPECT_EQ(xmlread::TextOne(xml, L"a"), c.textOne);
        // Both starting values are needed: for an empty or missing attribute the member must come
        // out as it went in, which one start value could not tell from a plain assignment.
        for (bool before : {false, true}) {
            bool member = before;
            xmlread::LeadingOne(xml, L"a", member);
            EXPECT_EQ(member, c.leadingOne < 0 ? before : c.leadingOne == 1);
        }
    }
}

TEST(TemplateReader, FixedTextKeepsRoomForTheTerminator) {
    // With 255 wide characters in the buffer, 254 is the longest text that fits whole; 255 and 400
    // must both be cut to 254.
    for (size_t length : {0u, 3u, 254u, 255u, 400u}) {
        CMarkup xml;
        Current(xml, XmlNode("E", {{"a", std::string(length, 'q')}}));
        wchar_t name[255];
        // The filler exposes a missing terminator: at length 0 the text would otherwise begin with
        // '#' instead of being empty.
        std::fill(std::begin(name), std::end(name), L'#');
        xmlread::FixedText(xml, L"a", name);
        EXPECT_EQ(std::wstring(name), std::wstring(std::min<size_t>(length, 254), L'q'));
    }
}

TEST(TemplateReader, ListReusesOneWorkingObject) {
    const XmlNode doc("Doc", {}, {testsupport::Vec("vecP", {
        XmlNode("P", {{"n", "1"}, {"k", "10"}}),
        XmlNode("P", {{"k", ""}}),
        XmlNode("Q", {{"n", "99"}}),  // unknown elements are skipped
        XmlNode("P", {{"n", "3"}, {"k", "30"}}),
    })});

    CMarkup xml;
    ASSERT_TRUE(testsupport::SetMarkup(xml, doc));
    ASSERT_TRUE(xmlread::Find(xml, L"Doc"));
    // List looks for "vecP" from the current position, so the reader must first step down among
    // the children of "Doc".
    xml.IntoElem();
    // The five old entries must be gone afterwards, as the expected lists hold just the three "P"
    // records.
    std::vector<Probe> list(5);
    Probe working;
    EXPECT_TRUE(xmlread::List(xml, L"vecP", list, working));
    // The second record has no "n" (reads 0) and no "k" (keeps the first record's value).
    EXPECT_EQ(Always(list), (std::vector<int>{1, 0, 3}));
    EXPECT_EQ(Sometimes(list), (std::vector<int>{10, 10, 30}));

    // Reading each record into a fresh object carries nothing over.
    ASSERT_TRUE(testsupport::SetMarkup(xml, doc));
    // Searching only moves forward, so the document was loaded again and the way down to its
    // children is repeated.
    xmlread::Find(xml, L"Doc");
    xml.IntoElem();
    EXPECT_TRUE(xmlread::ListFresh(xml, L"vecP", list));
    EXPECT_EQ(Sometimes(list), (std::vector<int>{10, -1, 30}));
}

TEST(TemplateReader, AMissingContainerEmptiesOrKeepsTheList) {
    CMarkup xml;
    ASSERT_TRUE(testsupport::SetMarkup(xml, XmlNode("Doc", {}, {XmlNode("other")})));
    xmlread::Find(xml, L"Doc");
    xml.IntoElem();
    std::vector<Probe> list(2);
    Probe working;
    // WhenFound has to be tried first: it leaves the two entries in place, and the size check
    // needs them. First then empties the same list although the container is missing again.
    EXPECT_FALSE(xmlread::List(xml, L"vecP", list, working, xmlread::EmptyList::WhenFound));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_FALSE(xmlread::List(xml, L"vecP", list, working, xmlread::EmptyList::First));
    EXPECT_TRUE(list.empty());
}

TEST(TemplateReader, ChildrenAreFoundForwardOnly) {
    // "B" stands before "A"; once "A" is found, "B" is not seen any more, but "C" still is.
    CMarkup xml;
    ASSERT_TRUE(testsupport::SetMarkup(xml, XmlNode("Doc", {}, {XmlNode("B"), XmlNode("A"), XmlNode("C")})));
    xmlread::Find(xml, L"Doc");
    // Each flag starts as the opposite of the expected result, so the test also fails if Inside
    // never runs the function.
    bool a = false, b = true, c = false;
    xmlread::Inside(xml, [&] {
        a = xmlread::Find(xml, L"A");
        b = xmlread::Find(xml, L"B");
        // Finding "C" after the failed search for "B" shows that a miss does not use up the
        // remaining children.
        c = xmlread::Find(xml, L"C");
    });
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(c);
}

TEST(TemplateReader, LightTypesReplaceTheListOnlyWhenPresent) {
    CMarkup xml;
    // Each LightTypes call below takes the next container, so three calls succeed and the fourth
    // finds none.
    ASSERT_TRUE(testsupport::SetMarkup(xml, XmlNode("Doc", {}, {
        testsupport::LightTypes({4, 2}),
        XmlNode("vecImageLightType", {}, {XmlNode("LIGHTTYPE").Text("x"), XmlNode("LIGHTTYPE").Text("7z")}),
        XmlNode("vecImageLightType"),
    })));
    xmlread::Find(xml, L"Doc");
    std::vector<libRURuzuKernal::LIGHTTYPE> list = {9};
    xmlread::Inside(xml, [&] {
        EXPECT_TRUE(xmlread::LightTypes(xml, list));
        EXPECT_EQ(list, (std::vector<int>{4, 2}));
        EXPECT_TRUE(xmlread::LightTypes(xml, list));
        // Items are read as leading numbers: "x" gives 0 and "7z" gives 7.
        EXPECT_EQ(list, (std::vector<int>{0, 7}));
        // A container without items is still present, so the call succeeds and empties the list.
        EXPECT_TRUE(xmlread::LightTypes(xml, list));
        EXPECT_TRUE(list.empty());
        list = {5};
        // No container is left, so the call answers false and the 5 stays.
        EXPECT_FALSE(xmlread::LightTypes(xml, list));
        EXPECT_EQ(list, (std::vector<int>{5}));
    });
}

TEST(TemplateReader, ToPixelsTruncatesTowardsZeroWithoutOverflow) {
    // The value counts ten-thousandths of the size: 2500 * 800 / 10000 = 200. -5 of 300 is -0.15
    // and becomes 0, not -1. 100000 * 30000 is 3000000000, beyond a 32-bit int, yet must give
    // 300000. Results outside the int range stop at INT_MAX or INT_MIN.
    const struct {
        int value, size, pixels;
    } cases[] = {
        {2500, 800, 200},   {-100, 1000, -10}, {-5, 300, 0},    {9999, 1, 0},
        {100000, 30000, 300000},  // the product does not fit 32 bits
        {INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, INT_MAX, INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(xmlread::ToPixels(c.value, c.size), c.pixels) << c.value << " " << c.size;
}
