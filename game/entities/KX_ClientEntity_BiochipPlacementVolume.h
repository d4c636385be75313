// A place where a bio-chip is set down or rests, client half: made from its create message (0x8059), with
// the chip type and second GUID the server sent. It is drawn only while the chip is placed, offers its
// prompt (texts 734-737 by chip and state) to a living player who may use it, and starts the player's
// part of placing or taking the chip; the chip itself moves by the messages the use animation sends.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/core/KX_NameIDs.h"
#include "game/entities/KX_ClientEntity_UsableStaticObject.h"

struct Tavik_Message;
struct KX_Msg_BiochipVolume_Create;

class KX_ClientEntity_BiochipPlacementVolume : public KX_ClientEntity_UsableStaticObject {
public:
    static constexpr uint16_t kClassification = 0x8013;
    static constexpr uint16_t kMessageCreate = 0x8059;
    static constexpr uint16_t kMessageTurretPause = 0x8069;
    static constexpr uint16_t kMessageTurretToggle = 0x806B;
    static constexpr int32_t kUsePriority = 2;
    static constexpr uint32_t kRifleWeaponType = 3;
    static constexpr uint32_t kTripodUseAnim = 91;
    static constexpr int32_t kPlantedHint = 64;
    static constexpr int32_t kPlantHint = 76;
    static constexpr uint32_t kPanelTextTake = 258;
    static constexpr uint32_t kPanelTextPlant = 272;
    // The Zoru chip's model on the player, and its animations and the held weapon's while it is set down
    // (off) or picked up (on).
    static constexpr uint32_t kZoruAttachment = KX_NameID::kZoru;
    static constexpr uint32_t kZoruPlaceAnim = 0xB48C6F17;
    static constexpr uint32_t kZoruTakeAnim = 0xD29FEBA0;
    static constexpr uint32_t kWeaponPlaceAnim = 0x3356AFD6;
    static constexpr uint32_t kWeaponTakeAnim = 0x2D1DC2C1;

    // Takes the classification the message carries (0x8013 when it carries none), reads the create
    // message and joins s_xList.
    explicit KX_ClientEntity_BiochipPlacementVolume(const Tavik_Message& message);
    ~KX_ClientEntity_BiochipPlacementVolume() override;
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_BiochipPlacementVolume* Create(const Tavik_Message* message);

    // 0x8059, read only whole; the rest to the usable static object.
    bool HandleMessage(const Tavik_Message* message) override;
    // Drawn only while the chip is placed.
    void Render() override;
    void ProcessBiochipCreateMessage(const KX_Msg_BiochipVolume_Create& create, float time);
    // The player's part of placing or taking the chip; answers the animation to play.
    uint32_t Use(uint32_t userGuid) override;
    // A living local player only; an empty volume only for one who carries the chip.
    bool CanUse(uint32_t userGuid) const override;
    int32_t GetUsePriority(uint32_t userGuid) const override;
    // Null while disabled and for a chip type outside the table.
    const char16_t* GetUseMessage(uint32_t index) const override;

    // Asks the first volume that holds the planted rifle to switch its turret between paused and
    // running. Always true.
    static bool ToggleDodezaPauseState(int unused);

    // The prompt's text id for a chip and state; 0 for a chip outside the table.
    static uint32_t GetPromptText(uint32_t chip, bool on);

    uint32_t GetChipType() const { return m_uChipType; }
    uint32_t GetSecondGuid() const { return m_uSecondGuid; }

    static Tavik_Hashed_List<KX_ClientEntity_BiochipPlacementVolume> s_xList;

private:
    uint32_t m_uChipType = 0;
    uint32_t m_uSecondGuid = 999;
};
