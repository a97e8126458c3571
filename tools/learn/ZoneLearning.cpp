// Prototypes per character chosen by held-out errors (see ZoneLearning.h).
#include "tools/learn/ZoneLearning.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>

namespace learn {
namespace {

using libmaker::FeatureSet;
using libmaker::Projection;

// The held-out samples projected, with their character's index in the training set.
struct HeldOut {
    std::vector<std::vector<int>> points;
    std::vector<int> label;
};

HeldOut ProjectHeldOut(const FeatureSet& train, const FeatureSet& heldOut, const Projection& projection) {
    std::map<char32_t, int> index;
    for (size_t c = 0; c < train.chars.size(); ++c) index[train.chars[c].code] = static_cast<int>(c);
    HeldOut out;
    const std::vector<std::vector<double>> projected = libmaker::Project(projection, heldOut.raw);
    for (size_t i = 0; i < projected.size(); ++i) {
        const auto found = index.find(heldOut.chars[static_cast<size_t>(heldOut.sampleChar[i])].code);
        if (found == index.end()) continue;
        out.points.emplace_back(projected[i].begin(), projected[i].end());
        out.label.push_back(found->second);
    }
    return out;
}

// Each character's prototypes for k groups (as the dictionary stores them: rounded bytes) and the
// held-out samples' least distance to them, made once for each k asked.
class Columns {
public:
    Columns(const FeatureSet& train, const Projection& projection, const HeldOut& heldOut, int cap)
        : m_heldOut(heldOut), m_u(projection.u), m_cap(cap), m_points(train.chars.size()),
          m_cache(train.chars.size(), std::vector<std::vector<int>>(static_cast<size_t>(cap) + 1)) {
        const std::vector<std::vector<double>> projected = libmaker::Project(projection, train.raw);
        for (size_t i = 0; i < projected.size(); ++i) m_points[static_cast<size_t>(train.sampleChar[i])].push_back(projected[i]);
    }

    const std::vector<int>& Of(size_t c, int k) {
        std::vector<int>& column = m_cache[c][static_cast<size_t>(k)];
        if (!column.empty() || m_heldOut.points.empty()) return column;
        std::vector<std::vector<int>> templates;
        std::vector<int> group;
        for (const auto& centre : libmaker::KMeans(m_points[c], k, m_u, group)) {
            templates.emplace_back();
            for (double v : centre) templates.back().push_back(static_cast<int>(std::clamp(std::lround(v), -127L, 127L)));
        }
        column.assign(m_heldOut.points.size(), INT_MAX);
        for (size_t h = 0; h < m_heldOut.points.size(); ++h) {
            const std::vector<int>& p = m_heldOut.points[h];
            for (const std::vector<int>& t : templates) {
                int d = 0;
                for (int j = 0; j < m_u; ++j) d += std::abs(p[static_cast<size_t>(j)] - t[static_cast<size_t>(j)]);
                column[h] = std::min(column[h], d);
            }
        }
        return column;
    }

    bool Empty(size_t c) const { return m_points[c].empty(); }
    int Cap(size_t c) const { return std::min<int>(m_cap, static_cast<int>(m_points[c].size())); }

private:
    const HeldOut& m_heldOut;
    int m_u, m_cap;
    std::vector<std::vector<std::vector<double>>> m_points;
    std::vector<std::vector<std::vector<int>>> m_cache;
};

// Held-out samples whose nearest prototype is of another character (the earlier class first on
// a tie, as the recogniser orders them), counted per character.
int Errors(const HeldOut& heldOut, const std::vector<const std::vector<int>*>& columns, std::vector<int>* errorsOf) {
    int errors = 0;
    for (size_t h = 0; h < heldOut.label.size(); ++h) {
        int best = -1, bestD = INT_MAX;
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c] && (*columns[c])[h] < bestD) bestD = (*columns[c])[h], best = static_cast<int>(c);
        if (best != heldOut.label[h]) {
            ++errors;
            if (errorsOf) ++(*errorsOf)[static_cast<size_t>(heldOut.label[h])];
        }
    }
    return errors;
}

}  // namespace

PrototypeChoice ChoosePrototypes(const FeatureSet& train, const FeatureSet& heldOutSet, const Projection& projection,
                                 int cap) {
    const HeldOut heldOut = ProjectHeldOut(train, heldOutSet, projection);
    Columns columns(train, projection, heldOut, cap);
    const size_t n = train.chars.size();
    PrototypeChoice out;
    out.prototypes.assign(n, 1);
    std::vector<const std::vector<int>*> in(n, nullptr);
    for (size_t c = 0; c < n; ++c)
        if (!columns.Empty(c)) in[c] = &columns.Of(c, 1);
    out.firstErrors = out.errors = Errors(heldOut, in, nullptr);
    for (bool grown = true; grown;) {
        grown = false;
        for (size_t c = 0; c < n; ++c) {
            if (!in[c]) continue;
            // One or two more, where either lowers the errors (the nearer growth first).
            for (int more = 1; more <= 2; ++more) {
                const int k = out.prototypes[c] + more;
                if (k > columns.Cap(c)) break;
                const std::vector<int>* before = in[c];
                in[c] = &columns.Of(c, k);
                const int errors = Errors(heldOut, in, nullptr);
                if (errors < out.errors) {
                    out.errors = errors;
                    out.prototypes[c] = k;
                    grown = true;
                    break;
                }
                in[c] = before;
            }
        }
    }
    out.errorsOf.assign(n, 0);
    out.heldOutOf.assign(n, 0);
    for (int label : heldOut.label) ++out.heldOutOf[static_cast<size_t>(label)];
    Errors(heldOut, in, &out.errorsOf);
    return out;
}

int HeldOutErrors(const FeatureSet& train, const FeatureSet& heldOutSet, const Projection& projection,
                  const std::vector<int>& prototypes) {
    const HeldOut heldOut = ProjectHeldOut(train, heldOutSet, projection);
    int cap = 1;
    for (int k : prototypes) cap = std::max(cap, k);
    Columns columns(train, projection, heldOut, cap);
    std::vector<const std::vector<int>*> in(train.chars.size(), nullptr);
    for (size_t c = 0; c < in.size(); ++c)
        if (!columns.Empty(c)) in[c] = &columns.Of(c, std::min(columns.Cap(c), std::max(1, prototypes[c])));
    return Errors(heldOut, in, nullptr);
}

}  // namespace learn
