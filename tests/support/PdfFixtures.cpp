/*
 * Draws black boxes with cairo onto the pages of a PDF file and reports whether the surface ended
 * without an error.
 */
#include "PdfFixtures.h"

#include <cairo-pdf.h>
#include <cairo.h>

namespace testsupport {

bool WritePdf(const std::string& path, double width, double height,
              const std::vector<std::vector<PdfBox>>& pages) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), width, height);
    // On failure cairo still returns a surface object carrying the error, which has to be
    // destroyed as well.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    for (const auto& boxes : pages) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        // The rectangles gather in one path that is filled at once; a page without boxes stays
        // blank.
        for (const PdfBox& box : boxes) cairo_rectangle(cr, box.left, box.top, box.width, box.height);
        cairo_fill(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    // Finishing writes the rest of the file, so the status is read after it and before the surface
    // is destroyed.
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace testsupport
