// The PCA model: agreement with an independent decomposition, the kept count, scaling, the
// model file and its load codes.
#include <cmath>
#include <fstream>
#include <random>

#include <Eigen/Eigenvalues>
#include <gtest/gtest.h>

#include "ClassifierFixtures.h"
#include "TestSupport.h"
#include "XmlSupport.h"
#include "classifier/pca/PCAML.h"

namespace {

// Samples whose feature j varies with a scale that falls with j, so the variance is spread
// over a few directions.
std::vector<std::vector<float>> SpreadSamples(int n, int d, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<std::vector<float>> samples(n, std::vector<float>(d));
    for (auto& sample : samples) {
        const float common = normal(rng);
        for (int j = 0; j < d; ++j) sample[j] = 3.0f + normal(rng) * 4.0f / float(j + 1) + common * (j % 3);
    }
    return samples;
}

}  // namespace

TEST(PCAModel, AgreesWithAnIndependentDecomposition) {
    const int n = 40, d = 12;
    const std::vector<std::vector<float>> samples = SpreadSamples(n, d, 3);
    PCAML<float> pca;
    ASSERT_EQ(pca.load_data(samples), 0);
    ASSERT_EQ(pca.set_retained_variance(0.8), 0);
    const std::string path = testsupport::TempDir() + "/pcaconfig.yml";
    ASSERT_EQ(pca.train(path.c_str()), 0);

    // Reference: means and covariance summed sample by sample, the eigen decomposition of the
    // symmetric solver, the kept count from the descending eigenvalues.
    Eigen::VectorXd mean = Eigen::VectorXd::Zero(d);
    for (const auto& s : samples)
        for (int j = 0; j < d; ++j) mean(j) += s[j];
    mean /= n;
    Eigen::MatrixXd cov = Eigen::MatrixXd::Zero(d, d);
    for (const auto& s : samples) {
        Eigen::VectorXd x(d);
        for (int j = 0; j < d; ++j) x(j) = s[j] - mean(j);
        cov += x * x.transpose();
    }
    cov /= d;
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(cov);
    const Eigen::VectorXd values = solver.eigenvalues();
    int k = 0;
    double running = 0.0;
    while (k < d) {
        running += values(d - 1 - k);
        ++k;
        if (running / values.sum() >= 0.8) break;
    }
    ASSERT_GT(k, 1);
    ASSERT_LT(k, d);
    ASSERT_EQ(pca.KeptCount(), k);
    for (int j = 0; j < d; ++j) EXPECT_NEAR(pca.m_mean(0, j), mean(j), 1e-9);

    // Kept columns in ascending order of eigenvalue, equal up to sign; scaled projections then
    // equal s or 1 - s for every sample.
    for (int c = 0; c < k; ++c) {
        const Eigen::VectorXd reference = solver.eigenvectors().col(d - k + c);
        const double dot = reference.dot(pca.m_eigenVectors.col(c));
        ASSERT_NEAR(std::fabs(dot), 1.0, 1e-9) << "direction " << c;
        std::vector<double> raw;
        for (const auto& s : samples) {
            double p = 0;
            for (int j = 0; j < d; ++j) p += (s[j] - mean(j)) * reference(j);
            raw.push_back(p);
        }
        const double low = *std::min_element(raw.begin(), raw.end());
        const double high = *std::max_element(raw.begin(), raw.end());
        for (int i = 0; i < n; ++i) {
            std::vector<float> out;
            pca.project(samples[i], out);
            ASSERT_EQ(out.size(), size_t(k));
            const double s = (raw[i] - low) / (high - low);
            EXPECT_NEAR(out[c], dot > 0 ? s : 1.0 - s, 1e-5) << "sample " << i << " direction " << c;
        }
    }
}

TEST(PCAModel, KeptCountAtTheEnds) {
    const std::vector<std::vector<float>> samples = SpreadSamples(20, 6, 8);
    std::string path = testsupport::TempDir() + "/m.yml";
    // Retained variance left at -1: one direction, the last column of the solver.
    PCAML<float> unset;
    unset.load_data(samples);
    ASSERT_EQ(unset.train(path.c_str()), 0);
    EXPECT_EQ(unset.KeptCount(), 1);

    // Identical samples: a zero eigenvalue sum reaches no share, so all d directions remain,
    // and every projection scales to 0 (a direction whose range is one value).
    PCAML<float> same;
    same.load_data(std::vector<std::vector<float>>(5, std::vector<float>{1, 2, 3, 4}));
    same.set_retained_variance(0.8);
    ASSERT_EQ(same.train(path.c_str()), 0);
    EXPECT_EQ(same.KeptCount(), 4);
    std::vector<float> out;
    same.project({1, 2, 3, 4}, out);
    EXPECT_EQ(out, std::vector<float>(4, 0.0f));
    same.project({9, -2, 3, 40}, out);
    for (float v : out) EXPECT_TRUE(v == 0.0f) << v;

    for (double bad : {0.0, -0.5, 1.5, std::nan("")}) {
        EXPECT_EQ(same.set_retained_variance(bad), -1) << bad;
        EXPECT_EQ(same.m_dRetainedVariance, 0.8);
    }
    EXPECT_EQ(same.set_retained_variance(1.0), 0);
    EXPECT_EQ(same.load_data({}), -1);
    EXPECT_EQ(same.load_data({{1, 2}, {1, 2, 3}}), -1);
    EXPECT_EQ(same.m_nFeatures, 4) << "refused samples change nothing";
    PCAML<float> empty;
    EXPECT_EQ(empty.train(path.c_str()), -1);
    empty.project({1, 2}, out);
    EXPECT_TRUE(out.empty()) << "no model, no projection";
}

TEST(PCAModel, ProjectionsClampToTheTrainingRangeAndCheckTheLength) {
    const auto samples = SpreadSamples(30, 5, 11);
    PCAML<float> pca;
    pca.load_data(samples);
    pca.set_retained_variance(0.9);
    ASSERT_EQ(pca.train((testsupport::TempDir() + "/m.yml").c_str()), 0);
    const int k = pca.KeptCount();
    // Far beyond the samples along the last direction: one end 1, the other 0.
    std::vector<float> far(5), out;
    for (int sign : {1, -1}) {
        for (int j = 0; j < 5; ++j) far[j] = float(pca.m_mean(0, j) + sign * 1e4 * pca.m_eigenVectors(j, k - 1));
        pca.project(far, out);
        ASSERT_EQ(out.size(), size_t(k));
        EXPECT_EQ(out[k - 1], sign > 0 ? 1.0f : 0.0f);
        for (float v : out) EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
    }
    pca.project(std::vector<float>(6, 1.0f), out);
    EXPECT_TRUE(out.empty());
    pca.project(std::vector<float>(4, 1.0f), out);
    EXPECT_TRUE(out.empty());
}

TEST(PCAModel, ModelFileRoundTripsToSixDigits) {
    const auto samples = SpreadSamples(25, 8, 21);
    PCAML<float> pca;
    pca.load_data(samples);
    pca.set_retained_variance(0.8);
    const std::string path = testsupport::TempDir() + "/pcaconfig.yml";
    ASSERT_EQ(pca.train(path.c_str()), 0);
    const std::string text = testsupport::ReadBytes(path);
    EXPECT_EQ(text.rfind("mean:\nrows: 1\ncols: 8\n", 0), 0u) << text.substr(0, 40);
    EXPECT_NE(text.find("eigen_vectors:\nrows: 8\ncols: " + std::to_string(pca.KeptCount()) + "\n"), std::string::npos);
    EXPECT_NE(text.find("norm_param:\nrows: 2\n"), std::string::npos);

    PCAML<float> loaded;
    ASSERT_EQ(loaded.load_modelEx(path.c_str()), 0);
    auto sameTo6 = [](const Eigen::MatrixXd& a, const Eigen::MatrixXd& b) {
        ASSERT_EQ(a.rows(), b.rows());
        ASSERT_EQ(a.cols(), b.cols());
        for (Eigen::Index i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a(i), b(i), 5e-6 * std::max(1.0, std::fabs(b(i))) + 1e-12) << i;
    };
    sameTo6(loaded.m_mean, pca.m_mean);
    sameTo6(loaded.m_eigenVectors, pca.m_eigenVectors);
    sameTo6(loaded.m_normParam, pca.m_normParam);
    std::vector<float> a, b;
    pca.project(samples[3], a);
    loaded.project(samples[3], b);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-3);
    // Written again, the loaded model gives the same text.
    const std::string again = testsupport::TempDir() + "/again.yml";
    ASSERT_EQ(loaded.save_modelEx(again.c_str()), 0);
    EXPECT_EQ(testsupport::ReadBytes(again), text);

    EXPECT_EQ(loaded.load_modelEx((path + ".missing").c_str()), -1);
    EXPECT_EQ(pca.save_modelEx("/no/such/dir/pcaconfig.yml"), -1);
}

// The fast directions (Gram matrix when the samples are fewer than the features, else the
// covariance; tridiagonal form, kept eigenvectors only) against the full decomposition of the
// covariance: the same count and the same directions to rounding, on both roads, for several
// shares, with a falling spectrum, with a pair of nearly equal eigenvalues among the kept ones,
// and on the fallbacks (identical samples keep everything; one feature).
TEST(PCAModel, FastDirectionsEqualTheFullDecomposition) {
    struct Case {
        int n, d;
        double retained;
        bool twin;  // two leading directions of nearly one variance
    } cases[] = {{30, 60, 0.8, false}, {60, 30, 0.8, false}, {45, 45, 0.95, false}, {80, 40, 1.0, false},
                 {50, 90, -1.0, false}, {70, 35, 0.9, true},  {35, 70, 0.9, true}};
    unsigned seed = 31;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " samples of " << c.d << ", share " << c.retained);
        std::mt19937 rng(seed++);
        std::normal_distribution<double> normal(0.0, 1.0);
        Eigen::MatrixXd x(c.n, c.d);
        for (int i = 0; i < c.n; ++i)
            for (int j = 0; j < c.d; ++j) {
                const double main = normal(rng), small = normal(rng);  // in this order on every compiler
                x(i, j) = main * 5.0 / (j + 1) + (j % 4) * 0.01 * small;
            }
        if (c.twin) {
            for (int i = 0; i < c.n; ++i) {
                const double a = normal(rng), b = normal(rng);
                for (int j = 0; j < c.d; ++j) x(i, j) += 20.0 * (a * std::sin(j + 1.0) + b * std::cos(3.0 * j + 0.5));
            }
        }
        x = x.rowwise() - x.colwise().mean();
        const Eigen::MatrixXd fast = PrincipalDirections(x, c.retained);
        const Eigen::MatrixXd plain = PrincipalDirectionsReference(x, c.retained);
        ASSERT_EQ(fast.rows(), c.d);
        ASSERT_EQ(fast.cols(), plain.cols());
        EXPECT_LE((fast - plain).cwiseAbs().maxCoeff(), 1e-7);
        if (c.retained < 0) {
            EXPECT_EQ(fast.cols(), 1);
        }
    }
    const Eigen::MatrixXd same = Eigen::MatrixXd::Zero(6, 4);
    EXPECT_EQ(PrincipalDirections(same, 0.8).cols(), 4) << "a zero sum reaches no share";
    Eigen::MatrixXd one(5, 1);
    one << -2, -1, 0, 1, 2;
    const Eigen::MatrixXd single = PrincipalDirections(one, 0.8);
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single(0, 0), 1.0) << "its largest entry positive";
}

TEST(PCAModel, MatrixProduct) {
    Eigen::MatrixXd a(2, 3), b(3, 2);
    a << 1, 2, 3, 4, 5, 6;
    b << 7, 8, 9, 10, 11, 12;
    const Eigen::MatrixXd p = Mmul(a, b);
    ASSERT_EQ(p.rows(), 2);
    EXPECT_EQ(p(0, 0), 58);
    EXPECT_EQ(p(1, 1), 154);
    EXPECT_EQ(Mmul(a, a).size(), 0);

    // Columns in groups of eight and the rest one by one: every entry is the fused
    // multiply-add sum in index order, to the last bit.
    const Eigen::MatrixXd left = Eigen::MatrixXd::Random(3, 50), right = Eigen::MatrixXd::Random(50, 19);
    const Eigen::MatrixXd product = Mmul(left, right);
    ASSERT_EQ(product.rows(), 3);
    ASSERT_EQ(product.cols(), 19);
    for (Eigen::Index i = 0; i < 3; ++i) {
        for (Eigen::Index j = 0; j < 19; ++j) {
            double sum = 0.0;
            for (Eigen::Index k = 0; k < 50; ++k) sum = std::fma(left(i, k), right(k, j), sum);
            EXPECT_EQ(product(i, j), sum) << i << "," << j;
        }
    }
}
