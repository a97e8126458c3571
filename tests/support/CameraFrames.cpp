/*
 * Renders camera frames of a document lying on a cluttered table, together with the true position
 * of its corners. The CameraStream constructor draws what stays fixed for a scene: pose, table,
 * light and hand. Next then shakes that scene a little and layers table, shadow, document, hand,
 * light, blur and noise in that order. One seeded generator feeds both, so adding, removing or
 * reordering a draw changes what is drawn after it. Frames also depend on the calls before them,
 * because the shake builds on its last value.
 */
#include "CameraFrames.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "CardPose.h"
#include "Homography.h"

namespace testsupport {
namespace {

constexpr double kPi = 3.14159265358979323846;

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

unsigned char Byte(double v) { return static_cast<unsigned char>(v <= 0 ? 0 : v >= 255 ? 255 : v + 0.5); }

// Smooth pseudo-random values on a grid, interpolated: the grain of wood and the folds of cloth.
class ValueNoise {
public:
    explicit ValueNoise(uint32_t seed) : m_seed(seed) {}

    // Blends the hashes of the four grid points around (x, y), so a value depends only on the seed
    // and the position, not on the order in which pixels are painted.
    double At(double x, double y) const {
        // Floor, not a cast, keeps the fraction in [0, 1) for negative coordinates as well: -0.25
        // lies in cell -1 at fraction 0.75.
        const double fx0 = std::floor(x), fy0 = std::floor(y);
        const int32_t xi = static_cast<int32_t>(fx0), yi = static_cast<int32_t>(fy0);
        double fx = x - fx0, fy = y - fy0;
        // This easing curve is flat at 0 and 1, so neighbouring cells join without a crease. A
        // fraction of 0.25 becomes 0.0625 * 2.5 = 0.15625.
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        const double a = Hash(xi, yi), b = Hash(xi + 1, yi), c = Hash(xi, yi + 1), d = Hash(xi + 1, yi + 1);
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
    }

    // Octaves of halving size and weight, in [0, 1).
    double Fractal(double x, double y, int octaves) const {
        double sum = 0, weight = 0.5, total = 0;
        for (int k = 0; k < octaves; ++k) {
            sum += weight * At(x, y);
            total += weight;
            x *= 2, y *= 2, weight *= 0.5;
        }
        // Dividing by the weights used keeps the range the same for any number of octaves; three
        // weigh 0.5 + 0.25 + 0.125 = 0.875. At least one octave is needed, or this is 0 / 0.
        return sum / total;
    }

private:
    // Scrambles seed and grid point into 32 bits and scales them to [0, 1). The casts come before
    // the multiplications because unsigned overflow wraps, while signed overflow would be
    // undefined.
    double Hash(int32_t x, int32_t y) const {
        uint32_t h = m_seed ^ (static_cast<uint32_t>(x) * 0x27d4eb2du) ^ (static_cast<uint32_t>(y) * 0x165667b1u);
        h = (h ^ (h >> 15)) * 0x85ebca6bu;
        h = (h ^ (h >> 13)) * 0xc2b2ae35u;
        h ^= h >> 16;
        return h / 4294967296.0;
    }

    uint32_t m_seed;
};

// A colour in the byte order of a 24-bit pixel. The parts are doubles so that shading can push
// them past 255 and only Byte, at the final write, cuts them off.
struct Bgr {
    double b, g, r;
};

// Moves the pixel towards c by the share alpha: 0 leaves it, 1 replaces it, and 0.25 takes a level
// of 100 a quarter of the way to 200, to 125.
void Blend(unsigned char* p, const Bgr& c, double alpha) {
    p[0] = Byte(p[0] + (c.b - p[0]) * alpha);
    p[1] = Byte(p[1] + (c.g - p[1]) * alpha);
    p[2] = Byte(p[2] + (c.r - p[2]) * alpha);
}

// A rectangle of half sides (hw, hh) centred at (cx, cy), turned by angle radians.
struct TurnedBox {
    double cx, cy, hw, hh, angle;

    // Turns the point back by the box's angle about its centre, so that u runs along the side of
    // half length hw and v along hh. Inside the box |u| <= hw and |v| <= hh.
    void Local(double x, double y, double& u, double& v) const {
        const double c = std::cos(angle), s = std::sin(angle), dx = x - cx, dy = y - cy;
        u = c * dx + s * dy;
        v = -s * dx + c * dy;
    }
    // Pixels inside (positive) or outside (negative): the distance from the nearer side.
    double Depth(double x, double y) const {
        double u, v;
        Local(x, y, u, v);
        return std::min(hw - std::fabs(u), hh - std::fabs(v));
    }
    // Half the diagonal plus two pixels: a circle that holds the box at any angle. PaintBox takes
    // its pixel range from it and PaintClutter its clearance.
    double Reach() const { return std::hypot(hw, hh) + 2; }
};

// Fills the box with colour(u, v) (box coordinates), edges smoothed over a pixel.
template <class Colour>
void PaintBox(CRawImage& image, const TurnedBox& box, const Colour& colour) {
    const int x0 = std::max(0, int(box.cx - box.Reach())), x1 = std::min(image.m_nWidth - 1, int(box.cx + box.Reach()));
    const int y0 = std::max(0, int(box.cy - box.Reach())), y1 = std::min(image.m_nHeight - 1, int(box.cy + box.Reach()));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double u, v;
            box.Local(x, y, u, v);
            // Coverage grows over one pixel across the edge: half a pixel outside gives 0, on the
            // edge 0.5, half a pixel inside 1. The colour function can therefore be asked for
            // points slightly beyond the sides.
            const double alpha = Clamp01(std::min(box.hw - std::fabs(u), box.hh - std::fabs(v)) + 0.5);
            if (alpha > 0) Blend(image.m_ppRows[y] + 3 * x, colour(u, v), alpha);
        }
}

// Paints a coin: the outer four pixels in the rim colour, the rest in the face colour. The shade
// runs from 1.15 at the top left through 1.0 at the centre to 0.85 at the bottom right.
void PaintDisc(CRawImage& image, double cx, double cy, double radius, const Bgr& rim, const Bgr& face) {
    const int x0 = std::max(0, int(cx - radius - 2)), x1 = std::min(image.m_nWidth - 1, int(cx + radius + 2));
    const int y0 = std::max(0, int(cy - radius - 2)), y1 = std::min(image.m_nHeight - 1, int(cy + radius + 2));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double r = std::hypot(x - cx, y - cy);
            const double alpha = Clamp01(radius - r + 0.5);
            if (alpha <= 0) continue;
            // Lit from the top left.
            const double shade = 0.85 + 0.3 * Clamp01(0.5 - ((x - cx) + (y - cy)) / (2.8 * radius));
            const Bgr& base = r > radius - 4 ? rim : face;
            Blend(image.m_ppRows[y] + 3 * x, Bgr{base.b * shade, base.g * shade, base.r * shade}, alpha);
        }
}

// A uniform number in [lo, hi).
double Uniform(std::mt19937& random, double lo, double hi) {
    // The distribution is built anew for each number, so nothing but the generator carries over
    // between draws.
    return std::uniform_real_distribution<double>(lo, hi)(random);
}

// Fills the whole table with one material. Wood takes more draws than cloth, so changing the
// surface for the same seed also changes the clutter, light and hand drawn later, but not the
// pose, which is drawn before.
void PaintTable(CRawImage& table, TableSurface surface, std::mt19937& random) {
    const ValueNoise broad(random()), fine(random());
    const int width = table.m_nWidth, height = table.m_nHeight;
    if (surface == TableSurface::Wood) {
        // A braced list is evaluated from left to right, unlike function arguments, which fixes
        // which draw becomes which channel.
        const Bgr wood{Uniform(random, 45, 80), Uniform(random, 85, 115), Uniform(random, 130, 170)};
        const double period = Uniform(random, 14, 24), plank = Uniform(random, 260, 420);
        const double plankShift = Uniform(random, 0, plank);
        for (int y = 0; y < height; ++y) {
            unsigned char* row = table.m_ppRows[y];
            // Rows since the last joint between two planks; the random shift keeps the first joint
            // from always lying on row 0.
            const double seam = std::fmod(y + plankShift, plank);
            for (int x = 0; x < width; ++x) {
                // Rings bent by broad noise, fibres stretched along the grain.
                const double t = y / period + 3.0 * broad.Fractal(x / 260.0, y / 60.0, 3);
                const double ring = 0.5 + 0.5 * std::sin(2 * kPi * t);
                const double fibre = fine.Fractal(x / 45.0, y / 1.6, 2);
                double light = 0.72 + 0.18 * ring * ring + 0.16 * fibre;
                // Darkens the rows next to a joint, fading out quickly: the factor is 0.55 at
                // distance 0 and 0.85 at distance 2.
                if (seam < 2.5) light *= 0.55 + 0.15 * seam;
                row[3 * x] = Byte(wood.b * light);
                row[3 * x + 1] = Byte(wood.g * light);
                row[3 * x + 2] = Byte(wood.r * light);
            }
        }
    } else {
        const Bgr cloth{Uniform(random, 70, 140), Uniform(random, 70, 130), Uniform(random, 60, 120)};
        const double pitch = Uniform(random, 3.5, 5.5);
        for (int y = 0; y < height; ++y) {
            unsigned char* row = table.m_ppRows[y];
            for (int x = 0; x < width; ++x) {
                // The weave: threads over and under, and soft folds.
                const double warp = std::sin(2 * kPi * x / pitch), weft = std::sin(2 * kPi * y / pitch);
                // The product is positive where both waves have the same sign, which makes a
                // checkerboard of light and dark cells half a pitch wide.
                const double weave = 0.5 + 0.5 * warp * weft;
                const double fold = broad.Fractal(x / 180.0, y / 180.0, 3);
                const double fluff = fine.At(x / 1.5, y / 1.5);
                const double light = 0.7 + 0.14 * weave + 0.3 * fold + 0.08 * fluff;
                row[3 * x] = Byte(cloth.b * light);
                row[3 * x + 1] = Byte(cloth.g * light);
                row[3 * x + 2] = Byte(cloth.r * light);
            }
        }
    }
}

// Clutter on the table, each object kept clear of `avoid` (left, top, right, bottom).
void PaintClutter(CRawImage& table, int count, bool sheet, const double (&avoid)[4], std::mt19937& random) {
    const int width = table.m_nWidth, height = table.m_nHeight;
    for (int k = 0; k < count; ++k) {
        // The kinds repeat in cycles of five. Without a sheet its place goes to a second pen, so
        // the count of objects stays and the cycle reads pen, pen, coin, phone, note.
        const int kind = k % 5 == 0 && !sheet ? 1 : k % 5;
        // An object that finds no free place in 30 tries is left out, so a large document can end
        // up with less clutter than asked for. Failed tries use up random numbers too.
        for (int attempt = 0; attempt < 30; ++attempt) {
            TurnedBox box{Uniform(random, 0, width), Uniform(random, 0, height), 0, 0, Uniform(random, -kPi, kPi)};
            switch (kind) {
                case 0: box.hw = Uniform(random, 160, 320), box.hh = Uniform(random, 200, 380); break;  // sheet
                case 1: box.hw = Uniform(random, 120, 200), box.hh = Uniform(random, 5, 8); break;      // pen
                case 2: box.hw = box.hh = Uniform(random, 18, 38); break;                               // coin
                case 3: box.hw = Uniform(random, 60, 90), box.hh = Uniform(random, 120, 170); break;    // phone
                default: box.hw = box.hh = Uniform(random, 40, 70); break;                              // note
            }
            const double reach = box.Reach();
            // Compares the square around the object's enclosing circle with the rectangle to
            // avoid. This may refuse a thin pen that would just fit, but it never lets an object
            // into the rectangle. Objects may still overlap each other or hang over the table's
            // edge, where painting clips them.
            if (box.cx + reach > avoid[0] && box.cx - reach < avoid[2] && box.cy + reach > avoid[1] &&
                box.cy - reach < avoid[3])
                continue;
            if (kind == 0) {
                // A printed sheet: rows of words.
                std::vector<std::vector<std::pair<double, double>>> rows;
                const double lineGap = Uniform(random, 20, 28), ink = Uniform(random, 25, 70);
                // The words are laid out before any pixel is painted, because the colour function
                // below runs once per pixel and must find the same layout each time.
                for (double v = -box.hh + 40; v < box.hh - 40; v += lineGap) {
                    std::vector<std::pair<double, double>> words;
                    for (double u = -box.hw + 30; u < box.hw - 30;) {
                        const double w = Uniform(random, 12, 70);
                        // Ends the line at the first word that would run into the right margin,
                        // which leaves the line ends ragged.
                        if (u + w > box.hw - 30) break;
                        words.emplace_back(u, u + w);
                        u += w + Uniform(random, 7, 12);
                    }
                    rows.push_back(words);
                }
                const double wordHeight = Uniform(random, 8, 12), paper = Uniform(random, 215, 240);
                PaintBox(table, box, [&](double u, double v) {
                    // Measured from the top of the first line, with the same 40-pixel margin as
                    // the layout loop; the two must change together.
                    const double along = v + box.hh - 40;
                    // With a line gap of 24, along = 50 falls in row 2, 2 pixels below its top and
                    // so within the word height. At along = 65 it is 17 below, in the white
                    // between the lines.
                    const int r = int(std::floor(along / lineGap));
                    if (along >= 0 && r >= 0 && r < int(rows.size()) && along - r * lineGap < wordHeight)
                        for (const auto& word : rows[size_t(r)])
                            if (u >= word.first && u < word.second) return Bgr{ink, ink, ink + 5};
                    return Bgr{paper - 8, paper - 3, paper};
                });
            } else if (kind == 1) {
                const Bgr barrel{Uniform(random, 60, 160), Uniform(random, 20, 60), Uniform(random, 10, 40)};
                PaintBox(table, box, [&](double, double v) {
                    const double shine = v < -1 && v > -3 ? 1.6 : 1.0;
                    return Bgr{barrel.b * shine, barrel.g * shine, barrel.r * shine};
                });
            } else if (kind == 2) {
                const double tone = Uniform(random, 0.7, 1.1);
                PaintDisc(table, box.cx, box.cy, box.hw, Bgr{50 * tone, 110 * tone, 150 * tone},
                          Bgr{70 * tone, 140 * tone, 180 * tone});
            } else if (kind == 3) {
                PaintBox(table, box, [&](double u, double v) {
                    const bool screen = std::fabs(u) < box.hw - 8 && std::fabs(v) < box.hh - 20;
                    return screen ? Bgr{42, 38, 36} : Bgr{22, 22, 24};
                });
            } else {
                const Bgr note{Uniform(random, 60, 120), Uniform(random, 200, 240), Uniform(random, 220, 250)};
                PaintBox(table, box, [&](double, double) { return note; });
            }
            // The object is placed, so the remaining tries are dropped. The breaks inside the
            // switch above leave only the switch.
            break;
        }
    }
}

// Signed distance of (x, y) from the quadrilateral a, b, d, c (corners top-left, top-right,
// bottom-left, bottom-right): positive inside, in pixels.
double QuadDepth(const double (&q)[4][2], double x, double y) {
    // Goes round the outline and back to the start. Taking the corners in storage order would cut
    // across the diagonal.
    static const int ring[5] = {0, 1, 3, 2, 0};
    double depth = 1e9;
    double area = 0;
    for (int i = 0; i < 4; ++i) {
        const double* p = q[ring[i]];
        const double* n = q[ring[i + 1]];
        area += p[0] * n[1] - n[0] * p[1];
    }
    // The sum above is twice the signed area, and its sign tells which way the outline runs.
    // Multiplying by it makes the inside positive for either direction.
    const double orientation = area > 0 ? 1 : -1;
    for (int i = 0; i < 4; ++i) {
        const double* p = q[ring[i]];
        const double* n = q[ring[i + 1]];
        const double ex = n[0] - p[0], ey = n[1] - p[1], length = std::hypot(ex, ey);
        // An edge of no length has no direction, and dividing by its length would spoil the
        // minimum.
        if (length <= 0) continue;
        // The cross product over the edge length is the signed distance from the edge's line, and
        // the smallest one counts, which holds for a convex outline. In a square from 0 to 10, (3,
        // 5) gives 3, 7, 5 and 5, so 3; (-2, 5) gives -2.
        depth = std::min(depth, orientation * (ex * (y - p[1]) - ey * (x - p[0])) / length);
    }
    return depth;
}

// The pixel range around the corners, widened by pad and clipped to the image, both ends
// inclusive. A shape wholly outside ends up with its last index below its first, so the callers'
// loops do nothing.
void Bounds(const double (&q)[4][2], double pad, int width, int height, int& x0, int& y0, int& x1, int& y1) {
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (const auto& p : q) l = std::min(l, p[0]), r = std::max(r, p[0]), t = std::min(t, p[1]), b = std::max(b, p[1]);
    x0 = std::max(0, int(l - pad)), y0 = std::max(0, int(t - pad));
    x1 = std::min(width - 1, int(r + pad)), y1 = std::min(height - 1, int(b + pad));
}

// A soft shadow under the document, cast slightly down and to the right.
void CastShadow(CRawImage& frame, const double (&q)[4][2], double depth) {
    double shifted[4][2];
    for (int i = 0; i < 4; ++i) shifted[i][0] = q[i][0] + 5, shifted[i][1] = q[i][1] + 7;
    int x0, y0, x1, y1;
    Bounds(shifted, 16, frame.m_nWidth, frame.m_nHeight, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // The shadow starts 12 pixels outside the shifted outline, has s = 0.6 on it and is
            // full 8 pixels inside.
            const double s = Clamp01((QuadDepth(shifted, x, y) + 12) / 20);
            if (s <= 0) continue;
            unsigned char* p = frame.m_ppRows[y] + 3 * x;
            // The easing curve softens both ends of the ramp. With a depth of 0.35, a fully shaded
            // pixel keeps 65 percent of its light.
            const double keep = 1 - depth * s * s * (3 - 2 * s);
            for (int c = 0; c < 3; ++c) p[c] = Byte(p[c] * keep);
        }
}

// Goes over the frame's pixels and maps each one back into the document, so enlarging leaves no
// holes. The corners in q and in from must be in the same order: top-left, top-right, bottom-left,
// bottom-right.
void PaintDocument(CRawImage& frame, const CRawImage& document, const double (&q)[4][2], double cornerRadius) {
    const double W = document.m_nWidth, H = document.m_nHeight;
    const double from[4][2] = {{0, 0}, {W, 0}, {0, H}, {W, H}};
    const Homography toDocument = SolveHomography(q, from);
    // Measured along the top edge only and used for the whole document, so under tilt the
    // smoothing width of the round corners is approximate.
    const double scale = std::hypot(q[1][0] - q[0][0], q[1][1] - q[0][1]) / W;  // frame pixels a document pixel
    const double radius = cornerRadius * W;
    int x0, y0, x1, y1;
    Bounds(q, 2, frame.m_nWidth, frame.m_nHeight, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double alpha = Clamp01(QuadDepth(q, x, y) + 0.5);
            if (alpha <= 0) continue;
            double u, v;
            MapPoint(toDocument, x, y, u, v);
            if (radius > 0) {
                // The nearest point of the document shrunk by the radius on each side; what lies
                // farther from it than the radius is cut off. With a radius of 5, the point (0, 0)
                // is 7.07 from (5, 5) and so 2.07 outside. The radius may be at most half of
                // either side, since clamp needs its lower bound not above the upper.
                const double cu = std::clamp(u, radius, W - radius), cv = std::clamp(v, radius, H - radius);
                const double outside = std::hypot(u - cu, v - cv) - radius;
                alpha = std::min(alpha, Clamp01(0.5 - outside * scale));
                if (alpha <= 0) continue;
            }
            // Bilinear sample at the document's pixel centres.
            const double su = std::clamp(u - 0.5, 0.0, W - 1), sv = std::clamp(v - 0.5, 0.0, H - 1);
            // Stops one short of the last pixel so that the neighbour at iu + 1 exists. In the
            // last column su is W - 1, so iu is W - 2 and fu is 1, which picks the last pixel
            // itself. This needs at least two pixels each way, which the constructor ensures.
            const int iu = std::min(int(su), int(W) - 2), iv = std::min(int(sv), int(H) - 2);
            const int iu1 = iu + 1, iv1 = iv + 1;
            const double fu = su - iu, fv = sv - iv;
            const unsigned char* r0 = document.m_ppRows[iv];
            const unsigned char* r1 = document.m_ppRows[iv1];
            double c[3];
            for (int k = 0; k < 3; ++k) {
                const double top = r0[3 * iu + k] + (r0[3 * iu1 + k] - r0[3 * iu + k]) * fu;
                const double bottom = r1[3 * iu + k] + (r1[3 * iu1 + k] - r1[3 * iu + k]) * fu;
                c[k] = top + (bottom - top) * fv;
            }
            Blend(frame.m_ppRows[y] + 3 * x, Bgr{c[0], c[1], c[2]}, alpha);
        }
}

// Separable Gaussian blur of a 24-bit image in place.
void Blur(CRawImage& image, double sigma) {
    if (sigma <= 0.05) return;
    // Cuts the bell curve off at 2.5 sigma: a sigma of 0.8 gives a radius of 2 and five weights.
    // They are whole numbers adding up to about 4096, so the sums below stay near 4096 * 255 and
    // fit an int.
    const int radius = std::max(1, int(std::ceil(2.5 * sigma)));
    std::vector<int> weights(size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += std::exp(-i * i / (2 * sigma * sigma));
    for (int i = -radius; i <= radius; ++i)
        weights[size_t(i + radius)] = int(std::lround(4096 * std::exp(-i * i / (2 * sigma * sigma)) / sum));
    const int width = image.m_nWidth, height = image.m_nHeight;
    // Holds the unblurred row or column, because the results overwrite the image while neighbours
    // still need the old values. The longer side sets its size, as both passes share it.
    std::vector<unsigned char> line(size_t(std::max(width, height)) * 3);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = image.m_ppRows[y];
        std::copy(row, row + 3 * width, line.begin());
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                int acc = 0;
                for (int i = -radius; i <= radius; ++i)
                    acc += weights[size_t(i + radius)] * line[size_t(3 * std::clamp(x + i, 0, width - 1) + c)];
                row[3 * x + c] = Byte(acc / 4096.0);
            }
    }
    // The second pass runs down the columns of the row-blurred image, which together gives the
    // two-dimensional blur. Past the border both passes repeat the edge pixel.
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            for (int c = 0; c < 3; ++c) line[size_t(3 * y + c)] = image.m_ppRows[y][3 * x + c];
        for (int y = 0; y < height; ++y)
            for (int c = 0; c < 3; ++c) {
                int acc = 0;
                for (int i = -radius; i <= radius; ++i)
                    acc += weights[size_t(i + radius)] * line[size_t(3 * std::clamp(y + i, 0, height - 1) + c)];
                image.m_ppRows[y][3 * x + c] = Byte(acc / 4096.0);
            }
    }
}

// Distance of (x, y) from the segment a-b, and where along it the nearest point lies (0 at a, 1 at b).
double SegmentDistance(double x, double y, const double (&a)[2], const double (&b)[2], double& along) {
    // Projects the point on the segment and holds it between the ends; a segment of no length
    // counts as the point a. From (0, 0) to (10, 0), the point (4, 3) gives along 0.4 and distance
    // 3, and (13, 4) gives along 1 and distance 5.
    const double ex = b[0] - a[0], ey = b[1] - a[1], length2 = ex * ex + ey * ey;
    along = length2 > 0 ? std::clamp(((x - a[0]) * ex + (y - a[1]) * ey) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(x - (a[0] + along * ex), y - (a[1] + along * ey));
}

// A hand holding the document: the thumb a capsule from `base` (off the document) to `tip` (over
// it) of radius `radius`, the palm a disc of `palmRadius` around `palm`.  With `shadow` only the
// soft shadow the hand casts (down and to the right) is drawn.
void PaintHand(CRawImage& frame, const double (&base)[2], const double (&tip)[2], double radius, const double (&palm)[2],
               double palmRadius, const double (&skin)[3], bool shadow) {
    const double dx = shadow ? 6 : 0, dy = shadow ? 9 : 0, soft = shadow ? 14 : 0;
    const double reach = std::max(radius, palmRadius) + soft + 12;
    const double l = std::min({base[0], tip[0], palm[0] - palmRadius}) + dx - reach;
    const double r = std::max({base[0], tip[0], palm[0] + palmRadius}) + dx + reach;
    const double t = std::min({base[1], tip[1], palm[1] - palmRadius}) + dy - reach;
    const double b = std::max({base[1], tip[1], palm[1] + palmRadius}) + dy + reach;
    const int x0 = std::max(0, int(l)), x1 = std::min(frame.m_nWidth - 1, int(r));
    const int y0 = std::max(0, int(t)), y1 = std::min(frame.m_nHeight - 1, int(b));
    const double axisX = tip[0] - base[0], axisY = tip[1] - base[1], axisLength = std::hypot(axisX, axisY);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Looking up the shape at a point moved back by the offset draws the shadow moved
            // forward by it.
            const double px = x - dx, py = y - dy;
            double along;
            const double dThumb = SegmentDistance(px, py, base, tip, along);
            const double dPalm = std::hypot(px - palm[0], py - palm[1]);
            unsigned char* p = frame.m_ppRows[y] + 3 * x;
            if (shadow) {
                // The larger depth of the two parts describes thumb and palm as one shape, so the
                // shadow is not darkened twice where they overlap.
                const double depth = std::max(radius - dThumb, palmRadius - dPalm);
                // With soft at 14, s is 0 at 14 pixels outside the outline, 0.5 on it and 1 at 14
                // inside. This branch alone divides by soft, which is 0 when the hand itself is
                // drawn.
                const double s = Clamp01((depth + soft) / (2 * soft));
                if (s <= 0) continue;
                const double keep = 1 - 0.45 * s * s * (3 - 2 * s);
                for (int c = 0; c < 3; ++c) p[c] = Byte(p[c] * keep);
                continue;
            }
            const double alpha = Clamp01(std::max(radius - dThumb, palmRadius - dPalm) + 0.5);
            if (alpha <= 0) continue;
            // Round like a finger: lit along its middle, darker towards its sides.
            double shade;
            if (radius - dThumb >= palmRadius - dPalm) {
                // Capped at 1 because smoothed edge pixels lie up to half a pixel beyond the
                // radius, where the root below would be taken of a negative number.
                const double across = std::min(1.0, dThumb / radius);
                shade = 0.72 + 0.34 * std::sqrt(1 - across * across);
            } else {
                const double across = std::min(1.0, dPalm / palmRadius);
                shade = 0.8 + 0.22 * std::sqrt(1 - across * across);
            }
            Bgr colour{skin[0] * shade, skin[1] * shade, skin[2] * shade};
            // The nail, near the tip, paler and pinker.
            if (axisLength > 0 && dThumb < 0.55 * radius) {
                // Measured back from the end of the thumb's axis. Beyond that end along stays 1
                // and this is 0, so the rounded tip keeps its skin colour and the nail begins a
                // little behind it.
                const double fromTip = (1 - along) * axisLength;
                if (fromTip > 0.15 * radius && fromTip < 1.6 * radius)
                    colour = Bgr{std::min(255.0, colour.b * 1.15 + 12), std::min(255.0, colour.g * 1.1 + 10),
                                 std::min(255.0, colour.r * 1.05 + 8)};
            }
            Blend(p, colour, alpha);
        }
}

}  // namespace

CameraStream::CameraStream(const CRawImage& document, const CameraScene& scene) : m_scene(scene), m_random(scene.seed) {
    // An unusable document ends the construction before m_document is filled, which Next then
    // answers with false.
    if (document.IsEmpty() || (document.m_nBitCount != 8 && document.m_nBitCount != 24) || document.m_nWidth < 2 ||
        document.m_nHeight < 2)
        return;
    // A colour document is taken as it is. A grey one first draws a tint, so the same seed gives
    // it a different pose from a colour one.
    if (document.m_nBitCount == 24) {
        m_document = document;
    } else {
        // Printed on a pale tinted card.
        const Bgr tint{Uniform(m_random, 0.86, 1.0), Uniform(m_random, 0.9, 1.0), Uniform(m_random, 0.88, 1.0)};
        m_document.Init(document.m_nWidth, document.m_nHeight, 24, 300);
        for (int y = 0; y < document.m_nHeight; ++y)
            for (int x = 0; x < document.m_nWidth; ++x) {
                const int v = document.m_ppRows[y][x];
                unsigned char* p = m_document.m_ppRows[y] + 3 * x;
                p[0] = Byte(v * tint.b), p[1] = Byte(v * tint.g), p[2] = Byte(v * tint.r);
            }
    }
    const int width = scene.width, height = scene.height;
    CardPose pose;
    pose.frameWidth = width;
    pose.frameHeight = height;
    pose.aspect = double(m_document.m_nWidth) / m_document.m_nHeight;
    pose.width = scene.documentShare * width * Uniform(m_random, 0.95, 1.05);
    pose.centreX = width * Uniform(m_random, 0.46, 0.54);
    pose.centreY = height * Uniform(m_random, 0.46, 0.54);
    pose.turnDegrees = Uniform(m_random, -scene.maxTurn, scene.maxTurn);
    // Lets the camera and tilt be drawn from this stream's own generator, which keeps the whole
    // scene tied to the one seed.
    auto uniform = [this](double lo, double hi) { return Uniform(m_random, lo, hi); };
    DrawCameraAndTilt(uniform, scene.maxTilt, pose);
    PoseCorners(pose, m_base);

    // The shake is held to 3 * shakePixels, so a margin of more than 4 keeps the frame's window on
    // the table. With shakePixels at 1.5 the margin is 8 and the rounded shift at most 5, so the
    // offset stays between 3 and 13 of the 16 spare pixels.
    m_margin = int(std::ceil(4 * scene.shakePixels)) + 2;
    m_table.Init(width + 2 * m_margin, height + 2 * m_margin, 24, 300);
    PaintTable(m_table, scene.surface, m_random);
    double avoid[4] = {1e9, 1e9, -1e9, -1e9};
    for (const auto& p : m_base) {
        avoid[0] = std::min(avoid[0], p[0]), avoid[2] = std::max(avoid[2], p[0]);
        avoid[1] = std::min(avoid[1], p[1]), avoid[3] = std::max(avoid[3], p[1]);
    }
    // In the table's coordinates (a frame's shifted by the margin), clear of the document wherever
    // the shake takes it.
    const double keepOff = 0.04 * width + 3 * scene.shakePixels + 2;
    avoid[0] += m_margin - keepOff, avoid[1] += m_margin - keepOff;
    avoid[2] += m_margin + keepOff, avoid[3] += m_margin + keepOff;
    PaintClutter(m_table, scene.clutter, scene.printedSheet, avoid, m_random);

    const double angle = Uniform(m_random, 0, 2 * kPi);
    // A unit vector for the direction in which the light falls off; its length of 1 leaves the
    // strength to m_lightSlope alone.
    m_lightX = std::cos(angle), m_lightY = std::sin(angle);
    m_lightSlope = Uniform(m_random, 0.2, 0.45);
    m_vignette = Uniform(m_random, 0.15, 0.35);

    // The hand, drawn last so that scenes without it stay as they were.
    if (scene.hand) {
        // The cast drops the fraction of a number below 3, so the result is 0, 1 or 2. Next uses
        // it as an index into its table of edges and draws a hand only when it is not negative.
        m_handEdge = int(Uniform(m_random, 0, 3));  // left, right or bottom
        m_handAlong = Uniform(m_random, 0.3, 0.7);
        m_handReach = Uniform(m_random, 0.1, 0.2);
        m_handWidth = Uniform(m_random, 0.15, 0.2);
        m_handLean = Uniform(m_random, -0.5, 0.5);
        m_skin[0] = Uniform(m_random, 95, 140), m_skin[1] = Uniform(m_random, 125, 165);
        m_skin[2] = Uniform(m_random, 180, 225);
    }
}

bool CameraStream::Next(CameraFrame& frame) {
    if (m_document.IsEmpty() || m_table.IsEmpty()) return false;
    const CameraScene& s = m_scene;
    const int width = s.width, height = s.height;
    // The hand's shake: a bounded walk of the scene.
    const double reach = 3 * s.shakePixels;
    // Each step starts from the last frame's shift, so neighbouring frames differ by at most
    // shakePixels each way, and the clamp stops the walk from drifting off.
    m_shakeX = std::clamp(m_shakeX + Uniform(m_random, -s.shakePixels, s.shakePixels), -reach, reach);
    m_shakeY = std::clamp(m_shakeY + Uniform(m_random, -s.shakePixels, s.shakePixels), -reach, reach);
    m_shakeTurn = std::clamp(m_shakeTurn + Uniform(m_random, -s.shakeDegrees, s.shakeDegrees), -1.0, 1.0);
    // Moving the window left moves the scene right, hence the minus. The table shifts by whole
    // pixels while the corners keep the fraction: at a margin of 8 and a shake of 2.4 the table
    // moves by 2 and the document by 2.4. The small turn affects only the document.
    const int offsetX = m_margin - int(std::lround(m_shakeX)), offsetY = m_margin - int(std::lround(m_shakeY));

    if (!frame.image.Init(width, height, 24, 300)) return false;
    for (int y = 0; y < height; ++y)
        std::copy_n(m_table.m_ppRows[y + offsetY] + 3 * offsetX, size_t(3) * size_t(width), frame.image.m_ppRows[y]);

    double cx = 0, cy = 0;
    for (const auto& p : m_base) cx += p[0] / 4, cy += p[1] / 4;
    const double turn = m_shakeTurn * kPi / 180, c = std::cos(turn), sn = std::sin(turn);
    for (int i = 0; i < 4; ++i) {
        // Turns each corner about the mean of the four and then shifts it. The results serve both
        // as the outline painted below and as the true corners handed to the caller, so the two
        // cannot disagree.
        const double dx = m_base[i][0] - cx, dy = m_base[i][1] - cy;
        frame.corners[i][0] = cx + c * dx + sn * dy + m_shakeX;
        frame.corners[i][1] = cy - sn * dx + c * dy + m_shakeY;
    }
    // The shadow goes first, since the document must cover the part beneath it, and the hand comes
    // after both because it lies on top.
    CastShadow(frame.image, frame.corners, 0.35);
    PaintDocument(frame.image, m_document, frame.corners, s.cornerRadius);
    if (m_handEdge >= 0) {
        // The edge's ends, and the normal into the document.
        static const int ends[4][2] = {{0, 2}, {1, 3}, {2, 3}, {0, 1}};
        const double* a = frame.corners[ends[m_handEdge][0]];
        const double* b = frame.corners[ends[m_handEdge][1]];
        const double* tl = frame.corners[0];
        const double docWidth = std::hypot(frame.corners[1][0] - tl[0], frame.corners[1][1] - tl[1]);
        const double docHeight = std::hypot(frame.corners[2][0] - tl[0], frame.corners[2][1] - tl[1]);
        double mx = 0, my = 0;
        for (const auto& p : frame.corners) mx += p[0] / 4, my += p[1] / 4;
        const double ex = b[0] - a[0], ey = b[1] - a[1], el = std::hypot(ex, ey);
        double nx = -ey / el, ny = ex / el;
        const double px = a[0] + m_handAlong * ex, py = a[1] + m_handAlong * ey;
        // The perpendicular can point either way: for an upright document it points outward at the
        // left and bottom edges and inward at the right one. It is flipped when it points away
        // from the centre of the document.
        if ((mx - px) * nx + (my - py) * ny < 0) nx = -nx, ny = -ny;
        const double c = std::cos(m_handLean), sn = std::sin(m_handLean);
        const double ax = c * nx - sn * ny, ay = sn * nx + c * ny;
        // The thumb's size follows the document's size in this frame: 400 pixels across and a
        // share of 0.2 give a radius of 40.
        const double radius = m_handWidth * docWidth / 2, reach = m_handReach * docHeight;
        const double thumb = 2.2 * radius + reach, palmRadius = 2.6 * radius;
        // The thumb's rounded end lies `reach` inside the edge.
        const double tip[2] = {px + ax * (reach - radius), py + ay * (reach - radius)};
        // Going back by thumb from the tip puts the base 3.2 radii outside the edge along the
        // axis, whatever the reach. The palm's centre lies another 4.16 radii out, more than its
        // own radius of 2.6, so the palm stays off the document.
        const double base[2] = {tip[0] - ax * thumb, tip[1] - ay * thumb};
        const double palm[2] = {base[0] - ax * 1.6 * palmRadius, base[1] - ay * 1.6 * palmRadius};
        // The shadow pass must come first; run second, it would darken the hand itself.
        PaintHand(frame.image, base, tip, radius, palm, palmRadius, m_skin, true);
        PaintHand(frame.image, base, tip, radius, palm, palmRadius, m_skin, false);
    }

    // Uneven light: falling off along one direction and towards the frame's rim, slightly warm.
    const double diagonal = std::hypot(width, height);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = frame.image.m_ppRows[y];
        for (int x = 0; x < width; ++x) {
            // Distance from the centre along the light's direction, in frame diagonals, so it
            // stays within -0.5 and 0.5 for any frame size.
            const double along = ((x - width / 2.0) * m_lightX + (y - height / 2.0) * m_lightY) / diagonal;
            const double rim = (std::pow(x - width / 2.0, 2) + std::pow(y - height / 2.0, 2)) / (diagonal * diagonal / 4);
            // With a slope of 0.3 and a vignette of 0.2, the centre gets 1.02, and a corner
            // straight along the light's direction 1.02 - 0.15 - 0.2 = 0.67.
            const double light = 1.02 - m_lightSlope * along - m_vignette * rim;
            row[3 * x] = Byte(row[3 * x] * light * 0.96);
            row[3 * x + 1] = Byte(row[3 * x + 1] * light);
            row[3 * x + 2] = Byte(row[3 * x + 2] * light * 1.03);
        }
    }
    // The blur comes before the noise, as in a lens before a sensor; the other way round it would
    // smooth the noise away.
    Blur(frame.image, s.blur);
    // Sensor noise: about Gaussian (four uniform draws), a little stronger in the dark.
    uint32_t state = m_random() | 1u;
    // A small xorshift generator whose low 24 bits are scaled to [0, 1). A state of 0 would stay 0
    // for good, which the | 1u above rules out. Only one number per frame is taken from m_random
    // for it, whatever the frame's size.
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state & 0xffffff) / 16777216.0;
    };
    for (int y = 0; y < height; ++y) {
        unsigned char* row = frame.image.m_ppRows[y];
        for (int x = 0; x < 3 * width; ++x) {
            // Four uniform numbers have a mean of 2 and a variance of 4 / 12, so subtracting 2 and
            // multiplying by the root of 3 gives mean 0 and variance 1, with no value beyond about
            // 3.46.
            const double gauss = (next() + next() + next() + next() - 2.0) * 1.7320508;
            // A level of 0 gets 1.3 times the noise setting and 255 gets 0.7 times. Each colour
            // byte draws its own value, so the grain is coloured.
            const double sigma = s.noise * (1.3 - 0.6 * row[x] / 255.0);
            row[x] = Byte(row[x] + sigma * gauss);
        }
    }
    return true;
}

// The worst corner's distance from the truth as a share of the true diagonal, so results compare
// across document sizes: 10 pixels off on a diagonal of 500 gives 0.02. The x, y pairs in c must
// be in the order of truth, and its first and last corners must differ.
double CornerErrorShare(const int (&c)[8], const double (&truth)[4][2]) {
    double worst = 0;
    for (int i = 0; i < 4; ++i) worst = std::max(worst, std::hypot(c[2 * i] - truth[i][0], c[2 * i + 1] - truth[i][1]));
    return worst / std::hypot(truth[3][0] - truth[0][0], truth[3][1] - truth[0][1]);
}

}  // namespace testsupport
