// PCAML: the principal-component model of the classifier's PCA road, used with float features.
//
// Training learns the feature means (m_mean, 1 x d), the k leading eigenvectors of the
// covariance XᵀX / d of the centred samples (m_eigenVectors, d x k; d is the feature length,
// not the sample count) and the range of the training projections on each kept direction
// (m_normParam, 2 x k: row 0 the minimum, row 1 the maximum).  Directions follow the solver's
// ascending order of eigenvalues: the first kept column belongs to the smallest kept eigenvalue.
// k is the smallest count of leading eigenvalues whose share of the eigenvalue sum reaches the
// retained variance, or d when none does (identical samples give a zero sum, hence k = d).
//
// project maps a feature vector to its projections, each clamped into the training range of its
// direction and scaled to [0, 1]; a direction whose training range is a single value gives 0.
//
// The PCA model file holds three blocks, "mean:", "eigen_vectors:" and "norm_param:", each
// followed by "rows: R", "cols: C" and the matrix (one row a line, 6 significant digits).  A
// model read back differs from the trained one in the seventh digit.
#pragma once

#include <cstdint>
#include <vector>

#include <Eigen/Dense>

// The product A B accumulated in index order with fused multiply-add; an empty matrix when A's
// column count is not B's row count.
Eigen::MatrixXd Mmul(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b);

template <typename T>
class PCAML {
public:
    PCAML() = default;
    ~PCAML() = default;

    // 0 with the samples stored one per row; -1, nothing changed, for no samples, an empty first
    // sample or samples of different lengths.
    int load_data(const std::vector<std::vector<T>>& samples);
    // 0 for 0 < v <= 1 (stored); otherwise -1 with a check message, the old value kept.
    int set_retained_variance(double v);
    // Learns the model from the stored samples and writes the model file: 0; -1 when there are
    // no samples or the file cannot be written (the model is learned all the same).
    int train(const char* path);
    // One value in [0, 1] per kept direction; nothing when the vector's length is not the model's
    // feature length or no model is present.  Always 0.
    int project(const std::vector<T>& features, std::vector<T>& out) const;
    // 0 written; -1 when the file cannot be created.
    int save_modelEx(const char* path) const;
    // 0 read; -1 the file does not open; -2 it is not a whole, consistent model file (a key out
    // of place, a missing or negative count, counts larger than the file can hold, too few or
    // unreadable values, or shapes that do not fit: mean 1 x d, eigen_vectors d x k, norm_param
    // 2 x k).  On failure the model is unchanged.
    int load_modelEx(const char* path);

    // The matrix centred by its column means (flag set; the means go to m_mean) or by each
    // row's mean (flag cleared; the row means go to m_mean).
    Eigen::MatrixXd featurenormal(const Eigen::MatrixXd& matrix, bool byColumns);
    // Eigenvectors (as columns) and eigenvalues (ascending) of a symmetric matrix.
    void ComputEig(const Eigen::MatrixXd& symmetric, Eigen::MatrixXd& vectors, Eigen::VectorXd& values) const;

    int FeatureCount() const { return static_cast<int>(m_mean.cols()); }
    int KeptCount() const { return static_cast<int>(m_eigenVectors.cols()); }
    bool HasModel() const { return m_mean.size() > 0 && m_eigenVectors.size() > 0; }

    int32_t m_nSamples = 0;
    int32_t m_nFeatures = 0;
    double m_dRetainedVariance = -1.0;
    std::vector<std::vector<T>> m_rawEigenVectors;
    std::vector<T> m_rawEigenValues;
    std::vector<T> m_rawExtra;
    Eigen::MatrixXd m_data;
    Eigen::MatrixXd m_mean;
    Eigen::MatrixXd m_eigenVectors;
    Eigen::MatrixXd m_normParam;
};

extern template class PCAML<float>;
