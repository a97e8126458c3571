// Shows what the photograph zone search finds: per image the zones (lines, characters, pitch,
// angle, corners) and, with an output folder, each zone's straightened cut as PNG.
//
//   zone_cuts [--out DIR] [--pitch P] [--frame MARGIN] IMAGE...
//
// Each zone gives NAME-K.png (the locator's cut), NAME-K-rectified.png and NAME-K-read.png (the
// cut as the road makes it, its corners brought to the lines measured, and that cut normalised,
// with the measures and the Normalise steps they call for printed) and, with --frame, NAME-K-frame.png (the
// image's box round the zone's corners, MARGIN pixels out).
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <algorithm>
#include <vector>

#include "foundation/image/RawImage.h"
#include "frontend/zone/PhotoZone.h"
#include "frontend/zone/ZoneRoad.h"

namespace {
// The widest margin --frame takes: past any camera frame's side.
constexpr int kMaxFrameMargin = 100000;
// The pitches --pitch takes: a glyph cut narrower than the least shows nothing to look at; a
// zone's cut at a pitch wider than the most is wider than a cut may be (8000 pixels for some 46
// pitches with its margins).
constexpr int kMinPitch = 4;
constexpr int kMaxPitch = 160;

// The whole number `text` when it is one, from low to high; false for anything else (no digits,
// trailing characters, out of range).
bool WholeNumber(const char* text, long low, long high, int& out) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    std::string out;
    int pitch = 28, first = 1, frameMargin = -1;
    while (first + 1 < argc && argv[first][0] == '-') {
        const std::string option = argv[first];
        const char* value = argv[first + 1];
        if (option == "--out") {
            out = value;
        } else if (option == "--pitch") {
            // The cut's pitch is whole pixels: a bad one would cut nothing, silently.
            if (!WholeNumber(value, kMinPitch, kMaxPitch, pitch)) {
                std::fprintf(stderr, "%s: --pitch takes a pitch of %d to %d pixels, not \"%s\"\n", argv[0], kMinPitch,
                             kMaxPitch, value);
                return 2;
            }
        } else if (option == "--frame") {
            // A margin is whole pixels, at most a frame's size: a larger one would overflow the box.
            if (!WholeNumber(value, 0, kMaxFrameMargin, frameMargin)) {
                std::fprintf(stderr, "%s: --frame takes a margin of 0 to %d pixels, not \"%s\"\n", argv[0], kMaxFrameMargin,
                             value);
                return 2;
            }
        } else {
            break;
        }
        first += 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--out DIR] [--pitch P] [--frame MARGIN] IMAGE...\n", argv[0]);
        return 2;
    }
    for (int i = first; i < argc; ++i) {
        CRawImage image;
        if (image.Load(argv[i]) != 0) {
            std::printf("%s: does not load\n", argv[i]);
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        const std::vector<frontend::PhotoZone> zones = frontend::FindPhotoZones(image);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s %dx%d: %zu zones, %.1f ms\n", argv[i], image.m_nWidth, image.m_nHeight, zones.size(), ms);
        for (size_t k = 0; k < zones.size(); ++k) {
            const frontend::PhotoZone& z = zones[k];
            std::printf("  %d lines x %d chars, marks %d, height %.1f pitch %.1f angle %.1f %s, corners", z.lines,
                        z.characters, z.marks, z.height, z.pitch, z.angle, z.upright ? "upright" : "turned");
            for (const auto& c : z.corners) std::printf(" (%.0f,%.0f)", c[0], c[1]);
            std::printf("\n");
            if (out.empty()) continue;
            CRawImage cut;
            if (!frontend::CutPhotoZone(image, z, pitch, false, cut)) continue;
            const std::string name = out + "/" + std::filesystem::path(argv[i]).stem().string() + "-" + std::to_string(k) + ".png";
            cut.Save(name.c_str(), 2);
            if (frameMargin >= 0) {
                double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
                for (const auto& c : z.corners) {
                    x0 = std::min(x0, c[0]);
                    y0 = std::min(y0, c[1]);
                    x1 = std::max(x1, c[0]);
                    y1 = std::max(y1, c[1]);
                }
                const int m = frameMargin;
                const tagRECT box{std::max(0, static_cast<int>(x0) - m), std::max(0, static_cast<int>(y0) - m),
                                  std::min(image.m_nWidth - 1, static_cast<int>(x1) + m),
                                  std::min(image.m_nHeight - 1, static_cast<int>(y1) + m)};
                CRawImage frame;
                image.Crop(&frame, box);
                frame.Save((out + "/" + std::filesystem::path(argv[i]).stem().string() + "-" + std::to_string(k) + "-frame.png").c_str(), 2);
            }
            // The cut as the road reads it: its corners brought to the lines measured, normalised.
            frontend::ImageSet set(1);
            set.front().m_ColorImage = image;
            frontend::ZoneCut rectified;
            if (!frontend::RectifyZone(set, z, rectified)) continue;
            CRawImage& read = rectified.set.front().m_ColorImage;
            read.Save((out + "/" + std::filesystem::path(argv[i]).stem().string() + "-" + std::to_string(k) + "-rectified.png").c_str(), 2);
            const frontend::ZoneMeasures measures = frontend::MeasureZoneCut(read);
            std::printf("  read cut %dx%d: faint ink %.2f, texture %.2f, ink share %.2f, steps", read.m_nWidth, read.m_nHeight,
                        measures.faintInk, measures.texture, measures.inkShare);
            for (const std::string& step : frontend::NormaliseZoneCut(read, measures)) std::printf(" [%s]", step.c_str());
            std::printf("\n");
            const std::string readName = out + "/" + std::filesystem::path(argv[i]).stem().string() + "-" + std::to_string(k) + "-read.png";
            read.Save(readName.c_str(), 2);
        }
    }
    return 0;
}
