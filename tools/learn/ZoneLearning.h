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
    int firstUnsure = 0, firstWrong = 0, firstWrongSure = 0;  // the same before any character grew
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

}  // namespace learn
