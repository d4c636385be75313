// The base of the game's NPC cutscene actors: a server hierarchy actor whose entity is a fighting NPC
// that may die and go before the actor does.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"

class KX_ServerCutscene_Actor_NPC : public Tavik_ServerCutscene_Actor_Hierarchy {
public:
    static constexpr int32_t kKind = 1001;

    explicit KX_ServerCutscene_Actor_NPC(Tavik_Cutscene* cutscene) : Tavik_ServerCutscene_Actor_Hierarchy(cutscene) {
        m_iKind = kKind;
    }

    // Drops the actor's reference to its entity without destroying it.
    virtual void ReleaseEntity() { ForgetEntity(); }
};
