// Level entity type 0x8017: a team of up to twelve decapitator drones, server half. It has no body: it
// wakes its members, picks the actor they hunt, keeps them above the ground, confuses them inside a
// scrambler grenade's blast and blows the rest up in a chain once half of them are gone. Its client
// half only mirrors the state and plays the swarm's sounds.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
class KX_ServerEntity_Decapitator;
struct Tavik_Message;

enum KX_ServerEntity_Decapitator_State : uint32_t {
    DECAPITATOR_DORMANT = 0,
    DECAPITATOR_SEARCHING = 1,
    DECAPITATOR_ATTACKING = 2,
    DECAPITATOR_SCRAMBLED = 3,
};

class KX_ServerEntity_DecapitatorTeam : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 0x8017;
    static constexpr uint32_t kNone = 999;
    static constexpr uint32_t kMaxMembers = 12;
    static constexpr uint32_t kRecordVersion = 1;
    static constexpr uint32_t kRecordSize = 76;
    static constexpr uint32_t kOldRecordSize = 72;
    static constexpr float kDefaultTargetRadius = 10.0f;
    static constexpr float kSearchPeriod = 2.0f;
    static constexpr float kFloorPeriod = 2.1f;
    static constexpr float kFloorProbeLength = 20.0f;
    static constexpr float kHoverHeight = 1.5f;
    static constexpr float kNoFloor = 1.0e30f;
    static constexpr int32_t kCheatMachinesIgnorePlayers = 8;

    static constexpr uint16_t kMessageDestroyMembers = 2;
    static constexpr uint16_t kMessageActivate = 3;
    static constexpr uint16_t kMessageDeactivate = 4;

    explicit KX_ServerEntity_DecapitatorTeam(uint32_t guid);
    ~KX_ServerEntity_DecapitatorTeam() override;

    // Constructs the team and reads its record; null (stream in error) when it cannot.
    static KX_ServerEntity_DecapitatorTeam* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;
    bool CanBeSavedToChunk() const override { return true; }
    uint32_t GetChunkBufferSize() override { return kRecordSize; }
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Versions 1 and 0; any other reads only its version word. False (reader in error) when short.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

    // A state outside 0-3 is stored as dormant.
    void SetState(uint32_t state);
    void CalculateTeamCentroid();
    bool CalculateNearestTargetGuid();
    // A member died: its slot is cleared, the client told, and a chain death thins out the team.
    void DecapitatorDestroyed(uint32_t guid, const Tavik_Vector_3& position, bool chain);

    uint32_t GetState() const { return m_uState; }
    bool IsHidden() const { return m_ucHidden != 0; }
    void SetHidden(bool hidden) { m_ucHidden = hidden ? 1 : 0; }
    uint32_t GetMember(uint32_t slot) const { return slot < kMaxMembers ? m_auMembers[slot] : kNone; }
    // Sets a slot and recounts the members, as loading does.
    void SetMember(uint32_t slot, uint32_t guid);
    const Tavik_Vector_3& GetLaunchPosition() const { return m_xLaunchPosition; }
    void SetLaunchPosition(const Tavik_Vector_3& position) { m_xLaunchPosition = position; }
    float GetTargetRadius() const { return m_fTargetRadius; }
    void SetTargetRadius(float radius) { m_fTargetRadius = radius; }
    // Raises the target radius to 10 plus the launcher's range when it is smaller.
    void WidenForLauncher(float launchRange);
    uint32_t GetTargetGuid() const { return m_uTargetGuid; }
    const Tavik_Vector_3& GetCentroid() const { return m_xCentroid; }
    uint8_t GetLiveMemberCount() const { return m_ucLiveMembers; }
    uint8_t GetInitialMemberCount() const { return m_ucInitialMembers; }
    float GetSearchTimer() const { return m_fSearchTimer; }
    float GetFloorTimer() const { return m_fFloorTimer; }

    static Tavik_Hashed_List<KX_ServerEntity_DecapitatorTeam>& GetList() { return s_xList; }
    static KX_ServerEntity_DecapitatorTeam* Find(uint32_t guid) { return s_xList.FindObject(guid); }
    static Tavik_Hashed_List<KX_ServerEntity_DecapitatorTeam> s_xList;

private:
    struct Record;
    // The live drone (plain or lead) of a member slot; null when the slot is empty or its drone gone.
    KX_ServerEntity_Decapitator* FindMember(uint32_t slot) const;
    void CountMembers();
    // Whether a scrambler grenade that has gone off covers the last centroid.
    bool IsScrambled() const;
    void SetTargetOfMembers(uint32_t target);
    void ProbeFloor();
    // Whether the actor's aim point can be seen from the centroid within twice the distance.
    static bool CanSee(const Tavik_Vector_3& from, const Tavik_Vector_3& position, int32_t bbIndex,
                       float squaredDistance);
    bool IsTargetLost() const;
    template <class Payload>
    void SendToClient(const Payload& payload);
    void SendCreateMessage();

    uint32_t m_uState = DECAPITATOR_DORMANT;
    uint8_t m_ucHidden = 0;
    uint32_t m_auMembers[kMaxMembers];
    Tavik_Vector_3 m_xLaunchPosition;
    float m_fTargetRadius = kDefaultTargetRadius;
    uint8_t m_ucCreateSent = 0;
    float m_fSearchTimer = 0.0f;
    float m_fFloorTimer = 0.0f;
    uint8_t m_ucLiveMembers = 0;
    uint8_t m_ucInitialMembers = 0;
    Tavik_Vector_3 m_xCentroid;
    uint32_t m_uTargetGuid = kNone;
};
