// The local player's landing beyond a vaulted obstacle: the landing animation chosen by how far below
// the ground lies. A landing well short of the ground is cut at 80 % and the player falls on.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_ClientActor_Player;

class KX_Player_Move_VaultLand : public KX_Player_Move_Anim {
public:
    static constexpr uint16_t kProperties = 0xCC90;
    static constexpr float kProbeLength = 2.1f;
    // Ground farther below the landing's nominal height than this is a long drop.
    static constexpr float kLongDropSlack = 0.1f;
    static constexpr float kLongDropCut = 0.8f;
    static constexpr uint32_t kSlotFalling = 38;
    static constexpr float kFallBlend = 0.2f;
    static constexpr float kFallTime = 1.0f;

    struct Landing {
        uint32_t m_uSlot = 0;
        float m_fDrop = 0.0f;
        bool m_bLongDrop = false;
    };

    explicit KX_Player_Move_VaultLand(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool Start() override;
    bool HasFinished() const override;
    void Finish() override;

    // The landing after the vault slot from the position and orientation where it ends: a probe from
    // one unit ahead, at the vault's height, straight down.
    static Landing GetAnimToPlay(KX_ClientActor_Player& player, uint32_t vaultSlot, const Tavik_Vector_3& position,
                                 const Tavik_Matrix_3x3& orientation);
    static bool IsVaultSlot(uint32_t slot);
    bool IsLongDrop() const { return m_bLongDrop; }

private:
    bool m_bLongDrop = false;
};
