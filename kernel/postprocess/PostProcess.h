// CPostProcess: turns what the locating and reading flow left in a card template (recognition
// units with their character results) into the template's output fields, judges whether they
// can be trusted and answers the front end's result queries.
//
//   PostProcess.cpp       the driver RecogResultProcess and its steps: units attached to fields,
//                         the dispatch by recognition type, confidences, derived fields, sorting,
//                         formatting, merge rules, the sex field; the passport-authority cut
//   ZoneLayout.cpp        the zone layout identification of types 42 and 43 and its tables
//   CredibilityCheck.cpp  CheckRecogResult, CheckRecogResultHigherConfidence and the text tests
//                         CheckSecondIDNumber, CheckTD1, CheckMRZ2
//   ResultAccessors.cpp   the result queries, GetRURuzuName, SplitChnAddress, FreeDicData
//   ValidityRepair.cpp    SpecifiedDocProcess, the validity-period repair of main id 3
//   ZoneFieldCuts.cpp     the check of the fields derive units cut out of a zone's lines
//
// The object owns one of each dictionary-backed field processor, the zone-line corrections, the
// merge-rule engine and the country names, so the dictionaries they load stay loaded between
// recognitions until FreeDicData.  One object is owned by the front end; it serves one caller at
// a time.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/dictionaries/Address.h"
#include "kernel/dictionaries/AddressOfJapan.h"
#include "kernel/dictionaries/AraAddress.h"
#include "kernel/dictionaries/BirthIssuePlace.h"
#include "kernel/dictionaries/BrandModel.h"
#include "kernel/dictionaries/CountryCodeProcessor.h"
#include "kernel/dictionaries/HKIDNumberVerify.h"
#include "kernel/dictionaries/IssueAuthority.h"
#include "kernel/dictionaries/Nation.h"
#include "kernel/postprocess/IDNumber.h"
#include "kernel/postprocess/MRZ.h"
#include "kernel/postprocess/NameCH.h"
#include "kernel/postprocess/OutputOptimizationProcess.h"
#include "kernel/postprocess/PlateNo.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RURuzuTemplate.h"

namespace libRURuzuKernal {

struct RecogTypeRow;

// The output field with index k among the fields at positions k and k - 1 (k first), or null.
const COutPutResult* FindOutputField(const std::vector<COutPutResult>& fields, int k);
// Writes the length of text into length; copies text and its terminator when the capacity given
// in length exceeds the length: 0 copied, 1 too small (a null buffer counts as too small).
int CopyResultText(const CStdStr<wchar_t>& text, wchar_t* buffer, int& length);

class CPostProcess {
public:
    using TextList = std::vector<CStdStr<wchar_t>>;

    int m_nInitType = 0;   // initialisation type (1 to 8) of the front end; set before each use
    int m_nLanguage = 0;   // field-name language: 1 English, other values Chinese
    CStdStr<wchar_t> m_strDataPath;  // data directory ending in "/", as last handed in
    std::vector<std::pair<TextList, int>> m_vecMRZCandidates;  // scored layouts of the last identification
    std::map<std::pair<int, int>, TextList> m_mapMRZPatterns;  // (main id, sub id) -> line scoring patterns
    std::map<TextList, TextList> m_mapMRZGeneralPatterns;       // scoring patterns -> general line patterns

    CPostProcess();
    ~CPostProcess() = default;
    CPostProcess(const CPostProcess&) = delete;
    CPostProcess& operator=(const CPostProcess&) = delete;

    // ---- Driver ----

    // Fills the output fields of tpl from its recognition units; always 1.  The int is not used.
    int RecogResultProcess(CRURuzuTemplate& tpl, CStdStr<wchar_t> dataPath, int unused = 0);
    // The dispatch by recognition type and the zone steps; 1 for an empty list, else 0.
    int SpecialFieldProcess(CRURuzuTemplate& tpl, std::vector<COutPutResult>& fields);
    // The confidence of every output field from its characters' distances; 1.
    int calcFieldConfidence(CRURuzuTemplate& tpl);
    // Every field with units takes the union of their rectangles; 1.
    int GetRecogUnitRect(CRURuzuTemplate& tpl);
    // Every derive unit cuts its text out of its source field; 1.
    int GetDeriveUnitContent(CRURuzuTemplate& tpl);
    // Derived texts, rectangles and confidences into their target fields; 1.
    int DeriveUnit2OutputUnit(CRURuzuTemplate& tpl);
    // Sorts fields by ascending nIndex (equal indexes keep their order); 1.
    int SortOutPutResult(std::vector<COutPutResult>& fields);
    static bool CompareResultOrder(const COutPutResult& a, const COutPutResult& b) { return a.nIndex < b.nIndex; }
    // Formats every field whose bFormatResult is set; 1.
    int FormatOutputUnit(CRURuzuTemplate& tpl);
    // Brings the sex fields (type 1) to the alphabet of the output language.
    void SexPostProcess(CRURuzuTemplate& tpl);
    // Drops the characters after the first gap wider than half a character (type 24).
    void PostprocessCHNPassportAuthority(COutPutResult& field);

    // ---- Credibility ----

    // Verdicts: 0 credible, -1 a main field empty or rejected, -2 identity number, -3 zone
    // document letter, -4 zone or permit check digits, or a zone's issuing state and nationality
    // that differ where neither is an issuing code.  The template is not changed.
    int CheckRecogResult(CRURuzuTemplate& tpl, CStdStr<wchar_t> dataPath, int mainId);
    // The reduced test: 0, -1, -2 or -3.
    int CheckRecogResultHigherConfidence(CRURuzuTemplate& tpl, CStdStr<wchar_t> dataPath, int mainId);
    // 0 plausible, -1 empty or neither 15 nor 18 characters, -3 repeated pairs, -2 other failure.
    static int CheckSecondIDNumber(CStdStr<wchar_t> text);
    // Lines 1 and 2 of a three-line zone joined: 0, -1 not 60 characters, 1, 2, 3.
    static int CheckTD1(const wchar_t* text);
    // Line 2 of a two-line zone: 0, -1 neither 36 nor 44 characters, 1 to 5.
    static int CheckMRZ2(const wchar_t* text);

    // ---- Result accessors (output list of the working template, field by output index) ----

    int GetOcrResult(const std::vector<COutPutResult>& fields, int k, std::vector<_OCR_RESULT>& chars);
    // 0 copied, 1 capacity below length + 1 (length written back), 2 output flag off, 3 absent.
    int GetRecogResult(const std::vector<COutPutResult>& fields, int k, wchar_t* buffer, int& length);
    // 0, 1, 3 as GetRecogResult, with the field's name in the language asked for.
    int GetFieldName(const std::vector<COutPutResult>& fields, int k, int language, wchar_t* buffer, int& length);
    int GetFieldAttribute(const std::vector<COutPutResult>& fields, int k);
    // 0 written, 1 not a positioned field, 2 empty rectangle (written), 3 absent, 4 other index.
    int GetRecogFieldPos(const std::vector<COutPutResult>& fields, int k, int& left, int& top, int& right,
                         int& bottom);
    int GetFieldConf(const std::vector<COutPutResult>& fields, int k);
    // -1 no template; 0 the document name copied; 1 capacity below length + 1 (length written back).
    int GetRURuzuName(CRURuzuTemplate& tpl, int language, wchar_t* buffer, int& length);
    int SplitChnAddress(const wchar_t* address, wchar_t* output, int size);
    void FreeDicData();

    // ---- Validity period of main id 3 ----

    int SpecifiedDocProcess(CRURuzuTemplate& tpl);

private:
    // Positions of the zone fields remembered by the dispatch; -1 when not seen.
    struct ZoneFields {
        int line1 = -1, line2 = -1, visa1 = -1, visa2 = -1, layout1 = -1, layout2 = -1, card1 = -1, card2 = -1;
        bool visa = false;
    };

    // Fills the two layout tables.
    void BuildZoneLayouts();
    // The layout identification over fields layout1 and layout2, correcting field line2.
    void IdentifyZoneLayout(std::vector<COutPutResult>& fields, const ZoneFields& zone);
    // Shared body of the two credibility checks.
    int CheckFields(CRURuzuTemplate& tpl, CStdStr<wchar_t> dataPath, int mainId, bool full);
    // Runs the check that row (the type table's row of field i's recognition type) names.
    void ProcessField(CRURuzuTemplate& tpl, std::vector<COutPutResult>& fields, size_t i, const RecogTypeRow& row);

    // The field processors, the zone-line corrections, the merge rules and the country names;
    // the dictionaries they load stay loaded until FreeDicData.  Built in this order, destroyed in
    // the reverse; destroying m_araAddress releases every recognition kernel.
    CAddress m_address;
    CAddressOfJapan m_addressOfJapan;
    CIDNumber m_idNumber;
    CNation m_nation;
    CMRZ m_mrz;
    CNameCH m_name;
    CBirthIssuePlace m_place;
    CBrandModel m_brandModel;
    CPlateNo m_plateNo;
    CIssueAuthority m_issueAuthority;
    COutputOptimizationProcess m_mergeRules;
    CCountryCodeProcessor m_countryCodes;
    hk_id_number_verify m_hkIdNumber;
    CAraAddress m_araAddress;
};

}  // namespace libRURuzuKernal
