// CLibsvmModel: the one place that talks to libsvm.  A model is loaded from a file in libsvm's
// text format (or trained from dense samples and saved), predicts dense feature vectors
// (indices 1 .. n, then the terminating index -1) or sparse ones (index, value pairs in rising
// index order), with or without class probabilities, and frees itself.
//
// The recognisers were written against libsvm 3.11's entry points svm_load_model_ex,
// svm_predict_ex, svm_predict_probability_ex and svm_free_and_destroy_model_ex; lib_svm_311
// keeps those names over the packaged libsvm.  What differs from 3.11 is handled there:
//   - a model file is checked before libsvm reads it (SvmModelFile.h): libsvm trusts the counts
//     in its header, so a truncated or forged file would make it read or write outside its
//     arrays; such a file does not load;
//   - models are read and written with the "C" numeric locale whatever the process locale is;
//   - a probability prediction fills exactly one estimate per class, and a model trained without
//     probability information answers its plain label with every estimate left at 0;
//   - libsvm's training chatter is silenced while training (CQuietLibsvm), and the print hook
//     the host had set is handed back afterwards.
// This file and SvmModelFile.cpp include only the standard library and libsvm; the image
// classifier library compiles them too, so both libraries read models the same way.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct svm_model;

namespace lib_svm_311 {

struct svm_node_ex {
    int index;  // feature number from 1; -1 ends a list
    double value;
};

// Null when the file does not open or does not read as a model.
svm_model* svm_load_model_ex(const char* path);
// The label for the node list (which ends with index -1).
double svm_predict_ex(const svm_model* model, const svm_node_ex* nodes);
// The label; estimates gets one probability per class (in the model's label order), all 0 when
// the model carries no probability information.
double svm_predict_probability_ex(const svm_model* model, const svm_node_ex* nodes, double* estimates);
int svm_get_nr_class_ex(const svm_model* model);
// Frees *model and sets it to null; a null model is left alone.
void svm_free_and_destroy_model_ex(svm_model** model);

}  // namespace lib_svm_311

namespace libRURuzuKernal {

// Silences libsvm's print hook (process-wide state) for its lifetime, then sets the hook that
// was there before: the host's own, or libsvm's standard-output default.  libsvm offers no way
// to read its hook, so its place in libsvm's data is found once, by setting two known hooks and
// looking for the one word that follows them.  Where that place cannot be found, libsvm's
// default hook is set and training is not silenced.  Nested and concurrent scopes silence once
// and restore once.
class CQuietLibsvm {
public:
    CQuietLibsvm();
    ~CQuietLibsvm();
    CQuietLibsvm(const CQuietLibsvm&) = delete;
    CQuietLibsvm& operator=(const CQuietLibsvm&) = delete;

private:
    bool m_silenced = false;
};

using SvmNodes = std::vector<lib_svm_311::svm_node_ex>;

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
    // The same for a node list with or without its terminating index -1.
    double Predict(const SvmNodes& nodes) const;
    // The label, with probabilities resized to the class count and filled (all 0 for a model
    // without probability information); 0 and no probabilities without a model.
    double PredictProbability(const SvmNodes& nodes, std::vector<double>& probabilities) const;
    // The model's number of classes; 0 without a model.
    int GetNrClass() const;

    // C-SVC training with an RBF kernel (gamma) or, for gamma <= 0, a linear kernel.
    struct TrainParams {
        double C = 10.0;
        double gamma = 0.0;
        bool probability = false;  // also fit the class probabilities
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
