// The traitor general's dropship in a wave, client half: the wave attack dropship with three armour
// plates hung on its model (left, right, back), which the level knocks off one at a time; a plate
// thrown off tumbles away as debris with a burst of sparks.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_AttackVirud.h"

struct KX_Msg_WaveNPC_ArmourPlateOff;

class KX_ClientEntity_WaveNPC_TraitorGeneralVirud : public KX_ClientEntity_WaveNPC_AttackVirud {
public:
    static constexpr uint32_t kPlateCount = 3;
    static constexpr uint32_t auTRAITOR_GENERAL_VIRUD_ARMOUR_SKINS[kPlateCount] = {0x86182007u, 0x117DA4BCu,
                                                                                   0xCE9E6FE4u};
    // Each plate hangs at its marker under an attachment ID of the same number.
    static constexpr uint32_t auTRAITOR_GENERAL_VIRUD_ARMOUR_MARKERS[kPlateCount] = {0xA4315EA8u, 0x63BAAAF3u,
                                                                                     0x9E64BDC8u};
    static constexpr uint32_t auTRAITOR_GENERAL_VIRUD_ARMOUR_ATTACH_IDS[kPlateCount] = {0xA4315EA8u, 0x63BAAAF3u,
                                                                                        0x9E64BDC8u};
    static constexpr uint32_t kRestAnim = 0x581FF49Au;  // "standard_rest_anim"
    static constexpr uint32_t kPlateBurstEffect = 0xDCC6244Bu;
    static constexpr uint32_t kPlateBurstParameter = 47;
    static constexpr float kPlateLifetime = 5.0f;
    static constexpr float kPlateSpin = 2.0f;

    explicit KX_ClientEntity_WaveNPC_TraitorGeneralVirud(const KX_Msg_WaveNPC_ClientUpdateStandard& update);

    // 0x801E knocks a plate off (a short one does nothing); the rest go to the dropship.
    bool HandleMessage(const Tavik_Message* message) override;

    // Whether the plate of table entry 0-2 still hangs on the model.
    bool HasPlate(uint32_t index) const;

private:
    void KnockPlateOff(const KX_Msg_WaveNPC_ArmourPlateOff& plate);
};
