// A suite reading rendered zones through the C interface: the sample data directory opened with
// this build's image classifier library, closed again after each test (skipped where the OCR-B
// face is not installed).
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "cardivex/cardivex.h"
#include "kernel/engines/ClassifierVarisort.h"
#include "tools/render/GlyphRender.h"

// The value of the current results' output field of that name (its characters past ASCII read
// as '?'), or "<none>".
inline std::string OutputFieldText(const std::string& wanted) {
    const auto narrow = [](const wchar_t* text) {
        std::string out;
        for (; *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
        return out;
    };
    for (int i = 0;; ++i) {
        wchar_t name[256], value[256];
        int nameCapacity = 256, valueCapacity = 256;
        if (GetFieldName(i, name, &nameCapacity) != 0) return "<none>";
        if (narrow(name) != wanted) continue;
        return GetRecogResult(i, value, &valueCapacity) == 0 ? narrow(value) : "<none>";
    }
}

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
