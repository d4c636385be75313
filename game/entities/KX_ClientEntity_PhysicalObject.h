// The client half of every game object that can be hit: the hittable interface that weapons, auto-aim,
// melee, kill moves and the radar ask, and the physical object that answers it from the engine's drawn
// client object, makes the impact effects where shots land and reports them to the server for the other
// machines, follows its server half's teleports, and tells whether it takes part in a kill move.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"
#include "engine/entity/Tavik_Entity.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/weapons/KX_WeaponID.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_Dynamic_Object;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;
struct Tavik_Message;

class KX_ClientEntity_HittableObject : public virtual Tavik_Entity {
public:
    static constexpr uint32_t kDefaultBlipColour = 0xBFA5F3D7u;
    static constexpr int32_t kDefaultMeleeAttackAnim = 79;

    // Joins s_xList under the entity's GUID.
    KX_ClientEntity_HittableObject();
    ~KX_ClientEntity_HittableObject() override;

    virtual void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const = 0;
    // The first auto-target position.
    virtual void GetHeadPosition(Tavik_Vector_3& out) const;
    virtual float GetInaccuracyModifier() const { return 1.0f; }
    virtual Tavik_Vector_3 GetCurrentPosition() const = 0;
    virtual uint32_t GetNumAutoTargetPositions() const { return 1; }
    virtual uint32_t GetBlipColour() const { return kDefaultBlipColour; }
    virtual bool ShouldRenderBlip() const { return true; }
    virtual bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) = 0;
    virtual bool IsCurrentlyHittable() const = 0;
    virtual bool IsCurrentlySuitableForAutoaim(uint32_t aimerGuid) const = 0;
    virtual bool IsCurrentlySuitableForMelee(uint32_t /*attackerGuid*/) const { return false; }
    virtual bool IsHostile(uint32_t otherGuid) const = 0;
    virtual bool IsExplosive() const { return false; }
    // `value` and `flag` are for subclasses that choose their effect by them.
    virtual void MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition,
                                  const Tavik_LOS_InputData& input, const Tavik_LOS_OutputData& output, uint32_t value,
                                  bool flag) = 0;
    // The player character's melee attack animation against this target.
    virtual int32_t GetTolvoMeleeAttackAnim() const { return kDefaultMeleeAttackAnim; }

    static Tavik_Hashed_List<KX_ClientEntity_HittableObject> s_xList;
};

class Tavik_Animation;

class KX_ClientEntity_PhysicalObject : public KX_ClientEntity_HittableObject,
                                       public virtual Tavik_ClientEntity_PhysicalObject {
public:
    static constexpr uint16_t kMessageTeleport = 0x804E;
    static constexpr uint16_t kMessageClientUpdate = 84;
    static constexpr uint16_t kMessageImpactReport = 0x8052;
    // The save-flags word of the server record rides in client level data of this version.
    static constexpr uint32_t kChunkVersionWithFlags = 7;
    static constexpr int32_t kClassNameText = 420;
    // Impact effect of material type 2, for surfaces without a material.
    static constexpr uint32_t kDefaultImpactEffect = 0x13AB2B5Eu;
    static constexpr float kStartHealth = 100.0f;

    // Health 100 and both registries.
    KX_ClientEntity_PhysicalObject();
    // Leaves its registry and gives the client body back, then the hittable base leaves its own.
    ~KX_ClientEntity_PhysicalObject() override;

    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const override;
    Tavik_Vector_3 GetCurrentPosition() const override;
    bool ShouldRenderBlip() const override;
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;
    // Not destroyed and none of the three invisibility reasons set.
    bool IsCurrentlyHittable() const override;
    bool IsCurrentlySuitableForAutoaim(uint32_t aimerGuid) const override;
    bool IsHostile(uint32_t /*otherGuid*/) const override { return false; }
    // The material's impact effect here and, with an external network, a report to the server.
    void MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition, const Tavik_LOS_InputData& input,
                          const Tavik_LOS_OutputData& output, uint32_t value, bool flag) override;
    // Version 7 carries one more word before the engine's client record. False (reader in error) when short.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The same client level data from the loader's stream, for derived constructors.
    bool ReadLevelData(Tavik_Chunk_Stream& data);
    virtual const char16_t* GetClassName() const;
    virtual int32_t GetStatus() const { return 0; }
    // 0x804E teleport and 84 client update; the rest to the engine's client object.
    bool HandleMessage(const Tavik_Message* message) override;
    virtual bool CanBeKillMovedBy(uint32_t /*playerScoreIndex*/) const { return false; }
    virtual void GetKillMovePositionAndOrientation(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const;

    // The local effect and, when asked, the report, with an effect the subclass chose.
    void MakeImpactEffectInternal(uint32_t effect, const Tavik_Vector_3& position, const Tavik_Vector_3& direction,
                                  const Tavik_Vector_3& normal, bool report);
    bool IsKillMoveParticipant() const;
    // The animation of the gun an emplacement carries (its weapon's model); none for other objects.
    virtual Tavik_Animation* GetGunAnim() const { return nullptr; }

    // The teleport message's angles as the orientation they stand for.
    static Tavik_Matrix_3x3 OrientationFromEuler(const Tavik_Vector_3& euler);

    Tavik_Dynamic_Object* GetClientBody() const { return m_pxClientBody; }

    static Tavik_Hashed_List<KX_ClientEntity_PhysicalObject> s_xList;

protected:
    // Allocated by subclasses that collide on the client; released by the destructor.
    Tavik_Dynamic_Object* m_pxClientBody = nullptr;

private:
    template <class Cursor>
    bool ReadPart(Cursor& cursor);
};
