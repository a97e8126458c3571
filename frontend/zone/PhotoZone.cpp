// Zones found in a photograph at any angle and cut out straightened (PhotoZone.h).
#include "frontend/zone/PhotoZone.h"

#include "frontend/zone/ZoneRoad.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace frontend {

namespace {

constexpr double kPi = 3.14159265358979323846;


// A grey copy of image reduced by a whole factor (each pixel its block's mean); a colour pixel's
// grey is its brightest channel (the zone is printed black: coloured print over it, a stamp or
// an annotation, is taken for paper).
struct Grey {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Grey Reduced(const CRawImage& image, int factor, int left = 0, int top = 0, int width = -1, int height = -1) {
    Grey out;
    out.width = (width < 0 ? image.m_nWidth : width) / factor;
    out.height = (height < 0 ? image.m_nHeight : height) / factor;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    const int bytes = image.m_nBitCount / 8;
    std::vector<uint32_t> sums(static_cast<size_t>(out.width));
    for (int y = 0; y < out.height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int j = 0; j < factor; ++j) {
            const unsigned char* row = image.m_ppRows[top + y * factor + j] + left * bytes;
            if (bytes == 3) {
                for (int x = 0; x < out.width; ++x) {
                    const unsigned char* p = row + 3 * x * factor;
                    uint32_t s = 0;
                    for (int i = 0; i < factor; ++i, p += 3) s += std::max({p[0], p[1], p[2]});
                    sums[x] += s;
                }
            } else {
                for (int x = 0; x < out.width; ++x) {
                    const unsigned char* p = row + x * factor;
                    uint32_t s = 0;
                    for (int i = 0; i < factor; ++i) s += p[i];
                    sums[x] += s;
                }
            }
        }
        const uint32_t n = static_cast<uint32_t>(factor * factor);
        uint8_t* out_row = &out.pixels[static_cast<size_t>(y) * out.width];
        for (int x = 0; x < out.width; ++x) out_row[x] = static_cast<uint8_t>(sums[x] / n);
    }
    return out;
}

// A grey copy enlarged by a whole factor (bilinear, pixel centres kept in place): a small
// photograph's characters brought up to the size the marks are told at.
Grey Enlarged(const Grey& grey, int factor) {
    Grey out;
    out.width = grey.width * factor;
    out.height = grey.height * factor;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    auto source = [factor](int at, int size, int& i, double& f) {
        const double x = std::min(std::max((at + 0.5) / factor - 0.5, 0.0), size - 1.0);
        i = std::min(static_cast<int>(x), size - 2 < 0 ? 0 : size - 2);
        f = x - i;
        if (size < 2) f = 0;
    };
    for (int y = 0; y < out.height; ++y) {
        int sy = 0;
        double fy = 0;
        source(y, grey.height, sy, fy);
        const int sy1 = std::min(sy + 1, grey.height - 1);
        for (int x = 0; x < out.width; ++x) {
            int sx = 0;
            double fx = 0;
            source(x, grey.width, sx, fx);
            const int sx1 = std::min(sx + 1, grey.width - 1);
            const double top = grey.At(sx, sy) * (1 - fx) + grey.At(sx1, sy) * fx;
            const double bottom = grey.At(sx, sy1) * (1 - fx) + grey.At(sx1, sy1) * fx;
            out.pixels[static_cast<size_t>(y) * out.width + x] = static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
        }
    }
    return out;
}

// Sums of a w x h grid's values over boxes (an integral image, in T's arithmetic).
template <typename T>
class BoxSums {
public:
    template <typename At>
    BoxSums(int w, int h, At at) : w_(w), h_(h), integral_(static_cast<size_t>(w + 1) * (h + 1), 0) {
        for (int y = 0; y < h; ++y) {
            T row = 0;
            for (int x = 0; x < w; ++x) {
                row += at(x, y);
                integral_[static_cast<size_t>(y + 1) * (w + 1) + x + 1] = integral_[static_cast<size_t>(y) * (w + 1) + x + 1] + row;
            }
        }
    }
    // The sum within radius of (x, y), the box cut short at the grid's edges; area its pixels.
    T Around(int x, int y, int radius, int& area) const {
        const int y0 = std::max(0, y - radius), y1 = std::min(h_, y + radius + 1);
        const int x0 = std::max(0, x - radius), x1 = std::min(w_, x + radius + 1);
        area = (x1 - x0) * (y1 - y0);
        return integral_[static_cast<size_t>(y1) * (w_ + 1) + x1] - integral_[static_cast<size_t>(y0) * (w_ + 1) + x1] -
               integral_[static_cast<size_t>(y1) * (w_ + 1) + x0] + integral_[static_cast<size_t>(y0) * (w_ + 1) + x0];
    }

private:
    int w_, h_;
    std::vector<T> integral_;
};

// Marks darker than their neighbourhood's mean (a square of 2 * radius + 1) by a share of it:
// 1 for a mark, 0 for paper.
std::vector<uint8_t> DarkMarks(const Grey& grey, int radius) {
    const int w = grey.width, h = grey.height;
    const BoxSums<uint32_t> sums(w, h, [&grey](int x, int y) { return grey.At(x, y); });
    std::vector<uint8_t> marks(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int area = 0;
            const uint32_t sum = sums.Around(x, y, radius, area);
            // g under a share of the mean and at least some levels below it.
            const int g = grey.At(x, y) * area;
            marks[static_cast<size_t>(y) * w + x] = 100 * g < kZoneRoad.markPercentOfMean * static_cast<int64_t>(sum) &&
                                                    g + kZoneRoad.markLevels * area < static_cast<int>(sum);
        }
    }
    return marks;
}

struct Mark {
    int left, top, right, bottom;  // box, inclusive
    int count;
    double cx, cy;                 // centre of the box
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;  // extents along and across the text direction
    int Size() const { return std::max(right - left, bottom - top) + 1; }
    double Along() const { return (u0 + u1) / 2; }
    double Across() const { return (v0 + v1) / 2; }
    double Height() const { return v1 - v0 + 1; }
};

// Connected components (8-neighbours) of the marks: their boxes, and labels (index + 1, 0 paper).
std::vector<Mark> Components(const std::vector<uint8_t>& marks, int w, int h, std::vector<int32_t>& labels) {
    labels.assign(static_cast<size_t>(w) * h, 0);
    std::vector<int32_t> parent{0};
    auto find = [&parent](int32_t a) {
        while (parent[a] != a) a = parent[a] = parent[parent[a]];
        return a;
    };
    auto unite = [&](int32_t a, int32_t b) {
        a = find(a);
        b = find(b);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = static_cast<size_t>(y) * w + x;
            if (!marks[at]) continue;
            int32_t label = 0;
            const int32_t neighbours[4] = {x > 0 ? labels[at - 1] : 0, y > 0 && x > 0 ? labels[at - w - 1] : 0,
                                           y > 0 ? labels[at - w] : 0, y > 0 && x + 1 < w ? labels[at - w + 1] : 0};
            for (int32_t n : neighbours) {
                if (!n) continue;
                if (!label)
                    label = n;
                else
                    unite(label, n);
            }
            if (!label) {
                label = static_cast<int32_t>(parent.size());
                parent.push_back(label);
            }
            labels[at] = label;
        }
    std::vector<int32_t> index(parent.size(), -1);
    std::vector<Mark> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int32_t& l = labels[static_cast<size_t>(y) * w + x];
            if (!l) continue;
            const int32_t root = find(l);
            if (index[root] < 0) {
                index[root] = static_cast<int32_t>(out.size());
                out.push_back(Mark{x, y, x, y, 0, 0, 0});
            }
            Mark& m = out[index[root]];
            m.left = std::min(m.left, x);
            m.right = std::max(m.right, x);
            m.top = std::min(m.top, y);
            m.bottom = std::max(m.bottom, y);
            ++m.count;
            l = index[root] + 1;
        }
    for (Mark& m : out) {
        m.cx = (m.left + m.right) / 2.0;
        m.cy = (m.top + m.bottom) / 2.0;
    }
    return out;
}

// The commonest direction (degrees, 0 .. 180) from a mark to its nearest mark of about its size;
// the second commonest apart from it by more than 15 degrees in second; -1 when none.
double TextDirection(const std::vector<Mark>& marks, const std::vector<size_t>& kept, int w, int h, double& second) {
    constexpr int kCell = 24;
    const int cw = w / kCell + 1, ch = h / kCell + 1;
    std::vector<std::vector<size_t>> grid(static_cast<size_t>(cw) * ch);
    for (size_t i : kept)
        grid[static_cast<size_t>(marks[i].cy / kCell) * cw + static_cast<size_t>(marks[i].cx / kCell)].push_back(i);
    std::vector<double> histogram(180, 0);
    for (size_t i : kept) {
        const Mark& a = marks[i];
        const double reach = 2.5 * a.Size();
        const int r = static_cast<int>(reach / kCell) + 1;
        const int gx = static_cast<int>(a.cx / kCell), gy = static_cast<int>(a.cy / kCell);
        double best = reach * reach;
        double dx = 0, dy = 0;
        for (int y = std::max(0, gy - r); y <= std::min(ch - 1, gy + r); ++y)
            for (int x = std::max(0, gx - r); x <= std::min(cw - 1, gx + r); ++x)
                for (size_t j : grid[static_cast<size_t>(y) * cw + x]) {
                    if (j == i) continue;
                    const Mark& b = marks[j];
                    const int sa = a.Size(), sb = b.Size();
                    if (3 * sa > 5 * sb || 3 * sb > 5 * sa) continue;
                    const double ex = b.cx - a.cx, ey = b.cy - a.cy, d = ex * ex + ey * ey;
                    if (d < best && d > 0.09 * sa * sa) {
                        best = d;
                        dx = ex;
                        dy = ey;
                    }
                }
        if (dx == 0 && dy == 0) continue;
        double angle = std::atan2(dy, dx) * 180 / kPi;
        if (angle < 0) angle += 180;
        if (angle >= 180) angle -= 180;
        histogram[static_cast<size_t>(angle) % 180] += 1;
    }
    std::vector<double> smooth(180, 0);
    for (int a = 0; a < 180; ++a)
        for (int d = -2; d <= 2; ++d) smooth[a] += histogram[(a + d + 180) % 180] * (3 - std::abs(d));
    const int peak = static_cast<int>(std::max_element(smooth.begin(), smooth.end()) - smooth.begin());
    if (smooth[peak] <= 0) return -1;
    second = -1;
    double secondValue = 0;
    for (int a = 0; a < 180; ++a) {
        const int apart = std::min(std::abs(a - peak), 180 - std::abs(a - peak));
        if (apart > kZoneRoad.secondDirectionApart && smooth[a] > secondValue && smooth[a] >= smooth[(a + 179) % 180] && smooth[a] >= smooth[(a + 1) % 180]) {
            secondValue = smooth[a];
            second = a;
        }
    }
    if (secondValue < kZoneRoad.secondDirectionShare * smooth[peak]) second = -1;
    // Refined: the mean of the directions within 3 degrees of the peak.
    double sum = 0, weight = 0;
    for (int d = -3; d <= 3; ++d) {
        const double v = histogram[(peak + d + 180) % 180];
        sum += v * (peak + d + 0.5);
        weight += v;
    }
    double refined = weight > 0 ? sum / weight : peak + 0.5;
    if (refined < 0) refined += 180;
    if (refined >= 180) refined -= 180;
    if (second >= 0) second += 0.5;
    return refined;
}

// A chain of marks along the text direction.
struct Line {
    std::vector<size_t> members;
    double height = 0;     // the height of its tall marks
    double slope = 0, intercept = 0;  // v = intercept + slope * u through the centres
    double pitch = 0;      // the median spacing of its marks' centres
    double u0 = 0, u1 = 0; // extent along
    int characters = 0;
    std::vector<size_t> joins;  // where pieces joined over a gap begin (indices into members)
    double AcrossAt(double u) const { return intercept + slope * u; }
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The centres along of a chain's characters (its members in order along): marks that together
// span no more along than three quarters of the characters' height are taken as pieces of one
// character.  A blur down the page fades the bars of an H or an M into the paper and leaves
// their stems as marks of their own, some half a pitch apart; counted as characters, they bring
// the line's median spacing down towards two thirds of its pitch.  The widest glyph spans some
// four fifths of a pitch, two neighbouring glyphs a pitch and more, and a character stands
// about as tall as its pitch or taller.
std::vector<double> CharacterCentres(const std::vector<Mark>& marks, const std::vector<size_t>& members, double height) {
    std::vector<double> centres;
    double u0 = 0, u1 = 0;
    for (size_t k = 0; k < members.size(); ++k) {
        const Mark& m = marks[members[k]];
        if (k && std::max(u1, m.u1) - u0 <= 0.75 * height) {
            u1 = std::max(u1, m.u1);
            continue;
        }
        if (k) centres.push_back((u0 + u1) / 2);
        u0 = m.u0;
        u1 = m.u1;
    }
    if (!members.empty()) centres.push_back((u0 + u1) / 2);
    return centres;
}

// A chain's fit, height, pitch, extent and characters from its members (in order along);
// false when it has no pitch.
bool Measure(const std::vector<Mark>& marks, Line& line) {
    std::vector<double> heights, steps;
    double su = 0, sv = 0, suu = 0, suv = 0;
    const double n = static_cast<double>(line.members.size());
    for (size_t k = 0; k < line.members.size(); ++k) {
        const Mark& m = marks[line.members[k]];
        heights.push_back(m.Height());
        su += m.Along();
        sv += m.Across();
        suu += m.Along() * m.Along();
        suv += m.Along() * m.Across();
    }
    const double denominator = n * suu - su * su;
    line.slope = denominator > 0 ? (n * suv - su * sv) / denominator : 0;
    line.intercept = (sv - line.slope * su) / n;
    std::sort(heights.begin(), heights.end());
    line.height = heights[heights.size() * 3 / 4];
    const std::vector<double> centres = CharacterCentres(marks, line.members, line.height);
    for (size_t k = 1; k < centres.size(); ++k) steps.push_back(centres[k] - centres[k - 1]);
    line.pitch = Median(steps);
    line.u0 = marks[line.members.front()].u0;
    line.u1 = line.u0;
    for (size_t i : line.members) line.u1 = std::max(line.u1, marks[i].u1);
    if (line.pitch <= 0) return false;
    const double span = centres.back() - centres.front();
    line.characters = static_cast<int>(std::lround(span / line.pitch)) + 1;
    return true;
}

// A line's pitch fitted over its whole length: each character (CharacterCentres) numbered by the
// characters it stands on from the one before it, the pitch the slope of
// their places over their numbers.  The median spacing of neighbouring marks is as coarse as the
// copy's pixels and a glyph's width about its cell; across a line of thirty characters and
// more, the fit is some ten times finer, so a zone's pitch comes out alike from copies of any
// size.  The median where the fit strays from it by more than a tenth.
double FittedPitch(const std::vector<Mark>& marks, const Line& line) {
    const std::vector<double> centres = CharacterCentres(marks, line.members, line.height);
    if (line.pitch <= 0 || centres.size() < 8) return line.pitch;
    double n = 0, sk = 0, su = 0, skk = 0, sku = 0, k = 0;
    for (size_t i = 0; i < centres.size(); ++i) {
        const double u = centres[i];
        if (i) k += std::round((u - centres[i - 1]) / line.pitch);
        n += 1;
        sk += k;
        su += u;
        skk += k * k;
        sku += k * u;
    }
    const double denominator = n * skk - sk * sk;
    if (denominator <= 0) return line.pitch;
    const double fitted = (n * sku - sk * su) / denominator;
    return std::fabs(fitted - line.pitch) <= 0.1 * line.pitch ? fitted : line.pitch;
}

// Drops the marks at either end of a chain that stand more than half as tall again as its
// characters (the three-quarter height of the marks between its ends): the desk's edge showing
// beyond a card whose zone runs nearly to its edge, a logo, the frame's border.  Such a mark
// beginning a chain sets the chain's height to its own, which the characters after it never lower
// (the chain takes in marks about its height, or near it), and the chain then reaches a gap of
// twice its characters' height on to the next such mark past its far end: the line counted
// characters too long is no longer alike the zone's other lines.  At least four marks are kept.
void DropTallEnds(const std::vector<Mark>& marks, std::vector<size_t>& members) {
    if (members.size() < 6) return;
    std::vector<double> heights;
    for (size_t k = 1; k + 1 < members.size(); ++k) heights.push_back(marks[members[k]].Height());
    std::sort(heights.begin(), heights.end());
    const double characters = heights[heights.size() * 3 / 4];
    while (members.size() > 4 && marks[members.front()].Height() > kZoneRoad.tallEndHeight * characters) members.erase(members.begin());
    while (members.size() > 4 && marks[members.back()].Height() > kZoneRoad.tallEndHeight * characters) members.pop_back();
}

// Whether y, starting where x ends, is a run of a zone line's fillers carrying x on (or x the run
// that y's characters carry on): '<' stands about two thirds as tall as the characters and is
// centred on their line, so a chain that meets the fillers first (a line followed from its end,
// its direction taken half a turn round) takes them for a line of its own, shorter than the
// characters', which the characters are then too tall to join.  Close after, at the characters'
// pitch and on their centre line.
bool FillersCarryOn(const Line& x, const Line& y) {
    const double H = std::max(x.height, y.height), low = std::min(x.height, y.height);
    if (low < 0.5 * H || low > 0.75 * H) return false;
    const double gap = y.u0 - x.u1;
    if (gap < -0.3 * H || gap > 1.5 * H) return false;
    if (std::fabs(x.pitch - y.pitch) > 0.1 * std::max(x.pitch, y.pitch)) return false;
    const double at = (x.u1 + y.u0) / 2;
    return std::fabs(x.AcrossAt(at) - y.AcrossAt(at)) <= 0.2 * H;
}

bool Beside(const Line& a, const Line& b);

// Whether a line running from x's first character to y's last, at the pitch of z (fitted over z's
// length), holds as many characters as a zone's line of a layout z's length fits: 44, 36 or 30.
bool OfZoneLength(const std::vector<Mark>& marks, const Line& x, const Line& y, const Line& z) {
    const double pitch = FittedPitch(marks, z);
    if (pitch <= 0) return false;
    const double first = CharacterCentres(marks, x.members, x.height).front();
    const double last = CharacterCentres(marks, y.members, y.height).back();
    const int characters = static_cast<int>(std::lround((last - first) / pitch)) + 1;
    const struct {
        int length, from, to;
    } layouts[] = {{44, kZoneRoad.fits44From, kZoneRoad.fits44To},
                   {36, kZoneRoad.fits36From, kZoneRoad.fits36To},
                   {30, kZoneRoad.fits30From, kZoneRoad.fits30To}};
    for (const auto& layout : layouts)
        if (characters == layout.length && z.characters >= layout.from && z.characters <= layout.to) return true;
    return false;
}

// The lines that can bridge a wide gap between two pieces (Bridged): 30 characters or more long,
// as every zone's line is.
std::vector<size_t> BridgingLines(const std::vector<Line>& lines) {
    std::vector<size_t> out;
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k].characters >= kZoneRoad.bridgeCharacters && lines[k].members.size() >= kZoneRoad.longLineMarks) out.push_back(k);
    return out;
}

// Whether a zone's line (one of `bridging`, BridgingLines) runs beside both pieces x and y (x
// before y along) from the start of the one to the end of the other, within two pitches, as the
// other line of a zone runs beside a line that something over it broke apart: a finger or a
// blurred object hiding more characters than the gap JoinBrokenPieces allows.  A zone's lines
// begin and end together, so the other line shows that the line runs on there; pieces of other
// print a wide gap apart have no such line beside them.  The pieces joined make a line of the
// zone's own, at its pitch and of its length (OfZoneLength): a row of other print in pieces a line
// spacing beside the zone (a caption at its left end, a date at its right) is joined only where it
// spans exactly a zone line's characters; one a character longer or shorter stays in pieces, and
// the zone's lines are not taken for three with it.
bool Bridged(const std::vector<Mark>& marks, const Line& x, const Line& y, const std::vector<Line>& lines,
             const std::vector<size_t>& bridging) {
    for (size_t k : bridging) {
        const Line& z = lines[k];
        if (&z == &x || &z == &y) continue;
        const double reach = 2 * z.pitch;
        if (z.u0 > x.u0 + reach || z.u1 < y.u1 - reach) continue;
        if (Beside(x, z) && Beside(y, z) && OfZoneLength(marks, x, y, z)) return true;
    }
    return false;
}

// Whether piece y carries on line x: it starts a few characters after x ends, in x's line, at
// its height and pitch (over a wider gap where a zone's line beside both bridges it); or it is a
// run of fillers with the characters it follows or leads to (FillersCarryOn).
bool CarriesOn(const std::vector<Mark>& marks, const Line& x, const Line& y, const std::vector<Line>& lines,
               const std::vector<size_t>& bridging) {
    if (FillersCarryOn(x, y)) return true;
    const double H = std::max(x.height, y.height), gap = y.u0 - x.u1;
    if (gap < -0.3 * H || std::fabs(x.height - y.height) > 0.3 * H) return false;
    if (std::fabs(x.pitch - y.pitch) > 0.25 * std::max(x.pitch, y.pitch)) return false;
    const double at = (x.u1 + y.u0) / 2;
    // The shorter piece's mark nearest the gap against the longer line carried on.
    const bool xLonger = x.members.size() >= y.members.size();
    const Line& longer = xLonger ? x : y;
    const Mark& near = marks[xLonger ? y.members.front() : x.members.back()];
    if (std::fabs(x.AcrossAt(at) - y.AcrossAt(at)) > 0.4 * H && std::fabs(longer.AcrossAt(near.Along()) - near.Across()) > 0.4 * H)
        return false;
    // Last, as it looks through the long lines: a wide gap is bridged by a zone line beside both.
    return gap <= kZoneRoad.joinGap * H || Bridged(marks, x, y, lines, bridging);
}

// Pieces of one line that a stamp, a glare spot or a fold broke apart, joined (CarriesOn).  Each
// line in turn, in order along, takes in every piece that carries it on, looked at again after
// each join; passes over the lines are repeated until one joins nothing (a line grown long can
// bridge a gap an earlier line could not join over).  A join costs a look along the lines, not a
// new pass: a page of hundreds of pieces on many rows stays within a few passes.
void JoinBrokenPieces(const std::vector<Mark>& marks, std::vector<Line>& lines) {
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.u0 < b.u0; });
    std::vector<size_t> bridging = BridgingLines(lines);
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t a = 0; a < lines.size(); ++a)
            for (size_t b = 0; b < lines.size(); ++b) {
                if (a == b || !CarriesOn(marks, lines[a], lines[b], lines, bridging)) continue;
                const Line& x = lines[a];
                const Line& y = lines[b];
                Line merged;
                merged.members = x.members;
                merged.members.insert(merged.members.end(), y.members.begin(), y.members.end());
                if (!Measure(marks, merged)) continue;
                merged.joins = x.joins;
                merged.joins.push_back(x.members.size());
                for (size_t j : y.joins) merged.joins.push_back(x.members.size() + j);
                lines[a] = std::move(merged);
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(b));
                if (b < a) --a;
                bridging = BridgingLines(lines);
                joined = true;
                b = static_cast<size_t>(-1);  // the grown line against every piece again
            }
    }
}

// Chains the marks (sorted by where they start along) into lines.
std::vector<Line> Chain(const std::vector<Mark>& marks, std::vector<size_t> kept) {
    std::sort(kept.begin(), kept.end(), [&marks](size_t a, size_t b) { return marks[a].u0 < marks[b].u0; });
    struct Open {
        std::vector<size_t> members;
        double height;
    };
    std::vector<Open> open, closed;
    for (size_t i : kept) {
        const Mark& m = marks[i];
        int best = -1;
        double bestCost = 1e9;
        for (size_t k = 0; k < open.size(); ++k) {
            const Mark& last = marks[open[k].members.back()];
            const double H = open[k].height;
            const double gap = m.u0 - last.u1, dv = std::fabs(m.Across() - last.Across());
            if (gap < -0.3 * H || gap > kZoneRoad.chainGap * H || dv > kZoneRoad.chainAcross * H) continue;
            if (m.Height() > kZoneRoad.chainTallest * H || m.Height() < kZoneRoad.chainLowest * H) continue;
            const double cost = dv / H + 0.3 * std::max(0.0, gap) / H;
            if (cost < bestCost) {
                bestCost = cost;
                best = static_cast<int>(k);
            }
        }
        if (best < 0) {
            open.push_back(Open{{i}, m.Height()});
        } else {
            Open& line = open[best];
            line.members.push_back(i);
            if (m.Height() > 0.7 * line.height) line.height = 0.8 * line.height + 0.2 * std::max(line.height * 0.7, m.Height());
        }
        // Lines that the marks have left behind are closed.
        for (size_t k = 0; k < open.size();) {
            if (marks[open[k].members.back()].u1 < m.u0 - 3 * open[k].height) {
                if (open[k].members.size() >= 4) closed.push_back(std::move(open[k]));
                open[k] = std::move(open.back());
                open.pop_back();
            } else {
                ++k;
            }
        }
    }
    for (Open& o : open)
        if (o.members.size() >= 4) closed.push_back(std::move(o));
    std::vector<Line> lines;
    for (Open& o : closed) {
        Line line;
        line.members = std::move(o.members);
        DropTallEnds(marks, line.members);
        if (Measure(marks, line)) lines.push_back(std::move(line));
    }
    JoinBrokenPieces(marks, lines);
    return lines;
}

// Whether b runs beside a as a zone's next line would: parallel, at the zone's line spacing
// from it (either side), of its height and pitch.
bool Beside(const Line& a, const Line& b) {
    const double H = std::max(a.height, b.height);
    if (std::fabs(a.height - b.height) > 0.3 * H || std::fabs(a.slope - b.slope) >= kZoneRoad.parallelSlope) return false;
    if (std::fabs(a.pitch - b.pitch) > 0.2 * std::max(a.pitch, b.pitch)) return false;
    const double mid = (std::max(a.u0, b.u0) + std::min(a.u1, b.u1)) / 2;
    const double spacing = std::fabs(b.AcrossAt(mid) - a.AcrossAt(mid));
    return spacing > kZoneRoad.lineSpacingFrom * H && spacing < kZoneRoad.besideSpacingTo * H;
}

// A zone's lines begin and end together (fillers fill each to its full length).  A piece that
// the joining took into a line from beyond its neighbours' ends (other print that happens to lie
// on the line carried on: a signature, a number on the card beside) is cut off again where that
// brings the line's end to its neighbour's, the neighbour a long line beside it.
void TrimToNeighbours(const std::vector<Mark>& marks, std::vector<Line>& lines) {
    for (Line& a : lines) {
        for (bool cut = true; cut && !a.joins.empty();) {
            cut = false;
            for (const Line& b : lines) {
                if (&b == &a || b.members.size() < kZoneRoad.longLineMarks || !Beside(a, b)) continue;
                const double reach = 2 * std::max(a.pitch, b.pitch);
                Line trimmed;
                const size_t first = a.joins.front(), last = a.joins.back();
                // The first piece ends before b begins, or the last begins after b ends.
                if (marks[a.members[first - 1]].u1 < b.u0 && std::fabs(marks[a.members[first]].u0 - b.u0) < reach) {
                    trimmed.members = std::vector<size_t>(a.members.begin() + static_cast<std::ptrdiff_t>(first), a.members.end());
                    for (size_t j = 1; j < a.joins.size(); ++j) trimmed.joins.push_back(a.joins[j] - first);
                } else if (marks[a.members[last]].u0 > b.u1 && std::fabs(marks[a.members[last - 1]].u1 - b.u1) < reach) {
                    trimmed.members = std::vector<size_t>(a.members.begin(), a.members.begin() + static_cast<std::ptrdiff_t>(last));
                    for (size_t j = 0; j + 1 < a.joins.size(); ++j) trimmed.joins.push_back(a.joins[j]);
                } else {
                    continue;
                }
                if (trimmed.members.size() < 4 || !Measure(marks, trimmed)) continue;
                a = std::move(trimmed);
                cut = true;
                break;
            }
        }
    }
}

bool Alike(const Line& a, const Line& b) {
    const double H = std::max(a.height, b.height);
    if (std::fabs(a.height - b.height) > 0.3 * H) return false;
    if (std::fabs(a.pitch - b.pitch) > 0.2 * std::max(a.pitch, b.pitch)) return false;
    if (std::abs(a.characters - b.characters) > std::max(3, std::max(a.characters, b.characters) / 8)) return false;
    const double overlap = std::min(a.u1, b.u1) - std::max(a.u0, b.u0);
    if (overlap < 0.8 * std::min(a.u1 - a.u0, b.u1 - b.u0)) return false;
    const double mid = (std::max(a.u0, b.u0) + std::min(a.u1, b.u1)) / 2;
    const double spacing = b.AcrossAt(mid) - a.AcrossAt(mid);
    return spacing > kZoneRoad.lineSpacingFrom * H && spacing < kZoneRoad.alikeSpacingTo * H &&
           std::fabs(a.slope - b.slope) < kZoneRoad.parallelSlope;
}

// Whether the zone's lines read along the direction (c, s) rather than against it.  The filler
// '<' opens towards the line's reading direction: its ink spans little across the line at its
// point and much at its open end.  Marks so shaped one way or the other are counted (a 7 or a J
// leans as a filler does; an L against it, and fillers outnumber them in a zone).
bool ReadsAlong(const std::vector<Mark>& marks, const std::vector<Line>& lines, const std::vector<size_t>& run,
                const std::vector<int32_t>& labels, int w, double c, double s) {
    int along = 0, against = 0;
    for (size_t k : run)
        for (size_t i : lines[k].members) {
            const Mark& m = marks[i];
            const double length = m.u1 - m.u0;
            if (length < 3) continue;
            double low[2] = {1e18, 1e18}, high[2] = {-1e18, -1e18};  // across-extents of the first and last quarter
            for (int y = m.top; y <= m.bottom; ++y)
                for (int x = m.left; x <= m.right; ++x) {
                    if (labels[static_cast<size_t>(y) * w + x] != static_cast<int32_t>(i + 1)) continue;
                    const double u = x * c + y * s, v = -x * s + y * c;
                    const int end = u <= m.u0 + length / 4 ? 0 : u >= m.u1 - length / 4 ? 1 : -1;
                    if (end < 0) continue;
                    low[end] = std::min(low[end], v);
                    high[end] = std::max(high[end], v);
                }
            if (high[0] < low[0] || high[1] < low[1]) continue;
            const double first = high[0] - low[0] + 1, last = high[1] - low[1] + 1;
            if (first < 0.45 * last) ++along;
            if (last < 0.45 * first) ++against;
        }
    return along >= against;
}

// The span along the lines that a zone of the run's lines covers: from the first ink to the last
// of the marks within the zone's length.  A zone is as long as its layout's lines (30 characters
// in three lines, 36 or 44 in two), all lines beginning and ending together; marks chained to a
// line beyond that length (the stripes of a desk past a card's edge, lined up with a line) lie
// outside the run of that length holding the most marks of all the lines, and are left out.
// Where the marks span less than that length, every one is kept.
void ZoneSpan(const std::vector<Mark>& marks, const std::vector<Line>& lines, const std::vector<size_t>& run,
              double pitch, double& u0, double& u1) {
    int characters = 0;
    std::vector<const Mark*> members;
    for (size_t k : run) {
        characters = std::max(characters, lines[k].characters);
        for (size_t i : lines[k].members) members.push_back(&marks[i]);
    }
    const int length = run.size() == 3 ? 30 : characters <= 40 ? 36 : 44;
    if (characters <= length || pitch <= 0) return;
    std::sort(members.begin(), members.end(), [](const Mark* a, const Mark* b) { return a->Along() < b->Along(); });
    // The run of the zone's length (first centre to last, and a third of a pitch either way)
    // holding the most marks, the earliest of those.
    const double reach = (length - 1 + 0.66) * pitch;
    size_t bestFirst = 0, bestCount = 0;
    for (size_t a = 0, b = 0; a < members.size(); ++a) {
        while (b < members.size() && members[b]->Along() <= members[a]->Along() + reach) ++b;
        if (b - a > bestCount) {
            bestCount = b - a;
            bestFirst = a;
        }
    }
    u0 = 1e18;
    u1 = -1e18;
    for (size_t i = bestFirst; i < bestFirst + bestCount; ++i) {
        u0 = std::min(u0, members[i]->u0);
        u1 = std::max(u1, members[i]->u1);
    }
}

// Whether a mark too big for a character of the line (its box more than one and a half of the
// characters' height, as a shade's edge running across many lines) crosses the line's band at u
// along it, within `reach` either way: the mark that took in the character whose place u is.
// Looked for on the line's fit and a quarter of the characters' height either side of it; labels
// are the marks' (index + 1) in a working copy w pixels wide, the text running along (c, s).
bool EdgeCrossesAt(const std::vector<Mark>& marks, const std::vector<int32_t>& labels, int w, double c, double s,
                   const Line& line, double u, double reach) {
    const int h = w > 0 ? static_cast<int>(labels.size() / static_cast<size_t>(w)) : 0;
    const double H = line.height;
    for (double a = u - reach; a <= u + reach; a += 1)
        for (double dv = -0.25 * H; dv <= 0.25 * H; dv += 0.25 * H) {
            const double v = line.AcrossAt(a) + dv;
            const int x = static_cast<int>(std::lround(a * c - v * s)), y = static_cast<int>(std::lround(a * s + v * c));
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            const int32_t label = labels[static_cast<size_t>(y) * w + x];
            if (label > 0 && marks[static_cast<size_t>(label - 1)].Size() > 1.5 * H) return true;
        }
    return false;
}

// A long line carried on past a character lost at either end: a shadow's edge crossing the line
// (the edge of a window blind's shade) is a mark of its own, as tall as many lines, that takes in
// the characters it crosses, and the chain breaks at the gap; the few characters past it are too
// few to chain and are left out, and a zone short of its last characters is counted too short for
// its layout.  The line takes in, one at a time, a mark on its run (its centre within a third of
// the characters' height of the line's fit) of a character's height and width whose centre stands
// one pitch beyond the line's end character, or two or three where characters were lost between
// (a mark too big for a character crosses the line at each place skipped, EdgeCrossesAt), within
// a fifth of a pitch; of the marks at both ends the one nearest its place first.  Paper past a
// line's end is where it ends: a card's or the page's edge a few pitches on, broken into marks of
// a character's size, is no character of it.  A zone's line is at most 44 characters long, so the
// line stops there: a speck or the page's edge beside a line stands off its pitch and does not
// take a character's place.
void CarryOnLines(const std::vector<Mark>& marks, const std::vector<size_t>& kept, const std::vector<int32_t>& labels, int w,
                  double c, double s, std::vector<Line>& lines) {
    for (Line& line : lines) {
        if (line.characters < kZoneRoad.longLineCharacters || line.members.size() < kZoneRoad.longLineMarks || line.pitch <= 0) continue;
        const double p = line.pitch, H = line.height;
        const std::vector<double> centres = CharacterCentres(marks, line.members, H);
        double ends[2] = {centres.front(), centres.back()};
        while (line.characters < 44) {
            size_t best = marks.size();
            int bestSide = 0;
            double bestOff = kZoneRoad.carryOffPitch;
            for (size_t i : kept) {
                const Mark& m = marks[i];
                if (m.Height() < 0.35 * H || m.Height() > 1.3 * H || m.u1 - m.u0 > 1.2 * p) continue;
                if (std::fabs(m.Across() - line.AcrossAt(m.Along())) > 0.35 * H) continue;
                for (int side = 0; side < 2; ++side) {
                    const double steps = (side ? m.Along() - ends[1] : ends[0] - m.Along()) / p;
                    if (steps < 0.5 || steps > 3.5) continue;
                    const double off = std::fabs(steps - std::round(steps));
                    if (off > bestOff) continue;
                    // Each place skipped between the end character and the mark holds a
                    // character lost to a mark too big for one.
                    const int places = static_cast<int>(std::lround(steps));
                    bool lost = true;
                    for (int k = 1; k < places && lost; ++k)
                        lost = EdgeCrossesAt(marks, labels, w, c, s, line, ends[side] + (m.Along() - ends[side]) * k / places,
                                             0.3 * p);
                    if (!lost) continue;
                    best = i;
                    bestSide = side;
                    bestOff = off;
                }
            }
            if (best == marks.size()) break;
            Line carried = line;
            if (bestSide) {
                carried.members.push_back(best);
            } else {
                carried.members.insert(carried.members.begin(), best);
                for (size_t& j : carried.joins) ++j;
            }
            if (!Measure(marks, carried) || carried.characters > 44) break;
            line = std::move(carried);
            ends[bestSide] = marks[best].Along();
        }
    }
}

// The extents of the kept marks along the direction (c, s) and across it, from their pixels
// (labels: the marks' index + 1 in a working copy w pixels wide).
void ProjectMarks(std::vector<Mark>& marks, const std::vector<size_t>& kept, const std::vector<int32_t>& labels, int w,
                  double c, double s) {
    for (size_t i : kept) {
        Mark& m = marks[i];
        m.u0 = m.v0 = 1e18;
        m.u1 = m.v1 = -1e18;
        for (int y = m.top; y <= m.bottom; ++y)
            for (int x = m.left; x <= m.right; ++x) {
                if (labels[static_cast<size_t>(y) * w + x] != static_cast<int32_t>(i + 1)) continue;
                const double u = x * c + y * s, v = -x * s + y * c;
                m.u0 = std::min(m.u0, u);
                m.u1 = std::max(m.u1, u);
                m.v0 = std::min(m.v0, v);
                m.v1 = std::max(m.v1, v);
            }
    }
}

// The zones of lines found along the direction `angle` (degrees) in the working copy.
void ZonesAlong(std::vector<Mark>& marks, const std::vector<size_t>& kept, const std::vector<int32_t>& labels, int w,
                double angle, double factor, double originX, double originY, std::vector<PhotoZone>& zones) {
    // factor: photograph pixels a working pixel (below 1 for an enlarged copy); origin: where the
    // working copy's part of the photograph begins.
    const double t = angle * kPi / 180, c = std::cos(t), s = std::sin(t);
    ProjectMarks(marks, kept, labels, w, c, s);
    std::vector<Line> lines = Chain(marks, kept);
    TrimToNeighbours(marks, lines);
    CarryOnLines(marks, kept, labels, w, c, s, lines);
    // Long lines only: a zone line holds 30 characters or more.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const Line& l) {
                                   return l.characters < kZoneRoad.longLineCharacters || l.members.size() < kZoneRoad.longLineMarks;
                               }),
                lines.end());
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.AcrossAt((a.u0 + a.u1) / 2) < b.AcrossAt((b.u0 + b.u1) / 2);
    });
    std::vector<bool> used(lines.size(), false);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (used[i]) continue;
        std::vector<size_t> run{i};
        for (size_t j = i + 1; j < lines.size() && run.size() < 3; ++j)
            if (!used[j] && Alike(lines[run.back()], lines[j])) run.push_back(j);
        if (run.size() < 2) continue;
        for (size_t k : run) used[k] = true;
        PhotoZone zone;
        zone.lines = static_cast<int>(run.size());
        double u0 = 1e18, u1 = -1e18, height = 0, pitch = 0;
        for (size_t k : run) {
            const Line& l = lines[k];
            u0 = std::min(u0, l.u0);
            u1 = std::max(u1, l.u1);
            height += l.height / static_cast<double>(run.size());
            pitch += FittedPitch(marks, l) / static_cast<double>(run.size());
            zone.characters = std::max(zone.characters, l.characters);
            zone.marks += static_cast<int>(l.members.size());
        }
        zone.upright = ReadsAlong(marks, lines, run, labels, w, c, s);
        ZoneSpan(marks, lines, run, pitch, u0, u1);
        const Line& first = lines[run.front()];
        const Line& last = lines[run.back()];
        const double mu = kZoneMarginAlong * pitch, mv = 0.9 * height;
        const double a0 = u0 - mu, a1 = u1 + mu;
        double top[2][2] = {{a0, first.AcrossAt(a0) - height / 2 - mv}, {a1, first.AcrossAt(a1) - height / 2 - mv}};
        double bottom[2][2] = {{a0, last.AcrossAt(a0) + height / 2 + mv}, {a1, last.AcrossAt(a1) + height / 2 + mv}};
        // Back to the photograph: x = u c - v s, y = u s + v c, in working pixels, then scaled
        // (a working pixel's centre stands in the middle of its block).
        auto photo = [&](const double p[2], double out[2]) {
            out[0] = originX + (p[0] * c - p[1] * s + 0.5) * factor - 0.5;
            out[1] = originY + (p[0] * s + p[1] * c + 0.5) * factor - 0.5;
        };
        if (zone.upright) {
            photo(top[0], zone.corners[0]);
            photo(top[1], zone.corners[1]);
            photo(bottom[0], zone.corners[2]);
            photo(bottom[1], zone.corners[3]);
            zone.angle = -angle;
        } else {
            photo(bottom[1], zone.corners[0]);
            photo(bottom[0], zone.corners[1]);
            photo(top[1], zone.corners[2]);
            photo(top[0], zone.corners[3]);
            zone.angle = 180 - angle;
        }
        zone.height = height * factor;
        zone.pitch = pitch * factor;
        zones.push_back(zone);
    }
}

// The working copy with the rules of a form's background erased (EraseRules: ruled paper, a
// table's lines crossing the text); false, and out left alone, where it shows none.  Dark against
// the paper round them, rules would join the glyphs they cross into marks a line long.
bool WithoutRules(const Grey& grey, Grey& out) {
    CRawImage image;
    if (!image.Init(grey.width, grey.height, 8, 300) || image.IsEmpty()) return false;
    for (int y = 0; y < grey.height; ++y) std::copy_n(&grey.pixels[static_cast<size_t>(y) * grey.width], grey.width, image.m_ppRows[y]);
    if (EraseRules(image) == 0) return false;
    out.width = grey.width;
    out.height = grey.height;
    out.pixels.resize(grey.pixels.size());
    for (int y = 0; y < grey.height; ++y) std::copy_n(image.m_ppRows[y], grey.width, &out.pixels[static_cast<size_t>(y) * grey.width]);
    return true;
}

// A dark frame's working copy brightened; false, and out left alone, where the frame is lit as
// usual.  A frame is dark where the brightest hundredth of its copy stays under
// kZoneRoad.darkFrameBelow: its paper is then a few tens of levels and its ink a dozen under it,
// which the marks' least darkness (ten levels under their neighbourhood) does not reach.  Its
// greys are scaled so that the brightest hundredth is white, as the camera's exposure would have
// made them: the marks are then told at the same shares of their neighbourhood as in any frame.
bool Brightened(const Grey& grey, Grey& out) {
    std::vector<size_t> histogram(256, 0);
    for (uint8_t v : grey.pixels) ++histogram[v];
    int bright = 255;
    for (size_t seen = 0; bright > 0 && (seen += histogram[static_cast<size_t>(bright)]) < grey.pixels.size() / 100;) --bright;
    if (bright >= kZoneRoad.darkFrameBelow) return false;
    out = grey;
    const double gain = 255.0 / std::max(1, bright);
    for (uint8_t& v : out.pixels) v = static_cast<uint8_t>(std::min(255L, std::lround(v * gain)));
    return true;
}

// The zones of a grey working copy: a part of the photograph from (left, top), `scale`
// photograph pixels a working pixel; the marks told against the square `radius` round them.
void SearchGrey(const Grey& copy, double scale, double left, double top, std::vector<PhotoZone>& zones,
                int radius = kZoneRoad.markRadius) {
    Grey brightened, cleared;
    const Grey& working = Brightened(copy, brightened) ? brightened : copy;
    const Grey& grey = WithoutRules(working, cleared) ? cleared : working;
    const std::vector<uint8_t> dark = DarkMarks(grey, radius);
    std::vector<int32_t> labels;
    std::vector<Mark> marks = Components(dark, grey.width, grey.height, labels);
    std::vector<size_t> kept;
    for (size_t i = 0; i < marks.size(); ++i) {
        const Mark& m = marks[i];
        const int size = m.Size();
        if (size >= kZoneRoad.markSmallest && size <= kZoneRoad.markLargest && m.count >= kZoneRoad.markPixels) kept.push_back(i);
    }
    if (kept.size() < kZoneRoad.leastMarks) return;
    double second = -1;
    const double direction = TextDirection(marks, kept, grey.width, grey.height, second);
    if (direction < 0) return;
    const size_t before = zones.size();
    ZonesAlong(marks, kept, labels, grey.width, direction, scale, left, top, zones);
    if (zones.size() == before && second >= 0) ZonesAlong(marks, kept, labels, grey.width, second, scale, left, top, zones);
}

// A zone of two lines too short for any two-line layout (the lines of two are 36 or 44 long):
// a card's zone of three, one of whose lines the search missed (its characters ran together
// in the reduced copy, under blur or glare).
bool LacksALine(const PhotoZone& zone) { return zone.lines == 2 && zone.characters < kZoneRoad.lacksALineBelow; }

// The zone searched for again in its neighbourhood (a line's spacing and more round it) at twice
// the working copy's resolution; the zone found there where it holds more lines, else the zone.
PhotoZone LookCloser(const CRawImage& photo, const PhotoZone& zone, int factor) {
    const double(&q)[4][2] = zone.corners;
    const double alongX = q[1][0] - q[0][0], alongY = q[1][1] - q[0][1];
    const double acrossX = q[2][0] - q[0][0], acrossY = q[2][1] - q[0][1];
    const double length = std::hypot(alongX, alongY), depth = std::hypot(acrossX, acrossY);
    if (length <= 0 || depth <= 0) return zone;
    // Out by three characters along and two and a half lines across, each way.
    const double ea = 3 * zone.pitch / length, ec = 2.5 * zone.height / depth;
    double x0 = 1e18, x1 = -1e18, y0 = 1e18, y1 = -1e18;
    for (int i = 0; i < 4; ++i) {
        const double sa = (i % 2 ? 1 + ea : -ea), sc = (i / 2 ? 1 + ec : -ec);
        const double x = q[0][0] + sa * alongX + sc * acrossX, y = q[0][1] + sa * alongY + sc * acrossY;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    const int left = std::max(0, static_cast<int>(x0)), top = std::max(0, static_cast<int>(y0));
    const int right = std::min(photo.m_nWidth, static_cast<int>(std::ceil(x1)) + 1);
    const int bottom = std::min(photo.m_nHeight, static_cast<int>(std::ceil(y1)) + 1);
    const int closer = std::max(1, factor / 2);
    if ((right - left) / closer < 64 || (bottom - top) / closer < 32) return zone;
    std::vector<PhotoZone> found;
    SearchGrey(Reduced(photo, closer, left, top, right - left, bottom - top), closer, left, top, found);
    const PhotoZone* best = nullptr;
    for (const PhotoZone& z : found)
        if (z.lines > zone.lines && (!best || z.marks > best->marks)) best = &z;
    return best ? *best : zone;
}

// Whether a zone of the list fits a layout the road reads (FitsLayout).
bool AnyFits(const std::vector<PhotoZone>& zones) {
    for (const PhotoZone& zone : zones)
        for (const ZoneLayout& layout : kZoneLayouts)
            if (FitsLayout(zone, layout)) return true;
    return false;
}

// The zones of a photograph whose working copy showed none of any layout, looked for again where
// its characters may have outgrown the marks' square (kZoneRoad.markRadius, sized for a page's
// zone some 10 to 20 working pixels high).  An enlarged copy is first searched at the
// photograph's own size: a small image is a thumbnail of a page, whose characters the enlargement
// brings up to the marks' smallest, or a picture of the zone alone (a crop round it), whose
// characters stand 10 to 40 pixels high already and, enlarged, are mostly their own ink within
// the square.  Then the marks are told against the wider square (kZoneRoad.wideMarkRadius), in
// that copy or the working one: a zone photographed close.  The first search of these that
// finds a zone of a layout gives the zones; none, where neither does.
std::vector<PhotoZone> LookedAgain(const CRawImage& photo, const Grey& working, double scale, bool enlarged) {
    std::vector<PhotoZone> found;
    Grey own;
    if (enlarged) {
        own = Reduced(photo, 1);
        SearchGrey(own, 1, 0, 0, found);
        if (AnyFits(found)) return found;
        found.clear();
    }
    SearchGrey(enlarged ? own : working, enlarged ? 1 : scale, 0, 0, found, kZoneRoad.wideMarkRadius);
    if (!AnyFits(found)) found.clear();
    return found;
}

}  // namespace

std::vector<PhotoZone> FindPhotoZones(const CRawImage& photo) {
    std::vector<PhotoZone> zones;
    if (photo.IsEmpty() || (photo.m_nBitCount != 8 && photo.m_nBitCount != 24)) return zones;
    const double pixels = static_cast<double>(photo.m_nWidth) * photo.m_nHeight;
    const int factor = std::max(1, static_cast<int>(std::ceil(std::sqrt(pixels / kZoneRoad.workingPixels))));
    if (photo.m_nWidth / factor < 64 || photo.m_nHeight / factor < 32) return zones;
    // A small photograph (a thumbnail, a frame squeezed for sending) prints its characters a few
    // pixels high, below the marks' smallest size: its copy is enlarged by the whole factor that
    // keeps it within the working size, up to four.
    const int enlarge = factor > 1 ? 1 : std::min(kZoneRoad.maxEnlargement, static_cast<int>(std::sqrt(kZoneRoad.workingPixels / pixels)));
    const Grey grey = enlarge > 1 ? Enlarged(Reduced(photo, 1), enlarge) : Reduced(photo, factor);
    const double scale = enlarge > 1 ? 1.0 / enlarge : factor;
    SearchGrey(grey, scale, 0, 0, zones);
    // A reduced copy can run a blurred line's characters together: a zone that lacks a line is
    // looked for again closer.
    if (factor > 1)
        for (PhotoZone& zone : zones)
            if (LacksALine(zone)) zone = LookCloser(photo, zone, factor);
    if (!AnyFits(zones))
        if (std::vector<PhotoZone> again = LookedAgain(photo, grey, scale, enlarge > 1); !again.empty()) zones = std::move(again);
    std::sort(zones.begin(), zones.end(), [](const PhotoZone& a, const PhotoZone& b) { return a.marks > b.marks; });
    return zones;
}

namespace {

// Cubic convolution weights (a = -0.5) of the four source pixels round a position f (0 .. 1)
// past the second of them.
void CubicWeights(double f, double w[4]) {
    const double f2 = f * f, f3 = f2 * f;
    w[0] = -0.5 * f3 + f2 - 0.5 * f;
    w[1] = 1.5 * f3 - 2.5 * f2 + 1;
    w[2] = -1.5 * f3 + 2 * f2 + 0.5 * f;
    w[3] = 0.5 * f3 - 0.5 * f2;
}

// The whole part of x, for x above -1 (std::floor, a library call on the baseline instruction set).
int FloorAbove(double x) {
    const int whole = static_cast<int>(x);
    return whole > x ? whole - 1 : whole;
}

// The grey of an 8-bit image at (x, y) (pixel centres at whole coordinates): bilinear, or cubic
// (sharper where a few source pixels spread over many); positions off the image are paper (white),
// taps past its edge take the edge's pixel.
double Sample(const CRawImage& grey, double x, double y, bool cubic) {
    const int w = grey.m_nWidth, h = grey.m_nHeight;
    if (!(x >= -0.5 && y >= -0.5 && x <= w - 0.5 && y <= h - 0.5)) return 255;
    const int x0 = FloorAbove(x), y0 = FloorAbove(y);
    const double fx = x - x0, fy = y - y0;
    // Taps inside the image are read straight from its rows (the same greys the clamped reads give).
    const int reach = cubic ? 1 : 0;
    if (x0 - reach >= 0 && y0 - reach >= 0 && x0 + 1 + reach < w && y0 + 1 + reach < h) {
        unsigned char* const* rows = grey.m_ppRows;
        if (!cubic) {
            const unsigned char *top = rows[y0] + x0, *bottom = rows[y0 + 1] + x0;
            return (top[0] * (1 - fx) + top[1] * fx) * (1 - fy) + (bottom[0] * (1 - fx) + bottom[1] * fx) * fy;
        }
        double wx[4], wy[4];
        CubicWeights(fx, wx);
        CubicWeights(fy, wy);
        double sum = 0;
        for (int j = 0; j < 4; ++j) {
            const unsigned char* row = rows[y0 - 1 + j] + (x0 - 1);
            double across = 0;
            for (int i = 0; i < 4; ++i) across += wx[i] * row[i];
            sum += wy[j] * across;
        }
        return sum;
    }
    auto at = [&](int i, int j) {
        return static_cast<double>(grey.m_ppRows[std::clamp(j, 0, h - 1)][std::clamp(i, 0, w - 1)]);
    };
    if (!cubic) {
        return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) + (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
    }
    double wx[4], wy[4];
    CubicWeights(fx, wx);
    CubicWeights(fy, wy);
    double sum = 0;
    for (int j = 0; j < 4; ++j) {
        double row = 0;
        for (int i = 0; i < 4; ++i) row += wx[i] * at(x0 - 1 + i, y0 - 1 + j);
        sum += wy[j] * row;
    }
    return sum;
}

// The quadrilateral `corners` of an 8-bit image (top-left, top-right, bottom-left, bottom-right,
// in its pixels) warped onto width x height, `scale` of the image's pixels an output pixel.
// Each output pixel is the mean of the image over the part of it the pixel covers (a grid of
// samples across it): the same zone cut from a copy of any size gives the same pixels, as far as
// the copy holds them; a zone that is smaller than the output is enlarged by cubic interpolation.
bool WarpedZone(const CRawImage& grey, const double corners[4][2], double scale, int width, int height, CRawImage& out) {
    // The projective map of the unit square onto the corners (0, 0) -> top-left, (1, 0) ->
    // top-right, (1, 1) -> bottom-right, (0, 1) -> bottom-left.
    const double x0 = corners[0][0], y0 = corners[0][1], x1 = corners[1][0], y1 = corners[1][1];
    const double x2 = corners[3][0], y2 = corners[3][1], x3 = corners[2][0], y3 = corners[2][1];
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    double a, b, c, d, e, f, g = 0, h = 0;
    if (std::fabs(sx) < 1e-9 && std::fabs(sy) < 1e-9) {
        a = x1 - x0, b = x2 - x1, c = x0, d = y1 - y0, e = y2 - y1, f = y0;
    } else {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double det = dx1 * dy2 - dx2 * dy1;
        if (std::fabs(det) < 1e-12) return false;
        g = (sx * dy2 - dx2 * sy) / det;
        h = (dx1 * sy - sx * dy1) / det;
        a = x1 - x0 + g * x1, b = x3 - x0 + h * x3, c = x0;
        d = y1 - y0 + g * y1, e = y3 - y0 + h * y3, f = y0;
    }
    if (!out.Init(width, height, 8, 300) || out.IsEmpty()) return false;
    // Samples a pixel across and down: enough to take in every image pixel under it.
    const int n = scale > 1 ? std::min(8, static_cast<int>(std::ceil(scale - 1e-6))) : 1;
    const bool cubic = scale < 1;
    const double du = 1.0 / std::max(1, width - 1), dv = 1.0 / std::max(1, height - 1);
    // The map's terms in u, the same for every row, are worked out once a column and sample.
    std::vector<double> ua(static_cast<size_t>(width) * n), ud(ua.size()), ug(ua.size());
    for (int x = 0; x < width; ++x)
        for (int i = 0; i < n; ++i) {
            const double u = (x + (i + 0.5) / n - 0.5) * du;
            const size_t k = static_cast<size_t>(x) * n + i;
            ua[k] = a * u;
            ud[k] = d * u;
            ug[k] = g * u;
        }
    std::vector<double> vb(static_cast<size_t>(n)), ve(vb.size()), vh(vb.size());
    for (int y = 0; y < height; ++y) {
        for (int j = 0; j < n; ++j) {
            const double v = (y + (j + 0.5) / n - 0.5) * dv;
            vb[j] = b * v;
            ve[j] = e * v;
            vh[j] = h * v;
        }
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const size_t k = static_cast<size_t>(x) * n + i;
                    const double wgt = ug[k] + vh[j] + 1;
                    if (std::fabs(wgt) < 1e-12) {
                        sum += 255;
                        continue;
                    }
                    sum += Sample(grey, (ua[k] + vb[j] + c) / wgt, (ud[k] + ve[j] + f) / wgt, cubic);
                }
            out.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(std::lround(sum / (n * n)), 0L, 255L));
        }
    }
    return true;
}

}  // namespace

bool GreyZoneRegion(const CRawImage& image, const PhotoZone& zone, ZoneRegion& out) {
    out = ZoneRegion();
    if (image.IsEmpty() || (image.m_nBitCount != 8 && image.m_nBitCount != 24)) return false;
    const double(&q)[4][2] = zone.corners;
    double x0 = q[0][0], x1 = q[0][0], y0 = q[0][1], y1 = q[0][1];
    for (const auto& p : q) {
        x0 = std::min(x0, p[0]);
        x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]);
        y1 = std::max(y1, p[1]);
    }
    const int left = std::max(0, static_cast<int>(std::floor(x0))), top = std::max(0, static_cast<int>(std::floor(y0)));
    const int right = std::min(image.m_nWidth, static_cast<int>(std::ceil(x1)) + 1);
    const int bottom = std::min(image.m_nHeight, static_cast<int>(std::ceil(y1)) + 1);
    if (left >= right || top >= bottom || !out.grey.Init(right - left, bottom - top, 8, image.m_nXDpi)) return false;
    out.grey.m_nYDpi = image.m_nYDpi;
    out.grey.m_bResolutionFromFile = image.m_bResolutionFromFile;
    out.left = left;
    out.top = top;
    // Grey as the zone's black ink shows it: a pixel's brightest channel, so that a coloured
    // stamp, signature or annotation over the zone reads as paper.
    for (int y = top; y < bottom; ++y) {
        const unsigned char* from = image.m_ppRows[y] + static_cast<size_t>(left) * (image.m_nBitCount / 8);
        unsigned char* to = out.grey.m_ppRows[y - top];
        if (image.m_nBitCount == 8) {
            std::copy(from, from + (right - left), to);
            continue;
        }
        for (int x = 0; x < right - left; ++x, from += 3) to[x] = std::max({from[0], from[1], from[2]});
    }
    return true;
}

bool CutZoneFromRegion(const ZoneRegion& region, const PhotoZone& zone, int pitch, CRawImage& out) {
    if (region.grey.IsEmpty() || zone.pitch <= 0 || pitch <= 0) return false;
    // The zone warped to the pitch from the corners as found (not rounded to pixels): each pixel
    // of the cut the mean of what it covers of the photograph, so that copies of the photograph
    // at any size give the same cut (WarpedZone).
    const double(&q)[4][2] = zone.corners;
    const double across = (std::hypot(q[1][0] - q[0][0], q[1][1] - q[0][1]) + std::hypot(q[3][0] - q[2][0], q[3][1] - q[2][1])) / 2;
    const double down = (std::hypot(q[2][0] - q[0][0], q[2][1] - q[0][1]) + std::hypot(q[3][0] - q[1][0], q[3][1] - q[1][1])) / 2;
    const int width = static_cast<int>(std::lround(across / zone.pitch * pitch));
    const int height = static_cast<int>(std::lround(down / zone.pitch * pitch));
    if (width < 16 || height < 8 || width > 8000 || height > 4000) return false;
    double corners[4][2];
    for (int i = 0; i < 4; ++i) {
        corners[i][0] = q[i][0] - region.left;
        corners[i][1] = q[i][1] - region.top;
    }
    return WarpedZone(region.grey, corners, zone.pitch / pitch, width, height, out) && !out.IsEmpty();
}

bool CutPhotoZone(CRawImage& image, const PhotoZone& zone, int pitch, bool upsideDown, CRawImage& out) {
    ZoneRegion region;
    if (!GreyZoneRegion(image, zone, region) || !CutZoneFromRegion(region, zone, pitch, out)) return false;
    if (upsideDown) out.Rotate(nullptr, 2, 0);
    return !out.IsEmpty();
}

namespace {

// The lowest or highest of in[i - back .. i + ahead] (cut short at the line's ends) for each i of
// a line of n, in one pass: `queue` holds the positions that can still be the extreme of a
// window, their values in order.
void LineExtreme(const int* in, int n, int back, int ahead, bool highest, int* out, std::vector<int>& queue) {
    queue.resize(static_cast<size_t>(n));
    int head = 0, tail = 0, next = 0;
    for (int i = 0; i < n; ++i) {
        for (const int last = std::min(n - 1, i + ahead); next <= last; ++next) {
            while (tail > head && (highest ? in[next] >= in[queue[tail - 1]] : in[next] <= in[queue[tail - 1]])) --tail;
            queue[tail++] = next;
        }
        while (queue[head] < i - back) ++head;
        out[i] = in[queue[head]];
    }
}

// The k-th smallest (from 0) of value(0) .. value(n - 1), k < n: what std::nth_element leaves at
// k, counted by value (greys and their differences span a few hundred values) with no copy to
// reorder.
template <class Value>
int KthValue(size_t n, size_t k, Value value) {
    int low = value(0), high = low;
    for (size_t i = 1; i < n; ++i) {
        const int v = value(i);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    std::vector<size_t> counts(static_cast<size_t>(high - low) + 1);
    for (size_t i = 0; i < n; ++i) ++counts[static_cast<size_t>(value(i) - low)];
    size_t below = 0;
    for (size_t v = 0;; ++v) {
        below += counts[v];
        if (below > k) return low + static_cast<int>(v);
    }
}

// The lowest (darkest) or highest grey within radius of each pixel along one axis.
void RunningExtreme(std::vector<int>& values, int w, int h, int radius, bool across, bool highest) {
    const int n = across ? w : h, lines = across ? h : w;
    std::vector<int> line(static_cast<size_t>(n)), out(line.size()), queue;
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < n; ++i) line[i] = values[across ? static_cast<size_t>(l) * w + i : static_cast<size_t>(i) * w + l];
        LineExtreme(line.data(), n, radius, radius, highest, out.data(), queue);
        // Greys: the extreme is taken from black (highest) or white (lowest) up.
        for (int i = 0; i < n; ++i)
            values[across ? static_cast<size_t>(l) * w + i : static_cast<size_t>(i) * w + l] =
                highest ? std::max(0, out[i]) : std::min(255, out[i]);
    }
}

// The mean within radius of each pixel (a box, edges cut short).
void BoxMean(std::vector<int>& values, int w, int h, int radius) {
    const BoxSums<int> sums(w, h, [&values, w](int x, int y) { return values[static_cast<size_t>(y) * w + x]; });
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int area = 0;
            const int sum = sums.Around(x, y, radius, area);
            values[static_cast<size_t>(y) * w + x] = sum / area;
        }
}

// The lowest or highest grey in a box of (2 rx + 1) x (2 ry + 1) round each pixel.
void BoxExtreme(std::vector<int>& values, int w, int h, int rx, int ry, bool highest) {
    RunningExtreme(values, w, h, rx, true, highest);
    RunningExtreme(values, w, h, ry, false, highest);
}

}  // namespace

bool LevelPhotoZoneCut(CRawImage& cut, int pitch) {
    if (cut.IsEmpty() || cut.m_nBitCount != 8 || pitch <= 0) return false;
    const int w = cut.m_nWidth, h = cut.m_nHeight;
    std::vector<int> paper(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) paper[static_cast<size_t>(y) * w + x] = cut.m_ppRows[y][x];
    // The paper's grey round each pixel: the brightest within a pitch (a character's ink never
    // fills that much), smoothed.
    RunningExtreme(paper, w, h, pitch, true, true);
    RunningExtreme(paper, w, h, pitch, false, true);
    BoxMean(paper, w, h, std::max(1, pitch / 2));
    // The paper's own grey: the darker quarter's bound (glare brightens a part of it only).
    const double own = std::max(1, KthValue(paper.size(), paper.size() / 4, [&paper](size_t i) { return paper[i]; }));
    // Where the paper is brighter than its own grey, glare added light: each grey v = v0 + (255 -
    // v0) g, the glare's share g known from the paper, is taken back to v0 (a share past 0.9 is
    // left at 0.9: little ink is left to recover there).  Where it is darker, a shadow scaled it.
    // The paper's own grey then becomes white.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double around = paper[static_cast<size_t>(y) * w + x], v = cut.m_ppRows[y][x];
            double value = v;
            if (around <= own) {
                value = v * own / std::max(1.0, around);
            } else if (own < 255) {
                const double g = std::min(0.9, (around - own) / (255 - own));
                value = (v - 255 * g) / (1 - g);
            }
            value *= 255 / own;  // the paper white, as on a scan
            cut.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L));
        }
    return true;
}

bool LevelPhotoZoneCutInShade(CRawImage& cut, int pitch) {
    if (cut.IsEmpty() || cut.m_nBitCount != 8 || pitch <= 0) return false;
    const int w = cut.m_nWidth, h = cut.m_nHeight;
    // The paper's grey round each pixel: the brightest within three eighths of a pitch either way
    // along the line (a character's cell always holds some of the gap beside it) and three
    // sixteenths across, a little smoothed.  Near enough to follow the sharp edge of a blind's
    // shadow, which a wider reach would carry the light side's paper across, darkening a band
    // of characters on the shaded side.
    // A phone's sharpening leaves a bright rim along every stroke, brighter than the paper beside
    // it, most of all in a shade: the paper is looked for with each pixel first taken to the
    // darkest within the rim's reach, so that a rim is no paper and the shaded paper round the
    // characters becomes white, not a grey halo that binarises as ink and joins the fillers.
    std::vector<int> paper(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) paper[static_cast<size_t>(y) * w + x] = cut.m_ppRows[y][x];
    const int rim = static_cast<int>(std::lround(pitch * kZoneRoad.sharpeningRimPitches));
    if (rim > 0) BoxExtreme(paper, w, h, rim, rim, false);
    BoxExtreme(paper, w, h, std::max(1, pitch * 3 / 8), std::max(1, pitch * 3 / 16), true);
    BoxMean(paper, w, h, std::max(1, pitch / 9));
    // A shade scales the ink and the paper under it alike: each grey divided by its paper's grey
    // gives the page as it would show in even light, the paper white.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double around = std::max(1, paper[static_cast<size_t>(y) * w + x]);
            cut.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(std::lround(255.0 * cut.m_ppRows[y][x] / around), 0L, 255L));
        }
    return true;
}

bool LevelPhotoZoneCutLocally(CRawImage& cut, int pitch) {
    if (cut.IsEmpty() || cut.m_nBitCount != 8 || pitch <= 0) return false;
    const int w = cut.m_nWidth, h = cut.m_nHeight;
    const size_t n = static_cast<size_t>(w) * h;
    // The cut a little smoothed (1 2 1 each way): where a glare left the ink a few levels below
    // the paper, the stretch below would raise the sensor's noise with it.
    std::vector<int> grey(n);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int yy = std::clamp(y + dy, 0, h - 1), xx = std::clamp(x + dx, 0, w - 1);
                    sum += cut.m_ppRows[yy][xx] * (2 - std::abs(dx)) * (2 - std::abs(dy));
                }
            grey[static_cast<size_t>(y) * w + x] = (sum + 8) / 16;
        }
    // The paper's grey round each pixel: the brightest within a pitch along the line before it and
    // the brightest within a pitch after it (each holds a gap between two characters, which is
    // paper), the darker of the two, smoothed.  A shade's edge across the line (a window blind's)
    // is a step in the paper's grey: the paper a pixel in the shade is measured against is the
    // shade's, not the light's beyond the edge, which would print the shade beside the edge as a
    // dark bar over the characters there.
    std::vector<int> paper(n);
    const int reach = std::max(1, pitch);
    std::vector<int> before(static_cast<size_t>(w)), after(before.size()), queue;
    for (int y = 0; y < h; ++y) {
        const int* row = &grey[static_cast<size_t>(y) * w];
        LineExtreme(row, w, reach, 0, true, before.data(), queue);
        LineExtreme(row, w, 0, reach, true, after.data(), queue);
        for (int x = 0; x < w; ++x) paper[static_cast<size_t>(y) * w + x] = std::min(before[x], after[x]);
    }
    RunningExtreme(paper, w, h, std::max(1, pitch / 4), false, true);
    BoxMean(paper, w, h, std::max(1, pitch / 3));
    // The ink's contrast round each pixel: how far the darkest ink within half a pitch either way
    // lies below that paper.  Glare adds light to ink and paper alike (v = v0 + (255 - v0) g leaves
    // 1 - g of the contrast) and a shadow scales both: either way the contrast is measured where
    // the characters stand, as near as they stand (a glare band or spot rises and falls within a
    // few characters), not against a grey of the whole cut.
    std::vector<int> ink = grey;
    BoxExtreme(ink, w, h, std::max(1, pitch / 2), std::max(1, pitch / 2), false);
    // Where no ink lies that near (above and below the zone, the desk beyond a card's edge) the
    // contrast measured is the paper's own texture and noise, which stretched would print specks.
    // The least contrast taken is what the zone's ink would show at that paper's grey were the
    // grey's distance from the cut's usual paper made by light alone: a shadow scales the usual
    // contrast with the paper's grey, glare with its room below white; of the two the lower, and
    // of that half (a glare's own light stops short of white: the ink left shows more contrast
    // than the room suggests).  A glare's room is that of the paper over two pitches round: a
    // glare band or spot spans characters, while a phone's sharpening leaves a bright rim along
    // every stroke that the brightest paper near a glyph takes in; measured there, the room of the
    // plain paper a half pitch before a line's first glyph (or after its last) came out as a
    // glare's, its few levels of shading stretched to a dark bar that was read as a character.
    const double usualPaper = std::max(1, KthValue(n, n / 2, [&paper](size_t i) { return paper[i]; }));
    const double usualContrast = std::max(0, KthValue(n, n * 3 / 4, [&paper, &ink](size_t i) { return paper[i] - ink[i]; }));
    constexpr int kLeastContrast = 16;  // a few noise levels
    std::vector<int> wide = paper;
    BoxMean(wide, w, h, 2 * pitch);
    std::vector<int> contrast(n);
    for (size_t i = 0; i < n; ++i) {
        const double shadowed = usualContrast * paper[i] / usualPaper;
        const double glared = 0.5 * usualContrast * std::max(0, 255 - wide[i]) / std::max(1.0, 255 - usualPaper);
        const double least = std::max<double>(kLeastContrast, std::min(shadowed, glared));
        contrast[i] = static_cast<int>(std::max<double>(least, paper[i] - ink[i]));
    }
    // Each pixel placed between its paper (white) and its ink: a stroke that reaches 0.6 of the
    // contrast is black (a photograph's blur leaves a character's strokes short of its darkest
    // grey; a scan prints them solid).
    constexpr double kSolid = 0.6;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            const double below = paper[i] - grey[i];
            const double value = 255 * (1 - below / (kSolid * contrast[i]));
            cut.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L));
        }
    return true;
}

}  // namespace frontend
