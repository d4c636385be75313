/*
 * Loads, saves and tests a trigger made of oriented boxes. The constructor takes its data through
 * ReadVolumePart, which turns each known layout, old or new, into one array of volumes that the
 * object owns. Both save paths go through WritePart, which writes the current version alone. While
 * running, IsTriggered and IsUnTriggered share one latch bit in m_uFlags, so their edges
 * alternate, and since the flags are saved whole, the latch is saved with them.
 */
#include "engine/entities/Tavik_ServerEntity_AdvancedVolumeTrigger.h"

#include <new>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// The volume part's head behind its version word. Versions 2 to 4 give the volume count (the volumes
// follow); 1 and the others hold a single unturned box, and only 1 names a watched entity.
struct VolumeHead {
    // The argument order is the byte order for reading and writing alike. At version 4 the four
    // words take 16 bytes, which with the version word make the 20 of kPartHeaderBytes.
    template <class Archive>
    void Fields(Archive& archive) {
        const uint32_t version = archive.GetVersion();
        if (version >= 2 && version <= 4) {
            archive(m_uObjectMask, m_uFlags, m_uWatchedEntity, m_iVolumeCount);
            return;
        }
        archive(m_xBox, m_uObjectMask, m_uFlags);
        if (version == 1) {
            archive(m_uWatchedEntity);
        }
    }

    uint32_t m_uObjectMask = 0;
    uint32_t m_uFlags = 0;
    uint32_t m_uWatchedEntity = Tavik_ServerEntity_AdvancedVolumeTrigger::kGuidNone;
    int32_t m_iVolumeCount = 0;
    Tavik_Bounding_Box m_xBox;
};

// One volume: its box, then its rotation.
struct VolumeEntry {
    template <class Archive> void Fields(Archive& archive) { archive(m_xBox, m_xOrientation); }

    Tavik_Bounding_Box m_xBox;
    Tavik_Quat m_xOrientation;
};

// The save part and the chunk buffer hold the same bytes.
template <class Cursor>
bool WritePart(Cursor& cursor, uint32_t objectMask, uint32_t flags, uint32_t watchedEntity, int32_t volumeCount,
               const Tavik_OrientedVolume* volumes) {
    // Fixed whatever version was loaded, so an old single-box record is saved as an array of one
    // volume.
    constexpr uint32_t version = Tavik_ServerEntity_AdvancedVolumeTrigger::kPartVersion;
    VolumeHead head;
    head.m_uObjectMask = objectMask;
    head.m_uFlags = flags;
    head.m_uWatchedEntity = watchedEntity;
    head.m_iVolumeCount = volumeCount;
    // The version goes first because the reader needs it to pick the head's layout. Each step runs
    // only if the one before it succeeded.
    return Tavik_FieldList::Write(cursor, Tavik_Field_U32{version}) && Tavik_FieldList::Write(cursor, head, version) &&
           Tavik_ServerEntity_AdvancedVolumeTrigger::WriteVolumes(cursor, volumes, volumeCount);
}

// The one body behind both WriteVolumes overloads. It stops at the first failed write, with the
// earlier volumes already written. A count of 0 succeeds without touching the array, so a null
// pointer is fine then.
template <class Cursor>
bool WriteVolumeEntries(Cursor& cursor, const Tavik_OrientedVolume* volumes, int32_t count) {
    for (int32_t index = 0; index < count; ++index) {
        if (!Tavik_FieldList::Write(cursor, VolumeEntry{volumes[index].m_xBox, volumes[index].m_xOrientation})) {
            return false;
        }
    }
    return true;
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
    // Reading into a local part keeps the members at their defaults on failure: no volumes and a
    // null array, which the destructor and AnyVolumeContains both accept.
    if (!ReadVolumePart(data, part)) {
        return;
    }
    m_uObjectMask = part.m_uObjectMask;
    m_uWatchedEntity = part.m_uWatchedEntity;
    m_iVolumeCount = part.m_iVolumeCount;
    // Ownership of the array moves here; VolumePart has no destructor, so it is freed once, by
    // this object.
    m_pxVolumes = part.m_pxVolumes;
    m_uFlags = part.m_uFlags;
    // Older parts did not know the later flags: whatever those bits held meant something else.
    if (part.m_uVersion == 2) {
        // Version 2 passes through both masks: flags of 0xE0000000 come out as 0x80000000, while
        // version 3 loses only the inverted bit and gives 0xC0000000.
        m_uFlags &= ~kFlagDeactivateAfterUnTrigger;
    }
    if (part.m_uVersion <= 3) {
        m_uFlags &= ~kFlagInverted;
    }
}

Tavik_ServerEntity_AdvancedVolumeTrigger::~Tavik_ServerEntity_AdvancedVolumeTrigger() { delete[] m_pxVolumes; }

uint32_t Tavik_ServerEntity_AdvancedVolumeTrigger::GetChunkBufferSize() {
    // Counts the bytes WritePart produces: three volumes add 20 + 3 * 40 = 140 to the trigger's
    // own size.
    return Tavik_ServerEntity_Trigger::GetChunkBufferSize() + kPartHeaderBytes +
           kVolumeBytes * static_cast<uint32_t>(m_iVolumeCount);
}

bool Tavik_ServerEntity_AdvancedVolumeTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_Trigger::FillInChunkBuffer(writer) &&
           WritePart(writer, m_uObjectMask, m_uFlags, m_uWatchedEntity, m_iVolumeCount, m_pxVolumes);
}

bool Tavik_ServerEntity_AdvancedVolumeTrigger::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return Tavik_ServerEntity_Trigger::WriteToChunkStream(stream) &&
           WritePart(stream, m_uObjectMask, m_uFlags, m_uWatchedEntity, m_iVolumeCount, m_pxVolumes);
}

void Tavik_ServerEntity_AdvancedVolumeTrigger::OnUnTrigger() {
    // The base's untrigger step must finish before the deactivation below, which is a virtual call
    // and so reaches a subclass's own handling.
    Tavik_ServerEntity_Trigger::OnUnTrigger();
    if ((m_uFlags & kFlagDeactivateAfterUnTrigger) != 0) {
        OnDeactivation();
    }
}

// More than a query: a true answer also sets the latch. Not inverted, with the latch clear and the
// boxes occupied, it returns true once, then false without testing again until IsUnTriggered has
// cleared the latch.
bool Tavik_ServerEntity_AdvancedVolumeTrigger::IsTriggered() {
    return TakeOccupancyEdge(m_uFlags, true, [this] { return IsVolumeOccupied(); });
}

bool Tavik_ServerEntity_AdvancedVolumeTrigger::IsUnTriggered() {
    return TakeOccupancyEdge(m_uFlags, false, [this] { return IsVolumeOccupied(); });
}

// Empty so that the latch is kept. If it were cleared here, boxes that are still occupied would
// fire the trigger set a second time.
void Tavik_ServerEntity_AdvancedVolumeTrigger::Reset() {}

bool Tavik_ServerEntity_AdvancedVolumeTrigger::Contains(const Tavik_Vector_3& point) const {
    return AnyVolumeContains(m_pxVolumes, m_iVolumeCount, point);
}

// With the inverted flag set, this constant false reads as occupied, so such a trigger fires once
// and does not untrigger.
bool Tavik_ServerEntity_AdvancedVolumeTrigger::IsVolumeOccupied() { return false; }

// ---- Shared volume data -------------------------------------------------------------------------------

bool Tavik_ServerEntity_AdvancedVolumeTrigger::ReadVolumePart(Tavik_Chunk_Stream& data, VolumePart& part) {
    // Overwrites without freeing, so a part that still owns an array must be released by the
    // caller first.
    part = VolumePart();
    Tavik_Field_U32 version;
    if (!Tavik_FieldList::Read(data, version)) {
        return false;
    }
    part.m_uVersion = version.m_xValue;
    VolumeHead head;
    if (!Tavik_FieldList::Read(data, head, part.m_uVersion)) {
        return false;
    }
    part.m_uObjectMask = head.m_uObjectMask;
    part.m_uFlags = head.m_uFlags;
    part.m_uWatchedEntity = head.m_uWatchedEntity;
    // The same range as in VolumeHead::Fields; the two must change together, or a count is read
    // without its volumes.
    if (part.m_uVersion >= 2 && part.m_uVersion <= 4) {
        part.m_iVolumeCount = head.m_iVolumeCount;
        if (!ReadVolumes(data, part.m_iVolumeCount, part.m_pxVolumes)) {
            // ReadVolumes left the pointer null, so the count has to drop to 0 to match it.
            part.m_iVolumeCount = 0;
            return false;
        }
        return true;
    }
    part.m_pxVolumes = new (std::nothrow) Tavik_OrientedVolume[1];
    if (part.m_pxVolumes == nullptr) {
        // Running out of memory is no stream error by itself; marking it lets the constructor's
        // caller, who gets no return value, notice it.
        data.SetError();
        return false;
    }
    part.m_pxVolumes[0].Set(head.m_xBox, Tavik_Quat());
    part.m_iVolumeCount = 1;
    return true;
}

bool Tavik_ServerEntity_AdvancedVolumeTrigger::ReadVolumes(Tavik_Chunk_Stream& data, int32_t count,
                                                           Tavik_OrientedVolume*& volumes) {
    // Cleared first, so each early return below hands back null.
    volumes = nullptr;
    if (data.IsInError()) {
        return false;
    }
    // A negative count, or one the record has no room for, is corrupt: it sizes nothing.
    if (count < 0) {
        data.SetError();
        return false;
    }
    // The cast relies on the sign check above: -1 would become 4294967295.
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
        VolumeEntry entry;
        if (!Tavik_FieldList::Read(data, entry)) {
            // The array reaches the caller only once complete, so a half-read one is freed here.
            delete[] read;
            return false;
        }
        read[index].m_xBox = entry.m_xBox;
        read[index].m_xOrientation = entry.m_xOrientation;
    }
    volumes = read;
    return true;
}

bool Tavik_ServerEntity_AdvancedVolumeTrigger::WriteVolumes(Tavik_DataWriter& writer,
                                                            const Tavik_OrientedVolume* volumes, int32_t count) {
    return WriteVolumeEntries(writer, volumes, count);
}

bool Tavik_ServerEntity_AdvancedVolumeTrigger::WriteVolumes(Tavik_Chunk_Stream& stream,
                                                            const Tavik_OrientedVolume* volumes, int32_t count) {
    return WriteVolumeEntries(stream, volumes, count);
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
