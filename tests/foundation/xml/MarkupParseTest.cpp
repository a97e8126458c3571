// Parsing: result-log entries and well-formedness of malformed documents, the element records
// they leave, the result log's limit and the limits of the packed records.
#include "foundation/xml/Markup.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "TestSupport.h"
#include "XmlSupport.h"

using libRURuzuKernal::CMarkup;
using libRURuzuKernal::ElemPos;

namespace {

// One text with everything its parse must report. The log is compared as a whole, so the entries
// must match in number and order. An empty error string demands that GetError be empty, while null
// leaves it unchecked.
struct ParseCase {
    const wchar_t* doc;
    const wchar_t* log;
    int wellFormed;
    const wchar_t* error;  // GetError, or null when not checked
    bool strictAgrees = true;  // false where the reader is more lenient than XML
};

// Offsets count characters from 0. In "<a><b></a>", b starts at 3 and the end tag at 6, and
// offset2 is 7, just behind its '<'. When the text runs out instead, offset2 is the text length,
// as with 5 for "<a><b". If several elements are left open, the innermost is logged first, so c
// precedes b.
const ParseCase kParseCases[] = {
    {L"", L"", 0, L""},
    {L"text only", L"<no_root_element/>", 0, L"no root element"},
    {L"<a/><b/>", L"<root_has_sibling/>", 0, L"root element has sibling"},
    {L"<a><b></a>", L"<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"7\"/>", 0,
     L"start tag 'b' at offset 3 expecting end tag at offset 7"},
    {L"<a><b><c></a>",
     L"<unended_start_tag tagname=\"c\" offset=\"6\" offset2=\"10\"/>"
     L"<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"10\"/>",
     0, nullptr},
    {L"<a></x></a>", L"<lone_end_tag tagname=\"x\" offset=\"3\"/>", 0, L"lone end tag 'x' at offset 3"},
    {L"<a>x</A>",
     L"<lone_end_tag tagname=\"A\" offset=\"4\"/><unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"8\"/>", 0,
     L"lone end tag 'A' at offset 4"},
    {L"<a><b",
     L"<unterminated_tag_syntax type=\"start_tag\" offset=\"3\"/>"
     L"<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"5\"/>",
     0, L"unterminated tag at offset 3"},
    {L"<a>< b/></a>", L"<first_tag_syntax offset=\"3\"/>", 0, L"tag syntax error at offset 3 expecting tag name / ! or ?"},
    {L"<a><1></a>", L"<first_tag_syntax offset=\"3\"/>", 0, nullptr},
    {L"<a><<b/></a>", L"<first_tag_syntax offset=\"3\"/>", 0, nullptr},
    {L"<a><!x></a>", L"<exclamation_tag_syntax offset=\"3\"/>", 0,
     L"tag syntax error at offset 3 expecting 'DOCTYPE' [ or -"},
    {L"<a><!-x--></a>", L"<comment_tag_syntax offset=\"3\"/>", 0,
     L"tag syntax error at offset 3 expecting - to begin comment"},
    {L"<a><![X[y]]></a>", L"<cdata_section_syntax offset=\"3\"/>", 0,
     L"tag syntax error at offset 3 expecting 'CDATA'"},
    {L"<!DOCTYPE a [<!Q>]><a/>", L"<doctype_tag_syntax offset=\"0\"/>", 0,
     L"tag syntax error at offset 0 expecting markup declaration"},
    {L"<a><!-- open",
     L"<unterminated_tag_syntax type=\"comment\" offset=\"3\"/>"
     L"<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"12\"/>",
     0, nullptr},
    {L"<a><![CDATA[x",
     L"<unterminated_tag_syntax type=\"cdata_section\" offset=\"3\"/>"
     L"<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"13\"/>",
     0, nullptr},
    {L"<a><?pi x",
     L"<unterminated_tag_syntax type=\"processing_instruction\" offset=\"3\"/>"
     L"<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"9\"/>",
     0, nullptr},
    {L"<a></a",
     L"<unterminated_tag_syntax type=\"end_tag\" offset=\"3\"/>"
     L"<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"6\"/>",
     0, nullptr},
    {L"<a><!",
     L"<unterminated_tag_syntax type=\"tag\" offset=\"3\"/><unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"5\"/>",
     0, nullptr},
    {L"<a>< x",
     L"<first_tag_syntax offset=\"3\"/><unterminated_tag_syntax type=\"tag\" offset=\"3\"/>"
     L"<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"6\"/>",
     0, nullptr},
    {L"<!DOCTYPE a [ <!ELEMENT a (#PCDATA)>",
     L"<unterminated_tag_syntax type=\"document_type\" offset=\"0\"/><no_root_element/>", 0, nullptr},
    {L"<a x=\"&<>'\"/>", L"", 1, L"", false},  // '<' and a lone '&' in a value pass
    // Well formed for both parsers.
    {L"<a b='>'>x</a>", L"", 1, L""},
    {L"<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a (#PCDATA)><!-- > --><!ATTLIST a b CDATA \"x>y\">]><a/>", L"",
     1, L""},
    {L"<a><!----><![CDATA[]]><?p?></a>", L"", 1, L""},
    {L"\n <r>\n\t<e/>\r\n</r>\n ", L"", 1, L""},
};

}  // namespace

TEST(MarkupParse, MalformedDocumentsGiveTheirLogEntries) {
    // xmllint is optional: where it is absent, the comparison is skipped and the reader's own
    // expectations still apply.
    const bool xmllint = testsupport::HaveXmllint();
    const std::string dir = testsupport::TempDir();
    int index = 0;
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(testing::Message() << "case " << index << ": " << testsupport::Utf8FromWide(c.doc));
        CMarkup doc;
        EXPECT_EQ(doc.SetDoc(c.doc), c.wellFormed);
        EXPECT_EQ(doc.IsWellFormed(), c.wellFormed);
        EXPECT_EQ(doc.GetResult(), c.log);
        if (c.error) {
            EXPECT_EQ(doc.GetError(), c.error);
        }
        // An empty string means that the check of the element records found no complaint; it is
        // required for malformed texts too, since their records remain navigable.
        EXPECT_EQ(testsupport::CheckRecords(doc), "");
        // Parsing leaves no element selected, so a caller can search at once without resetting the
        // position.
        EXPECT_EQ(doc.m_iPos, 0);
        EXPECT_EQ(doc.m_iPosParent, 0);
        // The independent parser agrees on well-formedness.
        if (xmllint && *c.doc && c.strictAgrees) {
            // The index gives each case its own file, so a failing text stays available under the
            // number shown in the trace. The empty text is left out of this comparison.
            const std::string path = dir + "/case" + std::to_string(index) + ".xml";
            ASSERT_TRUE(testsupport::WriteBytes(path, testsupport::Utf8FromWide(c.doc)));
            // xmllint signals success with exit code 0, so both sides reduce to a yes or no; the
            // kind of error is not compared.
            EXPECT_EQ(testsupport::RunXmllint("--noout", path) == 0, c.wellFormed == 1);
        }
        ++index;
    }
}

// When </a> arrives while b is open, b is cut back to its start tag and its children move up
// behind it. The list below a becomes b, c, d, as if b had been written without content.
TEST(MarkupParse, UnendedElementIsFollowedByItsFormerContent) {
    CMarkup doc(L"<a><b><c/>text<d/></a>");
    EXPECT_EQ(doc.IsWellFormed(), 0);
    ASSERT_TRUE(doc.FindElem(L"a"));
    const int a = doc.m_iPos;
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem());
    EXPECT_EQ(doc.GetTagName(), L"b");
    // The record of b covers only the three characters of "<b>" and has no child, which is why c
    // and d must be reachable as its siblings.
    const ElemPos& b = doc.ELEM(doc.m_iPos);
    EXPECT_TRUE(b.nFlags & libRURuzuKernal::MEF_UNENDED);
    EXPECT_EQ(b.nLength, 3);
    EXPECT_EQ(b.iElemChild, 0);
    EXPECT_TRUE(doc.FindElem(L"c"));
    EXPECT_EQ(doc.x_GetParent(doc.m_iPos), a);
    EXPECT_TRUE(doc.FindElem(L"d"));
    EXPECT_FALSE(doc.FindElem());
    // a itself was closed properly, and its end tag "</a>" has four characters.
    EXPECT_EQ(doc.ELEM(a).EndTagLen(), 4);
    // The failed search before this kept d current, and its path no longer runs through b.
    EXPECT_EQ(doc.x_GetPath(doc.m_iPos), L"/a/d");
}

// The stray </y> marks a, the element that contains it. Its sibling b stays unmarked and readable,
// while the document record at position 0 carries the mark for the text as a whole.
TEST(MarkupParse, ErrorsInsideAnElementMarkItsContent) {
    CMarkup doc(L"<r><a>x</y></a><b>ok</b></r>");
    ASSERT_TRUE(doc.FindElem(L"r"));
    doc.IntoElem();
    ASSERT_TRUE(doc.FindElem(L"a"));
    EXPECT_TRUE(doc.ELEM(doc.m_iPos).nFlags & libRURuzuKernal::MEF_ILLDATA);
    ASSERT_TRUE(doc.FindElem(L"b"));
    EXPECT_FALSE(doc.ELEM(doc.m_iPos).nFlags & libRURuzuKernal::MEF_ILLDATA);
    EXPECT_EQ(doc.x_GetData(doc.m_iPos), L"ok");
    EXPECT_TRUE(doc.ELEM(0).nFlags & libRURuzuKernal::MEF_ILLFORMED);
}

TEST(MarkupParse, QuotesAndSlashesInStartTags) {
    // Quotes protect '>' in b, so that value is "x>y". The unquoted c has no such protection: its
    // value is "d", the tag ends there, and "e>text" is content.
    CMarkup doc(L"<r><a b='x>y' c=d>e>text</a><f g=h/></r>");
    ASSERT_TRUE(doc.FindElem(L"r"));
    doc.IntoElem();
    ASSERT_TRUE(doc.FindElem(L"a"));
    EXPECT_EQ(doc.x_GetAttrib(doc.m_iPos, L"b"), L"x>y");
    EXPECT_EQ(doc.x_GetAttrib(doc.m_iPos, L"c"), L"d");
    EXPECT_EQ(doc.x_GetData(doc.m_iPos), L"e>text");  // '>' in an unquoted value ends the tag
    // A '/' that ends an unquoted value belongs to it: f is not an empty element.
    ASSERT_TRUE(doc.FindElem(L"f"));
    EXPECT_EQ(doc.x_GetAttrib(doc.m_iPos, L"g"), L"h/");
    EXPECT_TRUE(doc.ELEM(doc.m_iPos).nFlags & libRURuzuKernal::MEF_UNENDED);
    EXPECT_EQ(doc.IsWellFormed(), 0);
}

// Each stray end tag adds an entry of at least 38 characters, so 200 of them would far exceed the
// limit without a stop.
TEST(MarkupParse, ResultLogStopsAtItsLimit) {
    std::wstring text = L"<a>";
    for (int i = 0; i < 200; ++i) text += L"</x>";
    text += L"</a>";
    CMarkup doc(text.c_str());
    const std::wstring entry = L"<lone_end_tag tagname=\"x\" offset=\"3\"/>";
    EXPECT_EQ(doc.GetResult().compare(0, entry.size(), entry), 0);
    EXPECT_GE(doc.GetResult().size(), 1000u);
    // The log may pass 1,000 characters only by the entry that crosses the limit. Offsets reach
    // 799 at most, two digits more than the 3 in the sample entry, hence the extra 2.
    EXPECT_LT(doc.GetResult().size(), 1000u + entry.size() + 2);
    CMarkup copy;
    // Assignment carries the log along, so a copy reports the same result without parsing again.
    copy = doc;
    EXPECT_EQ(copy.GetResult(), doc.GetResult());
}

TEST(MarkupParse, RecordLimitsRefuseTagsInsteadOfCorrupting) {
    // An end tag longer than 1,023 characters cannot be recorded: its element ends unended.
    {
        // The end tag begins at offset 7, after "<r>", "<a>" and "x". With 1,100 blanks it is
        // longer than the record can hold.
        const std::wstring text = L"<r><a>x</a" + std::wstring(1100, L' ') + L"></r>";
        CMarkup doc(text.c_str());
        EXPECT_EQ(doc.IsWellFormed(), 0);
        EXPECT_EQ(doc.GetResult().find(L"<tag_too_long offset=\"7\"/>"), 0u);
        EXPECT_EQ(doc.GetError(), L"tag too long at offset 7");
        EXPECT_EQ(testsupport::CheckRecords(doc), "");
        ASSERT_TRUE(doc.FindElem(L"r"));
        // Only a suffers: the parser goes on behind the refused tag, and r still gets its own end
        // tag of four characters.
        EXPECT_EQ(doc.ELEM(doc.m_iPos).EndTagLen(), 4);
        doc.IntoElem();
        ASSERT_TRUE(doc.FindElem(L"a"));
        EXPECT_TRUE(doc.ELEM(doc.m_iPos).nFlags & libRURuzuKernal::MEF_UNENDED);
        // An end tag of exactly 1,023 characters still fits.
        const std::wstring fits = L"<a>x</a" + std::wstring(1023 - 4, L' ') + L">";
        // "</a" and ">" take four characters, so 1,019 blanks make exactly 1,023. This pins the
        // limit as inclusive.
        EXPECT_EQ(doc.SetDoc(fits.c_str()), 1);
        // Record 0 stands for the document, so the root element is record 1.
        EXPECT_EQ(doc.ELEM(1).EndTagLen(), 1023);
    }
    // A start tag longer than 4,194,303 characters gets no record.
    {
        // The value alone has the maximum length, so the name, quotes and brackets around it push
        // the tag over the limit.
        const std::wstring text = L"<r><big v=\"" + std::wstring(ElemPos::kMaxStartTag, L'y') + L"\"/><ok/></r>";
        CMarkup doc(text.c_str());
        EXPECT_EQ(doc.IsWellFormed(), 0);
        // This is the only entry: the refused tag closes itself, so no end tag is left without a
        // partner.
        EXPECT_EQ(doc.GetResult(), L"<tag_too_long offset=\"3\"/>");
        EXPECT_EQ(testsupport::CheckRecords(doc), "");
        ASSERT_TRUE(doc.FindElem(L"r"));
        doc.IntoElem();
        EXPECT_FALSE(doc.FindElem(L"big"));
        EXPECT_TRUE(doc.FindElem(L"ok"));
        doc.x_SetPos(doc.m_iPosParent, 0, 0);
        EXPECT_EQ(doc.FindNode(), libRURuzuKernal::MNT_NODE_ERROR);  // the refused tag
        EXPECT_EQ(doc.FindNode(), libRURuzuKernal::MNT_ELEMENT);
        EXPECT_EQ(doc.GetTagName(), L"ok");
    }
    // Nesting deeper than 65,535 levels: the element below the limit is refused.
    {
        // The root has level 0, so levels up to 65,535 allow 65,536 nested elements. A depth of
        // 65,537 therefore goes exactly one element too far.
        const int depth = ElemPos::kMaxLevel + 2;
        std::wstring text;
        for (int i = 0; i < depth; ++i) text += L"<a>";
        // The innermost start tag is the last three characters written so far, which puts it at 3
        // * 65,537 - 3 = 196,608.
        const int refusedAt = static_cast<int>(text.size()) - 3;
        for (int i = 0; i < depth; ++i) text += L"</a>";
        CMarkup doc(text.c_str());
        EXPECT_EQ(doc.IsWellFormed(), 0);
        const std::wstring expected = L"<nesting_too_deep offset=\"" + std::to_wstring(refusedAt) + L"\"/>";
        EXPECT_EQ(doc.GetResult().find(expected), 0u);
        // There is still one end tag for each start tag, so after the refusal one of them has no
        // open element left.
        EXPECT_NE(doc.GetResult().find(L"<lone_end_tag"), std::wstring::npos);
        EXPECT_EQ(doc.m_iPosFree, depth);  // 65,536 records and the document record
        EXPECT_EQ(testsupport::CheckRecords(doc), "");
        // The last record given out belongs to the deepest accepted element, which sits exactly on
        // the limit.
        EXPECT_EQ(doc.ELEM(depth - 1).Level(), ElemPos::kMaxLevel);
    }
}

TEST(MarkupParse, DeepUnclosedNestingStaysLinear) {
    // Every element is unended at the end of the text and flattened into its parent's list;
    // done one by one this would move quadratically many records.
    std::wstring text;
    for (int i = 0; i < 60000; ++i) text += L"<a>";
    CMarkup doc(text.c_str());
    EXPECT_EQ(doc.IsWellFormed(), 0);
    EXPECT_EQ(testsupport::CheckRecords(doc), "");
    // Each keeps only its start tag and is followed by its former content: all of them end up
    // as top-level elements, in document order.
    int count = 0;
    // The loop never enters an element, so it can count 60,000 only if the flattening has lifted
    // every one of them to the top level.
    while (doc.FindElem(L"a")) {
        EXPECT_EQ(doc.ELEM(doc.m_iPos).nLength, 3);
        ++count;
    }
    EXPECT_EQ(count, 60000);
    // The deepest element starts at 3 * 59,999 = 179,997 and the text ends at 180,000. Its entry
    // stands first because open elements are closed from the inside out.
    EXPECT_EQ(doc.GetResult().find(L"<unended_start_tag tagname=\"a\" offset=\"179997\" offset2=\"180000\"/>"), 0u);
}

TEST(MarkupParse, PositionStoreGrowsBySegments) {
    // Enough elements to need a second segment of records.
    std::wstring text = L"<r>";
    for (int i = 0; i < 70000; ++i) text += L"<e/>";
    text += L"</r>";
    CMarkup doc(text.c_str());
    EXPECT_EQ(doc.IsWellFormed(), 1);
    // The next free index counts the document record, r and the 70,000 children.
    EXPECT_EQ(doc.m_iPosFree, 70002);
    EXPECT_GE(doc.m_pElemPosTree->GetSize(), 70002);
    EXPECT_EQ(testsupport::CheckRecords(doc), "");
    CMarkup copy;
    copy = doc;
    // The source may hold spare capacity, but a copy is sized to the records in use.
    EXPECT_EQ(copy.m_pElemPosTree->GetSize(), 70002);
    ASSERT_TRUE(copy.FindElem(L"r"));
    copy.IntoElem();
    int count = 0;
    while (copy.FindElem(L"e")) ++count;
    EXPECT_EQ(count, 70000);

    using libRURuzuKernal::ElemPosTree;
    ElemPosTree tree;
    // The same target is requested three times. A fresh tree reaches two segments, then three, and
    // the last step stops at the requested 200,000 instead of filling a whole segment.
    const int steps[] = {2 * ElemPosTree::kSegmentSize, 3 * ElemPosTree::kSegmentSize, 200000};
    for (int size : steps) {  // one step adds at most one segment
        tree.GrowElemPosTree(200000);
        EXPECT_EQ(tree.GetSize(), size);
    }
    // The highest valid index lies in the last, partly filled segment, so this shows that an index
    // is mapped to the right segment and that the reference writes to the store itself.
    tree.GetRefElemPosAt(199999).nStart = 5;
    EXPECT_EQ(tree.GetRefElemPosAt(199999).nStart, 5);
}

TEST(MarkupParse, SetDocAcceptsItsOwnTextAndNull) {
    CMarkup doc(L"<a/><b>x</b>");
    // The argument points into the buffer the object owns, four characters in, behind "<a/>". The
    // new text must therefore be taken before the old buffer is released or overwritten.
    EXPECT_EQ(doc.SetDoc(doc.GetDoc().c_str() + 4), 1);  // a tail of its own text
    EXPECT_EQ(doc.GetDoc(), L"<b>x</b>");
    EXPECT_EQ(doc.SetDoc(doc.GetDoc()), 1);
    // Null acts like an empty text: not well formed, with the former text and log gone and no
    // element to find. The object stays usable, as the next call shows.
    EXPECT_EQ(doc.SetDoc(static_cast<const wchar_t*>(nullptr)), 0);
    EXPECT_TRUE(doc.GetDoc().empty());
    EXPECT_TRUE(doc.GetResult().empty());
    EXPECT_FALSE(doc.FindElem());
    EXPECT_EQ(doc.SetDoc(L"<c/>"), 1);
    EXPECT_TRUE(doc.FindElem(L"c"));
}

TEST(MarkupParse, ArbitraryTextNeverBreaksTheReader) {
    // Text made of markup pieces in random order: every parse leaves sound records and every
    // reading operation stays inside the text.
    static const wchar_t* const kPieces[] = {
        L"<",  L">",    L"/",  L"</",   L"/>",  L"<!",  L"<!--", L"-->", L"<![CDATA[", L"]]>", L"<?", L"?>", L"<!DOCTYPE",
        L"[",  L"]",    L"=",  L"\"",  L"'",   L" ",   L"\n",  L"a",   L"b",         L"&",   L"&amp;", L";", L"&#",
        L"x",  L"\x4E2D", L"<a>", L"</a>", L"<b x='1'>", L"<!ELEMENT", L"<!-", L"<![",  L"1",
    };
    // The fixed seed repeats the same texts on each run with the same standard library, so a
    // reported failure can be reproduced.
    std::mt19937 rng(7);
    // Returns an index from 0 to n - 1, both included, so n must be at least 1.
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int round = 0; round < 400; ++round) {
        std::wstring text;
        const int pieces = 1 + pick(60);
        for (int i = 0; i < pieces; ++i) text += kPieces[pick(static_cast<int>(sizeof kPieces / sizeof kPieces[0]))];
        CMarkup doc(text.c_str());
        ASSERT_EQ(testsupport::CheckRecords(doc), "") << testsupport::Utf8FromWide(text);
        doc.GetError();
        // Visits each node of a level and descends into elements. The results are ignored on
        // purpose: the point is that the calls return, that the loop ends and that nothing reads
        // outside the text, whatever the node kind.
        std::function<void(int)> walk = [&](int depth) {
            while (const int type = doc.FindNode()) {
                doc.GetTagName();
                doc.x_GetData(doc.m_iPos);
                doc.GetAttribName(0);
                doc.x_GetAttrib(doc.m_iPos, L"x");
                doc.x_GetPath(doc.m_iPos);
                // The depth bound keeps the recursion small on nested input.
                if (type == libRURuzuKernal::MNT_ELEMENT && depth < 50 && doc.IntoElem()) {
                    walk(depth + 1);
                    // Returns to the element just entered, so the loop goes on with the node
                    // behind it.
                    doc.OutOfElem();
                }
            }
        };
        walk(0);
        // A second pass from the start uses the element searches, which follow the records rather
        // than scanning node by node.
        doc.x_SetPos(0, 0, 0);
        while (doc.FindElem()) doc.FindChildElem(L"a");
    }
}
