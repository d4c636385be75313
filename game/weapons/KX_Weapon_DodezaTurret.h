// The planted rifle's own weapon (weapon id 22): the turret fires it as a plain hitscan gun on the rifle's
// model with its magazine, and with the silencer when the rifle was planted silenced (its quieter sound
// too). Its save block keeps the silencer.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Tabled.h"

class KX_Weapon_DodezaTurret : public KX_Weapon_Tabled {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axSounds[NUM_BASE_STATES];
    static const StateSoundData s_axSilencedSounds[NUM_BASE_STATES];
    static constexpr uint32_t kMagazineAttachment = 0x6077B7F4u;
    static constexpr uint32_t kMagazineSkin = 0x05D8497Bu;
    static constexpr uint32_t kMagazineMarker = 0x0001A553u;
    static constexpr uint32_t kBarrelAttachment = 0xACC75FA6u;
    static constexpr uint32_t kSilencerSkin = 0x1AA39FF1u;
    static constexpr uint32_t kSilencerPose = 0x06752C74u;
    static constexpr uint32_t kBarrelMarker = 0xC0AA4661u;
    static constexpr uint32_t kSaveVersion = 0;

    explicit KX_Weapon_DodezaTurret(uint32_t ownerGuid);

    // 10 to 20 rounds, one draw of the shared generator.
    int32_t GetNPCBurstLength() const override;
    uint32_t GetAnimState(bool alternative) const override { return alternative ? 1u : 0u; }
    bool IsSilenced() const override { return m_bHasSilencer; }
    bool HasSilencer() const { return m_bHasSilencer; }
    // Stores the flag and fits or hides the silencer to match.
    void SetHasSilencer(bool silenced);

    void SetupAttachment() override;
    void SetupBarrelAttachment();
    void HideAttachment(bool hide) override;
    void RemoveAttachment() override;

    // ---- Save block: the weapon's part, version 0, the silencer word ----
    uint32_t GetChunkBufferSize() const override { return KX_Weapon_Tabled::GetChunkBufferSize() + 8; }
    bool FillInChunkBuffer(Tavik_DataWriter& writer) const override;
    bool InitialiseFromChunkBuffer(uint32_t version, Tavik_DataReader& reader) override;

private:
    bool IsClientCopy() const { return (m_uFlags & (FLAG_SERVER | FLAG_AI)) == 0; }

    bool m_bHasSilencer = false;
};
