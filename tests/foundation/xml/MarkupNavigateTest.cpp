// Navigation and reading: the reader walk of a template, forward-only finding, entering and
// leaving, nodes, attributes, data, entities, paths, letter case, copies.
#include "foundation/xml/Markup.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/text/CommanfuncRURuzu.h"
#include "XmlSupport.h"

using libRURuzuKernal::CMarkup;
using W = CStdStr<wchar_t>;

namespace {

// Sample text for the full walk. It mixes the forms a reader must accept: both quote kinds, blanks
// around '=', named, decimal and hexadecimal references, a CDATA section, and empty tags with and
// without a blank before the slash. The order of siblings matters, because the walk only searches
// forward: the RECT elements must precede vecLine, vecLine must precede strFilter, and vecRegion
// must precede the TemplatePath elements.
const wchar_t kTemplate[] =
    L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    L"<!-- card template -->\r\n"
    L"<RURUZU>\r\n"
    L"  <CRURuzuTemplate nMainType=\"2\" nSubType = '0' strName=\"\x5C45\x6C11 &amp; &#x526F;&#26412;\" bEnable=\"1\">\r\n"
    L"    <vecRegion>\r\n"
    L"      <CRegion nIndex=\"0\" fRatio=\"1.58\" strDesc='He said \"hi\" &gt; &apos;bye&apos;'>\r\n"
    L"        <RECT Left=\"10\" Top=\"20\" Right=\"300\" Bottom=\"&#52;0\"/>\r\n"
    L"        <RECT Left=\"11\" Top=\"21\" Right=\"301\" Bottom=\"41\" />\r\n"
    L"        <vecLine>\r\n"
    L"          <CLine nIndex=\"0\" strKey=\"&lt;name&gt;\"/>\r\n"
    L"          <CLine nIndex=\"1\"/>\r\n"
    L"        </vecLine>\r\n"
    L"        <strFilter><![CDATA[0123456789<>&]]></strFilter>\r\n"
    L"      </CRegion>\r\n"
    L"    </vecRegion>\r\n"
    L"    <TemplatePath>IDCDF/a&amp;b.xml</TemplatePath>\r\n"
    L"    <TemplatePath>IDCDF/\x00E9.xml</TemplatePath>\r\n"
    L"  </CRURuzuTemplate>\r\n"
    L"</RURUZU>\r\n";

// Reads an attribute of the current element as a number. The value passes through its text form,
// so an absent attribute becomes an empty string and then 0. A result of 0 therefore cannot tell
// nSubType='0' from a missing attribute; compare the text where that matters.
int Int(const CMarkup& doc, const wchar_t* name) {
    return CCommanfuncRURuzu::Wtoi(doc.x_GetAttrib(doc.m_iPos, name).c_str());
}

}  // namespace

TEST(MarkupNavigate, TemplateWalkReadsEveryValue) {
    CMarkup doc(kTemplate);
    ASSERT_EQ(doc.IsWellFormed(), 1);
    ASSERT_EQ(doc.GetResult(), L"");
    // Three zeros mean no parent, no current element and no child, so the next search starts
    // before the root.
    doc.x_SetPos(0, 0, 0);
    ASSERT_TRUE(doc.FindElem(L"RURUZU"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem(L"CRURuzuTemplate"));
    EXPECT_EQ(Int(doc, L"nMainType"), 2);
    EXPECT_EQ(Int(doc, L"nSubType"), 0);
    // One value holds raw characters, a named reference, a hexadecimal one and a decimal one;
    // 26412 is 0x672C, so both numeric notations must end up as plain characters.
    EXPECT_EQ(doc.x_GetAttrib(doc.m_iPos, L"strName"), L"\x5C45\x6C11 & \x526F\x672C");
    EXPECT_EQ(Int(doc, L"bEnable"), 1);
    EXPECT_EQ(doc.x_GetAttrib(doc.m_iPos, L"nMissing"), L"");  // absent: empty, reads as 0
    EXPECT_EQ(Int(doc, L"nMissing"), 0);
    EXPECT_EQ(doc.x_GetAttrib(doc.m_iPos, L"nMain"), L"");   // a prefix of a name is not the name
    // Kept to prove later that leaving three levels returns to exactly this record.
    const int templ = doc.m_iPos;
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem(L"vecRegion"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem(L"CRegion"));
    EXPECT_EQ(Int(doc, L"nIndex"), 0);
    EXPECT_DOUBLE_EQ(CCommanfuncRURuzu::Wtof(doc.x_GetAttrib(doc.m_iPos, L"fRatio").c_str()), 1.58);
    // Double quotes are plain characters inside a value delimited by single quotes, and the &apos;
    // references must not end it.
    EXPECT_EQ(doc.x_GetAttrib(doc.m_iPos, L"strDesc"), L"He said \"hi\" > 'bye'");
    ASSERT_TRUE(doc.IntoElem());
    // The first Bottom is written as "&#52;0": reference 52 is the digit 4, so the text becomes
    // "40" before it is converted to a number.
    const int rects[2][4] = {{10, 20, 300, 40}, {11, 21, 301, 41}};
    for (const auto& rect : rects) {
        ASSERT_TRUE(doc.FindElem(L"RECT"));
        EXPECT_EQ(Int(doc, L"Left"), rect[0]);
        EXPECT_EQ(Int(doc, L"Top"), rect[1]);
        EXPECT_EQ(Int(doc, L"Right"), rect[2]);
        EXPECT_EQ(Int(doc, L"Bottom"), rect[3]);
    }
    ASSERT_TRUE(doc.FindElem(L"vecLine"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem(L"CLine"));
    EXPECT_EQ(doc.x_GetAttrib(doc.m_iPos, L"strKey"), L"<name>");
    // The same call again moves on to the next sibling of that name, so a loop over FindElem
    // visits repeated elements in document order.
    ASSERT_TRUE(doc.FindElem(L"CLine"));
    EXPECT_EQ(Int(doc, L"nIndex"), 1);
    EXPECT_EQ(doc.x_GetAttrib(doc.m_iPos, L"strKey"), L"");
    EXPECT_FALSE(doc.FindElem(L"CLine"));
    ASSERT_TRUE(doc.OutOfElem());
    // Forward only: a RECT before the current element is not seen, and the failure moves nothing.
    const int line = doc.m_iPos;
    EXPECT_FALSE(doc.FindElem(L"RECT"));
    EXPECT_EQ(doc.m_iPos, line);
    ASSERT_TRUE(doc.FindElem(L"strFilter"));
    EXPECT_EQ(doc.x_GetData(doc.m_iPos), L"0123456789<>&");
    // Each call makes the parent current: from strFilter to CRegion, then to vecRegion, then to
    // the CRURuzuTemplate element saved in templ.
    ASSERT_TRUE(doc.OutOfElem());
    ASSERT_TRUE(doc.OutOfElem());
    ASSERT_TRUE(doc.OutOfElem());
    EXPECT_EQ(doc.m_iPos, templ);
    // Rewind the children of the current element and read the paths.
    doc.x_SetPos(doc.m_iPosParent, doc.m_iPos, 0);
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem(L"TemplatePath"));
    EXPECT_EQ(doc.x_GetData(doc.m_iPos), L"IDCDF/a&b.xml");
    ASSERT_TRUE(doc.FindElem(L"TemplatePath"));
    EXPECT_EQ(doc.x_GetData(doc.m_iPos), L"IDCDF/\x00E9.xml");
    // The index counts siblings of the same name, so vecRegion is not counted. It is written for
    // the second TemplatePath, while elements that are first of their name carry none.
    EXPECT_EQ(doc.x_GetPath(doc.m_iPos), L"/RURUZU/CRURuzuTemplate/TemplatePath[2]");
    EXPECT_FALSE(doc.FindElem(L"TemplatePath"));
    ASSERT_TRUE(doc.OutOfElem());
    ASSERT_TRUE(doc.OutOfElem());
    // The two calls before this one reached CRURuzuTemplate and then RURUZU, which has no element
    // above it. The refused call must also keep the root current, or the next search would start
    // over and find it again.
    EXPECT_FALSE(doc.OutOfElem());
    EXPECT_FALSE(doc.FindElem(L"RURUZU"));  // no second root
}

// Leaving an element keeps its last found child as the child position, and entering again makes
// that child current. A search after re-entry therefore continues behind it: the first round reads
// Left 1, the second Left 2, and a third finds no RECT.
TEST(MarkupNavigate, IntoElemResumesAfterTheChildFoundLast) {
    CMarkup doc(L"<step><RECT Left='1'/><RECT Left='2'/><x/></step>");
    ASSERT_TRUE(doc.FindElem(L"step"));
    for (int expected : {1, 2}) {
        ASSERT_TRUE(doc.IntoElem());
        ASSERT_TRUE(doc.FindElem(L"RECT"));
        EXPECT_EQ(Int(doc, L"Left"), expected);
        ASSERT_TRUE(doc.OutOfElem());
    }
    ASSERT_TRUE(doc.IntoElem());
    EXPECT_FALSE(doc.FindElem(L"RECT"));
    // FindChildElem walks the children without entering.
    doc.x_SetPos(0, 0, 0);
    ASSERT_TRUE(doc.FindChildElem(L"RECT"));  // selects the root first
    EXPECT_EQ(doc.GetTagName(), L"step");
    EXPECT_EQ(doc.x_GetAttrib(doc.m_iPosChild, L"Left"), L"1");
    ASSERT_TRUE(doc.FindChildElem(L"x"));
    // Child searches run forward only as well: x follows both RECT elements, so neither can be
    // reached from here.
    EXPECT_FALSE(doc.FindChildElem(L"RECT"));
    // Entering makes the child chosen by FindChildElem current, with no further search.
    ASSERT_TRUE(doc.IntoElem());
    EXPECT_EQ(doc.GetTagName(), L"x");
    // x has no content. Even if the first call enters it, no element is current there, so the
    // second has nothing to enter.
    EXPECT_FALSE(doc.IntoElem() && doc.IntoElem());
}

// The element idx stands before id, so a comparison by prefix alone would stop at the wrong
// element.
TEST(MarkupNavigate, NamesAndPaths) {
    CMarkup doc(L"<r><a/><idx/><id k='1'/><id k='2'/><b/></r>");
    ASSERT_TRUE(doc.FindElem(L"r"));
    doc.IntoElem();
    struct Case { const wchar_t* path; const wchar_t* found; };
    // Only the leading name of a relative path selects the element. What follows must be well
    // formed but is not evaluated, so "id[2]" and "id[@k='2']" both stop at the first id, whose k
    // is 1. A leading slash, an open bracket or quote, a blank after the name, other letter case
    // or a partial name finds nothing.
    const Case cases[] = {
        {L"id", L"1"},     {L"id[2]", L"1"},  {L"id/x", L"1"}, {L"id[@k='2']", L"1"}, {L"id/@k", L"1"},
        {L"/r", nullptr},  {L"//id", nullptr}, {L"id[", nullptr}, {L"id[@k='2]", nullptr}, {L"id x", nullptr},
        {L"//id/x", nullptr}, {L"ID", nullptr}, {L"i", nullptr},
    };
    for (const Case& c : cases) {
        // Each case starts again before the first child. Without this, a successful case would
        // leave the next one searching behind the id it found.
        doc.x_SetPos(doc.m_iPosParent, 0, 0);
        const bool found = doc.FindElem(c.path);
        EXPECT_EQ(found, c.found != nullptr) << testsupport::Utf8FromWide(c.path);
        if (found && c.found) {
            EXPECT_EQ(doc.x_GetAttrib(doc.m_iPos, L"k"), c.found);
        } else {
            // The position was 0 before the search, and a failed search must leave it there.
            EXPECT_EQ(doc.m_iPos, 0);
        }
    }
    doc.x_SetPos(doc.m_iPosParent, 0, 0);
    for (const wchar_t* name : {L"a", L"idx", L"id", L"id", L"b"}) {
        ASSERT_TRUE(doc.FindElem(L""));  // an empty name takes the next element
        EXPECT_EQ(doc.GetTagName(), name);
    }
    EXPECT_EQ(doc.x_GetPath(doc.m_iPos), L"/r/b");
    // iElemPrev links a record to its previous sibling, here the second id, whose path shows the
    // index.
    EXPECT_EQ(doc.x_GetPath(doc.ELEM(doc.m_iPos).iElemPrev), L"/r/id[2]");
    EXPECT_EQ(doc.x_GetPath(0), L"");
    EXPECT_EQ(doc.x_GetTagName(0), L"");
    EXPECT_EQ(doc.x_GetTagName(9999), L"");  // a position that names no record
    EXPECT_EQ(doc.x_GetAttrib(9999, L"k"), L"");
    // Negative positions must be rejected just like those beyond the records.
    EXPECT_EQ(doc.x_GetData(-3), L"");
}

// A name without '=' yields the name itself as its value, and an unquoted value runs to the next
// blank, slash included. References that cannot be resolved, such as &#0; or one lacking its
// semicolon, stay as written. An empty value and an absent name both read as empty text.
TEST(MarkupNavigate, AttributeForms) {
    CMarkup doc(L"<e a=\"1\" bare c = 'x y' d=un/quoted e=\"&unknown; &#0; &#xZZ; &amp\" f=''/>");
    ASSERT_TRUE(doc.FindElem());
    struct Case { const wchar_t* name; const wchar_t* value; };
    const Case cases[] = {
        {L"a", L"1"}, {L"bare", L"bare"}, {L"c", L"x y"}, {L"d", L"un/quoted"},
        {L"e", L"&unknown; &#0; &#xZZ; &amp"}, {L"f", L""}, {L"g", L""}, {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(doc.x_GetAttrib(doc.m_iPos, c.name), c.value) << testsupport::Utf8FromWide(c.name);
    EXPECT_EQ(doc.x_GetAttrib(doc.m_iPos, nullptr), L"");
    // Position 0 is the document record, which has no start tag to search.
    EXPECT_EQ(doc.x_GetAttrib(0, L"a"), L"");
    const wchar_t* names[] = {L"a", L"bare", L"c", L"d", L"e", L"f"};
    // Attributes are numbered from 0 in written order, whatever form their values take.
    for (int n = 0; n < 6; ++n) EXPECT_EQ(doc.GetAttribName(n), names[n]);
    EXPECT_EQ(doc.GetAttribName(6), L"");
    // With no current element the node type is 0: nothing is read, whatever the position.
    const int e = doc.m_iPos;
    doc.x_SetPos(0, 0, 0);
    EXPECT_EQ(doc.x_GetAttrib(e, L"a"), L"");
}

TEST(MarkupNavigate, DataOfElementsAndNodes) {
    struct Case { const wchar_t* doc; const wchar_t* data; };
    // Names that differ only in case can mean different characters: &Eacute; gives 00C9 and
    // &eacute; gives 00E9, while &AMP; and &EACUTE; are still recognized. A number above 10FFFF
    // stays text. A child element makes the data empty, whereas comments and processing
    // instructions are merely skipped. CDATA content is copied without resolving references, and
    // white space is kept.
    const Case cases[] = {
        {L"<a>x &amp; y&#x4E2D;&AMP;&Eacute;&eacute;&EACUTE;</a>", L"x & y\x4E2D&\x00C9\x00E9\x00C9"},
        {L"<a>&unknown; &copy;&#169;&thetasym;&euro;&apos;</a>", L"&unknown; \x00A9\x00A9\x03D1\x20AC'"},
        {L"<a>&#65;&#X41;&#x110000;&#-5;&;&\x4E2D;</a>", L"AA&#x110000;&#-5;&;&\x4E2D;"},
        {L"<a>&abcdefghij;&nbsp</a>", L"&abcdefghij;&nbsp"},
        {L"<a>x<b/>y</a>", L""},
        {L"<a>x<!--c-->y<?p?>z</a>", L"xyz"},
        {L"<a>1<![CDATA[<&amp;>]]>2 &lt;</a>", L"1<&amp;>2 <"},
        {L"<a>  x  </a>", L"  x  "},
        {L"<a>\n  \n</a>", L"\n  \n"},
        {L"<a/>", L""},
        {L"<a></a>", L""},
    };
    for (const Case& c : cases) {
        CMarkup doc(c.doc);
        ASSERT_TRUE(doc.FindElem(L"a"));
        EXPECT_EQ(doc.x_GetData(doc.m_iPos), c.data) << testsupport::Utf8FromWide(c.doc);
    }
    EXPECT_EQ(CMarkup::UnescapeText(L"&lt;&gt;", 3), L"&lt");  // a reference cut by the length stays text
    // Four characters include the semicolon, so the first reference is complete; the second lies
    // outside the length and is not read.
    EXPECT_EQ(CMarkup::UnescapeText(L"&lt;&gt;", 4), L"<");
    EXPECT_EQ(CMarkup::UnescapeText(nullptr), L"");
}

TEST(MarkupNavigate, FindNodeVisitsEveryKind) {
    CMarkup doc(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE r><r>t&amp;<!--c--><![CDATA[d]]><?p q=\"1\"?>"
                L"<e/> </x><<y/></r>");
    using namespace libRURuzuKernal;
    struct Step { int type; const wchar_t* name; const wchar_t* data; };
    // A processing instruction gives its content without the delimiters, a document type gives its
    // whole tag, and r gives nothing because it contains elements.
    const Step top[] = {{MNT_PROCESSING_INSTRUCTION, L"xml", L"xml version=\"1.0\" encoding=\"UTF-8\""},
                        {MNT_DOCUMENT_TYPE, L"r", L"<!DOCTYPE r>"},
                        {MNT_ELEMENT, L"r", L""}};
    for (const Step& s : top) {
        ASSERT_EQ(doc.FindNode(), s.type);
        EXPECT_EQ(doc.GetTagName(), s.name);
        EXPECT_EQ(doc.x_GetData(doc.m_iPos), s.data);
        // The instruction offers its pseudo-attributes like those of an element; version has index
        // 0, so encoding has index 1.
        if (s.type == MNT_PROCESSING_INSTRUCTION) {
            EXPECT_EQ(doc.x_GetAttrib(doc.m_iPos, L"encoding"), L"UTF-8");
            EXPECT_EQ(doc.GetAttribName(1), L"encoding");
        }
    }
    EXPECT_EQ(doc.FindNode(), 0);
    doc.x_SetPos(0, 0, 0);
    ASSERT_TRUE(doc.FindElem(L"r"));
    ASSERT_TRUE(doc.IntoElem());
    // The reference in the text is resolved, the blank between e and the stray end tag is a node
    // of its own kind, and the surplus '<' is an error node of one character, so y directly behind
    // it is still read as an element.
    const Step inner[] = {{MNT_TEXT, L"#text", L"t&"},
                          {MNT_COMMENT, L"#comment", L"c"},
                          {MNT_CDATA_SECTION, L"#cdata-section", L"d"},
                          {MNT_PROCESSING_INSTRUCTION, L"p", L"p q=\"1\""},
                          {MNT_ELEMENT, L"e", L""},
                          {MNT_WHITESPACE, L"#text", L" "},
                          {MNT_LONE_END_TAG, L"x", L"x"},
                          {MNT_NODE_ERROR, L"", L"<"},
                          {MNT_ELEMENT, L"y", L""}};
    for (const Step& s : inner) {
        ASSERT_EQ(doc.FindNode(), s.type) << testsupport::Utf8FromWide(s.name);
        EXPECT_EQ(doc.GetTagName(), s.name);
        EXPECT_EQ(doc.x_GetData(doc.m_iPos), s.data);
    }
    EXPECT_EQ(doc.FindNode(), 0);  // the parent's end tag ends the level
    // A type mask skips other kinds and passes elements by their records.
    doc.x_SetPos(doc.m_iPosParent, 0, 0);
    EXPECT_EQ(doc.FindNode(MNT_WHITESPACE | MNT_LONE_END_TAG), MNT_WHITESPACE);
    EXPECT_EQ(doc.GetTagName(), L"#text");
    EXPECT_EQ(doc.x_GetTagName(doc.m_iPos), L"e");  // the last element passed is current
    // Because e became current while it was passed, the search goes on behind it and reaches y.
    EXPECT_TRUE(doc.FindElem(L"y"));
    doc.x_SetPos(doc.m_iPosParent, 0, 0);
    EXPECT_EQ(doc.FindNode(MNT_ELEMENT), MNT_ELEMENT);
    EXPECT_EQ(doc.GetTagName(), L"e");
    // Inside an empty element there is nothing.
    ASSERT_TRUE(doc.IntoElem());
    EXPECT_EQ(doc.FindNode(), 0);
}

TEST(MarkupNavigate, IgnoreCaseFlagComparesAsciiLetters) {
    CMarkup doc;
    // The flag must be set before parsing, since the parser itself compares names: only then does
    // </ROOT> close <Root> and the text count as well formed.
    doc.SetDocFlags(libRURuzuKernal::MDF_IGNORECASE);
    EXPECT_EQ(doc.SetDoc(L"<Root ID='7'><Item/><\x00C9t\x00E9 k='1'/></ROOT>"), 1);
    ASSERT_TRUE(doc.FindElem(L"root"));
    EXPECT_EQ(doc.x_GetAttrib(doc.m_iPos, L"id"), L"7");
    doc.IntoElem();
    EXPECT_TRUE(doc.FindElem(L"ITEM"));
    EXPECT_FALSE(doc.FindElem(L"\x00C9T\x00E9"));  // after a non-ASCII character letters must match
    doc.x_SetPos(doc.m_iPosParent, 0, 0);
    EXPECT_TRUE(doc.FindElem(L"\x00C9t\x00E9"));
    CMarkup strict(L"<Root/>");
    EXPECT_FALSE(strict.FindElem(L"root"));
}

TEST(MarkupNavigate, CopyIsIndependent) {
    CMarkup doc(L"<r><a x='1'/><b/></r>");
    ASSERT_TRUE(doc.FindElem(L"r"));
    doc.IntoElem();
    ASSERT_TRUE(doc.FindElem(L"a"));
    // The copy takes over the position as well as the text, so it can go on from a without a new
    // search.
    CMarkup copy(doc);
    EXPECT_EQ(copy.m_iPos, doc.m_iPos);
    EXPECT_EQ(copy.x_GetAttrib(copy.m_iPos, L"x"), L"1");
    // Replacing the text of the source must not disturb the copy, which still finds b through its
    // own records.
    doc.SetDoc(L"<other/>");
    EXPECT_TRUE(copy.FindElem(L"b"));
    EXPECT_EQ(copy.x_GetPath(copy.m_iPos), L"/r/b");
    // Assigning an object to itself must keep its text, records and position, so b is still
    // current afterwards.
    const CMarkup& self = copy;
    copy = self;
    EXPECT_EQ(copy.GetTagName(), L"b");
}
