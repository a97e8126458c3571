// How many prototypes each character of a dictionary gets: as many as a held-out part of the
// samples says still lower its errors.
//
//   ChoosePrototypes  the training samples projected, each character's k-means prototypes for
//                     1 .. cap groups; every character starts with one, then, round after round,
//                     each character in turn takes one or two more where that lowers the number
//                     of held-out samples whose nearest prototype (the L1 distance of the
//                     projected bytes, as the recogniser measures it over every class) is of
//                     another character, until no character's growth lowers it.
#pragma once

#include <vector>

#include "tools/libmaker/GrayLibMaker.h"

namespace learn {

struct PrototypeChoice {
    std::vector<int> prototypes;  // per character of the training set
    std::vector<int> errorsOf;    // held-out samples of each character read as another
    std::vector<int> heldOutOf;   // held-out samples of each character
    int errors = 0;               // held-out samples read as another character, in all
    int firstErrors = 0;          // the same with one prototype a character
};

// The choice for the training set's characters; held-out samples of characters the training set
// lacks are left out.
PrototypeChoice ChoosePrototypes(const libmaker::FeatureSet& train, const libmaker::FeatureSet& heldOut,
                                 const libmaker::Projection& projection, int cap);

// The held-out errors of a dictionary whose prototypes are per character as given.
int HeldOutErrors(const libmaker::FeatureSet& train, const libmaker::FeatureSet& heldOut,
                  const libmaker::Projection& projection, const std::vector<int>& prototypes);

}  // namespace learn
