/*
 * Draws synthetic pages with a machine-readable zone and returns them with the truth about them:
 * the lines, the zone's rectangle and the tilt. Text is rendered line by line, stamped on a white
 * 8-bit page and then degraded, in MakeMrzPage by shading, rotation, blur, noise, colour printing
 * and JPEG in that order. All chance comes from generators passed in or seeded here, so the order
 * and number of draws decide the picture, and an added draw changes everything after it. The page
 * makers report failure by an image left empty, not by an exception or a flag.
 */
#include "MrzPages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "ImageFixtures.h"
#include "MrzZones.h"
#include "tools/render/GlyphRender.h"
#include "tools/render/PrintEffects.h"

namespace testsupport {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Both bounds are inclusive. The length is drawn once, when the loop starts, and each letter takes
// one further draw.
std::string RandomLetters(std::mt19937& random, int low, int high) {
    std::uniform_int_distribution<int> count(low, high), letter(0, 25);
    std::string word;
    for (int i = count(random); i > 0; --i) word += static_cast<char>('A' + letter(random));
    return word;
}

// "SURNAME<<GIVEN<SECOND" cut or padded with '<' to size.
std::string RandomNames(std::mt19937& random, size_t size) {
    // One draw per statement: the operands of + are evaluated in an order the compiler chooses.
    const std::string surname = RandomLetters(random, 3, 10);
    std::string names = surname + "<<" + RandomLetters(random, 3, 8);
    if (random() % 2) names += "<" + RandomLetters(random, 3, 7);
    // The longest name is 10 + 2 + 8 + 1 + 7 = 28 characters, so at the sizes RandomZoneLines asks
    // for (30, 31 and 39) this pads and does not cut.
    names.resize(size, '<');
    return names;
}

// Copies a rendered grey line onto the page with its top-left corner at (x, y), darkest wins.
void Stamp(CRawImage& page, const CRawImage& line, int x, int y) {
    for (int r = 0; r < line.m_nHeight; ++r) {
        const int py = y + r;
        if (py < 0 || py >= page.m_nHeight) continue;
        for (int c = 0; c < line.m_nWidth; ++c) {
            const int px = x + c;
            if (px < 0 || px >= page.m_nWidth) continue;
            unsigned char& dst = page.m_ppRows[py][px];
            // Taking the darker value lets the white margins of one line image overlap another
            // line without erasing it.
            dst = std::min(dst, line.m_ppRows[r][c]);
        }
    }
}

// Right and bottom are one past the last pixel painted. The rectangle is clipped to the page, and
// one with no width or height paints nothing.
void FillRect(CRawImage& page, int left, int top, int right, int bottom, unsigned char grey) {
    for (int y = std::max(top, 0); y < std::min(bottom, page.m_nHeight); ++y)
        for (int x = std::max(left, 0); x < std::min(right, page.m_nWidth); ++x) page.m_ppRows[y][x] = grey;
}

bool RenderText(const render::Font& font, const std::string& text, int pixelSize, render::RenderedLine& out,
                double boldness = 0.0) {
    render::LineOptions options;
    options.pixelSize = pixelSize;
    options.boldness = boldness;
    // SizeForPitch subtracts these two pixels on either side from a measured width, so the two
    // must change together.
    options.margin = 2;
    options.ink = 25;
    options.paper = 255;
    return render::RenderLine(font, render::FromUtf8(text), options, out);
}

// The field text of a data page: short labels and values in two columns right of the portrait.
void DrawFields(std::mt19937& random, const render::Font& sans, CRawImage& page, int left, int top, int bottom) {
    static const char* const kLabels[] = {"Surname", "Given names", "Nationality", "Date of birth",
                                          "Sex", "Place of birth", "Date of issue", "Date of expiry"};
    render::RenderedLine title;
    if (RenderText(sans, "PASSPORT  UTOPIA", 44, title)) Stamp(page, title.image, left, top / 3);
    int y = top;
    for (const char* label : kLabels) {
        // A row is drawn only when 60 pixels remain for it, so a low page shows fewer fields and
        // also takes fewer random draws.
        if (y + 60 > bottom) break;
        render::RenderedLine l, v;
        if (RenderText(sans, label, 18, l)) Stamp(page, l.image, left, y);
        // The value is drawn from the generator even if the label could not be rendered, since the
        // two conditions are independent.
        if (RenderText(sans, RandomLetters(random, 4, 12), 28, v)) Stamp(page, v.image, left, y + 22);
        y += 64;
    }
}

// The rows of a rendered line holding ink: [top, bottom).
std::pair<int, int> InkRows(const CRawImage& line) {
    // A line without ink gives an empty range at its foot, {height, height}, so the difference of
    // the two is 0 and not negative.
    int top = line.m_nHeight, bottom = 0;
    for (int y = 0; y < line.m_nHeight; ++y)
        for (int x = 0; x < line.m_nWidth; ++x)
            if (line.m_ppRows[y][x] < 128) {
                top = std::min(top, y);
                bottom = y + 1;
                // One dark pixel settles the row; the break leaves only the inner loop.
                break;
            }
    return {top, std::max(top, bottom)};
}

// How much of each page pixel the line art covers (0 .. 1): gentle arcs y = a + b x + c x^2 of
// the given width and length (a share of the band's width), the i-th crossing the band's lower
// half near a different place of it.
std::vector<float> LineArtCover(std::mt19937& random, int width, int height, int count, double lineWidth,
                                double length, int left, int right, int bandTop, int bandBottom) {
    std::vector<float> cover(static_cast<size_t>(width) * height, 0.0f);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < count; ++i) {
        // Each arc has its own share of the width and stays in the middle half of it. With two
        // arcs from 0 to 800, the first crosses at 100 to 300 and the second at 500 to 700.
        const double at = left + (right - left) * (i + 0.25 + 0.5 * unit(random)) / count;  // where it crosses
        const double y0 = bandTop + (bandBottom - bandTop) * (0.55 + 0.3 * unit(random));
        const double sign = unit(random) < 0.5 ? -1 : 1;  // drawn apart: the operands of * have no order
        const double slope = sign * (0.04 + 0.04 * unit(random));
        const double bend = 0.3 / std::max(1, width) * (unit(random) - 0.5);
        const double half = length * (right - left) / 2;
        for (int x = std::max(0, static_cast<int>(at - half)); x < std::min(width, static_cast<int>(at + half)); ++x) {
            const double dx = x - at;
            const double y = y0 + slope * dx + bend * dx * dx;
            // The distance is measured down the column, which overstates it on a slope; this
            // factor is the cosine of the local slope angle.
            const double across = 1.0 / std::sqrt(1.0 + std::pow(slope + 2 * bend * dx, 2));  // vertical to normal
            for (int py = static_cast<int>(y - 2 * lineWidth) - 1; py <= static_cast<int>(y + 2 * lineWidth) + 1; ++py) {
                if (py < 0 || py >= height) continue;
                const double d = std::fabs(py - y) * across;
                const float c = static_cast<float>(std::clamp(lineWidth / 2 + 0.5 - d, 0.0, 1.0));
                float& dst = cover[static_cast<size_t>(py) * width + x];
                // The maximum keeps the cover within 1 where two arcs cross; a sum could exceed
                // it.
                dst = std::max(dst, c);
            }
        }
    }
    return cover;
}

// How much of each page pixel a stamp covers (0 .. 1): a ring of radius r (its stroke r / 8
// wide) centred at (cx, cy) with two bars across its inside, anti-aliased.
std::vector<float> StampCover(int width, int height, double cx, double cy, double r) {
    std::vector<float> cover(static_cast<size_t>(width) * height, 0.0f);
    // The lower limit keeps the ring of a very small stamp visible.
    const double stroke = std::max(1.5, r / 8);
    for (int y = std::max(0, static_cast<int>(cy - r) - 2); y < std::min(height, static_cast<int>(cy + r) + 3); ++y)
        for (int x = std::max(0, static_cast<int>(cx - r) - 2); x < std::min(width, static_cast<int>(cx + r) + 3); ++x) {
            const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
            // The stroke lies inside the radius: for r = 40 it is 5 wide and centred at 37.5, so
            // its outer edge is at 40.
            double c = std::clamp(stroke / 2 + 0.5 - std::fabs(d - (r - stroke / 2)), 0.0, 1.0);
            // The bars end at 0.6 r across and lie 0.25 r from the middle, about 0.65 r from the
            // centre, so they do not touch the ring.
            if (std::fabs(dx) < 0.6 * r)
                for (const double bar : {-0.25 * r, 0.25 * r})
                    c = std::max(c, std::clamp(stroke / 2 + 0.5 - std::fabs(dy - bar), 0.0, 1.0));
            cover[static_cast<size_t>(y) * width + x] = static_cast<float>(c);
        }
    return cover;
}

// Grey speckles over the band [left, right) x [top, bottom) of the page, darkest wins.
void Speckle(std::mt19937& random, CRawImage& page, int perThousand, int left, int top, int right, int bottom) {
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, page.m_nWidth), bottom = std::min(bottom, page.m_nHeight);
    // An empty band has to leave here, because the distributions below need a lower bound no
    // greater than the upper one.
    if (right <= left || bottom <= top) return;
    // The product is taken in 64 bits so that a large band cannot overflow. A band of 1000 x 100
    // at 5 per thousand gets 500 speckles; as they measure one or two pixels a side and may
    // overlap, this is not the exact share covered.
    const int64_t count = static_cast<int64_t>(right - left) * (bottom - top) * perThousand / 1000;
    std::uniform_int_distribution<int> xs(left, right - 1), ys(top, bottom - 1), grey(90, 200), size(1, 2);
    for (int64_t i = 0; i < count; ++i) {
        // Declarators in one declaration are evaluated from left to right, so these four draws
        // have a fixed order, unlike operands of one expression.
        const int x = xs(random), y = ys(random), g = grey(random), s = size(random);
        for (int dy = 0; dy < s && y + dy < bottom; ++dy)
            for (int dx = 0; dx < s && x + dx < right; ++dx) {
                unsigned char& p = page.m_ppRows[y + dy][x + dx];
                p = static_cast<unsigned char>(std::min<int>(p, g));
            }
    }
}

// Taps of a Gaussian of sigma (to three sigmas; one tap of 1 for a sigma under 0.05), summing to 1.
std::vector<double> GaussianTaps(double sigma) {
    // The early return also keeps a sigma of zero out of the division below.
    if (sigma < 0.05) return {1.0};
    const int reach = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> taps(static_cast<size_t>(2 * reach + 1));
    double sum = 0;
    // The assignment inside the sum stores the tap and adds it in one step. Sigma 1 gives a reach
    // of 3 and so 7 taps.
    for (int k = -reach; k <= reach; ++k) sum += taps[static_cast<size_t>(k + reach)] = std::exp(-0.5 * k * k / (sigma * sigma));
    // With a sum of 1, a flat grey area keeps its level after the blur.
    for (double& t : taps) t /= sum;
    return taps;
}

// A Gaussian blur of an 8-bit image in place whose sigma varies along the rows: sigmaAt(x) at
// column x, across and down alike (edges repeated).
template <typename SigmaAt>
void BlurAlong(CRawImage& image, SigmaAt sigmaAt) {
    const int W = image.m_nWidth, H = image.m_nHeight;
    std::vector<std::vector<double>> taps(static_cast<size_t>(W));
    // The taps depend on the column alone, so they are computed once for each and used by both
    // passes.
    for (int x = 0; x < W; ++x) taps[static_cast<size_t>(x)] = GaussianTaps(sigmaAt(x));
    // The first pass writes here and the second reads only from here, so the image can be
    // overwritten in place. Doubles avoid rounding between the passes.
    std::vector<double> down(static_cast<size_t>(W) * H);
    for (int x = 0; x < W; ++x) {
        const std::vector<double>& t = taps[static_cast<size_t>(x)];
        const int reach = static_cast<int>(t.size() / 2);
        for (int y = 0; y < H; ++y) {
            double v = 0;
            for (int k = -reach; k <= reach; ++k)
                v += t[static_cast<size_t>(k + reach)] * image.m_ppRows[std::clamp(y + k, 0, H - 1)][x];
            down[static_cast<size_t>(y) * W + x] = v;
        }
    }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The taps are those of the column being written, not of the columns being read, so
            // the weights still sum to 1 where sigma changes.
            const std::vector<double>& t = taps[static_cast<size_t>(x)];
            const int reach = static_cast<int>(t.size() / 2);
            double v = 0;
            for (int k = -reach; k <= reach; ++k)
                v += t[static_cast<size_t>(k + reach)] * down[static_cast<size_t>(y) * W + std::clamp(x + k, 0, W - 1)];
            image.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
        }
}

// The page `levels` darker under row `row` (every column).
void ShadeBelow(CRawImage& page, int row, double levels) {
    // The shade starts at the given row itself, a negative row shades the whole page, and greys
    // stop at 0.
    for (int y = std::max(0, row); y < page.m_nHeight; ++y)
        for (int x = 0; x < page.m_nWidth; ++x)
            page.m_ppRows[y][x] = static_cast<unsigned char>(std::max(0L, page.m_ppRows[y][x] - std::lround(levels)));
}

}  // namespace

void GaussianBlur(CRawImage& image, double sigmaX, double sigmaY) { render::GaussianBlur(image, sigmaX, sigmaY); }

// The grain has its own generator, so equal arguments give equal images. An empty image means that
// there were no lines or that the font, the rendering or the allocation failed.
ZoneLinesImage RenderZoneLines(const std::vector<std::string>& lines, int pixelSize, double sigma, double noise,
                               unsigned seed) {
    ZoneLinesImage out;
    const auto ocrb = render::Font::Open(render::OcrBFontPath());
    if (!ocrb || lines.empty()) return out;
    std::vector<render::RenderedLine> rendered(lines.size());
    int width = 0, height = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!RenderText(*ocrb, lines[i], pixelSize, rendered[i])) return out;
        width = std::max(width, rendered[i].image.m_nWidth);
        height += rendered[i].image.m_nHeight;
    }
    // Paper of half an em round the lines, as a cut leaves round them.
    const int pad = pixelSize / 2;
    width += 2 * pad;
    height += 2 * pad;
    if (out.image.Init(width, height, 8, 300) != 1) return out;
    for (int y = 0; y < height; ++y) std::fill(out.image.m_ppRows[y], out.image.m_ppRows[y] + width, uint8_t{255});
    int top = pad;
    for (const render::RenderedLine& line : rendered) {
        for (int y = 0; y < line.image.m_nHeight; ++y)
            std::copy(line.image.m_ppRows[y], line.image.m_ppRows[y] + line.image.m_nWidth, out.image.m_ppRows[top + y] + pad);
        std::vector<tagRECT> boxes;
        // Character boxes come relative to their line's image and are moved into the coordinates
        // of the whole. They describe the sharp text, since the blur comes afterwards.
        for (const render::InkBox& box : line.boxes)
            boxes.push_back({pad + box.left, top + box.top, pad + box.right, top + box.bottom});
        out.boxes.push_back(std::move(boxes));
        top += line.image.m_nHeight;
    }
    if (sigma > 0) GaussianBlur(out.image, sigma, sigma);
    std::mt19937 random(seed);
    std::normal_distribution<double> grain(0.0, std::max(noise, 0.0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The contrast is reduced even without noise: paper goes from 255 to about 228 and ink
            // from 25 to about 51, which leaves the grain room on both sides before clamping.
            const double v = out.image.m_ppRows[y][x] * 0.77 + 32 + (noise > 0 ? grain(random) : 0.0);
            out.image.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(v, 0.0, 255.0));
        }
    return out;
}

// Only the line with the name is replaced. It carries no check digit, so the digits GenerateZone
// computed on the other lines stay valid. The lengths are kept: 5 + 39 = 44, 5 + 31 = 36 and 30.
std::vector<std::string> RandomZoneLines(std::mt19937& random, int kind) {
    GeneratedZone zone = GenerateZone(random, kind, false);
    if (kind == 3) zone.lines[0] = "P<UTO" + RandomNames(random, 39);
    if (kind == 2) zone.lines[0] = "I<UTO" + RandomNames(random, 31);
    if (kind == 1) zone.lines[2] = RandomNames(random, 30);
    return zone.lines;
}

// The line break stands between lines only, none after the last. Widening character by character
// is enough because zone text is plain ASCII.
std::wstring ZoneText(const std::vector<std::string>& lines) {
    std::wstring text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += L"\r\n";
        text += std::wstring(lines[i].begin(), lines[i].end());
    }
    return text;
}

namespace {

// Zone-like pairs of lines `length` characters long in OCR-B of pixel size `size`, stamped on the
// page in `columns` columns from the top, at the places from `firstPlace` on (place i in column
// i % columns, its first line at `period` * (i / columns) + `spacing`, its second a line spacing
// under it): runs of letters and digits parted by one or two fillers, the line padded with
// fillers.  False when a line cannot be drawn.
bool StampZoneLikePairs(std::mt19937& random, const render::Font& ocrb, CRawImage& page, int size, int spacing,
                        int period, int pairs, int columns, size_t length, int firstPlace) {
    const int columnWidth = page.m_nWidth / columns;
    std::uniform_int_distribution<int> run(2, 9), gap(1, 2);
    for (int i = firstPlace; i < firstPlace + pairs; ++i) {
        const int left = (i % columns) * columnWidth + columnWidth / 20, top = (i / columns) * period + spacing;
        for (int line = 0; line < 2; ++line) {
            std::string text;
            while (text.size() < length) {
                std::string word = RandomZoneChars(random, run(random));
                // Fillers inside a run are replaced, so that runs are parted only by the one or
                // two fillers added next.
                std::replace(word.begin(), word.end(), '<', 'K');
                text += word + std::string(static_cast<size_t>(gap(random)), '<');
            }
            // The loop above stops at or past the wanted length; this cuts the surplus, possibly
            // in the middle of a run.
            text.resize(length, '<');
            render::RenderedLine rendered;
            // The page may already hold some pairs at this point, so both callers give up the page
            // when this returns false.
            if (!RenderText(ocrb, text, size, rendered)) return false;
            Stamp(page, rendered.image, left, top + line * spacing);
        }
    }
    return true;
}

// The OCR-B pixel size whose characters stand `pitch` pixels apart; 0 when the face cannot draw.
int SizeForPitch(const render::Font& ocrb, double pitch) {
    render::RenderedLine probe;
    if (!RenderText(ocrb, std::string(44, 'M'), 40, probe)) return 0;
    // The probe's width less its margins is 44 character pitches at size 40, and the size scales
    // with the pitch. If the probe is 1060 wide, a character takes 1056 / 44 = 24 pixels, and a
    // wanted pitch of 12 gives size 20. Below size 8 the wanted pitch is no longer met.
    return std::max(8, static_cast<int>(std::lround(40.0 * pitch * 44 / (probe.image.m_nWidth - 4))));
}

}  // namespace

CRawImage MakeZoneLikePairsPage(std::mt19937& random, int width, int height, int pairs, int columns) {
    const auto ocrb = render::Font::Open(render::OcrBFontPath());
    CRawImage page;
    if (!ocrb || pairs < 1 || columns < 1 || !page.Init(width, height, 8, 300)) return CRawImage();
    FillRect(page, 0, 0, width, height, 255);
    // Sized as a zone filling 60 % of its column (the columns' lines a score of character heights
    // apart, too far to be joined), or smaller where the rows need it: a pair and the gap after it
    // take five line spacings of 1.15 the pixel size.
    render::RenderedLine probe;
    if (!RenderText(*ocrb, std::string(44, 'M'), 40, probe)) return CRawImage();
    // The division rounds up: five pairs in two columns take three rows.
    const int columnWidth = width / columns, rows = (pairs + columns - 1) / columns;
    // The smaller of the two fits wins. With height 1000 and four rows, the second is 1000 / 23,
    // so size 43; the spacing is then 49, and four rows of 245 take 980 pixels.
    const int size = std::max(8, std::min(static_cast<int>(40.0 * 0.6 * columnWidth / probe.image.m_nWidth),
                                          static_cast<int>(height / (rows * 5 * 1.15))));
    const int spacing = size * 115 / 100;
    if (!StampZoneLikePairs(random, *ocrb, page, size, spacing, 5 * spacing, pairs, columns, 44, 0)) return CRawImage();
    return page;
}

// The kind, and later the lines, are set before everything that can fail, so a caller has to look
// at the image to tell whether the page was made.
MrzPage MakeZoneUnderPairsPage(std::mt19937& random, int kind, const ZoneUnderPairsOptions& options) {
    MrzPage result;
    result.kind = kind;
    const auto ocrb = render::Font::Open(render::OcrBFontPath());
    const int columns = std::max(1, options.columns);
    if (!ocrb || options.pairs < 0) return result;
    const int size = SizeForPitch(*ocrb, options.pitch);
    if (size <= 0) return result;
    const int spacing = size * 115 / 100, rows = (options.pairs + columns - 1) / columns;
    // The default of five line spacings is the same as in MakeZoneLikePairsPage.
    const int period = options.period > 0 ? options.period : 5 * spacing;
    // The zone a pair's place after the last pair's row, in the first column (or in the first
    // pair's place, the pairs after it); the page as tall as that takes with a margin under the
    // zone or the last row.
    const int firstPlace = options.zoneAbove ? 1 : 0;
    // With three pairs in one column and a spacing of 23, the period is 115 and the zone starts at
    // 3 * 115 + 23 = 368, where a fourth pair would.
    const int zoneTop = options.zoneAbove ? spacing : rows * period + spacing;
    // Without pairs and with one column this comes out negative, and the maximum below then takes
    // the zone's top.
    const int lastRowTop = (options.pairs + firstPlace - 1) / columns * period + spacing;
    // The height asked for is a minimum. Three spacings hold the longest zone, the three lines of
    // kind 1, and two character sizes remain as margin.
    const int height = std::max(options.height, std::max(zoneTop, lastRowTop) + 3 * spacing + 2 * size);
    CRawImage page;
    if (!page.Init(options.width, height, 8, 300)) return result;
    FillRect(page, 0, 0, options.width, height, 255);
    result.lines = RandomZoneLines(random, kind);
    if (!options.birth.empty()) SetBirthDate(result.lines, kind, options.birth);
    if (options.visa && (kind == 2 || kind == 3)) {
        const size_t length = result.lines.front().size();
        result.lines[0] = "V<UTO" + RandomNames(random, length - 5);
        // The first 28 characters run from the document number to the expiry date's check digit
        // (10 + 3 + 7 + 1 + 7). What follows becomes fillers, since a visa has no composite check
        // digit at the end. This must come after SetBirthDate, whose changes to those first
        // characters are kept.
        result.lines[1] = result.lines[1].substr(0, 28) + std::string(length - 28, '<');
    }
    // The pairs get the length of the zone's own lines, so length does not tell them apart from a
    // zone of kind 2 or 3.
    if (!StampZoneLikePairs(random, *ocrb, page, size, spacing, period, options.pairs, columns, result.lines.front().size(),
                            firstPlace))
        return result;
    // The same inset as a pair in the first column has, so zone and pairs line up on the left.
    const int left = options.width / columns / 20;
    int right = left;
    for (size_t i = 0; i < result.lines.size(); ++i) {
        render::RenderedLine rendered;
        if (!RenderText(*ocrb, result.lines[i], size, rendered)) return result;
        Stamp(page, rendered.image, left, zoneTop + static_cast<int>(i) * spacing);
        right = left + rendered.image.m_nWidth;
    }
    result.zone = {left, zoneTop, right, zoneTop + static_cast<int>(result.lines.size()) * spacing};
    result.image = page;
    return result;
}

namespace {
// Shared by MakeVisaPage and VisaLineCentre, which agree on where the lines stand only as long as
// both use these values.
constexpr double kVisaPageMm = 120, kVisaCharacterMm = 2.6, kVisaFootMm = 7.5;
}  // namespace

// The parameter heights is the distance between the two line centres in character heights. Two
// centres match the two lines of kind 2, which is what makes MakeMrzPage place the zone by
// millimetres.
MrzPage MakeVisaPage(std::mt19937& random, double heights, int speckles) {
    MrzPageOptions options = CleanPageOptions();
    options.pageWidthMm = kVisaPageMm;
    options.zoneLeftMm = 14;
    options.lineCentresMm = {kVisaFootMm + kVisaCharacterMm * heights, kVisaFootMm};
    options.speckles = speckles;
    return MakeMrzPage(random, 2, options);
}

double VisaLineCentre(const MrzPage& page, double heights, int line) {
    const double mm = kVisaFootMm + (line == 0 ? kVisaCharacterMm * heights : 0);
    return page.image.m_nHeight - mm * page.image.m_nWidth / kVisaPageMm;
}

// Switches off the random tilt, the noise and the JPEG step; the remaining options keep their
// defaults.
MrzPageOptions CleanPageOptions() {
    MrzPageOptions options;
    options.width = 880;
    options.height = 620;
    options.maxAngleDegrees = 0;
    options.noise = 0;
    options.jpegQuality = 0;
    return options;
}

MrzPage MakeMrzPage(std::mt19937& random, int kind, const MrzPageOptions& options) {
    const std::vector<std::string> lines = RandomZoneLines(random, kind);
    return MakeMrzPage(random, kind, lines, options);
}

// Print that belongs to the paper goes on before the rotation, blur and noise, so it is degraded
// with it. Line art and the stamp are added after them and stay sharp and level. On failure the
// result has its kind and lines but no image.
MrzPage MakeMrzPage(std::mt19937& random, int kind, const std::vector<std::string>& lines,
                    const MrzPageOptions& options) {
    MrzPage result;
    result.kind = kind;
    result.lines = lines;
    const auto ocrb = render::Font::Open(render::OcrBFontPath());
    const auto sans = render::Font::Open(render::DejaVuSansPath());
    if (!ocrb || !sans || lines.empty()) return result;
    const int W = options.width, H = options.height;
    CRawImage page;
    if (!page.Init(W, H, 8, 300)) return result;
    FillRect(page, 0, 0, W, H, 255);

    // The zone: as wide as 88 % of the page, OCR-B sized to fit, lines 1.7 cap heights apart;
    // or at its place on a document of the given size, 2.54 mm a character.
    const size_t chars = lines.front().size();
    // If the number of centres differs from the number of lines, the placement is ignored and the
    // default layout is used.
    const bool placed = options.pageWidthMm > 0 && options.lineCentresMm.size() == lines.size();
    const double pixelsPerMm = placed ? W / options.pageWidthMm : 0.0;
    render::RenderedLine probe;
    if (!RenderText(*ocrb, std::string(chars, 'M'), 40, probe)) return result;
    const double zoneWidth = placed ? 2.54 * pixelsPerMm * static_cast<double>(chars) : 0.88 * W;
    // The width of a line grows in proportion to the font size, so one probe at size 40 gives the
    // size for the wanted width. The cast rounds down, which keeps the zone from coming out too
    // wide.
    const int size = std::max(8, static_cast<int>(40.0 * zoneWidth / probe.image.m_nWidth));
    std::vector<render::RenderedLine> rendered(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        if (!RenderText(*ocrb, lines[i], size, rendered[i], options.zoneBoldness)) return result;
    int pitch = size * 115 / 100;
    int zoneTop = H - H / 14 - pitch * static_cast<int>(lines.size());
    int zoneLeft = (W - rendered[0].image.m_nWidth) / 2;
    if (placed) {
        // Line i's image stands at zoneTop + pitch * i with its ink centred on its centre line.
        const std::pair<int, int> ink = InkRows(rendered[0].image);
        const auto centre = [&](size_t i) { return H - options.lineCentresMm[i] * pixelsPerMm; };
        // The step comes from the first two centres alone, and a third line follows at the same
        // step. The centres are measured from the foot, so they must decrease from line to line
        // for a positive pitch.
        pitch = lines.size() > 1 ? static_cast<int>(std::lround((centre(1) - centre(0)))) : pitch;
        zoneTop = static_cast<int>(std::lround(centre(0) - (ink.first + ink.second) / 2.0));
        int inkLeft = rendered[0].image.m_nWidth;
        for (int y = 0; y < rendered[0].image.m_nHeight; ++y)
            for (int x = 0; x < inkLeft; ++x)
                if (rendered[0].image.m_ppRows[y][x] < 128) inkLeft = x;
        // Taking off the blank columns puts the ink itself, not the image's margin, at the given
        // distance from the edge.
        zoneLeft = static_cast<int>(std::lround(options.zoneLeftMm * pixelsPerMm)) - inkLeft;
    }
    const int zoneHeight = pitch * static_cast<int>(lines.size());
    // Hollowing comes after the ink was measured, so the lines are placed by their solid strokes.
    if (options.hollowOutline > 0)
        for (render::RenderedLine& line : rendered) render::HollowStrokes(line.image, options.hollowGrow, options.hollowOutline, options.hollowInside);
    if (options.speckles > 0)
        Speckle(random, page, options.speckles, zoneLeft - size, zoneTop - size / 2, zoneLeft + rendered[0].image.m_nWidth + size,
                zoneTop + zoneHeight + size / 2);
    for (size_t i = 0; i < rendered.size(); ++i) Stamp(page, rendered[i].image, zoneLeft, zoneTop + pitch * static_cast<int>(i));
    if (!options.otherRow.empty() || !options.rowsOver.empty() || !options.rowsUnder.empty()) {
        // The face's advance: two fillers against one.
        render::RenderedLine one, two;
        if (!RenderText(*ocrb, "<", size, one) || !RenderText(*ocrb, "<<", size, two)) return result;
        // The difference cancels the margins that both images carry and leaves exactly one
        // character's step.
        const int advance = two.image.m_nWidth - one.image.m_nWidth;
        const int rowPitch = options.otherRowPlaces > 0 ? static_cast<int>(std::lround(options.otherRowPlaces * advance)) : pitch;
        const int lastTop = zoneTop + pitch * static_cast<int>(lines.size() - 1);
        // Row `text` the `out`th row's spacing over the first line (or under the last).
        const auto stampRow = [&](const std::string& text, bool below, int out) {
            render::RenderedLine row;
            if (!RenderText(*ocrb, text, size, row)) return false;
            Stamp(page, row.image, zoneLeft + options.otherRowAt * advance, below ? lastTop + out * rowPitch : zoneTop - out * rowPitch);
            return true;
        };
        if (!options.otherRow.empty() && !stampRow(options.otherRow, options.otherRowBelow, 1)) return result;
        // Places are counted outwards from the zone, starting at 1. When otherRow already has the
        // first place on this side, the listed rows begin at the second.
        const int overFrom = !options.otherRow.empty() && !options.otherRowBelow ? 2 : 1;
        const int underFrom = !options.otherRow.empty() && options.otherRowBelow ? 2 : 1;
        for (size_t i = 0; i < options.rowsOver.size(); ++i)
            if (!stampRow(options.rowsOver[i], false, overFrom + static_cast<int>(i))) return result;
        for (size_t i = 0; i < options.rowsUnder.size(); ++i)
            if (!stampRow(options.rowsUnder[i], true, underFrom + static_cast<int>(i))) return result;
    }
    // The rectangle covers the zone's own lines, not the additional rows, and is given in page
    // coordinates before the rotation; angleDegrees tells how far the page was turned afterwards.
    result.zone = {zoneLeft, zoneTop, zoneLeft + rendered[0].image.m_nWidth, zoneTop + zoneHeight};
    const std::pair<int, int> lastInk = InkRows(rendered.back().image);
    const int lastTop = zoneTop + pitch * static_cast<int>(lines.size() - 1);

    if (options.otherText) {
        const int portraitRight = W * 3 / 10;
        // The portrait is a darker frame with a lighter field 40 pixels inside it.
        FillRect(page, W / 20, H / 6, portraitRight, zoneTop - H / 12, 150);
        FillRect(page, W / 20 + 40, H / 6 + 40, portraitRight - 40, zoneTop - H / 12 - 40, 205);
        DrawFields(random, *sans, page, portraitRight + W / 25, H / 6, zoneTop - H / 20);
    }

    if (options.shadeLevels > 0 && options.shadeLine >= 0 && static_cast<size_t>(options.shadeLine) < rendered.size()) {
        const std::pair<int, int> ink = InkRows(rendered[static_cast<size_t>(options.shadeLine)].image);
        // The edge of the shade is a share of the line's ink height: with ink in rows 10 to 30 of
        // the line and shadeAt 0.5, it falls 20 rows below the line's top.
        const int row = zoneTop + pitch * options.shadeLine + ink.first +
                        static_cast<int>(std::lround(options.shadeAt * (ink.second - ink.first)));
        ShadeBelow(page, row, options.shadeLevels);
    }

    if (options.ruledPitch > 0)
        for (int y = options.ruledPitch / 2; y < H; y += options.ruledPitch)
            for (int x = 0; x < W; ++x) page.m_ppRows[y][x] = std::min(page.m_ppRows[y][x], options.ruledGrey);

    double degrees = options.angleDegrees;
    // A positive maximum replaces the fixed angle with a random one. With a maximum of 0 no number
    // is drawn, so the draws that follow differ between the two settings.
    if (options.maxAngleDegrees > 0)
        degrees = std::uniform_real_distribution<double>(-options.maxAngleDegrees, options.maxAngleDegrees)(random);
    result.angleDegrees = degrees;
    // A tilt of zero skips the rotation altogether and leaves the pixels untouched. The later
    // steps go on using W and H, so they rely on the page keeping its size here.
    if (std::fabs(degrees) > 1e-9) page.RotateEx(nullptr, 0, degrees * kPi / 180.0, 1, 1, 1);

    if (options.blurAtZoneEnd >= 0) {
        const double from = options.blur, to = options.blurAtZoneEnd, left = result.zone.left, right = result.zone.right;
        // Sigma rises or falls evenly across the zone and stays constant beyond its ends. From 1
        // to 3 over columns 100 to 300, it is 2 at column 200. The zone is the unrotated one, and
        // blurDown has no part in this branch.
        BlurAlong(page, [&](int x) { return from + (to - from) * std::clamp((x - left) / std::max(1.0, right - left), 0.0, 1.0); });
    } else if (options.blur > 0 || options.blurDown > 0) {
        // The vertical blur is never weaker than the horizontal one; blurDown can only add to it.
        GaussianBlur(page, options.blur, std::max(options.blur, options.blurDown));
    }

    // The contrast is reduced only together with the noise, so a page without noise keeps the full
    // range from ink to paper.
    if (options.noise > 0) {
        std::normal_distribution<double> noise(0.0, options.noise);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const double v = page.m_ppRows[y][x] * 0.86 + 10 + noise(random);  // paper ~229, ink ~32
                page.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(v, 0.0, 255.0));
            }
    }

    const bool colour = options.colour != 0;
    std::vector<float> art;
    // The arcs take random numbers, but only for a colour page. They are the last draws made here,
    // so they do not disturb the noise.
    if (colour && options.lineArtArcs > 0)
        art = LineArtCover(random, W, H, options.lineArtArcs, options.lineArtWidth, options.lineArtLength, zoneLeft,
                           zoneLeft + rendered.back().image.m_nWidth, lastTop + lastInk.first, lastTop + lastInk.second);
    std::vector<float> stamp;
    if (colour && options.stamp) {
        const double lineHeight = static_cast<double>(zoneHeight) / static_cast<double>(lines.size());
        const double r = options.stampRadius * lineHeight;
        // The stamp's lower edge, not its centre, lies stampDrop line heights below the zone's
        // top, hence the subtraction of r.
        stamp = StampCover(W, H, zoneLeft + options.stampAt * rendered[0].image.m_nWidth,
                           zoneTop + options.stampDrop * lineHeight - r, r);
    }
    static const int kTint[3] = {0, 6, 14};  // slightly warm paper: red, green, blue offsets
    // A colour page's channel c (red, green, blue) at (x, y): the grey page on tinted paper, the
    // line art and the stamp printed over it (inks multiply).
    auto colourAt = [&](int x, int y, int c) {
        double v = std::max(0, page.m_ppRows[y][x] - kTint[c]);
        const size_t at = static_cast<size_t>(y) * W + x;
        // A printed ink scales the paper's light by its own channel value, weighted by cover.
        // Paper of 200 under a channel value of 51 becomes 40 at full cover and 120 at half.
        if (!art.empty()) v *= 1.0 - art[at] * (1.0 - options.lineArtRgb[c] / 255.0);
        if (!stamp.empty()) v *= 1.0 - stamp[at] * (1.0 - options.stampRgb[c] / 255.0);
        return static_cast<int>(std::lround(v));
    };
    if (options.jpegQuality > 0) {
        fixtures::JpegSpec desc;
        desc.width = W;
        desc.height = H;
        desc.components = colour ? 3 : 1;
        desc.quality = options.jpegQuality;
        const fixtures::Bytes bytes = fixtures::MakeJpeg(
            desc, [&](int x, int y, int c) { return colour ? colourAt(x, y, c) : page.m_ppRows[y][x]; });
        CRawImage decoded;
        // Load signals success with 0. The page is returned as decoded, so the compression's
        // traces are part of the image.
        if (decoded.Load(bytes.data(), static_cast<int>(bytes.size()), 0) != 0) return result;
        result.image = decoded;
    } else if (colour) {
        page.GrayToTrueColor(&result.image);
        // With neither art nor stamp the loop is skipped, and the image stays as GrayToTrueColor
        // made it.
        for (int y = 0; y < H && !(art.empty() && stamp.empty()); ++y)  // stored blue, green, red
            for (int x = 0; x < W; ++x)
                for (int c = 0; c < 3; ++c) result.image.m_ppRows[y][3 * x + 2 - c] = static_cast<unsigned char>(colourAt(x, y, c));
    } else {
        result.image = page;
    }
    return result;
}

// Makes the same page twice from one seed, once with the full lines and once with the bare ones,
// and mixes the two. Tilt and noise are then identical, and the pages differ only where the text
// does. For that, both sets of lines should lead to the same size and place of the zone.
MrzPage MakeFadedStrokesPage(unsigned seed, int kind, const std::vector<std::string>& lines,
                             const std::vector<std::string>& bare, double strength, MrzPageOptions options) {
    // JPEG would spread each difference in the text over its block, so it is switched off for both
    // pages.
    options.jpegQuality = 0;
    std::mt19937 random(seed);
    MrzPage page = MakeMrzPage(random, kind, lines, options);
    // Starting the generator again is what makes the second page repeat the first one's draws.
    random.seed(seed);
    const MrzPage under = MakeMrzPage(random, kind, bare, options);
    const CRawImage& a = page.image;
    const CRawImage& b = under.image;
    // Also catches a page that could not be made. The image is then emptied, while the lines and
    // kind remain.
    if (a.IsEmpty() || b.IsEmpty() || a.m_nWidth != b.m_nWidth || a.m_nHeight != b.m_nHeight ||
        a.m_nBitCount != b.m_nBitCount) {
        page.image = CRawImage();
        return page;
    }
    // The bytes of a row that hold pixels: one for each column of a grey page, three for a colour
    // page.
    const int bytes = a.m_nWidth * a.m_nBitCount / 8;
    for (int y = 0; y < a.m_nHeight; ++y)
        for (int x = 0; x < bytes; ++x) {
            // The reference a is the image being written, so both values are read before the byte
            // is replaced.
            const double full = a.m_ppRows[y][x], none = b.m_ppRows[y][x];
            // Strength 0 gives the bare page and 1 the full one. With 230 on the bare page and 30
            // on the full one, strength 0.25 gives 180.
            page.image.m_ppRows[y][x] = static_cast<unsigned char>(std::lround(none + strength * (full - none)));
        }
    return page;
}

void HollowStrokes(CRawImage& line, int grow, int outline, unsigned char inside) {
    render::HollowStrokes(line, grow, outline, inside);
}

}  // namespace testsupport
