// The zone finder's development tool zone_cuts (tools/photodev/zone_cuts.cpp): a value it cannot
// use for --pitch or --frame is refused with status 2 and a message naming it, before any image
// is read.
#ifdef ZONE_CUTS_TOOL
#include <gtest/gtest.h>

#include <string>

#include "ToolRun.h"

namespace {

using testsupport::ToolRun;

// Runs the tool with the arguments (already quoted), standard error folded into the output.
ToolRun RunZoneCuts(const std::string& arguments) { return testsupport::RunTool(ZONE_CUTS_TOOL, arguments); }

TEST(ZoneCutsTool, RefusesAPitchOrMarginItCannotUse) {
    // An image that does not load is reported and passed over (status 0): the options were taken.
    const std::string image = "/nonexistent/zone-cuts-page.png";
    for (const char* pitch : {"abc", "0", "-3", "12x", "", "3", "161", "99999999999999999999"}) {
        const ToolRun run = RunZoneCuts(std::string("--pitch '") + pitch + "' " + image);
        EXPECT_EQ(run.status, 2) << "--pitch " << pitch << ": " << run.output;
        EXPECT_NE(run.output.find("--pitch"), std::string::npos) << pitch << ": " << run.output;
        EXPECT_EQ(run.output.find("does not load"), std::string::npos) << pitch << ": " << run.output;
    }
    for (const char* margin : {"abc", "-1", "100001", "7 "}) {
        const ToolRun run = RunZoneCuts(std::string("--frame '") + margin + "' " + image);
        EXPECT_EQ(run.status, 2) << "--frame " << margin << ": " << run.output;
        EXPECT_NE(run.output.find("--frame"), std::string::npos) << margin << ": " << run.output;
    }
    for (const char* options : {"--pitch 4", "--pitch 28", "--pitch 160", "--frame 0 --pitch 40"}) {
        const ToolRun run = RunZoneCuts(std::string(options) + " " + image);
        EXPECT_EQ(run.status, 0) << options << ": " << run.output;
        EXPECT_NE(run.output.find("does not load"), std::string::npos) << options << ": " << run.output;
    }
}

}  // namespace
#endif  // ZONE_CUTS_TOOL
