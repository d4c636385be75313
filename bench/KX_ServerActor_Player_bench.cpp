// The server player's frame and its damage road against the plain server actor's.
// BM_ServerPlayer_Update_4: one server update of four players, each regenerating its reserve and with a
// mine spread running between launches (the weapon-less player's whole frame: mines, regeneration, the
// decoy checks and the actor's update). BM_ServerPlayer_PlainActorUpdate_4_Floor: the same frame for four
// plain server actors. BM_ServerPlayer_DamageMessage: one damage message (0x804C) through the player's
// handler (filters, reserve, location scaling, the hit direction); BM_ServerPlayer_PlainActorDamageMessage_Floor:
// the same message through a plain actor's.
#include <benchmark/benchmark.h>

#include <type_traits>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_ServerEntity_MicroMine.h"

namespace {

constexpr uint32_t kFirstGuid = 1000;
constexpr uint32_t kPlayers = 4;
constexpr float kFrameStep = 1.0f / 30.0f;

class PlainActor : public KX_ServerEntity_Actor {
public:
    explicit PlainActor(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(0) {
        SetHealth(100.0f);
    }
};

// Keeps a player regenerating, with a spread of ten mines launching one every 0.13 s (a new spread once
// the last one is spent).
void KeepBusy(KX_ServerActor_Player& player) {
    player.SetHealth(50.0f);
    player.SetRegenerationReserve(40.0f);
    player.SetRegenerationDelay(3.0f);
    if (!player.IsMineSpreadPending()) {
        player.HandleCommands(0);
        player.StartMineSpread(Tavik_Vector_3(0.0f, -2.0f, 3.0f), 10);
    }
}
void KeepBusy(PlainActor& /*actor*/) {}

// The launched mines are cleared away outside the timing, so the level does not fill with them.
void ClearMines() {
    if (KX_ServerEntity_MicroMine::s_xList.GetEntryCount() < 64) {
        return;
    }
    std::vector<KX_ServerEntity_MicroMine*> mines;
    for (Tavik_Hashed_List_It<KX_ServerEntity_MicroMine> it(KX_ServerEntity_MicroMine::s_xList, false); !it.Done(); it.Next(false)) {
        mines.push_back(it.GetCurrent());
    }
    for (KX_ServerEntity_MicroMine* mine : mines) {
        delete mine;
    }
}

template <class Actor>
Actor* Make(uint32_t guid) {
    if constexpr (std::is_same_v<Actor, KX_ServerActor_Player>) {
        return KX_ServerActor_Player::Create(guid, Tavik_Vector_3(static_cast<float>(guid % 4), 0.0f, 0.0f),
                                             Tavik_Matrix_3x3(), false);
    } else {
        return new Actor(guid + 50000);
    }
}

template <class Actor>
void RunFrames(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = kFrameStep;
    std::vector<Actor*> actors;
    for (uint32_t index = 0; index < kPlayers; ++index) {
        actors.push_back(Make<Actor>(kFirstGuid + index));
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (Actor* actor : actors) {
            KeepBusy(*actor);
        }
        ClearMines();
        state.ResumeTiming();
        ++Tavik_Timers::s_uFrameNumber;
        for (Actor* actor : actors) {
            actor->Update();
        }
    }
    benchmark::DoNotOptimize(actors.front()->GetHealth());
}

template <class Actor>
void RunDamage(benchmark::State& state) {
    const BenchEntityWorld world;
    Actor* const actor = Make<Actor>(kFirstGuid);
    KX_Msg_Damage damage;
    damage.m_xDirection = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    damage.m_fTotalDamage = 5.0f;
    damage.m_iBoneId = 2;
    uint8_t bytes[KX_Msg_Damage::kDataSize] = {};
    Tavik_DataWriter writer(bytes, KX_Msg_Damage::kDataSize);
    damage.Write(writer);
    Tavik_Message message;
    message.m_usID = KX_Msg_Damage::kMessageID;
    message.m_uSource = 999;
    message.m_uDestination = actor->GetGuid();
    message.m_uSize = KX_Msg_Damage::kDataSize;
    message.m_pData = bytes;
    for (auto _ : state) {
        actor->SetHealth(100.0f);
        benchmark::DoNotOptimize(actor->HandleMessage(&message));
    }
}

void BM_ServerPlayer_Update_4(benchmark::State& state) { RunFrames<KX_ServerActor_Player>(state); }
BENCHMARK(BM_ServerPlayer_Update_4)->Unit(benchmark::kNanosecond);

void BM_ServerPlayer_PlainActorUpdate_4_Floor(benchmark::State& state) { RunFrames<PlainActor>(state); }
BENCHMARK(BM_ServerPlayer_PlainActorUpdate_4_Floor)->Unit(benchmark::kNanosecond);

void BM_ServerPlayer_DamageMessage(benchmark::State& state) { RunDamage<KX_ServerActor_Player>(state); }
BENCHMARK(BM_ServerPlayer_DamageMessage)->Unit(benchmark::kNanosecond);

void BM_ServerPlayer_PlainActorDamageMessage_Floor(benchmark::State& state) { RunDamage<PlainActor>(state); }
BENCHMARK(BM_ServerPlayer_PlainActorDamageMessage_Floor)->Unit(benchmark::kNanosecond);

}  // namespace
