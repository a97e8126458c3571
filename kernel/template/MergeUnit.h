// CMergeUnit: one merge rule applied to the output fields at the end of a recognition ("CMergeUnit"
// in "vecMergeUnit", in the order the rules run).  The record names a destination and a source
// (a recognition unit, kind 2, or an output field, kind 4; kind 5 is a field's raw text as the
// source of rule 1), two texts and the numeric parameters of the operation nOperateType.  Its
// element and attribute names are fixed texts of the reader.  Every attribute is assigned when a
// record is read (0 or empty when missing); bMeet and bSynchronous keep the whole number read.
#pragma once

#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CMergeUnit {
public:
    // The operations (nOperateType).  3, 9, 34 and every value outside 1 to 47 do nothing.
    enum OperateType : int {
        ReplaceUnit = 1,
        InsertUnit = 2,
        InsertString = 4,
        ConditionReplace = 5,
        ConditonMatchReplace = 6,
        ConditionReplaceString = 7,
        UpperUniTString = 8,
        ConditonMatchDelete = 10,
        ConditonMatchDeleteSpecifiedChar = 11,
        ConditionMatchUpperUnit = 12,
        TrimUnitLeft = 13,
        TrimUnitRight = 14,
        VerifyUnitByStrMatch = 15,
        ConditionUpperUnit = 16,
        ProcessDate = 17,
        ProcessChnDate = 18,
        ProcessBirth = 19,
        ProcessNewPPIssueDate = 20,
        InsertFromStartPos = 21,
        InsertFromEndPos = 22,
        OperateSex = 23,
        OperateVehicleDate = 24,
        OperateDrivingDate = 25,
        OperateVehicle2Date = 26,
        OperateExchangeResult = 27,
        ReplacePartialStringByMeetMatchRate = 28,
        DeriveBothSideResultInText = 29,
        IDCheckAddressProcess = 30,
        SRURuzuBirthIDNumber = 31,
        CheckCHNPassportAddress = 32,
        OperateDrivingDate2 = 33,
        SRURuzuReplaceHanzi = 35,
        SRURuzuRReplaceDate = 36,
        transChineseCommercialCode = 37,
        correctChineseByCommercialCode = 38,
        filterByCharset = 39,
        SelectMaxMatchVehicleType = 40,
        CheckDateCentury = 41,
        ReplaceString = 42,
        CheckDate = 43,
        ConditionUnemptyReplace = 44,
        delete_content_before_detiction = 45,
        delete_content_after_detiction = 46,
        DeleteFromEndPos = 47,
    };

    // Kinds of the source and destination (nSrcUnitType, nDestUnitType).
    enum UnitKind : int { kRecogUnit = 2, kOutputField = 4, kOutputFieldRaw = 5 };

    int nDestUnitIndex = 0;    // nIndex of the destination unit or field
    int nDestUnitType = 0;     // kind of the destination
    int nSrcUnitIndex = 0;     // nIndex of the source unit or field
    int nSrcUnitType = 0;      // kind of the source
    CStdStr<wchar_t> strSrc;   // search or condition text
    int bMeet = 1;             // condition sense: 1 act when it holds, 0 when it does not
    CStdStr<wchar_t> strDest;  // replacement or inserted text (some rules: alternatives split by $)
    int nProcessPos = 0;       // position of insert and delete rules (-1 the end), numeric parameter
    int bSynchronous = 0;      // exactly 1: condition rules change the source as well
    int nOperateType = 0;      // the operation, 1 to 47
    int nSrcUintStart = 0;     // start of a source character range, 1-based, negative from the end
    int nSrcUintEnd = 0;       // end of that range

    // Reads the next "CMergeUnit" sibling; false, and the record unchanged, when there is none.
    bool Read(CMarkup& xml);
    // Empties list and reads every "CMergeUnit" of the next "vecMergeUnit"; answers whether the
    // container was found.
    static bool ReadAllInfo(CMarkup& xml, std::vector<CMergeUnit>& list);
    bool Save(CMarkup&) { return true; }
    static bool SaveAllInfo(CMarkup&, std::vector<CMergeUnit>&) { return true; }
};

}  // namespace libRURuzuKernal
