// CSVMRecog: the SVM character recogniser; see SVMRecog.h.
#include "kernel/engines/SVMRecog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/log/StaticTime.h"
#include "kernel/engines/KernalEngine.h"

namespace libRURuzuKernal {

namespace {

// The prediction's steps go into the timing log, one line each.
void Trace(int step) { CStaticTime line("CSVMRecog::Predict " + std::to_string(step)); }

// Both paths are appended to the data directory as plain strings, so nothing adds a separator
// between the two.
struct ModelFiles {
    const char* model;
    const char* range;
};

// For an unlisted sub type it leaves the output untouched and answers false, which SelectModel
// turns into -4 before any file is opened.
bool FilesOf(int subType, ModelFiles& files) {
    switch (subType) {
        case 1: files = {"SVMModel//ara.model", "SVMModel//ara.txt"}; return true;
        case 2: files = {"SVMModel//num.model", "SVMModel//num.txt"}; return true;
        default: return false;
    }
}

}  // namespace

CSVMRecog::CSVMRecog() : CGradFeatureSvm(kCharGeometry) {}

CSVMRecog::~CSVMRecog() = default;

int CSVMRecog::svmRecogInit(int, const char* directory) {
    // A null directory is kept as an empty string, which Predict later answers with -2. No model
    // is loaded here, so a missing model file shows only at the first read.
    m_strModelDir = directory ? directory : "";
    return 0;
}

int CSVMRecog::label_wCode(const int& subType, const int& label) {
    // For sub type 1, label 7 gives 55, the code of "7", while label 10 would give 58 (":") and is
    // therefore mapped apart.
    if (subType == 1) return label == 10 ? 47 : label + 48;
    return label;
}

uint16_t CSVMRecog::ConfidenceDistance(double confidence) {
    // The fused multiply-add rounds only once, and the cast then drops the fraction: confidence
    // 0.875 gives 12.5 and so distance 12.
    return static_cast<uint16_t>(static_cast<int>(std::fma(-100.0, confidence, 100.0)));
}

int CSVMRecog::SelectModel(int subType) {
    const auto cached = m_mapModel.find(subType);
    if (cached != m_mapModel.end()) {
        m_pCurrentModel = cached->second.get();
        return 0;
    }
    // Cleared before loading, so a failed call does not leave the previous sub type's model
    // current.
    m_pCurrentModel = nullptr;
    ModelFiles files{};
    if (!FilesOf(subType, files)) {
        Trace(3);
        return -4;
    }
    const std::string modelPath = m_strModelDir + files.model;
    const std::string rangePath = m_strModelDir + files.range;
    { CStaticTime line("model = " + modelPath + ", normpara = " + rangePath); }
    auto model = std::make_unique<CLibsvmModel>();
    // The ranges are read first, and the model is not opened when they fail.
    if (svm_load_normpara(rangePath.c_str()) != 1 || !model->Load(modelPath)) {
        Trace(4);
        return -3;
    }
    // The raw pointer stays valid after the move, because the map takes over the same object. Only
    // a fully loaded model gets into the map, which is why a failure is retried.
    m_pCurrentModel = model.get();
    m_mapModel.emplace(subType, std::move(model));
    return 0;
}

int CSVMRecog::Predict(int subType, int, int, const OCR_REGION* region, _OCR_RESULT* result) {
    Trace(1);
    if (!result) return -1;
    *result = _OCR_RESULT{};
    if (m_strModelDir.empty()) {
        Trace(2);
        return -2;
    }
    // The model is chosen before the region is looked at, so -3 and -4 take precedence over -1,
    // and a call with an unusable region may still load a model.
    if (const int selected = SelectModel(subType)) return selected;

    const bool usable = region && region->nBitCount == 8 && region->nWidth > 0 && region->nHeight > 0 &&
                        region->ppRows;
    // The rectangle is read only where it lies inside the image.
    const tagRECT& r = region ? region->rcRegion : tagRECT{};
    // Clamping example: left -3 and right 20 in an image 16 pixels wide become 0 and 16. For an
    // unusable region right and bottom are 0, and its size is not consulted.
    const int64_t left = std::max<int64_t>(r.left, 0), top = std::max<int64_t>(r.top, 0);
    const int64_t right = usable ? std::min<int64_t>(r.right, region->nWidth) : 0;
    const int64_t bottom = usable ? std::min<int64_t>(r.bottom, region->nHeight) : 0;
    // A character needs 2 x 2 pixels for its features; a smaller one is not read (rather than
    // answering the code of label -1).
    if (!usable || right - left < 2 || bottom - top < 2 || right - left > 65535 || bottom - top > 65535) {
        Trace(5);
        return -1;
    }

    // Both sizes now lie between 2 and 65535, so the casts to unsigned short in the classifier
    // call lose nothing.
    const int width = static_cast<int>(right - left), height = static_cast<int>(bottom - top);
    // Rows are padded to a multiple of four bytes: width 13 gives stride 16.
    const int stride = (width + 3) / 4 * 4;
    // The zero fill supplies the padding bytes and also any row whose source pointer is null.
    std::vector<unsigned char> pixels(static_cast<size_t>(stride) * height, 0);
    std::vector<unsigned char*> rows(height);
    for (int i = 0; i < height; ++i) {
        rows[i] = pixels.data() + static_cast<size_t>(i) * stride;
        const unsigned char* source = region->ppRows[top + i];
        if (source) std::copy(source + left, source + left + width, rows[i]);
    }

    int label = 0;
    double confidence = 0.0;
    svm_classify(rows.data(), static_cast<unsigned short>(width), static_cast<unsigned short>(height), label,
                 confidence);

    // The rectangle is reported as the caller gave it, not clamped to the image.
    result->rcChar = r;
    result->wCandidate[0] = static_cast<uint16_t>(label_wCode(subType, label));
    result->wDistance[0] = ConfidenceDistance(confidence);
    result->wDistance[1] = 100;
    Trace(6);
    return 0;
}

namespace {

// The recogniser behind the kernel's engine interface.
class CSVMRecogEngine : public CKernalEngine {
public:
    int Init(const KernalGlobals&, int subType, const char* dataDirectory, const char*) override {
        return m_recog.svmRecogInit(subType, dataDirectory);
    }
    int RecogChar(const KernalGlobals& g, const OCR_REGION& region, _OCR_RESULT& result) override {
        // The sub type comes from the globals at each read, not from Init, so one engine can
        // switch between models.
        return m_recog.Predict(g.m_nKernalSubType, g.m_nFilterType, g.m_nFillingMethod, &region, &result);
    }

private:
    CSVMRecog m_recog;
};

}  // namespace

std::unique_ptr<CKernalEngine> MakeSVMRecogEngine() { return std::make_unique<CSVMRecogEngine>(); }

}  // namespace libRURuzuKernal
