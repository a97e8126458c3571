// PDF pages rendered through the outside renderer library (see PdfParse.h).
#include "ipapi/PdfParse.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/text/CommanfuncRURuzu.h"

// Turns the pages of a PDF into page files or in-memory images, using PDFium functions bound at
// run time. The engine directory must be set before the renderer can load, and a conversion needs
// it loaded. One routine, Convert, opens the document, renders page after page and hands each
// bitmap to a callback, which either writes a file or fills an image. Paths of written files, the
// last error text and the list of private folders stay in the engine object between calls, so
// results are read after a conversion and folders can be removed later.
std::wstring CPdfParse::m_strDirectory;
// One engine serves the CPdfParse calls, so a new conversion replaces the recorded paths and error
// text of the one before.
CEnginePdf2Img m_EnginePdf2Img;

namespace {

constexpr char kRendererName[] = "libpdfium.so";
constexpr char kTempDirectory[] = "/tmp/";
// Longest UTF-8 PDF path handed to the renderer.
constexpr size_t kMaxPdfPathBytes = 1023;
// Four pixels per point.
constexpr int kPixelsPerPoint = 4;
// Largest stride x height of a page bitmap that is copied into an image.
constexpr long long kMaxBitmapBytes = 715827882;
// Largest page, in pixels, that is rendered: 32 Mi pixels, a page of about 1440 x 1440 points
// (an A3 page takes 16 M); a larger page is skipped before its bitmap is made.
constexpr long long kMaxPagePixels = 1LL << 25;

// The words for a document the renderer could not open, by its last error code.
std::string DocumentError(unsigned long code) {
    switch (code) {
        case 2: return "the PDF renderer could not open the file";
        case 3: return "the file is not a PDF document the renderer can read";
        case 4: return "the PDF document needs a password";
        case 5: return "the PDF document's security scheme is not supported";
        default: return "the PDF renderer could not open the document (error " + std::to_string(code) + ")";
    }
}

bool EndsWithSeparator(const std::wstring& text) {
    return !text.empty() && (text.back() == L'/' || text.back() == L'\\');
}

// Page pixels from a page size in points; -1 when the size is not a usable number.
int PagePixels(double points) {
    // The negated comparison also catches NaN, which fails every ordered comparison. The upper
    // bound, INT_MAX / 4, keeps the multiplication below from overflowing.
    if (!(points >= 0.0) || points >= static_cast<double>(INT_MAX / kPixelsPerPoint)) return -1;
    // The fraction is dropped before scaling: 595.9 points give 595 x 4 = 2380 pixels, not 2383. A
    // size under one point gives 0, which Convert skips.
    return kPixelsPerPoint * static_cast<int>(points);
}

// The bitmap geometry a page image can be made from.
bool UsableBitmap(const unsigned char* buffer, int stride, int width, int height) {
    // Later checks lean on earlier ones: height is known to be positive before it divides. The
    // last test asks for four bytes per pixel in each row, so a width of 100 needs a stride of at
    // least 400, because FillPageImage reads that much.
    if (buffer == nullptr || stride < 0 || width <= 0 || height <= 0) return false;
    if (width > INT_MAX / height) return false;
    if (static_cast<long long>(stride) * height > kMaxBitmapBytes) return false;
    return static_cast<long long>(stride) >= 4LL * width;
}

// Copies the first three bytes of each four-byte pixel in the same order and drops the fourth.
// Source rows are found by stride, so padding at their ends is skipped. The caller must have
// passed the geometry through UsableBitmap.
bool FillPageImage(CRawImage& image, const unsigned char* buffer, int stride, int width, int height) {
    if (!image.Init(width, height, 24, 300)) return false;
    for (int y = 0; y < height; ++y) {
        const unsigned char* src = buffer + static_cast<ptrdiff_t>(y) * stride;
        unsigned char* dst = image.m_ppRows[y];
        for (int x = 0; x < width; ++x, src += 4, dst += 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
    return true;
}

// <base> of a page file: the file name after the last "/" (else the last "\"), without its last
// extension when the "." is not the name's first character.
std::wstring BaseName(const std::wstring& pdfPath) {
    // "/in/v1.2/scan.a.pdf" gives "scan.a": the dot is looked for only after the folders are cut
    // off, so a dot in a folder name does no harm. ".pdf" stays whole, and a backslash counts only
    // when the path has no "/".
    size_t start = pdfPath.rfind(L'/');
    if (start == std::wstring::npos) start = pdfPath.rfind(L'\\');
    start = start == std::wstring::npos ? 0 : start + 1;
    std::wstring name = pdfPath.substr(start);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0) name.resize(dot);
    return name;
}

}  // namespace

// ---- CPdfParse -------------------------------------------------------------------------------

long CPdfParse::SetEngineDirectory(const wchar_t* directory) {
    // A null directory is stored empty, which LoadLibrary refuses. A renderer that is already
    // loaded stays in use whatever directory is set here.
    m_strDirectory = directory != nullptr ? directory : L"";
    if (directory != nullptr && !EndsWithSeparator(m_strDirectory)) m_strDirectory += L'/';
    return 0;
}

// Returns 1 only when the renderer cannot be loaded, and then leaves paths alone. After a
// conversion it returns 0 even if no page came out, so the caller must look at paths and the
// engine's error text.
long CPdfParse::Pdf2ImagePath(const wchar_t* pdfPath, const wchar_t* outputDirectory,
                              std::vector<std::wstring>& paths, int maxPages) {
    CEnginePdf2Img& engine = m_EnginePdf2Img;
    if (!engine.LoadLibrary(m_strDirectory.c_str())) {
        engine.m_strError = "the PDF renderer " + CCommanfuncRURuzu::ws2s(m_strDirectory) + kRendererName +
                            " could not be loaded";
        return 1;
    }
    int pageCount = 0;
    if (outputDirectory != nullptr) {
        engine.TransPDF2Img(pdfPath, pageCount, outputDirectory, 0, maxPages);
        engine.GetImagePath(paths);
        return 0;
    }
    // The private folder is made for the first page written, and removed on every way out of
    // here (an exception included) when it holds no page file.
    struct Sweep {
        CEnginePdf2Img& engine;
        ~Sweep() { engine.RemoveEmptyPrivateFolders(); }
    } sweep{engine};
    std::wstring folder;
    // Records the attempt, not its success, so a failed folder creation is not repeated for each
    // further page.
    bool made = false;
    engine.ConvertToFiles(
        pdfPath, pageCount,
        [&]() -> const wchar_t* {
            if (!made) {
                made = true;
                folder = engine.MakePrivateFolder();
            }
            return folder.empty() ? nullptr : folder.c_str();
        },
        0, maxPages);
    // Set after the conversion because ConvertToFiles would otherwise leave only its general
    // message that no page was written.
    if (made && folder.empty()) engine.m_strError = "no private folder for the page files could be made";
    engine.GetImagePath(paths);
    return 0;
}

// A file that cannot be removed does not stop the others. Private folders are tried after the
// files, since only an empty one can go. The caller's list is left as it is.
long CPdfParse::DeletePdfImage(std::vector<std::wstring>& paths) {
    for (const std::wstring& path : paths) {
        const std::string file = CCommanfuncRURuzu::ws2s(path);
        // A path that does not survive the conversion whole is never used.
        if (file.empty() || file.find('\0') != std::string::npos) continue;
        std::remove(file.c_str());
    }
    m_EnginePdf2Img.RemoveEmptyPrivateFolders();
    return 0;
}

std::wstring CPdfParse::GetSystemTempPath() { return L"/tmp/"; }

long CPdfParse::ParseInit() { return m_EnginePdf2Img.LoadLibrary(m_strDirectory.c_str()) ? 0 : 1; }

// ---- CEnginePdf2Img --------------------------------------------------------------------------

int CEnginePdf2Img::LoadLibrary(const wchar_t* directory) {
    // Once loaded, the directory argument has no effect until FreeLibrary clears the flag.
    if (m_bLoaded) return 1;
    // Without a directory the name alone would be searched for on the system's library path:
    // the renderer is only ever taken from the engine directory.
    if (directory == nullptr || *directory == L'\0') return 0;
    const std::string path = CCommanfuncRURuzu::ws2s(directory) + kRendererName;
    if (!m_library.Open(path)) {
        m_hLibrary = nullptr;
        return 0;
    }
    m_hLibrary = m_library.Handle();
    // Binding stops at the first missing name. The loaded flag is set only when the whole chain
    // succeeds, and Convert tests that flag, so it does not call an unbound pointer.
    const bool bound = m_library.Bind("FPDF_InitLibrary", FPDF_InitLibrary) &&
                       m_library.Bind("FPDF_DestroyLibrary", FPDF_DestroyLibrary) &&
                       m_library.Bind("FPDF_GetDocPermissions", FPDF_GetDocPermissions) &&
                       m_library.Bind("FPDF_GetPageCount", FPDF_GetPageCount) &&
                       m_library.Bind("FPDF_LoadPage", FPDF_LoadPage) &&
                       m_library.Bind("FPDF_ClosePage", FPDF_ClosePage) &&
                       m_library.Bind("FPDF_CloseDocument", FPDF_CloseDocument) &&
                       m_library.Bind("FPDF_LoadDocument", FPDF_LoadDocument) &&
                       m_library.Bind("FPDF_GetLastError", FPDF_GetLastError) &&
                       m_library.Bind("FPDF_GetPageWidth", FPDF_GetPageWidth) &&
                       m_library.Bind("FPDF_GetPageHeight", FPDF_GetPageHeight) &&
                       m_library.Bind("FPDFBitmap_Create", FPDFBitmap_Create) &&
                       m_library.Bind("FPDFBitmap_FillRect", FPDFBitmap_FillRect) &&
                       m_library.Bind("FPDF_RenderPageBitmap", FPDF_RenderPageBitmap) &&
                       m_library.Bind("FPDFBitmap_GetStride", FPDFBitmap_GetStride) &&
                       m_library.Bind("FPDFBitmap_GetBuffer", FPDFBitmap_GetBuffer) &&
                       m_library.Bind("FPDFBitmap_Destroy", FPDFBitmap_Destroy);
    // A library with a missing entry point stays open until the next attempt reopens it.
    if (!bound) return 0;
    m_bLoaded = true;
    return 1;
}

// The function pointers are not reset here; the cleared flag is what keeps Convert from calling
// them and makes LoadLibrary bind them anew.
int CEnginePdf2Img::FreeLibrary() {
    const int result = m_library.Close();
    m_hLibrary = nullptr;
    m_bLoaded = false;
    return result;
}

// Returns 0 when the page loop finished, 1 for a path or document that cannot be used, pageFailure
// when a page does not load, and 2 after an exception. The sink gets page numbers from 1.
// pageCount is set only on success and counts the whole document: with 10 pages and maxPages 3,
// three are rendered and pageCount is 10.
template <class Sink>
int CEnginePdf2Img::Convert(const wchar_t* pdfPath, int& pageCount, int pageFailure, int maxPages, Sink&& sink) {
    pageCount = 0;
    m_strError.clear();
    if (pdfPath == nullptr || !m_bLoaded) {
        m_strError = pdfPath == nullptr ? "no path" : "the PDF renderer is not loaded";
        return 1;
    }
    const std::string utf8 = CCommanfuncRURuzu::ws2s(pdfPath);
    // The limit counts UTF-8 bytes, not characters, so 400 three-byte characters (1200 bytes) are
    // refused. An embedded NUL would make the renderer see a shortened path.
    if (utf8.size() > kMaxPdfPathBytes || utf8.find('\0') != std::string::npos) {
        m_strError = "the path does not fit 1023 bytes";
        return 1;
    }

    FPDF_InitLibrary();
    pdfrender::Document document = nullptr;
    pdfrender::Page page = nullptr;
    pdfrender::Bitmap bitmap = nullptr;
    // Frees in the reverse order of creation: bitmap, page, document, then the library. Handles
    // that are null are passed over, so it fits a stop at any stage.
    auto release = [&]() {
        if (bitmap != nullptr) FPDFBitmap_Destroy(bitmap);
        if (page != nullptr) FPDF_ClosePage(page);
        if (document != nullptr) FPDF_CloseDocument(document);
        bitmap = page = document = nullptr;
        FPDF_DestroyLibrary();
    };
    try {
        document = FPDF_LoadDocument(utf8.c_str(), nullptr);
        if (document == nullptr) {
            // The error code is read before release shuts the library down.
            m_strError = DocumentError(FPDF_GetLastError());
            release();
            return 1;
        }
        FPDF_GetDocPermissions(document);
        const int pages = FPDF_GetPageCount(document);
        if (pages <= 0) m_strError = "the PDF document has no page";
        // A maxPages of zero or less means no limit.
        const int rendered = maxPages > 0 && maxPages < pages ? maxPages : pages;
        for (int i = 0; i < rendered; ++i) {
            page = FPDF_LoadPage(document, i);
            if (page == nullptr) {
                FPDF_GetLastError();
                m_strError = "page " + std::to_string(i + 1) + " of the PDF document could not be loaded";
                release();
                return pageFailure;
            }
            // An A4 page of 595.28 x 841.89 points becomes 2380 x 3364, about 8 million pixels,
            // well inside the limit. A refused page only sets the error text, and the loop goes on
            // with the next one.
            const int width = PagePixels(FPDF_GetPageWidth(page));
            const int height = PagePixels(FPDF_GetPageHeight(page));
            // A page whose bitmap could not become an image is skipped before it is allocated.
            if (width > 0 && height > 0 && static_cast<long long>(width) * height <= kMaxPagePixels &&
                4LL * width * height <= kMaxBitmapBytes) {
                bitmap = FPDFBitmap_Create(width, height, 0);
                if (bitmap == nullptr) m_strError = "no bitmap for page " + std::to_string(i + 1);
            } else {
                m_strError = "page " + std::to_string(i + 1) + " has no size that can be rendered";
            }
            if (bitmap != nullptr) {
                // Painted opaque white first, because a PDF page draws only its own marks and not
                // the paper behind them.
                FPDFBitmap_FillRect(bitmap, 0, 0, width, height, 0xFFFFFFFFUL);
                FPDF_RenderPageBitmap(bitmap, page, 0, 0, width, height, 0, 0);
                const int stride = FPDFBitmap_GetStride(bitmap);
                const auto* buffer = static_cast<const unsigned char*>(FPDFBitmap_GetBuffer(bitmap));
                // The buffer belongs to the bitmap destroyed right after, so the sink must copy
                // what it needs. If the sink throws, the bitmap handle is still set and release
                // frees it.
                sink(i + 1, buffer, stride, width, height);
                FPDFBitmap_Destroy(bitmap);
                // Cleared at once, so that a later release does not destroy the same bitmap twice;
                // the page and document handles are treated alike.
                bitmap = nullptr;
            }
            FPDF_ClosePage(page);
            page = nullptr;
        }
        FPDF_CloseDocument(document);
        document = nullptr;
        FPDF_DestroyLibrary();
        pageCount = pages < 0 ? 0 : pages;
        return 0;
    } catch (...) {
        // Assigning the text can itself throw when memory is short. Catching that here lets
        // release run and the function still answer 2.
        try {
            m_strError = "the conversion failed";
        } catch (...) {
            m_strError.clear();
        }
        release();
        return 2;
    }
}

template <class Folder>
int CEnginePdf2Img::ConvertToFiles(const wchar_t* pdfPath, int& pageCount, Folder&& folder, int format,
                                   int maxPages) {
    // Cleared before anything can fail, so a refused document does not leave the previous
    // conversion's paths behind.
    m_vecImagePath.clear();
    const std::wstring path = pdfPath != nullptr ? pdfPath : L"";
    const int result = Convert(pdfPath, pageCount, 1, maxPages,
                               [&](int number, const unsigned char* buffer, int stride, int width, int height) {
                                   if (!UsableBitmap(buffer, stride, width, height)) return;
                                   // Asked for only once a usable bitmap exists, so a document
                                   // without one causes no folder to be made.
                                   const wchar_t* directory = folder();
                                   if (directory == nullptr) return;
                                   // WriteBmp returns nothing; a list that has not grown shows
                                   // that the page's file was not created.
                                   const size_t before = m_vecImagePath.size();
                                   WriteBmp(path, directory, number, buffer, stride, width, height, format);
                                   if (m_vecImagePath.size() == before) {
                                       m_strError = "the file for page " + std::to_string(number) +
                                                    " could not be made";
                                   }
                               });
    // One recorded file is enough to clear the error text. If page 2 of 3 is too large, the result
    // is 0 with two paths and no message.
    if (!m_vecImagePath.empty()) {
        m_strError.clear();
    } else if (m_strError.empty()) {
        m_strError = "no page was written";
    }
    return result;
}

int CEnginePdf2Img::TransPDF2Img(const wchar_t* pdfPath, int& pageCount,
                                 const wchar_t* outputDirectory, int format, int maxPages) {
    // A null directory is no directory part, as an empty one.
    return ConvertToFiles(pdfPath, pageCount, [&] { return outputDirectory != nullptr ? outputDirectory : L""; },
                          format, maxPages);
}

// Renders without a page limit and adds to pages without emptying it first. A page that fails to
// load ends the run with 3, and images added before it remain.
int CEnginePdf2Img::TransPDF2Img(const wchar_t* pdfPath, int& pageCount,
                                 std::vector<CRawImage>& pages, int format) {
    (void)format;
    m_vecImagePath.clear();
    return Convert(pdfPath, pageCount, 3, 0,
                   [&](int, const unsigned char* buffer, int stride, int width, int height) {
                       CRawImage image;
                       WriteToRawimage(image, 0, buffer, stride, width, height, 0);
                       if (!image.IsEmpty()) pages.push_back(image);
                   });
}

void CEnginePdf2Img::WriteBmp(std::wstring pdfPath, const wchar_t* outputDirectory, int pageNumber,
                              const unsigned char* buffer, int stride, int width, int height,
                              int format) {
    if (!UsableBitmap(buffer, stride, width, height)) return;
    // An unknown format falls back to 0, which gives the ".jpg" ending.
    if (format != 0 && format != 1) format = 0;

    std::wstring path;
    if (outputDirectory != nullptr && *outputDirectory != L'\0') {
        path = outputDirectory;
        if (!EndsWithSeparator(path)) path += L'/';
    }
    // Page 2 of "/in/scan.pdf" becomes "scan_2.jpg", or "scan_2.bmp" for format 1. With an empty
    // directory the name is relative to the working directory.
    path += BaseName(pdfPath) + L"_" + std::to_wstring(pageNumber) + (format == 1 ? L".bmp" : L".jpg");

    const std::string file = CCommanfuncRURuzu::ws2s(path);
    if (file.empty() || file.find('\0') != std::string::npos) return;
    // The file must not exist yet (nor be a link): only files made here are recorded, so that
    // deleting the recorded paths removes nothing else.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // The open only claims the name; Save writes the pixels through the path.
    close(fd);
    // Recorded before the pixels are written, so DeletePdfImage can remove the file even if
    // filling the image fails.
    m_vecImagePath.push_back(path);

    CRawImage image;
    if (FillPageImage(image, buffer, stride, width, height)) image.Save(file.c_str(), 0);
}

// The page is built in a local image first, so the caller's image is unchanged when the geometry
// or allocation fails.
void CEnginePdf2Img::WriteToRawimage(CRawImage& image, int, const unsigned char* buffer, int stride,
                                     int width, int height, int) {
    if (!UsableBitmap(buffer, stride, width, height)) return;
    CRawImage page;
    if (FillPageImage(page, buffer, stride, width, height)) image = page;
}

long CEnginePdf2Img::GetImagePath(std::vector<std::wstring>& paths) {
    paths = m_vecImagePath;
    return 0;
}

std::wstring CEnginePdf2Img::MakePrivateFolder() {
    std::string pattern = std::string(kTempDirectory) + "cardivex-pdf-XXXXXX";
    // mkdtemp replaces the X characters in place and creates the folder for this user only. The
    // name is therefore recorded after the call, without the trailing slash that the returned path
    // carries.
    if (mkdtemp(pattern.data()) == nullptr) return std::wstring();
    m_privateFolders.push_back(pattern);
    return CCommanfuncRURuzu::s2ws(pattern + "/");
}

// rmdir fails on a folder that still has files, so such a folder stays listed and is tried again
// on the next call. Folders that were removed leave the list.
void CEnginePdf2Img::RemoveEmptyPrivateFolders() {
    // Without allocating: this runs on the way out of a failed conversion.
    m_privateFolders.erase(std::remove_if(m_privateFolders.begin(), m_privateFolders.end(),
                                          [](const std::string& folder) { return rmdir(folder.c_str()) == 0; }),
                           m_privateFolders.end());
}
