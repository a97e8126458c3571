// The screen-recapture check's adapter over a stand-in screen-check library: lazy loading with
// retries, the model path, the padded grey rows handed over, the answer passed through, and the
// library's absence.
#include <gtest/gtest.h>

#include <string>

#include "ScreenCheckStub.h"
#include "TestSupport.h"
#include "kernel/engines/MoirePredictor.h"

using libRURuzuKernal::CMoirePredictor;

namespace {

const CStdStr<wchar_t> kDir = L"/data/dir/";

}  // namespace

TEST(MoirePredictor, LoadsOnceAndPassesTheAnswerThrough) {
    testsupport::ScreenCheckStub stub;
    ASSERT_TRUE(stub.Loaded());
    stub.Script(1, 2);
    {
        CMoirePredictor predictor(stub.Path());
        CRawImage image = testsupport::MakeImage(8, 3, 8, [](int x, int y, int) { return 10 * y + x; });
        EXPECT_EQ(predictor.Predict(image, kDir), 2);
        stub.Script(1, 7);
        EXPECT_EQ(predictor.Predict(image, kDir), 7);
        // The model was loaded once; its path is the directory's model file.
        EXPECT_EQ(stub.Calls(), "MoireSVMPredict 8 3\n");
        EXPECT_TRUE(predictor.m_bLibraryLoaded && predictor.m_bModelLoaded);
    }
    EXPECT_EQ(stub.Calls(), "MoireSVMPredict 8 3\nfree_model\n");

    stub.Script(1, 0);
    CMoirePredictor predictor(stub.Path());
    CRawImage image = testsupport::MakeImage(4, 1, 8, [](int, int, int) { return 1; });
    predictor.Predict(image, kDir);
    EXPECT_EQ(stub.Calls(), "IniSVMModel /data/dir/IDCDF/moire_model.bin\nMoireSVMPredict 4 1\n");
}

TEST(MoirePredictor, RowsArePaddedToFourPixelsAndTurnedGrey) {
    testsupport::ScreenCheckStub stub;
    CMoirePredictor predictor(stub.Path());
    struct Case {
        int width, bits, paddedWidth;
    };
    for (const Case& c : {Case{8, 8, 8}, Case{5, 8, 8}, Case{5, 24, 8}, Case{6, 1, 8}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.bits));
        stub.Script(1, 0);
        CRawImage image = testsupport::MakeImage(c.width, 2, c.bits, [&](int x, int y, int) {
            if (c.bits == 1) return (x + y) % 2;
            return 100 + 10 * y + x;
        });
        const CRawImage before(image);
        predictor.Predict(image, kDir);
        EXPECT_TRUE(testsupport::SamePixels(image, before));  // the caller's image is not changed
        EXPECT_NE(stub.Calls().find("MoireSVMPredict " + std::to_string(c.paddedWidth) + " 2\n"), std::string::npos);
        const std::vector<unsigned char> pixels = stub.Pixels();
        ASSERT_EQ(pixels.size(), static_cast<size_t>(c.paddedWidth) * 2);
        for (int y = 0; y < 2; ++y) {
            // Columns past the image are the row's padding or zeros, never another row's bytes.
            if (c.bits == 8) {
                for (int x = 0; x < c.width; ++x) EXPECT_EQ(pixels[y * c.paddedWidth + x], 100 + 10 * y + x);
            } else if (c.bits == 24) {
                EXPECT_NEAR(pixels[y * c.paddedWidth], 100 + 10 * y, 1);  // a grey pixel stays its level
            } else {
                for (int x = 0; x < c.width; ++x)
                    EXPECT_EQ(pixels[y * c.paddedWidth + x] == 0, (x + y) % 2 == 1) << x;
            }
        }
    }
}

TEST(MoirePredictor, MissingLibrarySymbolOrModel) {
    CRawImage image = testsupport::MakeImage(4, 4, 8, [](int, int, int) { return 50; });
    {
        CMoirePredictor predictor(testsupport::MissingScreenCheck());
        EXPECT_EQ(predictor.Predict(image, kDir), -2);
        EXPECT_EQ(predictor.Predict(image, kDir), -2);
        EXPECT_EQ(predictor.InitDLL(L""), 0);
        EXPECT_FALSE(predictor.m_hLibrary.IsOpen());
    }
    {
        testsupport::ScreenCheckStub partial("screencheck-nofree");
        ASSERT_TRUE(partial.Loaded());
        CMoirePredictor predictor(partial.Path());
        EXPECT_EQ(predictor.Predict(image, kDir), -2);
        EXPECT_FALSE(predictor.m_hLibrary.IsOpen());
        EXPECT_EQ(partial.Count("IniSVMModel"), 0);  // the model path is never read
    }
    testsupport::ScreenCheckStub stub;
    stub.Script(2, 1);  // lowest bit clear: the model did not load
    CMoirePredictor predictor(stub.Path());
    EXPECT_EQ(predictor.Predict(image, kDir), -3);
    EXPECT_EQ(predictor.Predict(image, kDir), -3);
    EXPECT_EQ(stub.Count("IniSVMModel"), 2);  // tried again
    stub.Script(3, 1);
    EXPECT_EQ(predictor.Predict(image, kDir), 1);
    // A library that appears later is found by the next call.
    CMoirePredictor later(testsupport::MissingScreenCheck());
    EXPECT_EQ(later.Predict(image, kDir), -2);
    later.SetLibraryPath(stub.Path());
    EXPECT_EQ(later.Predict(image, kDir), 1);
    CRawImage empty;
    EXPECT_EQ(later.Predict(empty, kDir), -1);
}

TEST(MoirePredictor, LongModelPathIsCutToTheBuffer) {
    testsupport::ScreenCheckStub stub;
    CMoirePredictor predictor(stub.Path());
    const CStdStr<wchar_t> longDir(std::wstring(2000, L'd') + L"/");
    CRawImage image = testsupport::MakeImage(4, 4, 8, [](int, int, int) { return 50; });
    predictor.Predict(image, longDir);
    const std::string calls = stub.Calls();
    const size_t end = calls.find('\n');
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(end - std::string("IniSVMModel ").size(), 1023u);
}
