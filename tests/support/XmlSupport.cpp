/*
 * Makes random XML documents and brings parsed ones into a form that can be compared with an
 * outside parser's output. RandomXml writes the text from one seeded generator; CanonicalForm
 * walks a parsed document node by node and writes it out again by fixed rules, moving the
 * document's current position as it goes. CheckRecords looks instead at the parser's element
 * records and reads them without moving that position. The remaining functions carry text between
 * wide strings, UTF-8 files and the xmllint program.
 */
#include "XmlSupport.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

using libRURuzuKernal::CMarkup;
using libRURuzuKernal::ElemPos;

namespace testsupport {

// The lead byte's high bits give the sequence length and each following byte carries six bits.
// U+4E2D takes the three-byte branch: 0xE0 | 4, 0x80 | 0x38, 0x80 | 0x2D, which is E4 B8 AD.
std::string Utf8FromWide(const std::wstring& text) {
    std::string out;
    for (wchar_t wc : text) {
        const unsigned int c = static_cast<unsigned int>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring WideFromUtf8(const std::string& bytes) {
    std::wstring out;
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte alone decides the length, so the input must be well-formed UTF-8: E4 lies
        // below F0 and takes two more bytes.
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        unsigned int c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
        // The bound on i + k stops a sequence cut off by the end of the input from reading past
        // it.
        for (int k = 1; k <= extra && i + k < bytes.size(); ++k) c = (c << 6) | (bytes[i + k] & 0x3F);
        out += static_cast<wchar_t>(c);
        i += 1 + extra;
    }
    return out;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in its failed state and the write then does nothing, so this
    // one test covers both.
    return static_cast<bool>(file);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool HaveXmllint() { return std::system("xmllint --version >/dev/null 2>&1") == 0; }

int RunXmllint(const std::string& options, const std::string& path, std::string* out) {
    // The options stay unquoted so that the shell splits them into words; the path is quoted and
    // must hold no single quote itself.
    const std::string command = "xmllint " + options + " '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    // The output has been read to its end before this wait; a child still blocked on a full pipe
    // would never exit. A child ended by a signal has no exit status and gives -1, like a pipe
    // that did not open.
    const int status = pclose(pipe);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// Every choice draws from the one engine, so adding, removing or reordering a draw changes the
// documents that existing seeds give.
class RandomXml {
public:
    explicit RandomXml(unsigned seed) : rng_(seed) {}

    std::wstring Document(int maxDepth, int maxChildren) {
        std::wstring doc;
        // An XML declaration is allowed only at the very start of a document, so it must stay
        // ahead of the other optional parts.
        if (Chance(2)) doc += L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        if (Chance(2)) doc += L"<!-- card template " + CommentText(8) + L" -->\n";
        if (Chance(3)) doc += L"<?template-tool v" + Plain(3) + L"?>\n";
        Element(doc, 0, maxDepth, maxChildren);
        if (Chance(3)) doc += L"\n<!--" + CommentText(5) + L"-->";
        doc += L"\n";
        return doc;
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool Chance(int oneIn) { return Pick(oneIn) == 0; }

    // Text for a comment: no '-', so neither "--" nor a '-' before "-->" can appear.
    std::wstring CommentText(int maxLength) {
        std::wstring s = Plain(maxLength);
        for (wchar_t& c : s) {
            if (c == L'-') c = L'_';
        }
        return s;
    }

    std::wstring Plain(int maxLength) {
        static const wchar_t kChars[] = L"abcdefghijklmnopqrstuvwxyzABCXYZ0123456789 _-.";
        std::wstring s;
        const int n = Pick(maxLength + 1);
        // Pick(maxLength + 1) makes both 0 and maxLength possible lengths. The - 1 keeps the
        // array's terminating null out of the draw.
        for (int i = 0; i < n; ++i) s += kChars[Pick(static_cast<int>(sizeof kChars / sizeof kChars[0]) - 1)];
        return s;
    }

    // Text for data or for a value quoted with `quote` (0: data).
    std::wstring Rich(int pieces, wchar_t quote) {
        // No piece holds a bare '<' or '&', and neither the pieces nor Plain can give a ']', so
        // "]]>" cannot arise in data.
        static const wchar_t* const kPieces[] = {
            L"&amp;", L"&lt;", L"&gt;", L"&quot;", L"&apos;", L"&#65;", L"&#x4E2D;", L"&#233;", L"&#10;",
            L"&#9;", L"&#13;", L"\x00E9", L"\x4E2D\x6587", L"\x00FC", L"\x0001F600", L">", L"=", L"/", L"#",
        };
        std::wstring s;
        for (int i = 0; i < pieces; ++i) {
            if (Chance(2)) {
                s += Plain(6);
            } else {
                s += kPieces[Pick(static_cast<int>(sizeof kPieces / sizeof kPieces[0]))];
            }
            if (quote == 0 && Chance(6)) s += L"\n  ";
            // Only the other kind of quote is added bare, since the value's own quote would end it
            // early.
            if (quote == L'"' && Chance(8)) s += L"'";
            if (quote == L'\'' && Chance(8)) s += L"\"";
        }
        return s;
    }

    void Element(std::wstring& doc, int depth, int maxDepth, int maxChildren) {
        static const wchar_t* const kNames[] = {L"CRURuzuTemplate", L"vecRegion", L"CRegion", L"RECT",
                                                L"vecLine",         L"CLine",     L"strFilter", L"Item",
                                                L"a",               L"\x4E2D\x6587"};
        static const wchar_t* const kAttribs[] = {L"nIndex", L"nType", L"strName", L"strDesc", L"bEnable",
                                                  L"fRatio", L"Left",  L"Top",     L"n",       L"strKey"};
        const std::wstring name = kNames[Pick(static_cast<int>(sizeof kNames / sizeof kNames[0]))];
        doc += L"<" + name;
        // Shuffling the indices and taking the first 0 to 3 of them keeps attribute names distinct
        // within an element, as XML requires.
        std::vector<int> attribs(sizeof kAttribs / sizeof kAttribs[0]);
        for (size_t i = 0; i < attribs.size(); ++i) attribs[i] = static_cast<int>(i);
        std::shuffle(attribs.begin(), attribs.end(), rng_);
        const int count = Pick(4);
        for (int i = 0; i < count; ++i) {
            const wchar_t quote = Chance(3) ? L'\'' : L'"';
            // One draw per statement: the operands of + are evaluated in an order the compiler chooses.
            const wchar_t* const before = Chance(4) ? L"\n    " : L" ";
            const wchar_t* const equals = Chance(5) ? L" = " : L"=";
            doc += before + std::wstring(kAttribs[attribs[i]]) + equals;
            doc += quote + Rich(Pick(4), quote) + quote;
        }
        // The depth limit ends the recursion. The root closes itself only when maxDepth allows no
        // children, so other documents have content.
        if (depth >= maxDepth || (depth > 0 && Chance(6))) {
            doc += Chance(2) ? L"/>" : L" />";
            return;
        }
        doc += L">";
        // Gives 1 to maxChildren, which must be at least 1 for Pick to have a valid range.
        const int children = 1 + Pick(maxChildren);
        for (int i = 0; i < children; ++i) {
            switch (Pick(7)) {
            case 0: doc += Rich(1 + Pick(3), 0); break;
            case 1: {
                const std::wstring head = Plain(4);  // drawn before the tail on every compiler
                // Markup characters stand unescaped here, as CDATA allows. When the tail is empty
                // the section ends in "]]]>", whose first bracket is still data.
                doc += L"<![CDATA[" + head + L"<&>]" + Plain(3) + L"]]>";
                break;
            }
            case 2: doc += L"<!--" + CommentText(6) + L"-->"; break;
            case 3: {
                // Plain(0) can only be empty, so the target always comes out as "pi-x".
                const std::wstring target = Plain(0);
                doc += L"<?pi-" + target + L"x " + Plain(5) + L"?>";
                break;
            }
            // Three of the seven draws (4, 5 and 6) land here and nest an element, indented two
            // spaces per level: a child of an element at depth 1 gets four.
            default:
                doc += L"\n" + std::wstring(static_cast<size_t>(depth + 1) * 2, L' ');
                Element(doc, depth + 1, maxDepth, maxChildren);
            }
        }
        if (Chance(2)) doc += L"\n" + std::wstring(static_cast<size_t>(depth) * 2, L' ');
        doc += L"</" + name + L">";
    }

    std::mt19937 rng_;
};

// Data and attribute values escape different characters: a>"b becomes a&gt;"b as data and
// a>&quot;b in an attribute. A carriage return is a reference in both, because a parser would turn
// a literal one into a line feed.
std::wstring EscapeCanonical(const std::wstring& text, bool attribute) {
    std::wstring out;
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += attribute ? L">" : L"&gt;"; break;
        case L'"': out += attribute ? L"&quot;" : L"\""; break;
        case L'\t': out += attribute ? L"&#x9;" : L"\t"; break;
        case L'\n': out += attribute ? L"&#xA;" : L"\n"; break;
        case L'\r': out += L"&#xD;"; break;
        default: out += c;
        }
    }
    return out;
}

// A comment or processing instruction at the current node.
std::wstring CanonicalMarkupNode(CMarkup& doc, int type) {
    const std::wstring data = doc.x_GetData(doc.m_iPos);
    if (type == libRURuzuKernal::MNT_COMMENT) return L"<!--" + data + L"-->";
    const std::wstring target = doc.GetTagName();
    // The node's data begins with its target, so the target and the blanks after it are skipped
    // and one space is written instead: "pi-x   ab" gives <?pi-x ab?>, and a bare target gives no
    // space.
    size_t rest = target.size();
    while (rest < data.size() && (data[rest] == L' ' || data[rest] == L'\t' || data[rest] == L'\n')) ++rest;
    return L"<?" + target + (rest < data.size() ? L" " + data.substr(rest) : L"") + L"?>";
}

// Writes the current element and, by recursion, everything inside it. An element without content
// still gets both a start and an end tag, as the canonical form has no short form.
void CanonicalElement(CMarkup& doc, std::wstring& out) {
    const std::wstring name = doc.GetTagName();
    std::vector<std::pair<std::wstring, std::wstring>> attribs;
    // The reader is asked for names by index until it gives an empty one, which ends the list.
    for (int n = 0;; ++n) {
        const std::wstring attrib = doc.GetAttribName(n);
        if (attrib.empty()) break;
        attribs.emplace_back(attrib, doc.x_GetAttrib(doc.m_iPos, attrib.c_str()));
    }
    // Canonical order goes by name, so the order in the source must not show.
    std::sort(attribs.begin(), attribs.end());
    out += L"<" + name;
    for (const auto& a : attribs) out += L" " + a.first + L"=\"" + EscapeCanonical(a.second, true) + L"\"";
    out += L">";
    // IntoElem must be matched by OutOfElem below, so that the caller's FindNode loop goes on
    // after this element and not within it.
    doc.IntoElem();
    while (const int type = doc.FindNode()) {
        switch (type) {
        case libRURuzuKernal::MNT_ELEMENT: CanonicalElement(doc, out); break;
        case libRURuzuKernal::MNT_TEXT:
        case libRURuzuKernal::MNT_WHITESPACE:
        // CDATA sections are written as ordinary escaped text, so <![CDATA[<&>]]> comes out as
        // &lt;&amp;&gt;.
        case libRURuzuKernal::MNT_CDATA_SECTION: out += EscapeCanonical(doc.x_GetData(doc.m_iPos), false); break;
        case libRURuzuKernal::MNT_COMMENT:
        case libRURuzuKernal::MNT_PROCESSING_INSTRUCTION: out += CanonicalMarkupNode(doc, type); break;
        // A node of another type leaves a visible mark, so a comparison fails on it and does not
        // pass over it silently.
        default: out += L"[node " + std::to_wstring(type) + L"]";
        }
    }
    doc.OutOfElem();
    out += L"</" + name + L">";
}

}  // namespace

std::wstring MakeRandomXml(unsigned seed, int maxDepth, int maxChildren) {
    return RandomXml(seed).Document(maxDepth, maxChildren);
}

std::wstring CanonicalForm(CMarkup& doc) {
    std::wstring out;
    bool afterRoot = false;
    // The walk starts from the top wherever the caller had left the position, and the same call at
    // the end rewinds it; the caller's own position is not kept.
    doc.x_SetPos(0, 0, 0);
    while (const int type = doc.FindNode()) {
        if (type == libRURuzuKernal::MNT_ELEMENT) {
            CanonicalElement(doc, out);
            afterRoot = true;
        } else if (type == libRURuzuKernal::MNT_COMMENT || type == libRURuzuKernal::MNT_PROCESSING_INSTRUCTION) {
            const std::wstring node = CanonicalMarkupNode(doc, type);
            // The reader reports the XML declaration as a processing instruction named xml, and
            // canonical XML leaves it out.
            if (type == libRURuzuKernal::MNT_PROCESSING_INSTRUCTION && doc.GetTagName() == L"xml") continue;
            // A node before the root is followed by a line feed and one after it is preceded by
            // one, so the output never ends with an extra line feed after the root.
            out += afterRoot ? L"\n" + node : node + L"\n";
        }
    }
    doc.x_SetPos(0, 0, 0);
    return out;
}

// Walks the record tree from record 0 with a stack of parents still to be expanded, and collects
// every problem found, so one run can report several.
std::string CheckRecords(const CMarkup& doc) {
    std::ostringstream problems;
    const std::wstring& text = doc.m_strDoc;
    const long long size = static_cast<long long>(text.size());
    const bool wellFormed = !(doc.ELEM(0).nFlags & libRURuzuKernal::MEF_ILLFORMED);
    std::vector<int> pending{0};
    int visited = 0;
    // There cannot be more elements than m_iPosFree, so passing that count means the links loop;
    // the bound ends the walk even then.
    while (!pending.empty() && visited <= doc.m_iPosFree) {
        const int parent = pending.back();
        pending.pop_back();
        const ElemPos& p = doc.ELEM(parent);
        const int first = p.iElemChild;
        if (!first) continue;
        // The first child's iElemPrev names the last child and not a sibling before it, so the
        // previous-link check below leaves the first child out.
        const int last = doc.ELEM(first).iElemPrev;
        int previous = 0;
        for (int c = first; c; c = doc.ELEM(c).iElemNext) {
            const ElemPos& e = doc.ELEM(c);
            if (++visited > doc.m_iPosFree) {
                problems << "cycle at " << c << "; ";
                break;
            }
            if (e.iElemParent != parent) problems << c << " parent " << e.iElemParent << " not " << parent << "; ";
            if ((c == first) != ((e.nFlags & libRURuzuKernal::MEF_FIRST) != 0)) problems << c << " first mark; ";
            if (c != first && e.iElemPrev != previous) problems << c << " previous link; ";
            if (!e.iElemNext && c != last) problems << c << " is last but " << last << " is named; ";
            // The sum is taken in long long so that a corrupt start and length cannot overflow
            // int. In a text of 30 characters, start 10 with length 20 passes and length 21 fails.
            // A failing record is skipped along with its children, as the checks below index the
            // text with its offsets.
            if (e.nStart < 0 || e.nStart + static_cast<long long>(e.nLength) > size || e.StartTagLen() > e.nLength) {
                problems << c << " outside the text; ";
                continue;
            }
            if (text[e.nStart] != L'<') problems << c << " start; ";
            // An end tag length of zero means there is no end tag to look at.
            if (e.EndTagLen() && text.compare(e.StartAfter() - e.EndTagLen(), 2, L"</") != 0) problems << c << " end; ";
            if (previous && e.nStart < doc.ELEM(previous).StartAfter()) problems << c << " overlaps; ";
            // A child must lie between its parent's start and end tags; top-level elements have
            // record 0 as parent and are exempt.
            if (parent && (e.nStart < p.StartContent() || e.StartAfter() > p.StartAfter() - p.EndTagLen())) {
                problems << c << " outside its parent; ";
            }
            // Top-level elements are at level 0 and others one below their parent. Levels are
            // compared only when record 0 does not carry the ill-formed mark.
            if (wellFormed && e.Level() != (parent ? p.Level() + 1 : 0)) problems << c << " level; ";
            pending.push_back(c);
            previous = c;
        }
    }
    return problems.str();
}

}  // namespace testsupport
