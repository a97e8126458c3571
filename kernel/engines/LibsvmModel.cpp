// CLibsvmModel over libsvm; see LibsvmModel.h.
#include "kernel/engines/LibsvmModel.h"

#include <libsvm/svm.h>

namespace libRURuzuKernal {

namespace {

std::vector<svm_node> Nodes(const std::vector<double>& features) {
    std::vector<svm_node> nodes(features.size() + 1);
    for (size_t i = 0; i < features.size(); ++i) nodes[i] = {static_cast<int>(i + 1), features[i]};
    nodes.back() = {-1, 0.0};
    return nodes;
}

void Quiet(const char*) {}

}  // namespace

struct CLibsvmModel::TrainingData {
    std::vector<std::vector<svm_node>> rows;
    std::vector<svm_node*> pointers;
    std::vector<double> labels;
};

CLibsvmModel::CLibsvmModel() = default;

CLibsvmModel::~CLibsvmModel() { Free(); }

void CLibsvmModel::Free() {
    if (m_model) svm_free_and_destroy_model(&m_model);
    m_model = nullptr;
    m_training.reset();
}

bool CLibsvmModel::Load(const std::string& path) {
    Free();
    m_model = svm_load_model(path.c_str());
    return m_model != nullptr;
}

double CLibsvmModel::Predict(const std::vector<double>& features) const {
    if (!m_model) return 0.0;
    const std::vector<svm_node> nodes = Nodes(features);
    return svm_predict(m_model, nodes.data());
}

bool CLibsvmModel::Train(const std::vector<std::vector<double>>& samples, const std::vector<double>& labels,
                         const TrainParams& params) {
    Free();
    if (samples.empty() || samples.size() != labels.size()) return false;
    auto data = std::make_unique<TrainingData>();
    for (const auto& sample : samples) {
        if (sample.size() != samples.front().size()) return false;
        data->rows.push_back(Nodes(sample));
    }
    for (auto& row : data->rows) data->pointers.push_back(row.data());
    data->labels = labels;

    svm_problem problem{};
    problem.l = static_cast<int>(samples.size());
    problem.y = data->labels.data();
    problem.x = data->pointers.data();

    svm_parameter parameter{};
    parameter.svm_type = C_SVC;
    parameter.kernel_type = params.gamma > 0 ? RBF : LINEAR;
    parameter.gamma = params.gamma;
    parameter.C = params.C;
    parameter.cache_size = 64;
    parameter.eps = 1e-3;
    parameter.shrinking = 1;
    if (svm_check_parameter(&problem, &parameter) != nullptr) return false;
    svm_set_print_string_function(&Quiet);
    m_model = svm_train(&problem, &parameter);
    m_training = std::move(data);
    return m_model != nullptr;
}

bool CLibsvmModel::Save(const std::string& path) const {
    return m_model && svm_save_model(path.c_str(), m_model) == 0;
}

}  // namespace libRURuzuKernal
