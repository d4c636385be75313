// The entity framework's hot paths: one message taken, sent to an entity GUID and released, and the
// frame's update walk over 4000 server entities in 40 classifications.
#include "engine/entity/Tavik_Entity_System.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"

namespace {

class CountingServer : public Tavik_Entity_Server {
public:
    explicit CountingServer(uint16_t classification) : Tavik_Entity_Server(999) { m_usClassification = classification; }
    void Update() override { ++m_uUpdates; }
    bool HandleMessage(const Tavik_Message* message) override {
        m_uMessages += message->m_uSize;
        return true;
    }
    uint32_t m_uUpdates = 0;
    uint32_t m_uMessages = 0;
};

bool IgnoreMessage(Tavik_Message* /*message*/) { return true; }

// A one-console network and empty registries for the length of one benchmark.
class World {
public:
    World() {
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        Tavik_Network::Initialise(false, true, IgnoreMessage, IgnoreMessage, 1, 1, 1, nullptr);
    }
    ~World() {
        Tavik_Entity_System::Reset();
        Tavik_Network::Shutdown();
        Tavik_ClassifiedList_System::Shutdown();
    }
};

void BM_CreateSendToGuidRelease(benchmark::State& state) {
    World world;
    CountingServer* const target = new CountingServer(7);
    const uint32_t guid = target->GetGuid();
    for (auto _ : state) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(0x8001, 8, 7, nullptr);
        message->m_pData[0] = 1;
        message->m_uDestination = guid;
        Tavik_Network::Send(message, true, true);
    }
    benchmark::DoNotOptimize(target->m_uMessages);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateSendToGuidRelease);

void BM_UpdateWalk4000Entities(benchmark::State& state) {
    World world;
    std::vector<CountingServer*> entities;
    for (uint32_t index = 0; index < 4000; ++index) {
        entities.push_back(new CountingServer(static_cast<uint16_t>(1 + index % 40)));
    }
    Tavik_Entity_System::Update();  // sorts them out of the pending chain
    for (auto _ : state) {
        Tavik_Entity_System::Update();
    }
    benchmark::DoNotOptimize(entities.front()->m_uUpdates);
    state.SetItemsProcessed(state.iterations() * 4000);
}
BENCHMARK(BM_UpdateWalk4000Entities);

}  // namespace
