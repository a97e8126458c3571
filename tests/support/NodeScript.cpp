/*
 * Lets a test write a script to a file, run it with the node program found on PATH and read back
 * what it prints. ToHex and FromHex carry arbitrary bytes through the script's text and output.
 */
#include "NodeScript.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace testsupport {

std::string NodePath() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // An empty entry in PATH stands for the current directory.
        const std::string candidate = (dir.empty() ? "." : dir) + "/node";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

std::optional<std::string> RunNodeScript(const std::string& dir, const std::string& name, const std::string& script) {
    const std::string node = NodePath();
    if (node.empty()) return std::nullopt;
    const std::string file = dir + "/" + name;
    {
        // The inner block closes the stream, which flushes the script to disk before node opens
        // it.
        std::ofstream out(file, std::ios::binary);
        out << script;
        if (!out) return std::nullopt;
    }
    // The quotes hold paths with spaces together; neither path may contain a single quote itself.
    const std::string command = "'" + node + "' '" + file + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    std::array<char, 4096> buffer;
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
    // A non-zero exit status discards the output already read.
    if (pclose(pipe) != 0) return std::nullopt;
    return output;
}

std::string ToHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string FromHex(const std::string& hex) {
    // Understands digits and lowercase letters only, as ToHex writes them: "1f" gives 1 x 16 + 15
    // = 31.
    const auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(value(hex[i]) * 16 + value(hex[i + 1]));
    return out;
}

}  // namespace testsupport
