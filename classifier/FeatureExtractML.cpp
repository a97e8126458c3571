// The walk over image files shared by the feature extractors (see FeatureExtractML.h).
#include "classifier/FeatureExtractML.h"

#include <ctime>
#include <utility>

#include "classifier/ClassifierPaths.h"
#include "foundation/text/CommanfuncRURuzu.h"

// Runs a list of image files through a derived extractor's image form, collecting one vector and
// one tick count per file. The walk passes each image to the virtual GetFeatureData with its
// index; index 0 has to come first, because it sizes the list that later indexes are checked
// against.
int CFeatureExtractML::StoreFeature(std::vector<float>&& vector, int count,
                                    std::vector<std::vector<float>>& features, int index) {
    // A count of 0 or less empties the list, so index 0 itself is then refused.
    if (index == 0) features.resize(count > 0 ? static_cast<size_t>(count) : 0);
    if (index < 0 || static_cast<size_t>(index) >= features.size()) return -1;
    features[index] = std::move(vector);
    return 0;
}

int CFeatureExtractML::WalkFiles(const std::vector<std::wstring>& files, const wchar_t* debugDirectory,
                                 const wchar_t* debugName, bool debug,
                                 std::vector<std::vector<float>>& features, std::vector<int>& ticks) {
    ticks.clear();
    varisort::FilePtr list;
    if (debug) list = varisort::OpenFile(varisort::JoinPath(debugDirectory, L"/", debugName), "w");
    const int count = static_cast<int>(files.size());
    for (int i = 0; i < count; ++i) {
        const std::clock_t start = std::clock();
        if (list) {
            std::fprintf(list.get(), "%s%d\n", CCommanfuncRURuzu::ws2s(files[i]).c_str(), i);
            // Flushed before the load, so the list on disk already names the current file if the
            // run stops there.
            std::fflush(list.get());
        }
        CRawImage image;
        image.Load(files[i].c_str());
        if (image.IsEmpty()) return -1;
        if (image.m_nBitCount == 24) image.TrueColorToGray(nullptr, 16);
        GetFeatureData(std::move(image), count, features, i);
        ticks.push_back(static_cast<int>(std::clock() - start));
    }
    return 0;
}
