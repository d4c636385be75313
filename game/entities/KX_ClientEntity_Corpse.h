// A dead body placed as scenery, client half: a static object that shows no impact effect and sends no
// impact report when shot (the damage still reaches the server half), and is updated every frame so
// that its physics object moves it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ClientEntity_StaticObject.h"

struct Tavik_Message;

class KX_ClientEntity_Corpse : public KX_ClientEntity_StaticObject {
public:
    static constexpr uint16_t kClassification = 0x801A;

    // A static object without interpolation, on the updateable list and in s_xList.
    explicit KX_ClientEntity_Corpse(const Tavik_Message& message);
    ~KX_ClientEntity_Corpse() override;
    // The client twin of the message's source entity, handed the message; null without a message or memory.
    static KX_ClientEntity_Corpse* Create(const Tavik_Message* message);

    // Nothing: a body shows no impact and reports none.
    void MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition, const Tavik_LOS_InputData& input,
                          const Tavik_LOS_OutputData& output, uint32_t value, bool flag) override;

    static Tavik_Hashed_List<KX_ClientEntity_Corpse> s_xList;
};
