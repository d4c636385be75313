/*
 * Turns a stored collision mesh into arrays and answers placement and line-of-sight queries from
 * them. The constructor goes through Read, which checks sizes and vertex indices, so the query
 * code can follow a polygon's indices without checking again; a failed read is rolled back to an
 * empty mesh. Flags and materials come from the per-polygon arrays where these exist and otherwise
 * from the object, and a material's flag bits are merged in at query time. Ray tests move the ray
 * into mesh space, while FillPolyArray moves vertices out to the world.
 */
#include "engine/physics/Tavik_CollisionMesh.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Material_System.h"

namespace {

// Fixed fields between the version word and the vertices: four counts and switches, flags, material,
// the box and the radius.
constexpr uint32_t kHeaderBytesAfterVersion = 4 * 4 + 2 + 2 + 6 * 4 + 4;
// Sizes in the stored data, not sizeof the C++ types; they serve the byte count that Read makes
// before allocating.
constexpr uint32_t kVertexBytes = 3 * 4;
constexpr uint32_t kPolygonBytes = 4 * 2;

// Version 3 data numbered the flags differently; only four old bits survive.
uint16_t ConvertVersion3Flags(uint16_t uOld) {
    // Bits without a counterpart are dropped: an old value of 0x0421 becomes 0x0005, from 0x0400
    // and 0x0020.
    uint16_t uNew = 0;
    if ((uOld & 0x0400u) != 0) uNew |= 0x0001u;
    if ((uOld & 0x0200u) != 0) uNew |= 0x0002u;
    if ((uOld & 0x0020u) != 0) uNew |= 0x0004u;
    if ((uOld & 0x0040u) != 0) uNew |= 0x0008u;
    return uNew;
}

// Version 4 data kept the surface kinds in bits 4-7; they now also live in bits 8-11.
uint16_t ConvertVersion4Flags(uint16_t uOld) { return static_cast<uint16_t>(uOld | ((uOld & 0x00F0u) << 4)); }

// File material numbers below 1000 name the file's own materials; -1 and engine ids stay as they are.
int16_t ConvertMaterial(int16_t sFileMaterial) {
    // 999 is still converted and 1000 is kept. Negative numbers other than -1 also go through the
    // conversion.
    if (sFileMaterial == -1 || sFileMaterial >= 1000) {
        return sFileMaterial;
    }
    return static_cast<int16_t>(Tavik_Material_System::ConvertIndex(sFileMaterial));
}

}  // namespace

Tavik_CollisionMesh::Tavik_CollisionMesh(Tavik_DataReader& xReader) {
    // A reader of its own over what remains, so that a refused mesh leaves the caller's reader untouched.
    Tavik_DataReader xOwn(xReader.GetCurrent(), xReader.BytesLeft());
    m_bValid = Read(xOwn);
    // Read can fail after it has set the box, the flags or some of the arrays, so everything it
    // may have touched goes back to the empty state.
    if (!m_bValid) {
        FreeArrays();
        m_xBoundingBox = Tavik_Bounding_Box();
        m_fRadius = 0.0f;
        m_uPolyFlags = 0;
        m_sMaterial = -1;
        return;
    }
    // The private reader started at the caller's position, so its own position is the number of
    // bytes consumed. For data older than FIRST_VERSION that is just the 4 bytes of the version
    // word.
    xReader.Skip(xOwn.GetPosition());
}

Tavik_CollisionMesh::~Tavik_CollisionMesh() { FreeArrays(); }

// Runs from the destructor and also after a failed read, in which case the destructor calls it a
// second time. The pointers must therefore be nulled here, or the arrays would be deleted twice.
void Tavik_CollisionMesh::FreeArrays() {
    // The same resource type is pushed around the allocations in Read. Each push needs its pop.
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_COLLISION_MESH);
    delete[] m_pxVertices;
    delete[] m_pxPolys;
    delete[] m_puPolyFlags;
    delete[] m_psPolyMaterials;
    Tavik_ResourceAllocator::PopResource();
    m_pxVertices = nullptr;
    m_pxPolys = nullptr;
    m_puPolyFlags = nullptr;
    m_psPolyMaterials = nullptr;
    m_uNumVertices = 0;
    m_uNumPolys = 0;
}

// Fills the members in stored order. On false they may be half set, and the constructor is
// responsible for clearing them.
bool Tavik_CollisionMesh::Read(Tavik_DataReader& xReader) {
    uint32_t uVersion = 0;
    if (!xReader.ReadU32(uVersion)) {
        return false;
    }
    if (uVersion < FIRST_VERSION) {
        return true;
    }
    // One check covers the whole fixed block: 16 + 2 + 2 + 24 + 4 = 48 bytes.
    if (!xReader.HasRoomFor(1, kHeaderBytesAfterVersion)) {
        return false;
    }
    uint32_t uNumVertices = 0;
    uint32_t uNumPolys = 0;
    uint32_t uHasPolyFlags = 0;
    uint32_t uHasPolyMaterials = 0;
    uint16_t uFlags = 0;
    int16_t sMaterial = -1;
    xReader >> uNumVertices >> uNumPolys >> uHasPolyFlags >> uHasPolyMaterials >> uFlags >> sMaterial;
    Tavik_Bounding_Box xBox;
    xReader >> xBox.minX >> xBox.maxX >> xBox.minY >> xBox.maxY >> xBox.minZ >> xBox.maxZ;
    float fRadius = 0.0f;
    xReader >> fRadius;

    // Every array must fit in what remains before any of them is allocated.
    const uint64_t uArrayBytes = static_cast<uint64_t>(uNumVertices) * kVertexBytes +
                                 static_cast<uint64_t>(uNumPolys) * kPolygonBytes +
                                 (uHasPolyFlags != 0 ? static_cast<uint64_t>(uNumPolys) * 2 : 0) +
                                 (uHasPolyMaterials != 0 ? static_cast<uint64_t>(uNumPolys) * 2 : 0);
    // The sum is 64-bit, so huge counts cannot wrap to a small total. 8 vertices and 6 polygons
    // with both optional arrays need 96 + 48 + 12 + 12 = 168 bytes.
    if (xReader.IsInError() || uArrayBytes > xReader.BytesLeft()) {
        return false;
    }

    m_xBoundingBox = xBox;
    // A flat mesh, such as a level floor, gets a box 0.001 thick. The radius is taken from the
    // data and not recomputed from the box.
    ResetBB();
    m_fRadius = fRadius;
    // Only version 3 takes the conversion, as older data has already returned. The object's own
    // flags are not widened for version 4, unlike the per-polygon ones below.
    m_uPolyFlags = uVersion < 4 ? ConvertVersion3Flags(uFlags) : uFlags;
    m_sMaterial = ConvertMaterial(sMaterial);

    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_COLLISION_MESH);
    // With nothrow a failed allocation shows up as null and is refused below. An optional array
    // also stays null when its switch is 0, and the later code takes that null to mean that the
    // object's value applies.
    if (uNumVertices > 0) m_pxVertices = new (std::nothrow) Tavik_Vector_3[uNumVertices];
    if (uNumPolys > 0) m_pxPolys = new (std::nothrow) Polygon[uNumPolys];
    if (uNumPolys > 0 && uHasPolyFlags != 0) m_puPolyFlags = new (std::nothrow) uint16_t[uNumPolys];
    if (uNumPolys > 0 && uHasPolyMaterials != 0) m_psPolyMaterials = new (std::nothrow) int16_t[uNumPolys];
    Tavik_ResourceAllocator::PopResource();
    // A null pointer is a failure only where an array was asked for; a mesh with no vertices and
    // no polygons passes.
    if ((uNumVertices > 0 && m_pxVertices == nullptr) || (uNumPolys > 0 && m_pxPolys == nullptr) ||
        (uNumPolys > 0 && uHasPolyFlags != 0 && m_puPolyFlags == nullptr) ||
        (uNumPolys > 0 && uHasPolyMaterials != 0 && m_psPolyMaterials == nullptr)) {
        return false;
    }
    // The counts are set only once every requested array exists, so they do not describe an array
    // that failed to allocate.
    m_uNumVertices = uNumVertices;
    m_uNumPolys = uNumPolys;

    for (uint32_t uVertex = 0; uVertex < uNumVertices; ++uVertex) {
        xReader >> m_pxVertices[uVertex];
    }
    for (uint32_t uPoly = 0; uPoly < uNumPolys; ++uPoly) {
        Polygon& xPoly = m_pxPolys[uPoly];
        xReader >> xPoly.m_auVertex[0] >> xPoly.m_auVertex[1] >> xPoly.m_auVertex[2] >> xPoly.m_auVertex[3];
        // Every index is checked here so that no query ever indexes past the vertices.
        for (int iCorner = 0; iCorner < 4; ++iCorner) {
            const uint16_t uIndex = xPoly.m_auVertex[iCorner];
            // NO_VERTEX is allowed in the fourth corner only. In the first three it is an ordinary
            // index and has to pass the range check.
            if (iCorner == 3 && uIndex == NO_VERTEX) {
                continue;
            }
            if (uIndex >= uNumVertices) {
                return false;
            }
        }
    }
    if (m_puPolyFlags != nullptr) {
        for (uint32_t uPoly = 0; uPoly < uNumPolys; ++uPoly) {
            uint16_t uPolyFlags = 0;
            xReader >> uPolyFlags;
            // Version 3 flags are rebuilt and version 4 flags widened, for example 0x0031 to
            // 0x0331. Later versions are stored as read.
            if (uVersion < 4) {
                uPolyFlags = ConvertVersion3Flags(uPolyFlags);
            } else if (uVersion == 4) {
                uPolyFlags = ConvertVersion4Flags(uPolyFlags);
            }
            m_puPolyFlags[uPoly] = uPolyFlags;
        }
    }
    if (m_psPolyMaterials != nullptr) {
        for (uint32_t uPoly = 0; uPoly < uNumPolys; ++uPoly) {
            int16_t sPolyMaterial = -1;
            xReader >> sPolyMaterial;
            m_psPolyMaterials[uPoly] = ConvertMaterial(sPolyMaterial);
        }
    }
    // Read errors from the array loops are looked at once, here, and refuse the whole mesh.
    return !xReader.IsInError();
}

uint16_t Tavik_CollisionMesh::GetPolyFlags(uint32_t uPoly) const {
    return m_puPolyFlags != nullptr ? m_puPolyFlags[uPoly] : m_uPolyFlags;
}

int16_t Tavik_CollisionMesh::GetPolyMaterial(uint32_t uPoly) const {
    return m_psPolyMaterials != nullptr ? m_psPolyMaterials[uPoly] : m_sMaterial;
}

// Lets a material make a polygon ignored or not solid even when the polygon's own flags do not:
// own flags 0x0001 with material bits 0x0008 give 0x0009.
uint16_t Tavik_CollisionMesh::GetPolyFlagsWithMaterial(uint32_t uPoly) const {
    return static_cast<uint16_t>(GetPolyFlags(uPoly) |
                                 Tavik_Material_System::GetCollisionPolyFlags(GetPolyMaterial(uPoly)));
}

// The corner order decides the side the normal points to: (0,0,0), (1,0,0), (0,0,1) gives
// (0,-1,0). A quad's fourth corner plays no part.
Tavik_Vector_3 Tavik_CollisionMesh::GetPolyNormal(uint32_t uPoly) const {
    const Polygon& xPoly = m_pxPolys[uPoly];
    const Tavik_Vector_3& xP0 = m_pxVertices[xPoly.m_auVertex[0]];
    const Tavik_Vector_3& xP1 = m_pxVertices[xPoly.m_auVertex[1]];
    const Tavik_Vector_3& xP2 = m_pxVertices[xPoly.m_auVertex[2]];
    return UnitOrUnchanged((xP1 - xP0).Cross(xP2 - xP0));
}

// The limit counts triangles, not polygons: three solid quads with a limit of 5 give two whole
// quads and the first half of the third.
int32_t Tavik_CollisionMesh::FillPolyArray(int32_t iMaxPolys, Tavik_Collision_Poly*& pxPolyCursor,
                                           const Tavik_Vector_3& xPosition,
                                           const Tavik_Matrix_3x3* pxOrientation) const {
    if (iMaxPolys <= 0 || pxPolyCursor == nullptr) {
        return 0;
    }
    // The turn is applied about the mesh's origin before the position is added; the other order
    // would swing the mesh around the world origin.
    auto Place = [&](uint16_t uVertex) {
        const Tavik_Vector_3& xLocal = m_pxVertices[uVertex];
        return (pxOrientation != nullptr ? pxOrientation->Transform(xLocal) : xLocal) + xPosition;
    };
    int32_t iWritten = 0;
    for (uint32_t uPoly = 0; uPoly < m_uNumPolys && iWritten < iMaxPolys; ++uPoly) {
        if ((GetPolyFlagsWithMaterial(uPoly) & POLY_FLAG_NOT_SOLID) != 0) {
            continue;
        }
        const Polygon& xSource = m_pxPolys[uPoly];
        const Tavik_Vector_3 xP0 = Place(xSource.m_auVertex[0]);
        const Tavik_Vector_3 xP1 = Place(xSource.m_auVertex[1]);
        const Tavik_Vector_3 xP2 = Place(xSource.m_auVertex[2]);
        const Tavik_Vector_3 xNormal = UnitOrUnchanged((xP1 - xP0).Cross(xP2 - xP0));
        Tavik_Collision_Poly& xFirst = *pxPolyCursor;
        xFirst.m_axVertex[0] = xP0;
        xFirst.m_axVertex[1] = xP1;
        xFirst.m_axVertex[2] = xP2;
        xFirst.m_xNormal = xNormal;
        ++pxPolyCursor;
        ++iWritten;
        // The loop condition is tested once per polygon, so the limit must be tested again here,
        // or a quad could write one triangle past the caller's room.
        if (xSource.m_auVertex[3] == NO_VERTEX || iWritten >= iMaxPolys) {
            continue;
        }
        Tavik_Collision_Poly& xSecond = *pxPolyCursor;
        // Running from P2 through P3 back to P0 keeps the corner order of the first half, so both
        // halves face the same way.
        xSecond.m_axVertex[0] = xP2;
        xSecond.m_axVertex[1] = Place(xSource.m_auVertex[3]);
        xSecond.m_axVertex[2] = xP0;
        xSecond.m_xNormal = xNormal;
        ++pxPolyCursor;
        ++iWritten;
    }
    return iWritten;
}

bool Tavik_CollisionMesh::LOSTest(const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                                  const Tavik_LOS_InputData& xInput, Tavik_LOS_OutputData& xOutput) const {
    if ((xInput.m_uOptions & Tavik_LOS_InputData::OPTION_SPHERE) != 0) {
        return LOSTestSphere(xPosition, xInput, xOutput);
    }
    if ((xInput.m_uOptions & Tavik_LOS_InputData::OPTION_COARSE) != 0) {
        return LOSTestRotatedBB(xPosition, xOrientation, xInput, xOutput);
    }
    return LOSTestPolygons(xPosition, xOrientation, xInput, xOutput);
}

bool Tavik_CollisionMesh::LOSTestPolygons(const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                                          const Tavik_LOS_InputData& xInput, Tavik_LOS_OutputData& xOutput) const {
    // A match on the object's flags drops the whole mesh before any per-polygon flags are looked
    // at.
    if ((xInput.m_uPolyFlagsToIgnore & m_uPolyFlags) != 0) {
        return false;
    }
    // The sphere is centred on the turned box centre, so it needs no change to the ray and comes
    // first as the cheap rejection.
    const Tavik_Vector_3 xSphereCentre = xOrientation.Transform(m_xBoundingBox.GetCentre()) + xPosition;
    float fBoxDistance = 0.0f;
    if (!Tavik_Maths::RayIntersectsSphere(xInput.m_xOrigin, xInput.m_xDirection, xSphereCentre, m_fRadius,
                                          &fBoxDistance) ||
        !(fBoxDistance < xOutput.m_fDistance)) {
        return false;
    }
    // For a rotation the transpose is the inverse. Moving one ray is cheaper than moving each
    // vertex, and because a rotation keeps lengths, local distances compare directly with the
    // world distance in xOutput.
    const Tavik_Vector_3 xLocalOrigin = xOrientation.TransposeTransform(xInput.m_xOrigin - xPosition);
    const Tavik_Vector_3 xLocalDirection = xOrientation.TransposeTransform(xInput.m_xDirection);
    if (!Tavik_Maths::RayIntersectsBoundingBox(xLocalOrigin, xLocalDirection, m_xBoundingBox, &fBoxDistance, nullptr,
                                               nullptr, nullptr) ||
        !(fBoxDistance < xOutput.m_fDistance)) {
        return false;
    }

    // The best hit is kept apart from xOutput, which stays untouched until a winner is known.
    float fBest = 1.0e30f;
    uint32_t uBestPoly = 0;
    bool bFound = false;
    for (uint32_t uPoly = 0; uPoly < m_uNumPolys; ++uPoly) {
        if ((GetPolyFlagsWithMaterial(uPoly) & xInput.m_uPolyFlagsToIgnore) != 0) {
            continue;
        }
        const Polygon& xPoly = m_pxPolys[uPoly];
        const Tavik_Vector_3& xP0 = m_pxVertices[xPoly.m_auVertex[0]];
        const Tavik_Vector_3& xP2 = m_pxVertices[xPoly.m_auVertex[2]];
        float fDistance = Tavik_Maths::RayIntersectsTri(xLocalOrigin, xLocalDirection, xP0,
                                                        m_pxVertices[xPoly.m_auVertex[1]], xP2, nullptr);
        // A negative distance counts as a miss. The strict comparison leaves the earlier polygon
        // in place when two are equally far.
        bool bCounts = fDistance >= 0.0f && fDistance < fBest;
        if (!bCounts && xPoly.m_auVertex[3] != NO_VERTEX) {
            // The same split as in FillPolyArray, so rays and movement meet the same two
            // triangles.
            fDistance = Tavik_Maths::RayIntersectsTri(xLocalOrigin, xLocalDirection, xP2,
                                                      m_pxVertices[xPoly.m_auVertex[3]], xP0, nullptr);
            bCounts = fDistance >= 0.0f && fDistance < fBest;
        }
        if (bCounts) {
            fBest = fDistance;
            uBestPoly = uPoly;
            bFound = true;
        }
    }
    // If an earlier object was hit at 10 and the best polygon here is at 12, the earlier result
    // stands.
    if (!bFound || !(fBest < xOutput.m_fDistance)) {
        return false;
    }
    // The normal is a direction, so it is turned into the world without adding the position.
    xOutput.RecordSurfaceHit(fBest, GetPolyFlagsWithMaterial(uBestPoly), GetPolyMaterial(uBestPoly),
                             xOrientation.Transform(GetPolyNormal(uBestPoly)));
    return true;
}
