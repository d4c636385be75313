// The planted-rifle turret (character type 5), client half. It shows the tripod with the rifle on it,
// unfolds and folds the tripod when its AI switches it on and off (anim flags 49 and 52), turns the head
// towards the way the server turret faces at no more than 90 degrees a second, and sits the turret's
// weapon on the head's "gun" marker. Players never aim at it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_ClientEntity_Actor.h"

struct KX_Msg_Actor_Create;

class KX_ClientActor_DodezaTurret : public KX_ClientEntity_Actor {
public:
    static constexpr uint32_t kSkinTripod = 0xCC6A0CBAu;  // "tripod"
    static constexpr uint32_t kAnimFoldedTripod = 0x22D2EC39u;
    static constexpr uint32_t kAnimFoldedOther = 0x581FF49Au;
    static constexpr uint32_t kAnimUnfold = 0xA4A5CA3Fu;
    static constexpr uint32_t kAnimFold = 0x7F5E247Cu;
    // One full turn of the head over the clip's length.
    static constexpr uint32_t kAnimHeadTurn = 0x54599DEEu;
    static constexpr uint32_t kAnimFlagSwitchedOn = 49;
    static constexpr uint32_t kAnimFlagPaused = 52;
    static constexpr uint32_t kWeaponTurret = 22;
    static constexpr float kHeadHeight = 1.6f;
    static constexpr float kHeadTurnRate = 1.5707964f;  // radians per second

    KX_ClientActor_DodezaTurret();
    ~KX_ClientActor_DodezaTurret() override;
    // Made and initialised from its create message; shown unfolded unless the message says paused. Null
    // for no message or when memory runs out.
    static KX_ClientActor_DodezaTurret* Create(const KX_Msg_Actor_Create* message);

    void SetSkin(uint32_t skin) override;
    int32_t AddSecondaryAnim(uint32_t /*layer*/, int32_t /*mode*/, float /*weight*/) override { return -1; }
    void SetCurrentWeapon(uint32_t weaponId) override;
    uint32_t GetWeaponMarkerID() const override;
    void UpdateAnimation() override;
    void GetHeadPosition(Tavik_Vector_3& out) const override;
    uint32_t GetBlipColour() const override { return 0xFF40FF40u; }
    // Unfolded or unfolding, not folding back.
    bool IsActivated() const;

    // One frame of the head's turn from `headYaw` towards `target` (both radians): the shorter way, at
    // most kHeadTurnRate * dt; the answer is in [0, 2 pi).
    static float TurnHead(float headYaw, float target, float dt);

    float GetHeadYaw() const { return m_fHeadYaw; }
    int32_t GetHeadAnimation() const { return m_iHeadAnimation; }

    // Set by the local player when he plants a silenced rifle; the turret's weapon then fires silenced.
    static bool s_bSilenced;
    // Every live turret, 4 buckets by GUID.
    static Tavik_Hashed_List<KX_ClientActor_DodezaTurret> s_xList;

protected:
    explicit KX_ClientActor_DodezaTurret(uint16_t classification);

private:
    // Places the weapon's model so that its "turret" marker sits on the head's "gun" marker.
    void PlaceWeapon();

    int32_t m_iHeadAnimation = -1;
    float m_fHeadYaw = 0.0f;
};
