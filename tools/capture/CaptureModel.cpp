#include "tools/capture/CaptureModel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "tools/capture/ZoneContent.h"
#include "tools/photodev/PhotoPlanes.h"
#include "tools/render/GlyphRender.h"
#include "tools/render/PrintEffects.h"

namespace capture {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The streams of a seed: each part of a capture draws from its own, so that one part's draws do
// not move another's.
enum Stream : uint64_t { kContent = 1, kPrint = 2, kCamera = 3, kSensor = 4, kPage = 5 };

Random StreamOf(uint64_t seed, Stream stream) {
    Random mix(seed * 0x2545F4914F6CDD1Dull + stream);
    mix.Next();
    return Random(mix.Next() ^ (static_cast<uint64_t>(stream) << 56));
}

enum class Printer { Laser, Inkjet, Embossed };

// Everything a capture is made of, drawn from its seed.
struct Plan {
    const Layout* layout = nullptr;
    std::vector<std::string> lines;
    std::set<std::string> tags;
    // Print: the printer, the strokes' emboldening (share of the capitals' height), the width of
    // the print against its height, the pitch over the capitals' height, the line spacing over
    // it, the ink's and the paper's reflectance (blue, green, red) and the guilloche's strength.
    Printer printer = Printer::Laser;
    double boldness = 0, widthScale = 1, pitchRatio = 1.058, spacing = 2.6;
    double ink[3] = {0.08, 0.08, 0.08}, paper[3] = {0.9, 0.9, 0.9}, guilloche = 0, background[3] = {0.2, 0.2, 0.2};
    // Camera: capitals' height (capture pixels), turn (degrees), the far side's shortening and
    // which side, blurs, sharpening, noise, exposure (the paper's level), channel gains.
    double glyphHeight = 20, angle = 0, keystone = 0;
    int keySide = 0;
    double defocus = 0, motionLength = 0, motionAngle = 0, sharpenAmount = 0, sharpenRadius = 1;
    double readNoise = 0, shotNoise = 0, paperLevel = 215, gain[3] = {1, 1, 1};
    int quality = 0;  // 0: no JPEG
    // Light across the capture: a lamp's fall-off (its direction, the far end's share), blinds'
    // shadow stripes (normal direction, period in capitals' heights, duty, depth, softness,
    // phase) and a glare spot (where along and across the zone, radius in capitals' heights,
    // elongation and its direction, strength).
    double lampAngle = 0, lampLow = 1;
    bool blinds = false;
    double blindsAngle = 0, blindsPeriod = 3, blindsDuty = 0.5, blindsDepth = 0, blindsSoft = 0.2, blindsPhase = 0;
    bool glare = false;
    double glareAlong = 0.5, glareAcross = 0.5, glareRadius = 1, glareStretch = 1, glareAngle = 0, glareStrength = 0;
    // The margins of the capture round the zone, in capitals' heights: left, right, top, bottom;
    // and where the page ends below and beside the zone (capitals' heights from the zone's ink).
    double margin[4] = {1, 1, 2, 1}, pageEdge[3] = {3, 3, 3};  // below, left, right
};

// A tag is drawn with its chance when the options leave the choice to the seed, and is applied
// exactly when listed otherwise.
struct Chooser {
    const CaptureOptions& options;
    Random& random;
    bool operator()(const char* tag, double chance) const {
        const bool drawn = random.Chance(chance);  // drawn either way: the stream stays in step
        if (options.only.empty()) return drawn;
        return std::find(options.only.begin(), options.only.end(), tag) != options.only.end();
    }
    bool Free() const { return options.only.empty(); }
};

void PlanPrint(Plan& plan, Random& random, const Chooser& choose) {
    const double printer = random.Uniform();
    const bool inkjet = choose("inkjet", printer >= 0.55 && printer < 0.85 ? 1.0 : 0.0);
    const bool embossed = !inkjet && choose("embossed", printer >= 0.85 ? 1.0 : 0.0);
    plan.printer = inkjet ? Printer::Inkjet : (embossed ? Printer::Embossed : Printer::Laser);
    plan.tags.insert(inkjet ? "inkjet" : (embossed ? "embossed" : "laser"));
    const double weight = random.Uniform();
    const bool bold = choose("bold", weight < 0.2 ? 1.0 : 0.0);
    const bool light = !bold && choose("light", weight >= 0.2 && weight < 0.4 ? 1.0 : 0.0);
    const double b = random.Uniform();
    plan.boldness = bold ? 0.04 + 0.05 * b : (light ? -0.03 - 0.03 * b : (choose.Free() ? -0.015 + 0.035 * b : 0.0));
    const double width = random.Uniform(), w = random.Uniform();
    const bool wide = choose("wide", width < 0.15 ? 1.0 : 0.0);
    const bool narrow = !wide && choose("narrow", width >= 0.15 && width < 0.3 ? 1.0 : 0.0);
    plan.widthScale = wide ? 1.06 + 0.08 * w : (narrow ? 0.86 + 0.08 * w : (choose.Free() ? 0.96 + 0.06 * w : 1.0));
    if (bold) plan.tags.insert("bold");
    if (light) plan.tags.insert("light");
    if (wide) plan.tags.insert("wide");
    if (narrow) plan.tags.insert("narrow");
    plan.pitchRatio = 1.058 * random.Uniform(0.97, 1.03);
    const double spacing = plan.layout->lines == 3 ? 1.79 : (plan.layout->length == 36 && plan.layout->kind[0] == 'T' ? 2.04 : 2.63);
    plan.spacing = spacing * random.Uniform(0.9, 1.1);
    // Ink: near black, a little tinted; an inkjet's lighter.  Paper: pale, often tinted.
    const double inkLevel = plan.printer == Printer::Inkjet ? random.Uniform(0.1, 0.3) : random.Uniform(0.03, 0.16);
    const double tint = random.Uniform(0.0, 0.06), paperLevel = random.Uniform(0.8, 0.95);
    const int paperHue = random.Int(0, 4);  // white, cream, blue, pink, green
    static const double kHues[5][3] = {{0, 0, 0}, {-0.1, -0.03, 0}, {0, -0.04, -0.09}, {-0.05, -0.08, 0}, {-0.06, 0, -0.07}};
    for (int k = 0; k < 3; ++k) {
        plan.ink[k] = std::clamp(inkLevel + (k == 0 ? tint : 0.0), 0.0, 1.0);
        plan.paper[k] = paperLevel * (1 + kHues[paperHue][k] * random.Uniform(0.3, 1.0));
        plan.background[k] = random.Uniform(0.05, 0.45);
    }
    plan.guilloche = random.Chance(0.6) ? random.Uniform(0.02, 0.12) : 0.0;
    if (!choose.Free()) plan.guilloche = 0;
}

// Glyph heights and margins: the zone with its margins kept within kMaxCaptureWidth.
void PlanSize(Plan& plan, Random& random, const CaptureOptions& options) {
    const double zoneWidths = plan.layout->length * plan.pitchRatio * plan.widthScale;  // in capitals' heights
    const double widest = std::min(40.0, 0.85 * kMaxCaptureWidth / zoneWidths);
    const double h = random.LogUniform(10.0, std::max(10.5, widest));
    plan.glyphHeight = options.glyphHeight > 0 ? options.glyphHeight : h;
    plan.margin[0] = random.Uniform(0.6, 4.0);
    plan.margin[1] = random.Uniform(0.6, 4.0);
    plan.margin[2] = random.Uniform(1.0, 5.0);
    plan.margin[3] = random.Uniform(0.6, 4.0);
    plan.pageEdge[0] = random.Uniform(1.2, 4.5);
    plan.pageEdge[1] = random.Uniform(1.0, 6.0);
    plan.pageEdge[2] = random.Uniform(1.0, 6.0);
    if (!options.only.empty()) std::fill(plan.pageEdge, plan.pageEdge + 3, 1e4);  // the page fills the capture
    if (plan.glyphHeight < 14) plan.tags.insert("small");
}

void PlanGeometry(Plan& plan, Random& random, const Chooser& choose) {
    const double turn = random.Uniform(), sign = random.Chance(0.5) ? -1 : 1, a = random.Uniform();
    const bool turned = choose("turned", turn < 0.1 ? 1.0 : 0.0);
    const bool slant = !turned && choose("slant", turn >= 0.1 && turn < 0.5 ? 1.0 : 0.0);
    plan.angle = sign * (turned ? 4 + 4 * a : (slant ? 1.5 + 2.5 * a : (choose.Free() ? 1.2 * a : 0.0)));
    const bool perspective = choose("perspective", 0.5);
    const double k = random.Uniform();
    plan.keySide = random.Int(0, 3);
    plan.keystone = perspective ? 0.03 + 0.15 * k : (choose.Free() ? 0.02 * k : 0.0);
    if (turned) plan.tags.insert("turned");
    if (slant) plan.tags.insert("slant");
    if (perspective) plan.tags.insert("perspective");
}

void PlanOptics(Plan& plan, Random& random, const Chooser& choose) {
    const double h = plan.glyphHeight;
    const bool defocus = choose("defocus", 0.35);
    const double d = random.Uniform();
    plan.defocus = defocus ? std::max(0.7, h * (0.045 + 0.045 * d)) : (choose.Free() ? 0.3 + 0.3 * d : 0.0);
    const bool motion = choose("motion", 0.2);
    const double m = random.Uniform();
    plan.motionAngle = random.Uniform(0, kPi);
    plan.motionLength = motion ? std::max(1.5, h * (0.08 + 0.22 * m)) : 0.0;
    const bool sharpen = choose("sharpen", 0.5);
    const double s = random.Uniform(), r = random.Uniform();
    plan.sharpenAmount = sharpen ? 0.6 + 1.2 * s : 0.0;
    plan.sharpenRadius = 0.8 + r;
    const bool jpeg = choose("jpeg", 0.3);
    const int q = random.Int(0, 1000);
    plan.quality = jpeg ? 30 + q % 30 : (choose.Free() ? 65 + q % 28 : 0);
    if (defocus) plan.tags.insert("defocus");
    if (motion) plan.tags.insert("motion");
    if (sharpen) plan.tags.insert("sharpen");
    if (jpeg) plan.tags.insert("jpeg");
}

void PlanLight(Plan& plan, Random& random, const Chooser& choose) {
    const bool low = choose("lowlight", 0.15);
    const double e = random.Uniform(), n = random.Uniform(), sn = random.Uniform();
    plan.paperLevel = low ? 28 + 42 * e : (choose.Free() ? 150 + 85 * e : 215);
    plan.readNoise = low ? 3 + 4 * n : (choose.Free() ? 1 + 2.5 * n : 0.0);
    plan.shotNoise = choose.Free() || low ? 0.02 + 0.06 * sn : 0.0;
    if (low) plan.tags.insert("lowlight");
    // Colour: a white balance left warm, cool or green, or light of one strong colour.
    const double hue = random.Uniform();
    const bool cast = choose("cast", hue < 0.3 ? 1.0 : 0.0);
    const bool coloured = !cast && choose("coloured-light", hue >= 0.3 && hue < 0.45 ? 1.0 : 0.0);
    const int which = random.Int(0, 4);
    double g[3] = {random.Uniform(), random.Uniform(), random.Uniform()};  // blue, green, red
    if (cast) {
        static const double kCasts[3][3][2] = {{{0.5, 0.75}, {0.75, 0.9}, {1, 1}},    // warm
                                               {{1, 1}, {0.85, 0.95}, {0.7, 0.85}},   // cool
                                               {{0.7, 0.9}, {1, 1}, {0.75, 0.9}}};    // green
        for (int k = 0; k < 3; ++k) plan.gain[k] = kCasts[which % 3][k][0] + (kCasts[which % 3][k][1] - kCasts[which % 3][k][0]) * g[k];
    } else if (coloured) {
        static const double kLights[5][3] = {{0.3, 0.35, 1}, {1, 0.45, 0.3}, {0.9, 0.3, 1}, {0.5, 1, 0.4}, {0.2, 0.7, 1}};
        for (int k = 0; k < 3; ++k) plan.gain[k] = std::clamp(kLights[which][k] * (0.85 + 0.3 * g[k]), 0.15, 1.0);
    } else if (choose.Free()) {
        plan.gain[0] = 0.92 + 0.12 * g[0];
        plan.gain[1] = 0.96 + 0.05 * g[1];
    }
    if (cast) plan.tags.insert("cast");
    if (coloured) plan.tags.insert("coloured-light");
    const bool lamp = choose("lamp", 0.35);
    const double l = random.Uniform();
    const double lampTurn = random.Uniform(-0.7, 0.7);
    plan.lampAngle = lampTurn + (random.Chance(0.5) ? kPi : 0.0);
    plan.lampLow = lamp ? 0.25 + 0.45 * l : (choose.Free() ? 0.85 + 0.15 * l : 1.0);
    if (lamp) plan.tags.insert("lamp");
    plan.blinds = choose("blinds", 0.2);
    plan.blindsAngle = random.Uniform(0, kPi);
    plan.blindsPeriod = random.Uniform(3, 10);
    plan.blindsDuty = random.Uniform(0.35, 0.65);
    plan.blindsDepth = random.Uniform(0.2, 0.55);
    plan.blindsSoft = random.Uniform(0.1, 0.4);
    plan.blindsPhase = random.Uniform();
    if (plan.blinds) plan.tags.insert("blinds");
    plan.glare = choose("glare", 0.12);
    plan.glareAlong = random.Uniform(0.1, 0.9);
    plan.glareAcross = random.Uniform(0.0, 1.0);
    plan.glareRadius = random.Uniform(0.6, 2.5);
    plan.glareStretch = random.Uniform(1, 3);
    plan.glareAngle = random.Uniform(0, kPi);
    plan.glareStrength = random.Uniform(0.25, 0.7);
    if (plan.glare) plan.tags.insert("glare");
}

Plan MakePlan(uint64_t seed, const CaptureOptions& options) {
    Plan plan;
    Random content = StreamOf(seed, kContent);
    const std::vector<Layout>& layouts = Layouts();
    const Layout* chosen = &layouts[static_cast<size_t>(content.Int(0, static_cast<int>(layouts.size()) - 1))];
    if (const Layout* asked = FindLayout(options.kind)) chosen = asked;
    plan.layout = chosen;
    plan.lines = RandomZone(content, *chosen);
    Random print = StreamOf(seed, kPrint), camera = StreamOf(seed, kCamera);
    const Chooser printChoice{options, print}, cameraChoice{options, camera};
    PlanPrint(plan, print, printChoice);
    PlanSize(plan, camera, options);
    PlanGeometry(plan, camera, cameraChoice);
    PlanOptics(plan, camera, cameraChoice);
    PlanLight(plan, camera, cameraChoice);
    return plan;
}

// ---------------------------------------------------------------------------------------------
// The page at print scale: reflectance planes over a box of the zone's own coordinates (origin
// at the zone's top-left ink corner, print pixels).

struct Fonts {
    std::unique_ptr<render::Font> ocrb, sans;
};

// The fonts of the calling thread (opened once a thread; a face is not shared between threads).
const Fonts& ThreadFonts() {
    thread_local Fonts fonts = [] {
        Fonts f;
        f.ocrb = render::Font::Open(render::OcrBFontPath());
        f.sans = render::Font::Open(render::DejaVuSansPath());
        return f;
    }();
    return fonts;
}

// Coverage (0 paper .. 1 ink) over a box of the page.
struct Layer {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<float> cover;
    void Init(int l, int t, int w, int h) {
        left = l, top = t, width = std::max(w, 1), height = std::max(h, 1);
        cover.assign(static_cast<size_t>(width) * height, 0.f);
    }
    float* At(int x, int y) {
        x -= left, y -= top;
        return x < 0 || y < 0 || x >= width || y >= height ? nullptr : &cover[static_cast<size_t>(y) * width + x];
    }
    float Get(int x, int y) const {
        x -= left, y -= top;
        return x < 0 || y < 0 || x >= width || y >= height ? 0.f : cover[static_cast<size_t>(y) * width + x];
    }
};

// Prints a rendered grey line (dark ink on white) onto the layer, its cap line at y, the
// characters' cells `pitch` apart from x (0: the face's own spacing), darkest wins.
void PrintLine(Layer& layer, const render::RenderedLine& line, double x, double capTop, double pitch) {
    std::vector<int> tops;
    for (const render::InkBox& box : line.boxes)
        if (!box.Empty() && box.code != U'<') tops.push_back(box.top);
    if (tops.empty()) return;
    std::nth_element(tops.begin(), tops.begin() + static_cast<long>(tops.size() / 2), tops.end());
    const int capLine = tops[tops.size() / 2];
    const int y0 = static_cast<int>(std::lround(capTop)) - capLine;
    auto stamp = [&](int srcLeft, int srcRight, int srcTop, int srcBottom, int dx) {
        for (int y = srcTop; y < srcBottom; ++y)
            for (int sx = srcLeft; sx < srcRight; ++sx)
                if (float* p = layer.At(sx + dx, y + y0)) *p = std::max(*p, (255 - line.image.m_ppRows[y][sx]) / 255.f);
    };
    if (pitch <= 0) {
        stamp(0, line.image.m_nWidth, 0, line.image.m_nHeight, static_cast<int>(std::lround(x)));
        return;
    }
    for (size_t i = 0; i < line.boxes.size(); ++i) {
        const render::InkBox& box = line.boxes[i];
        if (box.Empty()) continue;
        const double cell = x + static_cast<double>(i) * pitch + (pitch - (box.right - box.left)) / 2;
        stamp(std::max(0, box.left - 2), std::min(line.image.m_nWidth, box.right + 2), 0, line.image.m_nHeight,
              static_cast<int>(std::lround(cell)) - box.left);
    }
}

// The em size giving capitals `capHeight` print pixels tall in the face.
int EmFor(const render::Font& font, double capHeight) {
    render::LineOptions probe;
    probe.pixelSize = 100;
    probe.margin = 0;
    CRawImage glyph;
    if (!render::RenderGlyph(font, U'H', probe, glyph) || glyph.m_nHeight <= 0) return static_cast<int>(capHeight * 1.4);
    return std::max(6, static_cast<int>(std::lround(100.0 * capHeight / glyph.m_nHeight)));
}

// An inkjet's strokes: ragged edges, ink spread and stray droplets.
void Inkjet(Layer& zone, Random& random, double capHeight) {
    const int n = static_cast<int>(zone.cover.size());
    std::vector<float> rough(zone.cover.size());
    for (int i = 0; i < n; ++i) rough[static_cast<size_t>(i)] = static_cast<float>(random.Normal());
    for (int i = 0; i < n; ++i) {
        float& c = zone.cover[static_cast<size_t>(i)];
        if (c > 0.02f && c < 0.98f) c = std::clamp(c + 0.35f * rough[static_cast<size_t>(i)], 0.f, 1.f);
        else if (c >= 0.98f) c = std::clamp(1.f - 0.12f * std::fabs(rough[static_cast<size_t>(i)]), 0.f, 1.f);
    }
    const int droplets = static_cast<int>(zone.cover.size() / 2500);
    const int r = std::max(1, static_cast<int>(capHeight / 40));
    for (int d = 0; d < droplets; ++d) {
        const int x = zone.left + random.Int(0, zone.width - 1), y = zone.top + random.Int(0, zone.height - 1);
        if (zone.Get(x, y) < 0.5f && zone.Get(x + 3 * r, y) < 0.5f && zone.Get(x - 3 * r, y) < 0.5f) continue;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (float* p = zone.At(x + dx + 2 * r, y + dy)) *p = std::max(*p, 0.7f);
    }
    CRawImage grey;
    grey.Init(zone.width, zone.height, 8, 300);
    for (int y = 0; y < zone.height; ++y)
        for (int x = 0; x < zone.width; ++x)
            grey.m_ppRows[y][x] = static_cast<unsigned char>(255 - std::lround(255 * zone.cover[static_cast<size_t>(y) * zone.width + x]));
    render::GaussianBlur(grey, capHeight / 70, capHeight / 70);
    for (int y = 0; y < zone.height; ++y)
        for (int x = 0; x < zone.width; ++x) zone.cover[static_cast<size_t>(y) * zone.width + x] = (255 - grey.m_ppRows[y][x]) / 255.f;
}

// Embossed strokes: a dark outline round a light inside.
void Emboss(Layer& zone, Random& random, double capHeight) {
    CRawImage grey;
    grey.Init(zone.width, zone.height, 8, 300);
    for (int y = 0; y < zone.height; ++y)
        for (int x = 0; x < zone.width; ++x)
            grey.m_ppRows[y][x] = static_cast<unsigned char>(255 - std::lround(255 * zone.cover[static_cast<size_t>(y) * zone.width + x]));
    const int outline = std::max(1, static_cast<int>(std::lround(capHeight * random.Uniform(0.04, 0.07))));
    const int grow = static_cast<int>(std::lround(capHeight * random.Uniform(0.0, 0.04)));
    render::HollowStrokes(grey, grow, outline, static_cast<unsigned char>(random.Int(130, 215)));
    for (int y = 0; y < zone.height; ++y)
        for (int x = 0; x < zone.width; ++x) zone.cover[static_cast<size_t>(y) * zone.width + x] = (255 - grey.m_ppRows[y][x]) / 255.f;
}

struct Page {
    double capHeight = 40, pitch = 42, spacing = 100;  // print pixels
    double zoneWidth = 0, zoneHeight = 0;
    Layer zone, text;  // the zone's ink; other print (darker labels and values)
};

// Random words of other print: labels and values as a data page prints them.
std::string OtherText(Random& random) {
    static const char* const kWords[] = {"Surname", "Given names", "Nationality", "Date of birth", "Sex", "Place of birth",
                                         "Date of issue", "Date of expiry", "Authority", "Holder's signature", "Type", "Code"};
    std::string text = kWords[random.Int(0, 11)];
    if (random.Chance(0.5)) {
        text = "";
        for (int i = random.Int(4, 14); i > 0; --i) text += random.Chance(0.2) ? static_cast<char>('0' + random.Int(0, 9)) : static_cast<char>('A' + random.Int(0, 25));
        if (random.Chance(0.4)) {  // a date, its year drawn first
            const int year = random.Int(1950, 2035);
            const char month = static_cast<char>('A' + random.Int(0, 25));
            const int day = random.Int(1, 28);
            text += " " + std::to_string(day) + " " + std::string(1, month) + "EC " + std::to_string(year);
        }
    }
    return text;
}

bool PrintPage(const Plan& plan, Random& random, double printScale, Page& page) {
    const Fonts& fonts = ThreadFonts();
    if (!fonts.ocrb || !fonts.sans) return false;
    page.capHeight = plan.glyphHeight * printScale;
    const int em = EmFor(*fonts.ocrb, page.capHeight);
    page.pitch = page.capHeight * plan.pitchRatio;
    page.spacing = page.capHeight * plan.spacing;
    const int n = plan.layout->lines;
    page.zoneWidth = page.pitch * plan.layout->length;
    page.zoneHeight = page.spacing * (n - 1) + page.capHeight;
    const int pad = static_cast<int>(page.capHeight);
    page.zone.Init(-pad, -pad, static_cast<int>(page.zoneWidth) + 2 * pad, static_cast<int>(page.zoneHeight) + 2 * pad);
    render::LineOptions options;
    options.pixelSize = em;
    options.margin = 4 + pad / 4;
    options.boldness = plan.boldness * page.capHeight;
    for (int i = 0; i < n; ++i) {
        render::RenderedLine line;
        if (!render::RenderLine(*fonts.ocrb, render::FromUtf8(plan.lines[static_cast<size_t>(i)]), options, line)) return false;
        PrintLine(page.zone, line, 0, page.spacing * i, page.pitch);
    }
    if (plan.printer == Printer::Inkjet) Inkjet(page.zone, random, page.capHeight);
    if (plan.printer == Printer::Embossed) Emboss(page.zone, random, page.capHeight);
    // Other print above the zone: lines of labels and values, up to six capitals' heights up (the
    // capture shows at most five above the zone).
    const int reach = static_cast<int>(6 * page.capHeight);
    page.text.Init(static_cast<int>(-4 * page.capHeight), -reach, static_cast<int>(page.zoneWidth + 8 * page.capHeight), reach);
    double y = -page.capHeight * random.Uniform(1.6, 2.6);
    while (y > -reach) {
        const double size = page.capHeight * random.Uniform(0.45, 1.1);
        render::LineOptions text;
        text.pixelSize = std::max(6, static_cast<int>(size * 1.4));
        text.margin = 2;
        render::RenderedLine rendered;
        const double x = random.Uniform(-2, 0.75) * page.zoneWidth / 2 + page.zoneWidth / 4;
        if (render::RenderLine(*fonts.sans, render::FromUtf8(OtherText(random)), text, rendered))
            PrintLine(page.text, rendered, x, y - size, 0);
        y -= size * random.Uniform(1.6, 3.2);
    }
    return true;
}

// The page's reflectance at a point of print coordinates (bilinear in the layers).
struct Scene {
    const Plan& plan;
    const Page& page;
    double pageLeft, pageRight, pageBottom;  // the page's edges (print pixels)

    float Cover(const Layer& layer, double x, double y) const {
        const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        const float fx = static_cast<float>(x - ix), fy = static_cast<float>(y - iy);
        return (layer.Get(ix, iy) * (1 - fx) + layer.Get(ix + 1, iy) * fx) * (1 - fy) +
               (layer.Get(ix, iy + 1) * (1 - fx) + layer.Get(ix + 1, iy + 1) * fx) * fy;
    }
    // The guilloche's darkening at a point (0 on plain paper).
    double Guilloche(double x, double y) const {
        const double c = page.capHeight;
        return plan.guilloche > 0 ? plan.guilloche * (0.5 + 0.5 * std::sin(x / c * 2.1 + 3.0 * std::sin(y / c * 0.7))) : 0.0;
    }
    // The reflectance at a point, the guilloche's darkening there given (it changes slowly: one
    // value serves a capture pixel's samples).
    void Reflectance(double x, double y, double wave, float out[3]) const {
        if (x < pageLeft || x > pageRight || y > pageBottom) {
            for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(plan.background[k]);
            return;
        }
        const float zone = Cover(page.zone, x, y), text = Cover(page.text, x, y);
        for (int k = 0; k < 3; ++k) {
            const double paper = plan.paper[k] * (1 - wave * (k == 1 ? 0.6 : 1.0));
            const double ink = plan.ink[k];
            out[k] = static_cast<float>(paper * (1 - zone * (1 - ink / paper)) * (1 - text * (1 - ink / paper)));
        }
    }
};

// ---------------------------------------------------------------------------------------------
// The camera.

// The homography from print coordinates to the capture: scaled to the glyph height (and the
// print's width), turned, seen with one side of the page further away, then moved so that the
// zone and its margins start at the capture's origin.  Gives the capture's size.
photo::Homography Camera(const Plan& plan, const Page& page, double printScale, int& width, int& height) {
    const double s = 1.0 / printScale;
    const double W = page.zoneWidth, H = std::max(page.zoneHeight, 0.6 * page.zoneWidth);  // the page's extent
    const double top = page.zoneHeight / 2 - H / 2;
    double from[4][2] = {{0, top}, {W, top}, {W, top + H}, {0, top + H}};
    double quad[4][2];
    for (int i = 0; i < 4; ++i) {
        quad[i][0] = (from[i][0] - W / 2) * s * plan.widthScale;
        quad[i][1] = (from[i][1] - page.zoneHeight / 2) * s;
    }
    const int a = plan.keySide, b = (plan.keySide + 1) % 4;
    const double k = plan.keystone / 2, ax = quad[a][0], ay = quad[a][1], bx = quad[b][0], by = quad[b][1];
    quad[a][0] += (bx - ax) * k, quad[a][1] += (by - ay) * k;
    quad[b][0] += (ax - bx) * k, quad[b][1] += (ay - by) * k;
    const double t = plan.angle * kPi / 180, ct = std::cos(t), st = std::sin(t);
    for (auto& q : quad) {
        const double x = q[0], y = q[1];
        q[0] = ct * x - st * y, q[1] = st * x + ct * y;
    }
    photo::Homography h = photo::Solve(from, quad);
    // The zone's box in the capture, with its margins.
    const double c = plan.glyphHeight;
    double minX = 1e18, maxX = -1e18, minY = 1e18, maxY = -1e18;
    for (const double zx : {0.0, page.zoneWidth})
        for (const double zy : {0.0, page.zoneHeight}) {
            double u, v;
            photo::Map(h, zx, zy, u, v);
            minX = std::min(minX, u), maxX = std::max(maxX, u), minY = std::min(minY, v), maxY = std::max(maxY, v);
        }
    double left = plan.margin[0] * c, right = plan.margin[1] * c;
    const double room = kMaxCaptureWidth - (maxX - minX);
    if (left + right > room) {
        const double cut = std::max(0.0, room) / (left + right);
        left *= cut, right *= cut;
    }
    minX -= left, maxX += right, minY -= plan.margin[2] * c, maxY += plan.margin[3] * c;
    width = std::min(kMaxCaptureWidth, static_cast<int>(std::ceil(maxX - minX)));
    height = static_cast<int>(std::ceil(maxY - minY));
    for (int i = 0; i < 4; ++i) quad[i][0] -= minX, quad[i][1] -= minY;
    return photo::Solve(from, quad);
}

// The light falling on the page at a capture pixel (the lamp's fall-off and the blinds' shadows)
// and the glare there.
class Light {
public:
    Light(const Plan& plan, int width, int height, double zoneX0, double zoneX1, double zoneY0, double zoneY1)
        : m_plan(plan), m_width(width), m_height(height),
          m_lampX(std::cos(plan.lampAngle)), m_lampY(std::sin(plan.lampAngle)),
          m_blindsX(std::cos(plan.blindsAngle)), m_blindsY(std::sin(plan.blindsAngle)),
          m_glareCos(std::cos(plan.glareAngle)), m_glareSin(std::sin(plan.glareAngle)),
          m_glareX(zoneX0 + plan.glareAlong * (zoneX1 - zoneX0)), m_glareY(zoneY0 + plan.glareAcross * (zoneY1 - zoneY0)) {
        m_reach = std::fabs(m_lampX) * width + std::fabs(m_lampY) * height;
    }

    double Shade(double x, double y) const {
        double light = 1;
        // The lamp: falling off along its direction across the capture.
        const double along = std::clamp(((x - m_width / 2.0) * m_lampX + (y - m_height / 2.0) * m_lampY) / m_reach + 0.5, 0.0, 1.0);
        light *= 1 - (1 - m_plan.lampLow) * along * along * (3 - 2 * along);
        if (m_plan.blinds) {
            const double period = m_plan.blindsPeriod * m_plan.glyphHeight;
            double phase = (x * m_blindsX + y * m_blindsY) / period + m_plan.blindsPhase;
            phase -= std::floor(phase);
            // Into the shadow band [0, duty) of the period or out of it, soft at both edges.
            const double soft = std::max(m_plan.blindsSoft / 2, 1e-3), duty = m_plan.blindsDuty;
            const double s = phase < duty ? std::clamp(0.5 + std::min(phase, duty - phase) / soft, 0.0, 1.0)
                                          : std::clamp(0.5 - std::min(phase - duty, 1 - phase) / soft, 0.0, 1.0);
            light *= 1 - m_plan.blindsDepth * s;
        }
        return light;
    }

    // The glare's share of full light at (x, y): an elongated spot over the zone.
    double Glare(double x, double y) const {
        if (!m_plan.glare) return 0;
        const double r = m_plan.glareRadius * m_plan.glyphHeight;
        const double u = ((x - m_glareX) * m_glareCos + (y - m_glareY) * m_glareSin) / (r * m_plan.glareStretch);
        const double v = (-(x - m_glareX) * m_glareSin + (y - m_glareY) * m_glareCos) / r;
        const double d2 = u * u + v * v;
        return d2 < 16 ? m_plan.glareStrength * std::exp(-d2 / 2) : 0.0;
    }

private:
    const Plan& m_plan;
    int m_width, m_height;
    double m_lampX, m_lampY, m_reach = 1, m_blindsX, m_blindsY, m_glareCos, m_glareSin, m_glareX, m_glareY;
};

// Motion blur: each pixel the mean along a segment of the given length and direction.
void MotionBlur(photo::Planes& img, double length, double angle) {
    if (length < 1) return;
    const int steps = static_cast<int>(std::ceil(length)) + 1;
    const double dx = std::cos(angle) * length / (steps - 1), dy = std::sin(angle) * length / (steps - 1);
    const photo::Planes in = img;
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                float sum = 0;
                for (int i = 0; i < steps; ++i) {
                    const double t = i - (steps - 1) / 2.0;
                    const double sx = std::clamp(x + t * dx, 0.0, img.width - 1.0), sy = std::clamp(y + t * dy, 0.0, img.height - 1.0);
                    const int ix = std::min(static_cast<int>(sx), img.width - 2 < 0 ? 0 : img.width - 2);
                    const int iy = std::min(static_cast<int>(sy), img.height - 2 < 0 ? 0 : img.height - 2);
                    const float fx = static_cast<float>(sx - ix), fy = static_cast<float>(sy - iy);
                    const int jx = std::min(ix + 1, img.width - 1), jy = std::min(iy + 1, img.height - 1);
                    sum += (in.At(k, ix, iy) * (1 - fx) + in.At(k, jx, iy) * fx) * (1 - fy) +
                           (in.At(k, ix, jy) * (1 - fx) + in.At(k, jx, jy) * fx) * fy;
                }
                img.At(k, x, y) = sum / static_cast<float>(steps);
            }
}

// A phone's sharpening: the image plus `amount` of its difference from a blurred copy (rims of
// light and dark along every edge).
void Sharpen(photo::Planes& img, double amount, double radius) {
    if (amount <= 0) return;
    photo::Planes soft = img;
    photo::Blur(soft, radius);
    for (int k = 0; k < 3; ++k)
        for (size_t i = 0; i < img.c[k].size(); ++i) img.c[k][i] += static_cast<float>(amount) * (img.c[k][i] - soft.c[k][i]);
}

// The scene through the camera's lens onto the sensor: 2x2 samples a pixel.
photo::Planes Expose(const Plan& plan, const Scene& scene, const photo::Homography& toCapture, int width, int height) {
    const double zw = scene.page.zoneWidth, zh = scene.page.zoneHeight;
    double corners[4][2] = {{0, 0}, {zw, 0}, {zw, zh}, {0, zh}}, mapped[4][2];
    double x0 = 1e18, x1 = -1e18, y0 = 1e18, y1 = -1e18;
    for (int i = 0; i < 4; ++i) {
        photo::Map(toCapture, corners[i][0], corners[i][1], mapped[i][0], mapped[i][1]);
        x0 = std::min(x0, mapped[i][0]), x1 = std::max(x1, mapped[i][0]);
        y0 = std::min(y0, mapped[i][1]), y1 = std::max(y1, mapped[i][1]);
    }
    const photo::Homography toPage = photo::Solve(mapped, corners);
    const Light light(plan, width, height, x0, x1, y0, y1);
    const double exposure = plan.paperLevel / std::max({plan.paper[0], plan.paper[1], plan.paper[2]});
    photo::Planes out;
    out.Init(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float sum[3] = {0, 0, 0};
            double cx, cy;
            photo::Map(toPage, x + 0.5, y + 0.5, cx, cy);
            const double wave = scene.Guilloche(cx, cy);
            for (const double oy : {0.25, 0.75})
                for (const double ox : {0.25, 0.75}) {
                    double px, py;
                    photo::Map(toPage, x + ox, y + oy, px, py);
                    float r[3];
                    scene.Reflectance(px, py, wave, r);
                    for (int k = 0; k < 3; ++k) sum[k] += r[k] / 4;
                }
            const double shade = light.Shade(x + 0.5, y + 0.5), glare = light.Glare(x + 0.5, y + 0.5);
            for (int k = 0; k < 3; ++k) {
                const double v = exposure * sum[k] * shade * plan.gain[k];
                out.At(k, x, y) = static_cast<float>(v + 255 * glare);  // reflected light adds to every grey
            }
        }
    return out;
}

void AddNoise(photo::Planes& img, const Plan& plan, Random& random) {
    if (plan.readNoise <= 0 && plan.shotNoise <= 0) return;
    for (auto& plane : img.c)
        for (float& v : plane) {
            const double sigma = std::sqrt(plan.readNoise * plan.readNoise + plan.shotNoise * std::max(0.f, v));
            v += static_cast<float>(sigma * random.Normal());
        }
}

bool ToImage(const photo::Planes& img, CRawImage& out) {
    if (!out.Init(img.width, img.height, 24, 300)) return false;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            for (int k = 0; k < 3; ++k)
                out.m_ppRows[y][3 * x + k] = static_cast<unsigned char>(std::clamp(static_cast<int>(std::lround(img.At(k, x, y))), 0, 255));
    return true;
}

}  // namespace

const std::vector<std::string>& CaptureTags() {
    static const std::vector<std::string> tags = {
        "laser", "inkjet", "embossed", "bold", "light", "wide", "narrow", "small", "perspective", "slant", "turned",
        "defocus", "motion", "sharpen", "jpeg", "lowlight", "cast", "coloured-light", "blinds", "lamp", "glare"};
    return tags;
}

Capture MakeCapture(uint64_t seed, const CaptureOptions& options) {
    const Plan plan = MakePlan(seed, options);
    Capture capture;
    capture.kind = plan.layout->kind;
    capture.lines = plan.lines;
    capture.glyphHeight = plan.glyphHeight;
    for (const std::string& tag : CaptureTags())
        if (plan.tags.count(tag)) capture.effects.push_back(tag);
    // Printed at about twice the capture's scale (at least 24 and at most 48 pixels a capital),
    // then sampled by the camera.
    const double printScale = std::clamp(2.0 * plan.glyphHeight, 24.0, 48.0) / plan.glyphHeight;
    Page page;
    Random pageRandom = StreamOf(seed, kPage);
    if (!PrintPage(plan, pageRandom, printScale, page)) return capture;
    const double c = page.capHeight;
    const Scene scene{plan, page, -plan.pageEdge[1] * c, page.zoneWidth + plan.pageEdge[2] * c,
                      page.zoneHeight + plan.pageEdge[0] * c};
    int width = 0, height = 0;
    const photo::Homography toCapture = Camera(plan, page, printScale, width, height);
    photo::Planes img = Expose(plan, scene, toCapture, width, height);
    photo::Blur(img, plan.defocus);
    MotionBlur(img, plan.motionLength, plan.motionAngle);
    Random sensor = StreamOf(seed, kSensor);
    AddNoise(img, plan, sensor);
    Sharpen(img, plan.sharpenAmount, plan.sharpenRadius);
    if (plan.quality > 0) {
        capture.jpeg = photo::EncodeJpeg(img, plan.quality);
        if (capture.jpeg.empty() || capture.image.Load(capture.jpeg.data(), static_cast<int>(capture.jpeg.size()), 0) != 0 ||
            capture.image.m_nBitCount != 24)
            capture.image = CRawImage();
        return capture;
    }
    if (!ToImage(img, capture.image)) capture.image = CRawImage();
    return capture;
}

}  // namespace capture
