/*
 * Turns fixed-size big-endian records into live emitters in the phonon store. Process checks that
 * the claimed count can fit, then for each record copies its bytes into a local buffer, skips the
 * optional name, asks the store for an emitter under the record's key and lets ParseRecord fill
 * it. The version in the chunk header steers these steps: it sets the record size, where the key
 * comes from and which fields are read or defaulted.
 */
#include "engine/sound/Tavik_Chunk_Phonons.h"

#include "engine/core/Tavik_BigEndian.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"
#include "engine/sound/Tavik_Phonon_System.h"

namespace {

constexpr uint32_t kFlagLooped = 1u << 31;
constexpr uint32_t kFlagSpatial = 1u << 30;
constexpr uint32_t kFlagCuboidFalloff = 1u << 29;     // from version 5
constexpr uint32_t kFlagRandomStartDelay = 1u << 28;  // from version 9
constexpr uint32_t kFlagActiveAtStart = 1u << 27;     // from version 6; set before
constexpr uint32_t kFlagUseBoundingBox = 1u << 26;    // from version 7
constexpr uint32_t kFlagUseOrientation = 1u << 25;    // from version 8
constexpr uint32_t kFlagInvertBoundingBox = 1u << 24;

}  // namespace

// Later versions append to the record and leave earlier offsets alone: 56 bytes, plus two extents
// of 12 make 80, a key of 4 makes 84, a box of 24 makes 108 and a quaternion of 16 makes 124. No
// result may exceed MAX_RECORD_SIZE, the size of the buffer in Process.
uint32_t Tavik_Chunk_Phonons::GetRecordSize(uint32_t uVersion) {
    switch (uVersion) {
        case 4: return 56;
        case 5: return 80;
        case 6: return 84;
        case 7: return 108;
        default: return uVersion > 10 ? 128 : 124;
    }
}

// The key lies at bytes 80 to 83, which belong to the record only from version 6, when its size
// grows to 84.
uint32_t Tavik_Chunk_Phonons::GetRecordKey(const uint8_t* pRecord, uint32_t uVersion) {
    return uVersion >= 6 ? Tavik_BigEndian::ReadU32(pRecord + 80) : Tavik_Phonon_Handler::AUTOMATIC_KEY;
}

void Tavik_Chunk_Phonons::ParseRecord(const uint8_t* pRecord, uint32_t uVersion, Tavik_Phonon& xPhonon) {
    auto Float = [pRecord](uint32_t uOffset) { return Tavik_BigEndian::ReadFloat(pRecord + uOffset); };
    xPhonon.m_uSoundID = Tavik_BigEndian::ReadU32(pRecord);
    xPhonon.m_xPosition = Tavik_Vector_3(Float(4), Float(8), Float(12));
    xPhonon.m_fInnerRadius = Float(16);
    xPhonon.m_fOuterRadius = Float(20);
    xPhonon.m_fMinDelay = Float(24);
    xPhonon.m_fMaxDelay = Float(28);
    // The timer starts at the minimum delay; the word at byte 32 is not read.
    xPhonon.m_fDelayTimer = xPhonon.m_fMinDelay;
    xPhonon.m_fMinVolume = Float(36);
    xPhonon.m_fMaxVolume = Float(40);
    xPhonon.m_fMinPitch = Float(44);
    xPhonon.m_fMaxPitch = Float(48);

    const uint32_t uFlags = Tavik_BigEndian::ReadU32(pRecord + 52);
    xPhonon.m_bLooped = (uFlags & kFlagLooped) != 0;
    xPhonon.m_bSpatial = (uFlags & kFlagSpatial) != 0;
    xPhonon.m_bInvertBoundingBox = (uFlags & kFlagInvertBoundingBox) != 0;
    xPhonon.m_bCuboidFalloff = uVersion >= 5 && (uFlags & kFlagCuboidFalloff) != 0;
    xPhonon.m_bActiveAtStart = uVersion < 6 || (uFlags & kFlagActiveAtStart) != 0;
    xPhonon.m_bUseBoundingBox = uVersion >= 7 && (uFlags & kFlagUseBoundingBox) != 0;
    xPhonon.m_bUseOrientation = uVersion >= 8 && (uFlags & kFlagUseOrientation) != 0;
    xPhonon.m_bRandomStartDelay = uVersion >= 9 && (uFlags & kFlagRandomStartDelay) != 0;
    xPhonon.m_bActive = xPhonon.m_bActiveAtStart;
    xPhonon.m_bSetupPending = true;

    if (uVersion >= 5) {
        xPhonon.m_xCuboidInnerExtent = Tavik_Vector_3(Float(56), Float(60), Float(64));
        xPhonon.m_xCuboidOuterExtent = Tavik_Vector_3(Float(68), Float(72), Float(76));
    } else {
        xPhonon.m_xCuboidInnerExtent = Tavik_Vector_3(5.0f, 5.0f, 5.0f);
        xPhonon.m_xCuboidOuterExtent = Tavik_Vector_3(10.0f, 10.0f, 10.0f);
    }
    xPhonon.m_xBoundingBox = uVersion >= 7 ? Tavik_Bounding_Box(Float(84), Float(88), Float(92), Float(96), Float(100),
                                                                Float(104))
                                           : Tavik_Bounding_Box();
    xPhonon.m_xOrientation =
        uVersion >= 8 ? Tavik_Quat(Float(108), Float(112), Float(116), Float(120)) : Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f);
}

bool Tavik_Chunk_Phonons::Process(Tavik_Chunk_Stream& xStream) {
    const uint32_t uVersion = m_xHeader.GetVersion();
    const uint32_t uRecordSize = GetRecordSize(uVersion);
    const uint32_t uCount = m_xHeader.GetExtraWord(0);
    const bool bNames = (m_xHeader.GetFlags() & FLAG_NAMES) != 0;
    // With names each record needs at least 4 more bytes, so version 6 is checked at 84 + 4 = 88
    // bytes a record.
    if (!Tavik_ChunkCanHold(xStream, uCount, uRecordSize + (bNames ? 4u : 0u))) {
        return false;
    }
    // Emitters are made one by one as their records arrive; the count is only a claim in a compressed file.
    for (uint32_t u = 0; u < uCount; ++u) {
        uint8_t aucRecord[MAX_RECORD_SIZE] = {};
        if (!Tavik_ChunkHasBytes(xStream, uRecordSize) || !xStream.ReadData(aucRecord, uRecordSize)) {
            return false;
        }
        // The name is skipped before the store is asked, so that a dropped record still leaves the
        // stream at the start of the next one.
        if (bNames && !Tavik_SkipChunkString(xStream)) {
            return false;
        }
        Tavik_Phonon* const pxPhonon =
            Tavik_Phonon_System::s_xHandler.AllocatePhonon(GetRecordKey(aucRecord, uVersion));
        if (pxPhonon == nullptr) {
            continue;
        }
        ParseRecord(aucRecord, uVersion, *pxPhonon);
        pxPhonon->CalculateLargestRadius();
    }
    return true;
}
