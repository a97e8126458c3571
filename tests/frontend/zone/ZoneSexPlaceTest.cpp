// A zone's sex place, which prints only F, M, X or a filler: a character read there as another
// takes the place's letter the recogniser offers second, near.
#include "frontend/zone/ZoneSexPlace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/template/RecogResult.h"

namespace {

using libRURuzuKernal::COutPutResult;

// One reading offered for a character; the smaller the distance, the surer the reading. A list of
// these runs from the first offered to the last, so an entry's index is its rank.
struct Candidate {
    char code;
    uint16_t distance;
};

// Zone lines read as `texts`, each character surely with an X far behind, but the one at (line,
// position) read with `candidates`.
std::vector<COutPutResult> Zone(const std::vector<std::string>& texts, size_t line, size_t position,
                                const std::vector<Candidate>& candidates) {
    std::vector<COutPutResult> zone;
    for (size_t l = 0; l < texts.size(); ++l) {
        std::string text = texts[l];
        libRURuzuKernal::CRecogUnit unit;
        for (size_t i = 0; i < text.size(); ++i) {
            _OCR_RESULT r{};
            if (l == line && i == position) {
                // At most five candidates are copied; slots left over keep the zeros of `r{}`.
                for (size_t k = 0; k < candidates.size() && k < 5; ++k) {
                    r.wCandidate[k] = static_cast<uint16_t>(candidates[k].code);
                    r.wDistance[k] = candidates[k].distance;
                }
                // The line's text must show the first candidate, as a real reading would, so
                // `candidates` may not be empty.
                text[i] = candidates[0].code;
            } else {
                r.wCandidate[0] = static_cast<uint16_t>(text[i]);
                r.wDistance[0] = 200;
                r.wCandidate[1] = 'X';
                r.wDistance[1] = 480;
            }
            // One result is pushed per character into a single unit, so a position in the text is
            // also the index into `vecResult`; the assertions below rely on this.
            unit.recogInfo.vecResult.push_back(r);
        }
        COutPutResult out;
        out.strResult = std::wstring(text.begin(), text.end()).c_str();
        out.vecFieldUnit.push_back(std::move(unit));
        zone.push_back(std::move(out));
    }
    return zone;
}

std::string Text(const COutPutResult& line) {
    const std::wstring text(line.strResult.c_str());
    return std::string(text.begin(), text.end());
}

// Counting from 0, the second line's F stands at 20: number 0-8, check digit 9, state 10-12, birth
// date 13-18, its check digit 19.
const std::vector<std::string> kPassport = {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                                            "L898902C36UTO7408122F1204159ZE184226B<<<<<10"};
// Here the second line opens with the birth date (0-5) and its check digit (6), so the F stands at
// 7.
const std::vector<std::string> kCard = {"I<UTOD231458907<<<<<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6",
                                        "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"};

}  // namespace

TEST(ZoneSexPlace, ThePlaceOfEachLayout) {
    EXPECT_EQ(frontend::SexPlace({std::wstring(44, L'<'), std::wstring(44, L'<')}), std::make_pair(size_t{1}, size_t{20}));
    EXPECT_EQ(frontend::SexPlace({std::wstring(36, L'<'), std::wstring(36, L'<')}), std::make_pair(size_t{1}, size_t{20}));
    EXPECT_EQ(frontend::SexPlace({std::wstring(30, L'<'), std::wstring(30, L'<'), std::wstring(30, L'<')}),
              std::make_pair(size_t{1}, size_t{7}));
    // Two lines must be equally long, and two lines of 30 are no layout although three are.
    EXPECT_FALSE(frontend::SexPlace({std::wstring(44, L'<'), std::wstring(43, L'<')}));
    EXPECT_FALSE(frontend::SexPlace({std::wstring(30, L'<'), std::wstring(30, L'<')}));
    EXPECT_FALSE(frontend::SexPlace({}));
}

TEST(ZoneSexPlace, ACharacterThePlaceDoesNotPrintTakesItsLetterOfferedSecondNear) {
    // Nearness is relative to the first distance: 376 against 373 is under 1 % more and is taken,
    // while 380 against 300 is about 27 % more and is not. Rank counts too: an M at 494 behind 464
    // is within a fifth, but stands third. F, M, X or a filler read first stays, however near the
    // second.
    const struct {
        const char* name;
        std::vector<Candidate> candidates;
        char expected;
    } cases[] = {
        {"an M read H, M second near", {{'H', 373}, {'M', 376}, {'N', 458}}, 'M'},
        {"an F read E, F second near", {{'E', 330}, {'F', 360}, {'B', 470}}, 'F'},
        {"a filler read 2, the filler second near", {{'2', 420}, {'<', 470}, {'Z', 480}}, '<'},
        {"an M read H, M second beyond a fifth", {{'H', 300}, {'M', 380}, {'N', 458}}, 'H'},
        {"an M read H, M third", {{'H', 464}, {'R', 468}, {'M', 494}}, 'H'},
        {"read as the place prints, another letter near", {{'M', 300}, {'F', 310}}, 'M'},
        {"read X, M second near", {{'X', 300}, {'M', 310}}, 'X'},
    };
    for (const auto& c : cases) {
        for (const bool card : {false, true}) {
            const std::vector<std::string>& texts = card ? kCard : kPassport;
            const size_t position = card ? 7 : 20;
            std::vector<COutPutResult> zone = Zone(texts, 1, position, c.candidates);
            const bool changed = frontend::SettleSexPlace(zone, texts.size());
            std::string want = texts[1];
            // Only this place may differ, so comparing the whole line also shows that its other
            // characters are left alone.
            want[position] = c.expected;
            EXPECT_EQ(Text(zone[1]), want) << c.name << (card ? " (card)" : " (passport)");
            // The return value tells whether the letter was replaced, not whether a place was
            // found.
            EXPECT_EQ(changed, c.expected != c.candidates[0].code) << c.name;
            const _OCR_RESULT& r = zone[1].vecFieldUnit[0].recogInfo.vecResult[position];
            // The first candidate has to follow the text, or the two would disagree about the
            // character.
            EXPECT_EQ(r.wCandidate[0], static_cast<uint16_t>(c.expected)) << c.name;
            EXPECT_EQ(Text(zone[0]), texts[0]) << c.name;
        }
    }
    // Lines of no layout, or whose characters and text differ in number, change nothing.
    std::vector<COutPutResult> zone = Zone({kPassport[0], kPassport[1].substr(0, 40)}, 1, 20, {{'H', 373}, {'M', 376}});
    // The candidates are those of the first case above, which does change, so the refusal comes
    // from the lines being 44 and 40 long.
    EXPECT_FALSE(frontend::SettleSexPlace(zone, 2));
    zone = Zone(kPassport, 1, 20, {{'H', 373}, {'M', 376}});
    // This leaves 43 results for 44 characters, so an index into the text no longer surely names
    // the same character's result.
    zone[1].vecFieldUnit[0].recogInfo.vecResult.pop_back();
    EXPECT_FALSE(frontend::SettleSexPlace(zone, 2));
    EXPECT_EQ(Text(zone[1])[20], 'H');
}
