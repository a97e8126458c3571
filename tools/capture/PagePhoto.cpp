#include "tools/capture/PagePhoto.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/capture/ZoneContent.h"
#include "tools/photodev/PhotoScene.h"
#include "tools/sampledata/DocumentLayout.h"
#include "tools/sampledata/PageRender.h"

namespace capture {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kZonePitch = 25;      // the sample pages' zone pitch (2.54 mm at 10 pixels a mm)
constexpr int kZoneInkHeight = 24;  // their zone capitals' height
constexpr int kZoneFontSize = 34;   // the OCR-B size that prints them
constexpr unsigned char kSheetPaper = 240;

// The streams of a seed: each part of a photograph draws from its own.
enum Stream : uint64_t { kContent = 1, kPage = 2, kDense = 3, kCamera = 4, kScene = 5 };

Random StreamOf(uint64_t seed, Stream stream) {
    Random mix(seed ^ (static_cast<uint64_t>(stream) * 0x9E3779B97F4A7C15ull));
    mix.Next();
    return Random(mix.Next() + static_cast<uint64_t>(stream));
}

// The photograph's draws from a stream of the seed.
class SeedDraws : public photo::Draws {
public:
    explicit SeedDraws(Random& random) : m_random(random) {}
    double Uniform() override { return m_random.Uniform(); }
    float Normal(float sigma) override { return static_cast<float>(sigma * m_random.Normal()); }

private:
    Random& m_random;
};

const char* KindCode(const std::string& layout) {
    if (layout == "TD1") return "td1";
    if (layout == "TD2") return "td2";
    if (layout == "TD3") return "td3";
    if (layout == "MRV-A") return "mrva";
    return "mrvb";
}

// Fillers as blanks, the ends' trimmed.
std::string Words(const std::string& field) {
    std::string text = field;
    std::replace(text.begin(), text.end(), '<', ' ');
    const size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The holder the zone describes, for the page's printed fields.
sampledata::Person PersonOf(const Layout& layout, const std::vector<std::string>& z) {
    const bool card = layout.lines == 3;
    const std::string names = card ? z[2] : z[0].substr(5);
    const size_t split = names.find("<<");
    sampledata::Person p;
    p.surname = Words(names.substr(0, split));
    p.givenNames = split == std::string::npos ? std::string() : Words(names.substr(split + 2));
    std::string number = card ? z[0].substr(5, 9) : z[1].substr(0, 9);
    number.erase(std::remove(number.begin(), number.end(), '<'), number.end());
    p.number = number;
    p.birth = card ? z[1].substr(0, 6) : z[1].substr(13, 6);
    p.expiry = card ? z[1].substr(8, 6) : z[1].substr(21, 6);
    const char sex = card ? z[1][7] : z[1][20];
    p.sex = sex == '<' ? 'X' : sex;
    p.nationality = card ? z[1].substr(15, 3) : z[1].substr(10, 3);
    return p;
}

// The faces a page prints, opened once a thread (a face is not shared between threads).
const sampledata::Fonts* ThreadFonts() {
    thread_local sampledata::Fonts fonts;
    thread_local const bool open = fonts.Open();
    return open ? &fonts : nullptr;
}

// A word of capitals and digits.
std::string Word(Random& random, int shortest, int longest) {
    const int length = random.Int(shortest, longest);
    const bool digits = random.Chance(0.3);
    std::string word;
    for (int i = 0; i < length; ++i) {
        const int c = digits ? random.Int(0, 9) : random.Int(0, 25);
        word += static_cast<char>(digits ? '0' + c : 'A' + c);
    }
    return word;
}

// A line of OCR-B characters like a zone's: words and numbers between filler runs, often ending
// in a long run of fillers.
std::string ZoneLikeLine(Random& random, size_t length) {
    std::string line;
    while (line.size() < length) {
        line += Word(random, 2, 10);
        const int run = random.Chance(0.25) ? random.Int(6, 20) : random.Int(1, 3);
        line += std::string(static_cast<size_t>(run), '<');
    }
    line.resize(length, '<');
    return line;
}

// Print above the page: its lines and rules in the sheet's pixels.
struct Rule {
    int left, top, right, bottom;
};
struct DensePrint {
    std::vector<sampledata::PrintedLine> lines;  // x, y in the sheet's pixels (made units later)
    std::vector<Rule> rules;
    int height = 0;
};

sampledata::PrintedLine Printed(sampledata::Face face, int x, int y, int size, const std::string& text, int pitch = 0) {
    sampledata::PrintedLine line;
    line.face = face;
    line.x = x;
    line.y = y;
    line.pixelSize = size;
    line.text = text;
    line.pitch = pitch;
    return line;
}

// Pairs of zone-like lines whose check digits fail (not a zone of any layout).
void DenseLines(DensePrint& dense, Random& random, int width, int pairs) {
    const size_t length = random.Chance(0.5) ? 44 : 36;
    const int left = random.Int(20, std::max(21, width - static_cast<int>(length) * kZonePitch - 20));
    const int spacing = random.Int(58, 66), step = random.Int(190, 240);
    int y = random.Int(40, 90);
    for (int p = 0; p < pairs; ++p, y += step) {
        std::vector<std::string> pair(2);
        pair[0] = ZoneLikeLine(random, length);
        pair[1] = ZoneLikeLine(random, length);
        for (const Layout& layout : Layouts())
            if (layout.lines == 2 && static_cast<size_t>(layout.length) == length && ZoneChecksAgree(layout, pair))
                pair[1].back() = pair[1].back() == '1' ? '2' : '1';
        dense.lines.push_back(Printed(sampledata::Face::OcrB, left, y, kZoneFontSize, pair[0], kZonePitch));
        dense.lines.push_back(Printed(sampledata::Face::OcrB, left, y + spacing, kZoneFontSize, pair[1], kZonePitch));
    }
    dense.height = y + 40;
}

// A ruled table with words and numbers in its cells.
void DenseTable(DensePrint& dense, Random& random, int width) {
    const int rows = random.Int(4, 9), columns = random.Int(3, 6), rowHeight = random.Int(40, 60);
    const int left = random.Int(20, 80), right = width - random.Int(20, 80), top = random.Int(40, 90);
    const int size = random.Int(18, 26), cell = (right - left) / columns;
    for (int r = 0; r <= rows; ++r) dense.rules.push_back({left, top + r * rowHeight, right, top + r * rowHeight + 2});
    for (int c = 0; c <= columns; ++c) dense.rules.push_back({left + c * cell, top, left + c * cell + 2, top + rows * rowHeight});
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const std::string text = Word(random, 3, std::max(4, cell / size));
            dense.lines.push_back(Printed(sampledata::Face::DejaVu, left + c * cell + 8, top + r * rowHeight + (rowHeight - size) / 2,
                                          size, text));
        }
    dense.height = top + rows * rowHeight + 50;
}

// Rows of text.
void DenseText(DensePrint& dense, Random& random, int width) {
    const int rows = random.Int(6, 16), size = random.Int(20, 34);
    const int left = random.Int(20, 120), step = size * random.Int(15, 22) / 10;
    int y = random.Int(40, 90);
    for (int r = 0; r < rows; ++r, y += step) {
        std::string text;
        const int room = (width - left - 40) / (size * 7 / 10);
        while (static_cast<int>(text.size()) < room - 12) text += (text.empty() ? "" : " ") + Word(random, 2, 9);
        dense.lines.push_back(Printed(random.Chance(0.3) ? sampledata::Face::DejaVuMono : sampledata::Face::DejaVu, left, y, size, text));
    }
    dense.height = y + 40;
}

// The grey page (or the sheet with the print above it) and where the zone lies on it: its ink's
// corners, top-left first, clockwise.
struct Sheet {
    CRawImage grey;
    double zone[4][2] = {};
};

bool PrintSheet(const sampledata::Document& doc, const sampledata::Fonts& fonts, const std::string& dense, int pairs,
                Random& random, Sheet& sheet) {
    CRawImage page;
    if (!sampledata::RenderPage(doc, fonts, page)) return false;
    const int W = page.m_nWidth, H = page.m_nHeight;
    std::vector<const sampledata::PrintedLine*> zone;
    for (const sampledata::PrintedLine& line : doc.lines)
        if (line.face == sampledata::Face::OcrB && line.pitch > 0) zone.push_back(&line);
    const double left = static_cast<double>(static_cast<long long>(zone.front()->x) * W / 10000);
    const double top = static_cast<double>(static_cast<long long>(zone.front()->y) * H / 10000);
    const double bottom = static_cast<double>(static_cast<long long>(zone.back()->y) * H / 10000 + kZoneInkHeight);
    const double right = left + static_cast<double>(zone.front()->text.size() * kZonePitch);
    if (dense == "none") {
        sheet.grey = page;
        const double corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        std::copy(&corners[0][0], &corners[0][0] + 8, &sheet.zone[0][0]);
        return true;
    }
    const int width = W + random.Int(0, W / 2);
    DensePrint print;
    if (dense == "lines") DenseLines(print, random, width, pairs);
    if (dense == "table") DenseTable(print, random, width);
    if (dense == "text") DenseText(print, random, width);
    const int offset = random.Int(0, width - W), height = print.height + H;
    if (!sheet.grey.Init(width, height, 8, 300)) return false;
    for (int y = 0; y < height; ++y) std::fill(sheet.grey.m_ppRows[y], sheet.grey.m_ppRows[y] + width, kSheetPaper);
    for (const Rule& rule : print.rules)
        for (int y = std::max(0, rule.top); y < std::min(height, rule.bottom); ++y)
            for (int x = std::max(0, rule.left); x < std::min(width, rule.right); ++x) sheet.grey.m_ppRows[y][x] = 70;
    for (sampledata::PrintedLine line : print.lines) {
        // Pixels to the sheet's template units (rounded up, so that they come back to the pixel).
        line.x = static_cast<int>((static_cast<long long>(line.x) * 10000 + width - 1) / width);
        line.y = static_cast<int>((static_cast<long long>(line.y) * 10000 + height - 1) / height);
        if (!sampledata::DrawPrintedLine(sheet.grey, line, fonts)) return false;
    }
    for (int y = 0; y < H; ++y) std::copy(page.m_ppRows[y], page.m_ppRows[y] + W, sheet.grey.m_ppRows[print.height + y] + offset);
    const double corners[4][2] = {{left + offset, top + print.height},
                                  {right + offset, top + print.height},
                                  {right + offset, bottom + print.height},
                                  {left + offset, bottom + print.height}};
    std::copy(&corners[0][0], &corners[0][0] + 8, &sheet.zone[0][0]);
    return true;
}

// The grey sheet in colour: tinted paper and a guilloche of fine coloured curves over it all.
photo::Planes Colour(const CRawImage& grey, Random& random) {
    double paper[3], ink[3];
    for (double& p : paper) p = random.Uniform(0.86, 1.0);
    for (double& k : ink) k = random.Uniform(0.15, 1.0);
    const double strength = random.Chance(0.75) ? random.Uniform(0.04, 0.22) : 0.0;
    const double f1 = random.Uniform(0.03, 0.09), f2 = random.Uniform(0.004, 0.02), bend = random.Uniform(2.0, 9.0);
    const double sharpness = random.Uniform(2.0, 8.0);
    photo::Planes out;
    out.Init(grey.m_nWidth, grey.m_nHeight);
    for (int y = 0; y < grey.m_nHeight; ++y)
        for (int x = 0; x < grey.m_nWidth; ++x) {
            const double wave = 0.5 + 0.5 * std::sin(x * f1 + bend * std::sin(y * f2) + 0.7 * std::sin(y * f1 * 0.9));
            const double line = strength * std::pow(wave, sharpness);
            const double v = grey.m_ppRows[y][x];
            for (int k = 0; k < 3; ++k) out.At(k, x, y) = static_cast<float>(v * paper[k] * (1 - line * ink[k]));
        }
    return out;
}

// The planes turned by quarter turns clockwise, and a point of them to the turned planes.
photo::Planes TurnedPlanes(const photo::Planes& in, int quarters) {
    if (quarters % 4 == 0) return in;
    photo::Planes out;
    const bool side = quarters % 2 == 1;
    out.Init(side ? in.height : in.width, side ? in.width : in.height);
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                const int sx = quarters == 1 ? y : (quarters == 2 ? in.width - 1 - x : in.width - 1 - y);
                const int sy = quarters == 1 ? in.height - 1 - x : (quarters == 2 ? in.height - 1 - y : x);
                out.At(k, x, y) = in.At(k, sx, sy);
            }
    return out;
}

void TurnPoint(double w, double h, int quarters, double& x, double& y) {
    const double px = x, py = y;
    if (quarters == 1) x = h - py, y = px;
    if (quarters == 2) x = w - px, y = h - py;
    if (quarters == 3) x = py, y = w - px;
}

}  // namespace

const std::vector<FrameSize>& PagePhotoFrames() {
    static const std::vector<FrameSize> frames = {{1920, 1080}, {2560, 1440}, {3264, 2448}, {4032, 3024}};
    return frames;
}

std::string PagePhoto::Note() const {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "frame %dx%d stored %d angle %.1f text %.1f pitch %.1f key %.2f light %.2f glare %.2f blur %.2f noise %.1f q %d dense %s",
                  width, height, stored, angle, text, pitch, keystone, light, glare, blur, noise, quality, dense.c_str());
    std::string note = buffer;
    if (dense == "lines") note += " pairs " + std::to_string(densePairs);
    note += " zone";
    for (const auto& corner : zone) {
        std::snprintf(buffer, sizeof buffer, " %.0f,%.0f", corner[0], corner[1]);
        note += buffer;
    }
    return note;
}

PagePhoto MakePagePhoto(uint64_t seed) {
    PagePhoto shot;
    // The zone and the page.
    Random content = StreamOf(seed, kContent);
    const std::vector<Layout>& layouts = Layouts();
    const Layout& layout = layouts[static_cast<size_t>(content.Int(0, static_cast<int>(layouts.size()) - 1))];
    shot.kind = layout.kind;
    shot.lines = RandomZone(content, layout);
    Random pageRandom = StreamOf(seed, kPage);
    const double storedDraw = pageRandom.Uniform();
    shot.stored = storedDraw < 0.6 ? 0 : (storedDraw < 0.75 ? 90 : (storedDraw < 0.9 ? 270 : 180));
    const double denseDraw = pageRandom.Uniform();
    shot.dense = denseDraw < 0.12 ? "lines" : (denseDraw < 0.2 ? "table" : (denseDraw < 0.28 ? "text" : "none"));
    const int pairs = pageRandom.Int(2, 5);
    if (shot.dense == "lines") shot.densePairs = pairs;
    // The camera.
    Random camera = StreamOf(seed, kCamera);
    const FrameSize frame = PagePhotoFrames()[static_cast<size_t>(camera.Int(0, static_cast<int>(PagePhotoFrames().size()) - 1))];
    const bool portrait = camera.Chance(0.5);
    shot.width = portrait ? frame.height : frame.width;
    shot.height = portrait ? frame.width : frame.height;
    const bool anyAngle = camera.Chance(0.15);
    const double level = camera.Uniform(-35, 35), any = camera.Uniform(-180, 180);
    const bool quarter = camera.Chance(0.3);
    const int quarters = camera.Int(1, 3);
    shot.angle = anyAngle ? any : level + (quarter ? 90.0 * quarters : 0.0);
    if (shot.angle > 180) shot.angle -= 360;
    shot.keystone = camera.Uniform(0, 0.25);
    const double pitchDraw = camera.Uniform();
    shot.light = camera.Uniform(0.5, 0.95);
    const bool glare = camera.Chance(1.0 / 3);
    const double glareStrength = camera.Uniform(0.6, 0.95);
    shot.glare = glare ? glareStrength : 0.0;
    const double blurDraw = camera.Uniform();
    shot.noise = camera.Uniform(2, 8);
    shot.quality = 70 + camera.Int(0, 22);

    const sampledata::Fonts* fonts = ThreadFonts();
    const sampledata::Kind* kind = sampledata::FindKind(KindCode(shot.kind));
    if (fonts == nullptr || kind == nullptr) return shot;
    sampledata::Document doc = sampledata::MakeDocument(*kind, PersonOf(layout, shot.lines));
    // A field the zone leaves empty (a holder of one name) is not printed.
    doc.lines.erase(std::remove_if(doc.lines.begin(), doc.lines.end(), [](const sampledata::PrintedLine& line) { return line.text.empty(); }),
                    doc.lines.end());
    size_t next = 0;
    for (sampledata::PrintedLine& line : doc.lines)
        if (line.face == sampledata::Face::OcrB && line.pitch > 0 && next < shot.lines.size()) line.text = shot.lines[next++];
    Random dense = StreamOf(seed, kDense);
    Sheet sheet;
    if (!PrintSheet(doc, *fonts, shot.dense, pairs, dense, sheet)) return shot;
    const int quarterTurns = shot.stored / 90;
    const photo::Planes stored = TurnedPlanes(Colour(sheet.grey, pageRandom), quarterTurns);
    const double sw = sheet.grey.m_nWidth, sh = sheet.grey.m_nHeight;
    for (auto& corner : sheet.zone) TurnPoint(sw, sh, quarterTurns, corner[0], corner[1]);

    // The pitch as far as the page fits the frame at its angle (a pitch under 10 only where it
    // cannot be larger).
    photo::Conditions c;
    c.frameW = shot.width;
    c.frameH = shot.height;
    c.angle = shot.angle;
    c.keystone = shot.keystone;
    const double most = kZonePitch * photo::LargestScale(stored.width, stored.height, c.angle, c.frameW, c.frameH);
    const double high = std::min(40.0, most), low = std::min(10.0, 0.85 * high);
    c.scale = low * std::pow(high / low, pitchDraw) / kZonePitch;
    c.light = shot.light;
    c.glare = shot.glare;
    c.blur = c.scale * kZonePitch * 0.09 * blurDraw;
    c.noise = shot.noise;
    c.quality = shot.quality;
    Random sceneRandom = StreamOf(seed, kScene);
    SeedDraws draws(sceneRandom);
    const photo::Planes photograph = photo::Photograph(stored, c, draws);
    shot.blur = c.blur;
    // The zone in the frame, through the map of the page's corners onto where they fell.
    const double from[4][2] = {{0, 0}, {static_cast<double>(stored.width), 0},
                               {static_cast<double>(stored.width), static_cast<double>(stored.height)},
                               {0, static_cast<double>(stored.height)}};
    const photo::Homography toFrame = photo::Solve(from, c.corners);
    for (int i = 0; i < 4; ++i) photo::Map(toFrame, sheet.zone[i][0], sheet.zone[i][1], shot.zone[i][0], shot.zone[i][1]);
    const double topLength = std::hypot(shot.zone[1][0] - shot.zone[0][0], shot.zone[1][1] - shot.zone[0][1]);
    const double bottomLength = std::hypot(shot.zone[2][0] - shot.zone[3][0], shot.zone[2][1] - shot.zone[3][1]);
    shot.pitch = (topLength + bottomLength) / 2 / static_cast<double>(layout.length);
    shot.text = std::atan2(shot.zone[1][1] - shot.zone[0][1], shot.zone[1][0] - shot.zone[0][0]) * 180 / kPi;
    shot.jpeg = photo::EncodeJpeg(photograph, shot.quality);
    return shot;
}

}  // namespace capture
