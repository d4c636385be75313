// The position-seeking bomb (entity type 0x802D): it falls faster than the base bomb (20 per second per
// second, up to 30) and bursts with a blast where it lands. Its dropper's forward motion is added at
// launch, so it keeps it as it falls.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "game/core/KX_DamageBlock.h"
#include "game/weapons/KX_ServerEntity_SunLegionBomb.h"

class KX_ServerEntity_PosSeekingSunLegionBomb : public KX_ServerEntity_SunLegionBomb {
public:
    static constexpr uint16_t kClassification = 0x802D;
    static constexpr uint32_t kWeaponID = 82;
    static constexpr float kBlastRadius = 7.0f;
    static const KX_DamageBlock xDAMAGE;

    explicit KX_ServerEntity_PosSeekingSunLegionBomb(uint32_t guid);
    ~KX_ServerEntity_PosSeekingSunLegionBomb() override;
    static KX_ServerEntity_PosSeekingSunLegionBomb* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_PosSeekingSunLegionBomb(guid), data);
    }

    void OnLaunch() override {}
    // The base burst, then the blast; once.
    void TimerReachedZero() override;
};
