// COutputOptimizationProcess: the merge rules of a card template.
//
// After the fields are post-processed, sorted and formatted the driver calls MergeProcess, which
// runs the template's rules (vecMergeUnit) in list order.  Each rule copies, inserts, replaces,
// deletes, re-cases or corrects text between output fields and recognition units.  A rule names
// its texts by field references (index, type), resolved by FindMergeRef / FindMergeText:
// type 2 is the first unit of the template's unit list with that nIndex, type 4 the first output
// field with that nIndex (rule 1 also reads type 5, the raw text of a field's first unit).
//
// MergeUnitProcess dispatches on nOperateType through one table (rule number -> handler and
// whether the handler's answer is passed on).  Numbers without a handler do nothing and answer 0.
//
// Source S and destination D: the texts named by the source and destination references.  In the
// rules that offer it, bSynchronous == 1 repeats the change on S when S was found and is not D.
#pragma once

#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/postprocess/ChineseCommercialCode.h"
#include "kernel/template/MergeUnit.h"
#include "kernel/template/RURuzuTemplate.h"

namespace libRURuzuKernal {

class COutputOptimizationProcess {
public:
    COutputOptimizationProcess() = default;
    ~COutputOptimizationProcess() = default;

    // Runs every merge rule of tpl in order, each with a fresh copy of the data directory (which
    // ends in its separator); always 1.
    int MergeProcess(CRURuzuTemplate& tpl, CStdStr<wchar_t> dataPath);
    // Runs one rule by its number on the current template.
    bool MergeUnitProcess(const CMergeUnit& rule, CStdStr<wchar_t> dataPath);
    // True when one of the vehicle makers' prefixes first occurs in text at position 0, 1 or 2.
    bool IsFind(CStdStr<wchar_t> text);
    // Releases the dictionaries the rules keep loaded (the commercial-code table and the
    // vehicle-type dictionary); the place dictionary stays.
    void Free();

    // The rules, one handler per number.
    bool ReplaceUnit(const CMergeUnit& rule);                 // 1
    bool InsertUnit(const CMergeUnit& rule);                  // 2
    bool InsertString(const CMergeUnit& rule);                // 4
    bool InsertFromStartPos(const CMergeUnit& rule);          // 21
    bool InsertFromEndPos(const CMergeUnit& rule);            // 22
    bool DeriveBothSideResultInText(const CMergeUnit& rule);  // 29
    bool ReplaceString(const CMergeUnit& rule);               // 42
    bool ConditionUnemptyReplace(const CMergeUnit& rule);     // 44
    bool DeleteFromEndPos(const CMergeUnit& rule);            // 47
    bool ConditionReplace(const CMergeUnit& rule);            // 5
    bool ConditionReplaceString(const CMergeUnit& rule);      // 7
    bool ConditonMatchDelete(const CMergeUnit& rule);         // 10
    bool ConditonMatchDeleteSpecifiedChar(const CMergeUnit& rule);  // 11
    bool delete_content_before_detiction(const CMergeUnit& rule);   // 45
    bool delete_content_after_detiction(const CMergeUnit& rule);    // 46
    // Rule 45 cutting at the last character of code 160 or more in S when bMeet is 1 (and S
    // holds one); acts whenever a cut position is found.  No rule number selects it.
    bool delete_content_before_detiction_like(const CMergeUnit& rule);
    bool UpperUniTString(const CMergeUnit& rule);          // 8
    bool ConditionMatchUpperUnit(const CMergeUnit& rule);  // 12
    bool TrimUnitLeft(const CMergeUnit& rule);             // 13
    bool TrimUnitRight(const CMergeUnit& rule);            // 14
    bool ConditionUpperUnit(const CMergeUnit& rule);       // 16
    bool filterByCharset(const CMergeUnit& rule);          // 39
    // Rule 8 lower-casing instead; no rule number selects it.
    bool LowerUniTString(const CMergeUnit& rule);
    bool ConditonMatchReplace(const CMergeUnit& rule);                                          // 6
    bool VerifyUnitByStrMatch(const CMergeUnit& rule);                                          // 15
    bool ReplacePartialStringByMeetMatchRate(const CMergeUnit& rule);                           // 28
    bool CheckCHNPassportAddress(const CMergeUnit& rule, const CStdStr<wchar_t>& dataPath);  // 32
    bool ProcessDate(const CMergeUnit& rule);            // 17
    bool ProcessChnDate(const CMergeUnit& rule);         // 18
    bool ProcessBirth(const CMergeUnit& rule);           // 19
    bool ProcessNewPPIssueDate(const CMergeUnit& rule);  // 20
    bool CheckDateCentury(const CMergeUnit& rule);       // 41
    bool CheckDate(const CMergeUnit& rule);              // 43
    bool OperateVehicleDate(const CMergeUnit& rule);     // 24
    bool OperateDrivingDate(const CMergeUnit& rule);     // 25
    bool OperateVehicle2Date(const CMergeUnit& rule);    // 26
    bool OperateDrivingDate2(const CMergeUnit& rule);    // 33
    bool OperateSex(const CMergeUnit& rule);             // 23
    bool OperateExchangeResult(const CMergeUnit& rule);  // 27
    bool IDCheckAddressProcess(const CMergeUnit& rule, CStdStr<wchar_t> dataPath);  // 30
    bool SRURuzuBirthIDNumber(const CMergeUnit& rule);   // 31
    bool SRURuzuReplaceHanzi(const CMergeUnit& rule);    // 35
    bool SRURuzuRReplaceDate(const CMergeUnit& rule);    // 36
    bool SelectMaxMatchVehicleType(const CMergeUnit& rule, CStdStr<wchar_t>& dataPath);  // 40

    // "YYYY-MM-DD" in shape: year from 19.. or 20.., month 01 to 12, day 01 to 31 (a leading
    // "0" of month or day may be followed by any character but "0").
    bool isDateYYYYMMDD(CStdStr<wchar_t>& text);
    // The check character of an identity number given as 18 values, each a character minus
    // '0' ("X" is 40): false when one of the first 17 is an "X" or the check character differs.
    bool CorrentIDNumber(int* values);

    // 0 when either text is empty, else 1 - (Levenshtein distance) / (the longer length).
    double CalSimilarityOnTwoString(CStdStr<wchar_t> first, CStdStr<wchar_t> second);
    // The shorter text slid over the longer one (second when the lengths are equal): the first
    // offset with the most equal characters, count set to that number; -1 (count 0) when no
    // offset has one, -1 (count untouched) when either text is empty.
    int GetMaxMatchPos(CStdStr<wchar_t>& first, CStdStr<wchar_t>& second, int& count);
    // Reads the CR LF lines of a UTF-16LE file into lines unless lines already holds some; an
    // unclosed last line is dropped.  False only when the file cannot be opened.
    bool ReadDictionaryFile(const CStdStr<wchar_t>& path, std::vector<CStdStr<wchar_t>>& lines);

    // The template the rules work on: the last one MergeProcess was given (null before).
    CRURuzuTemplate* m_pCurTemplate = nullptr;
    // Lines of "IDCDF/IssueAndBirth.dat", read on first use.
    std::vector<CStdStr<wchar_t>> m_vecPlaceDictionary;
    // The code table of rules 37 and 38.  Rule 40 reads the process-wide vehicle-type list of
    // CVehicle ("IDCDF/VehicleType.dat").
    CChineseCommercialCode m_commercialCode;

private:

    // The text of a reference in the current template (types 2 and 4); null when not found.
    CStdStr<wchar_t>* Text(int index, int type) const;
    // Rules 45 (before) and 46: cut D at the position of strSrc in S and put strDest in front.
    bool CutAtMatch(const CMergeUnit& rule, bool before);
};

}  // namespace libRURuzuKernal
