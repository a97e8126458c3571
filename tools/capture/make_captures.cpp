// Writes captures of the capture model (CaptureModel.h) with their truth, in the layout of the
// real sets' folders, so that their score.py copied beside them scores a reader on them.
//
//   make_captures OUTDIR [--count N] [--seed S] [--check] [--kind KIND] [--only TAGS] [--jobs J] [--png]
//
// The captures of seeds S .. S + N - 1 (default N 100, S the first learning seed; --check counts
// S from the first seed of the check set instead) are written as OUTDIR/images/NNNNNN-KIND.jpg
// (.png for a capture made without JPEG),
// and OUTDIR/truth.tsv lists them: file, kind, the zone's lines, printed_checks_fail "none" and
// the note "capture: TAG, TAG...; seed S, glyphs H px".  --kind makes every capture of that
// layout; --only TAG,TAG... applies exactly those effects (CaptureOptions::only); --jobs makes them in J threads (the files are the same); --png also writes each as a
// PNG image beside its JPEG file, for a look.  The same arguments give the
// same files.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/capture/CaptureModel.h"

namespace {

struct Made {
    std::string file, row;
    bool ok = false;
};

Made Make(const std::string& out, uint64_t seed, int index, const capture::CaptureOptions& options, bool png) {
    const capture::Capture c = capture::MakeCapture(seed, options);
    Made made;
    if (c.image.IsEmpty()) return made;
    // A capture made without JPEG (--only without "jpeg") is written as PNG.
    char name[64];
    std::snprintf(name, sizeof name, "images/%06d-%s.%s", index, c.kind.c_str(), c.jpeg.empty() ? "png" : "jpg");
    made.file = name;
    const std::string path = out + "/" + name;
    if (c.jpeg.empty()) {
        CRawImage copy(c.image);
        if (copy.Save(path.c_str(), 2) != 1) return made;
    } else {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return made;
        const bool written = std::fwrite(c.jpeg.data(), 1, c.jpeg.size(), file) == c.jpeg.size();
        if (std::fclose(file) != 0 || !written) return made;
        if (png) {
            CRawImage copy(c.image);
            if (copy.Save((path.substr(0, path.size() - 4) + ".png").c_str(), 2) != 1) return made;
        }
    }
    std::string row = made.file + "\t" + c.kind;
    for (size_t i = 0; i < 3; ++i) row += "\t" + (i < c.lines.size() ? c.lines[i] : std::string());
    row += "\tnone\tcapture: ";
    for (size_t i = 0; i < c.effects.size(); ++i) row += (i ? ", " : "") + c.effects[i];
    char tail[96];
    std::snprintf(tail, sizeof tail, "; seed %llu, glyphs %.1f px", static_cast<unsigned long long>(seed), c.glyphHeight);
    made.row = row + tail;
    made.ok = true;
    return made;
}

}  // namespace

int main(int argc, char** argv) {
    // An option where the folder belongs (--help among them) writes no folder of that name.
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s OUTDIR [--count N] [--seed S] [--check] [--kind KIND] [--only TAGS] [--jobs J] [--png]\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    long count = 100;
    uint64_t seed = 0;
    bool check = false;
    int jobs = 1;
    bool png = false;
    capture::CaptureOptions options;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--count" && i + 1 < argc) {
            count = std::atol(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--check") {
            check = true;
        } else if (arg == "--kind" && i + 1 < argc) {
            options.kind = argv[++i];
        } else if (arg == "--only" && i + 1 < argc) {
            std::string list = argv[++i];
            for (size_t at = 0; at <= list.size();) {
                const size_t comma = std::min(list.find(',', at), list.size());
                if (comma > at) options.only.push_back(list.substr(at, comma - at));
                at = comma + 1;
            }
        } else if (arg == "--png") {
            png = true;
        } else if (arg == "--jobs" && i + 1 < argc) {
            jobs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    const capture::SeedRange range = check ? capture::kCheckSeeds : capture::kLearnSeeds;
    const uint64_t first = range.first + seed;
    if (count <= 0 || first < range.first || first + static_cast<uint64_t>(count) > range.end) {
        std::fprintf(stderr, "the seeds lie outside the %s range\n", check ? "check set's" : "learning");
        return 2;
    }
    std::filesystem::create_directories(out + "/images");
    std::vector<Made> made(static_cast<size_t>(count));
    std::atomic<long> next{0};
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j)
        threads.emplace_back([&] {
            for (long n; (n = next++) < count;) made[static_cast<size_t>(n)] = Make(out, first + static_cast<uint64_t>(n), static_cast<int>(n), options, png);
        });
    for (std::thread& t : threads) t.join();
    std::ofstream truth(out + "/truth.tsv");
    truth << "file\tkind\tline1\tline2\tline3\tprinted_checks_fail\tnote\n";
    for (const Made& m : made) {
        if (!m.ok) {
            std::fprintf(stderr, "a capture was not made (is the OCR-B face installed?)\n");
            return 1;
        }
        truth << m.row << "\n";
    }
    return truth.good() ? 0 : 1;
}
