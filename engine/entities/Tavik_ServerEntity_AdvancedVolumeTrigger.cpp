#include "engine/entities/Tavik_ServerEntity_AdvancedVolumeTrigger.h"

#include <new>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

bool WriteBox(Tavik_DataWriter& writer, const Tavik_Bounding_Box& box) {
    return writer.WriteFloat(box.minX) && writer.WriteFloat(box.maxX) && writer.WriteFloat(box.minY) &&
           writer.WriteFloat(box.maxY) && writer.WriteFloat(box.minZ) && writer.WriteFloat(box.maxZ);
}

}  // namespace

Tavik_ServerEntity_AdvancedVolumeTrigger::Tavik_ServerEntity_AdvancedVolumeTrigger(uint32_t guid,
                                                                                   Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Trigger(guid, data) {
    m_usClassification = kClassification;
    if (data.IsInError()) {
        return;
    }
    VolumePart part;
    if (!ReadVolumePart(data, part)) {
        return;
    }
    m_uObjectMask = part.m_uObjectMask;
    m_uWatchedEntity = part.m_uWatchedEntity;
    m_iVolumeCount = part.m_iVolumeCount;
    m_pxVolumes = part.m_pxVolumes;
    m_uFlags = part.m_uFlags;
    // Older parts did not know the later flags: whatever those bits held meant something else.
    if (part.m_uVersion == 2) {
        m_uFlags &= ~kFlagDeactivateAfterUnTrigger;
    }
    if (part.m_uVersion <= 3) {
        m_uFlags &= ~kFlagInverted;
    }
}

Tavik_ServerEntity_AdvancedVolumeTrigger::~Tavik_ServerEntity_AdvancedVolumeTrigger() { delete[] m_pxVolumes; }

uint32_t Tavik_ServerEntity_AdvancedVolumeTrigger::GetChunkBufferSize() {
    return Tavik_ServerEntity_Trigger::GetChunkBufferSize() + kPartHeaderBytes +
           kVolumeBytes * static_cast<uint32_t>(m_iVolumeCount);
}

bool Tavik_ServerEntity_AdvancedVolumeTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_Trigger::FillInChunkBuffer(writer) && writer.WriteU32(kPartVersion) &&
           writer.WriteU32(m_uObjectMask) && writer.WriteU32(m_uFlags) && writer.WriteU32(m_uWatchedEntity) &&
           writer.WriteS32(m_iVolumeCount) && WriteVolumes(writer, m_pxVolumes, m_iVolumeCount);
}

bool Tavik_ServerEntity_AdvancedVolumeTrigger::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return Tavik_ServerEntity_Trigger::WriteToChunkStream(stream) && stream.WriteS32(kPartVersion) &&
           stream.WriteS32(static_cast<int32_t>(m_uObjectMask)) && stream.WriteU32(m_uFlags) &&
           stream.WriteU32(m_uWatchedEntity) && stream.WriteS32(m_iVolumeCount) &&
           WriteVolumes(stream, m_pxVolumes, m_iVolumeCount);
}

void Tavik_ServerEntity_AdvancedVolumeTrigger::OnUnTrigger() {
    Tavik_ServerEntity_Trigger::OnUnTrigger();
    if ((m_uFlags & kFlagDeactivateAfterUnTrigger) != 0) {
        OnDeactivation();
    }
}

bool Tavik_ServerEntity_AdvancedVolumeTrigger::IsTriggered() {
    return TakeOccupancyEdge(m_uFlags, true, [this] { return IsVolumeOccupied(); });
}

bool Tavik_ServerEntity_AdvancedVolumeTrigger::IsUnTriggered() {
    return TakeOccupancyEdge(m_uFlags, false, [this] { return IsVolumeOccupied(); });
}

void Tavik_ServerEntity_AdvancedVolumeTrigger::Reset() {}

bool Tavik_ServerEntity_AdvancedVolumeTrigger::Contains(const Tavik_Vector_3& point) const {
    return AnyVolumeContains(m_pxVolumes, m_iVolumeCount, point);
}

bool Tavik_ServerEntity_AdvancedVolumeTrigger::IsVolumeOccupied() { return false; }

// ---- Shared volume data -------------------------------------------------------------------------------

bool Tavik_ServerEntity_AdvancedVolumeTrigger::ReadVolumePart(Tavik_Chunk_Stream& data, VolumePart& part) {
    part = VolumePart();
    if (!data.ReadU32(part.m_uVersion)) {
        return false;
    }
    if (part.m_uVersion >= 2 && part.m_uVersion <= 4) {
        if (!data.ReadU32(part.m_uObjectMask) || !data.ReadU32(part.m_uFlags) || !data.ReadU32(part.m_uWatchedEntity) ||
            !data.ReadS32(part.m_iVolumeCount)) {
            return false;
        }
        if (!ReadVolumes(data, part.m_iVolumeCount, part.m_pxVolumes)) {
            part.m_iVolumeCount = 0;
            return false;
        }
        return true;
    }
    // The first layouts held one unturned box.
    Tavik_Bounding_Box box;
    if (!data.ReadBoundingBox(box) || !data.ReadU32(part.m_uObjectMask) || !data.ReadU32(part.m_uFlags)) {
        return false;
    }
    if (part.m_uVersion == 1 && !data.ReadU32(part.m_uWatchedEntity)) {
        return false;
    }
    part.m_pxVolumes = new (std::nothrow) Tavik_OrientedVolume[1];
    if (part.m_pxVolumes == nullptr) {
        data.SetError();
        return false;
    }
    part.m_pxVolumes[0].Set(box, Tavik_Quat());
    part.m_iVolumeCount = 1;
    return true;
}

bool Tavik_ServerEntity_AdvancedVolumeTrigger::ReadVolumes(Tavik_Chunk_Stream& data, int32_t count,
                                                           Tavik_OrientedVolume*& volumes) {
    volumes = nullptr;
    if (data.IsInError()) {
        return false;
    }
    // A negative count, or one the record has no room for, is corrupt: it sizes nothing.
    if (count < 0) {
        data.SetError();
        return false;
    }
    if (!Tavik_LevelDataCursor::HasRoomFor(data, static_cast<uint32_t>(count), kVolumeBytes)) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    Tavik_OrientedVolume* const read = new (std::nothrow) Tavik_OrientedVolume[static_cast<uint32_t>(count)];
    if (read == nullptr) {
        data.SetError();
        return false;
    }
    for (int32_t index = 0; index < count; ++index) {
        if (!data.ReadBoundingBox(read[index].m_xBox) || !data.ReadQuat(read[index].m_xOrientation)) {
            delete[] read;
            return false;
        }
    }
    volumes = read;
    return true;
}

bool Tavik_ServerEntity_AdvancedVolumeTrigger::WriteVolumes(Tavik_DataWriter& writer,
                                                            const Tavik_OrientedVolume* volumes, int32_t count) {
    for (int32_t index = 0; index < count; ++index) {
        if (!WriteBox(writer, volumes[index].m_xBox) || !writer.WriteQuat(volumes[index].m_xOrientation)) {
            return false;
        }
    }
    return true;
}

bool Tavik_ServerEntity_AdvancedVolumeTrigger::WriteVolumes(Tavik_Chunk_Stream& stream,
                                                            const Tavik_OrientedVolume* volumes, int32_t count) {
    for (int32_t index = 0; index < count; ++index) {
        if (!stream.WriteBoundingBox(volumes[index].m_xBox) || !stream.WriteQuat(volumes[index].m_xOrientation)) {
            return false;
        }
    }
    return true;
}

bool Tavik_ServerEntity_AdvancedVolumeTrigger::AnyVolumeContains(const Tavik_OrientedVolume* volumes, int32_t count,
                                                                 const Tavik_Vector_3& point) {
    for (int32_t index = 0; index < count; ++index) {
        if (volumes[index].Contains(point)) {
            return true;
        }
    }
    return false;
}
