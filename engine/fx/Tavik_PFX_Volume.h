// The region in which a source places new particles: a point, a box, a sphere or an ellipsoid, filled
// or only its surface, fixed to the world axes or turned with the source. Stored as big-endian words:
// kind and flags, then the shape by kind (8, 32, 12 or 20 bytes in all). Only kinds 0 to 3 exist; any
// other kind has no size, so its read fails rather than guess one.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
class Tavik_RandomGenerator;

class Tavik_PFX_Volume {
public:
    enum Kind : uint32_t { KIND_POINT = 0, KIND_BOX = 1, KIND_SPHERE = 2, KIND_ELLIPSOID = 3, KIND_COUNT = 4 };
    static constexpr uint32_t FLAG_SURFACE = 0x80000000u;
    static constexpr uint32_t FLAG_ROTATE = 0x40000000u;

    // Reads the stored form from a resource file's chunk (inside an effect template).
    bool ProcessFromFileHandle(Tavik_Chunk_Stream& xStream);
    // Reads and writes the stored form in memory (level and save data of the level's effect entities).
    bool ProcessFromChunkBuffer(Tavik_DataReader& xReader);
    bool FillInChunkBuffer(Tavik_DataWriter& xWriter) const;
    bool WriteToChunkStream(Tavik_Chunk_Stream& xStream) const;
    // Bytes of the stored form: 8, 32, 12 or 20 by kind (0 for a kind that does not exist).
    uint32_t GetChunkBufferSize() const { return SizeOfKind(m_uKind); }
    static uint32_t SizeOfKind(uint32_t uKind);

    // A random point relative to the volume's origin.
    Tavik_Vector_3 GeneratePointInVolume(Tavik_RandomGenerator& xGenerator) const;

    uint32_t m_uKind = KIND_POINT;
    // Box: the box. Sphere: radius in minX. Ellipsoid: radii in minX, maxX, minY.
    Tavik_Bounding_Box m_xBox;
    uint32_t m_uFlags = 0;

    float GetRadius() const { return m_xBox.minX; }
    Tavik_Vector_3 GetRadii() const { return {m_xBox.minX, m_xBox.maxX, m_xBox.minY}; }
    void SetSphere(float fRadius) {
        m_uKind = KIND_SPHERE;
        m_xBox = Tavik_Bounding_Box(fRadius, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    void SetEllipsoid(const Tavik_Vector_3& xRadii) {
        m_uKind = KIND_ELLIPSOID;
        m_xBox = Tavik_Bounding_Box(xRadii.x, xRadii.y, xRadii.z, 0.0f, 0.0f, 0.0f);
    }
    void SetBox(const Tavik_Bounding_Box& xBox) {
        m_uKind = KIND_BOX;
        m_xBox = xBox;
    }
};
