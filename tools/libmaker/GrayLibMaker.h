// Builds the built-in grey recognisers' dictionaries from rendered characters.
//
//   RenderSample      one character rendered with FreeType at a size and weight, then turned,
//                     blurred and noised (fixed seed), cut to its ink box widened by the style's
//                     margins: the packed grey image the recogniser would be handed for it
//   FeatureSet        features of samples (the recogniser's own extraction, mode 513) with the
//                     character each shows: rendered (AddRendered) or cut from images (AddGlyph)
//   MakeProjection    a projection onto the leading discriminant directions orthogonal to the
//                     mean feature vector (so that projections centre on 0 without an offset term)
//   MakeGrayLibModel  the projection, k-means prototypes per character (one dictionary class
//                     each; as many as MakeOptions asks for each character), k-means clusters of
//                     the classes for the coarse search, and an L1 distance table
//
// Class masks say what kind of character a class is, so that a filter type can narrow a read:
// bit 0 digits, bit 1 capital letters, bit 2 small letters, bit 3 other symbols, bit 4 Chinese.
// Every step is deterministic: the same sets, fonts and options give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/libmaker/GrayLibWriter.h"

namespace render {
class Font;
}

namespace libmaker {

constexpr uint16_t kMaskDigit = 1, kMaskCapital = 2, kMaskSmall = 4, kMaskSymbol = 8, kMaskChinese = 16;

struct CharEntry {
    char32_t code = 0;
    uint16_t mask = 0;
};

// Pixels of paper kept around the ink box on each side of a sample, as a character locator's
// box leaves them.
struct Margins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// One way of drawing a character.
struct SampleStyle {
    int pixelSize = 32;
    double boldness = 0.0;  // outline emboldening in pixels
    double angle = 0.0;     // degrees, counter-clockwise
    double blur = 0.0;      // Gaussian sigma in pixels (0: none)
    double noise = 0.0;     // Gaussian noise sigma in grey levels (0: none)
    unsigned seed = 1;
    Margins margins;        // around the ink box of the sharp character (at most 8 on a side)
};

struct PackedGlyph {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // width bytes per row
};

struct FontSource {
    std::string path;
    int face = 0;
    std::vector<CharEntry> chars;  // the characters drawn with this font
};

struct MakeOptions {
    std::vector<SampleStyle> styles;  // every character is drawn in every style
    int projected = 64;               // projected features (at least 48)
    int prototypes = 2;               // classes per character at most
    std::vector<int> prototypesOf;    // per character of the feature set, where above 0: its own
    // Samples of groups after the first have prototypes of their own, this many per character
    // (none where 0 or not listed).
    std::vector<int> laterPrototypesOf;
    int classesPerCluster = 32;       // one cluster when there are at most twice as many classes
    int clusterSpread = 3;            // nearest clusters each class joins
    double regularise = 0.05;         // share of the mean within-class variance added to every direction
    // Per sample group, the weight of each of its samples in the projection's scatters and spread
    // (1 where not listed): a group of many samples may be given the share of the few.
    std::vector<double> groupWeights;
    // The class means and the mean vector from the first group's samples alone (the clean
    // renderings: the between-class scatter as theirs), every sample's deviation from its class's
    // mean (weighted) in the within-class scatter: the directions keep telling the characters apart
    // as crisp print does, against what the later groups (cameras) do to each character.
    bool betweenOfFirstGroup = false;
};

// The character's ink box with the style's margins cut out after the style is applied; false
// when the font has no ink for it.
bool RenderSample(const render::Font& font, char32_t code, const SampleStyle& style, PackedGlyph& out);

// Features of samples and the character each shows, in the order they were added.
struct FeatureSet {
    std::vector<CharEntry> chars;
    std::vector<std::vector<int16_t>> raw;  // 392 features a sample
    std::vector<int> sampleChar;            // the index in chars of each sample's character
    std::vector<int> sampleGroup;           // each sample's group (0: the first; MakeOptions)

    // The index of a character, added where it is new.
    int CharIndex(const CharEntry& entry);
    // A packed grey glyph's features (width bytes a row); false when they cannot be extracted.
    bool AddGlyph(int charIndex, const unsigned char* pixels, int width, int height, int group = 0);
};

// Every character of every font drawn in every style.
void AddRendered(FeatureSet& set, const std::vector<FontSource>& fonts, const std::vector<SampleStyle>& styles);

// The projection of raw features onto options.projected discriminant directions, as integer
// weights the recogniser applies (v = dot >> (8 + extraShift)); no weights when there are fewer
// than two samples or they do not fit.
struct Projection {
    int u = 0;
    int extraShift = 0;
    std::vector<int16_t> weights;  // u x 392
};
Projection MakeProjection(const FeatureSet& set, const MakeOptions& options);
// The same in two steps: the discriminant directions with their gain (projected units per unit
// along a direction: the samples' largest spread along one of them reaches 110 / 3), then the
// integer weights for the gain times `scale` (a larger scale, larger distances).
struct ProjectionBasis {
    int u = 0;
    double gain = 0;
    std::vector<double> directions;  // u x 392
};
ProjectionBasis MakeProjectionBasis(const FeatureSet& set, const MakeOptions& options);
Projection QuantiseProjection(const ProjectionBasis& basis, double scale = 1.0);
// Projected values (byte - 128) of raw features, through the recogniser's own projection.
std::vector<std::vector<double>> Project(const Projection& projection, const std::vector<std::vector<int16_t>>& raw);

// Deterministic k-means over the first `dims` values (farthest-point start from the mean); the
// centres keep all values.  Returns the centres of the non-empty groups and each point's group.
std::vector<std::vector<double>> KMeans(const std::vector<std::vector<double>>& points, int k, int dims,
                                        std::vector<int>& group);

// The dictionary model; an empty model (no classes) when nothing could be rendered.
GrayLibModel MakeGrayLibModel(const std::vector<FontSource>& fonts, const MakeOptions& options);
GrayLibModel MakeGrayLibModel(const FeatureSet& set, const MakeOptions& options);
GrayLibModel MakeGrayLibModel(const FeatureSet& set, const Projection& projection, const MakeOptions& options);

// Character sets.
std::vector<CharEntry> DigitChars();
std::vector<CharEntry> CapitalChars();
std::vector<CharEntry> SmallChars();
std::vector<CharEntry> ZoneChars();             // digits, capitals and '<'
std::vector<CharEntry> Gb2312Level1Chars();     // the 3,755 level-1 Chinese characters
std::vector<CharEntry> Concat(std::vector<CharEntry> a, const std::vector<CharEntry>& b);

// Styles: every combination of the listed sizes, weights, blurs and noise levels at angle 0,
// seeds numbered from `seed`.
std::vector<SampleStyle> StyleGrid(const std::vector<int>& sizes, const std::vector<double>& weights,
                                   const std::vector<double>& blurs, const std::vector<double>& noises,
                                   const std::vector<double>& angles = {0.0}, unsigned seed = 1);
// The crops a recogniser is handed for a character: its ink box, and the box a character locator
// gives it (one pixel of paper left and above, two right and below).  Round characters that differ
// mostly in their proportions (0 and O) are told apart only when both are learnt.
std::vector<Margins> LocatorMargins();
// The zone dictionaries as rendered alone: OCR-B at 18 to 48 pixels, two weights, three blurs,
// two noise levels, turned by up to 2 degrees, cut to the ink and to a locator's box; 64
// projected features, three prototypes a character.
MakeOptions ZoneRenderedOptions();
// Every style with every set of margins, seeds numbered on from the largest seed of `styles`.
std::vector<SampleStyle> WithMargins(const std::vector<SampleStyle>& styles, const std::vector<Margins>& margins);

}  // namespace libmaker
