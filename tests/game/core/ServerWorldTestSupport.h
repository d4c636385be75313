// Shared by the damage, rules and statistics tests: a server world described by plain tables (players,
// decoys, NPCs, hittable objects, start points, physical objects) that records what it is asked to do,
// installed for the lifetime of the object.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Tavik_Vector_3.h"
#include "game/core/KX_DamageBlock.h"
#include "game/core/KX_ServerWorld.h"

namespace world_test {

// Copies the value found under key; false, with value untouched, when the table has none.
template <class Table, class Value>
bool Lookup(const Table& table, const typename Table::key_type& key, Value& value) {
    // The table is const, so operator[] is no choice here; on a map it would also add an entry for
    // a missing key.
    const auto found = table.find(key);
    if (found == table.end()) {
        return false;
    }
    value = found->second;
    return true;
}

// Tests fill the public tables directly and the overrides answer from them; requests to act on a
// player are written to m_astrCalls as text, in the order they came. The tables are independent,
// so a GUID must be entered in each one that the tested path asks: a respawn position, for
// example, needs both m_xPlayers and m_xRespawnPositions.
class FakeServerWorld : public KX_ServerWorld {
public:
    struct Box {
        Tavik_Vector_3 m_xMin;
        Tavik_Vector_3 m_xMax;
    };
    struct NPC {
        int32_t m_iCharacterType = 0;
        // Allegiance level of its AI towards the player's character type; -1: it has no AI.
        int32_t m_iAllegianceLevel = -1;
    };

    FakeServerWorld() { Install(this); }
    // Installs null and not the world that was there before, so two of these must not overlap: the
    // end of one would also take away the other.
    ~FakeServerWorld() override { Install(nullptr); }
    // Install is given this object's address, so a copy would uninstall the original's world when
    // it was destroyed.
    FakeServerWorld(const FakeServerWorld&) = delete;
    FakeServerWorld& operator=(const FakeServerWorld&) = delete;

    // A hittable object (with its head position) that the explosion walk meets, in the order added.
    void AddHittable(uint32_t guid, const Tavik_Vector_3& head, uint16_t classification = 0x8100,
                     const KX_DamageBlock& resistance = KX_DamageBlock()) {
        Hittable hittable;
        hittable.m_uGuid = guid;
        hittable.m_xHeadPosition = head;
        // The same GUID added twice is visited twice, but the two maps keep only its latest
        // classification and resistance.
        m_axHittables.push_back(hittable);
        m_xClassifications[guid] = classification;
        m_xResistances[guid] = resistance;
    }

    bool GetResistance(uint32_t guid, KX_DamageBlock& resistance) override {
        // Cleared first, so a miss returns false together with a default block and not the values
        // the caller passed in.
        resistance = KX_DamageBlock();
        return Lookup(m_xResistances, guid, resistance);
    }
    bool GetHittableClassification(uint32_t guid, uint16_t& classification) override {
        return Lookup(m_xClassifications, guid, classification);
    }
    void WalkHittables(HittableVisitor& visitor) override {
        ++m_iHittableWalks;
        // A copy, because a visitor may cause AddHittable to be called, and a growing vector would
        // invalidate the loop's iterators. Objects added that way are met from the next walk on.
        const std::vector<Hittable> walked = m_axHittables;
        for (const Hittable& hittable : walked) {
            visitor.Visit(hittable);
        }
    }
    bool GetDynamicBoundingBox(uint32_t guid, Tavik_Vector_3& boxMin, Tavik_Vector_3& boxMax) override {
        Box box;
        if (!Lookup(m_xBoxes, guid, box)) {
            return false;
        }
        boxMin = box.m_xMin;
        boxMax = box.m_xMax;
        return true;
    }
    bool IsLivePlayer(uint32_t guid) override { return m_xPlayers.count(guid) != 0; }
    bool IsLivePlayerDecoy(uint32_t guid) override { return m_xDecoys.count(guid) != 0; }
    // A plain switch, not worked out from m_xPlayers, so a test that empties the players has to
    // clear it as well.
    bool AnyLivePlayerWithHealth() override { return m_bAnyPlayerWithHealth; }
    bool GetNPCCharacterType(uint32_t guid, int32_t& characterType) override {
        NPC npc;
        if (!Lookup(m_xNPCs, guid, npc)) {
            return false;
        }
        characterType = npc.m_iCharacterType;
        return true;
    }
    bool GetNPCAllegianceLevel(uint32_t guid, int32_t characterType, int32_t& level) override {
        const auto found = m_xNPCs.find(guid);
        // Only character type 3 gets an answer, and only from an NPC with an AI. A level of 0
        // therefore returns true with 0, while the default -1 returns false and leaves level
        // untouched.
        if (found == m_xNPCs.end() || found->second.m_iAllegianceLevel < 0 || characterType != 3) {
            return false;
        }
        level = found->second.m_iAllegianceLevel;
        return true;
    }
    int32_t CharTypeToAllegiance(int32_t characterType) override {
        const auto found = m_xAllegianceGroups.find(characterType);
        // A type that was not entered gives -1, so a test lists only the types it needs.
        return found != m_xAllegianceGroups.end() ? found->second : -1;
    }

    bool RespawnPlayer(uint32_t playerGuid, uint32_t startPointGuid) override {
        // With player 1000 and start point 20 the record reads "respawn 1000 at 20".
        return RecordIfPlayer(playerGuid, "respawn " + std::to_string(playerGuid) + " at " +
                                              std::to_string(startPointGuid));
    }
    bool BeginPlayerRespawn(uint32_t playerGuid, uint32_t startPointGuid, float delay) override {
        // The delay is recorded in tenths: 2.5 seconds of delay ends the text with "delay 25".
        return RecordIfPlayer(playerGuid, "begin " + std::to_string(playerGuid) + " at " +
                                              std::to_string(startPointGuid) + " delay " + Tenths(delay));
    }
    bool StartPlayerFlare(uint32_t playerGuid, const Tavik_Vector_3& position) override {
        // Only x goes into the record, so flares have to differ in x for a test to tell them
        // apart.
        return RecordIfPlayer(playerGuid, "flare " + std::to_string(playerGuid) + " x " + Tenths(position.x));
    }
    bool GetPlayerRespawnPosition(uint32_t playerGuid, Tavik_Vector_3& position) override {
        const auto found = m_xRespawnPositions.find(playerGuid);
        if (found == m_xRespawnPositions.end() || !IsLivePlayer(playerGuid)) {
            return false;
        }
        position = found->second;
        return true;
    }

    uint32_t GetValidStartPoint(uint32_t /*playerGuid*/) override {
        // The map runs in key order, so the lowest free GUID wins: with points 20 and 21 and a
        // reservation on 20 the answer is 21. Nothing is reserved here, so a second call gives the
        // same point until SetStartPointReservingPlayer is called.
        for (const auto& [guid, position] : m_xStartPoints) {
            if (m_xReservations.count(guid) == 0) {
                return guid;
            }
        }
        return kNoGuid;
    }
    uint32_t GetStartPointReservedByPlayer(uint32_t playerGuid) override {
        // The map is keyed by start point, so finding a player means a walk through it; if he
        // holds several points, the lowest is returned.
        for (const auto& [startPoint, player] : m_xReservations) {
            if (player == playerGuid) {
                return startPoint;
            }
        }
        return kNoGuid;
    }
    void SetStartPointReservingPlayer(uint32_t startPointGuid, uint32_t playerGuid) override {
        // kNoGuid as the player frees the point. Any other GUID replaces the earlier holder and
        // leaves that player's other reservations alone.
        if (playerGuid == kNoGuid) {
            m_xReservations.erase(startPointGuid);
        } else {
            m_xReservations[startPointGuid] = playerGuid;
        }
    }
    bool GetStartPointPosition(uint32_t startPointGuid, Tavik_Vector_3& position) override {
        return Lookup(m_xStartPoints, startPointGuid, position);
    }
    void WalkPhysicalObjects(PhysicalObjectVisitor& visitor) override {
        for (const PhysicalObject& object : m_axPhysicalObjects) {
            // A visitor that returns true kills the object. It stays in the vector, but its GUID
            // in m_xKilled keeps it out of later visits.
            if (m_xKilled.count(object.m_uGuid) == 0 && visitor.Visit(object)) {
                m_xKilled.insert(object.m_uGuid);
            }
        }
    }

    std::vector<Hittable> m_axHittables;
    std::map<uint32_t, uint16_t> m_xClassifications;
    std::map<uint32_t, KX_DamageBlock> m_xResistances;
    std::map<uint32_t, Box> m_xBoxes;
    std::set<uint32_t> m_xPlayers;
    std::set<uint32_t> m_xDecoys;
    std::map<uint32_t, NPC> m_xNPCs;
    std::map<int32_t, int32_t> m_xAllegianceGroups;
    bool m_bAnyPlayerWithHealth = true;
    std::map<uint32_t, Tavik_Vector_3> m_xRespawnPositions;
    std::map<uint32_t, Tavik_Vector_3> m_xStartPoints;
    std::map<uint32_t, uint32_t> m_xReservations;  // start point -> player
    std::vector<PhysicalObject> m_axPhysicalObjects;
    std::set<uint32_t> m_xKilled;
    std::vector<std::string> m_astrCalls;
    int m_iHittableWalks = 0;

private:
    // Gives whole tenths, so that records compare as plain text. The cast cuts off the fraction,
    // and the added 0.5 makes that rounding for values from zero up: 0.25 becomes 3.0 and then
    // "3".
    static std::string Tenths(float value) { return std::to_string(static_cast<int>(value * 10.0f + 0.5f)); }
    // The recorded player actions pass through here, so a GUID that is not in m_xPlayers gets
    // false and leaves no entry.
    bool RecordIfPlayer(uint32_t playerGuid, const std::string& call) {
        if (!IsLivePlayer(playerGuid)) {
            return false;
        }
        m_astrCalls.push_back(call);
        return true;
    }
};

}  // namespace world_test
