// The front end's card classifiers: the classifier port over the kernel's card classifier
// CClassifierLight, which reads its description file under the data directory and, through its
// image-classifier filter, loads the image classifier library.  Init answers the classifier's
// code (0 loaded; -1 to -4 when the description or the library fails), so the front end's
// initialisation answers 3 when either classifier cannot load.
#pragma once

#include "frontend/FrontEndPorts.h"
#include "kernel/engines/ClassifierLight.h"

namespace frontend {

class LightClassifier : public CardClassifierPort {
public:
    int Init(const WideText& dataDir, const WideText& descriptionFile, int initType, bool mrz) override {
        return m_classifier.Init(dataDir, descriptionFile, initType, mrz);
    }
    void Free() override { m_classifier.Free(); }
    int Classify(const libRURuzuKernal::ClassifierImageSet& images, libRURuzuKernal::CClassifierHost* host,
                 const std::vector<libRURuzuKernal::CID>& cids, int& mainID, int& subID) override {
        return m_classifier.Classify(images, host, cids, mainID, subID);
    }
    int ClassifyMRZCard(const libRURuzuKernal::ClassifierImageSet& images, libRURuzuKernal::CClassifierHost* host,
                        const std::vector<libRURuzuKernal::CID>& cids, int& mainID, int& subID) override {
        return m_classifier.ClassifyMRZCard(images, host, cids, mainID, subID);
    }
    int ClassifyCCJR(const libRURuzuKernal::ClassifierImageSet& images, libRURuzuKernal::CClassifierHost* host,
                     int& mainID, int& subID) override {
        return m_classifier.ClassifyCCJR(images, host, mainID, subID);
    }
    int Orientation() const override { return m_classifier.m_nImageRotation; }
    bool HasTemplateMainID(int mainID) const override { return m_classifier.m_mapMainID.count(mainID) != 0; }
    libRURuzuKernal::CClassifierLight* Light() override { return &m_classifier; }

    // The classifier itself, for classification and for the settings the front end reaches into.
    libRURuzuKernal::CClassifierLight& Classifier() { return m_classifier; }

private:
    libRURuzuKernal::CClassifierLight m_classifier;
};

}  // namespace frontend
