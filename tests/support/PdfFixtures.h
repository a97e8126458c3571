// PDF documents made with cairo for the PDF page tests.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct PdfBox {  // a filled black rectangle on a page, in points from the top-left corner
    double left, top, width, height;
};

// Writes a PDF whose pages are width x height points, each with its black boxes.  False when
// cairo cannot write the file.
bool WritePdf(const std::string& path, double width, double height,
              const std::vector<std::vector<PdfBox>>& pages);

}  // namespace testsupport
