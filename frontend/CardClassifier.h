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

    // The classifier itself, for classification and for the settings the front end reaches into.
    libRURuzuKernal::CClassifierLight& Classifier() { return m_classifier; }

private:
    libRURuzuKernal::CClassifierLight m_classifier;
};

}  // namespace frontend
