// Shared pieces of the recognition and classification tests: a fixture whose front end holds
// hand-made templates and a small marked image, and whose own card and zone classifiers load
// small descriptions with an image-classifier filter, answered by the stand-in image classifier
// library.
#pragma once

#include <string>
#include <vector>

#include "FrontEndFixture.h"

namespace fetest {

class RecogFixture : public FrontEnd {
protected:
    void SetUp() override;
    // A fresh front end with the marked image of light type 1 as its image set.
    void Reset();
    // Adds an image of that light type (a copy of the marked image) to the image set.
    void AddImage(int lightType);
    void AddGroup(const CProcess::TemplateGroup& group) { process->m_vecTemplate.push_back(group); }
    // Loads the front end's card and zone classifiers from descriptions written into the data
    // directory, as initialisation type 1 does (classifier mode 2): the card classifier's
    // image-classifier filter lists the models kCardSvm (chosen for the request), 101 (the third
    // road's), 1005 and 1015 (the identity-card and short roads'); the zone classifier holds one
    // template of each main identifier of zoneMains, each classified by model kZoneSvm.  The
    // library answers (2, 1) until told.
    void LoadClassifiers(const std::vector<int>& zoneMains = {});
    // The library's next answers: that card (turned upside down: the library's mark in the sub
    // identifier), or no card at all.
    void Answer(int mainID, int subID, bool upsideDown = false);
    void Refuse();
    // How many predictions the library made with that model.
    int Predictions(int svmID) const;

    static constexpr int kCardSvm = 7;
    static constexpr int kZoneSvm = 9;

    // A template with no regions.
    static libRURuzuKernal::CRURuzuTemplate Card(int mainID, int subID);
    // An output field that takes part in the credibility check (empty, so it fails it).
    static libRURuzuKernal::COutPutResult MainField(int index);
    static libRURuzuKernal::CAnchor Anchor(int index, int side, bool inherited);
    // The 200 x 137 grey image (the aspect of image size type 1) with a dark top-left corner.
    static CRawImage Marked();
    // True when turned is original turned by a half turn.
    static bool TurnedHalf(const CRawImage& original, const CRawImage& turned);

};

}  // namespace fetest
