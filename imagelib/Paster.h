// CPaster: pastes another image into the source, its top-left corner at the stored point.
// Rows run from max(y, 0) to min(y + h, H) - 1 and take the pasted rows from 0 on; columns
// likewise: a negative coordinate places the pasted image's first row (column) at 0 and pastes
// y + h rows (x + w columns) of it.  Pixels are copied only when both images have the same
// depth of 1, 8 or 24 bits.
#pragma once

#include "foundation/image/Geometry.h"
#include "imagelib/ImageProcessor.h"

class CPaster : public CImageProcessor {
public:
    explicit CPaster(CRawImage* source) : CImageProcessor(source) {}

    void SetPoint(tagPOINT point) { m_point = point; }

    // Pastes `pasted` into the source: 1, also when the depths differ and nothing is pasted;
    // 0 for an empty source or a missing image to paste.
    int ProcessTo(CRawImage* pasted) override;
    // Nothing to do in place: 0.
    int Process() override { return 0; }

private:
    tagPOINT m_point;
};
