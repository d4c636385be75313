#include <gtest/gtest.h>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "tests/engine/entities/Tavik_PhysicalObjectTestSupport.h"

namespace {
namespace KX_BoundingBox_System_test_scope {

// A game physical object as the game's classes make one: the skin lookup searches the game's registry.
class GameObject : public KX_ServerEntity_PhysicalObject {
public:
    explicit GameObject(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {}
};

struct Extents {
    float minX, maxX, minY, maxY, minZ, maxZ;
};

void ExpectBox(const Tavik_Collision_Object* object, const Extents& expected) {
    ASSERT_NE(object, nullptr);
    const Tavik_Bounding_Box& box = object->GetBoundingBox();
    EXPECT_FLOAT_EQ(box.minX, expected.minX);
    EXPECT_FLOAT_EQ(box.maxX, expected.maxX);
    EXPECT_FLOAT_EQ(box.minY, expected.minY);
    EXPECT_FLOAT_EQ(box.maxY, expected.maxY);
    EXPECT_FLOAT_EQ(box.minZ, expected.minZ);
    EXPECT_FLOAT_EQ(box.maxZ, expected.maxZ);
}

// Rows that callers reach by fixed number, spot-checked where a typo would move a character's feet,
// flip a mirrored row or shrink a projectile.
TEST(KX_BoundingBox_System, TableRowsHoldTheirExtents) {
    const struct {
        int32_t row;
        Extents extents;
    } rows[] = {
        {0, {-0.3f, 0.3f, -2.15f, 0.0f, -0.3f, 0.3f}},   {1, {-0.3f, 0.3f, -1.5f, 0.0f, -0.3f, 0.3f}},
        {2, {-0.3f, 0.3f, -2.0f, 0.0f, -0.3f, 0.3f}},    {3, {-0.3f, 0.3f, -1.3f, 0.0f, -0.3f, 0.3f}},
        {4, {-0.1f, 0.1f, -0.1f, 0.1f, -0.1f, 0.1f}},    {5, {-0.15f, 0.15f, -0.2f, 0.02f, -0.15f, 0.15f}},
        {7, {-4.0f, 4.0f, -6.0f, 0.0f, -8.0f, 5.0f}},    {10, {-0.5f, 0.5f, -3.0f, -1.5f, -0.5f, 0.5f}},
        {11, {-0.2f, 0.2f, -0.7f, 0.0f, -0.2f, 0.3f}},   {14, {-10.0f, 10.0f, -8.0f, 15.0f, -45.0f, 45.0f}},
        {17, {-10.0f, 0.0f, -8.0f, -5.0f, 5.0f, 15.0f}}, {18, {0.0f, 10.0f, -8.0f, -5.0f, 5.0f, 15.0f}},
        {19, {-2.5f, 2.5f, -5.0f, 0.5f, -3.0f, 6.0f}},   {20, {-0.1f, 0.1f, -0.1f, 0.025f, -0.1f, 0.1f}},
        {23, {-2.0f, 2.0f, -2.15f, 0.0f, -2.0f, 2.0f}},  {24, {-0.3f, 0.3f, -1.5f, 0.0f, -0.3f, 0.3f}},
        {25, {-0.3f, 0.3f, -0.5f, 0.0f, -0.3f, 0.3f}},   {26, {-1.25f, 1.25f, -1.25f, 1.25f, -1.25f, 1.25f}},
        {27, {-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        ExpectBox(KX_BoundingBox_System::GetPredefinedDynamicExtents(row.row), row.extents);
        EXPECT_EQ(KX_BoundingBox_System::GetDynamicBoundingBox(row.row, 0, Tavik_Entity::kGuidNone),
                  KX_BoundingBox_System::GetPredefinedDynamicExtents(row.row));
    }
}

// Rows 1 and 24 have equal extents but are separate records: resizing one leaves the other.
TEST(KX_BoundingBox_System, EqualRowsAreDistinctRecords) {
    Tavik_Collision_Box* crouched = KX_BoundingBox_System::GetPredefinedDynamicExtents(1);
    Tavik_Collision_Box* smallStanding = KX_BoundingBox_System::GetPredefinedDynamicExtents(24);
    ASSERT_NE(crouched, smallStanding);
    const Tavik_Bounding_Box saved = crouched->GetBoundingBox();
    Tavik_Bounding_Box changed = saved;
    changed.minY = -9.0f;
    crouched->ChangeBB(changed);
    EXPECT_FLOAT_EQ(smallStanding->GetBoundingBox().minY, -1.5f);
    crouched->ChangeBB(saved);
}

TEST(KX_BoundingBox_System, StandingAndCrouchedTwins) {
    const struct {
        int32_t index, standing, crouched;
    } cases[] = {
        {0, 0, 1},   {1, 0, 1},   {2, 2, 3},   {3, 2, 3},   {24, 24, 25},
        {25, 24, 25}, {12, 12, 12}, {-1, -1, -1}, {23, 23, 23}, {26, 26, 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(KX_BoundingBox_System::GetStandingBBIdx(c.index), c.standing);
        EXPECT_EQ(KX_BoundingBox_System::GetCrouchedBBIdx(c.index), c.crouched);
    }
}

// The fall-through rules with a real shape registry, skin registry and physical-object registry.
class KX_BoundingBox_SystemLookup : public physical_object_test::PhysicalObjectWorld {
protected:
    void TearDown() override {
        for (uint32_t hash : m_xShapeHashes) {
            Tavik_Shape_System::s_xHandler.RemoveNode(hash);
        }
        Tavik_Animation_System::s_xHandler.ReleaseAll();
        physical_object_test::PhysicalObjectWorld::TearDown();
    }

    Tavik_Shape* AddShape(uint32_t hash) {
        m_xShapeHashes.push_back(hash);
        return Tavik_Shape_System::s_xHandler.AddNode(hash);
    }

    Tavik_Hierarchy_Skin* AddSkinWithBox(const char* name, const Tavik_Bounding_Box* box) {
        Tavik_Hierarchy_Skin* skin = nullptr;
        EXPECT_TRUE(Tavik_Animation_System::s_xHandler.NewSkin(name, skin));
        if (skin != nullptr && box != nullptr) {
            skin->SetCollisionBB(*box);
        }
        return skin;
    }

    std::vector<uint32_t> m_xShapeHashes;
};

TEST_F(KX_BoundingBox_SystemLookup, IndexOutsideTheTableFallsThroughToRowZero) {
    const Tavik_Collision_Object* row0 = KX_BoundingBox_System::GetPredefinedDynamicExtents(0);
    // 28 is one past the table; -2 comes from level data that names no box at all.
    for (int32_t index : {28, 1000, -1, -2, -99}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(KX_BoundingBox_System::GetDynamicBoundingBox(index, 0, Tavik_Entity::kGuidNone), row0);
    }
}

TEST_F(KX_BoundingBox_SystemLookup, ShapeCollisionByKind) {
    const Tavik_Bounding_Box ownBox(-1.0f, 1.0f, -2.0f, 0.0f, -1.0f, 1.0f);

    Tavik_Shape* withBox = AddShape(0x1001);
    ASSERT_NE(withBox, nullptr);
    withBox->SetShapeData(Tavik_Shape::DATA_HAS_BOX, &ownBox);
    ASSERT_NE(withBox->m_pxCollisionBox, nullptr);
    EXPECT_EQ(KX_BoundingBox_System::GetDynamicBoundingBox(-1, 0x1001, Tavik_Entity::kGuidNone),
              withBox->m_pxCollisionBox);
    // A predefined index wins over the shape.
    EXPECT_EQ(KX_BoundingBox_System::GetDynamicBoundingBox(4, 0x1001, Tavik_Entity::kGuidNone),
              KX_BoundingBox_System::GetPredefinedDynamicExtents(4));
    // So does an index that the level stored out of range: it reaches the shape, not memory before the table.
    EXPECT_EQ(KX_BoundingBox_System::GetDynamicBoundingBox(-2, 0x1001, Tavik_Entity::kGuidNone),
              withBox->m_pxCollisionBox);

    // Without its own box, bit 0 of the shape's word picks the second model over the first.
    Tavik_Shape* twoModels = AddShape(0x1002);
    ASSERT_NE(twoModels, nullptr);
    // Empty meshes are enough: only which one comes back matters.
    const uint8_t noData[4] = {0, 0, 0, 0};
    Tavik_DataReader firstReader(noData, 4);
    auto* first = new Tavik_CollisionMesh(firstReader);
    Tavik_DataReader secondReader(noData, 4);
    auto* second = new Tavik_CollisionMesh(secondReader);
    twoModels->m_pxCollisionMesh = first;
    twoModels->m_pxSecondCollisionMesh = second;
    EXPECT_EQ(KX_BoundingBox_System::GetDynamicBoundingBox(-1, 0x1002, Tavik_Entity::kGuidNone), first);
    twoModels->m_uShapeData = 0x1;
    EXPECT_EQ(KX_BoundingBox_System::GetDynamicBoundingBox(-1, 0x1002, Tavik_Entity::kGuidNone), second);

    // A shape with no collision object, and a hash that names no shape, both end at row 0.
    ASSERT_NE(AddShape(0x1003), nullptr);
    EXPECT_EQ(KX_BoundingBox_System::GetDynamicBoundingBox(-1, 0x1003, Tavik_Entity::kGuidNone),
              KX_BoundingBox_System::GetPredefinedDynamicExtents(0));
    EXPECT_EQ(KX_BoundingBox_System::GetDynamicBoundingBox(-1, 0x7777, Tavik_Entity::kGuidNone),
              KX_BoundingBox_System::GetPredefinedDynamicExtents(0));
}

TEST_F(KX_BoundingBox_SystemLookup, SkinCollisionOfTheObjectWithTheGuid) {
    const Tavik_Bounding_Box skinBox(-0.7f, 0.7f, -1.1f, 0.0f, -0.7f, 0.7f);
    Tavik_Hierarchy_Skin* skin = AddSkinWithBox("boxed_skin", &skinBox);
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(skin->GetCollisionObject(), nullptr);
    AddSkinWithBox("bare_skin", nullptr);

    auto* skinned = new GameObject(4101);
    skinned->SetSkinHash(Tavik_GetHashID("boxed_skin"));
    auto* bare = new GameObject(4102);
    bare->SetSkinHash(Tavik_GetHashID("bare_skin"));
    auto* unskinned = new GameObject(4103);

    const Tavik_Collision_Object* row0 = KX_BoundingBox_System::GetPredefinedDynamicExtents(0);
    EXPECT_EQ(KX_BoundingBox_System::GetDynamicBoundingBox(-1, 0, 4101), skin->GetCollisionObject());
    // A shape that gives nothing still lets the skin answer.
    EXPECT_EQ(KX_BoundingBox_System::GetDynamicBoundingBox(-1, 0x7777, 4101), skin->GetCollisionObject());
    EXPECT_EQ(KX_BoundingBox_System::GetDynamicBoundingBox(-1, 0, 4102), row0);
    EXPECT_EQ(KX_BoundingBox_System::GetDynamicBoundingBox(-1, 0, 4103), row0);
    EXPECT_EQ(KX_BoundingBox_System::GetDynamicBoundingBox(-1, 0, 4199), row0);

    // A destroyed object is passed over.
    skinned->SetAsDestroyed();
    EXPECT_EQ(KX_BoundingBox_System::GetDynamicBoundingBox(-1, 0, 4101), row0);

    delete skinned;
    delete bare;
    delete unskinned;

    // An engine-only body with the same skin is not one of the game's objects.
    auto* engineOnly = new physical_object_test::GameBody(4104, false);
    engineOnly->SetSkinHash(Tavik_GetHashID("boxed_skin"));
    EXPECT_EQ(KX_BoundingBox_System::GetDynamicBoundingBox(-1, 0, 4104), row0);
    delete engineOnly;
}

// The game's late start-up makes this table the engine's source of every dynamic object's box.
TEST(KX_BoundingBox_System, InstalledHandlerAnswersForTheEngine) {
    Tavik_Dynamic_Extents::SetExtentsHandler(KX_BoundingBox_System::GetDynamicBoundingBox);
    EXPECT_EQ(Tavik_Dynamic_Extents::GetCollisionObject(27, 0, Tavik_Entity::kGuidNone),
              KX_BoundingBox_System::GetPredefinedDynamicExtents(27));
    Tavik_Dynamic_Extents::SetExtentsHandler(nullptr);
}

}  // namespace KX_BoundingBox_System_test_scope
}  // namespace
