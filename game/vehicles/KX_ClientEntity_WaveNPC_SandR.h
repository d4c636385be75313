// The SandR wave NPC (a Duzarer with its rider), client half: the rider carries a rifle and leans his aim
// left or right with animation layers weighted by how far the server's aim turns from the body, and the
// SandRs as a group shout battle cries and grunts, one of each every one to three seconds from a living
// SandR chosen at random.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"

class KX_ClientEntity_WaveNPC_SandR : public KX_ClientEntity_WaveNPC {
public:
    static constexpr uint32_t kGunSkin = 0x2467B34Cu;
    // Layers on the model: run aim, run aim left, run aim right, shoot.
    static constexpr uint32_t kRunAimAnim = 0xAC254E8Cu;
    static constexpr uint32_t kRunAimLeftAnim = 0x314F41DAu;
    static constexpr uint32_t kRunAimRightAnim = 0xF8EF5AA9u;
    static constexpr uint32_t kShootAnim = 0x47DEAFDAu;
    static constexpr int32_t kLayerRunAim = 0;
    static constexpr int32_t kLayerRunAimLeft = 1;
    static constexpr int32_t kLayerRunAimRight = 2;
    static constexpr int32_t kLayerShoot = 3;
    static constexpr int kLayerMode = 0x11;
    // A side layer's weight reaches 1 when the aim turns this far (99 degrees) from the body.
    static constexpr float kFullAimAngle = 1.72788f;
    // The cries (1803-1807) and grunts (1800-1802) the group shares.
    static constexpr uint32_t kFirstBattleCry = 0x70B;
    static constexpr uint32_t kBattleCryCount = 5;
    static constexpr uint32_t kFirstGrunt = 0x708;
    static constexpr uint32_t kGruntCount = 3;
    static constexpr float kCryMinimumVolume = 0.25f;
    // The armoured parts of the beast: their hits are halved on the server and spark here.
    static constexpr int32_t kFirstArmourLocation = 15;
    static constexpr int32_t kLastArmourLocation = 29;
    static constexpr uint32_t kArmourHitEffect = 0xBB3F567Cu;

    // A rifle of its own; the group's first cry and grunt fall one to three seconds after the first
    // SandR is made.
    explicit KX_ClientEntity_WaveNPC_SandR(const KX_Msg_WaveNPC_ClientUpdateStandard& update);

    // A living SandR (state 0 or 1) chosen at random, or null. The draw is made even when none lives.
    static KX_ClientEntity_WaveNPC_SandR* GetRandomSAndR();

    // The clock starts again at 0 with each level: the group's shout times go with the old level, or
    // every SandR of the next one would stay silent until the clock caught up with them.
    static void ResetLevel();

    static float s_fNextBattleCryTime;
    static float s_fNextGruntTime;
    static uint32_t s_uNumSAndRs;

    // The base's, then the group's cries and grunts while alive.
    void ClientPerFrameUpdate() override;
    // The aim layers and the rifle in the hand; the rifle itself is not moved to a marker.
    void UpdateWeaponAnims() override;
    // On a death with its animation the rider lets go of what he carries and falls silent.
    void ChangeStateTo(KX_ClientNPC_State state) override;
    void SetupSound() override;
    uint32_t GetHitEffectHashID(KX_WEAPON_ID weapon, int32_t hitLocation) const override;

private:
    // Plays one of count sounds from first on a random living SandR; the next time in one to three seconds.
    static void ShoutFromGroup(uint32_t first, uint32_t count, float& nextTime, float now);
};
