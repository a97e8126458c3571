// CSVMRecog: the recognition kernel's SVM character recogniser (main type 10).  It reads one
// character from a rectangle of an 8-bit grey image with a libsvm model over the 48 x 48
// gradient features (GradFeature.h) and fills one _OCR_RESULT: candidate 0 the code of the
// predicted label, distance 0 the integer part of 100 - 100 x confidence, distance 1 100, the
// rectangle the region's.
//
// Models by sub type, relative to the data directory given at initialisation:
//   1  "SVMModel//ara.model" with ranges "SVMModel//ara.txt"; label 10 reads "/", label L
//      reads the digit L + 48
//   2  "SVMModel//num.model" with ranges "SVMModel//num.txt"; the label is the code
// A sub type's model is loaded by its first successful Predict and kept until the recogniser is
// destroyed; a failed load is tried again by the next call.  The range file is read with each
// model load, so one range table serves whichever model was loaded last.
//
// Predict answers 0 read; -1 region not 8-bit, without rows or pixels, or a rectangle that
// keeps fewer than 2 x 2 pixels inside the image; -2 no directory; -3 range or model file
// missing or unreadable; -4 sub type neither 1 nor 2.  The result record is zeroed first.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "kernel/engines/GradFeature.h"
#include "kernel/engines/OcrRegion.h"

namespace libRURuzuKernal {

class CKernalEngine;

class CSVMRecog : public CGradFeatureSvm {
public:
    CSVMRecog();
    ~CSVMRecog() override;

    // Keeps a copy of the directory (which ends with its separator); 0.
    int svmRecogInit(int subType, const char* directory);
    int Predict(int subType, int filterType, int fillingMethod, const OCR_REGION* region, _OCR_RESULT* result);
    // The code of a label for the sub type.
    static int label_wCode(const int& subType, const int& label);
    // Distance 0 of a confidence: the integer part of 100 - 100 x confidence.
    static uint16_t ConfidenceDistance(double confidence);

private:
    // Makes the sub type's model current, loading it when needed: 0, -3 or -4.
    int SelectModel(int subType);

    std::string m_strModelDir;
    std::map<int, std::unique_ptr<CLibsvmModel>> m_mapModel;
};

// The kernel slot of main type 10: a fresh CSVMRecog behind the kernel's engine interface.
std::unique_ptr<CKernalEngine> MakeSVMRecogEngine();

}  // namespace libRURuzuKernal
