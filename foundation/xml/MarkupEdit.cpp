// Editing: adding elements, nodes and parsed markup, setting attributes and data, removing, and
// reading raw text.  Every edit changes the one document string with a single replacement and
// then shifts the records that follow it (x_Adjust), so the records describe the new text
// without a re-parse.  Removed records are released, not reused.
#include <algorithm>
#include <vector>

#include "foundation/xml/Markup.h"
#include "foundation/xml/MarkupInternal.h"

namespace libRURuzuKernal {

namespace {

// Turns edit requests into a splice of m_strDoc plus matching changes to the records reached
// through ELEM. An addition finds its place with x_InsertPlace, writes the text with x_InsertNew,
// links new records, then shifts what follows by the characters put in minus those replaced. A
// removal cuts the text, unlinks and releases the records, then shifts by a negative amount. The
// checks that refuse an edit run before the text is touched. The current position (m_iPosParent,
// m_iPos, m_iPosChild and the m_nNode fields) chooses the target of most edits and is set again
// afterwards, since its offsets refer to the same text.
const wchar_t kCrLf[] = L"\r\n";

bool EmptyText(const wchar_t* text) { return !text || !*text; }

// Moves the start of every element under iTop (and of iTop itself when withTop).
void MoveSubtree(CMarkup& doc, int iTop, int nShift, bool withTop) {
    if (withTop) doc.ELEM(iTop).nStart += nShift;
    // The walk follows the links instead of recursing, so deep nesting costs no stack: down to the
    // first child, else across to the next sibling, else up until a record has one.
    int i = doc.ELEM(iTop).iElemChild;
    while (i) {
        doc.ELEM(i).nStart += nShift;
        if (doc.ELEM(i).iElemChild) {
            i = doc.ELEM(i).iElemChild;
            continue;
        }
        while (i != iTop && !doc.ELEM(i).iElemNext) i = doc.ELEM(i).iElemParent;
        // Reaching iTop again ends the walk before its own iElemNext is followed, so the siblings
        // of iTop are left where they are.
        if (i == iTop) break;
        i = doc.ELEM(i).iElemNext;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Text changes and record bookkeeping

void CMarkup::x_DocChange(int nLeft, int nReplace, const CStdStr<wchar_t>& strInsert) {
    const size_t newLength = m_strDoc.size() - static_cast<size_t>(nReplace) + strInsert.size();
    // Room is reserved beyond the need so that a run of small edits does not reallocate each time:
    // a new length of 1000 reserves 1000 + 500 + 128 = 1628 characters.
    if (newLength > m_strDoc.capacity()) m_strDoc.reserve(newLength + newLength / 2 + 128);
    m_strDoc.replace(static_cast<size_t>(nLeft), static_cast<size_t>(nReplace), strInsert);
}

// Neither the start nor the length of iPos itself is changed here; the caller does that. With
// bAfterPos false the change lies before the children of iPos, as in its start tag, so its
// descendants move too. With true they stay, because the change lies behind them or they already
// have their final offsets.
void CMarkup::x_Adjust(int iPos, int nShift, bool bAfterPos) {
    if (!bAfterPos) MoveSubtree(*this, iPos, nShift, false);
    // The document record has no siblings or ancestors, so its length is all that is left to
    // correct.
    if (!iPos) {
        ELEM(0).nLength += nShift;
        return;
    }
    // Everything after iPos moves; every ancestor grows, up to the document record.
    int i = iPos;
    for (;;) {
        // A record without a next sibling is the last in its parent, so the walk climbs and
        // lengthens that parent. Each ancestor is entered once, from its last child, and so grows
        // by nShift exactly once.
        while (i && !ELEM(i).iElemNext) {
            i = ELEM(i).iElemParent;
            ELEM(i).nLength += nShift;
        }
        if (!i) break;
        i = ELEM(i).iElemNext;
        MoveSubtree(*this, i, nShift, true);
    }
}

// An empty element needs an end tag before it can take content, and "</name>" is three characters
// longer than the name: "item" needs 4 + 3 = 7. The test comes before an edit because that length
// must fit in the record. The document record has no tags and is always accepted.
bool CMarkup::x_CanHoldContent(int iPosParent) const {
    if (!iPosParent) return true;
    const ElemPos& parent = ELEM(iPosParent);
    if (parent.Level() >= ElemPos::kMaxLevel) return false;
    return !parent.IsEmptyElement() || static_cast<int>(x_GetTagName(iPosParent).size()) + 3 <= ElemPos::kMaxEndTag;
}

// Shifts records after a change to text that has no record of its own, such as a comment. iPos is
// the element just before the change, or 0 when no sibling element precedes it.
void CMarkup::x_AdjustForNode(int iPosParent, int iPos, int nShift) {
    if (iPos) {
        x_Adjust(iPos, nShift, true);
        return;
    }
    const int iFirst = ELEM(iPosParent).iElemChild;
    if (iFirst) {
        // The change lies before the first child, so that child moves as well. x_Adjust leaves the
        // start of the record it is given alone, which is why it is corrected here first.
        ELEM(iFirst).nStart += nShift;
        x_Adjust(iFirst, nShift, false);
    } else {
        // With no child elements nothing inside the parent has an offset to move: the parent
        // grows, and what follows it shifts.
        ELEM(iPosParent).nLength += nShift;
        if (iPosParent) x_Adjust(iPosParent, nShift, true);
    }
}

// iElemNext becomes the link in the chain headed by m_iPosDeleted, so the next sibling is read
// first and handed back. A caller walking siblings must use the returned value, not the field.
int CMarkup::x_ReleasePos(int iPos) {
    ElemPos& elem = ELEM(iPos);
    const int iNext = elem.iElemNext;
    elem.nFlags = MEF_RELEASED;
    elem.iElemNext = m_iPosDeleted;
    m_iPosDeleted = iPos;
    return iNext;
}

// Releases iPos and its descendants but leaves the links of the parent and siblings of iPos as
// they are. The caller has to take iPos out of the child list itself, as x_UnlinkElem and
// x_SetElemContent do.
void CMarkup::x_ReleaseSubDoc(int iPos) {
    // Children before parents, without recursion.
    int i = iPos;
    for (;;) {
        while (ELEM(i).iElemChild) i = ELEM(i).iElemChild;
        const int iParent = ELEM(i).iElemParent;
        const bool top = i == iPos;
        const int iNext = x_ReleasePos(i);
        if (top) break;
        if (iNext) {
            // The parent must stop pointing at the released child, or the descent at the top of
            // the loop would enter it again. Once the last child is gone the link is 0 and the
            // parent is released in its turn.
            ELEM(iParent).iElemChild = iNext;
            i = iNext;
        } else {
            ELEM(iParent).iElemChild = 0;
            i = iParent;
        }
    }
}

// Takes iPos out of its parent's child list and releases its subtree. Returns the sibling before
// it, or 0 when it was the first child. Text and offsets are not touched, so the caller must still
// cut the text and shift the records.
int CMarkup::x_UnlinkElem(int iPos) {
    ElemPos& elem = ELEM(iPos);
    const int iParent = elem.iElemParent;
    const int iNext = elem.iElemNext;
    int iPrev = 0;
    if (elem.nFlags & MEF_FIRST) {
        ELEM(iParent).iElemChild = iNext;
        if (iNext) {
            ELEM(iNext).nFlags |= MEF_FIRST;
            ELEM(iNext).iElemPrev = elem.iElemPrev;  // the last-child link
        }
    } else {
        iPrev = elem.iElemPrev;
        ELEM(iPrev).iElemNext = iNext;
        if (iNext) {
            ELEM(iNext).iElemPrev = iPrev;
        } else {
            // The first child's iElemPrev holds the last child, so removing the last one has to
            // update it; appending finds its place through this link.
            ELEM(ELEM(iParent).iElemChild).iElemPrev = iPrev;
        }
    }
    x_ReleaseSubDoc(iPos);
    return iPrev;
}

// x_ReleasePos overwrites the whole flag word, so equality with MEF_RELEASED picks out released
// records. Saved positions that point at them are dropped, while an entry of 0 is kept.
void CMarkup::x_CheckSavedPos() {
    m_pSavedPosMaps->DropEntries([this](int iPos) { return iPos && ELEM(iPos).nFlags == MEF_RELEASED; });
}

// ---------------------------------------------------------------------------------------------
// Node text

int CMarkup::x_CreateNode(CStdStr<wchar_t>& strNode, int nNodeType, const wchar_t* pText) {
    // Builds the markup for one node from its bare value. Text is escaped, whereas the value of an
    // element, instruction, comment or document type goes in as given. Returns 0 only for a CDATA
    // value holding "]]>", and then strNode is unchanged.
    const CStdStr<wchar_t> value(pText);
    switch (nNodeType) {
    case MNT_ELEMENT: strNode = L"<" + value + L"/>"; break;
    case MNT_TEXT:
    case MNT_WHITESPACE: strNode = EscapeText(value.c_str()); break;
    case MNT_CDATA_SECTION:
        // CDATA has no escape for its own terminator, and splitting the value would make two nodes
        // where the caller asked for one.
        if (value.Find(L"]]>") != -1) return 0;
        strNode = L"<![CDATA[" + value + L"]]>";
        break;
    case MNT_PROCESSING_INSTRUCTION: strNode = L"<?" + value + L"?>"; break;
    case MNT_COMMENT: strNode = L"<!--" + value + L"-->"; break;
    case MNT_DOCUMENT_TYPE: strNode = value; break;
    case MNT_LONE_END_TAG: strNode = L"</" + value + L">"; break;
    default: break;  // nothing made; the text stays as it was
    }
    return 1;
}

// Splits each "]]>" over two sections so that the terminator never appears inside one: "a]]>b"
// becomes "<![CDATA[a]]]]><![CDATA[>b]]>", which reads back as the same text.
CStdStr<wchar_t> CMarkup::x_EncodeCDATASection(const wchar_t* szData) {
    CStdStr<wchar_t> value(szData);
    value.Replace(L"]]>", L"]]]]><![CDATA[>");
    return L"<![CDATA[" + value + L"]]>";
}

// Places node.strMeta (the new text) as told by node.nNodeFlags; node.nStart and node.nLength
// describe the current node when the insertion is relative to it (length 0 otherwise).  On
// return node.nStart is the offset of the new text and node.nLength the characters put in;
// iPosRel names the sibling after which a new element is to be linked.  Returns the number of
// characters replaced.
int CMarkup::x_InsertNew(int iPosParent, int& iPosRel, NodePos& node) {
    const int flags = node.nNodeFlags;
    const bool before = (flags & MNF_INSERT) != 0;
    const bool replace = (flags & MNF_REPLACE) != 0;
    const bool lines = !(flags & MNF_WITHNOLINES);
    const wchar_t* text = m_strDoc.c_str();
    enum { kAtNode, kAtElement, kAtContent } where;
    int nInsertAt;
    int nReplace = 0;
    if (node.nLength) {
        where = kAtNode;
        nInsertAt = before ? node.nStart : node.nStart + node.nLength;
    } else if (iPosRel) {
        where = kAtElement;
        nInsertAt = before ? ELEM(iPosRel).nStart : ELEM(iPosRel).StartAfter();
    } else {
        where = kAtContent;
        const ElemPos& parent = ELEM(iPosParent);
        // Without an insert or replace flag the new text goes at the end of the content, just
        // before the parent's end tag.
        nInsertAt = (before || replace) ? parent.StartContent() : parent.StartAfter() - parent.EndTagLen();
        if (replace) nReplace = std::max(0, parent.ContentLen());
    }
    if (lines && !replace) {
        // Past white space that runs up to the next tag or the end, so the item starts a line.
        int j = nInsertAt;
        while (IsXmlSpace(text[j])) ++j;
        // In "<a>\r\n<b/>\r\n</a>" an item added after b moves from offset 9 to 11, so its own
        // line break follows it and "</a>" keeps its line. If other text comes after the white
        // space, the place stays as it was.
        if (text[j] == L'<' || !text[j]) nInsertAt = j;
    }

    CStdStr<wchar_t> insert;
    int nTextOffset = 0;  // where the new text starts within insert
    const ElemPos& parent = ELEM(iPosParent);
    if (iPosParent && where == kAtContent && parent.IsEmptyElement()) {
        // An empty parent gets an end tag: over the '/' of "/>", or before the '>' of an unended
        // start tag.
        const CStdStr<wchar_t> name = x_GetTagName(iPosParent);
        const bool unended = (parent.nFlags & MEF_UNENDED) != 0;
        // For "<a/>" the '/' at offset 2 is replaced by ">...</a", and the old '>' closes the new
        // end tag. For an unended "<br>" the text goes in at offset 3, before the '>', and nothing
        // is replaced.
        nInsertAt = parent.StartAfter() - (unended ? 1 : 2);
        nReplace = unended ? 0 : 1;
        insert = L">";
        if (lines) insert += kCrLf;
        nTextOffset = static_cast<int>(insert.size());
        insert += node.strMeta;
        if (lines) insert += kCrLf;
        insert += L"</" + name;
        ElemPos& p = ELEM(iPosParent);
        // Dropping the '/' makes the start tag one character shorter. The parent's nLength is not
        // corrected here; the caller's shift of nLength minus the returned count covers it.
        if (!unended) p.AdjustStartTagLen(-1);
        p.nFlags &= ~MEF_UNENDED;
        p.SetEndTagLen(static_cast<int>(name.size()) + 3);
    } else {
        if (lines && where == kAtContent && iPosParent && parent.ContentLen() == 0 && !replace) {
            insert = kCrLf;  // start tag directly followed by its end tag
        }
        nTextOffset = static_cast<int>(insert.size());
        insert += node.strMeta;
        if (lines) insert += kCrLf;
    }
    x_DocChange(nInsertAt, nReplace, insert);
    node.nStart = nInsertAt + nTextOffset;
    node.nLength = static_cast<int>(insert.size());

    // The sibling after which a new element is linked (a node's: the element before it).
    if (where == kAtElement && before) {
        // Going in before an element means linking after its previous sibling. A first child's
        // iElemPrev is the last child, not a predecessor, so that case has to give 0.
        iPosRel = (ELEM(iPosRel).nFlags & MEF_FIRST) ? 0 : ELEM(iPosRel).iElemPrev;
    } else if (where == kAtContent) {
        const int iFirst = ELEM(iPosParent).iElemChild;
        iPosRel = (before || replace || !iFirst) ? 0 : ELEM(iFirst).iElemPrev;
    }
    return nReplace;
}

// ---------------------------------------------------------------------------------------------
// Adding

// Where an added item goes: as a child of the current element (MNF_CHILD; refused without
// one) or beside the current element or node.  False also when the parent cannot take
// content (its end tag or its children's level would not fit a record).
bool CMarkup::x_InsertPlace(int nFlags, int& iPosParent, int& iPosRel, NodePos& node) const {
    if (nFlags & MNF_CHILD) {
        if (!m_iPos || m_nNodeType != MNT_ELEMENT) return false;
        iPosParent = m_iPos;
        iPosRel = m_iPosChild;
    } else {
        iPosParent = m_iPosParent;
        iPosRel = m_iPos;
        // A nonzero m_nNodeLength means the position is on a node without a record, so the place
        // is measured from that node's text. iPosRel is then the element before it, which is still
        // the right one to link after.
        if (m_nNodeLength) {
            node.nStart = m_nNodeOffset;
            node.nLength = m_nNodeLength;
        }
    }
    return x_CanHoldContent(iPosParent);
}

// Adds an element with optional text and makes it current, or makes it the current child when
// MNF_CHILD is set. Returns 0 with the document unchanged if the name is empty, the place is
// refused, the name is too long, or a value is given together with MNF_WITHNOEND, since an unended
// tag cannot enclose one.
int CMarkup::x_AddElem(MCD_CSTR pName, MCD_CSTR pValue, int nFlags) {
    if (EmptyText(pName)) return 0;
    if ((nFlags & MNF_WITHNOEND) && !EmptyText(pValue)) return 0;
    int iPosParent;
    int iPosRel;
    NodePos node(nFlags);
    if (!x_InsertPlace(nFlags, iPosParent, iPosRel, node)) return 0;
    const CStdStr<wchar_t> name(pName.pcsz);
    const int nameLength = static_cast<int>(name.size());
    if (nameLength + 3 > ElemPos::kMaxEndTag) return 0;  // its tags must fit a record
    int startTagLength;
    int endTagLength = 0;
    if (!EmptyText(pValue)) {
        const CStdStr<wchar_t> value = (nFlags & MNF_WITHCDATA) ? x_EncodeCDATASection(pValue) : EscapeText(pValue, nFlags);
        node.strMeta = L"<" + name + L">" + value + L"</" + name + L">";
        // "<name>" is the name plus 2 and "</name>" the name plus 3, so "item" with the value "x"
        // gives 6 + 1 + 7 = 14 characters.
        startTagLength = nameLength + 2;
        endTagLength = nameLength + 3;
    } else {
        node.strMeta = L"<" + name + ((nFlags & MNF_WITHNOEND) ? L">" : (nFlags & MNF_WITHXHTMLSPACE) ? L" />" : L"/>");
        startTagLength = static_cast<int>(node.strMeta.size());
    }
    const int elementLength = static_cast<int>(node.strMeta.size());
    const int nReplace = x_InsertNew(iPosParent, iPosRel, node);
    const int iPos = x_GetFreePos();
    ElemPos& elem = ELEM(iPos);
    elem = ElemPos();
    elem.nStart = node.nStart;
    elem.nLength = elementLength;
    elem.SetStartTagLen(startTagLength);
    elem.SetEndTagLen(endTagLength);
    if (nFlags & MNF_WITHNOEND) elem.nFlags |= MEF_UNENDED;
    x_LinkElem(iPosParent, iPosRel, iPos);
    ELEM(iPos).SetLevel(iPosParent ? ELEM(iPosParent).Level() + 1 : 0);
    // The shift is the size of the whole insertion, including line breaks and any end tag given to
    // the parent, not just elementLength. The record must be linked by now, because the walk
    // starts from its sibling and parent links.
    x_Adjust(iPos, node.nLength - nReplace, true);
    if (nFlags & MNF_CHILD) {
        x_SetPos(m_iPosParent, iPosParent, iPos);
    } else {
        x_SetPos(iPosParent, iPos, 0);
    }
    return 1;
}

int CMarkup::x_AddElem(MCD_CSTR pName, int nValue, int nFlags) {
    return x_AddElem(pName, x_IntToStr(nValue).c_str(), nFlags);
}

// Adds a node beside the current position, never as a child, because MNF_CHILD is stripped from
// the flags. An element gets a record and becomes current; other nodes are remembered only by
// type, offset and length.
int CMarkup::x_AddNode(int nNodeType, MCD_CSTR pText, int nNodeFlags) {
    CStdStr<wchar_t> text;
    if (!x_CreateNode(text, nNodeType, pText)) return 0;
    // Only comments, processing instructions and document types get line breaks.
    if (nNodeType != MNT_COMMENT && nNodeType != MNT_PROCESSING_INSTRUCTION && nNodeType != MNT_DOCUMENT_TYPE) {
        nNodeFlags |= MNF_WITHNOLINES;
    }
    NodePos node(nNodeFlags & ~MNF_CHILD);
    node.strMeta = text;
    int iPosParent;
    int iPosRel;
    if (!x_InsertPlace(node.nNodeFlags, iPosParent, iPosRel, node)) return 0;
    if (nNodeType == MNT_ELEMENT && static_cast<int>(text.size()) > ElemPos::kMaxStartTag) return 0;
    const int nReplace = x_InsertNew(iPosParent, iPosRel, node);
    const int nShift = node.nLength - nReplace;
    if (nNodeType == MNT_ELEMENT) {
        const int iPos = x_GetFreePos();
        ElemPos& elem = ELEM(iPos);
        elem = ElemPos();
        elem.nStart = node.nStart;
        elem.nLength = static_cast<int>(text.size());
        // The element is made as "<value/>", so its start tag is the whole of its text and there
        // is no end tag.
        elem.SetStartTagLen(elem.nLength);
        x_LinkElem(iPosParent, iPosRel, iPos);
        ELEM(iPos).SetLevel(iPosParent ? ELEM(iPosParent).Level() + 1 : 0);
        x_Adjust(iPos, nShift, true);
        x_SetPos(iPosParent, iPos, 0);
        return 1;
    }
    x_AdjustForNode(iPosParent, iPosRel, nShift);
    m_iPos = iPosRel;  // the element before the new node
    m_iPosChild = 0;
    m_nNodeType = nNodeType;
    m_nNodeOffset = node.nStart;
    m_nNodeLength = static_cast<int>(text.size());
    return 1;
}

// Parses markup on its own under a temporary record; returns 1 when it has no errors.
int CMarkup::x_ParseSubDoc(const CStdStr<wchar_t>& strText, int nBaseLevel, int& iPosVirtual) {
    iPosVirtual = x_GetFreePos();
    ElemPos& virt = ELEM(iPosVirtual);
    virt = ElemPos();
    const bool wasIll = (ELEM(0).nFlags & MEF_ILLFORMED) != 0;
    // The parser reports errors through this flag on the document record. It is cleared first so
    // that the result speaks for this text alone, and an earlier mark is put back afterwards. A
    // new error leaves the document marked.
    ELEM(0).nFlags &= ~MEF_ILLFORMED;
    x_ParseElem(iPosVirtual, strText.c_str(), static_cast<int>(strText.size()), nBaseLevel);
    const bool ill = (ELEM(0).nFlags & MEF_ILLFORMED) != 0;
    if (wasIll) ELEM(0).nFlags |= MEF_ILLFORMED;
    return ill ? 0 : 1;
}

// Parses the markup by itself, then splices in both text and records. Once the place is accepted
// the text goes in even when it has errors, so a result of 0 does not mean that nothing changed: 1
// needs error-free markup with exactly one top element.
int CMarkup::x_AddSubDoc(MCD_CSTR pSubDoc, int nFlags) {
    int iPosParent;
    int iPosRel;
    NodePos node(nFlags);
    if (!x_InsertPlace(nFlags, iPosParent, iPosRel, node)) return 0;
    const CStdStr<wchar_t> text(pSubDoc.pcsz);
    m_strResult.clear();
    int iPosVirtual = 0;
    const int nLevel = iPosParent ? ELEM(iPosParent).Level() + 1 : 0;
    const int clean = x_ParseSubDoc(text, nLevel, iPosVirtual);
    std::vector<int> tops;
    // The top elements are gathered before linking, because joining the parent's child list
    // rewrites the sibling links this loop follows.
    for (int i = ELEM(iPosVirtual).iElemChild; i; i = ELEM(i).iElemNext) tops.push_back(i);
    const bool withElements = clean && !tops.empty();
    int nTrim = 0;
    if (withElements) {
        // Text before the first and after the last top element is left out. The parsed offsets
        // still count the part cut in front, so it is subtracted when they move: an element at 2
        // in "  <b/>" inserted at 20 shifts by 20 - 2 = 18 and lands on 20.
        nTrim = ELEM(tops.front()).nStart;
        node.strMeta = text.substr(static_cast<size_t>(nTrim),
                                   static_cast<size_t>(ELEM(tops.back()).StartAfter() - nTrim));
    } else {
        node.strMeta = text;
        node.nNodeFlags |= MNF_WITHNOLINES;
    }
    const int nReplace = x_InsertNew(iPosParent, iPosRel, node);
    const int nShift = node.nLength - nReplace;
    // The new records move to where their text went and join the parent's children in order.
    for (int top : tops) MoveSubtree(*this, top, node.nStart - nTrim, true);
    int iAfter = iPosRel;
    for (int top : tops) {
        x_LinkElem(iPosParent, iAfter, top);
        iAfter = top;
    }
    if (ELEM(iPosVirtual).nFlags & MEF_ILLDATA) ELEM(iPosParent).nFlags |= MEF_ILLDATA;
    // The children now belong to the real parent, so the temporary record lets go of them before
    // it is released.
    ELEM(iPosVirtual).iElemChild = 0;
    x_ReleasePos(iPosVirtual);
    if (!tops.empty()) {
        // The new records already have their final offsets. Starting from the last one shifts only
        // what comes after them; starting from an earlier one would move the rest twice.
        x_Adjust(tops.back(), nShift, true);
    } else {
        x_AdjustForNode(iPosParent, iPosRel, nShift);
    }
    if (!tops.empty()) {
        if (nFlags & MNF_CHILD) {
            x_SetPos(m_iPosParent, iPosParent, tops.front());
        } else {
            x_SetPos(iPosParent, tops.front(), 0);
        }
    }
    return (clean && tops.size() == 1) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Attributes and data

int CMarkup::x_SetAttrib(int iPos, MCD_CSTR pAttrib, MCD_CSTR pValue, int nFlags) {
    // Sets an attribute on an element, or on the current processing instruction. The token
    // position starts behind "<" or "<?", and one of three edits follows: give a bare name a
    // value, replace the old value, or append a new attribute.
    if (EmptyText(pAttrib)) return 0;
    TokenPos token(m_strDoc.c_str(), m_nDocFlags);
    const bool instruction = iPos == m_iPos && m_nNodeLength && m_nNodeType == MNT_PROCESSING_INSTRUCTION;
    if (instruction) {
        token.m_nNext = m_nNodeOffset + 2;
    } else if (iPos && m_nNodeType == MNT_ELEMENT && x_ValidPos(iPos)) {
        token.m_nNext = ELEM(iPos).nStart + 1;
    } else {
        return 0;
    }
    const CStdStr<wchar_t> value = L"\"" + EscapeText(pValue.pcsz, nFlags | MNF_ESCAPEQUOTES) + L"\"";
    int nInsertAt;
    int nReplace;
    CStdStr<wchar_t> insert;
    if (token.FindAttrib(pAttrib)) {
        if (token.m_nL == token.m_nAttribNameL) {
            // A bare attribute gets its value after its name.
            nInsertAt = token.m_nAttribNameR + 1;
            nReplace = 0;
            insert = L"=" + value;
        } else {
            const bool quoted = (token.m_nTokenFlags & MTF_QUOTED) != 0;
            // The old quotes are replaced too, since the new value brings its own. In <a b="xy">
            // the value spans 6 to 7, so the cut runs from 5 up to 9, which is 4 characters;
            // setting "z" puts in 3 and shifts by -1.
            nInsertAt = quoted ? token.m_nL - 1 : token.m_nL;
            const int end = quoted && m_strDoc[static_cast<size_t>(token.m_nR + 1)] ? token.m_nR + 2 : token.m_nR + 1;
            nReplace = end - nInsertAt;
            insert = value;
        }
    } else {
        // After the last attribute: FindAttrib stopped before the white space of '/', '>' or '?'.
        if (!m_strDoc[static_cast<size_t>(token.m_nNext)]) return 0;
        nInsertAt = token.m_nNext;
        nReplace = 0;
        insert = L" " + CStdStr<wchar_t>(pAttrib.pcsz) + L"=" + value;
    }
    const int nShift = static_cast<int>(insert.size()) - nReplace;
    // The limit is tested before the text changes, so a refusal leaves text and records in step.
    // The sum is made in long long so that it cannot overflow an int.
    if (!instruction && ELEM(iPos).StartTagLen() + static_cast<long long>(nShift) > ElemPos::kMaxStartTag) return 0;
    x_DocChange(nInsertAt, nReplace, insert);
    if (instruction) {
        m_nNodeLength += nShift;
        x_AdjustForNode(m_iPosParent, m_iPos, nShift);
    } else {
        ElemPos& elem = ELEM(iPos);
        elem.AdjustStartTagLen(nShift);
        elem.nLength += nShift;
        // Children lie behind the start tag, so they move along with everything after the element.
        x_Adjust(iPos, nShift, false);
    }
    return 1;
}

int CMarkup::x_SetAttrib(int iPos, MCD_CSTR pAttrib, int nValue, int nFlags) {
    return x_SetAttrib(iPos, pAttrib, x_IntToStr(nValue).c_str(), nFlags);
}

// Sets the value of the current node, or the text of an element without child elements. Elements
// with children are refused, because replacing the content would leave the child records without
// their text.
int CMarkup::x_SetData(int iPos, MCD_CSTR szData, int nFlags) {
    if (iPos == m_iPos && m_nNodeLength) {
        // The current node is replaced by a node of the same type made from the value.
        CStdStr<wchar_t> text(m_strDoc.c_str() + m_nNodeOffset, static_cast<unsigned long>(m_nNodeLength));
        if (!x_CreateNode(text, m_nNodeType, szData)) return 0;
        x_DocChange(m_nNodeOffset, m_nNodeLength, text);
        const int nShift = static_cast<int>(text.size()) - m_nNodeLength;
        x_AdjustForNode(m_iPosParent, m_iPos, nShift);
        m_nNodeLength = static_cast<int>(text.size());
        return 1;
    }
    if (!x_ValidPos(iPos) || ELEM(iPos).iElemChild || !x_CanHoldContent(iPos)) return 0;
    NodePos node(nFlags | MNF_REPLACE | MNF_WITHNOLINES);
    node.strMeta = (nFlags & MNF_WITHCDATA) ? x_EncodeCDATASection(szData) : EscapeText(szData, nFlags);
    int iPosRel = 0;
    const int nReplace = x_InsertNew(iPos, iPosRel, node);
    // For "<a/>" set to "x" the insertion is ">x</a", 5 characters over 1, so the element grows by
    // 4 to the 8 of "<a>x</a>".
    const int nShift = node.nLength - nReplace;
    ElemPos& elem = ELEM(iPos);
    elem.nLength += nShift;
    // The content is now a single escaped or CDATA text, so no stray end tag or error is left in
    // it.
    elem.nFlags &= ~MEF_ILLDATA;
    x_Adjust(iPos, nShift, true);
    return 1;
}

int CMarkup::x_SetData(int iPos, int nValue) { return x_SetData(iPos, x_IntToStr(nValue).c_str(), 0); }

// Replaces the content of the current element with parsed markup. The whole text goes in even when
// parsing finds errors; the return value tells whether it was free of them. Comments and text
// around the top elements are kept, unlike in x_AddSubDoc.
int CMarkup::x_SetElemContent(MCD_CSTR szContent) {
    if (!m_iPos || m_nNodeLength || m_nNodeType != MNT_ELEMENT || !x_CanHoldContent(m_iPos)) return 0;
    const int iPos = m_iPos;
    // The old children go first; their records are released.
    for (int i = ELEM(iPos).iElemChild; i;) {
        // Read before the release, which reuses iElemNext for the chain of released records.
        const int iNext = ELEM(i).iElemNext;
        x_ReleaseSubDoc(i);
        i = iNext;
    }
    ELEM(iPos).iElemChild = 0;
    x_CheckSavedPos();

    const CStdStr<wchar_t> text(szContent.pcsz);
    m_strResult.clear();
    int iPosVirtual = 0;
    const int clean = x_ParseSubDoc(text, ELEM(iPos).Level() + 1, iPosVirtual);
    std::vector<int> tops;
    for (int i = ELEM(iPosVirtual).iElemChild; i; i = ELEM(i).iElemNext) tops.push_back(i);

    NodePos node(MNF_REPLACE | MNF_WITHNOLINES);
    node.strMeta = text;
    int iPosRel = 0;
    const int nReplace = x_InsertNew(iPos, iPosRel, node);
    const int nShift = node.nLength - nReplace;
    // The text was not trimmed, so its parsed offsets count from 0 and move by the insertion
    // offset alone.
    for (int top : tops) MoveSubtree(*this, top, node.nStart, true);
    int iAfter = 0;
    for (int top : tops) {
        x_LinkElem(iPos, iAfter, top);
        iAfter = top;
    }
    ElemPos& elem = ELEM(iPos);
    elem.nLength += nShift;
    if (ELEM(iPosVirtual).nFlags & MEF_ILLDATA) {
        elem.nFlags |= MEF_ILLDATA;
    } else {
        elem.nFlags &= ~MEF_ILLDATA;
    }
    ELEM(iPosVirtual).iElemChild = 0;
    x_ReleasePos(iPosVirtual);
    x_Adjust(iPos, nShift, true);
    x_SetPos(m_iPosParent, iPos, 0);
    return clean;
}

// ---------------------------------------------------------------------------------------------
// Raw text

CStdStr<wchar_t> CMarkup::x_GetElemContent(int iPos) const {
    if (!x_ValidPos(iPos)) return CStdStr<wchar_t>();
    const ElemPos& elem = ELEM(iPos);
    return x_GetNodeText(elem.StartContent(), elem.ContentLen());
}

// Takes trailing white space along when it runs up to a tag or the end of the document.
// x_RemoveElem measures the same span, so the text read here is the text that removal would cut.
CStdStr<wchar_t> CMarkup::x_GetSubDoc(int iPos) const {
    if (!x_ValidPos(iPos)) return CStdStr<wchar_t>();
    const ElemPos& elem = ELEM(iPos);
    int end = elem.StartAfter();
    int j = end;
    while (IsXmlSpace(m_strDoc[static_cast<size_t>(j)])) ++j;
    if (m_strDoc[static_cast<size_t>(j)] == L'<' || static_cast<size_t>(j) == m_strDoc.size()) end = j;
    return x_GetNodeText(elem.nStart, end - elem.nStart);
}

// ---------------------------------------------------------------------------------------------
// Removing

int CMarkup::x_RemoveElem(int iPos) {
    // Offsets and parent are copied before the text is cut and the record released. Removing b
    // from "<a>\r\n<b/>\r\n</a>" cuts offsets 5 to 11, a shift of -6, and leaves "<a>\r\n</a>".
    const ElemPos& elem = ELEM(iPos);
    const int start = elem.nStart;
    int end = elem.StartAfter();
    int j = end;
    while (IsXmlSpace(m_strDoc[static_cast<size_t>(j)])) ++j;
    if (m_strDoc[static_cast<size_t>(j)] == L'<' || static_cast<size_t>(j) == m_strDoc.size()) end = j;
    const int iParent = elem.iElemParent;
    x_DocChange(start, end - start, CStdStr<wchar_t>());
    const int iPrev = x_UnlinkElem(iPos);
    // Runs after unlinking, so the removed record is no longer in the lists being shifted. When
    // iPrev is 0, the sibling that has become first is moved as well.
    x_AdjustForNode(iParent, iPrev, start - end);
    x_CheckSavedPos();
    return iPrev;
}

int CMarkup::RemoveElem() {
    if (!m_iPos || m_nNodeType != MNT_ELEMENT) return 0;
    const int iPrev = x_RemoveElem(m_iPos);
    // The previous sibling becomes current. After removing a first child the position is 0 within
    // the same parent, ahead of the remaining children.
    x_SetPos(m_iPosParent, iPrev, 0);
    return 1;
}

int CMarkup::RemoveChildElem() {
    if (!m_iPosChild) return 0;
    const int iPrev = x_RemoveElem(m_iPosChild);
    x_SetPos(m_iPosParent, m_iPos, iPrev);
    return 1;
}

// Removes an element or a node without a record and moves the arguments back to whatever came
// before it. They are both input and output. Only the node's own text is cut; white space after it
// stays, unlike in x_RemoveElem.
void CMarkup::x_RemoveNode(int iPosParent, int& iPos, int& nNodeType, int& nNodeOffset, int& nNodeLength) {
    int iPosBefore = iPos;
    if (nNodeType == MNT_ELEMENT) {
        nNodeOffset = ELEM(iPos).nStart;
        nNodeLength = ELEM(iPos).nLength;
        iPosBefore = x_UnlinkElem(iPos);
        x_CheckSavedPos();
    }
    // The node just before: scanned from the end of the element before (or the parent's content).
    const ElemPos& parent = ELEM(iPosParent);
    TokenPos token(m_strDoc.c_str(), m_nDocFlags);
    token.m_nNext = iPosBefore ? ELEM(iPosBefore).StartAfter() : parent.StartContent();
    int prevType = iPosBefore ? MNT_ELEMENT : 0;
    int prevOffset = 0;
    int prevLength = 0;
    NodePos node;
    // Nodes without records have no backward link, so the one before is found by parsing forward
    // until the removed node is reached. This uses the old text and must finish before the cut.
    while (token.m_nNext < nNodeOffset) {
        const int type = token.ParseNode(node);
        if (type == -2 || node.nStart + node.nLength > nNodeOffset) break;
        prevType = type == 0 ? MNT_LONE_END_TAG : (type < 0 || type == MNT_ELEMENT) ? MNT_NODE_ERROR : type;
        prevOffset = node.nStart;
        prevLength = node.nLength;
    }
    const int removedType = nNodeType;
    x_DocChange(nNodeOffset, nNodeLength, CStdStr<wchar_t>());
    x_AdjustForNode(iPosParent, iPosBefore, -nNodeLength);

    if (removedType == MNT_LONE_END_TAG && (ELEM(iPosParent).nFlags & MEF_ILLDATA)) {
        // Clean content again once no end tag or error is left in it.
        const ElemPos& p = ELEM(iPosParent);
        // The bounds come from the record after the cut and shift, so they fit the new text.
        const int contentEnd = p.StartAfter() - p.EndTagLen();
        TokenPos scan(m_strDoc.c_str(), m_nDocFlags);
        scan.m_nNext = p.StartContent();
        int iChild = p.iElemChild;
        bool clean = true;
        while (scan.m_nNext < contentEnd) {
            const int type = scan.ParseNode(node);
            if (type == -2) break;
            if (type == MNT_ELEMENT && iChild && ELEM(iChild).nStart == node.nStart) {
                // A child with a record is skipped whole, since this flag concerns the parent's
                // own content and not what is inside its children. An element that matches no
                // child record counts as an error.
                scan.m_nNext = ELEM(iChild).StartAfter();
                iChild = ELEM(iChild).iElemNext;
            } else if (type <= 0 || type == MNT_ELEMENT) {
                clean = false;
                break;
            }
        }
        if (clean) ELEM(iPosParent).nFlags &= ~MEF_ILLDATA;
    }

    iPos = iPosBefore;
    // Elements are identified by their record, so offset and length go back to 0; a nonzero length
    // would mark the position as being on a node without a record.
    if (prevType == MNT_ELEMENT || prevType == 0) {
        nNodeType = iPosBefore ? MNT_ELEMENT : 0;
        nNodeOffset = 0;
        nNodeLength = 0;
    } else {
        nNodeType = prevType;
        nNodeOffset = prevOffset;
        nNodeLength = prevLength;
    }
}

int CMarkup::RemoveNode() {
    // An element is current when the type says so and the node length is 0. Otherwise a nonzero
    // length is required, so with neither there is nothing to remove.
    const bool element = m_iPos && m_nNodeType == MNT_ELEMENT && !m_nNodeLength;
    if (!element && !m_nNodeLength) return 0;
    int iPos = m_iPos;
    int nodeType = element ? MNT_ELEMENT : m_nNodeType;
    int nodeOffset = m_nNodeOffset;
    int nodeLength = m_nNodeLength;
    x_RemoveNode(m_iPosParent, iPos, nodeType, nodeOffset, nodeLength);
    m_iPos = iPos;
    m_iPosChild = 0;
    m_nNodeType = nodeType;
    m_nNodeOffset = nodeOffset;
    m_nNodeLength = nodeLength;
    return 1;
}

}  // namespace libRURuzuKernal
