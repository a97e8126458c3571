// How many prototypes each character of a dictionary gets: as many as a held-out part of the
// samples says correct its misreadings without adding misreadings the zone road takes as sure.
//
//   ChoosePrototypes  the training samples projected; each character keeps the prototypes of its
//                     samples of the first group (the clean renderings: a fixed number) and takes
//                     k-means prototypes of its later groups' samples (the harvest), 0 .. cap;
//                     every character starts with none of them (one where it has no first-group
//                     samples), then, round after round, each character in turn takes one or two
//                     more where that reads at least `leastGain` fewer held-out samples as another
//                     character and none more as another character within `sureBound` (the road's
//                     unsure bound: such a character reads as sure, so no second reading looks at
//                     it again and the check digits alone may catch it), until no character's growth
//                     does.  A sample's reading is its nearest prototype's character (the L1
//                     distance of the projected bytes, as the recogniser measures it over every
//                     class).  Growth by the near ties alone (another character within a fifth of
//                     the distance), which the road's repairs turn either way, is not taken: it
//                     moves right and wrong distances alike, and the road's bounds were measured on
//                     the rendered prototypes' distances.
#pragma once

#include <vector>

#include "tools/libmaker/GrayLibMaker.h"

namespace learn {

struct PrototypeChoice {
    std::vector<int> prototypes;  // per character of the training set: of its later groups' samples
    std::vector<int> unsureOf;    // held-out samples of each character not read surely
    std::vector<int> heldOutOf;   // held-out samples of each character
    int unsure = 0, wrong = 0;    // held-out samples not read surely, and read as another character
    int wrongSure = 0;            // those read as another character within the sure bound
    int withinBound = 0;          // held-out samples read (right or wrong) within the sure bound
    int firstUnsure = 0, firstWrong = 0, firstWrongSure = 0;  // the same before any character grew
    std::vector<int> ownDistance;  // per held-out sample kept: to its own character's nearest prototype
    std::vector<int> readDistance;  // ... and to the nearest prototype of any character (the one read)
    std::vector<std::vector<int>> confusion;  // [its character][read as]: held-out samples read wrong
    std::vector<std::vector<int>> firstConfusion;  // the same before any character grew
};

struct GrowthRule {
    int firstPrototypes = 3;  // the clean renderings' prototypes a character
    int cap = 10;             // harvested prototypes a character at most
    int sureBound = 450;      // the distance within which the road takes a character as sure
    int leastGain = 2;        // held-out misreadings a growth must correct
};

// The choice for the training set's characters; held-out samples of characters the training set
// lacks are left out.
PrototypeChoice ChoosePrototypes(const libmaker::FeatureSet& train, const libmaker::FeatureSet& heldOut,
                                 const libmaker::Projection& projection, const GrowthRule& rule);

// A zone dictionary learned from the clean renderings (the training set's first group) and the
// harvest (its later groups), its prototypes chosen on the held-out samples (ChoosePrototypes),
// and made from the training set with the held-out samples added to the harvest.
//
// The projection is the renderings' alone, or (learnProjection) the discriminant directions of
// both, each harvested sample weighted so that the harvest holds harvestShare of the scatters.  A
// learned projection's gain is scaled so that the held-out samples' distances to their own
// character's nearest prototype keep the scale they have with the renderings' projection and its
// prototypes: the same quantile `scaleQuantile` (the median by default, where the bulk of a
// camera's glyphs lie, which the road's sure and unsure bounds are set against), matched twice
// over, since the prototypes chosen move with the scale.  Or (scaleAtSureBound) the scale is set
// where the road's bound means what it means with the renderings' projection: the held-out
// samples read within the sure bound (the distance to the nearest prototype of any character, the
// one the road compares with its bound) are as many as with the renderings' projection, the
// distance of the last of them matched to the renderings' one.  Every step is deterministic.
struct ZoneLearningOptions {
    libmaker::MakeOptions make;  // the renderings' projection and prototypes and the clusters
    GrowthRule rule;
    bool learnProjection = true;
    // The learned projection's between-class scatter the renderings' alone (the harvest only in
    // the within-class scatter, about the renderings' class means).
    bool harvestWithinOnly = false;
    double harvestShare = 0.25;
    double scaleQuantile = 0.5;
    bool scaleAtSureBound = false;
};

struct LearnedZone {
    libmaker::GrayLibModel model;  // empty when no projection could be made
    PrototypeChoice rendered;      // with the renderings' projection
    PrototypeChoice learned;       // with the learned projection (where learned)
    double renderedQuantile = 0;   // the held-out samples' distances' quantile matched, with each
    double learnedQuantile = 0;
    double scale = 1;              // the learned projection's gain, times its unscaled one
};

LearnedZone LearnZone(const libmaker::FeatureSet& train, const libmaker::FeatureSet& heldOut,
                      const ZoneLearningOptions& options);

// Held-out confusions (PrototypeChoice::confusion), the most frequent first (then in character
// order): at most `count` pairs of a character and what it was read as, with their counts.
struct Confusion {
    char32_t truth = 0, read = 0;
    int count = 0;
};
std::vector<Confusion> TopConfusions(const libmaker::FeatureSet& train, const std::vector<std::vector<int>>& confusion,
                                     size_t count);

}  // namespace learn
