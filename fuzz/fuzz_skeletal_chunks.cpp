// Skins, clips and animation tables through the chunk loader: skins with sections, collision boxes and
// meshes, mirror tables and their lower details, markers, section boxes and sound tables; plain clips in
// old and new versions and compressed clips with short and long track headers and old orientation words;
// animation tables in both chunk kinds. Every input starts from empty registries.
#include <cstdint>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_FileAccess.h"
#include "fuzz/FuzzSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/LevelWorldWriter.h"
#include "tools/lib/SkeletalChunkWriter.h"

using namespace tools;

namespace {

std::vector<uint8_t> CharacterChunks() {
    ChunkWriter chunks;
    SkeletalChunkWriter::Character(chunks, SkeletalChunkWriter::MakeCharacter());
    chunks.Terminator();
    return chunks.Data();
}

// A skin with every optional part, then what hangs off it, in older versions.
std::vector<uint8_t> SkinChunks(uint32_t skinVersion, uint32_t soundVersion) {
    CharacterRecord character = SkeletalChunkWriter::MakeCharacter();
    SkinRecord skin = character.skin;
    skin.version = skinVersion;
    skin.smoothSkinRecords = 1;
    const std::vector<uint8_t> mesh = LevelWorldWriter::CollisionMeshBytes(LevelWorldWriter::BoxRoom(1, 1, 1));
    skin.sections.assign(skin.parents.size(), {"section", {}});
    skin.sections[1].mesh = mesh;
    skin.collisionMesh = mesh;
    skin.extraFlags = SkinRecord::kFlagBoneBlock28 | SkinRecord::kFlagBoneBlock4;
    skin.mirrorTable = {0, 1, 2, 4, 3, 9};
    ChunkWriter chunks;
    SkeletalChunkWriter::Skin(chunks, skin);
    SkeletalChunkWriter::SkinLOD(chunks, character.lod);
    SkeletalChunkWriter::SkinLOD(chunks, {.rootName = skin.name, .name = "lod2", .smoothSkinRecords = 2});
    SkeletalChunkWriter::MarkerPoints(chunks, skin.name, character.markers);
    SkeletalChunkWriter::SectionBoxes(chunks, skin.name, character.sectionBoxes);
    character.sounds.version = soundVersion;
    SkeletalChunkWriter::Sounds(chunks, character.sounds);
    chunks.Terminator();
    return chunks.Data();
}

// The walk clip in one version, its compressed twin (old or current words) and a clip sound table.
std::vector<uint8_t> ClipChunks(uint32_t plainVersion, uint32_t compressedVersion, bool shortHeaders) {
    const CharacterRecord character = SkeletalChunkWriter::MakeCharacter();
    ClipRecord walk = character.walk;
    walk.version = plainVersion;
    walk.additive = true;
    walk.extraFlags = ClipRecord::kFlagBoneNames | ClipRecord::kFlagBoneBlock16;
    ClipRecord source = character.waveSource;
    source.movementTrack = true;
    source.tracks.push_back(walk.tracks.back());
    source.referenceLengths = walk.referenceLengths;
    source.eventFlags = walk.eventFlags;
    source.box = walk.box;
    CompressedClipRecord wave = SkeletalChunkWriter::Compress(source);
    wave.version = compressedVersion;
    wave.shortHeaders = shortHeaders;
    if (compressedVersion < 5) {
        for (uint32_t& word : wave.orientations) {
            word = SkeletalChunkWriter::OldCompressedOrientation(Tavik_Hierarchy_Anim::DecompressQuat(word));
        }
    }
    ChunkWriter chunks;
    SkeletalChunkWriter::Anim(chunks, walk);
    SkeletalChunkWriter::CompressedAnim(chunks, wave);
    SkeletalChunkWriter::Sounds(chunks, {.targetName = walk.name, .clip = true, .entries = {{.number = 1}, {.number = 1}}});
    chunks.Terminator();
    return chunks.Data();
}

std::vector<uint8_t> TableChunks() {
    ChunkWriter chunks;
    SkeletalChunkWriter::ExportedAnimationTable(chunks, {.tableHash = 5, .states = 3, .rows = 2, .columns = 2,
                                                         .entries = std::vector<uint32_t>(12, 0x1234)});
    SkeletalChunkWriter::AnimationTable(chunks, {.tableHash = 6, .rows = 2, .columns = 3, .stateHash = 0x165E8D84u,
                                                 .entries = {1, 48, 3, 4, 5, 48}});
    SkeletalChunkWriter::AnimationTable(chunks, {.tableHash = 6, .rows = 2, .columns = 3, .copyFrom = 5,
                                                 .stateHash = 0x73FEC41Eu, .entries = {48, 2, 48, 48, 48, 7}});
    SkeletalChunkWriter::AnimationTable(chunks, {.tableHash = 6, .rows = 2, .columns = 3, .headerOnly = true});
    chunks.Terminator();
    return chunks.Data();
}

void InitialiseStores() {
    Tavik_FileAccess::Initialise();
    Tavik_Animation_System::Initialise();
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    std::vector<std::vector<uint8_t>> streams = {CharacterChunks(), TableChunks()};
    for (uint32_t version : {4u, 7u, 9u}) {
        streams.push_back(SkinChunks(version, version - 4));
    }
    streams.push_back(ClipChunks(12, 5, true));
    streams.push_back(ClipChunks(5, 4, false));
    streams.push_back(ClipChunks(2, 0, true));
    return PlainResourceFiles(streams);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fuzz::LoadResourceFile("character.tvkBE", data, size, InitialiseStores)) {
        // Between inputs, as between levels.
        Tavik_Animation_System::Reset();
    }
    return 0;
}
