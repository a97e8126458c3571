// Shared pieces of the recognition and classification tests: a card classifier with scripted
// answers, and a fixture whose front end holds hand-made templates and a small marked image.
#pragma once

#include <functional>
#include <vector>

#include "FrontEndFixture.h"

namespace fetest {

// A classifier whose three roads answer as scripted; during runs inside each classification
// (with the front end that asked) before the answer is given.
class ScriptedCardClassifier : public frontend::CardClassifierPort {
public:
    int Init(const WideText&, const WideText&, int, bool) override { return 0; }
    void Free() override {}
    int Classify(const libRURuzuKernal::ClassifierImageSet&, libRURuzuKernal::CClassifierHost* host,
                 const std::vector<libRURuzuKernal::CID>&, int& mainID, int& subID) override {
        return Run(host, mainID, subID);
    }
    int ClassifyMRZCard(const libRURuzuKernal::ClassifierImageSet&, libRURuzuKernal::CClassifierHost* host,
                        const std::vector<libRURuzuKernal::CID>&, int& mainID, int& subID) override {
        return Run(host, mainID, subID);
    }
    int ClassifyCCJR(const libRURuzuKernal::ClassifierImageSet&, libRURuzuKernal::CClassifierHost* host,
                     int& mainID, int& subID) override {
        return Run(host, mainID, subID);
    }
    int Orientation() const override { return orientation; }
    bool HasTemplateMainID(int mainID) const override {
        for (int m : templateMains)
            if (m == mainID) return true;
        return false;
    }

    // Answers result, and with 0 or 1 also (mainID, subID).
    void Answer(int result, int mainID, int subID) {
        m_result = result;
        m_main = mainID;
        m_sub = subID;
    }

    int calls = 0;
    int orientation = 0;
    std::vector<int> templateMains;
    std::function<void(libRURuzuKernal::CClassifierHost*)> during;

private:
    int Run(libRURuzuKernal::CClassifierHost* host, int& mainID, int& subID) {
        ++calls;
        if (during) during(host);
        if (m_result == 0 || m_result == 1) {
            mainID = m_main;
            subID = m_sub;
        }
        return m_result;
    }
    int m_result = -4;
    int m_main = 0;
    int m_sub = 0;
};

class RecogFixture : public FrontEnd {
protected:
    void SetUp() override;
    // A fresh front end with the marked image of light type 1 as its image set.
    void Reset();
    // Adds an image of that light type (a copy of the marked image) to the image set.
    void AddImage(int lightType);
    void AddGroup(const CProcess::TemplateGroup& group) { process->m_vecTemplate.push_back(group); }
    // Installs scripted card and zone classifiers; answers the card classifier.
    ScriptedCardClassifier& UseScriptedClassifiers();

    // A template with no regions.
    static libRURuzuKernal::CRURuzuTemplate Card(int mainID, int subID);
    // An output field that takes part in the credibility check (empty, so it fails it).
    static libRURuzuKernal::COutPutResult MainField(int index);
    static libRURuzuKernal::CAnchor Anchor(int index, int side, bool inherited);
    // The 200 x 137 grey image (the aspect of image size type 1) with a dark top-left corner.
    static CRawImage Marked();
    // True when turned is original turned by a half turn.
    static bool TurnedHalf(const CRawImage& original, const CRawImage& turned);

    ScriptedCardClassifier* card = nullptr;
    ScriptedCardClassifier* mrz = nullptr;
};

}  // namespace fetest
