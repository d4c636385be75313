// The server half shared by every AI vehicle (the dropships and the patrol boat): an actor that physics
// does not move but that is placed every frame on its vehicle track. It travels by distance at a speed
// easing towards a target speed, turns smoothly towards the track's orientation, reacts to the track's
// point types and speed changes, follows the next track or loops at the end of its route, and may branch
// onto the next track when told to. Activation, deactivation, death and a first sighting send the level's
// static message sets. Its update carries the actor record with the roll.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/core/KX_DamageBlock.h"

class KX_Vehicle_Track;
class KX_Weapon;
class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct KX_Msg_Damage;
struct Tavik_Message;

// Which of a vehicle's static message sets to send.
enum KX_NPCACTOR_STATICMESSAGESTATE : uint32_t {
    KX_NPCACTOR_STATICMESSAGE_ACTIVATE = 0,
    KX_NPCACTOR_STATICMESSAGE_DEACTIVATE = 1,
    KX_NPCACTOR_STATICMESSAGE_DEATH = 2,
    KX_NPCACTOR_STATICMESSAGE_SIGHTING = 3,
    KX_NPCACTOR_STATICMESSAGE_COUNT = 6,
};

class KX_ServerActor_Vehicle : public KX_ServerEntity_Actor {
public:
    static constexpr uint32_t kChunkVersion = 5;
    static constexpr uint32_t kOldestChunkVersion = 3;
    static constexpr uint32_t kFirstVersionWithDistance = 5;
    static constexpr uint32_t kSavedFlagActive = 0x80000000u;
    static constexpr uint32_t kSavedFlagBranch = 0x40000000u;
    // More static-message words than this make a record unreadable.
    static constexpr uint32_t kMaxStaticMessageWords = 64;
    static constexpr uint16_t kNoStaticMessages = 0xFFFF;

    static constexpr uint32_t STATE_FOLLOWING_TRACK = 0;

    static constexpr float kDefaultSpeed = 10.0f;
    static constexpr float kSpeedChangeRate = 5.0f;  // units per second squared
    static constexpr float kDefaultTurnGain = 5.0f;
    static constexpr float kDefaultTurnAcceleration = 3.14159274f;

    static constexpr uint16_t kMessageRequestCreate = 87;
    static constexpr uint16_t kMessageActivate = 3;
    static constexpr uint16_t kMessageDeactivate = 4;
    static constexpr uint16_t kMessageBranch = 0x8018;

    // The wrecks' own damage.
    static const KX_DamageBlock xDEATH_DAMAGE;

    // The most derived class names the entity and the engine physical object (its box); a vehicle made
    // alone (tests, the patrol boat's shell) uses this one.
    KX_ServerActor_Vehicle(uint32_t guid, int32_t bbIndex);
    ~KX_ServerActor_Vehicle() override;

    // ---- Level and save record: the vehicle's own part first, then the actor's. ----
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Versions 3 to 5 (the distance from 5 on). Another version reads nothing past its version word and
    // leaves the vehicle as it was. A record whose static-message count exceeds the words left (or 64),
    // or whose track name has no NUL within 512 bytes, is refused (false).
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // Whether the vehicle record at the reader's position is of a version this reader takes (looked at,
    // not read): a subclass whose own fields follow the vehicle's reads them only then, since after a
    // refused vehicle record the reader is not behind it.
    static bool IsReadableRecord(const Tavik_DataReader& reader);
    // Keeps a level's creation record and initialises the new vehicle from it; a record it cannot keep
    // or read leaves the stream in error (the vehicle stays, as made).
    static void ReadCreationRecord(KX_ServerActor_Vehicle& vehicle, Tavik_Chunk_Stream& data);

    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;
    void MakeClientUpdateMessage() override;
    void MakeDeadByMessage(const KX_Msg_Damage* message) override;
    bool IsActive() const override { return m_bActive; }
    void Respawn(const Tavik_Vector_3* position, const Tavik_Euler_3* orientation) override;

    Tavik_Vector_3 GetVelocity() const override { return m_xVelocity; }
    // Called with the track position before it is applied; the base keeps it.
    virtual void AdjustPosition(Tavik_Vector_3& /*position*/) const {}
    // The base branches at a branch point when asked to; subclasses call it first.
    virtual void HandleNewPointType(uint32_t type);
    virtual bool IsAllowedToStop() const { return false; }
    // Whether a stored state means something to this class; a record's unknown state reads as 0.
    virtual bool IsKnownState(uint32_t state) const { return state == STATE_FOLLOWING_TRACK; }
    // Moves the vehicle along the given track, its current one as the update found it (null when no track
    // has its hash); runs only in state 0.
    virtual void UpdateMoving(const KX_Vehicle_Track* track);

    // Sends one of the static message sets (nothing for a set of 0xFFFF).
    void SendStaticMessages(KX_NPCACTOR_STATICMESSAGESTATE state);

    // Turns the current orientation towards the wanted one, each Euler angle the shorter way round at
    // gain x remaining angle per second, its angular speed changing by at most acceleration per second.
    static void TurnTowardsOrientation(Tavik_Matrix_3x3* current, Tavik_Euler_3* angularSpeed,
                                       const Tavik_Matrix_3x3& wanted, float gain, float acceleration);

    // The current track, looked up by its hash (null when no track has it).
    KX_Vehicle_Track* FindCurrentTrack() const;
    // Makes the named track the current one (the hash is recomputed from the name).
    void SetTrackName(const char* name);
    // Moves onto the current track's next track, at the distance of its point nearest to the vehicle.
    void ChangeToNextTrack(const KX_Vehicle_Track& current);

    uint32_t GetState() const { return m_uState; }
    void SetState(uint32_t state) { m_uState = state; }
    uint32_t GetPointType() const { return m_uPointType; }
    uint32_t GetLastPoint() const { return m_uLastPoint; }
    float GetSpeed() const { return m_fSpeed; }
    void SetSpeed(float speed) { m_fSpeed = speed; }
    float GetTargetSpeed() const { return m_fTargetSpeed; }
    void SetTargetSpeed(float speed) { m_fTargetSpeed = speed; }
    float GetStartSpeed() const { return m_fStartSpeed; }
    void SetStartSpeed(float speed) { m_fStartSpeed = speed; }
    float GetDistance() const { return m_fDistance; }
    void SetDistance(float distance) { m_fDistance = distance; }
    float GetTurnGain() const { return m_fTurnGain; }
    void SetTurnGain(float gain) { m_fTurnGain = gain; }
    uint32_t GetTrackHash() const { return m_uTrackHash; }
    const Tavik_String& GetTrackName() const { return m_xTrackName; }
    uint16_t GetStaticMessageSet(uint32_t index) const {
        return index < KX_NPCACTOR_STATICMESSAGE_COUNT ? m_ausStaticMessages[index] : kNoStaticMessages;
    }
    void SetStaticMessageSet(uint32_t index, uint16_t set) {
        if (index < KX_NPCACTOR_STATICMESSAGE_COUNT) {
            m_ausStaticMessages[index] = set;
        }
    }
    void SetActive(bool active) { m_bActive = active; }
    bool IsBranchRequested() const { return m_bBranchRequested; }

    static KX_ServerActor_Vehicle* FindVehicle(uint32_t guid) { return s_xList.FindObject(guid); }
    static Tavik_Hashed_List<KX_ServerActor_Vehicle> s_xList;

protected:
    // A frame of the mounted cannon's weapon, its firing shown on the hull's animation flags.
    void UpdateCannonWeapon(KX_Weapon& cannon);
    // A dropship's death: nothing when it is dead already (false); else the vehicle's death, the death
    // effect at the hull and the wreck launched from there.
    bool DieIntoWreck(const KX_Msg_Damage* message, uint32_t deathEffect, uint16_t wreckType);
    uint32_t m_uState = STATE_FOLLOWING_TRACK;
    uint32_t m_uPointType = 0;
    uint32_t m_uLastPoint = 0;
    float m_fSpeed = kDefaultSpeed;
    float m_fTargetSpeed = kDefaultSpeed;
    float m_fStartSpeed = kDefaultSpeed;
    float m_fDistance = 0.0f;
    float m_fTurnGain = kDefaultTurnGain;
    float m_fTurnAcceleration = kDefaultTurnAcceleration;
    Tavik_Euler_3 m_xAngularSpeed;
    Tavik_Vector_3 m_xVelocity;
    uint32_t m_uTrackHash = 0;
    Tavik_String m_xTrackName;
    uint16_t m_ausStaticMessages[KX_NPCACTOR_STATICMESSAGE_COUNT] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    bool m_bActive = true;
    bool m_bBranchRequested = false;

private:
    // Teleports to (or respawns at, when dead) the start of the track and sends set 0.
    void Activate();
};
