// The messages a server cutscene actor's entity sends its client twins besides its pose: the camera's
// update (84), the animation commands (97 to 100), the texture animation (26) and the attachments
// (101 to 105). The sender, the twins and the tests share these layouts; a twin ignores a message
// shorter than its layout.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_Msg_TextureAnimationChange.h"

// Message 84 of classification 12: the pose and view of the cutscene's active camera.
struct Tavik_Msg_ServerCutsceneActorCamera : Tavik_Payload<Tavik_Msg_ServerCutsceneActorCamera, 84, 36> {
    static constexpr uint16_t kClassification = 12;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xPosition, m_xOrientation, m_fFieldOfView, m_ucWidescreen);
        archive.Pad(3);
    }

    Tavik_Vector_3 m_xPosition;
    Tavik_Quat m_xOrientation;
    float m_fFieldOfView = 0.0f;
    uint8_t m_ucWidescreen = 0;
};

// Message 97: a new primary animation, named by its hash, started at the command's cutscene time.
struct Tavik_Msg_CutsceneTwinChangeAnimation : Tavik_Payload<Tavik_Msg_CutsceneTwinChangeAnimation, 97, 16> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uNameHash, m_iMode, m_fTween, m_fTime);
    }

    uint32_t m_uNameHash = 0;
    int32_t m_iMode = 0;
    float m_fTween = 0.0f;
    float m_fTime = 0.0f;
};

// Message 98: a secondary (one-shot) animation named by its hash.
struct Tavik_Msg_CutsceneTwinSecondaryAnimation : Tavik_Payload<Tavik_Msg_CutsceneTwinSecondaryAnimation, 98, 16> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uNameHash, m_iMode, m_fWeight, m_fTween);
    }

    uint32_t m_uNameHash = 0;
    int32_t m_iMode = 0;
    float m_fWeight = 0.0f;
    float m_fTween = 0.0f;
};

// Message 99: the primary animation at an index of the cutscene's table, played between two positions.
struct Tavik_Msg_CutsceneTwinAnimationToPos : Tavik_Payload<Tavik_Msg_CutsceneTwinAnimationToPos, 99, 20> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_sIndex);
        archive.Pad(2);
        archive(m_iMode, m_fTween, m_fFrom, m_fTo);
    }

    int16_t m_sIndex = 0;
    int32_t m_iMode = 0;
    float m_fTween = 0.0f;
    float m_fFrom = 0.0f;
    float m_fTo = 0.0f;
};

// Message 100: a secondary animation at an index of the cutscene's table, played between two positions.
struct Tavik_Msg_CutsceneTwinSecondaryAnimationToPos
    : Tavik_Payload<Tavik_Msg_CutsceneTwinSecondaryAnimationToPos, 100, 24> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_sIndex);
        archive.Pad(2);
        archive(m_iMode, m_fWeight, m_fTween, m_fFrom, m_fTo);
    }

    int16_t m_sIndex = 0;
    int32_t m_iMode = 0;
    float m_fWeight = 0.0f;
    float m_fTween = 0.0f;
    float m_fFrom = 0.0f;
    float m_fTo = 0.0f;
};

// Messages 101, 103 and 104: an attachment on a marker, carrying a shape (by hash), another twin or an
// entity (by GUID).
template <uint16_t ID>
struct Tavik_Msg_CutsceneTwinAddAttachment : Tavik_Payload<Tavik_Msg_CutsceneTwinAddAttachment<ID>, ID, 12> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uId, m_uMarkerHash, m_uWhat);
    }

    uint32_t m_uId = 0;
    uint32_t m_uMarkerHash = 0;
    uint32_t m_uWhat = 0;
};
using Tavik_Msg_CutsceneTwinAddShape = Tavik_Msg_CutsceneTwinAddAttachment<101>;
using Tavik_Msg_CutsceneTwinAddActor = Tavik_Msg_CutsceneTwinAddAttachment<103>;
using Tavik_Msg_CutsceneTwinAddEntity = Tavik_Msg_CutsceneTwinAddAttachment<104>;

// Message 102: an animated skin on a marker, named by indices of the cutscene's tables (-1: none).
struct Tavik_Msg_CutsceneTwinAddHierarchy : Tavik_Payload<Tavik_Msg_CutsceneTwinAddHierarchy, 102, 16> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uId, m_uMarkerHash, m_iSkinIndex, m_iAnimationIndex);
    }

    uint32_t m_uId = 0;
    uint32_t m_uMarkerHash = 0;
    int32_t m_iSkinIndex = -1;
    int32_t m_iAnimationIndex = -1;
};

// Message 105: every attachment with the id goes.
struct Tavik_Msg_CutsceneTwinRemoveAttachment : Tavik_Payload<Tavik_Msg_CutsceneTwinRemoveAttachment, 105, 4> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uId);
    }

    uint32_t m_uId = 0;
};
