// Feeds arbitrary bytes to the list dictionaries of the field checks (the issuing-authority,
// place, brand and vehicle-type files), then matches recognised characters against whatever
// they read.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kernel/dictionaries/BirthIssuePlace.h"
#include "kernel/dictionaries/IssueAuthority.h"
#include "kernel/dictionaries/Vehicle.h"

using namespace libRURuzuKernal;

namespace {

// Builds one reading per character of the text: the character itself comes first, then the same
// two fixed alternatives, so a matcher can also succeed through a lower candidate. An empty text
// gives an empty vector.
std::vector<_OCR_RESULT> Chars(const std::wstring& text) {
    std::vector<_OCR_RESULT> chars(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        chars[i].wCandidate[0] = static_cast<uint16_t>(text[i]);
        chars[i].wCandidate[1] = u'局';
        chars[i].wCandidate[2] = u'市';
    }
    return chars;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = "/tmp/fuzz_dictionary_lists_" + std::to_string(getpid()) + "/";
    // The comma discards the first mkdir's result; if the parent is absent, the second call fails
    // and reports it. EEXIST passes, as a process with the same id may have left the folder. Being
    // static, a failure makes every later input return at once.
    static const bool made = (mkdir(dir.c_str(), 0700), mkdir((dir + "IDCDF").c_str(), 0700) == 0 || errno == EEXIST);
    if (!made) return 0;
    // One name serves all inputs; opening with "wb" truncates it, so no tail of a longer earlier
    // input remains.
    const std::string file = dir + "IDCDF/List.dat";
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    const CStdStr<wchar_t> path(std::wstring(file.begin(), file.end()).c_str());

    // Static lists such as m_vecIssueAuthority outlive a call, so they are released before this
    // input is loaded.
    CIssueAuthority::Free();
    CIssueAuthority::Free4ITS();
    CBirthIssuePlace::Free();
    CVehicle::Free();

    CIssueAuthority authority;
    if (authority.LoadIssueAuthorityFile(CIssueAuthority::m_vecIssueAuthority, path)) {
        auto chars = Chars(L"北京市公安局朝阳分局");
        authority.MatchIssueAuthority(chars, CIssueAuthority::m_vecIssueAuthority);
    }
    // A null list means there is nothing to match.
    if (const auto* list = authority.LoadCondidateAuthority4ITS(path)) {
        auto chars = Chars(L"AB");
        authority.MatchIssueAuthority(chars, *list);
    }
    CBirthIssuePlace place;
    if (place.LoadPlaceFile(CBirthIssuePlace::m_vecPlace, path)) {
        auto chars = Chars(L"河北省石家庄");
        place.MatchPlace(chars);
    }
    CVehicle vehicle;
    if (vehicle.LoadVehicleType(path)) vehicle.GetMaxMatchVehicleType(L"小型轿车", 0);
    return 0;
}
