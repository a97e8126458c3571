// Random machine-readable zones of every layout, with every check digit right: document codes,
// issuing states and nationalities (the country codes the zone corrections know), names of
// random letters joined by fillers, document numbers of digits and letters, dates, sex and
// optional data.  Drawn from the capture model's own generator, so the same seed gives the same
// zone on every platform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

// A 64-bit generator (splitmix64) with its own uniform and normal draws: the standard library's
// distributions may differ from one library version to the next, these do not.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t Next();
    double Uniform();                       // [0, 1)
    double Uniform(double low, double high);
    int Int(int low, int high);             // low .. high inclusive
    bool Chance(double p) { return Uniform() < p; }
    double Normal();                        // mean 0, deviation 1
    // A value whose logarithm is uniform between those of low and high (both above 0).
    double LogUniform(double low, double high);

private:
    uint64_t m_state;
    bool m_hasSpare = false;
    double m_spare = 0;
};

// The layouts: their names as the truth files write them, lines and line length.
struct Layout {
    const char* kind;  // "TD1", "TD2", "TD3", "MRV-A", "MRV-B"
    int lines, length;
};
const std::vector<Layout>& Layouts();
const Layout* FindLayout(const std::string& kind);

// The ICAO check digit of a field ('<' 0, digits, letters 10..35, weights 7 3 1).
char ZoneCheckDigit(const std::string& field);

// A random zone of the layout.
std::vector<std::string> RandomZone(Random& random, const Layout& layout);

// True when every check digit of the zone agrees (the layout's own checks; a passport's personal
// number check may be '<' over an empty number; a card's document number longer than nine
// characters is checked with its continuation in the optional data).
bool ZoneChecksAgree(const Layout& layout, const std::vector<std::string>& lines);

// True when a reading (the zone's lines joined) has the layout's shape and every check digit
// agrees while a character the check digits cover (the check digits included) differs from the
// printed zone: a wrong identity handed over as checked.
bool AgreeingButWrong(const Layout& layout, const std::string& read, const std::vector<std::string>& printed);

}  // namespace capture
