// CLibsvmModel over libsvm; see LibsvmModel.h.
#include "kernel/engines/LibsvmModel.h"

#include <libsvm/svm.h>

#include "kernel/engines/SvmModelFile.h"

#include <link.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace lib_svm_311 {

namespace {

// Wraps libsvm in two layers: functions that answer null arguments themselves before calling
// libsvm, and a model class that turns features into terminated node lists for them. Load or Train
// fills the model, and until one succeeds predictions give 0 and Save gives false. Training keeps
// its own copy of the samples beside the model and runs inside a scope that swaps libsvm's
// process-wide print hook. Those scopes share a count and one saved hook under a mutex, so the
// first one in silences and the last one out restores.
static_assert(sizeof(svm_node_ex) == sizeof(svm_node) && offsetof(svm_node_ex, index) == offsetof(svm_node, index) &&
                  offsetof(svm_node_ex, value) == offsetof(svm_node, value),
              "node lists are handed to libsvm as they stand");

const svm_node* AsNodes(const svm_node_ex* nodes) { return reinterpret_cast<const svm_node*>(nodes); }

// Reads and writes numbers with the "C" locale for the duration of one libsvm call.
class CNumericLocale {
public:
    CNumericLocale() {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        // Copied, because the next setlocale call may overwrite the string it returned.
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
    // Under a locale with a decimal comma, "0.5" would be read as 0; the guard lives until the
    // load has returned.
    CNumericLocale locale;
    return svm_load_model(path);
}

double svm_predict_ex(const svm_model* model, const svm_node_ex* nodes) {
    return model && nodes ? svm_predict(model, AsNodes(nodes)) : 0.0;
}

double svm_predict_probability_ex(const svm_model* model, const svm_node_ex* nodes, double* estimates) {
    if (!model || !nodes) return 0.0;
    const int classes = svm_get_nr_class(model);
    // Zeroed before the branch below, so that a model without probability information leaves zeros
    // rather than whatever the caller's array held.
    if (estimates)
        for (int i = 0; i < classes; ++i) estimates[i] = 0.0;
    if (!estimates || svm_check_probability_model(model) == 0) return svm_predict(model, AsNodes(nodes));
    return svm_predict_probability(model, AsNodes(nodes), estimates);
}

int svm_get_nr_class_ex(const svm_model* model) { return model ? svm_get_nr_class(model) : 0; }

void svm_free_and_destroy_model_ex(svm_model** model) {
    if (model && *model) svm_free_and_destroy_model(model);
    // Nulling the caller's pointer makes a second call harmless.
    if (model) *model = nullptr;
}

}  // namespace lib_svm_311

namespace libRURuzuKernal {

using namespace lib_svm_311;

namespace {

// Feature numbers start at 1 and the extra last node ends the list: {0.5, 2} becomes (1, 0.5), (2,
// 2), (-1, 0). Zeros are kept as nodes.
std::vector<svm_node> Nodes(const std::vector<double>& features) {
    std::vector<svm_node> nodes(features.size() + 1);
    for (size_t i = 0; i < features.size(); ++i) nodes[i] = {static_cast<int>(i + 1), features[i]};
    nodes.back() = {-1, 0.0};
    return nodes;
}

}  // namespace

// ---- libsvm's print hook ----------------------------------------------------------------------

namespace {

using PrintHook = void (*)(const char*);

void Quiet(const char*) {}

// Two hooks that differ, to tell libsvm's hook word from any other.
volatile int g_probeCalls[2];
// The two bodies differ so that a linker folding identical functions cannot give both the same
// address, which the search compares.
void ProbeFirst(const char*) { g_probeCalls[0] = g_probeCalls[0] + 1; }
void ProbeSecond(const char*) { g_probeCalls[1] = g_probeCalls[1] + 2; }

struct Span {
    uintptr_t begin;
    uintptr_t end;
};

// The writable loaded segments of the object that holds the code at address.
std::vector<Span> WritableSegmentsHolding(uintptr_t address) {
    // The callback is a plain function pointer without captures, so the address and the result
    // travel through this struct.
    struct Search {
        uintptr_t address;
        std::vector<Span> spans;
    } search{address, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            Search& s = *static_cast<Search*>(data);
            bool holds = false;
            std::vector<Span> writable;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = info->dlpi_phdr[i];
                if (header.p_type != PT_LOAD) continue;
                const uintptr_t begin = info->dlpi_addr + header.p_vaddr;
                const uintptr_t end = begin + header.p_memsz;
                if (s.address >= begin && s.address < end) holds = true;
                if (header.p_flags & PF_W) writable.push_back({begin, end});
            }
            // Returning 0 moves on to the next loaded object; 1 ends the walk. If no object holds
            // the address, the spans stay empty.
            if (!holds) return 0;
            s.spans = writable;
            return 1;
        },
        &search);
    return search.spans;
}

// Copies the bytes, since the word may hold something other than a hook.
PrintHook ReadWord(uintptr_t at) {
    PrintHook hook;
    std::memcpy(&hook, reinterpret_cast<const void*>(at), sizeof hook);
    return hook;
}

// The address of libsvm's hook word, or 0 when it cannot be told apart.  Leaves the hook set as
// it found it whenever the word is found.
uintptr_t FindHookWord() {
    const std::vector<Span> spans =
        WritableSegmentsHolding(reinterpret_cast<uintptr_t>(&svm_set_print_string_function));
    // Every aligned word is recorded before the first probe is set, as this is the only record of
    // the host's hook once a probe overwrites it.
    std::vector<std::pair<uintptr_t, PrintHook>> before;
    for (const Span& span : spans) {
        // Rounds up to pointer alignment: with 8-byte pointers, 0x1003 becomes 0x1008.
        const uintptr_t first = (span.begin + alignof(PrintHook) - 1) & ~(uintptr_t(alignof(PrintHook)) - 1);
        for (uintptr_t at = first; at + sizeof(PrintHook) <= span.end; at += sizeof(PrintHook))
            before.emplace_back(at, ReadWord(at));
    }
    std::vector<std::pair<uintptr_t, PrintHook>> candidates;
    svm_set_print_string_function(&ProbeFirst);
    for (const auto& word : before)
        if (ReadWord(word.first) == &ProbeFirst) candidates.push_back(word);
    // A word that merely happened to hold the first probe does not change to the second, so this
    // pass drops it.
    svm_set_print_string_function(&ProbeSecond);
    std::vector<std::pair<uintptr_t, PrintHook>> found;
    for (const auto& word : candidates)
        if (ReadWord(word.first) == &ProbeSecond) found.push_back(word);
    if (found.size() != 1) {
        // Not one word: the hook the host had cannot be known, so libsvm's own default stands.
        svm_set_print_string_function(nullptr);
        return 0;
    }
    svm_set_print_string_function(found[0].second);
    return found[0].first;
}

std::mutex g_hookMutex;
int g_quietScopes = 0;
PrintHook g_hostHook = nullptr;

uintptr_t HookWord() {
    // Searched once, on the first call; a result of 0 is kept too, so a failed search is not
    // repeated.
    static const uintptr_t word = FindHookWord();
    return word;
}

}  // namespace

CQuietLibsvm::CQuietLibsvm() {
    const std::lock_guard<std::mutex> lock(g_hookMutex);
    const uintptr_t word = HookWord();
    if (!word) return;
    // Only the outermost scope saves the hook; a nested one would save Quiet as the host's. With
    // two scopes the count runs 1, 2, 1, 0, and the hook is restored at 0.
    if (g_quietScopes++ == 0) {
        g_hostHook = ReadWord(word);
        svm_set_print_string_function(&Quiet);
    }
    // Set only by a scope that was counted, so the destructor never lowers the count for one that
    // was not.
    m_silenced = true;
}

CQuietLibsvm::~CQuietLibsvm() {
    if (!m_silenced) return;
    const std::lock_guard<std::mutex> lock(g_hookMutex);
    if (--g_quietScopes == 0) svm_set_print_string_function(g_hostHook);
}

// ---- CLibsvmModel -------------------------------------------------------------------------------

struct CLibsvmModel::TrainingData {
    std::vector<std::vector<svm_node>> rows;
    std::vector<svm_node*> pointers;
    std::vector<double> labels;
};

CLibsvmModel::CLibsvmModel() = default;

CLibsvmModel::~CLibsvmModel() { Free(); }

void CLibsvmModel::Free() {
    // The model goes before the samples, since a trained one points into them.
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
    // Only the last node is checked; an empty list becomes the terminator alone.
    if (list.empty() || list.back().index != -1) list.push_back({-1, 0.0});
    return list;
}

}  // namespace

double CLibsvmModel::Predict(const SvmNodes& nodes) const {
    if (!m_model) return 0.0;
    // The temporary list lives until the full expression ends, so it outlasts the call.
    return svm_predict_ex(m_model, Terminated(nodes).data());
}

double CLibsvmModel::PredictProbability(const SvmNodes& nodes, std::vector<double>& probabilities) const {
    probabilities.clear();
    if (!m_model) return 0.0;
    // Sized first, because libsvm writes one value per class through the bare pointer.
    probabilities.assign(static_cast<size_t>(svm_get_nr_class_ex(m_model)), 0.0);
    return svm_predict_probability_ex(m_model, Terminated(nodes).data(), probabilities.data());
}

int CLibsvmModel::GetNrClass() const { return svm_get_nr_class_ex(m_model); }

bool CLibsvmModel::Train(const std::vector<std::vector<double>>& samples, const std::vector<double>& labels,
                         const TrainParams& params) {
    // Comes before the input checks, so a rejected call also leaves no model.
    Free();
    if (samples.empty() || samples.size() != labels.size()) return false;
    auto data = std::make_unique<TrainingData>();
    for (const auto& sample : samples) {
        if (sample.size() != samples.front().size()) return false;
        data->rows.push_back(Nodes(sample));
    }
    // Taken once all rows are in place.
    for (auto& row : data->rows) data->pointers.push_back(row.data());
    data->labels = labels;

    svm_problem problem{};
    problem.l = static_cast<int>(samples.size());
    problem.y = data->labels.data();
    problem.x = data->pointers.data();

    // Zeroed, so no per-class weights are set and C applies equally to each class.
    svm_parameter parameter{};
    parameter.svm_type = C_SVC;
    parameter.kernel_type = params.gamma > 0 ? RBF : LINEAR;
    parameter.gamma = params.gamma;
    parameter.C = params.C;
    parameter.cache_size = 64;
    parameter.eps = 1e-3;
    parameter.shrinking = 1;
    parameter.probability = params.probability ? 1 : 0;
    // Null means accepted; otherwise libsvm returns a message, which is dropped here.
    if (svm_check_parameter(&problem, &parameter) != nullptr) return false;
    {
        // The block ends the silence as soon as training returns.
        const CQuietLibsvm quiet;
        m_model = svm_train(&problem, &parameter);
    }
    // Moving the owner leaves the row buffers where they are, so the model's pointers stay valid.
    m_training = std::move(data);
    return m_model != nullptr;
}

bool CLibsvmModel::Save(const std::string& path) const {
    if (!m_model) return false;
    CNumericLocale locale;
    return svm_save_model(path.c_str(), m_model) == 0;
}

}  // namespace libRURuzuKernal
