/*
 * Exercises how a skin turns per-bone rest frames into a model-space pose, and what is then
 * derived from that pose: bounding boxes, collision objects, mirroring, and lookups of parents,
 * markers and sounds. Small skins are assembled in memory by a subclass that fills the raw arrays
 * and runs the rest-pose calculation. Optional tables are attached afterwards, and have to be in
 * place before the call that uses them, such as SetupBB. Two tests load a generated character
 * through a fixture instead, checking the same queries against data that came through the loader.
 */
#include "engine/animation/Tavik_Hierarchy_Skin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "tests/engine/animation/AnimationTestCharacter.h"
#include "tools/lib/LevelWorldWriter.h"

namespace {
namespace Tavik_Hierarchy_Skin_test_scope {

constexpr float kQuarterTurn = 1.5707963f;

// A quaternion holds the sine and cosine of half the angle, in x, y, z, w order, so a quarter turn
// gives z = w = about 0.7071.
Tavik_Quat AboutZ(float angle) { return {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)}; }

// The tolerance is absolute and per component. EXPECT rather than ASSERT lets one failure report
// all three components and the test carry on.
void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The streamed row and column name the failing element, since each one is checked by the same
// source line.
void ExpectNear(const Tavik_Matrix_3x3& actual, const Tavik_Matrix_3x3& expected, float tolerance = 1e-5f) {
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(actual.m[row][column], expected.m[row][column], tolerance) << row << "," << column;
        }
    }
}

// A skin built in memory the way the skin reader fills one (the skin frees the arrays).
class SkinInMemory : public Tavik_Hierarchy_Skin {
public:
    // The parent list sets the bone count, and frames is indexed without a check, so it needs at
    // least as many entries. A parent of -1 marks the root.
    SkinInMemory(const std::vector<int32_t>& parents, const std::vector<Tavik_Hierarchy_Bone_RestFrame>& frames) {
        m_iNumBones = static_cast<int32_t>(parents.size());
        m_piParentIndices = new int32_t[parents.size()];
        m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[parents.size()];
        m_pxRestPos = new Tavik_Vector_3[parents.size()];
        m_pxRestOri = new Tavik_Matrix_3x3[parents.size()];
        for (size_t bone = 0; bone < parents.size(); ++bone) {
            m_piParentIndices[bone] = parents[bone];
            m_pxRestFrames[bone] = frames[bone];
        }
        // Has to follow the loop: it fills the still unset rest positions and orientations from
        // the parents and frames copied above.
        CalculateRestPose();
    }
    // Entry i names the bone that i swaps with, and a centre bone names itself. The table needs
    // one entry per bone, so {0, 1, 2, 4, 3, 5} pairs bones 3 and 4.
    void SetMirrorTable(const std::vector<int32_t>& table) {
        m_piMirrorTable = new int32_t[table.size()];
        for (size_t bone = 0; bone < table.size(); ++bone) m_piMirrorTable[bone] = table[bone];
    }
    // The position in the list is the bone number, so a bone without a box still needs a default,
    // invalid entry to keep later ones aligned.
    void SetSectionBoxes(const std::vector<Tavik_Hierarchy_SectionBoundingBox>& boxes) {
        m_pxSectionBBs = new Tavik_Hierarchy_SectionBoundingBox[boxes.size()];
        for (size_t bone = 0; bone < boxes.size(); ++bone) m_pxSectionBBs[bone] = boxes[bone];
    }
};

// A default section box lacks the valid flag, and without it SetupBB would ignore the box.
Tavik_Hierarchy_SectionBoundingBox ValidBox(const Tavik_Bounding_Box& box) {
    Tavik_Hierarchy_SectionBoundingBox section;
    section.m_xBB = box;
    section.m_uFlags = Tavik_Hierarchy_SectionBoundingBox::FLAG_VALID;
    return section;
}

TEST(HierarchySkinTest, ANewSkinIsEmptyAndANewSectionBoxIsInvertedAndInvalid) {
    const Tavik_Hierarchy_Skin skin;
    EXPECT_EQ(skin.m_iNumBones, 0);
    EXPECT_EQ(skin.m_pxRestFrames, nullptr);
    EXPECT_EQ(skin.GetCollisionObject(), nullptr);
    EXPECT_TRUE(skin.IsRootSkin());
    // Even bone 0 is out of range in an empty skin, so it gets the same -1 as a root.
    EXPECT_EQ(skin.GetParentBoneIndex(0), -1);

    const Tavik_Hierarchy_SectionBoundingBox box;
    EXPECT_FALSE(box.IsValid());
    // Each minimum lies above its maximum, so the first point merged in by min and max replaces
    // both.
    EXPECT_EQ(box.m_xBB, Tavik_Bounding_Box(1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f));
}

// The orientation stored for a bone is the transpose of its model-space rotation, while its children
// are placed with the rotation itself.
TEST(HierarchySkinTest, RestOrientationsAreStoredTransposedAndChildrenUseTheRotation) {
    // Bone 2's offset (1, 0, 0) turns into (0, 1, 0) and is added to bone 1's (1, 0, 0), giving
    // (1, 1, 0). Placing it with the stored transpose would give (1, -1, 0) instead. Bone 2 has no
    // turn of its own, so its orientation equals its parent's.
    SkinInMemory skin({-1, 0, 1}, {{{0, 0, 0}, {}}, {{1, 0, 0}, AboutZ(kQuarterTurn)}, {{1, 0, 0}, {}}});
    const Tavik_Matrix_3x3 rotation = AboutZ(kQuarterTurn).ToMatrix();
    ExpectNear(skin.m_pxRestOri[1], rotation.Transposed());
    ExpectNear(skin.m_pxRestOri[2], rotation.Transposed());
    ExpectNear(skin.m_pxRestPos[1], {1, 0, 0});
    // The child's offset is turned by the parent's rotation.
    ExpectNear(skin.m_pxRestPos[2], {1, 1, 0});
}

TEST_F(AnimationCharacterTest, TheCharacterRestPoseMatchesItsSkeleton) {
    ASSERT_TRUE(LoadCharacter());
    const Tavik_Hierarchy_Skin* skin = Skin();
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->m_iNumBones, kCharacterBones);
    for (int32_t bone = 0; bone < kCharacterBones; ++bone) {
        SCOPED_TRACE(bone);
        ExpectNear(skin->m_pxRestPos[bone], kCharacterRestPositions[bone]);
    }
    // The hand keeps the arm's rotation; the right arm turns the other way.
    ExpectNear(skin->m_pxRestOri[5], skin->m_pxRestOri[3]);
    // A rotation's transpose is its inverse, so this states that the two arms turn by equal and
    // opposite amounts.
    ExpectNear(skin->m_pxRestOri[4], skin->m_pxRestOri[3].Transposed());
}

TEST(HierarchySkinTest, ParentQueriesOutsideTheSkinGiveNone) {
    SkinInMemory skin({-1, 0, 0, 2}, std::vector<Tavik_Hierarchy_Bone_RestFrame>(4));
    const struct {
        int32_t bone;
        int32_t parent;
    } cases[] = {{0, -1}, {1, 0}, {3, 2}, {4, -1}, {-1, -1}, {1000, -1}};
    for (const auto& c : cases) EXPECT_EQ(skin.GetParentBoneIndex(c.bone), c.parent) << c.bone;
}

TEST(HierarchySkinTest, BoundingBoxFromTheRestPose) {
    const Tavik_Bounding_Box unitBox(-1, 1, -1, 1, -1, 1);
    const struct Case {
        const char* name;
        uint32_t smoothSkinRecords;
        std::vector<Tavik_Hierarchy_SectionBoundingBox> boxes;
        Tavik_Bounding_Box expected;
    } cases[] = {
        {"a rigid skin's root box moves by the root's rest position", 0, {ValidBox(unitBox)}, {-1, 1, 1, 3, -1, 1}},
        {"a smooth skin skips the root's box", 1, {ValidBox(unitBox)}, {0, 0, 0, 0, 0, 0}},
        {"invalid boxes give the all-zero box", 0, {Tavik_Hierarchy_SectionBoundingBox()}, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkinInMemory skin({-1}, {{{0, 2, 0}, {}}});
        // Set before SetupBB, which decides from this count whether the root's box is used.
        skin.m_uNumSmoothSkinRecords = c.smoothSkinRecords;
        skin.SetSectionBoxes(c.boxes);
        skin.SetupBB(true);
        EXPECT_EQ(skin.m_xBB, c.expected);
        // The radius is half the box's diagonal: a 2 by 2 by 2 box gives 0.5 * sqrt(12), about
        // 1.732, and the all-zero box gives 0.
        EXPECT_FLOAT_EQ(skin.m_fRadius, 0.5f * c.expected.GetSize().Length());
        ASSERT_NE(skin.GetCollisionObject(), nullptr) << "a skin without a collision object gets its box";
        EXPECT_EQ(skin.m_uFlags & Tavik_Hierarchy_Skin::FLAG_OWNS_COLLISION_BOX,
                  Tavik_Hierarchy_Skin::FLAG_OWNS_COLLISION_BOX);
    }
}

TEST(HierarchySkinTest, WithoutSectionBoxesTheBoxAndCollisionObjectStay) {
    SkinInMemory skin({-1}, {{{0, 2, 0}, {}}});
    // Arbitrary values that don't follow from the rest pose, so a recalculation would show up as a
    // change.
    skin.m_xBB = Tavik_Bounding_Box(1, 2, 3, 4, 5, 6);
    skin.m_fRadius = 7.0f;
    skin.SetupBB(true);
    EXPECT_EQ(skin.m_xBB, Tavik_Bounding_Box(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(skin.m_fRadius, 7.0f);
    EXPECT_EQ(skin.GetCollisionObject(), nullptr);
}

TEST(HierarchySkinTest, ASectionBoxIsTurnedByItsBone) {
    // A box along the arm's own y lies along model x once the arm is turned a quarter about z.
    SkinInMemory skin({-1, 0}, {{{0, 0, 0}, {}}, {{0, 1, 0}, AboutZ(-kQuarterTurn)}});
    skin.SetSectionBoxes({Tavik_Hierarchy_SectionBoundingBox(), ValidBox({-0.1f, 0.1f, 0.0f, 2.0f, -0.1f, 0.1f})});
    skin.SetupBB(true);
    // The stored (transposed) rest orientation is what turns it, as the evaluated bones do.
    Tavik_Bounding_Box expected;
    expected.FromOBB({-0.1f, 0.1f, 0.0f, 2.0f, -0.1f, 0.1f}, skin.m_pxRestOri[1], false);
    // The shift by the bone's rest position comes after the turn, because the box is turned about
    // the bone's own origin.
    expected.Translate({0, 1, 0});
    // The x size is 2 whether the arm points along +x or -x. minX tells the two apart, and maxY
    // checks the lift to the bone's height, 1 + 0.1.
    EXPECT_NEAR(skin.m_xBB.GetSize().x, 2.0f, 1e-5f);
    EXPECT_NEAR(skin.m_xBB.minX, expected.minX, 1e-5f);
    EXPECT_NEAR(skin.m_xBB.maxY, expected.maxY, 1e-5f);
}

TEST(HierarchySkinTest, CollisionObjectsAreOwnedAndReplaced) {
    SkinInMemory skin({-1}, {{{0, 0, 0}, {}}});
    skin.SetSectionBoxes({ValidBox({-1, 1, -1, 1, -1, 1})});
    skin.SetupBB(true);
    ASSERT_NE(dynamic_cast<Tavik_Collision_Box*>(skin.GetCollisionObject()), nullptr);

    const std::vector<uint8_t> bytes = tools::LevelWorldWriter::CollisionMeshBytes(tools::LevelWorldWriter::BoxRoom(2, 2, 2));
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Tavik_CollisionMesh* mesh = new Tavik_CollisionMesh(reader);
    // The skin takes ownership of the mesh here, so the test never deletes it.
    skin.SetCollisionMesh(mesh);
    EXPECT_EQ(skin.GetCollisionObject(), mesh);
    // Masking both ownership bits and comparing with one also proves that the other was cleared
    // when the object was replaced.
    EXPECT_EQ(skin.m_uFlags & (Tavik_Hierarchy_Skin::FLAG_OWNS_COLLISION_BOX | Tavik_Hierarchy_Skin::FLAG_OWNS_COLLISION_MESH),
              Tavik_Hierarchy_Skin::FLAG_OWNS_COLLISION_MESH);

    // The mesh pointer must not be used from here on, as the skin owned it and has now replaced
    // it.
    skin.SetCollisionBB({-2, 2, -2, 2, -2, 2});
    EXPECT_NE(dynamic_cast<Tavik_Collision_Box*>(skin.GetCollisionObject()), nullptr);
    EXPECT_EQ(skin.m_uFlags & (Tavik_Hierarchy_Skin::FLAG_OWNS_COLLISION_BOX | Tavik_Hierarchy_Skin::FLAG_OWNS_COLLISION_MESH),
              Tavik_Hierarchy_Skin::FLAG_OWNS_COLLISION_BOX);
    // A later SetupBB keeps the object it finds.
    Tavik_Collision_Object* const box = skin.GetCollisionObject();
    skin.SetupBB(true);
    EXPECT_EQ(skin.GetCollisionObject(), box);
}

// Bone 5 maps to itself but its parent, bone 3, maps to 4, so it stays unflipped. Bone 2 also maps
// to itself, and so does its parent, so it is flipped.
TEST(HierarchySkinTest, MirroringFlipsAllButCentreBonesBelowAPairedBone) {
    // 0 root, 1 spine, 2 head, 3 left arm, 4 right arm, 5 left hand (centre-line entry below the arm).
    SkinInMemory skin({-1, 0, 1, 1, 1, 3}, std::vector<Tavik_Hierarchy_Bone_RestFrame>(6));
    SkinInMemory unmirrored({-1, 0}, std::vector<Tavik_Hierarchy_Bone_RestFrame>(2));
    skin.SetMirrorTable({0, 1, 2, 4, 3, 5});
    const struct Case {
        const char* name;
        const Tavik_Hierarchy_Skin* skin;
        int32_t bone;
        bool flipped;
    } cases[] = {
        {"a skin without a table flips every bone", &unmirrored, 1, true},
        {"a paired bone", &skin, 3, true},
        {"a centre bone below centre bones", &skin, 2, true},
        {"the root", &skin, 0, true},
        {"a centre bone below a paired bone", &skin, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_Quat q(0.1f, 0.2f, 0.3f, 0.9f);
        Tavik_Vector_3 v(1.0f, 2.0f, 3.0f);
        c.skin->ApplyMirroring(c.bone, false, q, v);
        const float sign = c.flipped ? -1.0f : 1.0f;
        // A flip is a reflection across the x = 0 plane: the quaternion's y and z and the
        // position's x change sign. Negation is exact in floating point, so equality can be tested
        // without a tolerance.
        EXPECT_EQ(q, Tavik_Quat(0.1f, sign * 0.2f, sign * 0.3f, 0.9f));
        EXPECT_EQ(v, Tavik_Vector_3(sign * 1.0f, 2.0f, 3.0f));
    }
    EXPECT_EQ(skin.GetMirroredBone(3), 4);
    EXPECT_EQ(skin.GetMirroredBone(2), 2);
    EXPECT_EQ(unmirrored.GetMirroredBone(1), 1);
    EXPECT_EQ(skin.GetMirroredBone(6), 6) << "a bone outside the skin stands for itself";
}

TEST(HierarchySkinTest, SoundLookupFindsOneOfTheEntriesOfANumber) {
    // The numbers are in ascending order with equal ones side by side, so the entries for 5 fill
    // indices 1 to 3.
    const std::vector<int32_t> numbers = {3, 5, 5, 5, 9};
    std::vector<Tavik_Hierarchy_Sound> table(numbers.size());
    for (size_t entry = 0; entry < numbers.size(); ++entry) {
        table[entry].m_iSoundNumber = numbers[entry];
        table[entry].m_uSoundNameHash = static_cast<uint32_t>(100 + entry);
    }
    const int32_t count = static_cast<int32_t>(table.size());
    EXPECT_EQ(GetSoundPropertiesFromAnimSoundIDMain(count, table.data(), 3), &table[0]);
    EXPECT_EQ(GetSoundPropertiesFromAnimSoundIDMain(count, table.data(), 9), &table[4]);
    // Covers a gap between numbers, values below the first and a value above the last.
    for (int32_t missing : {4, 0, 2, 10, -1}) {
        EXPECT_EQ(GetSoundPropertiesFromAnimSoundIDMain(count, table.data(), missing), nullptr) << missing;
    }
    EXPECT_EQ(GetSoundPropertiesFromAnimSoundIDMain(0, table.data(), 3), nullptr);

    // Among equal numbers the shared generator's next draw, halved, chooses.
    Tavik_Random::Initialise();
    bool seen[3] = {};
    for (int draw = 0; draw < 60; ++draw) {
        // Stepping a copy predicts the next draw without advancing the shared generator that the
        // lookup is about to use.
        Tavik_RandomGenerator next = Tavik_Random::s_xSharedGenerator;
        // The low bit is dropped before the remainder is taken. A draw of 11 halves to 5, 5 % 3 is
        // 2, and entry 3 is chosen.
        const uint32_t expected = 1 + (next.Step() >> 1) % 3;
        const Tavik_Hierarchy_Sound* sound = GetSoundPropertiesFromAnimSoundIDMain(count, table.data(), 5);
        ASSERT_EQ(sound, &table[expected]);
        EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, next.m_uA) << "exactly one draw";
        seen[expected - 1] = true;
    }
    // Shows that the draws reached all three duplicates, which the per-draw comparison alone would
    // not.
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(AnimationCharacterTest, MarkersAndSoundsAreFoundByHashAndNumber) {
    ASSERT_TRUE(LoadCharacter());
    const Tavik_Hierarchy_Skin* skin = Skin();
    ASSERT_NE(skin, nullptr);
    int32_t index = -1;
    // ASSERT, because the index is used as a subscript below and would still be -1 had the lookup
    // failed.
    ASSERT_TRUE(skin->GetMarkerPointIndex(Tavik_GetHashID("MARKER_HAND"), index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(skin->m_pxMarkers[index].m_iBoneIndex, 5);
    EXPECT_FALSE(skin->GetMarkerPointIndex(Tavik_GetHashID("marker_foot"), index));

    const Tavik_Hierarchy_Sound* sound = skin->GetSoundPropertiesFromAnimSoundID(2);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->m_uSoundNameHash, Tavik_GetHashID("wave_whoosh"));
    EXPECT_EQ(sound->m_fFarRadius, 25.0f);
    EXPECT_EQ(skin->GetSoundPropertiesFromAnimSoundID(7), nullptr);
}

}  // namespace Tavik_Hierarchy_Skin_test_scope
}  // namespace
