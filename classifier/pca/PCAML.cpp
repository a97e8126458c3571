// The PCA model (see PCAML.h).
#include "classifier/pca/PCAML.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>

#include <Eigen/Eigenvalues>

#include "classifier/ClassifierPaths.h"
#include "foundation/file/RegularFile.h"
#include "foundation/math/EigenBlocking.h"

namespace {


// Trains a PCA model from sample rows, applies it to a feature vector, stores it as text, and
// offers helpers on plain tables. load_data comes first; train then centres the data, gets
// directions from PrincipalDirections and records each projection's range, which project uses for
// scaling. PrincipalDirections tries a fast tridiagonal route and falls back to a full eigensolver
// when that route refuses. The text model and the raw tables of save_model and load_model are
// separate state: neither fills the other.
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
    // Dividing the bytes rather than multiplying rows by cols keeps the test itself from
    // overflowing, and it runs before the matrix is allocated. With 100 bytes and 5 rows, up to
    // 100 / 2 / 5 = 10 columns pass.
    if (rows > 0 && cols > bytesLeft / 2 / rows) return false;
    // Values go to a temporary first, so m keeps its former content when one is missing, malformed
    // or not finite.
    Eigen::MatrixXd read(rows, cols);
    for (long long r = 0; r < rows; ++r)
        for (long long c = 0; c < cols; ++c)
            if (!(in >> read(r, c)) || !std::isfinite(read(r, c))) return false;
    m.swap(read);
    return true;
}

// Kept count for ascending eigenvalues: the smallest number of the largest ones whose share of
// the sum reaches retained, or all of them when none does (a zero sum reaches no share; then
// *reached is false).
Eigen::Index KeptDirections(const Eigen::VectorXd& ascending, double retained, bool* reached = nullptr) {
    const Eigen::Index d = ascending.size();
    const double total = ascending.sum();
    double running = 0.0;
    if (reached) *reached = true;
    // Walks from the largest value down, so the input must be sorted ascending. For 1, 2, 7 and
    // retained 0.8, the share 7 / 10 falls short and 9 / 10 reaches it, so two directions are
    // kept.
    for (Eigen::Index j = d - 1; j >= 0; --j) {
        running += ascending(j);
        if (running / total >= retained) return d - j;
    }
    // All-zero values end here because 0 / 0 is NaN, which fails the comparison. With retained at
    // 1, rounding can also leave the running sum just under the total.
    if (reached) *reached = false;
    return d;
}

// Each column turned so that its entry of largest magnitude (the first of equal ones) is positive.
void OrientColumns(Eigen::MatrixXd& vectors) {
    for (Eigen::Index j = 0; j < vectors.cols(); ++j) {
        // An eigenvector is determined only up to its sign, so a fixed choice makes the results of
        // both solver routes comparable: (0.6, -0.8) becomes (-0.6, 0.8).
        Eigen::Index at = 0;
        vectors.col(j).cwiseAbs().maxCoeff(&at);
        if (vectors(at, j) < 0) vectors.col(j) = -vectors.col(j);
    }
}

// T - shift I for a symmetric tridiagonal T (diagonal, subdiagonal), factorised as L U with
// partial pivoting (U has two superdiagonals); pivots below `tiny` in magnitude become `tiny`, as
// inverse iteration wants.
class ShiftedTridiagonal {
public:
    ShiftedTridiagonal(const Eigen::VectorXd& diag, const Eigen::VectorXd& sub, double shift, double tiny)
        : m_n(diag.size()), m_dl(m_n), m_d(m_n), m_du(m_n), m_du2(m_n, 0.0), m_swap(m_n, 0) {
        for (Eigen::Index i = 0; i < m_n; ++i) {
            m_d[i] = diag(i) - shift;
            // A subdiagonal has one entry fewer than the diagonal, so the last slot is padded with
            // zero. By symmetry the same values serve above and below the diagonal.
            m_dl[i] = m_du[i] = i + 1 < m_n ? sub(i) : 0.0;
        }
        for (Eigen::Index i = 0; i + 1 < m_n; ++i) {
            if (std::fabs(m_d[i]) >= std::fabs(m_dl[i])) {
                // The pivot is the larger of the two candidates, so the multiplier stays within 1
                // in magnitude. If the pivot is zero here, the entry below is zero too and nothing
                // needs eliminating.
                if (m_d[i] != 0.0) {
                    const double fact = m_dl[i] / m_d[i];
                    m_dl[i] = fact;
                    m_d[i + 1] -= fact * m_du[i];
                }
            } else {  // rows i and i + 1 change places
                const double fact = m_d[i] / m_dl[i];
                m_d[i] = m_dl[i];
                m_dl[i] = fact;
                const double upper = m_du[i];
                m_du[i] = m_d[i + 1];
                m_d[i + 1] = upper - fact * m_d[i + 1];
                if (i + 2 < m_n) {
                    // The row that moved up brings an entry two places right of the diagonal.
                    // These exchanges are what fills the second superdiagonal; without one it
                    // stays zero.
                    m_du2[i] = m_du[i + 1];
                    m_du[i + 1] = -fact * m_du[i + 1];
                }
                m_swap[i] = 1;
            }
        }
        // A shift at an eigenvalue makes the matrix almost singular. Raising tiny pivots, with
        // their sign kept, lets Solve divide by them and still strongly amplify the wanted
        // direction.
        for (double& pivot : m_d)
            if (std::fabs(pivot) < tiny) pivot = pivot < 0 ? -tiny : tiny;
    }
    // x becomes (T - shift I)^-1 x.
    void Solve(Eigen::VectorXd& x) const {
        // Forward pass: repeats the constructor's row exchanges and eliminations on x, in the same
        // order.
        for (Eigen::Index i = 0; i + 1 < m_n; ++i) {
            if (m_swap[i]) {
                // t needs the old x(i), so it is computed before the exchange overwrites that
                // entry.
                const double t = x(i) - m_dl[i] * x(i + 1);
                x(i) = x(i + 1);
                x(i + 1) = t;
            } else {
                x(i + 1) -= m_dl[i] * x(i);
            }
        }
        // Back substitution runs from the last row up, since row i of U needs the finished x(i +
        // 1) and x(i + 2).
        for (Eigen::Index i = m_n - 1; i >= 0; --i) {
            double v = x(i);
            if (i + 1 < m_n) v -= m_du[i] * x(i + 1);
            if (i + 2 < m_n) v -= m_du2[i] * x(i + 2);
            x(i) = v / m_d[i];
        }
    }

private:
    // After construction m_dl holds the elimination multipliers, m_d the pivots, m_du and m_du2
    // the superdiagonals of U, and m_swap[i] is 1 where rows i and i + 1 changed places. m_n must
    // stay declared first, because members are initialised in declaration order and the vectors
    // take their size from it.
    Eigen::Index m_n;
    std::vector<double> m_dl, m_d, m_du, m_du2;
    std::vector<char> m_swap;
};

// Eigenvectors (columns of z) of the symmetric tridiagonal matrix (diag, sub) for eigenvalues
// given from the largest down, by inverse iteration; vectors of eigenvalues closer than a
// thousandth of the matrix norm are kept orthogonal to each other.  False for a zero matrix or a
// vector that does not come out finite.
bool TridiagonalEigenvectors(const Eigen::VectorXd& diag, const Eigen::VectorXd& sub,
                             const Eigen::VectorXd& descending, Eigen::MatrixXd& z) {
    const Eigen::Index m = diag.size(), k = descending.size();
    double norm = 0.0;
    for (Eigen::Index i = 0; i < m; ++i) {
        // The largest row sum of magnitudes bounds the size of the eigenvalues. It sets the scale
        // for both the cluster gap and the smallest pivot, so neither depends on the units of the
        // data.
        const double row = std::fabs(diag(i)) + (i > 0 ? std::fabs(sub(i - 1)) : 0.0) +
                           (i + 1 < m ? std::fabs(sub(i)) : 0.0);
        norm = std::max(norm, row);
    }
    if (!(norm > 0.0) || !std::isfinite(norm)) return false;
    const double eps = std::numeric_limits<double>::epsilon();
    z.resize(m, k);
    // The state carries on from one vector to the next, so they start differently, while a
    // repeated run starts from the same vectors again.
    uint64_t state = 0x9E3779B97F4A7C15ull;  // start vectors: a fixed pseudo-random sequence
    Eigen::VectorXd x(m);
    Eigen::Index clusterStart = 0;
    double previous = 0.0;
    for (Eigen::Index j = 0; j < k; ++j) {
        double shift = descending(j);
        if (j > 0) {
            // The gap is measured between neighbours, so clusters can chain. With norm 10 the
            // limit is 0.01: 5, 4.995 and 4.988 form one cluster although its ends are 0.012
            // apart.
            if (descending(j - 1) - descending(j) > 1e-3 * norm) clusterStart = j;
            // Equal shifts would give equal vectors before the orthogonalisation.
            const double apart = 10.0 * eps * std::fabs(shift);
            // previous is the shift last used, not the eigenvalue, so a run of equal eigenvalues
            // steps down a little further each time instead of landing twice on the same shift.
            if (previous - shift < apart) shift = previous - apart;
        }
        const ShiftedTridiagonal lu(diag, sub, shift, eps * norm);
        for (Eigen::Index i = 0; i < m; ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // The shift by 11 leaves 53 random bits; dividing by 2 to the power 52 gives a value
            // in [0, 2), and subtracting 1 centres it.
            x(i) = static_cast<double>(state >> 11) / 4503599627370496.0 - 1.0;  // [-1, 1)
        }
        // Each solve magnifies the component whose eigenvalue lies nearest the shift, so a few
        // rounds are enough. Orthogonalising inside the loop matters: the next solve would
        // otherwise bring back directions already found in the same cluster.
        for (int round = 0; round < 4; ++round) {
            lu.Solve(x);
            for (Eigen::Index c = clusterStart; c < j; ++c) x -= z.col(c).dot(x) * z.col(c);
            const double length = x.norm();
            // The negated comparison refuses a NaN length as well as zero, before the division
            // below.
            if (!(length > 0.0) || !std::isfinite(length)) return false;
            x /= length;
        }
        z.col(j) = x;
        previous = shift;
    }
    return true;
}

// The eigenvectors of the kept leading eigenvalues of a symmetric matrix, as columns from the
// largest eigenvalue down, with those eigenvalues.  False when every eigenvalue is kept, the
// solver fails or a vector's residual or orthogonality is off by more than rounding.
bool LeadingEigenvectors(const Eigen::MatrixXd& symmetric, double retained, Eigen::MatrixXd& vectors,
                         Eigen::VectorXd& descending) {
    const Eigen::Index m = symmetric.rows();
    // A single row has no subdiagonal to work with; the false answer sends PrincipalDirections to
    // the full solver.
    if (m < 2) return false;
    const Eigen::Tridiagonalization<Eigen::MatrixXd> tri(symmetric);
    const Eigen::VectorXd diag = tri.diagonal();
    const Eigen::VectorXd sub = tri.subDiagonal();
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver;
    // Eigenvalues alone are computed first, since the kept count depends on them. Vectors are then
    // built for just the k kept ones, which is where this route saves work.
    solver.computeFromTridiagonal(diag, sub, Eigen::EigenvaluesOnly);
    if (solver.info() != Eigen::Success) return false;
    const Eigen::VectorXd& values = solver.eigenvalues();
    bool reached = false;
    const Eigen::Index k = KeptDirections(values, retained, &reached);
    if (!reached || k >= m) return false;
    // The solver returns values ascending, while TridiagonalEigenvectors needs them from the
    // largest down to detect clusters and separate shifts.
    descending = values.tail(k).reverse();
    const double largest = values.cwiseAbs().maxCoeff();
    // A kept eigenvalue lost in rounding gives no trustworthy direction.
    if (!(descending(k - 1) > 1e-9 * largest)) return false;
    Eigen::MatrixXd z;
    if (!TridiagonalEigenvectors(diag, sub, descending, z)) return false;
    // The input equals Q T Qᵀ, so an eigenvector z of the tridiagonal T becomes Q z for the input.
    vectors = tri.matrixQ() * z;
    // Both checks use the original matrix and the final vectors, so errors of the reduction count
    // as well. The residual limit scales with the largest eigenvalue; the overlap limit needs no
    // scale because the columns have unit length.
    const Eigen::MatrixXd residual = symmetric * vectors - vectors * descending.asDiagonal();
    const Eigen::MatrixXd overlap = vectors.transpose() * vectors - Eigen::MatrixXd::Identity(k, k);
    return residual.cwiseAbs().maxCoeff() <= 1e-10 * largest && overlap.cwiseAbs().maxCoeff() <= 1e-10;
}

// An empty table passes for whatever width is given, so a caller that takes the width from row 0
// must test for emptiness first.
bool Rectangular(const std::vector<std::vector<float>>& table, size_t width) {
    for (const std::vector<float>& row : table)
        if (row.size() != width) return false;
    return true;
}

// A count of zero succeeds without touching values, which may be null for an empty vector. Values
// are written in memory layout, so a reader needs the same type size and byte order.
template <typename Value>
bool WriteRaw(std::FILE* file, const Value* values, size_t count) {
    return count == 0 || std::fwrite(values, sizeof(Value), count, file) == count;
}

}  // namespace

// Answers an empty matrix when the inner sizes differ. The fused multiply-add rounds once per
// step, so replacing it with a separate product and sum can change the last bits of a projection.
Eigen::MatrixXd Mmul(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b) {
    foundation::FixEigenBlocking();
    if (a.cols() != b.rows()) return Eigen::MatrixXd();
    Eigen::MatrixXd product(a.rows(), b.cols());
    const Eigen::Index n = a.cols();
    // Eight columns at a time: eight independent sums, each still accumulated in index order,
    // keep the multiply-add units busy where one sum would wait on the one before.
    constexpr Eigen::Index kLanes = 8;
    for (Eigen::Index i = 0; i < a.rows(); ++i) {
        Eigen::Index j = 0;
        for (; j + kLanes <= b.cols(); j += kLanes) {
            double sums[kLanes] = {};
            for (Eigen::Index k = 0; k < n; ++k) {
                const double left = a(i, k);
                for (Eigen::Index lane = 0; lane < kLanes; ++lane) sums[lane] = std::fma(left, b(k, j + lane), sums[lane]);
            }
            for (Eigen::Index lane = 0; lane < kLanes; ++lane) product(i, j + lane) = sums[lane];
        }
        // Columns left over after the groups of eight: with 10 columns, 0 to 7 go through the
        // lanes and 8 and 9 come here. The operations and their order are the same, so a column's
        // value does not depend on which loop handled it.
        for (; j < b.cols(); ++j) {
            double sum = 0.0;
            for (Eigen::Index k = 0; k < n; ++k) sum = std::fma(a(i, k), b(k, j), sum);
            product(i, j) = sum;
        }
    }
    return product;
}

// Solves the full covariance, whose side is the feature count. Dividing by the column count scales
// the eigenvalues alike, which changes neither the directions nor the shares that KeptDirections
// compares. Kept columns stay in ascending order of eigenvalue.
Eigen::MatrixXd PrincipalDirectionsReference(const Eigen::MatrixXd& centred, double retained) {
    foundation::FixEigenBlocking();
    const Eigen::MatrixXd covariance = (centred.transpose() * centred) / static_cast<double>(centred.cols());
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(covariance, Eigen::ComputeEigenvectors);
    Eigen::MatrixXd directions = solver.eigenvectors().rightCols(KeptDirections(solver.eigenvalues(), retained));
    OrientColumns(directions);
    return directions;
}

// Works on the smaller of two symmetric matrices that share their nonzero eigenvalues: 50 samples
// of 1000 features need a 50 x 50 problem instead of 1000 x 1000. The column means must already be
// removed from centred.
Eigen::MatrixXd PrincipalDirections(const Eigen::MatrixXd& centred, double retained) {
    foundation::FixEigenBlocking();
    const Eigen::Index n = centred.rows(), d = centred.cols();
    Eigen::MatrixXd directions, leading;
    Eigen::VectorXd values;
    if (n < d) {
        // The Gram matrix X Xᵀ / d: an eigenvector u of eigenvalue λ gives the covariance's
        // direction Xᵀu, of length sqrt(d λ).
        Eigen::MatrixXd gram = Eigen::MatrixXd::Zero(n, n);
        gram.selfadjointView<Eigen::Lower>().rankUpdate(centred, 1.0 / static_cast<double>(d));
        // rankUpdate filled just the lower triangle. The mirror is needed because the residual
        // check multiplies by the whole matrix.
        gram.triangularView<Eigen::StrictlyUpper>() = gram.transpose();
        if (LeadingEigenvectors(gram, retained, leading, values)) {
            directions = centred.transpose() * leading;
            // With d = 4 and λ = 9 a mapped column has length 6, so it must be scaled to unit
            // length. LeadingEigenvectors has already refused eigenvalues close to zero, which
            // would leave columns with no usable direction.
            for (Eigen::Index j = 0; j < directions.cols(); ++j) directions.col(j).normalize();
        }
    } else {
        Eigen::MatrixXd covariance = Eigen::MatrixXd::Zero(d, d);
        covariance.selfadjointView<Eigen::Lower>().rankUpdate(centred.transpose(), 1.0 / static_cast<double>(d));
        covariance.triangularView<Eigen::StrictlyUpper>() = covariance.transpose();
        if (LeadingEigenvectors(covariance, retained, leading, values)) directions.swap(leading);
    }
    // directions is still empty when the fast route refused, so one test covers that case and
    // values that are not finite.
    if (directions.size() == 0 || !directions.allFinite()) return PrincipalDirectionsReference(centred, retained);
    // eval makes a copy first; reversing straight into the same matrix would read columns already
    // overwritten.
    directions = directions.rowwise().reverse().eval();  // ascending order of eigenvalue
    OrientColumns(directions);
    return directions;
}

// Takes one sample per row and answers -1 for an empty table, empty samples or unequal lengths.
// The checks come before the members change, so a refused table leaves the earlier data in place.
template <typename T>
int PCAML<T>::load_data(const std::vector<std::vector<T>>& samples) {
    if (samples.empty() || samples[0].empty()) return -1;
    const size_t d = samples[0].size();
    for (const std::vector<T>& sample : samples)
        if (sample.size() != d) return -1;
    m_nSamples = static_cast<int32_t>(samples.size());
    m_nFeatures = static_cast<int32_t>(d);
    m_data.resize(m_nSamples, m_nFeatures);
    // Down the columns: the matrix is stored by columns.
    for (int32_t j = 0; j < m_nFeatures; ++j)
        for (int32_t i = 0; i < m_nSamples; ++i) m_data(i, j) = static_cast<double>(samples[i][j]);
    return 0;
}

template <typename T>
int PCAML<T>::set_retained_variance(double v) {
    // Written as a negated range so that NaN is refused too; the former value then stays.
    if (!(v > 0 && v <= 1)) return -1;
    m_dRetainedVariance = v;
    return 0;
}

// Stores the means as one row in m_mean in both modes and returns the centred copy. By columns,
// rows (1, 2) and (3, 6) give means (2, 4) and centred rows (-1, -2) and (1, 2). train uses this
// mode because project subtracts one mean per feature.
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

// Eigenvalues come out ascending, with column j of vectors belonging to value j. The solver reads
// just the lower triangle, so an asymmetric input is not noticed.
template <typename T>
void PCAML<T>::ComputEig(const Eigen::MatrixXd& symmetric, Eigen::MatrixXd& vectors, Eigen::VectorXd& values) const {
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(symmetric, Eigen::ComputeEigenvectors);
    vectors = solver.eigenvectors();
    values = solver.eigenvalues();
}

// Needs data from load_data. The result is that of saving, which comes last: if the file cannot be
// written, the trained model is still in the object.
template <typename T>
int PCAML<T>::train(const char* path) {
    if (m_data.rows() < 1 || m_data.cols() < 1) return -1;
    // Besides centring, this call sets the m_mean that is saved with the model.
    const Eigen::MatrixXd centred = featurenormal(m_data, true);
    m_eigenVectors = PrincipalDirections(centred, m_dRetainedVariance);
    const Eigen::Index kept = m_eigenVectors.cols();
    const Eigen::MatrixXd projections = centred * m_eigenVectors;
    m_normParam.resize(2, kept);
    // Row 0 holds the smallest and row 1 the largest training projection for each direction;
    // project relies on this order.
    m_normParam.row(0) = projections.colwise().minCoeff();
    m_normParam.row(1) = projections.colwise().maxCoeff();
    return save_modelEx(path);
}

// Look at the size of out, not the result, to see whether a projection was made: when the model's
// shapes do not fit the feature count, the result is 0 and out is empty.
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
        // A range of 2 to 6 maps 5 to 0.75, and 9, clamped to 6, to 1. A direction with no spread
        // in training gives 0 instead of a division by zero.
        out[i] = high == low ? T(0) : static_cast<T>((t - low) / (high - low));
    }
    return 0;
}

// The keys and their order are the file format: load_modelEx expects the same three blocks in the
// same sequence.
template <typename T>
int PCAML<T>::save_modelEx(const char* path) const {
    std::ofstream out(path ? path : "");
    if (!out) return -1;
    WriteBlock(out, "mean:", m_mean);
    WriteBlock(out, "eigen_vectors:", m_eigenVectors);
    WriteBlock(out, "norm_param:", m_normParam);
    return out ? 0 : -1;
}

// Answers -1 when the file is unsuitable or does not open, and -2 when its content does not form a
// model.
template <typename T>
int PCAML<T>::load_modelEx(const char* path) {
    // Only a regular file of a model's size is read: a link to an endless stream (/dev/zero)
    // would otherwise make one key without end.
    if (!foundation::IsRegularFileWithin(path, foundation::kMaxModelFileBytes)) return -1;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return -1;
    // The stream was opened at its end, so the position is the file size; reading then has to
    // start over from the front. ReadBlock uses the size to bound its counts.
    const long long size = static_cast<long long>(in.tellg());
    in.seekg(0);
    Eigen::MatrixXd mean, vectors, norm;
    std::string key;
    if (!(in >> key) || key != "mean:" || !ReadBlock(in, size, mean)) return -2;
    if (!(in >> key) || key != "eigen_vectors:" || !ReadBlock(in, size, vectors)) return -2;
    if (!(in >> key) || key != "norm_param:" || !ReadBlock(in, size, norm)) return -2;
    const Eigen::Index d = mean.cols();
    const Eigen::Index k = vectors.cols();
    // For d features and k directions the blocks must be 1 x d, d x k and 2 x k. The members are
    // swapped in after this test, so a failed load keeps the model already held.
    if (mean.rows() != 1 || d < 1 || vectors.rows() != d || k < 1 || norm.rows() != 2 || norm.cols() != k) return -2;
    m_mean.swap(mean);
    m_eigenVectors.swap(vectors);
    m_normParam.swap(norm);
    return 0;
}

// ---- Plain-table operations ---------------------------------------------------------------------

template <typename T>
int PCAML<T>::calcCovarMatrix(const std::vector<std::vector<T>>& samples, std::vector<std::vector<T>>& covariance,
                              std::vector<T>& mean, bool scale) const {
    if (samples.empty() || !Rectangular(samples, samples[0].size())) return -1;
    const size_t n = samples.size(), d = samples[0].size();
    // Sums are kept in double and converted to T at the end, which limits the rounding that builds
    // up over many samples.
    std::vector<double> sums(d, 0.0);
    for (const std::vector<T>& sample : samples)
        for (size_t j = 0; j < d; ++j) sums[j] += sample[j];
    mean.assign(d, T(0));
    for (size_t j = 0; j < d; ++j) mean[j] = static_cast<T>(sums[j] / n);
    covariance.assign(d, std::vector<T>(d, T(0)));
    for (size_t i = 0; i < d; ++i) {
        for (size_t j = 0; j < d; ++j) {
            double sum = 0.0;
            for (const std::vector<T>& sample : samples) sum += (sample[i] - mean[i]) * double(sample[j] - mean[j]);
            // For samples 1 and 3 of one feature the mean is 2 and the sum of squares 2, so the
            // result is 1 with scale and 2 without.
            covariance[i][j] = static_cast<T>(scale ? sum / n : sum);
        }
    }
    return 0;
}

// Jacobi's method: each pass rotates away the largest entry off the diagonal and gathers the
// rotations in v, until a's diagonal approximates the eigenvalues. The input must be symmetric,
// though just its square shape is checked. eps is an absolute limit, and stopping at the iteration
// limit also answers 0.
template <typename T>
int PCAML<T>::JacbiCor(const std::vector<std::vector<T>>& matrix, std::vector<std::vector<T>>& vectors,
                       std::vector<T>& values, double eps, int maxIterations) const {
    const size_t n = matrix.size();
    if (!Rectangular(matrix, n)) return -1;
    std::vector<std::vector<double>> a(n, std::vector<double>(n)), v(n, std::vector<double>(n, 0.0));
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) a[i][j] = matrix[i][j];
        v[i][i] = 1.0;
    }
    // With fewer than two rows there is nothing off the diagonal to rotate.
    for (long long rotations = 0; n >= 2; ++rotations) {
        size_t p = 0, q = 1;
        double largest = 0.0;
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = 0; j < n; ++j) {
                if (i != j && std::fabs(a[i][j]) > largest) {
                    largest = std::fabs(a[i][j]);
                    p = i;
                    q = j;
                }
            }
        }
        if (largest < eps || rotations > maxIterations) break;
        const double app = a[p][p], aqq = a[q][q], apq = a[p][q];
        // This angle makes the new a[p][q] vanish, and atan2 copes with equal diagonal entries.
        // For 2, 2 and off-diagonal 1, theta is -45 degrees and the diagonal becomes 1 and 3.
        const double theta = 0.5 * std::atan2(-2.0 * apq, aqq - app);
        const double c = std::cos(theta), s = std::sin(theta);
        a[p][p] = app * c * c + aqq * s * s + 2.0 * apq * c * s;
        a[q][q] = app * s * s + aqq * c * c - 2.0 * apq * c * s;
        a[p][q] = a[q][p] = 0.5 * (aqq - app) * std::sin(2.0 * theta) + apq * std::cos(2.0 * theta);
        for (size_t i = 0; i < n; ++i) {
            if (i == p || i == q) continue;
            // Both old entries are copied first because each new one is a mix of the two. Rows p
            // and q are skipped, as their crossing entries were set above.
            const double aip = a[i][p], aiq = a[i][q];
            a[i][p] = aiq * s + aip * c;
            a[i][q] = aiq * c - aip * s;
        }
        for (size_t j = 0; j < n; ++j) {
            if (j == p || j == q) continue;
            const double apj = a[p][j], aqj = a[q][j];
            a[p][j] = aqj * s + apj * c;
            a[q][j] = aqj * c - apj * s;
        }
        // v is rotated by columns alone, so column p stays the eigenvector for a[p][p].
        for (size_t i = 0; i < n; ++i) {
            const double vip = v[i][p], viq = v[i][q];
            v[i][p] = viq * s + vip * c;
            v[i][q] = viq * c - vip * s;
        }
    }
    // Largest eigenvalue first (equal ones keep their diagonal order); columns follow.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return a[x][x] > a[y][y]; });
    values.assign(n, T(0));
    vectors.assign(n, std::vector<T>(n, T(0)));
    for (size_t j = 0; j < n; ++j) {
        const size_t from = order[j];
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i) sum += v[i][from];
        // Fixes the free sign by making the column's sum non-negative, a different rule from
        // OrientColumns; a zero sum leaves the column as it is.
        const double sign = sum < 0 ? -1.0 : 1.0;
        values[j] = static_cast<T>(a[from][from]);
        for (size_t i = 0; i < n; ++i) vectors[i][j] = static_cast<T>(sign * v[i][from]);
    }
    return 0;
}

// Appends the product rows to c without clearing it, so pass an empty c to get just the product. b
// may have more rows than a has columns; the surplus is ignored. An empty a succeeds and leaves c
// alone.
template <typename T>
int PCAML<T>::mul(const std::vector<std::vector<T>>& a, const std::vector<std::vector<T>>& b,
                  std::vector<std::vector<T>>& c) const {
    if (a.empty()) return 0;
    const size_t inner = a[0].size();
    if (!Rectangular(a, inner) || b.size() < inner || (!b.empty() && !Rectangular(b, b[0].size()))) return -1;
    const size_t width = b.empty() ? 0 : b[0].size();
    for (const std::vector<T>& row : a) {
        std::vector<T> product(width, T(0));
        for (size_t j = 0; j < width; ++j) {
            double sum = 0.0;
            for (size_t k = 0; k < inner; ++k) sum += double(row[k]) * b[k][j];
            product[j] = static_cast<T>(sum);
        }
        c.push_back(std::move(product));
    }
    return 0;
}

// Mean squared difference of a and b over a's length: (1, 2) against (3, 2) gives (4 + 0) / 2 = 2.
// Surplus entries of b are ignored, and out is untouched on -1.
template <typename T>
int PCAML<T>::variance(const std::vector<T>& a, const std::vector<T>& b, double& out) const {
    if (a.empty() || b.size() < a.size()) return -1;
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    out = sum / a.size();
    return 0;
}

// No mean is subtracted here, so m must be centred already for the result to be a covariance. The
// divisor is the column count, as in PrincipalDirections.
template <typename T>
void PCAML<T>::ComComputeCov(const Eigen::MatrixXd& m, Eigen::MatrixXd& c) const {
    foundation::FixEigenBlocking();
    c = m.transpose() * m / static_cast<double>(m.cols());
}

// The values must be ascending, as the eigensolver returns them. With none at all the answer is 1.
template <typename T>
int PCAML<T>::ComputDim(const Eigen::VectorXd& ascendingValues) const {
    if (ascendingValues.size() == 0) return 1;
    return static_cast<int>(KeptDirections(ascendingValues, m_dRetainedVariance));
}

// Writes three blocks, each an int32 width, an int32 height and the raw values: the vector table,
// then the eigenvalues and m_rawExtra as single rows. load_model reads them in this order.
template <typename T>
int PCAML<T>::save_model(const char* path) const {
    varisort::FilePtr file = varisort::OpenFile(path ? path : "", "wb");
    if (!file) return -1;
    const int32_t width = m_rawEigenVectors.empty() ? 0 : static_cast<int32_t>(m_rawEigenVectors[0].size());
    const int32_t height = static_cast<int32_t>(m_rawEigenVectors.size());
    bool written = WriteRaw(file.get(), &width, 1) && WriteRaw(file.get(), &height, 1);
    for (const std::vector<T>& row : m_rawEigenVectors) {
        // The header promises the first row's width for all rows, so shorter ones are padded with
        // zeros and longer ones cut.
        std::vector<T> fitted(row);
        fitted.resize(static_cast<size_t>(width), T(0));
        written = written && WriteRaw(file.get(), fitted.data(), fitted.size());
    }
    for (const std::vector<T>* values : {&m_rawEigenValues, &m_rawExtra}) {
        const int32_t count = static_cast<int32_t>(values->size()), one = 1;
        written = written && WriteRaw(file.get(), &count, 1) && WriteRaw(file.get(), &one, 1) &&
                  WriteRaw(file.get(), values->data(), values->size());
    }
    return written ? 0 : -1;
}

template <typename T>
int PCAML<T>::load_model(const char* path) {
    varisort::FilePtr file = varisort::OpenFile(path ? path : "", "rb");
    if (!file) return -1;
    std::fseek(file.get(), 0, SEEK_END);
    const long size = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);
    // One block: its width, height and values; false when short or larger than the file.
    auto readBlock = [&](int32_t& width, int32_t& height, std::vector<T>& values) {
        if (std::fread(&width, sizeof width, 1, file.get()) != 1 || std::fread(&height, sizeof height, 1, file.get()) != 1)
            return false;
        if (width < 0 || height < 0) return false;
        // A row table is made for block 1 even of empty rows, so rows count as at least one value.
        const long long count = static_cast<long long>(width) * height;
        const long long cells = static_cast<long long>(std::max<int32_t>(width, 1)) * height;
        // The bytes left after the header are compared before values is resized, so a header
        // larger than the file causes no allocation. Width 0 with height 1000 still counts as 1000
        // cells.
        if (cells > (size - std::ftell(file.get())) / static_cast<long long>(sizeof(T))) return false;
        values.resize(static_cast<size_t>(count));
        return count == 0 || std::fread(values.data(), sizeof(T), values.size(), file.get()) == values.size();
    };
    int32_t width = 0, height = 0;
    std::vector<T> values;
    if (!readBlock(width, height, values)) return -1;
    m_rawEigenVectors.assign(static_cast<size_t>(height), std::vector<T>());
    // Cuts the flat block into rows: with width 3, row 1 takes values 3 to 5.
    for (int32_t r = 0; r < height; ++r)
        m_rawEigenVectors[r].assign(values.begin() + static_cast<size_t>(r) * width,
                                    values.begin() + static_cast<size_t>(r + 1) * width);
    std::vector<T>* targets[2] = {&m_rawEigenValues, &m_rawExtra};
    for (int b = 0; b < 2; ++b) {
        if (!readBlock(width, height, values)) return -1;
        if (height != 1) return -1;
        targets[b]->swap(values);
    }
    return 0;
}

// Scales values in place to unit length, so (3, 4) becomes (0.6, 0.8). A vector of almost no
// length is set to zeros instead of being divided; null or a count below 1 changes nothing.
template <typename T>
int PCAML<T>::normalize(T* values, int n) const {
    if (!values || n <= 0) return 0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += double(values[i]) * values[i];
    const double r = std::sqrt(sum);
    const double factor = r > 2.220446049250313e-16 ? 1.0 / r : 0.0;
    for (int i = 0; i < n; ++i) values[i] = static_cast<T>(values[i] * factor);
    return 0;
}

// Adds the raw eigenvalues in stored order and answers the zero-based index where their share
// first exceeds the retained variance, but at least 2. For 4, 3, 2, 1 and 0.95 that is index 3.
// When no share exceeds it, the number of values takes the index's place.
template <typename T>
int PCAML<T>::computeCumulativeEnergy() const {
    double total = 0.0;
    for (T value : m_rawEigenValues) total += value;
    double running = 0.0;
    int position = static_cast<int>(m_rawEigenValues.size());
    for (size_t i = 0; i < m_rawEigenValues.size(); ++i) {
        running += m_rawEigenValues[i];
        if (running / total > m_dRetainedVariance) {
            position = static_cast<int>(i);
            break;
        }
    }
    return std::max(position, 2);
}

// Supports just alpha * a * b: flags and beta must be 0 and c empty. dst must already have b's
// shape, and the checks come before writing, so a refusal leaves it unchanged.
template <typename T>
int PCAML<T>::gemm(const std::vector<std::vector<T>>& a, const std::vector<std::vector<T>>& b, double alpha,
                   const std::vector<std::vector<T>>& c, double beta, std::vector<std::vector<T>>& dst,
                   int flags) const {
    if (flags != 0) return -1;
    if (!(beta == 0. && c.size() == 0)) return -1;
    const size_t len = b.size();
    bool aFits = a.size() == len;
    for (const std::vector<T>& row : a) aFits = aFits && row.size() >= len;
    if (!aFits) return -1;
    const size_t width = b.empty() ? 0 : b[0].size();
    if (!(dst.size() == len && Rectangular(dst, width) && Rectangular(b, width))) return -1;
    for (size_t i = 0; i < len; ++i) {
        for (size_t j = 0; j < width; ++j) {
            double sum = 0.0;
            for (size_t k = 0; k < len; ++k) sum += double(a[i][k]) * b[k][j];
            // Written while a and b are still being read, so dst must be a different table from
            // both.
            dst[i][j] = static_cast<T>(alpha * sum);
        }
    }
    return 0;
}

// The length of the result follows flags: for b of 2 x 3, flags 0 takes 2 values and gives 3,
// flags 1 takes 3 and gives 2. An empty c drops the beta term. dst is cleared before a and c are
// read, so it must be a separate vector.
template <typename T>
int PCAML<T>::gemm(const std::vector<T>& a, const std::vector<std::vector<T>>& b, double alpha,
                   const std::vector<T>& c, double beta, std::vector<T>& dst, int flags) const {
    if (flags != 0 && flags != 1) return -1;
    const size_t rows = b.size();
    const size_t width = b.empty() ? 0 : b[0].size();
    if (!Rectangular(b, width)) return -1;
    if (flags == 0 && a.size() != rows) return -1;
    if (flags == 1 && a.size() != width) return -1;
    const size_t length = flags == 0 ? width : rows;
    if (!c.empty() && c.size() != length) return -1;
    const bool downColumns = a.size() == rows;
    dst.assign(length, T(0));
    for (size_t i = 0; i < length; ++i) {
        double sum = 0.0;
        // Down b's columns needs i < width; along b's rows needs i < rows: length is one of them.
        if (downColumns && i < width)
            for (size_t k = 0; k < rows; ++k) sum += double(a[k]) * b[k][i];
        else if (!downColumns && i < rows)
            for (size_t k = 0; k < width; ++k) sum += double(a[k]) * b[i][k];
        dst[i] = static_cast<T>(alpha * sum + (c.empty() ? 0.0 : beta * c[i]));
    }
    return 0;
}

// out must already have the common length, since it is not resized. It may be a or b itself,
// because each element is read before it is replaced.
template <typename T>
int PCAML<T>::subtract(const std::vector<T>& a, const std::vector<T>& b, std::vector<T>& out) const {
    if (!(a.size() == b.size() && a.size() == out.size())) return -1;
    for (size_t i = 0; i < a.size(); ++i) out[i] = a[i] - b[i];
    return 0;
}

// Writes the bare values without the key and counts that ReadBlock needs. An empty matrix returns
// before the file is opened, so an existing one stays as it was.
template <typename T>
void PCAML<T>::Debug(const char* path, const Eigen::MatrixXd& m) const {
    if (m.rows() < 1 || m.cols() < 1) return;
    std::ofstream out(path ? path : "");
    if (out) out << m;
}

// The member bodies are in this source file, so a type must be instantiated here to be linkable.
// Rectangular accepts float tables alone, so another type needs more than a second line.
template class PCAML<float>;
