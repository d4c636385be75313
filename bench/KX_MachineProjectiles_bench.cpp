// The projectiles of NPCs, machines and vehicles with their client twins.
// BM_MachineProjectiles_Frame_300: one frame of 300 of them in flight, 50 of each of six kinds (homing
// rockets, arc bolts, homing dropship bolts, missiles, seeking missiles and falling bombs), every server
// half moved and updated and every client twin updated with its trail (no templates on the bench, so
// each trail is asked for every frame); its lower bound BM_MachineProjectiles_Frame_300_Floor is the game's
// plain projectile base update of as many, with as many plain client projectile updates. Both run 300
// frames (ten seconds of flight): the bolts spend a second frozen, four on their arc and five in free
// flight; the seeking missiles reach their aim points after their four seconds and explode there, the
// rest fly on.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/weapons/KX_ClientEntity_Projectile.h"
#include "game/weapons/KX_ClientEntity_SunLegionBomb.h"
#include "game/weapons/KX_ClientEntity_SupportArmourRocket.h"
#include "game/weapons/KX_ClientEntity_VirudMissile.h"
#include "game/weapons/KX_ClientEntity_ZovadazBolt.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

namespace {

constexpr int kEachKind = 50;
constexpr float kFrameStep = 1.0f / 30.0f;
constexpr uint32_t kFirstTwinGuid = 300000;

Tavik_Vector_3 PlaceOf(int index) {
    return {static_cast<float>(index % 20) * 3.0f, -100.0f, static_cast<float>(index / 20) * 3.0f};
}

void MoveAndUpdate(KX_ServerEntity_Projectile& projectile) {
    const Tavik_Dynamic_Object* const body = projectile.GetDynamicObject();
    if (body != nullptr && !body->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE)) {
        projectile.SetPosition(projectile.GetPosition() + body->GetLinImpulse() * kFrameStep);
    }
    projectile.Update();
}

// A client twin of the type made from a whole update, as the client factory makes it.
template <class T>
Tavik_Entity_Client* MakeTwin(uint16_t type, uint32_t guid, const Tavik_Vector_3& position) {
    KX_Msg_Projectile_ClientUpdate fields;
    fields.m_xPhysical.m_xPosition = position;
    fields.m_usEntityType = type;
    std::vector<uint8_t> bytes(KX_Msg_Projectile_ClientUpdate::kDataSize);
    Tavik_Message message;
    message.m_usID = KX_Msg_Projectile_ClientUpdate::kMessageID;
    message.m_usClassification = type;
    message.m_uSource = guid;
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    message.m_pData = bytes.data();
    Tavik_MessageData::Write(fields, message);
    Tavik_Entity_System::NextClientGuid = guid;
    return T::Create(&message);
}

struct Kind {
    uint16_t type;
    Tavik_Vector_3 velocity;
    Tavik_Entity_Client* (*twin)(uint16_t, uint32_t, const Tavik_Vector_3&);
};

const Kind kKinds[] = {
    {0x803E, {0.0f, 0.0f, 20.0f}, MakeTwin<KX_ClientEntity_SupportArmourRocket>},
    {0x8027, {0.0f, 0.0f, 15.0f}, MakeTwin<KX_ClientEntity_ZovadazBolt>},
    {0x8042, {0.0f, 0.0f, 15.0f}, MakeTwin<KX_ClientEntity_ZovadazBolt>},
    {0x8038, {0.0f, 0.0f, 30.0f}, MakeTwin<KX_ClientEntity_VirudMissile>},
    {0x8045, {0.0f, 0.0f, 30.0f}, MakeTwin<KX_ClientEntity_VirudMissile>},
    {0x802D, {0.0f, 0.0f, 8.0f}, MakeTwin<KX_ClientEntity_SunLegionBomb>},
};

// Keeps every projectile in the phase that does its full work, however long the run.
void KeepFlying(KX_ServerEntity_Projectile& projectile) {
    switch (projectile.GetClassification()) {
        case 0x803E:
            projectile.SetTimer(59.0f);
            break;
        case 0x8038:
        case 0x8045:
            projectile.SetTimer(10.0f);
            break;
        default:
            break;
    }
}

void BM_MachineProjectiles_Frame_300(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = kFrameStep;
    std::vector<KX_ServerEntity_Projectile*> flying;
    std::vector<Tavik_Entity_Client*> twins;
    uint32_t twinGuid = kFirstTwinGuid;
    for (const Kind& kind : kKinds) {
        for (int index = 0; index < kEachKind; ++index) {
            const Tavik_Vector_3 place = PlaceOf(index);
            // Far targets: the rockets and seeking missiles steer or fly on every frame of the run.
            KX_ServerEntity_Projectile* const made = KX_ServerEntity_Projectile::CreateAndLaunch(
                kind.type, place, kind.velocity, 999, false, place + Tavik_Vector_3(0.0f, 0.0f, 2000.0f));
            flying.push_back(made);
            twins.push_back(kind.twin(kind.type, twinGuid++, place));
        }
    }
    for (auto _ : state) {
        ++Tavik_Timers::s_uFrameNumber;
        for (KX_ServerEntity_Projectile* projectile : flying) {
            KeepFlying(*projectile);
            MoveAndUpdate(*projectile);
        }
        for (Tavik_Entity_Client* twin : twins) {
            twin->Update();
        }
    }
    benchmark::DoNotOptimize(flying.front()->GetVelocity());
    state.SetLabel("floor=BM_MachineProjectiles_Frame_300_Floor");
}
BENCHMARK(BM_MachineProjectiles_Frame_300)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_MachineProjectiles_Frame_300_Floor(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = kFrameStep;
    std::vector<KX_ServerEntity_Projectile*> flying;
    std::vector<Tavik_Entity_Client*> twins;
    uint32_t twinGuid = kFirstTwinGuid;
    for (int index = 0; index < 6 * kEachKind; ++index) {
        auto* const projectile = new KX_ServerEntity_Projectile(999, 0x8099);
        projectile->SetPosition(PlaceOf(index % kEachKind));
        projectile->SetLinImpulse({0.0f, 0.0f, 10.0f});
        flying.push_back(projectile);
        twins.push_back(MakeTwin<KX_ClientEntity_Projectile>(0x8099, twinGuid++, PlaceOf(index % kEachKind)));
    }
    for (auto _ : state) {
        ++Tavik_Timers::s_uFrameNumber;
        for (KX_ServerEntity_Projectile* projectile : flying) {
            MoveAndUpdate(*projectile);
        }
        for (Tavik_Entity_Client* twin : twins) {
            twin->Update();
        }
    }
    benchmark::DoNotOptimize(flying.front()->GetVelocity());
}
BENCHMARK(BM_MachineProjectiles_Frame_300_Floor)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
