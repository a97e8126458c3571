// The zone check digits against an outside ICAO 9303 implementation: the answers of the npm
// package "mrz" on generated zones, recorded once in MrzOracleAnswers.cpp (tests never reach the
// network).  With CARDIVEX_MRZ_PACKAGE_DIR naming a folder that holds node_modules/mrz, a second
// test asks the package again and compares its answers with the recorded ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "MrzOracleAnswers.h"
#include "MrzZones.h"
#include "NodeScript.h"
#include "TestSupport.h"
#include "frontend/MrzVerify.h"
#include "kernel/dictionaries/MRZCheck.h"
#include "kernel/postprocess/MRZ.h"

using libRURuzuKernal::CMRZ;
using libRURuzuKernal::CMRZCheck;

namespace {

// Per zone, the verdicts of the package's check digits in its order ('1' valid, '0' not), or "E"
// when it could not read the zone.
const char* const kScript = R"(
import { parse } from 'mrz';
import { readFileSync } from 'fs';
const zones = readFileSync(process.argv[2] ?? '%ZONES%', 'utf8').trim().split('\n');
const out = [];
for (const zone of zones) {
  try {
    const result = parse(zone.split('|'));
    out.push(result.details.filter(d => d.field && d.field.endsWith('CheckDigit')).map(d => d.valid ? '1' : '0').join(''));
  } catch (e) {
    out.push('E');
  }
}
console.log(out.join('\n'));
)";

}  // namespace

TEST(MRZNodeOracle, RecordedAnswersMatchThePackage) {
    const char* dir = std::getenv("CARDIVEX_MRZ_PACKAGE_DIR");
    if (!dir || !*dir) GTEST_SKIP() << "CARDIVEX_MRZ_PACKAGE_DIR names no folder with node_modules/mrz";
    const std::vector<testsupport::GeneratedZone> zones = testsupport::MrzOracleZones();
    const std::string zonesPath = testsupport::TempDir() + "/zones.txt";
    std::ofstream(zonesPath) << testsupport::MrzOracleZoneText(zones);
    std::string script = kScript;
    script.replace(script.find("%ZONES%"), 7, zonesPath);
    const auto output = testsupport::RunNodeScript(dir, "oracle.mjs", script);
    ASSERT_TRUE(output.has_value()) << "node could not run the package in " << dir;
    std::istringstream verdicts(*output);
    std::string answers;
    for (std::string bits; std::getline(verdicts, bits);) answers += testsupport::MrzOracleCode(bits);
    EXPECT_EQ(testsupport::Fnv1a64(testsupport::MrzOracleZoneText(zones)), testsupport::kMrzOracleZonesHash);
    EXPECT_EQ(answers, testsupport::MrzOracleVerdicts()) << "the package answers differently now";
}

TEST(MRZNodeOracle, TenThousandGeneratedZonesAgree) {
    const std::vector<testsupport::GeneratedZone> zones = testsupport::MrzOracleZones();
    // The answers belong to exactly these zones.
    ASSERT_EQ(testsupport::Fnv1a64(testsupport::MrzOracleZoneText(zones)), testsupport::kMrzOracleZonesHash);
    const char* answers = testsupport::MrzOracleVerdicts();
    ASSERT_EQ(std::strlen(answers), static_cast<size_t>(testsupport::kMrzOracleZoneCount));

    CMRZ mrz;
    CMRZCheck check;
    int compared = 0, agreeing = 0;
    for (size_t n = 0; n < zones.size(); ++n) {
        const testsupport::GeneratedZone& zone = zones[n];
        const std::string bits = testsupport::MrzOracleBits(answers[n], zone.kind == 3 ? 5 : 4);
        ASSERT_FALSE(bits.empty()) << zone.lines[1];
        const bool allValid = bits.find('0') == std::string::npos;
        bool agree = true;
        if (zone.kind == 3) {
            // Document number, birth date, expiry date, personal number, composite.
            ASSERT_EQ(bits.size(), 5u);
            const std::string& line2 = zone.lines[1];
            const int firstFailing = allValid ? 0 : static_cast<int>(bits.find('0')) + 1;
            auto line = testsupport::OcrLine(std::wstring(line2.begin(), line2.end()));
            agree &= mrz.CheckPPMRZ2(line) == firstFailing;
            agree &= frontend::CheckMRZ(std::wstring(line2.begin(), line2.end()).c_str()) == firstFailing;
            std::vector<int> failed, expected;
            check.CheckMRZ2(line2, failed);
            const int positions[] = {9, 19, 27, 42, 43};
            for (int i = 0; i < 5; ++i) {
                if (bits[i] == '0') expected.push_back(positions[i]);
            }
            agree &= failed == expected;
        } else if (zone.kind == 1) {
            // Document number, birth date, expiry date, composite.
            ASSERT_EQ(bits.size(), 4u);
            const std::string joined = zone.lines[0] + zone.lines[1];
            auto line = testsupport::OcrLine(std::wstring(joined.begin(), joined.end()));
            agree &= (mrz.CheckTD1(line) == 0) == allValid;
            std::vector<int> failed, expected;
            check.CheckTD1(joined, failed);
            failed.erase(std::remove(failed.begin(), failed.end(), 59), failed.end());
            const int positions[] = {14, 36, 44};
            for (int i = 0; i < 3; ++i) {
                if (bits[i] == '0') expected.push_back(positions[i]);
            }
            agree &= failed == expected;
            const std::wstring whole(joined.begin(), joined.end());
            const std::wstring zoneText = whole + std::wstring(zone.lines[2].begin(), zone.lines[2].end());
            // The zone verification's card layout checks the same three fields and the composite (its
            // fourth field, a digit of the optional data, is no ICAO check).
            int mask = 0, fields[10];
            frontend::MrzVerify(2009, 0, zoneText.c_str(), 90, mask, fields);
            const int wantMask = (bits[3] == '0') | (bits[0] == '0') << 1 | (bits[1] == '0') << 2 | (bits[2] == '0') << 3;
            agree &= (mask & 0xF) == wantMask;
        } else {
            ASSERT_EQ(bits.size(), 4u);
            auto line = testsupport::OcrLine(std::wstring(zone.lines[1].begin(), zone.lines[1].end()));
            agree &= (mrz.CheckTD2(line) == 0) == allValid;
        }
        ++compared;
        agreeing += agree;
        EXPECT_TRUE(agree) << zone.lines[0] << "|" << zone.lines[1] << " " << bits;
    }
    EXPECT_EQ(compared, 10000);
    EXPECT_EQ(agreeing, compared);
}
