// A place where the player is meant to lay micro mines, client half. A player without the micro-mine
// feature in the inventory cannot use it, nobody can once it is on, and while any volume is on the
// local player's mine handling and the HUD's hints change (AnyVolumesOn).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ClientEntity_UsableStaticObject.h"

struct Tavik_Message;

class KX_ClientEntity_MicroMinePlacementVolume : public KX_ClientEntity_UsableStaticObject {
public:
    static constexpr uint16_t kClassification = 0x801B;
    // The prompt shown to a player who can use the volume.
    static constexpr int32_t kUsePromptText = 610;
    // The inventory feature that lets a player lay micro mines.
    static constexpr uint32_t kMicroMineFeature = 2;

    // Takes the classification the message carries (0x801B when it carries none), handles the message
    // and joins s_xList.
    explicit KX_ClientEntity_MicroMinePlacementVolume(const Tavik_Message& message);
    ~KX_ClientEntity_MicroMinePlacementVolume() override;
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_MicroMinePlacementVolume* Create(const Tavik_Message* message);

    // False for a live player whose inventory lacks the micro-mine feature; otherwise the usable
    // object's test while the volume is off.
    bool CanUse(uint32_t userGuid) const override;
    const char16_t* GetUseMessage(uint32_t index) const override;

    // Whether any volume on this client is switched on.
    static bool AnyVolumesOn();

    static Tavik_Hashed_List<KX_ClientEntity_MicroMinePlacementVolume> s_xList;
};
