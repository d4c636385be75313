// What the damage service, the statistics and the game rules ask of server entities: hittable objects
// and their resistance, players, their decoys, actors and NPCs, start points and physical objects. The
// default answers ask the entities' own registries; a test installs its own world through Install.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_DamageBlock;

class KX_ServerWorld {
public:
    static constexpr uint32_t kNoGuid = 999;

    // One hittable object met by a walk.
    struct Hittable {
        uint32_t m_uGuid = kNoGuid;
        Tavik_Vector_3 m_xHeadPosition;
    };
    // One live physical object met by a walk.
    struct PhysicalObject {
        uint32_t m_uGuid = kNoGuid;
        Tavik_Vector_3 m_xPosition;
        bool m_bHasHealth = false;
        float m_fHealth = 0.0f;
    };
    class HittableVisitor {
    public:
        virtual void Visit(const Hittable& hittable) = 0;

    protected:
        ~HittableVisitor() = default;
    };
    class PhysicalObjectVisitor {
    public:
        // True kills the object outright (no damage message).
        virtual bool Visit(const PhysicalObject& object) = 0;

    protected:
        ~PhysicalObjectVisitor() = default;
    };

    virtual ~KX_ServerWorld() = default;

    // ---- Hittable objects ----
    // False when no live hittable object has the GUID. A hittable without resistance gives zero.
    virtual bool GetResistance(uint32_t guid, KX_DamageBlock& resistance);
    // False when no live hittable object has the GUID.
    virtual bool GetHittableClassification(uint32_t guid, uint16_t& classification);
    // Every live hittable object, under the registry's iteration guard, so that objects destroyed by the
    // visitor are unlinked only when the walk ends.
    virtual void WalkHittables(HittableVisitor& visitor);
    // The score value of a live server actor that was given one (what killing it is worth); false otherwise.
    virtual bool GetScoreValue(uint32_t guid, float& value);
    // The dynamic collision box of a live physical object, relative to its position; false when it has none.
    virtual bool GetDynamicBoundingBox(uint32_t guid, Tavik_Vector_3& boxMin, Tavik_Vector_3& boxMax);
    // The classification of a server entity, one flagged destroyed included: what explodes is flagged
    // destroyed while its blast is dealt. False when no server entity has the GUID.
    virtual bool GetServerEntityClassification(uint32_t guid, uint16_t& classification);

    // ---- Actors ----
    virtual bool IsLivePlayer(uint32_t guid);
    // A live decoy double of a player.
    virtual bool IsLivePlayerDecoy(uint32_t guid);
    // Whether any live server player has health above 0.
    virtual bool AnyLivePlayerWithHealth();
    // The character type of a live NPC; false when there is none.
    virtual bool GetNPCCharacterType(uint32_t guid, int32_t& characterType);
    // The tactical allegiance level of a live NPC's AI towards a character type; false when there is no
    // live NPC with an AI.
    virtual bool GetNPCAllegianceLevel(uint32_t guid, int32_t characterType, int32_t& level);
    // The AI's allegiance group of a character type.
    virtual int32_t CharTypeToAllegiance(int32_t characterType);

    // ---- A player's respawn ----
    // Each returns false (doing nothing) when the player has no live server actor.
    virtual bool RespawnPlayer(uint32_t playerGuid, uint32_t startPointGuid);
    virtual bool BeginPlayerRespawn(uint32_t playerGuid, uint32_t startPointGuid, float delay);
    virtual bool StartPlayerFlare(uint32_t playerGuid, const Tavik_Vector_3& position);
    virtual bool GetPlayerRespawnPosition(uint32_t playerGuid, Tavik_Vector_3& position);

    // ---- Start points ----
    // A start point the player may use now; kNoGuid when none.
    virtual uint32_t GetValidStartPoint(uint32_t playerGuid);
    // The start point the player reserved; kNoGuid when none.
    virtual uint32_t GetStartPointReservedByPlayer(uint32_t playerGuid);
    // kNoGuid frees the start point.
    virtual void SetStartPointReservingPlayer(uint32_t startPointGuid, uint32_t playerGuid);
    virtual bool GetStartPointPosition(uint32_t startPointGuid, Tavik_Vector_3& position);

    // ---- Physical objects ----
    // Every live (not destroyed) physical object, under the registry's iteration guard.
    virtual void WalkPhysicalObjects(PhysicalObjectVisitor& visitor);

    // The world in use (never null). Install(nullptr) puts the default back.
    static KX_ServerWorld& Get();
    static void Install(KX_ServerWorld* world);

private:
    static KX_ServerWorld* s_pxInstalled;
};
