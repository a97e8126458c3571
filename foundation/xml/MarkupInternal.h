// Internal steps shared by the CMarkup families: the scanner over the document text (TokenPos),
// one scanned node (NodePos), the parsed form of a path (PathPos), the saved-position maps, the
// byte-order marks, one conversion between encodings (TextEncoding) and one open file (FilePos).
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/xml/Markup.h"

namespace libRURuzuKernal {

// Result-log flags of x_AddResult.
enum MarkupResultFlags {
    MRC_COUNT = 1,      // number as "count"
    MRC_TYPE = 2,       // text as "type"
    MRC_NUMBER = 4,     // number as "n"
    MRC_ENCODING = 8,   // text as "encoding"
    MRC_LENGTH = 0x10,  // number as "length"
    MRC_MODIFY = 0x20,  // update the first entry of that name instead of appending
    MRC_MSG = 0x40,     // text as "msg"
};

// Node flag of a start tag closed by "/>".
constexpr int MNF_EMPTY_ELEMENT = 0x10000;
// Token flag: the last token read by FindAttrib was a quoted value.
constexpr int MTF_QUOTED = 0x8000;
// The result log stops growing at this many characters.
constexpr size_t kResultLogLimit = 1000;

inline bool IsXmlSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

// One scanned node.
struct NodePos {
    NodePos() = default;
    explicit NodePos(int flags) : nNodeFlags(flags) {}
    int nNodeType = 0;
    int nStart = 0;
    int nLength = 0;
    int nNodeFlags = 0;
    CStdStr<wchar_t> strMeta;  // result-log entries raised while scanning this node
};

// Scanner state over a NUL-terminated text.
struct TokenPos {
    TokenPos(const wchar_t* text, int flags) : m_pDocText(text), m_nTokenFlags(flags) {}

    void Clear() {
        m_nL = 0;
        m_nR = -1;
        m_nNext = 0;
    }
    int Length() const { return m_nR - m_nL + 1; }
    // True when the token equals the start of name and name ends there or continues with one of
    // ' ', '=', '/', '[', ']'.  nNameLen < 0: name is NUL-terminated.
    bool Match(const wchar_t* name, int nNameLen = -1) const;
    // Skips white space and reads a name token; 0 at the end of text.
    int FindName();
    // With a name: finds that attribute of the tag being scanned (the token becomes its value,
    // or its own name for a bare attribute).  Without: the n-th attribute name.
    int FindAttrib(const wchar_t* pName, int n = 0);
    // Scans the node at m_nNext; returns its type (0 end tag, -1 error, -2 end of text).
    int ParseNode(NodePos& node);

    int m_nL = 0;
    int m_nR = -1;
    int m_nNext = 0;
    const wchar_t* m_pDocText;
    int m_nTokenFlags;
    int m_nPreSpaceStart = 0;
    int m_nPreSpaceLength = 0;
    int m_nAttribNameL = 0;  // name of the attribute FindAttrib matched
    int m_nAttribNameR = -1;
    FilePos* m_pReaderFilePos = nullptr;

private:
    int FinishNode(NodePos& node, int nEnd, int nType);
    int SyntaxError(NodePos& node, int n, const wchar_t* pszID);
    int Unterminated(NodePos& node, int n, const wchar_t* pszType);
    int ScanDocType(NodePos& node, int n);
};

// A path given to FindElem and FindChildElem, checked for syntax.
struct PathPos {
    enum { kInvalid = -1, kNone = 0, kRelative = 1, kAbsolute = 2, kAnywhere = 3 };
    explicit PathPos(const wchar_t* path);
    const wchar_t* GetFirstStepName() const { return p + i; }

    const wchar_t* p;
    int nPathType = kNone;
    int i = 0;  // offset of the first step's name
};

// Named saved positions: numbered maps of hash buckets; every parse releases them.
class SavedPosMapArray {
public:
    enum { kUsed = 4, kCurrent = 1, kChild = 2 };
    struct SavedPos {
        CStdStr<wchar_t> strName;
        int iPos = 0;
        int nSavedPosFlags = 0;  // kCurrent, kChild or neither (the parent), with kUsed
    };
    struct SavedPosMap {
        explicit SavedPosMap(int nBuckets) : buckets(static_cast<size_t>(nBuckets)) {}
        std::vector<std::vector<SavedPos>> buckets;
    };

    // Map number nMap, created with nBuckets buckets (and any missing lower-numbered maps) when
    // missing: 1 when it was created, 0 when it existed.
    int GetMap(SavedPosMap*& pMap, int nMap, int nBuckets = 7);
    SavedPosMap* FindMap(int nMap) const;
    void ReleaseMaps() { m_maps.clear(); }
    void CopySavedPosMaps(const SavedPosMapArray& other);
    // Drops every entry whose record fails the test.
    template <typename Released>
    void DropEntries(Released released) {
        for (auto& map : m_maps) {
            for (auto& bucket : map->buckets) {
                std::vector<SavedPos> kept;
                for (SavedPos& entry : bucket) {
                    if (!released(entry.iPos)) kept.push_back(std::move(entry));
                }
                bucket.swap(kept);
            }
        }
    }

private:
    std::vector<std::unique_ptr<SavedPosMap>> m_maps;
};

// Byte-order marks, tried in this order.
struct BomTableEntry {
    const unsigned char* pBom;
    int nBomLen;
    const wchar_t* pszBomEnc;
    int nBomFlag;
};
extern const BomTableEntry kBomTable[3];

// One conversion between encodings: counted first (null destination), then converted.
struct TextEncoding {
    TextEncoding(const wchar_t* pszFromEncoding, const void* pFromBuffer, int nFromBufferLen)
        : m_strFromEncoding(pszFromEncoding), m_pFrom(pFromBuffer), m_nFromLen(nFromBufferLen) {}
    // Converts into pTo (at most m_nToCount units) or, with null pTo, only counts; returns the
    // destination units and leaves the count in m_nToCount.
    int PerformConversion(void* pTo, const wchar_t* pszToEncoding = nullptr);
    int IConv(void* pTo, int nToCharSize, int nFromCharSize);
    static const char* IConvName(char* szEncoding, const wchar_t* pszEncoding);
    int FindRaggedEnd(int& nTruncBeforeBytes);

    CStdStr<wchar_t> m_strToEncoding;
    CStdStr<wchar_t> m_strFromEncoding;
    const void* m_pFrom;
    int m_nFromLen;
    int m_nToCount = 0;
    int m_nFailedChars = 0;
};

// One open file and its reading or writing state; lives for one ReadTextFile or WriteTextFile.
struct FilePos {
    enum { kRead = 0x10, kWrite = 0x20, kAppend = 0x40, kBomFlags = MDF_UTF16LEFILE | MDF_UTF8PREAMBLE | MDF_UTF16BEFILE };
    FilePos() = default;
    FilePos(const FilePos&) = delete;
    FilePos& operator=(const FilePos&) = delete;
    ~FilePos();

    int FileOpen(const char* szFileName);
    int FileRead(void* pBuffer);
    int FileReadText(CStdStr<wchar_t>& strDoc);
    int FileCheckRaggedEnd(void* pBuffer);
    int FileWrite(const void* pBuffer, const void* pConstBuffer = nullptr);
    int FileWriteText(const CStdStr<wchar_t>& strDoc, int nWriteStrLen = -1);
    void FileSpecifyEncoding(CStdStr<wchar_t>* pstrEncoding);
    int FileClose();
    int FileErrorAddResult();
    bool IsUtf16() const { return (m_nOpFileFlags & (MDF_UTF16LEFILE | MDF_UTF16BEFILE)) != 0; }

    FILE* m_fp = nullptr;
    int m_nOpFileFlags = 0;
    int m_nOpFileByteLen = 0;
    int m_nBlockSizeBasis = 16384;
    long long m_nFileByteLen = 0;
    long long m_nFileByteOffset = 0;
    int m_nFileCharUnitSize = 0;
    int m_nOpFileTextLen = 0;
    CStdStr<wchar_t> m_strIOResult;
    CStdStr<wchar_t> m_strEncoding;
};

}  // namespace libRURuzuKernal
