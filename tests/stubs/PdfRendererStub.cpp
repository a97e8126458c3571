// Stand-in PDF renderer: documents of scripted pages rendered as flat grey bitmaps.
//   PdfStubScript(pages, failPage, width, height)  the next document: `pages` pages of width x
//                                                  height points; page index failPage (or -1)
//                                                  cannot be loaded
//   PdfStubCalls()                                  the calls made since the last script, one
//                                                  name a line
//   PdfStubFoldersAtOpen()                          the private page folders ("cardivex-pdf-*")
//                                                  under /tmp when the last document was opened,
//                                                  one name a line
// A document path ending in "missing.pdf" cannot be opened.
#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <string>

#define STUB_API extern "C" __attribute__((visibility("default")))

namespace {
struct Script {
    int pages = 1;
    int failPage = -1;
    double width = 100.0;
    double height = 50.0;
};
Script g_script;
std::string g_calls;
std::string g_foldersAtOpen;
int g_document = 1;  // an address to hand out as the document handle
struct Bitmap {
    int width, height, stride;
    unsigned char* pixels;
};
void Log(const char* name) {
    g_calls += name;
    g_calls += '\n';
}
}  // namespace

STUB_API void PdfStubScript(int pages, int failPage, double width, double height) {
    g_script = Script{pages, failPage, width, height};
    g_calls.clear();
}
STUB_API const char* PdfStubCalls() { return g_calls.c_str(); }
STUB_API const char* PdfStubFoldersAtOpen() { return g_foldersAtOpen.c_str(); }

STUB_API void FPDF_InitLibrary() { Log("InitLibrary"); }
STUB_API void FPDF_DestroyLibrary() { Log("DestroyLibrary"); }
STUB_API unsigned long FPDF_GetDocPermissions(void*) { return 0xFFFFFFFFUL; }
STUB_API int FPDF_GetPageCount(void*) { return g_script.pages; }
STUB_API void* FPDF_LoadDocument(const char* path, const char*) {
    Log("LoadDocument");
    g_foldersAtOpen.clear();
    if (DIR* tmp = opendir("/tmp")) {
        while (const dirent* entry = readdir(tmp)) {
            if (std::strncmp(entry->d_name, "cardivex-pdf-", 13) == 0) g_foldersAtOpen += std::string(entry->d_name) + "\n";
        }
        closedir(tmp);
    }
    const size_t n = path ? std::strlen(path) : 0;
    if (n >= 11 && std::strcmp(path + n - 11, "missing.pdf") == 0) return nullptr;
    return &g_document;
}
STUB_API void FPDF_CloseDocument(void*) { Log("CloseDocument"); }
STUB_API void* FPDF_LoadPage(void*, int index) {
    Log("LoadPage");
    if (index == g_script.failPage) return nullptr;
    return new int(index);
}
STUB_API void FPDF_ClosePage(void* page) {
    Log("ClosePage");
    delete static_cast<int*>(page);
}
STUB_API unsigned long FPDF_GetLastError() { return 6; }
STUB_API double FPDF_GetPageWidth(void*) { return g_script.width; }
STUB_API double FPDF_GetPageHeight(void*) { return g_script.height; }
STUB_API void* FPDFBitmap_Create(int width, int height, int) {
    Log("BitmapCreate");
    auto* b = new Bitmap{width, height, width * 4, nullptr};
    b->pixels = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(b->stride) * height, 1));
    return b;
}
STUB_API void FPDFBitmap_FillRect(void* bitmap, int, int, int, int, unsigned long colour) {
    auto* b = static_cast<Bitmap*>(bitmap);
    for (long i = 0; i < static_cast<long>(b->stride) * b->height; i += 4) {
        b->pixels[i] = static_cast<unsigned char>(colour);
        b->pixels[i + 1] = static_cast<unsigned char>(colour >> 8);
        b->pixels[i + 2] = static_cast<unsigned char>(colour >> 16);
    }
}
STUB_API void FPDF_RenderPageBitmap(void* bitmap, void* page, int, int, int, int, int, int) {
    // Page i is drawn as grey level 10 * (i + 1) in blue, 20 in green, 30 in red.
    auto* b = static_cast<Bitmap*>(bitmap);
    const int level = 10 * (*static_cast<int*>(page) + 1);
    for (long i = 0; i < static_cast<long>(b->stride) * b->height; i += 4) {
        b->pixels[i] = static_cast<unsigned char>(level);
        b->pixels[i + 1] = 20;
        b->pixels[i + 2] = 30;
    }
}
STUB_API int FPDFBitmap_GetStride(void* bitmap) { return static_cast<Bitmap*>(bitmap)->stride; }
#ifndef STUB_OMIT_GET_BUFFER
STUB_API void* FPDFBitmap_GetBuffer(void* bitmap) { return static_cast<Bitmap*>(bitmap)->pixels; }
#endif
STUB_API void FPDFBitmap_Destroy(void* bitmap) {
    auto* b = static_cast<Bitmap*>(bitmap);
    std::free(b->pixels);
    delete b;
}
