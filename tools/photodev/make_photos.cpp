// Makes phone-like photographs of scanned documents, for measuring how the reading holds up on
// photographs of the same documents: each scan is laid on a textured desk, turned in the plane,
// seen at a slant, lit unevenly (sometimes with a glare spot), defocused, given sensor noise and
// written as JPEG, at a phone's frame size.
//
//   make_photos SCANDIR OUTDIR [--count N] [--seed S] [--sizes]
//
// SCANDIR holds images/ and truth.tsv (tab-separated: file, kind, the zone lines, ...; a header
// line first).  OUTDIR receives images/NNN-NAME.jpg and truth.tsv in the same format, each row the
// scan's with the file renamed and the note replaced by the photograph's conditions:
//   frame WxH, cover (the document's share of the frame), angle (degrees in the plane, the quarter
//   turns included), key (how much shorter the far side is), light (the darkest corner's share of
//   the brightest), glare (the spot's strength, 0 none), blur (defocus, pixels of the frame), noise
//   (its standard deviation in grey levels), q (JPEG quality).
// N photographs (default 90) take the scans in turn; the frame is 1920x1080 or 4032x3024, portrait
// or landscape; the angle is up to 35 degrees either way and a quarter of the photographs are
// turned by a further quarter or half turn; the far side is up to 25% shorter; a third carry a
// glare spot on the document's upper half (away from a zone printed at the foot).  With --sizes
// every photograph is also written as copies of 0.5, 1, 2, 4, 8 and 12 megapixels
// (images/NNN-NAME-s12.jpg, ...; listed in truth.tsv too).  The same arguments give the same files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "tools/photodev/PhotoPlanes.h"

namespace {

using photo::Planes;
using photo::Homography;
using photo::Blur;
using photo::FromImage;
using photo::Map;
using photo::Reduce;
using photo::Solve;
using photo::WriteJpeg;

constexpr double kPi = 3.14159265358979323846;

struct ScanRow {
    std::vector<std::string> cells;  // as in the scan folder's truth.tsv
};

std::vector<ScanRow> ReadTruth(const std::string& path, std::string& header) {
    std::vector<ScanRow> rows;
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, header)) return rows;
    while (std::getline(in, line)) {
        ScanRow row;
        std::stringstream split(line);
        std::string cell;
        while (std::getline(split, cell, '\t')) row.cells.push_back(cell);
        if (row.cells.size() >= 4) rows.push_back(row);
    }
    return rows;
}

struct Conditions {
    int frameW = 1920, frameH = 1080;
    double cover = 0.5, angle = 0, keystone = 0, light = 1, glare = 0, blur = 0, noise = 0;
    int quality = 85;
};

// A desk: a tinted wood-like grain with a slow mottle, in three planes.
void Desk(Planes& frame, std::mt19937& random) {
    std::uniform_real_distribution<double> u(0, 1);
    const double base = 60 + 110 * u(random);
    const double tint[3] = {0.75 + 0.3 * u(random), 0.85 + 0.2 * u(random), 0.9 + 0.25 * u(random)};
    const double grain = 0.02 + 0.06 * u(random), wobble = 0.002 + 0.01 * u(random), turn = u(random) * kPi;
    const double ca = std::cos(turn), sa = std::sin(turn);
    const double phase = 10 * u(random);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const double along = ca * x + sa * y, across = -sa * x + ca * y;
            const double g = std::sin(across * grain + 4 * std::sin(along * wobble + phase));
            const double mottle = std::sin(x * 0.013 + phase) * std::sin(y * 0.009 - phase);
            const double v = base * (1 + 0.12 * g + 0.08 * mottle);
            for (int k = 0; k < 3; ++k) frame.At(k, x, y) = static_cast<float>(v * tint[k]);
        }
}

// The photograph of scan under the conditions (angle, keystone, cover, light, glare, blur and
// noise are applied here; the frame size and quality are the caller's).  Conditions that do not
// fit (a document turned too far to cover that much of the frame) are lowered: c.cover is set to
// what the document covers.
Planes Photograph(const Planes& scan, Conditions& c, std::mt19937& random) {
    std::uniform_real_distribution<double> u(0, 1);
    Planes frame;
    frame.Init(c.frameW, c.frameH);
    Desk(frame, random);
    const double W = scan.width, H = scan.height;
    // The document in its own plane, centred, with one side shortened (the far side of a slant).
    const int side = static_cast<int>(u(random) * 4);
    double quad[4][2] = {{-W / 2, -H / 2}, {W / 2, -H / 2}, {W / 2, H / 2}, {-W / 2, H / 2}};
    const double k = c.keystone / 2;
    const int a = side, b = (side + 1) % 4;  // the shortened side's corners move towards each other
    const double ax = quad[a][0], ay = quad[a][1], bx = quad[b][0], by = quad[b][1];
    quad[a][0] += (bx - ax) * k;
    quad[a][1] += (by - ay) * k;
    quad[b][0] += (ax - bx) * k;
    quad[b][1] += (ay - by) * k;
    // Turned, scaled to cover the share of the frame (kept inside it with a margin), placed.
    const double t = c.angle * kPi / 180, ct = std::cos(t), st = std::sin(t);
    double turned[4][2], minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int i = 0; i < 4; ++i) {
        turned[i][0] = ct * quad[i][0] - st * quad[i][1];
        turned[i][1] = st * quad[i][0] + ct * quad[i][1];
        minX = std::min(minX, turned[i][0]);
        maxX = std::max(maxX, turned[i][0]);
        minY = std::min(minY, turned[i][1]);
        maxY = std::max(maxY, turned[i][1]);
    }
    double area = 0;
    for (int i = 0; i < 4; ++i)
        area += turned[i][0] * turned[(i + 1) % 4][1] - turned[(i + 1) % 4][0] * turned[i][1];
    area = std::fabs(area) / 2;
    double scale = std::sqrt(c.cover * c.frameW * c.frameH / area);
    scale = std::min({scale, 0.96 * c.frameW / (maxX - minX), 0.96 * c.frameH / (maxY - minY)});
    c.cover = area * scale * scale / (static_cast<double>(c.frameW) * c.frameH);
    const double roomX = c.frameW - scale * (maxX - minX), roomY = c.frameH - scale * (maxY - minY);
    const double offX = -scale * minX + roomX * (0.1 + 0.8 * u(random));
    const double offY = -scale * minY + roomY * (0.1 + 0.8 * u(random));
    double where[4][2];
    for (int i = 0; i < 4; ++i) {
        where[i][0] = offX + scale * turned[i][0];
        where[i][1] = offY + scale * turned[i][1];
    }
    // Reduced first where the document shrinks (sampling a large scan point by point aliases).
    const int factor = std::max(1, static_cast<int>(std::floor(0.8 / scale)));
    const Planes source = Reduce(scan, factor);
    const double sw = source.width, sh = source.height;
    const double corners[4][2] = {{0, 0}, {sw, 0}, {sw, sh}, {0, sh}};
    const Homography toScan = Solve(where, corners);
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({where[0][0], where[1][0], where[2][0], where[3][0]})))),
              x1 = std::min(c.frameW - 1, static_cast<int>(std::ceil(std::max({where[0][0], where[1][0], where[2][0], where[3][0]})))),
              y0 = std::max(0, static_cast<int>(std::floor(std::min({where[0][1], where[1][1], where[2][1], where[3][1]})))),
              y1 = std::min(c.frameH - 1, static_cast<int>(std::ceil(std::max({where[0][1], where[1][1], where[2][1], where[3][1]}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double sx, sy;
            Map(toScan, x + 0.5, y + 0.5, sx, sy);
            sx -= 0.5;
            sy -= 0.5;
            if (sx < -0.5 || sy < -0.5 || sx > sw - 0.5 || sy > sh - 0.5) continue;
            const int ix = std::clamp(static_cast<int>(std::floor(sx)), 0, source.width - 1);
            const int iy = std::clamp(static_cast<int>(std::floor(sy)), 0, source.height - 1);
            const int jx = std::min(ix + 1, source.width - 1), jy = std::min(iy + 1, source.height - 1);
            const float fx = static_cast<float>(std::clamp(sx - ix, 0.0, 1.0)),
                        fy = static_cast<float>(std::clamp(sy - iy, 0.0, 1.0));
            for (int k2 = 0; k2 < 3; ++k2) {
                const float top = source.At(k2, ix, iy) * (1 - fx) + source.At(k2, jx, iy) * fx;
                const float bottom = source.At(k2, ix, jy) * (1 - fx) + source.At(k2, jx, jy) * fx;
                // The paper is a little less white than the scan's.
                frame.At(k2, x, y) = 0.93f * (top * (1 - fy) + bottom * fy);
            }
        }
    // Light falling off across the frame towards one side, and a glare spot on the document's
    // upper half (the document's own top: the quarter turns move it with the page).
    const double dir = u(random) * 2 * kPi, dx = std::cos(dir), dy = std::sin(dir);
    const double reach = std::fabs(dx) * c.frameW + std::fabs(dy) * c.frameH;
    double spotX = 0, spotY = 0, spotR = 1;
    if (c.glare > 0) {
        const Homography toFrame = Solve(corners, where);
        // Drawn one by one (the order of a call's arguments is the compiler's choice); the second
        // coordinate first, as the photograph sets were made.
        const double spotDown = 0.08 + 0.35 * u(random);
        const double spotAcross = 0.15 + 0.7 * u(random);
        Map(toFrame, sw * spotAcross, sh * spotDown, spotX, spotY);
        spotR = (0.06 + 0.1 * u(random)) * std::sqrt(c.cover * c.frameW * c.frameH);
    }
    for (int y = 0; y < c.frameH; ++y)
        for (int x = 0; x < c.frameW; ++x) {
            const double along = ((x - c.frameW / 2.0) * dx + (y - c.frameH / 2.0) * dy) / reach + 0.5;  // 0..1
            const double gain = 1.0 - (1.0 - c.light) * std::clamp(along, 0.0, 1.0);
            double spot = 0;
            if (c.glare > 0) {
                const double r2 = ((x - spotX) * (x - spotX) + (y - spotY) * (y - spotY)) / (spotR * spotR);
                if (r2 < 9) spot = c.glare * std::exp(-r2 / 2);
            }
            for (int k2 = 0; k2 < 3; ++k2) {
                float& v = frame.At(k2, x, y);
                v = static_cast<float>(v * gain);
                v = static_cast<float>(v + (255 - v) * spot);
            }
        }
    Blur(frame, c.blur);
    std::normal_distribution<float> noise(0.f, static_cast<float>(c.noise));
    for (auto& plane : frame.c)
        for (float& v : plane) v += noise(random);
    return frame;
}

// The photograph resampled to about `pixels` pixels (area mean when shrinking, bilinear otherwise).
Planes Resized(const Planes& img, double pixels) {
    const double s = std::sqrt(pixels / (static_cast<double>(img.width) * img.height));
    Planes out;
    out.Init(std::max(1, static_cast<int>(std::lround(img.width * s))), std::max(1, static_cast<int>(std::lround(img.height * s))));
    const double step = 1 / s;
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                if (step > 1) {
                    const int xa = static_cast<int>(x * step), xb = std::max(xa + 1, std::min(img.width, static_cast<int>((x + 1) * step)));
                    const int ya = static_cast<int>(y * step), yb = std::max(ya + 1, std::min(img.height, static_cast<int>((y + 1) * step)));
                    double sum = 0;
                    for (int j = ya; j < yb; ++j)
                        for (int i = xa; i < xb; ++i) sum += img.At(k, std::min(i, img.width - 1), std::min(j, img.height - 1));
                    out.At(k, x, y) = static_cast<float>(sum / ((xb - xa) * (yb - ya)));
                } else {
                    const double sx = std::clamp((x + 0.5) * step - 0.5, 0.0, img.width - 1.0);
                    const double sy = std::clamp((y + 0.5) * step - 0.5, 0.0, img.height - 1.0);
                    const int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
                    const int jx = std::min(ix + 1, img.width - 1), jy = std::min(iy + 1, img.height - 1);
                    const double fx = sx - ix, fy = sy - iy;
                    out.At(k, x, y) = static_cast<float>((img.At(k, ix, iy) * (1 - fx) + img.At(k, jx, iy) * fx) * (1 - fy) +
                                                         (img.At(k, ix, jy) * (1 - fx) + img.At(k, jx, jy) * fx) * fy);
                }
            }
    return out;
}

std::string Describe(const Conditions& c) {
    char text[256];
    std::snprintf(text, sizeof text, "frame %dx%d cover %.2f angle %.1f key %.2f light %.2f glare %.2f blur %.2f noise %.1f q %d",
                  c.frameW, c.frameH, c.cover, c.angle, c.keystone, c.light, c.glare, c.blur, c.noise, c.quality);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SCANDIR OUTDIR [--count N] [--seed S] [--sizes]\n", argv[0]);
        return 2;
    }
    const std::string scans = argv[1], out = argv[2];
    int count = 90;
    unsigned seed = 1;
    bool sizes = false;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--count" && i + 1 < argc) {
            count = std::atoi(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--sizes") {
            sizes = true;
        } else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    std::string header;
    const std::vector<ScanRow> rows = ReadTruth(scans + "/truth.tsv", header);
    if (rows.empty() || count <= 0) {
        std::fprintf(stderr, "no scans in %s/truth.tsv\n", scans.c_str());
        return 2;
    }
    std::filesystem::create_directories(out + "/images");
    std::ofstream truth(out + "/truth.tsv");
    truth << header << "\n";
    for (int n = 0; n < count; ++n) {
        const ScanRow& row = rows[static_cast<size_t>(n) % rows.size()];
        CRawImage image;
        if (image.Load((scans + "/" + row.cells[0]).c_str()) != 0 || image.IsEmpty()) {
            std::fprintf(stderr, "%s does not load: %s\n", row.cells[0].c_str(), image.GetLoadError());
            return 1;
        }
        if (image.m_nBitCount != 24 && image.m_nBitCount != 8) {
            CRawImage grey;
            if (image.m_nBitCount == 1) image.BinToGray(&grey);
            image = grey;
        }
        std::mt19937 random(seed * 100003u + static_cast<unsigned>(n));
        std::uniform_real_distribution<double> u(0, 1);
        Conditions c;
        const bool big = u(random) < 0.5, portrait = u(random) < 0.5;
        c.frameW = big ? 4032 : 1920;
        c.frameH = big ? 3024 : 1080;
        if (portrait) std::swap(c.frameW, c.frameH);
        c.cover = 0.3 + 0.6 * u(random);
        c.angle = -35 + 70 * u(random);
        if (u(random) < 0.25) c.angle += 90.0 * (1 + static_cast<int>(u(random) * 3));
        c.keystone = 0.25 * u(random);
        c.light = 0.5 + 0.45 * u(random);
        c.glare = u(random) < 1.0 / 3 ? 0.6 + 0.35 * u(random) : 0;
        c.blur = (big ? 2.1 : 1.0) * 1.3 * u(random);
        c.noise = 2 + 6 * u(random);
        c.quality = 70 + static_cast<int>(u(random) * 23);
        const Planes photo = Photograph(FromImage(image), c, random);
        const std::string stem = std::filesystem::path(row.cells[0]).stem().string();
        char name[512];
        std::snprintf(name, sizeof name, "images/%03d-%s.jpg", n, stem.c_str());
        if (!WriteJpeg(photo, out + "/" + name, c.quality)) {
            std::fprintf(stderr, "%s was not written\n", name);
            return 1;
        }
        auto line = [&](const std::string& file, const std::string& note) {
            std::vector<std::string> cells = row.cells;
            cells[0] = file;
            while (cells.size() < 7) cells.emplace_back();
            cells[6] = note;
            for (size_t i = 0; i < cells.size(); ++i) truth << (i ? "\t" : "") << cells[i];
            truth << "\n";
        };
        line(name, Describe(c));
        if (sizes) {
            for (const double mp : {0.5, 1.0, 2.0, 4.0, 8.0, 12.0}) {
                const Planes copy = Resized(photo, mp * 1e6);
                std::snprintf(name, sizeof name, "images/%03d-%s-s%g.jpg", n, stem.c_str(), mp);
                if (!WriteJpeg(copy, out + "/" + name, c.quality)) return 1;
                Conditions sized = c;
                sized.frameW = copy.width;
                sized.frameH = copy.height;
                line(name, Describe(sized) + " copy");
            }
        }
        std::printf("%s %s\n", name, Describe(c).c_str());
        std::fflush(stdout);
    }
    return 0;
}
