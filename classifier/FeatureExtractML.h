// CFeatureExtractML: the interface of the classifier's feature extractors (HOG, gradient).
//
// The image form turns one 8-bit grey image into the vector at features[index]; with index 0 it
// first resizes the outer list to count entries.  The file-list form, shared by every extractor,
// walks image files in order: for file i it notes the processor time, loads the image
// (converting colour to grey with filter 16), runs the image form with count = number of files
// and index = i, and appends the clock ticks the file took.  The first file that does not load
// ends the walk with -1; features and ticks keep what was made so far.  With the debug flag set
// it writes each file name as UTF-8 followed directly by i and "\n" into the debug list, the
// extractor's debug file inside the directory (joined with "/"); a list that cannot be created
// leaves the debug output off.
#pragma once

#include <string>
#include <vector>

#include "foundation/image/RawImage.h"

class CFeatureExtractML {
public:
    virtual ~CFeatureExtractML() = default;

    virtual int SetParas(int sizeType, bool debug) = 0;
    virtual int SetInitPath(const wchar_t* path) = 0;
    // 0 when features[index] holds the vector; -1 when index does not name an entry.
    virtual int GetFeatureData(CRawImage image, int count, std::vector<std::vector<float>>& features,
                               int index) = 0;

protected:
    // The file-list walk of the derived extractors.
    int WalkFiles(const std::vector<std::wstring>& files, const wchar_t* debugDirectory, const wchar_t* debugName,
                  bool debug, std::vector<std::vector<float>>& features, std::vector<int>& ticks);
    // Steps shared by the image forms: with index 0 resize the list to count entries, then
    // store the vector at index.  -1 when index does not name an entry.
    static int StoreFeature(std::vector<float>&& vector, int count, std::vector<std::vector<float>>& features,
                            int index);
};
