// Feeds arbitrary bytes to the country-name dictionary reader as "IDCDF/country_names.dat", then
// looks a few codes up in both name columns of whatever it read.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kernel/dictionaries/CountryCodeProcessor.h"

using namespace libRURuzuKernal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = "/tmp/fuzz_country_names_" + std::to_string(getpid()) + "/";
    static const bool made = (mkdir(dir.c_str(), 0700), mkdir((dir + "IDCDF").c_str(), 0700) == 0 || errno == EEXIST);
    if (!made) return 0;
    FILE* file = std::fopen((dir + "IDCDF/country_names.dat").c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    CCountryCodeProcessor countries;
    if (countries.ReadDicFile(CStdStr<wchar_t>(std::wstring(dir.begin(), dir.end()).c_str())) != 1) return 0;
    for (const wchar_t* code : {L"CHN", L"", L"A", L"LONG"}) {
        for (bool english : {true, false}) {
            CStdStr<wchar_t> name;
            countries.GetCountryName(CStdStr<wchar_t>(code), english, name);
        }
    }
    return 0;
}
