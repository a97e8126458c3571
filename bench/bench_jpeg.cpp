// Loading a 12-megapixel JPEG: CDib::Load (file reader, colour decoded straight into the image
// rows) against libjpeg-turbo decoding the same file into a buffer of its own.  The file is
// written at start-up from a synthetic card-like picture with a little grain.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include <jpeglib.h>

#include "foundation/image/RawImage.h"

namespace {

// Times two ways of decoding one and the same JPEG. JpegPath writes the file on its first call and
// returns the stored path afterwards, so encoding stays outside both loops. Every iteration starts
// from the path and releases its image again, so opening the file and allocating memory count in
// both timings.
constexpr int kWidth = 4000, kHeight = 3000;

std::string MakeJpegFile() {
    CRawImage image;
    image.Init(kWidth, kHeight, 24, 300);
    std::mt19937 rng(7);
    for (int y = 0; y < kHeight; ++y) {
        unsigned char* row = image.m_ppRows[y];
        for (int x = 0; x < kWidth; ++x) {
            const bool card = x > 300 && x < 3700 && y > 400 && y < 2600;
            // Text fills every third 60-row strip, broken by a 40-pixel gap in every 200 columns.
            const bool text = card && x > 1500 && (y / 60) % 3 == 0 && (x / 40) % 5 != 0;
            const int grain = static_cast<int>(rng() % 9) - 4;
            for (int c = 0; c < 3; ++c) {
                // Paper peaks at 220 + 6298 / 200 = 251, so with grain of at most 4 it just
                // reaches 255.
                int v = card ? (text ? 30 : 220 - c * 10 + (x + y) / 200) : 50 + c * 8 + y / 100;
                v += grain;
                row[3 * x + c] = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    }
    const std::string path = "/tmp/cardivex-bench-12mp.jpg";
    // Save signals success with 1, whereas Load, used below, signals it with 0.
    if (image.Save(path.c_str(), 0) != 1) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return path;
}

const std::string& JpegPath() {
    static const std::string path = MakeJpegFile();
    return path;
}

void BM_CDibLoad12MP(benchmark::State& state) {
    const std::string& path = JpegPath();
    for (auto _ : state) {
        CRawImage image;
        if (image.Load(path.c_str()) != 0) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(image.m_pBits);
    }
}
BENCHMARK(BM_CDibLoad12MP)->Unit(benchmark::kMillisecond);

// libjpeg-turbo alone: blue, green, red output into one allocation, rows read in batches.
void BM_LibjpegTurboDecode12MP(benchmark::State& state) {
    const std::string& path = JpegPath();
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "rb");
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr errors;
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, file);
        jpeg_read_header(&cinfo, TRUE);
        // This must come after jpeg_read_header, which sets the default output format, and before
        // jpeg_start_decompress, which fixes it.
        cinfo.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&cinfo);
        const size_t stride = static_cast<size_t>(cinfo.output_width) * 3;
        std::unique_ptr<unsigned char[]> pixels(new unsigned char[stride * cinfo.output_height]);
        std::unique_ptr<JSAMPROW[]> rows(new JSAMPROW[cinfo.output_height]);
        for (JDIMENSION y = 0; y < cinfo.output_height; ++y) rows[y] = pixels.get() + y * stride;
        while (cinfo.output_scanline < cinfo.output_height) {
            // A call may deliver fewer rows than requested. It advances output_scanline by the
            // number delivered, so the next call resumes at the right row pointer.
            jpeg_read_scanlines(&cinfo, rows.get() + cinfo.output_scanline, cinfo.output_height - cinfo.output_scanline);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
        benchmark::DoNotOptimize(pixels.get());
    }
}
BENCHMARK(BM_LibjpegTurboDecode12MP)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
