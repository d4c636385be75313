/*
 * Stores the key frames of an animation clip and samples them at a time from 0 to 1. Keys live in
 * plain tracks, in a packed store with 32-bit orientations and 16-bit times, or in both; when the
 * packed store exists, sampling reads that one. GetNumKeys guards the sampling methods, and
 * TrackView then hides which store is in use. Track m_iNumBones, after the bone tracks, holds the
 * root movement, from which offset and velocity are taken and scaled to the skin. Packed data from
 * outside needs CheckCompressedTracks before it is sampled, because sampling does not test the
 * headers' indices again.
 */
#include "engine/animation/Tavik_Hierarchy_Anim.h"

#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_ResourceAllocator.h"

#include <cmath>
#include <new>

namespace {

// A kept component lies in -1/sqrt(2) .. 1/sqrt(2) (it is never larger than the dropped one); the
// range maps onto 0 .. 1022 in ten bits.
constexpr float kKeptComponentOffset = 0.70710677f;
constexpr float kKeptComponentScale = 722.66315f;
constexpr uint32_t kFieldMask = 0x3FFu;
// Three ten-bit fields fill bits 31 to 2; bits 1 and 0 hold the code that names the dropped
// component.
constexpr int kFieldShifts[3] = {22, 12, 2};

// Beyond this dot product the two keys are so close that a straight blend is as good as the arc and
// avoids dividing by a vanishing sine.
constexpr float kSlerpLinearThreshold = 0.99945068f;

// The index wraps at 4, so callers can count on from a code without reducing it: code 2 plus field
// 3 is index 5, which is y.
float QuatComponent(const Tavik_Quat& orientation, int index) {
    switch (index & 3) {
        case 0:
            return orientation.x;
        case 1:
            return orientation.y;
        case 2:
            return orientation.z;
        default:
            return orientation.w;
    }
}

void SetQuatComponent(Tavik_Quat& orientation, int index, float value) {
    switch (index & 3) {
        case 0:
            orientation.x = value;
            break;
        case 1:
            orientation.y = value;
            break;
        case 2:
            orientation.z = value;
            break;
        default:
            orientation.w = value;
            break;
    }
}

uint32_t QuantiseKeptComponent(float value) {
    const float scaled = (value + kKeptComponentOffset) * kKeptComponentScale;
    const float rounded = scaled + (scaled > 0.0f ? 0.5f : -0.5f);
    // A unit quaternion stays within 0..1022; anything else (a key that was not normalised) is held to
    // the field rather than spilling into its neighbour.
    if (!(rounded >= 0.0f)) {
        return 0;
    }
    if (rounded >= float(kFieldMask)) {
        return kFieldMask;
    }
    return uint32_t(rounded);
}

// Blend factor between two key times. Keys at the same time (or out of order) give 0, never a
// division by zero.
float BlendFactor(float t, float timeLo, float timeHi) {
    // With keys at 0.25 and 0.75, t = 0.4 gives 0.15 / 0.5 = 0.3. A t outside the two keys is held
    // to 0 or 1, so nothing is extrapolated.
    const float span = timeHi - timeLo;
    if (!(span > 0.0f)) {
        return 0.0f;
    }
    const float f = (t - timeLo) / span;
    if (!(f > 0.0f)) {
        return 0.0f;
    }
    return f < 1.0f ? f : 1.0f;
}

// Interpolation along the shorter arc: q and -q are one rotation, so a negative dot product flips the
// second key.
Tavik_Quat SlerpShorterArc(const Tavik_Quat& from, const Tavik_Quat& to, float f) {
    float dot = from.Dot(to);
    bool flip = false;
    if (dot <= 0.0f) {
        dot = -dot;
        flip = true;
    }
    float weightFrom;
    float weightTo;
    // A dot product slightly above 1 from rounding goes to the straight blend, so acos gets no
    // argument outside its domain. The threshold corresponds to about 1.9 degrees between the
    // quaternions.
    if (dot < kSlerpLinearThreshold) {
        const float theta = std::acos(dot);
        const float sinTheta = std::sin(theta);
        weightFrom = std::sin((1.0f - f) * theta) / sinTheta;
        weightTo = std::sin(f * theta) / sinTheta;
    } else {
        weightFrom = 1.0f - f;
        weightTo = f;
    }
    // Negating the weight has the same effect as negating the second key, without a copy of it.
    if (flip) {
        weightTo = -weightTo;
    }
    Tavik_Quat result(weightFrom * from.x + weightTo * to.x, weightFrom * from.y + weightTo * to.y,
                      weightFrom * from.z + weightTo * to.z, weightFrom * from.w + weightTo * to.w);
    // A straight blend falls short of unit length, so the result is normalised. One of almost no
    // length is returned as it is, to avoid dividing by about 0.
    const float lengthSquared = result.LengthSquared();
    if (lengthSquared > 1e-15f) {
        const float length = std::sqrt(lengthSquared);
        result.Set(result.x / length, result.y / length, result.z / length, result.w / length);
    }
    return result;
}

// Clearing the pointer makes a second call harmless, which the Free methods and the destructor
// rely on.
template <typename T>
void FreeArray(T*& array) {
    delete[] array;
    array = nullptr;
}

// Replaces whatever the array held, even when the new count is refused. A count of 0 succeeds with
// a null pointer, so callers must go by the count. The trailing parentheses value-initialise the
// elements.
template <typename T>
bool AllocateArray(T*& array, int64_t count) {
    FreeArray(array);
    if (count < 0) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    array = new (std::nothrow) T[size_t(count)]();
    return array != nullptr;
}

// The count names records only once they are there: it stays 0 when the allocation fails.
template <typename T>
bool AllocateCounted(T*& array, int32_t& storedCount, int32_t count) {
    storedCount = 0;
    if (!AllocateArray(array, count)) {
        return false;
    }
    storedCount = count;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Plain track

bool Tavik_Hierarchy_Bone_Anim::Allocate(int32_t keyCount, bool constantPosition) {
    Free();
    m_bConstantPosition = constantPosition;
    if (keyCount < 0) {
        return false;
    }
    if (keyCount == 0) {
        return true;
    }
    m_pxKeys = new (std::nothrow) Tavik_Hierarchy_Bone_QuatKeyFrame[size_t(keyCount)];
    // A constant position is stored once and read for every key, which is why the flag decides the
    // length of this array.
    m_pxPositions = new (std::nothrow) Tavik_Vector_3[constantPosition ? 1 : size_t(keyCount)];
    // If just one of the two allocations worked, it is released again; a track has both arrays or
    // neither.
    if (m_pxKeys == nullptr || m_pxPositions == nullptr) {
        Free();
        return false;
    }
    m_iNumKeys = keyCount;
    return true;
}

void Tavik_Hierarchy_Bone_Anim::Free() {
    FreeArray(m_pxKeys);
    FreeArray(m_pxPositions);
    m_iNumKeys = 0;
}

// ---------------------------------------------------------------------------------------------------
// Clip: storage

Tavik_Hierarchy_Anim::~Tavik_Hierarchy_Anim() {
    FreePlainTracks();
    FreeArray(m_pfReferenceBoneLengths);
    FreeArray(m_pxEventFlags);
    FreeCompressedStore();
    // Passing null deletes the box.
    SetBB(nullptr);
    FreeArray(m_pxFrameSounds);
    FreeArray(m_pxSounds);
    m_xName.Clear();
}

void Tavik_Hierarchy_Anim::FreePlainTracks() {
    FreeArray(m_pxBoneAnims);
    m_iNumPlainTracks = 0;
}

// Counts are cleared with the arrays, so no index can be judged valid against storage that is
// gone.
void Tavik_Hierarchy_Anim::FreeCompressedStore() {
    FreeArray(m_puCompressedOris);
    FreeArray(m_pusCompressedTimes);
    FreeArray(m_pxCompressedTracks);
    FreeArray(m_pxCompressedPositions);
    m_iNumCompressedTracks = 0;
    m_uNumCompressedKeys = 0;
    m_uNumCompressedPositions = 0;
}

bool Tavik_Hierarchy_Anim::AllocatePlainTracks(int32_t trackCount) {
    FreePlainTracks();
    if (!AllocateArray(m_pxBoneAnims, trackCount)) {
        return false;
    }
    m_iNumPlainTracks = trackCount;
    return true;
}

// Sized by m_iNumBones, which must be set beforehand; GetMovementScale tests its index against the
// same number.
bool Tavik_Hierarchy_Anim::AllocateReferenceBoneLengths() { return AllocateArray(m_pfReferenceBoneLengths, m_iNumBones); }

bool Tavik_Hierarchy_Anim::AllocateEventFlags(int32_t count) {
    return AllocateCounted(m_pxEventFlags, m_iNumEventFlags, count);
}

bool Tavik_Hierarchy_Anim::AllocateFrameSounds(int32_t count) {
    return AllocateCounted(m_pxFrameSounds, m_iNumFrameSounds, count);
}

bool Tavik_Hierarchy_Anim::AllocateSounds(int32_t count) {
    return AllocateCounted(m_pxSounds, m_iNumSounds, count);
}

bool Tavik_Hierarchy_Anim::AllocateCompressedStore(int32_t trackCount, uint32_t keyCount, uint32_t positionCount) {
    FreeCompressedStore();
    // The arrays are allocated in turn and the first failure releases them all. The counts are
    // stored only after the last one succeeds, so the store is never half present.
    if (!AllocateArray(m_pxCompressedTracks, trackCount) || !AllocateArray(m_puCompressedOris, keyCount) ||
        !AllocateArray(m_pusCompressedTimes, keyCount) || !AllocateArray(m_pxCompressedPositions, positionCount)) {
        FreeCompressedStore();
        return false;
    }
    m_iNumCompressedTracks = trackCount;
    m_uNumCompressedKeys = keyCount;
    m_uNumCompressedPositions = positionCount;
    return true;
}

// Confirms that every index sampling can form from the track headers lies inside the store. A
// store without keys passes, as there is nothing to read from it.
bool Tavik_Hierarchy_Anim::CheckCompressedTracks() const {
    if (m_uNumCompressedKeys == 0) {
        return true;
    }
    if (m_pxCompressedTracks == nullptr || m_iNumCompressedTracks < GetNumTracks()) {
        return false;
    }
    for (int32_t track = 0; track < m_iNumCompressedTracks; ++track) {
        const Tavik_Hierarchy_Anim_CompressedTrack& header = m_pxCompressedTracks[track];
        if (header.m_uNumKeys == 0) {
            continue;
        }
        // Added in 32 bits so the sum cannot wrap: a track of 5 keys starting at 10 needs a store
        // of at least 15.
        if (uint32_t(header.m_uFirstKey) + header.m_uNumKeys > m_uNumCompressedKeys) {
            return false;
        }
        // Mirrors TrackView::Position: a count of 1 means a constant position, any other count is
        // read with one position per key. A header stating 3 positions for 5 keys is thus tested
        // for 5.
        const uint32_t positionsRead = header.m_uNumPositions == 1 ? 1u : header.m_uNumKeys;
        if (uint32_t(header.m_uFirstPosition) + positionsRead > m_uNumCompressedPositions) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Orientation compression

uint32_t Tavik_Hierarchy_Anim::CompressQuat(const Tavik_Quat& orientation) {
    const float magnitudes[4] = {std::fabs(orientation.x), std::fabs(orientation.y), std::fabs(orientation.z),
                                 std::fabs(orientation.w)};
    const float pairA = magnitudes[0] > magnitudes[1] ? magnitudes[0] : magnitudes[1];
    const float pairB = magnitudes[2] > magnitudes[3] ? magnitudes[2] : magnitudes[3];
    const float largest = pairA > pairB ? pairA : pairB;
    // Of equal magnitudes the first is dropped. Index 3 remains when none compares equal, as can
    // happen with NaN.
    int dropped = 3;
    for (int index = 0; index < 4; ++index) {
        if (magnitudes[index] == largest) {
            dropped = index;
            break;
        }
    }
    // The code is the index after the dropped one, so the kept components are code, code + 1 and
    // code + 2, wrapping at 4. Dropping y (1) gives code 2 and stores z, w, x.
    const int code = (dropped + 1) & 3;
    // q and -q are one rotation: the kept components are taken from the one whose dropped component is
    // not negative, so decompression can restore it as a positive square root.
    const float sign = QuatComponent(orientation, dropped) < 0.0f ? -1.0f : 1.0f;
    uint32_t word = uint32_t(code);
    for (int field = 0; field < 3; ++field) {
        const float kept = sign * QuatComponent(orientation, code + field);
        word |= QuantiseKeptComponent(kept) << kFieldShifts[field];
    }
    return word;
}

Tavik_Quat Tavik_Hierarchy_Anim::DecompressQuat(uint32_t word) {
    const int code = int(word & 3u);
    Tavik_Quat orientation(0.0f, 0.0f, 0.0f, 0.0f);
    float sumOfSquares = 0.0f;
    for (int field = 0; field < 3; ++field) {
        const uint32_t quantised = (word >> kFieldShifts[field]) & kFieldMask;
        const float value = float(quantised) * Tavik_Hierarchy_Anim::kCompressionStep - kKeptComponentOffset;
        SetQuatComponent(orientation, code + field, value);
        sumOfSquares += value * value;
    }
    const float remainder = 1.0f - sumOfSquares;
    // Index code + 3 wraps round to the dropped component. Rounding can push the sum of squares
    // past 1, in which case the component is 0 and not the root of a negative number.
    SetQuatComponent(orientation, code + 3, remainder > 1e-15f ? std::sqrt(remainder) : 0.0f);
    return orientation;
}

// Turns an orientation word of the older encoding into the current one. The old word holds the
// signs of x, y and z in bits 31 to 29, two nine-bit angles giving the axis within one octant, and
// w in the low 11 bits.
uint32_t Tavik_Hierarchy_Anim::ConvertOldCompressedQuat(uint32_t oldWord) {
    constexpr float kAngleStep = 0.0061359233f;  // pi / 512
    constexpr float kAngleLimit = 1.5708f;
    constexpr float kWStep = 0.0009765625f;  // 1 / 1024
    float angleA = float((oldWord >> 20) & 0x1FFu) * kAngleStep;
    float angleB = float((oldWord >> 11) & 0x1FFu) * kAngleStep;
    // Nine bits reach 511 * pi / 512, almost pi, but the angles only span a quarter turn because
    // the sign bits select the octant.
    angleA = angleA < kAngleLimit ? angleA : kAngleLimit;
    angleB = angleB < kAngleLimit ? angleB : kAngleLimit;
    const float w = float(oldWord & 0x7FFu) * kWStep;
    Tavik_Quat orientation;
    // The low 11 bits reach 2047 / 1024, so w can be 1 or more; no rotation axis applies then and
    // the default quaternion is kept.
    if (w < 1.0f) {
        Tavik_Vector_3 axis(std::cos(angleB) * std::sin(angleA), std::sin(angleB), std::cos(angleB) * std::cos(angleA));
        if ((oldWord & 0x80000000u) != 0) {
            axis.x = -axis.x;
        }
        if ((oldWord & 0x40000000u) != 0) {
            axis.y = -axis.y;
        }
        if ((oldWord & 0x20000000u) != 0) {
            axis.z = -axis.z;
        }
        const float sineSquared = 1.0f - w * w;
        const float sine = sineSquared > 1e-15f ? std::sqrt(sineSquared) : 0.0f;
        // Example: first angle 256, second angle 0 and w 512 give axis (1, 0, 0) and w = 0.5, so
        // the quaternion is about (0.866, 0, 0, 0.5), a turn of 120 degrees about x.
        orientation.Set(axis.x * sine, axis.y * sine, axis.z * sine, w);
    }
    return CompressQuat(orientation);
}

// ---------------------------------------------------------------------------------------------------
// Sampling

int32_t Tavik_Hierarchy_Anim::GetNumKeys(int32_t track) const {
    if (track < 0 || track >= GetNumTracks()) {
        return 0;
    }
    if (HasCompressedStore()) {
        return track < m_iNumCompressedTracks ? int32_t(m_pxCompressedTracks[track].m_uNumKeys) : 0;
    }
    if (m_pxBoneAnims == nullptr || track >= m_iNumPlainTracks) {
        return 0;
    }
    const int32_t keyCount = m_pxBoneAnims[track].m_iNumKeys;
    return keyCount > 0 ? keyCount : 0;
}

namespace {

// One track's keys, in whichever store sampling reads. Built only for a track GetNumKeys reports keys
// for, so every index below the key count is inside the arrays.
struct TrackView {
    const Tavik_Hierarchy_Anim& clip;
    int32_t track;
    bool compressed;

    const Tavik_Hierarchy_Anim_CompressedTrack& Header() const { return clip.m_pxCompressedTracks[track]; }
    const Tavik_Hierarchy_Bone_Anim& Plain() const { return clip.m_pxBoneAnims[track]; }

    float Time(int32_t key) const {
        if (compressed) {
            // The stored 0 to 65535 maps back onto 0 to 1, with both ends exact.
            return float(clip.m_pusCompressedTimes[Header().m_uFirstKey + key]) / 65535.0f;
        }
        return Plain().m_pxKeys[key].m_fTime;
    }
    Tavik_Quat Orientation(int32_t key) const {
        if (compressed) {
            return Tavik_Hierarchy_Anim::DecompressQuat(clip.m_puCompressedOris[Header().m_uFirstKey + key]);
        }
        return Plain().m_pxKeys[key].m_xOri;
    }
    const Tavik_Vector_3& Position(int32_t key) const {
        if (compressed) {
            const Tavik_Hierarchy_Anim_CompressedTrack& header = Header();
            return clip.m_pxCompressedPositions[header.m_uFirstPosition + (header.m_uNumPositions == 1 ? 0 : key)];
        }
        return Plain().m_pxPositions[Plain().m_bConstantPosition ? 0 : key];
    }
};

}  // namespace

// Either output may be null. When the track has no keys the result is false and the outputs are
// not written.
bool Tavik_Hierarchy_Anim::GetFirstKeyFrame(int32_t track, Tavik_Vector_3* position, Tavik_Quat* orientation) const {
    if (GetNumKeys(track) <= 0) {
        return false;
    }
    const TrackView keys{*this, track, HasCompressedStore()};
    // The orientation as stored: the plain key when the clip has one, else the decoded word.
    const bool plainKey = m_pxBoneAnims != nullptr && track < m_iNumPlainTracks && m_pxBoneAnims[track].m_iNumKeys > 0;
    if (orientation != nullptr) {
        *orientation = plainKey ? m_pxBoneAnims[track].m_pxKeys[0].m_xOri : keys.Orientation(0);
    }
    if (position != nullptr) {
        *position = keys.Position(0);
    }
    return true;
}

void Tavik_Hierarchy_Anim::GetRelativeBonePosition(int32_t track, float t, Tavik_Vector_3* position,
                                                   Tavik_Quat* orientation) const {
    // A track without keys leaves both outputs untouched, so the caller's own values stand.
    const int32_t keyCount = GetNumKeys(track);
    if (keyCount <= 0) {
        return;
    }
    if (keyCount == 1) {
        GetFirstKeyFrame(track, position, orientation);
        return;
    }
    const TrackView keys{*this, track, HasCompressedStore()};

    // Bracketing keys by halving; the first key counts as time 0 and the last as time 1.
    int32_t lo = 0;
    // The end keys' own times are never read, because mid is tested only strictly between lo and
    // hi. The inner times must ascend. With times 0, 0.25, 0.5, 0.75, 1 and t = 0.6, lo becomes 2,
    // hi becomes 3 and the factor is 0.1 / 0.25 = 0.4.
    int32_t hi = keyCount - 1;
    float timeLo = 0.0f;
    float timeHi = 1.0f;
    for (;;) {
        const int32_t mid = (lo + hi) / 2;
        if (mid == lo) {
            break;
        }
        const float midTime = keys.Time(mid);
        if (midTime <= t) {
            lo = mid;
            timeLo = midTime;
        } else {
            hi = mid;
            timeHi = midTime;
        }
    }
    const float f = BlendFactor(t, timeLo, timeHi);

    if (orientation != nullptr) {
        *orientation = SlerpShorterArc(keys.Orientation(lo), keys.Orientation(hi), f);
    }
    if (position != nullptr) {
        *position = keys.Position(lo) * (1.0f - f) + keys.Position(hi) * f;
    }
}

// ---------------------------------------------------------------------------------------------------
// Root motion

bool Tavik_Hierarchy_Anim::GetMovementOffset(const Tavik_Hierarchy_Skin* skin, float t, Tavik_Vector_3* position,
                                             Tavik_Quat* orientation) const {
    // The movement track uses the index just past the bones, so m_iNumBones serves as its track
    // number.
    if (!m_bMovementTrack || !HasKeyFrames(m_iNumBones)) {
        return false;
    }
    GetRelativeBonePosition(m_iNumBones, t, position, orientation);
    // Only the distance depends on the skin's size; the orientation is left unscaled.
    if (position != nullptr && skin != nullptr) {
        *position *= GetMovementScale(skin);
    }
    return true;
}

bool Tavik_Hierarchy_Anim::GetVelocity(const Tavik_Hierarchy_Skin* skin, float t, float duration,
                                       Tavik_Vector_3* velocity) const {
    // A result of false means the velocity was not written; a track with a single key gives true
    // and zero.
    if (!m_bMovementTrack || velocity == nullptr || duration == 0.0f) {
        return false;
    }
    const int32_t track = m_iNumBones;
    const int32_t keyCount = GetNumKeys(track);
    if (keyCount <= 0) {
        return false;
    }
    if (keyCount == 1) {
        velocity->Set(0.0f, 0.0f, 0.0f);
        return true;
    }
    // The negated test also turns NaN into 0.
    if (!(t > 0.0f)) {
        t = 0.0f;
    } else if (t > 1.0f) {
        t = 1.0f;
    }
    const TrackView keys{*this, track, HasCompressedStore()};
    int32_t lo = 0;
    int32_t hi = 1;
    float timeA = keys.Time(0);
    float timeB = keys.Time(1);
    // Walks to the segment containing t and stops at the last one. With times 0, 0.2, 0.6, 1 and t
    // = 0.5 it ends at keys 1 and 2. A t exactly on an inner key takes the segment after it.
    for (int32_t key = 1; key <= keyCount - 2; ++key) {
        if (timeB > t) {
            break;
        }
        lo = key;
        hi = key + 1;
        timeA = timeB;
        timeB = keys.Time(key + 1);
    }
    // Two keys at one time have no rate between them: the velocity is zero rather than a division by 0.
    const float span = duration * (timeB - timeA);
    if (!(timeB - timeA > 0.0f) || span == 0.0f) {
        velocity->Set(0.0f, 0.0f, 0.0f);
    } else {
        *velocity = (keys.Position(hi) - keys.Position(lo)) / span;
    }
    if (skin != nullptr) {
        *velocity *= GetMovementScale(skin);
    }
    return true;
}

float Tavik_Hierarchy_Anim::GetMovementScale(const Tavik_Hierarchy_Skin* skin) const {
    if (skin == nullptr || m_pfReferenceBoneLengths == nullptr || skin->m_pxRestFrames == nullptr) {
        return 1.0f;
    }
    const int32_t bone = m_iMovementScaleBone;
    if (bone < 0 || bone >= m_iNumBones || bone >= skin->m_iNumBones) {
        return 1.0f;
    }
    const float referenceLength = m_pfReferenceBoneLengths[bone];
    // A tiny reference length would make the ratio explode, so it counts as no reference.
    if (!(referenceLength > 0.01f)) {
        return 1.0f;
    }
    return skin->m_pxRestFrames[bone].m_xPos.Length() / referenceLength;
}

// Uses bone 0 unless its reference length is below 0.1 and bone 1's is larger: lengths 0.0 and
// 0.95 select bone 1. Call it after the reference lengths are filled in, since it reads them.
void Tavik_Hierarchy_Anim::DetermineMovementScaleBone() {
    m_iMovementScaleBone = 0;
    if (m_pfReferenceBoneLengths != nullptr && m_iNumBones >= 2 && m_pfReferenceBoneLengths[0] < 0.1f &&
        m_pfReferenceBoneLengths[1] > m_pfReferenceBoneLengths[0]) {
        m_iMovementScaleBone = 1;
    }
}

// ---------------------------------------------------------------------------------------------------
// Box, compressed store, sounds

void Tavik_Hierarchy_Anim::SetBB(const Tavik_Bounding_Box* box) {
    if (box == nullptr) {
        delete m_pxBB;
        m_pxBB = nullptr;
        m_fRadius = 0.0f;
        return;
    }
    if (m_pxBB == nullptr) {
        m_pxBB = new (std::nothrow) Tavik_Bounding_Box;
        if (m_pxBB == nullptr) {
            m_fRadius = 0.0f;
            return;
        }
    }
    *m_pxBB = *box;
    // Half the diagonal: a box of size 2 by 3 by 6 has diagonal 7 and radius 3.5.
    m_fRadius = 0.5f * box->GetSize().Length();
}

// Builds the packed store from the plain tracks, first totalling and then copying. The plain
// tracks are kept, though sampling reads the packed store afterwards.
bool Tavik_Hierarchy_Anim::MakeCompressedKeyFrames() {
    const int32_t trackCount = GetNumTracks();
    if (m_pxBoneAnims == nullptr || trackCount <= 0 || m_iNumPlainTracks < trackCount) {
        return false;
    }
    // Every index of the compressed headers is 16 bits wide.
    constexpr uint32_t kIndexLimit = 0xFFFFu;
    uint32_t keyTotal = 0;
    uint32_t positionTotal = 0;
    for (int32_t track = 0; track < trackCount; ++track) {
        const Tavik_Hierarchy_Bone_Anim& plain = m_pxBoneAnims[track];
        const uint32_t keyCount = plain.m_iNumKeys > 0 ? uint32_t(plain.m_iNumKeys) : 0u;
        // The totals tested are those before this track, that is its first indices. The last track
        // may run past the limit: 1000 keys starting at 65000 fit, but no track can follow them.
        if (keyCount > kIndexLimit || keyTotal > kIndexLimit || positionTotal > kIndexLimit) {
            return false;
        }
        keyTotal += keyCount;
        // A track without keys has no position to copy, whatever its constant-position flag says.
        positionTotal += uint32_t(plain.GetNumPositions());
    }

    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_ANIMATION);
    const bool allocated = AllocateCompressedStore(trackCount, keyTotal, positionTotal);
    Tavik_ResourceAllocator::PopResource();
    if (!allocated) {
        return false;
    }

    uint32_t nextKey = 0;
    uint32_t nextPosition = 0;
    for (int32_t track = 0; track < trackCount; ++track) {
        const Tavik_Hierarchy_Bone_Anim& plain = m_pxBoneAnims[track];
        Tavik_Hierarchy_Anim_CompressedTrack& header = m_pxCompressedTracks[track];
        // The header keeps its initial values, and the running indices do not move.
        if (plain.m_iNumKeys <= 0) {
            continue;
        }
        header.m_uNumKeys = uint16_t(plain.m_iNumKeys);
        header.m_uFirstKey = uint16_t(nextKey);
        header.m_uFirstPosition = uint16_t(nextPosition);
        for (int32_t key = 0; key < plain.m_iNumKeys; ++key) {
            m_puCompressedOris[nextKey + key] = CompressQuat(plain.m_pxKeys[key].m_xOri);
            // Toward zero; a time outside 0..1 is held to it (the conversion of such a float is undefined).
            float time = plain.m_pxKeys[key].m_fTime;
            time = time > 0.0f ? (time < 1.0f ? time : 1.0f) : 0.0f;
            // A time of 0.5 becomes 32767.5, stored as 32767 and read back as about 0.49999.
            m_pusCompressedTimes[nextKey + key] = uint16_t(time * 65535.0f);
        }
        const int32_t positionCount = plain.GetNumPositions();
        // A count of 1 is what tells TrackView to use the same position for every key.
        header.m_uNumPositions = uint16_t(plain.m_bConstantPosition ? 1 : plain.m_iNumKeys);
        for (int32_t index = 0; index < positionCount; ++index) {
            m_pxCompressedPositions[nextPosition + index] = plain.m_pxPositions[index];
        }
        nextKey += uint32_t(plain.m_iNumKeys);
        nextPosition += uint32_t(positionCount);
    }
    return true;
}

// The shared lookup halves the table, so m_pxSounds must be ordered by sound number; the sound
// chunk sorts it before copying it in.
const Tavik_Hierarchy_Sound* Tavik_Hierarchy_Anim::GetSoundPropertiesFromAnimSoundID(int32_t soundNumber) const {
    if (m_pxSounds == nullptr) {
        return nullptr;
    }
    return GetSoundPropertiesFromAnimSoundIDMain(m_iNumSounds, m_pxSounds, soundNumber);
}
