// The recognition flow's links to the work it hands on but does not contain.  Each link is a
// small abstract class with only the calls the flow makes; until the part behind it is connected
// the default answers that part's failure, or changes nothing where the call has no failure:
//
//   RecogReader     character and region reading (CRecog): the recogniser the flow hands an item
//                   holding its image region (the cut line images of a whole-line item, the work
//                   images and located characters of a character item) and that answers with
//                   the item's _OCR_RESULT records.  Default: the reading through the
//                   recognition kernel (CRecogReaderDefault, Recog.h); the base class answers 1
//                   without region kernels and 2 otherwise for a whole-line item, 1 for a
//                   character item, and its pattern check changes nothing and answers 1.
//   Oand0Decider    the O/0 decision: the default (CMrzOand0Decider) runs the zone's O/0 model
//                   (CMRZ_O_0_Processor, loaded from the data directory on first use); the base
//                   class answers 0 (no model) and changes no character.
//
// The links are process-wide: SetFlowPorts installs them (a null member keeps the default) and
// ResetFlowPorts puts every default back.
#pragma once

#include <memory>
#include <vector>

#include "foundation/image/RawImage.h"
#include "foundation/text/StdStr.h"
#include "kernel/template/Anchor.h"
#include "kernel/template/RecogInfo.h"
#include "kernel/template/Region.h"
#include "kernel/template/RegionRecogInfo.h"

namespace libRURuzuKernal {

class CMRZ_O_0_Processor;

class RecogReader {
public:
    virtual ~RecogReader() = default;
    // Whole-line reading of item with the deep-learning attribute: 0 read (item.vecResult and
    // vecKernalIndex filled, rectangles in image coordinates), 1 no region kernels, 2 no kernel
    // succeeded.
    virtual int RecogRegionWithDL(CRegionRecogInfo& item, int /*attribute*/) {
        return item.vecRegionKernal.empty() ? 1 : 2;
    }
    // Reads every located character of item (locateInfo.vecRect, relative to rcItem): 0 read,
    // 1 the item has no kernels.
    virtual int RecogAllChar(CRecogInfo&, bool) { return 1; }
    // The post-check of a read item (hyphen decision, pattern correction).
    virtual int ProcessRecogResult(CRecogInfo&) { return 1; }
};

class Oand0Decider {
public:
    virtual ~Oand0Decider() = default;
    // Re-decides between the letter O and the digit 0 at the positions the text names.
    virtual int Predict(const CStdStr<wchar_t>&, CRecogInfo&, const CStdStr<wchar_t>&) { return 0; }
};

// The Oand0Decider link's default: the O/0 model of the zone dictionaries, one per link, loaded
// from the directory of the first call that finds it.
class CMrzOand0Decider : public Oand0Decider {
public:
    CMrzOand0Decider();
    ~CMrzOand0Decider() override;
    int Predict(const CStdStr<wchar_t>& positions, CRecogInfo& item, const CStdStr<wchar_t>& directory) override;

private:
    std::unique_ptr<CMRZ_O_0_Processor> m_processor;
};

struct FlowPorts {
    std::shared_ptr<RecogReader> reader;
    std::shared_ptr<Oand0Decider> oand0;
};

// The links in force (never null).
const FlowPorts& CurrentFlowPorts();
void SetFlowPorts(FlowPorts ports);
void ResetFlowPorts();

// Runs every step of the list on image, in order.
void RunProcessSteps(std::vector<CProcessImage>& steps, CRawImage& image);

}  // namespace libRURuzuKernal
