/*
 * Gives tests a folder of their own, images drawn from a function and an exact pixel comparison.
 * The folder is named after the running test, so a second call within one test removes what the
 * first call's folder held.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

namespace testsupport {

std::string TempDir() {
    const char* base = std::getenv("CARDIVEX_TMP");
    std::filesystem::path root = base ? base : std::filesystem::temp_directory_path() / "cardivex-tests";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no test info, for example during global set-up.
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "global";
    for (char& c : name) {
        // Parameterised tests have slashes in their names; "Sizes/Card.Reads/0" becomes the single
        // folder "Sizes_Card.Reads_0" instead of nested ones.
        if (c == '/') c = '_';
    }
    const std::filesystem::path dir = root / name;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    return dir.string();
}

CRawImage MakeImage(int width, int height, int bitCount, const std::function<int(int, int, int)>& fn, int dpi) {
    CRawImage image;
    if (!image.Init(width, height, bitCount, dpi)) return image;
    for (int y = 0; y < height; ++y) {
        unsigned char* row = image.m_ppRows[y];
        for (int x = 0; x < width; ++x) {
            if (bitCount == 1) {
                // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1. Only black bits
                // are written, so white relies on the row holding zeros after Init.
                if (fn(x, y, 0)) row[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
            } else if (bitCount == 8) {
                row[x] = static_cast<unsigned char>(fn(x, y, 0));
            } else {
                for (int c = 0; c < 3; ++c) row[3 * x + c] = static_cast<unsigned char>(fn(x, y, c));
            }
        }
    }
    return image;
}

bool SamePixels(const CDib& a, const CDib& b) {
    if (a.m_nWidth != b.m_nWidth || a.m_nHeight != b.m_nHeight || a.m_nBitCount != b.m_nBitCount) return false;
    // Settled before any row pointer is used.
    if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() == b.IsEmpty();
    for (int y = 0; y < a.m_nHeight; ++y) {
        // Bits are compared singly because the last byte of a row may hold padding bits that
        // differ.
        if (a.m_nBitCount == 1) {
            for (int x = 0; x < a.m_nWidth; ++x) {
                if (Black(a, x, y) != Black(b, x, y)) return false;
            }
        } else {
            const size_t bytes = static_cast<size_t>(a.m_nWidth) * (a.m_nBitCount / 8);
            if (std::memcmp(a.m_ppRows[y], b.m_ppRows[y], bytes) != 0) return false;
        }
    }
    return true;
}

}  // namespace testsupport
