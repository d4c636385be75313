// Dazidi's errand to the local player: he walks over (re-aiming at the player every second once the
// player has moved a metre), and within 2 m of a player standing still he hands over: health packs set
// to 3, or ammunition (6 clips) and frag grenades to the maximum. The errand is given up after 10 s,
// when he stops more than 3 m short, or when the player moves faster than 1 m/s.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_ClientActor_Player;

class KX_AI_Behaviour_DazidiTopUpPlayer : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_NOTHING_TO_DO = 0,
        STATE_WALKING_WITH_HEALTH = 1,
        STATE_HANDING_HEALTH = 2,
        STATE_WALKING_WITH_AMMO = 3,
        STATE_HANDING_AMMO = 4,
        STATE_DONE = 5,
        STATE_GIVEN_UP = 6,
    };
    static constexpr uint32_t kItemFragGrenade = 6;
    static constexpr uint32_t kItemHealthPack = 11;
    static constexpr uint32_t kHealthPacksGiven = 3;
    static constexpr uint32_t kClipsGiven = 6;
    static constexpr uint32_t kUnlimitedRounds = 0xFFFFFFFFu;
    static constexpr float kErrandTime = 10.0f;
    static constexpr float kReaimTime = 1.0f;
    static constexpr float kHandOverTime = 2.5f;
    static constexpr float kReachedDistanceSq = 4.0f;
    static constexpr float kTooFarDistanceSq = 9.0f;
    static constexpr float kPlayerMovingSpeedSq = 1.0f;
    static constexpr float kReaimMoveSq = 1.0f;
    static constexpr uint32_t kAnimHandHealth = 19;
    static constexpr uint32_t kAnimHandAmmo = 20;
    static constexpr uint32_t kSpeechHealth = 18;
    static constexpr uint32_t kSpeechAmmo = 17;

    KX_AI_Behaviour_DazidiTopUpPlayer(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_DazidiTopUpPlayer() override;

    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t /*a*/, uint32_t /*b*/) override {}

    // Fewer than 2 health packs, a current weapon short of a clip (unlimited rounds never are), or fewer
    // frag grenades than half the most that can be carried.
    static bool NeedsSupplies(const KX_ClientActor_Player& player);
    // The local player 0, alive with an inventory, needs supplies.
    static bool PlayerNeedsSupplies();
    // The local player 0 when alive with an inventory.
    static KX_ClientActor_Player* ServedPlayer();

    int32_t GetState() const { return m_iState; }
    float GetTimer() const { return m_fTimer; }
    const Tavik_Vector_3& GetTargetPosition() const { return m_xTargetPosition; }

private:
    static bool ShortOfAmmunition(const KX_ClientActor_Player& player);
    static bool ShortOfGrenades(const KX_ClientActor_Player& player);
    void StartErrand(int32_t state, const Tavik_Vector_3& playerPosition);
    void HandOver(KX_ClientActor_Player& player);

    int32_t m_iState = STATE_NOTHING_TO_DO;
    float m_fTimer = 0.0f;
    Tavik_Vector_3 m_xTargetPosition;
    float m_fReaimTimer = 0.0f;
};
