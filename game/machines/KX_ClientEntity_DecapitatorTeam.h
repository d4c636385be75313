// A team of decapitator drones, client half: it has no body of its own. It mirrors the team's state
// and plays the swarm's sounds, one loop for every two drones (at most three), at the drones' centroid.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Client.h"

struct Tavik_Message;

class KX_ClientEntity_DecapitatorTeam : public Tavik_Entity_Client {
public:
    static constexpr uint16_t kClassification = 0x8017;
    static constexpr uint32_t kNone = 999;
    static constexpr uint32_t kMaxMembers = 12;
    static constexpr uint32_t kMaxLoops = 3;
    // The pending state once it has been acted on.
    static constexpr uint32_t kStateDone = 4;
    static constexpr float kCentroidPeriod = 1.0f;

    // Sound ids of the loaded banks.
    static constexpr uint32_t kLoopDormant = 1325;
    static constexpr uint32_t kLoopSearching = 1326;
    static constexpr uint32_t kLoopAttacking = 1327;
    static constexpr uint32_t kShotSearching = 1328;
    static constexpr uint32_t kShotAttacking = 1329;

    // Registers under the GUID the entity system holds for the message (its source's) and joins the
    // updateable list; the message itself is handled by Create.
    explicit KX_ClientEntity_DecapitatorTeam(const Tavik_Message& message);
    // Stops its sounds and leaves the updateable list.
    ~KX_ClientEntity_DecapitatorTeam() override;
    // The client twin of the message's source, given the create message; null without a message or memory.
    static KX_ClientEntity_DecapitatorTeam* Create(const Tavik_Message* message);

    // 0x8066 create, 0x8067 state, 0x8068 member destroyed; a payload too short is taken as none.
    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;
    // The one-shot and the loops of a state; the scrambled state (and any other) changes nothing.
    void ImplementState(uint32_t state);
    // Clears the member's slot and drops the loops the smaller swarm no longer has. A GUID no slot holds
    // changes nothing.
    void DecapitatorDestroyed(uint32_t guid);

    uint32_t GetPendingState() const { return m_uPendingState; }
    bool IsHidden() const { return m_bHidden; }
    bool HasSeenMembers() const { return m_bMembersSeen; }
    uint8_t GetLiveMemberCount() const { return m_ucLiveMembers; }
    uint8_t GetSoundCount() const { return m_ucSoundCount; }
    int32_t GetLoop(uint32_t index) const { return index < kMaxLoops ? m_aiLoops[index] : -1; }
    uint32_t GetMember(uint32_t slot) const { return slot < kMaxMembers ? m_auMembers[slot] : kNone; }
    const Tavik_Vector_3& GetCentroid() const { return m_xCentroid; }

    // Loops for a number of live drones: one for every two, at most three.
    static uint8_t SoundCountFor(uint8_t members);

private:
    void StopLoopsFrom(uint32_t first);
    void RecomputeCentroid();

    uint32_t m_uPendingState = 0;
    bool m_bMembersSeen = false;
    bool m_bHidden = false;
    float m_fCentroidTimer = 0.0f;
    uint8_t m_ucLiveMembers = 0;
    uint32_t m_auMembers[kMaxMembers];
    uint8_t m_ucSoundCount = 0;
    int32_t m_aiLoops[kMaxLoops] = {-1, -1, -1};
    Tavik_Vector_3 m_xCentroid;
};
