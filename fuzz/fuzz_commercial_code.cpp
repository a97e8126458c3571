// Feeds arbitrary bytes to the commercial-code table reader as "chinese_commercial_code.dat",
// then maps a few code texts through whatever table it read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kernel/postprocess/ChineseCommercialCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_commercial_code_" + std::to_string(getpid()) + ".dat";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    CChineseCommercialCode table;
    const std::wstring wide(path.begin(), path.end());
    if (table.loadData(wide.c_str()) != 1) return 0;
    for (const wchar_t* text : {L"00010002", L"1234 5678 9012", L"abc", L""}) {
        for (int form = -1; form <= 2; ++form) {
            CStdStr<wchar_t> code = text, out;
            table.mapCode(code, form, out);
        }
    }
    return 0;
}
