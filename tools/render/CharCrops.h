// Rendered character crops with known truth: lines of text in one face, rendered at a given size
// and boldness, optionally with pixel noise, each chosen character cut out of the line image by
// its ink box (as a character locator would hand it over).  The O/0 model trainer and the test
// suites use the same crops.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"
#include "tools/render/GlyphRender.h"

namespace render {

struct CharCrop {
    char32_t code = 0;
    CRawImage image;  // the ink box cut from the line image (8-bit grey)
    tagRECT box{};    // the ink box in the line image
};

struct CropStyle {
    int pixelSize = 32;
    double boldness = 0.0;
    int noise = 0;       // each pixel moves by a uniform amount in -noise .. noise
    uint32_t seed = 1;   // noise seed
};

// Renders text with style and appends a crop of every character of text that occurs in keep.
// False when the line could not be rendered.
bool RenderCharCrops(const Font& font, const std::u32string& text, const std::u32string& keep,
                     const CropStyle& style, std::vector<CharCrop>& out);

// Renders text with style into line (noise included) without cutting.
bool RenderNoisyLine(const Font& font, const std::u32string& text, const CropStyle& style, RenderedLine& line);

}  // namespace render
