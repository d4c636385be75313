// The messages between a look-at trigger's two halves, and the viewer test both halves share: the
// settings travel from the server half in message 126, the client half reports its count of looking
// cameras in message 127, and message 84 carries the active flag.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

// What decides whether one viewer looks at the trigger's point.
struct Tavik_LookAtSettings {
    float m_fMaxDistance = 0.0f;
    float m_fMinDistance = 0.0f;
    bool m_bScreenTest = false;
    // The cone's cosine bounds, or with the screen test the screen band's margin and inner size.
    float m_fLowerBound = 0.0f;
    float m_fUpperBound = 0.0f;
    bool m_bLineOfSight = false;
    bool m_bInvert = false;
    float m_fFacingLimit = 1.0f;
    bool m_bFieldOfView = false;
    Tavik_Vector_3 m_xPoint;
    Tavik_Vector_3 m_xNormal;
};

// The viewer test. A camera viewer (the current camera) may use the screen band and the field-of-view
// scaling; an actor always uses the cone. True when the viewer counts: its looking differs from the
// invert flag.
bool Tavik_LookAt_IsViewerCounted(const Tavik_LookAtSettings& settings, const Tavik_Vector_3& position,
                                  const Tavik_Matrix_3x3& orientation, bool isCamera);

// 126: the settings, from the server half to its client halves.
struct Tavik_Msg_LookAtSettings : Tavik_Payload<Tavik_Msg_LookAtSettings, 126, 64> {
    uint8_t m_ucActive = 0;
    float m_fMaxDistance = 0.0f;
    float m_fMinDistance = 0.0f;
    uint8_t m_ucScreenTest = 0;
    float m_fLowerBound = 0.0f;
    float m_fUpperBound = 0.0f;
    uint8_t m_ucLineOfSight = 0;
    uint8_t m_ucInvert = 0;
    float m_fFacingLimit = 0.0f;
    uint8_t m_ucFieldOfView = 0;
    int32_t m_iCameraSelector = -2;
    Tavik_Vector_3 m_xPoint;
    Tavik_Vector_3 m_xNormal;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_ucActive);
        archive.Pad(3);
        archive(m_fMaxDistance, m_fMinDistance, m_ucScreenTest);
        archive.Pad(3);
        archive(m_fLowerBound, m_fUpperBound, m_ucLineOfSight, m_ucInvert);
        archive.Pad(2);
        archive(m_fFacingLimit, m_ucFieldOfView);
        archive.Pad(3);
        archive(m_iCameraSelector, m_xPoint, m_xNormal);
    }
};

// 127: a client half's count of looking cameras changed.
struct Tavik_Msg_LookAtCount : Tavik_Payload<Tavik_Msg_LookAtCount, 127, 8> {
    int32_t m_iPrevious = 0;
    int32_t m_iCount = 0;
    template <class Archive> void Fields(Archive& archive) { archive(m_iPrevious, m_iCount); }
};

// 84: the active flag.
struct Tavik_Msg_LookAtActive : Tavik_Payload<Tavik_Msg_LookAtActive, 84, 1> {
    uint8_t m_ucActive = 0;
    template <class Archive> void Fields(Archive& archive) { archive(m_ucActive); }
};
