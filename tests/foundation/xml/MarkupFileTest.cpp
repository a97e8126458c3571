// Files and encodings: one document stored in six encodings loads to the same wide text with
// the log entries of each road; encoding names; failure paths; saving in the encoding read.
#include "foundation/xml/Markup.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "XmlSupport.h"

using libRURuzuKernal::CMarkup;
using W = CStdStr<wchar_t>;

namespace {

// Reference encoder: the C library's iconv under its own names (UTF-32LE in, bytes out).
std::string Encode(const std::wstring& text, const char* encoding) {
    // Reading the wide text as UTF-32LE requires a four-byte, little-endian wchar_t.
    iconv_t cd = iconv_open(encoding, "UTF-32LE");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << encoding;
    // EXPECT_NE does not stop the function, so an encoding that iconv does not know must leave
    // here, before the invalid handle is used.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
    // Eight bytes per character plus 16 is more than the encodings used here need; GBK, for one,
    // takes at most two.
    std::string out(text.size() * 8 + 16, '\0');
    char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text.data()));
    size_t inLeft = text.size() * sizeof(wchar_t);
    char* o = &out[0];
    size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &o, &outLeft), static_cast<size_t>(-1)) << encoding;
    iconv_close(cd);
    // iconv lowers outLeft by what it writes, so the difference is the real length and the unused
    // tail is cut off.
    out.resize(out.size() - outLeft);
    return out;
}

// Writes one 16-bit unit per character, without a mark and without surrogate pairs, so the text
// must stay at or below U+FFFF. U+4E2D gives the bytes 2D 4E, or 4E 2D when bigEndian is set.
std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string out;
    for (wchar_t c : text) {
        const unsigned int u = static_cast<unsigned int>(c);
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

// The accented letters and the multiplication sign exist in both ISO-8859-1 and GBK, so the same
// body can be stored in each of the encodings without loss.
const std::wstring kBody =
    L"<card nType=\"2\" strName=\"Jos\x00E9 M\x00FCller \x00D7 &amp; co\">\n"
    L"  <line strKey=\"caf\x00E9\">r\x00E9sum\x00E9 \x00FC</line>\n"
    L"  <empty/>\n"
    L"</card>\n";

// The unit of length depends on the entry: bytes for 8-bit files, 16-bit units for UTF-16, and
// wide characters after conversion.
std::string Log(const std::string& id, const std::string& encoding, size_t length) {
    return "<" + id + " encoding=\"" + encoding + "\" length=\"" + std::to_string(length) + "\"/>";
}

}  // namespace

TEST(MarkupFile, OneDocumentInSixEncodingsLoadsToTheSameText) {
    const std::string dir = testsupport::TempDir();
    const std::wstring plain = L"<?xml version=\"1.0\"?>\n" + kBody;
    const std::wstring latin1 = L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + kBody;
    const std::wstring gbk = L"<?xml version=\"1.0\" encoding=\"GBK\"?>\n" + kBody;
    const std::string utf8 = testsupport::Utf8FromWide(plain);
    const std::string utf16 = Utf16(plain, false);
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring text;
        int flags;
        std::string log;
    };
    // The read length leaves out the mark: the utf8bom file is three bytes longer than the logged
    // utf8.size(). ISO-8859-1 has one byte per character, so latin1.size() serves, while GBK takes
    // two for each accented letter and its length comes from the encoded bytes. The flags are 4, 1
    // and 0x80 for the three marked files and 0 for the rest.
    const std::vector<Case> cases = {
        {"utf8bom", "\xEF\xBB\xBF" + utf8, plain, 4,
         "<bom/>" + Log("read", "UTF-8", utf8.size()) + Log("converted_to", "UTF-32", plain.size())},
        {"utf8", utf8, plain, 0, Log("read", "UTF-8", utf8.size()) + Log("converted_to", "UTF-32", plain.size())},
        {"utf16le", "\xFF\xFE" + utf16, plain, 1,
         "<bom/>" + Log("read", "UTF-16LE", plain.size()) + Log("converted_to", "UTF-32", plain.size())},
        {"utf16be", "\xFE\xFF" + Utf16(plain, true), plain, 0x80,
         "<bom/>" + Log("read", "UTF-16BE", plain.size()) + "<endian_swap/>" +
             Log("converted_to", "UTF-32", plain.size())},
        {"latin1", Encode(latin1, "ISO-8859-1"), latin1, 0,
         Log("read", "ISO-8859-1", latin1.size()) + Log("converted_to", "UTF-32", latin1.size())},
        {"gbk", Encode(gbk, "GBK"), gbk, 0,
         Log("read", "GBK", Encode(gbk, "GBK").size()) + Log("converted_to", "UTF-32", gbk.size())},
    };
    std::wstring canonical;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name + ".xml";
        ASSERT_TRUE(testsupport::WriteBytes(path, c.bytes));
        CMarkup doc;
        ASSERT_EQ(doc.Load(path), 1);
        EXPECT_EQ(doc.GetDoc(), c.text);
        EXPECT_EQ(testsupport::Utf8FromWide(doc.GetResult()), c.log);
        EXPECT_EQ(doc.GetDocFlags(), c.flags);
        const std::wstring form = testsupport::CanonicalForm(doc);
        // The first case sets the form that the others must match. The texts differ in their XML
        // declaration, so this also requires the canonical form to be independent of the encoding
        // named there.
        if (canonical.empty()) canonical = form;
        EXPECT_EQ(form, canonical);
        ASSERT_TRUE(doc.FindElem(L"card"));
        // The source has &amp; in this attribute, so the value is checked after decoding.
        EXPECT_EQ(doc.x_GetAttrib(doc.m_iPos, L"strName"), L"Jos\x00E9 M\x00FCller \x00D7 & co");
    }
    // Uses the file the loop wrote for its first case. GetError turns the log entries into one
    // readable line.
    CMarkup bom;
    bom.Load(dir + "/utf8bom.xml");
    EXPECT_EQ(bom.GetError(), L"BOM + UTF-8 length " + std::to_wstring(utf8.size()) + L" to UTF-32 length " +
                                  std::to_wstring(plain.size()));
}

TEST(MarkupFile, DetectionRoads) {
    const std::string dir = testsupport::TempDir();
    const std::wstring chinese = L"<r a=\"\x4E2D\x6587\">\x8EAB\x4EFD\x8BC1</r>";
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring text;
        std::string log;
        // The value Load must answer. It is 0 for the cases that end with no text at all, even
        // where the file itself could be read.
        int loaded;
    };
    // The line break and blank keep the file from starting with '<', which is what sends it to the
    // UTF-8 test. They are also the 2 added to chinese.size() in the expected log.
    const std::string spaced = "\n " + testsupport::Utf8FromWide(chinese);
    // Eight ASCII characters become 16 bytes, every second one zero. Removing those 8 zeros leaves
    // the original text.
    const std::string ascii16 = Utf16(L"<r>x</r>", false);
    const std::string htmlHead = "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=ISO-8859-1\"/>"
                                 "</head><body>caf";
    const std::string html = htmlHead + "\xE9</body></html>";
    // The 1,100 blanks push the meta tag out of the range that is searched. The file is then read
    // as UTF-8, where the single byte E9 is invalid and becomes '?'.
    const std::string lateHead = "<html>" + std::string(1100, ' ') +
                                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\"/>caf";
    const std::string lateMeta = lateHead + "\xE9</html>";
    const std::string unreadable = "<?xml version=\"1.0\" encoding=\"x-mac-thai\"?><r/>";
    // Lengths in the log can be checked by hand: " <r>caf\xE9</r>" has 12 bytes and gives 12
    // characters. The "nulls" case needs its explicit length of 10, since the string would
    // otherwise end at the embedded zero, and it shrinks to 9 characters.
    const std::vector<Case> cases = {
        // No mark, no declaration, white space first, valid UTF-8: the test decides.
        {"spaced", spaced, testsupport::WideFromUtf8(spaced),
         Log("read", "UTF-8", spaced.size()) + "<utf8_detection/>" + Log("converted_to", "UTF-32", chinese.size() + 2), 1},
        // Not UTF-8 and not starting with '<': the platform's default set (ASCII here) gives '?'.
        {"ansi", " <r>caf\xE9</r>", L" <r>caf?</r>",
         Log("read", "", 12) + "<utf8_detection/>" + Log("converted_to", "UTF-32", 12), 1},
        // UTF-16LE without a mark: read as bytes starting with '<'; its zero bytes go.
        {"ascii16", ascii16, L"<r>x</r>",
         Log("read", "UTF-8", 16) + "<nulls_removed count=\"8\"/>" + Log("converted_to", "UTF-32", 8), 1},
        {"nulls", std::string("<r>a\0b</r>", 10), L"<r>ab</r>",
         Log("read", "UTF-8", 10) + "<nulls_removed count=\"1\"/>" + Log("converted_to", "UTF-32", 9), 1},
        {"html", html, testsupport::WideFromUtf8(htmlHead) + L"\x00E9</body></html>",
         Log("read", "ISO-8859-1", html.size()) + Log("converted_to", "UTF-32", html.size()), 1},
        // The meta tag lies past the first 1,024 bytes: not seen.
        {"latemeta", lateMeta, testsupport::WideFromUtf8(lateHead) + L"?</html>",
         Log("read", "UTF-8", lateMeta.size()) + Log("converted_to", "UTF-32", lateMeta.size()), 1},
        {"empty", "", L"", Log("read", "", 0), 0},
        {"bomonly", "\xEF\xBB\xBF", L"", "<bom/>" + Log("read", "UTF-8", 0), 0},
        // A name of the table without a converter behind it: no characters.
        {"unreadable", unreadable, L"", Log("read", "x-mac-thai", unreadable.size()) + Log("converted_to", "UTF-32", 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name + ".xml";
        ASSERT_TRUE(testsupport::WriteBytes(path, c.bytes));
        CMarkup doc;
        // Failing cases go on to the next two checks as well, because the text must be empty and
        // the log complete when Load answers 0.
        EXPECT_EQ(doc.Load(path), c.loaded);
        EXPECT_EQ(doc.GetDoc(), c.text);
        EXPECT_EQ(testsupport::Utf8FromWide(doc.GetResult()), c.log);
    }
}

TEST(MarkupFile, TableNamesWithoutAConverterFallBackToTheSameCodePage) {
    const std::string dir = testsupport::TempDir();
    // declared is the name written in the XML declaration, and reference is the name under which
    // iconv produces the expected bytes.
    struct Case { const char* declared; const char* reference; std::wstring text; };
    // In the x-mac-ce text the literal is split before "d", because d is a hex digit and would
    // otherwise become part of the escape for U+00F3.
    const Case cases[] = {
        {"ks_c_5601-1987", "CP949", L"\xD55C\xAD6D\xC5B4"},
        {"x-mac-cyrillic", "MAC-CYRILLIC", L"\x041F\x0440\x0438\x0432\x0435\x0442"},
        {"x-cp20936", "GB2312", L"\x4E2D\x6587"},
        {"csgb231280", "GB2312", L"\x4E2D\x6587"},
        {"x-sjis", "CP932", L"\x65E5\x672C"},
        {"x-mac-ce", "MAC-CENTRALEUROPE", L"\x0141\x00F3" L"d\x017A"},
        {"dos-874", "CP874", L"\x0E44\x0E17\x0E22"},
        {"visual", "ISO-8859-8", L"\x05E9\x05DC\x05D5\x05DD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        const std::wstring declared = testsupport::WideFromUtf8(c.declared);
        const std::wstring text = L"<?xml version=\"1.0\" encoding=\"" + declared + L"\"?><r>" + c.text + L"</r>";
        const std::string path = dir + "/" + c.declared + ".xml";
        // The declaration is encoded along with the content. It is plain ASCII, which these sets
        // share, so it can be read before the encoding is known.
        ASSERT_TRUE(testsupport::WriteBytes(path, Encode(text, c.reference)));
        CMarkup doc;
        ASSERT_EQ(doc.Load(path), 1);
        EXPECT_EQ(doc.GetDoc(), text);
        // Saved back in the declared encoding through the same fallback.
        ASSERT_EQ(doc.Save(path), 1);
        // The comparison is byte for byte, so saving must choose the same set as loading did and
        // keep the declared name in the text.
        EXPECT_EQ(testsupport::ReadBytes(path), Encode(text, c.reference));
    }
}

TEST(MarkupFile, EncodingNamesToCodePages) {
    struct Case { const wchar_t* name; int codePage; };
    // Letter case can matter: "UTF-32" answers 65005 but "utf-32" answers 12000, while both
    // spellings of UTF-8 agree. The empty name answers 0 and an unknown one -1, so callers can
    // tell "none given" from "not recognised".
    const Case cases[] = {
        {L"UTF-8", 65001}, {L"utf-8", 65001},  {L"Utf8", 65001},   {L"UTF-32", 65005}, {L"UTF-32BE", 65005},
        {L"utf-32", 12000}, {L"GBK", 936},     {L"gb2312", 936},   {L"Shift_JIS", 932}, {L"cp1256 ", 1256},
        {L"cp1256", 1256}, {L"ISO-8859-1", 28591}, {L"latin1", 28591}, {L"x-mac-thai", 10021},
        {L"ks_c_5601-1987", 949}, {L"UTF-16", 1200}, {L"unicodeFFFE", 1201}, {L"", 0}, {L"nope", -1},
        {L"cp500", 775},
    };
    for (const Case& c : cases) EXPECT_EQ(CMarkup::x_GetEncodingCodePage(c.name), c.codePage) << testsupport::Utf8FromWide(c.name);
    // A name of 100 characters is answered like an unknown one, and a null pointer like an empty
    // name.
    EXPECT_EQ(CMarkup::GetEncodingCodePage(std::wstring(100, L'a').c_str()), -1);
    EXPECT_EQ(CMarkup::GetEncodingCodePage(nullptr), 0);
    EXPECT_EQ(CMarkup::GetDeclaredEncoding(L"<?xml version='1.0' encoding='koi8-r'?><r/>"), L"koi8-r");
    // One blank before the declaration is enough for it not to count; XML allows it only at the
    // very start.
    EXPECT_EQ(CMarkup::GetDeclaredEncoding(L" <?xml version='1.0' encoding='koi8-r'?><r/>"), L"");
    EXPECT_EQ(CMarkup::GetDeclaredEncoding(L"<?xml version='1.0'?><r/>"), L"");
    // An HTML page has no XML declaration, so the charset comes from the meta tag. Upper-case
    // names and a missing end tag must not matter.
    EXPECT_EQ(CMarkup::GetDeclaredEncoding(L"<HTML><META HTTP-EQUIV='Content-Type' CONTENT='text/html;charset=big5'>"),
              L"big5");
    // Nothing is found in these two: in the first the meta tag follows a closed head, in the
    // second the root is not html.
    EXPECT_EQ(CMarkup::GetDeclaredEncoding(L"<html><head></head><meta http-equiv='Content-Type' content='charset=x'>"), L"");
    EXPECT_EQ(CMarkup::GetDeclaredEncoding(L"<r><meta http-equiv='Content-Type' content='charset=x'/></r>"), L"");
}

TEST(MarkupFile, UtfHelpers) {
    // nonAscii counts sequences, not bytes: a three-byte and a four-byte character together give
    // 2. cutAtEnd tells a sequence broken off by the end of the data, such as E4 B8, from a wrong
    // byte such as FF. Scanning stops at a zero byte, so the FF after it is not seen.
    struct Case { std::string bytes; int valid; int nonAscii; bool cutAtEnd; };
    const Case cases[] = {
        {"abc", 1, 0, false},           {"caf\xC3\xA9", 1, 1, false}, {"\xE4\xB8\xAD\xF0\x9F\x98\x80", 1, 2, false},
        {"ab\xE4\xB8", 0, 1, true},     {"\xFF", 0, 1, false},        {"\xC3" "A", 0, 1, false},
        {"\x80\x80", 1, 1, false},      {std::string("a\0\xFF", 3), 1, 0, false},
    };
    for (const Case& c : cases) {
        // Starting at -1 makes a count that was never written fail, even where 0 is expected.
        int count = -1;
        bool cut = false;
        EXPECT_EQ(CMarkup::DetectUTF8(c.bytes.data(), static_cast<int>(c.bytes.size()), &count, &cut), c.valid);
        EXPECT_EQ(count, c.nonAscii);
        EXPECT_EQ(cut, c.cutAtEnd);
    }
    char bytes[8] = {};
    int n = 0;
    CMarkup::EncodeCharUTF8(0x1F600, bytes, n);
    EXPECT_EQ(std::string(bytes, 4), "\xF0\x9F\x98\x80");
    const char* p = bytes;
    EXPECT_EQ(CMarkup::DecodeCharUTF8(p, bytes + 4), 0x1F600);
    p = bytes;
    EXPECT_EQ(CMarkup::DecodeCharUTF8(p, bytes + 2), -1);  // cut off by the end
    unsigned short units[4] = {};
    n = 0;
    // 0x1F600 - 0x10000 is 0xF600. Its upper ten bits, 0x3D, are added to 0xD800 and its lower
    // ten, 0x200, to 0xDC00, giving the pair D83D DE00.
    CMarkup::EncodeCharUTF16(0x1F600, units, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(units[0], 0xD83D);
    EXPECT_EQ(units[1], 0xDE00);
    const unsigned short* u = units;
    EXPECT_EQ(CMarkup::DecodeCharUTF16(u, units + 2), 0x1F600);
    // A first surrogate must be followed by a second one. The zero here is not one, so decoding
    // answers -1, and UTF16To8 writes '?' in its place.
    const unsigned short lone[] = {0xD83D, 0};
    u = lone;
    EXPECT_EQ(CMarkup::DecodeCharUTF16(u), -1);
    char out[8];
    EXPECT_EQ(CMarkup::UTF16To8(out, lone, 8), 1);
    EXPECT_STREQ(out, "?");
    const unsigned short abcd[] = {'a', 'b', 0x4E2D, 0};
    // The filler shows how far the next call writes: the terminator must be at index 2 and index 3
    // must stay untouched.
    std::fill(out, out + 8, 'x');
    EXPECT_EQ(CMarkup::UTF16To8(out, abcd, 4), 2);  // the third character does not fit
    EXPECT_EQ(out[2], '\0');                        // and the text is still terminated
    EXPECT_EQ(out[3], 'x');
    // Without a buffer the function only measures: one byte each for a and b and three for U+4E2D
    // make 5.
    EXPECT_EQ(CMarkup::UTF16To8(nullptr, abcd, 0), 5);
    // The same in the other direction: a and U+4E2D take one unit each and U+1F600 takes two, so
    // 4.
    EXPECT_EQ(CMarkup::UTF8To16(nullptr, "a\xE4\xB8\xAD\xF0\x9F\x98\x80", 8), 4);
    unsigned short wide[8] = {};
    // The count of 3 covers a, b and the zero that ends the text; c and d are not converted.
    EXPECT_EQ(CMarkup::UTF8To16(wide, "ab\0cd", 5), 3);  // the NUL ends it
    EXPECT_EQ(wide[1], 'b');
}

TEST(MarkupFile, FailurePathsAnswerFileErrors) {
    const std::string dir = testsupport::TempDir();
    // The document starts with content so that the checks below can show that a failed Load drops
    // the old text and resets the position.
    CMarkup doc(L"<old/>");
    EXPECT_EQ(doc.Load(dir + "/missing.xml"), 0);
    // The message and number are the system's own for the error: 2 for a missing file, 21 for a
    // directory, 22 for an invalid argument.
    EXPECT_EQ(doc.GetResult(), L"<file_error msg=\"No such file or directory\" n=\"2\"/>");
    EXPECT_EQ(doc.GetError(), L"No such file or directory");
    EXPECT_TRUE(doc.GetDoc().empty());
    EXPECT_FALSE(doc.FindElem());
    EXPECT_EQ(doc.m_iPos, 0);

    EXPECT_EQ(doc.Load(dir), 0);  // a directory
    EXPECT_EQ(doc.GetResult(), L"<file_error msg=\"Is a directory\" n=\"21\"/>");
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(doc.Load(fifo), 0);  // refused at once instead of waiting for a writer
    EXPECT_EQ(doc.GetResult(), L"<file_error msg=\"Invalid argument\" n=\"22\"/>");
    // The cast picks the overload for narrow paths, since a bare nullptr could match more than one
    // pointer type.
    EXPECT_EQ(doc.Load(static_cast<const char*>(nullptr)), 0);

    doc.SetDoc(L"<r/>");
    EXPECT_EQ(doc.Save(dir + "/no/such/dir/out.xml"), 0);
    // Searched for instead of compared whole, so other entries in the result do not matter.
    EXPECT_NE(doc.GetResult().find(L"<file_error msg=\"No such file or directory\" n=\"2\"/>"), std::wstring::npos);
    EXPECT_EQ(doc.Save(dir), 0);
    EXPECT_NE(doc.GetResult().find(L"<file_error msg=\"Is a directory\" n=\"21\"/>"), std::wstring::npos);
    // Opening a pipe for writing would normally wait for a reader, so saving has to refuse it as
    // loading does.
    EXPECT_EQ(doc.Save(fifo), 0);

    // A path is only a name: characters a shell or a formatter would read stay literal.
    const std::string odd = dir + "/a $(touch x)|%s%n;'.xml";
    EXPECT_EQ(doc.Save(odd), 1);
    CMarkup back;
    EXPECT_EQ(back.Load(odd), 1);
    EXPECT_EQ(back.GetDoc(), L"<r/>");
    struct stat info {};
    EXPECT_NE(stat((dir + "/x").c_str(), &info), 0);
}

TEST(MarkupFile, SavingKeepsTheEncodingItWasReadIn) {
    const std::string dir = testsupport::TempDir();
    const std::wstring body = L"<r a=\"caf\x00E9\">\x00FC</r>";
    struct Case {
        const char* name;
        std::string bytes;
        std::string saved;  // the file Save writes for the same text
    };
    const std::wstring latin1 = L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body;
    const std::vector<Case> cases = {
        {"utf8bom", "\xEF\xBB\xBF" + testsupport::Utf8FromWide(body), "\xEF\xBB\xBF" + testsupport::Utf8FromWide(body)},
        {"utf8", testsupport::Utf8FromWide(body), testsupport::Utf8FromWide(body)},
        {"utf16le", "\xFF\xFE" + Utf16(body, false), "\xFF\xFE" + Utf16(body, false)},
        {"utf16be", "\xFE\xFF" + Utf16(body, true), "\xFE\xFF" + Utf16(body, true)},
        {"latin1", Encode(latin1, "ISO-8859-1"), Encode(latin1, "ISO-8859-1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = dir + "/" + c.name + ".xml";
        const std::string out = dir + "/" + c.name + "-saved.xml";
        ASSERT_TRUE(testsupport::WriteBytes(in, c.bytes));
        CMarkup doc;
        ASSERT_EQ(doc.Load(in), 1);
        ASSERT_EQ(doc.Save(out), 1);
        // The whole file is compared, so a mark that is lost, added or doubled fails here, and so
        // does a swapped byte order.
        EXPECT_EQ(testsupport::ReadBytes(out), c.saved);
    }
    // The log of a UTF-16BE save: mark, conversion, swap, write.
    CMarkup be;
    ASSERT_EQ(be.Load(dir + "/utf16be.xml"), 1);
    // The log of the Load is cleared so that the comparison below sees only what Save adds.
    be.m_strResult.clear();
    ASSERT_EQ(be.Save(dir + "/be2.xml"), 1);
    EXPECT_EQ(testsupport::Utf8FromWide(be.GetResult()),
              "<bom/>" + Log("converted_from", "UTF-32", body.size()) + "<endian_swap/>" +
                  Log("write", "UTF-16BE", body.size()));

    // Characters the target cannot hold become '?' and the loss is logged.
    CMarkup lossy((L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\x4E2D" + std::wstring(L"</r>")).c_str());
    // A loss does not make Save fail: it answers 1, and the log entry is the sign that a character
    // was replaced.
    ASSERT_EQ(lossy.Save(dir + "/lossy.xml"), 1);
    EXPECT_NE(lossy.GetResult().find(L"<conversion_loss/>"), std::wstring::npos);
    EXPECT_EQ(testsupport::ReadBytes(dir + "/lossy.xml"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>?</r>");

    // An empty document with a mark asked for: only the mark.
    CMarkup empty;
    empty.SetDocFlags(libRURuzuKernal::MDF_UTF8PREAMBLE);
    // With no text there is still something to write, so Save answers 1. The logged length is 0
    // because the mark is not counted.
    ASSERT_EQ(empty.Save(dir + "/empty.xml"), 1);
    EXPECT_EQ(testsupport::ReadBytes(dir + "/empty.xml"), "\xEF\xBB\xBF");
    EXPECT_EQ(testsupport::Utf8FromWide(empty.GetResult()), "<bom/>" + Log("write", "UTF-8", 0));
}
