// CAnalyse_MRZ: cuts the text of a whole machine-readable zone (all lines joined, no breaks) into
// named fields by the zone's length: 72 (two lines of 36, 8 fields), 88 (two lines of 44, 9 fields)
// or 90 (three lines of 30, 12 fields, placed by the document's main and sub identifier).  Each
// field keeps its value, its Chinese name and its English name in three parallel lists; the
// getters hand them out by index.  No check digit is computed here (CMRZCheck does that).
//
// Field treatments: code ('<' and blanks removed), name ('<' to blanks, trailing blanks cut after
// the last capital letter), dates ("YYMMDD" to "YYYY-MM-DD" by the date formatter), sex ("M" and
// "F" to Chinese words unless the language is 1), Chinese name (code characters decoded by the
// Chinese-name formatter), raw (as it stands).
#pragma once

#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/template/FieldFormatters.h"

namespace libRURuzuKernal {

struct ANALYSERESULT {
    std::vector<CStdStr<wchar_t>> vecValue;
    std::vector<CStdStr<wchar_t>> vecNameCh;
    std::vector<CStdStr<wchar_t>> vecNameEn;
};

class CAnalyse_MRZ {
public:
    int setLanguage(int language);
    // 0 after an analysis; 1 for a text of any length but 72, 88 and 90 (the lists stay empty).
    int Analyse_MRZ(const wchar_t* text, int mainId, int subId);
    int Analyse_specify_MRZ_72(const wchar_t* text, int mainId, int subId);
    int Analyse_specify_MRZ_88(const wchar_t* text, int mainId, int subId);
    int Analyse_specify_MRZ_90(const wchar_t* text, int mainId, int subId);
    int SexProcess(CStdStr<wchar_t>& sex);

    // 3 when index names no field; otherwise length receives the text's length and the answer is
    // 1 when the capacity passed in length leaves no room for the text and its terminator, else
    // 0 with the text copied into buffer.
    int GetAnalyseMRZFieldName(int index, wchar_t* buffer, int& length);
    int GetAnalyseMRZResult(int index, wchar_t* buffer, int& length);

private:
    enum class Kind { Code, TypeCode, Name, Birth, Expiry, Sex, ChineseCCCC, ChineseDDDD, Raw };
    struct Field {
        const wchar_t* nameCh;
        const wchar_t* nameEn;
        int start;   // -1: the field is empty
        int count;
        Kind kind;
    };
    void AddField(const std::wstring& text, const Field& field);
    int CopyOut(const std::vector<CStdStr<wchar_t>>& list, int index, wchar_t* buffer, int& length) const;

    int m_nLanguage = 0;
    ANALYSERESULT m_result;
};

}  // namespace libRURuzuKernal
