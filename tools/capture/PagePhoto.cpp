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
constexpr const char* kAddedConditions[] = {"near-above", "near-below",  "near-beside", "twin-cards",    "beside-lines",
                                            "stray",      "stray-visa",  "blur-12mp",   "glare-turned",  "dim-small",
                                            "mark-before", "on-print",   "unknown-dates", "stray-lines"};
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
                                                   // other card's side; stray: "over", "under";
                                                   // stray-lines: also "both"; unknown-dates:
                                                   // "above", "below"
    std::string look;                              // dim-small: "dim", "flat"; mark-before:
                                                   // "speck", "stroke", "rule"; unknown-dates:
                                                   // "month-day", "month"
    int count = 0;                                 // near, unknown-dates: pairs; twin-cards: blank
                                                   // places between; stray-lines: lines
    double gap = 0;                                // mark-before: pitches from the mark to the ink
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

// Where the zone lies on the page (page pixels): its ink box and its lines' tops.
struct ZoneBox {
    int left, top, right, bottom;
    std::vector<int> tops;
};

// What an added condition prints over and beside the page (page pixels): OCR-B lines, boxes
// cleared to the page's paper first, another card's page at an offset.
struct AddedPrint {
    std::vector<sampledata::PrintedLine> lines;
    std::vector<Rule> clear;
    CRawImage second;
    int secondX = 0;
};

// The box of zone-size OCR-B lines' ink, grown.
Rule InkBox(const std::vector<sampledata::PrintedLine>& printed, int grow) {
    Rule r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const sampledata::PrintedLine& line : printed) {
        r.left = std::min(r.left, line.x - grow);
        r.top = std::min(r.top, line.y - grow);
        r.right = std::max(r.right, line.x + static_cast<int>(line.text.size()) * kZonePitch + grow);
        r.bottom = std::max(r.bottom, line.y + kZoneInkHeight + grow);
    }
    return r;
}

// Pairs of zone-like lines (fewest to most) over the zone ("above"), under it ("below") or level
// with it beside it ("beside"), cleared of the page's print.
void NearPairs(const std::string& where, int fewest, int most, int W, const ZoneBox& z, Random& random, Addition& addition,
               AddedPrint& print) {
    const size_t length = random.Chance(0.5) ? 44 : 36;
    const int lengthPx = static_cast<int>(length) * kZonePitch;
    const int pairs = random.Int(fewest, most);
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
    if (where == "above") y = z.top - gap - spacing - kZoneInkHeight - (pairs - 1) * step;
    if (where == "below") y = z.bottom + gap;
    if (where == "beside") {
        addition.side = right ? "right" : "left";
        x = right ? z.right + besideGap : z.left - besideGap - lengthPx;
        y = z.top - level;
    }
    for (int p = 0; p < pairs; ++p) {
        const std::vector<std::string> pair = ZoneLikePair(random, length);
        print.lines.push_back(Printed(sampledata::Face::OcrB, x, y + p * step, kZoneFontSize, pair[0], kZonePitch));
        print.lines.push_back(Printed(sampledata::Face::OcrB, x, y + p * step + spacing, kZoneFontSize, pair[1], kZonePitch));
    }
    print.clear.push_back(InkBox(print.lines, 12));
}

// OCR-B lines at the tops given, and the zone's lines drawn anew, on a band cleared of the page's
// print.
void StrayPrint(const std::vector<const sampledata::PrintedLine*>& zone, const ZoneBox& z, const std::vector<int>& tops,
                const std::vector<std::string>& texts, AddedPrint& print) {
    for (size_t i = 0; i < tops.size(); ++i) print.lines.push_back(Printed(sampledata::Face::OcrB, z.left, tops[i], kZoneFontSize, texts[i], kZonePitch));
    for (size_t i = 0; i < zone.size(); ++i) {
        sampledata::PrintedLine line = *zone[i];
        line.x = z.left;
        line.y = z.tops[i];
        print.lines.push_back(line);
    }
    print.clear.push_back(InkBox(print.lines, 10));
}

// Two or three names in OCR-B of the zone's length at the zone's own spacing: all over its first
// line, all under its last, or both.
void StrayLines(const std::vector<const sampledata::PrintedLine*>& zone, const ZoneBox& z, Random& random, Addition& addition,
                AddedPrint& print) {
    const int count = random.Int(2, 3), side = random.Int(0, 2);
    const int over = side == 0 ? count : (side == 1 ? 0 : (count == 2 ? 1 : random.Int(1, 2)));
    const int spacing = z.tops[1] - z.tops[0];
    std::vector<int> tops;
    std::vector<std::string> texts;
    for (int k = 0; k < count; ++k) {
        tops.push_back(k < over ? z.tops.front() - (k + 1) * spacing : z.tops.back() + (k - over + 1) * spacing);
        texts.push_back(StrayLine(random, zone.front()->text.size()));
    }
    addition.count = count;
    addition.side = over == count ? "over" : (over == 0 ? "under" : "both");
    StrayPrint(zone, z, tops, texts, print);
}

// A capsule (the points within halfWidth of the segment from x0, y0 to x1, y1) darkened to grey,
// its edge by how much of each pixel it covers (4 x 4 samples).
void DarkenCapsule(CRawImage& image, double x0, double y0, double x1, double y1, double halfWidth, int grey) {
    const double dx = x1 - x0, dy = y1 - y0, length2 = std::max(1e-9, dx * dx + dy * dy);
    const int left = static_cast<int>(std::floor(std::min(x0, x1) - halfWidth)), right = static_cast<int>(std::ceil(std::max(x0, x1) + halfWidth));
    const int top = static_cast<int>(std::floor(std::min(y0, y1) - halfWidth)), bottom = static_cast<int>(std::ceil(std::max(y0, y1) + halfWidth));
    for (int y = std::max(0, top); y <= std::min(image.m_nHeight - 1, bottom); ++y)
        for (int x = std::max(0, left); x <= std::min(image.m_nWidth - 1, right); ++x) {
            int inside = 0;
            for (int s = 0; s < 16; ++s) {
                const double px = x + (s % 4 + 0.5) / 4, py = y + (s / 4 + 0.5) / 4;
                const double t = std::clamp(((px - x0) * dx + (py - y0) * dy) / length2, 0.0, 1.0);
                const double ex = px - x0 - t * dx, ey = py - y0 - t * dy;
                inside += ex * ex + ey * ey <= halfWidth * halfWidth;
            }
            unsigned char& v = image.m_ppRows[y][x];
            if (v > grey) v = static_cast<unsigned char>(std::lround(v - (v - grey) * inside / 16.0));
        }
}

// The zone's last line measured short (its 10th to 12th places printed faint, ink at grey 175)
// and a mark the drawn gap (0.12 to 0.3 of a pitch) before its first glyph's ink: a speck a tenth
// of a pitch across, a slanted stroke of a capital's height or a short rule (grey 80).
void MarkBefore(CRawImage& page, const ZoneBox& z, Random& random, Addition& addition) {
    const int top = z.tops.back(), bottom = top + kZoneInkHeight;
    const double paper = PaperOf(page), faint = 175;
    for (int y = std::max(0, top - 4); y < std::min(page.m_nHeight, bottom + 4); ++y)
        for (int x = z.left + 9 * kZonePitch; x < std::min(page.m_nWidth, z.left + 12 * kZonePitch); ++x) {
            unsigned char& v = page.m_ppRows[y][x];
            if (v < paper) v = static_cast<unsigned char>(std::lround(paper - (paper - v) * (paper - faint) / paper));
        }
    // The first glyph's ink: the first column of the line's band with a pixel darker than 128.
    const auto inked = [&](int x) {
        for (int y = top; y < bottom; ++y)
            if (page.m_ppRows[y][x] < 128) return true;
        return false;
    };
    int ink = z.left;
    while (ink < z.left + kZonePitch && !inked(ink)) ++ink;
    const int look = random.Int(0, 2);
    addition.look = look == 0 ? "speck" : (look == 1 ? "stroke" : "rule");
    addition.gap = random.Uniform(0.12, 0.3);
    const double end = ink - addition.gap * kZonePitch;  // the mark's right edge
    if (look == 0) {
        const double radius = 0.05 * kZonePitch, y = top + random.Uniform(0.3, 0.9) * kZoneInkHeight;
        DarkenCapsule(page, end - radius, y, end - radius, y, radius, 40);
    } else if (look == 1) {
        const double halfWidth = 0.06 * kZonePitch, lean = std::tan(random.Uniform(15, 30) * kPi / 180) * kZoneInkHeight;
        DarkenCapsule(page, end - halfWidth - lean, bottom - halfWidth, end - halfWidth, top + halfWidth, halfWidth, 80);
    } else {
        const double halfWidth = 0.05 * kZonePitch, y = top + kZoneInkHeight / 2.0;
        DarkenCapsule(page, end - halfWidth - 0.4 * kZonePitch, y, end - halfWidth, y, halfWidth, 80);
    }
}

// The zone's corners on a sheet that holds the page at ox, oy.
void PlaceZone(const ZoneBox& z, int ox, int oy, Sheet& sheet) {
    const double corners[4][2] = {{static_cast<double>(z.left + ox), static_cast<double>(z.top + oy)},
                                  {static_cast<double>(z.right + ox), static_cast<double>(z.top + oy)},
                                  {static_cast<double>(z.right + ox), static_cast<double>(z.bottom + oy)},
                                  {static_cast<double>(z.left + ox), static_cast<double>(z.bottom + oy)}};
    std::copy(&corners[0][0], &corners[0][0] + 8, &sheet.zone[0][0]);
}

// The sheet: the page and all that an added condition prints, with a margin where it reaches
// past the page; the zone's corners on it.
bool ComposeSheet(const CRawImage& page, const ZoneBox& z, const AddedPrint& print, const sampledata::Fonts& fonts, Sheet& sheet) {
    const int W = page.m_nWidth, H = page.m_nHeight;
    int minX = 0, minY = 0, maxX = W, maxY = H;
    if (print.secondX != 0) minX = std::min(minX, print.secondX), maxX = std::max(maxX, print.secondX + print.second.m_nWidth);
    for (const Rule& r : print.clear) minX = std::min(minX, r.left), minY = std::min(minY, r.top), maxX = std::max(maxX, r.right), maxY = std::max(maxY, r.bottom);
    const int margin = 30;
    if (minX < 0) minX -= margin;
    if (minY < 0) minY -= margin;
    if (maxX > W) maxX += margin;
    if (maxY > H) maxY += margin;
    const int width = maxX - minX, height = maxY - minY, ox = -minX, oy = -minY;
    if (!sheet.grey.Init(width, height, 8, 300)) return false;
    for (int y = 0; y < height; ++y) std::fill(sheet.grey.m_ppRows[y], sheet.grey.m_ppRows[y] + width, kSheetPaper);
    for (int y = 0; y < H; ++y) std::copy(page.m_ppRows[y], page.m_ppRows[y] + W, sheet.grey.m_ppRows[oy + y] + ox);
    if (print.secondX != 0)
        for (int y = 0; y < print.second.m_nHeight && oy + y < height; ++y)
            for (int x = 0; x < print.second.m_nWidth; ++x) {
                unsigned char& v = sheet.grey.m_ppRows[oy + y][ox + print.secondX + x];
                v = std::min(v, print.second.m_ppRows[y][x]);
            }
    const unsigned char paper = PaperOf(page);
    for (const Rule& r : print.clear)
        for (int y = std::max(0, oy + r.top); y < std::min(height, oy + r.bottom); ++y)
            for (int x = std::max(0, ox + r.left); x < std::min(width, ox + r.right); ++x) sheet.grey.m_ppRows[y][x] = paper;
    for (sampledata::PrintedLine line : print.lines) {
        line.x += ox;
        line.y += oy;
        if (!DrawPixelLine(sheet.grey, line, fonts)) return false;
    }
    PlaceZone(z, ox, oy, sheet);
    return true;
}

// A code point as UTF-8.
std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (c & 0x3F));
    return out;
}

// A row of ordinary text of about `letters` letters in a script: Latin, Greek, Cyrillic (words of
// small letters) or Chinese (runs of characters).
std::string ScriptRow(Random& random, int script, int letters) {
    const char32_t first[] = {U'a', U'\u03B1', U'\u0430', U'\u4E00'};
    const int span[] = {26, 25, 32, 512};
    std::string row;
    for (int n = 0; n < letters;) {
        const int word = script == 3 ? random.Int(4, 12) : random.Int(2, 9);
        if (!row.empty()) row += ' ';
        for (int i = 0; i < word; ++i) row += Utf8(first[script] + static_cast<char32_t>(random.Int(0, span[script] - 1)));
        n += word + 1;
    }
    return row;
}

// A sheet of newsprint, side by side columns of rows of ordinary text (a script each), level.
bool Newsprint(int width, int height, Random& random, const sampledata::Fonts& fonts, CRawImage& paper) {
    if (!paper.Init(width, height, 8, 300)) return false;
    for (int y = 0; y < height; ++y) std::fill(paper.m_ppRows[y], paper.m_ppRows[y] + width, 255);
    const int size = random.Int(24, 34), step = size * random.Int(13, 16) / 10, column = random.Int(300, 460), gutter = size;
    for (int x = gutter; x + column < width; x += column + gutter) {
        const int script = random.Int(0, 3);
        const sampledata::Face face = script == 3 ? sampledata::Face::NotoCjk : sampledata::Face::DejaVu;
        const int letters = column * (script == 3 ? 10 : 17) / (10 * size);
        for (int y = gutter; y + size < height; y += step)
            if (!DrawPixelLine(paper, Printed(face, x, y, size, ScriptRow(random, script, letters)), fonts)) return false;
    }
    return true;
}

// The page lying on printed paper: columns of ordinary text in other scripts turned to another
// angle (20 to 340 degrees from the page's) all round it, the paper reaching a third of the page's
// size past each side.
bool OnPrintSheet(const CRawImage& page, const ZoneBox& z, const sampledata::Fonts& fonts, Random& random, Sheet& sheet) {
    const int W = page.m_nWidth, H = page.m_nHeight, mx = W / 3, my = H / 3, width = W + 2 * mx, height = H + 2 * my;
    const double turn = random.Uniform(20, 340) * kPi / 180, ct = std::cos(turn), st = std::sin(turn);
    const int side = static_cast<int>(std::ceil(std::hypot(width, height)));
    CRawImage paper;
    if (!Newsprint(side, side, random, fonts, paper) || !sheet.grey.Init(width, height, 8, 300)) return false;
    const unsigned char news = 226;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The newsprint's pixel under this one (turned about the sheet's centre), bilinear.
            const double dx = x + 0.5 - width / 2.0, dy = y + 0.5 - height / 2.0;
            const double px = ct * dx + st * dy + side / 2.0 - 0.5, py = -st * dx + ct * dy + side / 2.0 - 0.5;
            const int ix = std::clamp(static_cast<int>(std::floor(px)), 0, side - 2), iy = std::clamp(static_cast<int>(std::floor(py)), 0, side - 2);
            const double fx = std::clamp(px - ix, 0.0, 1.0), fy = std::clamp(py - iy, 0.0, 1.0);
            const double v = (paper.m_ppRows[iy][ix] * (1 - fx) + paper.m_ppRows[iy][ix + 1] * fx) * (1 - fy) +
                             (paper.m_ppRows[iy + 1][ix] * (1 - fx) + paper.m_ppRows[iy + 1][ix + 1] * fx) * fy;
            sheet.grey.m_ppRows[y][x] = static_cast<unsigned char>(std::lround(v * news / 255));
        }
    for (int y = 0; y < H; ++y) std::copy(page.m_ppRows[y], page.m_ppRows[y] + W, sheet.grey.m_ppRows[my + y] + mx);
    PlaceZone(z, mx, my, sheet);
    return true;
}

// The page with an added condition's print: zone-like pairs near the zone, another card beside
// it, two zone-like lines past its end, stray lines over or under it, a mark before its last line,
// on a sheet grown to hold them; or the page lying on printed paper.
bool AddedSheet(const CRawImage& page, const std::vector<const sampledata::PrintedLine*>& zone, const ZoneBox& z,
                const sampledata::Fonts& fonts, Addition& addition, Random& random, Sheet& sheet) {
    AddedPrint print;
    const std::string& name = addition.name;
    if (name == "on-print") return OnPrintSheet(page, z, fonts, random, sheet);
    if (name == "near-above" || name == "near-below" || name == "near-beside") NearPairs(name.substr(5), 2, 4, page.m_nWidth, z, random, addition, print);
    if (name == "unknown-dates") {
        addition.side = random.Chance(0.5) ? "below" : "above";
        NearPairs(addition.side, 3, 6, page.m_nWidth, z, random, addition, print);
    }
    if (name == "twin-cards") {
        // The other card's zone the blank places past this one's end or before its start.
        const int blanks = random.Int(3, 7);
        const bool right = random.Chance(0.5);
        addition.count = blanks;
        addition.side = right ? "right" : "left";
        if (addition.other == nullptr || !sampledata::RenderPage(*addition.other, fonts, print.second)) return false;
        const int shift = (static_cast<int>(zone.front()->text.size()) + blanks) * kZonePitch;
        print.secondX = right ? shift : -shift;
    }
    if (name == "beside-lines") {
        // Two zone-like lines of the zone's length six places past its end, on its lines.
        const std::vector<std::string> pair = ZoneLikePair(random, zone.front()->text.size());
        for (size_t i = 0; i < 2 && i < z.tops.size(); ++i)
            print.lines.push_back(Printed(sampledata::Face::OcrB, z.right + 6 * kZonePitch, z.tops[i], kZoneFontSize, pair[i], kZonePitch));
        print.clear.push_back(InkBox(print.lines, 12));
    }
    if (name == "stray" || name == "stray-visa") {
        // A name in OCR-B of the zone's length 1.8 places over its first line or under its last.
        const bool under = random.Chance(0.5);
        const std::string text = StrayLine(random, zone.front()->text.size());
        addition.side = under ? "under" : "over";
        const int distance = (kStrayPlaces10 * kZonePitch + 5) / 10;
        StrayPrint(zone, z, {under ? z.tops.back() + distance : z.tops.front() - distance}, {text}, print);
    }
    if (name == "stray-lines") StrayLines(zone, z, random, addition, print);
    if (name == "mark-before") {
        CRawImage marked = page;
        MarkBefore(marked, z, random, addition);
        return ComposeSheet(marked, z, print, fonts, sheet);
    }
    return ComposeSheet(page, z, print, fonts, sheet);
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
        ZoneBox z{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom), {}};
        for (const sampledata::PrintedLine* line : zone) z.tops.push_back(static_cast<int>(static_cast<long long>(line->y) * H / 10000));
        return AddedSheet(page, zone, z, fonts, addition, added, sheet);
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

// The page's zone lines printing the lines given.
void PrintZone(sampledata::Document& doc, const std::vector<std::string>& lines) {
    size_t next = 0;
    for (sampledata::PrintedLine& line : doc.lines)
        if (line.face == sampledata::Face::OcrB && line.pitch > 0 && next < lines.size()) line.text = lines[next++];
}

// The document of a kind whose zone is the lines given, its printed fields the zone's.
sampledata::Document DocumentOf(const sampledata::Kind& kind, const Layout& layout, const std::vector<std::string>& lines) {
    sampledata::Document doc = sampledata::MakeDocument(kind, PersonOf(layout, lines));
    // A field the zone leaves empty (a holder of one name) is not printed.
    doc.lines.erase(std::remove_if(doc.lines.begin(), doc.lines.end(), [](const sampledata::PrintedLine& line) { return line.text.empty(); }),
                    doc.lines.end());
    PrintZone(doc, lines);
    return doc;
}

// The visa's lines kVisaSpacing10 tenths of their capitals' height apart: the first moved up.
void VisaSpacing(sampledata::Document& doc, const sampledata::Kind& kind) {
    std::vector<sampledata::PrintedLine*> zone;
    for (sampledata::PrintedLine& line : doc.lines)
        if (line.face == sampledata::Face::OcrB && line.pitch > 0) zone.push_back(&line);
    const int H = kind.height;
    const int secondTop = static_cast<int>(static_cast<long long>(zone.back()->y) * H / 10000);
    const int firstTop = secondTop - (kVisaSpacing10 * kZoneInkHeight + 5) / 10;
    zone.front()->y = static_cast<int>((static_cast<long long>(firstTop) * 10000 + H - 1) / H);
}

// The zone with its holder's birth month and day, or its month alone, unknown (fillers), its
// check digits computed over the fillers.
std::vector<std::string> UnknownBirth(const Layout& layout, std::vector<std::string> z, bool dayKnown) {
    const bool card = layout.lines == 3;
    std::string& l2 = z[1];
    const size_t at = card ? 0 : 13, last = static_cast<size_t>(layout.length - 1);
    l2.replace(at + 2, dayKnown ? 2 : 4, dayKnown ? "<<" : "<<<<");
    l2[at + 6] = ZoneCheckDigit(l2.substr(at, 6));
    if (card) l2[last] = ZoneCheckDigit(z[0].substr(5) + l2.substr(0, 7) + l2.substr(8, 7) + l2.substr(18, 11));
    if (!card && layout.kind[0] != 'M') l2[last] = ZoneCheckDigit(l2.substr(0, 10) + l2.substr(13, 7) + l2.substr(21, last - 21));
    return z;
}

// The camera's draws (the stream kCamera, in the order the set was first made in) and the shot's
// frame, turn, keystone, light, glare, noise and quality they set.
struct Camera {
    bool portrait = false, quarter = false;
    int quarters = 0;
    double glareStrength = 0, pitchDraw = 0, blurDraw = 0;
};
Camera DrawCamera(uint64_t seed, PagePhoto& shot) {
    Random camera = StreamOf(seed, kCamera);
    Camera out;
    const FrameSize frame = PagePhotoFrames()[static_cast<size_t>(camera.Int(0, static_cast<int>(PagePhotoFrames().size()) - 1))];
    out.portrait = camera.Chance(0.5);
    shot.width = out.portrait ? frame.height : frame.width;
    shot.height = out.portrait ? frame.width : frame.height;
    const bool anyAngle = camera.Chance(0.15);
    const double level = camera.Uniform(-35, 35), any = camera.Uniform(-180, 180);
    out.quarter = camera.Chance(0.3);
    out.quarters = camera.Int(1, 3);
    shot.angle = anyAngle ? any : level + (out.quarter ? 90.0 * out.quarters : 0.0);
    if (shot.angle > 180) shot.angle -= 360;
    shot.keystone = camera.Uniform(0, 0.25);
    out.pitchDraw = camera.Uniform();
    shot.light = camera.Uniform(0.5, 0.95);
    const bool glare = camera.Chance(1.0 / 3);
    out.glareStrength = camera.Uniform(0.6, 0.95);
    shot.glare = glare ? out.glareStrength : 0.0;
    out.blurDraw = camera.Uniform();
    shot.noise = camera.Uniform(2, 8);
    shot.quality = 70 + camera.Int(0, 22);
    return out;
}

// What an added condition asks of the camera besides the shot's frame, turn, keystone, glare and
// noise: the blur, the zone's pitch and the tone.
struct AddedCamera {
    double blur = -1;              // 0 or more: the blur in place of the camera's
    double least = 10, most = 40;  // the zone's pitch drawn between these, as far as the page fits
    double tone = 1, toneAbout = 0;
    bool glareBand = false;
};

// The camera of an added condition, drawn from its stream after the camera's draws.
AddedCamera CameraOf(Addition& addition, Random& added, const Camera& camera, PagePhoto& shot) {
    AddedCamera out;
    const std::string& name = addition.name;
    if (name == "blur-12mp") {
        // A frame of 12 megapixels blurred by 2 to 3 pixels shows the zone at a pitch of 20 or
        // more (a page filling a good part of the frame, as the users' photographs so blurred
        // show it): at a pitch of 10 that blur runs the capitals together, illegible to the eye.
        out.blur = added.Uniform(2, 3);
        out.least = 20;
        shot.width = camera.portrait ? 3024 : 4032;
        shot.height = camera.portrait ? 4032 : 3024;
    }
    if (name == "glare-turned") {
        const bool clockwise = added.Chance(0.5);
        const double turn = added.Uniform(25, 35);
        shot.keystone = added.Uniform(0.2, 0.25);
        shot.angle = (clockwise ? turn : -turn) + (camera.quarter ? 90.0 * camera.quarters : 0.0);
        if (shot.angle > 180) shot.angle -= 360;
        shot.glare = camera.glareStrength;
    }
    if (name == "dim-small") {
        // A small zone (pitch 10 to 12) in a frame of 8 to 12 megapixels at any turn, blurred by
        // 0.8 to 1 pixel, in a dark room (greys times 0.22) or a flat light (contrast times 0.4
        // about grey 150), noise 2, no glare.
        static const FrameSize frames[] = {{3840, 2160}, {3264, 2448}, {4000, 3000}, {4032, 3024}};
        const FrameSize frame = frames[added.Int(0, 3)];
        shot.width = camera.portrait ? frame.height : frame.width;
        shot.height = camera.portrait ? frame.width : frame.height;
        shot.angle = added.Uniform(-180, 180);
        const bool dim = added.Chance(0.5);
        addition.look = dim ? "dim" : "flat";
        out.blur = added.Uniform(0.8, 1.0);
        out.least = 10, out.most = 12;
        out.tone = dim ? 0.22 : 0.4;
        out.toneAbout = dim ? 0 : 150;
        shot.noise = 2;
        shot.glare = 0;
    }
    if (name == "mark-before") out.least = 14, out.most = 24;  // the mark a tenth of a pitch and more
    if (name == "on-print") {
        shot.glare = camera.glareStrength;
        out.glareBand = true;
    }
    return out;
}

// The photograph of the stored sheet as the shot's conditions say, and where the zone fell in it.
photo::Planes TakePhotograph(const photo::Planes& stored, Sheet& sheet, const Camera& camera, const AddedCamera& more, uint64_t seed,
                             const Layout& layout, PagePhoto& shot) {
    photo::Conditions c;
    c.frameW = shot.width;
    c.frameH = shot.height;
    c.angle = shot.angle;
    c.keystone = shot.keystone;
    // The pitch as far as the page fits the frame at its angle (under the least only where it
    // cannot be larger).
    const double most = kZonePitch * photo::LargestScale(stored.width, stored.height, c.angle, c.frameW, c.frameH);
    const double high = std::min(more.most, most), low = std::min(more.least, 0.85 * high);
    c.scale = low * std::pow(high / low, camera.pitchDraw) / kZonePitch;
    c.light = shot.light;
    c.glare = shot.glare;
    c.glareBand = more.glareBand;
    c.blur = more.blur >= 0 ? more.blur : c.scale * kZonePitch * 0.09 * camera.blurDraw;
    c.tone = more.tone;
    c.toneAbout = more.toneAbout;
    c.noise = shot.noise;
    c.quality = shot.quality;
    Random sceneRandom = StreamOf(seed, kScene);
    SeedDraws draws(sceneRandom);
    photo::Planes photograph = photo::Photograph(stored, c, draws);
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
    return photograph;
}

// The added condition a seed draws (its stream's first draw), or "none".
Addition DrawAddition(Random& added) {
    const double draw = added.Uniform();
    const size_t index = static_cast<size_t>(draw / kAddedShare);
    Addition addition;
    if (index < std::size(kAddedConditions)) addition.name = kAddedConditions[index];
    return addition;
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
        if (!addedLook.empty()) note += " look " + addedLook;
        if (added.rfind("near-", 0) == 0 || added == "unknown-dates") note += " near-pairs " + std::to_string(addedCount);
        if (added == "twin-cards") note += " blanks " + std::to_string(addedCount);
        if (added == "stray" || added == "stray-visa") note += " places 1.8";
        if (added == "stray-lines") note += " lines " + std::to_string(addedCount);
        if (added == "mark-before") {
            std::snprintf(buffer, sizeof buffer, " gap %.2f faint 10-12", addedGap);
            note += buffer;
        }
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
    // The added condition, if any (its own stream: the other draws are those of a seed without it).
    Random added = StreamOf(seed, kAdded);
    Addition addition = DrawAddition(added);
    shot.added = addition.name;
    // Two cards side by side are cards of three lines; two zone-like lines past a zone's end stand
    // beside a passport's; a stray line at a visa's spacing beside a visa's zone.
    const Layout* forced = addition.name == "twin-cards" ? FindLayout("TD1")
                           : addition.name == "beside-lines" ? FindLayout("TD3")
                           : addition.name == "stray-visa" ? FindLayout("MRV-A")
                                                            : nullptr;
    // The zone and the page.
    Random content = StreamOf(seed, kContent);
    const std::vector<Layout>& layouts = Layouts();
    const Layout& drawn = layouts[static_cast<size_t>(content.Int(0, static_cast<int>(layouts.size()) - 1))];
    const Layout& layout = forced != nullptr ? *forced : drawn;
    shot.kind = layout.kind;
    shot.lines = RandomZone(content, layout);
    const std::vector<std::string> fields = shot.lines;  // the page's printed fields: the dates drawn
    if (addition.name == "twin-cards") shot.other = RandomZone(added, layout);
    if (addition.name == "unknown-dates") {
        const bool dayKnown = added.Chance(0.5);
        addition.look = dayKnown ? "month" : "month-day";
        shot.lines = UnknownBirth(layout, shot.lines, dayKnown);
    }
    Random pageRandom = StreamOf(seed, kPage);
    const double storedDraw = pageRandom.Uniform();
    shot.stored = storedDraw < 0.6 ? 0 : (storedDraw < 0.75 ? 90 : (storedDraw < 0.9 ? 270 : 180));
    const double denseDraw = pageRandom.Uniform();
    shot.dense = denseDraw < 0.12 ? "lines" : (denseDraw < 0.2 ? "table" : (denseDraw < 0.28 ? "text" : "none"));
    const int pairs = pageRandom.Int(2, 5);
    if (addition.name != "none") shot.dense = "none";  // the added condition alone
    if (shot.dense == "lines") shot.densePairs = pairs;
    // The camera.
    const Camera camera = DrawCamera(seed, shot);
    const AddedCamera more = CameraOf(addition, added, camera, shot);

    const sampledata::Fonts* fonts = ThreadFonts();
    const sampledata::Kind* kind = sampledata::FindKind(KindCode(shot.kind));
    if (fonts == nullptr || kind == nullptr) return shot;
    sampledata::Document doc = DocumentOf(*kind, layout, fields);
    PrintZone(doc, shot.lines);
    if (addition.name == "stray-visa") VisaSpacing(doc, *kind);
    sampledata::Document other;
    if (addition.name == "twin-cards") {
        other = DocumentOf(*kind, layout, shot.other);
        addition.other = &other;
    }
    Random dense = StreamOf(seed, kDense);
    Sheet sheet;
    if (!PrintSheet(doc, *fonts, shot.dense, pairs, dense, addition, added, sheet)) return shot;
    shot.addedSide = addition.side;
    shot.addedLook = addition.look;
    shot.addedCount = addition.count;
    shot.addedGap = addition.gap;
    const int quarterTurns = shot.stored / 90;
    const photo::Planes stored = TurnedPlanes(Colour(sheet.grey, pageRandom), quarterTurns);
    const double sw = sheet.grey.m_nWidth, sh = sheet.grey.m_nHeight;
    for (auto& corner : sheet.zone) TurnPoint(sw, sh, quarterTurns, corner[0], corner[1]);
    const photo::Planes photograph = TakePhotograph(stored, sheet, camera, more, seed, layout, shot);
    shot.jpeg = photo::EncodeJpeg(photograph, shot.quality);
    return shot;
}

}  // namespace capture
