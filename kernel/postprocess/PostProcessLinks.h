// The links of the post-processor (CPostProcess) to the field processors and services it drives
// but does not contain: the dictionary-backed field checks, the validators, the zone-line
// corrections and permit checks, the merge rules, the country names and the pattern re-check of
// a recognition item.  (The address split of the result accessors and the code-form names of
// derived units call the address dictionary's splitter and CNameCH directly.)
//
// Field processors.  Every recognition type (cellRecogType, 0 to 44) that hands its field to a
// processor names one role of FieldRole; the type table of PostProcess.cpp says which role (and
// which dictionary files) each type uses.  CFieldProcessorSet holds one processor per role;
// RegisterPostProcessors fills every role with its real check (a role without one would hold the
// base CFieldProcessor, which leaves the field unchanged).
// Several types may share a role (7 and 29, 12 and 13, 21 and 41, 30 and 39), so one processor
// object, and the dictionary it keeps loaded, serves them all.
//
// The other links are small abstract classes.  Their base classes answer as if nothing were
// connected (the lists and texts are left as they are, the permit checks fail, no country
// dictionary loads); RegisterPostProcessors replaces every one with the real service, so the base
// classes only serve tests that replace part of a link.
//
// All processors are registered in one place, RegisterPostProcessors (PostProcessRegistry.cpp),
// which the CPostProcess constructor calls.  Tests install their own with CPostProcess::Links().
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RURuzuTemplate.h"
#include "kernel/template/RecogInfo.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

// The processor a recognition type hands its field to.
enum class FieldRole : int {
    kNone = 0,             // the type has no processor (or is handled by the driver itself)
    kCheckName,            // CNameCH::CheckName (field, true)
    kCheckNation,          // CNation::CheckNation (Nation.dat, field)
    kCheckAddress,         // CAddress::CheckAddress (field, ProvName.dat, Special.dat)
    kCheckIDNumber,        // CIDNumber::CheckIDNumber (field)
    kCheckPlace,           // CBirthIssuePlace::CheckPlace (field, IssueAndBirth.dat); Free
    kCheckModel,           // CBrandModel::CheckModel (field, BrandModel.dat); Free (class-wide)
    kCheckPlateNumber,     // CPlateNo::CheckPlateNumber (fields, i)
    kCheckIssueAuthority,  // CIssueAuthority::CheckIssueAuthority (field, SidIssueAuthority.dat); Free
    kCheckNameEx,          // CNameCH::CheckNameEx (field)
    kProcessVIN,           // CVINProcessor::ProcessVIN (template, fields, i)
    kProcessEngineNo,      // CVINProcessor::ProcessEngineNo (template, fields, i)
    kProcessVehicleDate,   // CVINProcessor::ProcessDate (template, fields, i)
    kDrivingLicenseName,   // CDrivingLicenseProcessor::ProcessName (template, fields, i)
    kDrivingLicenseClass,  // CDrivingLicenseProcessor::ProcessClass (template, fields, i)
    kHKIDNumber,           // hk_id_number_verify::process (field)
    kITSIssueAuthority,    // CIssueAuthority::GetMaxMatchAuthority4ITS (field, dictionary); Free4ITS
    kSIDIssueExpiryDate,   // CSIDIssueExpiryDate::CheckSIDIssueExpiryDate (field)
    kCheckAddressOfJap,    // CAddressOfJapan::CheckAddressOfJap (field, AddressOfJapan.dat)
    kCheckAraAddress,      // CAraAddress::CheckAraAddress (template, field, data directory)
    kCount
};
constexpr size_t kFieldRoleCount = static_cast<size_t>(FieldRole::kCount);

// What a field processor is handed: the working template, its output list, the position of the
// field in that list, the data directory (ending in "/") and the full paths of the dictionary
// files the type's row names (empty when it names none).
struct CFieldCall {
    CRURuzuTemplate& tpl;
    std::vector<COutPutResult>& fields;
    size_t index;
    const CStdStr<wchar_t>& dataPath;
    CStdStr<wchar_t> dictionary;        // first dictionary of the row
    CStdStr<wchar_t> secondDictionary;  // second dictionary (CheckAddress's special-words file)

    COutPutResult& Field() const { return fields[index]; }
};

// One field processor.  The driver ignores every result, so Process answers nothing.
class CFieldProcessor {
public:
    virtual ~CFieldProcessor() = default;
    // Corrects the field (its units' character results or its text) in place.  Default: nothing.
    virtual void Process(CFieldCall& call) { (void)call; }
    // Releases the dictionaries the processor keeps loaded.  Default: nothing.
    virtual void Free() {}
};

// One processor per role; unregistered roles hold a shared default that changes nothing.
class CFieldProcessorSet {
public:
    CFieldProcessorSet();
    // Installs processor for role; null puts the default back.  kNone and kCount are ignored.
    void Register(FieldRole role, std::shared_ptr<CFieldProcessor> processor);
    CFieldProcessor& Get(FieldRole role) const;

private:
    std::array<std::shared_ptr<CFieldProcessor>, kFieldRoleCount> m_slots;
};

// The zone-line corrections and permit checks (CMRZ).
class CZoneLinePort {
public:
    virtual ~CZoneLinePort() = default;
    // Corrects a two-line zone of 44 characters per line in place.  Default: unchanged, 1.
    virtual int ModifyPPMRZ(std::vector<_OCR_RESULT>&, std::vector<_OCR_RESULT>&, bool) { return 1; }
    // Corrects a two-line zone of 36 characters per line in place.  Default: unchanged, 1.
    virtual int ModifyVSMRZ(std::vector<_OCR_RESULT>&, std::vector<_OCR_RESULT>&, bool) { return 1; }
    // Check digits of a Hong Kong and Macao permit line (mode 1 or 2).  Default: false.
    virtual bool HKAndMacao(const CStdStr<wchar_t>&, int) { return false; }
    // Check digits of a Taiwan permit line.  Default: false.
    virtual bool Taiwan(const CStdStr<wchar_t>&) { return false; }
};

// The merge rules (COutputOptimizationProcess).
class CMergeRulePort {
public:
    virtual ~CMergeRulePort() = default;
    // Applies the template's merge rules to its output fields.  Default: nothing, 1.
    virtual int MergeProcess(CRURuzuTemplate&, CStdStr<wchar_t>) { return 1; }
    // Releases the dictionaries the rules keep loaded.  Default: nothing.
    virtual void Free() {}
};

// The country-name dictionary (CCountryCodeProcessor).
class CCountryNamePort {
public:
    virtual ~CCountryNamePort() = default;
    // Loads the dictionary of the data directory once; default: it cannot be loaded.
    virtual bool ReadDicFile(const CStdStr<wchar_t>&) { return false; }
    // 0 and the name written; 2 code not listed; 1 not loaded (default).
    virtual int GetCountryName(const CStdStr<wchar_t>&, bool, CStdStr<wchar_t>&) { return 1; }
    virtual void Free() {}
};

// The pattern re-check of a recognition item against its charOrder (CRecog::ProcessRecogResult).
class CPatternCheckPort {
public:
    virtual ~CPatternCheckPort() = default;
    // May change the item's result lists; non-zero when the item now matches.  Default: 0.
    virtual int ProcessRecogResult(CRecogInfo&) { return 0; }
};

// Everything the post-processor drives, owned by it.
struct CPostProcessLinks {
    CFieldProcessorSet processors;
    std::unique_ptr<CZoneLinePort> zoneLines = std::make_unique<CZoneLinePort>();
    std::unique_ptr<CMergeRulePort> mergeRules = std::make_unique<CMergeRulePort>();
    std::unique_ptr<CCountryNamePort> countryNames = std::make_unique<CCountryNamePort>();
    std::unique_ptr<CPatternCheckPort> patternCheck = std::make_unique<CPatternCheckPort>();
};

// The one place where the post-processor's processors and services are connected; called by the
// CPostProcess constructor.
void RegisterPostProcessors(CPostProcessLinks& links);

}  // namespace libRURuzuKernal
