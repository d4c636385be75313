// The level's props on a console that runs both halves: 1000 static props, a tenth of them riding
// another prop (which moves), each with its client half made from its first update.
// BM_StaticProp_Frame_1000: one steady frame: every server half updates and is asked for its update at
// the heartbeat (standing props have sent theirs, riders send every time), then every client half
// updates. BM_StaticProp_AllForced_1000: the same frame with every prop forced to send (as after a
// blast that touched them all), so 1000 72-byte updates are filled, routed and taken.
// BM_StaticProp_WithUsable_1000_200: the steady frame with 200 usable props beside the 1000 (switches and
// the like), which send their 68-byte update at every heartbeat and whose client halves were made from
// their create message.
// Counters: `of_frame_budget` is the frame's share of 33.3 ms; `updates_per_frame` the 84 messages the
// client halves took.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "game/entities/KX_ClientEntity_StaticObject.h"
#include "game/entities/KX_ClientEntity_UsableStaticObject.h"
#include "game/entities/KX_ServerEntity_StaticObject.h"
#include "game/entities/KX_ServerEntity_UsableStaticObject.h"

namespace {

constexpr uint32_t kProps = 1000;
constexpr uint32_t kUsableProps = 200;
constexpr uint32_t kFirstUsableGuid = 60000;
constexpr uint32_t kFirstGuid = 40000;
constexpr uint32_t kRiderEvery = 10;
constexpr float kSpacing = 1.5f;
constexpr uint32_t kRowWidth = 40;
constexpr float kFrameStep = 1.0f / 30.0f;
constexpr double kFrameBudgetSeconds = 1.0 / 30.0;

uint32_t g_uUpdatesTaken = 0;

class CountingClientProp : public KX_ClientEntity_StaticObject {
public:
    CountingClientProp() : KX_ClientEntity_StaticObject(false) {}
    bool HandleMessage(const Tavik_Message* message) override {
        g_uUpdatesTaken += message != nullptr && message->m_usID == 84 ? 1 : 0;
        return KX_ClientEntity_StaticObject::HandleMessage(message);
    }
};

class CountingUsableProp : public KX_ClientEntity_UsableStaticObject {
public:
    explicit CountingUsableProp(const Tavik_Message& message)
        : KX_ClientEntity_UsableStaticObject(message, KX_ClientEntity_UsableStaticObject::kClassification) {}
    bool HandleMessage(const Tavik_Message* message) override {
        g_uUpdatesTaken += message != nullptr && message->m_usID == 84 ? 1 : 0;
        return KX_ClientEntity_UsableStaticObject::HandleMessage(message);
    }
};

// The game's client factory for a prop: made from its first update and handed it; a usable prop from
// its create message.
bool MakeClientHalf(const Tavik_Message* message) {
    if (message->m_usID == KX_ClientEntity_UsableStaticObject::kMessageCreate) {
        new CountingUsableProp(*message);
        return true;
    }
    if (message->m_usID != 84) {
        return false;
    }
    CountingClientProp* const prop = new CountingClientProp();
    prop->HandleMessage(message);
    return true;
}

class World : private BenchEntityWorld {
public:
    explicit World(uint32_t usableProps = 0) : m_xHooks(Tavik_Entity_System::s_xProjectHooks) {
        m_xHooks->pfnProject_ClientCreateEntity = &MakeClientHalf;
        Tavik_Random::Initialise();
        Tavik_Timers::s_fGameTime = kFrameStep;
        for (uint32_t index = 0; index < kProps; ++index) {
            KX_ServerEntity_StaticObject* const prop = new KX_ServerEntity_StaticObject(kFirstGuid + index);
            prop->SetPosition({static_cast<float>(index % kRowWidth) * kSpacing, 0.0f,
                               static_cast<float>(index / kRowWidth) * kSpacing});
            prop->SetHealth(100.0f);
            prop->SetShapeHash(0x5150u + index % 7);
            prop->SetAutoTargetMarker(1, index % 3 == 0 ? 0xFACEu : 0u);
            m_axServer.push_back(prop);
        }
        // Riders follow the prop before them, which drifts a little each frame.
        for (uint32_t index = kRiderEvery; index < kProps; index += kRiderEvery) {
            m_axServer[index]->AttachToObject(kFirstGuid + index - 1);
            m_axCarriers.push_back(m_axServer[index - 1]);
        }
        for (uint32_t index = 0; index < usableProps; ++index) {
            KX_ServerEntity_UsableStaticObject* const usable =
                new KX_ServerEntity_UsableStaticObject(kFirstUsableGuid + index);
            usable->SetPosition({static_cast<float>(index % kRowWidth) * kSpacing, 0.0f,
                                 -3.0f - static_cast<float>(index / kRowWidth) * kSpacing});
            usable->SetHealth(100.0f);
            usable->SetShapeHash(0x5160u + index % 5);
            usable->SetToggle(index % 2 == 0);
            usable->MakeCreateMessage(KX_ServerEntity_UsableStaticObject::kAllMachines);
            m_axServer.push_back(usable);
        }
        // The first heartbeat makes every client half.
        Frame(false);
        for (uint32_t index = 0; index < kProps; ++index) {
            m_axClient.push_back(Tavik_Entity_Client::s_xList.FindObject(kFirstGuid + index));
        }
        for (uint32_t index = 0; index < usableProps; ++index) {
            m_axClient.push_back(Tavik_Entity_Client::s_xList.FindObject(kFirstUsableGuid + index));
        }
    }

    void Frame(bool forceAll) {
        ++Tavik_Timers::s_uFrameNumber;
        const float drift = static_cast<float>(Tavik_Timers::s_uFrameNumber % 60) * 0.01f;
        for (KX_ServerEntity_StaticObject* carrier : m_axCarriers) {
            Tavik_Vector_3 position = carrier->GetPosition();
            position.y = drift;
            carrier->SetPosition(position);
        }
        for (KX_ServerEntity_StaticObject* prop : m_axServer) {
            prop->Update();
            if (forceAll) {
                prop->ForceUpdateMessage();
            }
            prop->MakeClientUpdateMessage();
        }
        for (Tavik_Entity_Client* client : m_axClient) {
            if (client != nullptr) {
                client->Update();
            }
        }
    }

private:
    Tavik_ProjectHooksOverride<Tavik_Entity_System::ProjectHooks> m_xHooks;
    std::vector<KX_ServerEntity_StaticObject*> m_axServer;
    std::vector<KX_ServerEntity_StaticObject*> m_axCarriers;
    std::vector<Tavik_Entity_Client*> m_axClient;
};

void Measure(benchmark::State& state, bool forceAll, uint32_t usableProps = 0) {
    World world(usableProps);
    g_uUpdatesTaken = 0;
    uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        world.Frame(forceAll);
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["of_frame_budget"] = frames == 0 ? 0.0 : seconds / static_cast<double>(frames) / kFrameBudgetSeconds;
    state.counters["updates_per_frame"] =
        frames == 0 ? 0.0 : static_cast<double>(g_uUpdatesTaken) / static_cast<double>(frames);
}

void BM_StaticProp_Frame_1000(benchmark::State& state) { Measure(state, false); }
BENCHMARK(BM_StaticProp_Frame_1000)->Unit(benchmark::kMicrosecond);

void BM_StaticProp_AllForced_1000(benchmark::State& state) { Measure(state, true); }
BENCHMARK(BM_StaticProp_AllForced_1000)->Unit(benchmark::kMicrosecond);

void BM_StaticProp_WithUsable_1000_200(benchmark::State& state) { Measure(state, false, kUsableProps); }
BENCHMARK(BM_StaticProp_WithUsable_1000_200)->Unit(benchmark::kMicrosecond);

}  // namespace
