// The SVM model wrapper (see MySVMML.h).
#include "classifier/MySVMML.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>

#include <libsvm/svm.h>

#include "classifier/ClassifierPaths.h"
#include "kernel/engines/LibsvmModel.h"

namespace {

// The libsvm training parameters of every road.
svm_parameter TrainingParameters() {
    svm_parameter param{};
    param.svm_type = C_SVC;
    param.kernel_type = RBF;
    // Degree, like coef0, nu and p below, has no effect on C-SVC with an RBF kernel.
    param.degree = 3;
    param.gamma = 0.09;
    param.coef0 = 0;
    param.cache_size = 100;
    param.eps = 1.1920928955078125e-07;
    param.C = 10;
    // No class weights. The null arrays also matter at the end of Train, where svm_destroy_param
    // frees both.
    param.nr_weight = 0;
    param.weight_label = nullptr;
    param.weight = nullptr;
    param.nu = 0.5;
    param.p = 0.1;
    param.shrinking = 1;
    // Must be on for Test to get real class probabilities; without it svm_predict_probability
    // falls back to a plain prediction.
    param.probability = 1;
    return param;
}

// One libsvm node list per sample, kept alive for training.
struct NodeList {
    void Add(int index, double value) { nodes.push_back(svm_node{index, value}); }
    // libsvm finds the end of a node list by index -1. Without this node it would read past the
    // vector.
    void Close() { nodes.push_back(svm_node{-1, 0.0}); }
    std::vector<svm_node> nodes;
};

// Also false for no samples or an empty first sample, so after it passes features[0].size() is the
// nonzero length of every sample.
bool SameLengths(const std::vector<std::vector<float>>& features) {
    if (features.empty() || features[0].empty()) return false;
    for (const std::vector<float>& sample : features)
        if (sample.size() != features[0].size()) return false;
    return true;
}

struct ModelFiles {
    int32_t type;
    const wchar_t* model;
    const wchar_t* range;
};

// Types 2 and 3, 5 and 28, and 6 and 30 share one pair, so replacing such a model affects both
// types. The names begin with a slash and are therefore joined with an empty separator.
constexpr ModelFiles kFixedPairs[] = {
    {2, L"/CloudClassify/2_3.model", L"/CloudClassify/2_3normal.txt"},
    {3, L"/CloudClassify/2_3.model", L"/CloudClassify/2_3normal.txt"},
    {5, L"/CloudClassify/5_28.model", L"/CloudClassify/5_28normal.txt"},
    {28, L"/CloudClassify/5_28.model", L"/CloudClassify/5_28normal.txt"},
    {6, L"/CloudClassify/6_30.model", L"/CloudClassify/6_30normal.txt"},
    {30, L"/CloudClassify/6_30.model", L"/CloudClassify/6_30normal.txt"},
    {14, L"/CloudClassify/14.model", L"/CloudClassify/14normal.txt"},
    {15, L"/CloudClassify/15.model", L"/CloudClassify/15normal.txt"},
    {1000, L"/CloudClassify/1000.model", L"/CloudClassify/1000normal.txt"},
    {1001, L"/CloudClassify/1001.model", L"/CloudClassify/1001normal.txt"},
    {1005, L"/CloudClassify/1005.model", L"/CloudClassify/1005normal.txt"},
    {2010, L"/CloudClassify/2010.model", L"/CloudClassify/2010normal.txt"},
    {2011, L"/CloudClassify/2011.model", L"/CloudClassify/2011normal.txt"},
    {2012, L"/CloudClassify/2012.model", L"/CloudClassify/2012normal.txt"},
    {2013, L"/CloudClassify/2013.model", L"/CloudClassify/2013normal.txt"},
    {4101, L"/CloudClassify/4101.model", L"/CloudClassify/4101normal.txt"},
};

// A model file that exists and passes the check, read by libsvm; null otherwise.
svm_model* LoadCheckedModel(const std::string& path) {
    return lib_svm_311::svm_load_model_ex(path.c_str());
}

}  // namespace

// Only stores its arguments. No file is read until a load method or Test with reload runs.
CMySVMML::CMySVMML(const wchar_t* directory, bool loadTransform, int32_t type, int32_t svmId, int32_t normMode,
                   bool writeLoadTime)
    : m_pszModelDir(directory),
      m_bLoadTransform(loadTransform),
      m_nSVMID(svmId),
      m_nType(type),
      m_bWriteLoadTime(writeLoadTime),
      m_nNormMode(normMode) {}

// Leaves the SVM id at -1. The fourth argument here is the mode, while in the longer constructor
// it is the id.
CMySVMML::CMySVMML(const wchar_t* directory, bool loadTransform, int32_t type, int32_t normMode, bool writeLoadTime)
    : CMySVMML(directory, loadTransform, type, -1, normMode, writeLoadTime) {}

CMySVMML::~CMySVMML() { ReplaceModel(nullptr); }

// Takes ownership of the given model and frees the held one; null just frees. The model passed in
// must not be the one already held, as it would be freed and then kept.
void CMySVMML::ReplaceModel(svm_model* model) {
    if (m_pModel) svm_free_and_destroy_model(&m_pModel);
    m_pModel = model;
}

void CMySVMML::WriteLoadTime(long ticks) const {
    if (!m_bWriteLoadTime) return;
    varisort::FilePtr file = varisort::OpenFile(varisort::JoinPath(m_pszModelDir, L"/", L"SVM_PREDICT.txt"), "w");
    if (file) std::fprintf(file.get(), "loadSVMANDPCAMLDATAtime:%ld\n", ticks);
}

void CMySVMML::ScaleByRange(const std::vector<float>& sample, std::vector<int>& indices,
                            std::vector<double>& values) const {
    for (size_t n = 0; n < sample.size() && n < static_cast<size_t>(kMaxRangeFeatures); ++n) {
        // The tables are indexed by feature number from 1, so entry 0 is unused and sample[n]
        // belongs to entry n + 1.
        const double high = m_dFeatureMax[n + 1];
        const double low = m_dFeatureMin[n + 1];
        // A constant feature would divide by zero below. Leaving it out makes a gap in the feature
        // numbers, which libsvm's sparse node lists allow.
        if (high == low) continue;
        const double v = sample[n];
        double scaled;
        // Values equal to a truncated extreme get the exact bound; others are scaled linearly
        // without clamping. With range 0 to 1, low 10 and high 20, 12.5 gives 0.25 and 20.7 gives
        // 1.07.
        if (v == std::trunc(low))
            scaled = m_dLower;
        else if (v == std::trunc(high))
            scaled = m_dUpper;
        else
            scaled = m_dLower + (v - low) * (m_dUpper - m_dLower) / (high - low);
        indices.push_back(static_cast<int>(n) + 1);
        values.push_back(static_cast<float>(scaled));
    }
}

int CMySVMML::Train(const std::vector<std::vector<float>>& features, const std::vector<int>& labels) {
    if (!SameLengths(features) || labels.size() != features.size()) return -1;
    const bool pcaRoad = m_nNormMode == 0;
    // ScaleByRange stops at the table size, so features beyond it would be dropped without notice.
    if (!pcaRoad && features[0].size() > static_cast<size_t>(kMaxRangeFeatures)) return -1;

    std::vector<NodeList> lists(features.size());
    if (!pcaRoad) {
        const std::string rangePath = varisort::JoinPath(m_pszModelDir, L"/", L"normal.txt");
        // save_normal returns no result, so reading the file back is how a failure shows. It also
        // makes training scale with the truncated extremes in the file rather than the exact ones.
        save_normal(rangePath.c_str(), features);
        if (svm_load_normpara(rangePath.c_str()) != 1) return -1;
        for (size_t i = 0; i < features.size(); ++i) {
            std::vector<int> indices;
            std::vector<double> values;
            ScaleByRange(features[i], indices, values);
            for (size_t j = 0; j < indices.size(); ++j) lists[i].Add(indices[j], values[j]);
            lists[i].Close();
        }
    } else {
        // A local transform, so m_pca, which Test projects with, stays as loaded.
        PCAML<float> pca;
        pca.load_data(features);
        pca.set_retained_variance(0.8);
        if (pca.train(varisort::JoinPath(m_pszModelDir, L"/", L"pcaconfig.yml").c_str()) != 0) return -1;
        std::vector<float> projected;
        for (size_t i = 0; i < features.size(); ++i) {
            pca.project(features[i], projected);
            for (size_t j = 0; j < projected.size(); ++j) lists[i].Add(static_cast<int>(j) + 1, projected[j]);
            lists[i].Close();
        }
    }

    std::vector<double> y(labels.begin(), labels.end());
    std::vector<svm_node*> x(lists.size());
    // These pointers are taken only after each list is complete, since a later push_back could
    // move its nodes. The trained model's support vectors point into the same nodes, so lists must
    // live until the model is saved and destroyed.
    for (size_t i = 0; i < lists.size(); ++i) x[i] = lists[i].nodes.data();
    svm_problem problem{};
    problem.l = static_cast<int>(lists.size());
    problem.y = y.data();
    problem.x = x.data();
    svm_parameter param = TrainingParameters();
    int result = -1;
    // svm_check_parameter returns null when the parameters are acceptable. An error text skips
    // training and leaves the result at -1.
    if (!svm_check_parameter(&problem, &param)) {
        // libsvm reports its training progress through its print hook; the library never prints.
        const libRURuzuKernal::CQuietLibsvm quiet;
        svm_model* model = svm_train(&problem, &param);
        const std::string modelPath = varisort::JoinPath(m_pszModelDir, L"/", pcaRoad ? L"SVM_DATA.xml" : L"svm.model");
        if (!modelPath.empty() && svm_save_model(modelPath.c_str(), model) == 0) result = 0;
        svm_free_and_destroy_model(&model);
    }
    svm_destroy_param(&param);
    return result;
}

void CMySVMML::save_normal(const char* path, const std::vector<std::vector<float>>& features) {
    if (features.empty()) return;
    const size_t d = features[0].size();
    // The start values lie at the opposite ends, so the first sample replaces both as long as its
    // values are within 2147483647 of zero.
    std::vector<double> low(d, 2147483647.0), high(d, -2147483647.0);
    for (const std::vector<float>& sample : features) {
        for (size_t n = 0; n < d && n < sample.size(); ++n) {
            // Truncation goes toward zero: -3.7 counts as -3 and 5.9 as 5.
            const double whole = std::trunc(static_cast<double>(sample[n]));
            low[n] = std::min(low[n], whole);
            high[n] = std::max(high[n], whole);
        }
    }
    varisort::FilePtr file = varisort::OpenFile(path ? path : "", "w");
    if (!file) return;
    std::fprintf(file.get(), "x\n0 1\n");
    // Adding 0.0 turns a negative zero into 0, so no "-0" is written.
    for (size_t n = 0; n < d; ++n) std::fprintf(file.get(), "%zu %.0f %.0f\n", n + 1, low[n] + 0.0, high[n] + 0.0);
}

int CMySVMML::svm_load_normpara(const char* path) {
    // Features the file does not name keep these reset values. The scaled range is not reset and
    // keeps its earlier values when reading stops early.
    m_dFeatureMax.fill(std::numeric_limits<double>::lowest());
    m_dFeatureMin.fill(std::numeric_limits<double>::max());
    varisort::FilePtr file = varisort::OpenFile(path ? path : "", "r");
    if (!file) return 0;
    if (std::fgetc(file.get()) != 'x') return 1;
    double lower = 0.0, upper = 0.0;
    if (std::fscanf(file.get(), "%lf %lf\n", &lower, &upper) != 2 || !std::isfinite(lower) || !std::isfinite(upper))
        return 0;
    // Lines are read into copies and stored only at the end, so a bad line cannot leave the tables
    // half filled.
    std::array<double, kMaxRangeFeatures + 1> high = m_dFeatureMax, low = m_dFeatureMin;
    int n = 0;
    double minimum = 0.0, maximum = 0.0;
    // A line that does not convert ends the loop just as the end of the file does, and the lines
    // before it count.
    while (std::fscanf(file.get(), "%d %lf %lf\n", &n, &minimum, &maximum) == 3) {
        // The number is checked before it is used as an index into the tables.
        if (n < 1 || n > kMaxRangeFeatures || !std::isfinite(minimum) || !std::isfinite(maximum)) return 0;
        low[n] = minimum;
        high[n] = maximum;
    }
    m_dLower = lower;
    m_dUpper = upper;
    m_dFeatureMin = low;
    m_dFeatureMax = high;
    return 1;
}

int CMySVMML::LoadSVMAndPCAMLData() {
    const std::clock_t start = std::clock();
    const std::string modelPath = varisort::JoinPath(m_pszModelDir, L"/", L"SVM_DATA.xml");
    if (!varisort::FileExists(modelPath)) return -1;
    svm_model* model = LoadCheckedModel(modelPath);
    if (!model) return -1;
    // The held model is given up only once the new one has been read, so a result of -1 leaves the
    // old one in place.
    ReplaceModel(model);
    // Without the flag m_pca is not loaded, and Test needs it.
    if (m_bLoadTransform) {
        const std::string pcaPath = varisort::JoinPath(m_pszModelDir, L"/", L"pcaconfig.yml");
        if (!varisort::FileExists(pcaPath) || m_pca.load_modelEx(pcaPath.c_str()) != 0) return -2;
    }
    WriteLoadTime(static_cast<long>(std::clock() - start));
    return 0;
}

// Fills the model and, with the flag, the range tables, but not m_pca. Test without reload still
// gives -1 if no PCA model was loaded before.
int CMySVMML::LoadSVMAndNORMData() {
    const std::clock_t start = std::clock();
    const ModelFiles* pair = nullptr;
    for (const ModelFiles& candidate : kFixedPairs)
        if (candidate.type == m_nType) pair = &candidate;
    if (!pair) return -1;
    const std::string modelPath = varisort::JoinPath(m_pszModelDir, L"", pair->model);
    if (!varisort::FileExists(modelPath)) return -1;
    svm_model* model = LoadCheckedModel(modelPath);
    if (!model) return -1;
    ReplaceModel(model);
    if (m_bLoadTransform) svm_load_normpara(varisort::JoinPath(m_pszModelDir, L"", pair->range).c_str());
    WriteLoadTime(static_cast<long>(std::clock() - start));
    return 0;
}

int CMySVMML::Test(const std::vector<std::vector<float>>& features, std::vector<int32_t>& labels,
                   std::vector<double>& probabilities, std::vector<int32_t>& ticks, bool reload) {
    labels.clear();
    probabilities.clear();
    ticks.clear();
    if (reload) {
        const int code = LoadSVMAndPCAMLData();
        if (code != 0) return code;
    }
    if (!m_pModel || !m_pca.HasModel()) return -1;
    const int classes = svm_get_nr_class(m_pModel);
    std::vector<float> projected;
    for (const std::vector<float>& vector : features) {
        const std::clock_t start = std::clock();
        m_pca.project(vector, projected);
        // Kept when the projection is empty. The vector still gets an entry in each output, so the
        // outputs stay aligned with the features.
        int32_t label = -1;
        double best = 0.0;
        if (!projected.empty()) {
            NodeList list;
            // The numbering from 1 must match the one Train used on the PCA road.
            for (size_t j = 0; j < projected.size(); ++j) list.Add(static_cast<int>(j) + 1, projected[j]);
            list.Close();
            // libsvm writes one estimate per class, so the buffer needs that many entries. At
            // least one entry keeps the maximum below defined, and the zeros remain when the model
            // has no probability information.
            std::vector<double> estimates(static_cast<size_t>(std::max(classes, 1)), 0.0);
            label = static_cast<int32_t>(svm_predict_probability(m_pModel, list.nodes.data(), estimates.data()));
            best = std::max(0.0, *std::max_element(estimates.begin(), estimates.end()));
        }
        probabilities.push_back(best);
        // The time covers projection and prediction, in clock ticks rather than milliseconds.
        ticks.push_back(static_cast<int32_t>(std::clock() - start));
        labels.push_back(label);
    }
    return 0;
}

void CMySVMML::Debug(const char* path, const std::vector<std::vector<float>>& features) {
    // Opening comes before the empty check, so an existing file is emptied even when there are no
    // features.
    std::ofstream out(path ? path : "");
    if (!out || features.empty()) return;
    const size_t width = features[0].size();
    for (const std::vector<float>& sample : features) {
        // The first sample sets the width: longer samples are cut and shorter ones give shorter
        // lines.
        for (size_t j = 0; j < width && j < sample.size(); ++j) out << sample[j] << " ";
        out << "\n";
    }
}
