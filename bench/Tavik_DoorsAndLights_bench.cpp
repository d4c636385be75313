// One frame of the level's moving furniture on a console that runs both halves: 200 advanced lights
// (half of them following a parent body, all flickering and cycling colour and range, each with a
// corona) and 500 doors travelling between their positions. A frame is the server halves' updates, the
// client update (message 84) of every light and door delivered to its client half, then the client
// halves' updates. Counters: `of_frame_budget` is the frame's share of 33.3 ms; `updates_per_frame`
// counts the 84 messages the client halves took.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_ClientEntity_AdvancedLight.h"
#include "engine/entities/Tavik_ClientEntity_Door.h"
#include "engine/entities/Tavik_ClientEntity_PhysicsObject.h"
#include "engine/entities/Tavik_ServerEntity_AdvancedLight.h"
#include "engine/entities/Tavik_ServerEntity_Door.h"
#include "engine/entities/Tavik_ServerEntity_PhysicsObject.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/render/Tavik_Photon_System.h"

namespace {

constexpr uint32_t kLights = 200;
constexpr uint32_t kDoors = 500;
// The three GUID ranges must not overlap: lights take 20000 to 20199, parents the even offsets
// from 21000 to 21198, and doors 22000 to 22499. Raising a count past 1000 would run one range
// into the next.
constexpr uint32_t kFirstLightGuid = 20000;
constexpr uint32_t kFirstParentGuid = 21000;
constexpr uint32_t kFirstDoorGuid = 22000;
constexpr float kFrameStep = 1.0f / 30.0f;
constexpr double kFrameBudgetSeconds = 1.0 / 30.0;
// Doors are told to open or close in turn every this many frames; they travel for 2 s.
constexpr uint32_t kDoorCommandFrames = 75;

// Shared by both client classes, because MakeClientHalf creates the halves and RunFrames has no
// pointer to them. It also counts during set-up, so RunFrames clears it before timing.
uint32_t g_uUpdatesTaken = 0;

// The lights and doors as the game's classes derive them.
class ServerLight : public Tavik_ServerEntity_AdvancedLight {
public:
    // The entity and physical object bases are virtual, so the most derived class has to construct
    // them, and the GUID is given here and not passed up through the light class.
    explicit ServerLight(uint32_t guid)
        : Tavik_Entity_Server(guid),
          Tavik_ServerEntity_PhysicalObject(-1),
          Tavik_ServerEntity_PhysicsObject(true),
          Tavik_ServerEntity_DestructibleLight() {}
};

class ClientLight : public Tavik_ClientEntity_AdvancedLight {
public:
    bool HandleMessage(const Tavik_Message* message) override {
        // Counted before the bases see the message, so this records delivery, whatever the
        // handlers return.
        g_uUpdatesTaken += message->m_usID == kMessageClientUpdate ? 1 : 0;
        // The bases are tried from the most specialised down, and the first to return true ends
        // the search.
        return Tavik_ClientEntity_AdvancedLight::HandleMessage(message) ||
               Tavik_ClientEntity_DestructibleLight::HandleMessage(message) ||
               Tavik_ClientEntity_PhysicalObject::HandleMessage(message);
    }
    void Update() override {
        // A qualified call runs just that class's version, so the light's two update steps are
        // called by name, one after the other.
        Tavik_ClientEntity_AdvancedLight::Update();
        Tavik_ClientEntity_DestructibleLight::Update();
    }
};

class ServerParent : public Tavik_ServerEntity_PhysicsObject {
public:
    explicit ServerParent(uint32_t guid)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), Tavik_ServerEntity_PhysicsObject(true) {}
};

class ClientParent : public Tavik_ClientEntity_PhysicsObject {};

class ServerDoor : public Tavik_ServerEntity_Door {
public:
    explicit ServerDoor(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {}
};

class ClientDoor : public Tavik_ClientEntity_Door {
public:
    bool HandleMessage(const Tavik_Message* message) override {
        g_uUpdatesTaken += message->m_usID == 84 ? 1 : 0;
        return Tavik_ClientEntity_Door::HandleMessage(message) || Tavik_ClientEntity_PhysicalObject::HandleMessage(message);
    }
};

// The game's client factory: a light from its create record, a door from its first update.
bool MakeClientHalf(const Tavik_Message* message) {
    Tavik_Entity_Client* half = nullptr;
    if (message->m_usID == Tavik_ClientEntity_AdvancedLight::kMessageCreate) {
        half = new ClientLight();
    } else if (message->m_usID == 84 && message->m_usClassification == Tavik_ClientEntity_Door::kClassification) {
        half = new ClientDoor();
    }
    // Any other message makes nothing and is reported as not handled.
    if (half == nullptr) {
        return false;
    }
    // The message that caused the creation is passed on to the new half, which would otherwise
    // miss its first state. For a door this also counts as an update taken.
    half->HandleMessage(message);
    return true;
}

class World : private BenchEntityWorld {
public:
    // The hook override is built after the BenchEntityWorld base and destroyed before it, so the
    // factory stays installed while the destructor's body runs.
    World() : m_xHooks(Tavik_Entity_System::s_xProjectHooks) {
        m_xHooks->pfnProject_ClientCreateEntity = &MakeClientHalf;
        Tavik_Photon_System::Initialise();
        Tavik_Corona_System::s_xHandler.Reset();
        Tavik_Random::Initialise();
        // Set once for the whole run: Frame() moves on just the frame number, so the step stays at
        // 1/30 s however long a frame really takes.
        Tavik_Timers::s_fGameTime = kFrameStep;
    }
    ~World() {
        // The lights give their photons and coronas back as they go, so they go before those systems.
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Corona_System::s_xHandler.Reset();
        Tavik_Photon_System::Shutdown();
    }

    void MakeLights(uint32_t count) {
        Tavik_AdvancedLight_Settings settings;
        settings.m_fOffTimeMin = 0.05f;
        settings.m_fOffTimeMax = 0.2f;
        settings.m_fOnTimeMin = 0.3f;
        settings.m_fOnTimeMax = 1.5f;
        settings.m_fColourHoldAtFirstA = 0.5f;
        settings.m_fColourHoldAtFirstB = 1.0f;
        settings.m_fColourHoldAtSecondA = 0.5f;
        settings.m_fColourHoldAtSecondB = 1.0f;
        settings.m_fFirstRange = 4.0f;
        settings.m_fSecondRange = 12.0f;
        settings.m_fRangeHoldAtFirstA = 0.25f;
        settings.m_fRangeHoldAtSecondB = 0.75f;
        for (uint32_t index = 0; index < count; ++index) {
            const uint32_t guid = kFirstLightGuid + index;
            ServerLight* const light = new ServerLight(guid);
            light->SetHealth(100.0f);
            light->SetLightFlags(Tavik_ServerEntity_DestructibleLight::kFlagHasCorona);
            light->SetSettings(settings);
            light->SetPosition({static_cast<float>(index), -2.0f, 0.0f});
            // Even indices get a parent, 100 of the 200. Light 20004, for example, follows parent
            // 21004.
            if (index % 2 == 0) {
                const uint32_t parentGuid = kFirstParentGuid + index;
                ServerParent* const parent = new ServerParent(parentGuid);
                parent->SetPosition({static_cast<float>(index), 0.0f, 5.0f});
                // The GUID has to be set before the client parent is constructed, so that it pairs
                // with the server parent. The parent is made by hand because MakeClientHalf builds
                // only lights and doors.
                Tavik_Entity_System::NextClientGuid = parentGuid;
                ClientParent* const clientParent = new ClientParent();
                clientParent->TeleportTo({static_cast<float>(index), 0.0f, 5.0f}, Tavik_Matrix_3x3());
                light->SetParent(parentGuid, {0.0f, -1.0f, 0.5f}, 0);
            }
            // Sent last, once health, flags, settings, position and any parent are in place. This
            // record is what makes the client light through MakeClientHalf.
            light->MakeCreateMessage(Tavik_Entity::kGuidNone);
            m_axLights.push_back(light);
        }
    }

    void MakeDoors(uint32_t count) {
        for (uint32_t index = 0; index < count; ++index) {
            ServerDoor* const door = new ServerDoor(kFirstDoorGuid + index);
            // Rows of 50 doors, 3 units apart both ways: index 123 is column 23 of row 2, so x =
            // 69 and z = 6.
            const Tavik_Vector_3 closed(static_cast<float>(index % 50) * 3.0f, 0.0f, static_cast<float>(index / 50) * 3.0f);
            door->SetPositions(closed, closed + Tavik_Vector_3(0.0f, -2.5f, 0.0f));
            door->SetTravelTime(2.0f);
            // This first update makes the client door, so both halves exist before the first
            // frame.
            door->MakeClientUpdateMessage();
            m_axDoors.push_back(door);
        }
    }

    void Frame() {
        ++Tavik_Timers::s_uFrameNumber;
        // The count is tested before it is raised, so the first command goes out on frame 0, then
        // on 75, 150 and so on. At 1/30 s a frame that is 2.5 s between commands against 2 s of
        // travel, so a door spends about 60 frames moving and 15 at rest.
        if (m_uFrame++ % kDoorCommandFrames == 0) {
            // One message on the stack serves every door: it is handed straight to each handler
            // and does not pass through the network.
            Tavik_Message command;
            command.m_usID = m_bOpen ? Tavik_ServerEntity_Door::kMessageClose : Tavik_ServerEntity_Door::kMessageOpen;
            m_bOpen = !m_bOpen;
            for (ServerDoor* door : m_axDoors) {
                door->HandleMessage(&command);
            }
        }
        // The order of the stages matters: the server halves move first, then send their new
        // state, and the client halves update last, so they work from this frame's state and not
        // the previous one's.
        for (ServerLight* light : m_axLights) {
            light->Update();
        }
        for (ServerDoor* door : m_axDoors) {
            door->Update();
        }
        for (ServerLight* light : m_axLights) {
            light->MakeClientUpdateMessage();
        }
        for (ServerDoor* door : m_axDoors) {
            door->MakeClientUpdateMessage();
        }
        // The lights and doors are in the client update list; the parents' client halves are not.
        Tavik_Classified_List_Walk<Tavik_Entity_Client> walk(Tavik_Entity_Client::s_xUpdateableList);
        // The walk covers the client halves of both kinds, which this class holds no pointers to;
        // it ends when Next() returns null.
        while (Tavik_Entity_Client* const half = walk.Next()) {
            half->Update();
        }
    }

private:
    Tavik_ProjectHooksOverride<Tavik_Entity_System::ProjectHooks> m_xHooks;
    // Plain pointers used to drive the server halves. The vectors do not delete them:
    // DestroyAllEntities() in the destructor ends the entities.
    std::vector<ServerLight*> m_axLights;
    std::vector<ServerDoor*> m_axDoors;
    uint32_t m_uFrame = 0;
    // The last command given, not where the doors are. It starts false, so the first command is to
    // open.
    bool m_bOpen = false;
};

void RunFrames(benchmark::State& state, uint32_t lights, uint32_t doors) {
    World world;
    world.MakeLights(lights);
    world.MakeDoors(doors);
    // Settle: every half made and every cycle under way.
    for (int frame = 0; frame < 30; ++frame) {
        world.Frame();
    }
    // Drops the updates counted during set-up and the 30 settling frames, so that the total can be
    // checked against the timed frames alone.
    g_uUpdatesTaken = 0;
    uint64_t frames = 0;
    // A clock of its own, since the frame's share of the budget has to be worked out here from the
    // mean time per frame.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        world.Frame();
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Guards the division when the loop ran no frames; both counters then read 0.
    const double perFrame = frames == 0 ? 0.0 : 1.0 / static_cast<double>(frames);
    state.counters["updates_per_frame"] = static_cast<double>(g_uUpdatesTaken) * perFrame;
    // A mean frame of 3.33 ms gives about 0.1, a tenth of the budget.
    state.counters["of_frame_budget"] = seconds * perFrame / kFrameBudgetSeconds;
    // Each light and door must deliver exactly one update a frame: with 200 lights and 500 doors,
    // 10 frames must count 7000. A missing or doubled update fails the run, as its time would not
    // stand for the full work.
    if (g_uUpdatesTaken != frames * (lights + doors)) {
        state.SkipWithError("an update did not reach its client half");
    }
}

void BM_DoorsAndLights_Frame(benchmark::State& state) { RunFrames(state, kLights, kDoors); }
BENCHMARK(BM_DoorsAndLights_Frame)->Unit(benchmark::kMicrosecond);

// The same frame without doors: MakeDoors(0) leaves the door list empty and its loops do nothing.
// Set against the full frame, it shows roughly what the doors add.
void BM_AdvancedLights_200_Frame(benchmark::State& state) { RunFrames(state, kLights, 0); }
BENCHMARK(BM_AdvancedLights_200_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
