/*
 * Maps a recognition type number to the check for its field, the dictionary files that check reads
 * and the zone mark. The data is one constant array indexed by the type, and a single
 * bounds-checked lookup hands out its rows. No row sets both a role and a mark, so a type leads to
 * a check or to a marked step, not to both.
 */
#include "kernel/postprocess/RecogTypeTable.h"

namespace libRURuzuKernal {

namespace {

using R = FieldRole;
using Z = ZoneMark;

constexpr const wchar_t* kNation = L"IDCDF/Nation.dat";
constexpr const wchar_t* kProvName = L"IDCDF/ProvName.dat";
constexpr const wchar_t* kSpecial = L"IDCDF/Special.dat";
constexpr const wchar_t* kIssueAndBirth = L"IDCDF/IssueAndBirth.dat";
constexpr const wchar_t* kBrandModel = L"IDCDF/BrandModel.dat";
constexpr const wchar_t* kSidIssueAuthority = L"IDCDF/SidIssueAuthority.dat";
// Shares its name with a FieldRole value; in the rows the role carries the R:: prefix and this
// path stands without one.
constexpr const wchar_t* kITSIssueAuthority = L"IDCDF/ITSIssueAuthority.dat";
constexpr const wchar_t* kITSIssueAuthoritySmall = L"IDCDF/ITSIssueAuthoritySmall.dat";
constexpr const wchar_t* kAddressOfJapan = L"IDCDF/AddressOfJapan.dat";

// The position in the array is the type, and nothing checks the numbers in the comments. A row
// left out in the middle would shift all later types to the wrong entry; one missing at the end
// would be filled with zeros, which reads as no role, no dictionaries and no mark. Only type 6 has
// a second dictionary.
constexpr RecogTypeRow kRows[kRecogTypeCount] = {
    /* 0 */ {R::kCheckName, nullptr, nullptr, Z::kNone},
    /* 1 */ {R::kNone, nullptr, nullptr, Z::kNone},  // the sex field, settled after the merge rules
    /* 2 */ {R::kCheckNation, kNation, nullptr, Z::kNone},
    /* 3 */ {R::kNone, nullptr, nullptr, Z::kNone},
    /* 4 */ {R::kNone, nullptr, nullptr, Z::kNone},
    /* 5 */ {R::kNone, nullptr, nullptr, Z::kNone},
    /* 6 */ {R::kCheckAddress, kProvName, kSpecial, Z::kNone},
    /* 7 */ {R::kCheckIDNumber, nullptr, nullptr, Z::kNone},
    /* 8 */ {R::kNone, nullptr, nullptr, Z::kZoneLine1},
    /* 9 */ {R::kNone, nullptr, nullptr, Z::kZoneLine2},
    /* 10 */ {R::kNone, nullptr, nullptr, Z::kZoneLine1Visa},
    /* 11 */ {R::kNone, nullptr, nullptr, Z::kNone},
    /* 12 */ {R::kCheckPlace, kIssueAndBirth, nullptr, Z::kNone},
    /* 13 */ {R::kCheckPlace, kIssueAndBirth, nullptr, Z::kNone},
    /* 14 */ {R::kCheckModel, kBrandModel, nullptr, Z::kNone},
    /* 15 */ {R::kCheckPlateNumber, nullptr, nullptr, Z::kNone},
    /* 16 */ {R::kCheckIssueAuthority, kSidIssueAuthority, nullptr, Z::kNone},
    /* 17 */ {R::kCheckNameEx, nullptr, nullptr, Z::kNone},
    /* 18 */ {R::kProcessVIN, nullptr, nullptr, Z::kNone},
    /* 19 */ {R::kProcessEngineNo, nullptr, nullptr, Z::kNone},
    /* 20 */ {R::kNone, nullptr, nullptr, Z::kNone},  // the default type
    /* 21 */ {R::kProcessVehicleDate, nullptr, nullptr, Z::kNone},
    /* 22 */ {R::kNone, nullptr, nullptr, Z::kNone},
    /* 23 */ {R::kDrivingLicenseName, nullptr, nullptr, Z::kNone},
    /* 24 */ {R::kNone, nullptr, nullptr, Z::kPassportAuthority},
    /* 25 */ {R::kNone, nullptr, nullptr, Z::kVisaLine1},
    /* 26 */ {R::kNone, nullptr, nullptr, Z::kVisaLine2},
    /* 27 */ {R::kDrivingLicenseClass, nullptr, nullptr, Z::kNone},
    /* 28 */ {R::kHKIDNumber, nullptr, nullptr, Z::kNone},
    /* 29 */ {R::kCheckIDNumber, nullptr, nullptr, Z::kNone},
    /* 30 */ {R::kITSIssueAuthority, kITSIssueAuthority, nullptr, Z::kNone},
    /* 31 */ {R::kSIDIssueExpiryDate, nullptr, nullptr, Z::kNone},
    /* 32 */ {R::kNone, nullptr, nullptr, Z::kCardLine1},
    /* 33 */ {R::kNone, nullptr, nullptr, Z::kCardLine2},
    /* 34 */ {R::kCheckAddressOfJap, kAddressOfJapan, nullptr, Z::kNone},
    /* 35 */ {R::kNone, nullptr, nullptr, Z::kNone},
    /* 36 */ {R::kNone, nullptr, nullptr, Z::kNone},
    /* 37 */ {R::kNone, nullptr, nullptr, Z::kNone},
    /* 38 */ {R::kNone, nullptr, nullptr, Z::kNone},
    /* 39 */ {R::kITSIssueAuthority, kITSIssueAuthoritySmall, nullptr, Z::kNone},
    /* 40 */ {R::kNone, nullptr, nullptr, Z::kNone},
    /* 41 */ {R::kProcessVehicleDate, nullptr, nullptr, Z::kNone},
    /* 42 */ {R::kNone, nullptr, nullptr, Z::kLayoutLine1},
    /* 43 */ {R::kNone, nullptr, nullptr, Z::kLayoutLine2},
    /* 44 */ {R::kCheckAraAddress, nullptr, nullptr, Z::kNone},
};

}  // namespace

const RecogTypeRow* RecogTypeRowOf(int type) {
    // Type 44 gives the last row, while -1 and 45 give null, so a caller must test the result
    // before reading it.
    if (type < 0 || type >= kRecogTypeCount) return nullptr;
    // The row lies in the constant table, so the pointer stays valid for the whole run and is not
    // to be freed.
    return &kRows[type];
}

}  // namespace libRURuzuKernal
