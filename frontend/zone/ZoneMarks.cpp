// Finding the marks of a photograph's grey working copy and the text's direction among them
// (PhotoZoneParts.h).
#include "frontend/zone/PhotoZoneParts.h"

#include "frontend/zone/ZoneRoad.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace frontend {
namespace photozone {

// A grey copy of image reduced by a whole factor (each pixel its block's mean); a colour pixel's
// grey is its brightest channel (the zone is printed black: coloured print over it, a stamp or
// an annotation, is taken for paper).
Grey Reduced(const CRawImage& image, int factor, int left, int top, int width, int height) {
    Grey out;
    out.width = (width < 0 ? image.m_nWidth : width) / factor;
    out.height = (height < 0 ? image.m_nHeight : height) / factor;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    const int bytes = image.m_nBitCount / 8;
    // Each source column's sum over a block's rows first (a pass along each row), then the
    // blocks' columns summed.
    const size_t columns = static_cast<size_t>(out.width) * factor;
    std::vector<uint32_t> columnSums(columns);
    for (int y = 0; y < out.height; ++y) {
        std::fill(columnSums.begin(), columnSums.end(), 0);
        for (int j = 0; j < factor; ++j) {
            const unsigned char* row = image.m_ppRows[top + y * factor + j] + left * bytes;
            if (bytes == 3) {
                for (size_t i = 0; i < columns; ++i, row += 3) columnSums[i] += std::max({row[0], row[1], row[2]});
            } else {
                for (size_t i = 0; i < columns; ++i) columnSums[i] += row[i];
            }
        }
        const uint32_t n = static_cast<uint32_t>(factor * factor);
        uint8_t* out_row = &out.pixels[static_cast<size_t>(y) * out.width];
        const uint32_t* sums = columnSums.data();
        for (int x = 0; x < out.width; ++x, sums += factor) {
            uint32_t sum = 0;
            for (int i = 0; i < factor; ++i) sum += sums[i];
            out_row[x] = static_cast<uint8_t>(sum / n);
        }
    }
    return out;
}

// A grey copy of the whole image reduced by a factor of 1 or more that need not be whole (each
// pixel the mean of the source pixels whose centres fall in its box, at least one); a colour
// pixel's grey is its brightest channel, as in Reduced.
Grey ReducedBy(const CRawImage& image, double factor) {
    Grey out;
    out.width = static_cast<int>(image.m_nWidth / factor);
    out.height = static_cast<int>(image.m_nHeight / factor);
    if (out.width < 1 || out.height < 1) return Grey{};
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    // The source pixels [begin, end) of each of the copy's n pixels along a side of `size`: those
    // whose centre k + 0.5 falls in the pixel's box [i * factor, (i + 1) * factor), at least one.
    const auto spans = [factor](int n, int size) {
        const auto first = [factor](int i) { return static_cast<int>(std::ceil(i * factor - 0.5)); };
        std::vector<std::pair<int, int>> span(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const int begin = std::min(first(i), size - 1);
            span[static_cast<size_t>(i)] = {begin, std::max(begin + 1, std::min(first(i + 1), size))};
        }
        return span;
    };
    const std::vector<std::pair<int, int>> columns = spans(out.width, image.m_nWidth);
    const std::vector<std::pair<int, int>> rows = spans(out.height, image.m_nHeight);
    const int bytes = image.m_nBitCount / 8;
    std::vector<uint32_t> sums(static_cast<size_t>(out.width));
    std::vector<uint8_t> grey(static_cast<size_t>(image.m_nWidth));
    for (int y = 0; y < out.height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const auto [top, bottom] = rows[static_cast<size_t>(y)];
        for (int j = top; j < bottom; ++j) {
            const unsigned char* row = image.m_ppRows[j];
            if (bytes == 3)
                for (int i = 0; i < image.m_nWidth; ++i)
                    grey[static_cast<size_t>(i)] = std::max({row[3 * i], row[3 * i + 1], row[3 * i + 2]});
            else
                std::copy_n(row, image.m_nWidth, grey.begin());
            for (size_t x = 0; x < sums.size(); ++x)
                for (int i = columns[x].first; i < columns[x].second; ++i) sums[x] += grey[static_cast<size_t>(i)];
        }
        uint8_t* outRow = &out.pixels[static_cast<size_t>(y) * out.width];
        for (size_t x = 0; x < sums.size(); ++x) {
            const auto count = static_cast<uint32_t>((columns[x].second - columns[x].first) * (bottom - top));
            outRow[x] = static_cast<uint8_t>(sums[x] / count);
        }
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

namespace {

// A copy's greys mapped through `levels`.
void Mapped(const Grey& grey, const uint8_t (&levels)[256], Grey& out) {
    out.width = grey.width;
    out.height = grey.height;
    out.pixels.resize(grey.pixels.size());
    std::transform(grey.pixels.begin(), grey.pixels.end(), out.pixels.begin(), [&levels](uint8_t v) { return levels[v]; });
}

}  // namespace

// A dark frame's working copy brightened; false, and out left alone, where the frame is lit as
// usual.  A frame is dark where the brightest hundredth of its copy stays under
// kZoneRoad.darkFrameBelow: its paper is then a few tens of levels and its ink a dozen under it,
// which the marks' least darkness (ten levels under their neighbourhood) does not reach.  Its
// greys are scaled so that its paper (the brightest hundredth or thousandth, as `paper` asks) is
// white, as the camera's exposure would have made them: the marks are then told at the same
// shares of their neighbourhood as in any frame.  Greys over the paper's are white: a document
// whose paper stands over the grey taken for it loses its ink's lighter part with its paper.
bool Brightened(const Grey& grey, Grey& out, DarkPaper paper) {
    const GreySpan span = SpanOf(grey);
    if (span.bright >= kZoneRoad.darkFrameBelow) return false;
    const double gain = 255.0 / std::max(1, paper == DarkPaper::kBrightThousandth ? span.brightest : span.bright);
    uint8_t scaled[256];
    for (int v = 0; v < 256; ++v) scaled[v] = static_cast<uint8_t>(std::min(255L, std::lround(v * gain)));
    Mapped(grey, scaled, out);
    return true;
}

// The span of a copy's greys: from its darkest thousandth (black) to its brightest hundredth
// (bright), and its brightest thousandth (brightest).
GreySpan SpanOf(const Grey& grey) {
    std::vector<size_t> histogram(256, 0);
    for (uint8_t v : grey.pixels) ++histogram[v];
    GreySpan span;
    for (size_t seen = histogram[0]; seen <= grey.pixels.size() / 1000 && span.black < 255;)
        seen += histogram[static_cast<size_t>(++span.black)];
    for (size_t seen = 0; span.bright > 0 && (seen += histogram[static_cast<size_t>(span.bright)]) < grey.pixels.size() / 100;)
        --span.bright;
    for (size_t seen = 0; span.brightest > 0 && (seen += histogram[static_cast<size_t>(span.brightest)]) < grey.pixels.size() / 1000;)
        --span.brightest;
    return span;
}

// Whether a copy is of a frame lit flat: lit as usual (not dark, Brightened), its greys from the
// darkest thousandth to the brightest hundredth spanning less than kZoneRoad.flatFrameSpan.  A
// flat light (a veil of light over the whole scene, a camera's contrast taken down) lifts the ink
// towards the paper: a page photograph's ink some tens of levels under its paper where that stands
// near 150, while a mark must stand a share of its neighbourhood's grey under it, more than the
// whole depth of a small zone's blurred ink in a reduced copy.
bool LitFlat(const GreySpan& span) {
    return span.bright >= kZoneRoad.darkFrameBelow && span.bright - span.black < kZoneRoad.flatFrameSpan;
}

// A flat-lit frame's copy (LitFlat) stretched so that its darkest thousandth is black and its
// brightest hundredth white, as under a light of full contrast: its ink then stands under its paper
// by its share of the frame's own contrast, and the marks are told at the same shares of their
// neighbourhood as in any frame.  False, and out left alone, where the frame is not lit flat.
bool Stretched(const Grey& grey, Grey& out) {
    const GreySpan span = SpanOf(grey);
    if (!LitFlat(span)) return false;
    const double gain = 255.0 / std::max(1, span.bright - span.black);
    uint8_t stretched[256];
    for (int v = 0; v < 256; ++v)
        stretched[v] = static_cast<uint8_t>(std::clamp(std::lround((v - span.black) * gain), 0L, 255L));
    Mapped(grey, stretched, out);
    return true;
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

// Marks darker than their neighbourhood's mean (a square of 2 * radius + 1, cut short at the
// copy's edges) by a share of it: 1 for a mark, 0 for paper.  The squares' sums are carried down
// the copy a row at a time (each column's sum over the rows of the square, and their running sum
// along the row), so that the work keeps a row's worth of sums and no copy of the image's size.
std::vector<uint8_t> DarkMarks(const Grey& grey, int radius) {
    const int w = grey.width, h = grey.height;
    std::vector<uint8_t> marks(static_cast<size_t>(w) * h, 0);
    std::vector<uint32_t> columns(static_cast<size_t>(w), 0), running(static_cast<size_t>(w) + 1, 0);
    int rowsIn = 0;  // rows summed into the columns: [top, bottom)
    int top = 0, bottom = 0;
    for (int y = 0; y < h; ++y) {
        const int y0 = std::max(0, y - radius), y1 = std::min(h, y + radius + 1);
        for (; bottom < y1; ++bottom, ++rowsIn)
            for (int x = 0; x < w; ++x) columns[static_cast<size_t>(x)] += grey.At(x, bottom);
        for (; top < y0; ++top, --rowsIn)
            for (int x = 0; x < w; ++x) columns[static_cast<size_t>(x)] -= grey.At(x, top);
        for (int x = 0; x < w; ++x) running[static_cast<size_t>(x) + 1] = running[static_cast<size_t>(x)] + columns[static_cast<size_t>(x)];
        uint8_t* out = &marks[static_cast<size_t>(y) * w];
        const uint8_t* row = &grey.pixels[static_cast<size_t>(y) * w];
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - radius), x1 = std::min(w, x + radius + 1);
            const int area = (x1 - x0) * rowsIn;
            const uint32_t sum = running[static_cast<size_t>(x1)] - running[static_cast<size_t>(x0)];
            // g under a share of the mean and at least some levels below it.
            const int g = row[x] * area;
            out[x] = 100 * g < kZoneRoad.markPercentOfMean * static_cast<int64_t>(sum) && g + kZoneRoad.markLevels * area < static_cast<int>(sum);
        }
    }
    return marks;
}

// Connected components (8-neighbours) of the marks: their boxes, and labels (index + 1, 0 paper).
std::vector<Mark> Components(const std::vector<uint8_t>& marks, int w, int h, Labels& labels) {
    Labels(static_cast<size_t>(w) * h).swap(labels);  // zeroed (ZeroedAllocator)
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

namespace {

// How many kept marks point to their nearest mark of about their size in each whole degree
// (0 .. 180).
std::vector<double> NearestMarkDirections(const std::vector<Mark>& marks, const std::vector<size_t>& kept, int w, int h) {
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
    return histogram;
}

}  // namespace

// The commonest direction (degrees, 0 .. 180) from a mark to its nearest mark of about its size;
// the second commonest apart from it by more than 15 degrees in second; -1 when none.  Where
// `others` is given, it takes every further direction that may hold a zone's lines, strongest
// first: each peak of the directions apart by more than kZoneRoad.secondDirectionApart from the
// commonest and from every stronger one taken, whatever its share of the commonest, where at least
// kZoneRoad.leastMarks marks point within 3 degrees of it (two zone lines' characters are more).
// A page lying on printed paper (a newspaper's columns turned to other angles all round it) shows
// the paper's directions far stronger than the page's own, its zone's among the weaker ones.
double TextDirection(const std::vector<Mark>& marks, const std::vector<size_t>& kept, int w, int h, double& second,
                     std::vector<double>* others) {
    const std::vector<double> histogram = NearestMarkDirections(marks, kept, w, h);
    std::vector<double> smooth(180, 0);
    for (int a = 0; a < 180; ++a)
        for (int d = -2; d <= 2; ++d) smooth[a] += histogram[(a + d + 180) % 180] * (3 - std::abs(d));
    const int peak = static_cast<int>(std::max_element(smooth.begin(), smooth.end()) - smooth.begin());
    if (smooth[peak] <= 0) return -1;
    const auto apart = [](int a, int b) { return std::min(std::abs(a - b), 180 - std::abs(a - b)); };
    const auto isPeak = [&](int a) { return smooth[a] >= smooth[(a + 179) % 180] && smooth[a] >= smooth[(a + 1) % 180]; };
    second = -1;
    double secondValue = 0;
    for (int a = 0; a < 180; ++a) {
        if (apart(a, peak) > kZoneRoad.secondDirectionApart && smooth[a] > secondValue && isPeak(a)) {
            secondValue = smooth[a];
            second = a;
        }
    }
    if (secondValue < kZoneRoad.secondDirectionShare * smooth[peak]) second = -1;
    // Refined: the mean of the directions within 3 degrees of a peak.
    const auto refined = [&](int at) {
        double sum = 0, weight = 0;
        for (int d = -3; d <= 3; ++d) {
            const double v = histogram[(at + d + 180) % 180];
            sum += v * (at + d + 0.5);
            weight += v;
        }
        double out = weight > 0 ? sum / weight : at + 0.5;
        if (out < 0) out += 180;
        if (out >= 180) out -= 180;
        return out;
    };
    if (others) {
        others->clear();
        std::vector<int> peaks, taken{peak};
        for (int a = 0; a < 180; ++a)
            if (a != peak && isPeak(a) && smooth[a] > smooth[(a + 179) % 180]) peaks.push_back(a);
        std::stable_sort(peaks.begin(), peaks.end(), [&](int a, int b) { return smooth[a] > smooth[b]; });
        for (const int a : peaks) {
            double votes = 0;
            for (int d = -3; d <= 3; ++d) votes += histogram[(a + d + 180) % 180];
            if (votes < static_cast<double>(kZoneRoad.leastMarks) ||
                std::any_of(taken.begin(), taken.end(), [&](int t) { return apart(a, t) <= kZoneRoad.secondDirectionApart; }))
                continue;
            taken.push_back(a);
            others->push_back(refined(a));
        }
    }
    if (second >= 0) second += 0.5;
    return refined(peak);
}

// The extents of the kept marks along the direction (c, s) and across it, from their pixels
// (labels: the marks' index + 1 in a working copy w pixels wide).
void ProjectMarks(std::vector<Mark>& marks, const std::vector<size_t>& kept, const Labels& labels, int w,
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

}  // namespace photozone
}  // namespace frontend
