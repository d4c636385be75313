// A fragment mortar shell, client half: a grenade twin (classification 0x8002 whatever its entity type)
// without the fuse tick whose trail shows whoever fired it. On story level 8 it is shown where each update puts it, without interpolation (the server sends its
// update every frame there).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ClientEntity_Grenade.h"

struct Tavik_Message;

class KX_ClientEntity_FragmentMortar_Shell : public KX_ClientEntity_Grenade {
public:
    static constexpr uint16_t kEntityType = 0x801F;
    static constexpr uint32_t kTrailEffect = 0xF6C29ED9u;
    static constexpr uint32_t kUninterpolatedLevel = 8;

    explicit KX_ClientEntity_FragmentMortar_Shell(const Tavik_Message& message);
    ~KX_ClientEntity_FragmentMortar_Shell() override;
    // The client twin of the message's source entity, started from a whole projectile update; null for
    // anything else or without memory.
    static KX_ClientEntity_FragmentMortar_Shell* Create(const Tavik_Message* message);

    uint32_t GetTrailEffectHashID() const override { return kTrailEffect; }
};
