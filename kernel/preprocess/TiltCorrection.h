// CTiltCorrection (type 8): measures the small skew of the document on one reference image of
// the set and, when |skew| lies within [m_dMinAngle, m_dMaxAngle] (both inclusive, radians),
// turns every image of the set by it, so that the images of all light sources stay aligned.
// The step keeps its measurement (to map points back); the last angle any instance turned an
// image by is class-wide (return_angle) for the front end, which reads it through a fresh
// instance.  Angles are radians in the sign of the image library's skew estimate.
#pragma once

#include <vector>

#include "kernel/preprocess/ProcessImgBase.h"

namespace libRURuzuKernal {

class CTiltCorrection : public CProcessStep<CTiltCorrection> {
public:
    static inline const wchar_t* const mark_CTiltCorrection = L"CTiltCorrection";
    static inline const wchar_t* const attrN_bSameSize = L"bSameSize";
    static inline const wchar_t* const attrN_nFilledType = L"nFilledType";
    static inline const wchar_t* const attrN_nMinAngle = L"nMinAngle";
    static inline const wchar_t* const attrN_nMaxAngle = L"nMaxAngle";
    static inline const wchar_t* const attrN_nEnable = L"nEnable";

    CTiltCorrection() = default;

    bool Read(CMarkup& xml) override;
    // Sets the band and background for a step built in code; keeps no size (enlarges).  True.
    bool SetParams(double minAngle, double maxAngle, int filledType);
    int Process(CRawImage& image) override;
    // Measures the skew of one image and straightens it when it lies in the band.  0.
    int Process(CRawImage& image, double& angle);
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;
    // Forgets the run: the handled list, the measured angle and the class-wide angle.
    void RemoveTemporaryData() override;
    // Maps a point of the straightened image 0 back by the measured angle: 1; 0 before a run.
    int InverseMappingPoint(std::vector<CRawImagePlus>& images, tagPOINT& point) override;
    // The same mapping about the centre of the given image, without the band test: 1.
    int calcInvertMappingPoint(CRawImage& image, tagPOINT& point) const;
    int GetPosAngle(double& angle) const {
        angle = return_angle;
        return 1;
    }
    int SetPosAngle(double angle) {
        return_angle = angle;
        return 1;
    }
    static void ResetPosAngle() { return_angle = 0; }

    double m_dAngle = 0;
    bool m_bSameSize = false;
    int m_nFilledType = 0;
    double m_dMinAngle = 0;
    double m_dMaxAngle = 0;
    static inline double return_angle = 0;

private:
    bool InBand(double angle) const;
    void Rotate(CRawImage& image, double angle) const;
};

}  // namespace libRURuzuKernal
