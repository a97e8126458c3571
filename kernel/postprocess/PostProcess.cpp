// The post-processing driver: units attached to output fields, the dispatch by recognition type,
// confidences, derived fields, sorting, formatting, merge rules and the sex field.
#include "kernel/postprocess/PostProcess.h"

#include <algorithm>
#include <array>

#include "foundation/log/StaticTime.h"
#include "kernel/dictionaries/DrivingLicenseProcessor.h"
#include "kernel/dictionaries/MRZLineRepair.h"
#include "kernel/dictionaries/SIDIssueExpiryDate.h"
#include "kernel/dictionaries/VINProcessor.h"
#include "kernel/postprocess/RecogTypeTable.h"
#include "kernel/postprocess/ZoneFieldCuts.h"

namespace libRURuzuKernal {

namespace {

// Rebuilds a template's output fields from its recognised units in a fixed chain of steps over one
// field list. Units are copied into the fields by index, the copies' characters are corrected by
// recognition type and scored, and then joined into strResult. Derived texts, formatting, merge
// rules and the sex field work on that text, so a character correction made after the joining
// would not show in it. Steps that remember list positions run before the sort, which may move the
// fields.
CStdStr<wchar_t> DataFile(const CStdStr<wchar_t>& dataPath, const wchar_t* name) {
    if (!name) return CStdStr<wchar_t>();
    CStdStr<wchar_t> path = dataPath;
    path += name;
    return path;
}

// The first field (list order) whose nIndex is index, or null.
COutPutResult* FieldByIndex(std::vector<COutPutResult>& fields, int index) {
    // With duplicate indexes the first field takes everything, so a later twin gets no units. The
    // pointer goes into the vector and goes stale once the list is resized.
    for (COutPutResult& field : fields)
        if (field.nIndex == index) return &field;
    return nullptr;
}

// Score 0..100 of one character: how much its best candidate beats the second.
int CharScore(const _OCR_RESULT& ch) {
    // A smaller distance is a better match: 30 against 120 gives (1 - 0.25) x 100 = 75, and a
    // first distance of 0 gives 100 as long as the second is above 0. The test below also keeps
    // the division from a zero divisor.
    const unsigned d1 = ch.wDistance[0];
    const unsigned d2 = ch.wDistance[1];
    if (d2 == 0 || d1 >= d2) return 0;
    return static_cast<int>((1.0 - static_cast<double>(d1) / static_cast<double>(d2)) * 100.0);
}

}  // namespace

// The layout tables are filled once here, so they are ready before any document reaches the zone
// layout identification.
CPostProcess::CPostProcess() { BuildZoneLayouts(); }

int CPostProcess::RecogResultProcess(CRURuzuTemplate& tpl, CStdStr<wchar_t> dataPath, int) {
    CStaticTime timer(std::string("CPostProcess::RecogResultProcess"));
    // Stored before any step runs, because ProcessField and the merge rules take their dictionary
    // directory from this member.
    m_strDataPath = dataPath;
    CAddress::ClearDriveMatchAddress();  // the plate check reads this document's address only

    // Units and text are appended further down, so leftovers of an earlier run on the same
    // template would be doubled.
    for (COutPutResult& field : tpl.vecOutPutResult) {
        field.vecFieldUnit.clear();
        field.strResult.clear();
    }
    tpl.m_vecAllRecogUnit.clear();
    for (CRegion& region : tpl.vecRegion)
        for (CLine& line : region.vecLine)
            for (CRecogUnit& unit : line.vecRecogUnit) {
                unit.GetRecogString();
                tpl.m_vecAllRecogUnit.push_back(unit);
            }
    // Fields receive copies: the corrections that follow change neither the units in the regions
    // nor m_vecAllRecogUnit. A unit whose index matches no field stays in that list without
    // reaching the output.
    for (const CRecogUnit& unit : tpl.m_vecAllRecogUnit)
        if (COutPutResult* field = FieldByIndex(tpl.vecOutPutResult, unit.nIndex)) field->vecFieldUnit.push_back(unit);

    GetRecogUnitRect(tpl);
    SpecialFieldProcess(tpl, tpl.vecOutPutResult);
    // Scored after the corrections, so the characters counted are those that form the text, and
    // before the derive steps, which copy the confidence of their source field.
    calcFieldConfidence(tpl);
    for (COutPutResult& field : tpl.vecOutPutResult)
        for (CRecogUnit& unit : field.vecFieldUnit) {
            // The unit text is built a second time because the dispatch may have changed the
            // character list since the first build.
            unit.GetRecogString();
            field.strResult += unit.strResult;
        }
    GetDeriveUnitContent(tpl);
    DeriveUnit2OutputUnit(tpl);
    // A field cut out of a zone's lines that fails its own check digit or its form is not handed
    // out; the lines stay as read.
    CheckZoneFieldCuts(tpl);
    SortOutPutResult(tpl.vecOutPutResult);
    FormatOutputUnit(tpl);
    m_mergeRules.MergeProcess(tpl, m_strDataPath);
    for (COutPutResult& field : tpl.vecOutPutResult)
        if (field.strResult.empty()) field.nConfidence = 0;
    SexPostProcess(tpl);
    return 1;
}

int CPostProcess::GetRecogUnitRect(CRURuzuTemplate& tpl) {
    for (COutPutResult& field : tpl.vecOutPutResult) {
        if (field.vecFieldUnit.empty()) continue;
        // Starting from the first unit's box rather than an empty rectangle keeps the origin out
        // of the union. A field without units keeps the rectangle it had.
        tagRECT box = field.vecFieldUnit.front().rcUnit;
        for (const CRecogUnit& unit : field.vecFieldUnit) box = UnionRect(box, unit.rcUnit);
        field.rcField = box;
    }
    return 1;
}

int CPostProcess::SpecialFieldProcess(CRURuzuTemplate& tpl, std::vector<COutPutResult>& fields) {
    if (fields.empty()) return 1;
    ZoneFields zone;
    for (size_t i = 0; i < fields.size(); ++i) {
        const RecogTypeRow* row = RecogTypeRowOf(fields[i].cellRecogType);
        if (fields[i].vecFieldUnit.empty() || !row) continue;
        const int at = static_cast<int>(i);
        switch (row->mark) {
            case ZoneMark::kZoneLine1: zone.line1 = at; zone.visa = false; break;
            case ZoneMark::kZoneLine2: zone.line2 = at; break;
            case ZoneMark::kZoneLine1Visa: zone.line1 = at; zone.visa = true; break;
            case ZoneMark::kVisaLine1: zone.visa1 = at; zone.visa = false; break;
            case ZoneMark::kVisaLine2: zone.visa2 = at; break;
            case ZoneMark::kLayoutLine1: zone.line1 = zone.layout1 = at; zone.visa = false; break;
            case ZoneMark::kLayoutLine2: zone.line2 = zone.layout2 = at; break;
            case ZoneMark::kPassportAuthority: PostprocessCHNPassportAuthority(fields[i]); break;
            case ZoneMark::kCardLine1: zone.card1 = at; break;
            case ZoneMark::kCardLine2: zone.card2 = at; break;
            case ZoneMark::kNone: break;
        }
        // Marking a field does not replace its processor: the role named by the same row still
        // runs, after the position is noted.
        ProcessField(tpl, fields, i, *row);
    }

    // Some checks take the whole list: remembered positions are checked before use.
    auto firstList = [&fields](int at) -> std::vector<_OCR_RESULT>* {
        // Position -1 means the line was not seen. A null answer for either line skips the
        // correction of that pair, and of a field with several units just the first is used.
        if (at < 0 || static_cast<size_t>(at) >= fields.size() || fields[at].vecFieldUnit.empty()) return nullptr;
        return &fields[at].vecFieldUnit.front().recogInfo.vecResult;
    };
    if (firstList(zone.layout1) && firstList(zone.layout2)) IdentifyZoneLayout(fields, zone);
    auto* l1 = firstList(zone.line1);
    auto* l2 = firstList(zone.line2);
    // The issuing state and nationality, which no check digit covers, are settled last.
    if (l1 && l2 && fields[zone.line1].bCheckMRZ && fields[zone.line2].bCheckMRZ) {
        m_mrz.ModifyPPMRZ(*l1, *l2, zone.visa);
        mrz::SettleCountryCodes(*l1, *l2);
    }
    auto* v1 = firstList(zone.visa1);
    auto* v2 = firstList(zone.visa2);
    if (v1 && v2) {
        m_mrz.ModifyVSMRZ(*v1, *v2, zone.visa);
        mrz::SettleCountryCodes(*v1, *v2);
    }
    auto* c1 = firstList(zone.card1);
    auto* c2 = firstList(zone.card2);
    if (c1 && c2) {
        mrz::ModifyTD1MRZ(*c1, *c2);
        mrz::SettleCountryCodes(*c1, *c2);
    }
    return 0;
}

void CPostProcess::ProcessField(CRURuzuTemplate& tpl, std::vector<COutPutResult>& fields, size_t i,
                                const RecogTypeRow& row) {
    COutPutResult& field = fields[i];
    const int at = static_cast<int>(i);
    // A row that names no file yields an empty path instead of the bare data directory.
    const CStdStr<wchar_t> dictionary = DataFile(m_strDataPath, row.dictionary);
    switch (row.role) {
        case FieldRole::kNone: break;
        case FieldRole::kCheckName: m_name.CheckName(field, true); break;
        case FieldRole::kCheckNation: m_nation.CheckNation(dictionary, field); break;
        case FieldRole::kCheckAddress:
            m_address.CheckAddress(field, dictionary, DataFile(m_strDataPath, row.secondDictionary));
            break;
        case FieldRole::kCheckIDNumber: m_idNumber.CheckIDNumber(field); break;
        case FieldRole::kCheckPlace: m_place.CheckPlace(field, dictionary); break;
        case FieldRole::kCheckModel: m_brandModel.CheckModel(field, dictionary); break;
        case FieldRole::kCheckPlateNumber: m_plateNo.CheckPlateNumber(fields, at); break;
        case FieldRole::kCheckIssueAuthority: m_issueAuthority.CheckIssueAuthority(field, dictionary); break;
        case FieldRole::kCheckNameEx: m_name.CheckNameEx(field); break;
        // The vehicle, driving licence and expiry date processors are built for a single call, so
        // their objects carry nothing over to the next field, unlike the member processors.
        case FieldRole::kProcessVIN: CVINProcessor().ProcessVIN(tpl, fields, at); break;
        case FieldRole::kProcessEngineNo: CVINProcessor().ProcessEngineNo(tpl, fields, at); break;
        case FieldRole::kProcessVehicleDate: CVINProcessor().ProcessDate(tpl, fields, at); break;
        case FieldRole::kDrivingLicenseName: CDrivingLicenseProcessor().ProcessName(tpl, fields, at); break;
        case FieldRole::kDrivingLicenseClass: CDrivingLicenseProcessor().ProcessClass(tpl, fields, at); break;
        case FieldRole::kHKIDNumber: m_hkIdNumber.process(field); break;
        case FieldRole::kITSIssueAuthority: m_issueAuthority.GetMaxMatchAuthority4ITS(field, dictionary); break;
        case FieldRole::kSIDIssueExpiryDate: CSIDIssueExpiryDate().CheckSIDIssueExpiryDate(field); break;
        case FieldRole::kCheckAddressOfJap: m_addressOfJapan.CheckAddressOfJap(field, dictionary); break;
        case FieldRole::kCheckAraAddress: m_araAddress.CheckAraAddress(tpl, field, m_strDataPath); break;
    }
}

void CPostProcess::PostprocessCHNPassportAuthority(COutPutResult& field) {
    for (CRecogUnit& unit : field.vecFieldUnit) {
        std::vector<_OCR_RESULT>& chars = unit.recogInfo.vecResult;
        for (size_t j = 0; j + 1 < chars.size(); ++j) {
            // The limit is half the longer side of the current character: a box 40 wide and 44
            // high gives 22, so a next character starting 25 to the right is cut off with all that
            // follow, while one at 22 stays. Each unit is cut by itself.
            const tagRECT& r = chars[j].rcChar;
            const int64_t half = std::max(r.right - r.left, r.bottom - r.top) / 2;
            const int64_t gap = chars[j + 1].rcChar.left - r.right;
            if (gap > half) {
                chars.resize(j + 1);
                break;
            }
        }
        unit.GetRecogString();
    }
}

int CPostProcess::calcFieldConfidence(CRURuzuTemplate& tpl) {
    for (COutPutResult& field : tpl.vecOutPutResult) {
        field.nConfidence = 0;
        // CharScore stays within 0 to 100, so the bins cover every index used below.
        std::array<unsigned, 128> bins{};
        unsigned count = 0;
        for (const CRecogUnit& unit : field.vecFieldUnit)
            for (const _OCR_RESULT& ch : unit.recogInfo.vecResult) {
                ++bins[CharScore(ch)];
                ++count;
            }
        // A field without characters keeps confidence 0 and stays clear of the division by count.
        if (count == 0) continue;
        // Each run of adjacent non-empty bins collects into its highest bin.
        for (size_t j = 0; j + 1 < bins.size(); ++j)
            if (bins[j] && bins[j + 1]) {
                bins[j + 1] += bins[j];
                bins[j] = 0;
            }
        // Scores 70, 71, 72 and 90 become three counts in bin 72 and one in bin 90: (3 x 72 + 90)
        // / 4 = 76 after integer division. Merging lifts neighbouring scores to the top of their
        // run, so the result can exceed the plain mean, here 75.
        unsigned weighted = 0;
        for (size_t j = 0; j < bins.size(); ++j) weighted += static_cast<unsigned>(j) * bins[j];
        field.nConfidence = static_cast<int>(weighted / count);
    }
    return 1;
}

int CPostProcess::GetDeriveUnitContent(CRURuzuTemplate& tpl) {
    for (CDeriveUnit& unit : tpl.vecDeriveUnit) {
        // Needs the joined strResult of the source. Without a source field the derive unit keeps
        // its earlier content.
        const COutPutResult* source = FieldByIndex(tpl.vecOutPutResult, unit.nSrcRecogUnitIndex);
        if (!source) continue;
        unit.GetContent(source->strResult);
        // The derived text takes the box of the whole source field, not of the part cut out.
        unit.rcDerive = source->rcField;
        unit.nConfidence = source->nConfidence;
    }
    return 1;
}

int CPostProcess::DeriveUnit2OutputUnit(CRURuzuTemplate& tpl) {
    for (COutPutResult& field : tpl.vecOutPutResult) {
        for (const CDeriveUnit& unit : tpl.vecDeriveUnit) {
            if (unit.nIndex != field.nIndex) continue;
            if (unit.nType == CDeriveUnit::kChineseName) {
                // A text of more than three characters is kept and marked through nContentType. A
                // shorter one, empty included, is handed to ProcessNameInfo with the derived
                // content, and the field takes over the unit's box and confidence.
                if (field.strResult.size() > 3) {
                    field.nContentType = 1;
                } else {
                    CNameCH().ProcessNameInfo(L"CCCC", unit.strContent, L"S", field.strResult, static_cast<RECOGTYPE>(0));
                    field.rcField = unit.rcDerive;
                    field.nConfidence = unit.nConfidence;
                }
                // A Chinese name unit ends the search for this field. Other units do not, so with
                // several of the same index the last one overwrites the earlier ones.
                break;
            }
            field.strResult = unit.strContent;
            field.rcField = unit.rcDerive;
            field.nConfidence = unit.nConfidence;
        }
    }
    return 1;
}

int CPostProcess::SortOutPutResult(std::vector<COutPutResult>& fields) {
    std::stable_sort(fields.begin(), fields.end(), CompareResultOrder);
    return 1;
}

int CPostProcess::FormatOutputUnit(CRURuzuTemplate& tpl) {
    for (COutPutResult& field : tpl.vecOutPutResult)
        if (field.bFormatResult) field.formatInfo.FormatChars(field.strResult, field.strResult, field.cellRecogType);
    return 1;
}

void CPostProcess::SexPostProcess(CRURuzuTemplate& tpl) {
    // Both strings hold male at position 0 and female at position 1; this shared order is what
    // lets a position found in one pick the letter of the other.
    static const CStdStr<wchar_t> kChinese = L"\u7537\u5973";  // male, female
    static const CStdStr<wchar_t> kLatin = L"MF";
    const bool latin = m_nInitType == 4 || m_nInitType == 6 || m_nLanguage == 1;
    for (COutPutResult& field : tpl.vecOutPutResult) {
        if (field.cellRecogType != 1 || field.strResult.empty()) continue;
        const wchar_t c = field.strResult[0];
        const auto pc = kChinese.find(c);
        const auto pl = kLatin.find(c);
        const CStdStr<wchar_t>& target = latin ? kLatin : kChinese;
        const auto own = latin ? pl : pc;
        const auto other = latin ? pc : pl;
        // A first character already in the output alphabet leaves the whole text untouched.
        // Otherwise the text shrinks to one character, for example 女 at position 1 becomes F for
        // Latin output, and a character in neither alphabet empties it.
        if (own != CStdStr<wchar_t>::npos) continue;
        if (other != CStdStr<wchar_t>::npos)
            field.strResult = CStdStr<wchar_t>(1, target[other]);
        else
            field.strResult.clear();
    }
}

}  // namespace libRURuzuKernal
