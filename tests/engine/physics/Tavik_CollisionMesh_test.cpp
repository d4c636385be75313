// Collision meshes: reading the stored form (and refusing malformed data), flag and material
// conversion, polygons for movement tests and line of sight.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Material_System.h"
#include "tools/lib/LevelWorldWriter.h"

namespace {
namespace Tavik_CollisionMesh_test_scope {

using tools::CollisionMeshData;
using tools::CollisionPolygon;

void ExpectVector(const Tavik_Vector_3& xActual, const Tavik_Vector_3& xExpected, float fTolerance = 1e-5f) {
    EXPECT_NEAR(xActual.x, xExpected.x, fTolerance);
    EXPECT_NEAR(xActual.y, xExpected.y, fTolerance);
    EXPECT_NEAR(xActual.z, xExpected.z, fTolerance);
}

// A square wall in the plane z = 0 (x and y from 0 to 2) as one quad whose first triangle (P0, P1, P2)
// covers the half with x ≥ y and whose second (P2, P3, P0) the half with y ≥ x. The normal of
// (P1 − P0) × (P2 − P0) is +z.
CollisionMeshData QuadWall() {
    CollisionMeshData xMesh;
    xMesh.vertices = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    xMesh.polygons = {CollisionPolygon{{0, 1, 2, 3}}};
    return xMesh;
}

// The mesh read from the bytes through a reader that ends before uTrailing bytes of other data.
struct ReadMesh {
    std::vector<uint8_t> bytes;
    size_t consumed = 0;
    Tavik_CollisionMesh* mesh = nullptr;

    explicit ReadMesh(std::vector<uint8_t> xBytes, size_t uTrailing = 0) : bytes(std::move(xBytes)) {
        const size_t size = bytes.size();
        bytes.resize(size + uTrailing, 0xAB);
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(size));
        mesh = new Tavik_CollisionMesh(reader);
        consumed = reader.GetPosition();
    }
    ~ReadMesh() { delete mesh; }
    size_t Consumed() const { return consumed; }
};

// Materials: file number 0 → a plain material, 1 → one that rays pass through, 2 → one that moving
// objects pass through.
class CollisionMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Material_System::Initialise();
        Tavik_Material_System::NewConversionList(3);
        m_iPlain = Tavik_Material_System::CreateMaterial(0);
        m_iShootThrough = Tavik_Material_System::CreateMaterial(1);
        m_iNotSolid = Tavik_Material_System::CreateMaterial(2);
        ASSERT_GE(m_iNotSolid, Tavik_Material_System::FIRST_ID);
        Tavik_Material_System::GetMaterial(m_iShootThrough)->m_uFlags = Tavik_Material_System::FLAG_COLLISION_8;
        Tavik_Material_System::GetMaterial(m_iNotSolid)->m_uFlags = Tavik_Material_System::FLAG_COLLISION_4;
    }
    void TearDown() override { Tavik_Material_System::Shutdown(); }

    int32_t m_iPlain = -1;
    int32_t m_iShootThrough = -1;
    int32_t m_iNotSolid = -1;
};

// ---- Reading -------------------------------------------------------------------------------------------

TEST_F(CollisionMeshTest, ReadsTheStoredFormAndStopsAtItsEnd) {
    CollisionMeshData xData = QuadWall();
    xData.vertices.push_back({1, 1, 5});
    xData.polygons.push_back(CollisionPolygon{{0, 1, 4, CollisionPolygon::kTriangle}});
    xData.polygonFlags = {0x0100, 0x0001};
    xData.polygonMaterials = {0, 1000};
    xData.flags = 0x0200;
    xData.material = 2;
    xData.box = Tavik_Bounding_Box(0, 2, 0, 2, 0, 0);
    xData.radius = 3.5f;
    const ReadMesh xRead(tools::LevelWorldWriter::CollisionMeshBytes(xData), 8);
    const Tavik_CollisionMesh& xMesh = *xRead.mesh;
    ASSERT_TRUE(xMesh.IsValid());
    EXPECT_EQ(xRead.Consumed(), xRead.bytes.size() - 8);
    EXPECT_EQ(xMesh.GetNumVertices(), 5u);
    EXPECT_EQ(xMesh.GetNumPolys(), 2u);
    EXPECT_TRUE(xMesh.IsQuad(0));
    EXPECT_FALSE(xMesh.IsQuad(1));
    ExpectVector(xMesh.GetVertices()[4], {1, 1, 5});
    EXPECT_EQ(xMesh.GetPolyFlags(0), 0x0100);
    EXPECT_EQ(xMesh.GetPolyFlags(1), 0x0001);
    EXPECT_EQ(xMesh.GetPolyFlags(), 0x0200);
    // File numbers below 1000 go through the conversion list; 1000 and up stay.
    EXPECT_EQ(xMesh.GetPolyMaterial(0), m_iPlain);
    EXPECT_EQ(xMesh.GetPolyMaterial(1), 1000);
    EXPECT_EQ(xMesh.GetMaterial(), m_iNotSolid);
    // The flat z axis of the stored box is thickened.
    EXPECT_FLOAT_EQ(xMesh.GetBoundingBox().maxZ, 0.001f);
    EXPECT_EQ(xMesh.GetRadius(), 3.5f);
    EXPECT_EQ(xMesh.GetMesh(), &xMesh);
}

TEST_F(CollisionMeshTest, WithoutPerPolygonArraysEveryPolygonTakesTheObjects) {
    CollisionMeshData xData = QuadWall();
    xData.flags = 0x0800;
    xData.material = -1;
    const ReadMesh xRead(tools::LevelWorldWriter::CollisionMeshBytes(xData));
    ASSERT_TRUE(xRead.mesh->IsValid());
    EXPECT_EQ(xRead.mesh->GetPolyFlags(0), 0x0800);
    EXPECT_EQ(xRead.mesh->GetPolyMaterial(0), -1);
    EXPECT_EQ(xRead.mesh->GetPolyFlagsWithMaterial(0), 0x0800);
}

TEST_F(CollisionMeshTest, OldVersionsConvertTheirFlags) {
    struct Row {
        const char* name;
        uint32_t version;
        uint16_t stored;
        uint16_t objectExpected;
        uint16_t polygonExpected;
    };
    const Row kRows[] = {
        // Old 0x0400 → 0x0001, 0x0200 → 0x0002, 0x0020 → 0x0004, 0x0040 → 0x0008; the rest dropped.
        {"Version3", 3, 0x0600, 0x0003, 0x0003},
        {"Version3Others", 3, 0x0060 | 0x1001, 0x000C, 0x000C},
        // Bits 4-7 of polygon flags are copied to 8-11; the object's flags stay.
        {"Version4", 4, 0x0010, 0x0010, 0x0110},
        {"Version4Mixed", 4, 0x00F1, 0x00F1, 0x0FF1},
        {"Version5", 5, 0x0010, 0x0010, 0x0010},
    };
    for (const Row& xRow : kRows) {
        SCOPED_TRACE(xRow.name);
        CollisionMeshData xData = QuadWall();
        xData.version = xRow.version;
        xData.flags = xRow.stored;
        xData.polygonFlags = {xRow.stored};
        const ReadMesh xRead(tools::LevelWorldWriter::CollisionMeshBytes(xData));
        ASSERT_TRUE(xRead.mesh->IsValid());
        EXPECT_EQ(xRead.mesh->GetPolyFlags(), xRow.objectExpected);
        EXPECT_EQ(xRead.mesh->GetPolyFlags(0), xRow.polygonExpected);
    }
}

TEST_F(CollisionMeshTest, VersionBelowThreeStaysEmptyAfterTheVersionWord) {
    CollisionMeshData xData = QuadWall();
    xData.version = 2;
    const ReadMesh xRead(tools::LevelWorldWriter::CollisionMeshBytes(xData));
    EXPECT_TRUE(xRead.mesh->IsValid());
    EXPECT_EQ(xRead.Consumed(), 4u);
    EXPECT_EQ(xRead.mesh->GetNumPolys(), 0u);
    EXPECT_EQ(xRead.mesh->GetNumVertices(), 0u);
    EXPECT_EQ(xRead.mesh->GetMaterial(), -1);
}

// Offsets in the stored form.
constexpr size_t kVertexCountOffset = 4;
constexpr size_t kPolyCountOffset = 8;
constexpr size_t kFirstPolygonOffset = 52 + 4 * 12;  // the QuadWall's first polygon

TEST_F(CollisionMeshTest, MalformedDataLeavesAnEmptyInvalidMeshAndTheCursorInPlace) {
    const std::vector<uint8_t> xGood = tools::LevelWorldWriter::CollisionMeshBytes(QuadWall());
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Row> xRows;
    xRows.push_back({"Empty", {}});
    xRows.push_back({"ShortVersion", {0, 0}});
    xRows.push_back({"ShortHeader", std::vector<uint8_t>(xGood.begin(), xGood.begin() + 40)});
    xRows.push_back({"ShortPolygons", std::vector<uint8_t>(xGood.begin(), xGood.end() - 1)});
    {
        std::vector<uint8_t> xBytes = xGood;
        Tavik_BigEndian::WriteU32(&xBytes[kVertexCountOffset], 0x40000000u);
        xRows.push_back({"HugeVertexCount", xBytes});
    }
    {
        std::vector<uint8_t> xBytes = xGood;
        Tavik_BigEndian::WriteU32(&xBytes[kPolyCountOffset], 0xFFFFFFFFu);
        xRows.push_back({"HugePolygonCount", xBytes});
    }
    {
        // A vertex count that fits while the polygon array then does not.
        std::vector<uint8_t> xBytes = xGood;
        Tavik_BigEndian::WriteU32(&xBytes[kVertexCountOffset], 5);
        xRows.push_back({"CountsTogetherTooLarge", xBytes});
    }
    {
        std::vector<uint8_t> xBytes = xGood;
        Tavik_BigEndian::WriteU16(&xBytes[kFirstPolygonOffset + 2], 4);
        xRows.push_back({"VertexIndexAtCount", xBytes});
    }
    {
        // 0xFFFF marks a triangle only as the fourth index.
        std::vector<uint8_t> xBytes = xGood;
        Tavik_BigEndian::WriteU16(&xBytes[kFirstPolygonOffset], 0xFFFF);
        xRows.push_back({"NoVertexAsFirstIndex", xBytes});
    }
    {
        std::vector<uint8_t> xBytes = xGood;
        Tavik_BigEndian::WriteU16(&xBytes[kFirstPolygonOffset + 6], 7);
        xRows.push_back({"BadFourthIndex", xBytes});
    }
    for (const Row& xRow : xRows) {
        SCOPED_TRACE(xRow.name);
        const ReadMesh xRead(xRow.bytes);
        EXPECT_FALSE(xRead.mesh->IsValid());
        EXPECT_EQ(xRead.Consumed(), 0u);
        EXPECT_EQ(xRead.mesh->GetNumPolys(), 0u);
        EXPECT_EQ(xRead.mesh->GetNumVertices(), 0u);
        EXPECT_EQ(xRead.mesh->GetPolys(), nullptr);
        // An empty mesh answers nothing.
        Tavik_LOS_InputData xInput;
        xInput.Initialise({1.5f, 0.5f, -5}, {0, 0, 1}, Tavik_LOS_InputData::NO_GUID);
        Tavik_LOS_OutputData xOutput;
        xOutput.Reset(100.0f);
        EXPECT_FALSE(xRead.mesh->LOSTest({}, Tavik_Matrix_3x3(), xInput, xOutput));
        Tavik_Collision_Poly axPolys[4];
        Tavik_Collision_Poly* pxCursor = axPolys;
        EXPECT_EQ(xRead.mesh->FillPolyArray(4, pxCursor, {}, nullptr), 0);
    }
    // No bytes, or a reader already in error, read nothing and stay where they were.
    Tavik_DataReader xNull(nullptr, 64);
    const Tavik_CollisionMesh xFromNull(xNull);
    EXPECT_FALSE(xFromNull.IsValid());
    Tavik_DataReader xFailed(xGood.data(), static_cast<uint32_t>(xGood.size()));
    xFailed.SetError();
    const Tavik_CollisionMesh xFromFailed(xFailed);
    EXPECT_FALSE(xFromFailed.IsValid());
    EXPECT_EQ(xFailed.GetPosition(), 0u);
}

TEST_F(CollisionMeshTest, TagsItsAllocationsAndLeavesTheTypeStackBalanced) {
    const int iBefore = Tavik_ResourceAllocator::GetResourceStackIndex();
    {
        const ReadMesh xRead(tools::LevelWorldWriter::CollisionMeshBytes(QuadWall()));
        EXPECT_EQ(Tavik_ResourceAllocator::GetResourceStackIndex(), iBefore);
    }
    EXPECT_EQ(Tavik_ResourceAllocator::GetResourceStackIndex(), iBefore);
}

// ---- Polygons for movement -----------------------------------------------------------------------------

TEST_F(CollisionMeshTest, FillPolyArraySplitsQuadsSkipsNotSolidAndStopsInsideAQuad) {
    CollisionMeshData xData = QuadWall();
    xData.vertices.push_back({5, 5, 5});
    // Polygon 0: a triangle with flag 0x4; polygon 1: the quad; polygon 2: a triangle whose material
    // adds 0x4; polygon 3: a plain triangle.
    xData.polygons.insert(xData.polygons.begin(), CollisionPolygon{{0, 1, 4, CollisionPolygon::kTriangle}});
    xData.polygons.push_back(CollisionPolygon{{1, 2, 4, CollisionPolygon::kTriangle}});
    xData.polygons.push_back(CollisionPolygon{{2, 3, 4, CollisionPolygon::kTriangle}});
    xData.polygonFlags = {0x0004, 0, 0, 0};
    xData.polygonMaterials = {-1, 0, 2, 0};
    const ReadMesh xRead(tools::LevelWorldWriter::CollisionMeshBytes(xData));
    ASSERT_TRUE(xRead.mesh->IsValid());

    Tavik_Collision_Poly axPolys[8] = {};
    Tavik_Collision_Poly* pxCursor = axPolys;
    ASSERT_EQ(xRead.mesh->FillPolyArray(8, pxCursor, {10, 0, 0}, nullptr), 3);
    ExpectVector(axPolys[0].m_axVertex[0], {10, 0, 0});
    ExpectVector(axPolys[0].m_axVertex[2], {12, 2, 0});
    // The quad's second half is (P2, P3, P0), with the first half's normal.
    ExpectVector(axPolys[1].m_axVertex[0], {12, 2, 0});
    ExpectVector(axPolys[1].m_axVertex[1], {10, 2, 0});
    ExpectVector(axPolys[1].m_axVertex[2], {10, 0, 0});
    ExpectVector(axPolys[1].m_xNormal, {0, 0, 1});
    ExpectVector(axPolys[2].m_axVertex[0], {12, 2, 0});
    ExpectVector(axPolys[2].m_axVertex[2], {15, 5, 5});

    // A limit of 1 stops between the quad's halves.
    pxCursor = axPolys;
    EXPECT_EQ(xRead.mesh->FillPolyArray(1, pxCursor, {}, nullptr), 1);
    EXPECT_EQ(pxCursor, axPolys + 1);
}

TEST_F(CollisionMeshTest, FillPolyArrayTurnsTheMesh) {
    const ReadMesh xRead(tools::LevelWorldWriter::CollisionMeshBytes(QuadWall()));
    // Half a turn about y: x → -x, z → -z.
    const Tavik_Matrix_3x3 xHalfTurn(-1, 0, 0, 0, 1, 0, 0, 0, -1);
    Tavik_Collision_Poly axPolys[2];
    Tavik_Collision_Poly* pxCursor = axPolys;
    ASSERT_EQ(xRead.mesh->FillPolyArray(2, pxCursor, {0, 0, 3}, &xHalfTurn), 2);
    ExpectVector(axPolys[0].m_axVertex[1], {-2, 0, 3});
    ExpectVector(axPolys[0].m_xNormal, {0, 0, -1});
}

// ---- Line of sight -------------------------------------------------------------------------------------

// Through the wall's second half (y > x), from behind it (z < 0 looking along +z hits the back face).
Tavik_LOS_InputData RayThroughSecondHalf(uint32_t uOptions = 0) {
    Tavik_LOS_InputData xInput;
    xInput.Initialise({0.5f, 1.5f, -4}, {0, 0, 1}, Tavik_LOS_InputData::NO_GUID);
    xInput.m_uOptions = uOptions;
    return xInput;
}

TEST_F(CollisionMeshTest, LOSTestFindsTheQuadsSecondHalfOnEitherFace) {
    CollisionMeshData xData = QuadWall();
    xData.polygonMaterials = {0};
    xData.polygonFlags = {0x0300};
    const ReadMesh xRead(tools::LevelWorldWriter::CollisionMeshBytes(xData));
    Tavik_LOS_OutputData xOutput;
    xOutput.Reset(100.0f);
    ASSERT_TRUE(xRead.mesh->LOSTest({0, 0, 1}, Tavik_Matrix_3x3(), RayThroughSecondHalf(), xOutput));
    EXPECT_NEAR(xOutput.m_fDistance, 5.0f, 1e-5f);
    // The mesh test takes both faces; the normal is the polygon's own.
    ExpectVector(xOutput.m_xNormal, {0, 0, 1});
    EXPECT_EQ(xOutput.m_uPolyFlags, 0x0300);
    EXPECT_EQ(xOutput.m_sMaterial, m_iPlain);
    EXPECT_EQ(xOutput.m_iPart, -1);
    EXPECT_EQ(xOutput.m_iSubPart, -1);
}

TEST_F(CollisionMeshTest, QuadFirstHalfBehindTheBestStillTestsTheSecondHalf) {
    // Polygon 0: a flat triangle at z = 1.1. Polygon 1: a quad folded along its diagonal P0-P2 so
    // that both halves lie across the ray: its first half at z = 1.25 (behind the triangle), its
    // second half at z = 1.0 (in front of it).
    CollisionMeshData xData;
    xData.vertices = {{-5, -5, 1.1f}, {5, -5, 1.1f}, {0, 5, 1.1f}, {0, 0, 0}, {2, 1, 5}, {0, 2, 0}, {1, 1, 2}};
    xData.polygons = {CollisionPolygon{{0, 1, 2, CollisionPolygon::kTriangle}}, CollisionPolygon{{3, 4, 5, 6}}};
    const ReadMesh xRead(tools::LevelWorldWriter::CollisionMeshBytes(xData));
    Tavik_LOS_InputData xInput;
    xInput.Initialise({0.5f, 1, -4}, {0, 0, 1}, Tavik_LOS_InputData::NO_GUID);
    Tavik_LOS_OutputData xOutput;
    xOutput.Reset(100.0f);
    ASSERT_TRUE(xRead.mesh->LOSTest({}, Tavik_Matrix_3x3(), xInput, xOutput));
    EXPECT_NEAR(xOutput.m_fDistance, 5.0f, 1e-5f);
}

TEST_F(CollisionMeshTest, OptionBitsChooseSphereBeforeBoxBeforePolygons) {
    // The box reaches past the wall's quad in x and y and from z = 0 to 0.001; a radius of 10 makes
    // the sphere easy to tell apart.
    CollisionMeshData xData = QuadWall();
    xData.box = Tavik_Bounding_Box(-1, 3, -1, 3, 0, 0);
    xData.radius = 10.0f;
    const ReadMesh xRead(tools::LevelWorldWriter::CollisionMeshBytes(xData));
    const Tavik_Vector_3 xSphereCentre = xRead.mesh->GetBoundingBox().GetCentre();
    struct Row {
        const char* name;
        uint32_t options;
        Tavik_Vector_3 origin;
        float distance;
    };
    const Row kRows[] = {
        {"SphereWinsOverCoarse", 0xC0000000u, {1, 1, -20}, 20.0f - 10.0f + xSphereCentre.z},
        {"Sphere", 0x40000000u, {1, 1, -20}, 20.0f - 10.0f + xSphereCentre.z},
        {"CoarseBox", 0x80000000u, {1, 1, -20}, 20.0f},
        {"Polygons", 0, {1, 1, -20}, 20.0f},
        // Inside the box but outside the quad: only the box test hits.
        {"CoarseHitsBesideTheQuad", 0x80000000u, {2.5f, 2.5f, -20}, 20.0f},
    };
    for (const Row& xRow : kRows) {
        SCOPED_TRACE(xRow.name);
        Tavik_LOS_InputData xInput;
        xInput.Initialise(xRow.origin, {0, 0, 1}, Tavik_LOS_InputData::NO_GUID);
        xInput.m_uOptions = xRow.options;
        Tavik_LOS_OutputData xOutput;
        xOutput.Reset(100.0f);
        ASSERT_TRUE(xRead.mesh->LOSTest({}, Tavik_Matrix_3x3(), xInput, xOutput));
        EXPECT_NEAR(xOutput.m_fDistance, xRow.distance, 1e-4f);
    }
    // There the polygon test misses.
    Tavik_LOS_InputData xInput;
    xInput.Initialise({2.5f, 2.5f, -20}, {0, 0, 1}, Tavik_LOS_InputData::NO_GUID);
    Tavik_LOS_OutputData xOutput;
    xOutput.Reset(100.0f);
    EXPECT_FALSE(xRead.mesh->LOSTest({}, Tavik_Matrix_3x3(), xInput, xOutput));
}

TEST_F(CollisionMeshTest, IgnoreMaskAppliesToPolygonFlagsAndMaterialBits) {
    // Polygon 0 near (z = 0): material that rays pass through; polygon 1 farther (z = 2): plain.
    CollisionMeshData xData;
    xData.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 2}, {4, 0, 2}, {0, 4, 2}};
    xData.polygons = {CollisionPolygon{{0, 1, 2, CollisionPolygon::kTriangle}},
                      CollisionPolygon{{3, 4, 5, CollisionPolygon::kTriangle}}};
    xData.polygonMaterials = {1, 0};
    const ReadMesh xRead(tools::LevelWorldWriter::CollisionMeshBytes(xData));
    ASSERT_EQ(xRead.mesh->GetPolyFlagsWithMaterial(0), 0x0008);

    Tavik_LOS_InputData xInput;
    xInput.Initialise({1, 1, -3}, {0, 0, 1}, Tavik_LOS_InputData::NO_GUID);
    Tavik_LOS_OutputData xOutput;
    xOutput.Reset(100.0f);
    ASSERT_TRUE(xRead.mesh->LOSTest({}, Tavik_Matrix_3x3(), xInput, xOutput));
    EXPECT_NEAR(xOutput.m_fDistance, 5.0f, 1e-5f);

    xInput.Initialise({1, 1, -3}, {0, 0, 1}, Tavik_LOS_InputData::NO_GUID, 1.0e30f, false, 0u);
    xOutput.Reset(100.0f);
    ASSERT_TRUE(xRead.mesh->LOSTest({}, Tavik_Matrix_3x3(), xInput, xOutput));
    EXPECT_NEAR(xOutput.m_fDistance, 3.0f, 1e-5f);
    EXPECT_EQ(xOutput.m_uPolyFlags, 0x0008);
    EXPECT_EQ(xOutput.m_sMaterial, m_iShootThrough);
}

TEST_F(CollisionMeshTest, PolygonsBehindTheOriginOrBeyondTheOutputDoNotCount) {
    const ReadMesh xRead(tools::LevelWorldWriter::CollisionMeshBytes(QuadWall()));
    Tavik_LOS_InputData xInput;
    // Starting past the wall, looking away from it (the box is behind too).
    xInput.Initialise({1.5f, 0.5f, 1}, {0, 0, 1}, Tavik_LOS_InputData::NO_GUID);
    Tavik_LOS_OutputData xOutput;
    xOutput.Reset(100.0f);
    EXPECT_FALSE(xRead.mesh->LOSTest({}, Tavik_Matrix_3x3(), xInput, xOutput));

    // A hit at 4 when the output already holds 3.
    xInput.Initialise({1.5f, 0.5f, -4}, {0, 0, 1}, Tavik_LOS_InputData::NO_GUID);
    xOutput.Reset(3.0f);
    EXPECT_FALSE(xRead.mesh->LOSTest({}, Tavik_Matrix_3x3(), xInput, xOutput));
    EXPECT_EQ(xOutput.m_fDistance, 3.0f);
}

TEST_F(CollisionMeshTest, TurnedAndMovedMeshGivesAWorldNormal) {
    const ReadMesh xRead(tools::LevelWorldWriter::CollisionMeshBytes(QuadWall()));
    // A quarter turn about y: the wall's plane z = 0 becomes x = const, its normal +z becomes +x.
    const Tavik_Matrix_3x3 xQuarterTurn(0, 0, 1, 0, 1, 0, -1, 0, 0);
    Tavik_LOS_InputData xInput;
    xInput.Initialise({10, 0.5f, -1}, {-1, 0, 0}, Tavik_LOS_InputData::NO_GUID);
    Tavik_LOS_OutputData xOutput;
    xOutput.Reset(100.0f);
    ASSERT_TRUE(xRead.mesh->LOSTest({5, 0, 0}, xQuarterTurn, xInput, xOutput));
    EXPECT_NEAR(xOutput.m_fDistance, 5.0f, 1e-5f);
    ExpectVector(xOutput.m_xNormal, {1, 0, 0});
}

}  // namespace Tavik_CollisionMesh_test_scope
}  // namespace
