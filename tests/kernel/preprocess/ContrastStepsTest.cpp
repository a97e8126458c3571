// Smoothing and contrast steps: the mean filter and its window, histogram equalisation and the
// contrast stretch, and CLAHE against a reference written here from Zuiderveld's description.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PreprocessFixtures.h"
#include "kernel/preprocess/Clahe.h"
#include "kernel/preprocess/ContrastSteps.h"

using namespace libRURuzuKernal;
using preprocesstest::Grey;
using preprocesstest::Holder;
using preprocesstest::ImageSet;
using preprocesstest::OnlyStep;
using preprocesstest::ReadSteps;
using testsupport::XmlNode;

namespace {

// Reads a single element under a holder of the given type. The class named by the caller is
// checked when OnlyStep is asked for it.
template <class Step>
std::vector<CProcessImage> StepOf(int type, const char* element, testsupport::XmlAttrs attrs) {
    return ReadSteps({Holder(type, {XmlNode(element, std::move(attrs))})});
}

CRawImage Pattern(int width, int height, int bits = 8) {
    return testsupport::MakeImage(width, height, bits, [](int x, int y, int c) {
        // The values stay within a byte: at most 199 + 20 + 30 = 249. The jump of 30 behind column
        // 20 puts an edge into the picture.
        return (x * 37 + y * y * 11 + x * y * 5 + c * 71) % 200 + 20 + (x > 20 ? 30 : 0);
    });
}

// ---- CLAHE reference: each pixel finds its interpolation block on its own ----------------------

struct ClaheRef {
    // W and H must be multiples of nx and ny, because the region size is a whole division. Every
    // input value must lie in lo .. hi, or the bin index would leave the histogram.
    unsigned W, H, nx, ny, bins;
    float clip;
    unsigned char lo, hi;

    std::vector<unsigned char> Run(const std::vector<unsigned char>& in) const {
        // The bin width is rounded up so the top value still has a bin. For 10 .. 240 and 128 bins
        // it is 1 + 230 / 128 = 2, and 240 falls into bin 115.
        const unsigned xs = W / nx, ys = H / ny, binSize = 1 + (hi - lo) / bins;
        auto bin = [&](unsigned char v) { return static_cast<unsigned>((v - lo) / binSize); };
        // Without a clip factor the limit is larger than any region in these tests has pixels (31
        // x 21 = 651 at clip 0), so nothing is cut.
        uint64_t limit = 16384;
        if (clip > 0) {
            // For regions of 32 x 24, factor 2 and 128 bins this is 768 * 2 / 128 = 12 pixels a
            // bin. The fraction is dropped, so small regions could reach 0, and then no bin could
            // take any excess; hence the minimum of 1.
            limit = static_cast<unsigned>(static_cast<float>(xs) * static_cast<float>(ys) * clip / static_cast<float>(bins));
            if (limit < 1) limit = 1;
        }
        // One table per region, row by row. It first holds the histogram and is then overwritten
        // with the grey value for each bin.
        std::vector<std::vector<uint64_t>> maps(nx * ny, std::vector<uint64_t>(bins, 0));
        for (unsigned r = 0; r < ny; ++r)
            for (unsigned c = 0; c < nx; ++c) {
                std::vector<uint64_t>& h = maps[r * nx + c];
                for (unsigned y = r * ys; y < (r + 1) * ys; ++y)
                    for (unsigned x = c * xs; x < (c + 1) * xs; ++x) ++h[bin(in[y * W + x])];
                // Clip, hand the excess out evenly, then one at a time.
                uint64_t excess = 0;
                for (uint64_t v : h) excess += v > limit ? v - limit : 0;
                // A bin up to upper can take a full share without passing the limit. With limit 12
                // and excess 300 over 128 bins, inc is 2 and upper 10: a bin of 4 goes to 6, one
                // of 11 only to 12. For factors of at least 1, inc does not exceed limit, so the
                // unsigned subtraction cannot wrap.
                const uint64_t inc = excess / bins, upper = limit - inc;
                for (uint64_t& v : h) {
                    if (v > limit) v = limit;
                    else if (v > upper) { excess -= limit - v; v = limit; }
                    else { excess -= inc; v += inc; }
                }
                // Each pass starts one bin further on, so the leftovers do not pile up in the low
                // bins. The cap on the passes ends the loop when all bins are full and some excess
                // cannot be placed.
                for (unsigned start = 0; excess && start < 100000; ++start) {
                    const unsigned s = start % bins;
                    // Spaces the leftover counts over the range: 40 left for 128 bins go to every
                    // third bin. The loop condition keeps excess above 0 here, so the division is
                    // valid.
                    const uint64_t step = std::max<uint64_t>(1, bins / excess);
                    for (uint64_t i = s; i < bins && excess; i += step)
                        if (h[i] < limit) { ++h[i]; --excess; }
                }
                // Turns the running count into a distance above lo, so a full region of xs * ys
                // pixels spans lo .. hi. The minimum below keeps float rounding from passing hi.
                const float scale = static_cast<float>(hi - lo) / static_cast<float>(xs * ys);
                uint64_t sum = 0;
                for (uint64_t& v : h) {
                    sum += v;
                    v = std::min<uint64_t>(hi, lo + static_cast<uint64_t>(static_cast<float>(sum) * scale));
                }
            }
        // Block of a coordinate: region pair, offset and block length; false outside every block.
        auto block = [](unsigned p, unsigned size, unsigned n, unsigned& a, unsigned& b, unsigned& off,
                        unsigned& len) {
            // Tables belong to region centres, so the first and last half region have a neighbour
            // on one side only and use the same table twice. With size 32 and two regions, 20 lies
            // between regions 0 and 1 at offset 20 - 16 = 4 of 32, and 50 lies in the end block at
            // offset 2 of 16.
            const unsigned half = size / 2;
            if (p < half) { a = b = 0; off = p; len = half; return true; }
            const unsigned k = (p - half) / size;
            if (k + 1 < n) { a = k; b = k + 1; off = (p - half) % size; len = size; return true; }
            off = p - half - (n - 1) * size;
            a = b = n - 1;
            len = half;
            return off < len;
        };
        // Starts as a copy because some pixels belong to no block. With regions of 31, half is 15
        // and the blocks cover 15 + 31 + 15 = 61 of 62 columns, so the last column keeps its input
        // values.
        std::vector<unsigned char> out(in);
        for (unsigned y = 0; y < H; ++y)
            for (unsigned x = 0; x < W; ++x) {
                unsigned u, d, j, h, l, r, i, w;
                if (!block(y, ys, ny, u, d, j, h) || !block(x, xs, nx, l, r, i, w)) continue;
                const unsigned b = bin(in[y * W + x]);
                // The four weights add up to w * h, and the closer table counts more: at i = 0 and
                // j = 0 only the upper left one does. The division below is exact to the whole
                // number and drops the rest, as the comparison allows no tolerance.
                const uint64_t mix = (h - j) * ((w - i) * maps[u * nx + l][b] + i * maps[u * nx + r][b]) +
                                     j * ((w - i) * maps[d * nx + l][b] + i * maps[d * nx + r][b]);
                out[y * W + x] = static_cast<unsigned char>(mix / (w * h));
            }
        return out;
    }
};

std::vector<unsigned char> Plane(unsigned W, unsigned H, unsigned char lo, unsigned char hi) {
    std::vector<unsigned char> p(W * H);
    uint32_t seed = 12345;
    for (unsigned k = 0; k < p.size(); ++k) {
        // A fixed seed and 32-bit wraparound give the same noise on every run. The noise is taken
        // from the top byte of the state.
        seed = seed * 1103515245u + 12345u;
        const unsigned x = k % W, y = k / W;
        // A dark left part and a bright right part with noise, so the regions differ.
        const unsigned base = x < W / 3 ? 40 : 150;
        p[k] = static_cast<unsigned char>(std::min<unsigned>(hi, std::max<unsigned>(lo, base + (seed >> 24) % 60 + y / 4)));
    }
    // Put both ends of the range into the plane so that the lowest and the highest bin are in use.
    // This needs at least two pixels.
    p[0] = lo;
    p[1] = hi;
    return p;
}

}  // namespace

// ---- Mean filter ---------------------------------------------------------------------------------

TEST(GaussianFilter, WindowFollowsSigma) {
    const CRawImage source = Pattern(30, 20);
    {
        std::vector<CProcessImage> steps = StepOf<CGaussianFilter>(15, "CGaussianFilter", {{"fSigma", "0"}});
        CRawImage image(source);
        EXPECT_EQ(OnlyStep<CGaussianFilter>(steps)->Process(image), 0);
        EXPECT_TRUE(testsupport::SamePixels(image, source));
    }
    std::vector<CProcessImage> steps = StepOf<CGaussianFilter>(15, "CGaussianFilter", {{"fSigma", "1.5"}});
    auto* step = OnlyStep<CGaussianFilter>(steps);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->m_dSigma, 1.0);  // whole numbers only: a 7 x 7 window
    CRawImage image(source);
    step->Process(image);
    // Mean over a half-open box with the fraction dropped. Despite the filter's name, the expected
    // result weights all pixels of the window equally.
    auto mean = [&](int x0, int y0, int x1, int y1) {
        int sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += source.m_ppRows[y][x];
        return sum / ((x1 - x0) * (y1 - y0));
    };
    // Only here does the window, three pixels to each side, fit wholly inside the 30 x 20 image.
    for (int y = 3; y < 17; ++y)
        for (int x = 3; x < 27; ++x) ASSERT_EQ(image.m_ppRows[y][x], mean(x - 3, y - 3, x + 4, y + 4)) << x << "," << y;
    // At the border the window is cut and divided by the pixels that remain, not by 49: 4 x 4 = 16
    // in a corner and 7 x 4 = 28 at the top edge.
    EXPECT_EQ(image.m_ppRows[0][0], mean(0, 0, 4, 4));
    EXPECT_EQ(image.m_ppRows[19][29], mean(26, 16, 30, 20));
    EXPECT_EQ(image.m_ppRows[0][10], mean(7, 0, 14, 4));

    // Only 8-bit images are smoothed; a colour image is left as it is.
    const CRawImage colour = Pattern(12, 9, 24);
    CRawImage kept(colour);
    step->Process(kept);
    EXPECT_TRUE(testsupport::SamePixels(kept, colour));

    // A sigma far beyond the image takes every pixel: a uniform mean.
    CRawImage flat;
    // A window derived from this sigma is far beyond the range of a 32-bit integer, so its reach
    // has to be bounded before it is used as a pixel count.
    CGaussianFilter::GaussianSmooth(source, 1e12, flat);
    EXPECT_EQ(flat.m_ppRows[0][0], mean(0, 0, 30, 20));
    EXPECT_EQ(flat.m_ppRows[19][29], mean(0, 0, 30, 20));

    // A missing element gives sigma 0.
    CGaussianFilter fresh;
    EXPECT_EQ(fresh.m_dSigma, 0.0);
}

TEST(GaussianFilter, KernelsAndFixedPointBlur) {
    const std::vector<double> k = CGaussianFilter::MakeGauss(1.0);
    ASSERT_EQ(k.size(), 7u);
    double total = 0;
    for (double v : k) total += v;
    EXPECT_NEAR(total, 1.0, 1e-12);
    EXPECT_GT(k[3], k[2]);
    EXPECT_DOUBLE_EQ(k[2], k[4]);
    // The weights are fixed-point numbers that add up to 256, which stands for 1.
    EXPECT_EQ(CGaussianFilter::getGaussianKernel(5, 0), (std::vector<unsigned short>{16, 64, 96, 64, 16}));

    const CRawImage source = Grey(10, 8, 77);
    CRawImage blurred;
    ASSERT_TRUE(CGaussianFilter::GassianBlur(source, blurred, 3, 0));
    // The horizontal and the vertical pass each multiply by 256, so dividing once by 65536 brings
    // a uniform image back to exactly 77.
    EXPECT_EQ(blurred.m_ppRows[4][4], 77 * 256 * 256 / 65536);
    EXPECT_FALSE(CGaussianFilter::GassianBlur(Pattern(5, 5, 24), blurred, 3, 0));
}

// ---- Histogram equalisation -------------------------------------------------------------------------

TEST(HistogramEqualization, TablesAndStretch) {
    std::vector<CProcessImage> steps = StepOf<CHistogramEqualization>(18, "CHistogramEqualization", {});
    auto* step = OnlyStep<CHistogramEqualization>(steps);
    ASSERT_TRUE(step);
    // All pixels share one level, so the cumulative share at that level is already the whole image
    // and maps to 255.
    CRawImage flat = Grey(9, 7, 100);
    step->Process(flat);
    EXPECT_TRUE(testsupport::SamePixels(flat, Grey(9, 7, 255)));

    // Half of the pixels are 0, so that level maps to 255 / 2 = 127.5, rounded up to 128.
    CRawImage halves = testsupport::MakeImage(8, 6, 8, [](int x, int, int) { return x < 4 ? 0 : 255; });
    step->Process(halves);
    EXPECT_EQ(halves.m_ppRows[2][1], 128);
    EXPECT_EQ(halves.m_ppRows[2][6], 255);

    // The rectangle form counts and changes only the pixels inside.
    CRawImage part = testsupport::MakeImage(8, 6, 8, [](int x, int, int) { return x < 4 ? 0 : 255; });
    // Columns 2 to 5 are again half dark and half bright, so the inner values match those above
    // while column 0 keeps its 0.
    step->Process(part, tagRECT{2, 0, 6, 6});
    EXPECT_EQ(part.m_ppRows[0][0], 0);
    EXPECT_EQ(part.m_ppRows[0][2], 128);
    EXPECT_EQ(part.m_ppRows[0][5], 255);
    CRawImage tall(part);
    // A rectangle that starts above the image is refused as a whole. It is not clipped, so not
    // even the rows inside it change.
    step->Process(tall, tagRECT{0, -1, 8, 6});
    EXPECT_TRUE(testsupport::SamePixels(tall, part));

    std::vector<CProcessImage> stretch = StepOf<CHistogramEqualization>(18, "CHistogramEqualization", {{"nType", "2"}});
    const int inputs[] = {0, 50, 128, 205, 230};
    // The values follow a line that puts 50 at 0 and 205 at 255 and is cut off beyond them: 128
    // gives 78 * 255 / 155 = 128.3.
    const int expected[] = {0, 0, 128, 255, 255};
    CRawImage ramp = testsupport::MakeImage(5, 1, 8, [&](int x, int, int) { return inputs[x]; });
    OnlyStep<CHistogramEqualization>(stretch)->Process(ramp);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(ramp.m_ppRows[0][x], expected[x]) << inputs[x];

    const CRawImage colour = Pattern(6, 4, 24);
    CRawImage kept(colour);
    step->Process(kept);
    EXPECT_TRUE(testsupport::SamePixels(kept, colour));
}

// ---- CLAHE ---------------------------------------------------------------------------------------------

TEST(Clahe, AgreesWithReference) {
    struct Case { unsigned W, H, nx, ny, bins; float clip; unsigned char lo, hi; };
    // The sizes also cover regions of odd length (60 / 4 = 15), whose last pixels no block
    // reaches, a clip factor of 0, the largest grid of 16 x 16, and a bin count of 0, which must
    // act like 128.
    const Case cases[] = {
        {64, 48, 2, 2, 128, 2.0f, 10, 240}, {60, 45, 4, 3, 64, 3.0f, 0, 255}, {62, 42, 2, 2, 128, 0.0f, 20, 200},
        {96, 64, 16, 16, 32, 1.5f, 30, 220}, {50, 30, 2, 2, 128, 8.0f, 40, 60}, {64, 64, 8, 4, 0, 2.5f, 5, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " " << c.nx << "x" << c.ny << " clip " << c.clip);
        std::vector<unsigned char> plane = Plane(c.W, c.H, c.lo, c.hi);
        // The equalisation works in place, so the input is kept to show further down that the
        // plane really changed. Otherwise two results that both did nothing would agree.
        const std::vector<unsigned char> before = plane;
        const std::vector<unsigned char> expected =
            ClaheRef{c.W, c.H, c.nx, c.ny, c.bins ? c.bins : 128, c.clip, c.lo, c.hi}.Run(plane);
        CClahe clahe;
        ASSERT_EQ(clahe.OptimizeImg(plane.data(), c.W, c.H, c.lo, c.hi, c.nx, c.ny, c.bins, c.clip), 0);
        EXPECT_EQ(plane, expected);
        EXPECT_NE(plane, before);
    }
}

TEST(Clahe, RefusalsLeaveTheBuffer) {
    struct Case { unsigned W, H; unsigned char lo, hi; unsigned nx, ny; float clip; int code; };
    // The order of the checks matters: 64 is not a multiple of 17 either, yet 17 columns must
    // answer -1 and not -3. A range needs hi above lo, a grid at least 2 x 2 regions, and a factor
    // of exactly 1 is a success that changes nothing.
    const Case cases[] = {
        {64, 48, 0, 255, 17, 2, 2.0f, -1}, {64, 48, 0, 255, 2, 17, 2.0f, -2}, {63, 48, 0, 255, 2, 2, 2.0f, -3},
        {64, 47, 0, 255, 2, 2, 2.0f, -4},  {64, 48, 9, 9, 2, 2, 2.0f, -6},    {64, 48, 10, 9, 2, 2, 2.0f, -6},
        {64, 48, 0, 255, 1, 2, 2.0f, -7},  {64, 48, 0, 255, 2, 1, 2.0f, -7},  {64, 48, 0, 255, 2, 2, 1.0f, 0},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> plane = Plane(c.W, c.H, 0, 255);
        const std::vector<unsigned char> before = plane;
        CClahe clahe;
        EXPECT_EQ(clahe.OptimizeImg(plane.data(), c.W, c.H, c.lo, c.hi, c.nx, c.ny, 128, c.clip), c.code);
        EXPECT_EQ(plane, before);
    }
    CClahe clahe;
    EXPECT_EQ(clahe.OptimizeImg(nullptr, 64, 48, 0, 255, 2, 2, 128, 2.0f), -1000);
}

TEST(ClaheStep, SwitchDepthsAndChannels) {
    const CRawImage grey = Pattern(40, 30);
    // An empty string here means that the attribute is left out. A missing factor and factors up
    // to 1 switch the step off, and it then answers 0.
    for (const char* factor : {"", "1", "0.5"}) {
        testsupport::XmlAttrs attrs;
        if (*factor) attrs.push_back({"fContrastType", factor});
        std::vector<CProcessImage> steps = StepOf<COptimizeImageOnClahe>(20, "COptimizeImageOnClahe", attrs);
        CRawImage image(grey);
        EXPECT_EQ(OnlyStep<COptimizeImageOnClahe>(steps)->Process(image), 0) << factor;
        EXPECT_TRUE(testsupport::SamePixels(image, grey));
    }
    std::vector<CProcessImage> steps = StepOf<COptimizeImageOnClahe>(20, "COptimizeImageOnClahe", {{"fContrastType", "2"}});
    auto* step = OnlyStep<COptimizeImageOnClahe>(steps);
    ASSERT_TRUE(step);
    EXPECT_FLOAT_EQ(step->m_fContrastType, 2.0f);

    // 41 columns cannot be split into two equal regions and a uniform image has no range, so the
    // equalisation leaves both alone. The step still answers 1, which therefore means only that it
    // was switched on for a suitable depth.
    CRawImage odd = Pattern(41, 30);
    const CRawImage oddBefore(odd);
    EXPECT_EQ(step->Process(odd), 1);
    EXPECT_TRUE(testsupport::SamePixels(odd, oddBefore));
    CRawImage uniform = Grey(40, 30, 90);
    EXPECT_EQ(step->Process(uniform), 1);
    EXPECT_TRUE(testsupport::SamePixels(uniform, Grey(40, 30, 90)));
    CRawImage binary = testsupport::MakeImage(40, 30, 1, [](int x, int, int) { return x & 1; });
    EXPECT_EQ(step->Process(binary), 0);

    // Grey: the plane through the equalisation with its own range.
    CRawImage image(grey);
    EXPECT_EQ(step->Process(image), 1);
    std::vector<unsigned char> plane;
    // Start with the range inside out so that the first pixel sets both ends.
    unsigned char lo = 255, hi = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            plane.push_back(grey.m_ppRows[y][x]);
            lo = std::min(lo, grey.m_ppRows[y][x]);
            hi = std::max(hi, grey.m_ppRows[y][x]);
        }
    // Repeats the step's work by hand: a tight plane without row padding, a 2 x 2 grid, 128 bins
    // and the contrast type as clip factor.
    EXPECT_EQ(CClahe().OptimizeImg(plane.data(), 40, 30, lo, hi, 2, 2, 128, 2.0f), 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(image.m_ppRows[y][x], plane[y * 40 + x]);

    // Colour: each byte plane on its own, each with its own range.
    const CRawImage colour = Pattern(40, 30, 24);
    CRawImage result(colour);
    EXPECT_EQ(step->Process(result), 1);
    for (int c = 0; c < 3; ++c) {
        // Takes every third byte as a grey image of its own. Running the step on it finds that
        // channel's range, so a range shared by all three channels would show up as a difference.
        CRawImage channel = testsupport::MakeImage(40, 30, 8, [&](int x, int y, int) { return colour.m_ppRows[y][3 * x + c]; });
        step->Process(channel);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) ASSERT_EQ(result.m_ppRows[y][3 * x + c], channel.m_ppRows[y][x]) << c;
    }

    // Over a set: the work images are filled and handled once; an index outside answers 1.
    std::vector<CRawImagePlus> images = ImageSet({grey, colour});
    // The index is checked before anything is filled, so the work images must still be empty after
    // this call.
    EXPECT_EQ(step->ProcessImageALL(images, 2), 1);
    EXPECT_TRUE(images[0].m_WorkImage.IsEmpty());
    // One call handles the whole set and records both indices, although only index 0 is passed.
    EXPECT_EQ(step->ProcessImageALL(images, 0), 0);
    EXPECT_TRUE(testsupport::SamePixels(images[0].m_WorkImage, image));
    EXPECT_TRUE(testsupport::SamePixels(images[1].m_WorkImage, result));
    EXPECT_EQ(step->m_vecProcessed, (std::vector<int>{0, 1}));
}
