// Runs a JavaScript program with Node, for tests that compare behaviour with the ECMAScript
// reference (regular expressions and the like).
#pragma once

#include <optional>
#include <string>

namespace testsupport {

// The path of the node program (from PATH), or empty when it is not installed.
std::string NodePath();

// Writes script into dir/name, runs it with node and returns its standard output; nullopt when
// node is not installed or the program fails.
std::optional<std::string> RunNodeScript(const std::string& dir, const std::string& name, const std::string& script);

// Bytes as lowercase hexadecimal and back, for handing arbitrary text between the test and a
// script without quoting.
std::string ToHex(const std::string& bytes);
std::string FromHex(const std::string& hex);

}  // namespace testsupport
