// Character references: the entity table (the 252 character entities of HTML 4 and apos),
// resolving references in attribute values and data (UnescapeText) and escaping text for
// attribute values, data and the result log (EscapeText).
#include <cwchar>
#include <string>
#include <unordered_map>

#include "foundation/text/CommanfuncRURuzu.h"
#include "foundation/xml/Markup.h"
#include "foundation/xml/MarkupInternal.h"

namespace libRURuzuKernal {

namespace {

// One named character: the name without '&' and ';', and its code point. Case matters, as Agrave
// is 192 and agrave 224, so EntityTable files each name both as written and folded.
struct Entity {
    const wchar_t* name;
    int code;
};

// clang-format off
const Entity kEntities[] = {
    {L"quot", 34}, {L"amp", 38}, {L"apos", 39}, {L"lt", 60}, {L"gt", 62},
    {L"nbsp", 160}, {L"iexcl", 161}, {L"cent", 162}, {L"pound", 163}, {L"curren", 164}, {L"yen", 165},
    {L"brvbar", 166}, {L"sect", 167}, {L"uml", 168}, {L"copy", 169}, {L"ordf", 170}, {L"laquo", 171},
    {L"not", 172}, {L"shy", 173}, {L"reg", 174}, {L"macr", 175}, {L"deg", 176}, {L"plusmn", 177},
    {L"sup2", 178}, {L"sup3", 179}, {L"acute", 180}, {L"micro", 181}, {L"para", 182}, {L"middot", 183},
    {L"cedil", 184}, {L"sup1", 185}, {L"ordm", 186}, {L"raquo", 187}, {L"frac14", 188}, {L"frac12", 189},
    {L"frac34", 190}, {L"iquest", 191}, {L"Agrave", 192}, {L"Aacute", 193}, {L"Acirc", 194}, {L"Atilde", 195},
    {L"Auml", 196}, {L"Aring", 197}, {L"AElig", 198}, {L"Ccedil", 199}, {L"Egrave", 200}, {L"Eacute", 201},
    {L"Ecirc", 202}, {L"Euml", 203}, {L"Igrave", 204}, {L"Iacute", 205}, {L"Icirc", 206}, {L"Iuml", 207},
    {L"ETH", 208}, {L"Ntilde", 209}, {L"Ograve", 210}, {L"Oacute", 211}, {L"Ocirc", 212}, {L"Otilde", 213},
    {L"Ouml", 214}, {L"times", 215}, {L"Oslash", 216}, {L"Ugrave", 217}, {L"Uacute", 218}, {L"Ucirc", 219},
    {L"Uuml", 220}, {L"Yacute", 221}, {L"THORN", 222}, {L"szlig", 223}, {L"agrave", 224}, {L"aacute", 225},
    {L"acirc", 226}, {L"atilde", 227}, {L"auml", 228}, {L"aring", 229}, {L"aelig", 230}, {L"ccedil", 231},
    {L"egrave", 232}, {L"eacute", 233}, {L"ecirc", 234}, {L"euml", 235}, {L"igrave", 236}, {L"iacute", 237},
    {L"icirc", 238}, {L"iuml", 239}, {L"eth", 240}, {L"ntilde", 241}, {L"ograve", 242}, {L"oacute", 243},
    {L"ocirc", 244}, {L"otilde", 245}, {L"ouml", 246}, {L"divide", 247}, {L"oslash", 248}, {L"ugrave", 249},
    {L"uacute", 250}, {L"ucirc", 251}, {L"uuml", 252}, {L"yacute", 253}, {L"thorn", 254}, {L"yuml", 255},
    {L"OElig", 338}, {L"oelig", 339}, {L"Scaron", 352}, {L"scaron", 353}, {L"Yuml", 376}, {L"fnof", 402},
    {L"circ", 710}, {L"tilde", 732},
    {L"Alpha", 913}, {L"Beta", 914}, {L"Gamma", 915}, {L"Delta", 916}, {L"Epsilon", 917}, {L"Zeta", 918},
    {L"Eta", 919}, {L"Theta", 920}, {L"Iota", 921}, {L"Kappa", 922}, {L"Lambda", 923}, {L"Mu", 924},
    {L"Nu", 925}, {L"Xi", 926}, {L"Omicron", 927}, {L"Pi", 928}, {L"Rho", 929}, {L"Sigma", 931},
    {L"Tau", 932}, {L"Upsilon", 933}, {L"Phi", 934}, {L"Chi", 935}, {L"Psi", 936}, {L"Omega", 937},
    {L"alpha", 945}, {L"beta", 946}, {L"gamma", 947}, {L"delta", 948}, {L"epsilon", 949}, {L"zeta", 950},
    {L"eta", 951}, {L"theta", 952}, {L"iota", 953}, {L"kappa", 954}, {L"lambda", 955}, {L"mu", 956},
    {L"nu", 957}, {L"xi", 958}, {L"omicron", 959}, {L"pi", 960}, {L"rho", 961}, {L"sigmaf", 962},
    {L"sigma", 963}, {L"tau", 964}, {L"upsilon", 965}, {L"phi", 966}, {L"chi", 967}, {L"psi", 968},
    {L"omega", 969}, {L"thetasym", 977}, {L"upsih", 978}, {L"piv", 982},
    {L"ensp", 8194}, {L"emsp", 8195}, {L"thinsp", 8201}, {L"zwnj", 8204}, {L"zwj", 8205}, {L"lrm", 8206},
    {L"rlm", 8207}, {L"ndash", 8211}, {L"mdash", 8212}, {L"lsquo", 8216}, {L"rsquo", 8217}, {L"sbquo", 8218},
    {L"ldquo", 8220}, {L"rdquo", 8221}, {L"bdquo", 8222}, {L"dagger", 8224}, {L"Dagger", 8225}, {L"bull", 8226},
    {L"hellip", 8230}, {L"permil", 8240}, {L"prime", 8242}, {L"Prime", 8243}, {L"lsaquo", 8249},
    {L"rsaquo", 8250}, {L"oline", 8254}, {L"frasl", 8260}, {L"euro", 8364}, {L"image", 8465},
    {L"weierp", 8472}, {L"real", 8476}, {L"trade", 8482}, {L"alefsym", 8501},
    {L"larr", 8592}, {L"uarr", 8593}, {L"rarr", 8594}, {L"darr", 8595}, {L"harr", 8596}, {L"crarr", 8629},
    {L"lArr", 8656}, {L"uArr", 8657}, {L"rArr", 8658}, {L"dArr", 8659}, {L"hArr", 8660},
    {L"forall", 8704}, {L"part", 8706}, {L"exist", 8707}, {L"empty", 8709}, {L"nabla", 8711}, {L"isin", 8712},
    {L"notin", 8713}, {L"ni", 8715}, {L"prod", 8719}, {L"sum", 8721}, {L"minus", 8722}, {L"lowast", 8727},
    {L"radic", 8730}, {L"prop", 8733}, {L"infin", 8734}, {L"ang", 8736}, {L"and", 8743}, {L"or", 8744},
    {L"cap", 8745}, {L"cup", 8746}, {L"int", 8747}, {L"there4", 8756}, {L"sim", 8764}, {L"cong", 8773},
    {L"asymp", 8776}, {L"ne", 8800}, {L"equiv", 8801}, {L"le", 8804}, {L"ge", 8805}, {L"sub", 8834},
    {L"sup", 8835}, {L"nsub", 8836}, {L"sube", 8838}, {L"supe", 8839}, {L"oplus", 8853}, {L"otimes", 8855},
    {L"perp", 8869}, {L"sdot", 8901}, {L"lceil", 8968}, {L"rceil", 8969}, {L"lfloor", 8970}, {L"rfloor", 8971},
    {L"lang", 9001}, {L"rang", 9002}, {L"loz", 9674}, {L"spades", 9824}, {L"clubs", 9827}, {L"hearts", 9829},
    {L"diams", 9830},
};
// clang-format on

bool IsLowerName(const wchar_t* name) {
    // Only A-Z counts as upper case, so names with digits such as sup2 are lower-case names.
    for (; *name; ++name) {
        if (*name >= L'A' && *name <= L'Z') return false;
    }
    return true;
}

// Must fold exactly as UnescapeText does while it collects a name; if the two differed, lookups in
// the folded map would miss.
std::wstring Folded(const wchar_t* name) {
    std::wstring folded(name);
    for (wchar_t& c : folded) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    }
    return folded;
}

// Names exactly as written, and names folded to lower case; a folded name shared by a pair
// (Agrave and agrave) resolves to the capitalised member, as a reference in any other case
// (AGRAVE) is read.
struct EntityTable {
    std::unordered_map<std::wstring, int> exact;
    std::unordered_map<std::wstring, int> folded;
    EntityTable() {
        for (const Entity& e : kEntities) {
            exact.emplace(e.name, e.code);
            const auto [it, added] = folded.emplace(Folded(e.name), e.code);
            // The order of the rows does not matter. Agrave is stored first and the later agrave
            // leaves it at 192, while dagger (8224) is stored first and then replaced by Dagger
            // (8225). An exact &dagger; still gives 8224, because the exact map is asked first.
            if (!added && !IsLowerName(e.name)) it->second = e.code;
        }
    }
};

const EntityTable& PredefEntityTable() {
    // Built on first use and shared by later calls; it is never changed afterwards.
    static const EntityTable table;
    return table;
}

// Value of a reference name (without '&' and ';'), 0 when it names nothing.
int EntityValue(const std::wstring& name, const std::wstring& folded) {
    // Both arguments are the same name, one as written and one in lower case. Numbers are tried
    // first, then the exact name, then the folded one. Since 0 means "nothing", a reference to
    // character 0 also stays as text.
    if (name.empty()) return 0;
    if (folded[0] == L'#') {
        const bool hex = folded.size() > 1 && folded[1] == L'x';
        // Folding has already turned 'X' into 'x', so one test covers both forms. "#x20ac" skips 2
        // characters and reads base 16, "#8364" skips 1 and reads base 10; both give 8364.
        const int value = CCommanfuncRURuzu::wcstol(folded.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
        // A value outside Unicode would put a character no encoder can write: kept as text.
        return (value > 0 && value <= 0x10FFFF) ? value : 0;
    }
    const EntityTable& table = PredefEntityTable();
    const auto exact = table.exact.find(name);
    // The exact name has to win, or &agrave; would come out as the capital letter that the folded
    // map holds.
    if (exact != table.exact.end()) return exact->second;
    const auto fold = table.folded.find(folded);
    return fold != table.folded.end() ? fold->second : 0;
}

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// Length of the reference starting at text[i] == '&' (through its ';'), 0 when none starts there.
size_t ReferenceLength(const wchar_t* text, size_t i, size_t n) {
    // Checks only the form and does not look the name up, so "&foo;" counts as a reference of
    // length 5. EscapeText uses this to decide which '&' it may leave alone.
    size_t k = i + 1;
    if (k >= n) return 0;
    const wchar_t first = text[k];
    // '#' is accepted only in this first place, while digits, '-' and '.' are accepted only after
    // it. A space after '&', as in "a & b", ends the matter here.
    if (!(IsAsciiLetter(first) || first == L'#' || first == L'_' || first == L':' || first > 0x7F)) return 0;
    for (++k; k < n; ++k) {
        const wchar_t c = text[k];
        if (c == L';') return k - i + 1;
        if (!(IsAsciiLetter(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.' || c == L'_' || c == L':' ||
              c > 0x7F)) {
            return 0;
        }
    }
    return 0;
}

}  // namespace

// Replaces references in a single pass. A negative nTextLength means up to the terminating zero,
// and a null text gives an empty result. Output is not read again, so "&amp;lt;" becomes "&lt;"
// and not '<'.
CStdStr<wchar_t> CMarkup::UnescapeText(const wchar_t* szText, int nTextLength) {
    CStdStr<wchar_t> result;
    if (!szText) return result;
    const size_t n = nTextLength < 0 ? std::wcslen(szText) : static_cast<size_t>(nTextLength);
    // Each reference shrinks to one character, so the result is never longer than the source and
    // this one reservation is enough.
    result.reserve(n);
    // Counted without '&' and ';'. The longest table name, thetasym, has 8 characters, and so has
    // the largest number, #x10FFFF.
    constexpr size_t kMaxName = 9;
    std::wstring name;
    std::wstring folded;
    for (size_t i = 0; i < n;) {
        const wchar_t c = szText[i];
        if (c != L'&') {
            result.push_back(c);
            ++i;
            continue;
        }
        int value = 0;
        // 0 can stand for "none found", because a semicolon accepted below is at least two places
        // after the '&'.
        size_t semicolon = 0;
        if (i + 1 < n && szText[i + 1] != L';' && szText[i + 1] <= 0x7F) {
            name.clear();
            folded.clear();
            for (size_t k = i + 1; k < n; ++k) {
                const wchar_t ch = szText[k];
                if (ch == L';') {
                    semicolon = k;
                    break;
                }
                // The semicolon is tested before this, so a name of exactly nine characters still
                // passes; a tenth character ends the attempt. The limit also keeps a stray '&'
                // from scanning the rest of a long text.
                if (ch > 0x7F || name.size() == kMaxName) break;
                name.push_back(ch);
                folded.push_back((ch >= L'A' && ch <= L'Z') ? static_cast<wchar_t>(ch + 32) : ch);
            }
            if (semicolon) value = EntityValue(name, folded);
        }
        if (value) {
            // One wchar_t takes any code point up to 0x10FFFF, which relies on the 32-bit wide
            // characters used for the document's text.
            result.push_back(static_cast<wchar_t>(value));
            i = semicolon + 1;
        } else {
            // Only the '&' is copied and the scan resumes right after it, so a reference inside
            // the rejected stretch is still found: "&x&lt;" fails as the name "x&lt", then gives
            // "&x<".
            result.push_back(L'&');
            ++i;
        }
    }
    return result;
}

// The counterpart of UnescapeText: the five names written here are in its table. '<' and '>' are
// replaced under any flags, while quotes and existing references depend on nFlags. A null text
// gives an empty result.
CStdStr<wchar_t> CMarkup::EscapeText(const wchar_t* szText, int nFlags) {
    CStdStr<wchar_t> result;
    if (!szText) return result;
    const size_t n = std::wcslen(szText);
    // Only an estimate, 117 for 100 characters; text with many escapes grows the string further.
    result.reserve(n + n / 10 + 7);
    const bool quotes = (nFlags & MNF_ESCAPEQUOTES) != 0;
    for (size_t i = 0; i < n; ++i) {
        const wchar_t c = szText[i];
        switch (c) {
        case L'<': result += L"&lt;"; break;
        case L'>': result += L"&gt;"; break;
        case L'&': {
            // With MNF_WITHREFS, "&lt;" is copied as it stands. Without it the '&' is escaped like
            // any other and the text becomes "&amp;lt;", which reads back as the literal "&lt;".
            const size_t ref = (nFlags & MNF_WITHREFS) ? ReferenceLength(szText, i, n) : 0;
            if (ref) {
                result.append(szText + i, ref);
                // One less than the length, because the loop adds the last step: for "&lt;" at 0,
                // i becomes 3 and then 4.
                i += ref - 1;
            } else {
                result += L"&amp;";
            }
            break;
        }
        case L'\'':
            // Quotes need escaping only where they could end a quoted value; elsewhere they are
            // copied to keep the text readable.
            if (quotes) result += L"&apos;";
            else result.push_back(c);
            break;
        case L'"':
            if (quotes) result += L"&quot;";
            else result.push_back(c);
            break;
        default: result.push_back(c);
        }
    }
    return result;
}

}  // namespace libRURuzuKernal
