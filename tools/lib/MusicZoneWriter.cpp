/*
 * Lays out music zones as bytes in two forms. Both methods walk the zones in order into a
 * ChunkWriter of their own and return its bytes, sharing a helper that writes volumes as bare
 * floats. Claimed counts are not checked against the data, so a count can promise more or fewer
 * entries than follow.
 */
#include "tools/lib/MusicZoneWriter.h"

#include "tools/lib/ChunkWriter.h"

namespace tools {

namespace {

void Volumes(ChunkWriter& writer, const MusicZoneRecord& zone) {
    for (const MusicZoneVolume& volume : zone.volumes) {
        for (float value : volume.box) writer.Float(value);
        for (float value : volume.orientation) writer.Float(value);
    }
}

}  // namespace

std::vector<uint8_t> MusicZoneWriter::Section(const std::vector<MusicZoneRecord>& zones, int32_t claimedZones) {
    ChunkWriter writer;
    writer.S32(1).S32(claimedZones >= 0 ? claimedZones : static_cast<int32_t>(zones.size()));
    for (const MusicZoneRecord& zone : zones) {
        writer.S32(zone.version);
        // A zone of another version still gets its version word, active flags and levels, but no
        // id, volumes or name.
        if (zone.version == 1) {
            writer.U32(zone.id);
            writer.S32(zone.claimedVolumes >= 0 ? zone.claimedVolumes : static_cast<int32_t>(zone.volumes.size()));
            writer.U32(zone.flags);
            Volumes(writer, zone);
            writer.String(zone.name);
        }
        writer.S32(0).U32(zone.activeFlags);
        for (const MusicZoneLevel& level : zone.levels) {
            writer.S32(level.threshold).Float(level.holdTime).U32(level.actions).U32(level.trackId);
        }
    }
    writer.S32(0);
    return writer.Data();
}

std::vector<uint8_t> MusicZoneWriter::Buffer(const std::vector<MusicZoneRecord>& zones) {
    ChunkWriter writer;
    writer.U32(0).U32(static_cast<uint32_t>(zones.size()));
    for (const MusicZoneRecord& zone : zones) {
        writer.U32(static_cast<uint32_t>(zone.version));
        // A claim changes this word alone: Volumes still writes the volumes the zone really holds.
        const uint32_t count = zone.claimedVolumes >= 0 ? static_cast<uint32_t>(zone.claimedVolumes)
                                                        : static_cast<uint32_t>(zone.volumes.size());
        if (zone.version == 1) {
            writer.U32(zone.id).U32(count).U32(zone.flags);
        } else if (zone.version == 0) {
            writer.U32(zone.flags).U32(count);
        } else {
            // Such a zone stays in the count above, yet its version word is all it adds.
            continue;
        }
        Volumes(writer, zone);
        // The name and its terminator, padded so the reader's skip (length rounded down to 4, plus 4) lands
        // after it.
        writer.Bytes(zone.name.data(), zone.name.size());
        writer.U8(0);
        // The skip is at least the name's length plus one, so the subtraction below cannot wrap:
        // "zone" gives 8 and 3 padding bytes, a three-letter name 4 and none.
        const size_t skip = (zone.name.size() & ~size_t(3)) + 4;
        writer.Padding(skip - zone.name.size() - 1);
    }
    return writer.Data();
}

}  // namespace tools
