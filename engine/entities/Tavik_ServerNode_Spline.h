// Level entity type 59: a smooth path through a list of points, with an orientation at each inner
// point and the distance along the path at each. Users ask for the position (and orientation) at a
// proportion of its length; the path runs from the second point to the last but one, the end points
// only shaping it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/entities/Tavik_ServerEntity_Node.h"

class Tavik_ServerNode_Spline : public Tavik_ServerEntity_Node {
public:
    static constexpr uint16_t kClassification = 59;
    static constexpr int32_t kRecordVersion = 0;
    static constexpr uint32_t kFlag = 0x80000000u;
    static constexpr uint16_t kMessageClearFlag = 66;
    static constexpr uint16_t kMessageSetFlag = 67;
    // Fewer points make no path at all; a usable one has 4 or more.
    static constexpr int32_t kMinimumPoints = 2;
    // Quaternions closer than this are blended straight rather than along the sphere.
    static constexpr float kSlerpLimit = 0.99945068359375f;

    explicit Tavik_ServerNode_Spline(uint32_t guid);
    ~Tavik_ServerNode_Spline() override;

    static Tavik_ServerNode_Spline* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // 66 clears the spline's flag, 67 sets it; the rest is the node's.
    bool HandleMessage(const Tavik_Message* message) override;
    // Its own version word; version 0 then the node's record and the path. A point count below 2, or
    // arrays that do not fit in the record, fail the read (stream in error).
    bool ReadFromChunkStream(Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    // The position (and, when asked, the orientation) at a proportion (clamped to 0 to 1) of the path.
    // A path of 2 or 3 points answers its first point (and no turn).
    virtual void GetPositionFromProportion(float proportion, Tavik_Vector_3& position, Tavik_Quat* orientation) const;

    uint32_t GetSplineFlags() const { return m_uSplineFlags; }
    int32_t GetPointCount() const { return m_iPointCount; }
    const Tavik_Vector_3* GetPoints() const { return m_pxPoints; }
    const Tavik_Quat* GetOrientations() const { return m_pxOrientations; }
    const float* GetDistances() const { return m_pfDistances; }
    uint32_t GetGuid(int index) const { return index >= 0 && index < 3 ? m_auGuids[index] : kGuidNone; }
    using Tavik_Entity::GetGuid;
    float GetValue() const { return m_fValue; }

    // Replaces the path (for code that builds one); false when memory runs out or fewer than 2 points.
    bool SetPath(int32_t pointCount, const Tavik_Vector_3* points, const Tavik_Quat* orientations, const float* distances);

protected:
    Tavik_ServerNode_Spline(uint32_t guid, uint16_t classification);

    uint32_t m_uSplineFlags = 0;
    uint32_t m_auGuids[3] = {kGuidNone, kGuidNone, kGuidNone};
    float m_fValue = 0.0f;
    int32_t m_iPointCount = 0;
    Tavik_Vector_3* m_pxPoints = nullptr;
    Tavik_Quat* m_pxOrientations = nullptr;
    float* m_pfDistances = nullptr;

private:
    void FreePath();
};
