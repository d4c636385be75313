// The wreck of a dead vehicle, and each loose piece of one: a projectile that falls from where the
// vehicle died, rolls, keeps turning its nose into its flight and blows up once, on its first impact or
// after ten seconds. Wrecks are made by the projectile factory (CreateAndLaunch) with the vehicle as
// owner, or from a saved record of types 0x8044, 0x804C and 0x804D.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

class Tavik_Animation;
class Tavik_Chunk_Stream;

class KX_ServerEntity_VehicleWreck : public KX_ServerEntity_Projectile {
public:
    static constexpr float kLifetime = 10.0f;
    static constexpr float kMaxRollSpeed = 2.0f;  // radians per second either way
    static constexpr float kBlastRadius = 10.0f;
    static constexpr uint32_t kExplosionEffect = 0xE9C0C564u;
    static constexpr uint16_t kExplosionEffectFlags = 15;
    static constexpr uint32_t kSecondAnimationWord = 0x874F6287u;
    static constexpr uint32_t kPoseFlags = 0x03000000u;
    // Above this dot product the two orientations are so close that linear weights blend them.
    static constexpr float kLinearBlendDot = 0.999451f;

    // The loose pieces never take their owner's orientation.
    static constexpr uint16_t kTroopDropshipNose = 0x804C;
    static constexpr uint16_t kTroopDropshipTail = 0x804D;

    // Skin and shape of the model (0 for none of either), its collision box type, the vehicle it fell
    // from (999 for none), the entity type it is made as and its GUID (999 asks for a run-time one).
    KX_ServerEntity_VehicleWreck(uint32_t skinHash, uint32_t shapeHash, int32_t boxType, uint32_t owner,
                                 uint16_t classification, uint32_t guid);
    ~KX_ServerEntity_VehicleWreck() override;

    // A wreck of a saved record: no model until the record gives it one. Null, the stream put in error,
    // when the record cannot be read or memory runs out.
    static KX_ServerEntity_VehicleWreck* CreateFromChunkBuffer(uint32_t guid, uint16_t classification,
                                                               Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_VehicleWreck(0, 0, 0, 999, classification, guid), data);
    }
    // The wreck of one of the plain kinds (0x8044, 0x804C, 0x804D, 0x8051, 0x8052) for the projectile
    // factory, with its fixed model and box; null for another type or without memory.
    static KX_ServerEntity_VehicleWreck* MakeKind(uint16_t type, uint32_t owner);

    // The nose turned into the flight, then the projectile's update (roll, timer, impacts).
    void Update() override;
    void ProcessImpact() override { Explode(); }
    void TimerReachedZero() override { Explode(); }

    // The orientation that looks along the flight, as the last update found it.
    const Tavik_Quat& GetFacing() const { return m_xFacing; }

    // The orientation a spherical blend of t from `from` towards `to` gives, the shorter way round;
    // linear weights when the two are nearly equal.
    static Tavik_Quat Blend(const Tavik_Quat& from, const Tavik_Quat& to, float t);

protected:
    // The model of this wreck's live client half, brought up to date where that half now is (whose
    // place the arguments receive); null without the half or its model. The loose pieces leave from its markers.
    Tavik_Animation* PoseClientModel(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const;
    // The world position of the posed model's marker, or the server wreck's own without it.
    Tavik_Vector_3 PieceStart(const Tavik_Animation& model, uint32_t marker, const Tavik_Vector_3& modelPosition,
                              const Tavik_Matrix_3x3& modelOrientation) const;

    // Model set-up shared with the subclasses: the skin with its animation, then the shape with the
    // word after the animation, the collision object rebuilt after each.
    void SetModel(uint32_t skinHash, uint32_t animationHash, uint32_t shapeHash, uint32_t secondAnimationWord);

private:
    // Destroyed with its twins, the blast effect for every client and one explosion; once.
    void Explode();
    // The orientation of the vehicle or wave NPC the wreck fell from, when there is one.
    void TakeOwnerOrientation(uint32_t owner);

    Tavik_Quat m_xFacing{0.0f, 0.0f, 0.0f, 1.0f};
};
