// The stand-in screen-check library (tests/stubs/ScreenCheckStub.cpp) for the moire check's
// tests.  A ScreenCheckStub opens a variant of the stub itself ("screencheck", or
// "screencheck-nofree" without "free_model") so that its script and log outlive the adapter's
// own handle, and scripts what it answers; Path() is the file to point the adapter at.
//
//     testsupport::ScreenCheckStub stub;
//     stub.Script(1, 2);
//     CMoirePredictor predictor(stub.Path());
//     EXPECT_EQ(predictor.Predict(image, dir), 2);
//     EXPECT_EQ(stub.Count("MoireSVMPredict"), 1);
#pragma once

#include <string>
#include <vector>

namespace testsupport {

class ScreenCheckStub {
public:
    explicit ScreenCheckStub(const std::string& variant = "screencheck");
    ~ScreenCheckStub();
    ScreenCheckStub(const ScreenCheckStub&) = delete;
    ScreenCheckStub& operator=(const ScreenCheckStub&) = delete;

    const std::string& Path() const { return m_path; }
    bool Loaded() const { return m_handle != nullptr; }
    // IniSVMModel answers modelResult, MoireSVMPredict answer; clears the log.
    void Script(int modelResult, int answer) const;
    // The calls since the last script, one a line, and how many lines begin with name.
    std::string Calls() const;
    int Count(const std::string& name) const;
    // The bytes handed to the last MoireSVMPredict.
    std::vector<unsigned char> Pixels() const;

private:
    std::string m_path;
    void* m_handle = nullptr;
};

// A path where no screen-check library exists.
std::string MissingScreenCheck();

}  // namespace testsupport
