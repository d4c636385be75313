/*
 * Serialises skins, their markers, boxes and sounds, animation clips and animation tables into
 * chunks, and builds a small test character that uses them. Most writers compute the flags and
 * counts from the record, open a chunk with Begin, write the body in a fixed order and close it
 * with End. The record's version decides which fields are present. Compress turns a plain clip
 * into the pooled form that CompressedAnim writes; MakeCharacter fills the records and Character
 * writes them out.
 */
#include "tools/lib/SkeletalChunkWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_GetHashID.h"

namespace tools {
namespace {

// Shared by Skin and SkinLOD, which write filler of this size per record, so only the record count
// affects the layout.
constexpr uint32_t kSmoothSkinRecordBytes = 72;

void WriteVector(ChunkWriter& writer, const Tavik_Vector_3& v) { writer.Float(v.x).Float(v.y).Float(v.z); }

void WriteQuat(ChunkWriter& writer, const Tavik_Quat& q) { writer.Float(q.x).Float(q.y).Float(q.z).Float(q.w); }

void WriteBox(ChunkWriter& writer, const Tavik_Bounding_Box& box) {
    writer.Float(box.minX).Float(box.maxX).Float(box.minY).Float(box.maxY).Float(box.minZ).Float(box.maxZ);
}

// Writes no count of its own: Anim puts it just before the entries, while CompressedAnim carries
// it in the chunk header.
void WriteEventFlags(ChunkWriter& writer, const std::vector<EventFlagRecord>& flags) {
    for (const EventFlagRecord& flag : flags) writer.U32(flag.flags).Float(flag.startTime).Float(flag.endTime);
}

void WriteFrameSounds(ChunkWriter& writer, const std::vector<FrameSoundRecord>& sounds) {
    writer.U32(static_cast<uint32_t>(sounds.size()));
    for (const FrameSoundRecord& sound : sounds) writer.Float(sound.time).S32(sound.number);
}

// Lets a track list fewer positions than keys: the last one is repeated, so 3 keys with 2
// positions read positions 0, 1, 1. A track with no positions gives a default vector.
Tavik_Vector_3 PositionOfKey(const ClipTrackRecord& track, size_t key) {
    if (track.positions.empty()) return {};
    if (track.constantPosition) return track.positions[0];
    return key < track.positions.size() ? track.positions[key] : track.positions.back();
}

// The axis must have unit length for the result to be a unit quaternion. A quarter turn about z
// gives about (0, 0, 0.707, 0.707).
Tavik_Quat AxisAngle(float x, float y, float z, float angle) {
    const float s = std::sin(angle * 0.5f);
    return {x * s, y * s, z * s, std::cos(angle * 0.5f)};
}

}  // namespace

void SkeletalChunkWriter::Skin(ChunkWriter& writer, const SkinRecord& skin) {
    // extraFlags can only add bits; the bits for parts that are present are set regardless.
    uint32_t flags = skin.extraFlags;
    if (!skin.sections.empty()) flags |= 1u << 0;
    if (skin.collisionBox) flags |= 1u << 1;
    if (!skin.collisionMesh.empty()) flags |= 1u << 2;
    const uint32_t bones = static_cast<uint32_t>(skin.parents.size());
    // The overrides change only these header counts. The body is still sized by smoothSkinRecords
    // and the number of parents.
    writer.Begin("HSKN", skin.version, flags, {skin.smoothSkinCountField.value_or(skin.smoothSkinRecords), skin.boneCountField.value_or(bones)});
    writer.String(skin.name);
    writer.Padding(size_t(skin.smoothSkinRecords) * kSmoothSkinRecordBytes);
    for (int32_t parent : skin.parents) writer.S32(parent);
    for (uint32_t bone = 0; bone < bones; ++bone) {
        // The body needs one frame per bone, so bones beyond the end of restFrames get a default
        // record.
        const RestFrameRecord frame = bone < skin.restFrames.size() ? skin.restFrames[bone] : RestFrameRecord{};
        WriteVector(writer, frame.position);
        WriteQuat(writer, frame.orientation);
    }
    for (const SkinSectionRecord& section : skin.sections) {
        writer.String(section.name).U32(static_cast<uint32_t>(section.mesh.size())).Bytes(section.mesh);
    }
    // From here on a block also depends on the version: with an older one it is left out even when
    // its flag bit is set.
    if (skin.version >= 5 && skin.collisionBox) WriteBox(writer, *skin.collisionBox);
    if (skin.version >= 6 && !skin.collisionMesh.empty()) {
        writer.U32(static_cast<uint32_t>(skin.collisionMesh.size())).Bytes(skin.collisionMesh);
    }
    if (skin.version >= 7) {
        for (uint32_t bone = 0; bone < bones; ++bone) {
            // A bone without an entry is its own mirror, so an empty table writes 0, 1, 2 and so
            // on.
            writer.S32(bone < skin.mirrorTable.size() ? skin.mirrorTable[bone] : static_cast<int32_t>(bone));
        }
    }
    // Filler per bone: 6 bones take 168 bytes here and 24 in the next block.
    if (skin.version >= 8 && (flags & SkinRecord::kFlagBoneBlock28) != 0) writer.Padding(size_t(bones) * 28);
    if (skin.version >= 9 && (flags & SkinRecord::kFlagBoneBlock4) != 0) writer.Padding(size_t(bones) * 4);
    writer.End();
}

void SkeletalChunkWriter::SkinLOD(ChunkWriter& writer, const SkinLODRecord& lod, uint32_t version) {
    writer.Begin("HSKL", version, 0);
    writer.String(lod.rootName).String(lod.name).U32(lod.smoothSkinRecords);
    // Sized by the same count that was written just above, so the distance after it stays where
    // that count says.
    writer.Padding(size_t(lod.smoothSkinRecords) * kSmoothSkinRecordBytes);
    writer.Float(lod.distance);
    writer.End();
}

void SkeletalChunkWriter::MarkerPoints(ChunkWriter& writer, const std::string& skinName,
                                       const std::vector<MarkerRecord>& markers, std::optional<uint32_t> countField) {
    // The marker count sits in the chunk header; SectionBoxes writes its count in the body, after
    // the skin's name. An override in either leaves the number of entries written unchanged.
    writer.Begin("HMPT", 0, 0, {countField.value_or(static_cast<uint32_t>(markers.size()))});
    writer.String(skinName);
    for (const MarkerRecord& marker : markers) {
        WriteVector(writer, marker.position);
        for (float value : marker.orientation) writer.Float(value);
        writer.S32(marker.bone).String(marker.name);
    }
    writer.End();
}

void SkeletalChunkWriter::SectionBoxes(ChunkWriter& writer, const std::string& skinName,
                                       const std::vector<SectionBoxRecord>& boxes, std::optional<uint32_t> countField) {
    writer.Begin("HSBB", 0, 0);
    writer.String(skinName).U32(countField.value_or(static_cast<uint32_t>(boxes.size())));
    for (const SectionBoxRecord& box : boxes) {
        WriteBox(writer, box.box);
        writer.U32(box.flags);
    }
    writer.End();
}

void SkeletalChunkWriter::Sounds(ChunkWriter& writer, const SoundTableRecord& table) {
    writer.Begin("HSND", table.version, table.clip ? 1u : 0u,
                 {table.countField.value_or(static_cast<uint32_t>(table.entries.size()))});
    writer.String(table.targetName);
    for (const SoundRecord& entry : table.entries) {
        writer.S32(entry.number);
        // Each version adds fields between the number and the name, so the name moves back as the
        // version rises. At version 4 an entry is number, volume, near radius, far radius, pitch,
        // a zero word, name.
        if (table.version >= 1) writer.Float(entry.volume);
        if (table.version >= 2) writer.Float(entry.nearRadius).Float(entry.farRadius);
        if (table.version >= 3) writer.Float(entry.pitch);
        if (table.version >= 4) writer.U32(0);
        writer.String(entry.soundName);
    }
    writer.End();
}

void SkeletalChunkWriter::Anim(ChunkWriter& writer, const ClipRecord& clip) {
    const uint32_t version = clip.version;
    // As in Skin, the bits follow from the record's contents and extraFlags adds to them.
    uint32_t flags = clip.extraFlags;
    if (!clip.referenceLengths.empty()) flags |= 1u << 0;
    if (clip.additive) flags |= 1u << 1;
    if (clip.box) flags |= 1u << 3;
    if (clip.movementTrack) flags |= 1u << 4;
    writer.Begin("HANM", version, flags);
    if (version >= 6) {
        writer.U32(clip.bones).Float(clip.duration).String(clip.name);
    } else {
        // Before version 6 the name comes first, in a field of exactly 256 bytes: shorter names
        // are filled up with zeros and longer ones are cut. The bone count and duration follow it.
        std::vector<uint8_t> field(256, 0);
        std::copy_n(clip.name.begin(), std::min<size_t>(clip.name.size(), field.size()), field.begin());
        writer.Bytes(field).U32(clip.bones).Float(clip.duration);
    }
    for (const ClipTrackRecord& track : clip.tracks) {
        writer.S32(static_cast<int32_t>(track.keys.size()));
        // Up to version 2 each key is a whole record of position, orientation and time, so a
        // constant position is repeated for every key. Later versions write the orientations and
        // times first and the positions after them.
        if (version <= 2) {
            for (size_t key = 0; key < track.keys.size(); ++key) {
                WriteVector(writer, PositionOfKey(track, key));
                WriteQuat(writer, track.keys[key].orientation);
                writer.Float(track.keys[key].time);
            }
            continue;
        }
        writer.U8(track.constantPosition ? 1 : 0);
        // An empty track still has its zero count and its flag byte, but nothing after them.
        if (track.keys.empty()) continue;
        for (const ClipKeyRecord& key : track.keys) {
            WriteQuat(writer, key.orientation);
            writer.Float(key.time);
        }
        // The count comes from the keys, not from the size of the position list; PositionOfKey
        // fills in what is missing.
        const size_t positions = track.constantPosition ? 1 : track.keys.size();
        for (size_t position = 0; position < positions; ++position) WriteVector(writer, PositionOfKey(track, position));
    }
    if (version >= 2) writer.Float(clip.speed).Float(clip.movementDirection);
    // No count goes ahead of these lengths; flag bit 0 only says that there are some.
    // MakeCharacter gives one per bone.
    for (float length : clip.referenceLengths) writer.Float(length);
    if (version >= 5) {
        writer.U32(static_cast<uint32_t>(clip.eventFlags.size()));
        WriteEventFlags(writer, clip.eventFlags);
    }
    if (version >= 7 && clip.box) WriteBox(writer, *clip.box);
    if (version >= 8) writer.Float(clip.loopStart);
    if (version >= 9) WriteFrameSounds(writer, clip.frameSounds);
    if (version >= 11 && (flags & ClipRecord::kFlagBoneNames) != 0) {
        // The names follow a block of 4 filler bytes per bone and are made up from the bone's
        // number: bone0, bone1 and so on.
        writer.Padding(size_t(clip.bones) * 4);
        for (uint32_t bone = 0; bone < clip.bones; ++bone) writer.String("bone" + std::to_string(bone));
    }
    if (version >= 12 && (flags & ClipRecord::kFlagBoneBlock16) != 0) writer.Padding(size_t(clip.bones) * 16);
    writer.End();
}

void SkeletalChunkWriter::CompressedAnim(ChunkWriter& writer, const CompressedClipRecord& clip) {
    uint32_t flags = clip.extraFlags;
    if (!clip.referenceLengths.empty()) flags |= 1u << 0;
    if (clip.additive) flags |= 1u << 1;
    if (clip.box) flags |= 1u << 3;
    if (clip.movementTrack) flags |= 1u << 4;
    if (clip.shortHeaders) flags |= 1u << 5;
    writer.Begin("HCAN", clip.version, flags,
                 {clip.bones, std::bit_cast<uint32_t>(clip.duration), std::bit_cast<uint32_t>(clip.speed),
                  std::bit_cast<uint32_t>(clip.movementDirection),
                  clip.keyCountField.value_or(static_cast<uint32_t>(clip.orientations.size())),
                  clip.positionCountField.value_or(static_cast<uint32_t>(clip.positions.size())),
                  clip.eventFlagCountField.value_or(static_cast<uint32_t>(clip.eventFlags.size()))});
    writer.String(clip.name);
    for (const CompressedTrackRecord& track : clip.tracks) {
        if (clip.shortHeaders) {
            // Short headers take 8 bytes per track instead of 16. Each value must fit 16 bits: the
            // cast would turn a first key of 65536 into 0.
            writer.U16(static_cast<uint16_t>(track.keys)).U16(static_cast<uint16_t>(track.firstKey));
            writer.U16(static_cast<uint16_t>(track.positions)).U16(static_cast<uint16_t>(track.firstPosition));
        } else {
            writer.U32(track.keys).U32(track.firstKey).U32(track.positions).U32(track.firstPosition);
        }
    }
    // Keys of all tracks lie in shared pools that the track headers index. The times have no count
    // in the header, so there must be one per orientation, as Compress makes them.
    for (uint32_t word : clip.orientations) writer.U32(word);
    for (uint16_t time : clip.times) writer.U16(time);
    for (const Tavik_Vector_3& position : clip.positions) WriteVector(writer, position);
    for (float length : clip.referenceLengths) writer.Float(length);
    WriteEventFlags(writer, clip.eventFlags);
    if (clip.version >= 1 && clip.box) WriteBox(writer, *clip.box);
    if (clip.version >= 2) writer.Float(clip.loopStart);
    if (clip.version >= 3) WriteFrameSounds(writer, clip.frameSounds);
    writer.End();
}

void SkeletalChunkWriter::AnimationTable(ChunkWriter& writer, const AnimationTableRecord& table) {
    writer.Begin("ATBL", 0, 0, {table.rows, table.columns});
    // A header-only table still states its rows and columns, but its body is empty.
    if (!table.headerOnly) {
        writer.U32(table.tableHash);
        // This word tells the two layouts apart: a copying table has the fixed marker and then the
        // hash to copy from, any other a single 0.
        if (table.copyFrom) {
            writer.U32(0x068721D7u).U32(*table.copyFrom);
        } else {
            writer.U32(0);
        }
        writer.U32(table.stateHash);
        for (uint32_t entry : table.entries) writer.U32(entry);
    }
    writer.End();
}

void SkeletalChunkWriter::ExportedAnimationTable(ChunkWriter& writer, const ExportedAnimationTableRecord& table) {
    writer.Begin("ATEX", 0, 0);
    // The number of entries is not written or checked. In MakeCharacter it is states * rows *
    // columns, 2 * 1 * 1 = 2.
    writer.U32(table.tableHash).U32(table.states).U32(table.rows).U32(table.columns);
    for (uint32_t entry : table.entries) writer.U32(entry);
    writer.End();
}

// Flattens each track into the clip's shared pools and keeps only counts and start places in the
// track header. In the wave clip bones 0 to 2 have one key each, so bone 3 starts at key 3 and
// position 3; it adds three keys but one position, so bone 4 starts at key 6 and position 4. The
// version, extraFlags and shortHeaders of the result keep their defaults.
CompressedClipRecord SkeletalChunkWriter::Compress(const ClipRecord& clip) {
    CompressedClipRecord compressed;
    compressed.name = clip.name;
    compressed.bones = clip.bones;
    compressed.duration = clip.duration;
    compressed.speed = clip.speed;
    compressed.movementDirection = clip.movementDirection;
    compressed.additive = clip.additive;
    compressed.movementTrack = clip.movementTrack;
    compressed.referenceLengths = clip.referenceLengths;
    compressed.eventFlags = clip.eventFlags;
    compressed.box = clip.box;
    compressed.loopStart = clip.loopStart;
    compressed.frameSounds = clip.frameSounds;
    for (const ClipTrackRecord& track : clip.tracks) {
        CompressedTrackRecord header;
        // A track without keys keeps a default header but is still added, so that track numbers go
        // on matching bone numbers.
        if (!track.keys.empty()) {
            header.keys = static_cast<uint32_t>(track.keys.size());
            // The pool sizes have to be taken before this track's own keys and positions are
            // appended.
            header.firstKey = static_cast<uint32_t>(compressed.orientations.size());
            header.firstPosition = static_cast<uint32_t>(compressed.positions.size());
            header.positions = track.constantPosition ? 1 : header.keys;
            for (const ClipKeyRecord& key : track.keys) {
                compressed.orientations.push_back(Tavik_Hierarchy_Anim::CompressQuat(key.orientation));
                // Key times are fractions from 0 to 1, not seconds, and are cut down rather than
                // rounded: 0.5 gives 32767 and 1 gives 65535. A time outside that range would not
                // fit the 16 bits.
                compressed.times.push_back(static_cast<uint16_t>(key.time * 65535.0f));
            }
            for (uint32_t position = 0; position < header.positions; ++position) {
                compressed.positions.push_back(PositionOfKey(track, position));
            }
        }
        compressed.tracks.push_back(header);
    }
    return compressed;
}

// Packs a unit quaternion into 32 bits: the signs of x, y and z in bits 31, 30 and 29, two 9-bit
// angles for the axis from bits 20 and 11, and w in the low 11 bits. A quarter turn about x has w
// = 0.7071, stored as 724, and a first angle of 256 steps, which gives 0x100002D4.
uint32_t SkeletalChunkWriter::OldCompressedOrientation(const Tavik_Quat& orientation) {
    Tavik_Quat q = orientation;
    // q and -q are the same rotation, and the w field has no sign bit, so the form with w at or
    // above zero is used.
    if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    const float w = std::min(q.w, 1.0f);
    // The length of the vector part follows from w alone, which holds only for unit input.
    // Rounding could take the difference slightly below zero, hence the max before the root.
    const float vectorLength = std::sqrt(std::max(0.0f, 1.0f - w * w));
    const uint32_t wField = std::min<uint32_t>(static_cast<uint32_t>(std::lround(w * 1024.0f)), 2047u);
    // With almost no vector part there is no axis to divide out. 1024 is w = 1 with both angles
    // and all signs zero.
    if (vectorLength <= 1e-6f) return 1024u;  // the identity
    const float ax = q.x / vectorLength;
    const float ay = q.y / vectorLength;
    const float az = q.z / vectorLength;
    // b is the axis's angle above the xz plane and a its angle from z towards x. Both use absolute
    // values, so they stay within a quarter turn and the sign bits restore the octant. The min
    // keeps rounding from pushing asin out of its domain.
    const float b = std::asin(std::min(1.0f, std::fabs(ay)));
    const float a = std::atan2(std::fabs(ax), std::fabs(az));
    // 512 steps make a half turn, so a quarter turn is 256 and fits the 9-bit fields.
    const float step = 3.14159265f / 512.0f;
    const uint32_t aField = std::min<uint32_t>(static_cast<uint32_t>(std::lround(a / step)), 511u);
    const uint32_t bField = std::min<uint32_t>(static_cast<uint32_t>(std::lround(b / step)), 511u);
    uint32_t word = (aField << 20) | (bField << 11) | wField;
    if (ax < 0.0f) word |= 1u << 31;
    if (ay < 0.0f) word |= 1u << 30;
    if (az < 0.0f) word |= 1u << 29;
    return word;
}

CharacterRecord SkeletalChunkWriter::MakeCharacter() {
    constexpr float kQuarterTurn = 1.5707963f;
    CharacterRecord character;

    // root, spine, head, left arm, right arm, left hand: the arms turn a quarter about z away from the
    // spine, and the hand hangs off the left arm's end.
    SkinRecord& skin = character.skin;
    skin.name = "tolvo_character";
    // Each entry is the parent's index, -1 for the root. Parents stand ahead of their children,
    // and the rest frames, section boxes and mirror table below use the same bone order.
    skin.parents = {-1, 0, 1, 1, 1, 3};
    // Frames are relative to the parent. The left arm's turn takes its own +y to +x, so the hand's
    // offset of 0.5 along y lies sideways from the spine.
    skin.restFrames = {
        {{0.0f, 1.0f, 0.0f}, {}},
        {{0.0f, 0.5f, 0.0f}, {}},
        {{0.0f, 0.5f, 0.0f}, {}},
        {{0.3f, 0.4f, 0.0f}, AxisAngle(0, 0, 1, -kQuarterTurn)},
        {{-0.3f, 0.4f, 0.0f}, AxisAngle(0, 0, 1, kQuarterTurn)},
        {{0.0f, 0.5f, 0.0f}, {}},
    };
    skin.collisionBox = Tavik_Bounding_Box(-0.5f, 0.5f, 0.0f, 2.2f, -0.3f, 0.3f);
    // Only the arms, bones 3 and 4, swap; the left hand has no counterpart on the right and maps
    // to itself.
    skin.mirrorTable = {0, 1, 2, 4, 3, 5};

    character.markers = {
        {.position = {0.0f, 0.2f, 0.0f}, .bone = 2, .name = "marker_head"},
        {.position = {0.0f, 0.1f, 0.0f}, .bone = 5, .name = "marker_hand"},
        {.position = {0.0f, 0.0f, 0.2f}, .bone = 0, .name = "marker_root"},
    };
    character.sectionBoxes = {
        {{-0.3f, 0.3f, -0.1f, 0.5f, -0.2f, 0.2f}},  // root
        {{-0.25f, 0.25f, 0.0f, 0.5f, -0.15f, 0.15f}},
        {{-0.15f, 0.15f, 0.0f, 0.3f, -0.15f, 0.15f}},
        {{-0.05f, 0.05f, 0.0f, 0.5f, -0.05f, 0.05f}},
        {{-0.05f, 0.05f, 0.0f, 0.5f, -0.05f, 0.05f}},
        {{-0.05f, 0.05f, 0.0f, 0.1f, -0.05f, 0.05f}, 0},  // the hand's box is not valid
    };
    // Number 1 has two entries. The frame sounds of the clips refer to these numbers: the walk to
    // 1, the wave to 2.
    character.sounds = {.targetName = skin.name,
                        .entries = {{.number = 1, .volume = 0.8f, .soundName = "step_left"},
                                    {.number = 1, .volume = 0.9f, .soundName = "step_right"},
                                    {.number = 2, .farRadius = 25.0f, .pitch = 1.5f, .soundName = "wave_whoosh"}}};
    character.lod = {.rootName = skin.name, .name = "tolvo_character_lod1", .distance = 20.0f};

    // The walk: the root turns a quarter about y over the clip while the movement track carries it two
    // units forward; every other bone holds its rest frame.
    ClipRecord& walk = character.walk;
    walk.name = "tolvo_character_walk";
    walk.bones = 6;
    walk.duration = 1.0f;
    walk.speed = 2.0f;
    walk.movementTrack = true;
    walk.tracks.push_back({.keys = {{{}, 0.0f}, {AxisAngle(0, 1, 0, kQuarterTurn * 0.5f), 0.5f},
                                    {AxisAngle(0, 1, 0, kQuarterTurn), 1.0f}},
                           .constantPosition = true,
                           .positions = {skin.restFrames[0].position}});
    // One key and one constant position per bone are enough to hold the rest frame through the
    // whole clip.
    for (size_t bone = 1; bone < 6; ++bone) {
        walk.tracks.push_back({.keys = {{skin.restFrames[bone].orientation, 0.0f}},
                               .constantPosition = true,
                               .positions = {skin.restFrames[bone].position}});
    }
    // The movement track is the seventh, behind the six bone tracks, and is not counted in
    // walk.bones. It goes 2 units in the clip's 1 s, which agrees with the speed of 2.
    walk.tracks.push_back({.keys = {{{}, 0.0f}, {{}, 0.5f}, {{}, 1.0f}},
                           .positions = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 2.0f}}});
    walk.referenceLengths = {1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    walk.eventFlags = {{.flags = 0x1, .startTime = 0.25f, .endTime = 0.25f},
                       {.flags = 0x2, .startTime = 0.5f, .endTime = 0.75f}};
    walk.box = Tavik_Bounding_Box(-0.5f, 0.5f, 0.0f, 2.2f, -0.3f, 2.3f);
    walk.frameSounds = {{.time = 0.5f, .number = 1}};

    // The wave: the left arm swings from its rest frame to a further quarter turn about z and back.
    ClipRecord& wave = character.waveSource;
    wave.name = "tolvo_character_wave";
    wave.bones = 6;
    wave.duration = 2.0f;
    wave.loopStart = 0.25f;
    for (size_t bone = 0; bone < 6; ++bone) {
        ClipTrackRecord track{.keys = {{skin.restFrames[bone].orientation, 0.0f}},
                              .constantPosition = true,
                              .positions = {skin.restFrames[bone].position}};
        // Only the left arm's keys are replaced; its constant position stays. The rest frame is a
        // quarter turn, so the raised one is a half turn about z.
        if (bone == 3) {
            const Tavik_Quat raised = AxisAngle(0, 0, 1, -kQuarterTurn * 2.0f);
            track.keys = {{skin.restFrames[3].orientation, 0.0f}, {raised, 0.5f}, {skin.restFrames[3].orientation, 1.0f}};
        }
        wave.tracks.push_back(track);
    }
    wave.frameSounds = {{.time = 0.5f, .number = 2}};
    // Compress copies the clip as it stands, so this has to come after the last change to wave,
    // including its frame sounds.
    character.wave = Compress(wave);

    // The table is found by the skin's name hash: state 0 walks, state 1 waves (one row each, one column).
    character.table = {.tableHash = Tavik_GetHashID(skin.name.c_str()),
                       .states = 2,
                       .rows = 1,
                       .columns = 1,
                       .entries = {Tavik_GetHashID(walk.name.c_str()), Tavik_GetHashID(wave.name.c_str())}};
    return character;
}

// Writes the chunks of one character in sequence, with the markers and section boxes tied to the
// skin by its name. The wave goes out only in its compressed form; waveSource is not written.
void SkeletalChunkWriter::Character(ChunkWriter& writer, const CharacterRecord& character) {
    Skin(writer, character.skin);
    SkinLOD(writer, character.lod);
    MarkerPoints(writer, character.skin.name, character.markers);
    SectionBoxes(writer, character.skin.name, character.sectionBoxes);
    Sounds(writer, character.sounds);
    Anim(writer, character.walk);
    CompressedAnim(writer, character.wave);
    ExportedAnimationTable(writer, character.table);
}

}  // namespace tools
