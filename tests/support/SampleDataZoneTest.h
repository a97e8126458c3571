// A suite reading rendered zones through the C interface: the sample data directory opened with
// this build's image classifier library, closed again after each test (skipped where the OCR-B
// face is not installed).
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "cardivex/cardivex.h"
#include "kernel/engines/ClassifierVarisort.h"
#include "tools/render/GlyphRender.h"

class SampleDataZoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
        libRURuzuKernal::CVarisortLinux::SetLibraryPath(CARDIVEX_VARISORT_LIBRARY);
        ASSERT_EQ(InitRURuzuANSI("", 1, CARDIVEX_SAMPLE_DATA), 0) << CARDIVEX_SAMPLE_DATA;
    }
    void TearDown() override {
        FreeRURuzu();
        libRURuzuKernal::CVarisortLinux::SetLibraryPath(std::string());
    }
};
