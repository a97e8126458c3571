/*
 * Runs a command through the shell and reads its output to the end before collecting the exit
 * status.
 */
#include "ToolRun.h"

#include <sys/wait.h>

#include <cstdio>

namespace testsupport {

ToolRun RunTool(const std::string& tool, const std::string& arguments) {
    ToolRun run;
    FILE* pipe = popen((tool + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int status = pclose(pipe);
    // WEXITSTATUS has a meaning only when WIFEXITED holds.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace testsupport
