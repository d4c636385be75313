// The local player's checkpoint chunk: its bytes, what a restore brings back (and what it never brings
// back), the sniper rifle's record, the crouched rest, and chunks that are old, cut short, name a weapon
// that cannot be made or belong to no local player.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "game/core/KX_LevelEntityFactory.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_ClientActor_Player_Save_test_scope {

using Player = KX_ClientActor_Player;

// Notes the primary animations asked for.
class SpyPlayer : public KX_ClientActor_Player {
public:
    SpyPlayer() : KX_ClientActor_Player(0, 0) {}
    using KX_ClientActor_Player::SetPrimaryAnim;
    // Records the request before forwarding it to the real method, so the player still animates as
    // usual while the list keeps the requests in the order they were made. The last three
    // arguments are passed on but not noted.
    bool SetPrimaryAnim(uint32_t anim, bool looped, bool blend, float startTime, bool resetOrientation, bool reverse,
                        bool direct) override {
        m_axPrimaries.push_back({anim, looped, blend, startTime});
        return KX_ClientActor_Player::SetPrimaryAnim(anim, looped, blend, startTime, resetOrientation, reverse, direct);
    }
    // Sets the crouched flag directly, so a test can choose the pose to save, or the pose in force
    // at the restore, without driving the player through input.
    void SetCrouchedForTest(bool crouched) { SetHumanFlag(kHumanFlagCrouched, crouched); }
    struct Primary {
        uint32_t anim;
        bool looped;
        bool blend;
        float start;
    };
    std::vector<Primary> m_axPrimaries;
    // Counts the noted requests for animation 6, whatever their loop, blend or start values. Tests
    // clear m_axPrimaries just before a restore so that the count covers that restore alone.
    uint32_t CrouchedRests() const {
        uint32_t count = 0;
        for (const Primary& primary : m_axPrimaries) {
            count += primary.anim == 6 ? 1 : 0;
        }
        return count;
    }
};

// Each test gets a fresh world and one initialised local player holding its starting weapon, the
// rifle of type 3. The helpers turn the player's state into bytes and back, so a test can save,
// alter the bytes or the live state, and restore.
class PlayerSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        KX_Settings::s_eGameType = 0;
        // The waiting GUID is set aside while the player is constructed and put back straight
        // afterwards, so building this player does not use up or overwrite a value meant for
        // another entity.
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        Tavik_Entity_System::NextClientGuid = Player::kGuidNone;
        m_pxPlayer = new SpyPlayer();
        Tavik_Entity_System::NextClientGuid = waiting;
        m_pxPlayer->InitialiseClientPlayer();
        // Later helpers dereference the weapon and the HUD without a check. A fatal failure in
        // SetUp keeps gtest from running the test body, so a missing part shows up here and not as
        // a crash.
        ASSERT_NE(m_pxPlayer->GetWeapon(), nullptr);
        ASSERT_NE(m_pxPlayer->GetHUD(), nullptr);
    }
    void TearDown() override {
        // The player goes before the world it was created in. The fixture has no delete of its own
        // for m_pxPlayer, so the pointer must not be used after this call.
        Player::DeleteAll();
        actor_world::StopEntityWorld();
    }

    // The chunk as the save hook writes it.
    std::vector<uint8_t> SaveChunk() {
        Tavik_StaticSaveBlock block(64 * 1024);
        // The block already counts some bytes when it is new (the last size test allows for its
        // MAGIC_SIZE), so the chunk is cut out from this mark to the new end and not from the
        // start of the block.
        const int32_t before = block.GetBytesUsed();
        // EXPECT and not ASSERT, since gtest's fatal assertions can only be used in functions that
        // return void.
        EXPECT_TRUE(m_pxPlayer->CreateChunk(block));
        const uint8_t* const bytes = block.GetData();
        return std::vector<uint8_t>(bytes + before, bytes + block.GetBytesUsed());
    }
    // Drops the chunk header, leaving the part that InitialiseFromChunkBuffer reads. Offsets used
    // in the tests on this data therefore start at the version word, not at the tag.
    static std::vector<uint8_t> DataOf(const std::vector<uint8_t>& chunk) {
        return std::vector<uint8_t>(chunk.begin() + Player::kSaveHeaderBytes, chunk.end());
    }
    // The reader is given exactly the vector's size, so a test can shorten or lengthen the data
    // and see how the player copes. The result is the player's own answer, unchecked here.
    bool Restore(const std::vector<uint8_t>& data) {
        Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
        return m_pxPlayer->InitialiseFromChunkBuffer(reader);
    }
    // Offsets in the data part behind the inventory's record.
    uint32_t InventoryRecordSize() const {
        const KX_Weapon* const weapon = m_pxPlayer->GetWeapon();
        const KX_Weapon* const underslung = m_pxPlayer->GetUnderslungWeapon();
        // The inventory's size is what remains once the fixed bytes and the other records are
        // taken from the whole. Both sides of the subtraction come from the live player, so the
        // result fits a saved chunk only while the player still carries the same weapon and
        // attachment as when it was saved.
        return m_pxPlayer->GetChunkBufferSize() - Player::kSaveFixedBytes -
               (weapon != nullptr ? weapon->GetChunkBufferSize() : 0) -
               (underslung != nullptr ? underslung->GetChunkBufferSize() : 0) - m_pxPlayer->GetHUD()->GetChunkBufferSize();
    }
    // The buffer is exactly as long as the weapon says its record is, so a size that is too small
    // for what FillInChunkBuffer writes has no spare room to hide in.
    static std::vector<uint8_t> RecordOf(const KX_Weapon& weapon) {
        std::vector<uint8_t> bytes(weapon.GetChunkBufferSize());
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(weapon.FillInChunkBuffer(writer));
        return bytes;
    }
    static std::vector<uint8_t> RecordOf(const KX_HUD& hud) {
        std::vector<uint8_t> bytes(hud.GetChunkBufferSize());
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(hud.FillInChunkBuffer(writer));
        return bytes;
    }
    // Overwrites four bytes in the big-endian order the chunk uses. There is no bounds check:
    // offset + 4 must not pass the end of the vector.
    static void PutU32(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t value) {
        Tavik_BigEndian::WriteU32(bytes.data() + offset, value);
    }
    static uint32_t U32(const std::vector<uint8_t>& bytes, uint32_t offset) {
        return Tavik_BigEndian::ReadU32(bytes.data() + offset);
    }

    SpyPlayer* m_pxPlayer = nullptr;
};

TEST_F(PlayerSaveTest, TheChunkHoldsItsHeaderTheFixedWordsAndEachPartsRecordInOrder) {
    Player& player = *m_pxPlayer;
    // With all 32 bits set, each flag that the save leaves out shows up as a zero. The result
    // 0x6EDFFF7F lacks exactly five bits: 0x80000000, 0x10000000, 0x01000000, 0x00200000 and
    // 0x00000080.
    player.m_uPlayerFlags = 0xFFFFFFFFu;
    player.m_uSelectedGrenadeType = 0x801E;
    player.m_uAllowedControls = 0x00012345u;
    player.m_fMaxHealth = 150.0f;
    player.m_uSavedWord = 0xA5A5F00Du;
    player.m_axBiochips[0] = {0x80000001u, 0.0f};
    player.m_axBiochips[1] = {0x00000002u, 2.5f};
    player.m_axBiochips[2] = {0x80000000u, 7.5f};

    const std::vector<uint8_t> chunk = SaveChunk();
    const uint32_t dataSize = player.GetChunkBufferSize();
    ASSERT_EQ(chunk.size(), 24u + dataSize);
    const uint8_t tag[4] = {'I', 'T', 'N', 'E'};
    EXPECT_EQ(std::memcmp(chunk.data(), tag, 4), 0);
    // The size word counts the header as well as the data, so it equals the length of the whole
    // chunk.
    EXPECT_EQ(U32(chunk, 4), 24u + dataSize);
    EXPECT_EQ(U32(chunk, 8), 0u);
    EXPECT_EQ(U32(chunk, 12), 1u);
    EXPECT_EQ(U32(chunk, 16), player.GetGuid());
    EXPECT_EQ(U32(chunk, 20), 0x80040000u);

    // The expected data, built field by field.
    const std::vector<uint8_t> data = DataOf(chunk);
    const uint32_t inventorySize = InventoryRecordSize();
    const std::vector<uint8_t> rifle = RecordOf(*player.GetWeapon());
    const std::vector<uint8_t> hud = RecordOf(*player.GetHUD());
    // Seven words come before the inventory: version, flags, grenade type, crouched, allowed
    // controls, maximum health and the saved word, 7 * 4 = 28 bytes. The crouched word at 12 is 0
    // here because the player stands.
    std::vector<uint8_t> expected(28, 0);
    PutU32(expected, 0, 9);
    PutU32(expected, 4, 0x6EDFFF7Fu);  // placed, camera placed, use requested, pose held, fire suppressed cleared
    PutU32(expected, 8, 0x801E);
    PutU32(expected, 12, 0);
    PutU32(expected, 16, 0x00012345u);
    PutU32(expected, 20, 0x43160000u);  // 150.0
    PutU32(expected, 24, 0xA5A5F00Du);
    // These bytes are copied from the chunk under test, so the comparison fixes the inventory's
    // place and length but says nothing about its content. The rifle and HUD records are produced
    // separately and are compared in full.
    expected.insert(expected.end(), data.begin() + 28, data.begin() + 28 + inventorySize);
    // Two type words: 0 for no attachment, which has no record behind it, then 3 for the rifle,
    // whose record follows at once.
    const uint8_t noUnderslungThenRifle[8] = {0, 0, 0, 0, 0, 0, 0, 3};
    expected.insert(expected.end(), noUnderslungThenRifle, noUnderslungThenRifle + 8);
    expected.insert(expected.end(), rifle.begin(), rifle.end());
    expected.insert(expected.end(), hud.begin(), hud.end());
    // A count and three records of 8 bytes, 4 + 3 * 8 = 28. Each record is the chip's word and
    // then its time as a big-endian float, for example 0x40200000 for 2.5.
    const uint8_t chips[28] = {0,    0,    0, 3,                            // three records
                               0x80, 0,    0, 1, 0,    0,    0, 0,          // carried, 0.0
                               0,    0,    0, 2, 0x40, 0x20, 0, 0,          // not carried, 2.5
                               0x80, 0,    0, 0, 0x40, 0xF0, 0, 0};         // carried, 7.5
    expected.insert(expected.end(), chips, chips + 28);
    EXPECT_EQ(data, expected);
}

TEST_F(PlayerSaveTest, ARestoreBringsBackTheStateButNeverThePlacedFlag) {
    SpyPlayer& player = *m_pxPlayer;
    player.m_uPlayerFlags = Player::kFlagPlaced | Player::kFlagMainBarrelSelected | Player::kFlagGyroActive;
    player.m_uSelectedGrenadeType = 0x802F;
    player.m_uAllowedControls = 0x3;
    player.m_fMaxHealth = 175.0f;
    player.m_uSavedWord = 42;
    player.m_axBiochips[1] = {0x00000005u, 3.25f};
    const std::vector<uint8_t> data = DataOf(SaveChunk());

    // Each saved field now gets a value different from the stored one, so a match after the
    // restore can't be a leftover. The placed flag stays set on purpose: the restore has to clear
    // it, not merely leave it out.
    player.m_uPlayerFlags = Player::kFlagPlaced;
    player.m_uSelectedGrenadeType = 0x8002;
    player.m_uAllowedControls = Player::kAllControls;
    player.m_fMaxHealth = 100.0f;
    player.m_uSavedWord = 0;
    player.m_axBiochips[1] = {};
    player.m_axPrimaries.clear();
    ASSERT_TRUE(Restore(data));

    // The flags are replaced as a whole, not merged: the placed flag was set both when saving and
    // just before restoring, and still it is gone.
    EXPECT_EQ(player.m_uPlayerFlags, Player::kFlagMainBarrelSelected | Player::kFlagGyroActive);
    EXPECT_FALSE(player.HasReceivedServerState());
    EXPECT_EQ(player.m_uSelectedGrenadeType, 0x802Fu);
    EXPECT_EQ(player.m_uAllowedControls, 0x3u);
    EXPECT_EQ(player.m_fMaxHealth, 175.0f);
    EXPECT_EQ(player.m_uSavedWord, 42u);
    EXPECT_EQ(player.m_axBiochips[1].m_uWord, 5u);
    EXPECT_EQ(player.m_axBiochips[1].m_fDisabledTime, 3.25f);
    ASSERT_NE(player.GetWeapon(), nullptr);
    EXPECT_EQ(player.GetWeapon()->GetType(), 3u);
    EXPECT_EQ(player.GetAnimState(), player.GetWeapon()->GetAnimState(false));
    EXPECT_EQ(player.CrouchedRests(), 0u);  // standing: no crouched rest
}

TEST_F(PlayerSaveTest, ASnipingRifleIsStoredAsType4WithItsNormalRecordAndComesBackInSniperMode) {
    Player& player = *m_pxPlayer;
    // Taken before the mode changes, because this normal-mode record is what the saved chunk is
    // expected to contain later.
    const std::vector<uint8_t> normalRecord = RecordOf(*player.GetWeapon());
    static_cast<KX_Weapon_Dodeza*>(player.GetWeapon())->SetMode(1);
    auto* const sniping = static_cast<KX_Weapon_Dodeza*>(player.GetWeapon());
    ASSERT_EQ(sniping->GetType(), 4u);

    const std::vector<uint8_t> data = DataOf(SaveChunk());
    EXPECT_EQ(sniping->GetMode(), 1u);  // back in the mode it had
    // Behind the 28 fixed bytes and the inventory comes the attachment's type word (4 bytes). No
    // attachment is fitted, so the weapon's type follows directly and its record starts 4 bytes
    // further on.
    const uint32_t weaponAt = 28 + InventoryRecordSize() + 4;
    EXPECT_EQ(U32(data, weaponAt), 4u);
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + weaponAt + 4, data.begin() + weaponAt + 4 + normalRecord.size()),
              normalRecord);

    // Puts a different weapon in the player's hands, so the restore has to build the rifle again
    // and set its mode instead of finding both already there.
    player.SetupWeapon(8);
    ASSERT_TRUE(Restore(data));
    ASSERT_NE(player.GetWeapon(), nullptr);
    EXPECT_EQ(player.GetWeapon()->GetType(), 4u);
    EXPECT_EQ(static_cast<KX_Weapon_Dodeza*>(player.GetWeapon())->GetMode(), 1u);
}

TEST_F(PlayerSaveTest, ACrouchedPlayerIsSavedCrouchedAndRestoredPlayingTheLoopedCrouchedRest) {
    SpyPlayer& player = *m_pxPlayer;
    player.SetCrouchedForTest(true);
    const std::vector<uint8_t> data = DataOf(SaveChunk());
    // The word at offset 12 carries the pose: 1 for crouched, where the first test finds 0 for a
    // standing player.
    EXPECT_EQ(U32(data, 12), 1u);

    player.SetCrouchedForTest(false);
    player.m_axPrimaries.clear();
    ASSERT_TRUE(Restore(data));
    EXPECT_TRUE(player.IsCrouched());
    // Guards the back() below, which is undefined on an empty vector. Looking at the last request
    // also shows that nothing else replaced the crouched rest by the end of the restore.
    ASSERT_FALSE(player.m_axPrimaries.empty());
    const SpyPlayer::Primary& last = player.m_axPrimaries.back();
    EXPECT_EQ(last.anim, 6u);
    EXPECT_TRUE(last.looped);
    EXPECT_FALSE(last.blend);
    EXPECT_EQ(last.start, 0.0f);
}

TEST_F(PlayerSaveTest, AnOlderVersionChangesNothingButTheCrouchedRest) {
    SpyPlayer& player = *m_pxPlayer;
    player.m_fMaxHealth = 120.0f;
    std::vector<uint8_t> data = DataOf(SaveChunk());
    PutU32(data, 0, 8);
    // Offset 20 is the maximum health. If the version check let this data through, the player
    // would end with 100.0 and not the 120.0 it has now.
    PutU32(data, 20, 0x42C80000u);  // 100.0 in the fields an old chunk would not be read for

    // The chunk was saved standing, so its crouched word is 0. Crouching the live player
    // afterwards shows that for an old version the rest follows the player's present pose and not
    // the stored word.
    player.SetCrouchedForTest(true);
    player.m_axPrimaries.clear();
    // An older version counts as a successful restore although its fields are ignored, unlike data
    // that is cut short, which returns false.
    EXPECT_TRUE(Restore(data));
    EXPECT_EQ(player.m_fMaxHealth, 120.0f);
    EXPECT_EQ(player.CrouchedRests(), 1u);
}

TEST_F(PlayerSaveTest, AGrenadeTypeThatIsNoThrowableGrenadeKeepsTheOneSelected) {
    Player& player = *m_pxPlayer;
    // The first two values are accepted and replace the selection; the other three, among them
    // zero and all bits set, must be refused without failing the restore.
    for (const uint32_t stored : {0x8014u, 0x802Eu, 0x8003u, 0u, 0xFFFFFFFFu}) {
        std::vector<uint8_t> data = DataOf(SaveChunk());
        PutU32(data, 8, stored);
        // Set after the chunk was made and patched, so the selection that must survive a refused
        // value is known: storing 0x8003 leaves 0x8002, while storing 0x8014 replaces it.
        player.m_uSelectedGrenadeType = 0x8002;
        ASSERT_TRUE(Restore(data));
        const bool known = stored == 0x8014u || stored == 0x802Eu;
        EXPECT_EQ(player.m_uSelectedGrenadeType, known ? stored : 0x8002u) << std::hex << stored;
    }
}

TEST_F(PlayerSaveTest, AWeaponTypeThatMakesNoWeaponEndsTheReadThere) {
    Player& player = *m_pxPlayer;
    player.m_axBiochips[2] = {0x80000000u, 1.0f};
    std::vector<uint8_t> data = DataOf(SaveChunk());
    const uint32_t weaponAt = 28 + InventoryRecordSize() + 4;
    PutU32(data, weaponAt, 15);  // an id that names no weapon
    // The allowed controls lie at offset 16, ahead of the weapon. Their new value shows that
    // fields read before the failure stay applied: a failed restore is not rolled back.
    PutU32(data, 16, 0x7);
    // Cleared after saving, while the data still holds 0x80000000 for this chip. A read that went
    // on past the bad weapon would bring that value back.
    player.m_axBiochips[2] = {0x00000000u, 0.0f};

    EXPECT_FALSE(Restore(data));
    EXPECT_EQ(player.m_uAllowedControls, 0x7u);  // what came before is kept
    // The weapon held before the restore is gone too, so code that runs after a failed restore has
    // to expect a null weapon.
    EXPECT_EQ(player.GetWeapon(), nullptr);
    EXPECT_EQ(player.m_axBiochips[2].m_uWord, 0u);  // the chips behind it are not read out of place
}

TEST_F(PlayerSaveTest, AnUnderslungAttachmentIsFittedToTheRestoredRifleWithItsRecord) {
    Player& player = *m_pxPlayer;
    auto* const rifle = static_cast<KX_Weapon_Dodeza*>(player.GetWeapon());
    rifle->AttachUnderslungWeapon(KX_WEAPON_SHOTGUN);
    ASSERT_NE(rifle->GetUnderslungWeapon(), nullptr);
    const uint32_t underslungType = rifle->GetUnderslungWeapon()->GetType();
    // A copy of the bytes, made while the attachment still exists. It is removed below, so the
    // pointer to it could not serve for the comparison at the end.
    const std::vector<uint8_t> underslungRecord = RecordOf(*rifle->GetUnderslungWeapon());
    const std::vector<uint8_t> data = DataOf(SaveChunk());
    // The attachment's type stands right behind the inventory, where a rifle without one has 0.
    // InventoryRecordSize takes off the attachment's record, so the offset holds with one fitted
    // as well.
    EXPECT_EQ(U32(data, 28 + InventoryRecordSize()), underslungType);

    // Takes the attachment off the live rifle, so that the one found after the restore must come
    // from the chunk.
    rifle->AttachUnderslungWeapon(0);
    ASSERT_TRUE(Restore(data));
    // Asked for again because the restore can replace the weapon; the earlier rifle pointer is not
    // used past that point.
    auto* const restored = static_cast<KX_Weapon_Dodeza*>(player.GetWeapon());
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restored->GetUnderslungWeapon(), nullptr);
    EXPECT_EQ(restored->GetUnderslungWeapon()->GetType(), underslungType);
    EXPECT_EQ(RecordOf(*restored->GetUnderslungWeapon()), underslungRecord);
}

TEST_F(PlayerSaveTest, ReadsStayInsideAChunkCutShortAtAnyLength) {
    Player& player = *m_pxPlayer;
    player.m_axBiochips[0] = {0x80000000u, 4.0f};
    const std::vector<uint8_t> whole = DataOf(SaveChunk());
    // Covers each length from 0 to one byte short of the whole, so cuts fall inside words and
    // records as well as between them. At length 0 the vector may have no buffer, and the reader
    // may then get a null pointer with size 0.
    for (uint32_t length = 0; length < whole.size(); ++length) {
        // Only the bytes kept: a read past them would be caught by the sanitizers.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
        cut.shrink_to_fit();
        // The same player takes all the shortened chunks one after another, so each attempt starts
        // from whatever the previous one left. The full restore after the loop shows that the
        // player can still be restored after them.
        EXPECT_FALSE(Restore(cut)) << length;
    }
    EXPECT_TRUE(Restore(whole));
}

TEST_F(PlayerSaveTest, OnlyThreeChipRecordsAreReadAndFewerLeaveTheRest) {
    Player& player = *m_pxPlayer;
    player.m_axBiochips[0] = {1, 1.0f};
    player.m_axBiochips[1] = {2, 2.0f};
    player.m_axBiochips[2] = {3, 3.0f};
    std::vector<uint8_t> data = DataOf(SaveChunk());
    // The chip section ends the data: a 4-byte count and three 8-byte records, so the count lies
    // 28 bytes before the end.
    const uint32_t countAt = static_cast<uint32_t>(data.size()) - 28;

    std::vector<uint8_t> more = data;
    // The count now says four and a fourth record with the word 9 is really there, so the surplus
    // record has to be ignored by the player's own limit of three and not for lack of data.
    PutU32(more, countAt, 4);
    const uint8_t extra[8] = {0, 0, 0, 9, 0, 0, 0, 0};
    more.insert(more.end(), extra, extra + 8);
    player.m_axBiochips[2] = {};
    EXPECT_TRUE(Restore(more));
    EXPECT_EQ(player.m_axBiochips[2].m_uWord, 3u);

    // Cutting the last 8 bytes removes the third record. The count lies ahead of the cut, so
    // countAt is still right for the shorter data.
    std::vector<uint8_t> fewer(data.begin(), data.end() - 8);
    PutU32(fewer, countAt, 2);
    // The stored third chip was 3 and the live one is now 7. Finding 7 afterwards shows that a
    // chip without a record is neither reset nor read from somewhere else.
    player.m_axBiochips[2] = {7, 7.0f};
    EXPECT_TRUE(Restore(fewer));
    EXPECT_EQ(player.m_axBiochips[1].m_uWord, 2u);
    EXPECT_EQ(player.m_axBiochips[2].m_uWord, 7u);
}

TEST_F(PlayerSaveTest, ABlockWithoutRoomTakesNothing) {
    // Room for the block's own magic, the 24-byte header and the data, less one byte: the largest
    // block that must still refuse the chunk.
    Tavik_StaticSaveBlock block(static_cast<int32_t>(Tavik_ProtoSaveBlock::MAGIC_SIZE + 24 +
                                                     m_pxPlayer->GetChunkBufferSize() - 1));
    const int32_t used = block.GetBytesUsed();
    EXPECT_FALSE(m_pxPlayer->CreateChunk(block));
    // A refused chunk leaves nothing behind, not even its header, so what is already in the block
    // stays readable.
    EXPECT_EQ(block.GetBytesUsed(), used);
    EXPECT_FALSE(Player::CreateChunksForAllPlayers(block));
}

// The loader's path: a chunk goes to the live local player with its GUID; any other is passed over whole.
TEST_F(PlayerSaveTest, TheChunkReachesOnlyTheLocalPlayerWithItsGuid) {
    Player& player = *m_pxPlayer;
    // The saved word serves as the marker for delivery: 77 is in the chunk and 0 in the live
    // player, so it turns to 77 only when a restore took place.
    player.m_uSavedWord = 77;
    std::vector<uint8_t> chunk = SaveChunk();
    player.m_uSavedWord = 0;

    // Each delivery opens a new stream, since reading uses one up. The tag must be read first and
    // the rest of the header next, which leaves the stream at the data. The GUID is given
    // separately, so the chunk's own GUID word stays correct even in the refused cases.
    const auto deliver = [&](uint32_t guid) {
        Tavik_Chunk_Memory_Stream stream(chunk.data(), static_cast<uint32_t>(chunk.size()));
        Tavik_Chunk_Header header;
        EXPECT_TRUE(stream.ReadChunk_GetNextID(header));
        EXPECT_TRUE(stream.ReadChunk_GetNextHeader(header, Player::kSaveHeaderBytes));
        const bool taken = Player::InitialiseFromChunkBuffer(guid, stream);
        // Holds whether the chunk was taken or refused: the stream must stand at the chunk's end,
        // or the next chunk would be read from the middle of this one.
        EXPECT_EQ(stream.GetChunkBytesLeft(), 0u);
        return taken;
    };
    // The game's entity factory takes the local player's type to the same place.
    {
        Tavik_Chunk_Memory_Stream stream(chunk.data(), static_cast<uint32_t>(chunk.size()));
        Tavik_Chunk_Header header;
        ASSERT_TRUE(stream.ReadChunk_GetNextID(header));
        ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, Player::kSaveHeaderBytes));
        EXPECT_TRUE(KX_LevelEntityFactory::MakeClientEntity(player.GetGuid(), Player::kClassification, stream));
        EXPECT_EQ(player.m_uSavedWord, 77u);
        player.m_uSavedWord = 0;
    }
    // Both refusals come before the accepted delivery, so the check for 0 below covers them
    // together. kGuidNone must be refused as well, not treated as a match for whichever player is
    // there.
    EXPECT_FALSE(deliver(player.GetGuid() + 1));
    EXPECT_FALSE(deliver(Player::kGuidNone));
    EXPECT_EQ(player.m_uSavedWord, 0u);
    EXPECT_TRUE(deliver(player.GetGuid()));
    EXPECT_EQ(player.m_uSavedWord, 77u);
}

}  // namespace KX_ClientActor_Player_Save_test_scope
}  // namespace
