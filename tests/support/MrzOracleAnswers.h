// Recorded answers of an outside ICAO 9303 implementation (the npm package "mrz" 5.0.2) on
// generated zones, so that the comparison never needs the network or node.
//
// The zones: GenerateZone (MrzZones.h) with a generator seeded 9303, zone n of kind n % 3 + 1,
// one character changed on odd n; 10000 zones.  Each zone's answer is the package's check-digit
// verdicts in its order (passport: document number, birth date, expiry date, personal number,
// composite; the other kinds four), bit i set when check i is valid, written as one digit of
// base 32 ("0".."9", "a".."v").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MrzZones.h"

namespace testsupport {

constexpr int kMrzOracleZoneCount = 10000;
constexpr unsigned kMrzOracleSeed = 9303;

// FNV-1a (64 bits) of the zones' text as the package read it: one zone a line, its lines joined
// by '|', each zone followed by '\n'.
extern const uint64_t kMrzOracleZonesHash;
// One character per zone, in order.
const char* MrzOracleVerdicts();

// The zones the answers belong to, and their text as the package reads it.
std::vector<GeneratedZone> MrzOracleZones();
std::string MrzOracleZoneText(const std::vector<GeneratedZone>& zones);
uint64_t Fnv1a64(const std::string& text);

// One zone's verdicts as '1' (valid) and '0' characters, count of them; and back.
std::string MrzOracleBits(char code, int count);
char MrzOracleCode(const std::string& bits);

}  // namespace testsupport
