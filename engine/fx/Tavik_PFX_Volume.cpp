/*
 * Moves a source's emission volume between its stored form and memory, and draws random points
 * inside it or on its surface. The readers and writers share one layout: kind, flags, then as many
 * floats as a small table gives for the kind, taken from the box's fields in the order ShapeFloat
 * fixes. The readers change the volume only after the last float has arrived, so a failed read
 * leaves it as it was. Points use the caller's generator, and how many draws one takes depends on
 * the kind and, for the round shapes, on chance.
 */
#include "engine/fx/Tavik_PFX_Volume.h"

#include <cmath>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// Number of shape floats by kind. A kind must be checked against KIND_COUNT before it indexes this
// table. An ellipsoid has 3, so SizeOfKind gives 8 + 4 * 3 = 20 bytes.
constexpr uint32_t kShapeFloats[Tavik_PFX_Volume::KIND_COUNT] = {0, 6, 1, 3};

// The generator's own fraction, which stays below 1 where the plain quotient would round up to it.
float Draw(Tavik_RandomGenerator& xGenerator) { return xGenerator.GetUniformFloat(); }

// Three draws of 2u - 1 until the point lies in the unit ball (and, for a surface, not too near its
// centre to be turned into a direction), then normalised for a surface.
Tavik_Vector_3 PointInUnitBall(Tavik_RandomGenerator& xGenerator, bool bSurface) {
    // A point of the cube falls in the ball with a chance of pi / 6, about 52 percent, so about
    // two rounds are needed on average. Rejecting the rest keeps the spread even; normalising
    // every cube point would crowd the directions of the cube's corners.
    Tavik_Vector_3 xPoint;
    for (;;) {
        xPoint.x = 2.0f * Draw(xGenerator) - 1.0f;
        xPoint.y = 2.0f * Draw(xGenerator) - 1.0f;
        xPoint.z = 2.0f * Draw(xGenerator) - 1.0f;
        const float fSquared = xPoint.LengthSquared();
        if (fSquared <= 1.0f && (!bSurface || fSquared >= 0.01f)) {
            break;
        }
    }
    if (bSurface) {
        xPoint.Normalise();
    }
    return xPoint;
}

// Index 0 is minX, 1 is maxX, 2 is minY and so on. An ellipsoid's three floats therefore land in
// minX, maxX and minY, where GetRadii looks for them. The const overload below must keep the same
// order, or a written volume would not read back.
float* ShapeFloat(Tavik_Bounding_Box& xBox, uint32_t uIndex) {
    float* const apfFloats[6] = {&xBox.minX, &xBox.maxX, &xBox.minY, &xBox.maxY, &xBox.minZ, &xBox.maxZ};
    return apfFloats[uIndex];
}
float ShapeFloat(const Tavik_Bounding_Box& xBox, uint32_t uIndex) {
    const float afFloats[6] = {xBox.minX, xBox.maxX, xBox.minY, xBox.maxY, xBox.minZ, xBox.maxZ};
    return afFloats[uIndex];
}

}  // namespace

uint32_t Tavik_PFX_Volume::SizeOfKind(uint32_t uKind) {
    return uKind < KIND_COUNT ? 8u + 4u * kShapeFloats[uKind] : 0u;
}

bool Tavik_PFX_Volume::ProcessFromFileHandle(Tavik_Chunk_Stream& xStream) {
    uint32_t uKind = 0;
    uint32_t uFlags = 0;
    // The kind is tested last, once it has been read, but before it indexes the table below.
    if (!Tavik_ReadChunkU32(xStream, uKind) || !Tavik_ReadChunkU32(xStream, uFlags) || uKind >= KIND_COUNT) {
        return false;
    }
    // Fields that the kind does not store stay 0.
    Tavik_Bounding_Box xBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    for (uint32_t u = 0; u < kShapeFloats[uKind]; ++u) {
        if (!Tavik_ReadChunkFloat(xStream, *ShapeFloat(xBox, u))) {
            return false;
        }
    }
    m_uKind = uKind;
    m_uFlags = uFlags;
    m_xBox = xBox;
    return true;
}

// The same steps as ProcessFromFileHandle on a memory buffer; a change of layout must be made in
// both, and in the two writers.
bool Tavik_PFX_Volume::ProcessFromChunkBuffer(Tavik_DataReader& xReader) {
    uint32_t uKind = 0;
    uint32_t uFlags = 0;
    if (!xReader.ReadU32(uKind) || !xReader.ReadU32(uFlags) || uKind >= KIND_COUNT) {
        return false;
    }
    Tavik_Bounding_Box xBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    for (uint32_t u = 0; u < kShapeFloats[uKind]; ++u) {
        if (!xReader.ReadFloat(*ShapeFloat(xBox, u))) {
            return false;
        }
    }
    m_uKind = uKind;
    m_uFlags = uFlags;
    m_xBox = xBox;
    return true;
}

// After a failure part of the volume may already be in the writer, because nothing is taken back.
bool Tavik_PFX_Volume::FillInChunkBuffer(Tavik_DataWriter& xWriter) const {
    if (m_uKind >= KIND_COUNT || !xWriter.WriteU32(m_uKind) || !xWriter.WriteU32(m_uFlags)) {
        return false;
    }
    for (uint32_t u = 0; u < kShapeFloats[m_uKind]; ++u) {
        if (!xWriter.WriteFloat(ShapeFloat(m_xBox, u))) {
            return false;
        }
    }
    return true;
}

bool Tavik_PFX_Volume::WriteToChunkStream(Tavik_Chunk_Stream& xStream) const {
    if (m_uKind >= KIND_COUNT || !xStream.WriteU32(m_uKind) || !xStream.WriteU32(m_uFlags)) {
        return false;
    }
    for (uint32_t u = 0; u < kShapeFloats[m_uKind]; ++u) {
        if (!xStream.WriteFloat(ShapeFloat(m_xBox, u))) {
            return false;
        }
    }
    return true;
}

// Only FLAG_SURFACE is looked at here; the point is given in the volume's own axes, with no turn
// applied for FLAG_ROTATE.
Tavik_Vector_3 Tavik_PFX_Volume::GeneratePointInVolume(Tavik_RandomGenerator& xGenerator) const {
    const bool bSurface = (m_uFlags & FLAG_SURFACE) != 0;
    switch (m_uKind) {
        case KIND_BOX: {
            const Tavik_Vector_3 xMin = m_xBox.GetMin();
            const Tavik_Vector_3 xMax = m_xBox.GetMax();
            Tavik_Vector_3 xPoint;
            if (!bSurface) {
                for (int iAxis = 0; iAxis < 3; ++iAxis) {
                    xPoint[iAxis] = xMin[iAxis] + (xMax[iAxis] - xMin[iAxis]) * Draw(xGenerator);
                }
                return xPoint;
            }
            // Each face equally likely whatever its size.
            const uint32_t uFace = (xGenerator.Step() >> 1) % 6u;
            // Faces 2a and 2a + 1 are the low and high sides of axis a. Face 3, for example, pins
            // y to its maximum, and x and z are drawn.
            for (int iAxis = 0; iAxis < 3; ++iAxis) {
                if (uFace == static_cast<uint32_t>(2 * iAxis)) {
                    xPoint[iAxis] = xMin[iAxis];
                } else if (uFace == static_cast<uint32_t>(2 * iAxis + 1)) {
                    xPoint[iAxis] = xMax[iAxis];
                } else {
                    xPoint[iAxis] = xMin[iAxis] + (xMax[iAxis] - xMin[iAxis]) * Draw(xGenerator);
                }
            }
            return xPoint;
        }
        case KIND_SPHERE:
            return PointInUnitBall(xGenerator, bSurface) * GetRadius();
        case KIND_ELLIPSOID: {
            // Stretching the unit point by the radii keeps a surface point on the ellipsoid's
            // surface.
            const Tavik_Vector_3 xUnit = PointInUnitBall(xGenerator, bSurface);
            const Tavik_Vector_3 xRadii = GetRadii();
            return {xUnit.x * xRadii.x, xUnit.y * xRadii.y, xUnit.z * xRadii.z};
        }
        default:
            return {};
    }
}
