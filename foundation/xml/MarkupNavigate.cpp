// Navigation and reading: the position triple, finding elements by name, entering and leaving
// them, visiting nodes of every kind, attributes, character data, names, paths and GetError.
// Navigation changes only the triple and the node fields, never the text or the records.
#include <algorithm>
#include <cwctype>

#include "foundation/xml/Markup.h"
#include "foundation/xml/MarkupInternal.h"

namespace libRURuzuKernal {

namespace {

// Holds the same characters that TokenPos::Match accepts after a name. The end of text counts as
// one, so the loops over names below stop there without a test of their own.
bool IsPathDelimiter(wchar_t c) { return c == L'\0' || c == L' ' || c == L'=' || c == L'/' || c == L'[' || c == L']'; }

}  // namespace

// Checks the whole path in one pass and sorts it by its start: "/" makes it absolute, "//"
// anywhere, anything else relative. For "/a[2]/@id" the scan starts at 1, passes the name, the
// number and its bracket, then the attribute name, and returns with kAbsolute. A null or empty
// path returns before the type is touched.
PathPos::PathPos(const wchar_t* path) : p(path) {
    if (!p || !*p) return;
    int n = 0;
    if (p[0] == L'/') {
        nPathType = p[1] == L'/' ? kAnywhere : kAbsolute;
        n = nPathType == kAnywhere ? 2 : 1;
    } else {
        nPathType = kRelative;
    }
    // Start of the first step's name, past the leading slashes: 0 for "a", 1 for "/a", 2 for
    // "//a".
    i = n;
    for (;;) {
        while (!IsPathDelimiter(p[n])) ++n;  // the step's name
        // A step may carry several predicates in a row, such as a[2][@id='x'].
        while (p[n] == L'[') {
            ++n;
            // Digits must run right up to the closing bracket: "[12]" passes, while "[12a]" stops
            // at the 'a' and fails the test for ']' below.
            if (p[n] >= L'0' && p[n] <= L'9') {
                while (p[n] >= L'0' && p[n] <= L'9') ++n;
            } else if (p[n] == L'@') {
                ++n;
                while (!IsPathDelimiter(p[n])) ++n;
                if (p[n] == L'=') {
                    ++n;
                    const wchar_t quote = p[n];
                    // A quoted value may contain ']' or '/', so it is skipped up to the same quote
                    // character. An unquoted value ends at the first ']'.
                    if (quote == L'"' || quote == L'\'') {
                        ++n;
                        while (p[n] && p[n] != quote) ++n;
                        if (!p[n]) {
                            nPathType = kInvalid;
                            return;
                        }
                        ++n;
                    } else {
                        while (p[n] && p[n] != L']') ++n;
                    }
                }
            } else {
                while (!IsPathDelimiter(p[n])) ++n;
            }
            if (p[n] != L']') {
                nPathType = kInvalid;
                return;
            }
            ++n;
        }
        if (!p[n]) return;
        if (p[n] == L'/') {
            ++n;
            if (p[n] == L'@') {  // a final attribute step
                ++n;
                while (!IsPathDelimiter(p[n])) ++n;
                // The attribute step must end the path: any delimiter after its name other than
                // the end of text makes the path invalid.
                if (p[n]) nPathType = kInvalid;
                return;
            }
            // A "//" path has room for one element step. "//a/@id" has already returned above, and
            // "//a/b" ends here.
            if (nPathType == kAnywhere) {
                nPathType = kInvalid;
                return;
            }
            continue;
        }
        nPathType = kInvalid;
        return;
    }
}

// Sets the triple and clears the node offset and length. GetTagName and x_GetData take a node
// length of 0 to mean that the position is an element, so a length left over from FindNode would
// make them read the old node.
void CMarkup::x_SetPos(int iPosParent, int iPos, int iPosChild) {
    // A position that names no live record would lead every later step astray: it reads as 0.
    auto sane = [this](int i) { return (i == 0 || x_ValidPos(i)) ? i : 0; };
    m_iPosParent = sane(iPosParent);
    m_iPos = sane(iPos);
    m_iPosChild = sane(iPosChild);
    m_nNodeOffset = 0;
    m_nNodeLength = 0;
    m_nNodeType = m_iPos ? MNT_ELEMENT : 0;
}

// Looks among siblings: after iPos or, when iPos is 0, from the first child of iPosParent. Parent
// 0 is the document record, so its children are the top-level elements. Both indexes must name
// existing records, because they go to ELEM unchecked. Returns 0 when nothing matches or the path
// isn't relative.
int CMarkup::x_FindElem(int iPosParent, int iPos, const wchar_t* szPath) const {
    const PathPos path(szPath);
    if (path.nPathType == PathPos::kInvalid || path.nPathType == PathPos::kAbsolute ||
        path.nPathType == PathPos::kAnywhere) {
        return 0;
    }
    iPos = iPos ? ELEM(iPos).iElemNext : ELEM(iPosParent).iElemChild;
    // Without a name, the next sibling is the answer, whatever it is called.
    if (path.nPathType == PathPos::kNone) return iPos;
    TokenPos token(m_strDoc.c_str(), m_nDocFlags);
    const wchar_t* name = path.GetFirstStepName();
    while (iPos) {
        // Records hold no names, so the name is read from the text, one character past the '<' at
        // nStart.
        token.m_nNext = ELEM(iPos).nStart + 1;
        if (token.FindName() && token.Match(name)) return iPos;
        iPos = ELEM(iPos).iElemNext;
    }
    return 0;
}

// The search begins after the current element, so repeated calls walk through the matching
// siblings. On failure the position stays where it was. On success the child position is cleared,
// so the next FindChildElem starts at the first child.
int CMarkup::FindElem(MCD_CSTR szName) {
    if (m_pElemPosTree->GetSize() == 0) return 0;
    const int iPos = x_FindElem(m_iPosParent, m_iPos, szName);
    if (!iPos) return 0;
    x_SetPos(ELEM(iPos).iElemParent, iPos, 0);
    return 1;
}

int CMarkup::FindChildElem(MCD_CSTR szName) {
    if (m_pElemPosTree->GetSize() == 0) return 0;
    // Without a current element the first one under the parent position is taken. That move
    // remains even if no child is found afterwards.
    if (!m_iPos && !FindElem()) return 0;
    const int iPosChild = x_FindElem(m_iPos, m_iPosChild, szName);
    if (!iPosChild) return 0;
    const int iPos = ELEM(iPosChild).iElemParent;
    x_SetPos(ELEM(iPos).iElemParent, iPos, iPosChild);
    return 1;
}

// Shifts the triple down one level: the current element becomes the parent and the child position
// becomes current. With no child position the current one is 0, and the next FindElem starts at
// the first child.
int CMarkup::IntoElem() {
    if (!m_iPos || m_nNodeType != MNT_ELEMENT) return 0;
    x_SetPos(m_iPos, m_iPosChild, 0);
    return 1;
}

// The reverse of IntoElem, with the element being left kept as the child position. From (P, E, C),
// IntoElem gives (E, C, 0) and OutOfElem leads back to (P, E, C).
int CMarkup::OutOfElem() {
    if (!m_iPosParent) return 0;
    x_SetPos(ELEM(m_iPosParent).iElemParent, m_iPosParent, m_iPos);
    return 1;
}

// Rescans the text from the end of the current node, since only elements have records. nType is a
// mask of wanted node types, 0 meaning any. Start tags are paired with records by walking the
// sibling chain in step with the scanner. When the level or the text ends, it returns 0 and the
// position is unchanged.
int CMarkup::FindNode(int nType) {
    if (m_pElemPosTree->GetSize() == 0) return 0;
    TokenPos token(m_strDoc.c_str(), m_nDocFlags);
    if (m_nNodeType > MNT_ELEMENT) {
        token.m_nNext = m_nNodeOffset + m_nNodeLength;
    } else if (m_iPos) {
        token.m_nNext = ELEM(m_iPos).StartAfter();
    } else if (m_iPosParent) {
        const ElemPos& parent = ELEM(m_iPosParent);
        if (parent.IsEmptyElement()) return 0;
        token.m_nNext = parent.StartContent();
    } else {
        token.m_nNext = 0;
    }
    // After a node that isn't an element, m_iPos still names the element before it, so the sibling
    // chain can be picked up from there.
    int iPosLast = m_iPos;  // the last element passed
    NodePos node;
    for (;;) {
        // ParseNode appends its error entries here. Navigation drops them, as it has no log to
        // write to.
        if (!node.strMeta.empty()) node.strMeta.clear();
        int nFound = token.ParseNode(node);
        if (nFound == -2) return 0;
        if (nFound == 0) {
            if (m_iPosParent) {
                const ElemPos& parent = ELEM(m_iPosParent);
                // The parent's own end tag starts at its end minus the end tag's length. For
                // "<a>x</a>" at offset 0 that is 8 - 4 = 4. An end tag at another offset is
                // reported as a lone one.
                if (node.nStart == parent.StartAfter() - parent.EndTagLen()) return 0;  // the level ends
            }
            nFound = MNT_LONE_END_TAG;
        } else if (nFound == -1) {
            nFound = MNT_NODE_ERROR;
        } else if (nFound == MNT_ELEMENT) {
            const int iNext = iPosLast ? ELEM(iPosLast).iElemNext : ELEM(m_iPosParent).iElemChild;
            if (!iNext) return 0;
            if (ELEM(iNext).nStart != node.nStart) {
                nFound = MNT_NODE_ERROR;  // a start tag the parser refused: it has no record
            } else if (nType == 0 || (nType & MNT_ELEMENT)) {
                x_SetPos(m_iPosParent, iNext, 0);
                return MNT_ELEMENT;
            } else {
                iPosLast = iNext;
                // An unwanted element is passed as a whole, so nothing inside it, its end tag
                // included, is taken for a node of this level.
                token.m_nNext = ELEM(iNext).StartAfter();
                continue;
            }
        }
        if (nType == 0 || (nType & nFound)) {
            // Set directly, because x_SetPos would clear the node fields. m_iPos becomes the last
            // element passed, or 0 if there was none.
            m_iPos = iPosLast;
            m_iPosChild = 0;
            m_nNodeOffset = node.nStart;
            m_nNodeLength = node.nLength;
            m_nNodeType = nFound;
            return nFound;
        }
    }
}

// Clamping lets callers subtract delimiter lengths without checking. The comment "<!-->" has
// length 5, so x_GetData asks for 5 - 7 = -2 characters and gets an empty string.
CStdStr<wchar_t> CMarkup::x_GetNodeText(int nOffset, int nLength) const {
    const int size = static_cast<int>(m_strDoc.size());
    nOffset = std::clamp(nOffset, 0, size);
    nLength = std::clamp(nLength, 0, size - nOffset);
    return CStdStr<wchar_t>(m_strDoc.c_str() + nOffset, static_cast<unsigned long>(nLength));
}

// Reads from the current processing instruction or from the start tag of iPos. A missing attribute
// and an empty value both give an empty string, and a name without '=' gives the name itself, as
// FindAttrib leaves it.
CStdStr<wchar_t> CMarkup::x_GetAttrib(int iPos, MCD_CSTR pAttrib) const {
    if (!pAttrib.pcsz) return CStdStr<wchar_t>();
    TokenPos token(m_strDoc.c_str(), m_nDocFlags);
    // The current processing instruction (also one before the root, where the position is 0).
    if (iPos == m_iPos && m_nNodeLength && m_nNodeType == MNT_PROCESSING_INSTRUCTION) {
        // Skips "<?" so that the target is the first token, which FindAttrib passes over as the
        // tag name.
        token.m_nNext = m_nNodeOffset + 2;
    } else if (iPos && m_nNodeType == MNT_ELEMENT && x_ValidPos(iPos)) {
        token.m_nNext = ELEM(iPos).nStart + 1;
    } else {
        return CStdStr<wchar_t>();
    }
    if (!token.FindAttrib(pAttrib)) return CStdStr<wchar_t>();
    return UnescapeText(m_strDoc.c_str() + token.m_nL, std::max(0, token.Length()));
}

// Counts attributes from 0. With a null name FindAttrib stops on the name of attribute n instead
// of on its value.
CStdStr<wchar_t> CMarkup::GetAttribName(int n) const {
    TokenPos token(m_strDoc.c_str(), m_nDocFlags);
    if (m_nNodeType == MNT_ELEMENT && x_ValidPos(m_iPos)) {
        token.m_nNext = ELEM(m_iPos).nStart + 1;
    } else if (m_nNodeType == MNT_PROCESSING_INSTRUCTION && m_nNodeLength) {
        token.m_nNext = m_nNodeOffset + 2;
    } else {
        return CStdStr<wchar_t>();
    }
    if (!token.FindAttrib(nullptr, n)) return CStdStr<wchar_t>();
    return x_GetNodeText(token.m_nL, token.Length());
}

CStdStr<wchar_t> CMarkup::x_GetData(int iPos) const {
    if (iPos == m_iPos && m_nNodeLength) {  // the current node (after FindNode)
        const int off = m_nNodeOffset;
        const int len = m_nNodeLength;
        switch (m_nNodeType) {
        case MNT_TEXT: return UnescapeText(m_strDoc.c_str() + off, len);
        // The delimiters are cut off: "<![CDATA[" is 9 characters and "]]>" is 3, hence 12. In the
        // same way "<!--ab-->" has length 9 and gives 9 - 7 = 2 characters from offset 4.
        case MNT_CDATA_SECTION: return x_GetNodeText(off + 9, len - 12);
        case MNT_PROCESSING_INSTRUCTION: return x_GetNodeText(off + 2, len - 4);
        case MNT_COMMENT: return x_GetNodeText(off + 4, len - 7);
        case MNT_LONE_END_TAG: return x_GetNodeText(off + 2, len - 3);
        default: return x_GetNodeText(off, len);
        }
    }
    if (!x_ValidPos(iPos)) return CStdStr<wchar_t>();
    const ElemPos& elem = ELEM(iPos);
    // Only an element without child elements has data of its own here. One with children gives an
    // empty string even if there is text between them.
    if (elem.iElemChild || elem.IsEmptyElement()) return CStdStr<wchar_t>();
    const int start = elem.StartContent();
    const int end = start + elem.ContentLen();
    if (end <= start) return CStdStr<wchar_t>();
    const wchar_t* text = m_strDoc.c_str();
    // Without a '<' the content is a single run of text and needs no scanner.
    if (std::find(text + start, text + end, L'<') == text + end) return UnescapeText(text + start, end - start);

    // Mixed content: text unescaped, CDATA sections as they are, every other node left out.
    CStdStr<wchar_t> data;
    TokenPos token(text, m_nDocFlags);
    token.m_nNext = start;
    NodePos node;
    while (token.m_nNext < end) {
        const int type = token.ParseNode(node);
        if (type == -2) break;
        // Cut at the end of the content, so a node that runs past it adds nothing from beyond.
        const int nodeEnd = std::min(node.nStart + node.nLength, end);
        if (type == MNT_TEXT) {
            data += UnescapeText(text + node.nStart, nodeEnd - node.nStart);
        } else if (type == MNT_CDATA_SECTION) {
            // For "<![CDATA[x]]>" at offset 10 the node ends at 23: reading starts at 19 and takes
            // 23 - 3 - 19 = 1 character.
            data += x_GetNodeText(node.nStart + 9, nodeEnd - 3 - (node.nStart + 9));
        }
    }
    return data;
}

CStdStr<wchar_t> CMarkup::x_GetTagName(int iPos) const {
    if (!x_ValidPos(iPos)) return CStdStr<wchar_t>();
    TokenPos token(m_strDoc.c_str(), m_nDocFlags);
    token.m_nNext = ELEM(iPos).nStart + 1;
    if (!token.FindName()) return CStdStr<wchar_t>();
    return x_GetNodeText(token.m_nL, token.Length());
}

// For an element the name comes from its record, for other nodes from the node fields. Unnamed
// kinds get a fixed "#" name, and error nodes give an empty string.
CStdStr<wchar_t> CMarkup::GetTagName() const {
    if (!m_nNodeLength) return x_GetTagName(m_iPos);
    TokenPos token(m_strDoc.c_str(), m_nDocFlags);
    token.m_nNext = m_nNodeOffset + 2;
    switch (m_nNodeType) {
    case MNT_TEXT:
    case MNT_WHITESPACE: return CStdStr<wchar_t>(L"#text");
    case MNT_CDATA_SECTION: return CStdStr<wchar_t>(L"#cdata-section");
    case MNT_COMMENT: return CStdStr<wchar_t>(L"#comment");
    case MNT_PROCESSING_INSTRUCTION:
    case MNT_LONE_END_TAG:
        if (!token.FindName()) return CStdStr<wchar_t>();
        return x_GetNodeText(token.m_nL, token.Length());
    case MNT_DOCUMENT_TYPE:
        // Past "<!" the first name is the DOCTYPE keyword and the second is the document type's
        // name.
        if (!token.FindName() || !token.FindName()) return CStdStr<wchar_t>();
        return x_GetNodeText(token.m_nL, token.Length());
    default: return CStdStr<wchar_t>();
    }
}

int CMarkup::x_GetParent(int iPos) const { return x_ValidPos(iPos) ? ELEM(iPos).iElemParent : 0; }

// Builds the path from the element outwards, putting each step in front. The third b under a root
// a gives "/a/b[3]", while the first gives "/a/b" with no number. It ends at parent 0, which
// x_ValidPos refuses.
CStdStr<wchar_t> CMarkup::x_GetPath(int iPos) const {
    CStdStr<wchar_t> path;
    TokenPos token(m_strDoc.c_str(), m_nDocFlags);
    // No chain of parents can be longer than the number of records, so the guard ends the loop
    // even if the links form a ring.
    for (int guard = 0; x_ValidPos(iPos) && guard < m_iPosFree; ++guard) {
        const CStdStr<wchar_t> name = x_GetTagName(iPos);
        const int iParent = ELEM(iPos).iElemParent;
        int rank = 1;
        // The rank is one more than the number of earlier siblings with the same name.
        for (int i = ELEM(iParent).iElemChild; i && i != iPos; i = ELEM(i).iElemNext) {
            token.m_nNext = ELEM(i).nStart + 1;
            if (token.FindName() && token.Match(name.c_str())) ++rank;
        }
        CStdStr<wchar_t> step = L"/" + name;
        if (rank > 1) step += L"[" + x_IntToStr(rank) + L"]";
        path = step + path;
        iPos = iParent;
    }
    return path;
}

// The result log is itself markup, a row of empty elements, so a second CMarkup parses it and
// FindElem walks the entries. The parts of the message are joined with spaces in log order.
CStdStr<wchar_t> CMarkup::GetError() const {
    CMarkup log(m_strResult.c_str());
    CStdStr<wchar_t> message;
    bool parseMessageGiven = false;
    auto attrib = [&log](const wchar_t* name) { return log.x_GetAttrib(log.m_iPos, name); };
    // With encoding "UTF-8", length 12 and the prefix "to " this gives "to UTF-8 length 12". An
    // empty encoding leaves out its word and the space after it.
    auto counted = [&](const CStdStr<wchar_t>& encoding, const wchar_t* prefix, const wchar_t* suffix) {
        CStdStr<wchar_t> text(prefix);
        if (!encoding.empty()) text += encoding + L" ";
        return text + L"length " + attrib(L"length") + suffix;
    };
    while (log.FindElem()) {
        const CStdStr<wchar_t> id = log.GetTagName();
        CStdStr<wchar_t> item;
        bool parseEntry = true;
        const CStdStr<wchar_t> at = L" at offset " + attrib(L"offset");
        const CStdStr<wchar_t> syntax = L"tag syntax error" + at + L" expecting ";
        if (id == L"root_has_sibling") item = L"root element has sibling";
        else if (id == L"no_root_element") item = L"no root element";
        else if (id == L"lone_end_tag") item = L"lone end tag '" + attrib(L"tagname") + L"'" + at;
        else if (id == L"unended_start_tag")
            item = L"start tag '" + attrib(L"tagname") + L"'" + at + L" expecting end tag at offset " + attrib(L"offset2");
        else if (id == L"first_tag_syntax") item = syntax + L"tag name / ! or ?";
        else if (id == L"exclamation_tag_syntax") item = syntax + L"'DOCTYPE' [ or -";
        else if (id == L"doctype_tag_syntax") item = syntax + L"markup declaration";
        else if (id == L"comment_tag_syntax") item = syntax + L"- to begin comment";
        else if (id == L"cdata_section_syntax") item = syntax + L"'CDATA'";
        else if (id == L"unterminated_tag_syntax") item = L"unterminated tag" + at;
        else if (id == L"tag_too_long") item = L"tag too long" + at;
        else if (id == L"nesting_too_deep") item = L"element nesting too deep" + at;
        else {
            // These entries report file and conversion steps, not parse problems, and are all
            // kept. An id found in neither list is skipped.
            parseEntry = false;
            if (id == L"file_error") item = attrib(L"msg");
            else if (id == L"bom") item = L"BOM +";
            else if (id == L"read" || id == L"write") item = counted(attrib(L"encoding"), L"", L"");
            else if (id == L"converted_to") item = counted(attrib(L"encoding"), L"to ", L"");
            else if (id == L"converted_from") item = counted(attrib(L"encoding"), L"", L" to");
            else if (id == L"nulls_removed") item = L"removed " + attrib(L"count") + L" nulls";
            else if (id == L"conversion_loss") item = L"(chars lost in conversion!)";
            else if (id == L"utf8_detection") item = L"(used UTF-8 detection)";
            else if (id == L"endian_swap") item = L"endian swap";
            else if (id == L"truncation_error") item = L"encoding " + attrib(L"encoding") + L" adjustment error";
            else continue;
        }
        if (parseEntry) {
            // Only the first parse problem enters the message.
            if (parseMessageGiven) continue;
            parseMessageGiven = true;
        }
        if (!message.empty()) message += L" ";
        message += item;
    }
    return message;
}

}  // namespace libRURuzuKernal
