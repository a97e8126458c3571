// Shows what the photograph zone search finds: per image the zones (lines, characters, pitch,
// angle, corners), the Normalise steps the zone road's measures call for on each zone's
// straightened cut and, with an output folder, that cut as PNG (before the steps).
//
//   zone_cuts [--out DIR] [--pitch P] IMAGE...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "frontend/zone/PhotoZone.h"
#include "frontend/zone/ZoneRoad.h"

int main(int argc, char** argv) {
    std::string out;
    int pitch = 28, first = 1;
    while (first + 1 < argc && argv[first][0] == '-') {
        const std::string option = argv[first];
        if (option == "--out") out = argv[first + 1];
        else if (option == "--pitch") pitch = std::atoi(argv[first + 1]);
        else break;
        first += 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--out DIR] [--pitch P] IMAGE...\n", argv[0]);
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
            CRawImage cut;
            if (!frontend::CutPhotoZone(image, z, pitch, false, cut)) continue;
            CRawImage normalised = cut;
            const std::vector<std::string> steps =
                frontend::NormaliseZoneCut(normalised, frontend::MeasureZoneCut(normalised));
            std::printf("    normalise:");
            for (const std::string& step : steps) std::printf(" %s", step.c_str());
            std::printf("%s\n", steps.empty() ? " none" : "");
            if (out.empty()) continue;
            const std::string name = out + "/" + std::filesystem::path(argv[i]).stem().string() + "-" + std::to_string(k) + ".png";
            cut.Save(name.c_str(), 2);
        }
    }
    return 0;
}
