/*
 * Checks the registry of skins and clips, and the chunk readers that fill it, in two ways. Some
 * tests call the shared handler directly to pin how names are matched and who gets a new entry.
 * The others feed it a character written into chunks in memory, whole or cut short, and then look
 * at what was registered. The handler and the animation table handler are static and outlive a
 * single load, so Reset is what separates one load from the next.
 */
#include "engine/animation/Tavik_Animation_System.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "tests/engine/animation/SkeletalChunkTestSupport.h"
#include "tools/lib/LevelWorldWriter.h"

namespace {
namespace Tavik_Animation_System_test_scope {

using tools::ChunkWriter;
using tools::SkeletalChunkWriter;

class AnimationHandlerTest : public SkeletalChunkTest {};

TEST_F(AnimationHandlerTest, InitialiseRegistersEveryReader) {
    for (const char* tag : kSkeletalTags) {
        // Runs again for each tag, so passes after the first register over readers that are
        // already in place.
        Tavik_Animation_System::Initialise();
        EXPECT_NE(Tavik_ChunkLoading_System::GetChunkReader(tools::ChunkWriter::TagID(tag)), nullptr) << tag;
    }
}

TEST_F(AnimationHandlerTest, NewEntriesAreMadeOnceAndFoundByNameHash) {
    Tavik_Animation_Handler& handler = Tavik_Animation_System::s_xHandler;
    Tavik_Hierarchy_Anim* clip = nullptr;
    ASSERT_TRUE(handler.NewAnimation("Anims\\Run", clip));
    ASSERT_NE(clip, nullptr);
    // The hash is expected to ignore case and to treat both slashes alike: "Anims\Run",
    // "anims/run" and "ANIMS/RUN" all name one clip.
    EXPECT_EQ(clip->m_uNameHash, Tavik_GetHashID("anims/run"));
    EXPECT_EQ(clip->m_iNumBones, 1) << "a new clip's bone count";
    Tavik_Hierarchy_Anim* again = nullptr;
    // False means nothing was made, not that the call failed: the out pointer still receives the
    // existing clip.
    EXPECT_FALSE(handler.NewAnimation("ANIMS/RUN", again));
    EXPECT_EQ(again, clip);
    EXPECT_EQ(handler.GetAnimationByHash(Tavik_GetHashID("anims\\run")), clip);

    Tavik_Hierarchy_Skin* skin = nullptr;
    ASSERT_TRUE(handler.NewSkin("Guard", skin));
    ASSERT_NE(skin, nullptr);
    EXPECT_STREQ(skin->m_xName.GetText(), "Guard");
    EXPECT_EQ(skin->m_uNameHash, Tavik_GetHashID("guard"));
    Tavik_Hierarchy_Skin* sameSkin = nullptr;
    EXPECT_FALSE(handler.NewSkin("GUARD", sameSkin));
    EXPECT_EQ(sameSkin, skin);
    EXPECT_EQ(handler.GetSkin("guard"), skin);
    EXPECT_EQ(handler.GetSkinByHash(Tavik_GetHashID("guard")), skin);

    EXPECT_EQ(handler.GetSkin("nobody"), nullptr);
    // A miss, including hash 0, answers null, so callers have to test the result.
    EXPECT_EQ(handler.GetSkinByHash(0), nullptr);
    EXPECT_EQ(handler.GetAnimationByHash(Tavik_GetHashID("walk")), nullptr);

    // A skin built elsewhere joins only under a free name.
    Tavik_Hierarchy_Skin* built = new Tavik_Hierarchy_Skin;
    // "guard" collides with the "Guard" made above. The refusal must leave the skin undeleted,
    // because the same pointer is offered again under a free name.
    EXPECT_FALSE(handler.AddSkin("guard", built));
    EXPECT_TRUE(handler.AddSkin("other", built));
    EXPECT_EQ(handler.GetSkin("OTHER"), built);
}

TEST_F(AnimationHandlerTest, ResetFreesEverySkinClipAndTable) {
    ASSERT_TRUE(LoadCharacter());
    ASSERT_NE(Skin(), nullptr);
    ASSERT_NE(Walk(), nullptr);
    ASSERT_NE(Wave(), nullptr);
    const uint32_t tableHash = character_.table.tableHash;
    ASSERT_NE(Tavik_AnimTable_System::s_xHandler.GetDataByHash(tableHash), nullptr);

    Tavik_Animation_System::Reset();
    EXPECT_EQ(Skin(), nullptr);
    EXPECT_EQ(Walk(), nullptr);
    EXPECT_EQ(Wave(), nullptr);
    // The table lives in another system's handler, yet the one Reset call has to empty that too.
    EXPECT_EQ(Tavik_AnimTable_System::s_xHandler.GetDataByHash(tableHash), nullptr);
    // The node counts also catch entries left under names that the lookups above don't ask for.
    EXPECT_EQ(Tavik_Animation_System::s_xHandler.m_xSkins.GetNumNodes(), 0u);
    EXPECT_EQ(Tavik_Animation_System::s_xHandler.m_xAnimations.GetNumNodes(), 0u);
    EXPECT_FALSE(Tavik_Animation_System::s_xHandler.m_xSkins.IsReadOnly()) << "open again for the next level";

    // The next level loads the same names afresh.
    ASSERT_TRUE(LoadCharacter());
    EXPECT_NE(Skin(), nullptr);
    EXPECT_NE(Walk(), nullptr);
}

TEST_F(AnimationHandlerTest, TheWholeCharacterLoads) {
    ASSERT_TRUE(LoadCharacter());
    // Comparing whole vectors checks the number of answers as well as their values, so a missing
    // answer fails too.
    EXPECT_EQ(Answers(), std::vector<bool>(8, true));
    const Tavik_Hierarchy_Skin* skin = Skin();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->m_iNumMarkers, 3);
    EXPECT_NE(skin->m_pxSectionBBs, nullptr);
    EXPECT_EQ(skin->m_iNumSounds, 3);
    ASSERT_NE(skin->m_pxNextLOD, nullptr);
    EXPECT_GT(skin->m_fRadius, 0.0f);
    const Tavik_Hierarchy_Anim* walk = Walk();
    ASSERT_NE(walk, nullptr);
    EXPECT_TRUE(walk->m_bMovementTrack);
    EXPECT_EQ(walk->GetNumTracks(), 7);
    EXPECT_EQ(walk->m_iNumEventFlags, 2);
    const Tavik_AnimTable* table = Tavik_AnimTable_System::s_xHandler.GetDataByHash(character_.table.tableHash);
    ASSERT_NE(table, nullptr);
    // A table entry holds the hash of a clip's name, not a pointer to the clip.
    EXPECT_EQ(table->GetEntry(1, 0, 0), Tavik_GetHashID("tolvo_character_wave"));
}

// Every reader refuses a chunk cut short anywhere in its body, without reading past it (the load goes
// on to the next chunk) and without leaving half a record behind.
TEST_F(AnimationHandlerTest, EveryChunkCutShortIsRefusedCleanly) {
    const tools::CharacterRecord& character = character_;
    struct Case {
        const char* name;
        std::vector<std::function<void(ChunkWriter&)>> before;  // chunks loaded first
        std::function<void(ChunkWriter&)> chunk;
        // Leading bytes that the cuts never reach. A 100-byte chunk with a header of 24 is tried
        // with 1 to 76 bytes dropped, leaving 99 down to 24.
        size_t header;
    };
    // Serves both as a case of its own and as the chunk loaded first for the kinds that add their
    // data to an existing skin.
    const auto skin = [&](ChunkWriter& w) { SkeletalChunkWriter::Skin(w, character.skin); };
    tools::SkinRecord sectioned = character.skin;
    // Gives the cuts section and mesh data to land in.
    sectioned.sections.assign(6, {"s", tools::LevelWorldWriter::CollisionMeshBytes(tools::LevelWorldWriter::BoxRoom(1, 1, 1))});
    sectioned.collisionMesh = sectioned.sections[0].mesh;
    tools::ClipRecord oldWalk = character.walk;
    // The same clip written as version 2, so that form is cut at each length as well.
    oldWalk.version = 2;
    const Case cases[] = {
        {"HSKN", {}, skin, 24},
        {"HSKN with sections and a mesh", {}, [&](ChunkWriter& w) { SkeletalChunkWriter::Skin(w, sectioned); }, 24},
        {"HSKL", {skin}, [&](ChunkWriter& w) { SkeletalChunkWriter::SkinLOD(w, character.lod); }, 16},
        {"HMPT", {skin},
         [&](ChunkWriter& w) { SkeletalChunkWriter::MarkerPoints(w, character.skin.name, character.markers); }, 20},
        {"HSBB", {skin},
         [&](ChunkWriter& w) { SkeletalChunkWriter::SectionBoxes(w, character.skin.name, character.sectionBoxes); }, 16},
        {"HSND", {skin}, [&](ChunkWriter& w) { SkeletalChunkWriter::Sounds(w, character.sounds); }, 20},
        {"HANM", {}, [&](ChunkWriter& w) { SkeletalChunkWriter::Anim(w, character.walk); }, 16},
        {"HANM version 2", {}, [&](ChunkWriter& w) { SkeletalChunkWriter::Anim(w, oldWalk); }, 16},
        {"HCAN", {}, [&](ChunkWriter& w) { SkeletalChunkWriter::CompressedAnim(w, character.wave); }, 44},
        {"ATEX", {}, [&](ChunkWriter& w) { SkeletalChunkWriter::ExportedAnimationTable(w, character.table); }, 16},
    };
    for (const Case& c : cases) {
        const ChunkWriter whole = Chunk(c.chunk);
        const size_t body = whole.Size() - c.header;
        // Starts at 1 because the uncut chunk would load; the last pass leaves the header alone.
        for (size_t drop = 1; drop <= body; ++drop) {
            SCOPED_TRACE(testing::Message() << c.name << " without its last " << drop << " bytes");
            bool readPastEnd = false;
            for (const auto& before : c.before) {
                // Needed anew for each cut, since the Reset below clears it. If it failed, the
                // refusal that follows could be due to the absent skin rather than the cut.
                ASSERT_TRUE(ReadInMemory(Chunk(before), readPastEnd));
            }
            EXPECT_FALSE(ReadInMemory(Truncated(whole, drop), readPastEnd));
            // Checked apart from the answer, as a reader could run over the end and still refuse.
            EXPECT_FALSE(readPastEnd);
            // Whatever the chunk would have made is missing or empty.
            const Tavik_Hierarchy_Skin* loadedSkin = SkinNamed(character.skin.name);
            if (std::string(c.name).starts_with("HSKN")) {
                EXPECT_EQ(loadedSkin, nullptr);
            }
            // Null for the clip and table cases, which load no skin. Where a skin was loaded first
            // it stays registered, and the refused chunk must have added none of these parts to
            // it.
            if (loadedSkin != nullptr) {
                EXPECT_EQ(loadedSkin->m_pxNextLOD, nullptr);
                EXPECT_EQ(loadedSkin->m_iNumMarkers, 0);
                EXPECT_EQ(loadedSkin->m_pxMarkers, nullptr);
                EXPECT_EQ(loadedSkin->m_pxSectionBBs, nullptr);
                EXPECT_EQ(loadedSkin->m_pxSounds, nullptr);
            }
            for (const std::string& name : {character.walk.name, character.wave.name}) {
                const Tavik_Hierarchy_Anim* clip = ClipNamed(name);
                // A refused clip may be absent or still registered; if registered, it must have no
                // key frames and no frame sounds.
                if (clip != nullptr) {
                    EXPECT_FALSE(clip->HasKeyFrames(0));
                    EXPECT_EQ(clip->m_iNumFrameSounds, 0);
                }
            }
            EXPECT_EQ(Tavik_AnimTable_System::s_xHandler.GetDataByHash(character.table.tableHash), nullptr);
            // Clears the names for the next cut; an entry left over would be found again instead
            // of made, and could hide or fake a result.
            Tavik_Animation_System::Reset();
        }
    }
}

}  // namespace Tavik_Animation_System_test_scope
}  // namespace
