// libRURuzuKernal::CMarkup: the XML document of every template and configuration file.
//
// The whole document is one wide string (one UTF-32 code point per element).  Parsing builds no
// node objects, only an index of element records (offsets, lengths and links into the text) kept
// in segments of 65,536 records.  A reader moves with the position triple (parent, current
// element, current child) and pulls attribute values and data out of the text on demand,
// resolving entity references at that moment.  A parse never stops on bad markup: each problem
// becomes an entry of the result log (a short XML text) and the document is marked not well
// formed, while everything that could be parsed stays navigable.
//
// Families, one file each: MarkupParse.cpp (records, scanner, parser, result log),
// MarkupNavigate.cpp (finding, entering, nodes, attributes, data, paths, GetError),
// MarkupEntities.cpp (entity table, escaping and unescaping), MarkupFile.cpp (reading and
// writing files, the declared encoding), MarkupEncoding.cpp (encoding names, conversions, UTF
// helpers), MarkupEdit.cpp (editing), MarkupSavedPos.cpp (named saved positions).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/text/StdStr.h"

namespace libRURuzuKernal {

// Argument wrapper for wide text; null is allowed where an operation says so.
struct MCD_CSTR {
    MCD_CSTR() = default;
    MCD_CSTR(const wchar_t* text) : pcsz(text) {}
    MCD_CSTR(const std::wstring& text) : pcsz(text.c_str()) {}
    operator const wchar_t*() const { return pcsz; }
    const wchar_t* pcsz = nullptr;
};

// Argument wrapper for a file path in UTF-8.
struct MCD_CSTR_FILENAME {
    MCD_CSTR_FILENAME() = default;
    MCD_CSTR_FILENAME(const char* path) : pcsz(path) {}
    MCD_CSTR_FILENAME(const std::string& path) : pcsz(path.c_str()) {}
    operator const char*() const { return pcsz; }
    const char* pcsz = nullptr;
};

// Node types: the node type field and the result of FindNode.
enum MarkupNodeType {
    MNT_ELEMENT = 1,
    MNT_TEXT = 2,
    MNT_WHITESPACE = 4,
    MNT_CDATA_SECTION = 8,
    MNT_PROCESSING_INSTRUCTION = 16,
    MNT_COMMENT = 32,
    MNT_DOCUMENT_TYPE = 64,
    MNT_LONE_END_TAG = 128,
    MNT_NODE_ERROR = 32768,
};

// Document flags.
enum MarkupDocFlags {
    MDF_UTF16LEFILE = 1,
    MDF_UTF8PREAMBLE = 4,
    MDF_IGNORECASE = 8,
    MDF_UTF16BEFILE = 0x80,
};

// Edit flags, combined with OR, for the adding and data-setting operations.
enum MarkupEditFlags {
    MNF_WITHCDATA = 1,
    MNF_WITHNOLINES = 2,
    MNF_WITHXHTMLSPACE = 4,
    MNF_WITHREFS = 8,
    MNF_WITHNOEND = 0x10,
    MNF_ESCAPEQUOTES = 0x100,
    MNF_REPLACE = 0x1000,
    MNF_INSERT = 0x2000,
    MNF_CHILD = 0x4000,
};

// Flag word of an element record: the low 16 bits hold the nesting level.
enum MarkupElemFlags {
    MEF_LEVEL = 0xFFFF,
    MEF_RELEASED = 0x20000,
    MEF_FIRST = 0x80000,
    MEF_UNENDED = 0x100000,
    MEF_ILLDATA = 0x200000,
    MEF_ILLFORMED = 0x800000,
};

// One element: eight 32-bit words.  The tag-length word packs the start-tag length in its low
// 22 bits and the end-tag length in its high 10 bits; the parser refuses tags that do not fit.
struct ElemPos {
    static constexpr int kMaxStartTag = 0x3FFFFF;
    static constexpr int kMaxEndTag = 0x3FF;
    static constexpr int kMaxLevel = 0xFFFF;

    int nStart = 0;
    int nLength = 0;
    unsigned int nTagLengths = 0;
    int nFlags = 0;
    int iElemParent = 0;
    int iElemChild = 0;
    int iElemNext = 0;
    int iElemPrev = 0;  // on the first child: the last child

    int StartTagLen() const { return static_cast<int>(nTagLengths & kMaxStartTag); }
    int EndTagLen() const { return static_cast<int>(nTagLengths >> 22); }
    void SetStartTagLen(int n) { nTagLengths = (nTagLengths & ~0x3FFFFFu) | (static_cast<unsigned int>(n) & 0x3FFFFFu); }
    void SetEndTagLen(int n) { nTagLengths = (nTagLengths & 0x3FFFFFu) | (static_cast<unsigned int>(n) << 22); }
    void AdjustStartTagLen(int delta) { SetStartTagLen(StartTagLen() + delta); }
    int Level() const { return nFlags & MEF_LEVEL; }
    void SetLevel(int level) { nFlags = (nFlags & ~MEF_LEVEL) | (level & MEF_LEVEL); }
    bool IsEmptyElement() const { return nLength == StartTagLen(); }
    int StartContent() const { return nStart + StartTagLen(); }
    int ContentLen() const { return nLength - StartTagLen() - EndTagLen(); }
    int StartAfter() const { return nStart + nLength; }
};

// The position store: segments of 65,536 records (the last one holding the rest).
class ElemPosTree {
public:
    static constexpr int kSegmentBits = 16;
    static constexpr int kSegmentSize = 1 << kSegmentBits;

    int GetSize() const { return m_nSize; }
    ElemPos& GetRefElemPosAt(int i) { return m_segs[static_cast<size_t>(i >> kSegmentBits)][i & (kSegmentSize - 1)]; }
    const ElemPos& GetRefElemPosAt(int i) const {
        return m_segs[static_cast<size_t>(i >> kSegmentBits)][i & (kSegmentSize - 1)];
    }
    // Raises the capacity towards n; one call never adds more than one new segment.
    void GrowElemPosTree(int n);
    // Becomes a copy of the first n records of other.
    void CopyElemPosTree(const ElemPosTree& other, int n);
    void ReleaseElemPosTree();

private:
    std::vector<std::vector<ElemPos>> m_segs;  // the segment table
    int m_nSize = 0;                           // capacity in records
};

struct FilePos;
class SavedPosMapArray;

class CMarkup {
public:
    CMarkup();
    explicit CMarkup(MCD_CSTR szDoc);
    CMarkup(const CMarkup& other);
    CMarkup& operator=(const CMarkup& other);
    ~CMarkup();

    // Document and parsing.
    int SetDoc(const wchar_t* pDoc);
    int SetDoc(const CStdStr<wchar_t>& strDoc);
    int IsWellFormed();
    const CStdStr<wchar_t>& GetDoc() const { return m_strDoc; }
    const CStdStr<wchar_t>& GetResult() const { return m_strResult; }
    int GetDocFlags() const { return m_nDocFlags; }
    // Only MDF_IGNORECASE is meant to be set by a caller; it takes effect at the next parse.
    void SetDocFlags(int nFlags) { m_nDocFlags = nFlags; }

    // Files: the path is UTF-8 and names a regular file, nothing else.
    int Load(MCD_CSTR_FILENAME szFileName);
    int Save(MCD_CSTR_FILENAME szFileName);
    static int ReadTextFile(MCD_CSTR_FILENAME szFileName, CStdStr<wchar_t>& strDoc,
                            CStdStr<wchar_t>* pstrResult = nullptr, int* pnDocFlags = nullptr,
                            CStdStr<wchar_t>* pstrEncoding = nullptr);
    static int WriteTextFile(MCD_CSTR_FILENAME szFileName, const CStdStr<wchar_t>& strDoc,
                             CStdStr<wchar_t>* pstrResult = nullptr, int* pnDocFlags = nullptr,
                             CStdStr<wchar_t>* pstrEncoding = nullptr);
    static CStdStr<wchar_t> GetDeclaredEncoding(MCD_CSTR szDoc);
    static int DetectUTF8(const char* pText, int nTextLen, int* pnNonAsciiChars = nullptr,
                          bool* bErrorAtEnd = nullptr);
    static int GetEncodingCodePage(MCD_CSTR pszEncoding) { return x_GetEncodingCodePage(pszEncoding); }
    static int x_GetEncodingCodePage(MCD_CSTR pszEncoding);
    static int x_EndianSwapRequired(int nDocFlags) { return (nDocFlags & MDF_UTF16BEFILE) ? 1 : 0; }
    static void x_EndianSwapUTF16(unsigned short* pBuffer, int nCount);

    // UTF helpers.
    static void EncodeCharUTF8(int nUChar, char* pszUTF8, int& nUTF8Len);
    static void EncodeCharUTF16(int nUChar, unsigned short* pwszUTF16, int& nUTF16Len);
    static int DecodeCharUTF16(const unsigned short*& pszUTF16, const unsigned short* pszUTF16End = nullptr);
    static int DecodeCharUTF8(const char*& pszUTF8, const char* pszUTF8End = nullptr);
    static int UTF16To8(char* pszUTF8, const unsigned short* pwszUTF16, int nUTF8Count);
    static int UTF8To16(unsigned short* pwszUTF16, const char* pszUTF8, int nUTF8Count);

    // Navigation (the position triple).
    void x_SetPos(int iPosParent, int iPos, int iPosChild);
    int FindElem(MCD_CSTR szName = MCD_CSTR());
    int FindChildElem(MCD_CSTR szName = MCD_CSTR());
    int IntoElem();
    int OutOfElem();
    int FindNode(int nType = 0);
    int GetNodeType() const { return m_nNodeType; }

    // Reading.
    CStdStr<wchar_t> x_GetAttrib(int iPos, MCD_CSTR pAttrib) const;
    CStdStr<wchar_t> x_GetData(int iPos) const;
    CStdStr<wchar_t> GetAttrib(MCD_CSTR szAttrib) const { return x_GetAttrib(m_iPos, szAttrib); }
    CStdStr<wchar_t> GetData() const { return x_GetData(m_iPos); }
    CStdStr<wchar_t> GetTagName() const;
    CStdStr<wchar_t> x_GetTagName(int iPos) const;
    CStdStr<wchar_t> GetAttribName(int n) const;
    int x_GetParent(int iPos) const;
    CStdStr<wchar_t> x_GetPath(int iPos) const;
    CStdStr<wchar_t> GetError() const;
    static CStdStr<wchar_t> UnescapeText(const wchar_t* szText, int nTextLength = -1);
    static CStdStr<wchar_t> EscapeText(const wchar_t* szText, int nFlags = 0);

    // Editing.  Every edit changes the text in one replacement and shifts the records after it.
    int x_AddElem(MCD_CSTR pName, MCD_CSTR pValue, int nFlags);
    int x_AddElem(MCD_CSTR pName, int nValue, int nFlags);
    int x_AddSubDoc(MCD_CSTR pSubDoc, int nFlags);
    int x_AddNode(int nNodeType, MCD_CSTR pText, int nNodeFlags);
    int x_SetAttrib(int iPos, MCD_CSTR pAttrib, MCD_CSTR pValue, int nFlags = 0);
    int x_SetAttrib(int iPos, MCD_CSTR pAttrib, int nValue, int nFlags = 0);
    int x_SetData(int iPos, MCD_CSTR szData, int nFlags);
    int x_SetData(int iPos, int nValue);
    int x_SetElemContent(MCD_CSTR szContent);
    CStdStr<wchar_t> x_GetElemContent(int iPos) const;
    CStdStr<wchar_t> x_GetSubDoc(int iPos) const;
    int RemoveElem();
    int RemoveChildElem();
    int RemoveNode();

    // Named saved positions.
    int SavePos(MCD_CSTR szPosName = MCD_CSTR(), int nMap = 0);
    int RestorePos(MCD_CSTR szPosName = MCD_CSTR(), int nMap = 0);
    int SetMapSize(int nSize, int nMap = 0);

    // Result log: appends an entry (or, with flag 0x20, updates the first entry of that name).
    static void x_AddResult(CStdStr<wchar_t>& strResult, const wchar_t* pszID, const wchar_t* pszVal = nullptr,
                            int nResultCode = 0, int n = -1, int n2 = -1);
    static CStdStr<wchar_t> x_IntToStr(int n);
    static int x_Hash(const wchar_t* p, int nSize);

    // The document's state.  Readers pass m_iPos to x_GetAttrib and x_GetData.
    CStdStr<wchar_t> m_strDoc;
    CStdStr<wchar_t> m_strResult;
    int m_iPosParent = 0;
    int m_iPos = 0;
    int m_iPosChild = 0;
    int m_iPosFree = 1;
    int m_iPosDeleted = 0;
    int m_nNodeType = 0;
    int m_nNodeOffset = 0;
    int m_nNodeLength = 0;
    int m_nDocFlags = 0;
    FilePos* m_pFilePos = nullptr;  // no file-streaming mode: always null
    std::unique_ptr<SavedPosMapArray> m_pSavedPosMaps;
    std::unique_ptr<ElemPosTree> m_pElemPosTree;

    ElemPos& ELEM(int i) { return m_pElemPosTree->GetRefElemPosAt(i); }
    const ElemPos& ELEM(int i) const { return m_pElemPosTree->GetRefElemPosAt(i); }
    // True for a record a reader may name: parsed or added, not released.
    bool x_ValidPos(int iPos) const;

private:
    void x_InitMarkup();
    int x_ParseDoc();
    void x_ParseElem(int iPosParent, const wchar_t* pText, int nTextLength, int nBaseLevel);
    int x_GetFreePos();
    void x_AllocElemPos(int nNewSize = 0);
    int x_FindElem(int iPosParent, int iPos, const wchar_t* szPath) const;
    CStdStr<wchar_t> x_GetNodeText(int nOffset, int nLength) const;
    void x_LinkElem(int iPosParent, int iPosBefore, int iPos);
    int x_UnlinkElem(int iPos);
    int x_ReleasePos(int iPos);
    void x_ReleaseSubDoc(int iPos);
    void x_CheckSavedPos();
    void x_Adjust(int iPos, int nShift, bool bAfterPos = false);
    bool x_CanHoldContent(int iPosParent) const;
    bool x_InsertPlace(int nFlags, int& iPosParent, int& iPosRel, struct NodePos& node) const;
    void x_AdjustForNode(int iPosParent, int iPos, int nShift);
    void x_DocChange(int nLeft, int nReplace, const CStdStr<wchar_t>& strInsert);
    int x_InsertNew(int iPosParent, int& iPosRel, struct NodePos& node);
    int x_RemoveElem(int iPos);
    void x_RemoveNode(int iPosParent, int& iPos, int& nNodeType, int& nNodeOffset, int& nNodeLength);
    int x_ParseSubDoc(const CStdStr<wchar_t>& strText, int nBaseLevel, int& iPosVirtual);
    static int x_CreateNode(CStdStr<wchar_t>& strNode, int nNodeType, const wchar_t* pText);
    static CStdStr<wchar_t> x_EncodeCDATASection(const wchar_t* szData);
};

}  // namespace libRURuzuKernal
