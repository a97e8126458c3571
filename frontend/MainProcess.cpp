// The process-wide front-end object and the reset that tests use.
#include <new>

#include "cardivex/recognition.h"
#include "foundation/log/StaticTime.h"

#include "frontend/DocumentChecks.h"
#include "frontend/Process.h"
#include "kernel/engines/ClassifierBase.h"
#include "kernel/flow/Recog.h"
#include "kernel/flow/RecogUnitProcess.h"
#include "kernel/preprocess/DLCornerSteps.h"

CProcess MainProcess;

namespace frontend {

void ResetMainProcess() {
    // Rebuilt in place: the object's address is what every caller holds.
    MainProcess.~CProcess();
    new (&MainProcess) CProcess();
    bInitRURuzu = false;
    CProcess::m_nStatus = 0;
    CProcess::m_nFramesCount = 0;
    CProcess::m_IP_nProdType = 0;
    CProcess::m_IP_nWidth = 0;
    CProcess::m_IP_nHeight = 0;
    libRURuzuKernal::CRecog::ResetRecogState();
    libRURuzuKernal::CRecogUnitProcess::ResetEngineDirectory();
    libRURuzuKernal::CPerspectiveDLModel::SetEngineDirectory(L"");
    libRURuzuKernal::CPerspectiveEightCornersDL::SetEngineDirectory(L"");
    libRURuzuKernal::CPerspectiveEightCornersDLEx::SetEngineDirectory(L"");
    SetFrameColourRefresh(nullptr);
    libRURuzuKernal::ResetClassifierGlobals();
    // Initialisation moved the timing log into its data directory.
    libRURuzuKernal::CStaticTime::m_strLogPath = libRURuzuKernal::CStaticTime::kDefaultLogPath;
    libRURuzuKernal::CStaticTime::m_strLogFile = L"0";
}

}  // namespace frontend
