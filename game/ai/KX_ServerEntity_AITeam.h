// Level entity type 0x8003 (server only): a team of AI actors, the shared record of who its members are,
// what state each is in and whom it is after, which member leads and how the level tuned the team.
// Members' goals report their states to it; it polls members about events that may change their
// behaviour, relays script orders to every member and keeps the shared shoot slots and out-of-the-way
// requests, with a blackboard of threat positions, timed markers, compass reservations and the covering-fire
// entries.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_Message;

class KX_ServerEntity_AITeam : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 0x8003;
    // How many dead team-mates' ragdolls the team remembers having seen.
    static constexpr uint32_t kMaxRTCEntries = 10;
    // The elite soldiers, who share covering fire and compass points.
    static constexpr int32_t kEliteCharType = 18;
    static constexpr uint32_t kChunkVersion = 8;
    static constexpr uint32_t kOldestChunkVersion = 6;
    static constexpr uint32_t FLAG_HAS_LEADER = 0x80000000u;
    static constexpr uint32_t FLAG_NO_INJURIES = 0x40000000u;
    static constexpr uint32_t FLAG_NEVER_ALERTED = 0x20000000u;
    // Script messages relayed to every member, and the team's own.
    static constexpr uint16_t kMessagePostThreat = 0x8010;
    static constexpr uint16_t kMessageMemberLimit = 0x8011;
    static constexpr uint16_t kMessagePostPlayer = 0x801C;
    static bool IsForwardedMessage(uint16_t id);

    struct AIState {
        uint32_t m_uGuid = 999;
        int32_t m_iCharType = 0;
        uint32_t m_eState = 1;
        uint32_t m_uTargetGuid = 999;
        bool m_bEngaged = false;
    };

    explicit KX_ServerEntity_AITeam(uint32_t uGuid);
    ~KX_ServerEntity_AITeam() override;

    // Made by the level's entity factory; the log reports the team.
    static KX_ServerEntity_AITeam* CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData);
    // The team record (versions 8, 7 and 6; any other consumes only its version word). False when the
    // record is short or promises more members than its bytes hold.
    virtual bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData);
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override { return 32 + 8 * m_uNumMembers; }
    bool CanBeSavedToChunk() const override { return true; }
    bool HandleMessage(const Tavik_Message* message) override;

    // A member record for the GUID (once); false when memory runs out.
    bool AddMember(uint32_t guid);
    const AIState* FindMember(uint32_t guid) const;
    bool IsMember(uint32_t guid) const { return FindMember(guid) != nullptr; }
    bool IsMemberGuid(uint32_t guid) const { return IsMember(guid); }
    uint32_t GetNumMembers() const { return m_uNumMembers; }
    const AIState* GetMemberByIndex(uint32_t index) const { return index < m_uNumMembers ? &m_pxMembers[index] : nullptr; }
    uint32_t GetLiveCount() const { return m_uLiveCount; }
    uint32_t GetMemberState(uint32_t guid) const;
    uint32_t GetMemberThreatGuid(uint32_t guid) const;
    void UpdateTargetGuid(uint32_t guid, uint32_t target);
    void SetAsLeader(uint32_t guid);
    uint32_t GetLeaderGuid() const { return m_uLeaderGuid; }
    // A behaviour poll (kind 4 from the team) to the leader first, then every other live member in
    // array order but the raiser.
    void RequestTeamMemberBehaviourPoll(uint32_t event, uint32_t raiserGuid);

    void SetCharType(uint32_t guid, int32_t charType);
    void UpdateMemberState(uint32_t guid, uint32_t state, uint32_t targetGuid);
    void SetMemberEngaged(uint32_t guid, bool engaged);
    // Whether the member is engaged and after that target.
    bool MemberIsEngagedWith(uint32_t guid, uint32_t targetGuid) const;
    uint32_t GetNumEngagedMembers() const;
    // Members whose state shares a bit with the mask and that pursue the target (a target of 999 on
    // either side counts as any); the leader only when asked, and only the infantry, sergeant and type-18
    // kinds unless all types are asked for.
    uint32_t CountMembersInState(uint32_t stateMask, uint32_t targetGuid, bool includeLeader, bool allTypes) const;
    // Members that could take on a threat: in a state other than none and dead, not the leader, and of
    // the infantry, sergeant or elite kinds.
    uint32_t GetAvailableMemberCount() const;
    // The elites (character type 18) in a state other than none and dead, the leader included.
    uint32_t GetAvailableDovureCount() const;
    // Whether a member that is not dead stands strictly nearer than the range to the position.
    bool IsMemberWithinRangeOf(const Tavik_Vector_3& position, float range) const;
    bool IsNeverAlerted() const { return (m_uTeamFlags & FLAG_NEVER_ALERTED) != 0; }
    void SetNeverAlerted(bool neverAlerted) {
        m_uTeamFlags = neverAlerted ? (m_uTeamFlags | FLAG_NEVER_ALERTED) : (m_uTeamFlags & ~FLAG_NEVER_ALERTED);
    }

    // The nearest other live member whose mind says it is dangerous; 999 for none.
    uint32_t GetClosestDangerousMember(const Tavik_Vector_3& position, uint32_t ownGuid) const;
    // A member died: its record turns dead, a dead leader is succeeded by the next live sergeant, and a
    // member killed by its own target makes the team poll everyone (event 3 for the leader, else 4).
    virtual void MemberIsDead(uint32_t guid, bool alert, bool friendly, uint32_t killerGuid,
                              const Tavik_Vector_3& killerPosition);
    // Swaps the GUIDs in every member's mind.
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b);
    // How strongly the decoy at the position draws this team: 0 while a member pursues anything, else the
    // best of each live member's nearness (within 40 m) plus how far ahead of local camera 0 it stands.
    float GetZoruAttractScore(const Tavik_Vector_3& position) const;
    // Member queries over the members' current positions (members without a live NPC are passed over).
    // The mean position of the members neither dead nor in no state; zero without any.
    void CalculateTeamMemberCentroid(Tavik_Vector_3& out) const;
    // The mean position of the attacking members strictly within range of the position; zero without any.
    void CalculateAttackingTeamMemberCentroid(Tavik_Vector_3& out, const Tavik_Vector_3& position, float range) const;
    // The attacking member nearest the position other than the one excluded; 999 for none.
    uint32_t GetNearestAttackingMemberGuid(const Tavik_Vector_3& position, uint32_t excludeGuid) const;
    // Whether an attacking type-18 member wants to move further than the covering-fire distance.
    bool CoveringFireNeeded() const;
    // The holder of the under-covering-fire entry, or else the attacking type-18 member that wants to move
    // strictly furthest.
    bool ShouldMoveDuringCoveringFire(uint32_t guid) const;
    // The free compass point around the threat (no level geometry within 5 m that way from a metre above
    // it, and not reserved) closest to the direction; point 0 when all are blocked.
    uint32_t GetNearestUnusedCompassPoint(const Tavik_Vector_3& direction, uint32_t threatGuid) const;
    // A decoy or script's sighting: a threat position (alert source 8) and every member polled with event 5.
    void FalseSighting(uint32_t guid, const Tavik_Vector_3& position);
    // The nearest member other than the asker that is alive; 999 for none.
    uint32_t GetClosestAliveMemberGuid(const Tavik_Vector_3& position, uint32_t ownGuid) const;
    bool HasLeader() const { return (m_uTeamFlags & FLAG_HAS_LEADER) != 0; }
    // Timed markers: a member reacts only while the marker is clear and sets it when it does, so the
    // team reacts at most once per period. Update clears each once its period has passed.
    enum Marker : int32_t {
        MARKER_GT = 0,    // grenade thrown, 10 s
        MARKER_GW = 1,    // grenade warning shouted, 5 s
        MARKER_FI = 2,    // stood down, 10 s
        MARKER_GIC = 3,   // going into cover, 20 s
        MARKER_SK = 4,    // leader killed, 10 s
        MARKER_TK = 5,    // team-mate killed, 10 s
        MARKER_TPIC = 6,  // target called out, 7.5 s
        MARKER_EK = 7,    // enemy killed, 5 s
        MARKER_SA = 8,    // searching together, 10 s
        kNumMarkers = 9,
    };
    static float GetMarkerPeriod(int32_t marker);
    void AddMarker(int32_t marker);
    bool IsMarkerActive(int32_t marker) const {
        return marker >= 0 && marker < kNumMarkers && m_axMarkers[marker].m_bInUse;
    }
    bool IsGWMarkerActive() const { return IsMarkerActive(MARKER_GW); }
    void AddGTEntry() { AddMarker(MARKER_GT); }
    void AddGWEntry() { AddMarker(MARKER_GW); }
    void AddFIEntry() { AddMarker(MARKER_FI); }
    void AddGICEntry() { AddMarker(MARKER_GIC); }
    void AddSKEntry() { AddMarker(MARKER_SK); }
    void AddTKEntry() { AddMarker(MARKER_TK); }
    void AddTPICEntry() { AddMarker(MARKER_TPIC); }
    void AddEKEntry() { AddMarker(MARKER_EK); }
    void AddSAEntry() { AddMarker(MARKER_SA); }
    // The threat the fewest members (not the leader; infantry, sergeants and type 18) pursue, the nearer
    // to the position on equal counts; null and 0 without entries.
    struct ThreatPosition;
    const ThreatPosition* FindClosestLeastAttendedThreat(uint32_t& count, const Tavik_Vector_3& position) const;
    // Targets a member has already announced; restamped when announced again, gone after 60 s.
    void AddSTEntry(uint32_t guid);
    bool GetIsSTEntry(uint32_t guid) const;
    uint32_t GetNumSTEntries() const { return m_uNumSTEntries; }
    // The single providing-covering-fire and under-covering-fire entries: taken only when free, freed
    // only by their holder.
    void AddPCFEntry(uint32_t guid) { TakeSingle(m_uPCFGuid, guid); }
    void RemovePCFEntry(uint32_t guid) { FreeSingle(m_uPCFGuid, guid); }
    void AddUCFEntry(uint32_t guid) { TakeSingle(m_uUCFGuid, guid); }
    void RemoveUCFEntry(uint32_t guid) { FreeSingle(m_uUCFGuid, guid); }
    uint32_t GetPCFGuid() const { return m_uPCFGuid; }
    uint32_t GetUCFGuid() const { return m_uUCFGuid; }
    // Compass-point reservations: one per member, five at most (8 = no point).
    static constexpr uint32_t kMaxRCPEntries = 5;
    void AddRCPEntry(uint32_t guid, uint32_t compassPoint);
    void RemoveRCPEntry(uint32_t guid);
    // The member's reserved point; 8 for none.
    uint32_t GetRCPEntry(uint32_t guid) const;
    uint32_t GetNumRCPEntries() const { return m_uNumRCPEntries; }
    // Clears the expired markers, out-of-the-way requests and announced targets.
    void Update() override;

    // Threat positions: the last known position of each threat, newest first. An existing entry is
    // refreshed only by a source above 6 (gunfire, movement, a sighting); entries leave only through
    // the sweep when nobody pursues their threat any more, or with the team.
    struct ThreatPosition {
        uint32_t m_uThreatGuid = 999;
        Tavik_Vector_3 m_xPosition;
        uint32_t m_eAlertSource = 6;
        float m_fTimeStamp = 0.0f;
        ThreatPosition* m_pxNext = nullptr;
    };
    void AddTPEntry(uint32_t guid, const Tavik_Vector_3& position, uint32_t alertSource);
    const ThreatPosition* GetTPEntry(uint32_t guid) const;
    const ThreatPosition* GetTPEntryByIndex(int32_t index) const;
    // The count is wide: entries are only ever removed by the sweep, so it may pass 255.
    uint32_t GetNumTPEntries() const { return m_uNumTPEntries; }
    // The last position known for a threat, and the threat it belongs to.
    bool GetTPEntry(uint32_t threatGuid, Tavik_Vector_3& position, uint32_t& entryThreatGuid) const {
        const ThreatPosition* const entry = GetTPEntry(threatGuid);
        if (entry == nullptr) {
            return false;
        }
        position = entry->m_xPosition;
        entryThreatGuid = entry->m_uThreatGuid;
        return true;
    }

    // The team's five tactical parameters (grenades, cover, emplacements, range, and the most members
    // that may pursue one threat), each 1, 2 or 3; 2 changes nothing. Read with the team's record.
    enum TeamParameter : int32_t {
        PARAMETER_GRENADES = 0,
        PARAMETER_COVER = 1,
        PARAMETER_EMPLACEMENTS = 2,
        PARAMETER_RANGE = 3,
        PARAMETER_FIFTH = 4,
        kNumTeamParameters = 5,
    };
    int32_t GetTeamParameter(int32_t parameter) const {
        return parameter >= 0 && parameter < kNumTeamParameters ? m_aiTeamParameters[parameter] : 2;
    }
    void SetTeamParameter(int32_t parameter, int32_t value) {
        if (parameter >= 0 && parameter < kNumTeamParameters) {
            m_aiTeamParameters[parameter] = value;
        }
    }
    uint32_t GetTeamFlags() const { return m_uTeamFlags; }
    // Dead comrades already seen by a member: only the first member to see a body records it.
    bool GetIsRTCEntry(uint32_t guid) const;
    // False when the list is full.
    bool AddRTCEntry(uint32_t guid);
    void SetTeamFlags(uint32_t flags) { m_uTeamFlags = flags; }

    // Four shoot slots keep at most four members firing bursts at once. A member asking twice holds two;
    // each finish frees one.
    static constexpr uint32_t kNumShootSlots = 4;
    bool RequestShootSlot(uint32_t guid);
    void FinishedWithShootSlot(uint32_t guid);
    uint32_t GetNumShootSlotsTaken() const;
    // Out-of-the-way requests: members asked to leave a team-mate's line of fire, restamped when asked
    // again; eight at most.
    static constexpr uint32_t kMaxOOTWEntries = 8;
    struct OOTWEntry {
        bool m_bInUse = false;
        uint32_t m_uGuid = 999;
        float m_fTimeStamp = 0.0f;
    };
    void AddOOTWEntry(uint32_t guid);
    void RemoveOOTWEntry(uint32_t guid);
    const OOTWEntry* GetOOTWEntry(uint32_t guid) const;
    uint32_t GetNumOOTWEntries() const { return m_uNumOOTWEntries; }

    static KX_ServerEntity_AITeam* FindEntity(uint32_t guid) { return s_xList.FindObject(guid); }
    static Tavik_Hashed_List<KX_ServerEntity_AITeam> s_xList;

private:
    AIState* FindMemberRecord(uint32_t guid);
    template <class Source>
    bool ReadRecord(Source& source);
    void FreeMembers();
    void Recount();
    void PollMember(uint32_t guid, uint32_t event);
    void SweepThreatPositions();
    bool IsAttendingKind(const AIState& member) const;
    static void TakeSingle(uint32_t& holder, uint32_t guid) {
        if (holder == 999) {
            holder = guid;
        }
    }
    static void FreeSingle(uint32_t& holder, uint32_t guid) {
        if (holder == guid) {
            holder = 999;
        }
    }
    struct STEntry {
        uint32_t m_uGuid = 999;
        float m_fTimeStamp = 0.0f;
        STEntry* m_pxNext = nullptr;
    };
    struct RCPEntry {
        bool m_bInUse = false;
        uint32_t m_uGuid = 999;
        uint32_t m_uCompassPoint = 8;
    };
    STEntry* m_pxSTEntries = nullptr;
    uint32_t m_uNumSTEntries = 0;
    uint32_t m_uPCFGuid = 999;
    uint32_t m_uUCFGuid = 999;
    RCPEntry m_axRCPEntries[kMaxRCPEntries];
    uint32_t m_uNumRCPEntries = 0;
    void FreeThreatPositions();
    struct TimedMarker {
        bool m_bInUse = false;
        float m_fTimeStamp = 0.0f;
    };
    TimedMarker m_axMarkers[kNumMarkers];
    ThreatPosition* m_pxThreatPositions = nullptr;
    uint32_t m_uNumTPEntries = 0;

    AIState* m_pxMembers = nullptr;
    uint32_t m_uNumMembers = 0;
    uint32_t m_uMemberCapacity = 0;
    uint32_t m_uLiveCount = 0;
    uint32_t m_uEngagedCount = 0;
    uint32_t m_uLeaderGuid = 999;
    int32_t m_aiTeamParameters[kNumTeamParameters] = {2, 2, 2, 2, 2};
    uint32_t m_uTeamFlags = FLAG_NEVER_ALERTED;
    uint32_t m_auRTCEntries[kMaxRTCEntries] = {};
    uint32_t m_uNumRTCEntries = 0;
    uint32_t m_auShootSlots[kNumShootSlots] = {999, 999, 999, 999};
    OOTWEntry m_axOOTWEntries[kMaxOOTWEntries];
    uint32_t m_uNumOOTWEntries = 0;
};
