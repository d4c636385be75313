// Writes a level's atmosphere and sound chunks from readable descriptions: fog (FOG), the sky box (SKYB),
// lights and ambient colours (LITE), the global-illumination solution (GISN), the sun and glow (WTHR),
// water surfaces and the water environment (WTPK, WTCN), placed light glows (CRNA), sound emitters (PHON), streamed background
// sounds with their volume tree (SBSN) and the adaptive music states (MMUS), each in any of the versions
// the readers take. Records hold every field of the newest version; older versions write what they carry.
//
//     tools::ChunkWriter chunks;
//     tools::AtmosphereWriter::Fog(chunks, {.distanceFog = true, .nearPlane = 10, .farPlane = 400});
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Vector_3.h"
#include "tools/lib/AABBTreeBuilder.h"
#include "tools/lib/ChunkWriter.h"

namespace tools {

struct FogRecord {
    bool distanceFog = false;  // flag bit 0
    bool graphFog = false;     // flag bit 1
    std::array<float, 4> colour = {0, 0, 0, 1};
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    float valueAtFarPlane = 0.0f;
    float skyboxBlend = 0.0f;
    std::array<float, 2> graphPoint = {0, 0};
};

struct SkyObjectRecord {
    Tavik_Vector_3 position{};
    std::array<float, 9> orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    uint32_t hash = 0;         // 0: the reader drops the object
    uint32_t word = 0;
    uint32_t extra = 0;        // written only when word is not 0
    uint32_t lastWord = 0;     // written from version 9
};

struct SkyBoxRecord {
    std::array<float, 3> colour = {0, 0, 0};  // header
    float orientation = 0.0f;
    std::array<std::string, 8> slots{};  // texture names by sky slot (the writer swaps slots 2 and 3 before version 6)
    bool clouds = false;
    bool backFromFront = false;   // flag bit 1 (version 6 on)
    bool rightFromLeft = false;   // flag bit 2 (version 6 on)
    std::vector<SkyObjectRecord> objects{};            // version 7 on
    std::array<float, 3> objectColour = {255, 255, 255};  // version 8 on
    std::string lastName{};                            // version 10 on, read and dropped
};

struct LightRecord {
    Tavik_Vector_3 position{};
    std::array<float, 17> values{};  // bytes 12 to 79 of the light, in the lighting store's order
    uint32_t flags = 0;               // byte 80; bit 29: feeds the static photon list
    std::array<uint32_t, 6> unused{}; // the record's last 24 bytes
};

struct LightsRecord {
    std::array<float, 3> ambient = {0, 0, 0};  // header
    std::array<float, 3> entityAmbient = {0, 0, 0};
    std::array<float, 3> bottomAmbient = {0, 0, 0};
    bool hemisphereAmbient = false;
    std::vector<LightRecord> lights{};
};

struct GISolutionRecord {
    std::array<uint32_t, 12> firstValues{};
    std::array<uint32_t, 12> secondValues{};
    uint32_t droppedWord = 0;  // written from version 3
    std::vector<std::array<uint32_t, 6>> samples{};  // 24 bytes each
};

struct WeatherRecord {
    uint32_t oldRecordCount = 0;  // up to version 9: records of 36 zero bytes behind a 24-byte block
    uint32_t sunFlags = 0;
    Tavik_Vector_3 sunPosition{};
    std::array<float, 3> sunColour = {0, 0, 0};
    uint32_t glowTint = 0;  // alpha, red, green, blue from the most significant byte down
    float glowLevel = 0.0f;
    float glareDown = 0.0f;
    float glareUp = 0.0f;
};

struct WaterPacketRecord {
    uint32_t type = 0;
    std::vector<std::array<float, 8>> vertices{};
};

struct WaterControlRecord {
    std::array<float, 40> values{};  // by byte offset / 4; entries 20 (the flag) and 28 (the word) unused
    uint8_t flag = 0;                // byte 80
    uint32_t word = 0;               // byte 112
    std::array<std::string, 3> textures{};
    std::string lastName{};
    WaterControlRecord() { values[38] = values[39] = 1.0f; }
};

// One placed light glow of a CRNA chunk.
struct CoronaRecord {
    std::array<float, 3> colour = {1, 1, 1};  // 0-1
    float size = 1.0f;
    int32_t texture = -1;  // index in the level's texture list; -1: no glow
    Tavik_Vector_3 position{};
    Tavik_Vector_3 direction{0, 0, 1};
    uint32_t flags = 0;
    std::string name{};  // from version 2
};

// One emitter record in the newest layout; older versions write a prefix of it (56, 80, 84, 108 or 124
// bytes; above version 10 the record has 128).
struct PhononRecord {
    // Flag word bits.
    static constexpr uint32_t LOOPED = 1u << 31;
    static constexpr uint32_t SPATIAL = 1u << 30;
    static constexpr uint32_t CUBOID_FALLOFF = 1u << 29;      // from version 5
    static constexpr uint32_t RANDOM_START_DELAY = 1u << 28;  // from version 9
    static constexpr uint32_t ACTIVE_AT_START = 1u << 27;     // from version 6 (always on before)
    static constexpr uint32_t USE_BOUNDING_BOX = 1u << 26;    // from version 7
    static constexpr uint32_t USE_ORIENTATION = 1u << 25;     // from version 8
    static constexpr uint32_t INVERT_BOUNDING_BOX = 1u << 24;

    uint32_t soundID = 0;                    // byte 0
    Tavik_Vector_3 position{};               // 4-15
    float innerRadius = 0.0f;                // 16
    float outerRadius = 0.0f;                // 20
    float minDelay = 0.0f;                   // 24
    float maxDelay = 0.0f;                   // 28; byte 32 is not used
    float minVolume = 0.0f;                  // 36
    float maxVolume = 0.0f;                  // 40
    float minPitch = 0.0f;                   // 44
    float maxPitch = 0.0f;                   // 48
    uint32_t flags = 0;                      // 52
    Tavik_Vector_3 cuboidInner{5, 5, 5};     // 56-67, from version 5
    Tavik_Vector_3 cuboidOuter{10, 10, 10};  // 68-79, from version 5
    uint32_t guid = 999;                     // 80, from version 6 (999: the next automatic one)
    Tavik_Bounding_Box boundingBox{};        // 84-107, from version 7
    std::array<float, 4> orientation = {0, 0, 0, 1};  // 108-123, from version 8
    uint32_t last = 0;                       // 124, above version 10
    std::string name{};                        // written when the chunk's flag bit 0 is set
};

struct BackgroundSoundRecord {
    uint32_t value = 0;
    std::array<float, 6> first{};
    std::array<float, 6> second{};
    std::array<float, 4> third = {0, 0, 0, 1};  // from version 2
    uint32_t mixer = 0;                          // from version 4
    std::string fileName{};
    Tavik_Bounding_Box volume{};  // not written: the box the volume tree is built over
};

struct BackgroundSoundsRecord {
    uint32_t flags = 0;          // header, from version 3
    float defaultVolume = 1.0f;  // header
    std::string defaultFileName{};
    uint32_t defaultMixer = 0;   // from version 4
    std::vector<BackgroundSoundRecord> sounds{};
    std::optional<AABBTree> tree{};  // nothing: built over the sounds' volumes
};

struct MusicGroupRecord {
    int32_t first = 0;
    int32_t second = 0;
    float third = 0.0f;
    float fourth = 0.0f;
};

struct MusicFileRecord {
    std::string name{};
    float value = 1.0f;  // from version 1
};

struct MusicStateRecord {
    std::string name{};
    uint32_t word = 0;
    std::array<float, 3> abc = {0, 0, 0};
    std::array<float, 4> four = {0, 0, 0, 0};  // from version 4
    float level = 1.0f;                        // from version 1
    uint32_t flags = 0;                        // from version 3
    int32_t count = 4;                         // from version 5
    std::array<MusicGroupRecord, 13> groups{};  // before version 2 groups 2 and 3 are not written
    std::vector<MusicFileRecord> files{};
};

class AtmosphereWriter {
public:
    static void Fog(ChunkWriter& writer, const FogRecord& fog, uint32_t version = 1);
    static void SkyBox(ChunkWriter& writer, const SkyBoxRecord& sky, uint32_t version = 10);
    // The number of texture names a sky-box version carries.
    static uint32_t SkyBoxNameCount(uint32_t version);
    static void Lights(ChunkWriter& writer, const LightsRecord& lights, uint32_t version = 0);
    static void GISolution(ChunkWriter& writer, const GISolutionRecord& solution, uint32_t version = 3);
    static void Weather(ChunkWriter& writer, const WeatherRecord& weather, uint32_t version = 10);
    static void WaterPacket(ChunkWriter& writer, const WaterPacketRecord& packet, uint32_t version = 0);
    static void WaterControl(ChunkWriter& writer, const WaterControlRecord& control, uint32_t version = 3);
    // CRNA: the count in the header (claimedCount when given), then the records in the version's layout.
    static void Coronas(ChunkWriter& writer, const std::vector<CoronaRecord>& coronas, uint32_t version = 3,
                        std::optional<uint32_t> claimedCount = std::nullopt);
    static void Phonons(ChunkWriter& writer, const std::vector<PhononRecord>& emitters, uint32_t version = 8,
                        bool withNames = false);
    // The size of one emitter record in a version.
    static uint32_t PhononRecordSize(uint32_t version);
    static void BackgroundSounds(ChunkWriter& writer, const BackgroundSoundsRecord& sounds, uint32_t version = 4);
    // With a tail, flag bit 0 is set and the bytes follow the states.
    static void MetaMusic(ChunkWriter& writer, const std::vector<MusicStateRecord>& states, uint32_t version = 6,
                          const std::optional<std::vector<uint8_t>>& tail = std::nullopt);
};

}  // namespace tools
