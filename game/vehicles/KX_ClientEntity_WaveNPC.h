// A wave NPC (a scripted enemy that rides a cutscene track), client half: the client twin of an
// animated cutscene actor, made from the NPC's standard update (0x806E). Each kind of wave NPC has a
// class of its own on this one.
// Not built yet: a shell that stands for every kind, keeps its kind and builds its hierarchy part from
// the update; it neither animates nor draws.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorHierarchy.h"

struct KX_Msg_WaveNPC_ClientUpdateStandard;

class KX_ClientEntity_WaveNPC : public Tavik_ClientEntity_ServerCutsceneActorHierarchy {
public:
    // Registers under the GUID the entity system holds for the message (its source's).
    explicit KX_ClientEntity_WaveNPC(const KX_Msg_WaveNPC_ClientUpdateStandard& update);
    // The NPC of the update's kind; null without an update, for kind 4 and for numbers that name no
    // kind, or when memory runs out.
    static KX_ClientEntity_WaveNPC* Create(const KX_Msg_WaveNPC_ClientUpdateStandard* update);

    int32_t GetKind() const { return m_iKind; }

    // The client wave NPC with the GUID, or null.
    static KX_ClientEntity_WaveNPC* FindEntity(uint32_t guid);
    // Where its weapon's muzzle is in the world: the muzzle marker of its model, else its own place.
    void GetMuzzlePositionAndOrientation(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const;

private:
    int32_t m_iKind;
};
