// The stand-in image classifier library (tests/stubs/VarisortStub.cpp) for the card classifier's
// tests.  Constructing a VarisortStub points the classifier's loader at a variant of the stub
// ("varisort", or "varisort-noconf" without "GetConf"), opens the stub itself so that its script
// and log outlive the classifier's own handle, and resets the script; destroying it puts the
// loader's default back and closes the handle.  MissingVarisort points the loader at a file
// that does not exist.
//
//     testsupport::VarisortStub stub;
//     stub.Cards(5, {{2, 1}, {2, 3}});
//     stub.Predict(1, true, 2, 0x10005);
//     ... classify ...
//     EXPECT_EQ(stub.Count("GetVarsortInfo"), 2);
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class VarisortStub {
public:
    explicit VarisortStub(const std::string& variant = "varisort");
    ~VarisortStub();
    VarisortStub(const VarisortStub&) = delete;
    VarisortStub& operator=(const VarisortStub&) = delete;

    bool Loaded() const { return m_handle != nullptr; }
    // The (main, sub) pairs an SVM identifier lists, with the light type of the images it wants
    // and its size type.  Unscripted identifiers list (2, 1) for white-light images.
    void Cards(int svmID, const std::vector<std::pair<int, int>>& cards, int imageType = 1, int sizeType = 0) const;
    // The identifier is not in the library's description (GetVarsortInfo answers 4).
    void Unknown(int svmID) const;
    // PredictImageMemory answers result; GetOutputID writes (mainID, subID) when hasAnswer.
    void Predict(int result, bool hasAnswer, int mainID, int subID) const;
    // One answer of GetOutputID before the scripted one (several are given in order).
    void AnswerFirst(int mainID, int subID) const;
    // The calls since the last reset, one a line, and how many lines begin with name.
    std::string Calls() const;
    int Count(const std::string& name) const;
    // The pixel rows of the last prediction.
    std::vector<unsigned char> LastRows() const;
    void Reset() const;

private:
    template <class Function>
    Function Entry(const char* name) const;

    void* m_handle = nullptr;
};

// Points the loader at a library file that does not exist.
void MissingVarisort();

}  // namespace testsupport
