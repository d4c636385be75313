// A shield prop, client half: a static object that, instead of an impact effect, starts the level's
// shield effect (the placed particle effect with GUID 100915) on every hit and reports no impact.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/entities/KX_ClientEntity_StaticObject.h"

struct Tavik_Message;

class KX_ClientEntity_Shield : public KX_ClientEntity_StaticObject {
public:
    static constexpr uint16_t kClassification = 0x804F;
    // The placed effect every shield lights when hit; part of the level data.
    static constexpr uint32_t kHitEffectGuid = 100915;

    // A static object under the shield's classification, with or without interpolation.
    explicit KX_ClientEntity_Shield(bool interpolate);
    ~KX_ClientEntity_Shield() override;
    // A shield without interpolation, handed the message; null without a message or memory.
    static KX_ClientEntity_Shield* Create(const Tavik_Message* message);

    // Starts the hit effect when the level has it; nothing otherwise.
    void MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition, const Tavik_LOS_InputData& input,
                          const Tavik_LOS_OutputData& output, uint32_t value, bool flag) override;
};
