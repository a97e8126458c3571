#include "tools/capture/PagePhoto.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>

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
enum Stream : uint64_t { kContent = 1, kPage = 2, kDense = 3, kCamera = 4, kScene = 5, kAdded = 6 };

// The added conditions, each on kAddedShare of the seeds (drawn from the stream kAdded, which no
// other condition draws from, so that the photographs of the seeds outside their share are those
// made before they were added).
constexpr const char* kAddedConditions[] = {"near-above", "near-below", "near-beside", "twin-cards", "beside-lines",
                                            "stray",      "stray-visa", "blur-12mp",   "glare-turned"};
constexpr double kAddedShare = 0.05;
constexpr int kStrayPlaces10 = 18;       // a stray line's distance from the zone's line, tenths of a place
constexpr int kVisaSpacing10 = 43;       // a visa's lines' distance, tenths of their capitals' height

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

// Two zone-like lines whose check digits fail (not a zone of any layout).
std::vector<std::string> ZoneLikePair(Random& random, size_t length) {
    std::vector<std::string> pair(2);
    pair[0] = ZoneLikeLine(random, length);
    pair[1] = ZoneLikeLine(random, length);
    for (const Layout& layout : Layouts())
        if (layout.lines == 2 && static_cast<size_t>(layout.length) == length && ZoneChecksAgree(layout, pair))
            pair[1].back() = pair[1].back() == '1' ? '2' : '1';
    return pair;
}

// Pairs of zone-like lines whose check digits fail (not a zone of any layout).
void DenseLines(DensePrint& dense, Random& random, int width, int pairs) {
    const size_t length = random.Chance(0.5) ? 44 : 36;
    const int left = random.Int(20, std::max(21, width - static_cast<int>(length) * kZonePitch - 20));
    const int spacing = random.Int(58, 66), step = random.Int(190, 240);
    int y = random.Int(40, 90);
    for (int p = 0; p < pairs; ++p, y += step) {
        const std::vector<std::string> pair = ZoneLikePair(random, length);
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

// A condition of the added share as PrintSheet prints it (the draws of where and what come from
// its own stream as it prints).
struct Addition {
    std::string name = "none";
    std::string side;                              // near-beside: "left", "right"; twin-cards: the
                                                   // other card's side; stray: "over", "under"
    int count = 0;                                 // near: pairs; twin-cards: blank places between
    const sampledata::Document* other = nullptr;   // twin-cards: the other card
};

// A name in OCR-B of a zone's length: two or three words of capitals, then fillers.
std::string StrayLine(Random& random, size_t length) {
    const int words = random.Int(2, 3);
    std::string line;
    for (int w = 0; w < words; ++w) {
        const int letters = random.Int(3, 9);
        if (!line.empty()) line += '<';
        for (int i = 0; i < letters; ++i) {
            const int c = random.Int(0, 25);
            line += static_cast<char>('A' + c);
        }
    }
    line.resize(length, '<');
    return line;
}

// A line in pixels drawn on an image (pixels to the image's template units rounded up, so that
// they come back to the pixel).
bool DrawPixelLine(CRawImage& image, sampledata::PrintedLine line, const sampledata::Fonts& fonts) {
    line.x = static_cast<int>((static_cast<long long>(line.x) * 10000 + image.m_nWidth - 1) / image.m_nWidth);
    line.y = static_cast<int>((static_cast<long long>(line.y) * 10000 + image.m_nHeight - 1) / image.m_nHeight);
    return sampledata::DrawPrintedLine(image, line, fonts);
}

// The page's commonest grey: its paper.
unsigned char PaperOf(const CRawImage& page) {
    std::vector<long> counts(256, 0);
    for (int y = 0; y < page.m_nHeight; ++y)
        for (int x = 0; x < page.m_nWidth; ++x) ++counts[page.m_ppRows[y][x]];
    return static_cast<unsigned char>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// The page with an added condition's print (page pixels: the zone's ink box left, top, right,
// bottom and its lines' tops): zone-like pairs near the zone, another card beside it, two
// zone-like lines past its end or a stray line over or under it, on a sheet grown to hold them.
bool AddedSheet(const CRawImage& page, const std::vector<const sampledata::PrintedLine*>& zone, const int box[4],
                const std::vector<int>& tops, const sampledata::Fonts& fonts, Addition& addition, Random& random, Sheet& sheet) {
    const int W = page.m_nWidth, H = page.m_nHeight;
    const int zl = box[0], zt = box[1], zr = box[2], zb = box[3];
    std::vector<sampledata::PrintedLine> lines;  // page pixels
    std::vector<Rule> clear;                     // page pixels, cleared to the page's paper first
    CRawImage second;
    int secondX = 0;
    const auto inkBox = [](const std::vector<sampledata::PrintedLine>& printed, int grow) {
        Rule r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const sampledata::PrintedLine& line : printed) {
            r.left = std::min(r.left, line.x - grow);
            r.top = std::min(r.top, line.y - grow);
            r.right = std::max(r.right, line.x + static_cast<int>(line.text.size()) * kZonePitch + grow);
            r.bottom = std::max(r.bottom, line.y + kZoneInkHeight + grow);
        }
        return r;
    };
    if (addition.name.rfind("near-", 0) == 0) {
        // Pairs of zone-like lines above, below or level with the zone beside it.
        const size_t length = random.Chance(0.5) ? 44 : 36;
        const int lengthPx = static_cast<int>(length) * kZonePitch;
        const int pairs = random.Int(2, 4);
        const int spacing = random.Int(58, 66);
        const int step = random.Int(190, 240);
        const int gap = random.Int(60, 200);
        const bool right = random.Chance(0.5);
        const int lowX = std::min(0, W - lengthPx), highX = std::max(0, W - lengthPx);
        const int anyX = random.Int(lowX, highX);
        const int level = random.Int(0, (pairs - 1) * step + spacing);
        const int besideGap = kZonePitch * random.Int(4, 12);
        addition.count = pairs;
        int x = anyX, y = 0;
        if (addition.name == "near-above") y = zt - gap - spacing - kZoneInkHeight - (pairs - 1) * step;
        if (addition.name == "near-below") y = zb + gap;
        if (addition.name == "near-beside") {
            addition.side = right ? "right" : "left";
            x = right ? zr + besideGap : zl - besideGap - lengthPx;
            y = zt - level;
        }
        for (int p = 0; p < pairs; ++p) {
            const std::vector<std::string> pair = ZoneLikePair(random, length);
            lines.push_back(Printed(sampledata::Face::OcrB, x, y + p * step, kZoneFontSize, pair[0], kZonePitch));
            lines.push_back(Printed(sampledata::Face::OcrB, x, y + p * step + spacing, kZoneFontSize, pair[1], kZonePitch));
        }
        clear.push_back(inkBox(lines, 12));
    } else if (addition.name == "twin-cards") {
        // The other card's zone the blank places past this one's end or before its start.
        const int blanks = random.Int(3, 7);
        const bool right = random.Chance(0.5);
        addition.count = blanks;
        addition.side = right ? "right" : "left";
        if (addition.other == nullptr || !sampledata::RenderPage(*addition.other, fonts, second)) return false;
        const int shift = (static_cast<int>(zone.front()->text.size()) + blanks) * kZonePitch;
        secondX = right ? shift : -shift;
    } else if (addition.name == "beside-lines") {
        // Two zone-like lines of the zone's length six places past its end, on its lines.
        const std::vector<std::string> pair = ZoneLikePair(random, zone.front()->text.size());
        for (size_t i = 0; i < 2 && i < tops.size(); ++i)
            lines.push_back(Printed(sampledata::Face::OcrB, zr + 6 * kZonePitch, tops[i], kZoneFontSize, pair[i], kZonePitch));
        clear.push_back(inkBox(lines, 12));
    } else if (addition.name == "stray" || addition.name == "stray-visa") {
        // A name in OCR-B of the zone's length 1.8 places over its first line or under its last
        // (the zone's lines drawn anew on the cleared band).
        const bool under = random.Chance(0.5);
        const std::string text = StrayLine(random, zone.front()->text.size());
        addition.side = under ? "under" : "over";
        const int distance = (kStrayPlaces10 * kZonePitch + 5) / 10;
        const int y = under ? tops.back() + distance : tops.front() - distance;
        lines.push_back(Printed(sampledata::Face::OcrB, zl, y, kZoneFontSize, text, kZonePitch));
        for (size_t i = 0; i < zone.size(); ++i) {
            sampledata::PrintedLine line = *zone[i];
            line.x = zl;
            line.y = tops[i];
            lines.push_back(line);
        }
        clear.push_back(inkBox(lines, 10));
    }
    // The sheet: the page and all that is added, with a margin where it reaches past the page.
    int minX = 0, minY = 0, maxX = W, maxY = H;
    if (secondX != 0) minX = std::min(minX, secondX), maxX = std::max(maxX, secondX + second.m_nWidth);
    for (const Rule& r : clear) minX = std::min(minX, r.left), minY = std::min(minY, r.top), maxX = std::max(maxX, r.right), maxY = std::max(maxY, r.bottom);
    const int margin = 30;
    if (minX < 0) minX -= margin;
    if (minY < 0) minY -= margin;
    if (maxX > W) maxX += margin;
    if (maxY > H) maxY += margin;
    const int width = maxX - minX, height = maxY - minY, ox = -minX, oy = -minY;
    if (!sheet.grey.Init(width, height, 8, 300)) return false;
    for (int y = 0; y < height; ++y) std::fill(sheet.grey.m_ppRows[y], sheet.grey.m_ppRows[y] + width, kSheetPaper);
    for (int y = 0; y < H; ++y) std::copy(page.m_ppRows[y], page.m_ppRows[y] + W, sheet.grey.m_ppRows[oy + y] + ox);
    if (secondX != 0)
        for (int y = 0; y < second.m_nHeight && oy + y < height; ++y)
            for (int x = 0; x < second.m_nWidth; ++x) {
                unsigned char& v = sheet.grey.m_ppRows[oy + y][ox + secondX + x];
                v = std::min(v, second.m_ppRows[y][x]);
            }
    const unsigned char paper = PaperOf(page);
    for (const Rule& r : clear)
        for (int y = std::max(0, oy + r.top); y < std::min(height, oy + r.bottom); ++y)
            for (int x = std::max(0, ox + r.left); x < std::min(width, ox + r.right); ++x) sheet.grey.m_ppRows[y][x] = paper;
    for (sampledata::PrintedLine line : lines) {
        line.x += ox;
        line.y += oy;
        if (!DrawPixelLine(sheet.grey, line, fonts)) return false;
    }
    const double corners[4][2] = {{static_cast<double>(zl + ox), static_cast<double>(zt + oy)},
                                  {static_cast<double>(zr + ox), static_cast<double>(zt + oy)},
                                  {static_cast<double>(zr + ox), static_cast<double>(zb + oy)},
                                  {static_cast<double>(zl + ox), static_cast<double>(zb + oy)}};
    std::copy(&corners[0][0], &corners[0][0] + 8, &sheet.zone[0][0]);
    return true;
}

bool PrintSheet(const sampledata::Document& doc, const sampledata::Fonts& fonts, const std::string& dense, int pairs,
                Random& random, Addition& addition, Random& added, Sheet& sheet) {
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
    if (addition.name != "none") {
        std::vector<int> tops;
        for (const sampledata::PrintedLine* line : zone) tops.push_back(static_cast<int>(static_cast<long long>(line->y) * H / 10000));
        const int box[4] = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
        return AddedSheet(page, zone, box, tops, fonts, addition, added, sheet);
    }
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

// The document of a kind whose zone is the lines given, its printed fields the zone's.
sampledata::Document DocumentOf(const sampledata::Kind& kind, const Layout& layout, const std::vector<std::string>& lines) {
    sampledata::Document doc = sampledata::MakeDocument(kind, PersonOf(layout, lines));
    // A field the zone leaves empty (a holder of one name) is not printed.
    doc.lines.erase(std::remove_if(doc.lines.begin(), doc.lines.end(), [](const sampledata::PrintedLine& line) { return line.text.empty(); }),
                    doc.lines.end());
    size_t next = 0;
    for (sampledata::PrintedLine& line : doc.lines)
        if (line.face == sampledata::Face::OcrB && line.pitch > 0 && next < lines.size()) line.text = lines[next++];
    return doc;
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
    if (added != "none") {
        note += " added " + added;
        if (!addedSide.empty()) note += " side " + addedSide;
        if (added.rfind("near-", 0) == 0) note += " near-pairs " + std::to_string(addedCount);
        if (added == "twin-cards") note += " blanks " + std::to_string(addedCount);
        if (added == "stray" || added == "stray-visa") note += " places 1.8";
        if (!other.empty()) {
            note += " other ";
            for (size_t i = 0; i < other.size(); ++i) note += (i ? "|" : "") + other[i];
        }
    }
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
    // The added condition, if any (its own stream: the other draws are those of a seed without it).
    Random added = StreamOf(seed, kAdded);
    const double addedDraw = added.Uniform();
    const size_t addedIndex = static_cast<size_t>(addedDraw / kAddedShare);
    Addition addition;
    if (addedIndex < std::size(kAddedConditions)) addition.name = kAddedConditions[addedIndex];
    shot.added = addition.name;
    // Two cards side by side are cards of three lines; two zone-like lines past a zone's end stand
    // beside a passport's; a stray line at a visa's spacing beside a visa's zone.
    const Layout* forced = addition.name == "twin-cards" ? FindLayout("TD1")
                           : addition.name == "beside-lines" ? FindLayout("TD3")
                           : addition.name == "stray-visa" ? FindLayout("MRV-A")
                                                            : nullptr;
    Random content = StreamOf(seed, kContent);
    const std::vector<Layout>& layouts = Layouts();
    const Layout& drawn = layouts[static_cast<size_t>(content.Int(0, static_cast<int>(layouts.size()) - 1))];
    const Layout& layout = forced != nullptr ? *forced : drawn;
    shot.kind = layout.kind;
    shot.lines = RandomZone(content, layout);
    if (addition.name == "twin-cards") shot.other = RandomZone(added, layout);
    const double addedBlur = addition.name == "blur-12mp" ? added.Uniform(2, 3) : 0.0;
    const bool addedClockwise = addition.name == "glare-turned" && added.Chance(0.5);
    const double addedTurn = addition.name == "glare-turned" ? added.Uniform(25, 35) : 0.0;
    const double addedKeystone = addition.name == "glare-turned" ? added.Uniform(0.2, 0.25) : 0.0;
    Random pageRandom = StreamOf(seed, kPage);
    const double storedDraw = pageRandom.Uniform();
    shot.stored = storedDraw < 0.6 ? 0 : (storedDraw < 0.75 ? 90 : (storedDraw < 0.9 ? 270 : 180));
    const double denseDraw = pageRandom.Uniform();
    shot.dense = denseDraw < 0.12 ? "lines" : (denseDraw < 0.2 ? "table" : (denseDraw < 0.28 ? "text" : "none"));
    const int pairs = pageRandom.Int(2, 5);
    if (addition.name != "none") shot.dense = "none";  // the added condition alone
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
    if (addition.name == "blur-12mp") {
        shot.width = portrait ? 3024 : 4032;
        shot.height = portrait ? 4032 : 3024;
    }
    if (addition.name == "glare-turned") {
        shot.angle = (addedClockwise ? addedTurn : -addedTurn) + (quarter ? 90.0 * quarters : 0.0);
        if (shot.angle > 180) shot.angle -= 360;
        shot.keystone = addedKeystone;
        shot.glare = glareStrength;
    }

    const sampledata::Fonts* fonts = ThreadFonts();
    const sampledata::Kind* kind = sampledata::FindKind(KindCode(shot.kind));
    if (fonts == nullptr || kind == nullptr) return shot;
    sampledata::Document doc = DocumentOf(*kind, layout, shot.lines);
    if (addition.name == "stray-visa") {
        // The visa's lines kVisaSpacing10 tenths of their capitals' height apart: the first moved up.
        std::vector<sampledata::PrintedLine*> zone;
        for (sampledata::PrintedLine& line : doc.lines)
            if (line.face == sampledata::Face::OcrB && line.pitch > 0) zone.push_back(&line);
        const int H = kind->height;
        const int secondTop = static_cast<int>(static_cast<long long>(zone.back()->y) * H / 10000);
        const int firstTop = secondTop - (kVisaSpacing10 * kZoneInkHeight + 5) / 10;
        zone.front()->y = static_cast<int>((static_cast<long long>(firstTop) * 10000 + H - 1) / H);
    }
    sampledata::Document other;
    if (addition.name == "twin-cards") {
        other = DocumentOf(*kind, layout, shot.other);
        addition.other = &other;
    }
    Random dense = StreamOf(seed, kDense);
    Sheet sheet;
    if (!PrintSheet(doc, *fonts, shot.dense, pairs, dense, addition, added, sheet)) return shot;
    shot.addedSide = addition.side;
    shot.addedCount = addition.count;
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
    // A frame of 12 megapixels blurred by 2 to 3 pixels shows the zone at a pitch of 20 or more
    // (a page filling a good part of the frame, as the users' photographs so blurred show it): at
    // a pitch of 10 that blur runs the capitals together, illegible to the eye.
    const double least = addition.name == "blur-12mp" ? 20.0 : 10.0;
    const double high = std::min(40.0, most), low = std::min(least, 0.85 * high);
    c.scale = low * std::pow(high / low, pitchDraw) / kZonePitch;
    c.light = shot.light;
    c.glare = shot.glare;
    c.blur = addition.name == "blur-12mp" ? addedBlur : c.scale * kZonePitch * 0.09 * blurDraw;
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
