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
using libmaker::CharEntry;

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

// Rounded bytes of centres, as the dictionary stores its templates.
std::vector<std::vector<int>> Templates(const std::vector<std::vector<double>>& centres) {
    std::vector<std::vector<int>> out;
    for (const auto& centre : centres) {
        out.emplace_back();
        for (double v : centre) out.back().push_back(static_cast<int>(std::clamp(std::lround(v), -127L, 127L)));
    }
    return out;
}

// Each character's prototypes: those of the first group's samples (fixed, as many as the
// dictionary gives them) and k of the later groups' (k-means, 0 .. cap), and the held-out
// samples' least distance to them, made once for each k asked.
class Columns {
public:
    Columns(const FeatureSet& train, const Projection& projection, const HeldOut& heldOut, int firstPrototypes, int cap)
        : m_heldOut(heldOut), m_u(projection.u), m_cap(cap), m_points(train.chars.size()), m_fixed(train.chars.size()),
          m_cache(train.chars.size(), std::vector<std::vector<int>>(static_cast<size_t>(cap) + 1)) {
        const std::vector<std::vector<double>> projected = libmaker::Project(projection, train.raw);
        std::vector<std::vector<std::vector<double>>> first(train.chars.size());
        for (size_t i = 0; i < projected.size(); ++i) {
            const size_t c = static_cast<size_t>(train.sampleChar[i]);
            (i < train.sampleGroup.size() && train.sampleGroup[i] > 0 ? m_points[c] : first[c]).push_back(projected[i]);
        }
        std::vector<int> group;
        for (size_t c = 0; c < first.size(); ++c)
            if (!first[c].empty()) m_fixed[c] = Templates(libmaker::KMeans(first[c], firstPrototypes, m_u, group));
    }

    const std::vector<int>& Of(size_t c, int k) {
        std::vector<int>& column = m_cache[c][static_cast<size_t>(k)];
        if (!column.empty() || m_heldOut.points.empty()) return column;
        std::vector<std::vector<int>> templates = m_fixed[c];
        std::vector<int> group;
        if (k > 0)
            for (auto& t : Templates(libmaker::KMeans(m_points[c], k, m_u, group))) templates.push_back(std::move(t));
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

    bool Empty(size_t c) const { return m_points[c].empty() && m_fixed[c].empty(); }
    int Cap(size_t c) const { return std::min<int>(m_cap, static_cast<int>(m_points[c].size())); }
    int Least(size_t c) const { return m_fixed[c].empty() ? 1 : 0; }

private:
    const HeldOut& m_heldOut;
    int m_u, m_cap;
    std::vector<std::vector<std::vector<double>>> m_points;
    std::vector<std::vector<std::vector<int>>> m_fixed;
    std::vector<std::vector<std::vector<int>>> m_cache;
};

// The held-out samples' readings by a set of prototype columns: those not read surely (their
// nearest prototype of another character, the earlier class first on a tie as the recogniser orders
// them, or another character's within a fifth of their own's distance: a near tie the road's
// repairs may turn either way), those read wrong, and those read wrong within the road's unsure
// bound (a wrong character the road takes as sure: no second reading looks again); `unsureOf`
// counts the first per character.
struct Readings {
    int unsure = 0, wrong = 0, wrongSure = 0, withinBound = 0;
    std::vector<int> wrongAs;  // per character: held-out samples of others read as it
};

// What the final readings tell beyond the counts: each held-out sample's distance to its own
// character's nearest prototype and what it was read as.
struct ReadingDetail {
    std::vector<int>* unsureOf = nullptr;
    std::vector<int>* ownDistance = nullptr;
    std::vector<int>* readDistance = nullptr;
    std::vector<std::vector<int>>* confusion = nullptr;
};

Readings Read(const HeldOut& heldOut, const std::vector<const std::vector<int>*>& columns, int sureBound,
              const ReadingDetail& detail = ReadingDetail()) {
    Readings out;
    out.wrongAs.assign(columns.size(), 0);
    for (size_t h = 0; h < heldOut.label.size(); ++h) {
        const size_t label = static_cast<size_t>(heldOut.label[h]);
        int own = INT_MAX, other = INT_MAX, best = -1, bestD = INT_MAX;
        for (size_t c = 0; c < columns.size(); ++c) {
            if (!columns[c]) continue;
            const int d = (*columns[c])[h];
            if (c == label) own = d;
            else other = std::min(other, d);
            if (d < bestD) bestD = d, best = static_cast<int>(c);
        }
        const bool isWrong = best != heldOut.label[h];
        if (isWrong || 5 * static_cast<int64_t>(other) < 6 * static_cast<int64_t>(own)) {
            ++out.unsure;
            if (detail.unsureOf) ++(*detail.unsureOf)[label];
        }
        if (detail.ownDistance) detail.ownDistance->push_back(own);
        if (detail.readDistance) detail.readDistance->push_back(bestD);
        if (detail.confusion && isWrong && best >= 0) ++(*detail.confusion)[label][static_cast<size_t>(best)];
        out.wrong += isWrong ? 1 : 0;
        if (isWrong && best >= 0) ++out.wrongAs[static_cast<size_t>(best)];
        out.wrongSure += isWrong && bestD <= sureBound ? 1 : 0;
        out.withinBound += bestD <= sureBound ? 1 : 0;
    }
    return out;
}

}  // namespace

PrototypeChoice ChoosePrototypes(const FeatureSet& train, const FeatureSet& heldOutSet, const Projection& projection,
                                 const GrowthRule& rule) {
    const HeldOut heldOut = ProjectHeldOut(train, heldOutSet, projection);
    Columns columns(train, projection, heldOut, rule.firstPrototypes, rule.cap);
    const size_t n = train.chars.size();
    PrototypeChoice out;
    out.prototypes.assign(n, 0);
    std::vector<const std::vector<int>*> in(n, nullptr);
    for (size_t c = 0; c < n; ++c)
        if (!columns.Empty(c)) in[c] = &columns.Of(c, out.prototypes[c] = columns.Least(c));
    out.firstConfusion.assign(n, std::vector<int>(n, 0));
    Readings now = Read(heldOut, in, rule.sureBound, ReadingDetail{nullptr, nullptr, nullptr, &out.firstConfusion});
    out.firstUnsure = now.unsure, out.firstWrong = now.wrong, out.firstWrongSure = now.wrongSure;
    for (bool grown = true; grown;) {
        grown = false;
        for (size_t c = 0; c < n; ++c) {
            if (!in[c]) continue;
            // One or two more, where either reads enough fewer held-out glyphs wrong, none more
            // wrong within the unsure bound and no more glyphs of other characters as this one
            // (the nearer growth first).
            for (int more = 1; more <= 2; ++more) {
                const int k = out.prototypes[c] + more;
                if (k > columns.Cap(c)) break;
                const std::vector<int>* before = in[c];
                in[c] = &columns.Of(c, k);
                const Readings grownReadings = Read(heldOut, in, rule.sureBound);
                if (grownReadings.wrong <= now.wrong - rule.leastGain && grownReadings.wrongSure <= now.wrongSure &&
                    grownReadings.wrongAs[c] <= now.wrongAs[c]) {
                    now = grownReadings;
                    out.prototypes[c] = k;
                    grown = true;
                    break;
                }
                in[c] = before;
            }
        }
    }
    out.unsureOf.assign(n, 0);
    out.heldOutOf.assign(n, 0);
    for (int label : heldOut.label) ++out.heldOutOf[static_cast<size_t>(label)];
    out.confusion.assign(n, std::vector<int>(n, 0));
    now = Read(heldOut, in, rule.sureBound,
               ReadingDetail{&out.unsureOf, &out.ownDistance, &out.readDistance, &out.confusion});
    out.unsure = now.unsure, out.wrong = now.wrong, out.wrongSure = now.wrongSure, out.withinBound = now.withinBound;
    return out;
}

namespace {

// The distance of rank `at` (from 0, the least first) among `distances` that are known.
double DistanceOfRank(const std::vector<int>& distances, size_t at) {
    std::vector<int> d;
    for (int v : distances)
        if (v != INT_MAX) d.push_back(v);
    if (d.empty()) return 0;
    at = std::min(at, d.size() - 1);
    std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(at), d.end());
    return d[at];
}

// The quantile q of the held-out samples' own distances (those with a prototype of their own).
double OwnQuantile(const PrototypeChoice& choice, double q) {
    const size_t known = static_cast<size_t>(std::count_if(choice.ownDistance.begin(), choice.ownDistance.end(),
                                                           [](int v) { return v != INT_MAX; }));
    return DistanceOfRank(choice.ownDistance, static_cast<size_t>(std::clamp(q, 0.0, 1.0) * static_cast<double>(known)));
}

// The distance matched between the projections: the own distances' quantile, or the read distance
// of the last held-out sample the renderings' projection reads within the sure bound (`within` of
// them).
double MatchedDistance(const PrototypeChoice& choice, const ZoneLearningOptions& options, int within) {
    if (!options.scaleAtSureBound) return OwnQuantile(choice, options.scaleQuantile);
    return DistanceOfRank(choice.readDistance, static_cast<size_t>(std::max(within, 1) - 1));
}

// The samples of the training set's first group alone.
FeatureSet FirstGroup(const FeatureSet& set) {
    FeatureSet out;
    out.chars = set.chars;
    for (size_t i = 0; i < set.raw.size(); ++i)
        if (i >= set.sampleGroup.size() || set.sampleGroup[i] == 0) {
            out.raw.push_back(set.raw[i]);
            out.sampleChar.push_back(set.sampleChar[i]);
            out.sampleGroup.push_back(0);
        }
    return out;
}

// Per group, each sample's weight, so that the later groups hold `share` of the total.
std::vector<double> GroupWeights(const FeatureSet& set, double share) {
    double first = 0, later = 0;
    int groups = 1;
    for (size_t i = 0; i < set.raw.size(); ++i) {
        const int g = i < set.sampleGroup.size() ? set.sampleGroup[i] : 0;
        (g > 0 ? later : first) += 1;
        groups = std::max(groups, g + 1);
    }
    std::vector<double> weights(static_cast<size_t>(groups), 1.0);
    share = std::clamp(share, 0.0, 1.0);
    if (first > 0 && later > 0 && share < 1)
        for (size_t g = 1; g < weights.size(); ++g) weights[g] = share / (1 - share) * first / later;
    return weights;
}

}  // namespace

LearnedZone LearnZone(const FeatureSet& train, const FeatureSet& heldOut, const ZoneLearningOptions& options) {
    LearnedZone out;
    const Projection rendered = libmaker::MakeProjection(FirstGroup(train), options.make);
    if (rendered.weights.empty()) return out;
    out.rendered = ChoosePrototypes(train, heldOut, rendered, options.rule);
    out.renderedQuantile = MatchedDistance(out.rendered, options, out.rendered.withinBound);
    Projection projection = rendered;
    const PrototypeChoice* chosen = &out.rendered;
    if (options.learnProjection) {
        libmaker::MakeOptions make = options.make;
        make.groupWeights = GroupWeights(train, options.harvestShare);
        make.betweenOfFirstGroup = options.harvestWithinOnly;
        const libmaker::ProjectionBasis basis = libmaker::MakeProjectionBasis(train, make);
        for (int round = 0; round < 3; ++round) {
            if (round > 0 && out.learnedQuantile > 0) out.scale *= out.renderedQuantile / out.learnedQuantile;
            projection = libmaker::QuantiseProjection(basis, out.scale);
            if (projection.weights.empty()) return LearnedZone();
            out.learned = ChoosePrototypes(train, heldOut, projection, options.rule);
            out.learnedQuantile = MatchedDistance(out.learned, options, out.rendered.withinBound);
        }
        chosen = &out.learned;
    }
    // The dictionary: the held-out samples join the harvest, each character with as many
    // prototypes of it as chosen.
    FeatureSet all = train;
    for (size_t i = 0; i < heldOut.raw.size(); ++i) {
        const CharEntry& entry = heldOut.chars[static_cast<size_t>(heldOut.sampleChar[i])];
        bool known = false;
        for (const CharEntry& c : all.chars) known = known || c.code == entry.code;
        if (!known) continue;
        all.raw.push_back(heldOut.raw[i]);
        all.sampleChar.push_back(all.CharIndex(entry));
        all.sampleGroup.push_back(1);
    }
    libmaker::MakeOptions make = options.make;
    make.laterPrototypesOf = chosen->prototypes;
    out.model = libmaker::MakeGrayLibModel(all, projection, make);
    return out;
}

std::vector<Confusion> TopConfusions(const FeatureSet& train, const std::vector<std::vector<int>>& confusion,
                                     size_t count) {
    std::vector<Confusion> all;
    for (size_t t = 0; t < confusion.size() && t < train.chars.size(); ++t)
        for (size_t r = 0; r < confusion[t].size() && r < train.chars.size(); ++r)
            if (confusion[t][r] > 0) all.push_back({train.chars[t].code, train.chars[r].code, confusion[t][r]});
    std::stable_sort(all.begin(), all.end(), [](const Confusion& a, const Confusion& b) { return a.count > b.count; });
    if (all.size() > count) all.resize(count);
    return all;
}

}  // namespace learn
