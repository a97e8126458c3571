// Makes phone-like photographs of scanned documents, for measuring how the reading holds up on
// photographs of the same documents: each scan is laid on a textured desk, turned in the plane,
// seen at a slant, lit unevenly (sometimes with a glare spot), defocused, given sensor noise and
// written as JPEG, at a phone's frame size.
//
//   make_photos SCANDIR OUTDIR [--count N] [--seed S] [--sizes] [--hard]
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
// (images/NNN-NAME-s12.jpg, ...; listed in truth.tsv too).  With --hard the photographs are taken
// in turn under three harder conditions users' cameras give: a 4032x3024 frame with the document a
// quarter turn round (within 10 degrees) under a defocus of 1.9 to 2.7 pixels; a 1920x1080 frame
// turned 28 to 35 degrees with a glare spot and the far side 15 to 20% shorter; a 3024x4032 frame
// turned 25 to 35 degrees with a glare spot and the far side 20 to 25% shorter.  The same
// arguments give the same files.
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
#include "tools/photodev/PhotoScene.h"

namespace {

using photo::Planes;
using photo::FromImage;
using photo::WriteJpeg;
using photo::Conditions;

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

// The draws of a photograph from the tool's generator, as the sets were first made with it.
class MtDraws : public photo::Draws {
public:
    explicit MtDraws(std::mt19937& random) : m_random(random) {}
    double Uniform() override { return m_uniform(m_random); }
    float Normal(float sigma) override { return m_normal(m_random, std::normal_distribution<float>::param_type(0.f, sigma)); }

private:
    std::mt19937& m_random;
    std::uniform_real_distribution<double> m_uniform{0, 1};
    std::normal_distribution<float> m_normal;
};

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

// The harder conditions of --hard, `which` 0 to 2 (see the header), over the ordinary draws.
void HardConditions(Conditions& c, int which, std::mt19937& random) {
    std::uniform_real_distribution<double> u(0, 1);
    const double side = u(random) < 0.5 ? -1 : 1;
    if (which == 0) {
        c.frameW = 4032;
        c.frameH = 3024;
        if (u(random) < 0.5) std::swap(c.frameW, c.frameH);
        c.angle = (side < 0 ? 270 : 90) + (-10 + 20 * u(random));
        c.blur = 1.9 + 0.8 * u(random);
        return;
    }
    c.frameW = which == 1 ? 1920 : 3024;
    c.frameH = which == 1 ? 1080 : 4032;
    c.angle = side * (which == 1 ? 28 + 7 * u(random) : 25 + 10 * u(random));
    c.glare = 0.6 + 0.35 * u(random);
    c.blur = (which == 1 ? 1.0 : 2.1) * 1.3 * u(random);
    c.keystone = which == 1 ? 0.15 + 0.05 * u(random) : 0.2 + 0.05 * u(random);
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
        std::fprintf(stderr, "usage: %s SCANDIR OUTDIR [--count N] [--seed S] [--sizes] [--hard]\n", argv[0]);
        return 2;
    }
    const std::string scans = argv[1], out = argv[2];
    int count = 90;
    unsigned seed = 1;
    bool sizes = false, hard = false;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--count" && i + 1 < argc) {
            count = std::atoi(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--sizes") {
            sizes = true;
        } else if (arg == "--hard") {
            hard = true;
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
        if (hard) HardConditions(c, n % 3, random);
        MtDraws draws(random);
        const Planes photo = photo::Photograph(FromImage(image), c, draws);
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
