/*
 * Turns descriptions of cutscene parts into versioned chunks on a ChunkWriter, and some kinds' own
 * fields into loose byte records that callers place in kindFields. The version in a description
 * decides which optional fields are written, and their place in the code is their place in the
 * stream. Each function that begins a chunk also ends it, so actors, tracks, attachments and
 * events follow the scene chunk and are not nested in it. The actor, event, track and attachment
 * counts in the headers are therefore the caller's to keep in step with what is written
 * afterwards.
 */
#include "tools/lib/CutsceneWriter.h"

#include <cstring>

namespace tools {

namespace {

// Gives the float's bits unchanged, for places that take only whole words, such as a chunk's extra
// header words: 1.0f becomes 0x3F800000.
uint32_t FloatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Record fields as the big-endian words a reader takes them in.
class Fields {
public:
    // The same byte order as ChunkWriter::U32, so a finished record can be appended with
    // ChunkWriter::Bytes as it stands.
    Fields& U32(uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            m_aBytes.push_back(static_cast<uint8_t>(value >> shift));
        }
        return *this;
    }
    Fields& Float(float value) { return U32(FloatBits(value)); }
    // Characters, a NUL and zeros up to the next whole word.
    Fields& Text(const std::string& text) {
        m_aBytes.insert(m_aBytes.end(), text.begin(), text.end());
        // Adds one to four zeros, so there is always a NUL: "sound" grows from 5 to 8 bytes, and a
        // text of 4 characters also becomes 8. This matches ChunkWriter::String.
        m_aBytes.resize(m_aBytes.size() + 4 - text.size() % 4, 0);
        return *this;
    }
    std::vector<uint8_t> Bytes() const { return m_aBytes; }

private:
    std::vector<uint8_t> m_aBytes;
};

}  // namespace

std::vector<uint8_t> CutsceneWriter::ExplosionFields(const Explosion& explosion) {
    Fields fields;
    fields.U32(explosion.version);
    for (float value : explosion.position) {
        fields.Float(value);
    }
    for (float value : explosion.direction) {
        fields.Float(value);
    }
    fields.Float(explosion.radius);
    // Version 0 ends here at 32 bytes; version 1 makes 40 and version 2 makes 44. A higher version
    // number is stored as given but has the fields of version 2.
    if (explosion.version >= 1) {
        fields.Float(explosion.damage).U32(explosion.effect);
    }
    if (explosion.version >= 2) {
        fields.Float(explosion.effectDuration);
    }
    return fields.Bytes();
}

std::vector<CutsceneWriter::Event> CutsceneWriter::EveryEventKind(float time, const std::string& target) {
    // The event version stays at Event's default, so WriteEvent gives these events the common
    // record of version 11. Leading fields stay empty unless a third argument is passed.
    const auto event = [time, &target](int32_t type, const Fields& fields, const Fields& leading = Fields()) {
        Event made;
        made.type = type;
        made.time = time;
        made.target = target;
        made.kindFields = fields.Bytes();
        made.leadingFields = leading.Bytes();
        return made;
    };
    const Fields animation = Fields().U32(1).Float(0.5f).U32(0).Float(1.0f).Float(2.0f);
    // From (0, 0, 0) to (0, 1, 5) with texture 0x1234 for half a second; the template's other words mid-way.
    Fields beam = Fields().Float(0.0f).Float(0.0f).Float(0.0f).Float(0.0f).Float(1.0f).Float(5.0f).U32(0x1234u);
    // With the seven words above, these loops and the float between them bring the record to 7 + 4
    // + 1 + 16 = 28 words, or 112 bytes.
    for (int word = 0; word < 4; ++word) {
        beam.Float(0.5f);
    }
    beam.Float(0.5f);
    for (int word = 0; word < 16; ++word) {
        beam.Float(0.5f);
    }
    // Type 1002 spells out what ExplosionFields writes for version 2: position (0, 1, 2),
    // direction (0, 0, 1), radius 5, damage 10, effect 0x1234 and half a second. A change to that
    // layout has to be made here too. Type 18 carries the target's name in its own fields as well
    // as in the common record.
    std::vector<Event> events = {
        event(0, animation),
        event(1, Fields().Float(0.5f)),
        event(2, Fields().Float(1.0f).Float(0.8f)),
        event(3, Fields().U32(1).U32(0).U32(0).U32(0).U32(0).Float(0.5f).Float(2.0f)),
        event(4, Fields().U32(0xFFFF0000u)),
        event(5, Fields().Float(2.0f).U32(0)),
        event(6, Fields().U32(1)),
        event(7, Fields().U32(1)),
        event(8, Fields()),
        event(9, beam),
        event(10, Fields().Float(0.0f).Float(0.0f).Float(0.0f).Float(1.0f).U32(1)),
        event(11, Fields().U32(1)),
        event(12, Fields().Float(2.0f).Float(8.0f)),
        event(13, Fields()),
        event(14, Fields().U32(1).Float(1.0f).U32(0)),
        event(15, Fields().U32(0xABCDu).Float(3.0f)),
        event(16, Fields().Text("sound")),
        event(17, Fields()),
        event(18, Fields().Text(target)),
        event(19, Fields().U32(1).U32(1).U32(1)),
        event(1000, Fields().U32(0).Float(1.0f).Float(2.0f).Float(3.0f).Text("marker")),
        event(1001, Fields().U32(3).Float(0.2f).U32(0x284F2C70u).U32(0xC0AA4661u)),
        event(1002, Fields().U32(2).Float(0.0f).Float(1.0f).Float(2.0f).Float(0.0f).Float(0.0f).Float(1.0f).Float(5.0f)
                        .Float(10.0f).U32(0x1234u).Float(0.5f)),
    };
    for (int32_t type = 1003; type <= 1006; ++type) {
        events.push_back(event(type, Fields().U32(1)));
    }
    // The same fields as type 0, but with a word in front of the common record. Type 1009 below
    // has such a word too, and a reader that did not expect it would take it for the start of the
    // target's name.
    events.push_back(event(1007, animation, Fields().U32(0)));
    events.push_back(event(1008, Fields()));
    events.push_back(event(1009, Fields().U32(0x77u), Fields().U32(0)));
    return events;
}

void CutsceneWriter::WriteTable(ChunkWriter& writer, const Table& table) {
    // Stays at -1 for an empty table, which is then written as a count of 0 and a highest index of
    // -1.
    int32_t highest = -1;
    for (const auto& [index, text] : table.entries) {
        highest = index > highest ? index : highest;
    }
    // Entries at 0 and 5 give a count of 2 and a highest index of 5. The marker for a derived
    // value is INT32_MIN, so that 0 and -1 can still be forced. Forcing either value changes only
    // that word, not the entries written below.
    writer.S32(table.count != kFromEntries ? table.count : static_cast<int32_t>(table.entries.size()));
    writer.S32(table.highest != kFromEntries ? table.highest : highest);
    // The map is sorted, so the entries go out by rising index whatever order they were added in.
    for (const auto& [index, text] : table.entries) {
        writer.S32(index).String(text);
    }
}

void CutsceneWriter::WriteCutscene(ChunkWriter& writer, const Cutscene& cutscene) {
    // Five extra words make a 36-byte header. Begin throws if the engine's loader table gives this
    // tag another size.
    writer.Begin("CUTS", cutscene.version, 0,
                 {static_cast<uint32_t>(cutscene.actorCount), static_cast<uint32_t>(cutscene.eventCount),
                  FloatBits(cutscene.vector[0]), FloatBits(cutscene.vector[1]), FloatBits(cutscene.vector[2])});
    writer.String(cutscene.name);
    // A field too new for the version is left out altogether, not written as 0, so everything
    // behind it moves up.
    if (cutscene.version >= 5) {
        writer.S32(cutscene.type);
    }
    if (cutscene.version >= 6) {
        writer.S32(cutscene.serverFlag);
    }
    writer.String(cutscene.folder);
    // The null string is the bytes 00 FF FF 00, while an empty sound track name is written as four
    // zeros, so the two remain distinct in the stream.
    if (cutscene.nullSoundTrack) {
        writer.NullString();
    } else {
        writer.String(cutscene.soundTrack);
    }
    writer.Float(cutscene.duration);
    WriteTable(writer, cutscene.skins);
    WriteTable(writer, cutscene.skinFiles);
    WriteTable(writer, cutscene.animations);
    WriteTable(writer, cutscene.animationFiles);
    writer.U32(cutscene.flags).U32(cutscene.endBlock);
    // The word has an upper bound as well as a lower one: from version 16 it disappears again
    // unless writeReserved asks for it.
    if ((cutscene.version >= 10 && cutscene.version <= 15) || cutscene.writeReserved) {
        writer.U32(cutscene.reserved);
    }
    writer.S32(static_cast<int32_t>(cutscene.extraWords.size()));
    for (uint32_t word : cutscene.extraWords) {
        writer.U32(word);
    }
    writer.Float(cutscene.volume);
    if (cutscene.version >= 15) {
        writer.Float(cutscene.startTime);
    }
    // Unlike extraWords above, these have no count in front, so a reader has to know their number
    // from the kind of scene.
    for (uint32_t word : cutscene.kindWords) {
        writer.U32(word);
    }
    writer.End();
}

std::vector<uint8_t> CutsceneWriter::WaveNPCFields(const WaveNPC& npc) {
    constexpr uint32_t kNoBlocks = 0xFFFFFFFFu;  // two unused 16-bit blocks
    Fields fields;
    // These seven words repeat the hierarchy case of WriteActorChunk from version 11 on: skin,
    // animation, mode, start, attachment count, render flags and texture hash. The record
    // therefore belongs in an actor whose kind is not 2, or they would be written twice.
    fields.U32(static_cast<uint32_t>(npc.skin)).U32(static_cast<uint32_t>(npc.animation)).U32(1).Float(0.0f);
    fields.U32(0).U32(1).U32(0);
    fields.U32(6).U32(npc.npcKind).U32(npc.flags);
    // The 6 counts blocks, not words: three words of two 16-bit blocks each.
    fields.U32(6).U32(kNoBlocks).U32(kNoBlocks).U32(kNoBlocks);
    // The leading 1 is written even when the index is -1, which is stored as 0xFFFFFFFF.
    fields.U32(1).U32(static_cast<uint32_t>(npc.deathAnimation)).Float(0.0f);
    fields.Float(npc.health).Float(npc.missileLeadTime);
    return fields.Bytes();
}

std::vector<uint8_t> CutsceneWriter::SimpleVehicleFields(const SimpleVehicle& vehicle) {
    std::vector<uint8_t> bytes;
    // Fields has no 16-bit writer, so this record is built with its own helpers, in the same
    // big-endian order.
    auto u16 = [&bytes](uint16_t value) {
        bytes.push_back(static_cast<uint8_t>(value >> 8));
        bytes.push_back(static_cast<uint8_t>(value));
    };
    auto u32 = [&bytes](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<uint8_t>(value >> shift));
        }
    };
    const size_t parts = vehicle.shapes.size();
    u32(vehicle.version);
    // A negative override means the real count. The field is 64 bits wide, so that every 32-bit
    // value, 0xFFFFFFFF included, can still be forced. The loops below follow the vectors' real
    // sizes, so an override changes the stored number alone.
    u32(vehicle.partCountField >= 0 ? static_cast<uint32_t>(vehicle.partCountField) : static_cast<uint32_t>(parts));
    for (uint32_t shape : vehicle.shapes) {
        u32(shape);
    }
    // One skin for each shape: three shapes with one skin give that skin, 0, 0. Skins beyond the
    // number of shapes are dropped.
    if (vehicle.version >= 4) {
        for (size_t index = 0; index < parts; ++index) {
            u32(index < vehicle.skins.size() ? vehicle.skins[index] : 0);
        }
    }
    u32(vehicle.meshSizeField >= 0 ? static_cast<uint32_t>(vehicle.meshSizeField)
                                   : static_cast<uint32_t>(vehicle.mesh.size()));
    // Copied without padding, so a mesh whose size is not a multiple of 4 leaves all later words
    // off word boundaries.
    bytes.insert(bytes.end(), vehicle.mesh.begin(), vehicle.mesh.end());
    u32(0);
    u32(vehicle.slaveCountField >= 0 ? static_cast<uint32_t>(vehicle.slaveCountField)
                                     : static_cast<uint32_t>(vehicle.slaves.size()));
    // A slave takes 4 + 36 + 12 = 52 bytes, and 56 from version 3, where two single bytes and a
    // zero half-word fill one more word.
    for (const SimpleVehicleSlave& slave : vehicle.slaves) {
        u32(slave.guid);
        for (float value : slave.orientation) {
            u32(FloatBits(value));
        }
        for (float value : slave.offset) {
            u32(FloatBits(value));
        }
        if (vehicle.version >= 3) {
            bytes.push_back(slave.takeFocus);
            bytes.push_back(slave.unused);
            u16(0);
        }
    }
    // Two half-words, or three from version 2. Three make 6 bytes with no padding behind them, so
    // the words of versions 5 and 6 follow directly at a half-word offset.
    u16(vehicle.destroyed);
    u16(vehicle.damaged);
    if (vehicle.version >= 2) {
        u16(vehicle.badlyDamaged);
    }
    if (vehicle.version >= 5) {
        u32(vehicle.smooth);
    }
    if (vehicle.version >= 6) {
        u32(vehicle.sound);
    }
    return bytes;
}

void CutsceneWriter::WriteActor(ChunkWriter& writer, int32_t kind, int32_t trackCount, uint32_t version) {
    // With no data between Begin and End the chunk's size is that of its header, 16 + 8 = 24
    // bytes.
    writer.Begin("CTAC", version, 0, {static_cast<uint32_t>(kind), static_cast<uint32_t>(trackCount)}).End();
}

void CutsceneWriter::WriteActorChunk(ChunkWriter& writer, const Actor& actor) {
    writer.Begin("CTAC", actor.version, 0, {static_cast<uint32_t>(actor.kind), static_cast<uint32_t>(actor.trackCount)});
    writer.String(actor.name);
    if (actor.version >= 5) {
        writer.U32(actor.twinGuid);
    }
    // The fields are not in order of version: the word of version 14 stands before that of version
    // 12. Version 12 writes twinGuid and flags; version 14 writes twinGuid, boundGuid and flags.
    if (actor.version >= 14) {
        writer.U32(actor.boundGuid);
    }
    if (actor.version >= 12) {
        writer.U32(actor.flags);
    }
    switch (actor.kind) {
        case 0:
            if (actor.version >= 12) {
                writer.String(actor.target);
            }
            if (actor.version >= 13) {
                writer.Float(actor.fieldOfView);
            }
            break;
        case 2:
            writer.S32(actor.skin).S32(actor.animation).U32(actor.mode).Float(actor.start).S32(actor.attachmentCount);
            writer.U32(actor.renderFlags);
            if (actor.version >= 11) {
                writer.U32(actor.textureHash);
            }
            break;
        case 3:
            writer.U32(actor.shapeHash);
            if (actor.version >= 10) {
                writer.U32(actor.shapeFlags);
            }
            break;
        // Camera targets and the game's kinds add nothing here, so their data comes from
        // kindFields alone.
        default:
            break;
    }
    // Written for every kind, behind the fields of the switch, so it has to be empty for a plain
    // camera, hierarchy or shape actor.
    writer.Bytes(actor.kindFields);
    writer.End();
}

CutsceneWriter::Track CutsceneWriter::PathTrack(const char* name, std::vector<std::array<float, 3>> points,
                                                std::vector<float> times, uint32_t flags) {
    Track track;
    track.name = name;
    // The lists are taken over as they are; if there are fewer times than points, WriteTrack fills
    // in the rest.
    track.points = std::move(points);
    track.times = std::move(times);
    track.flags = flags;
    return track;
}

void CutsceneWriter::WriteTrack(ChunkWriter& writer, const Track& track) {
    const auto points = static_cast<int32_t>(track.points.size());
    // The count in the header and the one in the body can be forced separately, to make them
    // disagree. The loops below use the real number of points in either case.
    const int32_t headerCount = track.headerPointCount != kFromEntries ? track.headerPointCount : points;
    writer.Begin("CTTR", track.version, track.chunkFlags, {static_cast<uint32_t>(headerCount)});
    // Decides whether a pause count is written. Below chunk version 7 it is the chunk's version,
    // afterwards the track's own: chunk version 7 with trackVersion 6 still writes the version and
    // point count but no pause count.
    int32_t effectiveVersion = static_cast<int32_t>(track.version);
    if (track.version >= 7) {
        writer.S32(track.trackVersion).S32(track.pointCount != kFromEntries ? track.pointCount : points);
        effectiveVersion = track.trackVersion;
    }
    writer.String(track.name);
    for (const auto& point : track.points) {
        writer.Float(point[0]).Float(point[1]).Float(point[2]);
    }
    for (int32_t index = 0; index < points; ++index) {
        // A missing time becomes the point's index, so three points with the times 0 and 0.5 get
        // 0, 0.5 and 2. Times beyond the last point are dropped.
        writer.Float(index < static_cast<int32_t>(track.times.size()) ? track.times[index] : static_cast<float>(index));
    }
    for (int32_t index = 0; index < points; ++index) {
        writer.U32(index < static_cast<int32_t>(track.pointFlags.size()) ? track.pointFlags[index] : 0u);
    }
    if (effectiveVersion >= 7) {
        writer.S32(track.pauseCount != kFromEntries ? track.pauseCount : static_cast<int32_t>(track.pauses.size()));
    }
    // The pauses are written at any version; only the count in front of them depends on it.
    for (float pause : track.pauses) {
        writer.Float(pause);
    }
    writer.U32(track.flags);
    for (int32_t index = 0; index < points; ++index) {
        const std::array<float, 4> identity = {0.0f, 0.0f, 0.0f, 1.0f};
        // Each point needs four floats, so a point without an orientation gets the identity, with
        // w last.
        const auto& q = index < static_cast<int32_t>(track.orientations.size()) ? track.orientations[index] : identity;
        writer.Float(q[0]).Float(q[1]).Float(q[2]).Float(q[3]);
    }
    writer.End();
}

void CutsceneWriter::WriteAttachment(ChunkWriter& writer, const Attachment& attachment) {
    writer.Begin("CTAT", attachment.version, 0, {static_cast<uint32_t>(attachment.kind)});
    writer.String(attachment.name);
    // Version 0 holds just the name and the kind's own fields.
    if (attachment.version >= 1) {
        writer.String(attachment.secondName).U32(attachment.id).U32(attachment.flags);
    }
    writer.Bytes(attachment.kindFields);
    writer.End();
}

void CutsceneWriter::WriteEventRecord(ChunkWriter& writer, const Event& event) {
    writer.String(event.target);
    if (event.version >= 4) {
        writer.S32(event.reserved);
    }
    if (event.version >= 8) {
        writer.String(event.flagSource).U32(event.frameMask);
    }
    if (event.version >= 10) {
        writer.U32(event.flags);
    }
    if (event.version >= 11) {
        writer.S32(event.condition);
    }
    // Stands last although it came in with version 9: the words of versions 10 and 11 go in front
    // of it. The length is in bytes, and no padding follows them.
    if (event.version >= 9) {
        writer.S32(static_cast<int32_t>(event.extraBytes.size())).Bytes(event.extraBytes);
    }
}

void CutsceneWriter::WriteEvent(ChunkWriter& writer, const Event& event) {
    writer.Begin("CTEV", event.version, 0, {static_cast<uint32_t>(event.type), FloatBits(event.time)});
    // Has to come before the common record, whose first field is the target's name; the kind's
    // other fields follow that record.
    writer.Bytes(event.leadingFields);
    WriteEventRecord(writer, event);
    writer.Bytes(event.kindFields);
    writer.End();
}

}  // namespace tools
