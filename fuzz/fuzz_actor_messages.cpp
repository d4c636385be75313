// The messages a client actor takes from its server half, with payloads of any length: the input is a
// run of messages, each one byte choosing the message (update, respawn, death, speech, an NPC's status,
// the weapon messages or any id), one byte giving the payload's length and then the payload. They go to
// one fresh actor in order, a little later each, so stale and fresh updates, deaths before respawns and
// speech while dead all occur. The update record is also read alone and written back.
#include <cstdint>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "fuzz/FuzzSupport.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_ActorEvents.h"

namespace {

constexpr uint32_t kGuid = 5100;
constexpr size_t kMaxInput = 1 << 14;

// The ids a selector byte maps to; the last entry passes the next byte pair through as the id.
constexpr uint16_t kIds[] = {
    KX_Message_Actor_ClientUpdate::kMessageID, KX_Msg_Actor_Respawn::kMessageID, KX_Msg_Actor_Death::kMessageID,
    KX_Msg_Actor_Speech::kMessageID, KX_Msg_NPC_Status::kMessageID, 0x8044, 0x804A, 0x804B,
};

void SetUpOnce() {
    static const bool done = [] {
        fuzz::StartMessageWorld();
        return true;
    }();
    (void)done;
}

void RoundTripRecord(const uint8_t* data, size_t size) {
    KX_Message_Actor_ClientUpdate record;
    Tavik_DataReader reader(data, static_cast<uint32_t>(size));
    if (!record.Read(reader)) {
        return;
    }
    fuzz::EncodeRecord(record);
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    Seeds seeds;
    // An update that shows the actor, then a death by a rifle and a respawn.
    KX_Message_Actor_ClientUpdate record;
    record.m_fHealth = 100.0f;
    record.m_usFlags = KX_Message_Actor_ClientUpdate::FLAG_ACTIVE | KX_Message_Actor_ClientUpdate::FLAG_BURNING;
    record.m_ucWeapon = 3;
    const std::vector<uint8_t> update = fuzz::EncodeRecord(record);

    KX_Msg_Actor_Death deathRecord;
    deathRecord.m_uWeapon = 4;
    deathRecord.m_iBone = 23;
    const std::vector<uint8_t> death = fuzz::EncodeRecord(deathRecord);

    KX_Msg_Actor_Respawn respawnRecord;
    respawnRecord.m_fHealth = 50.0f;
    const std::vector<uint8_t> respawn = fuzz::EncodeRecord(respawnRecord);

    std::vector<uint8_t> input;
    const auto append = [&input](uint8_t selector, const std::vector<uint8_t>& payload) {
        input.push_back(selector);
        input.push_back(static_cast<uint8_t>(payload.size()));
        input.insert(input.end(), payload.begin(), payload.end());
    };
    append(0, update);
    append(2, death);
    append(3, {0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0});
    append(1, respawn);
    append(4, {2});
    seeds.push_back(input);
    // Every message cut short by one byte.
    std::vector<uint8_t> cut;
    for (uint8_t selector = 0; selector < 5; ++selector) {
        cut.push_back(selector);
        cut.push_back(0);
    }
    seeds.push_back(cut);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    SetUpOnce();
    RoundTripRecord(data, size);

    Tavik_Entity_System::NextClientGuid = kGuid;
    KX_ClientEntity_Actor* const actor = new KX_ClientEntity_Actor();
    actor->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID("rivu"));

    fuzz::DeliverMessages(data, size, kIds, sizeof(kIds) / sizeof(kIds[0]), kGuid, Tavik_Message().m_uSource,
                          [](Tavik_Message& message, void* context) {
                              KX_ClientEntity_Actor* const target = static_cast<KX_ClientEntity_Actor*>(context);
                              target->HandleMessage(&message);
                              target->Update();
                          },
                          actor);
    delete actor;
    return 0;
}
