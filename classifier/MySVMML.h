// CMySVMML: one libsvm classifier of the image classifier library with the transform that feeds
// it.  Files live in the model directory (a borrowed text the caller keeps alive):
//   PCA road (mode 0)        "SVM_DATA.xml" (libsvm model text) beside "pcaconfig.yml" (PCAML);
//   min/max road (others)    "svm.model" beside the scaling-range file "normal.txt";
//   load-time file           "SVM_PREDICT.txt", written after a load when asked;
//   fixed pairs by type      "/CloudClassify/<type>.model" and "/CloudClassify/<type>normal.txt".
// Plain names are joined to the directory with "/", the "/CloudClassify/" names as they stand.
//
// Scaling-range file: "x", then "lower upper" (always "0 1" when written here), then one line
// "n min max" per feature n = 1 .. 288, the extremes written as whole numbers (truncated).
//
// Training uses C-SVC with an RBF kernel (gamma 0.09, C 10, eps 2^-23, cache 100 MB, shrinking,
// probability estimates).  Test always predicts through the PCA road: each vector is projected
// (component j becomes node index j + 1) and gets its label, its best class probability (at least
// 0; 0 for a model without probability information) and the clock ticks it took.  A vector whose
// length is not the PCA model's gets label -1 and probability 0.
//
// Model files are checked before libsvm reads them (kernel/engines/SvmModelFile.h): a file that exists but is
// not a whole, consistent model does not load.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "classifier/pca/PCAML.h"

struct svm_model;

class CMySVMML {
public:
    static constexpr int kMaxRangeFeatures = 288;

    CMySVMML(const wchar_t* directory, bool loadTransform, int32_t type, int32_t svmId, int32_t normMode,
             bool writeLoadTime);
    CMySVMML(const wchar_t* directory, bool loadTransform, int32_t type, int32_t normMode, bool writeLoadTime);
    ~CMySVMML();
    CMySVMML(const CMySVMML&) = delete;
    CMySVMML& operator=(const CMySVMML&) = delete;

    // Trains and saves a model and its transform into the directory: 0; -1 for no samples, samples
    // of different lengths or an empty first sample, a label count other than the sample count,
    // more than 288 features on the min/max road, a scaling-range file that cannot be written
    // and read back, a PCA model file or an SVM model that cannot be saved.  The object's own
    // model and PCA model do not change; the min/max road fills its range tables.
    int Train(const std::vector<std::vector<float>>& features, const std::vector<int>& labels);
    // Writes the scaling-range file of the features; a file that cannot be created is skipped.
    void save_normal(const char* path, const std::vector<std::vector<float>>& features);
    // Reads a scaling-range file into the range tables and the scaled range: 1 read; 0 when the
    // file does not open, its range line does not convert, or a feature line names a number
    // outside 1 .. 288 or a value that is not finite (the tables are then left reset).  A file
    // whose first character is not 'x' gives 1 with nothing read.
    int svm_load_normpara(const char* path);
    // 0 loaded; -1 "SVM_DATA.xml" missing or not a model; -2 (with the load-transform flag)
    // "pcaconfig.yml" missing or not a PCA model, the SVM model staying loaded.
    int LoadSVMAndPCAMLData();
    // 0 loaded; -1 the type has no file pair or its model is missing or not a model.
    int LoadSVMAndNORMData();
    // 0 predicted; the load's code when reloading fails; -1 when no SVM model or no PCA model is
    // loaded.  The outputs are emptied first.
    int Test(const std::vector<std::vector<float>>& features, std::vector<int32_t>& labels,
             std::vector<double>& probabilities, std::vector<int32_t>& ticks, bool reload);
    // The features as a text table, one sample a line.
    void Debug(const char* path, const std::vector<std::vector<float>>& features);

    bool HasModel() const { return m_pModel != nullptr; }
    const PCAML<float>& Pca() const { return m_pca; }
    double FeatureMin(int n) const { return m_dFeatureMin[n]; }
    double FeatureMax(int n) const { return m_dFeatureMax[n]; }
    double Lower() const { return m_dLower; }
    double Upper() const { return m_dUpper; }
    int32_t SvmId() const { return m_nSVMID; }

private:
    void ReplaceModel(svm_model* model);
    void WriteLoadTime(long ticks) const;
    // The scaled features of one sample on the min/max road, with their feature numbers.
    void ScaleByRange(const std::vector<float>& sample, std::vector<int>& indices, std::vector<double>& values) const;

    svm_model* m_pModel = nullptr;
    PCAML<float> m_pca;
    const wchar_t* m_pszModelDir;
    bool m_bLoadTransform;
    int32_t m_nSVMID;
    int32_t m_nType;
    bool m_bWriteLoadTime;
    std::array<double, kMaxRangeFeatures + 1> m_dFeatureMax{};
    std::array<double, kMaxRangeFeatures + 1> m_dFeatureMin{};
    double m_dLower = 0.0;
    double m_dUpper = 0.0;
    int32_t m_nNormMode;
};
