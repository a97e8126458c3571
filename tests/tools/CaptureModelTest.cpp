// The capture model: its zones are right to the check digit, a seed gives the same bytes on any
// thread, and each effect changes what it should.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

#include "MrzZones.h"
#include "tools/capture/CaptureModel.h"
#include "tools/capture/ZoneContent.h"

namespace {

// The ICAO checks of a zone by the tests' own reference digit: the fields each layout checks.
void ExpectChecksAgree(const std::string& kind, const std::vector<std::string>& z) {
    auto digit = [](const std::string& field) { return static_cast<char>('0' + testsupport::ReferenceDigit(field)); };
    if (kind == "TD1") {
        if (z[0][14] != '<') {
            EXPECT_EQ(z[0][14], digit(z[0].substr(5, 9)));
        }
        EXPECT_EQ(z[1][6], digit(z[1].substr(0, 6)));
        EXPECT_EQ(z[1][14], digit(z[1].substr(8, 6)));
        EXPECT_EQ(z[1][29], digit(z[0].substr(5) + z[1].substr(0, 7) + z[1].substr(8, 7) + z[1].substr(18, 11)));
        return;
    }
    EXPECT_EQ(z[1][9], digit(z[1].substr(0, 9)));
    EXPECT_EQ(z[1][19], digit(z[1].substr(13, 6)));
    EXPECT_EQ(z[1][27], digit(z[1].substr(21, 6)));
    if (kind == "TD3") {
        if (z[1][42] != '<') {
            EXPECT_EQ(z[1][42], digit(z[1].substr(28, 14)));
        }
        EXPECT_EQ(z[1][43], digit(z[1].substr(0, 10) + z[1].substr(13, 7) + z[1].substr(21, 22)));
    }
    if (kind == "TD2") {
        EXPECT_EQ(z[1][35], digit(z[1].substr(0, 10) + z[1].substr(13, 7) + z[1].substr(21, 14)));
    }
}

TEST(CaptureModel, ZonesOfEveryLayoutHaveTheirLengthsAndRightCheckDigits) {
    capture::Random random(7);
    for (const capture::Layout& layout : capture::Layouts()) {
        SCOPED_TRACE(layout.kind);
        for (int n = 0; n < 300; ++n) {
            const std::vector<std::string> zone = capture::RandomZone(random, layout);
            ASSERT_EQ(zone.size(), static_cast<size_t>(layout.lines));
            for (const std::string& line : zone) {
                ASSERT_EQ(line.size(), static_cast<size_t>(layout.length)) << line;
                for (const char c : line) ASSERT_TRUE(c == '<' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) << line;
            }
            ExpectChecksAgree(layout.kind, zone);
            EXPECT_TRUE(capture::ZoneChecksAgree(layout, zone)) << zone[0] << " " << zone[1];
            // A changed check digit is seen.
            std::vector<std::string> changed = zone;
            char& check = changed[1][layout.lines == 3 ? 6 : 9];
            check = check == '9' ? '0' : static_cast<char>(check + 1);
            EXPECT_FALSE(capture::ZoneChecksAgree(layout, changed));
        }
    }
}

TEST(CaptureModel, ASeedGivesTheSameBytesOnAnyThreadAndSeedsDiffer) {
    const uint64_t seed = capture::kCheckSeeds.first + 11;
    const capture::Capture here = capture::MakeCapture(seed);
    capture::Capture there;
    std::thread([&] {
        capture::MakeCapture(seed + 1);  // another capture first on that thread
        there = capture::MakeCapture(seed);
    }).join();
    ASSERT_FALSE(here.image.IsEmpty());
    EXPECT_EQ(here.image.m_nBitCount, 24);
    EXPECT_LE(here.image.m_nWidth, capture::kMaxCaptureWidth);
    EXPECT_EQ(here.jpeg, there.jpeg);
    EXPECT_EQ(here.lines, there.lines);
    EXPECT_EQ(here.effects, there.effects);
    const capture::Capture other = capture::MakeCapture(seed + 2);
    EXPECT_NE(here.jpeg, other.jpeg);
    EXPECT_NE(here.lines, other.lines);
    ASSERT_NE(capture::FindLayout(here.kind), nullptr);
    EXPECT_TRUE(capture::ZoneChecksAgree(*capture::FindLayout(here.kind), here.lines));
    EXPECT_FALSE(capture::kLearnSeeds.end > capture::kCheckSeeds.first && capture::kCheckSeeds.end > capture::kLearnSeeds.first);
}

// FNV-1a over a capture's pixels.
uint64_t PixelHash(const CRawImage& image) {
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth * image.m_nBitCount / 8; ++x) hash = (hash ^ image.m_ppRows[y][x]) * 1099511628211ull;
    return hash;
}

// A seed's capture is the same whichever compiler built the model: its draws stand in statements
// of their own (the order in which an expression's operands are evaluated is each compiler's
// choice, and the content, the labels' dates and the lamp's direction were drawn in other orders
// by gcc and by clang).  The lines and pixels pinned here are what the release build (gcc) made.
TEST(CaptureModel, ASeedGivesTheSameCaptureWhateverTheCompiler) {
    struct Case {
        uint64_t seed;
        std::vector<std::string> lines;
        uint64_t pixels;
    };
    const Case cases[] = {
        {0, {"POECULPRVWQBLD<<LYX<<<<<<<<<<<<<<<<<<<<<<<<<", "4047498570GUF8611116M2702076686524<<<<<<<<70"}, 14462384153476864713ull},
        {2, {"IPGGYYXLKJKC<<WAPUMYBY<BLER<POBUQATO", "3X21O07A11GGY9409226F7206074<<<<<<<2"}, 13918885673975036771ull},
        {6, {"ITWLFTKVNUMF<<260938878211<<<<", "2812254M6911258DNK0333196<<<<0", "HUC<<HINOCU<<<<<<<<<<<<<<<<<<<"}, 5048011877491434883ull},
    };
    for (const Case& c : cases) {
        const capture::Capture shot = capture::MakeCapture(capture::kLearnSeeds.first + c.seed);
        ASSERT_FALSE(shot.image.IsEmpty());
        EXPECT_EQ(shot.lines, c.lines) << "seed " << c.seed;
        EXPECT_EQ(PixelHash(shot.image), c.pixels) << "seed " << c.seed;
    }
}

// Measures of a capture: the mean of each channel over its brighter half (the paper), the
// darker pixels' share and the share of them whose eight neighbours are dark too (solid strokes),
// the mean step between neighbours across (sharpness), how much the light changes across the
// capture (the paper's left and right thirds, and the spread of the means of blocks of 24 x 24
// pixels over their mean), the saturated pixels' share and the slope of the dark pixels' line.
struct Measure {
    double paper[3] = {0, 0, 0}, dark = 0, solid = 0, sharpness = 0, leftRight = 1, blockSpread = 0, saturated = 0, slope = 0;
};

Measure Measured(const CRawImage& image) {
    Measure m;
    const int W = image.m_nWidth, H = image.m_nHeight;
    std::vector<int> grey(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const unsigned char* p = image.m_ppRows[y] + 3 * x;
            grey[static_cast<size_t>(y) * W + x] = (p[0] + p[1] + p[2]) / 3;
        }
    std::vector<int> sorted = grey;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const int median = sorted[sorted.size() / 2];
    double count = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, darkCount = 0, sums[3] = {0, 0, 0};
    std::vector<double> column(static_cast<size_t>(W), 0), columnCount(static_cast<size_t>(W), 0);
    const int bw = (W + 23) / 24, bh = (H + 23) / 24;
    std::vector<double> block(static_cast<size_t>(bw) * bh, 0), blockCount(block.size(), 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int g = grey[static_cast<size_t>(y) * W + x];
            if (x + 1 < W) m.sharpness += std::abs(g - grey[static_cast<size_t>(y) * W + x + 1]);
            m.saturated += g >= 250;
            block[static_cast<size_t>(y / 24) * bw + x / 24] += g;
            ++blockCount[static_cast<size_t>(y / 24) * bw + x / 24];
            if (g >= median) {
                for (int k = 0; k < 3; ++k) sums[k] += image.m_ppRows[y][3 * x + k];
                ++count;
                column[static_cast<size_t>(x)] += g;
                ++columnCount[static_cast<size_t>(x)];

            } else if (g < median * 0.6) {
                ++darkCount;
                sx += x, sy += y, sxx += double(x) * x, sxy += double(x) * y;
                bool solid = x > 0 && y > 0 && x + 1 < W && y + 1 < H;
                for (int dy = -1; solid && dy <= 1; ++dy)
                    for (int dx = -1; solid && dx <= 1; ++dx) solid = grey[static_cast<size_t>(y + dy) * W + x + dx] < median * 0.6;
                m.solid += solid;
            }
        }
    for (int k = 0; k < 3; ++k) m.paper[k] = sums[k] / std::max(1.0, count);
    m.dark = darkCount / (double(W) * H);
    m.solid /= std::max(1.0, darkCount);
    m.sharpness /= double(W - 1) * H;
    m.saturated /= double(W) * H;
    m.slope = (darkCount * sxy - sx * sy) / std::max(1.0, darkCount * sxx - sx * sx);
    double left = 0, right = 0, nl = 0, nr = 0;
    for (int x = 0; x < W; ++x) {
        if (columnCount[static_cast<size_t>(x)] < 3) continue;
        const double c = column[static_cast<size_t>(x)] / columnCount[static_cast<size_t>(x)];
        if (x < W / 3) left += c, ++nl;
        if (x >= 2 * W / 3) right += c, ++nr;
    }
    std::vector<double> means;
    double mean = 0;
    for (size_t b = 0; b < block.size(); ++b)
        if (blockCount[b] >= 200) means.push_back(block[b] / blockCount[b]), mean += means.back();
    mean /= std::max<double>(1, static_cast<double>(means.size()));
    for (const double c : means) m.blockSpread += (c - mean) * (c - mean);
    m.blockSpread = std::sqrt(m.blockSpread / std::max<double>(1, static_cast<double>(means.size()))) / std::max(1.0, mean);
    m.leftRight = (left / std::max(1.0, nl)) / std::max(1.0, right / std::max(1.0, nr));
    return m;
}

double ChannelSpread(const Measure& m) {
    return std::max({m.paper[0], m.paper[1], m.paper[2]}) / std::max(1.0, std::min({m.paper[0], m.paper[1], m.paper[2]}));
}

TEST(CaptureModel, EachEffectChangesWhatItShould) {
    const uint64_t seed = capture::kLearnSeeds.first + 5;
    auto make = [&](std::vector<std::string> only, double glyphHeight = 16) {
        capture::CaptureOptions options;
        options.kind = "TD1";
        options.glyphHeight = glyphHeight;
        options.only = std::move(only);
        capture::Capture c = capture::MakeCapture(seed, options);
        EXPECT_FALSE(c.image.IsEmpty());
        return c;
    };
    const capture::Capture plain = make({"laser"});
    ASSERT_FALSE(plain.image.IsEmpty());
    EXPECT_EQ(plain.effects, std::vector<std::string>{"laser"});
    EXPECT_TRUE(plain.jpeg.empty());
    const Measure base = Measured(plain.image);
    EXPECT_LT(ChannelSpread(base), 1.12);

    // Glyph height: the capture scales with it (its margins are in glyph heights).
    const capture::Capture tall = make({"laser"}, 32);
    EXPECT_NEAR(static_cast<double>(tall.image.m_nWidth) / plain.image.m_nWidth, 2.0, 0.1);
    EXPECT_EQ(make({"laser"}, 12).effects, (std::vector<std::string>{"laser", "small"}));

    struct Case {
        const char* tag;
        std::function<bool(const Measure&)> changed;
    };
    const Case cases[] = {
        {"cast", [&](const Measure& m) { return ChannelSpread(m) > 1.15; }},
        {"coloured-light", [&](const Measure& m) { return ChannelSpread(m) > 1.6; }},
        {"lowlight", [&](const Measure& m) { return m.paper[1] < 80 && base.paper[1] > 150; }},
        {"defocus", [&](const Measure& m) { return m.sharpness < 0.8 * base.sharpness; }},
        {"motion", [&](const Measure& m) { return m.sharpness < 0.9 * base.sharpness; }},
        {"sharpen", [&](const Measure& m) { return m.sharpness > 1.1 * base.sharpness; }},
        {"lamp", [&](const Measure& m) { return std::fabs(std::log(m.leftRight)) > 0.15; }},
        {"blinds", [&](const Measure& m) { return m.blockSpread > base.blockSpread + 0.03; }},
        {"glare", [&](const Measure& m) { return m.saturated > base.saturated + 0.002; }},
        {"turned", [&](const Measure& m) { return std::fabs(m.slope - base.slope) > std::tan(3.0 * M_PI / 180); }},
        {"bold", [&](const Measure& m) { return m.dark > 1.1 * base.dark; }},
        {"light", [&](const Measure& m) { return m.dark < 0.92 * base.dark; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const bool print = std::string(c.tag) == "bold" || std::string(c.tag) == "light";
        const capture::Capture one = make(print ? std::vector<std::string>{c.tag} : std::vector<std::string>{"laser", c.tag});
        ASSERT_FALSE(one.image.IsEmpty());
        EXPECT_EQ(one.lines, plain.lines);
        EXPECT_EQ(one.effects, (std::vector<std::string>{"laser", c.tag}));
        const Measure m = Measured(one.image);
        EXPECT_TRUE(c.changed(m)) << "paper " << m.paper[0] << " " << m.paper[1] << " " << m.paper[2] << " dark " << m.dark
                                  << " (" << base.dark << ") sharpness " << m.sharpness << " (" << base.sharpness << ") blocks "
                                  << m.blockSpread << " (" << base.blockSpread << ")";
    }
    // Embossed strokes are outlines round a light inside (seen where the strokes are wide enough
    // for an inside: large glyphs).
    const capture::Capture embossed = make({"embossed"}, 32);
    EXPECT_EQ(embossed.effects, std::vector<std::string>{"embossed"});
    const double tallSolid = Measured(tall.image).solid;
    EXPECT_LT(Measured(embossed.image).solid, 0.6 * tallSolid) << tallSolid;
    // Wider print makes a wider capture; JPEG gives the file it was decoded from.
    EXPECT_GT(make({"laser", "wide"}).image.m_nWidth, plain.image.m_nWidth * 1.04);
    EXPECT_LT(make({"laser", "narrow"}).image.m_nWidth, plain.image.m_nWidth * 0.96);
    const capture::Capture jpeg = make({"laser", "jpeg"});
    ASSERT_FALSE(jpeg.jpeg.empty());
    EXPECT_EQ(jpeg.jpeg[0], 0xFF);
    EXPECT_EQ(jpeg.jpeg[1], 0xD8);
}

}  // namespace
