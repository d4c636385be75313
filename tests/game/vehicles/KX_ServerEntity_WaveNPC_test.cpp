// The wave NPC's server half: its health thresholds, hit reaction, ragdoll and death timing, the messages
// its client halves receive, and what each kind aims at and fires.
#include "game/vehicles/KX_ServerEntity_WaveNPC.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_Chunk_StaticMessages.h"
#include "engine/entity/Tavik_Entity.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/render/Tavik_Render.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/cutscene/KX_ServerCutscene_Actor_SimpleVehicle.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC_AttackVirud.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC_HeavyArmouredRivu.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC_SunLegion.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC_Zovadazman.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC_DuzarerRiderDismounted.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_Weapon.h"
#include "game/cutscene/KX_Cutscene_Wave.h"
#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"
#include "game/vehicles/KX_Msg_WaveNPC_ArmourPlateOff.h"
#include "game/vehicles/KX_Msg_WaveNPC_ClientUpdateStandard.h"
#include "game/vehicles/KX_Msg_WaveNPC_Dead.h"
#include "game/vehicles/KX_Msg_WaveNPC_Ragdoll.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC_FlakCannon.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC_SandR.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/PlayerSentMessageSupport.h"
#include "tests/game/vehicles/SimpleVehicleTestSupport.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/WordBytes.h"

namespace {
namespace KX_ServerEntity_WaveNPC_test_scope {

using player_sent_test::SentMessages;
using player_sent_test::SentWithId;
using tools::ChunkWriter;
using tools::CutsceneWriter;
using Npc = KX_ServerCutscene_Actor_WaveNPC;

// Builds small wave cutscenes in memory, loads them through the real chunk readers and drives the
// server entities that their actors create. A test hits an NPC with a damage message or advances
// it with Step, then reads its state and the messages that the delivery hooks recorded. Later
// fixtures add a local player or a train as a target. The cutscene system, message blocks, entity
// lists and frame time are shared, so the fixture sets them up and puts them back, and loops that
// load several waves reset the cutscenes first.
constexpr uint16_t kFirstBlockMessage = 0x7100;  // block i sends message 0x7100 + i
constexpr uint32_t kBlockDestination = 5000;
constexpr const char* kDeathAnimation = "wave_death";

// One wave NPC's record: the hierarchy actor's fields, then the NPC's newest payload.
struct NpcRecord {
    uint32_t kind = 0;
    uint32_t flags = 0;
    int32_t skin = 0;                       // into the scene's skin table; -1 none
    uint32_t useDeathAnimation = 1;
    int32_t deathAnimation = -1;            // into the scene's animation table
    float earliestDeathAnimation = 0.0f;
    float health = 100.0f;
    float leadTime = 3.0f;
    bool blocks = true;                     // blocks 0-4 are the five sets
};

// Lays out the actor's fields as 32-bit words in the order the reader takes them, so a value may
// not be moved or left out. The hierarchy actor's words come first, beginning with the skin; a
// skin of -1 becomes 0xFFFFFFFF.
std::vector<uint8_t> Payload(const NpcRecord& npc) {
    std::vector<uint8_t> bytes = tools::WordBytes({static_cast<uint32_t>(npc.skin), 0xFFFFFFFFu, 0, 0, 0, 1, 0});
    // Block numbers are packed two to a word, the first in the high half: 0x00020003 holds blocks
    // 2 and 3. A half of 0xFFFF means no block, so without blocks all three words are filled with
    // ones.
    const uint32_t pair01 = npc.blocks ? 0x00000001u : 0xFFFFFFFFu;
    const uint32_t pair23 = npc.blocks ? 0x00020003u : 0xFFFFFFFFu;
    const uint32_t pair45 = npc.blocks ? 0x0004FFFFu : 0xFFFFFFFFu;
    const std::vector<uint8_t> own =
        tools::WordBytes({6, npc.kind, npc.flags, 6, pair01, pair23, pair45, npc.useDeathAnimation,
               static_cast<uint32_t>(npc.deathAnimation), tools::FloatWord(npc.earliestDeathAnimation), tools::FloatWord(npc.health),
               tools::FloatWord(npc.leadTime)});
    bytes.insert(bytes.end(), own.begin(), own.end());
    return bytes;
}

// A kind whose death the test chooses: a ragdoll or not, whatever its skin.
class RagdollingNPC : public KX_ServerEntity_WaveNPC {
public:
    // Tavik_Entity_Server is a virtual base, so this most derived class has to construct it
    // itself; the call made by KX_ServerEntity_WaveNPC is ignored here. Both are given the same
    // GUID.
    RagdollingNPC(Npc* actor, uint32_t guid)
        : Tavik_Entity_Server(guid), KX_ServerEntity_WaveNPC(actor, 0, -1, 0, 0.0f, guid) {
        // Set by hand because the test puts this NPC on an actor of another kind.
        m_iKind = KX_WAVENPC_SANDR;
    }
    bool ShouldRagdoll() const override { return true; }
};

class WaveNPCServer : public ::testing::Test {
protected:
    // The entity world is started before the delivery hooks are installed, and the recorder is
    // emptied last of the three, so messages from an earlier test or from the start-up are not
    // counted.
    void SetUp() override {
        Tavik_Animation_System::Initialise();
        actor_world::StartEntityWorld();
        Tavik_Network_EntityDelivery delivery;
        delivery.m_pfnDeliverToServerEntity = &player_sent_test::RecordServerEntityMessage;
        delivery.m_pfnDeliverToClientEntity = &player_sent_test::RecordClientEntityMessage;
        Tavik_Network::SetEntityDelivery(delivery);
        SentMessages().clear();
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
        Tavik_StaticMessage_System::s_xHandler.Shutdown();
        Tavik_Random::Initialise();
        // Step overwrites this global with its own frame length, so the old value is kept for
        // TearDown.
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        // A failed assertion here is fatal, so the test body is skipped instead of running without
        // the message blocks its expectations depend on.
        ASSERT_TRUE(LoadBlocks());
    }
    void TearDown() override {
        // Cutscenes go first, while the entity world that holds their NPCs is still running.
        Tavik_Cutscene_System::Reset();
        Tavik_StaticMessage_System::s_xHandler.Shutdown();
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
        Tavik_Timers::s_fGameTime = m_fSavedStep;
    }

    // Five blocks, each sending one message of its own to a level entity.
    static bool LoadBlocks() {
        std::vector<std::vector<tools::StaticMessageRecord>> blocks;
        for (uint16_t block = 0; block < 5; ++block) {
            // The message id carries the block number, 0x7100 for block 0 up to 0x7104 for block
            // 4, which is how BlocksSent later tells them apart.
            blocks.push_back({{.id = static_cast<uint16_t>(kFirstBlockMessage + block), .destination = kBlockDestination}});
        }
        ChunkWriter writer;
        tools::EntityFileWriter::StaticMessages(writer, {.version = 5, .set = 0, .blocks = blocks});
        Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Size()));
        Tavik_Chunk_Header header;
        // The steps run strictly in this order: the id, the rest of the header, then the contents.
        // The first one that fails ends the chain and makes SetUp fail. The stream reads the
        // writer's own memory, so the writer has to stay alive until then.
        return stream.ReadChunk_GetNextID(header) && stream.ReadChunk_GetNextHeader(header, 20) &&
               Tavik_Chunk_StaticMessages(header).Process(stream);
    }

    // A one-bone clip of the given length under the name.
    static void MakeClip(const char* name, float seconds) {
        Tavik_Hierarchy_Anim* clip = nullptr;
        // A fatal assertion leaves only this helper, not the test that called it; the test then
        // goes on without the clip.
        ASSERT_TRUE(Tavik_Animation_System::s_xHandler.NewAnimation(name, clip));
        clip->m_xName.Set(name);
        clip->m_fDuration = seconds;
    }

    // A wave of the NPCs, initialised (their entities made); the animation table holds the death animation
    // and a name no clip has.
    KX_Cutscene_Wave* LoadWave(const std::vector<NpcRecord>& npcs, const char* name = "wave",
                               const CutsceneWriter::Track* firstTrack = nullptr) {
        ChunkWriter writer;
        CutsceneWriter::Cutscene scene;
        scene.name = name;
        scene.type = KX_Cutscene_Wave::kCutsceneType;
        scene.actorCount = static_cast<int32_t>(npcs.size());
        scene.skins.entries = {{0, "wave_soldier"}};
        scene.animations.entries = {{0, kDeathAnimation}, {1, "no_such_clip"}};
        CutsceneWriter::WriteCutscene(writer, scene);
        int32_t index = 0;
        for (const NpcRecord& npc : npcs) {
            // Only the first NPC can be given a track, and the actor's track count has to agree
            // with the track chunk written after it.
            const bool driven = firstTrack != nullptr && index == 0;
            CutsceneWriter::Actor actor{.kind = Npc::kKind, .trackCount = driven ? 1 : 0,
                                        .name = "npc" + std::to_string(index++)};
            actor.kindFields = Payload(npc);
            CutsceneWriter::WriteActorChunk(writer, actor);
            if (driven) {
                CutsceneWriter::WriteTrack(writer, *firstTrack);
            }
        }
        writer.Terminator();
        // Each chunk reports its own result, so a record that a reader refuses shows up here and
        // not as a puzzling failure later on.
        for (bool result : chunk_test::ReadChunks(writer)) {
            EXPECT_TRUE(result);
        }
        Tavik_Cutscene* const cutscene = Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID(name));
        // The type is compared before the static_cast below, which checks nothing itself. Callers
        // get null, along with a recorded failure, if the scene is missing or is of another type.
        if (cutscene == nullptr || cutscene->GetCutsceneType() != KX_Cutscene_Wave::kCutsceneType) {
            ADD_FAILURE() << "no wave";
            return nullptr;
        }
        auto* const wave = static_cast<KX_Cutscene_Wave*>(cutscene);
        // Creates the NPC entities, so the skins, animations and actors have to be loaded by this
        // point.
        wave->Initialise();
        // Without tracks the actors stand at the origin, facing +z.
        for (int32_t actor = 0; actor < static_cast<int32_t>(npcs.size()); ++actor) {
            // The loop also moves an actor that has a track; the test that uses one reads its
            // velocity, not its place.
            if (Npc* const npc = wave->GetWaveActor(actor)) {
                npc->SetPositionAndOrientation(Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Matrix_3x3());
            }
        }
        return wave;
    }
    // Gives null when the wave, its actor or the actor's entity is missing, so callers assert on
    // the result. The scene is called "wave" each time, which is why a test that loads several
    // resets the cutscene system in between.
    KX_ServerEntity_WaveNPC* LoadOne(const NpcRecord& npc) {
        KX_Cutscene_Wave* const wave = LoadWave({npc});
        return wave != nullptr && wave->GetWaveActor(0) != nullptr ? wave->GetWaveActor(0)->GetWaveEntity() : nullptr;
    }

    // The global holds the length of the current frame, not a running clock. Only this NPC is
    // updated: cutscene time and physics stand still, so a train stays where it was however many
    // steps are taken.
    static void Step(KX_ServerEntity_WaveNPC& npc, float seconds) {
        Tavik_Timers::s_fGameTime = seconds;
        npc.Update();
    }
    // By default a hit lands on location 0, has no flags and pushes along +z. Location 0 is
    // outside the range that the SandR halves.
    static KX_Msg_Damage Damage(float total, int32_t location = 0, uint32_t flags = 0,
                                const Tavik_Vector_3& direction = Tavik_Vector_3(0.0f, 0.0f, 1.0f)) {
        KX_Msg_Damage damage;
        damage.m_fTotalDamage = total;
        damage.m_iBoneId = location;
        damage.m_uFlags = flags;
        damage.m_xDirection = direction;
        return damage;
    }
    // The blocks sent so far, by number, in order.
    static std::vector<int> BlocksSent() {
        std::vector<int> blocks;
        for (const auto& sent : SentMessages()) {
            // Takes the five ids from 0x7100 to 0x7104 and leaves out the hit, update and destroy
            // messages that are recorded in the same list.
            if (sent.id >= kFirstBlockMessage && sent.id < kFirstBlockMessage + 5) {
                blocks.push_back(sent.id - kFirstBlockMessage);
            }
        }
        return blocks;
    }
    static size_t CountToClients(uint16_t id, uint32_t guid) {
        size_t count = 0;
        for (const auto& sent : SentWithId(id)) {
            // Both conditions matter: the recorder also keeps messages bound for the server, and a
            // test may have more than one NPC sending.
            count += sent.toClient && sent.source == guid ? 1 : 0;
        }
        return count;
    }

    float m_fSavedStep = 0.0f;
};

// ---- Health ------------------------------------------------------------------------------------------------

TEST_F(WaveNPCServer, OneThresholdSetPerHitThenTheDamagedSetOrTheDeathSet) {
    // Blocks: 0 damaged, 1 death, 2 at 75 %, 3 at 50 %, 4 at 25 %.
    const struct {
        const char* name;
        std::vector<float> hits;
        std::vector<int> blocks;
        float health;
    } cases[] = {
        {"80 to 20: the 75 % set only", {20.0f, 60.0f}, {0, 2, 0}, 20.0f},
        {"60 to 45: the 50 % set", {40.0f, 15.0f}, {2, 0, 3, 0}, 45.0f},
        {"90 to 10: no set crossed twice", {10.0f, 80.0f, 1.0f}, {0, 2, 0, 0}, 9.0f},
        {"a killing hit: the 75 % and the death sets", {100.0f}, {2, 1}, 0.0f},
    };
    // In the first row, 100 to 80 crosses nothing and sends the damaged set 0. Then 80 to 20
    // passes 75, 50 and 25 at once, but only the highest set, 2, goes out, followed by 0. In the
    // third row the last hit, from 10 to 9, crosses nothing because all the thresholds were
    // already passed, so the 50 % and 25 % sets are skipped for good. A killing hit sends set 1 in
    // place of 0.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        SentMessages().clear();
        KX_ServerEntity_WaveNPC* const npc = LoadOne({.health = 100.0f});
        ASSERT_NE(npc, nullptr);
        for (float hit : row.hits) {
            npc->ProcessDamageMessage(Damage(hit));
        }
        EXPECT_EQ(BlocksSent(), row.blocks);
        EXPECT_FLOAT_EQ(npc->GetHealth(), row.health);
    }
}

TEST_F(WaveNPCServer, AnNPCAlreadyAtNoHealthDiesAtTheNextHitWithoutChange) {
    KX_ServerEntity_WaveNPC* const npc = LoadOne({.health = 100.0f});
    ASSERT_NE(npc, nullptr);
    // Setting the health to zero does not kill by itself; the NPC dies when the next damage
    // message arrives.
    npc->SetHealth(0.0f);
    npc->ProcessDamageMessage(Damage(5.0f));
    EXPECT_FLOAT_EQ(npc->GetHealth(), 0.0f);
    EXPECT_TRUE(npc->IsDestroyed()) << "no death animation: gone with its clients at once";
    EXPECT_EQ(CountToClients(Tavik_Entity::kMessageDestroy, npc->GetGuid()), 1u);
    // Only the death set is sent: no threshold is crossed from zero, and the damaged set is for
    // hits that are survived.
    EXPECT_EQ(BlocksSent(), std::vector<int>{1});
}

TEST_F(WaveNPCServer, TheActorsFlagsDecideWhatHarmsIt) {
    const struct {
        const char* name;
        uint32_t actorFlags;
        int32_t skin;
        uint32_t entityFlags;
        bool damageable;
        float healthAfterHit;
    } cases[] = {
        {"none", 0, 0, 0, true, 90.0f},
        {"0x10: not damageable but hurt", 0x10, 0, 0x10000, false, 90.0f},
        {"0x08: ignores damage", 0x08, 0, 0x20000, false, 100.0f},
        {"0x40 carried, 0x200 large, 0x800 root motion", 0x40 | 0x200 | 0x800, 0, 0x40000 | 0x80000 | 0x1, true, 90.0f},
        {"no skin: no flags taken", 0x08, -1, 0, true, 90.0f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        // Kind 1 is used because kind 0, the SandR, gets the large-box flag 0x80000 from its kind,
        // which would upset the rows that expect no such flag.
        KX_ServerEntity_WaveNPC* const npc = LoadOne({.kind = 1, .flags = row.actorFlags, .skin = row.skin});
        ASSERT_NE(npc, nullptr);
        // The actor's bits are moved to other places: 0x10 becomes 0x10000, 0x08 becomes 0x20000,
        // 0x40 becomes 0x40000, 0x200 becomes 0x80000 and 0x800 becomes 0x1. Bit 0x2 is masked
        // out, so this test says nothing about it.
        EXPECT_EQ(npc->GetEntityFlags() & ~0x2u, row.entityFlags);
        EXPECT_EQ(npc->IsDamageable(), row.damageable);
        // The message is handed straight to the NPC, so IsDamageable is not what decides the
        // outcome. With 0x10 it answers false and health still drops to 90; 0x08 is the flag that
        // keeps it at 100.
        npc->ProcessDamageMessage(Damage(10.0f));
        EXPECT_FLOAT_EQ(npc->GetHealth(), row.healthAfterHit);
    }
}

// ---- Hit, ragdoll and death ---------------------------------------------------------------------------------

TEST_F(WaveNPCServer, TwoHitsHalfASecondApartGiveOneHitReactionEndingASecondAfterTheFirst) {
    KX_ServerEntity_WaveNPC* const npc = LoadOne({.health = 100.0f});
    ASSERT_NE(npc, nullptr);
    npc->ProcessDamageMessage(Damage(5.0f));
    EXPECT_EQ(npc->GetState(), KX_ServerEntity_WaveNPC::STATE_HIT);
    Step(*npc, 0.5f);
    // Arrives during the reaction, so it costs health but sends no second hit message and does not
    // restart the second that is running.
    npc->ProcessDamageMessage(Damage(5.0f));
    EXPECT_EQ(CountToClients(0x804C, npc->GetGuid()), 1u);
    // Brings the time since the first hit to 0.99 s, and the next step to 1.01 s. Had the second
    // hit restarted the reaction, it would have lasted until 1.5 s.
    Step(*npc, 0.49f);
    EXPECT_EQ(npc->GetState(), KX_ServerEntity_WaveNPC::STATE_HIT);
    Step(*npc, 0.02f);
    EXPECT_EQ(npc->GetState(), KX_ServerEntity_WaveNPC::STATE_DEFAULT);
    npc->ProcessDamageMessage(Damage(5.0f));
    EXPECT_EQ(CountToClients(0x804C, npc->GetGuid()), 2u) << "a new hit after the reaction ended";
    EXPECT_FLOAT_EQ(npc->GetHealth(), 85.0f);
}

TEST_F(WaveNPCServer, ARagdollCarriesTheHitsPushAndGoesWithItsClientsAfterFiveAndAHalfSeconds) {
    const struct {
        const char* name;
        Tavik_Vector_3 direction;
        uint32_t flags;
        float length;
    } cases[] = {
        {"explosive", Tavik_Vector_3(0.0f, 0.0f, 4.0f), 0x8, 3.0f},
        {"any other", Tavik_Vector_3(2.0f, 0.0f, 0.0f), 0x2, 1.0f},
        {"from nowhere", Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0x8, 0.0f},
    };
    uint32_t guid = 7000;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        SentMessages().clear();
        // Kind 4 has no entity of its own: the test's NPC stands on its actor.
        KX_Cutscene_Wave* const wave = LoadWave({{.kind = 4, .deathAnimation = -1}});
        ASSERT_NE(wave, nullptr);
        // Each row uses a new GUID, so the destroy messages counted below belong to this NPC
        // alone.
        auto* const npc = new RagdollingNPC(wave->GetWaveActor(0), guid++);
        // Ten points left against a hit of twenty, so the first message kills and starts the
        // ragdoll.
        npc->SetHealth(10.0f);
        npc->SetMaxHealth(100.0f);
        npc->ProcessDamageMessage(Damage(20.0f, 17, row.flags, row.direction));
        EXPECT_EQ(npc->GetState(), KX_ServerEntity_WaveNPC::STATE_RAGDOLL);
        EXPECT_FALSE(npc->ShouldAnimChange());
        const auto ragdolls = SentWithId(KX_Msg_WaveNPC_Ragdoll::kMessageID);
        ASSERT_EQ(ragdolls.size(), 1u);
        KX_Msg_WaveNPC_Ragdoll ragdoll;
        ASSERT_TRUE(ragdolls[0].Read(ragdoll));
        EXPECT_NEAR(ragdoll.m_xImpulse.Length(), row.length, 1e-5f);
        EXPECT_EQ(ragdoll.m_uHitLocation, 17u);
        npc->ProcessDamageMessage(Damage(20.0f));
        EXPECT_EQ(SentWithId(KX_Msg_WaveNPC_Ragdoll::kMessageID).size(), 1u) << "a ragdoll takes no more damage";
        // The time from the killing hit is 5.4 s here and 5.5 s after the next step, the two sides
        // of the moment the ragdoll is removed.
        Step(*npc, 5.4f);
        EXPECT_FALSE(npc->IsDestroyed());
        Step(*npc, 0.1f);
        EXPECT_TRUE(npc->IsDestroyed());
        EXPECT_EQ(CountToClients(Tavik_Entity::kMessageDestroy, npc->GetGuid()), 1u);
        // The actor never held the test's NPC, so it cannot tell it that it goes.
        npc->NotifyActorDestroyed(wave->GetWaveActor(0));
    }
}

TEST_F(WaveNPCServer, ADeathAnimationSetsTheDeadTimeAndIsStartedOnlyFromItsEarliestTime) {
    MakeClip(kDeathAnimation, 0.5f);
    const struct {
        const char* name;
        int32_t animation;
        float earliest;
        float deadTime;
        int32_t commands;  // animation changes sent
    } cases[] = {
        {"a known 0.5 s animation", 0, 0.0f, 0.5f, 1},
        {"an animation no clip has", 1, 0.0f, 10.0f, 1},
        {"before its earliest time", 0, 5.0f, 0.5f, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        SentMessages().clear();
        KX_ServerEntity_WaveNPC* const npc =
            LoadOne({.kind = 1, .deathAnimation = row.animation, .earliestDeathAnimation = row.earliest});
        ASSERT_NE(npc, nullptr);
        // Taken before the hit, because the NPC and its actor part at death and GetWaveActor then
        // gives null.
        Npc* const actor = npc->GetWaveActor();
        // Loading the wave may already have counted commands, so only the increase caused by the
        // hit is compared.
        const int32_t before = npc->GetCommandCount();
        npc->ProcessDamageMessage(Damage(500.0f));
        EXPECT_TRUE(npc->IsDead());
        EXPECT_EQ(npc->GetCommandCount() - before, row.commands);
        const auto dead = SentWithId(KX_Msg_WaveNPC_Dead::kMessageID);
        ASSERT_EQ(dead.size(), 1u);
        KX_Msg_WaveNPC_Dead payload;
        ASSERT_TRUE(dead[0].Read(payload));
        EXPECT_FLOAT_EQ(payload.m_fDeadTime, row.deadTime);
        EXPECT_EQ(npc->GetWaveActor(), nullptr) << "the actor lets it go";
        EXPECT_TRUE(actor->IsDead());
        // Steps to 0.01 s before the dead time and then to 0.01 s after it, so the NPC is seen
        // both still present and gone.
        Step(*npc, row.deadTime - 0.01f);
        EXPECT_FALSE(npc->IsDestroyed());
        Step(*npc, 0.02f);
        EXPECT_TRUE(npc->IsDestroyed());
        // Differs from the ragdoll and from a death without an animation, where one destroy
        // message goes out. Here the clients were told the dead time in advance.
        EXPECT_EQ(CountToClients(Tavik_Entity::kMessageDestroy, npc->GetGuid()), 0u)
            << "the finished client goes by itself once the server half is gone";
    }
}

// ---- Messages --------------------------------------------------------------------------------------------------

TEST_F(WaveNPCServer, TheStandardUpdateCarriesTheActorTheGunAndTheKind) {
    KX_Cutscene_Wave* const wave = LoadWave({{.kind = 0, .flags = 0x800}, {.kind = 5}});
    ASSERT_NE(wave, nullptr);
    KX_ServerEntity_WaveNPC* const sandr = wave->GetWaveActor(0)->GetWaveEntity();
    KX_ServerEntity_WaveNPC* const flak = wave->GetWaveActor(1)->GetWaveEntity();
    ASSERT_NE(sandr, nullptr);
    ASSERT_NE(flak, nullptr);
    // Drops whatever was sent while the wave loaded, so that updates[0] is the SandR's message and
    // updates[1] the flak cannon's, in the order of the calls below.
    SentMessages().clear();
    flak->EnableFiring(true);
    sandr->MakeClientUpdateMessage();
    flak->MakeClientUpdateMessage();
    const auto updates = SentWithId(KX_Msg_WaveNPC_ClientUpdateStandard::kMessageID);
    ASSERT_EQ(updates.size(), 2u);
    KX_Msg_WaveNPC_ClientUpdateStandard first;
    KX_Msg_WaveNPC_ClientUpdateStandard second;
    ASSERT_EQ(updates[0].data.size(), 84u);
    ASSERT_TRUE(updates[0].Read(first));
    ASSERT_TRUE(updates[1].Read(second));
    EXPECT_EQ(first.m_iKind, KX_WAVENPC_SANDR);
    EXPECT_EQ(first.m_uCutsceneHash, Tavik_GetHashID("wave"));
    // 0x1 comes from the actor's 0x800 flag. 0x80000 was not asked for in the record, so it shows
    // that the SandR sets it by itself.
    EXPECT_EQ(first.m_uFlags & 0x80001u, 0x80001u) << "root motion from the actor, the large box by kind";
    EXPECT_EQ(first.m_uTextureHash, 0u);
    // Read from the raw bytes, which fixes the place of the firing flag in the 84-byte message as
    // well as its value. A client half has to agree on that layout.
    EXPECT_EQ(updates[0].data[76], 0) << "the rifle is not firing";
    EXPECT_EQ(second.m_iKind, KX_WAVENPC_FLAK_CANNON);
    EXPECT_EQ(second.m_ucWeaponFiring, 1) << "the flak cannon's firing-enabled flag";
    EXPECT_FLOAT_EQ(second.m_xWeaponOrientation.w, 1.0f) << "no gun: the identity";

    // Deactivation is relayed; the armour plate message goes on unchanged to the clients.
    SentMessages().clear();
    Tavik_Message deactivate;
    deactivate.m_usID = 4;
    EXPECT_TRUE(sandr->HandleMessage(&deactivate));
    EXPECT_EQ(CountToClients(4, sandr->GetGuid()), 1u);
    std::vector<uint8_t> plate = player_sent_test::EncodeOver(KX_Msg_WaveNPC_ArmourPlateOff{}, 0);
    // Changes one byte away from the default message, so the comparison below proves that the
    // received bytes are passed on and not a newly made message.
    plate[3] = 2;
    Tavik_Message knock;
    knock.m_usID = KX_Msg_WaveNPC_ArmourPlateOff::kMessageID;
    knock.m_pData = plate.data();
    knock.m_uSize = static_cast<uint32_t>(plate.size());
    EXPECT_TRUE(flak->HandleMessage(&knock));
    const auto forwarded = SentWithId(KX_Msg_WaveNPC_ArmourPlateOff::kMessageID);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].data, plate);
    EXPECT_TRUE(forwarded[0].toClient) << "the plate message goes to the client halves, not back to the server";
    EXPECT_EQ(forwarded[0].source, flak->GetGuid());
    EXPECT_TRUE(forwarded[0].reliable);

    // A damage message cut short is no hit.
    std::vector<uint8_t> damage = player_sent_test::EncodeOver(Damage(30.0f), 0);
    Tavik_Message shortHit;
    shortHit.m_usID = KX_Msg_Damage::kMessageID;
    shortHit.m_pData = damage.data();
    // One byte less than a whole damage message. HandleMessage still answers true, so the result
    // means that the message was dealt with, not that it did harm; health is what shows the
    // difference.
    shortHit.m_uSize = 47;
    EXPECT_TRUE(sandr->HandleMessage(&shortHit));
    EXPECT_FLOAT_EQ(sandr->GetHealth(), 100.0f);
    shortHit.m_uSize = 48;
    EXPECT_TRUE(sandr->HandleMessage(&shortHit));
    EXPECT_FLOAT_EQ(sandr->GetHealth(), 70.0f);

    // Once released by its actor the NPC sends no more updates.
    wave->GetWaveActor(0)->ReleaseEntity();
    SentMessages().clear();
    sandr->MakeClientUpdateMessage();
    EXPECT_TRUE(SentWithId(KX_Msg_WaveNPC_ClientUpdateStandard::kMessageID).empty());
}

TEST_F(WaveNPCServer, WaveNPCsAreFoundByGuidWhileTheyLive) {
    KX_ServerEntity_WaveNPC* const npc = LoadOne({.kind = 7, .leadTime = 2.5f});
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(KX_ServerEntity_WaveNPC::FindWaveNPC(npc->GetGuid()), npc);
    EXPECT_FLOAT_EQ(npc->GetMissileLeadTime(), 2.5f);
    EXPECT_FALSE(npc->CanBeSavedToChunk());
    EXPECT_EQ(npc->GetResistance(), nullptr);
    // Kills outright without a death animation, so the NPC leaves the lookup at once. Its object
    // can still be asked for its GUID, because destruction only marks it for now.
    npc->ProcessDamageMessage(Damage(1000.0f));
    EXPECT_EQ(KX_ServerEntity_WaveNPC::FindWaveNPC(npc->GetGuid()), nullptr);
}

// ---- The SandR ------------------------------------------------------------------------------------------------

TEST_F(WaveNPCServer, WhatItLaunchesWithTheCarriersSpeedLeavesWithItsTrackSpeed) {
    // Ten units along x in four seconds, facing +z all the way: the carrier moves at 2.5 along +z.
    CutsceneWriter::Track track;
    // The length over the time gives the speed, 10 / 4 = 2.5, while the direction comes from the
    // facing and not from the line between the points. A carrier that used the line would move
    // along x.
    track.points = {{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}};
    track.times = {0.0f, 4.0f};
    KX_Cutscene_Wave* const wave = LoadWave({{.kind = 2}}, "carrier", &track);
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(wave->GetWaveActor(0), nullptr);
    KX_ServerEntity_WaveNPC* const carrier = wave->GetWaveActor(0)->GetWaveEntity();
    ASSERT_NE(carrier, nullptr);
    Tavik_Vector_3 carried;
    ASSERT_TRUE(carrier->GetActorVelocity(carried));
    // Guards the cases below: with a carrier at rest, the carried and the uncarried launch would
    // expect the same velocity and prove nothing.
    ASSERT_GT(carried.Length(), 1.0f) << "the track moves the carrier";

    const Tavik_Vector_3 launch(0.0f, 3.0f, 0.0f);
    const struct {
        const char* name;
        uint16_t type;
        bool addFirerVelocity;
    } cases[] = {
        {"bomb, carried", 0x802D, true},
        {"missile, carried", 0x8038, true},
        {"bomb, not carried", 0x802D, false},
    };
    for (const auto& c : cases) {
        KX_ServerEntity_Projectile* const projectile = KX_ServerEntity_Projectile::CreateAndLaunch(
            c.type, Tavik_Vector_3(0.0f, -20.0f, 0.0f), launch, carrier->GetGuid(), c.addFirerVelocity,
            Tavik_Vector_3());
        ASSERT_NE(projectile, nullptr) << c.name;
        // With 2.5 along +z carried, a launch of (0, 3, 0) should leave at (0, 3, 2.5); without
        // the flag it stays as it was.
        const Tavik_Vector_3 expected = c.addFirerVelocity ? launch + carried : launch;
        const Tavik_Vector_3 velocity = projectile->GetVelocity();
        EXPECT_NEAR(velocity.x, expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(velocity.y, expected.y, 1e-4f) << c.name;
        EXPECT_NEAR(velocity.z, expected.z, 1e-4f) << c.name;
        projectile->SetThisAndClientsAsDestroyed();
    }
}

TEST_F(WaveNPCServer, TheSandRsMountTakesHalfDamage) {
    const struct {
        int32_t location;
        float health;
    } cases[] = {{14, 70.0f}, {15, 85.0f}, {29, 85.0f}, {30, 70.0f}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.location);
        Tavik_Cutscene_System::Reset();
        KX_ServerEntity_WaveNPC* const npc = LoadOne({.kind = 0, .health = 100.0f});
        ASSERT_NE(npc, nullptr);
        npc->ProcessDamageMessage(Damage(30.0f, row.location));
        EXPECT_FLOAT_EQ(npc->GetHealth(), row.health);
    }
}

// ---- The kinds that shoot at the player ---------------------------------------------------------------------

// The local player of this console stands at a place; the soldiers aim at his chest.
class WaveNPCShooters : public WaveNPCServer {
protected:
    void TearDown() override {
        // The players have to go before the base class stops the entity world they live in.
        KX_ClientActor_Player::DeleteAll();
        WaveNPCServer::TearDown();
    }
    static KX_ClientActor_Player* MakeLocalPlayer(const Tavik_Vector_3& position) {
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        // The next client GUID is set to 1000 just for this construction and then put back, so the
        // player gets a known GUID and later client entities carry on with their usual numbers.
        Tavik_Entity_System::NextClientGuid = 1000;
        auto* const player = new KX_ClientActor_Player(0, 0);
        Tavik_Entity_System::NextClientGuid = waiting;
        player->TeleportTo(position, Tavik_Matrix_3x3());
        return player;
    }
};

TEST_F(WaveNPCShooters, ASandRFiresOneBurstAtANearPlayerBeforeItsFiringIsEnabledAndNoMore) {
    auto* const npc = static_cast<KX_ServerEntity_WaveNPC_SandR*>(LoadOne({.kind = 0}));
    ASSERT_NE(npc, nullptr);
    ASSERT_NE(npc->GetServerWeapon(), nullptr);
    // Shows that time alone does not start a pause: the timer is still 0 because nothing was
    // fired.
    Step(*npc, 0.1f);
    EXPECT_FLOAT_EQ(npc->GetFireTimer(), 0.0f) << "no player: nothing";
    KX_ClientActor_Player* const player = MakeLocalPlayer(Tavik_Vector_3(0.0f, 0.0f, 30.0f));
    ASSERT_EQ(player->GetGuid(), 1000u);
    ASSERT_TRUE(npc->GetServerWeapon()->IsReadyToFire()) << npc->GetServerWeapon()->GetState();
    Tavik_Vector_3 chest;
    player->GetAutoTargetPosition(chest, 0);
    // Makes sure the point aimed at really is 30 units ahead, inside the 40-unit limit, before the
    // result of the step is judged.
    ASSERT_NEAR(chest.z, 30.0f, 0.01f);
    // Fires although EnableFiring has not been called. The burst leaves a random pause in the
    // timer, which is how the test can tell that it was fired.
    Step(*npc, 0.1f);
    const float pause = npc->GetFireTimer();
    EXPECT_GE(pause, 2.0f) << "one burst, then a pause of 2 to 10 s";
    EXPECT_LT(pause, 10.0f);
    // Twenty seconds, twice the longest possible pause, so a timer that ran while firing is
    // disabled would certainly have reached zero.
    for (int frame = 0; frame < 200; ++frame) {
        Step(*npc, 0.1f);
    }
    EXPECT_FLOAT_EQ(npc->GetFireTimer(), pause) << "the pause runs only while firing is enabled";
    npc->EnableFiring(true);
    // Stops on the first frame at or below zero; one step more could fire again and load the timer
    // with a new pause.
    for (int frame = 0; frame < 200 && npc->GetFireTimer() > 0.0f; ++frame) {
        Step(*npc, 0.1f);
    }
    EXPECT_LE(npc->GetFireTimer(), 0.0f);
}

TEST_F(WaveNPCShooters, ASandRDoesNotFireAtAPlayerBeyondFortyUnits) {
    auto* const npc = static_cast<KX_ServerEntity_WaveNPC_SandR*>(LoadOne({.kind = 0}));
    ASSERT_NE(npc, nullptr);
    MakeLocalPlayer(Tavik_Vector_3(0.0f, -2.0f, 45.0f));
    npc->EnableFiring(true);
    Step(*npc, 0.1f);
    // A burst would have set a pause of at least 2, so a timer still at zero means that none was
    // fired, even with firing enabled.
    EXPECT_FLOAT_EQ(npc->GetFireTimer(), 0.0f);
    // The gun still follows him.
    EXPECT_GT(npc->GetServerWeapon()->GetOrientation().GetColumn(2).z, 0.9f);
}

TEST_F(WaveNPCShooters, TheHeavySoldierAimsOnlyWithinSixtyDegreesAndRocketsEveryTwoSeconds) {
    auto* const npc = static_cast<KX_ServerEntity_WaveNPC_HeavyArmouredRivu*>(LoadOne({.kind = 6}));
    ASSERT_NE(npc, nullptr);
    KX_Weapon* const gun = npc->GetServerWeapon();
    ASSERT_NE(gun, nullptr);
    // He faces +z; the player stands behind him.
    KX_ClientActor_Player* const player = MakeLocalPlayer(Tavik_Vector_3(0.0f, 0.0f, -30.0f));
    npc->EnableFiring(true);
    // Five seconds, enough for the two-second rocket timer to run out and for the gun to settle.
    // What holds the fire afterwards is the player's position alone.
    for (int frame = 0; frame < 40; ++frame) {
        Step(*npc, 0.125f);
    }
    EXPECT_GT(gun->GetOrientation().GetColumn(2).z, 0.999f) << "turned back to his own facing";
    EXPECT_LE(npc->GetRocketTimer(), 0.0f) << "ready, but the player is out of his arc";
    // In front of him (30 degrees aside): the first frame fires and the gun swings to the player.
    player->TeleportTo(Tavik_Vector_3(17.32f, -2.5f + 1.0f, 30.0f), Tavik_Matrix_3x3());
    Step(*npc, 0.125f);
    // Firing loads the timer with 2 s and the same frame then takes its own 0.125 s off, so 1.875
    // is what is left.
    EXPECT_FLOAT_EQ(npc->GetRocketTimer(), 2.0f - 0.125f);
    EXPECT_GT(gun->GetOrientation().GetColumn(2).x, 0.3f);
    float fired = 0.0f;
    for (int frame = 0; frame < 40; ++frame) {
        const float before = npc->GetRocketTimer();
        Step(*npc, 0.125f);
        fired += 0.125f;
        // The timer goes down on ordinary frames, so a rise marks a new rocket. From 1.875 it
        // reaches 0 after 15 frames and the 16th fires: 16 x 0.125 = 2 s. The step is a power of
        // two, so the sums carry no rounding error.
        if (npc->GetRocketTimer() > before) {
            break;
        }
    }
    EXPECT_FLOAT_EQ(fired, 2.0f) << "the next rocket two seconds later";
}

// ---- The kinds that shoot at the train -----------------------------------------------------------------------

// A train: a route named "train" whose vehicle runs 100 units along +z in 10 s.
class WaveNPCTrainShooters : public WaveNPCServer {
protected:
    void SetUp() override {
        WaveNPCServer::SetUp();
        m_pxProfile = new KX_PlayerProfile(0, true);
        KX_Settings::SetPlayerProfile(m_pxProfile, 0);
    }
    void TearDown() override {
        // The train and the wave are dropped while the profile is still set; the base class's own
        // reset then finds nothing left of them.
        Tavik_Cutscene_System::Reset();
        KX_Settings::SetPlayerProfile(nullptr, 0);
        WaveNPCServer::TearDown();
    }
    // Answers false if the route does not load, cannot be found or makes no vehicle. The vehicle
    // entity comes from Initialise and is reached through s_pxThis, which the shooters' tests rely
    // on being null until this call.
    static bool StartTrain() {
        CutsceneWriter::SimpleVehicle vehicle;
        vehicle.shapes = {0, 0x1234};
        vehicle.skins = {0x1111, 0};
        if (!simple_vehicle_test::LoadRoute(CutsceneWriter::SimpleVehicleFields(vehicle), {.name = "train"})) {
            return false;
        }
        Tavik_Cutscene* const route = simple_vehicle_test::FindRoute("train");
        if (route == nullptr) {
            return false;
        }
        route->Initialise();
        return KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_pxThis != nullptr;
    }

    KX_PlayerProfile* m_pxProfile = nullptr;
};

TEST_F(WaveNPCTrainShooters, TheZovadazSoldierAimsWhereTheTrainWillBeOrTwentyToFortyWide) {
    auto* const npc = static_cast<KX_ServerEntity_WaveNPC_Zovadazman*>(LoadOne({.kind = 1}));
    ASSERT_NE(npc, nullptr);
    npc->EnableFiring(true);
    // The aim point still has z = 0 afterwards, so without a train no lead is worked out even
    // though firing is enabled.
    Step(*npc, 0.1f);
    EXPECT_FLOAT_EQ(npc->GetLastAimPoint().z, 0.0f) << "no train: nothing at all";
    ASSERT_TRUE(StartTrain());
    // The route's clock stands at 0: the bolt, 5 s in flight, is led to 50 units down the track.
    Step(*npc, 0.1f);
    // The train does 100 units in 10 s, or 10 a second, so over 5 s of flight the lead is 50. Step
    // does not move the route's clock, so this point stays right for all the shots below.
    EXPECT_NEAR(npc->GetLastAimPoint().z, 50.0f, 1e-3f);
    EXPECT_GT(npc->GetWaveActor()->GetOrientation().GetColumn(2).z, 0.99f) << "he turns to face it";
    npc->ShootToMiss(true);
    float nearest = 1.0e9f;
    float farthest = 0.0f;
    for (int shot = 0; shot < 60; ++shot) {
        // The weapon is made ready again before each step; otherwise its own firing cycle would
        // let far fewer than 60 aim points be sampled.
        npc->GetServerWeapon()->ResetToIdle();
        Step(*npc, 0.1f);
        const float off = (npc->GetLastAimPoint() - Tavik_Vector_3(0.0f, 0.0f, 50.0f)).Length();
        nearest = std::min(nearest, off);
        farthest = std::max(farthest, off);
    }
    EXPECT_GE(nearest, 20.0f);
    EXPECT_LT(farthest, 40.0f);
    // Without this, a fixed offset of, say, 25 units would pass both limits above.
    EXPECT_GT(farthest - nearest, 5.0f) << "the miss varies";
}

TEST_F(WaveNPCTrainShooters, TheAttackDropshipFiresFromItsFourRailsInTurnEveryTwoSeconds) {
    auto* const npc = static_cast<KX_ServerEntity_WaveNPC_AttackVirud*>(LoadOne({.kind = 7}));
    ASSERT_NE(npc, nullptr);
    npc->EnableFiring(true);
    Step(*npc, 0.1f);
    EXPECT_EQ(npc->GetRocketMarkerIndex(), 0u) << "no train, no missile: the rail stays";
    ASSERT_TRUE(StartTrain());
    std::vector<uint32_t> rails;
    uint32_t last = npc->GetRocketMarkerIndex();
    // The missiles leave on frames 1, 17, 33 and 49. The fifth would be due on frame 65, so
    // exactly four fit into these 64 frames.
    for (int frame = 0; frame < 64; ++frame) {  // 8 s
        Step(*npc, 0.125f);
        if (npc->GetRocketMarkerIndex() != last) {
            // The index moves on as a missile is fired, so the value from before the change is the
            // rail that was just used.
            rails.push_back(last);
            last = npc->GetRocketMarkerIndex();
        }
    }
    EXPECT_EQ(rails, (std::vector<uint32_t>{0, 1, 2, 3})) << "left 1, right 1, left 2, right 2";
    // Frames 65 to 80 hold one more shot, from rail 0, which leaves the index at 1. This shows
    // that it wraps round after 3.
    for (int frame = 0; frame < 16; ++frame) {
        Step(*npc, 0.125f);
    }
    EXPECT_EQ(npc->GetRocketMarkerIndex(), 1u) << "then left 1 again";
    EXPECT_EQ(KX_ServerEntity_WaveNPC_AttackVirud::s_xList.FindObject(npc->GetGuid()), npc);
}

TEST_F(WaveNPCTrainShooters, TheAttackDropshipHoldsItsFireWhileACutsceneHoldsTheCamera) {
    // The world's bodies stand still then: a missile would hang at its rail and blow up its own dropship.
    auto* const npc = static_cast<KX_ServerEntity_WaveNPC_AttackVirud*>(LoadOne({.kind = 7}));
    ASSERT_NE(npc, nullptr);
    ASSERT_TRUE(StartTrain());
    // Walks the list of all projectiles and counts those whose firer is this dropship, so missiles
    // are seen directly and not inferred from the rail index.
    const auto missiles = [&] {
        int count = 0;
        for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::s_xList, false); !it.Done();
             it.Next(false)) {
            count += it.GetCurrent()->GetFirerGuid() == npc->GetGuid() ? 1 : 0;
        }
        return count;
    };
    npc->EnableFiring(true);
    Tavik_Render::s_bCutsceneHasCameraControl = true;
    for (int frame = 0; frame < 40; ++frame) {  // 5 s
        Step(*npc, 0.125f);
    }
    const int heldMissiles = missiles();
    const uint32_t heldRail = npc->GetRocketMarkerIndex();
    // The flag is global and the fixture does not put it back, so it is cleared here, after the
    // held values have been copied and before anything is checked.
    Tavik_Render::s_bCutsceneHasCameraControl = false;
    EXPECT_EQ(heldMissiles, 0);
    EXPECT_EQ(heldRail, 0u);
    // A single step is enough because the dropship has not fired yet, so no two-second wait stands
    // in the way.
    Step(*npc, 0.125f);
    EXPECT_EQ(missiles(), 1) << "the first missile leaves on the first frame the camera is back";
    EXPECT_EQ(npc->GetRocketMarkerIndex(), 1u);
}

TEST_F(WaveNPCTrainShooters, ADismountedRiderFallsSidewaysOffTheTrain) {
    auto* const npc = static_cast<KX_ServerEntity_WaveNPC_DuzarerRiderDismounted*>(LoadOne({.kind = 3}));
    ASSERT_NE(npc, nullptr);
    const Tavik_Vector_3 push(0.0f, 0.0f, 1.0f);
    Tavik_Vector_3 out;
    npc->SetRagdollInitialImpulse(out, push);
    EXPECT_FLOAT_EQ(out.x, 0.0f) << "no train: the hit's push alone";
    EXPECT_FLOAT_EQ(out.z, 1.0f);
    ASSERT_TRUE(StartTrain());
    // No client model to place him: he stands at the train's centre and goes off its right-hand side.
    npc->SetRagdollInitialImpulse(out, push);
    // The train adds 1.25 along its right-hand axis, which is +x here, and -0.00275 in y, where
    // negative is up. The hit's own push along z is left as it was.
    EXPECT_NEAR(out.x, 1.25f, 1e-5f);
    EXPECT_NEAR(out.y, -0.00275f, 1e-6f) << "a little upwards";
    EXPECT_NEAR(out.z, 1.0f, 1e-5f);
}

// With his client half drawn beside a train that runs far from the origin, the rider goes off the side he
// stands on: the train's centre is where its body is, not that place counted twice.
TEST_F(WaveNPCTrainShooters, ADismountedRiderBesideATrainFarFromTheOriginFallsOffHisOwnSide) {
    const struct {
        const char* name;
        float side;  // where he stands, along the train's right-hand axis from its centre
    } cases[] = {{"on the right", 2.0f}, {"on the left", -2.0f}};
    // The client half needs a skin with a bone to be posed and located, so it is made before the
    // wave that names it is loaded.
    ASSERT_NE(actor_world::MakeOneBoneSkin("wave_soldier"), nullptr);
    auto* const npc = static_cast<KX_ServerEntity_WaveNPC_DuzarerRiderDismounted*>(LoadOne({.kind = 3}));
    ASSERT_NE(npc, nullptr);
    ASSERT_TRUE(StartTrain());
    KX_ServerEntity_Cutscene_Actor_SimpleVehicle* const train = KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_pxThis;
    Tavik_Dynamic_Object* const body = train->GetDynamicObject();
    const Tavik_Vector_3 right = train->GetActor()->GetOrientation().GetColumn(0);
    // A carriage three wide and twenty long about its body (the route's own train has no collision mesh),
    // then the whole train moved a hundred units out to its right.
    const Tavik_Vector_3 at = body->GetPosition();
    body->SetBoundingBox(Tavik_Bounding_Box(at.x - 1.5f, at.x + 1.5f, at.y - 1.0f, at.y + 1.0f, at.z - 10.0f, at.z + 10.0f));
    body->SetPosition(at + right * 100.0f);
    // Read after the move, so it shows where the box ended up. The assertion on the centre
    // confirms that the box followed the body out to about 100 units.
    const Tavik_Bounding_Box& box = body->GetBoundingBox();
    const Tavik_Vector_3 centre(0.5f * (box.minX + box.maxX), 0.5f * (box.minY + box.maxY), 0.5f * (box.minZ + box.maxZ));
    ASSERT_GT(centre.Dot(right), 99.0f) << "the train stands far out along its own side";
    const uint32_t guid = npc->GetGuid();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The rider's client half, made by his server half's own update, as the router makes it.
        delete KX_ClientEntity_WaveNPC::FindEntity(guid);
        npc->GetWaveActor()->SetPositionAndOrientation(centre + right * row.side, Tavik_Matrix_3x3());
        SentMessages().clear();
        npc->MakeClientUpdateMessage();
        const std::vector<player_sent_test::Sent> updates = SentWithId(KX_Msg_WaveNPC_ClientUpdateStandard::kMessageID);
        ASSERT_EQ(updates.size(), 1u);
        // A copy of the recorded bytes, because the message takes a plain pointer to them and they
        // have to stay alive until it has been delivered.
        std::vector<uint8_t> data = updates[0].data;
        Tavik_Message message{};
        message.m_uSource = guid;
        message.m_uDestination = guid;
        message.m_usID = updates[0].id;
        message.m_usClassification = updates[0].classification;
        message.m_uSize = static_cast<uint32_t>(data.size());
        message.m_pData = data.data();
        Tavik_Entity_System::DeliverMessageToClientEntity(&message);
        KX_ClientEntity_WaveNPC* const client = KX_ClientEntity_WaveNPC::FindEntity(guid);
        ASSERT_NE(client, nullptr);
        ASSERT_NE(client->GetAnimation(), nullptr);
        client->Render();  // one drawn frame poses his bones
        Tavik_Vector_3 bone;
        ASSERT_TRUE(client->GetAnimation()->GetBoneLocation(0, &bone, nullptr, false));
        // Confirms that the client half really stands 2 units to the chosen side; otherwise a
        // wrong push could be the fault of the placing.
        EXPECT_NEAR((client->GetCurrentPosition() - centre).Dot(right), row.side, 1e-3f);

        const Tavik_Vector_3 push(0.0f, 0.0f, 1.0f);
        Tavik_Vector_3 out;
        npc->SetRagdollInitialImpulse(out, push);
        // Standing at -2 turns the sideways part into -1.25 along the train's right. The upward
        // part and the hit's push are the same on both sides.
        const float sign = row.side > 0.0f ? 1.0f : -1.0f;
        const Tavik_Vector_3 expected = right * (1.25f * sign) + Tavik_Vector_3(0.0f, -0.00275f, 0.0f) + push;
        EXPECT_NEAR(out.x, expected.x, 1e-4f);
        EXPECT_NEAR(out.y, expected.y, 1e-4f);
        EXPECT_NEAR(out.z, expected.z, 1e-4f);
    }
}

TEST_F(WaveNPCTrainShooters, ABomberOnATrainLevelDropsOneBombEachTimeItsFiringIsEnabled) {
    auto* const npc = static_cast<KX_ServerEntity_WaveNPC_SunLegion*>(LoadOne({.kind = 2, .flags = 0x2000}));
    ASSERT_NE(npc, nullptr);
    ASSERT_TRUE(npc->IsTrainMode());
    ASSERT_TRUE(StartTrain());
    const auto bombs = [&] {
        int count = 0;
        for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::s_xList, false); !it.Done();
             it.Next(false)) {
            count += it.GetCurrent()->GetFirerGuid() == npc->GetGuid() ? 1 : 0;
        }
        return count;
    };
    // 7.5 s, longer than the 5 s after which a bomber re-arms off a train level, so a bomber that
    // armed itself here would have dropped a bomb.
    for (int frame = 0; frame < 60; ++frame) {
        Step(*npc, 0.125f);
    }
    EXPECT_EQ(bombs(), 0) << "no firing, no bomb, and no re-arming by itself on a train level";
    npc->EnableFiring(true);
    // Again 7.5 s, this time after enabling: one bomb falls and firing stays enabled, yet no
    // second one follows.
    for (int frame = 0; frame < 60; ++frame) {
        Step(*npc, 0.125f);
    }
    EXPECT_EQ(bombs(), 1);
    // Calling this again arms one more bomb although firing was not disabled in between, so it is
    // the call that counts and not a change of state.
    npc->EnableFiring(true);
    Step(*npc, 0.125f);
    EXPECT_EQ(bombs(), 2);
}

// ---- The bomber -----------------------------------------------------------------------------------------------

class WaveNPCBomber : public WaveNPCServer {
protected:
    void TearDown() override {
        // Clears the players and bombs while the world is still up, before the base class takes it
        // down.
        Tavik_Entity_System::DestroyAllEntities();
        WaveNPCServer::TearDown();
    }
};

TEST_F(WaveNPCBomber, TheBomberSeesOnlyALivingPlayerWithinItsSightRadius) {
    const struct {
        const char* name;
        float squaredDistance;
        bool seen;
    } cases[] = {{"1499 (squared, flat)", 1499.0f, true}, {"1501", 1501.0f, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        auto* const npc = static_cast<KX_ServerEntity_WaveNPC_SunLegion*>(LoadOne({.kind = 2}));
        ASSERT_NE(npc, nullptr);
        ASSERT_FALSE(npc->IsTrainMode());
        // The player is 50 units higher than the bomber. Counting height would make the squared
        // distance 1499 + 2500 = 3999, far out of sight, so the first row also proves that
        // distance is measured flat.
        KX_ServerActor_Player* const player = KX_ServerActor_Player::Create(
            1000, Tavik_Vector_3(std::sqrt(row.squaredDistance), -50.0f, 0.0f), Tavik_Matrix_3x3(), false);
        ASSERT_NE(player, nullptr);
        npc->UpdateVision();
        // 999 is the target GUID of a bomber that sees nobody.
        EXPECT_EQ(npc->GetTargetGuid(), row.seen ? 1000u : 999u);
        const auto bombs = [&] {
            int count = 0;
            for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::s_xList, false);
                 !it.Done(); it.Next(false)) {
                count += it.GetCurrent()->GetFirerGuid() == npc->GetGuid() ? 1 : 0;
            }
            return count;
        };
        // Firing is never enabled by the cutscene here: the bomber re-arms by itself after 5 s.
        for (int frame = 0; frame < 39; ++frame) {
            Step(*npc, 0.125f);
        }
        EXPECT_EQ(bombs(), 0) << "not yet re-armed";
        Step(*npc, 0.125f);
        Step(*npc, 0.125f);
        EXPECT_EQ(bombs(), row.seen ? 1 : 0);
        // Another 1.25 s is too short for a second re-arming, so the count has to stay as it is.
        for (int frame = 0; frame < 10; ++frame) {
            Step(*npc, 0.125f);
        }
        EXPECT_EQ(bombs(), row.seen ? 1 : 0) << "one bomb per re-arming";
        player->SetAsDestroyed();
        // The next row creates its player under GUID 1000 again, so the destroyed one has to be
        // removed first, along with any bomb still in the list.
        Tavik_Entity_System::DestroyAllEntities();
    }
}

}  // namespace KX_ServerEntity_WaveNPC_test_scope
}  // namespace
