// Renders specimen documents of the sample kinds (DocumentLayout.h) as JPEG files with their
// truth file, "truth.tsv" (Truth.h).
//
//   make_documents OUTDIR --samples          the sample set (one flat page per kind and a few in
//                                             other conditions; the specimen persons)
//   make_documents OUTDIR --count N [--seed S] [--condition C]
//                                             N documents, kinds and conditions in turn, random
//                                             fictitious persons (the benchmark set); with
//                                             --condition every document in condition C
//
// Conditions: flat (the page as scanned and cropped), light (uneven lighting), blur, noise
// (sensor noise, then JPEG compression), photo (the page photographed at an angle on a darker
// background, lit unevenly; the page corners of each in "corners.tsv").  Portraits are a plain
// silhouette.  The output is the same for the same arguments.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "tools/render/FourPointHomography.h"
#include "tools/sampledata/DocumentLayout.h"
#include "tools/sampledata/PageRender.h"
#include "tools/sampledata/Truth.h"

using namespace sampledata;

namespace {

unsigned char Clamp(double v) { return static_cast<unsigned char>(std::clamp(static_cast<int>(std::lround(v)), 0, 255)); }

// Brightness falling off towards one corner and the edges.
void UnevenLight(CRawImage& img, double strength, double angle) {
    const double cx = img.m_nWidth * (0.5 + 0.4 * std::cos(angle)), cy = img.m_nHeight * (0.5 + 0.4 * std::sin(angle));
    const double reach = std::hypot(img.m_nWidth, img.m_nHeight);
    for (int y = 0; y < img.m_nHeight; ++y)
        for (int x = 0; x < img.m_nWidth; ++x) {
            const double d = std::hypot(x - cx, y - cy) / reach;
            img.m_ppRows[y][x] = Clamp(img.m_ppRows[y][x] * (1.0 - strength * d));
        }
}

void BoxBlur(CRawImage& img, int radius) {
    const int W = img.m_nWidth, H = img.m_nHeight;
    std::vector<int> tmp(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int sum = 0, n = 0;
            for (int k = std::max(0, x - radius); k <= std::min(W - 1, x + radius); ++k, ++n) sum += img.m_ppRows[y][k];
            tmp[static_cast<size_t>(y) * W + x] = sum / n;
        }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int sum = 0, n = 0;
            for (int k = std::max(0, y - radius); k <= std::min(H - 1, y + radius); ++k, ++n)
                sum += tmp[static_cast<size_t>(k) * W + x];
            img.m_ppRows[y][x] = static_cast<unsigned char>(sum / n);
        }
}

void Noise(CRawImage& img, double sigma, std::mt19937& random) {
    std::normal_distribution<double> noise(0.0, sigma);
    for (int y = 0; y < img.m_nHeight; ++y)
        for (int x = 0; x < img.m_nWidth; ++x) img.m_ppRows[y][x] = Clamp(img.m_ppRows[y][x] + noise(random));
}

// The homography taking the four points from[] to to[].
std::vector<double> Homography(const double from[4][2], const double to[4][2]) {
    const std::array<double, 9> h = tools::FourPointHomography(from, to);
    return std::vector<double>(h.begin(), h.end());
}

// The page photographed at an angle: a canvas a third larger, a darker textured background,
// the page's corners moved at random, bilinear sampling.  where[] gets the page's corners in the
// photo (top left, top right, bottom right, bottom left).
CRawImage Photo(const CRawImage& page, std::mt19937& random, double where[4][2]) {
    const int W = page.m_nWidth, H = page.m_nHeight;
    const int CW = W * 4 / 3, CH = H * 4 / 3;
    std::uniform_real_distribution<double> jitter(-0.05, 0.05);
    const double mx = (CW - W) / 2.0, my = (CH - H) / 2.0;
    const double quad[4][2] = {{mx + jitter(random) * W, my + jitter(random) * H},
                               {mx + W + jitter(random) * W, my + jitter(random) * H},
                               {mx + W + jitter(random) * W, my + H + jitter(random) * H},
                               {mx + jitter(random) * W, my + H + jitter(random) * H}};
    const double corners[4][2] = {{0, 0}, {W - 1.0, 0}, {W - 1.0, H - 1.0}, {0, H - 1.0}};
    const std::vector<double> h = Homography(quad, corners);
    for (int i = 0; i < 4; ++i) std::copy(quad[i], quad[i] + 2, where[i]);
    CRawImage out;
    out.Init(CW, CH, 8, 300);
    for (int y = 0; y < CH; ++y)
        for (int x = 0; x < CW; ++x) {
            const double w = h[6] * x + h[7] * y + h[8];
            const double u = (h[0] * x + h[1] * y + h[2]) / w, v = (h[3] * x + h[4] * y + h[5]) / w;
            double value = 70.0 + 18.0 * std::sin(x * 0.11) * std::sin(y * 0.07);  // table top
            if (u >= 0 && v >= 0 && u < W - 1 && v < H - 1) {
                const int iu = static_cast<int>(u), iv = static_cast<int>(v);
                const double fu = u - iu, fv = v - iv;
                const unsigned char* r0 = page.m_ppRows[iv];
                const unsigned char* r1 = page.m_ppRows[iv + 1];
                value = (r0[iu] * (1 - fu) + r0[iu + 1] * fu) * (1 - fv) + (r1[iu] * (1 - fu) + r1[iu + 1] * fu) * fv;
            }
            out.m_ppRows[y][x] = Clamp(value);
        }
    UnevenLight(out, 0.35, std::uniform_real_distribution<double>(0, 6.28)(random));
    return out;
}

const char* const kConditions[] = {"flat", "light", "blur", "noise", "photo"};

CRawImage Apply(const CRawImage& page, const std::string& condition, std::mt19937& random, double where[4][2]) {
    CRawImage img = page;
    if (condition == "light") UnevenLight(img, 0.55, std::uniform_real_distribution<double>(0, 6.28)(random));
    if (condition == "blur") {
        BoxBlur(img, 1);
        BoxBlur(img, 1);
    }
    if (condition == "noise") Noise(img, 8.0, random);
    if (condition == "photo") img = Photo(page, random, where);
    return img;
}

TruthRecord Truth(const std::string& file, const Document& doc, const std::string& condition) {
    TruthRecord record{file, doc.kind->mainID, doc.kind->code, condition, {}};
    for (const Field& f : doc.fields) record.fields.emplace_back(f.name, f.value);
    return record;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR --samples | --count N [--seed S] [--condition C]\n", argv[0]);
        return 2;
    }
    const std::string outDir = argv[1];
    const bool samples = std::string(argv[2]) == "--samples";
    int count = 0;
    unsigned seed = 50;
    std::string only;  // every document in this condition, when given
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--count") count = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--seed") seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
        if (std::string(argv[i]) == "--condition") only = argv[i + 1];
    }
    if (!samples && count <= 0) {
        std::fprintf(stderr, "give --samples or --count N (N > 0)\n");
        return 2;
    }
    if (!only.empty() && std::find(std::begin(kConditions), std::end(kConditions), only) == std::end(kConditions)) {
        std::fprintf(stderr, "unknown condition %s\n", only.c_str());
        return 2;
    }
    Fonts fonts;
    if (!fonts.Open()) {
        std::fprintf(stderr, "fonts missing: install fonts-ocr-b, fonts-dejavu-core and fonts-noto-cjk\n");
        return 1;
    }
    std::filesystem::create_directories(outDir);
    std::ofstream truth(outDir + "/truth.tsv");
    // The page's corners in every photographed document: file, then x y of the top left, top
    // right, bottom right and bottom left corners.
    std::ofstream cornerFile(outDir + "/corners.tsv");
    std::mt19937 random(seed);

    struct Job {
        const Kind* kind;
        Person person;
        std::string condition;
    };
    std::vector<Job> jobs;
    if (samples) {
        for (const Kind& kind : Kinds()) jobs.push_back({&kind, SamplePerson(kind), "flat"});
        const std::pair<const char*, const char*> extra[] = {
            {"td3", "photo"}, {"td1", "blur"}, {"card", "light"}};
        for (const auto& [code, condition] : extra) {
            const Kind* kind = FindKind(code);
            jobs.push_back({kind, SamplePerson(*kind), condition});
        }
    } else {
        const std::vector<Kind>& kinds = Kinds();
        for (int i = 0; i < count; ++i) {
            const Kind& kind = kinds[static_cast<size_t>(i) % kinds.size()];
            jobs.push_back({&kind, RandomPerson(random), only.empty() ? kConditions[(i / kinds.size()) % 5] : only});
        }
    }
    int index = 0;
    for (const Job& job : jobs) {
        const Document doc = MakeDocument(*job.kind, job.person);
        double where[4][2] = {};
        CRawImage page;
        if (!RenderPage(doc, fonts, page)) {
            std::fprintf(stderr, "cannot render a page of %s\n", job.kind->code.c_str());
            return 1;
        }
        const CRawImage img = Apply(page, job.condition, random, where);
        char name[64];
        if (samples) {
            std::snprintf(name, sizeof name, "%s-%s.jpg", job.kind->code.c_str(), job.condition.c_str());
        } else {
            std::snprintf(name, sizeof name, "%04d-%s-%s.jpg", index, job.kind->code.c_str(), job.condition.c_str());
        }
        CRawImage copy = img;
        if (copy.Save((outDir + "/" + name).c_str(), 0) != 1) {
            std::fprintf(stderr, "cannot write %s/%s\n", outDir.c_str(), name);
            return 1;
        }
        truth << TruthLine(Truth(name, doc, job.condition)) << "\n";
        if (job.condition == "photo") {
            cornerFile << name;
            for (const double* corner : where) cornerFile << '\t' << corner[0] << ' ' << corner[1];
            cornerFile << "\n";
        }
        ++index;
    }
    std::printf("%d documents written to %s\n", index, outDir.c_str());
    return 0;
}
