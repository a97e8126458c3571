// Arbitrary bytes as a PDF file: rendered page by page into page files in a private folder,
// which are then deleted.  Nothing may crash, leak or leave files behind.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/text/CommanfuncRURuzu.h"
#include "ipapi/PdfParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        char pattern[] = "/tmp/cardivex-fuzz-pdf-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) std::abort();
        static std::string made_folder = made;
        std::atexit([] { rmdir(made_folder.c_str()); });
        CPdfParse::SetEngineDirectory(CCommanfuncRURuzu::s2ws(CARDIVEX_RENDERER_DIR).c_str());
        return std::string(made);
    }();
    const std::string pdf = folder + "/input.pdf";
    FILE* file = std::fopen(pdf.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CPdfParse parse;
    std::vector<std::wstring> paths;
    if (parse.Pdf2ImagePath(CCommanfuncRURuzu::s2ws(pdf).c_str(), nullptr, paths) != 0) std::abort();
    parse.DeletePdfImage(paths);
    std::remove(pdf.c_str());
    return 0;
}
