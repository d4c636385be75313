// The clip readers: plain clips (HANM) and compressed clips (HCAN).
#include "engine/animation/Tavik_Chunk_Hierarchy_Anim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Chunk_Hierarchy_CompressedAnim.h"
#include "tests/engine/animation/SkeletalChunkTestSupport.h"

namespace {
namespace Tavik_Chunk_Hierarchy_Anim_test_scope {

using tools::ChunkWriter;
using tools::ClipRecord;
using tools::CompressedClipRecord;
using tools::SkeletalChunkWriter;

constexpr float kQuarterTurn = 1.5707963f;

// Components are in x, y, z, w order and use half the angle: a quarter turn gives about (0,
// 0.7071, 0, 0.7071).
Tavik_Quat AboutY(float angle) { return {0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f)}; }

// Same rotation: q and -q alike.
void ExpectSameRotation(const Tavik_Quat& actual, const Tavik_Quat& expected, float tolerance) {
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // and its absolute value hides the sign. The tolerance therefore applies to that cosine: 0.003
    // allows almost 9 degrees, 1e-5 about half a degree.
    EXPECT_NEAR(std::fabs(actual.Dot(expected)), 1.0f, tolerance)
        << actual.x << " " << actual.y << " " << actual.z << " " << actual.w;
}

Tavik_Quat Sample(const Tavik_Hierarchy_Anim& clip, int32_t track, float t, Tavik_Vector_3* position = nullptr) {
    // Nines are far from any unit quaternion, so a call that leaves the orientation unwritten
    // fails the comparison and does not pass as an identity.
    Tavik_Quat orientation(9, 9, 9, 9);
    clip.GetRelativeBonePosition(track, t, position, &orientation);
    return orientation;
}

class ClipChunkTest : public SkeletalChunkTest {};

// Each row changes a fresh two-track clip, writes it as a chunk and loads it. The answer of
// LoadOne is compared with the expected one, then the clip is looked up by name and checked. In
// the unchanged clip, track 1 turns about y from zero to a quarter turn and rests at (0, 1, 0),
// which gives the expected samples.
TEST_F(ClipChunkTest, PlainClipEdgeCases) {
    struct Case {
        const char* name;
        std::function<void(ClipRecord&)> change;
        bool processed;
        std::function<void(const Tavik_Hierarchy_Anim&)> check = nullptr;
        size_t patchOffset = 0;  // non-zero: a word of the written chunk replaced by patchValue
        uint32_t patchValue = 0;
    };
    // The event-flag count follows the header, bone count, duration, the name "clip", two tracks (count,
    // constant-position byte, two keys, one position) and the speed and direction.
    constexpr size_t kEventFlagCount = 16 + 8 + 8 + 2 * (4 + 1 + 2 * 20 + 12) + 8;
    // The offset comes to 16 + 8 + 8 + 114 + 8 = 154 and holds only for the unchanged two-track
    // clip, so it must follow any change in what TwoKeyClip or the writer produces. The rows also
    // pin the limits: 80 bones load and 81 are refused, and a loop start is held to 0 to 1, with
    // not-a-number becoming 0.
    const Case cases[] = {
        {"version 12, two bones", [](ClipRecord&) {}, true,
         [](const Tavik_Hierarchy_Anim& clip) {
             EXPECT_EQ(clip.m_iNumBones, 2);
             EXPECT_EQ(clip.GetNumTracks(), 2);
             EXPECT_EQ(clip.m_uNameHash, Tavik_GetHashID("clip"));
             EXPECT_STREQ(clip.m_xName.GetText(), "clip");
             EXPECT_EQ(clip.m_fDuration, 1.0f);
             EXPECT_FALSE(clip.HasCompressedStore());
             Tavik_Vector_3 position;
             // Halfway between the two keys the turn is half of a quarter, 45 degrees about y.
             ExpectSameRotation(Sample(clip, 1, 0.5f, &position), AboutY(kQuarterTurn * 0.5f), 1e-5f);
             EXPECT_EQ(position, Tavik_Vector_3(0, 1, 0));
         }},
        {"version 3: a track without keys still carries its constant-position byte",
         [](ClipRecord& c) {
             c.version = 3;
             c.tracks[0] = {.constantPosition = true};
         },
         true,
         [](const Tavik_Hierarchy_Anim& clip) {
             EXPECT_FALSE(clip.HasKeyFrames(0));
             ASSERT_EQ(clip.GetNumKeys(1), 2);
             // Track 1 is what proves the point: had the byte of the empty track 0 not been
             // consumed, everything after it would be read one byte off.
             ExpectSameRotation(Sample(clip, 1, 1.0f), AboutY(kQuarterTurn), 1e-6f);
         }},
        {"version 5 with a movement track: 11 tracks but 10 reference lengths",
         [](ClipRecord& c) {
             // Eleven tracks for ten bones: the last, track 10, holds the movement and has no
             // reference length. Reading an eleventh length would swallow the four bytes after the
             // tenth and spoil the event flags that follow.
             c = TwoKeyClip("clip", 11, 5);
             c.bones = 10;
             c.movementTrack = true;
             c.referenceLengths = std::vector<float>(10, 0.5f);
             // Bone 0 at 0.05 is passed over and bone 1 at 0.75 becomes the movement scale bone.
             // The choice depends on these values, so it cannot be made before they are read.
             c.referenceLengths[0] = 0.05f;
             c.referenceLengths[1] = 0.75f;
             c.eventFlags = {{.flags = 6, .startTime = 0.25f, .endTime = 0.5f}};
         },
         true,
         [](const Tavik_Hierarchy_Anim& clip) {
             EXPECT_EQ(clip.GetNumTracks(), 11);
             EXPECT_TRUE(clip.HasKeyFrames(10));
             EXPECT_EQ(clip.m_pfReferenceBoneLengths[9], 0.5f);
             EXPECT_EQ(clip.m_iMovementScaleBone, 1) << "chosen once the lengths are in";
             ASSERT_EQ(clip.m_iNumEventFlags, 1) << "the event flags follow the ten lengths";
             EXPECT_EQ(clip.m_pxEventFlags[0].m_uFlags, 6u);
             EXPECT_EQ(clip.m_pxEventFlags[0].m_fEndTime, 0.5f);
         }},
        {"version 2: every key has its own position",
         [](ClipRecord& c) {
             c.version = 2;
             c.speed = 3.0f;
             // The positions differ between the keys, so they are interpolated along with them: a
             // quarter of the way from y = 0 to y = 4 gives 1.
             c.tracks[1] = {.keys = {{{}, 0.0f}, {{}, 1.0f}}, .positions = {{0, 0, 0}, {0, 4, 0}}};
         },
         true,
         [](const Tavik_Hierarchy_Anim& clip) {
             Tavik_Vector_3 position;
             Sample(clip, 1, 0.25f, &position);
             EXPECT_EQ(position, Tavik_Vector_3(0, 1, 0));
             EXPECT_EQ(clip.m_fSpeed, 3.0f);
         }},
        {"version 1 has no speed", [](ClipRecord& c) {
             // The record still asks for a speed of 3, and the loaded clip must show 0, since this
             // version has no place for it.
             c.version = 1;
             c.speed = 3.0f;
         },
         true, [](const Tavik_Hierarchy_Anim& clip) { EXPECT_EQ(clip.m_fSpeed, 0.0f); }},
        {"every optional part of version 12",
         [](ClipRecord& c) {
             c.extraFlags = ClipRecord::kFlagBoneNames | ClipRecord::kFlagBoneBlock16;
             c.additive = true;
             c.box = Tavik_Bounding_Box(-1, 1, -2, 2, -3, 3);
             c.loopStart = 0.25f;
             c.frameSounds = {{.time = 0.5f, .number = 7}, {.time = 0.75f, .number = 8}};
             c.speed = 2.0f;
             c.movementDirection = 1.5f;
         },
         true,
         [](const Tavik_Hierarchy_Anim& clip) {
             EXPECT_TRUE(clip.m_bAdditive);
             ASSERT_NE(clip.m_pxBB, nullptr);
             EXPECT_EQ(*clip.m_pxBB, Tavik_Bounding_Box(-1, 1, -2, 2, -3, 3));
             // The radius is half the diagonal of the box: its sides are 2, 4 and 6, so half the
             // root of 56, about 3.74.
             EXPECT_FLOAT_EQ(clip.m_fRadius, 0.5f * std::sqrt(4.0f + 16.0f + 36.0f));
             EXPECT_EQ(clip.m_fLoopStart, 0.25f);
             ASSERT_EQ(clip.m_iNumFrameSounds, 2);
             EXPECT_EQ(clip.m_pxFrameSounds[1].m_iSoundNumber, 8);
             EXPECT_EQ(clip.m_fMovementDirection, 1.5f);
         }},
        {"a box flag before version 7 reads nothing", [](ClipRecord& c) {
             // The record asks for a box, but a version 6 clip must load without one and still
             // count as processed.
             c.version = 6;
             c.box = Tavik_Bounding_Box(-1, 1, -1, 1, -1, 1);
         },
         true, [](const Tavik_Hierarchy_Anim& clip) { EXPECT_EQ(clip.m_pxBB, nullptr); }},
        {"a loop start past 1", [](ClipRecord& c) { c.loopStart = 1.5f; }, true,
         [](const Tavik_Hierarchy_Anim& clip) { EXPECT_EQ(clip.m_fLoopStart, 1.0f); }},
        {"a negative loop start", [](ClipRecord& c) { c.loopStart = -0.5f; }, true,
         [](const Tavik_Hierarchy_Anim& clip) { EXPECT_EQ(clip.m_fLoopStart, 0.0f); }},
        {"a loop start that is not a number", [](ClipRecord& c) { c.loopStart = std::nanf(""); }, true,
         [](const Tavik_Hierarchy_Anim& clip) { EXPECT_EQ(clip.m_fLoopStart, 0.0f); }},
        {"a later version is read as 12", [](ClipRecord& c) { c.version = 40; }, true,
         [](const Tavik_Hierarchy_Anim& clip) { EXPECT_EQ(clip.GetNumKeys(1), 2); }},
        {"81 bones", [](ClipRecord& c) { c = TwoKeyClip("clip", 81); }, false},
        {"80 bones", [](ClipRecord& c) { c = TwoKeyClip("clip", 80); }, true,
         [](const Tavik_Hierarchy_Anim& clip) { EXPECT_EQ(clip.GetNumKeys(79), 2); }},
        {"a bone count beyond the tracks present", [](ClipRecord& c) { c.bones = 40; }, false},
        {"more event flags than the bytes hold", [](ClipRecord&) {}, false, nullptr, kEventFlagCount, 0x10000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipRecord clip = TwoKeyClip("clip", 2);
        c.change(clip);
        ChunkWriter chunk = Chunk([&](ChunkWriter& w) { SkeletalChunkWriter::Anim(w, clip); });
        // Patched after writing, so the rest of the chunk stays well formed and only the count is
        // wrong. The reader has to compare it with the bytes at hand before using it.
        if (c.patchOffset != 0) chunk.PatchU32(c.patchOffset, c.patchValue);
        EXPECT_EQ(LoadOne(chunk), c.processed);
        // Looked up after a refusal too, because a refused clip may stay registered under its
        // name.
        const Tavik_Hierarchy_Anim* loaded = ClipNamed(clip.name);
        if (c.processed) {
            ASSERT_NE(loaded, nullptr);
            if (c.check) c.check(*loaded);
        } else if (loaded != nullptr) {
            // A refused clip stays under its name, empty: nothing of it is ever sampled.
            EXPECT_EQ(loaded->m_pxBoneAnims, nullptr);
            EXPECT_FALSE(loaded->HasKeyFrames(0));
            EXPECT_EQ(loaded->m_iNumEventFlags, 0);
        }
        // The rows share the name "clip", and the first clip of a name wins. Without this reset,
        // later rows would be answered by the clip already registered and their own data would not
        // be tested.
        Tavik_Animation_System::Reset();
    }
}

TEST_F(ClipChunkTest, AnOldNameFieldFilledToItsEndIsCutAndTerminated) {
    // Version 5 stores the name in a fixed field of 256 bytes, so 300 letters leave 255 and a
    // terminator. The clip is then registered under the shortened name, which is why the lookup
    // below uses 255 letters.
    const std::string longName(300, 'a');
    ClipRecord clip = TwoKeyClip(longName, 1, 5);
    ASSERT_TRUE(LoadOne(Chunk([&](ChunkWriter& w) { SkeletalChunkWriter::Anim(w, clip); })));
    const Tavik_Hierarchy_Anim* loaded = ClipNamed(std::string(255, 'a'));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_xName.GetLength(), 255u);
    EXPECT_EQ(loaded->GetNumKeys(0), 2) << "the bone count and tracks follow the 256-byte field";
}

TEST_F(ClipChunkTest, TheFirstClipOfANameStaysAndTheSecondCountsAsProcessed) {
    // Version 12 and version 5 store the name differently, so the duplicate check is tried with
    // both.
    for (uint32_t version : {12u, 5u}) {
        SCOPED_TRACE(version);
        ASSERT_TRUE(LoadOne(Chunk([&](ChunkWriter& w) { SkeletalChunkWriter::Anim(w, TwoKeyClip("Walk", 2, version)); })));
        // The spelling differs only in case and still names the same clip. The bone counts 2, 5
        // and 7 show which of the three was kept.
        EXPECT_TRUE(LoadOne(Chunk([&](ChunkWriter& w) { SkeletalChunkWriter::Anim(w, TwoKeyClip("WALK", 5, version)); })));
        EXPECT_TRUE(LoadOne(Chunk([](ChunkWriter& w) {
            // Plain and compressed clips share one registry, so a compressed clip cannot replace a
            // plain one of the same name either.
            SkeletalChunkWriter::CompressedAnim(w, SkeletalChunkWriter::Compress(TwoKeyClip("walk", 7)));
        })));
        ASSERT_NE(ClipNamed("walk"), nullptr);
        EXPECT_EQ(ClipNamed("walk")->m_iNumBones, 2);
        EXPECT_EQ(Tavik_Animation_System::s_xHandler.m_xAnimations.GetNumNodes(), 1u);
        // Clears the registry so that the second version starts without a "Walk" and loads its own
        // first clip.
        Tavik_Animation_System::Reset();
    }
}

TEST_F(ClipChunkTest, CompressedClipEdgeCases) {
    struct Case {
        const char* name;
        std::function<void(CompressedClipRecord&)> change;
        bool processed;
        std::function<void(const Tavik_Hierarchy_Anim&)> check = nullptr;
    };
    // The base clip has three tracks of two keys and one position each: 6 keys and 3 positions in
    // all, with track 2 starting at key 4. Starting it at key 5 would end at 7, past the 6, and a
    // first position of 3 would end at 4, past the 3; both are refused.
    const Case cases[] = {
        {"version 5, short headers", [](CompressedClipRecord&) {}, true,
         [](const Tavik_Hierarchy_Anim& clip) {
             EXPECT_TRUE(clip.HasCompressedStore());
             EXPECT_EQ(clip.m_pxBoneAnims, nullptr);
             EXPECT_EQ(clip.m_uNumCompressedKeys, 6u);
             EXPECT_EQ(clip.m_fDuration, 1.0f);
             Tavik_Vector_3 position;
             // Orientations are packed into 32-bit words, so the tolerance is wider than for the
             // plain clip; positions still compare exactly.
             ExpectSameRotation(Sample(clip, 2, 0.5f, &position), AboutY(kQuarterTurn * 0.5f), 0.003f);
             EXPECT_EQ(position, Tavik_Vector_3(0, 2, 0));
         }},
        {"32-bit headers are narrowed", [](CompressedClipRecord& c) { c.shortHeaders = false; }, true,
         [](const Tavik_Hierarchy_Anim& clip) { EXPECT_EQ(clip.m_pxCompressedTracks[2].m_uFirstKey, 4); }},
        {"a 32-bit header without keys becomes all zero",
         [](CompressedClipRecord& c) {
             c.shortHeaders = false;
             // These values do not fit 16 bits, yet the clip loads: with no keys the other fields
             // mean nothing, and the header is zeroed instead of refused.
             c.tracks[1] = {.keys = 0, .firstKey = 0x12345, .positions = 0x70000, .firstPosition = 9};
         },
         true,
         [](const Tavik_Hierarchy_Anim& clip) {
             EXPECT_FALSE(clip.HasKeyFrames(1));
             EXPECT_EQ(clip.m_pxCompressedTracks[1].m_uFirstKey, 0);
             EXPECT_EQ(clip.m_pxCompressedTracks[1].m_uNumPositions, 0);
         }},
        {"a 32-bit header value past 16 bits",
         [](CompressedClipRecord& c) {
             c.shortHeaders = false;
             // Cut to 16 bits this would become 2, the right first key for track 1, so a silent
             // narrowing would go unnoticed. The value has to be checked before it is narrowed.
             c.tracks[1].firstKey = 0x10002;
         },
         false},
        {"a track's keys past the clip's keys", [](CompressedClipRecord& c) { c.tracks[2].firstKey = 5; }, false},
        {"a track's positions past the clip's positions", [](CompressedClipRecord& c) { c.tracks[2].firstPosition = 3; },
         false},
        {"a key count beyond the bytes", [](CompressedClipRecord& c) { c.keyCountField = 0x20000000u; }, false},
        {"a position count beyond the bytes", [](CompressedClipRecord& c) { c.positionCountField = 0x00100000u; },
         false},
        {"an event-flag count beyond the bytes", [](CompressedClipRecord& c) { c.eventFlagCountField = 0x00100000u; },
         false},
        {"version 6 is not read", [](CompressedClipRecord& c) { c.version = 6; }, false},
        {"81 bones", [](CompressedClipRecord& c) { c.bones = 81; }, false},
        {"the optional parts",
         [](CompressedClipRecord& c) {
             c.referenceLengths = {0.05f, 1.0f, 1.0f};
             // Start and end are equal: an event flag of no length is kept.
             c.eventFlags = {{.flags = 1, .startTime = 0.5f, .endTime = 0.5f}};
             c.box = Tavik_Bounding_Box(0, 1, 0, 1, 0, 1);
             c.loopStart = 0.5f;
             c.frameSounds = {{.time = 0.25f, .number = 3}};
             c.additive = true;
         },
         true,
         [](const Tavik_Hierarchy_Anim& clip) {
             EXPECT_EQ(clip.m_iMovementScaleBone, 1);
             ASSERT_EQ(clip.m_iNumEventFlags, 1);
             EXPECT_EQ(clip.m_pxEventFlags[0].m_fStartTime, 0.5f);
             ASSERT_NE(clip.m_pxBB, nullptr);
             EXPECT_EQ(clip.m_fLoopStart, 0.5f);
             ASSERT_EQ(clip.m_iNumFrameSounds, 1);
             EXPECT_EQ(clip.m_pxFrameSounds[0].m_iSoundNumber, 3);
             EXPECT_TRUE(clip.m_bAdditive);
         }},
        {"version 0 has none of the optional parts after the event flags",
         [](CompressedClipRecord& c) {
             c.version = 0;
             c.box = Tavik_Bounding_Box(0, 1, 0, 1, 0, 1);
             c.loopStart = 0.5f;
             c.frameSounds = {{.time = 0.25f, .number = 3}};
             // Versions before 5 hold the older orientation words, so the words of the record are
             // unpacked and written again in that form to agree with the changed version.
             for (size_t key = 0; key < c.orientations.size(); ++key) {
                 c.orientations[key] = SkeletalChunkWriter::OldCompressedOrientation(
                     Tavik_Hierarchy_Anim::DecompressQuat(c.orientations[key]));
             }
         },
         true,
         [](const Tavik_Hierarchy_Anim& clip) {
             EXPECT_EQ(clip.m_pxBB, nullptr);
             EXPECT_EQ(clip.m_fLoopStart, 0.0f);
             EXPECT_EQ(clip.m_iNumFrameSounds, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compressed anew for each row, so a change to the counts or headers cannot leak into the
        // next one.
        CompressedClipRecord clip = SkeletalChunkWriter::Compress(TwoKeyClip("clip", 3));
        c.change(clip);
        EXPECT_EQ(LoadOne(Chunk([&](ChunkWriter& w) { SkeletalChunkWriter::CompressedAnim(w, clip); })), c.processed);
        const Tavik_Hierarchy_Anim* loaded = ClipNamed("clip");
        if (c.processed) {
            ASSERT_NE(loaded, nullptr);
            if (c.check) c.check(*loaded);
        } else if (loaded != nullptr) {
            // A refusal must leave neither a store nor keys, even when the fault is found late,
            // such as in the event flags after the tracks.
            EXPECT_FALSE(loaded->HasCompressedStore());
            EXPECT_FALSE(loaded->HasKeyFrames(0));
        }
        // As with the plain clips, the shared name makes this reset necessary between rows.
        Tavik_Animation_System::Reset();
    }
}

// Before version 5 orientation words hold sign bits, two angles and w; they are re-encoded on reading.
TEST_F(ClipChunkTest, OldOrientationWordsAreConverted) {
    struct Case {
        const char* name;
        uint32_t word;
        Tavik_Quat expected;
        float tolerance;
    };
    // The first two rows give raw words: both w fields must yield the identity, the second even
    // with the top three bits set. The others encode a known rotation and expect it back; the last
    // is 120 degrees about (-1, 1, -1), which exercises negative components.
    const Case cases[] = {
        {"w field 1024 is the identity", 1024u, {0, 0, 0, 1}, 1e-6f},
        {"w field 2047 is the identity", 0xE0000000u | 2047u, {0, 0, 0, 1}, 1e-6f},
        {"a quarter turn about y", SkeletalChunkWriter::OldCompressedOrientation(AboutY(kQuarterTurn)),
         AboutY(kQuarterTurn), 0.003f},
        {"a turn about a negative axis",
         SkeletalChunkWriter::OldCompressedOrientation({-0.5f, 0.5f, -0.5f, 0.5f}), {-0.5f, 0.5f, -0.5f, 0.5f},
         0.005f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Version 4 is below 5, so the reader takes the conversion path. One bone with a single
        // key at time 0 keeps interpolation out of the result, leaving only the error of the two
        // encodings.
        CompressedClipRecord clip{.name = "old", .version = 4, .bones = 1};
        clip.tracks = {{.keys = 1, .firstKey = 0, .positions = 1, .firstPosition = 0}};
        clip.orientations = {c.word};
        clip.times = {0};
        clip.positions = {{0, 0, 0}};
        ASSERT_TRUE(LoadOne(Chunk([&](ChunkWriter& w) { SkeletalChunkWriter::CompressedAnim(w, clip); })));
        const Tavik_Hierarchy_Anim* loaded = ClipNamed("old");
        ASSERT_NE(loaded, nullptr);
        ExpectSameRotation(Sample(*loaded, 0, 0.0f), c.expected, c.tolerance);
        Tavik_Animation_System::Reset();
    }
}

TEST_F(ClipChunkTest, TheCompressedCharacterClipSamplesLikeItsPlainSource) {
    ASSERT_TRUE(LoadCharacter());
    const Tavik_Hierarchy_Anim* wave = Wave();
    ASSERT_NE(wave, nullptr);
    // Without this check the comparison below could pass on a plain clip and say nothing about
    // compression.
    ASSERT_TRUE(wave->HasCompressedStore());
    EXPECT_EQ(wave->m_fDuration, 2.0f);
    EXPECT_EQ(wave->m_fLoopStart, 0.25f);
    const tools::ClipRecord& source = character_.waveSource;
    for (int32_t track = 0; track < 6; ++track) {
        // Sampling exactly at the key times compares each stored key with its source, so the
        // tolerance has to cover the packing and not differences in interpolation.
        for (const tools::ClipKeyRecord& key : source.tracks[track].keys) {
            SCOPED_TRACE(testing::Message() << "track " << track << " time " << key.time);
            Tavik_Vector_3 position;
            ExpectSameRotation(Sample(*wave, track, key.time, &position), key.orientation, 0.003f);
            // One position stands for the whole track, so this holds while the source's tracks
            // have constant positions. The comparison is exact because positions keep their full
            // values when the clip is compressed.
            EXPECT_EQ(position, source.tracks[track].positions[0]);
        }
    }
}

}  // namespace Tavik_Chunk_Hierarchy_Anim_test_scope
}  // namespace
