// Editing and writing: the text each edit makes, the records it leaves (checked against a fresh
// parse of the edited text), saved positions, and edit-save-reload in every encoding.
#include "foundation/xml/Markup.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "TestSupport.h"
#include "XmlSupport.h"

using namespace libRURuzuKernal;
using W = CStdStr<wchar_t>;

namespace {

// Every element in document order: start, length, tag lengths and nesting level.
std::vector<std::tuple<int, int, int, int, int>> Records(const CMarkup& doc) {
    // The walk goes parent first, then children, then siblings. For <r><a/><b/></r> it yields r,
    // a, b, climbs from b back to r, finds the stack empty and ends with index 0.
    std::vector<std::tuple<int, int, int, int, int>> out;
    std::vector<int> stack;
    // Index 0 is the record of the whole document, so a link of 0 means "none" and also ends this
    // loop.
    for (int i = doc.ELEM(0).iElemChild; i;) {
        const ElemPos& e = doc.ELEM(i);
        out.emplace_back(e.nStart, e.nLength, e.StartTagLen(), e.EndTagLen(), e.Level());
        if (e.iElemChild) {
            stack.push_back(i);
            i = e.iElemChild;
            continue;
        }
        while (i && !doc.ELEM(i).iElemNext) i = stack.empty() ? 0 : (stack.pop_back(), doc.ELEM(i).iElemParent);
        if (i) i = doc.ELEM(i).iElemNext;
    }
    return out;
}

// The edited document's records agree with a fresh parse of its text.
void ExpectConsistent(CMarkup& doc) {
    // CheckRecords answers an empty string when it finds nothing wrong, so a failure prints what
    // it found.
    EXPECT_EQ(testsupport::CheckRecords(doc), "");
    CMarkup fresh(doc.GetDoc().c_str());
    // Offsets and lengths are compared as well as structure, so an edit that changes the text but
    // fails to shift a later element's nStart, or to stretch its parent's nLength, shows up here.
    EXPECT_EQ(Records(doc), Records(fresh)) << testsupport::Utf8FromWide(doc.GetDoc());
    EXPECT_EQ(doc.ELEM(0).nLength, static_cast<int>(doc.GetDoc().size()));
}

}  // namespace

TEST(MarkupEdit, AddingElementsMakesLines) {
    CMarkup doc(L"<r/>");
    ASSERT_TRUE(doc.FindElem(L"r"));
    // An empty-element tag has no room for content, so <r/> must first be split into <r> and </r>.
    // With MNF_CHILD the new element becomes the child position and r stays current, which lets
    // the next calls append after it.
    ASSERT_TRUE(doc.x_AddElem(L"a", L"1", MNF_CHILD));
    EXPECT_EQ(doc.GetDoc(), L"<r>\r\n<a>1</a>\r\n</r>");
    // An empty value gives the short form <b/>, and MNF_WITHXHTMLSPACE on the next call gives <c
    // /> with a space before the slash.
    ASSERT_TRUE(doc.x_AddElem(L"b", L"", MNF_CHILD));
    ASSERT_TRUE(doc.x_AddElem(L"c", L"", MNF_CHILD | MNF_WITHXHTMLSPACE));
    EXPECT_EQ(doc.GetDoc(), L"<r>\r\n<a>1</a>\r\n<b/>\r\n<c />\r\n</r>");
    EXPECT_EQ(doc.x_GetTagName(doc.m_iPosChild), L"c");
    ExpectConsistent(doc);
    // Into c (written "<c />"), without line breaks; then before the first child.
    ASSERT_TRUE(doc.IntoElem());
    // IntoElem made the child position c the current element, so d lands inside c. Splitting <c />
    // keeps its space, hence the "<c >" in the expected text.
    ASSERT_TRUE(doc.x_AddElem(L"d", L"x<&>y", MNF_CHILD | MNF_WITHNOLINES));
    EXPECT_NE(doc.GetDoc().find(L"<c ><d>x&lt;&amp;&gt;y</d></c>"), std::wstring::npos);
    // Clearing all three positions makes the next FindElem search from the top of the document.
    // The IntoElem below then finds no child position, and MNF_INSERT without a current element
    // means in front of the first child.
    doc.x_SetPos(0, 0, 0);
    ASSERT_TRUE(doc.FindElem(L"r"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.x_AddElem(L"first", 7, MNF_INSERT));
    EXPECT_EQ(doc.GetDoc().find(L"<r>\r\n<first>7</first>\r\n<a>1</a>"), 0u);
    ExpectConsistent(doc);
    // Start tag only, marked unended; a value is refused with it.
    EXPECT_FALSE(doc.x_AddElem(L"open", L"v", MNF_WITHNOEND));
    ASSERT_TRUE(doc.x_AddElem(L"open", L"", MNF_WITHNOEND));
    EXPECT_TRUE(doc.ELEM(doc.m_iPos).nFlags & MEF_UNENDED);
    // As a child, inner becomes the child position while m_iPos stays on open. That is why the
    // next line can read open's flags through m_iPos.
    ASSERT_TRUE(doc.x_AddElem(L"inner", L"", MNF_CHILD | MNF_WITHNOLINES));  // gives it an end tag
    EXPECT_FALSE(doc.ELEM(doc.m_iPos).nFlags & MEF_UNENDED);
    EXPECT_NE(doc.GetDoc().find(L"<open><inner/></open>"), std::wstring::npos);
    ExpectConsistent(doc);
    EXPECT_EQ(doc.IsWellFormed(), 1);
    // Refusals: no current element for a child, an empty name.
    CMarkup none;
    // MNF_CHILD needs a current element, which an empty document lacks. Without that flag the same
    // document accepts a top-level element, followed by its line break.
    EXPECT_FALSE(none.x_AddElem(L"x", L"", MNF_CHILD));
    EXPECT_FALSE(none.x_AddElem(L"", L"", 0));
    EXPECT_TRUE(none.x_AddElem(L"root", L"", 0));
    EXPECT_EQ(none.GetDoc(), L"<root/>\r\n");
    EXPECT_EQ(none.IsWellFormed(), 1);
}

TEST(MarkupEdit, EscapingAndCdata) {
    // Quotes stay as they are by default; only with MNF_ESCAPEQUOTES are they replaced, as an
    // attribute value needs.
    EXPECT_EQ(CMarkup::EscapeText(L"a<b>&c'\""), L"a&lt;b&gt;&amp;c'\"");
    EXPECT_EQ(CMarkup::EscapeText(L"'\"", MNF_ESCAPEQUOTES), L"&apos;&quot;");
    // MNF_WITHREFS leaves complete references alone and escapes any other ampersand: "&x " has no
    // semicolon and "&;" has no name, so both get &amp;, while &a-b.c:d; passes as a name.
    EXPECT_EQ(CMarkup::EscapeText(L"&#65; &amp; &x &; &a-b.c:d;", MNF_WITHREFS), L"&#65; &amp; &amp;x &amp;; &a-b.c:d;");
    CMarkup doc(L"<r/>");
    ASSERT_TRUE(doc.FindElem());
    // A CDATA section cannot contain "]]>", so the value is cut after "]]" and spread over two
    // sections: "a]]" and ">b". Reading the data joins them again.
    ASSERT_TRUE(doc.x_AddElem(L"c", L"a]]>b", MNF_CHILD | MNF_WITHCDATA));
    EXPECT_NE(doc.GetDoc().find(L"<c><![CDATA[a]]]]><![CDATA[>b]]></c>"), std::wstring::npos);
    EXPECT_EQ(doc.x_GetData(doc.m_iPosChild), L"a]]>b");
    ExpectConsistent(doc);
    doc.IntoElem();
    // A node is a single section, so here the same text is refused instead of being split.
    EXPECT_FALSE(doc.x_AddNode(MNT_CDATA_SECTION, L"a]]>b", 0));
    EXPECT_TRUE(doc.x_AddNode(MNT_CDATA_SECTION, L"<raw>", 0));
    EXPECT_EQ(doc.GetNodeType(), MNT_CDATA_SECTION);
    EXPECT_EQ(doc.x_GetData(doc.m_iPos), L"<raw>");
    EXPECT_TRUE(doc.x_AddNode(MNT_COMMENT, L"note", 0));
    EXPECT_TRUE(doc.x_AddNode(MNT_TEXT, L"1 < 2", 0));
    // CDATA and text take no line breaks; the comment goes before the next tag, on its own line.
    EXPECT_NE(doc.GetDoc().find(L"</c><![CDATA[<raw>]]>\r\n<!--note-->1 &lt; 2\r\n</r>"), std::wstring::npos);
    // For MNT_ELEMENT the text is the inside of the tag, so attributes can come with the name.
    EXPECT_TRUE(doc.x_AddNode(MNT_ELEMENT, L"e k='v'", 0));
    EXPECT_EQ(doc.x_GetAttrib(doc.m_iPos, L"k"), L"v");
    ExpectConsistent(doc);
}

TEST(MarkupEdit, AttributesAndData) {
    CMarkup doc(L"<r>\n  <e a=\"1\" b='2' bare c=3 />\n  <f>old</f>\n  <g><h/></g>\n</r>");
    ASSERT_TRUE(doc.FindElem(L"r"));
    doc.IntoElem();
    ASSERT_TRUE(doc.FindElem(L"e"));
    // The record index stays valid while attributes change the length of the tag, so it is kept
    // for the calls that follow.
    const int e = doc.m_iPos;
    // The source has this value in single quotes. It is rewritten in double quotes with both kinds
    // of quote escaped, and x_GetAttrib must turn them back.
    EXPECT_TRUE(doc.x_SetAttrib(e, L"b", L"it's \"x\""));
    EXPECT_TRUE(doc.x_SetAttrib(e, L"c", 42));
    // An attribute without a value gains one in place, and the unquoted c=3 gains quotes. The
    // unknown name d is added after the last attribute, before the closing " />".
    EXPECT_TRUE(doc.x_SetAttrib(e, L"bare", L"now"));
    EXPECT_TRUE(doc.x_SetAttrib(e, L"d", L"<new>"));
    EXPECT_NE(doc.GetDoc().find(L"<e a=\"1\" b=\"it&apos;s &quot;x&quot;\" bare=\"now\" c=\"42\" d=\"&lt;new&gt;\" />"),
              std::wstring::npos);
    EXPECT_EQ(doc.x_GetAttrib(e, L"b"), L"it's \"x\"");
    EXPECT_FALSE(doc.x_SetAttrib(e, L"", L"x"));
    ExpectConsistent(doc);
    ASSERT_TRUE(doc.FindElem(L"f"));
    EXPECT_TRUE(doc.x_SetData(doc.m_iPos, L"new & <better>", 0));
    EXPECT_EQ(doc.x_GetData(doc.m_iPos), L"new & <better>");
    EXPECT_TRUE(doc.x_SetData(doc.m_iPos, L"]]>", MNF_WITHCDATA));
    EXPECT_EQ(doc.x_GetData(doc.m_iPos), L"]]>");
    EXPECT_TRUE(doc.x_SetData(doc.m_iPos, 5));
    EXPECT_EQ(doc.x_GetElemContent(doc.m_iPos), L"5");
    ASSERT_TRUE(doc.FindElem(L"g"));
    EXPECT_FALSE(doc.x_SetData(doc.m_iPos, L"x", 0));  // it has a child element
    EXPECT_EQ(doc.x_GetSubDoc(doc.m_iPos), L"<g><h/></g>\n");
    // The content is parsed into new records that replace the old ones: afterwards j can be found
    // below g and h cannot.
    EXPECT_TRUE(doc.x_SetElemContent(L"<i>1</i><j/>"));
    EXPECT_EQ(doc.x_GetElemContent(doc.m_iPos), L"<i>1</i><j/>");
    doc.IntoElem();
    EXPECT_TRUE(doc.FindElem(L"j"));
    EXPECT_FALSE(doc.FindElem(L"h"));
    doc.OutOfElem();
    // The offset in the result counts from the start of the given content, not of the document:
    // "x" is at 0, so the stray end tag is at 1.
    EXPECT_FALSE(doc.x_SetElemContent(L"x</k>"));  // parsed with an error: answered 0, kept as text
    EXPECT_TRUE(doc.ELEM(doc.m_iPos).nFlags & MEF_ILLDATA);
    EXPECT_EQ(doc.GetResult(), L"<lone_end_tag tagname=\"k\" offset=\"1\"/>");
    EXPECT_EQ(doc.x_GetElemContent(doc.m_iPos), L"x</k>");
    // Replacing the bad content with good text must also clear the mark, or the element would stay
    // flagged for text it no longer has.
    EXPECT_TRUE(doc.x_SetElemContent(L"ok"));
    EXPECT_FALSE(doc.ELEM(doc.m_iPos).nFlags & MEF_ILLDATA);
    ExpectConsistent(doc);
    // The current node's text is replaced by a node of the same kind.
    doc.x_SetPos(0, 0, 0);
    ASSERT_EQ(doc.FindNode(MNT_ELEMENT), MNT_ELEMENT);
    doc.IntoElem();
    ASSERT_EQ(doc.FindNode(MNT_WHITESPACE), MNT_WHITESPACE);
    // The new text is white space too, so the node keeps its kind. The line break and two spaces
    // before e become a line break and a tab.
    EXPECT_TRUE(doc.x_SetData(doc.m_iPos, L"\n\t", 0));
    EXPECT_EQ(doc.GetDoc().find(L"<r>\n\t<e"), 0u);
    ExpectConsistent(doc);
    // Processing-instruction pseudo-attributes.
    CMarkup pi(L"<?xml version=\"1.0\"?><r/>");
    ASSERT_EQ(pi.FindNode(), MNT_PROCESSING_INSTRUCTION);
    // The declaration is a processing instruction, and its attribute must go before the closing
    // "?>" and not after it.
    EXPECT_TRUE(pi.x_SetAttrib(pi.m_iPos, L"encoding", L"UTF-8"));
    EXPECT_EQ(pi.GetDoc(), L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>");
    EXPECT_EQ(CMarkup::GetDeclaredEncoding(pi.GetDoc().c_str()), L"UTF-8");
}

TEST(MarkupEdit, RemovingAndSavedPositions) {
    CMarkup doc(L"<r>\r\n<a/>\r\n<b><c/></b>\r\n<d/>\r\n</r>");
    ASSERT_TRUE(doc.FindElem(L"r"));
    doc.IntoElem();
    ASSERT_TRUE(doc.FindElem(L"b"));
    EXPECT_TRUE(doc.SavePos(L"b"));
    doc.IntoElem();
    ASSERT_TRUE(doc.FindElem(L"c"));
    EXPECT_TRUE(doc.SavePos(L"c", 2));  // map 2, maps 0 to 2 exist now
    // A map's size can be set only before the map exists. Saving into map 2 created map 1 as well,
    // so it is refused, while map 3 is still open.
    EXPECT_FALSE(doc.SetMapSize(11, 1));
    EXPECT_TRUE(doc.SetMapSize(11, 3));
    EXPECT_FALSE(doc.SavePos(nullptr));
    doc.OutOfElem();
    // This is b again under a second name, since OutOfElem went back up from c to b.
    EXPECT_TRUE(doc.SavePos(L"d-parent"));
    EXPECT_TRUE(doc.RemoveElem());  // b with its line break; a becomes current
    EXPECT_EQ(doc.GetDoc(), L"<r>\r\n<a/>\r\n<d/>\r\n</r>");
    EXPECT_EQ(doc.GetTagName(), L"a");
    // Saved positions die with their element, and those of its descendants too: c was inside b, so
    // its entry in map 2 fails as well. Map 9 was never made and fails in the same way.
    EXPECT_FALSE(doc.RestorePos(L"b"));
    EXPECT_FALSE(doc.RestorePos(L"c", 2));
    EXPECT_FALSE(doc.RestorePos(L"c", 9));
    ExpectConsistent(doc);
    ASSERT_TRUE(doc.FindElem(L"d"));
    EXPECT_TRUE(doc.SavePos(L"d"));
    doc.x_SetPos(0, 0, 0);
    EXPECT_TRUE(doc.RestorePos(L"d"));
    EXPECT_EQ(doc.GetTagName(), L"d");
    EXPECT_EQ(doc.x_GetTagName(doc.m_iPosParent), L"r");
    // Child positions: the child comes back with its parent current.
    doc.OutOfElem();
    // Setting the same position again with child 0 drops the child left by OutOfElem, so
    // FindChildElem starts at the first child and can reach a, which lies before d.
    doc.x_SetPos(doc.m_iPosParent, doc.m_iPos, 0);
    ASSERT_TRUE(doc.FindChildElem(L"a"));
    EXPECT_TRUE(doc.SavePos(L"child"));
    EXPECT_TRUE(doc.RemoveChildElem());
    EXPECT_EQ(doc.m_iPosChild, 0);
    EXPECT_FALSE(doc.RestorePos(L"child"));
    EXPECT_EQ(doc.GetDoc(), L"<r>\r\n<d/>\r\n</r>");
    ExpectConsistent(doc);
    // Nodes: removing a comment makes the node before it current.
    CMarkup nodes(L"<r>x<!--c--><e/>tail</r>");
    ASSERT_TRUE(nodes.FindElem());
    nodes.IntoElem();
    ASSERT_EQ(nodes.FindNode(MNT_COMMENT), MNT_COMMENT);
    EXPECT_TRUE(nodes.RemoveNode());
    EXPECT_EQ(nodes.GetNodeType(), MNT_TEXT);
    EXPECT_EQ(nodes.x_GetData(nodes.m_iPos), L"x");
    EXPECT_EQ(nodes.GetDoc(), L"<r>x<e/>tail</r>");
    ASSERT_TRUE(nodes.FindElem(L"e"));
    // RemoveNode takes elements as well as other nodes. The texts on both sides of e then touch
    // and read as "xtail".
    EXPECT_TRUE(nodes.RemoveNode());
    EXPECT_EQ(nodes.GetDoc(), L"<r>xtail</r>");
    ExpectConsistent(nodes);
    // Removing the lone end tag cleans the parent's mark.
    CMarkup lone(L"<r><a>1</x>2</a></r>");
    ASSERT_TRUE(lone.FindElem());
    lone.IntoElem();
    ASSERT_TRUE(lone.FindElem(L"a"));
    // IntoElem moves m_iPos off the element, so its index is kept to check the flag before and
    // after the removal.
    const int a = lone.m_iPos;
    EXPECT_TRUE(lone.ELEM(a).nFlags & MEF_ILLDATA);
    lone.IntoElem();
    ASSERT_EQ(lone.FindNode(MNT_LONE_END_TAG), MNT_LONE_END_TAG);
    EXPECT_TRUE(lone.RemoveNode());
    EXPECT_FALSE(lone.ELEM(a).nFlags & MEF_ILLDATA);
    EXPECT_EQ(lone.x_GetData(a), L"12");
    EXPECT_FALSE(CMarkup().RemoveElem());
    EXPECT_FALSE(CMarkup().RemoveNode());
}

TEST(MarkupEdit, SubDocuments) {
    CMarkup doc(L"<r><a/></r>");
    ASSERT_TRUE(doc.FindElem());
    doc.IntoElem();
    ASSERT_TRUE(doc.FindElem(L"a"));
    // The blanks around the subdocument are dropped and a line break is added after it. The answer
    // is 1 because the text holds exactly one well-formed element.
    EXPECT_EQ(doc.x_AddSubDoc(L"  <s k='1'><t/>x</s>  ", 0), 1);
    EXPECT_EQ(doc.GetTagName(), L"s");
    EXPECT_EQ(doc.GetDoc(), L"<r><a/><s k='1'><t/>x</s>\r\n</r>");
    ExpectConsistent(doc);
    // MNF_INSERT puts the text before the current element s. The first of the new elements becomes
    // current, and one line break follows the pair.
    EXPECT_EQ(doc.x_AddSubDoc(L"<u/><v/>", MNF_INSERT), 0);  // two elements: inserted, answered 0
    EXPECT_EQ(doc.GetTagName(), L"u");
    EXPECT_EQ(doc.GetDoc(), L"<r><a/><u/><v/>\r\n<s k='1'><t/>x</s>\r\n</r>");
    ExpectConsistent(doc);
    ASSERT_TRUE(doc.FindElem(L"s"));
    // The unended w also makes the document as a whole ill formed, which shows on record 0. The
    // records must still pass the check.
    EXPECT_EQ(doc.x_AddSubDoc(L"<w>", MNF_CHILD), 0);  // not well formed: inserted whole
    EXPECT_EQ(doc.x_GetTagName(doc.m_iPosChild), L"w");
    EXPECT_TRUE(doc.ELEM(0).nFlags & MEF_ILLFORMED);
    EXPECT_EQ(testsupport::CheckRecords(doc), "");
}

TEST(MarkupEdit, RandomEditsKeepTheRecordsOfAFreshParse) {
    // A fixed seed repeats the same sequence of edits on each run, so the round and step printed
    // by a failure can be reproduced.
    std::mt19937 rng(20240611);
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const wchar_t* const names[] = {L"a", L"CRegion", L"vecLine", L"\x4E2D"};
    // The values try an empty string, markup characters, the end mark of CDATA, both quotes with a
    // non-ASCII letter, and text that only looks like a reference.
    const wchar_t* const values[] = {L"", L"1", L"x<&>y", L"]]>", L"\x00E9 'q' \"d\"", L"&#65;"};
    for (int round = 0; round < 12; ++round) {
        CMarkup doc(testsupport::MakeRandomXml(static_cast<unsigned>(round) + 100, 3, 3).c_str());
        ASSERT_EQ(doc.IsWellFormed(), 1);
        for (int step = 0; step < 40; ++step) {
            // A random element becomes current (or, sometimes, a node after it).
            std::vector<int> live;
            // Slots run from 1 to m_iPosFree - 1, and removed elements leave slots that are no
            // longer valid, so each one is tested.
            for (int i = 1; i < doc.m_iPosFree; ++i) {
                if (doc.x_ValidPos(i)) live.push_back(i);
            }
            // pick(0) would ask for the range 0 to -1, which the distribution does not allow.
            ASSERT_FALSE(live.empty());
            const int target = live[static_cast<size_t>(pick(static_cast<int>(live.size())))];
            doc.x_SetPos(doc.ELEM(target).iElemParent, target, 0);
            if (pick(4) == 0) doc.FindNode(MNT_TEXT | MNT_WHITESPACE | MNT_COMMENT | MNT_CDATA_SECTION);
            const wchar_t* name = names[pick(4)];
            const wchar_t* value = values[pick(6)];
            // Adding beside the root or removing it would leave the document without exactly one
            // top-level element and break the IsWellFormed checks, so those edits are skipped at
            // this level.
            const bool atRoot = doc.m_iPosParent == 0;
            // The answers of the edits are ignored because a refusal is a normal outcome, for
            // example x_SetData on an element with children. What counts is that the records hold
            // either way.
            switch (pick(10)) {
            case 0: doc.x_AddElem(name, value, MNF_CHILD | (pick(2) ? MNF_WITHNOLINES : 0)); break;
            case 1:
                if (!atRoot) doc.x_AddElem(name, value, pick(2) ? MNF_INSERT : 0);
                break;
            case 2: doc.x_SetAttrib(doc.m_iPos, pick(2) ? L"nIndex" : L"strNew", value); break;
            case 3: doc.x_SetData(doc.m_iPos, value, pick(2) ? MNF_WITHCDATA : 0); break;
            case 4:
                if (!atRoot) doc.RemoveElem();
                break;
            case 5:
                if (!atRoot) {
                    doc.FindNode(MNT_TEXT | MNT_COMMENT | MNT_PROCESSING_INSTRUCTION | MNT_CDATA_SECTION);
                    doc.RemoveNode();
                }
                break;
            case 6:
                if (!atRoot) doc.x_AddNode(pick(2) ? MNT_COMMENT : MNT_PROCESSING_INSTRUCTION, L"pi x", 0);
                break;
            case 7: doc.x_AddSubDoc(L"<sub n='1'><in>t</in></sub>", MNF_CHILD); break;
            case 8:
                if (doc.GetNodeType() == MNT_ELEMENT) doc.x_SetElemContent(L"<q/>text<q k='&amp;'/>");
                break;
            case 9:
                if (doc.FindChildElem()) doc.RemoveChildElem();
                break;
            }
            ASSERT_EQ(testsupport::CheckRecords(doc), "") << "round " << round << " step " << step;
            // The record check runs after each step, the comparison with a fresh parse only after
            // steps 7, 15, 23, 31 and 39.
            if (step % 8 == 7) ExpectConsistent(doc);
        }
        ExpectConsistent(doc);
        EXPECT_EQ(doc.IsWellFormed(), 1);
        CMarkup fresh(doc.GetDoc().c_str());
        EXPECT_EQ(testsupport::CanonicalForm(doc), testsupport::CanonicalForm(fresh));
    }
}

TEST(MarkupEdit, EditSaveReloadInEveryEncoding) {
    const std::string dir = testsupport::TempDir();
    const std::wstring body = L"<card strName=\"Jos\x00E9\">\n  <line>r\x00E9sum\x00E9</line>\n</card>\n";
    // head holds the first bytes expected in the saved file: the mark, if there is one, and the
    // start of the text. The UTF-16 heads are built with an explicit length of 4 because they
    // contain a zero byte.
    struct Case { const char* name; std::wstring text; int flags; std::string head; };
    const Case cases[] = {
        {"utf8bom", body, MDF_UTF8PREAMBLE, "\xEF\xBB\xBF<"},
        {"utf8", body, 0, "<card"},
        {"utf16le", body, MDF_UTF16LEFILE, std::string("\xFF\xFE<\0", 4)},
        {"utf16be", body, MDF_UTF16BEFILE, std::string("\xFE\xFF\0<", 4)},
        {"latin1", L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + body, 0, "<?xml"},
        {"gbk", L"<?xml version=\"1.0\" encoding=\"GBK\"?>\n" + body, 0, "<?xml"},
    };
    const bool xmllint = testsupport::HaveXmllint();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name + ".xml";
        CMarkup doc(c.text.c_str());
        // This document was not loaded from a file, so the flags pick the mark and the UTF-16 byte
        // order. The latin1 and gbk cases pass 0 and depend on their declaration.
        doc.SetDocFlags(c.flags);
        ASSERT_EQ(doc.Save(path), 1);
        EXPECT_EQ(testsupport::ReadBytes(path).compare(0, c.head.size(), c.head), 0);

        CMarkup loaded;
        ASSERT_EQ(loaded.Load(path), 1);
        EXPECT_EQ(loaded.GetDoc(), c.text);
        EXPECT_EQ(loaded.GetDocFlags(), c.flags);
        ASSERT_TRUE(loaded.FindElem(L"card"));
        loaded.x_SetAttrib(loaded.m_iPos, L"nType", 3);
        // Both characters exist in ISO-8859-1 and in GBK, so no case loses anything and the
        // reloaded text can be compared exactly.
        ASSERT_TRUE(loaded.x_AddElem(L"line", L"\x00FC & \x00D7", MNF_CHILD));
        loaded.IntoElem();
        // IntoElem made the line just added current. Clearing the position makes FindElem start
        // again at the first line, the one from the original text.
        loaded.x_SetPos(loaded.m_iPosParent, 0, 0);
        ASSERT_TRUE(loaded.FindElem(L"line"));
        loaded.x_SetData(loaded.m_iPos, L"chang\x00E9", 0);
        ASSERT_EQ(loaded.Save(path), 1);
        // xmllint is an optional second opinion on the saved file; without it the test still runs.
        if (xmllint) {
            EXPECT_EQ(testsupport::RunXmllint("--noout", path), 0);
        }

        CMarkup again;
        ASSERT_EQ(again.Load(path), 1);
        EXPECT_EQ(again.GetDoc(), loaded.GetDoc());
        EXPECT_EQ(testsupport::CanonicalForm(again), testsupport::CanonicalForm(loaded));
        EXPECT_EQ(again.GetDocFlags(), c.flags);
    }
}
