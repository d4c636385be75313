// Level entity type 0x801D: the hittable server half of the simple vehicle a cutscene drives. Its actor
// moves it; it takes damage (health by vehicle kind and difficulty), sends its damaged sets at 80 % and
// 40 % and is destroyed once, by the destruction cutscene or into a wreck that hurts player 0. Health
// carries from one entity to the next (a restarted route) and through saves; the save record builds no
// entity. Its client twin gets a 40-byte update every frame.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"
// Its animation changes reach the client twin as the engine's cutscene twins' message 97.
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorCommands.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"

class Tavik_Chunk_Stream;
class KX_DamageBlock;
class KX_ServerCutscene_Actor_SimpleVehicle;

// Message 84's data for the client twin.
struct KX_Msg_SimpleVehicle_ClientUpdate : Tavik_Payload<KX_Msg_SimpleVehicle_ClientUpdate, 84, 40> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uGuid, m_xOrientation, m_xPosition, m_fHealth, m_fMaxHealth);
    }
    uint32_t m_uGuid = 999;
    Tavik_Quat m_xOrientation;
    Tavik_Vector_3 m_xPosition;
    float m_fHealth = 0.0f;
    float m_fMaxHealth = 0.0f;
};

class KX_ServerEntity_Cutscene_Actor_SimpleVehicle : public KX_ServerEntity_HittableObject {
public:
    static constexpr uint16_t kClassification = 0x801D;
    static constexpr uint32_t kSaveVersion = 1;
    static constexpr uint32_t kSaveBytes = 12;
    static constexpr uint16_t kMessageDamage = 0x804C;
    static constexpr uint16_t kMessageBigHit = 0x8009;
    static constexpr uint16_t kMessageGoOn = 0x8025;
    static constexpr uint16_t kMessageWreckView = 0x8096;
    static constexpr uint16_t kMessageChangeAnimation = 97;
    static constexpr uint16_t kMessagePlayAnimationToPos = 99;
    static constexpr uint16_t kMessagePlayCutscene = 91;
    static constexpr uint16_t kMessageStop = 4;
    static constexpr uint16_t kWreckType = 0x804B;
    static constexpr float kBigHitDamage = 250.0f;
    static constexpr float kWreckDamage = 250.0f;
    static constexpr uint32_t kWreckWeapon = 82;
    static constexpr uint32_t kBigHitEffect = 0xDCC6244Bu;
    static constexpr int32_t kCheatInvulnerableVehicle = 4;
    static constexpr float kAheadDistance = 45.0f;
    static constexpr float kAimDrop = 15.0f;

    // 0 none, 1 from a loaded save, 2 from the previous entity, 3 full at the route's start.
    enum { HEALTH_NONE = 0, HEALTH_FROM_SAVE = 1, HEALTH_FROM_ENTITY = 2, HEALTH_RESET = 3 };

    // Made by the actor at its start; null without memory.
    static KX_ServerEntity_Cutscene_Actor_SimpleVehicle* Create(KX_ServerCutscene_Actor_SimpleVehicle* actor);

    // The save record: version 1 only. Sets the carried health and route flags; builds nothing (always
    // null). Anything else leaves the stream in error.
    static KX_ServerEntity_Cutscene_Actor_SimpleVehicle* LoadFromChunkBuffer(Tavik_Chunk_Stream& xData);

    ~KX_ServerEntity_Cutscene_Actor_SimpleVehicle() override;

    static float GetMaxVehicleHealth(uint32_t kind, int32_t difficulty);
    float GetMaxHealth() const;
    float GetHealth() const { return m_fHealth; }
    void SetHealth(float health) { m_fHealth = health; }
    bool IsWrecked() const { return m_bDestroyed; }

    const KX_DamageBlock* GetResistance() const override;
    bool HandleMessage(const Tavik_Message* message) override;
    void MakeClientUpdateMessage() override;
    void Update() override;
    bool CanBeSavedToChunk() const override { return true; }
    uint32_t GetChunkBufferSize() override { return kSaveBytes; }
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;

    void TakeDamage(float amount);
    // The aim point of bombs and wave NPCs: the track point reached offset seconds from now, 45 units on
    // along the track, 15 lower. False without an actor, a cutscene or a track.
    bool GetBombTargetPosAtTimeOffset(Tavik_Vector_3* position, float offset) const;
    void ChangeAnimation(int32_t index, float a, int32_t flags, float b) const;
    void PlayAnimationToPos(int32_t index, float a, float b, float c, int32_t flags, float d) const;

    KX_ServerCutscene_Actor_SimpleVehicle* GetActor() const { return m_pxActor; }
    void DetachActor() { m_pxActor = nullptr; }
    // Hands the health on to the next entity and stops being the live vehicle: at once when the actor lets
    // it go (a route restarted in the same frame resumes with it), else as it is deleted.
    void Retire();
    Tavik_Dynamic_Object* GetDynamicObject() { return &m_xDynamicObject; }
    // The first skin of its actor (0xC416B347: the dropship); 0 without one.
    uint32_t GetFirstSkin() const;

    static float s_fStoredVehicleHealth;
    static int32_t s_eStoredHealthSource;
    static uint32_t s_uCutsceneFlags;
    // The model of the vehicle a cutscene currently drives (0 none): damage to a player riding the
    // dropship is scaled down.
    static inline uint32_t s_uDrivenModelHash = 0;
    // The level's one simple vehicle, or null.
    static KX_ServerEntity_Cutscene_Actor_SimpleVehicle* s_pxThis;

private:
    explicit KX_ServerEntity_Cutscene_Actor_SimpleVehicle(KX_ServerCutscene_Actor_SimpleVehicle* actor);
    void Destroy();
    void LaunchWreck();
    // Message 4 to the level's cutscene controller of the named cutscene (names compared without case).
    void StopRouteControllers(const char* routeName);
    void SendToTwin(uint16_t id, const uint8_t* data, uint32_t size) const;
    void SendSet(uint16_t set) const;

    KX_ServerCutscene_Actor_SimpleVehicle* m_pxActor;
    Tavik_Dynamic_ExternalControlObject m_xDynamicObject;
    float m_fHealth = 0.0f;
    bool m_bDestroyed = false;
    bool m_bRetired = false;
};
