// Text encodings: the encoding-name table (names to Windows code-page numbers), conversions
// between the document's wide text, UTF-8, UTF-16 and every other encoding (through the C
// library's iconv), ragged ends of partial reads, and the UTF helpers of the class.
//
// UTF-8, UTF-16 and the internal UTF-32 text are converted here without iconv.  Every other
// encoding goes to iconv under its own name; where the C library does not know a name of the
// table (code-page aliases such as ks_c_5601-1987, x-mac-*, x-cp20936), the C library's name
// for the same code page is used instead when there is one.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <unordered_map>
#include <vector>

#include "foundation/text/CommanfuncRURuzu.h"
#include "foundation/xml/Markup.h"
#include "foundation/xml/MarkupInternal.h"

namespace libRURuzuKernal {

namespace {

// The three pages converted here by hand; PerformConversion compares source and target with them
// and sends the other combinations to IConv. This one comes only from the capital-letter check in
// x_GetEncodingCodePage: lower-case "utf-32" misses that check and gets 12000 from the table.
constexpr int kCpInternal = 65005;  // the document's wide text: "UTF-32" in capitals
constexpr int kCpUtf8 = 65001;
constexpr int kCpUtf16 = 1200;      // machine order, little-endian here

// One row of the name table. EncodingNameTable splits the list at its commas without trimming, and
// x_GetEncodingCodePage looks names up after folding A-Z, so a name with a capital in it would
// never be found.
struct CodePageNames {
    int codePage;
    const wchar_t* names;  // comma-separated, lower case
};

// clang-format off
const CodePageNames kEncodingNames[] = {
    {154, L"cp154,csptcp154,cyrillic-asian,pt154,ptcp154"},
    {437, L"codepage437,cp437,cspc8,cspc8codepage437,ibm437"},
    {708, L"asmo-708"},
    {720, L"dos-720"},
    {737, L"cp737,ibm737"},
    {775, L"cp500,cp775,csibm500,cspc775baltic,ebcdic-cp-be,ebcdic-cp-ch,ibm775"},
    {850, L"cp850,cspc850multilingual,ibm850"},
    {852, L"cp852,cspcp852,ibm852"},
    {853, L"cp853"},
    {855, L"cp855,csibm855,ibm855"},
    {857, L"cp857,csibm857,ibm857"},
    {858, L"ccsid00858,cp00858,cp858,ibm00858,pc-multilingual-850+euro"},
    {860, L"cp860,csibm860,ibm860"},
    {861, L"cp-is,cp861,csibm861,ibm861"},
    {862, L"cp862,cspc862latinhebrew,dos-862,ibm862"},
    {863, L"cp863,csibm863,ibm863"},
    {864, L"cp864,csibm864,ibm864"},
    {865, L"cp865,csibm865,ibm865"},
    {866, L"cp866,csibm866,ibm866"},
    {869, L"cp-gr,cp869,csibm869,ibm869"},
    {874, L"cp874,dos-874,iso-8859-11,tis-620,windows-874"},
    {932, L"cp932,csshiftjis,cswindows31j,ms932,ms_kanji,shifft_jis,shifft_jis-ms,shift-jis,shift_jis,sjis,sjis-ms,"
          L"sjis-open,sjis-win,windows-31j,windows-932,x-ms-cp932,x-sjis"},
    {936, L"chinese,cn-gb,cp936,csgb2312,csgb231280,csiso58gb231280,gb2312,gb2312-80,gb231280,gb_2312-80,gbk,"
          L"iso-ir-58,ms936,windows-936"},
    {949, L"cp949,csksc56011987,iso-ir-149,korean,ks-c-5601,ks-c5601,ks_c_5601,ks_c_5601-1987,ks_c_5601-1989,"
          L"ks_c_5601_1987,ksc5601,ksc_5601,uhc"},
    {950, L"big5,big5-hkscs,cn-big5,cp950,csbig5,x-x-big5"},
    {1125, L"cp1125"},
    {1133, L"cp1133,ibm-cp1133"},
    {1200, L"cp1200,ucs-2,ucs-2le,unicode,utf-16,utf-16le,utf16,utf16le"},
    {1201, L"cp1201,ucs-2be,unicodefffe,utf-16be,utf16be"},
    {1250, L"cp1250,ms-ee,windows-1250,x-cp1250"},
    {1251, L"cp1251,ms-cyrl,windows-1251,x-cp1251"},
    {1252, L"cp1252,ms-ansi,windows-1252,x-ansi"},
    {1253, L"cp1253,ms-greek,windows-1253"},
    {1254, L"cp1254,ms-turk,windows-1254"},
    {1255, L"cp1255,ms-hebr,windows-1255"},
    {1256, L"cp1256,cp1256 ,ms-arab,windows-1256"},
    {1257, L"cp1257,winbaltrim,windows-1257"},
    {1258, L"cp1258,windows-1258"},
    {1361, L"cp1361,johab"},
    {10000, L"csmacintosh,mac,macintosh"},
    {10001, L"x-mac-japanese"},
    {10002, L"x-mac-chinesetrad"},
    {10003, L"x-mac-korean"},
    {10004, L"x-mac-arabic"},
    {10005, L"x-mac-hebrew"},
    {10006, L"x-mac-greek"},
    {10007, L"x-mac-cyrillic"},
    {10008, L"x-mac-chinesesimp"},
    {10010, L"x-mac-romanian"},
    {10017, L"x-mac-ukrainian"},
    {10021, L"x-mac-thai"},
    {10029, L"x-mac-ce"},
    {10079, L"x-mac-icelandic"},
    {10081, L"x-mac-turkish"},
    {10082, L"x-mac-croatian"},
    {12000, L"cp12000,utf-32,utf-32le,utf32,utf32le"},
    {12001, L"cp12001,utf-32be,utf32be"},
    {20000, L"x-chinese-cns,x-chinese_cns"},
    {20001, L"x-cp20001"},
    {20002, L"x-chinese-eten,x_chinese-eten"},
    {20003, L"x-cp20003"},
    {20004, L"x-cp20004"},
    {20005, L"x-cp20005"},
    {20105, L"x-ia5"},
    {20106, L"x-ia5-german"},
    {20107, L"x-ia5-swedish"},
    {20108, L"x-ia5-norwegian"},
    {20127, L"ansi_x3.4-1968,ansi_x3.4-1986,ascii,cp367,csascii,ibm367,iso-ir-6,iso-ir-6us,iso646-us,"
            L"iso_646.irv:1991,us,us-ascii"},
    {20261, L"x-cp20261"},
    {20269, L"x-cp20269"},
    {20866, L"cskoi8r,koi,koi8,koi8-r,koi8r"},
    {20932, L"cseucpkdfmtjapanese,euc-jp,extended_unix_code_packed_format_for_japanese"},
    {20936, L"x-cp20936"},
    {20949, L"x-cp20949"},
    {21866, L"koi8-ru,koi8-u"},
    {28591, L"cp819,csisolatin1,ibm819,iso-8859-1,iso-ir-100,iso8859-1,iso_8859-1,iso_8859-1:1987,l1,latin1"},
    {28592, L"csisolatin2,iso-8859-2,iso-ir-101,iso8859-2,iso_8859-2,iso_8859-2:1987,l2,latin2"},
    {28593, L"csisolatin3,iso-8859-3,iso-ir-109,iso8859-3,iso_8859-3,iso_8859-3:1988,l3,latin3"},
    {28594, L"csisolatin4,iso-8859-4,iso-ir-110,iso8859-4,iso_8859-4,iso_8859-4:1988,l4,latin4"},
    {28595, L"csisolatin5,csisolatincyrillic,cyrillic,iso-8859-5,iso-ir-144,iso8859-5,iso_8859-5,iso_8859-5:1988"},
    {28596, L"arabic,csisolatinarabic,ecma-114,iso-8859-6,iso-ir-127,iso8859-6,iso_8859-6,iso_8859-6:1987"},
    {28597, L"csisolatingreek,ecma-118,elot_928,greek,greek8,iso-8859-7,iso-ir-126,iso8859-7,iso_8859-7,"
            L"iso_8859-7:1987"},
    {28598, L"csisolatinhebrew,hebrew,iso-8859-8,iso-ir-138,iso8859-8,iso_8859-8,iso_8859-8:1988,visual"},
    {28599, L"iso-8859-9,iso-ir-148,iso8859-9,iso_8859-9,iso_8859-9:1989,l5,latin5"},
    {28603, L"iso-8859-13,iso8859-13"},
    {28605, L"iso-8859-15,iso8859-15,iso_8859-15,l9,latin-9,latin9"},
    {29001, L"x-europa"},
    {38598, L"iso-8859-8-i,iso8859-8-i,logical"},
    {50220, L"iso-2022-jp"},
    {50221, L"_iso-2022-jp,cp50221,csiso2022jp,iso-2022-jp-ms,iso2022-jp-ms,ms50221,windows-50221"},
    {50222, L"_iso-2022-jp$sio"},
    {50225, L"csiso2022kr,iso-2022-kr,iso2022-kr"},
    {50227, L"x-cp50227"},
    {51932, L"cp51932,ms51932,windows-51932,x-euc,x-euc-jp"},
    {51936, L"euc-cn,x-euc-cn"},
    {51949, L"cseuckr,euc-kr"},
    {52936, L"hz-gb-2312"},
    {54936, L"gb18030,iso-4873:1986"},
    {57002, L"x-iscii-de"},
    {57003, L"x-iscii-be"},
    {57004, L"x-iscii-ta"},
    {57005, L"x-iscii-te"},
    {57006, L"x-iscii-as"},
    {57007, L"x-iscii-or"},
    {57008, L"x-iscii-ka"},
    {57009, L"x-iscii-ma"},
    {57010, L"x-iscii-gu"},
    {57011, L"x-iscii-pa"},
    {65000, L"csunicode11utf7,unicode-1-1-utf-7,utf-7,x-unicode-2-0-utf-7"},
    {65001, L"cp65001,unicode-1-1-utf-8,unicode-2-0-utf-8,utf-8,utf8,x-unicode-2-0-utf-8"},
};

// The C library's name of a code page, for table names it does not know itself.  Code pages
// missing here have no counterpart in the C library (720, 853, most x-mac-*, the IA5 IRV,
// CNS, ETEN and Europa sets, 20001 to 20005, HZ, ISCII), and names of them convert nothing.
const std::pair<int, const char*> kCLibraryNames[] = {
    {154, "PT154"},          {437, "CP437"},          {737, "CP737"},           {858, "CP858"},
    {861, "CP861"},          {862, "CP862"},          {874, "CP874"},           {932, "CP932"},
    {936, "CP936"},          {949, "CP949"},          {950, "CP950"},           {1133, "CP1133"},
    {1200, "UTF-16LE"},      {1201, "UTF-16BE"},      {1250, "CP1250"},         {1251, "CP1251"},
    {1252, "CP1252"},        {10007, "MAC-CYRILLIC"}, {10017, "MAC-UK"},        {10029, "MAC-CENTRALEUROPE"},
    {10079, "MAC-IS"},       {12000, "UTF-32LE"},     {12001, "UTF-32BE"},      {20106, "ISO646-DE"},
    {20107, "ISO646-SE"},    {20108, "ISO646-NO"},    {20127, "ASCII"},         {20261, "T.61-8BIT"},
    {20269, "ISO_6937"},     {20866, "KOI8-R"},       {20932, "EUC-JP"},        {20936, "GB2312"},
    {20949, "EUC-KR"},       {28598, "ISO-8859-8"},   {28605, "ISO-8859-15"},   {38598, "ISO-8859-8"},
    {50221, "ISO-2022-JP"},  {50222, "ISO-2022-JP"},  {50225, "ISO-2022-KR"},   {50227, "ISO-2022-CN"},
    {51932, "EUC-JP-MS"},    {51936, "EUC-CN"},       {54936, "GB18030"},       {65000, "UTF-7"},
    {65001, "UTF-8"},
};
// clang-format on

const std::unordered_map<std::wstring, int>& EncodingNameTable() {
    // Built on the first call and kept for the life of the program; initialisation of a local
    // static runs once even when several threads arrive together.
    static const std::unordered_map<std::wstring, int> table = [] {
        std::unordered_map<std::wstring, int> names;
        for (const CodePageNames& row : kEncodingNames) {
            const std::wstring list(row.names);
            size_t at = 0;
            // For "cp737,ibm737" (12 characters) the comma is at 5, so "cp737" is stored and the
            // scan goes on at 6; no further comma sets the end to 12, "ibm737" is stored, and 13
            // ends the loop.
            while (at <= list.size()) {
                size_t comma = list.find(L',', at);
                if (comma == std::wstring::npos) comma = list.size();
                // emplace keeps an existing entry, so a name listed in two rows would stay with
                // the earlier row's page.
                names.emplace(list.substr(at, comma - at), row.codePage);
                at = comma + 1;
            }
        }
        return names;
    }();
    return table;
}

// Linear search by page. Page 0, which CodePageOf gives for an unknown name, has no row, so the
// result is null and IConv keeps the name it was given.
const char* CLibraryName(int codePage) {
    for (const auto& entry : kCLibraryNames) {
        if (entry.first == codePage) return entry.second;
    }
    return nullptr;
}

// Folds the two "no page" answers, 0 for an empty name and -1 for an unknown or overlong one, into
// 0. An unknown name therefore matches none of the special pages and is left for iconv to judge.
int CodePageOf(const wchar_t* name) {
    const int cp = CMarkup::x_GetEncodingCodePage(name);
    return cp < 0 ? 0 : cp;
}

// Multi-byte code pages whose partial reads may end inside a character.
bool IsMultiByteCodePage(int cp) {
    // UTF-8 and UTF-16 are not listed because FindRaggedEnd deals with both before it asks here.
    static const int kCodePages[] = {874,   932,   936,   949,   950,   1361,  10001, 10002, 10003, 10008,
                                     10021, 20000, 20001, 20002, 20003, 20004, 20833, 20932, 20936, 20949,
                                     50220, 50221, 50222, 50225, 50227, 50930, 50931, 50933, 50935, 50937,
                                     50939, 51932, 51936, 51949, 52936, 54936};
    return std::find(std::begin(kCodePages), std::end(kCodePages), cp) != std::end(kCodePages);
}

// Continuation-byte count of a lead byte (bits 5, 4, 3), or -1 for a byte that cannot lead.
int Utf8Continuations(unsigned char lead) {
    // The caller has already ruled out ASCII. The bits are tested from the top down: 0xC3 has bit
    // 5 clear and gives 1, 0xE2 has bit 5 set and bit 4 clear and gives 2, 0xF0 gives 3, and 0xF8
    // gives -1.
    if (!(lead & 0x20)) return 1;
    if (!(lead & 0x10)) return 2;
    if (!(lead & 0x08)) return 3;
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Code pages

int CMarkup::x_GetEncodingCodePage(MCD_CSTR pszEncoding) {
    // Three kinds of answer: 0 for a null or empty name, -1 for a name that is too long or not in
    // the table, otherwise the page. Callers that do not care about the difference go through
    // CodePageOf.
    const wchar_t* name = pszEncoding.pcsz;
    if (!name || !*name) return 0;
    // Must come before the folding: once in lower case, "UTF-32" would be found in the table as
    // 12000 and the document's own text would be sent to iconv. Only the first six characters are
    // compared.
    if (std::wcsncmp(name, L"UTF-32", 6) == 0) return kCpInternal;
    const size_t length = std::wcslen(name);
    // 99 characters is the longest name looked up, the same limit as in IConvName.
    if (length >= 100) return -1;
    std::wstring folded(name, length);
    for (wchar_t& c : folded) {
        // Only A-Z is folded, by adding 32 ('A' 65 to 'a' 97), so the result does not depend on
        // the locale.
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    }
    const auto& table = EncodingNameTable();
    const auto found = table.find(folded);
    return found == table.end() ? -1 : found->second;
}

void CMarkup::x_EndianSwapUTF16(unsigned short* pBuffer, int nCount) {
    // Works in place on 16-bit units, not bytes. 0x1234 gives 0x123400 | 0x12, and the cast keeps
    // the low 16 bits, 0x3412. A second call restores the buffer.
    for (int i = 0; i < nCount; ++i) pBuffer[i] = static_cast<unsigned short>((pBuffer[i] << 8) | (pBuffer[i] >> 8));
}

// ---------------------------------------------------------------------------------------------
// UTF helpers

// The UTF conversions are the text helpers' own: one implementation serves both.

void CMarkup::EncodeCharUTF8(int nUChar, char* pszUTF8, int& nUTF8Len) {
    // PerformConversion relies on two uses of this call: with a null buffer it only adds the size
    // of the character to the length, and with a buffer the length is also the place to write at.
    // The same holds for EncodeCharUTF16.
    CCommanfuncRURuzu::EncodeCharUTF8(nUChar, pszUTF8, nUTF8Len);
}

void CMarkup::EncodeCharUTF16(int nUChar, unsigned short* pwszUTF16, int& nUTF16Len) {
    CCommanfuncRURuzu::EncodeCharUTF16(nUChar, pwszUTF16, nUTF16Len);
}

// The pointer is taken by reference and moves past what was read; the decoding loops in
// PerformConversion have no other step forward. A result of -1 stands for an undecodable sequence,
// which those loops turn into '?'. DecodeCharUTF8 is used in the same way.
int CMarkup::DecodeCharUTF16(const unsigned short*& pszUTF16, const unsigned short* pszUTF16End) {
    return CCommanfuncRURuzu::DecodeCharUTF16(pszUTF16, pszUTF16End);
}

int CMarkup::DecodeCharUTF8(const char*& pszUTF8, const char* pszUTF8End) {
    return CCommanfuncRURuzu::DecodeCharUTF8(pszUTF8, pszUTF8End);
}

int CMarkup::UTF16To8(char* pszUTF8, const unsigned short* pwszUTF16, int nUTF8Count) {
    return CCommanfuncRURuzu::UTF16To8(pszUTF8, pwszUTF16, nUTF8Count);
}

int CMarkup::UTF8To16(unsigned short* pwszUTF16, const char* pszUTF8, int nUTF8Count) {
    return CCommanfuncRURuzu::UTF8To16(pwszUTF16, pszUTF8, nUTF8Count);
}

// Returns 1 when each sequence up to the length or the first zero byte has its continuation bytes,
// else 0. Plain ASCII gives 1 with a count of 0, so a caller that wants to tell ASCII from UTF-8
// needs the count. Both output pointers may be null.
int CMarkup::DetectUTF8(const char* pText, int nTextLen, int* pnNonAsciiChars, bool* bErrorAtEnd) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pText);
    int nonAscii = 0;
    int result = 1;
    if (bErrorAtEnd) *bErrorAtEnd = false;
    for (int i = 0; i < nTextLen && p[i];) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        // Counts characters, not bytes, and does so before the check, so a sequence that fails is
        // included in the count.
        ++nonAscii;
        const int extra = Utf8Continuations(p[i]);
        if (extra < 0) {
            result = 0;
            break;
        }
        int k = 1;
        // Leaving this loop early keeps k at or below extra, which is how the test after it
        // recognises a broken sequence; a full run ends with k at extra + 1.
        for (; k <= extra; ++k) {
            // The text stops inside a sequence. With "caf" and 0xC3 in 4 bytes, i is 3 and i + 1
            // reaches the length: the result is 0, but the flag tells the caller that the cut, not
            // a bad byte, is the cause.
            if (i + k >= nTextLen) {
                if (bErrorAtEnd) *bErrorAtEnd = true;
                break;
            }
            // A byte with the top bit clear, zero included, cannot continue a sequence.
            if (!(p[i + k] & 0x80)) break;
        }
        if (k <= extra) {
            result = 0;
            break;
        }
        // Steps over the lead and its continuations: 0xE2 0x82 0xAC has extra 2 and moves i by 3.
        i += extra + 1;
    }
    if (pnNonAsciiChars) *pnNonAsciiChars = nonAscii;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Conversions

const char* TextEncoding::IConvName(char* szEncoding, const wchar_t* pszEncoding) {
    // Names are limited to 99 characters; a longer one converts nothing.
    const size_t length = std::wcslen(pszEncoding);
    if (length > 99) return nullptr;
    // The comparison is exact, so only the capital form without a byte order is replaced. A name
    // that states its order, such as "UTF-16LE", passes through as it is.
    if (std::wcscmp(pszEncoding, L"UTF-16") == 0) {
        std::strcpy(szEncoding, "UTF-16BE");  // no byte-order mark from the converter
        return szEncoding;
    }
    for (size_t i = 0; i < length; ++i) {
        // Encoding names are ASCII, so the low byte of each wide character is enough. The buffer
        // needs length + 1 bytes, at most 100; IConv supplies 128.
        char c = static_cast<char>(pszEncoding[i] & 0xFF);
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        szEncoding[i] = c;
    }
    szEncoding[length] = '\0';
    return szEncoding;
}

// Converts m_nFromLen source units of nFromCharSize bytes and returns the number of target units
// of nToCharSize bytes. A null pTo only counts; otherwise m_nToCount is the capacity in target
// units. Lost characters are added to m_nFailedChars, which PerformConversion clears beforehand.
int TextEncoding::IConv(void* pTo, int nToCharSize, int nFromCharSize) {
    char toName[128];
    char fromName[128];
    const int fromCp = CodePageOf(m_strFromEncoding.c_str());
    // The internal text is UTF-32 in the machine's byte order.
    const char* from = fromCp == kCpInternal ? "UTF-32LE" : IConvName(fromName, m_strFromEncoding.c_str());
    const char* to = IConvName(toName, m_strToEncoding.c_str());
    // A null name means it was over the length limit; nothing is converted and the result is 0
    // units.
    if (!from || !to) return 0;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // A name the C library does not know: its name for the same code page, when it has one.
        auto opens = [](const char* target, const char* source) {
            // The descriptor is opened only to learn whether the name is known, and is closed at
            // once so that it does not leak.
            const iconv_t probe = iconv_open(target, source);
            if (probe == reinterpret_cast<iconv_t>(-1)) return false;
            iconv_close(probe);
            return true;
        };
        const char* fromAlias = CLibraryName(fromCp);
        const char* toAlias = CLibraryName(CodePageOf(m_strToEncoding.c_str()));
        // Each side is tried against UTF-8 by itself, so only the name that fails is replaced. For
        // "ks_c_5601-1987" the table gives 949 and the alias is "CP949". The internal text has no
        // alias and stays "UTF-32LE".
        if (fromAlias && !opens("UTF-8", from)) from = fromAlias;
        if (toAlias && !opens(to, "UTF-8")) to = toAlias;
        cd = iconv_open(to, from);
        if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    }

    // The cast is there for iconv's parameter type only; iconv moves the pointer and does not
    // write to the source.
    char* in = const_cast<char*>(static_cast<const char*>(m_pFrom));
    size_t inLeft = static_cast<size_t>(m_nFromLen) * static_cast<size_t>(nFromCharSize);
    std::vector<char> scratch;
    char* outStart;
    size_t outSize;
    if (pTo) {
        outStart = static_cast<char*>(pTo);
        outSize = static_cast<size_t>(m_nToCount) * static_cast<size_t>(nToCharSize);
    } else {
        scratch.resize(2048);  // counting: reused from its start whenever it runs low
        outStart = scratch.data();
        outSize = scratch.size();
    }
    char* out = outStart;
    size_t outLeft = outSize;
    size_t produced = 0;
    auto rewindScratch = [&]() {
        // The total is kept in produced, apart from the buffer, so earlier scratch output can be
        // overwritten while counting. A real destination is never rewound, as that would destroy
        // converted text.
        if (!pTo && outLeft < 10) {
            out = outStart;
            outLeft = outSize;
        }
    };
    while (inLeft > 0) {
        rewindScratch();
        char* before = out;
        const size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
        // iconv moves its pointers even when it stops with an error, so the output made before the
        // stop has to be added before the result is examined.
        produced += static_cast<size_t>(out - before);
        if (r != static_cast<size_t>(-1)) {
            // On success iconv returns how many characters it converted in a non-reversible way;
            // these count as lost too.
            m_nFailedChars += static_cast<int>(r);
            break;
        }
        if (errno == EILSEQ) {
            // One source unit skipped, one '?' in its place; counted as a lost character too.
            const size_t skip = std::min(inLeft, static_cast<size_t>(nFromCharSize));
            in += skip;
            inLeft -= skip;
            ++m_nFailedChars;
            rewindScratch();
            // When a real destination has no room left, the '?' is dropped, while the source unit
            // is still skipped and counted as lost.
            if (outLeft >= static_cast<size_t>(nToCharSize)) {
                std::memset(out, 0, static_cast<size_t>(nToCharSize));
                out[0] = '?';  // little-endian unit
                out += nToCharSize;
                outLeft -= static_cast<size_t>(nToCharSize);
                produced += static_cast<size_t>(nToCharSize);
            }
        } else if (errno == E2BIG && !pTo) {
            // While counting, a full scratch buffer is no reason to stop: its contents are already
            // in produced, so writing starts over and the loop continues with the rest of the
            // source.
            out = outStart;
            outLeft = outSize;
        } else {
            break;  // an incomplete sequence at the end, or a full destination
        }
    }
    // A stateful encoding returns to its initial shift state.
    rewindScratch();
    char* before = out;
    // A null source asks iconv for the closing shift sequence. Text in ISO-2022-JP that ends in
    // Japanese needs three more bytes to return to ASCII, and a counting call must include them or
    // the buffer would be too small.
    if (iconv(cd, nullptr, nullptr, &out, &outLeft) != static_cast<size_t>(-1)) produced += static_cast<size_t>(out - before);
    iconv_close(cd);
    return static_cast<int>(produced / static_cast<size_t>(nToCharSize));
}

// Chooses the route by source and target page and returns the number of target units, also left in
// m_nToCount. That field is the capacity on entry when pTo is given, so a counting call with null
// followed by a call with a buffer of that size fits. A null pszToEncoding keeps the target set
// earlier.
int TextEncoding::PerformConversion(void* pTo, const wchar_t* pszToEncoding) {
    if (pszToEncoding) m_strToEncoding = pszToEncoding;
    const int g = CodePageOf(m_strFromEncoding.c_str());
    const int t = CodePageOf(m_strToEncoding.c_str());
    // Only IConv adds to this count; a '?' put in by the decoding loops here leaves it at 0.
    m_nFailedChars = 0;
    const int capacity = pTo ? m_nToCount : 0;
    int n = 0;

    // Decodes UTF-16 units into the destination as code points, UTF-8 bytes or (t == 1200) units.
    auto fromUnits = [&](const unsigned short* p, const unsigned short* end, int target) {
        while (p < end) {
            int c = CMarkup::DecodeCharUTF16(p, end);
            if (c == -1) c = '?';
            if (target == kCpInternal) {
                if (pTo) {
                    if (n >= capacity) break;
                    static_cast<wchar_t*>(pTo)[n] = static_cast<wchar_t>(c);
                }
                ++n;
            } else {
                int need = 0;
                CMarkup::EncodeCharUTF8(c, nullptr, need);
                // The size is measured before writing so that no character is split. With a
                // capacity of 4 and n at 2, a character of 3 bytes would reach 5, so the output
                // ends at 2.
                if (pTo && n + need > capacity) break;
                CMarkup::EncodeCharUTF8(c, static_cast<char*>(pTo), n);
            }
        }
    };

    if (g == kCpUtf16) {
        const unsigned short* p = static_cast<const unsigned short*>(m_pFrom);
        if (t == kCpInternal || t == kCpUtf8) {
            fromUnits(p, p + m_nFromLen, t);
        } else {
            // The sizes are target first, then source: UTF-16 units are two bytes wide, and the
            // result is counted in bytes.
            n = IConv(pTo, 1, 2);
        }
    } else if (g == kCpInternal) {
        // Each wchar_t holds one whole code point, four bytes wide, so no pairs need joining on
        // this side; a code point may still become two units in UTF-16.
        const wchar_t* p = static_cast<const wchar_t*>(m_pFrom);
        if (t == kCpUtf8 || t == kCpUtf16) {
            for (int i = 0; i < m_nFromLen; ++i) {
                int need = 0;
                if (t == kCpUtf8) {
                    CMarkup::EncodeCharUTF8(p[i], nullptr, need);
                } else {
                    CMarkup::EncodeCharUTF16(p[i], nullptr, need);
                }
                // Stops before a character that does not fit whole, which keeps a surrogate pair
                // or a UTF-8 sequence from being cut in half.
                if (pTo && n + need > capacity) break;
                if (t == kCpUtf8) {
                    CMarkup::EncodeCharUTF8(p[i], static_cast<char*>(pTo), n);
                } else {
                    CMarkup::EncodeCharUTF16(p[i], static_cast<unsigned short*>(pTo), n);
                }
            }
        } else if (t == kCpInternal) {
            n = pTo ? std::min(m_nFromLen, capacity) : m_nFromLen;  // the same text
            if (pTo) std::copy(p, p + n, static_cast<wchar_t*>(pTo));
        } else {
            n = IConv(pTo, 1, 4);
        }
    } else if (t == kCpInternal) {
        if (g == kCpUtf8) {
            const char* p = static_cast<const char*>(m_pFrom);
            const char* end = p + m_nFromLen;
            while (p < end) {
                int c = CMarkup::DecodeCharUTF8(p, end);
                if (c == -1) c = '?';
                if (pTo) {
                    if (n >= capacity) break;
                    static_cast<wchar_t*>(pTo)[n] = static_cast<wchar_t>(c);
                }
                ++n;
            }
        } else {
            // Through UTF-16LE units (never more units than source bytes), then decoded.
            std::vector<unsigned short> units(static_cast<size_t>(std::max(m_nFromLen, 1)));
            // A separate object carries the first step, so the target name and the capacity of
            // this one stay untouched.
            TextEncoding step(m_strFromEncoding.c_str(), m_pFrom, m_nFromLen);
            // The byte order is spelled out because these units are decoded next as machine-order
            // numbers; plain "UTF-16" would come out of IConvName as big-endian.
            step.m_strToEncoding = L"UTF-16LE";
            step.m_nToCount = m_nFromLen;
            const int count = step.IConv(units.data(), 2, 1);
            // The step object is dropped after this block, so its losses are carried over here.
            m_nFailedChars = step.m_nFailedChars;
            // Decoding joins surrogate pairs: two units of the intermediate text become one wide
            // character, so n can be smaller than count. In a counting call the first step still
            // writes its units and only this one merely counts.
            fromUnits(units.data(), units.data() + count, kCpInternal);
        }
    } else if (t != kCpUtf16) {
        // Byte-oriented on both sides, for example UTF-8 to windows-1252, so both unit sizes are
        // 1.
        n = IConv(pTo, 1, 1);
    } else if (g == kCpUtf8) {
        const char* p = static_cast<const char*>(m_pFrom);
        const char* end = p + m_nFromLen;
        while (p < end) {
            int c = CMarkup::DecodeCharUTF8(p, end);
            if (c == -1) c = '?';
            int need = 0;
            CMarkup::EncodeCharUTF16(c, nullptr, need);
            if (pTo && n + need > capacity) break;
            CMarkup::EncodeCharUTF16(c, static_cast<unsigned short*>(pTo), n);
        }
    } else {
        n = IConv(pTo, 2, 1);
    }
    m_nToCount = n;
    return n;
}

// Sets how many bytes at the end of a partial read should be held back for the next one. Here
// m_nFromLen is a length in bytes, for UTF-16 as well. Returns 1 when the end could be judged,
// even if nothing is held back, and 0 when no cut was found.
int TextEncoding::FindRaggedEnd(int& nTruncBeforeBytes) {
    nTruncBeforeBytes = 0;
    const int cp = CodePageOf(m_strFromEncoding.c_str());
    const unsigned char* bytes = static_cast<const unsigned char*>(m_pFrom);
    if (cp == kCpUtf16) {
        if (m_nFromLen >= 2) {
            unsigned short last;
            // Reads the last whole unit: with 7 bytes, 7 & ~1 is 6 and the unit starts at byte 4.
            // memcpy is used because the bytes need not be aligned for a 16-bit read.
            std::memcpy(&last, bytes + (m_nFromLen & ~1) - 2, 2);
            // Either half of a surrogate pair at the end holds back that one unit.
            if (last >= 0xD800 && last <= 0xDFFF) nTruncBeforeBytes = 2;
        }
        return 1;
    }
    if (cp == kCpUtf8) {
        const int n = m_nFromLen;
        if (n < 2) {
            nTruncBeforeBytes = (n == 1 && bytes[0] >= 0x80) ? 1 : 0;
            return 1;
        }
        // The last position that is ASCII or starts a complete sequence ends the whole text.
        for (int i = n - 1, steps = 0; steps < n - 1; --i, ++steps) {
            if (bytes[i] < 0x80) {
                // All that follows the ASCII byte is an unfinished sequence. For 'a', 'b', 0xE2,
                // 0x82 neither of the last two positions is complete, i reaches 1, and 4 - 1 - 1
                // holds back 2 bytes.
                nTruncBeforeBytes = n - 1 - i;
                return 1;
            }
            const int extra = Utf8Continuations(bytes[i]);
            if (extra < 0) continue;
            // The range check comes first; the loop after it reads bytes[i + k] only while
            // complete is true and so stays inside the buffer.
            bool complete = i + extra < n;
            for (int k = 1; complete && k <= extra; ++k) complete = (bytes[i + k] & 0x80) != 0;
            if (complete) {
                // Bytes after the complete sequence are held back. In 'a', 0xC3, 0xA9, 0xE2 the
                // sequence at 1 ends before 3, so 4 - 3 leaves 1 byte, the lone lead.
                nTruncBeforeBytes = n - (i + extra + 1);
                return 1;
            }
        }
        return 1;
    }
    // Any other page, an unknown one included, is taken as single-byte: nothing is held back.
    if (!IsMultiByteCodePage(cp)) return 1;

    // Multi-byte: find a cut where the tail converts on its own as it does within the whole.
    auto convert = [this](const unsigned char* p, int length, int limit) {
        TextEncoding part(m_strFromEncoding.c_str(), p, length);
        // These units are only compared with each other and not decoded, so their byte order does
        // not matter.
        part.m_strToEncoding = L"UTF-16";
        // Without a limit, a first call counts the units and a second writes them. With a limit,
        // the counting call is saved and the output is capped at that many units.
        part.m_nToCount = limit > 0 ? limit : part.PerformConversion(nullptr);
        // The extra element keeps data() from being null when the count is 0, which would turn the
        // writing call into a counting one.
        std::vector<unsigned short> units(static_cast<size_t>(part.m_nToCount) + 1);
        units.resize(static_cast<size_t>(part.PerformConversion(units.data())));
        return units;
    };
    const std::vector<unsigned short> whole = convert(bytes, m_nFromLen, 0);
    int matches = 0;
    for (int i = 1; i < 40 && i <= m_nFromLen; ++i) {
        const unsigned char* tailBytes = bytes + m_nFromLen - i;
        const std::vector<unsigned short> tail = convert(tailBytes, i, 80);
        // The size test has to come first: for a tail longer than the whole, whole.end() -
        // tail.size() would point before the start of the vector.
        if (tail.size() > whole.size() || !std::equal(tail.begin(), tail.end(), whole.end() - tail.size())) continue;
        // A tail that begins inside a character can agree with the whole by accident, so the
        // search for a cut waits for the third agreement; later agreeing tails are tried as well.
        if (++matches < 3) continue;
        for (int k = 1; k < i; ++k) {
            std::vector<unsigned short> parts = convert(tailBytes, k, 80);
            const std::vector<unsigned short> rest = convert(tailBytes + k, i - k, 80);
            parts.insert(parts.end(), rest.begin(), rest.end());
            // If both pieces converted apart give the same units as the tail in one go, the cut
            // lies between characters. With i at 4 and k at 2, the last 2 bytes are held back. k
            // grows from 1, so the first cut found is the one that holds back the most.
            if (parts == tail) {
                nTruncBeforeBytes = i - k;
                return 1;
            }
        }
    }
    // No tail of up to 39 bytes gave a usable cut; nTruncBeforeBytes is still 0.
    return 0;
}

}  // namespace libRURuzuKernal
