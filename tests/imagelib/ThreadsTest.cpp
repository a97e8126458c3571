// Independent image work on two threads at once: each thread loads its own file, turns it grey,
// binarises it, turns it and counts its components, and must get what the same work gets alone.
// scripts/tsan.sh runs this under ThreadSanitizer.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "ImageFixtures.h"
#include "TestSupport.h"
#include "foundation/image/RawImage.h"

namespace {

// Everything one run of Work produces, compared field by field. The defaults describe a run whose
// load failed; components stays -1 until the count fills it in.
struct Outcome {
    bool loaded = false;
    int width = 0, height = 0, components = -1;
    long long blackPixels = 0;
    std::string badFileError;
    bool operator==(const Outcome& o) const {
        return loaded == o.loaded && width == o.width && height == o.height && components == o.components &&
               blackPixels == o.blackPixels && badFileError == o.badFileError;
    }
};

// Uses only local images and its own two paths, so concurrent calls share no object from this
// test. Load returns 0 on success; after a failure the defaults are returned.
Outcome Work(const std::string& path, const std::string& badPath) {
    Outcome outcome;
    CRawImage image;
    outcome.loaded = image.Load(path.c_str()) == 0;
    if (!outcome.loaded) return outcome;
    image.TrueColorToGray(nullptr, 0);
    CRawImage binary;
    image.GrayToBinary(&binary, 6);
    binary.RotateEx(nullptr, 0, 0.05, 1, 1, 1);
    // The size is read after the rotation, which works on binary itself, so it belongs to the
    // pixels counted below.
    outcome.width = binary.m_nWidth;
    outcome.height = binary.m_nHeight;
    binary.GetConnectedComponent(0, nullptr, outcome.components);
    for (int y = 0; y < binary.m_nHeight; ++y) {
        for (int x = 0; x < binary.m_nWidth; ++x) outcome.blackPixels += testsupport::Black(binary, x, y);
    }
    // A failed load on this thread reports its own reason.
    CRawImage bad;
    bad.Load(badPath.c_str());
    outcome.badFileError = bad.GetLoadError();
    return outcome;
}

// Fixes the card at 320 x 200 to fit the fixtures' pixel callback; the sizes in both specs below
// must match.
int Card(int x, int y, int c) { return fixtures::CardPixel(x, y, c, 320, 200); }

}  // namespace

TEST(Threads, IndependentImageWorkOnTwoThreadsMatchesWorkAlone) {
    const std::string dir = testsupport::TempDir();
    fixtures::JpegSpec jpeg;
    jpeg.width = 320;
    jpeg.height = 200;
    fixtures::PngSpec png;
    png.width = 320;
    png.height = 200;
    png.colourType = 2;  // RGB
    const std::string paths[2] = {dir + "/card.jpg", dir + "/card.png"};
    const std::string badPaths[2] = {dir + "/bad.jpg", dir + "/bad.png"};
    ASSERT_TRUE(fixtures::WriteFile(paths[0], fixtures::MakeJpeg(jpeg, Card)));
    ASSERT_TRUE(fixtures::WriteFile(paths[1], fixtures::MakePng(png, Card)));
    ASSERT_TRUE(fixtures::WriteFile(badPaths[0], fixtures::Bytes(100, 0xFF)));
    ASSERT_TRUE(fixtures::WriteFile(badPaths[1], fixtures::Bytes{'B', 'M', 0, 0}));

    // The reference results are taken one after the other, before any thread starts.
    const Outcome alone[2] = {Work(paths[0], badPaths[0]), Work(paths[1], badPaths[1])};
    for (const Outcome& o : alone) {
        ASSERT_TRUE(o.loaded);
        EXPECT_GT(o.components, 0);
        EXPECT_FALSE(o.badFileError.empty());
    }
    // The two reasons must differ, otherwise a thread reporting the other one's error would go
    // unnoticed.
    EXPECT_NE(alone[0].badFileError, alone[1].badFileError);

    constexpr int kRounds = 3;
    Outcome together[2][kRounds];
    std::thread threads[2];
    for (int t = 0; t < 2; ++t) {
        // t is captured by value because the loop changes it while the thread runs. Each thread
        // writes only its own row of together, so no lock is needed.
        threads[t] = std::thread([&, t] {
            for (int round = 0; round < kRounds; ++round) together[t][round] = Work(paths[t], badPaths[t]);
        });
    }
    // Joining comes before the comparison, so the results are complete when they are read.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 2; ++t) {
        for (int round = 0; round < kRounds; ++round) EXPECT_TRUE(together[t][round] == alone[t]) << t << " " << round;
    }
}
