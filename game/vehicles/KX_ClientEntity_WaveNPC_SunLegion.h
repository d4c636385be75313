// The Daz Ezidiv bomber wave NPC, client half: once dead it trails smoke from its engine, and a quarter
// of a second before its dead time ends (when the server throws its wreck) its engine bursts. It shows
// on the flak cannon's radar, and the server half finds its engine through the list of bombers.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"

class KX_ClientEntity_WaveNPC_SunLegion : public KX_ClientEntity_WaveNPC {
public:
    static constexpr uint32_t kEngineMarker = 0xA32CE648u;
    static constexpr uint32_t kSmokeEffect = 0x7820A90Bu;
    static constexpr uint32_t kBurstEffect = 0xE43C275Eu;
    static constexpr uint32_t kHitEffect = 0x13AB2B5Eu;
    static constexpr uint16_t kEffectFlags = 47;
    // How long before the end of the dead time the engine bursts.
    static constexpr float kBurstLead = 0.25f;

    // Joins the bombers' list and the flak cannon's radar list.
    explicit KX_ClientEntity_WaveNPC_SunLegion(const KX_Msg_WaveNPC_ClientUpdateStandard& update);
    // Stops the smoke and leaves both lists.
    ~KX_ClientEntity_WaveNPC_SunLegion() override;

    // 0x806C starts the smoke at the engine first; every message then goes to the base.
    bool HandleMessage(const Tavik_Message* message) override;
    // The base's dead timer and fade, the smoke kept at the engine, and the burst once.
    void StateDead() override;
    uint32_t GetHitEffectHashID(KX_WEAPON_ID /*weapon*/, int32_t /*hitLocation*/) const override { return kHitEffect; }

    uint32_t GetSmokeEffect() const { return m_uSmokeEffect; }
    bool HasExploded() const { return m_bExploded; }

    static Tavik_Hashed_List<KX_ClientEntity_WaveNPC_SunLegion> s_xList;

private:
    // Moves the smoke to the engine when both exist.
    void PlaceSmokeAtEngine();

    uint32_t m_uSmokeEffect = 0;
    bool m_bExploded = false;
};
