#include "kernel/preprocess/AutoCropService.h"

namespace libRURuzuKernal {

namespace {

class CNoAutoCrop : public IAutoCropService {
public:
    int IPAutoCropImage(unsigned char**, int, int, int, int, int&, bool&) override { return 0; }
    int IPGetCropRegion(int, int&, int&, int&, int&, int&, float&) override { return 1; }
};

CNoAutoCrop g_noAutoCrop;
IAutoCropService* g_autoCrop = nullptr;

}  // namespace

IAutoCropService& AutoCropService() { return g_autoCrop ? *g_autoCrop : g_noAutoCrop; }

void SetAutoCropService(IAutoCropService* service) { g_autoCrop = service; }

}  // namespace libRURuzuKernal
