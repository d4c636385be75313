// Writes the cutscene chunks (CUTS, CTAC, CTTR, CTAT, CTEV) from readable descriptions, in any version the engine
// reads, so that tests and the demo disc describe scenes instead of bytes.
//
//     tools::CutsceneWriter::Cutscene cutscene;
//     cutscene.name = "intro";
//     cutscene.duration = 6.0f;
//     tools::CutsceneWriter::WriteCutscene(writer, cutscene);
//     tools::CutsceneWriter::WriteEvent(writer, {.type = 10, .time = 0.0f});
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/lib/ChunkWriter.h"

namespace tools {

class CutsceneWriter {
public:
    static constexpr int32_t kFromEntries = INT32_MIN;

    // Actor kinds.
    static constexpr int32_t kCameraActor = 0;
    static constexpr int32_t kCameraTargetActor = 1;
    static constexpr int32_t kHierarchyActor = 2;
    static constexpr int32_t kShapeActor = 3;
    // Track flags: the camera stays upright; it moves at an even speed along its path.
    static constexpr uint32_t kTrackKeepVertical = 0x8;
    static constexpr uint32_t kTrackArcLengths = 0x40;

    // A sparse name table: the entries by index, and the stored count and highest index (by default the
    // number of entries and the highest index given, -1 for none).
    struct Table {
        std::map<int32_t, std::string> entries;
        int32_t count = kFromEntries;
        int32_t highest = kFromEntries;
    };

    struct Cutscene {
        uint32_t version = 15;
        std::string name = "cutscene";
        int32_t type = 0;
        int32_t serverFlag = 0;
        std::string folder;
        std::string soundTrack;
        bool nullSoundTrack = false;
        float duration = 0.0f;
        Table skins, skinFiles, animations, animationFiles;
        uint32_t flags = 0x204;
        uint32_t endBlock = 0xFFFF;
        uint32_t reserved = 0;          // versions 10 to 15 (and a game base at 16)
        bool writeReserved = false;     // also write it outside 10..15
        std::vector<uint32_t> extraWords;
        float volume = 1.0f;
        float startTime = 0.0f;
        int32_t actorCount = 0;
        int32_t eventCount = 0;
        float vector[3] = {0.0f, 0.0f, 0.0f};
        // A game kind's own words behind the scene's (a vehicle route's sub-version and flags).
        std::vector<uint32_t> kindWords = {};
    };

    // A cutscene simple vehicle's own record (behind the common actor part), as kindFields.
    struct SimpleVehicleSlave {
        uint32_t guid = 999;
        std::array<float, 9> orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::array<float, 3> offset = {0, 0, 0};
        uint8_t takeFocus = 0;
        uint8_t unused = 0;
    };
    struct SimpleVehicle {
        uint32_t version = 6;
        std::vector<uint32_t> shapes;
        std::vector<uint32_t> skins;          // from version 4; 0 where missing
        std::vector<uint8_t> mesh = {};       // a collision mesh record (empty: size 0)
        int64_t partCountField = -1;          // overrides the count written (malformed fixtures)
        int64_t meshSizeField = -1;
        int64_t slaveCountField = -1;
        std::vector<SimpleVehicleSlave> slaves = {};
        uint16_t destroyed = 0xFFFF, damaged = 0xFFFF, badlyDamaged = 0xFFFF;
        uint32_t smooth = 0;                  // from version 5
        uint32_t sound = 0;                   // from version 6
    };
    static std::vector<uint8_t> SimpleVehicleFields(const SimpleVehicle& vehicle);

    // A wave NPC's record as kindFields: the hierarchy actor's own fields (skin and animation table
    // indices, mode 1, start 0, no attachments, render flags 1, no texture), then the NPC's in the newest
    // layout (version 6): NPC kind, flags, six message blocks (none used), the death animation (used, its
    // table index or -1, from time 0), health and the dropships' missile lead time.
    struct WaveNPC {
        int32_t skin = 0;
        int32_t animation = 0;
        uint32_t npcKind = 0;
        uint32_t flags = 0;
        int32_t deathAnimation = -1;
        float health = 40.0f;
        float missileLeadTime = 3.0f;
    };
    static std::vector<uint8_t> WaveNPCFields(const WaveNPC& npc);

    struct Event {
        uint32_t version = 11;
        int32_t type = 13;
        float time = 0.0f;
        std::string target = {};
        int32_t reserved = -1;
        std::string flagSource = {};
        uint32_t frameMask = 1;
        uint32_t flags = 0;
        int32_t condition = 0;
        std::vector<uint8_t> extraBytes = {};
        // The kind's own fields, written behind the common record as they stand.
        std::vector<uint8_t> kindFields = {};
        // Fields a kind keeps in front of the common record (a version word of the game's kinds).
        std::vector<uint8_t> leadingFields = {};
    };

    // An actor record: the common part, then the kind's own (camera, hierarchy, shape; none for a camera
    // target or a kind of the game's, whose fields go in kindFields).
    struct Actor {
        uint32_t version = 14;
        int32_t kind = 1;
        int32_t trackCount = 0;
        std::string name = "actor";
        uint32_t twinGuid = 999;
        uint32_t boundGuid = 999;
        uint32_t flags = 0;
        std::string target = {};            // camera, from version 12
        float fieldOfView = 1.3089969f;     // camera, from version 13
        int32_t skin = -1;                  // hierarchy
        int32_t animation = -1;
        uint32_t mode = 0;
        float start = 0.0f;
        int32_t attachmentCount = 0;
        uint32_t renderFlags = 1;
        uint32_t textureHash = 0;           // hierarchy, from version 11
        uint32_t shapeHash = 0;             // shape
        uint32_t shapeFlags = 1;            // shape, from version 10
        std::vector<uint8_t> kindFields = {};
    };

    // A track: the header's point count and flags, then (from chunk version 7) its own version and
    // count, name, points, times, point flags, pauses, track flags and orientations. Fields left at
    // kFromEntries are taken from the arrays.
    struct Track {
        uint32_t version = 7;
        int32_t trackVersion = 7;
        uint32_t chunkFlags = 0;
        int32_t headerPointCount = kFromEntries;
        int32_t pointCount = kFromEntries;
        int32_t pauseCount = kFromEntries;
        std::string name = "track";
        std::vector<std::array<float, 3>> points;
        std::vector<float> times;           // one a second when empty
        std::vector<uint32_t> pointFlags;   // 0 when empty
        std::vector<float> pauses;          // none when empty (from version 7 a count of 0)
        uint32_t flags = 0;
        std::vector<std::array<float, 4>> orientations;  // identity when empty
    };

    struct Attachment {
        uint32_t version = 1;
        int32_t kind = 1;
        std::string name;
        std::string secondName = {};
        uint32_t id = 0;
        uint32_t flags = 1;
        std::vector<uint8_t> kindFields = {};
    };

    // The game's explosion event (type 1002) as its kindFields: the newest record (version 2) holds all
    // of them, version 1 stops after the effect template and version 0 after the radius.
    struct Explosion {
        uint32_t version = 2;
        std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
        std::array<float, 3> direction = {0.0f, 0.0f, 1.0f};
        float radius = 5.0f;
        float damage = 0.0f;
        uint32_t effect = 0;
        float effectDuration = 0.0f;
    };
    static std::vector<uint8_t> ExplosionFields(const Explosion& explosion);

    // One event of every kind the engine and the game read (types 0 to 19 and 1000 to 1009), each at the
    // time, aimed at the actor named, with a plain record of its newest layout: what a scene that tries
    // everything holds.
    static std::vector<Event> EveryEventKind(float time, const std::string& target);

    static void WriteCutscene(ChunkWriter& writer, const Cutscene& cutscene);
    static void WriteActorChunk(ChunkWriter& writer, const Actor& actor);
    // A path: named points at their times, with the track flags given.
    static Track PathTrack(const char* name, std::vector<std::array<float, 3>> points, std::vector<float> times,
                           uint32_t flags = 0);
    static void WriteTrack(ChunkWriter& writer, const Track& track);
    static void WriteAttachment(ChunkWriter& writer, const Attachment& attachment);
    static void WriteTable(ChunkWriter& writer, const Table& table);
    // An actor chunk with only its header (the actor records are written by their kinds).
    static void WriteActor(ChunkWriter& writer, int32_t kind, int32_t trackCount, uint32_t version = 1);
    static void WriteEvent(ChunkWriter& writer, const Event& event);
    // The common event record alone.
    static void WriteEventRecord(ChunkWriter& writer, const Event& event);
};

}  // namespace tools
