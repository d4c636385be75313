// A kill move playing as a cutscene: the attacker and the victim take part in it, and neither may be
// harmed by anything else while it plays.
#pragma once

#include <cstdio>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/cutscene/KX_Cutscene.h"

class KX_ServerEntity_PhysicalObject;
struct KX_Msg_KillMove_Play;

class KX_Cutscene_KillMove : public KX_Cutscene {
public:
    static constexpr int32_t kCutsceneType = 1000;

    KX_Cutscene_KillMove(uint32_t attackerGuid, uint32_t victimGuid)
        : KX_Cutscene(MakeName(attackerGuid, victimGuid)), m_uAttackerGuid(attackerGuid), m_uVictimGuid(victimGuid) {}
    // A kill move loaded with the level under its own name, of one kill-move type, idle until played.
    KX_Cutscene_KillMove(const Tavik_String& name, uint32_t killMoveType)
        : KX_Cutscene(name), m_uAttackerGuid(999), m_uVictimGuid(999), m_uKillMoveType(killMoveType) {}

    int32_t GetCutsceneType() const override { return kCutsceneType; }
    // A kill move neither stops the players nor silences the fight around it.
    bool ShouldResetPlayerOnInitialise(uint32_t /*playerGuid*/) const override { return false; }
    bool ShouldPauseOtherSounds() const override { return false; }

    uint32_t GetAttackerGuid() const { return m_uAttackerGuid; }
    uint32_t GetVictimGuid() const { return m_uVictimGuid; }
    bool HasParticipant(uint32_t guid) const { return guid == m_uAttackerGuid || guid == m_uVictimGuid; }
    uint32_t GetKillMoveType() const { return m_uKillMoveType; }
    // The frame the kill move is authored in, placed at the victim.
    const Tavik_Vector_3& GetFramePosition() const { return m_xFramePosition; }
    const Tavik_Matrix_3x3& GetFrameOrientation() const { return m_xFrameOrientation; }
    void SetFrame(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) {
        m_xFramePosition = position;
        m_xFrameOrientation = orientation;
    }

    // A kill move of type 4 also serves requests of type 0; any other serves its own type only.
    bool IsCompatibleType(uint32_t requested) const {
        return m_uKillMoveType == 4 ? (requested == 0 || requested == 4) : requested == m_uKillMoveType;
    }
    // Tests this kill move against the victim at its place and, on success, starts it (the play message
    // unless noMessage). The tests of the place, the camera shots and the play message are not built yet:
    // every kill move refuses, so the player's request is answered with a refusal.
    virtual bool TryAndPlay(const KX_ServerEntity_PhysicalObject* /*victim*/, uint32_t /*attackerGuid*/,
                            uint32_t /*requested*/, bool /*noMessage*/) const {
        return false;
    }

    // Ends the kill move (a participant died some other way); the flag stays for whoever asks later.
    void Finish() override {
        m_bFinished = true;
        KX_Cutscene::Finish();
    }
    bool IsFinished() const { return m_bFinished; }

    // Starting a kill move on a client from its play message, and the kill moves' camera switch: not
    // built yet (the message form records only whether the camera is used; the kill move plays while
    // IsPlaying).
    void Initialise(const KX_Msg_KillMove_Play& /*data*/, uint32_t /*attackerGuid*/, bool useCamera) {
        m_bUseCamera = useCamera;
    }
    using Tavik_Cutscene::Initialise;
    bool UsesCamera() const { return m_bUseCamera; }
    static void DisableCamera(bool disabled) { s_bCameraDisabled = disabled; }
    static bool IsCameraDisabled() { return s_bCameraDisabled; }

private:
    // Cutscenes are registered by name, and several kill moves may play at once: each pair has its own.
    static Tavik_String MakeName(uint32_t attackerGuid, uint32_t victimGuid) {
        char name[32];
        std::snprintf(name, sizeof(name), "killmove_%08x_%08x", attackerGuid, victimGuid);
        return Tavik_String(name);
    }

    uint32_t m_uAttackerGuid;
    uint32_t m_uVictimGuid;
    uint32_t m_uKillMoveType = 0;
    Tavik_Vector_3 m_xFramePosition{0.0f, 0.0f, 0.0f};
    Tavik_Matrix_3x3 m_xFrameOrientation;
    bool m_bFinished = false;
    bool m_bUseCamera = true;
    static inline bool s_bCameraDisabled = false;
};
