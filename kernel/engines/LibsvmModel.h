// CLibsvmModel: the one place that talks to libsvm.  A model is loaded from a file in libsvm's
// text format (or trained from dense samples and saved), predicts dense feature vectors
// (indices 1 .. n, then the terminating index -1) and frees itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct svm_model;

namespace libRURuzuKernal {

class CLibsvmModel {
public:
    CLibsvmModel();
    ~CLibsvmModel();
    CLibsvmModel(const CLibsvmModel&) = delete;
    CLibsvmModel& operator=(const CLibsvmModel&) = delete;

    // Frees any model, then loads path (UTF-8); false when nothing could be loaded.
    bool Load(const std::string& path);
    void Free();
    bool IsLoaded() const { return m_model != nullptr; }
    // The predicted label; 0 without a model.
    double Predict(const std::vector<double>& features) const;

    // C-SVC training with an RBF kernel (gamma) or, for gamma <= 0, a linear kernel.
    struct TrainParams {
        double C = 10.0;
        double gamma = 0.0;
    };
    // Frees any model and trains one on the samples (all of one length) and their labels; false
    // for empty or uneven input or when libsvm rejects the parameters.
    bool Train(const std::vector<std::vector<double>>& samples, const std::vector<double>& labels,
               const TrainParams& params);
    // Writes the model in libsvm's text format; false without a model or when writing fails.
    bool Save(const std::string& path) const;

private:
    svm_model* m_model = nullptr;
    struct TrainingData;
    std::unique_ptr<TrainingData> m_training;  // a trained model points into its samples
};

}  // namespace libRURuzuKernal
