// The document model and the parser: the position store, the node scanner, the one-pass parse
// that builds the element records, well-formedness and the result log.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <unordered_map>

#include "foundation/xml/Markup.h"
#include "foundation/xml/MarkupInternal.h"

namespace libRURuzuKernal {

// ---------------------------------------------------------------------------------------------
// Position store

void ElemPosTree::GrowElemPosTree(int n) {
    // Only ever grows, and by at most one segment beyond the present last one, so the size reached
    // can be below n. From a size in segment 0 with n in segment 5, d is 0 and c is 5, k becomes 1
    // and the store ends after two full segments. A caller that needs more must ask again.
    if (n <= m_nSize) return;
    const int d = m_nSize ? (m_nSize - 1) >> kSegmentBits : 0;
    const int c = (n - 1) >> kSegmentBits;
    const int k = std::min(c, d + 1);
    long long newSize = c > d + 1 ? static_cast<long long>(d + 2) << kSegmentBits : n;
    newSize = std::min<long long>(newSize, INT_MAX);
    // The list of segments gets spare empty entries, 2 * 1 + 4 = 6 for k = 1, so it is resized
    // rarely.
    if (static_cast<size_t>(k) >= m_segs.size()) m_segs.resize(2 * static_cast<size_t>(k) + 4);
    // Segments before the last must be full, since a record's place is found by dividing its index
    // by the segment size.
    for (int s = d; s < k; ++s) {
        if (m_segs[s].size() != static_cast<size_t>(kSegmentSize)) {
            m_segs[s].reserve(kSegmentSize);
            m_segs[s].resize(kSegmentSize);
        }
    }
    const size_t last = static_cast<size_t>(newSize - (static_cast<long long>(k) << kSegmentBits));
    // Growing the last segment may move its records, so a reference to a record must not be kept
    // across a call that can grow the store.
    m_segs[k].reserve(last);
    m_segs[k].resize(last);
    m_nSize = static_cast<int>(newSize);
}

// Copies the first n records, or as many as the source has. The target is released first, so the
// source must be a different object.
void ElemPosTree::CopyElemPosTree(const ElemPosTree& other, int n) {
    ReleaseElemPosTree();
    n = std::min(n, other.m_nSize);
    if (n <= 0) return;
    const int segments = ((n - 1) >> kSegmentBits) + 1;
    m_segs.resize(static_cast<size_t>(segments));
    for (int s = 0; s < segments; ++s) {
        // All segments but the last are copied whole. The last one takes only what remains of n.
        const int count = std::min(kSegmentSize, n - (s << kSegmentBits));
        m_segs[s].assign(other.m_segs[s].begin(), other.m_segs[s].begin() + count);
    }
    m_nSize = n;
}

// Brings the size to 0, which FindElem, FindNode and IsWellFormed test as the sign that there is
// nothing to read.
void ElemPosTree::ReleaseElemPosTree() {
    m_segs.clear();
    m_segs.shrink_to_fit();
    m_nSize = 0;
}

// ---------------------------------------------------------------------------------------------
// Scanner

namespace {

// Delimiters of an element name read by x_GetTagName and TokenPos::FindName.
bool IsNameDelimiter(wchar_t c) {
    switch (c) {
    case L' ': case L'\t': case L'\n': case L'\r': case L'<': case L'>': case L'=': case L'\\':
    case L'/': case L'?': case L'!': case L'"': case L'\'': case L';':
        return true;
    default:
        return false;
    }
}

// Characters that may start the name of a start tag.
bool IsNameStart(wchar_t c) { return c == L':' || c == L'_' || (c >= L'A' && c <= L'Z') || c > L'`'; }

// Ends of a start-tag name, an end-tag name and a processing-instruction target.
bool EndsTagName(wchar_t c) { return IsXmlSpace(c) || c == L'/' || c == L'>'; }

wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

// Scans the body of a start tag (or an error node) from n to its closing '>' with the quote
// rules of attribute values: a quote opens a value only after '=' (white space between
// allowed); any other character after '=' starts an unquoted value, which runs to white space
// and in which quotes are ordinary.  With stopAtOpen a '<' also ends the scan.  Returns the
// offset of the '>' or '<', or -1 at the end of text; empty tells whether a "/>" closed it.
int ScanTagBody(const wchar_t* p, int n, bool stopAtOpen, bool& empty) {
    enum { kNormal, kWaitValue, kUnquoted, kQuoted } state = kNormal;
    wchar_t quote = 0;
    // In "<a/>" the '/' stands right before the '>' and closes the element. In "<a b=c/>" it
    // belongs to the unquoted value, so the element stays open, and in "<a / >" the space cancels
    // it.
    bool slashCloses = false;  // the previous character was a '/' outside any value
    empty = false;
    for (;; ++n) {
        const wchar_t c = p[n];
        if (!c) return -1;
        // Tested before the quoted state, so with stopAtOpen even a '<' inside quotes ends the
        // scan.
        if (stopAtOpen && c == L'<') return n;
        if (state == kQuoted) {
            if (c == quote) state = kNormal;
            slashCloses = false;
            continue;
        }
        if (c == L'>') {
            empty = slashCloses;
            return n;
        }
        slashCloses = false;
        switch (state) {
        case kNormal:
            if (c == L'=') state = kWaitValue;
            else if (c == L'/') slashCloses = true;
            break;
        case kWaitValue:
            if (IsXmlSpace(c)) break;
            if (c == L'"' || c == L'\'') {
                state = kQuoted;
                quote = c;
            } else if (!(c == L'=' && p[n - 1] != L'=')) {
                state = kUnquoted;
            }
            break;
        case kUnquoted:
            if (IsXmlSpace(c)) state = kNormal;
            break;
        case kQuoted:
            break;
        }
    }
}

// Finds the closing sequence tail (len characters, the last one '>') from n on: at each '>'
// the characters before it are compared backwards, never before the start of the text.
// Returns the offset after the '>', or -1 at the end of text.
int ScanToClose(const wchar_t* p, int n, const wchar_t* tail, int len) {
    for (;; ++n) {
        const wchar_t c = p[n];
        if (!c) return -1;
        // The tail may overlap characters before the starting offset. In "<!-->" the scan starts
        // at the '>', finds the opening "--" before it and ends the comment there.
        if (c != L'>' || n < len - 1) continue;
        bool match = true;
        for (int k = 0; k < len - 1 && match; ++k) match = p[n - len + 1 + k] == tail[k];
        if (match) return n + 1;
    }
}

}  // namespace

// Compares the current token with name, which may be a plain string, the start of a path or, with
// nNameLen given, a piece of the document text. The whole token must match, and name must end
// there or go on with a path delimiter: the token "a" matches "a/b" and "a[2]" but not "ab".
bool TokenPos::Match(const wchar_t* name, int nNameLen) const {
    if (!name) return false;
    const int nLen = Length();
    const bool ignoreCase = (m_nTokenFlags & MDF_IGNORECASE) != 0;
    bool ascii = true;
    for (int i = 0; i < nLen; ++i) {
        if (nNameLen >= 0 && i >= nNameLen) return false;
        const wchar_t t = m_pDocText[m_nL + i];
        const wchar_t s = name[i];
        if (!s) return false;
        if (t != s) {
            // Ignoring case works for ASCII letters and only up to the token's first non-ASCII
            // character. After that a difference in case is a mismatch too.
            if (!ignoreCase || !ascii || FoldAscii(t) != FoldAscii(s)) return false;
        }
        if (t >= 0x80) ascii = false;
    }
    // A name with a given length ends at that length, whatever character follows it in the text.
    const wchar_t after = (nNameLen >= 0 && nLen >= nNameLen) ? L'\0' : name[nLen];
    return after == L'\0' || after == L' ' || after == L'=' || after == L'/' || after == L'[' || after == L']';
}

// Reads the next name from m_nNext. m_nL and m_nR are the offsets of its first and last
// characters: for "  ab>" read from 0 they are 2 and 3, and m_nNext is 4. Returns 0 only at the
// end of text.
int TokenPos::FindName() {
    const wchar_t* p = m_pDocText;
    int n = m_nNext;
    while (IsXmlSpace(p[n])) ++n;
    if (!p[n]) {
        m_nNext = n;
        return 0;
    }
    m_nL = n;
    while (p[n] && !IsNameDelimiter(p[n])) ++n;
    if (n == m_nL) ++n;  // a lone delimiter is a token of its own
    m_nR = n - 1;
    m_nNext = n;
    return 1;
}

// Starts at the tag name and walks the tokens of the tag. A search by name ends on the value,
// without its quotes, and leaves the name's offsets in m_nAttribNameL and m_nAttribNameR. A search
// by number ends on the name. For "id" in <a id="7"> the tokens are a, id, = and 7, and the 7 is
// the result.
int TokenPos::FindAttrib(const wchar_t* pName, int n) {
    const wchar_t* p = m_pDocText;
    int nAttrib = -1;  // -1 until the tag name has been passed
    bool afterEqual = false;
    bool found = false;
    int nFoundL = 0;
    int nFoundR = -1;
    for (;;) {
        m_nPreSpaceStart = m_nNext;
        int i = m_nNext;
        while (IsXmlSpace(p[i])) ++i;
        m_nPreSpaceLength = i - m_nPreSpaceStart;
        const wchar_t c = p[i];
        if (!c) {
            m_nNext = i;
            // The text may end right after the wanted name. It then counts as an attribute without
            // a value.
            if (found) {
                m_nL = nFoundL;
                m_nR = nFoundR;
                return 1;
            }
            return 0;
        }
        bool isName = false;
        m_nTokenFlags &= ~MTF_QUOTED;
        if (c == L'"' || c == L'\'') {
            m_nL = i + 1;
            int j = m_nL;
            while (p[j] && p[j] != c) ++j;
            m_nR = j - 1;
            // A value whose closing quote is missing runs to the end of the text.
            m_nNext = p[j] ? j + 1 : j;
            m_nTokenFlags |= MTF_QUOTED;
        } else if (afterEqual) {
            // An unquoted value ends at white space or '>', and a '/' is part of it, as in
            // ScanTagBody.
            m_nL = i;
            int j = i;
            while (p[j] && !IsXmlSpace(p[j]) && p[j] != L'>') ++j;
            m_nR = j - 1;
            m_nNext = j;
        } else {
            m_nL = i;
            int j = i;
            while (p[j] && p[j] != L'=' && !IsXmlSpace(p[j]) && p[j] != L'>' && p[j] != L'/' && p[j] != L'?') ++j;
            // A delimiter standing alone becomes a token of one character. This also guarantees
            // that the loop moves forward.
            if (j == i) ++j;
            m_nR = j - 1;
            m_nNext = j;
            isName = true;
        }

        // A token after '=' is a value and is never compared as a name, so a value that reads like
        // an attribute name cannot match.
        if (afterEqual) {
            afterEqual = false;
            if (found) return 1;  // the token is the value
            continue;
        }
        const bool single = isName && m_nL == m_nR;
        if (single && p[m_nL] == L'=') {
            afterEqual = true;
            continue;
        }
        if (found) {  // a bare attribute: the result is its own name
            m_nL = nFoundL;
            m_nR = nFoundR;
            return 1;
        }
        if (single && (p[m_nL] == L'/' || p[m_nL] == L'>' || p[m_nL] == L'?')) {
            // m_nNext goes back in front of the white space before the closing character, so the
            // caller is left at the end of the last attribute.
            m_nNext = m_nPreSpaceStart;
            return 0;
        }
        // A quoted string that follows no '=' is neither a name nor a value and isn't counted.
        if (!isName) continue;
        if (nAttrib < 0) {
            nAttrib = 0;  // the tag name
            continue;
        }
        if (pName) {
            if (Match(pName)) {
                found = true;
                nFoundL = m_nAttribNameL = m_nL;
                nFoundR = m_nAttribNameR = m_nR;
            }
        } else if (nAttrib == n) {
            return 1;
        }
        ++nAttrib;
    }
}

// The one place that ends a node: m_nNext moves to its end, where the next ParseNode begins.
int TokenPos::FinishNode(NodePos& node, int nEnd, int nType) {
    node.nLength = nEnd - node.nStart;
    node.nNodeType = nType;
    m_nNext = nEnd;
    return nType;
}

// The error node takes all the remaining text, so the next ParseNode returns -2. The logged offset
// is where the node starts, not where the text ends.
int TokenPos::Unterminated(NodePos& node, int n, const wchar_t* pszType) {
    while (m_pDocText[n]) ++n;
    CMarkup::x_AddResult(node.strMeta, L"unterminated_tag_syntax", pszType, MRC_TYPE, node.nStart);
    return FinishNode(node, n, -1);
}

int TokenPos::SyntaxError(NodePos& node, int n, const wchar_t* pszID) {
    CMarkup::x_AddResult(node.strMeta, pszID, nullptr, 0, node.nStart);
    // The rest is an error node up to the next '>' (quote rules of a start tag) or before '<'.
    bool empty = false;
    const int end = ScanTagBody(m_pDocText, n, true, empty);
    if (end < 0) return Unterminated(node, n, L"tag");
    // A '>' belongs to the error node, while a '<' is left to begin the next one. In "<<a>" the
    // error node is just the first '<' with length 1, and <a> is then read as a start tag.
    return FinishNode(node, m_pDocText[end] == L'>' ? end + 1 : end, -1);
}

// Runs to the first '>' outside nested markup. In <!DOCTYPE a [<!ENTITY b "x>y">]> the inner
// declaration is skipped as a whole, including the '>' in its quotes, so the last '>' ends the
// node.
int TokenPos::ScanDocType(NodePos& node, int n) {
    const wchar_t* p = m_pDocText;
    for (;; ++n) {
        const wchar_t c = p[n];
        if (!c) return Unterminated(node, n, L"document_type");
        if (c == L'>') return FinishNode(node, n + 1, MNT_DOCUMENT_TYPE);
        if (c != L'<') continue;
        // Nested markup of the internal subset.
        const wchar_t c1 = p[n + 1];
        if (!c1) return Unterminated(node, n + 1, L"document_type");
        int end;
        if (c1 == L'!') {
            const wchar_t c2 = p[n + 2];
            if (!c2) return Unterminated(node, n + 2, L"document_type");
            if (c2 == L'-') {
                end = ScanToClose(p, n + 3, L"-->", 3);
            } else if (c2 == L'E' || c2 == L'A' || c2 == L'N') {
                // A declaration ends at its first '>' outside a quoted string.
                wchar_t quote = 0;
                end = -1;
                for (int j = n + 3; p[j]; ++j) {
                    if (quote) {
                        if (p[j] == quote) quote = 0;
                    } else if (p[j] == L'"' || p[j] == L'\'') {
                        quote = p[j];
                    } else if (p[j] == L'>') {
                        end = j + 1;
                        break;
                    }
                }
            } else {
                return SyntaxError(node, n + 2, L"doctype_tag_syntax");
            }
        } else if (c1 == L'?') {
            end = ScanToClose(p, n + 2, L"?>", 2);
        } else if (c1 == L'/' || IsNameStart(c1)) {
            // Tags inside the subset are skipped to their first '>', without regard to quotes.
            end = -1;
            for (int j = n + 2; p[j]; ++j) {
                if (p[j] == L'>') {
                    end = j + 1;
                    break;
                }
            }
        } else {
            return SyntaxError(node, n + 1, L"first_tag_syntax");
        }
        if (end < 0) return Unterminated(node, n, L"document_type");
        // One less than the end, because the loop's ++n then lands on the first character after
        // the nested markup.
        n = end - 1;
    }
}

// Reads one node at m_nNext and returns its type, 0 for an end tag, -1 for an error node and -2 at
// the end of text. Except at the end, the node is at least one character long, so a caller's loop
// always advances. For tags and processing instructions m_nL and m_nR hold the name, which
// x_ParseElem uses.
int TokenPos::ParseNode(NodePos& node) {
    const wchar_t* p = m_pDocText;
    node.nStart = m_nNext;
    node.nNodeFlags = 0;
    int n = m_nNext;
    wchar_t c = p[n];
    if (!c) {
        node.nLength = 0;
        node.nNodeType = -2;
        return -2;
    }
    if (c != L'<') {
        // A run of characters is white space until a single other character makes the whole run
        // text.
        int type = MNT_WHITESPACE;
        for (; (c = p[n]) != 0 && c != L'<'; ++n) {
            if (!IsXmlSpace(c)) type = MNT_TEXT;
        }
        return FinishNode(node, n, type);
    }
    c = p[++n];
    if (!c) return Unterminated(node, n, L"tag");
    if (c == L'!') {
        c = p[++n];
        if (!c) return Unterminated(node, n, L"tag");
        if (c == L'-') {
            c = p[++n];
            if (!c) return Unterminated(node, n, L"tag");
            if (c != L'-') return SyntaxError(node, n, L"comment_tag_syntax");
            const int end = ScanToClose(p, n + 1, L"-->", 3);
            if (end < 0) return Unterminated(node, n, L"comment");
            return FinishNode(node, end, MNT_COMMENT);
        }
        if (c == L'[') {
            c = p[++n];
            if (!c) return Unterminated(node, n, L"tag");
            if (c != L'C') return SyntaxError(node, n, L"cdata_section_syntax");
            const int end = ScanToClose(p, n + 1, L"]]>", 3);
            if (end < 0) return Unterminated(node, n, L"cdata_section");
            return FinishNode(node, end, MNT_CDATA_SECTION);
        }
        if (c == L'D') return ScanDocType(node, n + 1);
        return SyntaxError(node, n, L"exclamation_tag_syntax");
    }
    if (c == L'/' || c == L'?') {
        const bool endTag = c == L'/';
        m_nL = ++n;
        while (p[n] && !EndsTagName(p[n])) ++n;
        m_nR = n - 1;
        const int end = endTag ? ScanToClose(p, n, L">", 1) : ScanToClose(p, m_nL, L"?>", 2);
        if (end < 0) return Unterminated(node, n, endTag ? L"end_tag" : L"processing_instruction");
        return FinishNode(node, end, endTag ? 0 : MNT_PROCESSING_INSTRUCTION);
    }
    if (!IsNameStart(c)) return SyntaxError(node, n, L"first_tag_syntax");
    m_nL = n;
    while (p[n] && !EndsTagName(p[n])) ++n;
    m_nR = n - 1;
    bool empty = false;
    // Starts right after the name, so the '/' of "<a/>" is seen outside any value and marks the
    // element as empty.
    const int end = ScanTagBody(p, n, false, empty);
    if (end < 0) return Unterminated(node, n, L"start_tag");
    if (empty) node.nNodeFlags |= MNF_EMPTY_ELEMENT;
    return FinishNode(node, end + 1, MNT_ELEMENT);
}

// ---------------------------------------------------------------------------------------------
// Document

CMarkup::CMarkup() {
    x_InitMarkup();
    // The cast picks the overload that takes a pointer. Parsing no text still creates record 0,
    // which navigation needs for the document level.
    SetDoc(static_cast<const wchar_t*>(nullptr));
}

CMarkup::CMarkup(MCD_CSTR szDoc) {
    x_InitMarkup();
    SetDoc(szDoc.pcsz);
}

CMarkup::CMarkup(const CMarkup& other) {
    // Assignment copies into stores that already exist, so x_InitMarkup has to create them first.
    x_InitMarkup();
    *this = other;
}

CMarkup::~CMarkup() = default;

// Must run before SetDoc or assignment, as both work through these two pointers. The position
// fields are set by those calls, not here.
void CMarkup::x_InitMarkup() {
    m_pFilePos = nullptr;
    m_nDocFlags = 0;
    m_pSavedPosMaps = std::make_unique<SavedPosMapArray>();
    m_pElemPosTree = std::make_unique<ElemPosTree>();
}

CMarkup& CMarkup::operator=(const CMarkup& other) {
    // Needed for correctness too: copying the store releases the target first, which would destroy
    // the records of an object assigned to itself.
    if (this == &other) return *this;
    m_strDoc = other.m_strDoc;
    m_strResult = other.m_strResult;
    m_iPosParent = other.m_iPosParent;
    m_iPos = other.m_iPos;
    m_iPosChild = other.m_iPosChild;
    m_iPosFree = other.m_iPosFree;
    m_iPosDeleted = other.m_iPosDeleted;
    m_nNodeType = other.m_nNodeType;
    m_nNodeOffset = other.m_nNodeOffset;
    m_nNodeLength = other.m_nNodeLength;
    m_nDocFlags = other.m_nDocFlags;
    // Copies the records in use, at least 8, and not the unused rest of the store.
    m_pElemPosTree->CopyElemPosTree(*other.m_pElemPosTree, std::max(8, m_iPosFree));
    m_pSavedPosMaps->CopySavedPosMaps(*other.m_pSavedPosMaps);
    return *this;
}

// Replaces the text, empties the log, since parsing only appends to it, and parses again. Returns
// 1 if the result is well formed. A null pointer also gives the record memory back.
int CMarkup::SetDoc(const wchar_t* pDoc) {
    if (!pDoc) {
        m_strDoc.clear();
        m_pElemPosTree->ReleaseElemPosTree();
    } else {
        m_strDoc = pDoc;  // a pointer into the text itself keeps the tail from there
    }
    m_strResult.clear();
    return x_ParseDoc();
}

int CMarkup::SetDoc(const CStdStr<wchar_t>& strDoc) {
    if (&strDoc != &m_strDoc) m_strDoc = strDoc;
    m_strResult.clear();
    return x_ParseDoc();
}

// Requires that parsing marked no problem on record 0 and that there is exactly one top-level
// element. "<a/><b/>" returns 0 although both tags are correct, and an empty document returns 0
// because record 0 has no child.
int CMarkup::IsWellFormed() {
    if (m_pElemPosTree->GetSize() == 0) return 0;
    const ElemPos& doc = ELEM(0);
    if (doc.nFlags & MEF_ILLFORMED) return 0;
    if (!doc.iElemChild || ELEM(doc.iElemChild).iElemNext) return 0;
    return 1;
}

// Index 0 is the document and isn't an element, so it counts as not valid. Records at or after
// m_iPosFree are unused or left from an earlier parse and must not be reached.
bool CMarkup::x_ValidPos(int iPos) const {
    return iPos > 0 && iPos < m_iPosFree && iPos < m_pElemPosTree->GetSize() && ELEM(iPos).nFlags != MEF_RELEASED;
}

// Hands out the next unused index and grows the store by about half when it is full, so 100 used
// records ask for 150. Growth can move records: take references with ELEM after this call, not
// before. The record may hold old contents until the caller resets it.
int CMarkup::x_GetFreePos() {
    if (m_iPosFree >= m_pElemPosTree->GetSize()) x_AllocElemPos(std::max(8, m_iPosFree + m_iPosFree / 2));
    return m_iPosFree++;
}

void CMarkup::x_AllocElemPos(int nNewSize) {
    // A size of 0 asks for the usual growth by half.
    if (!nNewSize) nNewSize = m_iPosFree + m_iPosFree / 2;
    if (m_pElemPosTree->GetSize() < nNewSize) m_pElemPosTree->GrowElemPosTree(nNewSize);
}

int CMarkup::x_ParseDoc() {
    x_SetPos(0, 0, 0);
    m_pSavedPosMaps->ReleaseMaps();
    // Index 0 is the document record, so elements start at 1 and a link of 0 can mean "none".
    m_iPosFree = 1;
    m_iPosDeleted = 0;
    const int nLength = static_cast<int>(std::min<size_t>(m_strDoc.size(), INT_MAX));
    // A first guess of one record per 64 characters plus 8, so 6400 characters ask for 108.
    // x_GetFreePos extends the store if the guess is too low.
    x_AllocElemPos(nLength / 64 + 8);
    // The store can still hold the records of the previous parse, so the document record is reset,
    // flags included.
    ELEM(0) = ElemPos();
    if (nLength > 0) {
        x_ParseElem(0, m_strDoc.c_str(), nLength, 0);
        // Fetched after x_ParseElem, because growth during the parse may have moved record 0.
        ElemPos& doc = ELEM(0);
        doc.nLength = nLength;
        if (!doc.iElemChild) {
            x_AddResult(m_strResult, L"no_root_element");
        } else if (ELEM(doc.iElemChild).iElemNext) {
            x_AddResult(m_strResult, L"root_has_sibling");
        }
    }
    x_SetPos(0, 0, 0);
    return IsWellFormed();
}

// Puts iPos after iPosBefore, or first when that is 0. The next links of a sibling list end with
// 0, but the first child's iElemPrev names the last child, so appending needs no walk. Adding 4
// after children 2 and 3 sets 3's next to 4, 4's previous to 3 and 2's previous, the last-child
// link, to 4.
void CMarkup::x_LinkElem(int iPosParent, int iPosBefore, int iPos) {
    ElemPos& elem = ELEM(iPos);
    elem.iElemParent = iPosParent;
    if (iPosBefore) {
        // Follow iPosBefore; the one after points back, or the first child's last-child link.
        elem.nFlags &= ~MEF_FIRST;
        ElemPos& before = ELEM(iPosBefore);
        elem.iElemNext = before.iElemNext;
        before.iElemNext = iPos;
        elem.iElemPrev = iPosBefore;
        if (elem.iElemNext) {
            ELEM(elem.iElemNext).iElemPrev = iPos;
        } else {
            ELEM(ELEM(iPosParent).iElemChild).iElemPrev = iPos;
        }
    } else {
        // New first child: it takes the first-child mark and the last-child link.
        ElemPos& parent = ELEM(iPosParent);
        const int iOldFirst = parent.iElemChild;
        elem.iElemNext = iOldFirst;
        if (iOldFirst) {
            ElemPos& oldFirst = ELEM(iOldFirst);
            // The last-child link must be read from the old first child before the next line
            // overwrites it.
            elem.iElemPrev = oldFirst.iElemPrev;
            oldFirst.iElemPrev = iPos;
            oldFirst.nFlags &= ~MEF_FIRST;
        } else {
            // An only child is also the last one, so it points to itself.
            elem.iElemPrev = iPos;
        }
        parent.iElemChild = iPos;
        elem.nFlags |= MEF_FIRST;
    }
}

namespace {

// Key of an element name for the open-element filter: the name up to its first '=', '[' or
// ']' (the characters after which an end-tag name may stop matching), ASCII letters folded.
// Every open element that an end tag can match has the end tag's key.
unsigned long long NameKey(const wchar_t* p, int n) {
    unsigned long long h = 1469598103934665603ull;
    for (int i = 0; i < n; ++i) {
        const wchar_t c = p[i];
        if (c == L'=' || c == L'[' || c == L']') break;
        // Two names may share a key. That costs only a useless search, because Match makes the
        // decision, and the product simply wraps around when it overflows.
        h = (h ^ static_cast<unsigned long long>(FoldAscii(c))) * 1099511628211ull;
    }
    return h;
}

}  // namespace

// Builds the records of the markup in pText under iPosParent, whose children get nBaseLevel.
// Offsets are those of pText; problems go to the result log and mark record 0 not well formed.
void CMarkup::x_ParseElem(int iPosParent, const wchar_t* pText, int nTextLength, int nBaseLevel) {
    // A start tag still waiting for its end tag. The name is kept as an offset and length into the
    // text, so nothing is copied, and the key is kept so that its count can be lowered when the
    // element closes.
    struct OpenElem {
        int iPos;
        int nNameStart;
        int nNameLen;
        unsigned long long key;
    };
    std::vector<OpenElem> open;
    // Lets a lone end tag be recognized without walking the whole stack, which would be slow with
    // deep nesting and many such tags.
    std::unordered_map<unsigned long long, int> openKeys;  // open elements per name key
    const wchar_t* text = pText;
    TokenPos token(text, m_nDocFlags);
    NodePos node;
    // The element that receives new children: the last one in open, or iPosParent when open is
    // empty.
    int iPosCur = iPosParent;

    // Record 0 gets the mark that IsWellFormed tests, and the element around the problem gets one
    // of its own.
    auto markIll = [&](int iPos) {
        ELEM(0).nFlags |= MEF_ILLFORMED;
        ELEM(iPos).nFlags |= MEF_ILLDATA;
    };
    // Unends the open elements from index `from` on (innermost first): each keeps only its start
    // tag and its former children follow it as siblings.  Parent words are set in one pass
    // over the flattened list at the end, so nested unended elements cost no more than once.
    auto unendFrom = [&](size_t from, int nOffset2) {
        if (from >= open.size()) return;
        ELEM(0).nFlags |= MEF_ILLFORMED;
        for (size_t k = open.size(); k-- > from;) {
            const OpenElem& o = open[k];
            ElemPos& x = ELEM(o.iPos);
            const int iChild = x.iElemChild;
            x.nLength = x.StartTagLen();
            x.SetEndTagLen(0);
            x.iElemChild = 0;
            x.nFlags |= MEF_UNENDED;
            const int iParent = x.iElemParent;
            // The faulty content now belongs to the parent, so the mark moves with it. Working
            // from the innermost element outwards carries it on through several unended levels.
            if (x.nFlags & MEF_ILLDATA) {
                x.nFlags &= ~MEF_ILLDATA;
                ELEM(iParent).nFlags |= MEF_ILLDATA;
            }
            if (iChild) {
                // Both ends of the child list are read before any link changes, as line by line
                // the steps below overwrite them. In "<a><b><c/></a>" b is unended: c moves behind
                // b, b's next becomes c, and b, as first child of a, gets c as its last-child
                // link.
                const int iLast = ELEM(iChild).iElemPrev;
                const int iOldNext = x.iElemNext;
                ELEM(iChild).nFlags &= ~MEF_FIRST;
                ELEM(iLast).iElemNext = iOldNext;
                if (iOldNext) {
                    ELEM(iOldNext).iElemPrev = iLast;
                } else {
                    ELEM(ELEM(iParent).iElemChild).iElemPrev = iLast;
                }
                ELEM(iChild).iElemPrev = o.iPos;
                ELEM(o.iPos).iElemNext = iChild;
            }
            const CStdStr<wchar_t> name(text + o.nNameStart, static_cast<unsigned long>(o.nNameLen));
            x_AddResult(m_strResult, L"unended_start_tag", name.c_str(), 0, ELEM(o.iPos).nStart, nOffset2);
            --openKeys[o.key];
        }
        // The outermost unended element was the last child of its parent while it was open.
        // Everything now following it came from inside it and gets that same parent.
        const int iOuter = open[from].iPos;
        const int iParent = ELEM(iOuter).iElemParent;
        for (int i = ELEM(iOuter).iElemNext; i; i = ELEM(i).iElemNext) ELEM(i).iElemParent = iParent;
        open.resize(from);
    };

    // Only start tags, end tags and errors change anything here. Text, comments, CDATA sections
    // and other nodes match no branch and get no record; FindNode and x_GetData read them from the
    // text again.
    for (;;) {
        if (!node.strMeta.empty()) node.strMeta.clear();
        const int nType = token.ParseNode(node);
        if (nType == MNT_ELEMENT) {
            const int nLevel = nBaseLevel + static_cast<int>(open.size());
            if (node.nLength > ElemPos::kMaxStartTag || nLevel > ElemPos::kMaxLevel) {
                // Outside what a record can hold: refused, its content stays with the parent.
                markIll(iPosCur);
                x_AddResult(m_strResult, node.nLength > ElemPos::kMaxStartTag ? L"tag_too_long" : L"nesting_too_deep",
                            nullptr, 0, node.nStart);
                continue;
            }
            const int iPos = x_GetFreePos();
            const int iFirst = ELEM(iPosCur).iElemChild;
            ElemPos& elem = ELEM(iPos);
            // Clears what an earlier parse may have left in this slot.
            elem = ElemPos();
            elem.nStart = node.nStart;
            elem.SetStartTagLen(node.nLength);
            elem.SetLevel(nLevel);
            // The first child's iElemPrev is the last child, so the element is added at the end.
            // With no child yet, 0 makes it the first.
            x_LinkElem(iPosCur, iFirst ? ELEM(iFirst).iElemPrev : 0, iPos);
            if (node.nNodeFlags & MNF_EMPTY_ELEMENT) {
                ELEM(iPos).nLength = node.nLength;
            } else {
                const unsigned long long key = NameKey(text + token.m_nL, token.Length());
                open.push_back({iPos, token.m_nL, token.Length(), key});
                ++openKeys[key];
                iPosCur = iPos;
            }
        } else if (nType == 0) {
            int match = -1;
            const auto keyed = openKeys.find(NameKey(text + token.m_nL, token.Length()));
            if (keyed != openKeys.end() && keyed->second > 0) {
                // Searches from the innermost element outwards, so an end tag closes the nearest
                // open element that it matches.
                for (int k = static_cast<int>(open.size()) - 1; k >= 0; --k) {
                    if (token.Match(text + open[k].nNameStart, open[k].nNameLen)) {
                        match = k;
                        break;
                    }
                }
            }
            if (match < 0) {
                markIll(iPosCur);
                const CStdStr<wchar_t> name(text + token.m_nL, static_cast<unsigned long>(std::max(0, token.Length())));
                x_AddResult(m_strResult, L"lone_end_tag", name.c_str(), 0, node.nStart);
                // A lone end tag closes nothing: the open elements stay as they are.
                continue;
            }
            if (node.nLength > ElemPos::kMaxEndTag) {
                // The end tag cannot be recorded: ignored, so its element ends unended.
                markIll(iPosCur);
                x_AddResult(m_strResult, L"tag_too_long", nullptr, 0, node.nStart);
                continue;
            }
            // Elements opened inside the matched one have no end tag and are unended first, which
            // leaves the matched element at the back of open.
            unendFrom(static_cast<size_t>(match) + 1, node.nStart + 1);
            const OpenElem matched = open.back();
            ElemPos& elem = ELEM(matched.iPos);
            // Covers both tags and the content: in "<a>x</a>" the end tag starts at 4 with length
            // 4, so the length is 4 + 4 - 0 = 8.
            elem.nLength = node.nStart + node.nLength - elem.nStart;
            elem.SetEndTagLen(node.nLength);
            iPosCur = elem.iElemParent;
            --openKeys[matched.key];
            open.pop_back();
        } else if (nType == -1) {
            markIll(iPosCur);
            // The node's own entries, each once, while the log has room.
            size_t at = 0;
            while (at < node.strMeta.size()) {
                size_t end = node.strMeta.find(L"/>", at);
                end = end == std::wstring::npos ? node.strMeta.size() : end + 2;
                // The limit is checked once per entry, so an entry is stored whole or not at all,
                // and GetError can parse the log.
                if (m_strResult.size() < kResultLogLimit) m_strResult.append(node.strMeta, at, end - at);
                at = end;
            }
        } else if (nType == -2) {
            break;
        }
    }
    // What is still open at the end of the text has no end tag. The text length is logged as the
    // place where one was expected.
    unendFrom(0, nTextLength);
}

// ---------------------------------------------------------------------------------------------
// Result log

CStdStr<wchar_t> CMarkup::x_IntToStr(int n) {
    wchar_t buffer[24];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%d", n);
    return CStdStr<wchar_t>(buffer);
}

// Writes one log entry as an empty element, for example <lone_end_tag tagname="b" offset="7"/>, in
// the form that GetError reads back. The flags in nResultCode choose the attribute names for the
// value and for n. Without a number flag n is an offset, and -1 leaves it out.
void CMarkup::x_AddResult(CStdStr<wchar_t>& strResult, const wchar_t* pszID, const wchar_t* pszVal, int nResultCode,
                          int n, int n2) {
    // A full log takes no more entries, and updates with MRC_MODIFY are dropped as well.
    if (strResult.size() >= kResultLogLimit) return;
    struct Attrib {
        const wchar_t* name;
        CStdStr<wchar_t> value;
    };
    std::vector<Attrib> attribs;
    if (pszVal) {
        const wchar_t* name = (nResultCode & MRC_TYPE)       ? L"type"
                              : (nResultCode & MRC_ENCODING) ? L"encoding"
                              : (nResultCode & MRC_MSG)      ? L"msg"
                                                             : L"tagname";
        // The value is put between double quotes, so quotes inside it have to be escaped.
        attribs.push_back({name, EscapeText(pszVal, MNF_ESCAPEQUOTES)});
    }
    if (nResultCode & MRC_NUMBER) {
        attribs.push_back({L"n", x_IntToStr(n)});
    } else if (nResultCode & MRC_COUNT) {
        attribs.push_back({L"count", x_IntToStr(n)});
    } else if (nResultCode & MRC_LENGTH) {
        attribs.push_back({L"length", x_IntToStr(n)});
    } else if (n != -1) {
        attribs.push_back({L"offset", x_IntToStr(n)});
    }
    if (n2 != -1) attribs.push_back({L"offset2", x_IntToStr(n2)});

    const CStdStr<wchar_t> id(pszID);
    if (!(nResultCode & MRC_MODIFY)) {
        CStdStr<wchar_t> entry = L"<" + id;
        for (const Attrib& a : attribs) entry += CStdStr<wchar_t>(L" ") + a.name + L"=\"" + a.value + L"\"";
        entry += L"/>";
        strResult += entry;
        return;
    }
    // Update the first entry of that name; the log holds only entries made here, so every
    // entry is '<' name, attributes in double quotes with escaped values, and "/>".
    size_t at = 0;
    for (;;) {
        at = strResult.find(L'<', at);
        if (at == std::wstring::npos) return;
        const size_t after = at + 1 + id.size();
        // The name must be followed by a space or '/', so an id that is only the beginning of a
        // longer entry name isn't taken for it.
        if (strResult.compare(at + 1, id.size(), id) == 0 && after < strResult.size() &&
            (strResult[after] == L' ' || strResult[after] == L'/')) {
            break;
        }
        ++at;
    }
    size_t end = strResult.find(L"/>", at);
    if (end == std::wstring::npos) return;
    for (const Attrib& a : attribs) {
        const CStdStr<wchar_t> key = CStdStr<wchar_t>(L" ") + a.name + L"=\"";
        const size_t found = strResult.find(key, at);
        // The search may run on into a later entry, and a hit behind this entry's end doesn't
        // count. The attribute is then added before the "/>".
        if (found != std::wstring::npos && found < end) {
            const size_t valueStart = found + key.size();
            const size_t valueEnd = strResult.find(L'"', valueStart);
            strResult.replace(valueStart, valueEnd - valueStart, a.value);
        } else {
            strResult.insert(end, key + a.value + L"\"");
        }
        // The entry may have become longer or shorter, so its end is looked up again before the
        // next attribute.
        end = strResult.find(L"/>", at);
    }
}

}  // namespace libRURuzuKernal
