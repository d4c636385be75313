/*
 * Each target joins two static lists on construction: one of all targets and one of the active
 * ones. Loading a level record or handling a message changes m_uFlags, and SyncActiveList then
 * makes the active list and s_uNumActiveTargets follow the flag. GetRandomPointInActiveTarget uses
 * that count to choose how far to walk the active list, so the count has to match the number of
 * targets listed, and code that adds or removes one must adjust both.
 */
#include "game/entities/KX_ServerEntity_VehicleBombTarget.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Hashed_List<KX_ServerEntity_VehicleBombTarget> KX_ServerEntity_VehicleBombTarget::s_xList(4);
Tavik_Hashed_List<KX_ServerEntity_VehicleBombTarget> KX_ServerEntity_VehicleBombTarget::s_xActiveList(4);
uint32_t KX_ServerEntity_VehicleBombTarget::s_uNumActiveTargets = 0;

namespace {

// r / 2^31 of one draw of the shared generator.
float Uniform() {
    // The shift leaves 31 bits. As floats the largest draws round up to 2^31, so the result runs
    // from 0 to 1 with 1 itself possible.
    return static_cast<float>(Tavik_Random::s_xSharedGenerator.Step() >> 1) * (1.0f / 2147483648.0f);
}

}  // namespace

KX_ServerEntity_VehicleBombTarget::KX_ServerEntity_VehicleBombTarget(uint32_t guid) : Tavik_Entity_Server(guid) {
    m_usClassification = kClassification;
    s_xList.AddToList(this);
    // m_uFlags starts with kFlagActive set, so the pool takes a new target at once; the count
    // rises only if the list accepted it.
    if (s_xActiveList.AddToList(this)) {
        ++s_uNumActiveTargets;
    }
}

KX_ServerEntity_VehicleBombTarget::~KX_ServerEntity_VehicleBombTarget() {
    // Membership is read from the list rather than from m_uFlags, so the count drops only for a
    // target that is still listed.
    if (s_xActiveList.FindObject(GetGuid(), true) == this) {
        s_xActiveList.Remove(this);
        --s_uNumActiveTargets;
    }
    s_xList.Remove(this);
}

KX_ServerEntity_VehicleBombTarget* KX_ServerEntity_VehicleBombTarget::CreateFromChunkBuffer(uint32_t guid,
                                                                                            Tavik_Chunk_Stream& data) {
    auto* const target = new (std::nothrow) KX_ServerEntity_VehicleBombTarget(guid);
    if (target == nullptr) {
        return nullptr;
    }
    Tavik_EntityCreationData record;
    if (!record.Keep(data)) {
        // The target is returned even so, already in the lists; the stream's error is the sign of
        // failure, so checking the pointer alone is not enough.
        data.SetError();
        return target;
    }
    Tavik_DataReader reader(record.GetData(), record.GetSize());
    if (!target->InitialiseFromChunkBuffer(reader)) {
        data.SetError();
    }
    return target;
}

bool KX_ServerEntity_VehicleBombTarget::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // Version, six box floats, four rotation floats and flags are 12 words of 4 bytes, the 48 of
    // kChunkBytes. InitialiseFromChunkBuffer must read them in this order.
    writer << kChunkVersion << m_xBox.minX << m_xBox.maxX << m_xBox.minY << m_xBox.maxY << m_xBox.minZ << m_xBox.maxZ
           << m_xRotation.x << m_xRotation.y << m_xRotation.z << m_xRotation.w << m_uFlags;
    return !writer.IsInError();
}

bool KX_ServerEntity_VehicleBombTarget::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    if (version == kChunkVersion) {
        // Fields are read into locals and copied together, so a failed read cannot leave a new box
        // with an old rotation.
        Tavik_Bounding_Box box;
        Tavik_Quat rotation;
        uint32_t flags = 0;
        reader >> box.minX >> box.maxX >> box.minY >> box.maxY >> box.minZ >> box.maxZ >> rotation >> flags;
        if (reader.IsInError()) {
            return false;  // a short record changes nothing
        }
        m_xBox = box;
        m_xRotation = rotation;
        m_uFlags = flags;
    }
    // Loaded flags may lack the active bit the constructor set; flags of 0 take the target out of
    // the pool here.
    SyncActiveList();
    return true;
}

void KX_ServerEntity_VehicleBombTarget::SyncActiveList() {
    // Testing the list first makes repeated calls harmless: a second activate finds the target
    // listed and does not count it twice.
    const bool listed = s_xActiveList.FindObject(GetGuid()) == this;
    if (IsActive() && !listed) {
        if (s_xActiveList.AddToList(this)) {
            ++s_uNumActiveTargets;
        }
    } else if (!IsActive() && listed) {
        s_xActiveList.Remove(this);
        --s_uNumActiveTargets;
    }
}

bool KX_ServerEntity_VehicleBombTarget::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageActivate:
            m_uFlags |= kFlagActive;
            SyncActiveList();
            return true;
        case kMessageDeactivate:
            m_uFlags &= ~kFlagActive;
            SyncActiveList();
            return true;
        default:
            return Tavik_Entity_Server::HandleMessage(message);
    }
}

bool KX_ServerEntity_VehicleBombTarget::GetRandomPointInActiveTarget(Tavik_Vector_3& point) {
    if (s_uNumActiveTargets == 0) {
        return false;
    }
    // With 4 active targets a shifted draw of 11 gives skip 3, the fourth in list order. The zero
    // test above also keeps this from dividing by zero.
    const uint32_t skip = (Tavik_Random::s_xSharedGenerator.Step() >> 1) % s_uNumActiveTargets;
    const KX_ServerEntity_VehicleBombTarget* chosen = nullptr;
    {
        // The walk holds the list: a target leaving meanwhile is only marked and freed at its end.
        Tavik_Hashed_List_ConstIt<KX_ServerEntity_VehicleBombTarget> it(s_xActiveList);
        for (uint32_t step = 0; step < skip && !it.Done(); ++step) {
            it.Next();
        }
        chosen = it.GetCurrent();
    }
    if (chosen == nullptr) {
        return false;  // the count and the list disagree: nothing to aim at
    }
    const Tavik_Bounding_Box& box = chosen->m_xBox;
    Tavik_Vector_3 drawn;
    // Each axis takes its own draw: minX -1, maxX 3 and a draw of 0.25 give x = 0. The point still
    // lies in the unrotated box.
    drawn.x = box.minX + (box.maxX - box.minX) * Uniform();
    drawn.y = box.minY + (box.maxY - box.minY) * Uniform();
    drawn.z = box.minZ + (box.maxZ - box.minZ) * Uniform();
    const Tavik_Vector_3 centre((box.minX + box.maxX) * 0.5f, (box.minY + box.maxY) * 0.5f, (box.minZ + box.maxZ) * 0.5f);
    const Tavik_Vector_3 d = drawn - centre;
    const Tavik_Quat& q = chosen->m_xRotation;
    // Turns d by the quaternion as 2(v.d)v + (w*w - v.v)d + 2w(v x d), which keeps its length only
    // for a unit quaternion. A quarter turn about z, v = (0, 0, 0.707) and w = 0.707, takes (1, 0,
    // 0) to (0, 1, 0).
    const Tavik_Vector_3 v(q.x, q.y, q.z);
    const float vDotD = v.x * d.x + v.y * d.y + v.z * d.z;
    const float vDotV = v.x * v.x + v.y * v.y + v.z * v.z;
    const Tavik_Vector_3 cross(v.y * d.z - v.z * d.y, v.z * d.x - v.x * d.z, v.x * d.y - v.y * d.x);
    const float scale = q.w * q.w - vDotV;
    point = centre + Tavik_Vector_3(2.0f * vDotD * v.x + scale * d.x + 2.0f * q.w * cross.x,
                                    2.0f * vDotD * v.y + scale * d.y + 2.0f * q.w * cross.y,
                                    2.0f * vDotD * v.z + scale * d.z + 2.0f * q.w * cross.z);
    return true;
}
