// A bomblet of a fragment mortar shell, client half: a grenade twin (classification 0x8002 whatever its
// entity type) without the fuse tick whose trail shows whoever fired it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ClientEntity_Grenade.h"

struct Tavik_Message;

class KX_ClientEntity_FragmentMortar_Bomblet : public KX_ClientEntity_Grenade {
public:
    static constexpr uint16_t kEntityType = 0x8020;
    static constexpr uint32_t kTrailEffect = 0x7C9B35A5u;

    explicit KX_ClientEntity_FragmentMortar_Bomblet(const Tavik_Message& message);
    ~KX_ClientEntity_FragmentMortar_Bomblet() override;
    // The client twin of the message's source entity, started from a whole projectile update; null for
    // anything else or without memory.
    static KX_ClientEntity_FragmentMortar_Bomblet* Create(const Tavik_Message* message);

    uint32_t GetTrailEffectHashID() const override { return kTrailEffect; }
};
