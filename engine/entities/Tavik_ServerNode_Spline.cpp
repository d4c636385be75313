/*
 * Stores a path of points with orientations and distances, and works out a position and turn at
 * any proportion of its length. The path comes from SetPath or the level record. Both build new
 * arrays completely before FreePath drops the old ones, so a failure leaves the old path usable.
 * For n points there are n - 2 orientations, belonging to the inner points, and n - 1 distances.
 * GetPositionFromProportion searches the distances for a segment, then blends four points with
 * CatmullRom and two orientations with Slerp.
 */
#include "engine/entities/Tavik_ServerNode_Spline.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// The uniform Catmull-Rom curve through p1 (t = 0) and p2 (t = 1), shaped by p0 and p3.
Tavik_Vector_3 CatmullRom(const Tavik_Vector_3* p, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    // The factor of a half covers all three terms. At t = 1 they add up to 2 * (p2 - p1), so the
    // result is exactly p2, apart from rounding, and neighbouring segments meet there.
    return p[1] + ((p[2] - p[0]) * t + (p[0] * 2.0f - p[1] * 5.0f + p[2] * 4.0f - p[3]) * t2 +
                   (p[1] * 3.0f - p[0] - p[2] * 3.0f + p[3]) * t3) *
                      0.5f;
}

Tavik_Quat Slerp(const Tavik_Quat& q0, Tavik_Quat q1, float t) {
    float k = q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w;
    // The short way round: q and -q are the same turn.
    if (k <= 0.0f) {
        k = -k;
        q1 = Tavik_Quat(-q1.x, -q1.y, -q1.z, -q1.w);
    }
    float w0 = 1.0f - t;
    float w1 = t;
    // For nearly equal turns the sine comes close to zero and dividing by it breaks down, so from
    // the limit upwards the plain linear weights stay.
    if (k < Tavik_ServerNode_Spline::kSlerpLimit) {
        const float angle = std::acos(k);
        const float sine = std::sin(angle);
        w0 = std::sin((1.0f - t) * angle) / sine;
        w1 = std::sin(t * angle) / sine;
    }
    Tavik_Quat q(w0 * q0.x + w1 * q1.x, w0 * q0.y + w1 * q1.y, w0 * q0.z + w1 * q1.z, w0 * q0.w + w1 * q1.w);
    // Linear weights give a quaternion slightly shorter than unit length, so the result is scaled
    // back. One of almost no length is returned as it is, since its reciprocal would be
    // meaningless.
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (lengthSquared > 1.0e-15f) {
        // One reciprocal-square-root estimate refined by a Newton step, as the console does it.
        float y = 1.0f / std::sqrt(lengthSquared);
        y = 0.5f * y * (3.0f - lengthSquared * y * y);
        q = Tavik_Quat(q.x * y, q.y * y, q.z * y, q.w * y);
    }
    return q;
}

template <class T>
T* AllocateArray(int32_t count) {
    // A count of zero gives null without an allocation, as for the orientations of a two-point
    // path. Callers must therefore tell that null from a failed allocation by the count.
    if (count <= 0) {
        return nullptr;
    }
    Tavik_ResourceAllocator::PushResource(Tavik_ServerEntity_Node::kResourceType);
    T* const array = new (std::nothrow) T[static_cast<uint32_t>(count)];
    Tavik_ResourceAllocator::PopResource();
    return array;
}

}  // namespace

Tavik_ServerNode_Spline::Tavik_ServerNode_Spline(uint32_t guid) : Tavik_ServerNode_Spline(guid, kClassification) {}

Tavik_ServerNode_Spline::Tavik_ServerNode_Spline(uint32_t guid, uint16_t classification)
    : Tavik_ServerEntity_Node(guid, classification) {}

Tavik_ServerNode_Spline::~Tavik_ServerNode_Spline() { FreePath(); }

Tavik_ServerNode_Spline* Tavik_ServerNode_Spline::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    return Create<Tavik_ServerNode_Spline>(guid, data);
}

// Clears the pointers and the count together, because the loops and the position lookup rely on
// the count alone to know what the arrays hold.
void Tavik_ServerNode_Spline::FreePath() {
    delete[] m_pxPoints;
    delete[] m_pxOrientations;
    delete[] m_pfDistances;
    m_pxPoints = nullptr;
    m_pxOrientations = nullptr;
    m_pfDistances = nullptr;
    m_iPointCount = 0;
}

bool Tavik_ServerNode_Spline::HandleMessage(const Tavik_Message* message) {
    // A null message falls through both tests and is left to the base node.
    if (message != nullptr && message->m_usID == kMessageClearFlag) {
        m_uSplineFlags &= ~kFlag;
        return true;
    }
    if (message != nullptr && message->m_usID == kMessageSetFlag) {
        m_uSplineFlags |= kFlag;
        return true;
    }
    return Tavik_ServerEntity_Node::HandleMessage(message);
}

bool Tavik_ServerNode_Spline::SetPath(int32_t pointCount, const Tavik_Vector_3* points, const Tavik_Quat* orientations,
                                      const float* distances) {
    if (pointCount < kMinimumPoints) {
        return false;
    }
    Tavik_Vector_3* const newPoints = AllocateArray<Tavik_Vector_3>(pointCount);
    Tavik_Quat* const newOrientations = AllocateArray<Tavik_Quat>(pointCount - 2);
    float* const newDistances = AllocateArray<float>(pointCount - 1);
    // Two points have no inner point, so null orientations are a failure only above that count.
    // Deleting a null array does nothing, so one clean-up serves every mix of failures.
    if (newPoints == nullptr || newDistances == nullptr || (pointCount > 2 && newOrientations == nullptr)) {
        delete[] newPoints;
        delete[] newOrientations;
        delete[] newDistances;
        return false;
    }
    for (int32_t index = 0; index < pointCount; ++index) {
        newPoints[index] = points[index];
    }
    for (int32_t index = 0; index < pointCount - 2; ++index) {
        newOrientations[index] = orientations[index];
    }
    for (int32_t index = 0; index < pointCount - 1; ++index) {
        newDistances[index] = distances[index];
    }
    // Freed only after copying, so the caller may pass arrays that belong to the current path.
    FreePath();
    m_iPointCount = pointCount;
    m_pxPoints = newPoints;
    m_pxOrientations = newOrientations;
    m_pfDistances = newDistances;
    return true;
}

bool Tavik_ServerNode_Spline::ReadFromChunkStream(Tavik_Chunk_Stream& stream) {
    int32_t version = 0;
    if (stream.IsInError() || !stream.ReadS32(version)) {
        return false;
    }
    // With another version the read ends here as a success: not even the base node's record is
    // taken, and the path stays as it was.
    if (version != kRecordVersion) {
        return true;
    }
    uint32_t flags = 0;
    uint32_t guids[3] = {};
    float value = 0.0f;
    int32_t pointCount = 0;
    if (!Tavik_ServerEntity_Node::ReadFromChunkStream(stream) || !stream.ReadU32(flags) || !stream.ReadU32(guids[0]) ||
        !stream.ReadU32(guids[1]) || !stream.ReadU32(guids[2]) || !stream.ReadFloat(value) ||
        !stream.ReadS32(pointCount)) {
        return false;
    }
    // Every point costs a quaternion, a position and a distance (two fewer quaternions and one fewer
    // distance in all): the count is checked against the record before anything is made.
    constexpr int32_t kMostPoints = 0x7FFFFFFF / 32;
    // A quaternion takes 16 bytes, a position 12 and a distance 4, so n points need 32n - 36: 28
    // bytes for two points, 92 for four. The upper bound is tested before the product is formed
    // and keeps it within 32 bits.
    if (pointCount < kMinimumPoints || pointCount > kMostPoints ||
        !Tavik_LevelDataCursor::HasRoomFor(stream, static_cast<uint32_t>(pointCount) * 32u - 36u, 1)) {
        stream.SetError();
        return false;
    }
    Tavik_Vector_3* const points = AllocateArray<Tavik_Vector_3>(pointCount);
    Tavik_Quat* const orientations = AllocateArray<Tavik_Quat>(pointCount - 2);
    float* const distances = AllocateArray<float>(pointCount - 1);
    bool read = points != nullptr && distances != nullptr && (pointCount == 2 || orientations != nullptr);
    // The record holds orientations first, then points, then distances. The read flag stops all
    // three loops at the first failure, and also keeps them from touching an array that was not
    // allocated.
    for (int32_t index = 0; read && index < pointCount - 2; ++index) {
        read = stream.ReadQuat(orientations[index]);
    }
    for (int32_t index = 0; read && index < pointCount; ++index) {
        read = stream.ReadVector3(points[index]);
    }
    for (int32_t index = 0; read && index < pointCount - 1; ++index) {
        read = stream.ReadFloat(distances[index]);
    }
    if (!read) {
        delete[] points;
        delete[] orientations;
        delete[] distances;
        stream.SetError();
        return false;
    }
    // The spline's own fields change only from here on, once every array has been read. The
    // members then own the new arrays.
    FreePath();
    m_uSplineFlags = flags;
    m_auGuids[0] = guids[0];
    m_auGuids[1] = guids[1];
    m_auGuids[2] = guids[2];
    m_fValue = value;
    m_iPointCount = pointCount;
    m_pxPoints = points;
    m_pxOrientations = orientations;
    m_pfDistances = distances;
    return true;
}

bool Tavik_ServerNode_Spline::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    if (!stream.WriteS32(kRecordVersion) || !Tavik_ServerEntity_Node::WriteToChunkStream(stream) ||
        !stream.WriteU32(m_uSplineFlags) || !stream.WriteU32(m_auGuids[0]) || !stream.WriteU32(m_auGuids[1]) ||
        !stream.WriteU32(m_auGuids[2]) || !stream.WriteFloat(m_fValue) || !stream.WriteS32(m_iPointCount)) {
        return false;
    }
    // The three loops follow the order in which ReadFromChunkStream takes the arrays. Without a
    // path the bounds are zero or negative and none of them runs.
    for (int32_t index = 0; index < m_iPointCount - 2; ++index) {
        if (!stream.WriteQuat(m_pxOrientations[index])) {
            return false;
        }
    }
    for (int32_t index = 0; index < m_iPointCount; ++index) {
        if (!stream.WriteVector3(m_pxPoints[index])) {
            return false;
        }
    }
    for (int32_t index = 0; index < m_iPointCount - 1; ++index) {
        if (!stream.WriteFloat(m_pfDistances[index])) {
            return false;
        }
    }
    return true;
}

void Tavik_ServerNode_Spline::GetPositionFromProportion(float proportion, Tavik_Vector_3& position,
                                                        Tavik_Quat* orientation) const {
    const int32_t n = m_iPointCount;
    if (n < 4) {
        // Too short for a curve: the first point, if there is one.
        position = n > 0 ? m_pxPoints[0] : Tavik_Vector_3();
        if (orientation != nullptr) {
            *orientation = Tavik_Quat();
        }
        return;
    }
    // Written as a negated test so that a NaN also becomes 0.
    if (!(proportion >= 0.0f)) {
        proportion = 0.0f;
    } else if (proportion > 1.0f) {
        proportion = 1.0f;
    }
    // The curve runs from point 1 to point n - 2, and entry n - 3 is the distance at its end. With
    // n = 5 and distances starting 0, 10, 30, a proportion of 0.5 gives 15. That lies in segment
    // 1, from 10 to 30, so t is 0.25 between points 2 and 3.
    const float distance = proportion * m_pfDistances[n - 3];
    // The last segment a curve of n points has is n - 4: the search never passes it.
    int32_t segment = 0;
    while (segment < n - 4 && !(m_pfDistances[segment + 1] >= distance)) {
        ++segment;
    }
    const float start = m_pfDistances[segment];
    const float length = m_pfDistances[segment + 1] - start;
    // A segment of no length, or a distance before its start, gives t = 0 and avoids a division by
    // zero.
    const float t = length > 0.0f && distance > start ? (distance - start) / length : 0.0f;
    // Segment s uses points s to s + 3 and runs between the middle two. The last segment, n - 4,
    // thus ends its reach at the last point, n - 1.
    position = CatmullRom(m_pxPoints + segment, t);
    // Orientation s belongs to point s + 1, the start of segment s. At t = 0 the stored one is
    // returned untouched, without blending or rescaling.
    if (orientation != nullptr) {
        *orientation = t == 0.0f ? m_pxOrientations[segment] : Slerp(m_pxOrientations[segment], m_pxOrientations[segment + 1], t);
    }
}
