// The hollow-stroke fill of the zone's recogniser (FillHollowStrokes, run on every character
// before it is matched) over the zone's OCR-B glyphs (digits, capitals, '<') drawn at every pitch
// from 16 to 40 pixels, solid and embossed, as print and capture vary them (24 styles of 925
// renderings each).  Each glyph is drawn on its own, so that what the fill changed is known pixel
// by pixel:
//   - its counters: the paper its solid strokes enclose (an O's hole, a B's two, an A's
//     triangle), which the fill must leave open;
//   - its highlights: the light inside of an embossed stroke between the stroke's two outlines,
//     which the fill is there to close.
// Printed once, per style: the renderings, those with a counter filled and the counter pixels
// filled, the embossed ones whose highlights the fill left more than half open, and those the
// zone's dictionary reads as another character (CARDIVEX_BENCH_DATA names a data directory holding
// "KAVEL_ocrb.lib", by default data/; without it the readings are left out).  The benchmark times
// the fill over every rendering.  CARDIVEX_COUNTERS_LIST=FILE writes one line per rendering (style,
// pitch, glyph, counter pixels filled, highlight pixels filled of all, read as), to compare builds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tools/render/PrintEffects.h"
#include "kernel/engines/HollowStrokes.h"
#include "kernel/engines/KernalEngine.h"
#include "kernel/engines/OcrRegionImage.h"
#include "kernel/engines/RecogKernal.h"
#include "tools/render/GlyphRender.h"

namespace {

// How a line of glyphs is printed and captured: its strokes thickened, embossed (an outline round
// a lighter inside), drawn larger and reduced to the pitch, blurred and noised.  A name "+g/o"
// says the strokes were thickened by g pixels a side and outlined o pixels wide, at the pitch.
struct Style {
    const char* name;
    int grow;           // strokes thickened by this many pixels a side (at the drawing's size)
    int outline;        // embossed: outlines this many pixels wide round the inside; 0 solid
    int inside;         // the inside's grey
    int reduce;         // drawn this many times larger, then reduced to the pitch (block means)
    double blur;        // a Gaussian blur's sigma at the pitch, 0 none
    double noise = 0;   // Gaussian noise's sigma, grey levels (seeded by the pitch)
};

const Style kStyles[] = {
    {"solid", 0, 0, 0, 1, 0.0},
    {"solid +1", 1, 0, 0, 1, 0.0},
    {"solid blur 0.8", 0, 0, 0, 1, 0.8},
    {"solid reduced 2x", 0, 0, 0, 2, 0.0},
    {"solid noise 10", 0, 0, 0, 1, 0.5, 10},
    {"embossed +1/1", 1, 1, 205, 1, 0.0},
    {"embossed +1/2", 1, 2, 205, 1, 0.0},
    {"embossed +0/1", 0, 1, 205, 1, 0.0},
    {"embossed +0/2", 0, 2, 205, 1, 0.0},
    {"embossed +2/1", 2, 1, 205, 1, 0.0},
    {"embossed +1/1 bright", 1, 1, 250, 1, 0.0},
    {"embossed +1/1 dim", 1, 1, 180, 1, 0.0},
    {"embossed +0/1 dim", 0, 1, 180, 1, 0.0},
    {"embossed +1/1 blur 0.7", 1, 1, 205, 1, 0.7},
    {"embossed +1/2 blur 0.7", 1, 2, 205, 1, 0.7},
    {"embossed +1/1 blur 1.0", 1, 1, 205, 1, 1.0},
    {"embossed +0/1 blur 0.6", 0, 1, 205, 1, 0.6},
    {"embossed +1/1 reduced 2x", 2, 2, 205, 2, 0.0},
    {"embossed +1/1.5 red. 2x", 2, 3, 205, 2, 0.0},
    {"embossed +0.5/1 red. 2x", 1, 2, 205, 2, 0.0},
    {"embossed +0.7/1 red. 3x", 2, 3, 205, 3, 0.0},
    {"embossed +1/1 noise 10", 1, 1, 205, 1, 0.5, 10},
    {"embossed +0/1 noise 10", 0, 1, 205, 1, 0.5, 10},
    {"embossed +1/2 noise 10", 1, 2, 205, 1, 0.5, 10},
};

constexpr const char* kGlyphs = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<";

// One glyph as the recogniser gets it, with what each of its pixels was drawn as.
struct Rendering {
    const Style* style;
    int pitch;
    char glyph;
    int width, height;
    std::vector<unsigned char> grey;
    std::vector<unsigned char> counter, highlight;  // 1 where the pixel is mostly counter, highlight
};

// The light pixels (128 and over) of box [left, right) x [top, bottom) that no 4-connected path
// of light pixels joins to the box's edge: the paper the strokes enclose.
std::vector<unsigned char> Enclosed(const CRawImage& image, int left, int top, int right, int bottom) {
    const int w = right - left, h = bottom - top;
    std::vector<unsigned char> open(static_cast<size_t>(w) * h, 0), enclosed(open.size(), 0);
    auto light = [&](int x, int y) { return image.m_ppRows[top + y][left + x] >= 128; };
    std::vector<int> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && light(x, y)) {
                open[static_cast<size_t>(y) * w + x] = 1;
                stack.push_back(y * w + x);
            }
    while (!stack.empty()) {
        const int p = stack.back(), x = p % w, y = p / w;
        stack.pop_back();
        const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            const int nx = x + dx[k], ny = y + dy[k];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || open[static_cast<size_t>(ny) * w + nx] || !light(nx, ny)) continue;
            open[static_cast<size_t>(ny) * w + nx] = 1;
            stack.push_back(ny * w + nx);
        }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) enclosed[static_cast<size_t>(y) * w + x] = light(x, y) && !open[static_cast<size_t>(y) * w + x];
    return enclosed;
}

// The image reduced by a whole factor, each pixel its block's mean.
CRawImage Reduced(const CRawImage& image, int factor) {
    if (factor == 1) return image;
    CRawImage out;
    out.Init(image.m_nWidth / factor, image.m_nHeight / factor, 8, 300);
    for (int y = 0; y < out.m_nHeight; ++y)
        for (int x = 0; x < out.m_nWidth; ++x) {
            int sum = 0;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) sum += image.m_ppRows[y * factor + dy][x * factor + dx];
            out.m_ppRows[y][x] = static_cast<unsigned char>((sum + factor * factor / 2) / (factor * factor));
        }
    return out;
}

// OCR-B's advance in ems.
double Advance(const render::Font& font) {
    render::LineOptions options;
    options.pixelSize = 100;
    render::RenderedLine probe;
    if (!render::RenderLine(font, render::FromUtf8("MMMMMMMMMM"), options, probe)) return 0;
    return (probe.boxes[9].left - probe.boxes[0].left) / 900.0;
}

// Every glyph of the zone drawn in `style` at `pitch`.
void Render(const render::Font& font, double advance, const Style& style, int pitch, std::vector<Rendering>& out) {
    render::LineOptions options;
    options.pixelSize = static_cast<int>(std::lround(pitch * style.reduce / advance));
    options.margin = 4 * style.reduce + 2;
    options.ink = 25;
    render::RenderedLine line;
    if (!render::RenderLine(font, render::FromUtf8(kGlyphs), options, line)) return;
    // The strokes grown (the solid glyph the print shows), then hollowed; masks of the counters
    // and the highlights at the drawing's size, reduced with the glyphs.
    CRawImage solid(line.image);
    if (style.grow > 0) render::HollowStrokes(solid, style.grow, 1000, 0);
    CRawImage drawn(solid);
    if (style.outline > 0) render::HollowStrokes(drawn, 0, style.outline, static_cast<unsigned char>(style.inside));
    CRawImage counters(solid), highlights(solid);
    for (int y = 0; y < counters.m_nHeight; ++y) std::fill_n(counters.m_ppRows[y], counters.m_nWidth, 0);
    const int g = style.grow;
    for (const render::InkBox& box : line.boxes) {
        const int left = std::max(box.left - g - 1, 0), top = std::max(box.top - g - 1, 0);
        const int right = std::min(box.right + g + 1, solid.m_nWidth), bottom = std::min(box.bottom + g + 1, solid.m_nHeight);
        const std::vector<unsigned char> enclosed = Enclosed(solid, left, top, right, bottom);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) counters.m_ppRows[y][x] = enclosed[static_cast<size_t>(y - top) * (right - left) + x - left] ? 255 : 0;
    }
    for (int y = 0; y < solid.m_nHeight; ++y)
        for (int x = 0; x < solid.m_nWidth; ++x) highlights.m_ppRows[y][x] = drawn.m_ppRows[y][x] != solid.m_ppRows[y][x] ? 255 : 0;
    const CRawImage image = [&] {
        CRawImage reduced = Reduced(drawn, style.reduce);
        if (style.blur > 0) render::GaussianBlur(reduced, style.blur, style.blur);
        if (style.noise > 0) {
            std::mt19937 random(static_cast<unsigned>(pitch));
            std::normal_distribution<double> noise(0.0, style.noise);
            for (int y = 0; y < reduced.m_nHeight; ++y)
                for (int x = 0; x < reduced.m_nWidth; ++x)
                    reduced.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(reduced.m_ppRows[y][x] + noise(random), 0.0, 255.0));
        }
        return reduced;
    }();
    const CRawImage counterMask = Reduced(counters, style.reduce), highlightMask = Reduced(highlights, style.reduce);
    const int r = style.reduce;
    // The box the zone's cut would give: the grown ink's box at the pitch, a pixel round it.
    for (const render::InkBox& box : line.boxes) {
        const int left = std::max((box.left - g) / r - 1, 0), top = std::max((box.top - g) / r - 1, 0);
        const int right = std::min((box.right + g + r - 1) / r + 1, image.m_nWidth);
        const int bottom = std::min((box.bottom + g + r - 1) / r + 1, image.m_nHeight);
        Rendering one{&style, pitch, static_cast<char>(box.code), right - left, bottom - top, {}, {}, {}};
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                one.grey.push_back(image.m_ppRows[y][x]);
                one.counter.push_back(counterMask.m_ppRows[y][x] >= 128);
                one.highlight.push_back(highlightMask.m_ppRows[y][x] >= 128);
            }
        out.push_back(std::move(one));
    }
}

const std::vector<Rendering>& Renderings() {
    static const std::vector<Rendering> all = [] {
        std::vector<Rendering> out;
        const auto font = render::Font::Open(render::OcrBFontPath());
        if (!font) return out;
        const double advance = Advance(*font);
        for (const Style& style : kStyles)
            for (int pitch = 16; pitch <= 40; ++pitch) Render(*font, advance, style, pitch, out);
        return out;
    }();
    return all;
}

// The zone's dictionary loaded from the data directory; false without one.
bool LoadZoneDictionary() {
    const char* env = std::getenv("CARDIVEX_BENCH_DATA");
    std::string dir = env ? env : "data";
    if (dir.empty() || dir.back() != '/') dir += '/';
    if (!std::filesystem::is_regular_file(dir + "KAVEL_ocrb.lib")) return false;
    libRURuzuKernal::ResetKernal();
    if (KernalInit(1, 23, dir.data()) != 0) return false;
    KernalSetParameter(1, 23, -1, 1);
    return true;
}

// The code the recogniser reads the rendering as (it fills the highlights itself).
char Read(const Rendering& one) {
    CRawImage image;
    image.Init(one.width, one.height, 8, 300);
    for (int y = 0; y < one.height; ++y) std::copy_n(&one.grey[static_cast<size_t>(y) * one.width], one.width, image.m_ppRows[y]);
    OCR_REGION region = OcrRegionOf(image, tagRECT{0, 0, one.width, one.height});
    _OCR_RESULT result;
    if (KernalRecogChar(&region, &result) != 0) return '?';
    return result.wCandidate[0] < 128 ? static_cast<char>(result.wCandidate[0]) : '?';
}

void PrintCounts() {
    const std::vector<Rendering>& all = Renderings();
    const bool reading = LoadZoneDictionary();
    FILE* list = std::getenv("CARDIVEX_COUNTERS_LIST") ? std::fopen(std::getenv("CARDIVEX_COUNTERS_LIST"), "w") : nullptr;
    struct Tally {
        int renderings = 0, counterFilled = 0, counterPixels = 0, highlightsOpen = 0, misread = 0;
    };
    std::vector<Tally> tallies(std::size(kStyles));
    Tally total;
    for (const Rendering& one : all) {
        std::vector<unsigned char> filled = one.grey;
        libRURuzuKernal::FillHollowStrokes(filled.data(), one.width, one.height);
        int counterPixels = 0, highlightPixels = 0, highlightFilled = 0;
        for (size_t i = 0; i < filled.size(); ++i) {
            const bool changed = filled[i] != one.grey[i];
            counterPixels += one.counter[i] && changed;
            highlightPixels += one.highlight[i];
            highlightFilled += one.highlight[i] && changed;
        }
        const char read = reading ? Read(one) : ' ';
        Tally& t = tallies[static_cast<size_t>(one.style - kStyles)];
        for (Tally* each : {&t, &total}) {
            ++each->renderings;
            each->counterFilled += counterPixels > 0;
            each->counterPixels += counterPixels;
            // An embossed glyph whose highlights the fill left more than half open.
            each->highlightsOpen += highlightPixels > 0 && 2 * highlightFilled < highlightPixels;
            each->misread += reading && read != one.glyph && !(one.glyph == '0' && read == 'O');
        }
        if (list)
            std::fprintf(list, "%s\t%d\t%c\t%d\t%d/%d\t%c\n", one.style->name, one.pitch, one.glyph, counterPixels, highlightFilled,
                         highlightPixels, read);
    }
    if (list) std::fclose(list);
    std::printf("%-25s %10s %15s %13s %16s %8s\n", "style", "renderings", "counter filled", "counter px",
                "highlights open", "misread");
    for (size_t s = 0; s < tallies.size(); ++s)
        std::printf("%-25s %10d %15d %13d %16d %8s\n", kStyles[s].name, tallies[s].renderings, tallies[s].counterFilled,
                    tallies[s].counterPixels, tallies[s].highlightsOpen,
                    reading ? std::to_string(tallies[s].misread).c_str() : "-");
    std::printf("%-25s %10d %15d %13d %16d %8s\n", "all", total.renderings, total.counterFilled, total.counterPixels,
                total.highlightsOpen, reading ? std::to_string(total.misread).c_str() : "-");
}

void BM_FillHollowStrokes(benchmark::State& state) {
    const std::vector<Rendering>& all = Renderings();
    if (all.empty()) {
        state.SkipWithError("OCR-B font not installed");
        return;
    }
    std::vector<unsigned char> work;
    for (auto _ : state)
        for (const Rendering& one : all) {
            work = one.grey;
            benchmark::DoNotOptimize(libRURuzuKernal::FillHollowStrokes(work.data(), one.width, one.height));
        }
    state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(all.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FillHollowStrokes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!render::OcrBFontPath().empty()) PrintCounts();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
