// Character reading speed of the built-in grey recognisers, one thread, through the kernel's C
// interface (KernalRecogChar on every character box of rendered lines):
//   - OCR-B zone characters (digits, capitals, '<'), 32-pixel lines, a dictionary built by the
//     dictionary writer from other sizes;
//   - the 3,755 level-1 GB 2312 Chinese characters in Noto Sans CJK SC, 30-pixel lines, a
//     dictionary built from 24-, 36- and 48-pixel renderings.
// Tesseract (LSTM, one text line per image, the same line images) is the yardstick: its
// per-line time divided by the line's characters.  Its Chinese model (tesseract-ocr-chi-sim)
// is optional; that benchmark is skipped without it.  Run with OMP_THREAD_LIMIT=1 so that
// Tesseract too reads on one thread.  Every benchmark reports the share of
// characters read as their own code ("accuracy") and characters per second ("chars/s").
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kernel/engines/KernalEngine.h"
#include "kernel/engines/RecogKernal.h"
#include "tools/libmaker/GrayLibMaker.h"
#include "tools/render/GlyphRender.h"

#ifdef CARDIVEX_HAVE_TESSERACT
#include <tesseract/baseapi.h>
#endif

namespace {

using namespace libmaker;

// Rendered lines with the text each was drawn from. lines[i] belongs to texts[i]: the two are
// appended together, and a text that fails to render enters neither, so one index serves both.
struct Lines {
    std::vector<render::RenderedLine> lines;
    std::vector<std::u32string> texts;
    size_t chars = 0;
};

// Draws each text as one image at `size` pixels. A font that won't open gives an empty set rather
// than an error. The extra spacing is a whole-number eighth of the size: 4 pixels at size 32, 3 at
// size 30.
Lines RenderLines(const std::string& fontPath, int face, const std::vector<std::u32string>& texts, int size) {
    Lines out;
    auto font = render::Font::Open(fontPath, face);
    if (!font) return out;
    for (const auto& text : texts) {
        render::LineOptions options;
        options.pixelSize = size;
        options.extraSpacing = size / 8;
        render::RenderedLine line;
        if (!render::RenderLine(*font, text, options, line)) continue;
        // Boxes without ink are left out of the count, as ReadWithKernel leaves them out of its
        // reading.
        for (const auto& box : line.boxes) out.chars += box.Empty() ? 0 : 1;
        out.lines.push_back(std::move(line));
        out.texts.push_back(text);
    }
    return out;
}

// The path ends in a slash because callers append a bare file name to it. Both dictionaries are
// saved here under different names, so building one leaves the other in place, and KernalInit
// finds either through the same directory.
std::string DataDir() {
    static const std::string dir = [] {
        const auto path = std::filesystem::temp_directory_path() / "cardivex-bench-gray";
        std::filesystem::create_directories(path);
        return path.string() + "/";
    }();
    return dir;
}

// The zone's dictionary and test lines, built together in the constructor. `ready` turns true only
// once the dictionary has been saved; without the font the constructor returns early and the lines
// stay empty, so callers check it before using them.
struct Zone {
    Lines lines;
    bool ready = false;
    Zone() {
        if (render::OcrBFontPath().empty()) return;
        MakeOptions options;
        // The test size, 32, is missing from the sizes and falls between 30 and 38. Adding it
        // would let the recogniser be scored on glyphs of the size it was built from.
        options.styles = StyleGrid({18, 24, 30, 38, 48}, {0.0, 0.5}, {0.0, 1.0}, {0.0, 12.0}, {0.0}, 101);
        options.prototypes = 3;
        ready = SaveGrayLib(MakeGrayLibModel({{render::OcrBFontPath(), 0, ZoneChars()}}, options),
                            DataDir() + "KAVEL_ocrb.lib");
        std::vector<std::u32string> texts;
        // The last text holds each of the 37 characters once, so every one is tested even if the
        // other three lack it.
        for (const char* t : {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", "L898902C36UTO7408122F1204159ZE184226B<<<<<10",
                              "I<UTOD231458907<<<<<<<<<<<<<<<", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<"})
            texts.push_back(render::FromUtf8(t));
        lines = RenderLines(render::OcrBFontPath(), 0, texts, 32);
    }
};

struct Chinese {
    Lines lines;
    bool ready = false;
    Chinese() {
        if (render::NotoSansCjkPath().empty()) return;
        const auto chars = Gb2312Level1Chars();
        MakeOptions options;
        options.styles = StyleGrid({24, 36, 48}, {0.0, 0.6}, {0.0, 1.0}, {0.0}, {0.0}, 301);
        options.projected = 96;
        options.prototypes = 1;
        ready = SaveGrayLib(MakeGrayLibModel({{render::NotoSansCjkPath(), render::kNotoSansCjkScFace, chars}}, options),
                            DataDir() + "pntQXPENPDA.lib");
        std::vector<std::u32string> texts(1);
        // Packs the characters 25 to a line. The list starts with one empty string so that back()
        // is valid, and a new line is opened only when another character needs it, so no empty
        // line trails: 3,755 characters give 150 full lines and one of 5.
        for (const CharEntry& c : chars) {
            if (texts.back().size() == 25) texts.emplace_back();
            texts.back().push_back(c.code);
        }
        lines = RenderLines(render::NotoSansCjkPath(), render::kNotoSansCjkScFace, texts, 30);
    }
};

// Built on the first call, so a run filtered to other benchmarks doesn't pay for making this
// dictionary. The benchmarks call it before their timed loop, which keeps that cost out of the
// figures.
const Zone& ZoneSet() {
    static const Zone zone;
    return zone;
}
const Chinese& ChineseSet() {
    static const Chinese chinese;
    return chinese;
}

// Times KernalRecogChar over every inked box of the lines. The dictionary must already be saved in
// DataDir(); loading it and setting its parameter come before the timed loop, both with the same
// `subType`.
void ReadWithKernel(benchmark::State& state, const Lines& lines, int subType, int filter) {
    std::string dir = DataDir();
    if (KernalInit(1, subType, dir.data()) != 0) {
        state.SkipWithError("dictionary did not load");
        return;
    }
    KernalSetParameter(1, subType, filter, 1);
    size_t right = 0, read = 0;
    for (auto _ : state) {
        // Reset on each pass, so after the loop both hold the totals of a single pass.
        right = read = 0;
        for (const auto& line : lines.lines) {
            OCR_REGION region;
            // The region points at the line's own rows instead of a cut-out copy, so the boxes can
            // stay in line coordinates and only rcRegion changes from one character to the next.
            region.ppRows = line.image.m_ppRows;
            region.nBitCount = 8;
            region.nWidth = line.image.m_nWidth;
            region.nHeight = line.image.m_nHeight;
            for (const auto& box : line.boxes) {
                if (box.Empty()) continue;
                region.rcRegion = tagRECT{box.left, box.top, box.right, box.bottom};
                _OCR_RESULT result;
                KernalRecogChar(&region, &result);
                // Only the first candidate counts, and it must equal the drawn code exactly: an O
                // read for a zero is an error here.
                right += result.wCandidate[0] == box.code;
                ++read;
            }
        }
    }
    // `read` covers one pass, hence the product: 3,755 characters over 3 iterations make 11,265,
    // which kIsRate divides by the measured time.
    state.counters["chars/s"] = benchmark::Counter(double(read) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["accuracy"] = read ? double(right) / read : 0.0;
}

void BM_GrayOcrB(benchmark::State& state) {
    if (!ZoneSet().ready) return state.SkipWithError("OCR-B not installed");
    ReadWithKernel(state, ZoneSet().lines, 23, -1);
}
BENCHMARK(BM_GrayOcrB)->Unit(benchmark::kMillisecond);

void BM_GrayChinese3755(benchmark::State& state) {
    if (!ChineseSet().ready) return state.SkipWithError("Noto Sans CJK not installed");
    ReadWithKernel(state, ChineseSet().lines, 7, 511);
}
BENCHMARK(BM_GrayChinese3755)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef CARDIVEX_HAVE_TESSERACT
// Reads whole line images, so finding the characters is part of the time measured, whereas
// ReadWithKernel is handed their boxes. `lines` must hold at least one line, and a null
// `whitelist` leaves the model's characters unrestricted.
void ReadWithTesseract(benchmark::State& state, const Lines& lines, const char* language, const char* whitelist) {
    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, language) != 0) {
        state.SkipWithError("Tesseract model not installed");
        return;
    }
    api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    if (whitelist) api.SetVariable("tessedit_char_whitelist", whitelist);
    // One untimed line first: the engine finishes loading its model on its first read.
    const CRawImage& first = lines.lines.front().image;
    api.SetImage(first.m_pBits, first.m_nWidth, first.m_nHeight, 1, first.m_nRowBytes);
    // GetUTF8Text is what runs the recognition. It returns an array the caller must delete, here
    // at once because the text isn't wanted.
    delete[] api.GetUTF8Text();
    size_t right = 0, read = 0;
    for (auto _ : state) {
        right = read = 0;
        for (size_t i = 0; i < lines.lines.size(); ++i) {
            const CRawImage& image = lines.lines[i].image;
            api.SetImage(image.m_pBits, image.m_nWidth, image.m_nHeight, 1, image.m_nRowBytes);
            std::unique_ptr<char[]> text(api.GetUTF8Text());
            // A null result becomes an empty text: the line then scores nothing right, yet its
            // characters still count as read.
            const std::u32string got = render::FromUtf8(text ? text.get() : "");
            std::u32string clean;
            // The true texts contain no spaces or line ends, so any that Tesseract inserts are
            // dropped before positions are compared.
            for (char32_t c : got)
                if (c != U' ' && c != U'\n') clean.push_back(c);
            const std::u32string& truth = lines.texts[i];
            // Compared position by position without realignment, so one dropped character spoils
            // those after it: ABCD read as ACD scores 1 of 4. Surplus characters past the true
            // length are ignored.
            for (size_t k = 0; k < truth.size(); ++k) right += k < clean.size() && clean[k] == truth[k];
            read += truth.size();
        }
    }
    state.counters["chars/s"] = benchmark::Counter(double(read) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["accuracy"] = read ? double(right) / read : 0.0;
}

void BM_TesseractOcrB(benchmark::State& state) {
    if (!ZoneSet().ready) return state.SkipWithError("OCR-B not installed");
    ReadWithTesseract(state, ZoneSet().lines, "eng", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<");
}
BENCHMARK(BM_TesseractOcrB)->Unit(benchmark::kMillisecond);

void BM_TesseractChinese3755(benchmark::State& state) {
    if (!ChineseSet().ready) return state.SkipWithError("Noto Sans CJK not installed");
    ReadWithTesseract(state, ChineseSet().lines, "chi_sim", nullptr);
}
BENCHMARK(BM_TesseractChinese3755)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace

BENCHMARK_MAIN();
