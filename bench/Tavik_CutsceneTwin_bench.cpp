// Server-driven cutscene actors.
// BM_CutsceneTwin_Frame: one frame of 50 skinned actors of a server cutscene: each entity's update
// (message 96) made from its actor, sent and handled by its client twin on the same machine; reference
// BM_CutsceneTwin_Frame_Floor, the same 50 messages of 60 bytes made, sent and released to client entities
// whose handlers do nothing. Both stop with an error if the message pool ever runs dry or keeps one.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorHierarchy.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_CutsceneEntity_Factory.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorHierarchy.h"
#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorHierarchy.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/net/Tavik_MessageData.h"

namespace {

// Times what it costs to carry 50 server actor positions to client entities, against a floor that
// pays only for the messages. The full run moves each actor, then has its server entity make and
// send an update, so the position passes from actor to entity to message to twin. The floor fills
// one message struct itself and sends it under the same GUIDs. Both runs count the pooled messages
// after each frame and tear their entities down once timing has ended.
constexpr int kActors = 50;
// The GUIDs run from 7000 to 7049 in both benchmarks; the index added to this base ties an actor
// or message to its client entity.
constexpr uint32_t kFirstGuid = 7000;

// Stands in for the twin in the floor run: the handler never looks at the message, so no cost of
// reading or applying it is counted.
class EmptyClient : public Tavik_Entity_Client {
public:
    explicit EmptyClient(uint32_t guid) : Tavik_Entity_Client(guid) {}
    bool HandleMessage(const Tavik_Message* /*message*/) override { return true; }
};

// On false the state already carries the error, but SkipWithError does not leave a range-for loop
// by itself, so the caller has to break.
bool PoolIsClear(benchmark::State& state) {
    if (Tavik_Network::GetMessagesInUse() != 0) {
        state.SkipWithError("a message was kept");
        return false;
    }
    return true;
}

void BM_CutsceneTwin_Frame(benchmark::State& state) {
    Tavik_Cutscene_System::Reset();
    BenchEntityWorld world;
    Tavik_CutsceneEntity_Factory::Register();
    auto* const scene = new Tavik_Cutscene(Tavik_String("bench_twins"));
    // No slots are needed, because the actors are never added to the scene; the vector below keeps
    // them and this function deletes them.
    scene->AllocateSlots(0, 0);
    scene->SetDuration(10.0f);
    Tavik_Cutscene_System::s_xHandler.AddCutscene(scene);
    std::vector<Tavik_ServerCutscene_Actor_Hierarchy*> actors;
    std::vector<Tavik_ServerEntity_ServerCutsceneActorHierarchy*> entities;
    for (int index = 0; index < kActors; ++index) {
        auto* const actor = new Tavik_ServerCutscene_Actor_Hierarchy(scene);
        actor->SetPositionAndOrientation(Tavik_Vector_3(static_cast<float>(index), 0.0f, 0.0f), Tavik_Matrix_3x3());
        actors.push_back(actor);
        entities.push_back(new Tavik_ServerEntity_ServerCutsceneActorHierarchy(actor, 0, 0, 1, 0.0f,
                                                                               kFirstGuid + static_cast<uint32_t>(index)));
        // The first update makes the twin outside the measured frames.
        entities.back()->MakeClientUpdateMessage();
    }
    float x = 0.0f;
    for (auto _ : state) {
        x += 0.01f;
        for (int index = 0; index < kActors; ++index) {
            actors[index]->SetPositionAndOrientation(Tavik_Vector_3(x, static_cast<float>(index), 0.0f),
                                                     Tavik_Matrix_3x3());
            entities[index]->MakeClientUpdateMessage();
        }
        // Checked once per frame, after all 50 sends, so every message must have been handled and
        // released by then.
        if (!PoolIsClear(state)) {
            break;
        }
    }
    const auto* const twin = dynamic_cast<const Tavik_ClientEntity_ServerCutsceneActorHierarchy*>(
        Tavik_Entity_Client::s_xList.FindObject(kFirstGuid + kActors - 1));
    // The exact float comparison demands that x arrives unchanged. Setup put the last actor, GUID
    // 7049, at x = 49, while the frames write the running x.
    if (twin == nullptr || twin->GetCurrentPosition().x != x) {
        state.SkipWithError("the twins did not follow");
    }
    // The entities outlive the actors here, so each must let go of its actor before the actors are
    // deleted.
    for (auto* entity : entities) {
        entity->ForgetActor();
    }
    for (auto* actor : actors) {
        delete actor;
    }
    Tavik_Entity_System::DestroyAllEntities();
    Tavik_Cutscene_System::Reset();
    state.SetLabel("floor=BM_CutsceneTwin_Frame_Floor");
}
BENCHMARK(BM_CutsceneTwin_Frame);

void BM_CutsceneTwin_Frame_Floor(benchmark::State& state) {
    BenchEntityWorld world;
    for (int index = 0; index < kActors; ++index) {
        new EmptyClient(kFirstGuid + static_cast<uint32_t>(index));
    }
    // One struct serves all the sends; only its position changes between them.
    Tavik_Msg_ServerCutsceneActorHierarchy update;
    float x = 0.0f;
    for (auto _ : state) {
        x += 0.01f;
        for (int index = 0; index < kActors; ++index) {
            update.m_xPosition = Tavik_Vector_3(x, static_cast<float>(index), 0.0f);
            Tavik_Message* const message = Tavik_Network::CreateMessage(update.kMessageID, update.kDataSize, 0, nullptr);
            if (message == nullptr) {
                state.SkipWithError("the message pool ran dry");
                break;
            }
            Tavik_MessageData::Write(update, *message);
            // Source and destination must be set before Send; the source is the GUID of the
            // EmptyClient meant to receive the message.
            message->m_uSource = kFirstGuid + static_cast<uint32_t>(index);
            message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
            Tavik_Network::Send(message, true, true);
        }
        if (!PoolIsClear(state)) {
            break;
        }
    }
    Tavik_Entity_System::DestroyAllEntities();
}
BENCHMARK(BM_CutsceneTwin_Frame_Floor);

}  // namespace
