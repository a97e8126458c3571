// CGradFeatureSvm: the gradient-direction features of a grey image and their SVM classification,
// shared by the SVM character recogniser (CSVMRecog, 48 x 48) and the gradient-feature image
// classifier (CFeatureExtract, 192 x 192).  The two differ only in the pipeline's geometry.
//
// The pipeline (extract_sobel_feat): resample the image to size x size by nearest neighbour,
// invert it (ink becomes bright), stretch its contrast (enhance_image), smooth it along the
// strongest of four directions (blur_image), then quantise each inner pixel's Sobel-like gradient
// into one of 8 directions of 45 degrees (ExtractGradFeature): per direction the magnitudes are
// summed in blocks, the block grid is sub-sampled by a 4 x 4 weighted kernel with stride 2, and
// every value v becomes floor((v / 10000) ^ 0.4).  The features are always 288 slots; at 48 x 48
// only the first 72 carry values.
//
// Classification (svm_classify) scales the features by a range file in the format of libsvm's
// scaling tool (svm_load_normpara) exactly as that tool does, and predicts with class
// probabilities: the label and the largest probability.
//
// Range files: "x", then "lower upper", then lines "index min max".  Lines whose index lies
// outside 1 .. 288 are skipped.  A feature the file does not list takes no part (as the scaling
// tool leaves it out), and neither does one whose two bounds are equal.
//
// This file includes only the standard library, foundation/ and the libsvm wrapper, so that the
// image classifier library can compile it too.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image/Geometry.h"
#include "kernel/engines/LibsvmModel.h"

namespace libRURuzuKernal {

// The feature record: 288 values and one word that extraction sets to 0.
struct WM_GRAD_FEAT {
    uint16_t feat[288];
    uint16_t reserved;
};

// The numbers that tell the two pipelines apart.
struct GradGeometry {
    int size;   // normalised width and height
    int block;  // block side in pixels
    int grid;   // blocks per side (size / block)
    int sub;    // sub-sampled values per side (grid / 2)
};
constexpr GradGeometry kCharGeometry{48, 8, 6, 3};
constexpr GradGeometry kImageGeometry{192, 16, 12, 6};

class CGradFeatureSvm {
public:
    static constexpr int kFeatureCount = 288;
    static constexpr int kPlaneCount = 8;
    static constexpr int kPlaneSide = 192;

    explicit CGradFeatureSvm(const GradGeometry& geometry);
    virtual ~CGradFeatureSvm();
    CGradFeatureSvm(const CGradFeatureSvm&) = delete;
    CGradFeatureSvm& operator=(const CGradFeatureSvm&) = delete;

    // Reads the range file, then the model (this object's own, made current); 1 when both load.
    int svm_init(const char* modelPath, const char* rangePath);
    // Reads a range file into the bounds and the target range: 1 read (also for a file whose
    // first byte is not "x", which sets nothing); 0 when it does not open or its target range does
    // not read.  The bounds are reset first, whatever happens.
    int svm_load_normpara(const char* path);
    // Features, scaling and prediction with the current model: 0 with label and confidence set;
    // -1 no rows (label untouched); -2 the features could not be computed (label -1).
    int svm_classify(unsigned char** rows, unsigned short width, unsigned short height, int& label,
                     double& confidence);
    // The scaled node list of a feature record (what svm_classify hands to libsvm).
    SvmNodes ScaleFeatures(const WM_GRAD_FEAT& feature) const;

    // The whole pipeline: 0, or -1 when the width or height is below 2.
    int extract_sobel_feat(unsigned char** rows, unsigned short width, unsigned short height, WM_GRAD_FEAT* feature);
    int extract_feat(unsigned char** rows, unsigned short width, unsigned short height, uint16_t* features);

    // Contrast stretch in place; 1 applied, 0 left unchanged.
    static int enhance_image(unsigned char** rows, int rowCount, int rowLength);
    // Directional smoothing of rect in place through the zeroed work image (rect height + 2 rows
    // of rect width + 2 bytes); 1, or 0 for a negative left or top or an empty rect.
    static int blur_image(unsigned char** rows, unsigned char** work, tagRECT rect);
    // The 288 gradient-direction features of a width x height image (this object's geometry gives
    // the block layout); 0.
    int ExtractGradFeature(unsigned char** rows, int width, int height, int planeCount, uint16_t* features);
    // Adds the 4 x 4 weighted stride-2 sub-sampling of the n x n grid to the (n/2) x (n/2)
    // values of out, whose rows lie stride values apart.
    static void SubSampling(const uint32_t* grid, uint32_t* out, int n, int stride);
    // Nearest-neighbour resize to size x size; 1.
    static int normal_image_size(unsigned char** src, unsigned short width, unsigned short height,
                                 unsigned char** dst, int size);
    // Resize by nearest neighbour or with 11-bit fixed-point bilinear weights; 1.
    static int normal_image_size_imp(unsigned char** src, int srcWidth, int srcHeight, unsigned char** dst,
                                     int dstWidth, int dstHeight, bool interpolate);

    double FeatureMin(int index) const { return m_dFeatureMin[index]; }
    double FeatureMax(int index) const { return m_dFeatureMax[index]; }
    double Lower() const { return m_dLower; }
    double Upper() const { return m_dUpper; }

protected:
    const GradGeometry m_geometry;
    std::array<double, kFeatureCount + 1> m_dFeatureMax{};
    std::array<double, kFeatureCount + 1> m_dFeatureMin{};
    double m_dLower = 0.0;
    double m_dUpper = 0.0;
    std::vector<uint32_t> m_planes;                // kPlaneCount planes of kPlaneSide x kPlaneSide
    const CLibsvmModel* m_pCurrentModel = nullptr;  // the model of the prediction in progress
    std::unique_ptr<CLibsvmModel> m_pOwnModel;      // the model svm_init (or a subclass) loaded

private:
    uint32_t* Plane(int d) { return m_planes.data() + static_cast<size_t>(d) * kPlaneSide * kPlaneSide; }
};

}  // namespace libRURuzuKernal
