// Writes photographs of whole document pages (PagePhoto.h) with their truth, in the layout of the
// real sets' folders, so that their score.py and check_digits.py copied beside them score a reader
// on them.
//
//   make_page_photos OUTDIR [--count N] [--first S] [--jobs J]
//
// The photographs of the seeds S .. S + N - 1 of the page photographs' range (offsets into
// kPagePhotoSeeds; default N 100, S 0) are written as OUTDIR/images/NNNNNN-KIND.jpg, and
// OUTDIR/truth.tsv lists them: file, kind, the zone's lines, printed_checks_fail "none" and the
// note of the photograph's conditions (PagePhoto::Note) with "seed S" (the offset) at its end.
// Each row is also printed as its photograph is written (in the order they are made).  --jobs makes
// them in J threads (the files are the same).  The same arguments give the same files.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/capture/PagePhoto.h"

namespace {

struct Made {
    std::string row;
    bool ok = false;
};

Made Make(const std::string& out, uint64_t offset) {
    const capture::PagePhoto shot = capture::MakePagePhoto(capture::kPagePhotoSeeds.first + offset);
    Made made;
    if (shot.jpeg.empty()) return made;
    char name[64];
    std::snprintf(name, sizeof name, "images/%06llu-%s.jpg", static_cast<unsigned long long>(offset), shot.kind.c_str());
    FILE* file = std::fopen((out + "/" + name).c_str(), "wb");
    if (!file) return made;
    const bool written = std::fwrite(shot.jpeg.data(), 1, shot.jpeg.size(), file) == shot.jpeg.size();
    if (std::fclose(file) != 0 || !written) return made;
    made.row = std::string(name) + "\t" + shot.kind;
    for (size_t i = 0; i < 3; ++i) made.row += "\t" + (i < shot.lines.size() ? shot.lines[i] : std::string());
    made.row += "\tnone\t" + shot.Note() + " seed " + std::to_string(offset);
    made.ok = true;
    return made;
}

// A whole number from low to high, or false.
bool Whole(const char* text, unsigned long long low, unsigned long long high, unsigned long long& out) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || text[0] == '-' || value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "usage: %s OUTDIR [--count N] [--first S] [--jobs J]\n";
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, usage, argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const unsigned long long range = capture::kPagePhotoSeeds.end - capture::kPagePhotoSeeds.first;
    unsigned long long count = 100, first = 0, jobs = 1;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool valued = i + 1 < argc;
        if (arg == "--count" && valued && Whole(argv[i + 1], 1, range, count)) {
            ++i;
        } else if (arg == "--first" && valued && Whole(argv[i + 1], 0, range - 1, first)) {
            ++i;
        } else if (arg == "--jobs" && valued && Whole(argv[i + 1], 1, 64, jobs)) {
            ++i;
        } else {
            std::fprintf(stderr, "%s: %s is not an option or its value is out of range\n", argv[0], arg.c_str());
            std::fprintf(stderr, usage, argv[0]);
            return 2;
        }
    }
    if (first + count > range) {
        std::fprintf(stderr, "%s: the seeds lie outside the page photographs' range\n", argv[0]);
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(out + "/images", error);
    if (error) {
        std::fprintf(stderr, "%s: %s/images cannot be made: %s\n", argv[0], out.c_str(), error.message().c_str());
        return 1;
    }
    std::vector<Made> made(count);
    std::atomic<unsigned long long> next{0};
    std::vector<std::thread> threads;
    for (unsigned long long j = 0; j < jobs; ++j)
        threads.emplace_back([&] {
            for (unsigned long long n; (n = next++) < count;) {
                made[n] = Make(out, first + n);
                if (made[n].ok) std::printf("%s\n", made[n].row.c_str());  // one call: whole lines
                std::fflush(stdout);
            }
        });
    for (std::thread& t : threads) t.join();
    for (unsigned long long n = 0; n < count; ++n)
        if (!made[n].ok) {
            std::fprintf(stderr, "%s: the photograph of seed %llu was not made or written (are the faces installed?)\n", argv[0], first + n);
            return 1;
        }
    std::ofstream truth(out + "/truth.tsv");
    truth << "file\tkind\tline1\tline2\tline3\tprinted_checks_fail\tnote\n";
    for (const Made& m : made) truth << m.row << "\n";
    return truth.good() ? 0 : 1;
}
