// The zone check digits against an outside ICAO 9303 implementation: the npm package "mrz",
// installed into the build tree on first use and run with node.  Skipped when node, npm or the
// package registry is not at hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "MrzZones.h"
#include "NodeScript.h"
#include "frontend/MrzVerify.h"
#include "kernel/dictionaries/MRZCheck.h"
#include "kernel/postprocess/MRZ.h"

using libRURuzuKernal::CMRZ;
using libRURuzuKernal::CMRZCheck;

namespace {

// The folder holding node_modules/mrz, or empty when it cannot be installed.
std::string MrzPackageDir() {
    const std::string dir = std::string(CARDIVEX_BINARY_DIR) + "/node-mrz";
    const std::string package = dir + "/node_modules/mrz/package.json";
    if (!std::filesystem::exists(package) && !testsupport::NodePath().empty()) {
        std::filesystem::create_directories(dir);
        const std::string command =
            "npm install --prefix '" + dir + "' mrz@5.0.2 --no-audit --no-fund --silent --fetch-timeout=20000 --fetch-retries=1 >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return {};
    }
    return std::filesystem::exists(package) ? dir : std::string();
}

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

TEST(MRZNodeOracle, TenThousandGeneratedZonesAgree) {
    const std::string dir = MrzPackageDir();
    if (dir.empty()) GTEST_SKIP() << "node, npm or the package registry is not available";

    std::mt19937 random(9303);
    std::vector<testsupport::GeneratedZone> zones;
    std::ofstream file(dir + "/zones.txt");
    for (int n = 0; n < 10000; ++n) {
        zones.push_back(testsupport::GenerateZone(random, n % 3 + 1, n % 2 == 1));
        const auto& lines = zones.back().lines;
        for (size_t i = 0; i < lines.size(); ++i) file << (i ? "|" : "") << lines[i];
        file << '\n';
    }
    file.close();
    std::string script = kScript;
    script.replace(script.find("%ZONES%"), 7, dir + "/zones.txt");
    const auto output = testsupport::RunNodeScript(dir, "oracle.mjs", script);
    ASSERT_TRUE(output.has_value());
    std::istringstream verdicts(*output);

    CMRZ mrz;
    CMRZCheck check;
    int compared = 0, agreeing = 0;
    for (const auto& zone : zones) {
        std::string bits;
        std::getline(verdicts, bits);
        ASSERT_NE(bits, "E") << zone.lines[1];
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
