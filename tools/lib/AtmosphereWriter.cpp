/*
 * Serialises atmosphere and sound records into tagged chunks. Each chunk method calls Begin with
 * the tag, version and header words, writes the body fields in a fixed order, and calls End. The
 * class keeps no state, so chunks land in the caller's ChunkWriter in the order of the calls.
 * Fields are written without labels and version tests add or drop them in mid-record, so the order
 * of the write calls is itself the format and must not be rearranged.
 */
#include "tools/lib/AtmosphereWriter.h"

#include <bit>
#include <stdexcept>

namespace tools {

namespace {

uint32_t FloatBits(float value) { return std::bit_cast<uint32_t>(value); }

// Writes the values only, with no count; the length is fixed by the array type.
template <size_t N>
void Floats(ChunkWriter& writer, const std::array<float, N>& values) {
    for (float value : values) {
        writer.Float(value);
    }
}

void Vector(ChunkWriter& writer, const Tavik_Vector_3& vector) { writer.Float(vector.x).Float(vector.y).Float(vector.z); }

// Before version 6 the sky box stores its third and fourth names the other way round.
size_t SkySlotOfName(size_t nameIndex, uint32_t version) {
    // The swap is its own inverse: in version 5 name 2 comes from slot 3 and name 3 from slot 2,
    // while from version 6 names and slots agree.
    if (version < 6 && (nameIndex == 2 || nameIndex == 3)) {
        return nameIndex == 2 ? 3 : 2;
    }
    return nameIndex;
}

}  // namespace

// The flags go into the header for every version, but only version 1 has a body; any other version
// gives a chunk with none.
void AtmosphereWriter::Fog(ChunkWriter& writer, const FogRecord& fog, uint32_t version) {
    const uint32_t flags = (fog.distanceFog ? 1u : 0u) | (fog.graphFog ? 2u : 0u);
    writer.Begin("FOG ", version, flags);
    if (version == 1) {
        Floats(writer, fog.colour);
        writer.Float(fog.nearPlane).Float(fog.farPlane).Float(fog.valueAtFarPlane).Float(fog.skyboxBlend);
        Floats(writer, fog.graphPoint);
    }
    writer.End();
}

// The count never exceeds the eight slots of SkyBoxRecord. Versions outside 2 to 10 give 0, so
// SkyBox writes no names for them.
uint32_t AtmosphereWriter::SkyBoxNameCount(uint32_t version) {
    if (version == 2) {
        return 6;
    }
    if (version == 3 || version == 4) {
        return 7;
    }
    if (version >= 5 && version <= 10) {
        return 8;
    }
    return 0;
}

// Version 1 is the header colour alone. Later versions add fields at the end or, as with the
// object's last word, inside a record.
void AtmosphereWriter::SkyBox(ChunkWriter& writer, const SkyBoxRecord& sky, uint32_t version) {
    writer.Begin("SKYB", version, 0, {FloatBits(sky.colour[0]), FloatBits(sky.colour[1]), FloatBits(sky.colour[2])});
    if (version != 1) {
        writer.Float(sky.orientation);
        for (size_t name = 0; name < SkyBoxNameCount(version); ++name) {
            writer.String(sky.slots[SkySlotOfName(name, version)]);
        }
        // From version 6 the word holds three bits, so clouds with rightFromLeft is 5. Versions 4
        // and 5 store the clouds bit alone and silently lose the other two; versions 2 and 3 have
        // no word at all.
        if (version >= 6) {
            writer.U32((sky.clouds ? 1u : 0u) | (sky.backFromFront ? 2u : 0u) | (sky.rightFromLeft ? 4u : 0u));
        } else if (version == 4 || version == 5) {
            writer.U32(sky.clouds ? 1u : 0u);
        }
        if (version >= 7) {
            writer.U32(static_cast<uint32_t>(sky.objects.size()));
            for (const SkyObjectRecord& object : sky.objects) {
                Vector(writer, object.position);
                Floats(writer, object.orientation);
                writer.U32(object.hash).U32(object.word);
                // Objects vary in length: the extra word exists only behind a non-zero word, so
                // word has to come first. In version 9 an object takes 60 bytes without it and 64
                // with it.
                if (object.word != 0) {
                    writer.U32(object.extra);
                }
                if (version >= 9) {
                    writer.U32(object.lastWord);
                }
            }
        }
        if (version >= 8) {
            Floats(writer, sky.objectColour);
        }
        if (version >= 10) {
            writer.String(sky.lastName);
        }
    }
    writer.End();
}

// The version is only recorded in the header here and does not alter the layout. The light count
// is in the header too, and each light takes 12 + 68 + 4 + 24 = 108 bytes.
void AtmosphereWriter::Lights(ChunkWriter& writer, const LightsRecord& lights, uint32_t version) {
    writer.Begin("LITE", version, 0,
                 {static_cast<uint32_t>(lights.lights.size()), FloatBits(lights.ambient[0]),
                  FloatBits(lights.ambient[1]), FloatBits(lights.ambient[2])});
    Floats(writer, lights.entityAmbient);
    Floats(writer, lights.bottomAmbient);
    writer.U32(lights.hemisphereAmbient ? 1u : 0u);
    for (const LightRecord& light : lights.lights) {
        Vector(writer, light.position);
        Floats(writer, light.values);
        writer.U32(light.flags);
        for (uint32_t word : light.unused) {
            writer.U32(word);
        }
    }
    writer.End();
}

void AtmosphereWriter::GISolution(ChunkWriter& writer, const GISolutionRecord& solution, uint32_t version) {
    // The header carries 25 words: the sample count, then the two sets of 12 values.
    std::vector<uint32_t> header = {static_cast<uint32_t>(solution.samples.size())};
    header.insert(header.end(), solution.firstValues.begin(), solution.firstValues.end());
    header.insert(header.end(), solution.secondValues.begin(), solution.secondValues.end());
    writer.Begin("GISN", version, 0, header);
    // This word sits before the samples, so from version 3 they start four bytes later.
    if (version >= 3) {
        writer.U32(solution.droppedWord);
    }
    for (const auto& sample : solution.samples) {
        for (uint32_t word : sample) {
            writer.U32(word);
        }
    }
    writer.End();
}

void AtmosphereWriter::Weather(ChunkWriter& writer, const WeatherRecord& weather, uint32_t version) {
    writer.Begin("WTHR", version);
    if (version <= 9) {
        // The count and 20 bytes of padding make the 24-byte block, and each old record adds 36
        // more: with two records the sun flags start 96 bytes into the body. From version 10 they
        // come first.
        writer.U32(weather.oldRecordCount).Padding(20).Padding(static_cast<size_t>(weather.oldRecordCount) * 36);
    }
    writer.U32(weather.sunFlags);
    Vector(writer, weather.sunPosition);
    Floats(writer, weather.sunColour);
    writer.U32(weather.glowTint).Float(weather.glowLevel).Float(weather.glareDown).Float(weather.glareUp);
    writer.End();
}

// Type and vertex count are in the header, so the body is purely eight floats for each vertex.
void AtmosphereWriter::WaterPacket(ChunkWriter& writer, const WaterPacketRecord& packet, uint32_t version) {
    writer.Begin("WTPK", version, 0, {packet.type, static_cast<uint32_t>(packet.vertices.size())});
    for (const auto& vertex : packet.vertices) {
        Floats(writer, vertex);
    }
    writer.End();
}

// claimedCount changes only the number in the header. The loop still writes every corona, so the
// two can disagree when a caller passes a count.
void AtmosphereWriter::Coronas(ChunkWriter& writer, const std::vector<CoronaRecord>& coronas, uint32_t version,
                               std::optional<uint32_t> claimedCount) {
    writer.Begin("CRNA", version, 0, {claimedCount.value_or(static_cast<uint32_t>(coronas.size()))});
    if (version >= 1) {
        writer.U32(0);
    }
    for (const CoronaRecord& corona : coronas) {
        // A record has 48 bytes in version 0 and 60 with this padding. From version 2 the name
        // makes its length variable, and from version 3 a zero word follows the name.
        if (version >= 1) {
            writer.Padding(12);
        }
        writer.Float(corona.colour[0]).Float(corona.colour[1]).Float(corona.colour[2]).Float(corona.size);
        writer.S32(corona.texture);
        writer.Float(corona.position.x).Float(corona.position.y).Float(corona.position.z);
        writer.Float(corona.direction.x).Float(corona.direction.y).Float(corona.direction.z);
        writer.U32(corona.flags);
        if (version >= 2) {
            writer.String(corona.name);
        }
        if (version >= 3) {
            writer.U32(0);
        }
    }
    writer.End();
}

void AtmosphereWriter::WaterControl(ChunkWriter& writer, const WaterControlRecord& control, uint32_t version) {
    writer.Begin("WTCN", version);
    // 144, 152 or 160 bytes for versions 1, 2 and 3 (any other version: the newest layout).
    const size_t blockWords = version == 1 ? 36 : (version == 2 ? 38 : 40);
    // The index is the byte offset divided by 4, so values[word] lands at its own offset. Older
    // versions just stop sooner: version 1 ends after values[35], leaving out the last four.
    for (size_t word = 0; word < blockWords; ++word) {
        if (word == 20) {
            // One flag byte and three of padding fill the word at byte 80, which keeps the later
            // offsets in place.
            writer.U8(control.flag).Padding(3);
        } else if (word == 28) {
            writer.U32(control.word);
        } else {
            writer.Float(control.values[word]);
        }
    }
    for (const std::string& texture : control.textures) {
        writer.String(texture);
    }
    writer.String(control.lastName);
    writer.End();
}

// Each size ends on a field boundary of the full record: 56 after the flags, 80 after the cuboids,
// 84 after the guid, 108 after the box and 124 after the orientation. Versions below 4 also get
// 124.
uint32_t AtmosphereWriter::PhononRecordSize(uint32_t version) {
    switch (version) {
        case 4: return 56;
        case 5: return 80;
        case 6: return 84;
        case 7: return 108;
        default: return version > 10 ? 128 : 124;
    }
}

void AtmosphereWriter::Phonons(ChunkWriter& writer, const std::vector<PhononRecord>& emitters, uint32_t version,
                               bool withNames) {
    writer.Begin("PHON", version, withNames ? 1u : 0u, {static_cast<uint32_t>(emitters.size())});
    const size_t recordSize = PhononRecordSize(version);
    for (const PhononRecord& emitter : emitters) {
        // Each emitter is first built whole, 128 bytes, in a scratch writer, and then only the
        // version's prefix is copied out. A new field must therefore go at the end, or the shorter
        // versions would be cut in the wrong place.
        ChunkWriter record;
        record.U32(emitter.soundID);
        record.Float(emitter.position.x).Float(emitter.position.y).Float(emitter.position.z);
        record.Float(emitter.innerRadius).Float(emitter.outerRadius);
        record.Float(emitter.minDelay).Float(emitter.maxDelay);
        // Fills byte 32, so that minVolume lands at 36.
        record.U32(0);
        record.Float(emitter.minVolume).Float(emitter.maxVolume).Float(emitter.minPitch).Float(emitter.maxPitch);
        record.U32(emitter.flags);
        record.Float(emitter.cuboidInner.x).Float(emitter.cuboidInner.y).Float(emitter.cuboidInner.z);
        record.Float(emitter.cuboidOuter.x).Float(emitter.cuboidOuter.y).Float(emitter.cuboidOuter.z);
        record.U32(emitter.guid);
        const Tavik_Bounding_Box& box = emitter.boundingBox;
        // The box is stored as a minimum and maximum for each axis in turn, not as two corners.
        record.Float(box.minX).Float(box.maxX).Float(box.minY).Float(box.maxY).Float(box.minZ).Float(box.maxZ);
        Floats(record, emitter.orientation);
        record.U32(emitter.last);
        writer.Bytes(record.Data().data(), recordSize);
        if (withNames) {
            writer.String(emitter.name);
        }
    }
    writer.End();
}

// Sounds are written one after another while their volumes are gathered in the same order; the
// volumes reach the chunk only through the tree after the last sound.
void AtmosphereWriter::BackgroundSounds(ChunkWriter& writer, const BackgroundSoundsRecord& sounds, uint32_t version) {
    writer.Begin("SBSN", version, 0,
                 {static_cast<uint32_t>(sounds.sounds.size()), sounds.flags, FloatBits(sounds.defaultVolume)});
    writer.String(sounds.defaultFileName);
    if (version >= 4) {
        writer.U32(sounds.defaultMixer);
    }
    std::vector<Tavik_Bounding_Box> volumes;
    for (const BackgroundSoundRecord& sound : sounds.sounds) {
        if (version == 0) {
            writer.U32(0);
        }
        writer.U32(sound.value);
        Floats(writer, sound.first);
        Floats(writer, sound.second);
        if (version >= 2) {
            Floats(writer, sound.third);
        }
        if (version >= 4) {
            writer.U32(sound.mixer);
        }
        writer.String(sound.fileName);
        volumes.push_back(sound.volume);
    }
    // A supplied tree wins and is written even if there are no sounds. Without one, a tree is
    // built over the gathered volumes, and an empty list writes nothing here.
    if (sounds.tree) {
        sounds.tree->WriteMemoryForm(writer);
    } else if (!volumes.empty()) {
        AABBTreeBuilder::Build(volumes).WriteMemoryForm(writer);
    }
    writer.End();
}

void AtmosphereWriter::MetaMusic(ChunkWriter& writer, const std::vector<MusicStateRecord>& states, uint32_t version,
                                 const std::optional<std::vector<uint8_t>>& tail) {
    // The flag follows the presence of the tail, not its size: an empty vector still sets it,
    // though no bytes follow.
    writer.Begin("MMUS", version, tail ? 1u : 0u, {static_cast<uint32_t>(states.size())});
    for (const MusicStateRecord& state : states) {
        writer.String(state.name);
        writer.U32(state.word);
        Floats(writer, state.abc);
        // Optional fields are not ordered by the version that brought them in: these four floats
        // of version 4 come before the level of version 1.
        if (version >= 4) {
            Floats(writer, state.four);
        }
        if (version >= 1) {
            writer.Float(state.level);
        }
        if (version >= 3) {
            writer.U32(state.flags);
        }
        if (version >= 5) {
            writer.S32(state.count);
        }
        for (size_t group = 0; group < state.groups.size(); ++group) {
            // Versions 0 and 1 therefore store 11 of the 13 groups, and whatever the record holds
            // in groups 2 and 3 is lost.
            if (version < 2 && (group == 2 || group == 3)) {
                continue;  // copies of group 1, not stored
            }
            const MusicGroupRecord& record = state.groups[group];
            writer.S32(record.first).S32(record.second).Float(record.third).Float(record.fourth);
        }
        // The count is written even when it is 0, as it is what delimits the file list.
        writer.S32(static_cast<int32_t>(state.files.size()));
        for (const MusicFileRecord& file : state.files) {
            writer.String(file.name);
            if (version >= 1) {
                writer.Float(file.value);
            }
        }
    }
    if (tail) {
        writer.Bytes(*tail);
    }
    writer.End();
}

}  // namespace tools
