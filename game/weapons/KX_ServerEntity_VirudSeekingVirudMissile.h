// The missile of the attacking-dropship wave NPCs (entity type 0x8045): it flies the straight line from
// its launch point to a point on a cutscene track in the given flight time and explodes there; on the
// train sequence it also deals the train 250 directly. A firer that shoots to miss scatters the aim
// point by 10 to 20 units and never damages the train.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/weapons/KX_ServerEntity_VirudMissile.h"

class KX_ServerEntity_VirudSeekingVirudMissile : public KX_ServerEntity_VirudMissile {
public:
    static constexpr uint16_t kClassification = 0x8045;
    static constexpr int32_t kBox = 13;
    static constexpr float kTrainDamage = 250.0f;
    // Closer than this (squared) to its aim point, the missile has arrived.
    static constexpr float kArrivalSquared = 10.0f;
    static constexpr float kDefaultFlightTime = 4.0f;
    static constexpr uint32_t kSaveVersion = 2;

    // The flight time is made sane: not a positive finite number flies as 3 seconds.
    KX_ServerEntity_VirudSeekingVirudMissile(const Tavik_Vector_3& start, const Tavik_Vector_3& target, bool shootToMiss,
                                             float flightTime, uint32_t guid);
    explicit KX_ServerEntity_VirudSeekingVirudMissile(uint32_t guid)
        : KX_ServerEntity_VirudSeekingVirudMissile({}, {}, false, kDefaultFlightTime, guid) {}
    ~KX_ServerEntity_VirudSeekingVirudMissile() override;
    static KX_ServerEntity_VirudSeekingVirudMissile* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_VirudSeekingVirudMissile(guid), data);
    }
    // What the factory makes for a firer: its shoot-to-miss flag and the flight time its cutscene actor
    // gives (4 seconds for any other firer).
    static KX_ServerEntity_VirudSeekingVirudMissile* Make(const Tavik_Vector_3& start, const Tavik_Vector_3& target,
                                                          uint32_t firer);

    // Driven along its line, the projectile's update, then the arrival.
    void Update() override;

    const Tavik_Vector_3& GetStartPosition() const { return m_xStartPosition; }
    const Tavik_Vector_3& GetTargetPosition() const { return m_xTargetPosition; }
    float GetFlightTime() const { return m_fFlightTime; }
    bool GetShootToMiss() const { return m_bShootToMiss; }

    // Version 2: the version word, the projectile's block, start, target, flight time, the flag and three
    // zero bytes. Another version reads the projectile's block only.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

private:
    Tavik_Vector_3 m_xStartPosition;
    Tavik_Vector_3 m_xTargetPosition;
    float m_fFlightTime = kDefaultFlightTime;
    bool m_bShootToMiss = false;
};
