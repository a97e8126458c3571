#pragma once
#include <string>

namespace testsupport {

// What a command-line tool run by a test said and how it ended.
struct ToolRun {
    int status = -1;  // the exit status; -1 where the tool did not exit by itself
    std::string output;
};

// Runs the tool with the arguments (already quoted for the shell), standard error folded into
// the output.
ToolRun RunTool(const std::string& tool, const std::string& arguments);

}  // namespace testsupport
