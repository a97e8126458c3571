// Draws a page of a sample kind (DocumentLayout.h) as the specimen renderer prints it: paper with
// a faint wavy pattern, the portrait's silhouette and every printed line in its face, zone lines
// at their fixed pitch.  The same document gives the same pixels.
#pragma once

#include <memory>

#include "foundation/image/RawImage.h"
#include "tools/render/GlyphRender.h"
#include "tools/sampledata/DocumentLayout.h"

namespace sampledata {

struct Fonts {
    std::unique_ptr<render::Font> ocrb, dejavu, mono, cjk;
    const render::Font* Get(Face face) const;
    // Every face the layouts print; false when one of them is not installed.
    bool Open();
};

// Prints a line onto an 8-bit grey page (its position in template units of the page's size, darkest
// wins); false when it does not render (its font missing).
bool DrawPrintedLine(CRawImage& page, const PrintedLine& line, const Fonts& fonts);

// The 8-bit grey page; false when a line does not render (its font missing).
bool RenderPage(const Document& doc, const Fonts& fonts, CRawImage& page);

}  // namespace sampledata
