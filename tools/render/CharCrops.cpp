// Rendered character crops; see CharCrops.h.
#include "tools/render/CharCrops.h"

#include <algorithm>
#include <random>

namespace render {

bool RenderNoisyLine(const Font& font, const std::u32string& text, const CropStyle& style, RenderedLine& line) {
    LineOptions options;
    options.pixelSize = style.pixelSize;
    options.boldness = style.boldness;
    // Integer division: size 32 gives 4, and sizes below 24 get the floor of 2.
    options.extraSpacing = std::max(2, style.pixelSize / 8);
    if (!RenderLine(font, text, options, line)) return false;
    // Only pixels change here, so the boxes from RenderLine stay those of the noiseless line. A
    // negative noise must not get in, as it would reverse the distribution's bounds.
    if (style.noise > 0) {
        std::mt19937 random(style.seed);
        std::uniform_int_distribution<int> delta(-style.noise, style.noise);
        for (int y = 0; y < line.image.m_nHeight; ++y) {
            unsigned char* row = line.image.m_ppRows[y];
            // Clamped while still an int: 250 + 10 would otherwise wrap to 4.
            for (int x = 0; x < line.image.m_nWidth; ++x) row[x] = static_cast<unsigned char>(std::clamp(row[x] + delta(random), 0, 255));
        }
    }
    return true;
}

// Crops are added after whatever out already holds, and a failed render leaves it untouched.
bool RenderCharCrops(const Font& font, const std::u32string& text, const std::u32string& keep,
                     const CropStyle& style, std::vector<CharCrop>& out) {
    RenderedLine line;
    if (!RenderNoisyLine(font, text, style, line)) return false;
    for (const InkBox& ink : line.boxes) {
        if (ink.Empty() || keep.find(ink.code) == std::u32string::npos) continue;
        CharCrop crop;
        crop.code = ink.code;
        crop.box = {ink.left, ink.top, ink.right, ink.bottom};
        // A failed or empty crop is dropped without an error, so true does not promise one crop
        // per kept character.
        if (line.image.Crop(&crop.image, crop.box) != 1 || crop.image.IsEmpty()) continue;
        out.push_back(std::move(crop));
    }
    return true;
}

}  // namespace render
