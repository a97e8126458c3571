// The PCA model's plain-table operations: the Jacobi solver against Eigen, products and checks,
// and the packed model file with its truncations.
#include <cmath>
#include <cstring>
#include <random>

#include <Eigen/Eigenvalues>
#include <gtest/gtest.h>

#include "ClassifierFixtures.h"
#include "TestSupport.h"
#include "XmlSupport.h"
#include "classifier/pca/PCAML.h"

using Table = std::vector<std::vector<float>>;

TEST(PCATables, JacobiSolverAgreesWithEigen) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const int n = 6;
    Table m(n, std::vector<float>(n));
    // Each draw fills both m[i][j] and m[j][i], since the solver needs a symmetric table. The 2i
    // added to the diagonal helps to spread the eigenvalues, so their order and directions are
    // easier to compare.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) m[i][j] = m[j][i] = unit(rng) + (i == j ? 2.0f * i : 0.0f);
    PCAML<float> pca;
    Table vectors;
    std::vector<float> values;
    ASSERT_EQ(pca.JacbiCor(m, vectors, values, 1e-10, 500), 0);

    Eigen::MatrixXd e(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) e(i, j) = m[i][j];
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(e);
    ASSERT_EQ(values.size(), size_t(n));
    for (int j = 0; j < n; ++j) {
        // Eigen lists eigenvalues in ascending order, so column j here is compared with column n -
        // 1 - j there.
        EXPECT_NEAR(values[j], solver.eigenvalues()(n - 1 - j), 1e-5) << "largest first";
        double dot = 0, sum = 0;
        for (int i = 0; i < n; ++i) {
            dot += vectors[i][j] * solver.eigenvectors()(i, n - 1 - j);
            sum += vectors[i][j];
        }
        // An eigenvector is fixed only up to its sign, so unit vectors match when the absolute dot
        // product is 1. The sum check below then pins the sign this solver chooses.
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-5) << "column " << j;
        EXPECT_GE(sum, 0.0) << "column " << j;
    }
    // An iteration limit of 0 allows one rotation; a table that is not square is refused.
    ASSERT_EQ(pca.JacbiCor({{2, 1}, {1, 2}}, vectors, values, 1e-12, 0), 0);
    // One 45 degree rotation already clears a 2 by 2 table with equal diagonal entries: the values
    // are 2 + 1 = 3 and 2 - 1 = 1.
    EXPECT_NEAR(values[0], 3.0f, 1e-6);
    EXPECT_NEAR(values[1], 1.0f, 1e-6);
    EXPECT_EQ(pca.JacbiCor({{1, 2}}, vectors, values, 1e-9, 10), -1);
    ASSERT_EQ(pca.JacbiCor({{5}}, vectors, values, 0.0, 10), 0);
    EXPECT_EQ(values, std::vector<float>{5});
}

TEST(PCATables, ProductsCovarianceAndChecks) {
    PCAML<float> pca;
    Table covariance;
    std::vector<float> mean;
    // The deviations from the mean are (-1, -2) and (1, 2), so their products sum to 2, 4 and 8.
    // The last argument true halves these sums here, and false returns them unscaled.
    ASSERT_EQ(pca.calcCovarMatrix({{1, 2}, {3, 6}}, covariance, mean, true), 0);
    EXPECT_EQ(mean, (std::vector<float>{2, 4}));
    EXPECT_EQ(covariance, (Table{{1, 2}, {2, 4}}));
    ASSERT_EQ(pca.calcCovarMatrix({{1, 2}, {3, 6}}, covariance, mean, false), 0);
    EXPECT_EQ(covariance, (Table{{2, 4}, {4, 8}}));
    EXPECT_EQ(pca.calcCovarMatrix({{1, 2}, {3}}, covariance, mean, true), -1);

    Table c;
    ASSERT_EQ(pca.mul({{1, 2}, {3, 4}}, {{5, 6, 7}, {8, 9, 10}}, c), 0);
    EXPECT_EQ(c, (Table{{21, 24, 27}, {47, 54, 61}}));
    EXPECT_EQ(pca.mul({{1, 2, 3}}, {{1}, {2}}, c), -1) << "b has fewer rows than a's rows are long";

    double v = 0;
    // The mean squared difference runs over the first list's length: (0 + 4 + 9) / 3. The fourth
    // value 9 is ignored, while a second list that is too short is refused.
    ASSERT_EQ(pca.variance({1, 2, 3}, {1, 4, 0, 9}, v), 0);
    EXPECT_DOUBLE_EQ(v, 13.0 / 3);
    EXPECT_EQ(pca.variance({1, 2}, {1}, v), -1);

    std::vector<float> out(2);
    EXPECT_EQ(pca.subtract({5, 7}, {1, 2}, out), 0);
    EXPECT_EQ(out, (std::vector<float>{4, 5}));
    EXPECT_EQ(pca.subtract({5, 7}, {1}, out), -1);

    std::vector<float> unit{3, 4};
    pca.normalize(unit.data(), 2);
    EXPECT_EQ(unit, (std::vector<float>{0.6f, 0.8f}));
    std::vector<float> tiny{1e-20f, 0};
    pca.normalize(tiny.data(), 2);
    EXPECT_EQ(tiny, (std::vector<float>{0, 0}));

    // Table gemm: dst = alpha a b with a and b of n rows.
    Table dst(2, std::vector<float>(2));
    ASSERT_EQ(pca.gemm(Table{{1, 2}, {3, 4}}, Table{{1, 0}, {0, 1}}, 2.0, Table{}, 0.0, dst, 0), 0);
    EXPECT_EQ(dst, (Table{{2, 4}, {6, 8}}));
    EXPECT_EQ(pca.gemm(Table{{1, 2}, {3, 4}}, Table{{1, 0}, {0, 1}}, 1.0, Table{}, 0.0, dst, 1), -1);
    EXPECT_EQ(pca.gemm(Table{{1, 2}, {3, 4}}, Table{{1, 0}, {0, 1}}, 1.0, Table{}, 0.5, dst, 0), -1);
    EXPECT_EQ(pca.gemm(Table{{1}, {3}}, Table{{1, 0}, {0, 1}}, 1.0, Table{}, 0.0, dst, 0), -1) << "a's rows too short";
    Table small(1, std::vector<float>(2));
    EXPECT_EQ(pca.gemm(Table{{1, 2}, {3, 4}}, Table{{1, 0}, {0, 1}}, 1.0, Table{}, 0.0, small, 0), -1);

    // Vector gemm: down b's columns or along its rows, plus beta c.
    const Table b{{1, 2, 3}, {4, 5, 6}};
    std::vector<float> d;
    ASSERT_EQ(pca.gemm(std::vector<float>{1, 1}, b, 1.0, {}, 0.0, d, 0), 0);
    EXPECT_EQ(d, (std::vector<float>{5, 7, 9}));
    // Flag 1 multiplies along b's rows: 2 * (1 + 3) + 3 * 1 = 11 and 2 * (4 + 6) + 3 * 1 = 23.
    ASSERT_EQ(pca.gemm(std::vector<float>{1, 0, 1}, b, 2.0, {1, 1}, 3.0, d, 1), 0);
    EXPECT_EQ(d, (std::vector<float>{11, 23}));
    // Flag 0 needs one factor for each row of b and flag 1 one for each column; c must not be
    // shorter than the result when beta is not 0, and flag 2 is refused.
    EXPECT_EQ(pca.gemm(std::vector<float>{1, 1, 1}, b, 1.0, {}, 0.0, d, 0), -1);
    EXPECT_EQ(pca.gemm(std::vector<float>{1, 1}, b, 1.0, {}, 0.0, d, 1), -1);
    EXPECT_EQ(pca.gemm(std::vector<float>{1, 1}, b, 1.0, {1}, 1.0, d, 0), -1);
    EXPECT_EQ(pca.gemm(std::vector<float>{1, 1}, b, 1.0, {}, 0.0, d, 2), -1);
}

TEST(PCATables, KeptCountsFromEigenvalues) {
    PCAML<float> pca;
    pca.set_retained_variance(0.8);
    Eigen::VectorXd ascending(4);
    ascending << 1, 1, 3, 5;
    EXPECT_EQ(pca.ComputDim(ascending), 2);  // (5 + 3) / 10 reaches 0.8
    // An empty list still gives 1, while a zero sum never reaches the wanted share, so all 3
    // directions are kept.
    EXPECT_EQ(pca.ComputDim(Eigen::VectorXd()), 1);
    EXPECT_EQ(pca.ComputDim(Eigen::VectorXd::Zero(3)), 3);
    // The running shares are 0.5, 0.8, 0.9 and 1, and the answer is a position counted from 0,
    // while ComputDim above returns a number of directions.
    pca.m_rawEigenValues = {5, 3, 1, 1};
    EXPECT_EQ(pca.computeCumulativeEnergy(), 2);  // the running share first exceeds 0.8 at position 2 (0.9)
    pca.m_rawEigenValues = {9, 1};
    EXPECT_EQ(pca.computeCumulativeEnergy(), 2) << "at least 2";
    Eigen::MatrixXd m(2, 2), c;
    m << 1, 2, 3, 4;
    // The columns are not centred first: (1 * 1 + 3 * 3) / 2 = 5 and (1 * 2 + 3 * 4) / 2 = 7.
    pca.ComComputeCov(m, c);
    EXPECT_DOUBLE_EQ(c(0, 0), 5.0);
    EXPECT_DOUBLE_EQ(c(0, 1), 7.0);
}

TEST(PCATables, PackedModelFileRoundTripsAndRefusesDamage) {
    PCAML<float> pca;
    pca.m_rawEigenVectors = {{1, 2, 3}, {4, 5, 6}};
    pca.m_rawEigenValues = {7, 8};
    pca.m_rawExtra = {9};
    const std::string dir = testsupport::TempDir();
    const std::string path = dir + "/raw.bin";
    ASSERT_EQ(pca.save_model(path.c_str()), 0);
    const std::string bytes = testsupport::ReadBytes(path);
    // Three blocks, each with a header of two 32-bit numbers, width then height, followed by its
    // floats: 6, 2 and 1 of them.
    ASSERT_EQ(bytes.size(), 3 * 8 + 9 * 4u);
    PCAML<float> loaded;
    ASSERT_EQ(loaded.load_model(path.c_str()), 0);
    EXPECT_EQ(loaded.m_rawEigenVectors, pca.m_rawEigenVectors);
    EXPECT_EQ(loaded.m_rawEigenValues, pca.m_rawEigenValues);
    EXPECT_EQ(loaded.m_rawExtra, pca.m_rawExtra);

    for (size_t length = 0; length < bytes.size(); ++length) {
        testsupport::WriteBytes(path, testsupport::Prefix(bytes, length));
        PCAML<float> cut;
        EXPECT_EQ(cut.load_model(path.c_str()), -1) << "cut at " << length;
    }
    auto forged = [&](size_t at, int32_t value) {
        std::string text = bytes;
        std::memcpy(&text[at], &value, 4);
        testsupport::WriteBytes(path, text);
        PCAML<float> model;
        return model.load_model(path.c_str());
    };
    EXPECT_EQ(forged(0, 1 << 30), -1) << "more values than the file holds";
    EXPECT_EQ(forged(4, -2), -1) << "negative height";
    // Rows of width 0 need no data, so comparing width times height with the file size would let
    // this header pass; the height needs its own limit.
    const int32_t emptyRows[2] = {0, 1 << 30};
    testsupport::WriteBytes(path, std::string(reinterpret_cast<const char*>(emptyRows), 8) + bytes.substr(8));
    EXPECT_EQ(loaded.load_model(path.c_str()), -1) << "a billion empty rows are more than the file holds";
    // Block 2 starts after 8 header bytes and 6 floats, at 32, and its height sits 4 bytes further
    // on.
    EXPECT_EQ(forged(32 + 4, 2), -1) << "block 2 must be one row";
    EXPECT_EQ(loaded.load_model((dir + "/missing.bin").c_str()), -1);
    EXPECT_EQ(pca.save_model("/no/such/dir/raw.bin"), -1);
}
