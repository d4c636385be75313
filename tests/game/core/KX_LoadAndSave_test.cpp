/*
 * Tests checkpoints as they are saved, refused, queued and loaded, and the naming of level entity
 * files. Save fills the static checkpoint block and Load reads it back, so tests change a value
 * such as the level status between the two and see whether the saved one returns. Queued requests
 * wait in static fields until Update carries them out. Because this state outlives a test, the
 * fixture sets it up anew each time. Report text is captured in a list, which is how a refused
 * checkpoint is recognised.
 */
#include "game/core/KX_LoadAndSave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/os.h"
#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_LoadEnvironment.h"
#include "game/core/KX_Settings.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

namespace {
namespace KX_LoadAndSave_test_scope {

// Global because the report sink is a plain function pointer and cannot carry a test's state;
// SetUp empties it.
std::vector<std::string> g_log;

void CaptureReport(const char* text) { g_log.emplace_back(text); }

bool Logged(const std::string& prefix) {
    for (const std::string& entry : g_log) {
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the entry begins with the prefix, without scanning the rest.
        if (entry.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

// A level entity whose saved state is as large as the test asks.
class SizedEntity : public Tavik_Entity_Server {
public:
    explicit SizedEntity(uint32_t size) : Tavik_Entity_Server(999), m_uSize(size) { m_usClassification = 0x7001; }
    bool CanBeSavedToChunk() const override { return true; }
    uint32_t GetChunkBufferSize() override { return m_uSize; }
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override {
        // Writes exactly the number of bytes GetChunkBufferSize announces, so the two agree even
        // after a test changes m_uSize between saves.
        const std::vector<uint8_t> filler(m_uSize, 0x5A);
        return writer.WriteBytes(filler.data(), m_uSize);
    }
    uint32_t m_uSize;
};

class CheckpointTest : public testing::Test {
protected:
    // The sink is set before Initialise so that its reports are captured too, and game type and
    // level are 0 before the checkpoint code starts.
    void SetUp() override {
        g_log.clear();
        console::os::SetReportSink(CaptureReport);
        Tavik_ClassifiedList_System::Initialise();
        KX_Settings::s_eGameType = 0;
        KX_Settings::s_uLevel = 0;
        KX_LoadAndSave::Initialise();
        KX_LoadAndSave::s_bCheckPointIsLevelStart = false;
        // Checkpoints are taken in a game being played.
        KX_Game_Core::s_bIsInitialised = true;
    }
    // The report sink is removed before the test ends, so later tests do not write to this log.
    void TearDown() override {
        KX_Game_Core::s_bIsInitialised = false;
        Tavik_Entity_System::Reset();
        KX_LoadAndSave::Shutdown();
        KX_Settings::s_eGameType = 0;
        KX_Settings::s_uLevel = 0;
        console::os::SetReportSink(nullptr);
        // The node pools go back to none, as this test found them: a player made by a later test gets
        // another weapon with them.
        Tavik_ClassifiedList_System::Shutdown();
    }
};

TEST_F(CheckpointTest, TheBlockStartsEmptyAndAnEmptyCheckpointDoesNotLoad) {
    ASSERT_NE(KX_LoadAndSave::s_pxCheckpointSaveBlock, nullptr);
    // 0x40000 is 262144 bytes, the limit the refusal test below goes over.
    EXPECT_EQ(KX_LoadAndSave::s_pxCheckpointSaveBlock->GetCapacity(), 0x40000);
    EXPECT_EQ(KX_LoadAndSave::s_pxCheckpointSaveBlock->GetBytesUsed(), KX_LoadAndSave::kEmptyBlockSize);
    EXPECT_FALSE(KX_LoadAndSave::Load(KX_QUEUED_LOAD_CHECKPOINT));
}

TEST_F(CheckpointTest, ASavedCheckpointLoadsAndTheLevelStartSaveIsMarked) {
    // A value unlike the 0 set before loading, so that only a real restore can bring it back.
    KX_Game_Core::s_eLevelStatus = -1;
    EXPECT_TRUE(KX_LoadAndSave::Save(KX_LoadAndSave::kLevelStartSaveMask));
    EXPECT_TRUE(KX_LoadAndSave::s_bCheckPointIsLevelStart);
    EXPECT_GT(KX_LoadAndSave::s_pxCheckpointSaveBlock->GetBytesUsed(), KX_LoadAndSave::kEmptyBlockSize);
    // The game's own chunks come back with the checkpoint: the level status is the saved one.
    KX_Game_Core::s_eLevelStatus = 0;
    EXPECT_TRUE(KX_LoadAndSave::Load(KX_QUEUED_LOAD_CHECKPOINT));
    EXPECT_EQ(KX_Game_Core::s_eLevelStatus, -1);
    KX_Game_Core::s_eLevelStatus = 0;

    // A later checkpoint is no longer the level's start.
    EXPECT_TRUE(KX_LoadAndSave::Save(1));
    EXPECT_FALSE(KX_LoadAndSave::s_bCheckPointIsLevelStart);

    // The in-game core empties the block when it shuts down.
    KX_LoadAndSave::ClearSaveBlocks();
    EXPECT_FALSE(KX_LoadAndSave::Load(KX_QUEUED_LOAD_CHECKPOINT));
}

// The tags of a block's chunks as stored (each id's characters reversed), in file order, up to the
// terminator (an id of 0).
std::vector<std::string> StoredTags(const Tavik_ProtoSaveBlock& block) {
    std::vector<std::string> tags;
    const uint8_t* const data = block.GetData();
    const uint32_t used = static_cast<uint32_t>(block.GetBytesUsed());
    // The chunks start behind the block's magic.
    uint32_t offset = Tavik_ProtoSaveBlock::MAGIC_SIZE;
    // A chunk needs 8 bytes for its ID and size; fewer than that left over cannot be another one.
    while (offset + 8 <= used) {
        const uint32_t id = Tavik_BigEndian::ReadU32(data + offset);
        const uint32_t size = Tavik_BigEndian::ReadU32(data + offset + 4);
        // The stored size includes the 8 header bytes. A smaller one cannot be right, and a size
        // of 0 would keep the loop at the same offset for ever.
        if (id == 0 || size < 8) {
            break;
        }
        tags.emplace_back(reinterpret_cast<const char*>(data + offset), 4);
        // Since the size counts the header, adding it leads straight to the next chunk: one of 20
        // bytes at offset 4 is followed by one at 24.
        offset += size;
    }
    return tags;
}

// The engine's music state is written again between the players' chunks and the game's music chunk.
TEST_F(CheckpointTest, ACheckpointHoldsTheGameAndEngineChunksInTheirOrder) {
    ASSERT_TRUE(KX_LoadAndSave::Save(1));
    EXPECT_EQ(StoredTags(*KX_LoadAndSave::s_pxCheckpointSaveBlock),
              (std::vector<std::string>{"tsmg", "stsg", "GUMM", "GUMM", "mmxk"}));
    KX_Game_Core::s_eLevelStatus = -1;
    ASSERT_TRUE(KX_LoadAndSave::Save(1));
    KX_Game_Core::s_eLevelStatus = 0;
    EXPECT_TRUE(KX_LoadAndSave::Load(KX_QUEUED_LOAD_CHECKPOINT)) << "the second music chunk is read too";
    EXPECT_EQ(KX_Game_Core::s_eLevelStatus, -1);
    KX_Game_Core::s_eLevelStatus = 0;
}

TEST_F(CheckpointTest, ACheckpointThatDoesNotFitIsRefusedAndThePreviousOneKept) {
    SizedEntity* const entity = new SizedEntity(1000);
    ASSERT_TRUE(KX_LoadAndSave::Save(1));
    const Tavik_StaticSaveBlock* const kept = KX_LoadAndSave::s_pxCheckpointSaveBlock;
    const int32_t keptSize = kept->GetBytesUsed();
    const std::vector<uint8_t> keptBytes(kept->GetData(), kept->GetData() + keptSize);
    // The entity's 1000 bytes alone would not pass this, so the saved block must hold its state
    // and something more.
    ASSERT_GT(keptSize, 1000);

    // The state alone now equals the block's whole capacity, leaving no room for the magic and the
    // chunk headers.
    entity->m_uSize = 0x40000;
    // Set by hand because an accepted Save(1) clears the mark; if it is still true afterwards, the
    // refused save did not touch it.
    KX_LoadAndSave::s_bCheckPointIsLevelStart = true;
    KX_LoadAndSave::Save(1);
    EXPECT_TRUE(Logged("Checkpoint refused"));
    EXPECT_EQ(KX_LoadAndSave::s_pxCheckpointSaveBlock, kept);
    ASSERT_EQ(KX_LoadAndSave::s_pxCheckpointSaveBlock->GetBytesUsed(), keptSize);
    EXPECT_EQ(std::vector<uint8_t>(kept->GetData(), kept->GetData() + keptSize), keptBytes);
    // A refused save leaves the level-start mark as it was.
    EXPECT_TRUE(KX_LoadAndSave::s_bCheckPointIsLevelStart);
}

// Game type 1 leaves the block at its empty size, so there is nothing to load, but the level-start
// mark is set all the same.
TEST_F(CheckpointTest, AMultiplayerGameNeverSavesButStillMarksTheLevelStart) {
    KX_Settings::s_eGameType = 1;
    KX_LoadAndSave::Save(KX_LoadAndSave::kLevelStartSaveMask);
    EXPECT_EQ(KX_LoadAndSave::s_pxCheckpointSaveBlock->GetBytesUsed(), KX_LoadAndSave::kEmptyBlockSize);
    EXPECT_TRUE(KX_LoadAndSave::s_bCheckPointIsLevelStart);
    EXPECT_FALSE(KX_LoadAndSave::Load(KX_QUEUED_LOAD_CHECKPOINT));
}

TEST_F(CheckpointTest, OnlyOneLoadIsQueuedAndSavesMergeUntilTheUpdate) {
    EXPECT_TRUE(KX_LoadAndSave::QueueLoad(KX_QUEUED_LOAD_ENTITY_FILE));
    // The second request is refused and the first stays queued, as the next line confirms.
    EXPECT_FALSE(KX_LoadAndSave::QueueLoad(KX_QUEUED_LOAD_CHECKPOINT));
    EXPECT_EQ(KX_LoadAndSave::s_eQueuedLoad, KX_QUEUED_LOAD_ENTITY_FILE);
    KX_LoadAndSave::QueueSave(1);
    KX_LoadAndSave::QueueSave(12);
    // 1 and 12 have no bits in common, so merging them gives 13.
    EXPECT_EQ(KX_LoadAndSave::s_uQueuedSaves, 13u);
    // One update clears both the queued load and the queued saves, and the filled block shows that
    // the save was carried out.
    KX_LoadAndSave::Update();
    EXPECT_EQ(KX_LoadAndSave::s_eQueuedLoad, KX_QUEUED_LOAD_NONE);
    EXPECT_EQ(KX_LoadAndSave::s_uQueuedSaves, 0u);
    EXPECT_TRUE(KX_LoadAndSave::s_bCheckPointIsLevelStart);
    EXPECT_GT(KX_LoadAndSave::s_pxCheckpointSaveBlock->GetBytesUsed(), KX_LoadAndSave::kEmptyBlockSize);
}

TEST_F(CheckpointTest, OnlyTheProjectilesInFlightAreDestroyedAfterALoad) {
    // Each row gives a classification and whether a projectile of it outlives the clean-up. The
    // frag grenade's 0x8002 goes, while the mine's 0x8014 and the wrecks' 0x8044, 0x804C and
    // 0x804D stay.
    const struct {
        uint16_t classification;
        bool survives;
    } cases[] = {{0x8002, false}, {0x8014, true},  {0x801E, false}, {0x802F, true}, {0x8038, false},
                 {0x8044, true},  {0x804A, true},  {0x804B, true},  {0x804C, true}, {0x804D, true},
                 {0x804E, false}, {0x8049, false}};
    std::vector<KX_ServerEntity_Projectile*> projectiles;
    for (const auto& entry : cases) {
        projectiles.push_back(new KX_ServerEntity_Projectile(999, entry.classification));
    }
    KX_LoadAndSave::DestroyProjectilesInFlight();
    for (size_t index = 0; index < projectiles.size(); ++index) {
        // The clean-up marks projectiles as destroyed and does not free them at once, so the
        // pointers can still be asked here.
        EXPECT_EQ(projectiles[index]->IsDestroyed(), !cases[index].survives)
            << "classification 0x" << std::hex << cases[index].classification;
    }
}

TEST_F(CheckpointTest, TheEntityFileIsNamedAfterTheLevelNumberedFromOne) {
    char name[KX_LoadAndSave::kEntityFileNameLength];
    // Levels count from zero inside the game and from one in the name, padded to two digits: 4
    // gives 05. Game type 1 changes the prefix, so 2 gives mp_03.
    KX_Settings::s_uLevel = 4;
    KX_LoadAndSave::GetLevelEntFileName(name, sizeof name);
    EXPECT_STREQ(name, "envs\\level_05.entBE");
    KX_Settings::s_eGameType = 1;
    KX_Settings::s_uLevel = 2;
    KX_LoadAndSave::GetLevelEntFileName(name, sizeof name);
    EXPECT_STREQ(name, "envs\\mp_03.entBE");
}

}  // namespace KX_LoadAndSave_test_scope
}  // namespace
