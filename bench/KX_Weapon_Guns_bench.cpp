// The guns that walk every hittable body, in an entity world with no level and 200 bodies on a grid.
// BM_BeamChain_200: one beam round of an NPC's beam rifle that strikes the first of four hostiles 4 units
// apart and chains them all (a walk over the 200 bodies with a ray per candidate in reach, per link); its
// lower bound BM_BeamChain_200_Floor is a plain squared-distance loop over the 200 bodies, once per link.
// BM_FlakFuse_200: the flak shell's proximity fuse over the 200 bodies (one ray-sphere entry each); its
// reference BM_FlakFuse_200_Ref makes the same tests over the same bodies held in a vector: the owner
// and the ignored GUID skipped, each asked whether it is hittable and where it stands, the same entry
// into its fuse sphere and the same arming, range and nearest tests.
// BM_ShotgunBlast_9: one blast of nine pellets of a levelled underslung shotgun (trajectory, ray and hit
// report each); its lower bound BM_ShotgunBlast_9_Floor is nine plain rays against everything.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/weapons/KX_Weapon_BeamRifle.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "game/weapons/KX_Weapon_FlakCannon.h"
#include "game/weapons/KX_Weapon_UnderslungShotgun.h"

namespace {

constexpr uint32_t kOwner = 1000;
constexpr int kBodies = 200;
constexpr uint32_t kFirstBody = 44000;

// A hostile body standing where it is put; rays meet it as a sphere of half a unit.
class Body : public KX_ClientEntity_PhysicalObject {
public:
    explicit Body(const Tavik_Vector_3& position) : m_xAt(position) {}
    Tavik_Vector_3 GetCurrentPosition() const override { return m_xAt; }
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t /*index*/) const override { out = m_xAt; }
    bool IsCurrentlyHittable() const override { return true; }
    bool IsCurrentlySuitableForAutoaim(uint32_t /*aimer*/) const override { return true; }
    bool IsHostile(uint32_t /*other*/) const override { return true; }
    Tavik_Vector_3 m_xAt;
};

// The first four bodies stand 4 apart along the aim; the rest on a grid off to the side.
class Bodies {
public:
    Bodies() {
        for (int index = 0; index < kBodies; ++index) {
            const Tavik_Vector_3 at = index < 4 ? Tavik_Vector_3(0.0f, 0.0f, 4.0f * static_cast<float>(index + 1))
                                                : Tavik_Vector_3(10.0f + static_cast<float>(index % 14) * 3.0f, 0.0f,
                                                                 static_cast<float>(index / 14) * 3.0f);
            Tavik_Entity_System::NextClientGuid = kFirstBody + static_cast<uint32_t>(index);
            m_apxBodies.emplace_back(new Body(at));
        }
    }
    std::vector<std::unique_ptr<Body>> m_apxBodies;
};

class ChainBeam : public KX_Weapon_BeamRifle {
public:
    explicit ChainBeam(const Bodies& bodies) : KX_Weapon(kOwner, 7), KX_Weapon_BeamRifle(kOwner), m_pxBodies(&bodies) {
        SetAI(true);
    }
    // Rays meet the bodies as spheres (the bodies keep no collision shapes).
    Tavik_LOS_OutputData CastBeam(const Tavik_LOS_InputData& input) override {
        Tavik_LOS_OutputData output;
        output.m_fDistance = input.m_fMaxDistance;
        for (const std::unique_ptr<Body>& body : m_pxBodies->m_apxBodies) {
            const Tavik_Vector_3 offset = body->m_xAt - input.m_xOrigin;
            const float along = offset.Dot(input.m_xDirection);
            if (body->GetGuid() != input.m_uIgnoreGUID && along > 0.0f && along < output.m_fDistance &&
                (offset - input.m_xDirection * along).LengthSquared() < 0.25f) {
                output.m_fDistance = along;
                output.m_uEntityGUID = body->GetGuid();
            }
        }
        return output;
    }
    const Bodies* m_pxBodies;
};

float DistanceLoop(const Bodies& bodies, const Tavik_Vector_3& from) {
    float nearest = 1.0e30f;
    for (const std::unique_ptr<Body>& body : bodies.m_apxBodies) {
        const float distance = (body->GetCurrentPosition() - from).LengthSquared();
        nearest = distance < nearest ? distance : nearest;
    }
    return nearest;
}

void BM_BeamChain_200(benchmark::State& state) {
    const BenchEntityWorld world;
    const Bodies bodies;
    ChainBeam beam(bodies);
    for (auto _ : state) {
        beam.SetAmmoInWeapon(99);
        benchmark::DoNotOptimize(beam.FireRound());
    }
    if (beam.GetTarget(3) != kFirstBody + 3) {
        state.SkipWithError("the chain did not reach the fourth body");
    }
    state.SetLabel("floor=BM_BeamChain_200_Floor");
}
BENCHMARK(BM_BeamChain_200);

void BM_BeamChain_200_Floor(benchmark::State& state) {
    const BenchEntityWorld world;
    const Bodies bodies;
    for (auto _ : state) {
        for (int link = 0; link < 4; ++link) {
            benchmark::DoNotOptimize(DistanceLoop(bodies, Tavik_Vector_3(0.0f, 0.0f, 4.0f * static_cast<float>(link))));
        }
    }
}
BENCHMARK(BM_BeamChain_200_Floor);

void BM_FlakFuse_200(benchmark::State& state) {
    const BenchEntityWorld world;
    const Bodies bodies;
    for (auto _ : state) {
        float distance = 250.0f;
        benchmark::DoNotOptimize(KX_Weapon_FlakCannon::FindProximityBurst(
            Tavik_Vector_3(-4.0f, 0.0f, 0.0f), Tavik_Vector_3(0.0f, 0.0f, 1.0f), 250.0f, kOwner, kOwner, distance));
    }
}
BENCHMARK(BM_FlakFuse_200);

// The fuse's tests over a vector instead of the registry of hittable entities.
uint32_t PlainProximityBurst(const Bodies& bodies, const Tavik_Vector_3& origin, const Tavik_Vector_3& direction,
                             float range, uint32_t ownerGuid, uint32_t ignoredGuid, float& distance) {
    uint32_t passed = KX_Weapon_FlakCannon::kGuidNone;
    for (const std::unique_ptr<Body>& body : bodies.m_apxBodies) {
        const KX_ClientEntity_HittableObject* const entity = body.get();
        const uint32_t guid = entity->GetGuid();
        if (guid == ownerGuid || guid == ignoredGuid || !entity->IsCurrentlyHittable()) {
            continue;
        }
        float entry = 0.0f;
        if (!Tavik_Maths::RayIntersectsSphere(origin, direction, entity->GetCurrentPosition(),
                                              KX_Weapon_FlakCannon::kFuseRadius, &entry)) {
            continue;
        }
        if (entry >= KX_Weapon_FlakCannon::kArmingDistance && entry <= range && entry < distance) {
            distance = entry;
            passed = guid;
        }
    }
    return passed;
}

void BM_FlakFuse_200_Ref(benchmark::State& state) {
    const BenchEntityWorld world;
    const Bodies bodies;
    for (auto _ : state) {
        float distance = 250.0f;
        benchmark::DoNotOptimize(PlainProximityBurst(bodies, Tavik_Vector_3(-4.0f, 0.0f, 0.0f),
                                                     Tavik_Vector_3(0.0f, 0.0f, 1.0f), 250.0f, kOwner, kOwner,
                                                     distance));
    }
    float plainDistance = 250.0f;
    float fuseDistance = 250.0f;
    const uint32_t plain = PlainProximityBurst(bodies, Tavik_Vector_3(-4.0f, 0.0f, 0.0f),
                                               Tavik_Vector_3(0.0f, 0.0f, 1.0f), 250.0f, kOwner, kOwner, plainDistance);
    const uint32_t fuse = KX_Weapon_FlakCannon::FindProximityBurst(
        Tavik_Vector_3(-4.0f, 0.0f, 0.0f), Tavik_Vector_3(0.0f, 0.0f, 1.0f), 250.0f, kOwner, kOwner, fuseDistance);
    if (plain != fuse || plain != kFirstBody + 2 || plainDistance != fuseDistance) {
        state.SkipWithError("the reference's burst is not the fuse's");
    }
}
BENCHMARK(BM_FlakFuse_200_Ref);

void BM_ShotgunBlast_9(benchmark::State& state) {
    const BenchEntityWorld world;
    KX_Weapon_Dodeza rifle(kOwner);
    KX_Weapon_UnderslungShotgun shotgun(kOwner, &rifle);
    shotgun.SetAI(true);
    shotgun.SetFeatureLevel(0, 2);
    for (auto _ : state) {
        shotgun.SetAmmoInWeapon(12);
        benchmark::DoNotOptimize(shotgun.FireRound());
    }
    state.SetLabel("floor=BM_ShotgunBlast_9_Floor");
}
BENCHMARK(BM_ShotgunBlast_9);

void BM_ShotgunBlast_9_Floor(benchmark::State& state) {
    const BenchEntityWorld world;
    for (auto _ : state) {
        for (int pellet = 0; pellet < 9; ++pellet) {
            Tavik_LOS_InputData input;
            input.Initialise(Tavik_Vector_3(), Tavik_Vector_3(0.0f, 0.0f, 1.0f), kOwner, 40.0f);
            benchmark::DoNotOptimize(Tavik_LOS::TestAgainstEverything(input));
        }
    }
}
BENCHMARK(BM_ShotgunBlast_9_Floor);

}  // namespace
