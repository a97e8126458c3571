// What each recognition type (cellRecogType, 0 to 44) makes the post-processing dispatch do: the
// check it hands the field to (with the dictionary files of that call, relative to the data
// directory), or the part it plays in the machine-readable-zone steps, or the passport-authority
// cut.  Types with neither leave the field unchanged.  Several types share a check (7 and 29, 12
// and 13, 21 and 41, 30 and 39), and so the object and the dictionary it keeps loaded.
#pragma once

namespace libRURuzuKernal {

// The check a recognition type hands its field to (the post-processor's own member or a
// temporary object, as noted).
enum class FieldRole : int {
    kNone = 0,             // the type has no check (or is handled by the driver itself)
    kCheckName,            // CNameCH::CheckName (field, true)
    kCheckNation,          // CNation::CheckNation (Nation.dat, field)
    kCheckAddress,         // CAddress::CheckAddress (field, ProvName.dat, Special.dat)
    kCheckIDNumber,        // CIDNumber::CheckIDNumber (field)
    kCheckPlace,           // CBirthIssuePlace::CheckPlace (field, IssueAndBirth.dat)
    kCheckModel,           // CBrandModel::CheckModel (field, BrandModel.dat)
    kCheckPlateNumber,     // CPlateNo::CheckPlateNumber (fields, i)
    kCheckIssueAuthority,  // CIssueAuthority::CheckIssueAuthority (field, SidIssueAuthority.dat)
    kCheckNameEx,          // CNameCH::CheckNameEx (field)
    kProcessVIN,           // CVINProcessor::ProcessVIN (template, fields, i), temporary
    kProcessEngineNo,      // CVINProcessor::ProcessEngineNo (template, fields, i), temporary
    kProcessVehicleDate,   // CVINProcessor::ProcessDate (template, fields, i), temporary
    kDrivingLicenseName,   // CDrivingLicenseProcessor::ProcessName (template, fields, i), temporary
    kDrivingLicenseClass,  // CDrivingLicenseProcessor::ProcessClass (template, fields, i), temporary
    kHKIDNumber,           // hk_id_number_verify::process (field)
    kITSIssueAuthority,    // CIssueAuthority::GetMaxMatchAuthority4ITS (field, dictionary)
    kSIDIssueExpiryDate,   // CSIDIssueExpiryDate::CheckSIDIssueExpiryDate (field), temporary
    kCheckAddressOfJap,    // CAddressOfJapan::CheckAddressOfJap (field, AddressOfJapan.dat)
    kCheckAraAddress,      // CAraAddress::CheckAraAddress (template, field, data directory)
};

// The driver's own action for a type.
enum class ZoneMark : int {
    kNone = 0,
    kZoneLine1,          // 8: zone line 1, visa flag off
    kZoneLine2,          // 9: zone line 2
    kZoneLine1Visa,      // 10: zone line 1, visa flag on
    kVisaLine1,          // 25: visa-zone line 1, visa flag off
    kVisaLine2,          // 26: visa-zone line 2
    kLayoutLine1,        // 42: zone line 1 and layout line 1, visa flag off
    kLayoutLine2,        // 43: zone line 2 and layout line 2
    kPassportAuthority,  // 24: the passport-authority cut
    kCardLine1,          // 32: line 1 of a zone of three lines
    kCardLine2,          // 33: line 2 of a zone of three lines
};

struct RecogTypeRow {
    FieldRole role;
    const wchar_t* dictionary;        // relative to the data directory; null when none
    const wchar_t* secondDictionary;  // null when none
    ZoneMark mark;
};

constexpr int kRecogTypeCount = 45;

// The row of type, or null for a type outside 0 to 44.
const RecogTypeRow* RecogTypeRowOf(int type);

}  // namespace libRURuzuKernal
