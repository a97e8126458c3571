// The one place where the post-processor is connected to its field processors and services.
//
// A processor is a CFieldProcessor subclass that owns the checking object (so its dictionaries
// stay loaded between recognitions) and forwards Process (and Free, for the roles whose
// dictionaries FreeDicData releases: kCheckIssueAuthority, kITSIssueAuthority, kCheckModel,
// kCheckPlace) to it.  Connecting one is one line here, for example
//
//     links.processors.Register(FieldRole::kCheckIDNumber, std::make_shared<IDNumberProcessor>());
//
// with the CFieldCall giving the field (Field()), the output list and position (fields, index),
// the template (tpl), the data directory and the row's dictionary paths.  A service link is
// replaced the same way: links.zoneLines = std::make_unique<...>().
//
// Every role and service link is connected here; the link defaults only serve tests that put a
// piece of their own in place.
#include "kernel/postprocess/PostProcessLinks.h"

#include "kernel/dictionaries/Address.h"
#include "kernel/dictionaries/AddressOfJapan.h"
#include "kernel/dictionaries/AraAddress.h"
#include "kernel/dictionaries/BirthIssuePlace.h"
#include "kernel/dictionaries/BrandModel.h"
#include "kernel/dictionaries/CountryCodeProcessor.h"
#include "kernel/dictionaries/DrivingLicenseProcessor.h"
#include "kernel/dictionaries/HKIDNumberVerify.h"
#include "kernel/dictionaries/IssueAuthority.h"
#include "kernel/dictionaries/Nation.h"
#include "kernel/dictionaries/SIDIssueExpiryDate.h"
#include "kernel/dictionaries/VINProcessor.h"
#include "kernel/flow/Recog.h"
#include "kernel/postprocess/IDNumber.h"
#include "kernel/postprocess/MRZ.h"
#include "kernel/postprocess/NameCH.h"
#include "kernel/postprocess/OutputOptimizationProcess.h"
#include "kernel/postprocess/PlateNo.h"

namespace libRURuzuKernal {

namespace {

// The Chinese address check; its object keeps the shared address dictionary alive.
class AddressProcessor : public CFieldProcessor {
public:
    void Process(CFieldCall& call) override {
        m_address.CheckAddress(call.Field(), call.dictionary, call.secondDictionary);
    }

private:
    CAddress m_address;
};

// The identity card's period of validity; a fresh checker serves each field.
class SIDIssueExpiryDateProcessor : public CFieldProcessor {
public:
    void Process(CFieldCall& call) override { CSIDIssueExpiryDate().CheckSIDIssueExpiryDate(call.Field()); }
};

// The Japanese address check; its object reads the shared Japanese place-name tree.
class JapaneseAddressProcessor : public CFieldProcessor {
public:
    void Process(CFieldCall& call) override { m_address.CheckAddressOfJap(call.Field(), call.dictionary); }

private:
    CAddressOfJapan m_address;
};

// The Arabic address re-reading through the recognition kernel.
class ArabicAddressProcessor : public CFieldProcessor {
public:
    void Process(CFieldCall& call) override { m_address.CheckAraAddress(call.tpl, call.Field(), call.dataPath); }

private:
    CAraAddress m_address;
};

// The VIN, engine-number and vehicle-date checks; a fresh processor serves each field.
template <int (CVINProcessor::*Check)(CRURuzuTemplate&, std::vector<COutPutResult>&, int)>
class VehicleFieldProcessor : public CFieldProcessor {
public:
    void Process(CFieldCall& call) override {
        (CVINProcessor().*Check)(call.tpl, call.fields, static_cast<int>(call.index));
    }
};

// The Hong Kong identity number check.
class HKIDNumberProcessor : public CFieldProcessor {
public:
    void Process(CFieldCall& call) override { m_verify.process(call.Field()); }

private:
    hk_id_number_verify m_verify;
};

// The country names of "IDCDF/country_names.dat".
class CountryNames : public CCountryNamePort {
public:
    bool ReadDicFile(const CStdStr<wchar_t>& dataPath) override { return m_countries.ReadDicFile(dataPath) == 1; }
    int GetCountryName(const CStdStr<wchar_t>& code, bool english, CStdStr<wchar_t>& name) override {
        return m_countries.GetCountryName(code, english, name);
    }
    void Free() override { m_countries.Free(); }

private:
    CCountryCodeProcessor m_countries;
};

// The nation check against the built-in names.
class NationProcessor : public CFieldProcessor {
public:
    void Process(CFieldCall& call) override { m_nation.CheckNation(call.dictionary, call.Field()); }

private:
    CNation m_nation;
};

// Places of birth and issue; Free releases the process-wide place list.
class PlaceProcessor : public CFieldProcessor {
public:
    void Process(CFieldCall& call) override { m_place.CheckPlace(call.Field(), call.dictionary); }
    void Free() override { CBirthIssuePlace::Free(); }

private:
    CBirthIssuePlace m_place;
};

// Issuing authorities: the identity card's list (type 16) or the other cards' lists (30, 39).
class AuthorityProcessor : public CFieldProcessor {
public:
    explicit AuthorityProcessor(bool identityCard) : m_identityCard(identityCard) {}
    void Process(CFieldCall& call) override {
        if (m_identityCard)
            m_authority.CheckIssueAuthority(call.Field(), call.dictionary);
        else
            m_authority.GetMaxMatchAuthority4ITS(call.Field(), call.dictionary);
    }
    void Free() override {
        if (m_identityCard)
            CIssueAuthority::Free();
        else
            CIssueAuthority::Free4ITS();
    }

private:
    bool m_identityCard;
    CIssueAuthority m_authority;
};

// Vehicle brand and model; Free releases the process-wide brand list.
class BrandModelProcessor : public CFieldProcessor {
public:
    void Process(CFieldCall& call) override { m_brand.CheckModel(call.Field(), call.dictionary); }
    void Free() override { CBrandModel::Free(); }

private:
    CBrandModel m_brand;
};

// The identity and residence-permit numbers (types 7 and 29).
class IDNumberProcessor : public CFieldProcessor {
public:
    void Process(CFieldCall& call) override { m_number.CheckIDNumber(call.Field()); }

private:
    CIDNumber m_number;
};

// The Chinese name checks: strict (type 0) or the extended check (type 17).
class NameProcessor : public CFieldProcessor {
public:
    explicit NameProcessor(bool extended) : m_extended(extended) {}
    void Process(CFieldCall& call) override {
        if (m_extended)
            m_name.CheckNameEx(call.Field());
        else
            m_name.CheckName(call.Field(), true);
    }

private:
    bool m_extended;
    CNameCH m_name;
};

// The vehicle plate numbers (type 15), which read the whole output list.
class PlateNumberProcessor : public CFieldProcessor {
public:
    void Process(CFieldCall& call) override { m_plate.CheckPlateNumber(call.fields, static_cast<int>(call.index)); }

private:
    CPlateNo m_plate;
};

// The zone-line corrections and the permit-line checks.
class ZoneLines : public CZoneLinePort {
public:
    int ModifyPPMRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2, bool visa) override {
        return m_mrz.ModifyPPMRZ(line1, line2, visa);
    }
    int ModifyVSMRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2, bool visa) override {
        return m_mrz.ModifyVSMRZ(line1, line2, visa);
    }
    bool HKAndMacao(const CStdStr<wchar_t>& line, int mode) override { return m_mrz.HKAndMacao(line, mode); }
    bool Taiwan(const CStdStr<wchar_t>& line) override { return m_mrz.Taiwan(line); }

private:
    CMRZ m_mrz;
};

// The pattern re-check of the flow's reading (a temporary CRecog).
class PatternCheck : public CPatternCheckPort {
public:
    int ProcessRecogResult(CRecogInfo& item) override { return CRecog().ProcessRecogResult(item); }
};

void CheckNameLoosely(COutPutResult& field) { CNameCH().CheckName(field, false); }

// Driving-licence name and class; a fresh processor serves each field.
class DrivingLicenseNameProcessor : public CFieldProcessor {
public:
    void Process(CFieldCall& call) override {
        CDrivingLicenseProcessor(&CheckNameLoosely).ProcessName(call.tpl, call.fields, static_cast<int>(call.index));
    }
};

class DrivingLicenseClassProcessor : public CFieldProcessor {
public:
    void Process(CFieldCall& call) override {
        CDrivingLicenseProcessor().ProcessClass(call.tpl, call.fields, static_cast<int>(call.index));
    }
};

}  // namespace

void RegisterPostProcessors(CPostProcessLinks& links) {
    links.mergeRules = std::make_unique<COutputOptimizationProcess>();
    links.zoneLines = std::make_unique<ZoneLines>();
    links.patternCheck = std::make_unique<PatternCheck>();
    links.processors.Register(FieldRole::kCheckName, std::make_shared<NameProcessor>(false));
    links.processors.Register(FieldRole::kCheckNameEx, std::make_shared<NameProcessor>(true));
    links.processors.Register(FieldRole::kCheckIDNumber, std::make_shared<IDNumberProcessor>());
    links.processors.Register(FieldRole::kCheckPlateNumber, std::make_shared<PlateNumberProcessor>());
    links.processors.Register(FieldRole::kCheckAddress, std::make_shared<AddressProcessor>());
    links.processors.Register(FieldRole::kSIDIssueExpiryDate, std::make_shared<SIDIssueExpiryDateProcessor>());
    links.processors.Register(FieldRole::kCheckAddressOfJap, std::make_shared<JapaneseAddressProcessor>());
    links.processors.Register(FieldRole::kCheckAraAddress, std::make_shared<ArabicAddressProcessor>());
    links.processors.Register(FieldRole::kProcessVIN,
                              std::make_shared<VehicleFieldProcessor<&CVINProcessor::ProcessVIN>>());
    links.processors.Register(FieldRole::kProcessEngineNo,
                              std::make_shared<VehicleFieldProcessor<&CVINProcessor::ProcessEngineNo>>());
    links.processors.Register(FieldRole::kProcessVehicleDate,
                              std::make_shared<VehicleFieldProcessor<&CVINProcessor::ProcessDate>>());
    links.processors.Register(FieldRole::kHKIDNumber, std::make_shared<HKIDNumberProcessor>());
    links.countryNames = std::make_unique<CountryNames>();
    links.processors.Register(FieldRole::kCheckNation, std::make_shared<NationProcessor>());
    links.processors.Register(FieldRole::kCheckPlace, std::make_shared<PlaceProcessor>());
    links.processors.Register(FieldRole::kCheckIssueAuthority, std::make_shared<AuthorityProcessor>(true));
    links.processors.Register(FieldRole::kITSIssueAuthority, std::make_shared<AuthorityProcessor>(false));
    links.processors.Register(FieldRole::kCheckModel, std::make_shared<BrandModelProcessor>());
    links.processors.Register(FieldRole::kDrivingLicenseName, std::make_shared<DrivingLicenseNameProcessor>());
    links.processors.Register(FieldRole::kDrivingLicenseClass, std::make_shared<DrivingLicenseClassProcessor>());
}

}  // namespace libRURuzuKernal
