// CVINProcessor: the vehicle identification number (VIN), the engine number and the dates of
// vehicle documents, corrected on the characters of a field's first recognition unit.
//
//   ProcessVIN       (type 18) a 17-character window that checks, a leading "L", second and
//                    third candidates of confusable characters; else the model field (nIndex 5)
//                    or the engine-number field (nIndex 7) may hold the VIN and is swapped in
//   ProcessEngineNo  (type 19) engine-number characters left of the VIN's start are dropped
//   ProcessDate      (types 21, 41) eight digits YYYYMMDD rebuilt from the digits' geometry
//                    (VehicleDate.cpp)
//
// A VIN checks by ISO 3779: 17 characters, digits and capitals other than I, O and Q, the
// weighted sum of the transliterated values modulo 11 at position 8 ("X" for 10).  Templates of
// main identifier 6 with sub identifier 1 keep their dates and engine number, and their VIN gets
// no field swap.  Answers are 1 or 0; the post-processing ignores them.  The class keeps nothing
// between calls: a fresh one serves each field.
#pragma once

#include <map>
#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RURuzuTemplate.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

class CVINProcessor {
public:
    CVINProcessor();

    int ProcessVIN(CRURuzuTemplate& tpl, std::vector<COutPutResult>& fields, int index);
    int ProcessEngineNo(CRURuzuTemplate& tpl, std::vector<COutPutResult>& fields, int index);
    int ProcessDate(CRURuzuTemplate& tpl, std::vector<COutPutResult>& fields, int index);

    // The VIN validity test (length, alphabet, check character).
    int CheckRule(const std::vector<_OCR_RESULT>& chars) const;
    // The first 17-character window that checks replaces chars: 1; else 0.
    int processMoreThen17(std::vector<_OCR_RESULT>& chars) const;
    // A leading "L", the "YV1" prefix, then second and third candidates of the confusable
    // characters (the passing copy of lowest score, below 0.4); 1 when chars now check.
    int processSpecialLetters(std::vector<_OCR_RESULT>& chars) const;
    // The model field's characters as the VIN: 1 when taken over.
    int CheckModel(std::vector<COutPutResult>& fields, COutPutResult& vinField) const;
    // The engine-number field's characters as the VIN, the two fields exchanged: 1 when done.
    int CheckEngineNumber(std::vector<COutPutResult>& fields, COutPutResult& vinField) const;
    // Drops leading engine-number characters that lie left of the VIN's start; always 1.
    int CheckEngineNoStart(std::vector<COutPutResult>& fields, std::vector<_OCR_RESULT>& engineChars) const;

    // The ISO 3779 weights by position.
    static const int kWeights[17];
    // Templates of main identifier 6 with sub identifier 1 keep their dates and engine number.
    static bool IsFixedVehicleTemplate(const CRURuzuTemplate& tpl) { return tpl.nMainDocumentID == 6 && tpl.nSubID == 1; }

private:
    std::map<wchar_t, int> m_mapTransliteration;
    std::vector<CStdStr<wchar_t>> m_vecPrefix;
};

}  // namespace libRURuzuKernal
