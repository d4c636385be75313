// A kill move playing as a cutscene: the attacker and the victim take part in it, and neither may be
// harmed by anything else while it plays.
#pragma once

#include <cstdio>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"
#include "game/cutscene/KX_Cutscene.h"

class KX_Cutscene_KillMove : public KX_Cutscene {
public:
    static constexpr int32_t kCutsceneType = 1000;

    KX_Cutscene_KillMove(uint32_t attackerGuid, uint32_t victimGuid)
        : KX_Cutscene(MakeName(attackerGuid, victimGuid)), m_uAttackerGuid(attackerGuid), m_uVictimGuid(victimGuid) {}

    int32_t GetCutsceneType() const override { return kCutsceneType; }
    // A kill move neither stops the players nor silences the fight around it.
    bool ShouldResetPlayerOnInitialise(uint32_t /*playerGuid*/) const override { return false; }
    bool ShouldPauseOtherSounds() const override { return false; }

    uint32_t GetAttackerGuid() const { return m_uAttackerGuid; }
    uint32_t GetVictimGuid() const { return m_uVictimGuid; }
    bool HasParticipant(uint32_t guid) const { return guid == m_uAttackerGuid || guid == m_uVictimGuid; }

    // Ends the kill move (a participant died some other way); the flag stays for whoever asks later.
    void Finish() override {
        m_bFinished = true;
        KX_Cutscene::Finish();
    }
    bool IsFinished() const { return m_bFinished; }

private:
    // Cutscenes are registered by name, and several kill moves may play at once: each pair has its own.
    static Tavik_String MakeName(uint32_t attackerGuid, uint32_t victimGuid) {
        char name[32];
        std::snprintf(name, sizeof(name), "killmove_%08x_%08x", attackerGuid, victimGuid);
        return Tavik_String(name);
    }

    uint32_t m_uAttackerGuid;
    uint32_t m_uVictimGuid;
    bool m_bFinished = false;
};
