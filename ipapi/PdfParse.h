// PDF pages as images.  CPdfParse is what the front end calls for a ".pdf" file: every page is
// rendered into a JPEG file and the paths come back; the front end loads the first and deletes
// them all.  The rendering is done by an outside renderer library, "libpdfium.so" in the engine
// directory, opened on first use by the process-wide engine m_EnginePdf2Img and driven through
// the seventeen entry points below.
//
// Pages are rendered at four pixels per point (288 per inch; an A4 page of 595.28 x 841.89
// points becomes 2380 x 3364 pixels) on opaque white, and saved as 24-bit images of 300 dpi.
//
// Page files are named <base>_<page>.jpg (".bmp" for format 1; the content is JPEG either way)
// where <base> is the PDF's file name without its last extension.  Without an output directory
// they go to a private folder under the temporary directory, made when the first page is written
// (not while the document is opened, which may take long) and removed again on every way out of
// Pdf2ImagePath that leaves it empty.  A file is created only where none exists (links are not
// followed), and only files the conversion created are returned, so DeletePdfImage never removes
// a file it did not write.  Why a conversion wrote no page is kept in m_EnginePdf2Img.m_strError.
//
// One conversion at a time: the engine and the engine directory are process-wide and unguarded.
#pragma once

#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "foundation/module/SharedLibrary.h"

class CPdfParse {
public:
    CPdfParse() = default;
    ~CPdfParse() = default;

    // Stores the directory holding the renderer library, with a trailing "/" unless it ends in
    // "/" or "\".  Returns 0.
    static long SetEngineDirectory(const wchar_t* directory);

    // Renders every page of the PDF (or only its first maxPages pages when maxPages is above 0)
    // into a file in outputDirectory (or a private temporary folder when it is null).  1 when the
    // renderer library cannot be loaded (paths untouched); else 0 with the paths of the page files
    // written (empty when the document could not be opened).
    long Pdf2ImagePath(const wchar_t* pdfPath, const wchar_t* outputDirectory,
                       std::vector<std::wstring>& paths, int maxPages = 0);
    // Removes each file (failures ignored), then any private folder left empty.  Returns 0.
    long DeletePdfImage(std::vector<std::wstring>& paths);
    // "/tmp/".
    std::wstring GetSystemTempPath();
    // Loads the renderer from the engine directory: 0 loaded, 1 not.
    long ParseInit();

    static std::wstring m_strDirectory;
};

// The renderer's entry points, as this system calls them.  Documents, pages and bitmaps are
// opaque handles; a null handle means failure.  Bitmaps are top-down, four bytes a pixel in the
// order blue, green, red and an unused byte, `stride` bytes from row to row.
namespace pdfrender {
using Document = void*;
using Page = void*;
using Bitmap = void*;
using InitLibraryFn = void (*)();
using DestroyLibraryFn = void (*)();
using GetDocPermissionsFn = unsigned long (*)(Document);
using GetPageCountFn = int (*)(Document);
using LoadPageFn = Page (*)(Document, int index);
using ClosePageFn = void (*)(Page);
using CloseDocumentFn = void (*)(Document);
using LoadDocumentFn = Document (*)(const char* path, const char* password);
using GetLastErrorFn = unsigned long (*)();
using GetPageSizeFn = double (*)(Page);
using BitmapCreateFn = Bitmap (*)(int width, int height, int alpha);
using BitmapFillRectFn = void (*)(Bitmap, int left, int top, int width, int height,
                                  unsigned long colour);
using RenderPageBitmapFn = void (*)(Bitmap, Page, int startX, int startY, int sizeX, int sizeY,
                                    int rotate, int flags);
using BitmapGetStrideFn = int (*)(Bitmap);
using BitmapGetBufferFn = void* (*)(Bitmap);
using BitmapDestroyFn = void (*)(Bitmap);
}  // namespace pdfrender

class CEnginePdf2Img {
public:
    CEnginePdf2Img() = default;
    ~CEnginePdf2Img() = default;
    CEnginePdf2Img(const CEnginePdf2Img&) = delete;
    CEnginePdf2Img& operator=(const CEnginePdf2Img&) = delete;

    // Opens <directory>libpdfium.so and binds the entry points: 1 loaded (also when it already
    // was), 0 when the library or an entry point is missing.
    int LoadLibrary(const wchar_t* directory);
    // Closes the library; the close result, or 0 when none was open.
    int FreeLibrary();

    // File form: 0 success; 1 no path, a document that cannot be opened or a page that cannot be
    // loaded (earlier pages stay written); 2 an exception during the conversion.
    // maxPages above 0 renders only the first maxPages pages (pageCount still tells them all).
    int TransPDF2Img(const wchar_t* pdfPath, int& pageCount, const wchar_t* outputDirectory,
                     int format, int maxPages = 0);
    // Image form: the pages appended to `pages`; 0, 1 (no path or document), 2 (exception) or 3
    // (a page that cannot be loaded).
    int TransPDF2Img(const wchar_t* pdfPath, int& pageCount, std::vector<CRawImage>& pages,
                     int format);

    // Names, records and writes one page file.
    void WriteBmp(std::wstring pdfPath, const wchar_t* outputDirectory, int pageNumber,
                  const unsigned char* buffer, int stride, int width, int height, int format);
    // The 24-bit page image; the image is left as it was when the bitmap is unusable.
    void WriteToRawimage(CRawImage& image, int unused1, const unsigned char* buffer, int stride,
                         int width, int height, int unused2);
    long GetImagePath(std::vector<std::wstring>& paths);

    // Removes the private output folders this engine made, where they are empty.
    void RemoveEmptyPrivateFolders();
    // A private folder for page files under the temporary directory, with a trailing "/"; empty
    // when none could be made.
    std::wstring MakePrivateFolder();

    // Why the last conversion (or Pdf2ImagePath) wrote no page file, as a sentence; empty after
    // one that wrote a page.
    std::string m_strError;

    void* m_hLibrary = nullptr;
    pdfrender::InitLibraryFn FPDF_InitLibrary = nullptr;
    pdfrender::DestroyLibraryFn FPDF_DestroyLibrary = nullptr;
    pdfrender::GetDocPermissionsFn FPDF_GetDocPermissions = nullptr;
    pdfrender::GetPageCountFn FPDF_GetPageCount = nullptr;
    pdfrender::LoadPageFn FPDF_LoadPage = nullptr;
    pdfrender::ClosePageFn FPDF_ClosePage = nullptr;
    pdfrender::CloseDocumentFn FPDF_CloseDocument = nullptr;
    pdfrender::LoadDocumentFn FPDF_LoadDocument = nullptr;
    pdfrender::GetLastErrorFn FPDF_GetLastError = nullptr;
    pdfrender::GetPageSizeFn FPDF_GetPageWidth = nullptr;
    pdfrender::GetPageSizeFn FPDF_GetPageHeight = nullptr;
    pdfrender::BitmapCreateFn FPDFBitmap_Create = nullptr;
    pdfrender::BitmapFillRectFn FPDFBitmap_FillRect = nullptr;
    pdfrender::RenderPageBitmapFn FPDF_RenderPageBitmap = nullptr;
    pdfrender::BitmapGetStrideFn FPDFBitmap_GetStride = nullptr;
    pdfrender::BitmapGetBufferFn FPDFBitmap_GetBuffer = nullptr;
    pdfrender::BitmapDestroyFn FPDFBitmap_Destroy = nullptr;
    std::vector<std::wstring> m_vecImagePath;
    bool m_bLoaded = false;

private:
    friend class CPdfParse;
    template <class Sink>
    int Convert(const wchar_t* pdfPath, int& pageCount, int pageFailure, int maxPages, Sink&& sink);
    // The file form into the folder that folder() names when the first page is written; a page
    // is skipped when folder() gives null.
    template <class Folder>
    int ConvertToFiles(const wchar_t* pdfPath, int& pageCount, Folder&& folder, int format, int maxPages);

    CSharedLibrary m_library;
    std::vector<std::string> m_privateFolders;
};

// The process-wide renderer engine.
extern CEnginePdf2Img m_EnginePdf2Img;
