// The recognition kernel's general dictionary ("pntQXPENPDA.lib", sub type 7) written to a folder
// of the test's and made the engine directory while the object lives: the orientation
// judgement reads its characters with it.  The characters are drawn in DejaVu Sans, the face the
// rendered test pages print.  Programs that include this link the dictionary writer's library.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/engines/KernalEngine.h"
#include "kernel/flow/Recog.h"
#include "tools/libmaker/GrayLibMaker.h"
#include "tools/libmaker/GrayLibWriter.h"
#include "tools/render/GlyphRender.h"

namespace testsupport {

class GeneralDictionary {
public:
    // Digits, capitals and small letters.
    static std::vector<libmaker::CharEntry> Latin() {
        return libmaker::Concat(libmaker::Concat(libmaker::DigitChars(), libmaker::CapitalChars()),
                                libmaker::SmallChars());
    }

    // folder ends with '/'; it is made when missing.
    explicit GeneralDictionary(const std::string& folder, const std::vector<libmaker::CharEntry>& chars = Latin())
        : m_dir(folder) {
        libRURuzuKernal::ResetKernal();
        std::error_code error;
        std::filesystem::create_directories(m_dir, error);
        libmaker::MakeOptions options;
        options.styles = libmaker::StyleGrid({24, 32, 40}, {0.0, 0.6}, {0.0}, {0.0});
        options.prototypes = 1;
        const libmaker::GrayLibModel model =
            libmaker::MakeGrayLibModel({{render::DejaVuSansPath(), 0, chars}}, options);
        EXPECT_TRUE(libmaker::SaveGrayLib(model, m_dir + "pntQXPENPDA.lib")) << m_dir;
        libRURuzuKernal::CRecog::SetEngineDirectory(std::wstring(m_dir.begin(), m_dir.end()).c_str());
    }
    ~GeneralDictionary() {
        libRURuzuKernal::CRecog::ResetRecogState();
        libRURuzuKernal::ResetKernal();
    }
    GeneralDictionary(const GeneralDictionary&) = delete;
    GeneralDictionary& operator=(const GeneralDictionary&) = delete;

private:
    std::string m_dir;
};

}  // namespace testsupport
