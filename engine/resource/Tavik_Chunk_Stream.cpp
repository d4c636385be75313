/*
 * Runs the chunk protocol and the big-endian typed values on top of the raw moves that each kind
 * of stream supplies. A reader calls ReadChunk_GetNextID, ReadChunk_GetNextHeader, the typed reads
 * and then ReadChunk_End; a writer puts its typed writes between WriteChunk_Start and
 * WriteChunk_End. The typed calls end in Read or Write, which count the bytes moved and flag
 * failures. The state, the chunk's end and the byte count are shared by all of these, and peeking
 * saves and restores them together.
 */
#include "engine/resource/Tavik_Chunk_Stream.h"

#include <cstring>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Vector_3.h"

uint8_t Tavik_Chunk_Stream::s_ucPaddingValue = 0;

namespace {

// Starts with a NUL but differs from an empty string, which WriteString stores as four zero bytes.
constexpr uint8_t kNullStringMarker[4] = {0x00, 0xFF, 0xFF, 0x00};

bool ReadFloats(Tavik_Chunk_Stream& xStream, float* pfValues, uint32_t uCount) {
    bool bOk = true;
    for (uint32_t i = 0; i < uCount; ++i) {
        // The read stands left of the && so it runs even after a failure; each remaining value is
        // then set to zero instead of staying uninitialised.
        bOk = xStream.ReadFloat(pfValues[i]) && bOk;
    }
    return bOk;
}

bool WriteFloats(Tavik_Chunk_Stream& xStream, const float* pfValues, uint32_t uCount) {
    bool bOk = true;
    for (uint32_t i = 0; i < uCount; ++i) {
        bOk = xStream.WriteFloat(pfValues[i]) && bOk;
    }
    return bOk;
}

}  // namespace

// ---- Raw moves ------------------------------------------------------------------------------------------

bool Tavik_Chunk_Stream::PassesChunkEnd(uint32_t uCount) const {
    // The bound applies only while a chunk's header has been read and its end is known. The sum is
    // made in 64 bits, as a position near the 32-bit limit plus the count would wrap and seem to
    // fit.
    return m_eState == STATE_HEADER_READ && m_iChunkEnd >= 0 &&
           static_cast<int64_t>(GetPosition()) + static_cast<int64_t>(uCount) > m_iChunkEnd;
}

uint32_t Tavik_Chunk_Stream::Read(uint32_t uCount, void* pDestination) {
    if (uCount == 0) {
        return 0;
    }
    if (pDestination == nullptr) {
        SetError();
        return 0;
    }
    if (m_eState == STATE_ERROR || PassesChunkEnd(uCount)) {
        // Typed reads decode their local bytes without looking at the result first, so a refused
        // read has to leave zeros there.
        std::memset(pDestination, 0, uCount);
        SetError();
        return 0;
    }
    const uint32_t uRead = RawRead(uCount, pDestination);
    if (uRead != uCount) {
        // Bytes that did arrive stay and the rest become zero, yet the answer is 0: callers see
        // either the full count or a failure.
        std::memset(static_cast<uint8_t*>(pDestination) + uRead, 0, uCount - uRead);
        SetError();
        return 0;
    }
    m_uByteCount += uCount;
    return uCount;
}

uint32_t Tavik_Chunk_Stream::Skip(uint32_t uCount) {
    if (uCount == 0) {
        return 0;
    }
    if (m_eState == STATE_ERROR || PassesChunkEnd(uCount)) {
        SetError();
        return 0;
    }
    if (RawSkip(uCount) != uCount) {
        SetError();
        return 0;
    }
    m_uByteCount += uCount;
    return uCount;
}

uint32_t Tavik_Chunk_Stream::Write(uint32_t uCount, const void* pSource) {
    if (uCount == 0) {
        return 0;
    }
    // The order matters: RawWrite is reached only with a usable stream and a source that is not
    // null.
    if (m_eState == STATE_ERROR || pSource == nullptr || RawWrite(uCount, pSource) != uCount) {
        SetError();
        return 0;
    }
    m_uByteCount += uCount;
    return uCount;
}

uint32_t Tavik_Chunk_Stream::Write(uint32_t uCount, const void* pSource, uint32_t uPosition) {
    if (uCount == 0) {
        return 0;
    }
    if (m_eState == STATE_ERROR || pSource == nullptr || RawWriteAt(uCount, pSource, uPosition) != uCount) {
        SetError();
        return 0;
    }
    // The byte count is left alone, because this overwrites bytes that were counted when first
    // written. Counting them again would make a chunk's size too large.
    return uCount;
}

void Tavik_Chunk_Stream::BeginPeek() {
    // Peeks do not nest: a second begin keeps the first saved position, and the first EndPeek
    // closes the peek for everyone.
    if (IsPeeking()) {
        return;
    }
    m_uFlags |= FLAG_PEEKING;
    m_ePeekState = m_eState;
    m_uPeekChunkID = m_uChunkID;
    m_iPeekChunkEnd = m_iChunkEnd;
    m_uPeekByteCount = m_uByteCount;
    // When the stream cannot save its position, EndPeek restores nothing, and what was read while
    // peeking stays consumed.
    m_bPeekRewinds = SavePeekPosition();
}

void Tavik_Chunk_Stream::EndPeek() {
    if (!IsPeeking()) {
        return;
    }
    m_uFlags &= ~FLAG_PEEKING;
    if (m_bPeekRewinds) {
        RestorePeekPosition();
        // Restoring the state also undoes an error state entered during the peek.
        m_eState = m_ePeekState;
        m_uChunkID = m_uPeekChunkID;
        m_iChunkEnd = m_iPeekChunkEnd;
        m_uByteCount = m_uPeekByteCount;
    }
}

// ---- Chunk protocol -------------------------------------------------------------------------------------

bool Tavik_Chunk_Stream::ReadChunk_GetNextID(Tavik_Chunk_Header& xHeader) {
    if (m_eState == STATE_ERROR) {
        return false;
    }
    // A new chunk is not bounded by the previous one's end.
    m_iChunkEnd = -1;
    if (m_eState == STATE_HEADER_READ) {
        m_eState = STATE_BETWEEN_CHUNKS;
    }
    // The id is taken from wherever the position stands. Unread data of the previous chunk is not
    // skipped here, so ReadChunk_End must come first or the id would be read from the middle of
    // that data.
    uint8_t aucID[4];
    xHeader.Clear();
    if (Read(4, aucID) != 4) {
        return false;
    }
    m_uChunkID = Tavik_BigEndian::ReadU32(aucID);
    xHeader.SetWord(0, m_uChunkID);
    xHeader.SetHeaderSize(4);
    // A zero id ends the list of chunks. It answers false like a failed read, but without an
    // error, so callers tell the two apart by the error state.
    m_eState = m_uChunkID != 0 ? STATE_ID_READ : STATE_TERMINATOR_READ;
    return m_uChunkID != 0;
}

bool Tavik_Chunk_Stream::ReadChunk_GetNextHeader(Tavik_Chunk_Header& xHeader, uint32_t uHeaderSize) {
    if (m_eState == STATE_ERROR) {
        return false;
    }
    // Checked before any byte is read, since this size decides how much goes into the fixed buffer
    // below.
    if (uHeaderSize < Tavik_Chunk_Header::COMMON_SIZE || uHeaderSize > Tavik_Chunk_Header::MAX_SIZE ||
        (uHeaderSize & 3u) != 0) {
        SetError();
        return false;
    }
    uint8_t aucBytes[Tavik_Chunk_Header::MAX_SIZE];
    // The id has already been consumed, so it is put back in front of the remaining bytes to give
    // ReadFrom a whole header. For a 16-byte header, 12 more bytes are read.
    Tavik_BigEndian::WriteU32(aucBytes, xHeader.GetID());
    if (Read(uHeaderSize - 4, aucBytes + 4) != uHeaderSize - 4) {
        return false;
    }
    xHeader.ReadFrom(aucBytes, uHeaderSize);
    const uint32_t uSize = xHeader.GetSize();
    // The size includes the header, so a smaller one is impossible and would make the subtraction
    // below wrap.
    if (uSize < uHeaderSize) {
        SetError();
        return false;
    }
    // The position is now just behind the header. A chunk starting at 100 with size 48 and a
    // 16-byte header has its data at 116 and its end at 148.
    const int64_t iEnd = static_cast<int64_t>(GetPosition()) + static_cast<int64_t>(uSize - uHeaderSize);
    const int64_t iKnownEnd = GetKnownEnd();
    // With an unknown end (-1) the claim is accepted here, and a chunk that is too long fails only
    // when a read or skip runs out of data.
    if (iKnownEnd >= 0 && iEnd > iKnownEnd) {
        SetError();
        return false;
    }
    m_iChunkEnd = iEnd;
    m_eState = STATE_HEADER_READ;
    return true;
}

bool Tavik_Chunk_Stream::ReadChunk_End(uint32_t /*uFlag*/) {
    if (m_eState == STATE_ERROR) {
        return false;
    }
    if (m_eState != STATE_HEADER_READ || m_iChunkEnd < 0) {
        SetError();
        return false;
    }
    const int64_t iPosition = static_cast<int64_t>(GetPosition());
    if (iPosition > m_iChunkEnd) {
        // A reader that went past its chunk through the file layer directly.
        SetError();
        return false;
    }
    if (iPosition < m_iChunkEnd) {
        // Whatever the reader left is skipped, so it may stop early and the next id is still read
        // from the right place.
        const uint32_t uRest = static_cast<uint32_t>(m_iChunkEnd - iPosition);
        if (Skip(uRest) != uRest) {
            return false;
        }
    }
    m_eState = STATE_BETWEEN_CHUNKS;
    m_iChunkEnd = -1;
    return true;
}

bool Tavik_Chunk_Stream::WriteChunk_Start(uint32_t uID, uint32_t uVersion, uint32_t uFlags) {
    if (m_eState == STATE_ERROR) {
        return false;
    }
    // Reset before the header words are written, so the count includes them: 20 bytes of data give
    // a stored size of 36. There is one count and one start position, so a chunk must be ended
    // before the next is started.
    m_uByteCount = 0;
    m_uChunkStart = GetPosition();
    m_eState = STATE_WRITING_CHUNK;
    bool bOk = WriteU32(uID);
    // Holds the size's place until WriteChunk_End knows it.
    bOk = WriteU32(0) && bOk;
    bOk = WriteU32(uVersion) && bOk;
    bOk = WriteU32(uFlags) && bOk;
    return bOk;
}

bool Tavik_Chunk_Stream::WriteChunk_End() {
    if (m_eState != STATE_WRITING_CHUNK) {
        if (m_eState != STATE_ERROR) {
            SetError();
        }
        return false;
    }
    uint8_t aucSize[4];
    Tavik_BigEndian::WriteU32(aucSize, m_uByteCount);
    // The size word lies 4 bytes past the chunk's start, behind the id.
    if (Write(4, aucSize, m_uChunkStart + 4) != 4) {
        return false;
    }
    m_eState = STATE_BETWEEN_CHUNKS;
    return true;
}

bool Tavik_Chunk_Stream::WritePadding(uint32_t uCount, uint8_t ucValue) {
    bool bOk = true;
    for (uint32_t i = 0; i < uCount && bOk; ++i) {
        bOk = Write(1, &ucValue) == 1;
    }
    return bOk;
}

bool Tavik_Chunk_Stream::SkipPadding(uint32_t uCount) { return uCount == 0 || Skip(uCount) == uCount; }

uint32_t Tavik_Chunk_Stream::GetChunkBytesLeft() const {
    // Outside a chunk the answer is 0 as well, so 0 alone does not show that a chunk was read to
    // its end.
    if (m_eState != STATE_HEADER_READ || m_iChunkEnd < 0) {
        return 0;
    }
    const int64_t iLeft = m_iChunkEnd - static_cast<int64_t>(GetPosition());
    // A position already past the end counts as nothing left; the bare cast would give a huge
    // number.
    return iLeft > 0 ? static_cast<uint32_t>(iLeft) : 0;
}

// ---- Typed reads ----------------------------------------------------------------------------------------

bool Tavik_Chunk_Stream::ReadData(void* pDestination, uint32_t uCount) {
    // Zero bytes must be tested first, for Read answers 0 both for an empty request and for a
    // failure. An empty read thus succeeds even with a null destination.
    return uCount == 0 || Read(uCount, pDestination) == uCount;
}

bool Tavik_Chunk_Stream::SkipData(uint32_t uCount) { return uCount == 0 || Skip(uCount) == uCount; }

bool Tavik_Chunk_Stream::ReadU8(uint8_t& ucValue) {
    uint8_t aucBytes[1];
    const bool bOk = Read(1, aucBytes) == 1;
    ucValue = aucBytes[0];
    return bOk;
}

bool Tavik_Chunk_Stream::ReadS8(int8_t& cValue) {
    uint8_t aucBytes[1];
    const bool bOk = Read(1, aucBytes) == 1;
    cValue = Tavik_BigEndian::ReadS8(aucBytes);
    return bOk;
}

bool Tavik_Chunk_Stream::ReadU16(uint16_t& uValue) {
    uint8_t aucBytes[2];
    const bool bOk = Read(2, aucBytes) == 2;
    uValue = Tavik_BigEndian::ReadU16(aucBytes);
    return bOk;
}

bool Tavik_Chunk_Stream::ReadS16(int16_t& sValue) {
    uint8_t aucBytes[2];
    const bool bOk = Read(2, aucBytes) == 2;
    sValue = Tavik_BigEndian::ReadS16(aucBytes);
    return bOk;
}

bool Tavik_Chunk_Stream::ReadU32(uint32_t& uValue) {
    uint8_t aucBytes[4];
    const bool bOk = Read(4, aucBytes) == 4;
    uValue = Tavik_BigEndian::ReadU32(aucBytes);
    return bOk;
}

bool Tavik_Chunk_Stream::ReadS32(int32_t& iValue) {
    uint8_t aucBytes[4];
    const bool bOk = Read(4, aucBytes) == 4;
    iValue = Tavik_BigEndian::ReadS32(aucBytes);
    return bOk;
}

bool Tavik_Chunk_Stream::ReadFloat(float& fValue) {
    uint8_t aucBytes[4];
    const bool bOk = Read(4, aucBytes) == 4;
    fValue = Tavik_BigEndian::ReadFloat(aucBytes);
    return bOk;
}

bool Tavik_Chunk_Stream::ReadChar16(char16_t& wcValue) {
    uint8_t aucBytes[2];
    const bool bOk = Read(2, aucBytes) == 2;
    wcValue = static_cast<char16_t>(Tavik_BigEndian::ReadU16(aucBytes));
    return bOk;
}

bool Tavik_Chunk_Stream::ReadVector3(Tavik_Vector_3& xValue) {
    float afValues[3];
    const bool bOk = ReadFloats(*this, afValues, 3);
    xValue.Set(afValues[0], afValues[1], afValues[2]);
    return bOk;
}

bool Tavik_Chunk_Stream::ReadEuler3(Tavik_Euler_3& xValue) {
    float afValues[3];
    const bool bOk = ReadFloats(*this, afValues, 3);
    xValue.x = afValues[0];
    xValue.y = afValues[1];
    xValue.z = afValues[2];
    return bOk;
}

bool Tavik_Chunk_Stream::ReadQuat(Tavik_Quat& xValue) {
    float afValues[4];
    const bool bOk = ReadFloats(*this, afValues, 4);
    xValue.x = afValues[0];
    xValue.y = afValues[1];
    xValue.z = afValues[2];
    xValue.w = afValues[3];
    return bOk;
}

bool Tavik_Chunk_Stream::ReadBoundingBox(Tavik_Bounding_Box& xValue) {
    float afValues[6];
    const bool bOk = ReadFloats(*this, afValues, 6);
    // Stored axis by axis as a minimum and maximum pair, not as two corner points;
    // WriteBoundingBox uses the same order.
    xValue.minX = afValues[0];
    xValue.maxX = afValues[1];
    xValue.minY = afValues[2];
    xValue.maxY = afValues[3];
    xValue.minZ = afValues[4];
    xValue.maxZ = afValues[5];
    return bOk;
}

bool Tavik_Chunk_Stream::ReadString(char* pBuffer, uint32_t uCapacity, bool* pbIsNull) {
    return ReadStringGroups(pBuffer, uCapacity, pbIsNull, false);
}

bool Tavik_Chunk_Stream::ReadStringWithinChunk(char* pBuffer, uint32_t uCapacity, bool* pbIsNull) {
    // Without a known chunk end this behaves like ReadString.
    return ReadStringGroups(pBuffer, uCapacity, pbIsNull, m_iChunkEnd >= 0);
}

bool Tavik_Chunk_Stream::ReadStringGroups(char* pBuffer, uint32_t uCapacity, bool* pbIsNull, bool bWithinChunk) {
    if (pbIsNull != nullptr) {
        *pbIsNull = false;
    }
    if (pBuffer == nullptr) {
        SetError();
        return false;
    }
    // Text is copied in whole groups of four, so only a multiple of four is used: a capacity of 10
    // holds 8 bytes, at most 7 characters and the NUL. Below 4 nothing is copied and the result is
    // the empty string.
    const uint32_t uRoundedCapacity = uCapacity & ~3u;
    if (uCapacity > 0) {
        pBuffer[0] = '\0';
    }
    uint32_t uFilled = 0;
    bool bFirstGroup = true;
    for (;;) {
        uint8_t aucGroup[4];
        // Within a chunk a group that would pass its end is refused before it is read, so the stream
        // stays usable and only the chunk's reader fails.
        if ((bWithinChunk && (IsInError() || GetChunkBytesLeft() < 4)) || Read(4, aucGroup) != 4) {
            // Groups already copied are given up, so a failed read never leaves part of a string
            // behind.
            if (uCapacity > 0) {
                pBuffer[0] = '\0';
            }
            return false;
        }
        // The marker means null only as the very first group; later the same bytes are ordinary
        // text with its end.
        if (bFirstGroup && std::memcmp(aucGroup, kNullStringMarker, 4) == 0) {
            if (pbIsNull != nullptr) {
                *pbIsNull = true;
            }
            return true;
        }
        bFirstGroup = false;
        // A group with no room is still read and dropped, so the position ends behind the whole
        // stored string however small the buffer is.
        if (uFilled + 4 <= uRoundedCapacity) {
            std::memcpy(pBuffer + uFilled, aucGroup, 4);
            uFilled += 4;
        }
        // The bytes after the NUL in this group are padding and are consumed with it.
        if (std::memchr(aucGroup, 0, 4) != nullptr) {
            break;
        }
    }
    // A string that did not fit keeps what fitted, cut by a NUL in the last byte.
    if (uRoundedCapacity > 0 && std::memchr(pBuffer, 0, uFilled) == nullptr) {
        // With a capacity of 8, "abcdefghij" fills the buffer with "abcdefgh", and the cut leaves
        // "abcdefg". This still counts as success.
        pBuffer[uRoundedCapacity - 1] = '\0';
    }
    return true;
}

bool Tavik_Chunk_Stream::ReadString(Tavik_String& xString) {
    char acBuffer[STRING_CAPACITY] = {};
    bool bIsNull = false;
    if (!ReadString(acBuffer, STRING_CAPACITY, &bIsNull)) {
        xString.Clear();
        return false;
    }
    // A stored null is a successful read, unlike the failure above, though both clear the string.
    if (bIsNull) {
        xString.Clear();
        return true;
    }
    return xString.Set(acBuffer);
}

// ---- Typed writes ---------------------------------------------------------------------------------------

bool Tavik_Chunk_Stream::WriteData(const void* pSource, uint32_t uCount) {
    return uCount == 0 || Write(uCount, pSource) == uCount;
}

bool Tavik_Chunk_Stream::WriteU8(uint8_t ucValue) { return Write(1, &ucValue) == 1; }

bool Tavik_Chunk_Stream::WriteU16(uint16_t uValue) {
    uint8_t aucBytes[2];
    Tavik_BigEndian::WriteU16(aucBytes, uValue);
    return Write(2, aucBytes) == 2;
}

// The cast keeps the bit pattern, so -2 is stored as the bytes FF FE.
bool Tavik_Chunk_Stream::WriteS16(int16_t sValue) { return WriteU16(static_cast<uint16_t>(sValue)); }

bool Tavik_Chunk_Stream::WriteU32(uint32_t uValue) {
    uint8_t aucBytes[4];
    Tavik_BigEndian::WriteU32(aucBytes, uValue);
    return Write(4, aucBytes) == 4;
}

bool Tavik_Chunk_Stream::WriteS32(int32_t iValue) { return WriteU32(static_cast<uint32_t>(iValue)); }

bool Tavik_Chunk_Stream::WriteFloat(float fValue) {
    uint8_t aucBytes[4];
    Tavik_BigEndian::WriteFloat(aucBytes, fValue);
    return Write(4, aucBytes) == 4;
}

bool Tavik_Chunk_Stream::WriteVector3(const Tavik_Vector_3& xValue) {
    const float afValues[3] = {xValue.x, xValue.y, xValue.z};
    return WriteFloats(*this, afValues, 3);
}

bool Tavik_Chunk_Stream::WriteEuler3(const Tavik_Euler_3& xValue) {
    const float afValues[3] = {xValue.x, xValue.y, xValue.z};
    return WriteFloats(*this, afValues, 3);
}

bool Tavik_Chunk_Stream::WriteQuat(const Tavik_Quat& xValue) {
    const float afValues[4] = {xValue.x, xValue.y, xValue.z, xValue.w};
    return WriteFloats(*this, afValues, 4);
}

bool Tavik_Chunk_Stream::WriteMatrix3x3(const Tavik_Matrix_3x3& xValue) {
    bool bOk = true;
    for (uint32_t uRow = 0; uRow < 3; ++uRow) {
        // Nine floats, row after row; a failed row does not stop the loop, but its failure is kept
        // in the result.
        bOk = WriteFloats(*this, xValue.m[uRow], 3) && bOk;
    }
    return bOk;
}

bool Tavik_Chunk_Stream::WriteBoundingBox(const Tavik_Bounding_Box& xValue) {
    const float afValues[6] = {xValue.minX, xValue.maxX, xValue.minY, xValue.maxY, xValue.minZ, xValue.maxZ};
    return WriteFloats(*this, afValues, 6);
}

bool Tavik_Chunk_Stream::WriteString(const char* pszText) {
    if (pszText == nullptr) {
        return WriteNullString();
    }
    const uint32_t uLength = static_cast<uint32_t>(std::strlen(pszText));
    // The NUL is written with the text, because readers find the end by it and no length is
    // stored.
    bool bOk = Write(uLength + 1, pszText) == uLength + 1;
    // Fills up the last group of four. "FNFO" takes 5 bytes with its NUL and 3 of padding, 8 in
    // all; "abc" takes exactly 4, where the outer mask turns a padding of 4 into 0.
    const uint32_t uPadding = (4u - ((uLength + 1) & 3u)) & 3u;
    return WritePadding(uPadding, 0) && bOk;
}

bool Tavik_Chunk_Stream::WriteString(const Tavik_String& xString) { return WriteString(xString.GetText()); }

bool Tavik_Chunk_Stream::WriteNullString() { return Write(4, kNullStringMarker) == 4; }
