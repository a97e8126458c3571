// CGammaCorrection: maps every channel of an 8-bit or 24-bit image through the gamma curve
// v -> 256 ((v + 0.5) / 256)^gamma - 0.5, truncated.  Gamma starts at 1 (the identity) until
// SetGamma stores another.
#pragma once

#include <array>

#include "imagelib/ImageProcessor.h"

class CGammaCorrection : public CImageProcessor {
public:
    explicit CGammaCorrection(CRawImage* source) : CImageProcessor(source) {}

    void SetGamma(float gamma) { m_fGamma = gamma; }
    // Fills the table for the stored gamma; entries outside 0 .. 255 (a negative gamma) are
    // clamped to that range.
    void BuildTable();
    const unsigned char* Table() const { return m_table.data(); }

    // 1 when mapped, and for depths other than 1, 8 and 24 (nothing written); 0 for a null dst,
    // an empty or 1-bit source or a dst that cannot be made.
    int ProcessTo(CRawImage* dst) override;
    // In place: the same gamma maps the source into a new image that takes its place; 1.
    int Process() override { return RunFromSourceAlone(*this); }

private:
    std::array<unsigned char, 256> m_table{};
    float m_fGamma = 1.0f;
};
