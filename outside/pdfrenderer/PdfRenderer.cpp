// The project's PDF renderer library ("libpdfium.so"): the seventeen C entry points the system's
// PDF engine binds at run time, served by poppler (parsing and drawing) and cairo (bitmaps).
//
// Documents and pages are poppler objects; bitmaps are cairo RGB24 image surfaces, which lay
// pixels out as the engine expects: four bytes a pixel, blue, green, red and an unused byte on
// little-endian machines, rows top-down `stride` bytes apart.  Every entry point accepts null
// handles and answers them with null, 0 or nothing.
#include <cairo.h>
#include <fcntl.h>
#include <glib.h>
#include <poppler.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>

#define RENDERER_API extern "C" __attribute__((visibility("default")))

namespace {

// Error codes of FPDF_GetLastError.
enum : unsigned long { kSuccess = 0, kUnknown = 1, kFile = 2, kFormat = 3, kPassword = 4, kPage = 6 };
thread_local unsigned long g_lastError = kSuccess;

struct Document {
    PopplerDocument* doc;
};
struct Page {
    PopplerPage* page;
};

}  // namespace

RENDERER_API void FPDF_InitLibrary() {}
RENDERER_API void FPDF_DestroyLibrary() {}

// The document is read through a descriptor opened here: without blocking and only from a
// regular file (a FIFO or a device named like a document would hold the reader or feed it
// without end), and without a URI, so that a path relative to the working folder reads as well
// as an absolute one.
RENDERER_API void* FPDF_LoadDocument(const char* path, const char* password) {
    if (path == nullptr) {
        g_lastError = kFile;
        return nullptr;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) close(fd);
        g_lastError = kFile;
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    GError* error = nullptr;
    // The document takes the descriptor over, also when it cannot be made.
    PopplerDocument* doc = poppler_document_new_from_fd(fd, password, &error);
    if (doc == nullptr) {
        if (error != nullptr && error->domain == G_FILE_ERROR) {
            g_lastError = kFile;
        } else if (error != nullptr && error->domain == POPPLER_ERROR && error->code == POPPLER_ERROR_ENCRYPTED) {
            g_lastError = kPassword;
        } else {
            g_lastError = kFormat;
        }
        if (error) g_error_free(error);
        return nullptr;
    }
    g_lastError = kSuccess;
    return new Document{doc};
}

RENDERER_API void FPDF_CloseDocument(void* document) {
    auto* d = static_cast<Document*>(document);
    if (d == nullptr) return;
    g_object_unref(d->doc);
    delete d;
}

RENDERER_API unsigned long FPDF_GetDocPermissions(void* document) {
    auto* d = static_cast<Document*>(document);
    if (d == nullptr) return 0;
    return static_cast<unsigned long>(poppler_document_get_permissions(d->doc));
}

RENDERER_API int FPDF_GetPageCount(void* document) {
    auto* d = static_cast<Document*>(document);
    return d == nullptr ? 0 : poppler_document_get_n_pages(d->doc);
}

RENDERER_API void* FPDF_LoadPage(void* document, int index) {
    auto* d = static_cast<Document*>(document);
    if (d == nullptr || index < 0 || index >= poppler_document_get_n_pages(d->doc)) {
        g_lastError = kPage;
        return nullptr;
    }
    PopplerPage* page = poppler_document_get_page(d->doc, index);
    if (page == nullptr) {
        g_lastError = kPage;
        return nullptr;
    }
    return new Page{page};
}

RENDERER_API void FPDF_ClosePage(void* page) {
    auto* p = static_cast<Page*>(page);
    if (p == nullptr) return;
    g_object_unref(p->page);
    delete p;
}

RENDERER_API unsigned long FPDF_GetLastError() { return g_lastError; }

namespace {
void PageSize(void* page, double& width, double& height) {
    width = height = 0.0;
    auto* p = static_cast<Page*>(page);
    if (p != nullptr) poppler_page_get_size(p->page, &width, &height);
}
}  // namespace

RENDERER_API double FPDF_GetPageWidth(void* page) {
    double w, h;
    PageSize(page, w, h);
    return w;
}

RENDERER_API double FPDF_GetPageHeight(void* page) {
    double w, h;
    PageSize(page, w, h);
    return h;
}

RENDERER_API void* FPDFBitmap_Create(int width, int height, int alpha) {
    if (width <= 0 || height <= 0) return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

RENDERER_API void FPDFBitmap_Destroy(void* bitmap) {
    if (bitmap != nullptr) cairo_surface_destroy(static_cast<cairo_surface_t*>(bitmap));
}

RENDERER_API void FPDFBitmap_FillRect(void* bitmap, int left, int top, int width, int height,
                                      unsigned long colour) {
    if (bitmap == nullptr) return;
    cairo_t* cr = cairo_create(static_cast<cairo_surface_t*>(bitmap));
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                          (colour & 0xFF) / 255.0, ((colour >> 24) & 0xFF) / 255.0);
    cairo_rectangle(cr, left, top, width, height);
    cairo_fill(cr);
    cairo_destroy(cr);
}

RENDERER_API void FPDF_RenderPageBitmap(void* bitmap, void* page, int startX, int startY, int sizeX,
                                        int sizeY, int rotate, int flags) {
    (void)flags;
    auto* p = static_cast<Page*>(page);
    if (bitmap == nullptr || p == nullptr || sizeX <= 0 || sizeY <= 0) return;
    double w = 0.0, h = 0.0;
    poppler_page_get_size(p->page, &w, &h);
    if (!(w > 0.0) || !(h > 0.0)) return;
    cairo_t* cr = cairo_create(static_cast<cairo_surface_t*>(bitmap));
    cairo_translate(cr, startX, startY);
    // Rotation in quarter turns, clockwise.
    const int quarter = ((rotate % 4) + 4) % 4;
    if (quarter == 1 || quarter == 3) std::swap(w, h);
    cairo_scale(cr, sizeX / w, sizeY / h);
    if (quarter == 1) {
        cairo_translate(cr, w, 0);
    } else if (quarter == 2) {
        cairo_translate(cr, w, h);
    } else if (quarter == 3) {
        cairo_translate(cr, 0, h);
    }
    cairo_rotate(cr, quarter * M_PI / 2.0);
    poppler_page_render(p->page, cr);
    cairo_destroy(cr);
    cairo_surface_flush(static_cast<cairo_surface_t*>(bitmap));
}

RENDERER_API int FPDFBitmap_GetStride(void* bitmap) {
    return bitmap == nullptr ? 0 : cairo_image_surface_get_stride(static_cast<cairo_surface_t*>(bitmap));
}

RENDERER_API void* FPDFBitmap_GetBuffer(void* bitmap) {
    if (bitmap == nullptr) return nullptr;
    auto* surface = static_cast<cairo_surface_t*>(bitmap);
    cairo_surface_flush(surface);
    return cairo_image_surface_get_data(surface);
}
