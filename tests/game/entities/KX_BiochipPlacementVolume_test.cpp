// The bio-chip placement volume: its record behind the usable static object's, the chip placed and
// taken by 0x801F and 0x8020 only from the state that allows it, the rifle's turret (a failed spawn keeps
// "none"), turret commands without a turret, and the client half's create message, prompts and use test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"
#include "game/entities/KX_Msg_BiochipVolume_Create.h"
#include "game/entities/KX_ServerEntity_BiochipPlacementVolume.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/game/entities/PickupTestSupport.h"
#include "tools/lib/TriggerRecordWriter.h"

namespace {
namespace KX_BiochipPlacementVolume_test_scope {

using Bytes = std::vector<uint8_t>;
using Volume = KX_ServerEntity_BiochipPlacementVolume;

constexpr uint32_t kVolumeGuid = 6900;
constexpr uint16_t kType = 0x8013;
const std::array<float, 3> kPlace = {3.0f, 0.0f, 3.0f};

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
    static Volume* LoadVolume(uint32_t chip, uint32_t guid = kVolumeGuid) {
        return Load<Volume>(guid, kType, VolumeRecord(8, {chip, 4444, 999}));
    }
    static void Tell(Tavik_Entity& entity, uint16_t id) {
        Tavik_Message message;
        message.m_usID = id;
        entity.HandleMessage(&message);
    }
    static KX_ClientEntity_BiochipPlacementVolume* ClientOf(Volume& volume) {
        volume.MakeCreateMessage(999);
        return KX_ClientEntity_BiochipPlacementVolume::s_xList.FindObject(volume.GetGuid());
    }
};

// ---- Records ----

TEST_F(BiochipVolume, Version8CarriesTheChipAndOtherVersionsLeaveTheDefaults) {
    Volume* const dazidi = Load<Volume>(kVolumeGuid, kType, VolumeRecord(8, {1, 4444, 5555}));
    ASSERT_NE(dazidi, nullptr);
    EXPECT_EQ(dazidi->GetClassification(), kType);
    EXPECT_EQ(dazidi->GetChipType(), 1u);
    EXPECT_EQ(dazidi->GetSecondGuid(), 4444u);
    EXPECT_EQ(dazidi->GetTurretGuid(), 5555u);
    EXPECT_TRUE(dazidi->IsToggle());
    EXPECT_FALSE(dazidi->IsOn());
    EXPECT_NE(dazidi->GetSkinHash(), 0u) << "the resting chip's model";

    Volume* const old = Load<Volume>(kVolumeGuid + 1, kType, VolumeRecord(7, {}));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetChipType(), 0u);
    EXPECT_EQ(old->GetSecondGuid(), 999u);

    Bytes cut = VolumeRecord(8, {2, 4444});
    EXPECT_EQ(Load<Volume>(kVolumeGuid + 2, kType, cut), nullptr);
}

TEST_F(BiochipVolume, AWrittenRecordReadsBackTheSame) {
    Volume* const volume = LoadVolume(2);
    ASSERT_NE(volume, nullptr);
    Bytes written(volume->GetChunkBufferSize(), 0xEE);
    Tavik_DataWriter writer(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(volume->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), written.size());
    Volume* const again = Load<Volume>(kVolumeGuid + 1, kType, written);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetChipType(), 2u);
    EXPECT_EQ(again->GetSecondGuid(), 4444u);
}

// ---- Placing and taking ----

TEST_F(BiochipVolume, PlacingAndTakingFollowTheSwitchState) {
    Volume* const volume = LoadVolume(0);
    ASSERT_NE(volume, nullptr);
    struct Step {
        uint16_t id;
        bool on;
    };
    // Taking an empty volume's chip, placing twice, taking twice: only the changes that fit happen.
    const Step steps[] = {{0x8020, false}, {0x801F, true}, {0x801F, true}, {0x8020, false}, {0x8020, false}};
    for (const Step& step : steps) {
        Tell(*volume, step.id);
        EXPECT_EQ(volume->IsOn(), step.on) << std::hex << step.id;
    }
    volume->SetUsableActive(false);
    Tell(*volume, 0x801F);
    EXPECT_FALSE(volume->IsOn()) << "a disabled volume takes no chip";
}

TEST_F(BiochipVolume, ARifleWhoseTurretCannotBeMadeStillSwitchesOnAndKeepsNone) {
    Volume* const volume = LoadVolume(2);
    ASSERT_NE(volume, nullptr);
    Tell(*volume, 0x801F);
    EXPECT_TRUE(volume->IsOn());
    EXPECT_EQ(volume->GetTurretGuid(), 999u) << "no turret template on this disc";
    Tell(*volume, 0x809E);
    EXPECT_TRUE(volume->IsFollowing());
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
    KX_ServerActor_Player* const player = KX_ServerActor_Player::Create(1000, {3, 0, 3}, Tavik_Matrix_3x3(), false);
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(volume->CanUse(1000));
    volume->SetUsableActive(false);
    EXPECT_FALSE(volume->CanUse(kVolumeGuid));
}

// ---- Client half ----

TEST_F(BiochipVolume, TheCreateMessageGivesTheClientItsChip) {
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
    Tavik_Message* const message = Tavik_Network::CreateMessage(0x8059, 152, kType, nullptr);
    ASSERT_NE(message, nullptr);
    KX_Msg_BiochipVolume_Create create;
    create.m_uChipType = 2;
    Bytes whole(156, 0);
    Tavik_DataWriter writer(whole.data(), 156);
    ASSERT_TRUE(create.Write(writer));
    std::copy(whole.begin(), whole.begin() + 152, message->m_pData);
    EXPECT_TRUE(client->HandleMessage(message));
    Tavik_Network::DestroyMessage(message);
    EXPECT_EQ(client->GetChipType(), 1u);
}

TEST_F(BiochipVolume, PromptsFollowTheChipAndTheState) {
    struct Row {
        uint32_t chip;
        uint32_t off;
        uint32_t on;
    };
    for (const Row row : {Row{0, 734, 735}, Row{1, 0, 0}, Row{2, 736, 737}, Row{3, 0, 0}, Row{0xFFFFFFFF, 0, 0}}) {
        EXPECT_EQ(KX_ClientEntity_BiochipPlacementVolume::GetPromptText(row.chip, false), row.off) << row.chip;
        EXPECT_EQ(KX_ClientEntity_BiochipPlacementVolume::GetPromptText(row.chip, true), row.on) << row.chip;
    }
}

TEST_F(BiochipVolume, AChipTypeOutsideTheTableOffersNoPromptAndNoUse) {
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
    m_pxLocalPlayer->SetPosition({3, -1, 3});
    Tell(*m_pxLocalPlayer, 0x8021);  // the radar chip is lost
    EXPECT_FALSE(client->CanUse(player));
    Tell(*m_pxLocalPlayer, 0x8022);  // and gained
    EXPECT_TRUE(client->CanUse(player));
    // With the chip placed, one who does not carry it may take it.
    Tell(*volume, 0x801F);
    volume->MakeCreateMessage(999);
    ASSERT_TRUE(client->IsOn());
    Tell(*m_pxLocalPlayer, 0x8021);
    EXPECT_TRUE(client->CanUse(player));
    EXPECT_EQ(client->GetUseMessage(0), Tavik_LocalisedText::GetString(735));
    EXPECT_FALSE(client->CanUse(kVolumeGuid)) << "only a player uses it";
}

}  // namespace KX_BiochipPlacementVolume_test_scope
}  // namespace
