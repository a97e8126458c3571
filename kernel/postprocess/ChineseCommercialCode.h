// CChineseCommercialCode: the table of Chinese commercial codes (four digits per character) read
// from "IDCDF/chinese_commercial_code.dat", and the two merge rules that use it.
//
// The file is UTF-16LE text of CR LF lines "code,first form,second form" (either form may be left
// out).  A line counts when it is longer than 5 characters, its first comma stands at index 4 and
// its last comma at index 5 or 6; the key is its first four characters.  A blank (U+0020) stands
// for a form the line does not give.  The first line of a key wins; other lines are skipped.
//
// Rule 37 (transChineseCommercialCode) writes the second forms of the source's codes into the
// destination and rewrites the source as its digits; rule 38 (correctChineseByCommercialCode)
// corrects the destination's characters against the forms of the source's codes.  Both name their
// texts by merge-rule field references (FindMergeText) and read the table on first use.
#pragma once

#include <map>
#include <string>

#include "foundation/text/StdStr.h"
#include "kernel/template/MergeUnit.h"
#include "kernel/template/RURuzuTemplate.h"

class CChineseCommercialCode {
public:
    CChineseCommercialCode() = default;
    ~CChineseCommercialCode() = default;

    // 1 when the table is (now) loaded; 0 when the file cannot be opened (the next call tries
    // again).  A file without usable lines still counts as loaded.
    int loadData(const wchar_t* path);
    // Keeps the digits of code in whole groups of four (the first count mod 4 dropped) and
    // appends to out the form at formIndex (0 or 1) of each group the table holds.  False, with
    // code emptied, for fewer than 8 digits; false, code unchanged, for another form index.
    bool mapCode(CStdStr<wchar_t>& code, int formIndex, CStdStr<wchar_t>& out) const;
    void Free();

    std::map<std::wstring, std::wstring> m_mapCodeTable;
    bool m_bCodeTableLoaded = false;
};

namespace libRURuzuKernal {

// The text a merge rule's field reference names in the current template: type 4 the result text
// of the first output field with that nIndex, type 2 the main text of the first unit of the
// template's unit list with that nIndex.  Null for other types or when nothing matches.
CStdStr<wchar_t>* FindMergeText(CRURuzuTemplate& current, int index, int type);

// A reference's text and rectangle (the unit's or the field's).  Besides types 2 and 4 it reads
// type 5: the raw text (before character insertion) of the first unit attached to the output
// field, with the field's rectangle; a field without units is not found.  All null when not found;
// field is the output field of types 4 and 5 (null for type 2).
struct CMergeRef {
    CStdStr<wchar_t>* text = nullptr;
    tagRECT* rect = nullptr;
    COutPutResult* field = nullptr;
};
CMergeRef FindMergeRef(CRURuzuTemplate& current, int index, int type);

namespace mergerule {

// Rules 37 and 38 over the current template, with the engine's code table and the data
// directory (with its trailing separator).  False when a text is missing or the table cannot be
// read (nothing changes), else true.
bool transChineseCommercialCode(CRURuzuTemplate& current, CChineseCommercialCode& table, const CMergeUnit& rule,
                                CStdStr<wchar_t>& dataPath);
bool correctChineseByCommercialCode(CRURuzuTemplate& current, CChineseCommercialCode& table,
                                    const CMergeUnit& rule, CStdStr<wchar_t>& dataPath);

}  // namespace mergerule
}  // namespace libRURuzuKernal
