// The bio-chip placement volume: its record behind the usable static object's, the chip placed and
// taken by 0x801F and 0x8020 only from the state that allows it, the rifle's turret (a failed spawn keeps
// "none"), turret commands without a turret, and the client half's create message, prompts and use test.
// With the disc's turret templates loaded: the turret spawned and destroyed, the commands reaching its AI
// from the server and client halves, and its turn back while the player takes the rifle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/disc.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/actors/KX_ClientActor_DodezaTurret.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_NPCTemplate_System.h"
#include "game/ai/goals/KX_AI_ChipBuddies.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/goals/KX_AI_LongTermGoal.h"
#include "game/weapons/KX_Weapon.h"
#include "game/core/KX_ChunkParser.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"
#include "game/entities/KX_Msg_BiochipVolume_Create.h"
#include "game/entities/KX_ServerEntity_BiochipPlacementVolume.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tests/game/entities/PickupTestSupport.h"
#include "tools/lib/DemoNPCWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TriggerRecordWriter.h"

namespace {
namespace KX_BiochipPlacementVolume_test_scope {

using Bytes = std::vector<uint8_t>;
using Volume = KX_ServerEntity_BiochipPlacementVolume;

// Tests that need a second or third volume count up from here, so volumes alive together never
// share a GUID. It also serves as a GUID that is not a player's in the use tests.
constexpr uint32_t kVolumeGuid = 6900;
constexpr uint16_t kType = 0x8013;
const std::array<float, 3> kPlace = {3.0f, 0.0f, 3.0f};

// Appends the volume's own part, a version word and then the given words, to a complete usable
// static object record. The word count is not checked against the version, so a test can build an
// old record with no words or one that stops too early.
Bytes VolumeRecord(uint32_t version, std::vector<uint32_t> words) {
    Bytes data = pickup_test::UsableStaticRecord(kPlace);
    tools::TriggerRecordWriter::U32(data, version);
    for (const uint32_t word : words) {
        tools::TriggerRecordWriter::U32(data, word);
    }
    return data;
}

class BiochipVolume : public pickup_test::PickupWorld {
protected:
    // Builds the current record layout: version 8, the chip, 4444 as the second GUID and 999,
    // meaning no turret yet. A record that fails to load comes back as null, so callers assert the
    // result before using it.
    static Volume* LoadVolume(uint32_t chip, uint32_t guid = kVolumeGuid) {
        return Load<Volume>(guid, kType, VolumeRecord(8, {chip, 4444, 999}));
    }
    // Hands the entity a message holding nothing but an ID, without going through the router, and
    // drops the return value. Tests that care whether the message was accepted call HandleMessage
    // themselves.
    static void Tell(Tavik_Entity& entity, uint16_t id) {
        Tavik_Message message;
        message.m_usID = id;
        entity.HandleMessage(&message);
    }
    // The client half comes into being through the server half's create message, which has been
    // delivered by the time MakeCreateMessage returns, so the lookup under the same GUID can
    // follow at once. The result is null if no client half was made.
    static KX_ClientEntity_BiochipPlacementVolume* ClientOf(Volume& volume) {
        volume.MakeCreateMessage(999);
        return KX_ClientEntity_BiochipPlacementVolume::s_xList.FindObject(volume.GetGuid());
    }
};

// ---- Records ----

TEST_F(BiochipVolume, Version8CarriesTheChipAndOtherVersionsLeaveTheDefaults) {
    // The turret GUID here is 5555 rather than the usual 999, so a value that was read can be told
    // from the default.
    Volume* const dazidi = Load<Volume>(kVolumeGuid, kType, VolumeRecord(8, {1, 4444, 5555}));
    ASSERT_NE(dazidi, nullptr);
    EXPECT_EQ(dazidi->GetClassification(), kType);
    EXPECT_EQ(dazidi->GetChipType(), 1u);
    EXPECT_EQ(dazidi->GetSecondGuid(), 4444u);
    EXPECT_EQ(dazidi->GetTurretGuid(), 5555u);
    EXPECT_TRUE(dazidi->IsToggle());
    // A turret GUID in the record does not by itself switch the volume on.
    EXPECT_FALSE(dazidi->IsOn());
    EXPECT_NE(dazidi->GetSkinHash(), 0u) << "the resting chip's model";

    // Version 7 is written with no words after it, so the load succeeds only if the reader leaves
    // the version 8 fields alone. The chip then stays 0 and the second GUID 999.
    Volume* const old = Load<Volume>(kVolumeGuid + 1, kType, VolumeRecord(7, {}));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetChipType(), 0u);
    EXPECT_EQ(old->GetSecondGuid(), 999u);

    // Version 8 needs three words and this record has two, with the turret GUID missing. The load
    // must yield no volume at all, not one that is half filled.
    Bytes cut = VolumeRecord(8, {2, 4444});
    EXPECT_EQ(Load<Volume>(kVolumeGuid + 2, kType, cut), nullptr);
}

TEST_F(BiochipVolume, AWrittenRecordReadsBackTheSame) {
    Volume* const volume = LoadVolume(2);
    ASSERT_NE(volume, nullptr);
    // The buffer has exactly the announced size, and the position check below then shows that
    // neither too few nor too many bytes were written. The 0xEE fill keeps a skipped byte from
    // passing as a written zero.
    Bytes written(volume->GetChunkBufferSize(), 0xEE);
    Tavik_DataWriter writer(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(volume->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), written.size());
    // The saved bytes go back in as level data under a new GUID, because the first volume still
    // exists. Chip 2 and GUID 4444 both differ from the defaults 0 and 999, so a field lost on the
    // way would show.
    Volume* const again = Load<Volume>(kVolumeGuid + 1, kType, written);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetChipType(), 2u);
    EXPECT_EQ(again->GetSecondGuid(), 4444u);
}

// ---- Placing and taking ----

TEST_F(BiochipVolume, PlacingAndTakingFollowTheSwitchState) {
    // Chip 0 spawns no turret, so only the switch state is in play.
    Volume* const volume = LoadVolume(0);
    ASSERT_NE(volume, nullptr);
    struct Step {
        uint16_t id;
        // The state expected after the message. The volume is not reset between steps, so each row
        // starts from the state the row before it left.
        bool on;
    };
    // Taking an empty volume's chip, placing twice, taking twice: only the changes that fit happen.
    const Step steps[] = {{0x8020, false}, {0x801F, true}, {0x801F, true}, {0x8020, false}, {0x8020, false}};
    for (const Step& step : steps) {
        Tell(*volume, step.id);
        EXPECT_EQ(volume->IsOn(), step.on) << std::hex << step.id;
    }
    // The last step left the volume empty, so staying off after 0x801F can only come from the
    // volume being disabled.
    volume->SetUsableActive(false);
    Tell(*volume, 0x801F);
    EXPECT_FALSE(volume->IsOn()) << "a disabled volume takes no chip";
}

TEST_F(BiochipVolume, ARifleWhoseTurretCannotBeMadeStillSwitchesOnAndKeepsNone) {
    // Chip 2 is the rifle, the chip that brings a turret. This fixture loads no NPC templates, so
    // the spawn has nothing to build from; PlantedTurret below covers the case where it succeeds.
    Volume* const volume = LoadVolume(2);
    ASSERT_NE(volume, nullptr);
    Tell(*volume, 0x801F);
    EXPECT_TRUE(volume->IsOn());
    EXPECT_EQ(volume->GetTurretGuid(), 999u) << "no turret template on this disc";
    // Following is a state of the volume itself: 0x809E sets it even without a turret, and taking
    // the chip with 0x8020 clears it again.
    Tell(*volume, 0x809E);
    EXPECT_TRUE(volume->IsFollowing());
    // Sent by hand instead of through Tell because the return value is the point: false reports
    // that the command was not handled.
    Tavik_Message pause;
    pause.m_usID = 0x8069;
    EXPECT_FALSE(volume->HandleMessage(&pause)) << "no turret to pass it to";
    Tell(*volume, 0x8020);
    EXPECT_FALSE(volume->IsOn());
    EXPECT_FALSE(volume->IsFollowing());
}

TEST_F(BiochipVolume, APlayerCannotUseTheServerHalfDirectly) {
    Volume* const volume = LoadVolume(0);
    ASSERT_NE(volume, nullptr);
    // The player stands exactly at the volume's position, so the refusal below is not a matter of
    // distance.
    KX_ServerActor_Player* const player = KX_ServerActor_Player::Create(1000, {3, 0, 3}, Tavik_Matrix_3x3(), false);
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(volume->CanUse(1000));
    // This asks for a GUID that is not a player's, and only with the volume disabled; the enabled
    // case is not covered here.
    volume->SetUsableActive(false);
    EXPECT_FALSE(volume->CanUse(kVolumeGuid));
}

// ---- The companions hear of a placed chip ----

// Hears what the volume's message sets send, and notes at that moment what the companions know of the
// Zoru chip: whether it is placed, where, and whether a line has just been said.
class SetListener : public Tavik_Entity_Server {
public:
    // Holds copies taken at the moment of the message. Reading the companions after the test's
    // steps would show only their final state and say nothing about the order of events.
    struct Heard {
        uint16_t id;
        bool placed;
        Tavik_Vector_3 position;
        bool lineSaid;
    };
    explicit SetListener(uint32_t guid) : Tavik_Entity_Server(guid) { m_usClassification = 9; }
    // Records nothing when the companions do not exist, though it still returns true. A missing
    // companions object therefore shows up as too few entries in m_axHeard, which the test's size
    // check catches.
    bool HandleMessage(const Tavik_Message* message) override {
        const KX_AI_ChipBuddies* const buddies = KX_AI_ChipBuddies::s_pxThis;
        if (message == nullptr || buddies == nullptr) {
            return true;
        }
        const KX_AI_ChipBuddies::Chip& zoru = buddies->GetChip(KX_BIOCHIP_ZORU);
        // A dialogue cooldown above zero is taken as the sign that a line has just been started.
        m_axHeard.push_back({message->m_usID, (zoru.m_uFlags & KX_AI_ChipBuddies::FLAG_PLACED) != 0, zoru.m_xPosition,
                             buddies->GetDialogueCooldown() > 0.0f});
        return true;
    }
    std::vector<Heard> m_axHeard;
};

class ChipCompanions : public BiochipVolume {
protected:
    // The GUID both message sets are addressed to. It has to match the listener's, or the sets go
    // out and nobody records them.
    static constexpr uint32_t kListenerGuid = 6950;
    // The listener only stores the IDs, so these two need only differ from each other to tell the
    // placed set from the taken one.
    static constexpr uint16_t kPlacedMessage = 700;
    static constexpr uint16_t kTakenMessage = 701;

    void SetUp() override {
        BiochipVolume::SetUp();
        // The companions are created for the local player, whom the base set-up provides, so this
        // cannot move above it.
        KX_AI_ChipBuddies::Create(m_pxLocalPlayer->GetGUID());
        ASSERT_NE(KX_AI_ChipBuddies::s_pxThis, nullptr);
        // Set 0 goes out when the chip is placed, set 1 when it is taken.
        ASSERT_TRUE(trigger_test::LoadStaticMessages({{trigger_test::MessageTo(kListenerGuid, kPlacedMessage)},
                                                      {trigger_test::MessageTo(kListenerGuid, kTakenMessage)}}));
        m_pxListener = new SetListener(kListenerGuid);
    }
    // Undoes the set-up in reverse: the companions and the message sets go first, while the world
    // they were built on still stands.
    void TearDown() override {
        KX_AI_ChipBuddies::Destroy();
        Tavik_StaticMessage_System::s_xHandler.Shutdown();
        BiochipVolume::TearDown();
    }
    // A Zoru volume whose player stands a few metres from it, with the two message sets.
    static Volume* ZoruVolumeWithSets(const std::array<float, 3>& usePosition) {
        // The record is built field by field because LoadVolume offers no way to give a use
        // position or message sets.
        tools::UsableStaticObjectRecord record;
        record.engine.position = kPlace;
        record.engine.health = 100.0f;
        // With kPlace at (3, 0, 3) the box runs from 2 to 4 in x and z and from -2 to 0 in y.
        record.usable.box = {kPlace[0] - 1.0f, kPlace[0] + 1.0f, kPlace[1] - 2.0f,
                             kPlace[1],        kPlace[2] - 1.0f, kPlace[2] + 1.0f};
        record.usable.usePosition = usePosition;
        // Indices into the static messages loaded in SetUp: set 0 for placing, set 1 for taking.
        // Swapping the sets there without changing this would swap the two messages.
        record.usable.messageSets = {0, 1};
        tools::StaticObjectRecord prop;
        prop.physical.position = kPlace;
        // The static object's record is nested inside the usable one, so it must be finished
        // before the outer record is written.
        record.staticRecord = tools::StaticObjectRecordWriter::Record(prop);
        Bytes data = tools::UsableStaticObjectRecordWriter::Record(record);
        // The same tail that VolumeRecord writes: version 8, the chip, the second GUID and no
        // turret.
        for (const uint32_t word : {8u, static_cast<uint32_t>(KX_BIOCHIP_ZORU), 4444u, 999u}) {
            tools::TriggerRecordWriter::U32(data, word);
        }
        return Load<Volume>(kVolumeGuid, kType, data);
    }

    SetListener* m_pxListener = nullptr;
};

TEST_F(ChipCompanions, APlacedChipIsHeardFromWhereThePlayerStoodBeforeTheLevelHearsOfIt) {
    const std::array<float, 3> standsAt = {5.5f, 0.0f, -2.0f};
    Volume* const volume = ZoruVolumeWithSets(standsAt);
    ASSERT_NE(volume, nullptr);
    // The volume's x is 3 and the use position's is 5.5. If they were equal, the position checks
    // below could not tell which of the two the companions were given.
    ASSERT_NE(volume->GetPosition().x, standsAt[0]) << "the volume and its use position differ";

    // The player's use animation sets the chip down, then takes it up again.
    const Tavik_Vector_3 useSpot{standsAt[0], standsAt[1], standsAt[2]};
    Tell(*volume, KX_ServerEntity_BiochipPlacementVolume::kMessagePlaceChip);
    ASSERT_TRUE(volume->IsOn());
    // Checked between placing and taking, while the chip is still down.
    EXPECT_EQ(KX_AI_ChipBuddies::s_pxThis->GetChip(KX_BIOCHIP_ZORU).m_xPosition, useSpot);
    Tell(*volume, KX_ServerEntity_BiochipPlacementVolume::kMessageTakeChip);
    ASSERT_FALSE(volume->IsOn());

    const std::vector<SetListener::Heard>& heard = m_pxListener->m_axHeard;
    // One message for each change. An extra entry would mean a set went out twice, and a missing
    // one would make the indexing below invalid, hence the assert.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].id, kPlacedMessage);
    EXPECT_TRUE(heard[0].placed) << "the companions knew before the placed set went";
    EXPECT_TRUE(heard[0].lineSaid) << "and Zoru had already spoken";
    EXPECT_EQ(heard[0].position, useSpot) << "from the use position, not the volume's";
    EXPECT_EQ(heard[1].id, kTakenMessage);
    EXPECT_FALSE(heard[1].placed) << "the companions knew before the taken set went";
}

// ---- Client half ----

TEST_F(BiochipVolume, TheCreateMessageGivesTheClientItsChip) {
    // Chip 2 and GUID 4444 are not the defaults, so the client can only have them from the
    // message.
    Volume* const volume = LoadVolume(2);
    ASSERT_NE(volume, nullptr);
    KX_ClientEntity_BiochipPlacementVolume* const client = ClientOf(*volume);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetChipType(), 2u);
    EXPECT_EQ(client->GetSecondGuid(), 4444u);
    EXPECT_EQ(client->GetUsePriority(1000), 2);
}

TEST_F(BiochipVolume, AShortCreateMessageChangesNothing) {
    Volume* const volume = LoadVolume(1);
    ASSERT_NE(volume, nullptr);
    KX_ClientEntity_BiochipPlacementVolume* const client = ClientOf(*volume);
    ASSERT_NE(client, nullptr);
    // Malformed on purpose: the server half's create cut short of its second GUID.
    constexpr uint32_t kCutSize = KX_Msg_BiochipVolume_Create::kDataSize - 4;
    // The message is allocated at the cut size, four bytes short, which is one 32-bit GUID. The
    // whole create is first written to a separate buffer, and only the part that fits is copied
    // over.
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_Msg_BiochipVolume_Create::kMessageID, kCutSize, kType, nullptr);
    ASSERT_NE(message, nullptr);
    KX_Msg_BiochipVolume_Create create;
    // Differs from the client's current chip 1. The chip is still complete in the cut message, so
    // a handler that stored fields as it read them would leave 2 behind.
    create.m_uChipType = 2;
    Bytes whole(KX_Msg_BiochipVolume_Create::kDataSize, 0);
    Tavik_DataWriter writer(whole.data(), static_cast<uint32_t>(whole.size()));
    ASSERT_TRUE(create.Write(writer));
    std::copy(whole.begin(), whole.begin() + kCutSize, message->m_pData);
    // True means the message was recognised as the client's own, not that its content was applied.
    EXPECT_TRUE(client->HandleMessage(message));
    // The message was passed to the handler directly and never sent, so the test still owns it and
    // has to destroy it.
    Tavik_Network::DestroyMessage(message);
    EXPECT_EQ(client->GetChipType(), 1u);
}

TEST_F(BiochipVolume, PromptsFollowTheChipAndTheState) {
    // Text numbers for one chip type: off while the volume is empty, on while the chip is placed.
    // 0 stands for no prompt.
    struct Row {
        uint32_t chip;
        uint32_t off;
        uint32_t on;
    };
    // Only chips 0 and 2 have prompts. The last row is the largest value the field can hold, which
    // must give no prompt rather than be used as a table index.
    for (const Row row : {Row{0, 734, 735}, Row{1, 0, 0}, Row{2, 736, 737}, Row{3, 0, 0}, Row{0xFFFFFFFF, 0, 0}}) {
        EXPECT_EQ(KX_ClientEntity_BiochipPlacementVolume::GetPromptText(row.chip, false), row.off) << row.chip;
        EXPECT_EQ(KX_ClientEntity_BiochipPlacementVolume::GetPromptText(row.chip, true), row.on) << row.chip;
    }
}

TEST_F(BiochipVolume, AChipTypeOutsideTheTableOffersNoPromptAndNoUse) {
    // The server half accepts chip type 3 and the create message carries it, so the client half
    // has to cope with a type it has no entry for. GetUseMessage then returns null, not an empty
    // text.
    Volume* const volume = LoadVolume(3);
    ASSERT_NE(volume, nullptr);
    KX_ClientEntity_BiochipPlacementVolume* const client = ClientOf(*volume);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetUseMessage(0), nullptr);
    EXPECT_FALSE(client->CanUse(m_pxLocalPlayer->GetGUID()));
}

TEST_F(BiochipVolume, AnEmptyZoruVolumeNeedsThePlayerToCarryTheChip) {
    Volume* const volume = LoadVolume(0);
    ASSERT_NE(volume, nullptr);
    KX_ClientEntity_BiochipPlacementVolume* const client = ClientOf(*volume);
    ASSERT_NE(client, nullptr);
    const uint32_t player = m_pxLocalPlayer->GetGUID();
    // The player stays at the volume's x and z for the whole test, so the answers below change
    // with the chip and the switch state, not with where the player is.
    m_pxLocalPlayer->SetPosition({3, -1, 3});
    Tell(*m_pxLocalPlayer, 0x8021);  // the radar chip is lost
    EXPECT_FALSE(client->CanUse(player));
    Tell(*m_pxLocalPlayer, 0x8022);  // and gained
    EXPECT_TRUE(client->CanUse(player));
    // With the chip placed, one who does not carry it may take it.
    Tell(*volume, 0x801F);
    // The client keeps its own copy of the switch state. Repeating the create message brings that
    // copy up to date in the existing client half, so the pointer obtained earlier stays in use.
    volume->MakeCreateMessage(999);
    ASSERT_TRUE(client->IsOn());
    Tell(*m_pxLocalPlayer, 0x8021);
    EXPECT_TRUE(client->CanUse(player));
    EXPECT_EQ(client->GetUseMessage(0), Tavik_LocalisedText::GetString(735));
    EXPECT_FALSE(client->CanUse(kVolumeGuid)) << "only a player uses it";
}

// ---- The planted rifle's turret ----

// A disc holding the demo's NPC template file, loaded as the game loads it, so the turret templates
// "Dodeza" and "Dodeza_Tripod" are there to spawn from.
class PlantedTurret : public BiochipVolume {
protected:
    // The folder, file access, chunk parser and template file must all be in place before the
    // template system starts. Shutting it down first drops any templates it already held, so that
    // Initialise reads this disc's.
    void SetUp() override {
        BiochipVolume::SetUp();
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
        SetProjectSpecificChunkParser(KX_ChunkParser);
        m_xDisc.WriteFile(tools::DemoNPCNames::kTemplateFile, tools::DemoNPCWriter::TemplateFile());
        KX_AI_NPCTemplate_System::Shutdown();
        KX_AI_NPCTemplate_System::Initialise();
        // Stops here if the template file was not read; otherwise every test below would fail
        // later with a missing turret and a less obvious cause.
        ASSERT_NE(KX_AI_NPCTemplate_System::GetTemplateByName(tools::DemoNPCNames::kTripodTemplate), nullptr);
        // The goals the templates name, as the game registers them at start-up.
        KX_AI_Placement_New_Support::Initialise();
        // The game time is global and the turning test overwrites it, so TearDown puts this value
        // back.
        m_fSavedGameTime = Tavik_Timers::s_fGameTime;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedGameTime;
        KX_AI_NPCTemplate_System::Shutdown();
        SetProjectSpecificChunkParser(nullptr);
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        BiochipVolume::TearDown();
    }
    // A rifle volume planted with this use animation, turned by this yaw, with its client half.
    Volume* RifleVolume(uint32_t useAnim, float yaw, uint32_t guid = kVolumeGuid) {
        // The animations and yaw are set before ClientOf, because the create message is made from
        // the volume as it stands and the client half answers Use with these animations.
        // m_pxClient refers to the volume made last.
        Volume* const volume = LoadVolume(2, guid);
        if (volume == nullptr) {
            return nullptr;
        }
        // The first animation is for placing and also picks the turret's template; 92 is the one
        // the client plays when the rifle is taken.
        volume->SetUseAnims(useAnim, 92, 0);
        volume->SetUseOrientY(yaw);
        m_pxClient = ClientOf(*volume);
        return volume;
    }
    // Looks the turret up afresh on each call, so a destroyed turret, or a volume still holding
    // 999, gives null.
    static KX_ServerActor_NPC* Turret(const Volume& volume) {
        return KX_ServerActor_NPC::s_xList.FindObject(volume.GetTurretGuid());
    }
    // For a turn by an angle a about the y axis these two elements are sin a and cos a, so atan2
    // gives a back with its sign. A yaw of 1.0 has about 0.84 and 0.54 there, and atan2(0.84,
    // 0.54) is 1.0 again.
    static float Yaw(const Tavik_Matrix_3x3& orientation) { return std::atan2(orientation.m[0][2], orientation.m[2][2]); }
    // An NPC without an AI system also counts as not paused, so a false result alone does not
    // prove that an AI is running.
    static bool Paused(const KX_ServerActor_NPC& npc) { return npc.GetAISystem() != nullptr && npc.GetAISystem()->IsPaused(); }

    tools::ScratchDisc m_xDisc;
    KX_ClientEntity_BiochipPlacementVolume* m_pxClient = nullptr;
    float m_fSavedGameTime = 0.0f;
};

TEST_F(PlantedTurret, PlacingTheRifleSpawnsTheTurretOfTheUseAnimationTurnedByTheUseYaw) {
    struct Case {
        uint32_t useAnim;
        const char* templateName;
    };
    // The use animation chooses the template: 91 gives the tripod and 90 the other turret.
    const Case cases[] = {{91, tools::DemoNPCNames::kTripodTemplate}, {90, tools::DemoNPCNames::kTurretTemplate}};
    uint32_t guid = kVolumeGuid;
    for (const Case& c : cases) {
        // Each case gets its own GUID, since the previous case's volume has not been removed.
        Volume* const volume = RifleVolume(c.useAnim, 1.0f, guid++);
        ASSERT_NE(volume, nullptr);
        Tell(*volume, 0x801F);
        ASSERT_TRUE(volume->IsOn());
        KX_ServerActor_NPC* const turret = Turret(*volume);
        ASSERT_NE(turret, nullptr) << c.templateName;
        EXPECT_EQ(turret->GetTemplateHash(), Tavik_GetHashID(c.templateName));
        EXPECT_NEAR(Yaw(turret->GetOrientation()), 1.0f, 1e-4f);
        EXPECT_NEAR(turret->GetPosition().x, kPlace[0], 1e-5f);
        EXPECT_NEAR(turret->GetPosition().z, kPlace[2], 1e-5f);
        ASSERT_NE(turret->GetDynamicObject(), nullptr);
        EXPECT_EQ(turret->GetDynamicObject()->GetFlags() & 0x100u, 0u) << "pushers no longer pass over it";
        EXPECT_NE(KX_ClientActor_DodezaTurret::s_xList.FindObject(volume->GetTurretGuid()), nullptr)
            << "its create message reached the clients";

        // Remembered before the chip is taken. Afterwards the volume may no longer name this
        // turret, and a lookup through it could come back empty even if the turret still existed.
        const uint32_t turretGuid = volume->GetTurretGuid();
        Tell(*volume, 0x8020);
        EXPECT_FALSE(volume->IsOn());
        EXPECT_EQ(KX_ServerActor_NPC::s_xList.FindObject(turretGuid), nullptr) << "taking the chip destroys the turret";
    }
}

// The disc's tripod template makes the turret the player plants: its own weapon (22) and mind (the turret's
// goal), its AI paused so that the tripod stands folded until the player switches it on, and its client half
// on the tripod skin, playing the folded clip.
TEST_F(PlantedTurret, TheDiscsTripodTemplateMakesAFoldedTurretWithItsOwnWeaponAndMind) {
    Volume* const volume = RifleVolume(91, 0.0f);
    ASSERT_NE(volume, nullptr);
    Tell(*volume, 0x801F);
    KX_ServerActor_NPC* const turret = Turret(*volume);
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->GetCharType(), 5);
    EXPECT_EQ(turret->GetSkin(), KX_ClientActor_DodezaTurret::kSkinTripod);
    ASSERT_NE(turret->GetCurrentWeapon(), nullptr);
    EXPECT_EQ(turret->GetCurrentWeapon()->GetType(), KX_ClientActor_DodezaTurret::kWeaponTurret);
    ASSERT_NE(turret->GetAISystem(), nullptr);
    ASSERT_NE(turret->GetAISystem()->GetActiveGoal(), nullptr);
    EXPECT_EQ(turret->GetAISystem()->GetActiveGoal()->GetType(), KX_AI_LTG_DODEZA_TURRET);
    EXPECT_TRUE(Paused(*turret)) << "folded until switched on";
    // The server and client halves share one GUID, so the server turret's GUID finds its
    // counterpart.
    const KX_ClientActor_DodezaTurret* const client = KX_ClientActor_DodezaTurret::s_xList.FindObject(turret->GetGuid());
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetRequestedSkin(), KX_ClientActor_DodezaTurret::kSkinTripod);
    EXPECT_FALSE(client->IsActivated());
}

TEST_F(PlantedTurret, TurretCommandsReachTheTurretsAI) {
    Volume* const volume = RifleVolume(91, 0.0f);
    ASSERT_NE(volume, nullptr);
    Tell(*volume, 0x801F);
    KX_ServerActor_NPC* const turret = Turret(*volume);
    ASSERT_NE(turret, nullptr);
    struct Step {
        uint16_t id;
        bool paused;
    };
    // A new turret starts paused, so 0x8069 leaves it as it is; 0x806A then sets it running, which
    // gives 0x806B a running turret to pause.
    const Step steps[] = {{0x8069, true}, {0x806A, false}, {0x806B, true}};
    for (const Step& step : steps) {
        Tavik_Message message;
        message.m_usID = step.id;
        // True here is the counterpart of the false that a volume without a turret returns for the
        // same command.
        EXPECT_TRUE(volume->HandleMessage(&message)) << std::hex << step.id;
        EXPECT_EQ(Paused(*turret), step.paused) << std::hex << step.id;
    }
    // Sets the AI running again first; the steps above ended paused, and the pause caused by
    // 0x809E would otherwise go unseen.
    Tell(*volume, 0x806A);
    ASSERT_FALSE(Paused(*turret));
    Tell(*volume, 0x809E);
    EXPECT_TRUE(volume->IsFollowing());
    EXPECT_TRUE(Paused(*turret)) << "taking the rifle back folds the turret";
    // Placing cleared this flag on the turret's body, and taking the rifle back sets it again.
    EXPECT_NE(turret->GetDynamicObject()->GetFlags() & 0x100u, 0u);
}

TEST_F(PlantedTurret, WhileTheRifleIsTakenTheTurretTurnsBackToWhereItWasPlanted) {
    Volume* const volume = RifleVolume(91, 1.0f);
    ASSERT_NE(volume, nullptr);
    Tell(*volume, 0x801F);
    KX_ServerActor_NPC* const turret = Turret(*volume);
    ASSERT_NE(turret, nullptr);
    Tavik_Matrix_3x3 away;
    // Leaves the turret 1.5 radians from its planted yaw of 1.0, far enough that the three frames
    // checked below cannot already reach the target.
    away.FromEuler(Tavik_Euler_3{0.0f, -0.5f, 0.0f});
    turret->SetOrientation(away);
    Tavik_Timers::s_fGameTime = 1.0f / 30.0f;

    // One update before 0x809E shows that the turn depends on the player taking the rifle and not
    // on the turret merely facing elsewhere.
    volume->Update();
    EXPECT_NEAR(Yaw(turret->GetOrientation()), -0.5f, 1e-4f) << "no turn before the player starts to take it";

    Tell(*volume, 0x809E);
    float before = Yaw(turret->GetOrientation());
    // The yaw must grow on each frame and never pass 1.0, so the turret turns the short way and
    // does not overshoot.
    for (int frame = 0; frame < 3; ++frame) {
        volume->Update();
        const float now = Yaw(turret->GetOrientation());
        EXPECT_GT(now, before) << "frame " << frame;
        EXPECT_LE(now, 1.0f + 1e-4f);
        before = now;
    }
    // Ten seconds at 30 updates per second, ample time to settle. The check after it allows 0.01
    // because the turn may end close to the target rather than exactly on it.
    for (int frame = 0; frame < 300; ++frame) {
        volume->Update();
    }
    EXPECT_NEAR(Yaw(turret->GetOrientation()), 1.0f, 0.01f) << "the client turret's facing";
}

TEST_F(PlantedTurret, TheClientsUseAndPauseToggleCommandThePlantedTurret) {
    Volume* const volume = RifleVolume(91, 0.0f);
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(m_pxClient, nullptr);
    const uint32_t player = m_pxLocalPlayer->GetGUID();
    EXPECT_TRUE(KX_ClientEntity_BiochipPlacementVolume::ToggleDodezaPauseState(0)) << "no rifle placed: nothing to do";

    // Use only returns the animation to play. The message that animation would send is sent by the
    // test on the next line.
    EXPECT_EQ(m_pxClient->Use(player), 91u) << "placing plays the use animation";
    Tell(*volume, 0x801F);
    // Without this refresh the client would still think the volume empty, and the later Use would
    // place instead of take.
    volume->MakeCreateMessage(999);
    ASSERT_TRUE(m_pxClient->IsOn());
    KX_ServerActor_NPC* const turret = Turret(*volume);
    ASSERT_NE(turret, nullptr);
    ASSERT_TRUE(Paused(*turret)) << "a new turret waits folded";

    // Three toggles from paused give running, paused, running. The odd count matters: the turret
    // has to be running for the pause made by the second Use to be visible.
    EXPECT_TRUE(KX_ClientEntity_BiochipPlacementVolume::ToggleDodezaPauseState(0));
    EXPECT_FALSE(Paused(*turret));
    EXPECT_TRUE(KX_ClientEntity_BiochipPlacementVolume::ToggleDodezaPauseState(0));
    EXPECT_TRUE(Paused(*turret));
    EXPECT_TRUE(KX_ClientEntity_BiochipPlacementVolume::ToggleDodezaPauseState(0));
    ASSERT_FALSE(Paused(*turret));

    // The planted-rifle hint belongs to the level where the tripod is first met.
    const uint32_t savedLevel = KX_Settings::s_uLevel;
    // The level number is global, so it is changed only around the one call that reads it. The
    // check in between is an EXPECT, which lets the test go on and restore the old value even when
    // it fails.
    KX_Settings::s_uLevel = 2;
    EXPECT_EQ(m_pxClient->Use(player), 92u) << "taking plays the switch-off animation";
    KX_Settings::s_uLevel = savedLevel;
    EXPECT_TRUE(Paused(*turret)) << "the tripod's turret is paused as the player takes it";
    EXPECT_TRUE(m_pxHUD->IsHintShown(64));
}

}  // namespace KX_BiochipPlacementVolume_test_scope
}  // namespace
