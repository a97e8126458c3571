// CMLProcess: the prediction object behind the library's C interface (VarisortApi.cpp).
//
// Descriptions enter the description map through GetVarsortInfo (one per SVM id, the last one
// read wins); a model enters the model map at the first prediction of its SVM id, read from the
// data directory followed directly by the description's data path ("SVM_DATA.xml" and
// "pcaconfig.yml"), and stays until FreeVarisort.  A model that does not load is not kept, so
// the next prediction of that id tries again.
//
// Prediction: the image (8 or 24 bits; colour made grey with filter 16) gives one HOG vector
// for the description's size type, and the model gives a label and its best class probability;
// the confidence is that probability x 100 truncated.  Every prediction that reaches the object
// and gives no label (an unregistered id, an image that cannot be built or loaded, a model that
// does not load, no single label) clears the last label, so GetOutputID and GetConf never
// describe an earlier image.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "classifier/MyHOGML.h"
#include "classifier/MySVMML.h"
#include "classifier/SVMClassfier.h"
#include "foundation/image/RawImage.h"

// Identifiers of a card: the result of GetOutputID.
struct CRURuzuType {
    int32_t nMainID = 0;
    int32_t nSubID = 0;
};

class CMLProcess {
public:
    // Answer of a prediction for an SVM id that GetVarsortInfo never registered.
    static constexpr int kUnregistered = -2;

    CMLProcess() = default;
    ~CMLProcess();
    CMLProcess(const CMLProcess&) = delete;
    CMLProcess& operator=(const CMLProcess&) = delete;

    // Keeps the directory and mode and makes the HOG extractor: 0.
    int InitVarisort(const wchar_t* dataDir, int featureMode);
    // Releases every model and description; the last label and confidence stay: 0.
    int FreeVarisort();
    // 0 filled; 1 the XML did not load; 2 capacity below 2 x classes (capacity written); 3 no
    // buffer; 4 no description with that id.  The description is registered with 0, 2 and 3.
    int GetVarsortInfo(const wchar_t* xmlPath, int svmId, int* buffer, int& capacity, int& imageType,
                       int& sizeType);
    // The label (0 or more), kUnregistered, or -1.
    int PredictImageFile(const wchar_t* path, int svmId);
    int PredictImageMemory(const unsigned char* rows, int width, int height, int bitCount, int svmId);
    // Predicts from a copy of the image (the image itself is left as it is).
    int PredictImageData(CRawImage& image, int svmId);
    // The model of the SVM id, read when not yet held: 0 handed out; 1 none.
    int InitSVM(CMySVMML*& model, int sizeType, int svmId);
    // 0 held or loaded; else the load's code (-1 no model file, -2 no PCA model file).
    int AddMainTemplate(const wchar_t* modelDir, int sizeType, int svmId);
    // 0 with the ids of the last label; 1 when it has no class with a confidence of at least 1.
    int GetOutputID(CRURuzuType& out) const;
    // The last confidence, or -1 when the last prediction gave no label.
    int GetConf() const;
    // Kept for the interface; nothing calls them.  0.
    int AddSVMTemplate(const wchar_t* modelDir, int svmId);
    int SetSampleType();

    std::shared_ptr<CFeatureExtractML> m_pFeatureExtract;
    std::map<int, CSVMClassfier> m_mapClassfier;
    std::map<int, std::unique_ptr<CMySVMML>> m_mapSVMModel;
    int32_t m_nCurSVMID = 0;
    int32_t m_nLabel = -1;
    int32_t m_nConf = 0;
    std::wstring m_strDataDir;
    int32_t m_nFeatureMode = 0;

private:
    // PredictImageData on an image of the caller's making that is not needed afterwards: its
    // pixels are handed to the feature extractor instead of being copied.
    int PredictOwnImage(CRawImage&& image, int svmId);

    // The model directory of each held model: the model borrows this text.
    std::map<int, std::unique_ptr<std::wstring>> m_mapModelDir;

    int NoLabel(int answer);
};
