// The registry of the built-in grey recognisers (see GeneralRecog.h).
#include "kernel/engines/GeneralRecog.h"

#include <algorithm>
#include <string>

namespace libRURuzuKernal {
namespace {

// Keeps one recogniser slot and one status per sub type, and lets a character be read only while
// that status is 0. GeneralRecogInit builds the object and stores its load result,
// GeneralRecogChar clamps the rectangle and forwards to the object, and GeneralRecogFree returns
// the slot to its unloaded state. Sub type 8 bypasses the slots and goes through m_grayID, so its
// slot stays null.
constexpr int kGrayIDSubType = 8;

template <class T>
std::unique_ptr<CGrayChar> Make(const std::string& directory, const char* file) {
    return std::make_unique<T>((directory + file).c_str());
}

// The recogniser of a sub type bound to its dictionary file; null for sub types without one.
// The directory ends with its separator; the file name is appended directly.
std::unique_ptr<CGrayChar> MakeRecogniser(int subType, const std::string& dir) {
    // GeneralRecogInit calls the returned object without a null test. That holds because
    // HasRecogniser turns away 20 and values outside the range, and 8 is handled earlier; a sub
    // type newly admitted there needs a case here too.
    switch (subType) {
        case 6: return Make<CGrayPassport>(dir, "KAVEL_pspt.lib");
        case 7: return Make<CGrayGeneral>(dir, "pntQXPENPDA.lib");
        case 9: return Make<CGrayDP>(dir, "kavel_Driver_License.lib");
        case 10: return Make<CGrayLP>(dir, "KAVEL_LP.lib");
        case 11: return Make<CGrayNumChar>(dir, "KAVEL_Num_Char.lib");
        case 12: return Make<CGrayGeneralBC>(dir, "pntQXPENPDABC.lib");
        case 13: return Make<CGrayXingkai>(dir, "quarnexxingkai.lib");
        case 14: return Make<CGrayVLProvince>(dir, "kavel_vl_province.lib");
        case 15: return Make<CGrayVLDigitCapitals>(dir, "kavel_vl_digit_capitals.lib");
        case 16: return Make<CGrayBCCompany>(dir, "BCCompany.lib");
        case 17: return Make<CGrayVL>(dir, "kavel_vl_all.lib");
        case 18: return Make<CGraySID>(dir, "kavel_sid.lib");
        case 19: return Make<CGrayBankNumChar>(dir, "kavel_bank_all.lib");
        case 21: return Make<CGrayJpnBig>(dir, "kavel_JPN_BIG.lib");
        case 22: return Make<CGrayABT>(dir, "kavel_abt.lib");
        case CGeneralRecog::kOcrbSubType: return Make<CGrayOCRB>(dir, "KAVEL_ocrb.lib");
        case 24: return Make<CGrayTW>(dir, "TW.lib");
        case 25: return Make<CGrayKRN>(dir, "kavel_KRN.lib");
        default: return nullptr;
    }
}

// Sub types whose samples SavePntFiles writes.
bool KeepsSamples(int subType) {
    switch (subType) {
        case 6: case 7: case 8: case 9: case 10: case 18: case 24: case 25: return true;
        default: return false;
    }
}

// The rectangle cut to the image; false when nothing of it remains.
bool ClampToImage(const OCR_REGION& region, tagRECT& box) {
    // On an image 30 wide, left -5 and right 40 become 0 and 30. A box from 35 to 50 becomes 35 to
    // 30, which is empty and gives false.
    box = region.rcRegion;
    box.left = std::max<int64_t>(box.left, 0);
    box.top = std::max<int64_t>(box.top, 0);
    box.right = std::min<int64_t>(box.right, region.nWidth);
    box.bottom = std::min<int64_t>(box.bottom, region.nHeight);
    return box.right > box.left && box.bottom > box.top;
}

}  // namespace

// The nonzero answer becomes the status of sub type 8, so the status checks in GeneralRecogChar
// and GeneralRecogFree stop before the two methods below.
int CGrayID::GrayIDInit(const char*) { return 1; }
int CGrayID::GrayIDRecogChar(const OCR_REGION&, _OCR_RESULT&, int) { return 0; }
int CGrayID::GrayIDFree() { return 0; }

CGeneralRecog::CGeneralRecog() { m_status.fill(-1); }

CGeneralRecog::~CGeneralRecog() { Clear(); }

void CGeneralRecog::Clear() {
    // Loaded recognisers must get their Free call while their status is still 0; the reset that
    // follows then drops the objects left by failed loads.
    for (int subType = kFirstSubType; subType <= kLastSubType; ++subType) GeneralRecogFree(subType);
    for (auto& recogniser : m_recognisers) recogniser.reset();
    m_status.fill(-1);
}

bool CGeneralRecog::HasRecogniser(int subType) {
    return subType >= kFirstSubType && subType <= kLastSubType && subType != 20;
}

bool CGeneralRecog::ReadsDictionary(int subType) { return HasRecogniser(subType) && subType != kGrayIDSubType; }

// The range test comes before the index, so an unknown sub type reads as not loaded.
int CGeneralRecog::Status(int subType) const { return HasRecogniser(subType) ? m_status[subType] : -1; }

int CGeneralRecog::GeneralRecogInit(int subType, const char* dataDirectory) {
    if (!HasRecogniser(subType)) return 1;
    // Only a successful load ends here; after a failure code the load is tried again.
    if (m_status[subType] == 0) return 0;
    if (subType == kGrayIDSubType) return m_status[subType] = m_grayID.GrayIDInit(dataDirectory);
    auto& recogniser = m_recognisers[subType];
    if (!recogniser) {
        // The directory is needed only to build the object, so a retry on a kept object accepts
        // null.
        if (!dataDirectory) return 1;
        recogniser = MakeRecogniser(subType, dataDirectory);
    }
    return m_status[subType] = recogniser->Init();
}

int CGeneralRecog::GeneralRecogFree(int subType) {
    // A failed load is left alone here: its object and failure code stay until Clear or another
    // initialisation.
    if (!HasRecogniser(subType) || m_status[subType] != 0) return 0;
    if (subType == kGrayIDSubType) {
        m_grayID.GrayIDFree();
    } else {
        m_recognisers[subType]->Free();
        m_recognisers[subType].reset();
    }
    m_status[subType] = -1;
    return 0;
}

int CGeneralRecog::GeneralRecogChar(int subType, int filterType, int, const OCR_REGION& region, _OCR_RESULT& result) {
    // Cleared before any check, so a failed call leaves no candidates from an earlier character.
    result = _OCR_RESULT();
    if (!HasRecogniser(subType) || m_status[subType] != 0) return 1;
    if (subType == kGrayIDSubType) return m_grayID.GrayIDRecogChar(region, result, filterType);
    // The recognisers read 8-bit rows inside the image only.
    tagRECT box;
    if (!region.ppRows || region.nBitCount != 8 || !ClampToImage(region, box)) return 1;
    // Status 0 implies a live object in the slot, since GeneralRecogFree resets both together. The
    // recogniser gets the clamped box, not the caller's rectangle.
    return m_recognisers[subType]->RecogChar(region.ppRows, box, result.wCandidate, result.wDistance, filterType);
}

int CGeneralRecog::GeneralRecogRegion(int, int, int, const OCR_REGION&, std::vector<_OCR_RESULT>&) { return 1; }

int CGeneralRecog::GeneralRecogGetResult(std::vector<_OCR_RESULT>& results) {
    results.clear();
    return 1;
}

int CGeneralRecog::SavePntFiles(int subType, const char* path, const unsigned char* pixels, short code, int height,
                                int width) {
    // KeepsSamples also guards the index, as it accepts only values inside the array. The write
    // itself uses no recogniser object; being loaded is just the condition for it. Sub type 8
    // passes the first test but never reaches status 0, so nothing is written for it.
    if (KeepsSamples(subType) && m_status[subType] == 0 && m_recognisers[subType])
        CGrayChar::SavePnt(path, code, height, width, pixels, true);
    return 1;
}

}  // namespace libRURuzuKernal
