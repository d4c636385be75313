/*
 * Writes vehicle tracks as chunks through a ChunkWriter and vehicle records as plain byte vectors.
 * VirudRecord puts its own part in front of a complete VehicleRecord, which in turn ends with the
 * actor part from NPCRecordWriter. The version decides which optional values appear, and the order
 * of the calls is the layout.
 */
#include "tools/lib/VehicleRecordWriter.h"

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

void VehicleRecordWriter::Track(ChunkWriter& writer, const VehicleTrack& track) {
    writer.BeginUnchecked(ChunkWriter::TagID("vtrk"), track.version, 0, {})
        .U32(static_cast<uint32_t>(track.points.size()))
        .String(track.name);
    if (track.version >= 1) {
        writer.String(track.nextName);
    }
    // Points are stored as one array per property, not point by point: two points give six
    // position floats, then eight orientation floats, then two flag words. The count at the front
    // covers all of these arrays, so each loop must visit every point in the same order.
    for (const VehicleTrackPoint& point : track.points) {
        writer.Float(point.position[0]).Float(point.position[1]).Float(point.position[2]);
    }
    for (const VehicleTrackPoint& point : track.points) {
        for (float component : point.orientation) {
            writer.Float(component);
        }
    }
    for (const VehicleTrackPoint& point : track.points) {
        writer.U32(point.flags);
    }
    writer.U32(track.trackFlags);
    if (track.version >= 2) {
        for (const VehicleTrackPoint& point : track.points) {
            writer.Float(point.speedChange);
        }
    }
    writer.End();
}

std::vector<uint8_t> VehicleRecordWriter::VehicleRecord(const VehiclePart& part) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, part.version);
    TriggerRecordWriter::U32(data, (part.active ? 0x80000000u : 0u) | (part.branchRequested ? 0x40000000u : 0u));
    // The count stands here, but the ids themselves follow only after the track name.
    TriggerRecordWriter::U32(data, TriggerRecordWriter::CountField(part.staticCountField, part.staticIds.size()));
    TriggerRecordWriter::U32(data, part.state);
    TriggerRecordWriter::U32(data, part.pointType);
    TriggerRecordWriter::U32(data, part.lastPoint);
    TriggerRecordWriter::Float(data, part.speed);
    TriggerRecordWriter::Float(data, part.targetSpeed);
    TriggerRecordWriter::Float(data, part.startSpeed);
    if (part.version >= 5) {
        TriggerRecordWriter::Float(data, part.distance);
    }
    if (!part.trackName) {
        // An absent name is this single word, whereas an empty name is stored as four zero bytes.
        TriggerRecordWriter::U32(data, 0x00FFFF00u);
    } else {
        const std::string& name = *part.trackName;
        // Pads to whole words and leaves room for at least one terminating zero: 10 characters
        // take 12 bytes, and 8 characters also take 12.
        const size_t stored = (name.size() / 4 + 1) * 4;
        for (size_t index = 0; index < stored; ++index) {
            data.push_back(index < name.size() ? static_cast<uint8_t>(name[index]) : 0);
        }
    }
    for (uint32_t id : part.staticIds) {
        TriggerRecordWriter::U32(data, id);
    }
    NPCRecordWriter::Actor(data, part.actor);
    return data;
}

// The version is only written, never tested, so any value gives the same layout. The nested
// vehicle record carries a version of its own.
std::vector<uint8_t> VehicleRecordWriter::VirudRecord(const VirudPart& part) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, part.version);
    TriggerRecordWriter::U32(data, part.flags);
    TriggerRecordWriter::Float(data, part.stateTimer);
    for (uint32_t spawner : part.spawners) {
        TriggerRecordWriter::U32(data, spawner);
    }
    TriggerRecordWriter::Float(data, part.hoverTimer);
    for (float component : part.hoverOrientation) {
        TriggerRecordWriter::Float(data, component);
    }
    const std::vector<uint8_t> vehicle = VehicleRecord(part.vehicle);
    data.insert(data.end(), vehicle.begin(), vehicle.end());
    return data;
}

}  // namespace tools
