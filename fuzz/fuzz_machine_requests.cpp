// The server halves of the machines a player uses, taking what the clients send them: the first input
// byte picks the machine (the gun emplacements, the troop dropship, the patrol boat, the drill probe, the
// submarine, the twin turret and the pill box), made by the game's level factory from a record the tools'
// writers make; the rest is a run of messages to it, each one byte choosing the id (take focus, the
// holder's commands, use, a create request, switching, hits and tracers, the settings messages, or any
// id), one byte giving the payload's length and then the payload, with an update of the machine after
// each. A live server player stands by to be named as its user.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "fuzz/FuzzSupport.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/core/KX_LevelEntityFactory.h"
#include "game/machines/KX_Msg_TakeFocus.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "tools/lib/DemoCannonEmplacementWriter.h"
#include "tools/lib/DemoDrillProbeWriter.h"
#include "tools/lib/DemoHeavyMachineGunWriter.h"
#include "tools/lib/DemoPatrolBoatWriter.h"
#include "tools/lib/DemoVehicleWriter.h"
#include "tools/lib/DemoZovadazWriter.h"
#include "tools/lib/DrillProbeRecordWriter.h"
#include "tools/lib/GunEmplacementRecordWriter.h"
#include "tools/lib/PatrolBoatRecordWriter.h"
#include "tools/lib/StaticObjectRecordWriter.h"
#include "tools/lib/SubmarineRecordWriter.h"
#include "tools/lib/TurretRecordWriter.h"
#include "tools/lib/UsableStaticObjectRecordWriter.h"
#include "tools/lib/VehicleRecordWriter.h"
#include "tools/lib/ZizadozorRecordWriter.h"

namespace {

constexpr size_t kMaxInput = 1 << 14;
constexpr uint32_t kMachineGuid = 5300;
constexpr uint32_t kPlayerGuid = 1000;

// Every id a machine's server half takes from a client or a trigger: take focus, the holder's commands,
// use, a create request, switch on and off (activate, deactivate), the weapon hit and the tracer, the
// settings, allegiance, branch, sweep-fire and arm messages, then the destroy message.
constexpr uint16_t kIds[] = {
    KX_Msg_TakeFocus::kMessageID, KX_Msg_Player_Commands::kMessageID, 5, 87, 3, 4, 0x8049, 0x804B, 0x8006,
    0x8016, 0x8018, 0x8023, 0x8024, 0x8001, 2,
};
constexpr size_t kNumIds = sizeof(kIds) / sizeof(kIds[0]);

struct Machine {
    uint16_t type;
    std::vector<uint8_t> record;
};

// The usable static part of an emplacement where the demo level puts one, turned by the yaw.
std::vector<uint8_t> UsablePart(const std::array<float, 3>& position, float yaw) {
    tools::UsableStaticObjectRecord record;
    record.usable.box = {-2.0f, 2.0f, -2.0f, 2.0f, -2.0f, 2.0f};
    record.usable.flags = 0xB0000000u;
    record.engine.position = position;
    record.engine.rotation = {0.0f, std::sin(0.5f * yaw), 0.0f, std::cos(0.5f * yaw)};
    record.engine.health = 100.0f;
    tools::StaticObjectRecord prop;
    prop.physical = record.engine;
    record.staticRecord = tools::StaticObjectRecordWriter::Record(prop);
    return tools::UsableStaticObjectRecordWriter::Record(record);
}

std::vector<uint8_t> Emplacement(const std::array<float, 3>& position, float restYaw) {
    tools::GunEmplacementRecord record;
    record.packedRest = tools::GunEmplacementRecordWriter::PackYaw(restYaw);
    record.usableStaticRecord = UsablePart(position, restYaw);
    return tools::GunEmplacementRecordWriter::Record(record);
}

const std::vector<Machine>& Machines() {
    static const std::vector<Machine> machines = [] {
        std::vector<Machine> made;
        using Gun = tools::DemoHeavyMachineGunPlacement;
        made.push_back({0x8019, Emplacement(Gun::kPosition, Gun::kRestYaw)});
        made.push_back({0x8026, Emplacement(Gun::kPosition, Gun::kRestYaw)});
        made.push_back({0x8031, Emplacement(Gun::kPosition, Gun::kRestYaw)});
        made.push_back({0x8035, Emplacement(tools::DemoZovadazPlacement::kPosition, tools::DemoZovadazPlacement::kRestYaw)});
        made.push_back(
            {0x800B, Emplacement(tools::DemoFlakCannonPlacement::kPosition, tools::DemoFlakCannonPlacement::kRestYaw)});
        made.push_back(
            {0x8039, Emplacement(tools::DemoHellCannonPlacement::kPosition, tools::DemoHellCannonPlacement::kRestYaw)});
        tools::VirudPart virud;
        virud.flags = 0xFF000000u;
        virud.spawners = {kPlayerGuid, 999, 999, 999};
        virud.vehicle.trackName = tools::DemoVehicleNames::kTrack;
        virud.vehicle.active = true;
        made.push_back({0x8024, tools::VehicleRecordWriter::VirudRecord(virud)});
        tools::PatrolBoatPart boat;
        boat.shellInterval = tools::DemoPatrolBoatNames::kShellInterval;
        boat.vehicle.trackName = tools::DemoPatrolBoatNames::kTrack;
        boat.vehicle.active = true;
        made.push_back({0x8025, tools::PatrolBoatRecordWriter::Record(boat)});
        tools::DrillProbeRecord probe;
        probe.engine.position = tools::DemoDrillProbeNames::kPosition;
        probe.passengers = {kPlayerGuid, 999, 999, 999};
        made.push_back({0x8049, tools::DrillProbeRecordWriter::Record(probe)});
        made.push_back({0x8043, tools::SubmarineRecordWriter::Record({.flags = 0x80000000u})});
        made.push_back({0x8047, tools::ZizadozorRecordWriter::Record({})});
        made.push_back({0x8028, tools::TurretRecordWriter::PillBoxRecord({})});
        return made;
    }();
    return machines;
}

void SetUpOnce() {
    static const bool done = [] {
        fuzz::StartMessageWorld();
        Tavik_Dynamics_System::Initialise();
        Tavik_Dynamic_Extents::SetExtentsHandler(&KX_BoundingBox_System::GetDynamicBoundingBox);
        KX_Upgradeable_Object::Initialise();
        return true;
    }();
    (void)done;
}

uint8_t Selector(uint16_t id) {
    for (size_t index = 0; index < kNumIds; ++index) {
        if (kIds[index] == id) {
            return static_cast<uint8_t>(index);
        }
    }
    return 0;
}

// The machine the factory made from the kind's record, or null when it refused the record.
Tavik_Entity_Server* MakeMachine(const Machine& machine) {
    static const Machine* s_pxMaking = nullptr;
    s_pxMaking = &machine;
    fuzz::ReadAsLoaderHandsIt(machine.record.data(), machine.record.size(), [](Tavik_Chunk_Stream& stream) {
        KX_LevelEntityFactory::MakeServerEntity(kMachineGuid, s_pxMaking->type, stream);
    });
    return Tavik_Entity_Server::s_xList.FindObject(kMachineGuid);
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    std::vector<uint8_t> run;
    const auto append = [&run](uint16_t id, const std::vector<uint8_t>& payload) {
        run.push_back(Selector(id));
        run.push_back(static_cast<uint8_t>(payload.size()));
        run.insert(run.end(), payload.begin(), payload.end());
    };
    // The player takes the machine, turns it and fires, uses it, is hit, and gives it back.
    KX_Msg_TakeFocus take;
    take.m_uUserGUID = kPlayerGuid;
    append(KX_Msg_TakeFocus::kMessageID, fuzz::EncodeRecord(take));
    KX_Msg_Player_Commands commands;
    commands.m_uStatus = 0x00020000u | KX_Msg_Player_Commands::STATUS_ACKNOWLEDGE;
    commands.m_fYaw = 0.3f;
    commands.m_fPitch = -0.1f;
    commands.m_xPosition = Tavik_Vector_3(3.0f, -1.1f, 1.0f);
    commands.m_uEmplacementGUID = kMachineGuid;
    append(KX_Msg_Player_Commands::kMessageID, fuzz::EncodeRecord(commands));
    append(5, {0, 0, 0x03, 0xE8});
    append(87, {});
    append(3, {});
    append(0x8049, std::vector<uint8_t>(48, 0));
    KX_Msg_TakeFocus giveBack;
    giveBack.m_uUserGUID = 999;
    append(KX_Msg_TakeFocus::kMessageID, fuzz::EncodeRecord(giveBack));
    append(4, {});

    Seeds seeds;
    for (size_t machine = 0; machine < Machines().size(); ++machine) {
        seeds.push_back(Selected(static_cast<uint8_t>(machine), run));
    }
    // Every id with no payload at all, to the first machine.
    std::vector<uint8_t> empty;
    for (size_t index = 0; index < kNumIds; ++index) {
        empty.push_back(static_cast<uint8_t>(index));
        empty.push_back(0);
    }
    seeds.push_back(Selected(0, empty));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxInput) {
        return 0;
    }
    SetUpOnce();
    KX_ServerActor_Player::Create(kPlayerGuid, Tavik_Vector_3(0.0f, 0.0f, 8.0f), Tavik_Matrix_3x3(), false);
    Tavik_Entity_Server* const machine = MakeMachine(Machines()[data[0] % Machines().size()]);
    if (machine != nullptr) {
        fuzz::DeliverMessages(data + 1, size - 1, kIds, kNumIds, kMachineGuid, kMachineGuid,
                              [](Tavik_Message& message, void* /*context*/) {
                                  // The machine is looked up again: a destroy message may have ended it.
                                  Tavik_Entity_Server* const target = Tavik_Entity_Server::s_xList.FindObject(kMachineGuid);
                                  if (target != nullptr && !target->IsDestroyed()) {
                                      target->HandleMessage(&message);
                                      target->Update();
                                  }
                              },
                              nullptr);
    }
    Tavik_Entity_System::DestroyAllEntities();
    return 0;
}
