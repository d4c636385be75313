// The client half shared by every projectile, made from its first projectile update (0x8048), and the
// client half of the projectiles that have no class of their own. It follows the server's updates,
// counts its own age, plays a bounce sound when a grenade or mine visibly changes course, and flashes
// red on the radar.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_ClientEntity_ProjectileObject.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"

class Tavik_Collision_Object;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;
struct Tavik_Message;

class KX_ClientEntity_Projectile : public Tavik_ClientEntity_ProjectileObject, public KX_ClientEntity_PhysicalObject {
public:
    static constexpr uint16_t kMessageUpdate = 0x8048;
    static constexpr uint32_t kSoundMineCreated = 1332;
    static constexpr uint32_t kSoundMineBounce = 1333;
    static constexpr uint32_t kSoundGrenadeBounce = 1392;
    // No bounce sound in the first second, and only for a change of 5 units per second or more.
    static constexpr float kBounceQuietAge = 1.0f;
    static constexpr float kBounceSquaredChange = 25.0f;
    static constexpr uint32_t kBlipLit = 0xFFFF4040u;
    static constexpr uint32_t kBlipDark = 0x00FF4040u;

    // Registers under the GUID the entity system holds for the message (its source's), takes the
    // classification the message carries and keeps the message's data.
    explicit KX_ClientEntity_Projectile(const Tavik_Message& message);
    ~KX_ClientEntity_Projectile() override;
    // The client twin of the message's source entity, started from the message and given it as its first
    // update; a micro mine plays its arrival. Null without a message, memory or classification, or for
    // anything but a whole update.
    static KX_ClientEntity_Projectile* Create(const Tavik_Message* message);

    // 0x8048 of its full 80 bytes: the physical-object part, then the bounce sound; a shorter one is taken
    // and changes nothing. Others go to the physical object.
    bool HandleMessage(const Tavik_Message* message) override;
    // Age, then the engine projectile's update.
    void Update() override;
    // Red, lit and dark by turns every tenth of a second of scaled time.
    uint32_t GetBlipColour() const override;
    // Rays meet the box of GetLOSTestBBOverride where the projectile is, when it gives one; otherwise the
    // engine physical object's test.
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;
    // The box rays are tested against instead of the model (null: none).
    virtual const Tavik_Collision_Object* GetLOSTestBBOverride() const { return nullptr; }

    float GetAge() const { return m_fAge; }
    const Tavik_Vector_3& GetLastVelocity() const { return m_xLastVelocity; }
    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

    // The bounce sound of an entity type; 0 for the types that make none.
    static uint32_t GetBounceSound(uint16_t entityType);

    // Starts the moving object from the message and applies it as the first update; false (nothing
    // done) for a message shorter than the update.
    bool StartFromMessage(const Tavik_Message& message);

    static Tavik_Hashed_List<KX_ClientEntity_Projectile> s_xList;

protected:
    // As above, with the classification to take when the message carries none.
    KX_ClientEntity_Projectile(const Tavik_Message& message, uint16_t classification);

private:
    // Seconds counted by Update. Only the bounce sound reads it, and only grenades and mines bounce with
    // one: the trail riders whose own Update leaves this step out never need it.
    float m_fAge = 0.0f;
    Tavik_Vector_3 m_xLastVelocity{0.0f, 0.0f, 0.0f};
    Tavik_EntityCreationData m_xCreationData;
};
