// The document checks' link to the camera-frame colour conversion.  Before a check reads the
// image set, a kept camera frame that was processed but not yet converted (processing mode 1,
// 24-bit frames, m_bNV21Kept and m_bAutoProcessed set, m_bNV21Converted clear) is turned into
// colour images by NV21toRGBProcess (ProcessOutput.cpp).  Tests may put another conversion in
// its place through this process-wide link; frontend::ResetMainProcess puts the default back.
#pragma once

class CProcess;

namespace frontend {

using FrameColourRefresh = void (*)(CProcess& process);

// Installs the conversion (null puts the default back).
void SetFrameColourRefresh(FrameColourRefresh refresh);
// Runs the conversion when the kept frame calls for it.
void RefreshFrameColour(CProcess& process);

}  // namespace frontend
