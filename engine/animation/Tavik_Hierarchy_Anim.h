// One animation clip: the key frames of every bone, an optional movement track carrying the model's
// root motion, event-flag ranges, frame sounds, a sound table and a bounding box. Time inside a clip is
// normalised (0 the first key, 1 the last). Keys live in a plain store (per-track arrays), in a
// compressed store (one packed orientation word and one 16-bit time per key), or in both.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Hierarchy_Skin;
struct Tavik_Hierarchy_Sound;

// One plain key: orientation then normalised time (20 bytes in the files).
struct Tavik_Hierarchy_Bone_QuatKeyFrame {
    Tavik_Quat m_xOri;
    float m_fTime = 0.0f;
};

// The plain key frames of one bone. A new track is empty; the track owns both arrays.
class Tavik_Hierarchy_Bone_Anim {
public:
    Tavik_Hierarchy_Bone_Anim() = default;
    ~Tavik_Hierarchy_Bone_Anim() { Free(); }
    Tavik_Hierarchy_Bone_Anim(const Tavik_Hierarchy_Bone_Anim&) = delete;
    Tavik_Hierarchy_Bone_Anim& operator=(const Tavik_Hierarchy_Bone_Anim&) = delete;

    // Sizes the track for keyCount keys (0 leaves it empty) and one position (constant) or one per key.
    // False when keyCount is negative or memory runs out; the track is then empty.
    bool Allocate(int32_t keyCount, bool constantPosition);
    void Free();

    int32_t GetNumPositions() const { return m_iNumKeys <= 0 ? 0 : (m_bConstantPosition ? 1 : m_iNumKeys); }

    int32_t m_iNumKeys = 0;
    bool m_bConstantPosition = false;  // one position for all keys
    Tavik_Hierarchy_Bone_QuatKeyFrame* m_pxKeys = nullptr;
    Tavik_Vector_3* m_pxPositions = nullptr;
};

// Where one track's keys lie in a clip's compressed arrays (8 bytes in the files).
struct Tavik_Hierarchy_Anim_CompressedTrack {
    uint16_t m_uNumKeys = 0;
    uint16_t m_uFirstKey = 0;       // index into the compressed orientations and times
    uint16_t m_uNumPositions = 0;   // 1: one position for all keys
    uint16_t m_uFirstPosition = 0;  // index into the compressed positions
};

// Frame flags over a range of clip time; equal start and end mark one instant.
struct Tavik_Hierarchy_Anim_EventFlag {
    uint32_t m_uFlags = 0;
    float m_fStartTime = 0.0f;
    float m_fEndTime = 0.0f;
};

// A sound played when the timer crosses the time; the number is looked up in the skin's sound table,
// then in the clip's own.
struct Tavik_Hierarchy_Anim_FrameSound {
    float m_fTime = 0.0f;
    int32_t m_iSoundNumber = 0;
};

class Tavik_Hierarchy_Anim {
public:
    Tavik_Hierarchy_Anim() = default;
    // Frees everything the clip owns (its tracks and both stores, records, box, sounds and name).
    ~Tavik_Hierarchy_Anim();
    Tavik_Hierarchy_Anim(const Tavik_Hierarchy_Anim&) = delete;
    Tavik_Hierarchy_Anim& operator=(const Tavik_Hierarchy_Anim&) = delete;

    // ---- Sampling ----
    // Samples one track at clip time t (0..1); either output may be null. A track index outside the
    // clip, or a track without keys, leaves both outputs as they are.
    void GetRelativeBonePosition(int32_t track, float t, Tavik_Vector_3* position, Tavik_Quat* orientation) const;
    // The track's first key as stored (decoded from the compressed store when the clip has no plain
    // tracks). False, outputs untouched, for a track without keys.
    bool GetFirstKeyFrame(int32_t track, Tavik_Vector_3* position, Tavik_Quat* orientation) const;
    // Keys of a track in the store that sampling reads (the compressed one when present); 0 for a track
    // index outside the clip. A track with no keys is never sampled.
    int32_t GetNumKeys(int32_t track) const;
    bool HasKeyFrames(int32_t track) const { return GetNumKeys(track) > 0; }
    // A skeleton bone the clip animates: below the clip's bone count (the track past them is the
    // movement track, never a bone, even for a mirrored bone index) and with keys.
    bool HasBoneKeyFrames(int32_t bone) const { return bone >= 0 && bone < m_iNumBones && HasKeyFrames(bone); }
    // Tracks the clip holds: the bone count, plus one for the movement track.
    int32_t GetNumTracks() const { return m_iNumBones + (m_bMovementTrack ? 1 : 0); }

    // ---- Root motion ----
    // False without a movement track; otherwise samples it at t, the position scaled by
    // GetMovementScale(skin) when both position and skin are given.
    bool GetMovementOffset(const Tavik_Hierarchy_Skin* skin, float t, Tavik_Vector_3* position,
                           Tavik_Quat* orientation) const;
    // The movement track's velocity at t for a pass of `duration` seconds. False, output untouched,
    // without a movement track, without an output or with a zero duration.
    bool GetVelocity(const Tavik_Hierarchy_Skin* skin, float t, float duration, Tavik_Vector_3* velocity) const;
    // Root motion of a clip made for a larger or smaller skeleton is scaled to the skin that plays it.
    float GetMovementScale(const Tavik_Hierarchy_Skin* skin) const;
    void DetermineMovementScaleBone();

    // ---- Box, compressed store, sounds ----
    // Copies the box (radius half its diagonal); null frees it (radius 0).
    void SetBB(const Tavik_Bounding_Box* box);
    // Builds the compressed store from the plain tracks (replacing any compressed store). False when the
    // clip has no plain tracks, the keys do not fit 16-bit indices, or memory runs out.
    bool MakeCompressedKeyFrames();
    const Tavik_Hierarchy_Sound* GetSoundPropertiesFromAnimSoundID(int32_t soundNumber) const;

    // ---- Storage for the chunk readers (each replaces what was there; false when memory runs out or a
    // count is negative; a count of 0 leaves the array null) ----
    bool AllocatePlainTracks(int32_t trackCount);
    bool AllocateReferenceBoneLengths();  // m_iNumBones entries
    bool AllocateEventFlags(int32_t count);
    bool AllocateFrameSounds(int32_t count);
    bool AllocateSounds(int32_t count);
    // Headers for trackCount tracks and the three key arrays; sets the two compressed counts.
    bool AllocateCompressedStore(int32_t trackCount, uint32_t keyCount, uint32_t positionCount);
    // True when every compressed header's keys and positions lie inside the compressed arrays (a track
    // with no keys is never read and always passes). A reader refuses a clip for which this is false.
    bool CheckCompressedTracks() const;
    bool HasCompressedStore() const { return m_uNumCompressedKeys != 0 && m_pxCompressedTracks != nullptr; }

    // ---- Orientation compression ----
    // One orientation in one word: the largest component is dropped (its index code in bits 0-1) and
    // the other three are kept as 10-bit fields in bits 22-31, 12-21 and 2-11.
    static uint32_t CompressQuat(const Tavik_Quat& orientation);
    static Tavik_Quat DecompressQuat(uint32_t word);
    // An orientation word of the older encoding (sign bits, two 9-bit angles, 11-bit w), re-encoded.
    static uint32_t ConvertOldCompressedQuat(uint32_t oldWord);
    // Round trip of a unit quaternion: a kept component comes back within half a field step; the
    // rebuilt one, which carries the others' errors, within three half steps (when all four are 0.5).
    static constexpr float kCompressionStep = 0.0013837706f;
    static constexpr float kKeptComponentTolerance = 0.5f * kCompressionStep + 1e-6f;
    static constexpr float kRebuiltComponentTolerance = 1.5f * kCompressionStep + 1e-5f;

    // ---- Data, with the values a new clip starts with ----
    Tavik_String m_xName;
    uint32_t m_uNameHash = 0;
    int32_t m_iNumBones = 1;          // skeleton bones the clip animates
    float m_fDuration = 0.0f;         // seconds
    float m_fSpeed = 0.0f;            // distance per second the clip's movement covers
    float m_fMovementDirection = 0.0f;  // radians
    bool m_bAdditive = false;
    Tavik_Hierarchy_Bone_Anim* m_pxBoneAnims = nullptr;  // GetNumTracks() entries, or null
    float* m_pfReferenceBoneLengths = nullptr;           // m_iNumBones entries, or null
    int32_t m_iMovementScaleBone = 0;
    int32_t m_iNumEventFlags = 0;
    Tavik_Hierarchy_Anim_EventFlag* m_pxEventFlags = nullptr;
    int32_t m_iNumFrameSounds = 0;
    Tavik_Hierarchy_Anim_FrameSound* m_pxFrameSounds = nullptr;
    int32_t m_iNumSounds = 0;
    Tavik_Hierarchy_Sound* m_pxSounds = nullptr;  // sorted by sound number
    bool m_bMovementTrack = false;                // track m_iNumBones carries the root motion
    Tavik_Hierarchy_Anim_CompressedTrack* m_pxCompressedTracks = nullptr;  // one per track, or null
    uint32_t m_uNumCompressedKeys = 0;       // non-zero: the compressed store is present
    uint32_t m_uNumCompressedPositions = 0;
    uint32_t* m_puCompressedOris = nullptr;   // m_uNumCompressedKeys words
    uint16_t* m_pusCompressedTimes = nullptr; // time x 65535, m_uNumCompressedKeys words
    Tavik_Vector_3* m_pxCompressedPositions = nullptr;  // m_uNumCompressedPositions entries
    Tavik_Bounding_Box* m_pxBB = nullptr;     // owned, or null
    float m_fRadius = 0.0f;                   // half the box's diagonal
    float m_fLoopStart = 0.0f;                // 0..1: where a looping status resumes
    // Entries of the two track arrays as allocated; sampling never reads past them.
    int32_t m_iNumPlainTracks = 0;
    int32_t m_iNumCompressedTracks = 0;

private:
    void FreeCompressedStore();
    void FreePlainTracks();
};
