// Writes the level records of the engine's media and marker entities from readable descriptions: look-at
// triggers and sound controllers (after the trigger and activatable parts of TriggerRecordWriter).
//
//     std::vector<uint8_t> record = tools::MediaEntityWriter::LookAtTrigger({.active = true}, {.triggerSet = 3},
//                                                                          {.mode = 1, .requiredCount = 1});
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

struct LookAtTriggerPart {
    uint32_t version = 0;
    float maxDistance = 100.0f;
    float minDistance = 0.0f;
    float lowestCosine = 0.9f;
    float highestCosine = 1.0f;
    float screenMargin = 0.0f;
    float screenInnerSize = 0.0f;
    float duration = 1.0f;
    float facingLimit = 1.0f;
    uint32_t mode = 1;            // 1 cameras, 2 actors, 4 one player's camera
    uint32_t playerSelector = 0;  // mode 4
    int32_t requiredCount = 1;
    std::array<float, 3> point = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> normal = {0.0f, 0.0f, -1.0f};
    uint32_t flags = 0;  // 31 screen test, 30 line of sight, 29 reset, 28 field of view, 27 start triggered, 26 invert
};

struct NodePart {
    int32_t version = 1;                 // 1 event table; 0 none; above 1 nothing more
    std::vector<EventEntry> events = {};
    uint32_t flags = 0x80040000u;        // the node word without its link count
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    std::vector<uint32_t> links = {};
    int64_t linkCountField = -1;         // overrides the count in the word (bits 20 to 27); -1: the links'
};

struct SplinePart {
    int32_t version = 0;  // other versions write their version word alone
    NodePart node = {};
    uint32_t flags = 0;
    std::array<uint32_t, 3> guids = {999, 999, 999};
    float value = 0.0f;
    std::vector<std::array<float, 3>> points = {};
    std::vector<std::array<float, 4>> orientations = {};  // x, y, z, w; one per inner point
    std::vector<float> distances = {};
    int64_t pointCountField = -1;
};

struct LiftSplinePart {
    int32_t version = 0;
    uint32_t word = 0;
    std::vector<uint32_t> speedCurve = {10002, 1, 1, 0x3FE00000u};  // the curve's words as they stand
    float value = 0.0f;
    std::vector<std::array<float, 2>> pairs = {};
    int64_t pairCountField = -1;
};

struct PFXEffectPart {
    uint32_t version = 9;  // 7: no repeat delays; 9: the event table; other versions write the version word
    std::vector<EventEntry> events = {};
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    uint32_t packedOrientation = 0x7FDFF7FCu;  // the identity
    uint32_t templateHash = 0;
    std::array<float, 3> planePoint = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> planeNormal = {0.0f, -1.0f, 0.0f};
    float elapsed = 0.0f;
    float delayMin = 0.0f;
    float delayMax = 0.0f;
    uint32_t flags = 0x80000000u;  // 31 active, 30 ignore module linking, 29 sky box
    uint32_t volumeKind = 0;       // 0 point (2 words), 1 box (8), 2 sphere (3), 3 ellipsoid (5)
    uint32_t volumeFlags = 0;
    std::vector<float> volumeShape = {};  // the kind's floats
};

struct TannoyAnnouncement {
    uint32_t sound = 0;
    float gap = 0.0f;
    uint32_t flags = 0;
};

struct TannoyPart {
    uint32_t version = 4;  // 3: no event table; 2: no finished set either
    std::vector<EventEntry> events = {};
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    float firstDistance = 5.0f;
    float secondDistance = 20.0f;
    float pauseMin = 0.0f;
    float pauseMax = 0.0f;
    float volume = 1.0f;
    uint32_t flags = 0;  // 31 pause music, 30 repeat, 29 not positional, 28 active
    uint16_t finishedSet = 0xFFFF;
    std::vector<TannoyAnnouncement> announcements = {};
    int64_t countField = -1;  // overrides the count (it may be negative); -1: the announcements'
};

class MediaEntityWriter {
public:
    static constexpr uint32_t kLookAtScreenTest = 0x80000000u;
    static constexpr uint32_t kLookAtLineOfSight = 0x40000000u;
    static constexpr uint32_t kLookAtReset = 0x20000000u;
    static constexpr uint32_t kLookAtFieldOfView = 0x10000000u;
    static constexpr uint32_t kLookAtStartTriggered = 0x08000000u;
    static constexpr uint32_t kLookAtInvert = 0x04000000u;

    // Level entity type 35: the activatable part, the trigger part and the look-at part (76 bytes in
    // version 0; other versions write their version word alone).
    static std::vector<uint8_t> LookAtTrigger(const ActivatablePart& activatable, const TriggerPart& trigger,
                                              const LookAtTriggerPart& part);
    // Level entity type 14: the activatable part, then the version word and the emitter's hash.
    static std::vector<uint8_t> SoundController(const ActivatablePart& activatable, uint32_t phononHash,
                                                uint32_t version = 0);

    // Level entity types 53, 54, 63, 59 and 64: each its version word, its base's record, its own fields.
    static std::vector<uint8_t> Node(const NodePart& node);
    static std::vector<uint8_t> OrientedNode(const NodePart& node, std::array<float, 3> orientation, int32_t version = 0);
    static std::vector<uint8_t> LiftNode(const NodePart& node, std::array<float, 3> orientation, uint32_t flags,
                                         int32_t version = 0);
    static std::vector<uint8_t> Spline(const SplinePart& spline);
    static std::vector<uint8_t> LiftSpline(const SplinePart& spline, const LiftSplinePart& lift);
    // Level entity type 24: the activatable part, then version, track, fade time and (from version 1)
    // the flags and (from version 2) the volume.
    static std::vector<uint8_t> MusicTrigger(const ActivatablePart& activatable, uint32_t version, uint32_t track,
                                             float fadeTime, uint32_t flags, float volume);
    // Level entity type 31: the activatable part, then version 0, the track and the flags.
    static std::vector<uint8_t> MetaMusicTrigger(const ActivatablePart& activatable, uint32_t track, uint32_t flags);
    // Level entity type 33.
    static std::vector<uint8_t> PFXEffect(const PFXEffectPart& part);
    // Level entity type 39.
    static std::vector<uint8_t> Tannoy(const TannoyPart& part);
    // The appending forms.
    static void AppendNode(std::vector<uint8_t>& data, const NodePart& node);
    static void AppendSpline(std::vector<uint8_t>& data, const SplinePart& spline);
};

}  // namespace tools
