// The messages the local player's client actor handles, with payloads of any length: the input is a run
// of messages, each one byte choosing the id (every id the player handles, or the next two bytes as any
// id), one byte giving the payload's length and then the payload. They go in order to one fresh local
// player, a little later each, with an update of the player between them, so placement, stale updates,
// deaths, respawns, riding, the decoy and the script messages meet in every order.
#include <cstdint>
#include <vector>

#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "fuzz/FuzzSupport.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/actors/KX_Msg_DummyTolvo.h"
#include "game/core/KX_Dynamics.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Msg_PlayerEvents.h"

namespace {

constexpr size_t kMaxInput = 1 << 14;

// Every id the local player handles itself, then a few it passes on.
constexpr uint16_t kIds[] = {
    0x8043, 0x8039, 0x8002, 0x809D, 0x8062, 0x8004, 0x809A, 0x803C, 0x803D, 0x804F, 0x8073, 0x803E, 0x8040,
    0x8082, 0x804D, 0x804E, 0x8083, 0x8017, 0x808F, 0x8095, 0x805F, 0x8096, 0x8093, 0x801D, 0x8027, 0x8021,
    0x8022, 0x8033, 0x8034, 0x8015, 0x8032, 0x8042, 0x8028, 0x8029, 0x802C, 0x802D, 0x805E, 0x806F, 0x8089,
    2,
};
constexpr size_t kNumIds = sizeof(kIds) / sizeof(kIds[0]);

void SetUpOnce() {
    static const bool done = [] {
        fuzz::StartMessageWorld();
        Tavik_Dynamics_System::Initialise();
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

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    Seeds seeds;
    std::vector<uint8_t> input;
    const auto append = [&input](uint16_t id, const std::vector<uint8_t>& payload) {
        input.push_back(Selector(id));
        input.push_back(static_cast<uint8_t>(payload.size()));
        input.insert(input.end(), payload.begin(), payload.end());
    };
    // A ride before placement, the placing update, a subtitle, items, a death and a respawn.
    KX_Msg_RideParent ride;
    ride.m_uParentGuid = 4000;
    append(KX_Msg_RideParent::kMessageID, fuzz::EncodeRecord(ride));
    KX_Message_Actor_ClientUpdate update;
    update.m_fHealth = 100.0f;
    update.m_xPosition = Tavik_Vector_3(1.0f, 0.0f, 2.0f);
    append(KX_Message_Actor_ClientUpdate::kMessageID, fuzz::EncodeRecord(update));
    KX_Msg_ShowText text;
    text.m_uSpeakerFlags = 0x80;
    append(KX_Msg_ShowText::kMessageID, fuzz::EncodeRecord(text));
    KX_Msg_GiveItems items;
    items.m_uItem = 21;
    items.m_uCount = 1;
    append(KX_Msg_GiveItems::kMessageID, fuzz::EncodeRecord(items));
    KX_Msg_ManufactureUnlock unlock;
    unlock.m_uItem = 23;
    unlock.m_uAvailable = 1;
    append(KX_Msg_ManufactureUnlock::kMessageID, fuzz::EncodeRecord(unlock));
    KX_Msg_DummyTolvo_Mode mode;
    mode.m_uMode = 0;
    append(KX_Msg_DummyTolvo_Mode::kMessageID, fuzz::EncodeRecord(mode));
    append(KX_Msg_Actor_Death::kMessageID, fuzz::EncodeRecord(KX_Msg_Actor_Death{}));
    KX_Msg_Actor_Respawn respawn;
    respawn.m_fHealth = 100.0f;
    respawn.m_ucFlags = 1;
    append(KX_Msg_Actor_Respawn::kMessageID, fuzz::EncodeRecord(respawn));
    seeds.push_back(input);

    // Every handled id with no payload at all.
    std::vector<uint8_t> empty;
    for (size_t index = 0; index < kNumIds; ++index) {
        empty.push_back(static_cast<uint8_t>(index));
        empty.push_back(0);
    }
    seeds.push_back(empty);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    SetUpOnce();

    KX_ClientActor_Player* const player = KX_ClientActor_Player::Create(0, 0);
    if (player == nullptr) {
        return 0;
    }
    fuzz::DeliverMessages(data, size, kIds, kNumIds, player->GetGuid(), player->GetGuid(),
                          [](Tavik_Message& message, void* context) {
                              KX_ClientActor_Player* const target = static_cast<KX_ClientActor_Player*>(context);
                              target->HandleMessage(&message);
                              target->Update();
                          },
                          player);
    KX_ClientActor_Player::DeleteAll();
    Tavik_Entity_System::Reset();
    KX_Dynamics::Shutdown();
    Tavik_Dynamics_System::Reset();
    return 0;
}
