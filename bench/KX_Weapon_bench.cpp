// Weapons and the server player's commands, in an entity world with no level (a ray meets nothing).
// BM_Weapon_Update_100: one frame of 100 rifles: 50 copies kept firing by an actor update (a round every
// frame at 0.125 s a round) and 50 idle AI rifles whose recoil cools.
// BM_Weapon_RoundToDamage: one round of an NPC's rifle: FireRound (trajectory, the ray, the report sent),
// then the hit report of a body hit as the server half receives it: the report read, the damage block
// scaled and dealt (the damage message made and sent).
// BM_ServerPlayer_Commands: the server player's commands message: read, stance bits, velocity, place,
// orientation and the weapon's requested state.
// BM_Weapon_Floor: one line-of-sight test against everything in the same world; the paths above are given
// as a number of such tests.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Msg_WeaponHit.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

namespace {

constexpr uint32_t kOwner = 1000;
constexpr uint32_t kVictim = 2000;
constexpr uint32_t kWeapons = 100;

// A message with data of its own, as a receiver sees it.
struct OwnedMessage {
    OwnedMessage(uint16_t id, std::vector<uint8_t> bytes) : m_aucData(std::move(bytes)) {
        m_xMessage.m_usID = id;
        m_xMessage.m_uSize = static_cast<uint32_t>(m_aucData.size());
        m_xMessage.m_pData = m_aucData.data();
    }
    std::vector<uint8_t> m_aucData;
    Tavik_Message m_xMessage;
};

std::vector<uint8_t> FiringActorUpdate() {
    std::vector<uint8_t> bytes(56, 0);
    Tavik_DataWriter writer(bytes.data() + 32, 4);
    writer << 0x2u;
    return bytes;
}

void BM_Weapon_Update_100(benchmark::State& state) {
    BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = 0.125f;
    std::vector<std::unique_ptr<KX_Weapon>> weapons;
    OwnedMessage firing(0x8043, FiringActorUpdate());
    for (uint32_t index = 0; index < kWeapons; ++index) {
        auto rifle = std::make_unique<KX_Weapon_Dodeza>(kOwner + 1 + index, KX_Weapon_Dodeza::MODE_NORMAL);
        rifle->SetAmmoInWeapon(30);
        if (index % 2 == 0) {
            rifle->HandleMessage(&firing.m_xMessage);
        } else {
            rifle->SetAI(true);
            rifle->SetRecoil(0.03f);
        }
        weapons.push_back(std::move(rifle));
    }
    for (auto _ : state) {
        for (const std::unique_ptr<KX_Weapon>& weapon : weapons) {
            weapon->Update();
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel("floor=BM_Weapon_Floor");
}
BENCHMARK(BM_Weapon_Update_100);

std::vector<uint8_t> BodyHit() {
    KX_Msg_WeaponHit hit;
    hit.m_xHitPoint = Tavik_Vector_3(0.0f, 0.0f, 20.0f);
    hit.m_ucWeapon = KX_WEAPON_DODEZA;
    hit.m_ucBone = 3;
    hit.m_usFlags = KX_Msg_WeaponHit::FLAG_ENTITY;
    hit.m_uEntityGUID = kVictim;
    std::vector<uint8_t> bytes(hit.GetDataSize(), 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    hit.Write(writer);
    return bytes;
}

void BM_Weapon_RoundToDamage(benchmark::State& state) {
    BenchEntityWorld world;
    KX_Weapon_Dodeza shooter(kOwner, KX_Weapon_Dodeza::MODE_NORMAL);
    shooter.SetAI(true);
    KX_Weapon_Dodeza receiver(kOwner, KX_Weapon_Dodeza::MODE_NORMAL);
    receiver.SetAI(true);
    OwnedMessage report(KX_Msg_WeaponHit::kMessageID, BodyHit());
    for (auto _ : state) {
        shooter.SetAmmoInWeapon(30);
        shooter.SetRecoil(0.0f);
        benchmark::DoNotOptimize(shooter.FireRound());
        benchmark::DoNotOptimize(receiver.HandleMessage(&report.m_xMessage));
    }
    state.SetLabel("floor=BM_Weapon_Floor");
}
BENCHMARK(BM_Weapon_RoundToDamage);

void BM_ServerPlayer_Commands(benchmark::State& state) {
    BenchEntityWorld world;
    KX_ServerActor_Player* const player = KX_ServerActor_Player::Create(kOwner, {}, Tavik_Matrix_3x3(), false);
    KX_Msg_Player_Commands commands;
    commands.SetCommands(KX_Msg_Player_Commands::COMMAND_HUGGING);
    commands.SetStatusBits(KX_Msg_Player_Commands::kWeaponTypeShift, KX_Msg_Player_Commands::kSixBits,
                           KX_WEAPON_DODEZA);
    commands.SetStatusBits(KX_Msg_Player_Commands::kWeaponStateShift, KX_Msg_Player_Commands::kSixBits, 1);
    commands.m_fYaw = 0.5f;
    commands.m_fPitch = 0.1f;
    std::vector<uint8_t> bytes(KX_Msg_Player_Commands::kDataSize, 0);
    Tavik_DataWriter writer(bytes.data(), KX_Msg_Player_Commands::kDataSize);
    commands.Write(writer);
    OwnedMessage message(KX_Msg_Player_Commands::kMessageID, bytes);
    float time = 0.0f;
    for (auto _ : state) {
        time += 0.016f;
        message.m_xMessage.m_fTime = time;
        benchmark::DoNotOptimize(player->HandleMessage(&message.m_xMessage));
    }
    state.SetLabel("floor=BM_Weapon_Floor");
    delete player;
}
BENCHMARK(BM_ServerPlayer_Commands);

void BM_Weapon_Floor(benchmark::State& state) {
    BenchEntityWorld world;
    Tavik_LOS_InputData input(Tavik_Vector_3(), Tavik_Vector_3(0.0f, 0.0f, 1.0f), kOwner, 80.0f, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Tavik_LOS::TestAgainstEverything(input));
    }
}
BENCHMARK(BM_Weapon_Floor);

}  // namespace
