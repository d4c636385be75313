// The troop dropship's wreck: its model, the two pieces it throws from its client model's markers (none
// without that model), the dropship's death launching it, and the client wreck's drifting sounds.
#include "game/vehicles/KX_ServerEntity_VirudWreck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Random.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/vehicles/KX_ClientEntity_VirudWreck.h"
#include "game/vehicles/KX_ServerVehicle_Virud.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/vehicles/WreckTwinSupport.h"
#include "tests/game/weapons/MachineProjectileWorld.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_VirudWreck_test_scope {

using namespace machine_world;
using ServerWreck = KX_ServerEntity_VirudWreck;
using ClientWreck = KX_ClientEntity_VirudWreck;

constexpr uint32_t kWreckGuid = 7300;
constexpr uint32_t kDropship = 7200;
const Tavik_Vector_3 kWreckAt(10.0f, -40.0f, 5.0f);
// Given in the model's own axes, with unequal x and z so that a missing turn shows. Under
// MakeWreck's quarter turn it becomes (1, 0, -2), which puts the nose marker at (11, -40, 3).
const Tavik_Vector_3 kNoseOffset(2.0f, 0.0f, 1.0f);

// Messages are recorded in this world but do not make a client half by themselves. A test that
// needs one sends an update and then calls MakeTwinFromLastUpdate.
class VirudWreck : public World {
protected:
    void SetUp() override {
        World::SetUp();
        // The animation system starts after the base world and is reset before that world is torn
        // down.
        Tavik_Animation_System::Initialise();
    }
    void TearDown() override {
        Tavik_Animation_System::Reset();
        World::TearDown();
    }
    // The wreck's skin, with the nose marker only when asked.
    static void MakeWreckSkin(bool withNoseMarker) {
        // The wreck knows its skin and marker by hash, while the skin maker wants names, so names
        // that give those hashes are looked up. Being static, the lookup is done once, and the
        // strings outlive the pointers taken from them below.
        static const std::string skinName = tools::NameForHash(ServerWreck::kSkin, "vw_", "");
        static const std::string noseName = tools::NameForHash(ServerWreck::kNoseMarker, "nose_", "");
        ASSERT_FALSE(skinName.empty());
        ASSERT_FALSE(noseName.empty());
        std::vector<actor_world::MarkerPlace> markers;
        if (withNoseMarker) {
            markers.push_back({noseName.c_str(), kNoseOffset});
        }
        // No tail marker is ever added, which is why the tail piece is expected to start from the
        // wreck's centre.
        ASSERT_NE(actor_world::MakeOneBoneSkin(skinName.c_str(), markers), nullptr);
    }
    // A wreck at kWreckAt turned a quarter turn about y, so its side axis is -z and its forward +x.
    static ServerWreck* MakeWreck() {
        // The caller owns the wreck and deletes it.
        auto* const wreck = new ServerWreck(kNobody, kWreckGuid);
        wreck->SetPosition(kWreckAt);
        Tavik_Matrix_3x3 turned;
        // The columns are side, up and forward. All three are set together so that they remain a
        // proper rotation: side cross up gives forward, here (1, 0, 0).
        turned.SetColumn(0, {0.0f, 0.0f, -1.0f});
        turned.SetColumn(1, {0.0f, 1.0f, 0.0f});
        turned.SetColumn(2, {1.0f, 0.0f, 0.0f});
        wreck->SetOrientation(turned);
        return wreck;
    }
    // The client half made from the last projectile update the wreck sent, as this machine would.
    static ClientWreck* MakeTwinFromLastUpdate() {
        // The record is walked from its end to get the newest update. The source is compared too,
        // because other projectiles send the same message.
        for (auto sent = Record().rbegin(); sent != Record().rend(); ++sent) {
            if (sent->message.m_usID == 0x8048 && sent->message.m_uSource == kWreckGuid) {
                Tavik_Message message = sent->message;
                // The copied message is pointed at the bytes kept in the record before the client
                // wreck reads its payload from them.
                message.m_pData = sent->data.data();
                // The client half has to carry the server wreck's GUID, so the next GUID to be
                // handed out is set just before it is made.
                Tavik_Entity_System::NextClientGuid = kWreckGuid;
                return ClientWreck::Create(&message);
            }
        }
        // Reached when the wreck has sent no update; the tests assert on the pointer before using
        // it.
        return nullptr;
    }
    // The matches are copied into a vector so that callers such as DeletePieces can delete them
    // without disturbing a walk over the live list.
    static std::vector<KX_ServerEntity_Projectile*> Pieces(uint16_t type) {
        std::vector<KX_ServerEntity_Projectile*> found;
        for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::s_xList, false);
             !it.Done(); it.Next(false)) {
            if (it.GetCurrent()->GetClassification() == type) {
                found.push_back(it.GetCurrent());
            }
        }
        return found;
    }
    static void DeletePieces() {
        for (uint16_t type : {ServerWreck::kNoseType, ServerWreck::kTailType}) {
            for (KX_ServerEntity_Projectile* piece : Pieces(type)) {
                delete piece;
            }
        }
    }
};

TEST_F(VirudWreck, BuiltWithTheDropshipsOwnModel) {
    // No skin is loaded and no update is run, so the values below come from construction alone.
    ServerWreck* const wreck = MakeWreck();
    EXPECT_EQ(wreck->GetClassification(), 0x804B);
    EXPECT_EQ(wreck->GetSkinHash(), 0xCB07FF18u);
    EXPECT_EQ(wreck->GetAnimationHash(), 0x35F68A53u);
    EXPECT_EQ(wreck->GetShapeHash(), 0xABE6EBECu);
    EXPECT_EQ(wreck->GetBBIndex(), 7);
    EXPECT_EQ(wreck->GetTimer(), 10.0f);
    delete wreck;
}

TEST_F(VirudWreck, NoPiecesWithoutAClientWreck) {
    ServerWreck* const wreck = MakeWreck();
    wreck->CreateGibs();
    EXPECT_TRUE(Pieces(0x804C).empty());
    EXPECT_TRUE(Pieces(0x804D).empty());
    // No update was asked for explicitly in this test; the twin is built from one the wreck had
    // sent by the time CreateGibs returned.
    ClientWreck* const twin = MakeTwinFromLastUpdate();
    ASSERT_NE(twin, nullptr);
    delete twin;
    // The second throw comes after the twin's deletion, so the wreck must look for its client half
    // afresh and not rely on an earlier pointer.
    wreck->CreateGibs();
    EXPECT_TRUE(Pieces(0x804C).empty()) << "its client half has gone";
    delete wreck;
}

TEST_F(VirudWreck, ThePiecesLeaveFromTheMarkersSidewaysAndForwardsAtTwoToTwentyUnitsASecond) {
    // The skin has to exist before the twin is made, or the twin would have no animation to read
    // the nose marker from.
    MakeWreckSkin(true);
    ServerWreck* const wreck = MakeWreck();
    // Sent after the wreck was placed and turned, so that the twin built from it stands in the
    // same place.
    wreck->MakeClientUpdateMessage();
    ClientWreck* const twin = MakeTwinFromLastUpdate();
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(twin->GetAnimation(), nullptr);
    const Tavik_Vector_3 side = wreck->GetOrientation().GetColumn(0);
    const Tavik_Vector_3 forward = wreck->GetOrientation().GetColumn(2);
    // The model stands where the client half is, turned as it is: the nose marker is that far along it.
    const Tavik_Vector_3 noseStart = twin->GetCurrentOrientation() * kNoseOffset + twin->GetCurrentPosition();
    // Both starting values lie outside the range of 2 to 20 on the far side, so the first throw
    // replaces them.
    float slowest = 100.0f;
    float fastest = 0.0f;
    // Forty throws of two pieces give 80 speeds. If they spread evenly from 2 to 20, a sixth fall
    // below 5 and a sixth above 17, so both ends are all but sure to be sampled.
    for (int throwCount = 0; throwCount < 40; ++throwCount) {
        wreck->CreateGibs();
        const std::vector<KX_ServerEntity_Projectile*> noses = Pieces(0x804C);
        const std::vector<KX_ServerEntity_Projectile*> tails = Pieces(0x804D);
        ASSERT_EQ(noses.size(), 1u);
        ASSERT_EQ(tails.size(), 1u);
        EXPECT_NEAR((noses[0]->GetPosition() - noseStart).Length(), 0.0f, 1.0e-4f);
        EXPECT_NEAR((tails[0]->GetPosition() - kWreckAt).Length(), 0.0f, 1.0e-4f) << "no tail marker: the centre";
        // The nose leaves against the side axis, here +z, and the tail along the forward axis,
        // here +x.
        for (const auto& [piece, axis] : {std::pair{noses[0], side * -1.0f}, std::pair{tails[0], forward}}) {
            const Tavik_Vector_3 velocity = piece->GetVelocity();
            const float speed = velocity.Length();
            // The axis has unit length, so the dot product equals the speed only if the piece
            // flies exactly along it; a sideways part makes it smaller and a reversed throw makes
            // it negative.
            EXPECT_NEAR(velocity.Dot(axis), speed, 1.0e-4f) << "along its axis";
            slowest = std::fmin(slowest, speed);
            fastest = std::fmax(fastest, speed);
        }
        // Each pass must start with no pieces, or the next count would be two of each type.
        DeletePieces();
    }
    EXPECT_GE(slowest, 2.0f);
    EXPECT_LT(fastest, 20.0f);
    EXPECT_LT(slowest, 5.0f);
    EXPECT_GT(fastest, 17.0f);
    delete twin;
    delete wreck;
}

TEST_F(VirudWreck, ADyingTroopDropshipLaunchesItsWreckTurnedAsItFlew) {
    auto* const dropship = new KX_ServerVehicle_Virud(kDropship);
    Tavik_Matrix_3x3 turned;
    turned.SetColumn(0, {0.0f, 0.0f, -1.0f});
    turned.SetColumn(1, {0.0f, 1.0f, 0.0f});
    turned.SetColumn(2, {1.0f, 0.0f, 0.0f});
    dropship->SetOrientation(turned);
    dropship->SetPosition(kWreckAt);
    KX_Msg_Damage damage;
    damage.m_fTotalDamage = 500.0f;
    damage.m_uAttackerGuid = 1000;
    dropship->MakeDeadByMessage(&damage);
    const std::vector<KX_ServerEntity_Projectile*> wrecks = Pieces(0x804B);
    ASSERT_EQ(wrecks.size(), 1u);
    // The list holds base class pointers, so the cast also proves that the object is really a
    // wreck and not just marked with its classification.
    auto* const wreck = dynamic_cast<ServerWreck*>(wrecks[0]);
    ASSERT_NE(wreck, nullptr);
    EXPECT_EQ(wreck->GetFirerGuid(), kDropship);
    EXPECT_NEAR((wreck->GetPosition() - kWreckAt).Length(), 0.0f, 1.0e-5f);
    EXPECT_NEAR(wreck->GetOrientation().GetColumn(2).x, 1.0f, 1.0e-5f);
    // Launched, then announced once more as it looks for its client half to throw its pieces.
    size_t updates = 0;
    // Counting by source keeps updates from other projectiles out of the total.
    for (const Sent& sent : Record()) {
        updates += sent.message.m_usID == 0x8048 && sent.message.m_uSource == wreck->GetGuid() ? 1 : 0;
    }
    EXPECT_EQ(updates, 2u);
    delete wreck;
    delete dropship;
}

// ---- The client wreck's sounds ----

class VirudWreckSounds : public sound_test::SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        actor_world::StartEntityWorld();
        // The samples are registered under the IDs the wreck plays; without them it would get no
        // sound handles to check.
        for (Tavik_Sound_ID id : {1750u, 1751u, 1754u}) {
            ASSERT_TRUE(sound_test::LoadSample(id, ("virud" + std::to_string(id) + ".wav").c_str()));
        }
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        // The game step is global, so it is saved first and put back in TearDown. At 0.1 a step,
        // ten updates make a second.
        Tavik_Timers::s_fGameTime = 0.1f;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        actor_world::StopEntityWorld();
        SoundSystemTest::TearDown();
    }
    static float Pitch(int32_t handle) {
        const Tavik_ActiveSoundSample* const sample = sound_test::SS::GetActiveSound(handle);
        // -1 stands for a handle with no active sound, which fails the pitch comparisons below
        // without a null being read.
        return sample != nullptr ? sample->m_fPitch : -1.0f;
    }
    float m_fSavedStep = 0.0f;
};

TEST_F(VirudWreckSounds, MadeOnlyFromAProjectileUpdateWithItsOwnClassification) {
    wreck_twin_test::Update foreign = wreck_twin_test::MakeUpdate(0x804B, {1.0f, -20.0f, 3.0f}, 80, 0x8043);
    EXPECT_EQ(ClientWreck::Create(&foreign.message), nullptr);
    EXPECT_EQ(ClientWreck::Create(nullptr), nullptr);
    wreck_twin_test::Update update = wreck_twin_test::MakeUpdate(0x804B);
    ClientWreck* const wreck = ClientWreck::Create(&update.message);
    ASSERT_NE(wreck, nullptr);
    EXPECT_EQ(wreck->GetClassification(), 0x804B);
    EXPECT_EQ(wreck->GetTrailTemplateHash(), 0x7820A90Bu);
    EXPECT_EQ(wreck->GetTrailMarkerHash(), 0xD317D5F0u);
    // Creation also files the wreck in the list shared by client vehicle wrecks, under the source
    // GUID of the update.
    EXPECT_EQ(KX_ClientEntity_VehicleWreck::s_xList.FindObject(wreck_twin_test::kSource), wreck);
    delete wreck;
}

TEST_F(VirudWreckSounds, ThePitchesDriftToOnePointOneAndPointNineOverTwoSecondsThenHold) {
    wreck_twin_test::Update update = wreck_twin_test::MakeUpdate(0x804B);
    ClientWreck* const wreck = ClientWreck::Create(&update.message);
    ASSERT_NE(wreck, nullptr);
    wreck->Update();
    // The order is that of the wreck's sound slots, not of the IDs: slot 0 holds 1751 and slot 2
    // holds 1754, the one whose pitch rises.
    const uint32_t ids[] = {1751, 1750, 1754};
    for (uint32_t index = 0; index < 3; ++index) {
        ASSERT_NE(wreck->GetSoundHandle(index), -1) << ids[index];
        EXPECT_EQ(sound_test::SS::GetSoundID(wreck->GetSoundHandle(index)), ids[index]);
        EXPECT_TRUE(sound_test::SS::SoundIsLooping(wreck->GetSoundHandle(index)));
    }
    // Counting starts at 1 because one update has already run. Twenty updates of 0.1 make two
    // seconds and bring the fall time to 1, so it runs as a fraction of the drift, 0.05 an update.
    for (int update = 1; update < 20; ++update) {
        wreck->Update();
    }
    EXPECT_NEAR(wreck->GetFallTime(), 1.0f, 1.0e-5f);
    EXPECT_NEAR(Pitch(wreck->GetSoundHandle(2)), 1.1f, 1.0e-5f);
    EXPECT_NEAR(Pitch(wreck->GetSoundHandle(0)), 0.9f, 1.0e-5f);
    EXPECT_NEAR(Pitch(wreck->GetSoundHandle(1)), 0.9f, 1.0e-5f);
    // Another second of updates must leave the fall time held at 1, and the pitch with it.
    for (int update = 0; update < 10; ++update) {
        wreck->Update();
    }
    EXPECT_FLOAT_EQ(wreck->GetFallTime(), 1.0f);
    EXPECT_NEAR(Pitch(wreck->GetSoundHandle(2)), 1.1f, 1.0e-5f) << "no further drift";
    const int32_t before = sound_test::SS::GetNumActiveSounds();
    delete wreck;
    // Deleting the wreck has to stop its three loops, which would otherwise play on with no owner.
    EXPECT_EQ(sound_test::SS::GetNumActiveSounds(), before - 3);
}

}  // namespace KX_VirudWreck_test_scope
}  // namespace
