// Internal steps shared by the CMarkup families: the scanner over the document text (TokenPos),
// one scanned node (NodePos), the parsed form of a path (PathPos) and the saved-position maps.
#pragma once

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

// Named saved positions; every parse releases them.
class SavedPosMapArray {
public:
    void ReleaseMaps() { m_maps.clear(); }
    void CopySavedPosMaps(const SavedPosMapArray& other) { m_maps = other.m_maps; }

private:
    struct SavedPos {
        CStdStr<wchar_t> strName;
        int iPos = 0;
        int nSavedPosFlags = 0;
    };
    struct SavedPosMap {
        std::vector<std::vector<SavedPos>> buckets;
    };
    std::vector<SavedPosMap> m_maps;
};

}  // namespace libRURuzuKernal
