/*
 * Pins the character statistics to known sizes, heads and distances, then checks the lookups and
 * counts built on them. Three character strings share one distance array, each owning a
 * consecutive stretch, while the sampled codes and their counts form a separate pair of parallel
 * arrays. The later tests rely on values that the first one checks.
 */
#include <gtest/gtest.h>

#include <set>

#include "kernel/dictionaries/CharFrequency.h"

using libRURuzuKernal::CCharFrequency;

namespace {

_OCR_RESULT Char(wchar_t code) {
    _OCR_RESULT r{};
    r.wCandidate[0] = static_cast<uint16_t>(code);
    return r;
}

}  // namespace

TEST(CharFrequencyTest, TablesHaveTheirSizesHeadsAndGrowingDistances) {
    EXPECT_EQ(CCharFrequency::m_strSurnameChar.size(), 190u);
    EXPECT_EQ(CCharFrequency::m_strGivenNameChar.size(), 691u);
    EXPECT_EQ(CCharFrequency::m_strAddressChar.size(), 731u);
    EXPECT_EQ(CCharFrequency::m_strSurnameChar.substr(0, 20), L"王李张陈刘杨黄吴周赵徐朱孙林胡郑郭马何高");
    EXPECT_EQ(CCharFrequency::m_strGivenNameChar.substr(0, 20), L"华建明文军国伟志海平红小玉春晓永林强丽金");
    EXPECT_EQ(CCharFrequency::m_strAddressChar.substr(0, 20), L"市区号路镇村东街南省县北山大城西楼州道江");
    // Each row is start, end (exclusive) and last distance. The ends follow from the string sizes:
    // 190, 190 + 691 = 881, 881 + 731 = 1612.
    const int bounds[][3] = {{0, 190, 911}, {190, 881, 1070}, {881, 1612, 1088}};
    for (const auto& b : bounds) {
        // Starting one past the stretch's first index avoids comparing across two tables, where
        // the distance may drop, as from 911 to 477.
        for (int i = b[0] + 1; i < b[1]; ++i) EXPECT_LE(CCharFrequency::m_nFreqDist[i - 1], CCharFrequency::m_nFreqDist[i]) << i;
        EXPECT_EQ(CCharFrequency::m_nFreqDist[b[1] - 1], b[2]);
    }
    std::set<int> codes(CCharFrequency::m_nUnicode, CCharFrequency::m_nUnicode + CCharFrequency::kSampleCount);
    EXPECT_EQ(codes.size(), static_cast<size_t>(CCharFrequency::kSampleCount));
    EXPECT_TRUE(codes.count('7') && codes.count('A') && codes.count('z'));
    const int firstCounts[] = {1075, 3557, 55, 210, 2186};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(CCharFrequency::m_nCharCount[i], firstCounts[i]);
    for (int c : CCharFrequency::m_nCharCount) {
        EXPECT_GE(c, 1);
        EXPECT_LE(c, 13780);
    }
}

TEST(CharFrequencyTest, Lookups) {
    CCharFrequency f;
    EXPECT_EQ(f.GetSurnameFreqDist(u'王'), 317);
    EXPECT_EQ(f.GetSurnameFreqDist(u'陈'), 354);
    // An unlisted surname or given-name character gets its table's largest distance, but an
    // unlisted address character gets -1.
    EXPECT_EQ(f.GetSurnameFreqDist(u'Q'), 911);
    EXPECT_EQ(f.GetNameFreqDist(u'华'), 477);
    EXPECT_EQ(f.GetNameFreqDist(u'Q'), 1070);
    EXPECT_EQ(f.GetAddrFreqDist(u'市'), 353);
    EXPECT_EQ(f.GetAddrFreqDist(u'路'), 414);
    EXPECT_EQ(f.GetAddrFreqDist(u'Q'), -1);
    EXPECT_EQ(f.GetFreqency(L'市', 5), 0);
}

TEST(CharFrequencyTest, Counting) {
    CCharFrequency f;
    EXPECT_EQ(f.AverageCharFrequency({}), -1);
    EXPECT_EQ(f.CalculateCharFrequency({}, 5), -1);
    const wchar_t first = static_cast<wchar_t>(CCharFrequency::m_nUnicode[0]);
    const wchar_t second = static_cast<wchar_t>(CCharFrequency::m_nUnicode[1]);
    EXPECT_EQ(f.AverageCharFrequency({Char(first), Char(second)}), (1075 + 3557) / 2);
    // A character outside the sample adds nothing but still counts in the divisor: 1075 / 2 = 537.
    EXPECT_EQ(f.AverageCharFrequency({Char(first), Char(0x3042)}), 1075 / 2);
    // Threshold 1 counts exactly the characters outside the sample.
    EXPECT_EQ(f.CalculateCharFrequency({Char(first), Char(0x3042), Char(0x2603), Char(second)}, 1), 2);
    // Only 1075 lies below 2000; 3557 does not.
    EXPECT_EQ(f.CalculateCharFrequency({Char(first), Char(second)}, 2000), 1);
}
