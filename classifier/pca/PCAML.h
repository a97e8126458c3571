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

// The leading principal directions of centred samples (one per row), as train keeps them: k is
// the smallest count of the largest eigenvalues of XᵀX / d whose share of their sum reaches
// `retained` (every direction when none does); the d x k result holds the directions as columns
// in ascending order of eigenvalue, each turned so that its entry of largest magnitude is
// positive.
//
// The fast form decomposes the smaller of XᵀX / d and X Xᵀ / d (the samples' Gram matrix has the
// same nonzero eigenvalues; its eigenvector u gives the direction Xᵀu), reduces it to
// tridiagonal form, takes every eigenvalue but the eigenvectors of the kept ones only (inverse
// iteration) and checks their residuals; it falls back on the full decomposition when a check
// fails or every direction is kept.  The reference form is that full decomposition of XᵀX / d.
Eigen::MatrixXd PrincipalDirections(const Eigen::MatrixXd& centred, double retained);
Eigen::MatrixXd PrincipalDirectionsReference(const Eigen::MatrixXd& centred, double retained);

template <typename T>
class PCAML {
public:
    PCAML() = default;
    ~PCAML() = default;

    // 0 with the samples stored one per row; -1, nothing changed, for no samples, an empty first
    // sample or samples of different lengths.
    int load_data(const std::vector<std::vector<T>>& samples);
    // 0 for 0 < v <= 1 (stored); otherwise -1, the old value kept.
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

    // ---- Operations on plain float tables (a packed model file, a Jacobi solver, products) ----
    // Nothing in the library calls them.  Size and flag errors answer -1 (the library prints
    // nothing).

    // Mean and covariance (d x d, times 1/n when scale is set) of the samples: 0; -1 for no
    // samples or samples of different lengths.
    int calcCovarMatrix(const std::vector<std::vector<T>>& samples, std::vector<std::vector<T>>& covariance,
                        std::vector<T>& mean, bool scale) const;
    // Jacobi rotations on a symmetric n x n table until the largest off-diagonal value is below
    // eps or more than maxIterations rotations were made.  Eigenvalues from the largest down;
    // eigenvector j is column j of vectors (row i holds the i-th entry of every vector), each
    // with a non-negative sum.  The outputs are sized n and n x n.  0; -1 for a table that is
    // not square.
    int JacbiCor(const std::vector<std::vector<T>>& matrix, std::vector<std::vector<T>>& vectors,
                 std::vector<T>& values, double eps, int maxIterations) const;
    // Appends to c the rows of a times b: 0; -1 when b has fewer rows than a's first row is long
    // or the tables are ragged.
    int mul(const std::vector<std::vector<T>>& a, const std::vector<std::vector<T>>& b,
            std::vector<std::vector<T>>& c) const;
    // Mean of (a[i] - b[i])² over a: 0; -1 when a is empty or b shorter.
    int variance(const std::vector<T>& a, const std::vector<T>& b, double& out) const;
    // C = MᵀM divided by M's column count.
    void ComComputeCov(const Eigen::MatrixXd& m, Eigen::MatrixXd& c) const;
    // The kept count of train for an ascending eigenvalue column; 1 for an empty column.
    int ComputDim(const Eigen::VectorXd& ascendingValues) const;
    // The packed model file: three blocks of int32 width, int32 height and width x height
    // floats (the raw eigenvector rows, the raw eigenvalues, the extra values).  0; -1 when the
    // file does not open and, for load_model, when a block is short, a
    // count is negative or larger than the file can hold (a row counting as at least one value),
    // or the height of block 2 or 3 is not 1 (the blocks before it are kept).
    int save_model(const char* path) const;
    int load_model(const char* path);
    // Scales the n values to unit length (to 0 when their length is at most machine epsilon).
    int normalize(T* values, int n) const;
    // First position whose running share of the raw eigenvalues is above the retained variance
    // (their count when none), at least 2.
    int computeCumulativeEnergy() const;
    // dst = alpha a b over tables: flags 0, beta 0 and no c; a and b with the same row count n
    // and a's rows at least n long; dst sized n rows as long as b's.
    int gemm(const std::vector<std::vector<T>>& a, const std::vector<std::vector<T>>& b, double alpha,
             const std::vector<std::vector<T>>& c, double beta, std::vector<std::vector<T>>& dst, int flags) const;
    // dst = alpha (a times b) + beta c for a vector a: flags 0 needs a as long as b has rows
    // (dst as long as b's rows), flags 1 a as long as b's rows (dst as long as b's row count);
    // an empty c counts as zeros, another must be as long as dst.  The product runs down b's
    // columns when a has as many values as b has rows, else along b's rows.
    int gemm(const std::vector<T>& a, const std::vector<std::vector<T>>& b, double alpha, const std::vector<T>& c,
             double beta, std::vector<T>& dst, int flags) const;
    // out = a - b when all three have one length: 0; else -1.
    int subtract(const std::vector<T>& a, const std::vector<T>& b, std::vector<T>& out) const;
    // Writes the matrix as text when it has a row and a column.
    void Debug(const char* path, const Eigen::MatrixXd& m) const;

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
