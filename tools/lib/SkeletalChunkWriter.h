// Writes the skeletal and animation-table chunks from readable descriptions: skins (HSKN), lower-detail
// skins (HSKL), marker points (HMPT), section boxes (HSBB), sound tables (HSND), plain clips (HANM),
// compressed clips (HCAN) and animation tables (ATBL, ATEX), each in any version the readers take. The
// header counts follow the description unless a record overrides them (for malformed fixtures).
//
//     tools::ChunkWriter chunks;
//     tools::SkeletalChunkWriter::Skin(chunks, {.name = "guard", .parents = {-1, 0}, .restFrames = {{}, {}}});
//     tools::SkeletalChunkWriter::Anim(chunks, clip);
//     tools::SkeletalChunkWriter::CompressedAnim(chunks, tools::SkeletalChunkWriter::Compress(clip));
//
// Character() writes a small generated character: a six-bone skin with markers, section boxes and a sound
// table, a plain walk clip, a compressed wave clip and an animation table (the tests' fixture and the
// demo level's character).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "tools/lib/ChunkWriter.h"

namespace tools {

struct RestFrameRecord {
    Tavik_Vector_3 position{};
    Tavik_Quat orientation{};  // x, y, z, w
};

// One bone's collision section: a name the reader ignores and a stored collision mesh (empty: none).
struct SkinSectionRecord {
    std::string name{};
    std::vector<uint8_t> mesh{};
};

struct SkinRecord {
    static constexpr uint32_t kFlagBoneBlock28 = 1u << 4;  // written from version 8: bone count × 28 bytes
    static constexpr uint32_t kFlagBoneBlock4 = 1u << 5;   // written from version 9: bone count × 4 bytes

    std::string name{};
    uint32_t version = 9;
    uint32_t extraFlags = 0;            // ORed into the flags the record implies
    uint32_t smoothSkinRecords = 0;     // written as that many 72-byte records
    std::vector<int32_t> parents{};     // one per bone; the root's entry is not used
    std::vector<RestFrameRecord> restFrames{};  // one per bone
    std::vector<SkinSectionRecord> sections{};  // non-empty: flags bit 0, one per bone
    std::optional<Tavik_Bounding_Box> collisionBox{};  // flags bit 1, written from version 5
    std::vector<uint8_t> collisionMesh{};              // non-empty: flags bit 2, written from version 6
    std::vector<int32_t> mirrorTable{};  // written from version 7 (empty: every bone its own counterpart)
    std::optional<uint32_t> boneCountField{};         // nothing: the number of parents
    std::optional<uint32_t> smoothSkinCountField{};   // nothing: smoothSkinRecords
};

struct SkinLODRecord {
    std::string rootName{};
    std::string name{};
    uint32_t smoothSkinRecords = 0;
    float distance = 0.0f;
};

struct MarkerRecord {
    Tavik_Vector_3 position{};
    std::array<float, 9> orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // row by row
    int32_t bone = 0;
    std::string name{};
};

struct SectionBoxRecord {
    static constexpr uint32_t kValid = 0x80000000u;
    Tavik_Bounding_Box box{};
    uint32_t flags = kValid;
};

struct SoundRecord {
    int32_t number = 0;
    float volume = 1.0f;      // written from version 1
    float nearRadius = 1.0f;  // written from version 2
    float farRadius = 10.0f;  // written from version 2
    float pitch = 1.0f;       // written from version 3
    std::string soundName{};  // (from version 4 a skipped word comes before it)
};

struct SoundTableRecord {
    std::string targetName{};
    bool clip = false;  // flags bit 0: the target is a clip, else a skin
    uint32_t version = 4;
    std::vector<SoundRecord> entries{};
    std::optional<uint32_t> countField{};
};

struct ClipKeyRecord {
    Tavik_Quat orientation{};
    float time = 0.0f;  // 0..1
};

// The turn by the angle about the unit axis, as a key's orientation.
inline Tavik_Quat AboutAxis(const Tavik_Vector_3& axis, float angle) {
    Tavik_Quat quat;
    quat.FromAxisAngle(axis, angle);
    return quat;
}

// One plain track. Before version 3 every key carries a position: positions[key], or positions[0] for a
// constant-position track.
struct ClipTrackRecord {
    std::vector<ClipKeyRecord> keys{};
    bool constantPosition = false;
    std::vector<Tavik_Vector_3> positions{};  // one (constant) or one per key
};

struct EventFlagRecord {
    uint32_t flags = 0;
    float startTime = 0.0f;
    float endTime = 0.0f;
};

struct FrameSoundRecord {
    float time = 0.0f;
    int32_t number = 0;
};

// A plain clip (HANM). The flags follow the record; tracks hold the bones' tracks then, with a movement
// track, one more.
struct ClipRecord {
    static constexpr uint32_t kFlagBoneNames = 1u << 6;    // from version 11: bone count words and names
    static constexpr uint32_t kFlagBoneBlock16 = 1u << 7;  // from version 12: bone count × 16 bytes

    std::string name{};
    uint32_t version = 12;
    uint32_t extraFlags = 0;
    uint32_t bones = 1;
    float duration = 1.0f;
    float speed = 0.0f;               // written from version 2
    float movementDirection = 0.0f;   // written from version 2
    bool additive = false;            // flags bit 1
    bool movementTrack = false;       // flags bit 4
    std::vector<ClipTrackRecord> tracks{};
    std::vector<float> referenceLengths{};  // non-empty: flags bit 0
    std::vector<EventFlagRecord> eventFlags{};  // written from version 5
    std::optional<Tavik_Bounding_Box> box{};    // flags bit 3, written from version 7
    float loopStart = 0.0f;                     // written from version 8
    std::vector<FrameSoundRecord> frameSounds{};  // written from version 9
};

// A compressed track header as stored (16-bit values, or 32-bit ones without short headers).
struct CompressedTrackRecord {
    uint32_t keys = 0;
    uint32_t firstKey = 0;
    uint32_t positions = 0;
    uint32_t firstPosition = 0;
};

// A compressed clip (HCAN).
struct CompressedClipRecord {
    std::string name{};
    uint32_t version = 5;
    uint32_t extraFlags = 0;
    uint32_t bones = 1;
    float duration = 1.0f;
    float speed = 0.0f;
    float movementDirection = 0.0f;
    bool additive = false;
    bool movementTrack = false;
    bool shortHeaders = true;  // flags bit 5: 8-byte track headers
    std::vector<CompressedTrackRecord> tracks{};
    std::vector<uint32_t> orientations{};  // one word per key, in the encoding of the version
    std::vector<uint16_t> times{};         // one per key, time × 65535
    std::vector<Tavik_Vector_3> positions{};
    std::vector<float> referenceLengths{};
    std::vector<EventFlagRecord> eventFlags{};
    std::optional<Tavik_Bounding_Box> box{};  // written from version 1
    float loopStart = 0.0f;                   // written from version 2
    std::vector<FrameSoundRecord> frameSounds{};  // written from version 3
    // Header counts; nothing: the sizes of the arrays above.
    std::optional<uint32_t> keyCountField{};
    std::optional<uint32_t> positionCountField{};
    std::optional<uint32_t> eventFlagCountField{};
};

// One state of an animation table (ATBL).
struct AnimationTableRecord {
    uint32_t tableHash = 0;
    uint32_t rows = 0;
    uint32_t columns = 0;
    std::optional<uint32_t> copyFrom{};  // a source table hash: the copy word and the source are written
    uint32_t stateHash = 0;
    std::vector<uint32_t> entries{};  // row by row; 48 leaves an entry unchanged
    bool headerOnly = false;          // a chunk of its 24-byte header alone
};

// A whole animation table (ATEX).
struct ExportedAnimationTableRecord {
    uint32_t tableHash = 0;
    uint32_t states = 0;
    uint32_t rows = 0;
    uint32_t columns = 0;
    std::vector<uint32_t> entries{};  // state by state, row by row
};

// The generated character's parts, for tests that check what was loaded.
struct CharacterRecord {
    SkinRecord skin{};
    std::vector<MarkerRecord> markers{};
    std::vector<SectionBoxRecord> sectionBoxes{};
    SoundTableRecord sounds{};
    SkinLODRecord lod{};
    ClipRecord walk{};           // plain, with a movement track, flags and a frame sound
    CompressedClipRecord wave{};  // compressed from a plain clip
    ClipRecord waveSource{};      // the plain clip the wave was compressed from
    ExportedAnimationTableRecord table{};
};

class SkeletalChunkWriter {
public:
    static void Skin(ChunkWriter& writer, const SkinRecord& skin);
    static void SkinLOD(ChunkWriter& writer, const SkinLODRecord& lod, uint32_t version = 0);
    static void MarkerPoints(ChunkWriter& writer, const std::string& skinName, const std::vector<MarkerRecord>& markers,
                             std::optional<uint32_t> countField = std::nullopt);
    static void SectionBoxes(ChunkWriter& writer, const std::string& skinName,
                             const std::vector<SectionBoxRecord>& boxes, std::optional<uint32_t> countField = std::nullopt);
    static void Sounds(ChunkWriter& writer, const SoundTableRecord& table);
    static void Anim(ChunkWriter& writer, const ClipRecord& clip);
    static void CompressedAnim(ChunkWriter& writer, const CompressedClipRecord& clip);
    static void AnimationTable(ChunkWriter& writer, const AnimationTableRecord& table);
    static void ExportedAnimationTable(ChunkWriter& writer, const ExportedAnimationTableRecord& table);

    // The compressed form (version 5, short headers) of a plain clip: its keys, times and positions laid
    // out track after track, as the engine builds its own compressed store.
    static CompressedClipRecord Compress(const ClipRecord& clip);
    // An orientation in the encoding of compressed clips before version 5 (sign bits, two 9-bit angles,
    // 11-bit w) for a unit quaternion.
    static uint32_t OldCompressedOrientation(const Tavik_Quat& orientation);

    static CharacterRecord MakeCharacter();
    static void Character(ChunkWriter& writer, const CharacterRecord& character);
};

}  // namespace tools
