// The libsvm model file check (see SvmModelFile.h).
#include "kernel/engines/SvmModelFile.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "foundation/file/RegularFile.h"

namespace libRURuzuKernal {
namespace {

// With at most 65536 classes the number of class pairs is at most 2147450880, so the product
// behind it cannot overflow a long long.
constexpr long long kMaxClasses = 1 << 16;

// The end pointer must reach the token's end, so "1.5x" fails. The range error catches "1e999",
// and the finiteness test catches "inf" and "nan", which strtod accepts.
bool ReadDouble(const std::string& token, double& value) {
    if (token.empty()) return false;
    char* end = nullptr;
    // strtod does not reset errno on success, so an older error would otherwise reject a good
    // number.
    errno = 0;
    value = std::strtod(token.c_str(), &end);
    return end == token.c_str() + token.size() && errno == 0 && std::isfinite(value);
}

bool ReadInt(const std::string& token, long long& value) {
    if (token.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(token.c_str(), &end, 10);
    // Where long has 64 bits, strtol accepts values that do not fit an int, hence the explicit
    // bounds. "12.0" fails because parsing stops at the dot.
    if (end != token.c_str() + token.size() || errno != 0 || parsed < INT_MIN || parsed > INT_MAX) return false;
    value = parsed;
    return true;
}

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    std::istringstream in(line);
    std::string token;
    while (in >> token) tokens.push_back(token);
    return tokens;
}

// With no tokens from that position on it answers true; the number of values is compared later,
// against the class count.
bool AllDoubles(const std::vector<std::string>& tokens, size_t from) {
    double value;
    for (size_t i = from; i < tokens.size(); ++i)
        if (!ReadDouble(tokens[i], value)) return false;
    return true;
}

// Values are appended to the list, which stays one key's own because a repeated key is refused
// before this is called.
bool AllInts(const std::vector<std::string>& tokens, size_t from, std::vector<long long>& values) {
    for (size_t i = from; i < tokens.size(); ++i) {
        long long value;
        if (!ReadInt(tokens[i], value)) return false;
        values.push_back(value);
    }
    return true;
}

// One support-vector line: coefficients, then index:value pairs.
bool VectorLine(const std::vector<std::string>& tokens, long long coefficients) {
    // This keeps the coefficient loop inside the token list. With three classes a line has two
    // coefficients, as in "0.5 -1 1:0.25 7:1"; a line without any pairs also passes.
    if (static_cast<long long>(tokens.size()) < coefficients) return false;
    double value;
    for (long long i = 0; i < coefficients; ++i)
        if (!ReadDouble(tokens[i], value)) return false;
    for (size_t i = static_cast<size_t>(coefficients); i < tokens.size(); ++i) {
        // The split is at the first colon, so "1:2:3" fails on the value "2:3", and ":5" fails on
        // its empty index.
        const size_t colon = tokens[i].find(':');
        long long index;
        if (colon == std::string::npos || !ReadInt(tokens[i].substr(0, colon), index) || index < 1 ||
            !ReadDouble(tokens[i].substr(colon + 1), value))
            return false;
    }
    return true;
}

}  // namespace

// Works in three steps on one stream: the header up to "SV", the counts against each other, then
// the vector lines. The first mismatch answers false.
bool IsWellFormedSvmModel(const std::string& path) {
    // Only a regular file of a model's size is read: a link to an endless stream (/dev/zero)
    // would otherwise make one line without end.
    if (path.empty() || !foundation::IsRegularFileWithin(path.c_str(), foundation::kMaxModelFileBytes)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::set<std::string> seen;
    // -1 means not read yet, so a header lacking either key fails the test after the loop.
    long long classes = -1, total = -1;
    std::vector<std::vector<std::string>> pairwise;  // rho, probA, probB
    std::vector<long long> labels, counts;
    std::string line;
    bool vectors = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> tokens = Tokens(line);
        if (tokens.empty()) return false;
        const std::string& key = tokens[0];
        // "SV" is recorded here too, and the set later tells which required keys were present.
        if (!seen.insert(key).second) return false;
        if (key == "SV") {
            if (tokens.size() != 1) return false;
            // Leaving the loop here keeps the stream at the first vector line, where the second
            // loop goes on.
            vectors = true;
            break;
        }
        // Only receives the parsed degree; the value itself is not used.
        long long number;
        if (key == "svm_type") {
            if (tokens.size() != 2 || (tokens[1] != "c_svc" && tokens[1] != "nu_svc")) return false;
        } else if (key == "kernel_type") {
            if (tokens.size() != 2 || (tokens[1] != "linear" && tokens[1] != "polynomial" && tokens[1] != "rbf" &&
                                       tokens[1] != "sigmoid"))
                return false;
        } else if (key == "degree") {
            if (tokens.size() != 2 || !ReadInt(tokens[1], number)) return false;
        } else if (key == "gamma" || key == "coef0") {
            if (tokens.size() != 2 || !AllDoubles(tokens, 1)) return false;
        } else if (key == "nr_class") {
            if (tokens.size() != 2 || !ReadInt(tokens[1], classes) || classes < 1 || classes > kMaxClasses) return false;
        } else if (key == "total_sv") {
            if (tokens.size() != 2 || !ReadInt(tokens[1], total) || total < 0) return false;
        } else if (key == "rho" || key == "probA" || key == "probB") {
            if (!AllDoubles(tokens, 1)) return false;
            // Kept with the key as element 0, hence the minus one when the values are counted. The
            // check has to wait because nr_class may come on a later line.
            pairwise.push_back(tokens);
        } else if (key == "label") {
            if (!AllInts(tokens, 1, labels)) return false;
        } else if (key == "nr_sv") {
            if (!AllInts(tokens, 1, counts)) return false;
        } else {
            return false;
        }
    }
    // The counts are checked once all of the header is known: libsvm sizes its arrays by nr_class
    // whatever order the keys come in.
    if (!vectors || !seen.count("svm_type") || !seen.count("kernel_type") || classes < 1 || total < 0 ||
        !seen.count("rho") || seen.count("probA") != seen.count("probB"))
        return false;
    // Three classes give 3 pairs and one class gives 0, so a one-class model must have "rho"
    // without values.
    const long long pairs = classes * (classes - 1) / 2;
    for (const std::vector<std::string>& values : pairwise)
        if (static_cast<long long>(values.size()) - 1 != pairs) return false;
    if (static_cast<long long>(labels.size()) != classes || static_cast<long long>(counts.size()) != classes)
        return false;
    // At most 65536 counts, each within int range, stay below 2^47, so the sum cannot overflow.
    long long sum = 0;
    for (long long count : counts) {
        if (count < 0) return false;
        sum += count;
    }
    // A one-class model has no coefficient rows, so it cannot hold a vector.
    if (sum != total || (classes == 1 && total != 0)) return false;
    long long read = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> tokens = Tokens(line);
        // libsvm takes the total_sv lines after "SV" as they come: an empty one among them is not
        // a vector.  Empty lines after the last vector are not read.
        if (tokens.empty()) {
            if (read < total) return false;
            continue;
        }
        // The count is tested first, so any non-empty line beyond total_sv fails whatever it
        // holds.
        if (read == total || !VectorLine(tokens, classes - 1)) return false;
        ++read;
    }
    // A file that ends before total_sv vectors were read fails here.
    return read == total;
}

}  // namespace libRURuzuKernal
