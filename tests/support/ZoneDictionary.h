// The zone dictionary of the recognition kernel ("KAVEL_pspt.lib", grey sub type 6), with which the
// template-free zone finder reads: the OCR-B zone characters (digits, capitals, '<') drawn at 20,
// 30 and 44 pixels in two weights, sharp and blurred, clean and noised, cut to the ink box and to
// a locator's box.  Programs that include this link the dictionary writer's library.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "kernel/flow/RecogUnitProcess.h"
#include "tools/libmaker/GrayLibMaker.h"
#include "tools/libmaker/GrayLibWriter.h"
#include "tools/render/GlyphRender.h"

namespace testsupport {

// The dictionary's model, built once per run.
inline const libmaker::GrayLibModel& ZoneDictionaryModel() {
    static const libmaker::GrayLibModel model = [] {
        libmaker::MakeOptions options;
        options.styles = libmaker::WithMargins(
            libmaker::StyleGrid({20, 30, 44}, {0.0, 0.5}, {0.0, 1.0}, {0.0, 12.0}, {0.0}, 7), libmaker::LocatorMargins());
        options.projected = 64;
        options.prototypes = 3;
        return libmaker::MakeGrayLibModel({{render::OcrBFontPath(), 0, libmaker::ZoneChars()}}, options);
    }();
    return model;
}

// Writes the dictionary into folder (an existing one, ending with '/') and makes folder the engine
// directory the zone finder reads from.
inline void WriteZoneDictionary(const std::string& folder) {
    ASSERT_TRUE(libmaker::SaveGrayLib(ZoneDictionaryModel(), folder + "KAVEL_pspt.lib")) << folder;
    libRURuzuKernal::CRecogUnitProcess::lpDir = folder;
}

}  // namespace testsupport
