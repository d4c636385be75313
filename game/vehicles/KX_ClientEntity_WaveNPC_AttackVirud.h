// A wave's attack dropship, client half: the base wave NPC's model on its track, listed where the
// server half finds its rocket markers, the flak gunner's radar looks for aircraft and the Vizaz
// launcher for targets, with a hit effect of its own. The traitor general's dropship is one of these.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"

class KX_ClientEntity_WaveNPC_AttackVirud : public KX_ClientEntity_WaveNPC {
public:
    static constexpr uint32_t kHitEffect = 0x13AB2B5Eu;

    explicit KX_ClientEntity_WaveNPC_AttackVirud(const KX_Msg_WaveNPC_ClientUpdateStandard& update);
    ~KX_ClientEntity_WaveNPC_AttackVirud() override;

    uint32_t GetHitEffectHashID(KX_WEAPON_ID weapon, int32_t hitLocation) const override;

    // The listed dropship (of either kind) with the GUID, not a destroyed one; or null.
    static KX_ClientEntity_WaveNPC_AttackVirud* FindAttackVirud(uint32_t guid) { return s_xList.FindObject(guid); }

    // Every wave dropship of both kinds, two buckets by GUID.
    static Tavik_Hashed_List<KX_ClientEntity_WaveNPC_AttackVirud> s_xList;
};
