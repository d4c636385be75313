// The simple vehicle a cutscene drives (the train, the dropship the player rides while manning its gun):
// a server cutscene actor that follows its route, faces its target actor when the scene has one, carries
// its riders (gun emplacements, props, players) in an independent dynamics system, plays a looping engine
// sound pitched by its speed and owns the hittable entity that takes the damage. Its route is a game
// cutscene that a wait event can hold until the entity is told to go on.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/cutscene/Tavik_Cutscene_Actor.h"
#include "game/cutscene/KX_Cutscene.h"
#include "game/cutscene/KX_Cutscene_TrackSmoother.h"

class Tavik_CollisionMesh;
class KX_ServerEntity_Cutscene_Actor_SimpleVehicle;

// One attached entity, placed relative to the vehicle.
struct KX_ServerCutscene_Actor_SimpleVehicle_Slave {
    uint32_t m_uGuid = 999;
    Tavik_Matrix_3x3 m_xOrientation;
    Tavik_Vector_3 m_xOffset;
    // A player is put on this entity when the vehicle starts.
    uint8_t m_ucTakeFocus = 0;
    uint8_t m_ucUnused = 0;
};

class KX_ServerCutscene_Actor_SimpleVehicle : public Tavik_Cutscene_Actor {
public:
    static constexpr int32_t kKind = 1002;
    static constexpr uint32_t kWrittenVersion = 6;
    static constexpr uint32_t kDropshipModel = 0xC416B347u;
    static constexpr uint16_t kNoMessages = 0xFFFF;
    static constexpr float kPitchSpeedDivisor = 20.0f;
    static constexpr float kMinPitch = 0.8f;
    static constexpr float kMaxPitch = 1.2f;
    static constexpr uint16_t kMessageSwitchOn = 15;
    static constexpr uint16_t kMessageSwitchOff = 16;
    // Stored slave sizes: 52 bytes before version 3 (no flag bytes), 56 from version 3 on.
    static constexpr uint32_t kOldSlaveBytes = 52;
    static constexpr uint32_t kSlaveBytes = 56;

    explicit KX_ServerCutscene_Actor_SimpleVehicle(Tavik_Cutscene* cutscene);
    ~KX_ServerCutscene_Actor_SimpleVehicle() override;

    void PreDestructionCleanup() override;
    void Initialise() override;
    void Finish() override;
    void Update(float step) override;
    void UpdateOrientation() override;
    // The vehicle's own part comes after the common actor part. A part count, mesh size or slave count
    // larger than the bytes left, or a mesh that does not parse within its size, refuses the actor.
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    // Passed on to the entity for its client twin; nothing without a cutscene, for index -1 or an empty
    // animation name.
    void ChangeAnimation(int32_t index, float a, int32_t flags, float b) const;
    void PlayAnimationToPos(int32_t index, float a, float b, float c, int32_t flags, float d) const;

    // The engine pitch for a frame: 0.8 when the scene stands still, else the speed / 20 within [0.8, 1.2].
    static float EnginePitch(float step, float speed);

    // Row 0 for the dropship model (its first shape, or its first skin when the shape is 0 or 999), else 1.
    uint32_t GetVehicleKind() const;
    // The model hash that names the vehicle: the first shape, or the first skin when the shape is 0 or 999.
    uint32_t GetModelHash() const;

    uint32_t GetPartCount() const { return m_uPartCount; }
    uint32_t GetPartShape(uint32_t index) const { return index < m_uPartCount ? m_puShapes[index] : 0; }
    uint32_t GetPartSkin(uint32_t index) const { return index < m_uPartCount ? m_puSkins[index] : 0; }
    const Tavik_CollisionMesh* GetCollisionMesh() const { return m_pxMesh; }
    uint32_t GetSlaveCount() const { return m_uSlaveCount; }
    const KX_ServerCutscene_Actor_SimpleVehicle_Slave& GetSlave(uint32_t index) const { return m_pxSlaves[index]; }
    bool IsSmoothTurning() const { return m_bSmoothTurning; }
    uint32_t GetEngineSound() const { return m_uEngineSound; }
    void SetEngineSound(uint32_t sound);
    int32_t GetEngineSoundHandle() const { return m_iEngineSoundHandle; }
    float GetEnginePitch() const { return m_fEnginePitch; }
    Tavik_Cutscene_Actor* GetTargetActor() const { return m_pxTarget; }
    KX_ServerEntity_Cutscene_Actor_SimpleVehicle* GetEntity() const { return m_pxEntity; }
    // The entity goes before the actor (the scene's end or a destroy message): the actor forgets it.
    void NotifyEntityDestroyed(const KX_ServerEntity_Cutscene_Actor_SimpleVehicle* entity);

    uint16_t m_usDestroyedMessages = kNoMessages;
    uint16_t m_usDamagedMessages = kNoMessages;
    uint16_t m_usBadlyDamagedMessages = kNoMessages;

    // Test and tool access: the parts, mesh and slaves as a record would give them.
    bool SetParts(const uint32_t* shapes, const uint32_t* skins, uint32_t count);
    bool SetSlaves(const KX_ServerCutscene_Actor_SimpleVehicle_Slave* slaves, uint32_t count);

private:
    void FreeParts();
    void StopEngineSound();
    void ReleaseSlaves();
    void DestroyEntity();
    void PutPlayerOnSlave(uint32_t takeFocusGuid);
    bool ReadSlaves(Tavik_Chunk_Stream& stream, uint32_t version, uint32_t count);

    uint32_t m_uPartCount = 0;
    uint32_t* m_puShapes = nullptr;
    uint32_t* m_puSkins = nullptr;
    uint32_t m_uEngineSound = 0;
    int32_t m_iEngineSoundHandle = -1;
    float m_fEnginePitch = kMinPitch;
    Tavik_CollisionMesh* m_pxMesh = nullptr;
    bool m_bSmoothTurning = false;
    KX_Cutscene_TrackSmoother m_xSmoother;
    KX_ServerCutscene_Actor_SimpleVehicle_Slave* m_pxSlaves = nullptr;
    uint32_t m_uSlaveCount = 0;
    Tavik_Cutscene_Actor* m_pxTarget = nullptr;
    KX_ServerEntity_Cutscene_Actor_SimpleVehicle* m_pxEntity = nullptr;
    bool m_bDynamicsSystem = false;
};

// A point that a simple vehicle of the same scene faces.
class KX_ServerCutscene_Actor_SimpleVehicleTarget : public Tavik_Cutscene_Actor {
public:
    static constexpr int32_t kKind = 1003;
    explicit KX_ServerCutscene_Actor_SimpleVehicleTarget(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Actor(kKind, cutscene) {}
};

// The route a simple vehicle drives: held (bit 31) it stands still until the vehicle is told to go on;
// bit 30 gives a new vehicle full health at the start.
class KX_ServerCutscene_SimpleVehicleRoute : public KX_Cutscene {
public:
    static constexpr int32_t kCutsceneType = 1003;
    static constexpr uint32_t FLAG_HELD = 0x80000000u;
    static constexpr uint32_t FLAG_FULL_HEALTH = 0x40000000u;
    // The file version from which the route's own words follow the scene's.
    static constexpr uint32_t kFirstRouteVersion = 16;

    explicit KX_ServerCutscene_SimpleVehicleRoute(const Tavik_String& name) : KX_Cutscene(name) {}

    int32_t GetCutsceneType() const override { return kCutsceneType; }
    void Update(float step) override;
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
    void SaveToChunk(char*& cursor) override;
    uint32_t GetChunkSize() override;

    uint32_t GetRouteFlags() const { return m_uRouteFlags; }
    void SetRouteFlags(uint32_t flags) { m_uRouteFlags = flags; }
    bool IsHeld() const { return (m_uRouteFlags & FLAG_HELD) != 0; }
    void SetHeld(bool held) { m_uRouteFlags = held ? (m_uRouteFlags | FLAG_HELD) : (m_uRouteFlags & ~FLAG_HELD); }

private:
    uint32_t m_uRouteFlags = 0;
};
