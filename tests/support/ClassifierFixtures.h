// Fixture makers for the image classifier tests: classifier description documents and labelled
// feature vectors.  Only standard types cross here, so the makers serve any test program.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// One "SVMClassfier" element with the given attribute text (for example
// R"(SVMID="3" sizeType="2" dataPath="m/")") and one "ID" element per entry of ids, each entry
// being that element's attribute text.
std::string SvmClassfierElement(const std::string& attributes, const std::vector<std::string>& ids);
// The attribute text of one "ID" element: the SVM label and the card's main and sub id.
std::string SvmClassId(int label, int mainID, int subID);
// A description document: the elements inside "vecSVMClassfier" (UTF-8, with a declaration).
std::string SvmClassfierDocument(const std::vector<std::string>& elements);

struct LabelledSamples {
    std::vector<std::vector<float>> features;
    std::vector<int> labels;
};

// perClass samples of each of the classes labelled firstLabel, firstLabel + 1, ...: class c
// lies around a centre drawn from [0, 1)^dims with a uniform spread of +-spread per value.
// The same seed gives the same samples.
LabelledSamples ClusteredSamples(int classes, int perClass, int dims, unsigned seed, float spread = 0.05f,
                                 int firstLabel = 1);

// A grey card image of one of four layouts (kind 0 .. 3), or of that layout turned by 180
// degrees when kind >= 4 (kind - 4), width x height pixels: light card ground with dark blocks
// (photo box, text lines, a stripe) placed by the layout.  The variant seeds a small shift,
// brightness change and pixel noise, as between two photographs of one card.
std::vector<unsigned char> CardLayoutPixels(int kind, int width, int height, unsigned variant);

// Prefix of bytes cut to length (for truncated files).
inline std::string Prefix(const std::string& bytes, size_t length) { return bytes.substr(0, length); }

}  // namespace testsupport
