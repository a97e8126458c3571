// How many prototypes each character of a dictionary gets: as many as a held-out part of the
// samples says still lower its errors.
//
//   ChoosePrototypes  the training samples projected; each character keeps the prototypes of its
//                     samples of the first group (the clean renderings: a fixed number) and takes
//                     k-means prototypes of its later groups' samples (the harvest), 0 .. cap;
//                     every character starts with none of them (one where it has no first-group
//                     samples), then, round after round, each character in turn takes one or two
//                     more where that lowers the number of held-out samples not read surely,
//                     until no character's growth lowers it.  A sample is read surely where its nearest prototype (the L1 distance
//                     of the projected bytes, as the recogniser measures it over every class) is
//                     of its own character and no other character's comes within a fifth of it:
//                     the zone road's repairs and settling turn near ties either way, so a
//                     dictionary that leaves fewer of them reads more zones whole, and the count
//                     still moves where the wrong readings alone are too few to tell.
#pragma once

#include <vector>

#include "tools/libmaker/GrayLibMaker.h"

namespace learn {

struct PrototypeChoice {
    std::vector<int> prototypes;  // per character of the training set: of its later groups' samples
    std::vector<int> unsureOf;    // held-out samples of each character not read surely
    std::vector<int> heldOutOf;   // held-out samples of each character
    int unsure = 0, wrong = 0;    // held-out samples not read surely, and read as another character
    int firstUnsure = 0, firstWrong = 0;  // the same before any character grew
};

// The choice for the training set's characters; held-out samples of characters the training set
// lacks are left out.
PrototypeChoice ChoosePrototypes(const libmaker::FeatureSet& train, const libmaker::FeatureSet& heldOut,
                                 const libmaker::Projection& projection, int firstPrototypes, int cap);

}  // namespace learn
