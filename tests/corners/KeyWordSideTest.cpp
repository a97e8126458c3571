// The key-word side check: decisions from read characters, bands and entry points.
#include <gtest/gtest.h>

#include "CornerDoubles.h"
#include "corners/ExclusiveCard.h"

namespace {

using cornertest::PortScope;

// Rows are fixed at 10 to 40, so characters differ only in code and columns. Only the first
// candidate is set; the others stay zero.
OCR_RESULT Char(char16_t code, int64_t left, int64_t right) {
    OCR_RESULT r{};
    r.rcChar = tagRECT{left, 10, right, 40};
    r.wCandidate[0] = code;
    return r;
}

CRawImage Grey(int w, int h, unsigned char v = 230) { return cornertest::Grey(w, h, v); }

// Paints level 10, dark against the default 230 of Grey. There is no clipping, so the block must
// lie inside the image.
void Block(CRawImage& image, int left, int top, int w, int h) {
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x) image.m_ppRows[y][x] = 10;
}

// Number side: `digits` digit boxes placed from `from` to `to` (fractions of a 1000-wide band)
// after the found key characters.
int NumberSide(int digits, const std::u16string& keys, int mode, double from = 0.3, double to = 0.9) {
    CRawImage image = Grey(1000, 60);
    ExclusiveCard check(nullptr);
    // Source image, card type and read characters are set by hand, so Exclusive judges a prepared
    // reading. The object keeps only the address of the image, which must outlive it.
    check.m_pSrcImage = &image;
    check.m_nCardType = 4;
    // Keys are 15 wide and 20 apart; even six of them end at 125, left of the earliest digit start
    // used here, 300.
    for (size_t i = 0; i < keys.size(); ++i) check.m_vecOcrResult.push_back(Char(keys[i], 10 + 20 * i, 25 + 20 * i));
    const double step = digits > 1 ? (to - from) * 1000 / digits : 0;
    for (int i = 0; i < digits; ++i) {
        const int64_t left = static_cast<int64_t>(from * 1000 + i * step);
        // A box fills 80 % of its step. With 14 digits from 0.3 to 0.9 the step is about 42.9, so
        // the boxes are 34 wide and the last one ends at 891. The first box reads X instead of a
        // digit and is included in the digit count of each case.
        check.m_vecOcrResult.push_back(Char(i == 0 ? u'X' : u'7', left, left + static_cast<int64_t>(step * 0.8)));
    }
    return check.Exclusive(mode);
}

// Neighbouring cases differ by little, to pin down one limit at a time: in mode 1, 13 digits need
// a key character while 14 pass without one, and in mode 2, 14 digits need two different keys. In
// mode 3 even 18 digits with all six keys give 0.
TEST(KeyWordSide, NumberSideTable) {
    const struct {
        int digits;
        std::u16string keys;
        int mode;
        int expected;
    } cases[] = {
        {13, u"", 1, 0},       {13, u"公", 1, 1},         {14, u"", 1, 1},
        {14, u"公", 2, 0},     {14, u"公民", 2, 1},       {14, u"公公", 0, 0},  // one key read twice counts once
        {18, u"公民身份号码", 3, 0}, {17, u"公民", 0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberSide(c.digits, c.keys, c.mode), c.expected) << c.digits << " " << c.mode;
    // Digits reaching past 95 % of the width: 14 to 17 fail, 18 no longer.
    EXPECT_EQ(NumberSide(16, u"公民", 0, 0.5, 0.99), 0);
    // The last box ends at column 983 both here and in the 16-digit case above, past the limit of
    // 950, so the different answers do not come from the position.
    EXPECT_EQ(NumberSide(18, u"公民", 2, 0.5, 0.99), 1);
    // 17 or more digits packed into the right half, or short of the right edge.
    EXPECT_EQ(NumberSide(17, u"公民", 0, 0.45, 0.9), 0);
    // Here the last box ends at 744. The 17 digits that pass in the table run from 300 to 892.
    EXPECT_EQ(NumberSide(17, u"公民", 0, 0.3, 0.75), 0);
}

// In mode 2 the pair 签发 fails alone but passes with a third character, while 签有 passes with two. A
// reading that falls short gives 0, but an empty one gives -6.
TEST(KeyWordSide, AuthoritySideTable) {
    const struct {
        std::u16string read;
        int mode;
        int expected;
    } cases[] = {
        {u"签有", 2, 1}, {u"签发机", 2, 1}, {u"签发", 2, 0}, {u"签发", 1, 1}, {u"签", 1, 0}, {u"", 0, -6},
    };
    for (const auto& c : cases) {
        CRawImage image = Grey(300, 100);
        ExclusiveCard check(nullptr);
        check.m_pSrcImage = &image;
        check.m_nCardType = 5;
        for (size_t i = 0; i < c.read.size(); ++i) check.m_vecOcrResult.push_back(Char(c.read[i], 10 * i, 10 * i + 8));
        EXPECT_EQ(check.Exclusive(c.mode), c.expected) << c.mode;
    }
    // A card type other than 4 or 5 also answers -6, although a character has been read.
    ExclusiveCard other(nullptr);
    other.m_nCardType = 7;
    other.m_vecOcrResult.push_back(Char(u'1', 0, 5));
    EXPECT_EQ(other.Exclusive(0), -6);
}

TEST(KeyWordSide, DistinctKeysAgainstAMinimum) {
    ExclusiveCard check(nullptr);
    const wchar_t title[] = L"中国人民共和国机动车行驶证";
    std::vector<OCR_RESULT> read{Char(u'国', 0, 5), Char(u'国', 5, 9), Char(u'中', 9, 12)};
    // The reading holds 国 twice and 中 once, which makes two distinct keys: enough for a minimum of
    // 2, not for 3. The title itself contains 国 twice, and that does not raise the count either.
    // The length 14 is 13 characters plus the terminating zero.
    EXPECT_EQ(check.ExclusiveEx(read, title, 14, 2), 100);
    EXPECT_EQ(check.ExclusiveEx(read, title, 14, 3), -100);
    std::vector<OCR_RESULT> none;
    EXPECT_EQ(check.ExclusiveEx(none, title, 14, 1), -100);
}

TEST(KeyWordSide, VideoBandsAndEntryPointAnswers) {
    PortScope scope;
    // The number band of a 856 x 540 card: 18 blocks on a level line.
    CRawImage card = Grey(856, 540);
    for (int i = 0; i < 18; ++i) Block(card, 300 + i * 28, 450, 20, 30);
    scope.recog.script = u"公民";
    ExclusiveCard front(nullptr);
    EXPECT_EQ(front.RTprocess(card, 4), 1);
    // A sloping number line stops before any reading.
    CRawImage sloped = Grey(856, 540);
    // Each block is one row lower than the last, so the line drops 17 rows over 476 columns.
    for (int i = 0; i < 18; ++i) Block(sloped, 300 + i * 28, 440 + i, 20, 30);
    // Clears the count left by the first card, so that the 0 expected below speaks for the sloped
    // card alone.
    scope.recog.reads = 0;
    ExclusiveCard slope(nullptr);
    EXPECT_EQ(slope.RTprocess(sloped, 4), -9);
    EXPECT_EQ(scope.recog.reads, 0);
    // Too few components, nothing read, no image.
    ExclusiveCard empty(nullptr);
    EXPECT_EQ(empty.RTprocess(Grey(856, 540), 4), -4);
    EXPECT_EQ(empty.RTprocess(CRawImage(), 4), -1);
    // With the ports reset, the card that answered 1 above now gives -5.
    corners::ResetCornerPorts();
    ExclusiveCard unread(nullptr);
    EXPECT_EQ(unread.RTprocess(card, 4), -5);
}

TEST(KeyWordSide, BandCropsOfTheEntryPoints) {
    ExclusiveCard check(nullptr);
    CRawImage card = Grey(856, 540);
    check.m_pSrcImage = &card;
    check.m_nCardType = 4;
    ASSERT_TRUE(check.RTCropImg());
    EXPECT_EQ(card.m_nWidth, 830);
    EXPECT_EQ(card.m_nHeight, 70);
    // RTCropImg replaces the image behind m_pSrcImage with its band, so the second card type needs
    // a fresh full-size card.
    CRawImage back = Grey(856, 540);
    check.m_pSrcImage = &back;
    check.m_nCardType = 5;
    ASSERT_TRUE(check.RTCropImg());
    EXPECT_EQ(back.m_nWidth, 130);
    EXPECT_EQ(back.m_nHeight, 120);
    // A portrait image is refused by the cut-out card check.
    ExclusiveCard portrait(nullptr);
    EXPECT_EQ(portrait.process(Grey(300, 400), 4), -1);
}

TEST(KeyWordSide, PointRoadRefusalsAndRegions) {
    PortScope scope;
    CRawImage image = Grey(600, 400);
    ExclusiveCard check(nullptr);
    const std::vector<tagPOINT> few{{10, 10}, {500, 10}};
    EXPECT_EQ(check.process(&image, 0, few, 4), -1);
    const std::vector<tagPOINT> corners{{100, 50}, {500, 60}, {90, 350}, {510, 340}};
    EXPECT_EQ(check.process(nullptr, 0, corners, 4), -1);
    // Turn value 1 is refused with its own code, -2, whereas init accepts 0 and 2 below.
    EXPECT_EQ(check.process(&image, 1, corners, 4), -2);
    CRawImage turned = Grey(600, 400);
    ExclusiveCard upside(nullptr);
    ASSERT_TRUE(upside.init(&turned, 2, corners, 4));
    ASSERT_TRUE(upside.RotateImg());
    // The corners enclose columns 90 to 510 and rows 50 to 350. A half turn mirrors both axes, so
    // the new left is the image width minus the old right, and the new top is the height minus the
    // old bottom.
    EXPECT_EQ(upside.m_pCardRect->left, 600 - 510);
    EXPECT_EQ(upside.m_pCardRect->top, 400 - 350);
    EXPECT_EQ(upside.m_pCardRect->right, 600 - 90);
    EXPECT_EQ(upside.m_pCardRect->bottom, 400 - 50);
    // The number region grows within the card region.
    tagRECT number{300, 300, 400, 330};
    ExclusiveCard numbered(&number);
    ASSERT_TRUE(numbered.init(&image, 0, corners, 4));
    ASSERT_TRUE(numbered.RotateImg());
    ASSERT_TRUE(numbered.ExpandNumberRegion());
    // The region grows by 60 to the left, 55 to the right and 10 above and below. The result stays
    // inside the card region of 90 to 510 by 50 to 350, so no edge is cut back.
    EXPECT_EQ(numbered.m_pNumberRect->left, 240);
    EXPECT_EQ(numbered.m_pNumberRect->right, 455);
    EXPECT_EQ(numbered.m_pNumberRect->top, 290);
    EXPECT_EQ(numbered.m_pNumberRect->bottom, 340);
    // Without a number rectangle the region counts as empty, even before init.
    ExclusiveCard unnumbered(nullptr);
    EXPECT_TRUE(ExclusiveCard::IsCropRegionEmpty(unnumbered.m_pNumberRect.get()));
}

}  // namespace
