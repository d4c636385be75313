// The readers of a skin and what hangs off it: HSKN, HSKL, HMPT, HSBB and HSND.
#include "engine/animation/Tavik_Chunk_Hierarchy_Skin.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "tests/engine/animation/SkeletalChunkTestSupport.h"
#include "tools/lib/LevelWorldWriter.h"

namespace {
namespace Tavik_Chunk_Hierarchy_Skin_test_scope {

using tools::ChunkWriter;
using tools::SkeletalChunkWriter;
using tools::SkinRecord;

// Serialises a small box room for the cases that embed a mesh. The section case builds the same
// room again to know how many polygons must come back.
std::vector<uint8_t> MeshBytes() {
    return tools::LevelWorldWriter::CollisionMeshBytes(tools::LevelWorldWriter::BoxRoom(1.0f, 1.0f, 1.0f));
}

// The tests write a chunk in memory and pass it to LoadOne, whose result says whether the chunk
// was accepted. They then look at what the animation system holds under a name.
class SkinChunkTest : public SkeletalChunkTest {
protected:
    // The three-bone skin that the chunks hanging off a skin attach to.
    bool LoadGuardSkin() {
        return LoadOne(Chunk([](ChunkWriter& w) { SkeletalChunkWriter::Skin(w, ChainSkin("guard", 3)); }));
    }
};

TEST_F(SkinChunkTest, SkinChunkEdgeCases) {
    struct Case {
        const char* name;
        // Edits the record before it is written. A row that needs another bone count replaces the
        // whole record but keeps the name "skin", which the lookup in the loop uses.
        std::function<void(SkinRecord&)> change;
        bool processed;
        // Runs on the registered skin of an accepted row. Null where acceptance alone is the
        // result to test, or where no skin must exist.
        std::function<void(const Tavik_Hierarchy_Skin&)> check = nullptr;
        size_t patchOffset = 0;  // non-zero: a word of the written chunk replaced by patchValue
        uint32_t patchValue = 0;
    };
    // The first section's length word follows the header, the name "skin", three parents, three rest
    // frames and the section's name.
    constexpr size_t kFirstSectionLength = 24 + 8 + 3 * 4 + 3 * 28 + 4;
    const std::vector<uint8_t> mesh = MeshBytes();
    // Parents must come before their bones, so bone i after the root accepts 0 to i - 1. With {-1,
    // 0, 2} bone 2 names itself and with {-1, 2, 0} bone 1 names a later bone, so both are
    // refused. The root's entry is exempt, which is why 57 passes there.
    const Case cases[] = {
        {"three bones", [](SkinRecord&) {}, true,
         [](const Tavik_Hierarchy_Skin& skin) {
             EXPECT_EQ(skin.m_iNumBones, 3);
             EXPECT_EQ(skin.m_pxRestPos[2], Tavik_Vector_3(0, 2, 0));
             EXPECT_EQ(skin.m_pxSections, nullptr);
             EXPECT_EQ(skin.GetCollisionObject(), nullptr);
         }},
        {"80 bones", [](SkinRecord& s) { s = ChainSkin("skin", 80); }, true,
         [](const Tavik_Hierarchy_Skin& skin) { EXPECT_EQ(skin.m_pxRestPos[79], Tavik_Vector_3(0, 79, 0)); }},
        {"81 bones are more than the fixed bone arrays hold", [](SkinRecord& s) { s = ChainSkin("skin", 81); }, false},
        {"a parent at the bone's own index", [](SkinRecord& s) { s.parents = {-1, 0, 2}; }, false},
        {"a parent after the bone", [](SkinRecord& s) { s.parents = {-1, 2, 0}; }, false},
        {"a negative parent after the root", [](SkinRecord& s) { s.parents = {-1, 0, -1}; }, false},
        {"the root's parent is not used", [](SkinRecord& s) { s.parents = {57, 0, 1}; }, true},
        {"a bone count beyond the bytes", [](SkinRecord& s) { s.boneCountField = 50; }, false},
        {"a smooth-skin count beyond the bytes", [](SkinRecord& s) { s.smoothSkinCountField = 0x10000000; }, false},
        {"smooth-skin records are skipped", [](SkinRecord& s) { s.smoothSkinRecords = 2; }, true,
         [](const Tavik_Hierarchy_Skin& skin) {
             EXPECT_TRUE(skin.IsSmoothSkin());
             EXPECT_EQ(skin.m_pxRestPos[1], Tavik_Vector_3(0, 1, 0));
         }},
        {"collision sections", [&mesh](SkinRecord& s) { s.sections = {{"a", {}}, {"b", mesh}, {"c", {}}}; }, true,
         [](const Tavik_Hierarchy_Skin& skin) {
             ASSERT_NE(skin.m_pxSections, nullptr);
             // An empty section leaves a null mesh in its slot without shifting the ones after it:
             // "a" is slot 0 and "b" still lands in slot 1.
             EXPECT_EQ(skin.m_pxSections[0].m_pxMesh, nullptr);
             ASSERT_NE(skin.m_pxSections[1].m_pxMesh, nullptr);
             EXPECT_EQ(skin.m_pxSections[1].m_pxMesh->GetNumPolys(),
                       tools::LevelWorldWriter::BoxRoom(1.0f, 1.0f, 1.0f).polygons.size());
         }},
        {"a malformed section mesh",
         [](SkinRecord& s) { s.sections = {{"a", {}}, {"b", {0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF}}, {"c", {}}}; }, false},
        {"a section length beyond the bytes", [](SkinRecord& s) { s.sections = {{"a", {}}, {"b", {}}, {"c", {}}}; },
         false, nullptr, kFirstSectionLength, 0x7FFFFFF0u},
        {"a collision box", [](SkinRecord& s) { s.collisionBox = Tavik_Bounding_Box(-1, 1, 0, 2, -1, 1); }, true,
         [](const Tavik_Hierarchy_Skin& skin) {
             EXPECT_NE(dynamic_cast<const Tavik_Collision_Box*>(skin.GetCollisionObject()), nullptr);
             // Compared as a whole and not masked, so an extra ownership flag would fail too.
             EXPECT_EQ(skin.m_uFlags, Tavik_Hierarchy_Skin::FLAG_OWNS_COLLISION_BOX);
         }},
        {"a collision box flag before version 5 reads nothing",
         [](SkinRecord& s) {
             s.version = 4;
             s.collisionBox = Tavik_Bounding_Box(-1, 1, 0, 2, -1, 1);
         },
         true, [](const Tavik_Hierarchy_Skin& skin) { EXPECT_EQ(skin.GetCollisionObject(), nullptr); }},
        {"a collision mesh replaces the box", [&mesh](SkinRecord& s) {
             // With both present the mesh wins. The exact flag check also shows that the box's
             // ownership bit is gone; if it stayed, the skin would claim a box it no longer holds.
             s.collisionBox = Tavik_Bounding_Box(-1, 1, 0, 2, -1, 1);
             s.collisionMesh = mesh;
         },
         true,
         [](const Tavik_Hierarchy_Skin& skin) {
             EXPECT_NE(dynamic_cast<const Tavik_CollisionMesh*>(skin.GetCollisionObject()), nullptr);
             EXPECT_EQ(skin.m_uFlags, Tavik_Hierarchy_Skin::FLAG_OWNS_COLLISION_MESH);
         }},
        {"mirror entries outside the skin stand for their bone", [](SkinRecord& s) { s.mirrorTable = {0, 7, -3}; },
         true,
         [](const Tavik_Hierarchy_Skin& skin) {
             // The table is {0, 7, -3}. 7 and -3 fall outside 0 to 2, so bones 1 and 2 are
             // answered with themselves and not with an index beyond the bone arrays.
             for (int32_t bone = 0; bone < 3; ++bone) EXPECT_EQ(skin.GetMirroredBone(bone), bone);
         }},
        {"a mirror table pairs bones", [](SkinRecord& s) { s.mirrorTable = {0, 2, 1}; }, true,
         [](const Tavik_Hierarchy_Skin& skin) { EXPECT_EQ(skin.GetMirroredBone(1), 2); }},
        {"no mirror table before version 7", [](SkinRecord& s) { s.version = 6; }, true,
         [](const Tavik_Hierarchy_Skin& skin) { EXPECT_EQ(skin.m_piMirrorTable, nullptr); }},
        {"both skipped per-bone blocks",
         [](SkinRecord& s) { s.extraFlags = SkinRecord::kFlagBoneBlock28 | SkinRecord::kFlagBoneBlock4; }, true},
        {"zero bones", [](SkinRecord& s) { s = ChainSkin("skin", 0); }, true,
         [](const Tavik_Hierarchy_Skin& skin) { EXPECT_EQ(skin.m_iNumBones, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkinRecord skin = ChainSkin("skin", 3);
        c.change(skin);
        ChunkWriter chunk = Chunk([&](ChunkWriter& w) { SkeletalChunkWriter::Skin(w, skin); });
        // Overwrites a word of the finished chunk to get a length that does not match its data.
        // The offset is 24 + 8 + 12 + 84 + 4 = 132, and 0x7FFFFFF0 there claims far more bytes
        // than the chunk has. Offset 0 means no patch.
        if (c.patchOffset != 0) chunk.PatchU32(c.patchOffset, c.patchValue);
        EXPECT_EQ(LoadOne(chunk), c.processed);
        Tavik_Hierarchy_Skin* loaded = SkinNamed("skin");
        if (!c.processed) {
            // A half-read skin left in the registry could be found by name and would block a later
            // valid one.
            EXPECT_EQ(loaded, nullptr) << "a refused skin is not registered";
        } else if (loaded == nullptr) {
            // Not a fatal assertion: that would leave the whole test, skipping the Reset below and
            // the remaining rows.
            ADD_FAILURE() << "not registered";
        } else if (c.check) {
            c.check(*loaded);
        }
        // Empties the registry. Without this the next row's skin, also named "skin", would be
        // refused as a duplicate.
        Tavik_Animation_System::Reset();
    }
}

TEST_F(SkinChunkTest, TheFirstSkinOfANameStays) {
    ASSERT_TRUE(LoadOne(Chunk([](ChunkWriter& w) { SkeletalChunkWriter::Skin(w, ChainSkin("Guard", 2)); })));
    // Names are compared without regard to case. The five bones make a replacement visible in the
    // bone count below, not just in the return value.
    EXPECT_FALSE(LoadOne(Chunk([](ChunkWriter& w) { SkeletalChunkWriter::Skin(w, ChainSkin("GUARD", 5)); })));
    ASSERT_NE(SkinNamed("guard"), nullptr);
    EXPECT_EQ(SkinNamed("guard")->m_iNumBones, 2);
    EXPECT_EQ(Tavik_Animation_System::s_xHandler.m_xSkins.GetNumNodes(), 1u);
}

TEST_F(SkinChunkTest, LowerDetailsJoinTheEndOfTheRootsChain) {
    ASSERT_TRUE(LoadGuardSkin());
    // A lower detail takes its skeleton from the named root, so without that root there is nothing
    // to attach it to.
    EXPECT_FALSE(LoadOne(Chunk([](ChunkWriter& w) {
        SkeletalChunkWriter::SkinLOD(w, {.rootName = "nobody", .name = "nobody_lod"});
    }))) << "no root: refused";
    ASSERT_TRUE(LoadOne(Chunk([](ChunkWriter& w) {
        SkeletalChunkWriter::SkinLOD(w, {.rootName = "guard", .name = "guard_lod1", .smoothSkinRecords = 2, .distance = 15});
    })));
    ASSERT_TRUE(LoadOne(Chunk([](ChunkWriter& w) {
        SkeletalChunkWriter::SkinLOD(w, {.rootName = "guard", .name = "guard_lod2", .distance = 30});
    })));
    const Tavik_Hierarchy_Skin* root = SkinNamed("guard");
    ASSERT_NE(root, nullptr);
    const Tavik_Hierarchy_Skin* first = root->m_pxNextLOD;
    ASSERT_NE(first, nullptr);
    const Tavik_Hierarchy_Skin* second = first->m_pxNextLOD;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_pxNextLOD, nullptr);
    EXPECT_EQ(first->m_pxPrevLOD, root);
    EXPECT_EQ(second->m_pxPrevLOD, first);
    EXPECT_STREQ(first->m_xName.GetText(), "guard_lod1");
    EXPECT_EQ(first->m_uNameHash, Tavik_GetHashID("guard_lod1"));
    EXPECT_EQ(first->m_fLODDistance, 15.0f);
    EXPECT_EQ(first->m_uNumSmoothSkinRecords, 2u);
    EXPECT_EQ(second->m_fLODDistance, 30.0f);
    // The skeleton is shared, not copied, and the lower details are not registered.
    EXPECT_EQ(second->m_pxRestFrames, root->m_pxRestFrames);
    // The detail records above give no bone count, so the 3 has to come from the root.
    EXPECT_EQ(second->m_iNumBones, 3);
    EXPECT_EQ(SkinNamed("guard_lod1"), nullptr);
    // Reset frees the whole chain once (the sanitizer run checks the shared arrays are freed once).
    Tavik_Animation_System::Reset();
    // root, first and second dangle after the Reset, so this check goes through the registry and
    // touches none of them.
    EXPECT_EQ(SkinNamed("guard"), nullptr);
}

TEST_F(SkinChunkTest, MarkerChunkEdgeCases) {
    using tools::MarkerRecord;
    // The first marker's orientation differs from its transpose, so a row and column mix-up shows.
    // The second leaves its orientation at the record's default.
    const std::vector<MarkerRecord> two = {
        {.position = {1, 2, 3}, .orientation = {0, 1, 0, -1, 0, 0, 0, 0, 1}, .bone = 2, .name = "Muzzle"},
        {.position = {0, 0, 1}, .bone = 0, .name = "feet"},
    };
    struct Case {
        const char* name;
        std::string skin;
        std::vector<MarkerRecord> markers;
        std::optional<uint32_t> countField;
        bool processed;
        int32_t markersAfter;
    };
    // Refusal is all or nothing: a good marker followed by one with bone -2 leaves the skin with 0
    // markers, not 1. For this three-bone skin the accepted bones are -1 to 2, where -1 stands for
    // no bone; 3 equals the bone count and is out.
    const Case cases[] = {
        {"two markers", "guard", two, std::nullopt, true, 2},
        {"no markers", "guard", {}, std::nullopt, true, 0},
        {"the skin is not loaded", "nobody", two, std::nullopt, false, 0},
        {"a count beyond the bytes", "guard", two, 0x01000000u, false, 0},
        {"a count larger than the markers present", "guard", two, 3u, false, 0},
        {"a bone at the bone count", "guard", {{.bone = 3, .name = "x"}}, std::nullopt, false, 0},
        {"no bone (-1) is kept", "guard", {{.bone = -1, .name = "x"}}, std::nullopt, true, 1},
        {"no bone beside bone markers", "guard", {two[0], {.bone = -1, .name = "root"}, two[1]}, std::nullopt, true, 3},
        {"a bone below -1", "guard", {two[0], {.bone = -2, .name = "x"}}, std::nullopt, false, 0},
        {"no bone, the bone count and -2", "guard",
         {{.bone = -1, .name = "a"}, {.bone = 3, .name = "b"}, {.bone = -2, .name = "c"}}, std::nullopt, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded again for every row, since a skin that already has markers refuses another marker
        // chunk.
        ASSERT_TRUE(LoadGuardSkin());
        EXPECT_EQ(LoadOne(Chunk([&](ChunkWriter& w) { SkeletalChunkWriter::MarkerPoints(w, c.skin, c.markers, c.countField); })),
                  c.processed);
        const Tavik_Hierarchy_Skin* skin = SkinNamed("guard");
        EXPECT_EQ(skin->m_iNumMarkers, c.markersAfter);
        // The pointer must be null exactly when the count is 0, also after an accepted chunk with
        // no markers.
        EXPECT_EQ(skin->m_pxMarkers == nullptr, c.markersAfter == 0);
        Tavik_Animation_System::Reset();
    }

    // A skin keeps the markers it got first.
    ASSERT_TRUE(LoadGuardSkin());
    ASSERT_TRUE(LoadOne(Chunk([&](ChunkWriter& w) { SkeletalChunkWriter::MarkerPoints(w, "guard", two); })));
    // This chunk is valid in itself, so the markers already present are the reason it is refused.
    EXPECT_FALSE(LoadOne(Chunk([&](ChunkWriter& w) { SkeletalChunkWriter::MarkerPoints(w, "guard", {two[1]}); })));
    const Tavik_Hierarchy_Skin* skin = SkinNamed("guard");
    ASSERT_EQ(skin->m_iNumMarkers, 2);
    const Tavik_Hierarchy_Marker_Point& muzzle = skin->m_pxMarkers[0];
    EXPECT_EQ(muzzle.m_xPos, Tavik_Vector_3(1, 2, 3));
    // The nine floats fill the matrix row by row: value 1 goes to m[0][1] and value 3, the -1, to
    // m[1][0]. A transposed read would swap the signs and fail both checks.
    EXPECT_EQ(muzzle.m_xOri.m[0][1], 1.0f);
    EXPECT_EQ(muzzle.m_xOri.m[1][0], -1.0f);
    EXPECT_EQ(muzzle.m_iBoneIndex, 2);
    EXPECT_STREQ(muzzle.m_xName.GetText(), "Muzzle");
    // The lower-case spelling hashes to the same value, so a lookup by hash ignores case while
    // m_xName keeps the stored spelling.
    EXPECT_EQ(muzzle.m_uNameHash, Tavik_GetHashID("muzzle"));
}

TEST_F(SkinChunkTest, SectionBoxChunkEdgeCases) {
    using tools::SectionBoxRecord;
    // The trailing 0 marks the third box as not valid. It still takes a place, because boxes are
    // matched to bones by position.
    const std::vector<SectionBoxRecord> three = {{{-1, 1, 0, 1, -1, 1}}, {{-1, 1, 0, 1, -1, 1}}, {{0, 0, 0, 0, 0, 0}, 0}};
    struct Case {
        const char* name;
        std::string skin;
        std::vector<SectionBoxRecord> boxes;
        std::optional<uint32_t> countField;
        bool processed;
    };
    // The box count has to equal the bone count. The last row writes 3 as its count but holds one
    // box, so it passes that comparison and must be refused for running out of bytes.
    const Case cases[] = {
        {"one box per bone", "guard", three, std::nullopt, true},
        {"the skin is not loaded", "nobody", three, std::nullopt, false},
        {"fewer boxes than bones", "guard", {three[0], three[1]}, std::nullopt, false},
        {"a count that matches but the boxes are missing", "guard", {three[0]}, 3u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadGuardSkin());
        EXPECT_EQ(LoadOne(Chunk([&](ChunkWriter& w) { SkeletalChunkWriter::SectionBoxes(w, c.skin, c.boxes, c.countField); })),
                  c.processed);
        const Tavik_Hierarchy_Skin* skin = SkinNamed("guard");
        EXPECT_EQ(skin->m_pxSectionBBs != nullptr, c.processed);
        if (c.processed) {
            // The two valid boxes at heights 0 and 1 make the skin's box; the third is not valid.
            EXPECT_EQ(skin->m_xBB, Tavik_Bounding_Box(-1, 1, 0, 2, -1, 1));
            // A box that is not valid reads as null, so callers must test the result even for a
            // bone in range.
            EXPECT_EQ(skin->GetSectionBB(2), nullptr);
            ASSERT_NE(skin->GetSectionBB(1), nullptr);
            // Section boxes stay relative to their bone: bone 1 rests at height 1, yet its box
            // still spans 0 to 1 in y. In the skin's overall box it is moved up, which gives the
            // top of 1 + 1 = 2.
            EXPECT_EQ(*skin->GetSectionBB(1), Tavik_Bounding_Box(-1, 1, 0, 1, -1, 1));
            EXPECT_NE(skin->GetCollisionObject(), nullptr);
        }
        Tavik_Animation_System::Reset();
    }
}

TEST_F(SkinChunkTest, SoundChunkEdgeCases) {
    using tools::SoundRecord;
    using tools::SoundTableRecord;
    // Number 4 comes before number 1, so the table must be sorted on loading. The "step" entry
    // leaves its radii and pitch at the record's defaults.
    const std::vector<SoundRecord> entries = {
        {.number = 4, .volume = 0.5f, .nearRadius = 2, .farRadius = 20, .pitch = 0.75f, .soundName = "Hit"},
        {.number = 1, .volume = 0.25f, .soundName = "step"},
    };
    struct Case {
        const char* name;
        SoundTableRecord table;
        bool processed;
        Tavik_Hierarchy_Sound first;  // the entry numbered 1 after loading
        Tavik_Hierarchy_Sound second;
    };
    // The fields are number, name hash, volume, near radius, far radius and pitch. An entry takes
    // these values where its version stores no such field.
    const Tavik_Hierarchy_Sound defaults1{1, Tavik_GetHashID("step"), 1.0f, 1.0f, 10.0f, 1.0f};
    const Tavik_Hierarchy_Sound defaults4{4, Tavik_GetHashID("hit"), 1.0f, 1.0f, 10.0f, 1.0f};
    // For entry 4 the volume changes from the default 1.0 to 0.5 at version 1, and radii 2 and 20
    // with pitch 0.75 appear in the version 3 row. An unskipped word at version 4 would put later
    // reads out of step.
    const Case cases[] = {
        {"version 0: only numbers and names", {.targetName = "guard", .version = 0, .entries = entries}, true,
         defaults1, defaults4},
        {"version 1: volume", {.targetName = "guard", .version = 1, .entries = entries}, true,
         {1, defaults1.m_uSoundNameHash, 0.25f, 1.0f, 10.0f, 1.0f}, {4, defaults4.m_uSoundNameHash, 0.5f, 1, 10, 1}},
        {"version 3: radii and pitch", {.targetName = "guard", .version = 3, .entries = entries}, true,
         {1, defaults1.m_uSoundNameHash, 0.25f, 1.0f, 10.0f, 1.0f},
         {4, defaults4.m_uSoundNameHash, 0.5f, 2.0f, 20.0f, 0.75f}},
        {"version 4 skips a word", {.targetName = "guard", .version = 4, .entries = entries}, true,
         {1, defaults1.m_uSoundNameHash, 0.25f, 1.0f, 10.0f, 1.0f},
         {4, defaults4.m_uSoundNameHash, 0.5f, 2.0f, 20.0f, 0.75f}},
        {"the skin is not loaded", {.targetName = "nobody", .entries = entries}, false, {}, {}},
        {"a count beyond the bytes", {.targetName = "guard", .entries = entries, .countField = 0x00FFFFFFu}, false,
         {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadGuardSkin());
        EXPECT_EQ(LoadOne(Chunk([&](ChunkWriter& w) { SkeletalChunkWriter::Sounds(w, c.table); })), c.processed);
        const Tavik_Hierarchy_Skin* skin = SkinNamed("guard");
        if (!c.processed) {
            EXPECT_EQ(skin->m_pxSounds, nullptr);
        } else {
            // Stored out of order, the table is put in order of number so that the lookup finds both.
            ASSERT_EQ(skin->m_iNumSounds, 2);
            for (const Tavik_Hierarchy_Sound* expected : {&c.first, &c.second}) {
                const Tavik_Hierarchy_Sound* sound = skin->GetSoundPropertiesFromAnimSoundID(expected->m_iSoundNumber);
                ASSERT_NE(sound, nullptr);
                EXPECT_EQ(sound->m_uSoundNameHash, expected->m_uSoundNameHash);
                EXPECT_EQ(sound->m_fVolume, expected->m_fVolume);
                EXPECT_EQ(sound->m_fNearRadius, expected->m_fNearRadius);
                EXPECT_EQ(sound->m_fFarRadius, expected->m_fFarRadius);
                EXPECT_EQ(sound->m_fPitch, expected->m_fPitch);
            }
        }
        Tavik_Animation_System::Reset();
    }
}

TEST_F(SkinChunkTest, SoundTablesGoToClipsWithTheClipFlagAndOnlyOnce) {
    ASSERT_TRUE(LoadOne(Chunk([](ChunkWriter& w) { SkeletalChunkWriter::Anim(w, TwoKeyClip("walk", 2)); })));
    const tools::SoundTableRecord table{.targetName = "walk", .clip = true, .entries = {{.number = 3, .soundName = "a"}}};
    ASSERT_TRUE(LoadOne(Chunk([&](ChunkWriter& w) { SkeletalChunkWriter::Sounds(w, table); })));
    EXPECT_FALSE(LoadOne(Chunk([&](ChunkWriter& w) { SkeletalChunkWriter::Sounds(w, table); }))) << "already has sounds";
    const Tavik_Hierarchy_Anim* clip = ClipNamed("walk");
    ASSERT_NE(clip, nullptr);
    // Still one entry: the refused table was not appended.
    ASSERT_EQ(clip->m_iNumSounds, 1);
    ASSERT_NE(clip->GetSoundPropertiesFromAnimSoundID(3), nullptr);
    EXPECT_EQ(clip->GetSoundPropertiesFromAnimSoundID(3)->m_uSoundNameHash, Tavik_GetHashID("a"));
    // Without the flag the name is a skin's, and there is none.
    EXPECT_FALSE(LoadOne(Chunk([](ChunkWriter& w) {
        SkeletalChunkWriter::Sounds(w, {.targetName = "walk", .entries = {{.number = 3, .soundName = "a"}}});
    })));
}

}  // namespace Tavik_Chunk_Hierarchy_Skin_test_scope
}  // namespace
