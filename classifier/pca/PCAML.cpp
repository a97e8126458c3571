// The PCA model (see PCAML.h).
#include "classifier/pca/PCAML.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include <Eigen/Eigenvalues>

namespace {

void CheckFailed(const char* condition, int line) {
    std::fprintf(stderr, "Check Failed: %s, file: %s, line: %d\n", condition, "pca", line);
}

void WriteBlock(std::ostream& out, const char* key, const Eigen::MatrixXd& m) {
    out << key << "\n" << "rows: " << m.rows() << "\n" << "cols: " << m.cols() << "\n" << m << "\n";
}

// Reads "rows: R", "cols: C" and R x C values.  False for anything else, or counts that the
// remaining bytes cannot hold (every value takes at least one character and one separator).
bool ReadBlock(std::istream& in, long long bytesLeft, Eigen::MatrixXd& m) {
    std::string token;
    long long rows = -1;
    long long cols = -1;
    if (!(in >> token) || token != "rows:" || !(in >> rows)) return false;
    if (!(in >> token) || token != "cols:" || !(in >> cols)) return false;
    if (rows < 0 || cols < 0) return false;
    if (rows > 0 && cols > bytesLeft / 2 / rows) return false;
    Eigen::MatrixXd read(rows, cols);
    for (long long r = 0; r < rows; ++r)
        for (long long c = 0; c < cols; ++c)
            if (!(in >> read(r, c)) || !std::isfinite(read(r, c))) return false;
    m.swap(read);
    return true;
}

}  // namespace

Eigen::MatrixXd Mmul(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b) {
    if (a.cols() != b.rows()) return Eigen::MatrixXd();
    Eigen::MatrixXd product(a.rows(), b.cols());
    for (Eigen::Index i = 0; i < a.rows(); ++i) {
        for (Eigen::Index j = 0; j < b.cols(); ++j) {
            double sum = 0.0;
            for (Eigen::Index k = 0; k < a.cols(); ++k) sum = std::fma(a(i, k), b(k, j), sum);
            product(i, j) = sum;
        }
    }
    return product;
}

template <typename T>
int PCAML<T>::load_data(const std::vector<std::vector<T>>& samples) {
    if (samples.empty() || samples[0].empty()) return -1;
    const size_t d = samples[0].size();
    for (const std::vector<T>& sample : samples)
        if (sample.size() != d) return -1;
    m_nSamples = static_cast<int32_t>(samples.size());
    m_nFeatures = static_cast<int32_t>(d);
    m_data.resize(m_nSamples, m_nFeatures);
    for (int32_t i = 0; i < m_nSamples; ++i)
        for (int32_t j = 0; j < m_nFeatures; ++j) m_data(i, j) = static_cast<double>(samples[i][j]);
    return 0;
}

template <typename T>
int PCAML<T>::set_retained_variance(double v) {
    if (!(v > 0 && v <= 1)) {
        CheckFailed("retained_variance > 0 && retained_variance <= 1", 325);
        return -1;
    }
    m_dRetainedVariance = v;
    return 0;
}

template <typename T>
Eigen::MatrixXd PCAML<T>::featurenormal(const Eigen::MatrixXd& matrix, bool byColumns) {
    if (byColumns) {
        m_mean = matrix.colwise().mean();
        return matrix.rowwise() - m_mean.row(0);
    }
    const Eigen::VectorXd rowMeans = matrix.rowwise().mean();
    m_mean = rowMeans.transpose();
    return matrix.colwise() - rowMeans;
}

template <typename T>
void PCAML<T>::ComputEig(const Eigen::MatrixXd& symmetric, Eigen::MatrixXd& vectors, Eigen::VectorXd& values) const {
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(symmetric, Eigen::ComputeEigenvectors);
    vectors = solver.eigenvectors();
    values = solver.eigenvalues();
}

template <typename T>
int PCAML<T>::train(const char* path) {
    if (m_data.rows() < 1 || m_data.cols() < 1) return -1;
    const Eigen::MatrixXd centred = featurenormal(m_data, true);
    const Eigen::Index d = centred.cols();
    const Eigen::MatrixXd covariance = (centred.transpose() * centred) / static_cast<double>(d);
    Eigen::MatrixXd vectors;
    Eigen::VectorXd values;
    ComputEig(covariance, vectors, values);

    const double total = values.sum();
    Eigen::Index kept = d;
    double running = 0.0;
    for (Eigen::Index j = d - 1; j >= 0; --j) {
        running += values(j);
        if (running / total >= m_dRetainedVariance) {
            kept = d - j;
            break;
        }
    }
    m_eigenVectors = vectors.rightCols(kept);
    const Eigen::MatrixXd projections = centred * m_eigenVectors;
    m_normParam.resize(2, kept);
    m_normParam.row(0) = projections.colwise().minCoeff();
    m_normParam.row(1) = projections.colwise().maxCoeff();
    return save_modelEx(path);
}

template <typename T>
int PCAML<T>::project(const std::vector<T>& features, std::vector<T>& out) const {
    out.clear();
    const Eigen::Index d = static_cast<Eigen::Index>(features.size());
    if (m_mean.rows() != 1 || m_mean.cols() != d || m_normParam.rows() != 2 ||
        m_normParam.cols() != m_eigenVectors.cols())
        return 0;
    Eigen::MatrixXd v(1, d);
    for (Eigen::Index j = 0; j < d; ++j) v(0, j) = static_cast<double>(features[j]) - m_mean(0, j);
    const Eigen::MatrixXd p = Mmul(v, m_eigenVectors);
    out.resize(static_cast<size_t>(p.size()));
    for (Eigen::Index i = 0; i < p.size(); ++i) {
        const double low = m_normParam(0, i);
        const double high = m_normParam(1, i);
        double t = p(0, i);
        if (t < low) t = low;
        if (t > high) t = high;
        out[i] = high == low ? T(0) : static_cast<T>((t - low) / (high - low));
    }
    return 0;
}

template <typename T>
int PCAML<T>::save_modelEx(const char* path) const {
    std::ofstream out(path ? path : "");
    if (!out) return -1;
    WriteBlock(out, "mean:", m_mean);
    WriteBlock(out, "eigen_vectors:", m_eigenVectors);
    WriteBlock(out, "norm_param:", m_normParam);
    return out ? 0 : -1;
}

template <typename T>
int PCAML<T>::load_modelEx(const char* path) {
    std::ifstream in(path ? path : "", std::ios::binary | std::ios::ate);
    if (!in) return -1;
    const long long size = static_cast<long long>(in.tellg());
    in.seekg(0);
    Eigen::MatrixXd mean, vectors, norm;
    std::string key;
    if (!(in >> key) || key != "mean:" || !ReadBlock(in, size, mean)) return -2;
    if (!(in >> key) || key != "eigen_vectors:" || !ReadBlock(in, size, vectors)) return -2;
    if (!(in >> key) || key != "norm_param:" || !ReadBlock(in, size, norm)) return -2;
    const Eigen::Index d = mean.cols();
    const Eigen::Index k = vectors.cols();
    if (mean.rows() != 1 || d < 1 || vectors.rows() != d || k < 1 || norm.rows() != 2 || norm.cols() != k) return -2;
    m_mean.swap(mean);
    m_eigenVectors.swap(vectors);
    m_normParam.swap(norm);
    return 0;
}

template class PCAML<float>;
