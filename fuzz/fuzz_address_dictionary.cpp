// Feeds arbitrary bytes to the address dictionary readers (the province tree with its plate
// entries, the special pairs, the administrative-division trees), then splits and checks an
// address against whatever they read.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kernel/dictionaries/Address.h"
#include "kernel/dictionaries/IDCheckAddress.h"

using namespace libRURuzuKernal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = "/tmp/fuzz_address_dictionary_" + std::to_string(getpid()) + "/";
    // The comma drops the first mkdir's result, but a parent folder that could not be made still
    // shows, since the second mkdir then fails with something other than EEXIST. A folder left by
    // an earlier process with the same id passes.
    static const bool made = (mkdir(dir.c_str(), 0700), mkdir((dir + "IDCDF").c_str(), 0700) == 0 || errno == EEXIST);
    if (!made) return 0;
    // One input fills all three files, so the same bytes are offered as each kind of dictionary.
    // Closing each file flushes it before the loaders below open it by path.
    for (const char* name : {"IDCDF/ProvName.dat", "IDCDF/AdminDiv.dat", "IDCDF/AdminDivCode.dat"}) {
        FILE* file = std::fopen((dir + name).c_str(), "wb");
        if (!file) return 0;
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const std::wstring wdir(dir.begin(), dir.end());
    const CStdStr<wchar_t> province((wdir + L"IDCDF/ProvName.dat").c_str());
    // The address vectors and bLoadProvinceFile are static members that outlive this call, so they
    // are dealt with on every run, not just the first.
    CAddress::ResetDictionaries();
    CAddress address;
    address.LoadProvinceFile(CAddress::m_vecAddressRead, province);
    address.LoadSpecialAddressFile(CAddress::m_vecSpecialSrc, CAddress::m_vecSpecialDes, province);
    CGroupAddress provinces[4];
    CAddress::bLoadProvinceFile = false;
    address.LoadProvinceFileEx(provinces, 4, province);
    // The capacity passed with out counts wchar_t elements, not bytes.
    wchar_t out[64];
    address.SplitAddrChn(L"广东省深圳市南山区科技园", out, 64);

    IDCheckAddress check;
    const CStdStr<wchar_t> id(L"130102196501011234");
    CStdStr<wchar_t> text(L"河北省石家庄市长安区中山路");
    check.IDCheckAddressProcess(&id, &text, CStdStr<wchar_t>(wdir.c_str()));
    return 0;
}
