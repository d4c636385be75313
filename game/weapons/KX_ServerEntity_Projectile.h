// The server half of everything thrown, fired or launched that then flies as a body of its own:
// grenades, mines, shells, bolts, missiles, bombs, rockets and vehicle wrecks. It is the projectile
// factory, measures the projectile's real velocity every frame, freezes a spinning projectile that has
// come to rest, keeps it from colliding with its firer and turns death by damage into its timer-expiry
// action (a shot grenade detonates).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_ServerEntity_ProjectileObject.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct KX_Msg_Damage;
struct Tavik_Message;

class KX_ServerEntity_Projectile : public Tavik_ServerEntity_ProjectileObject, public KX_ServerEntity_PhysicalObject {
public:
    static constexpr uint16_t kMessageRespawn = 0x804D;
    // The version word and the engine projectile's record before the physical object's part.
    static constexpr uint32_t kChunkVersion = 0;
    static constexpr uint32_t kOwnChunkBytes = 52;
    // An impulse shorter than this (squared) counts as at rest for a spinning projectile.
    static constexpr float kRestImpulseSquared = 1.0e-6f;

    // Health 1, damageable, physical-object flag 0x1, and a body other bodies collide with. The most
    // derived class gives the entity-server part its GUID (999 asks for a run-time GUID) and the engine
    // physical object its box (-1).
    KX_ServerEntity_Projectile(uint32_t guid, uint16_t classification);
    ~KX_ServerEntity_Projectile() override;

    static Tavik_Hashed_List<KX_ServerEntity_Projectile>& GetList() { return s_xList; }

    // The server projectile of an entity type, placed at the position, given the launch velocity (plus
    // the firer's own when asked and the firer lives), tied to its firer and announced to the clients.
    // Null, leaving nothing behind, for a type that names no projectile class or when memory runs out.
    // The target position is taken only by the seeking and aimed classes; others ignore it.
    static KX_ServerEntity_Projectile* CreateAndLaunch(uint16_t type, const Tavik_Vector_3& position,
                                                       const Tavik_Vector_3& velocity, uint32_t firer,
                                                       bool addFirerVelocity, const Tavik_Vector_3& targetPosition);

    // Rest detection, velocity measurement, the engine projectile's update (spin, timer, impacts), then
    // the game physical object's.
    void Update() override;
    // 0x804D (the thrower respawned) destroys the projectile and its twins; the rest go to the physical
    // object.
    bool HandleMessage(const Tavik_Message* message) override;
    // The physical object's death, then the timer-expiry action.
    void MakeDeadByMessage(const KX_Msg_Damage* message) override;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Any version word; the engine record, then the physical object's part. The body's position is taken
    // as the last position, so the first update after a load measures a true velocity.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // Sends 0x8048 to the client twins; nothing when no message is free.
    void MakeClientUpdateMessage() override;

    // Stores the firer and makes the body pass through the firer's body.
    virtual void SetFirerGuid(uint32_t guid);
    uint32_t GetFirerGuid() const { return GetOwnerGuid(); }
    // The measured velocity.
    Tavik_Vector_3 GetVelocity() const override { return m_xVelocity; }
    const Tavik_Vector_3& GetPreviousVelocity() const { return m_xPreviousVelocity; }
    const Tavik_Vector_3& GetLastPosition() const { return m_xLastPosition; }
    virtual bool DeleteWhenCutsceneTriggered() const { return true; }
    virtual void OnLaunch() {}
    virtual bool ShouldOrientToLaunchDir() const { return false; }
    // The distance within which its explosion affects what stands near it; 0 for what does not explode.
    virtual float GetBlastRadius() const { return m_fBlastRadius; }
    void SetBlastRadius(float radius) { m_fBlastRadius = radius; }

    // Whether the GUID names a live server player (not 999, not destroyed).
    static bool IsLivePlayer(uint32_t guid);

    static Tavik_Hashed_List<KX_ServerEntity_Projectile> s_xList;

protected:
    // A projectile just made for a save or level record reads the rest of the record (bounded by it)
    // through its own block reader. One that cannot read it is deleted and the stream put in error, so
    // no half-read projectile lives on.
    template <class T>
    static T* KeepIfRead(T* projectile, Tavik_Chunk_Stream& data) {
        if (projectile != nullptr && !projectile->ReadSaveRecord(data)) {
            delete projectile;
            return nullptr;
        }
        return projectile;
    }
    bool ReadSaveRecord(Tavik_Chunk_Stream& data);

    // The block after this class's version word; derived classes that wrap it read and write it here.
    bool ReadProjectileBlock(Tavik_DataReader& reader);
    bool WriteProjectileBlock(Tavik_DataWriter& writer);

    Tavik_Vector_3 m_xLastPosition{0.0f, 0.0f, 0.0f};
    Tavik_Vector_3 m_xVelocity{0.0f, 0.0f, 0.0f};
    Tavik_Vector_3 m_xPreviousVelocity{0.0f, 0.0f, 0.0f};
    float m_fBlastRadius = 0.0f;
};
