// CLibsvmModel over libsvm; see LibsvmModel.h.
#include "kernel/engines/LibsvmModel.h"

#include <libsvm/svm.h>

#include "kernel/engines/SvmModelFile.h"

#include <clocale>
#include <cstddef>
#include <string>

namespace lib_svm_311 {

namespace {

static_assert(sizeof(svm_node_ex) == sizeof(svm_node) && offsetof(svm_node_ex, index) == offsetof(svm_node, index) &&
                  offsetof(svm_node_ex, value) == offsetof(svm_node, value),
              "node lists are handed to libsvm as they stand");

const svm_node* AsNodes(const svm_node_ex* nodes) { return reinterpret_cast<const svm_node*>(nodes); }

// Reads and writes numbers with the "C" locale for the duration of one libsvm call.
class CNumericLocale {
public:
    CNumericLocale() {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        if (current) m_saved = current;
        std::setlocale(LC_NUMERIC, "C");
    }
    ~CNumericLocale() {
        if (!m_saved.empty()) std::setlocale(LC_NUMERIC, m_saved.c_str());
    }

private:
    std::string m_saved;
};

}  // namespace

svm_model* svm_load_model_ex(const char* path) {
    if (!path || !libRURuzuKernal::IsWellFormedSvmModel(path)) return nullptr;
    CNumericLocale locale;
    return svm_load_model(path);
}

double svm_predict_ex(const svm_model* model, const svm_node_ex* nodes) {
    return model && nodes ? svm_predict(model, AsNodes(nodes)) : 0.0;
}

double svm_predict_probability_ex(const svm_model* model, const svm_node_ex* nodes, double* estimates) {
    if (!model || !nodes) return 0.0;
    const int classes = svm_get_nr_class(model);
    if (estimates)
        for (int i = 0; i < classes; ++i) estimates[i] = 0.0;
    if (!estimates || svm_check_probability_model(model) == 0) return svm_predict(model, AsNodes(nodes));
    return svm_predict_probability(model, AsNodes(nodes), estimates);
}

int svm_get_nr_class_ex(const svm_model* model) { return model ? svm_get_nr_class(model) : 0; }

void svm_free_and_destroy_model_ex(svm_model** model) {
    if (model && *model) svm_free_and_destroy_model(model);
    if (model) *model = nullptr;
}

}  // namespace lib_svm_311

namespace libRURuzuKernal {

using namespace lib_svm_311;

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
    svm_free_and_destroy_model_ex(&m_model);
    m_training.reset();
}

bool CLibsvmModel::Load(const std::string& path) {
    Free();
    m_model = svm_load_model_ex(path.c_str());
    return m_model != nullptr;
}

double CLibsvmModel::Predict(const std::vector<double>& features) const {
    if (!m_model) return 0.0;
    const std::vector<svm_node> nodes = Nodes(features);
    return svm_predict(m_model, nodes.data());
}

namespace {

// The node list with its terminating index -1.
SvmNodes Terminated(const SvmNodes& nodes) {
    SvmNodes list = nodes;
    if (list.empty() || list.back().index != -1) list.push_back({-1, 0.0});
    return list;
}

}  // namespace

double CLibsvmModel::Predict(const SvmNodes& nodes) const {
    if (!m_model) return 0.0;
    return svm_predict_ex(m_model, Terminated(nodes).data());
}

double CLibsvmModel::PredictProbability(const SvmNodes& nodes, std::vector<double>& probabilities) const {
    probabilities.clear();
    if (!m_model) return 0.0;
    probabilities.assign(static_cast<size_t>(svm_get_nr_class_ex(m_model)), 0.0);
    return svm_predict_probability_ex(m_model, Terminated(nodes).data(), probabilities.data());
}

int CLibsvmModel::GetNrClass() const { return svm_get_nr_class_ex(m_model); }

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
    parameter.probability = params.probability ? 1 : 0;
    if (svm_check_parameter(&problem, &parameter) != nullptr) return false;
    svm_set_print_string_function(&Quiet);
    m_model = svm_train(&problem, &parameter);
    m_training = std::move(data);
    return m_model != nullptr;
}

bool CLibsvmModel::Save(const std::string& path) const {
    if (!m_model) return false;
    CNumericLocale locale;
    return svm_save_model(path.c_str(), m_model) == 0;
}

}  // namespace libRURuzuKernal
