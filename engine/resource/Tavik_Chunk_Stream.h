// The one interface through which chunks are read and written, whatever lies underneath: an open file
// (Tavik_Chunk_File_Stream), a block of memory (Tavik_Chunk_Memory_Stream), a cursor into a buffer
// (Tavik_Chunk_ChunkBuffer_Stream), a save block (Tavik_Chunk_SaveBlock_Stream) or nothing at all
// (Tavik_Chunk_Dummy_Stream, which only counts bytes).
//
// Reading a chunk:
//     Tavik_Chunk_Header xHeader;
//     while (stream.ReadChunk_GetNextID(xHeader)) {             // false at the terminator (id 0)
//         stream.ReadChunk_GetNextHeader(xHeader, headerSize);  // the type's header size
//         ... typed reads of the body ...
//         stream.ReadChunk_End();                               // lands exactly on the next chunk
//     }
// Writing one: WriteChunk_Start, the body, WriteChunk_End (which fills the size in).
//
// Bounds. While a chunk's header has been read, its end is known and no read or skip may pass it: such
// a request moves nothing and fails. Every read reports success; a failed read (past the chunk's end,
// past the data's end, or a failing file) zeroes the bytes that did not arrive and puts the stream in
// the error state, in which every further read, skip, write and chunk operation fails. A chunk whose
// size field is smaller than its header, or that reaches past the known end of the data, is refused
// the same way. So a reader may read less than its chunk holds, never more, and a truncated or
// overrunning file ends the chunk sequence with the error state rather than with the terminator.
//
// All data is big-endian and read as stored: integers, IEEE single floats and UTF-16 characters alike.
// Strings are stored as their bytes and a NUL, padded with zero bytes to a multiple of 4; the four bytes
// 00 FF FF 00 stand for the null string (no text at all).
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Bounding_Box;
class Tavik_Euler_3;
class Tavik_Matrix_3x3;
class Tavik_Quat;
class Tavik_String;
class Tavik_Vector_3;

class Tavik_Chunk_Stream {
public:
    enum STATE : int32_t {
        STATE_ERROR = -1,
        STATE_BETWEEN_CHUNKS = 0,
        STATE_TERMINATOR_READ = 1,
        STATE_ID_READ = 2,
        STATE_HEADER_READ = 3,
        STATE_WRITING_CHUNK = 4,
    };
    static constexpr uint32_t FLAG_PEEKING = 0x80000000u;
    // Capacity used when a string is read into a Tavik_String: longer strings keep 511 characters.
    static constexpr uint32_t STRING_CAPACITY = 512;

    // The byte that entities pad their save data with.
    static uint8_t s_ucPaddingValue;

    Tavik_Chunk_Stream() = default;
    virtual ~Tavik_Chunk_Stream() = default;
    Tavik_Chunk_Stream(const Tavik_Chunk_Stream&) = delete;
    Tavik_Chunk_Stream& operator=(const Tavik_Chunk_Stream&) = delete;

    // ---- Raw moves: each returns the bytes moved, uCount on success and 0 on failure -------------------
    uint32_t Read(uint32_t uCount, void* pDestination);
    uint32_t Skip(uint32_t uCount);
    uint32_t Write(uint32_t uCount, const void* pSource);
    // Writes at an earlier position without moving (used to fill a chunk's size in).
    uint32_t Write(uint32_t uCount, const void* pSource, uint32_t uPosition);

    // The open file's handle, -1 for streams without one.
    virtual int32_t GetFileHandle() const { return -1; }
    // Bytes from the start of the underlying data (for a file: its stream position).
    virtual uint32_t GetPosition() const = 0;

    // Reading ahead and coming back: streams over memory rewind at EndPeek (position, byte count and
    // state); a file stream cannot, so what was read while peeking stays consumed. A second BeginPeek
    // while peeking does nothing, and so does an EndPeek while not peeking.
    void BeginPeek();
    void EndPeek();
    bool IsPeeking() const { return (m_uFlags & FLAG_PEEKING) != 0; }

    // ---- Chunk protocol -------------------------------------------------------------------------------
    // Reads the next id into the header. True for a chunk; false at the terminator (id 0, state
    // "terminator read") or when the id could not be read (error state).
    bool ReadChunk_GetNextID(Tavik_Chunk_Header& xHeader);
    // Reads the rest of a header of uHeaderSize bytes (16 to 512, a multiple of 4) behind the id and
    // sets the chunk's end. False, with the error state, when the bytes are missing, the size field is
    // smaller than the header or the chunk reaches past the known end of the data.
    bool ReadChunk_GetNextHeader(Tavik_Chunk_Header& xHeader, uint32_t uHeaderSize);
    // Skips to the end of the chunk being read. False (error state) when the reader went past it, the
    // skip fell short or no header was read. The flag is not used.
    bool ReadChunk_End(uint32_t uFlag = 0);
    // Starts a chunk: id, a size of 0 (filled in by WriteChunk_End), version and flags.
    bool WriteChunk_Start(uint32_t uID, uint32_t uVersion, uint32_t uFlags);
    // Writes the chunk's size (the bytes moved since WriteChunk_Start, header included).
    bool WriteChunk_End();

    bool WritePadding(uint32_t uCount, uint8_t ucValue);
    bool SkipPadding(uint32_t uCount);

    int32_t GetState() const { return m_eState; }
    bool IsInError() const { return m_eState == STATE_ERROR; }
    void SetError() { m_eState = STATE_ERROR; }
    uint32_t GetChunkID() const { return m_uChunkID; }
    // Position at which the chunk being read ends, -1 when no header has been read.
    int64_t GetChunkEnd() const { return m_iChunkEnd; }
    // Bytes between the position and the end of the chunk being read (0 when none is being read).
    uint32_t GetChunkBytesLeft() const;
    // Bytes moved (read, skipped or written) since the current chunk started.
    uint32_t GetByteCount() const { return m_uByteCount; }

    // ---- Typed reads: true when every byte arrived; on failure the value is zero -------------------------
    bool ReadData(void* pDestination, uint32_t uCount);
    bool SkipData(uint32_t uCount);
    bool ReadU8(uint8_t& ucValue);
    bool ReadS8(int8_t& cValue);
    bool ReadU16(uint16_t& uValue);
    bool ReadS16(int16_t& sValue);
    bool ReadU32(uint32_t& uValue);
    bool ReadS32(int32_t& iValue);
    bool ReadFloat(float& fValue);
    bool ReadChar16(char16_t& wcValue);
    bool ReadVector3(Tavik_Vector_3& xValue);    // x, y, z
    bool ReadEuler3(Tavik_Euler_3& xValue);      // x, y, z
    bool ReadQuat(Tavik_Quat& xValue);           // x, y, z, w
    bool ReadBoundingBox(Tavik_Bounding_Box& xValue);  // min x, max x, min y, max y, min z, max z

    // Reads a stored string into a buffer of uCapacity bytes: groups of 4 until one holds the NUL, or
    // until the characters read reach the capacity rounded down to a multiple of 4; a string that did
    // not fit is cut (the last byte of that rounded capacity becomes NUL) and the rest of it is read
    // and dropped, so the stream always ends up behind the whole stored string. *pbIsNull (when
    // given) tells whether the stored form was the null string, which reads as "".
    bool ReadString(char* pBuffer, uint32_t uCapacity, bool* pbIsNull = nullptr);
    // The same, but inside a chunk a string whose end is not before the chunk's end fails without
    // reading past it (the buffer then holds ""), and the stream is not put in error.
    bool ReadStringWithinChunk(char* pBuffer, uint32_t uCapacity, bool* pbIsNull = nullptr);
    // Reads into a Tavik_String with a capacity of 512 (longer strings keep 511 characters); the null
    // form makes the null string. On failure the string is left null.
    bool ReadString(Tavik_String& xString);

    // ---- Typed writes: true when every byte was written ---------------------------------------------------
    bool WriteData(const void* pSource, uint32_t uCount);
    bool WriteU8(uint8_t ucValue);
    bool WriteU16(uint16_t uValue);
    bool WriteS16(int16_t sValue);
    bool WriteU32(uint32_t uValue);
    bool WriteS32(int32_t iValue);
    bool WriteFloat(float fValue);
    bool WriteVector3(const Tavik_Vector_3& xValue);
    bool WriteEuler3(const Tavik_Euler_3& xValue);
    bool WriteQuat(const Tavik_Quat& xValue);
    bool WriteMatrix3x3(const Tavik_Matrix_3x3& xValue);  // nine floats, row by row
    bool WriteBoundingBox(const Tavik_Bounding_Box& xValue);
    // The text, its NUL and zero bytes up to a multiple of 4; null text writes the null string.
    bool WriteString(const char* pszText);
    bool WriteString(const Tavik_String& xString);
    bool WriteNullString();

    // ---- Operator forms, for reading or writing a record field by field ----------------------------------
    // A failed read leaves the value zero and the stream in the error state, which the caller checks
    // once at the end (IsInError) or leaves to ReadChunk_End.
    Tavik_Chunk_Stream& operator>>(uint8_t& ucValue) { ReadU8(ucValue); return *this; }
    Tavik_Chunk_Stream& operator>>(int8_t& cValue) { ReadS8(cValue); return *this; }
    Tavik_Chunk_Stream& operator>>(uint16_t& uValue) { ReadU16(uValue); return *this; }
    Tavik_Chunk_Stream& operator>>(int16_t& sValue) { ReadS16(sValue); return *this; }
    Tavik_Chunk_Stream& operator>>(uint32_t& uValue) { ReadU32(uValue); return *this; }
    Tavik_Chunk_Stream& operator>>(int32_t& iValue) { ReadS32(iValue); return *this; }
    Tavik_Chunk_Stream& operator>>(float& fValue) { ReadFloat(fValue); return *this; }
    Tavik_Chunk_Stream& operator>>(char16_t& wcValue) { ReadChar16(wcValue); return *this; }
    Tavik_Chunk_Stream& operator>>(Tavik_Vector_3& xValue) { ReadVector3(xValue); return *this; }
    Tavik_Chunk_Stream& operator>>(Tavik_Euler_3& xValue) { ReadEuler3(xValue); return *this; }
    Tavik_Chunk_Stream& operator>>(Tavik_Quat& xValue) { ReadQuat(xValue); return *this; }
    Tavik_Chunk_Stream& operator>>(Tavik_Bounding_Box& xValue) { ReadBoundingBox(xValue); return *this; }
    Tavik_Chunk_Stream& operator>>(Tavik_String& xValue) { ReadString(xValue); return *this; }

    Tavik_Chunk_Stream& operator<<(uint8_t ucValue) { WriteU8(ucValue); return *this; }
    Tavik_Chunk_Stream& operator<<(uint16_t uValue) { WriteU16(uValue); return *this; }
    Tavik_Chunk_Stream& operator<<(int16_t sValue) { WriteS16(sValue); return *this; }
    Tavik_Chunk_Stream& operator<<(uint32_t uValue) { WriteU32(uValue); return *this; }
    Tavik_Chunk_Stream& operator<<(int32_t iValue) { WriteS32(iValue); return *this; }
    Tavik_Chunk_Stream& operator<<(float fValue) { WriteFloat(fValue); return *this; }
    Tavik_Chunk_Stream& operator<<(const Tavik_Vector_3& xValue) { WriteVector3(xValue); return *this; }
    Tavik_Chunk_Stream& operator<<(const Tavik_Euler_3& xValue) { WriteEuler3(xValue); return *this; }
    Tavik_Chunk_Stream& operator<<(const Tavik_Quat& xValue) { WriteQuat(xValue); return *this; }
    Tavik_Chunk_Stream& operator<<(const Tavik_Matrix_3x3& xValue) { WriteMatrix3x3(xValue); return *this; }
    Tavik_Chunk_Stream& operator<<(const Tavik_Bounding_Box& xValue) { WriteBoundingBox(xValue); return *this; }
    Tavik_Chunk_Stream& operator<<(const Tavik_String& xValue) { WriteString(xValue); return *this; }

protected:
    // The kinds' own moves. RawRead and RawSkip return the bytes moved (a short count is a failure);
    // RawWrite returns the bytes written.
    virtual uint32_t RawRead(uint32_t uCount, void* pDestination) = 0;
    virtual uint32_t RawSkip(uint32_t uCount) = 0;
    virtual uint32_t RawWrite(uint32_t uCount, const void* pSource) = 0;
    virtual uint32_t RawWriteAt(uint32_t uCount, const void* pSource, uint32_t uPosition) = 0;
    // Where the data is known to end (-1 when unknown): chunks reaching past it are refused.
    virtual int64_t GetKnownEnd() const { return -1; }
    // Peeking: remember the position; false when the stream cannot come back to it.
    virtual bool SavePeekPosition() { return false; }
    virtual void RestorePeekPosition() {}

private:
    bool ReadStringGroups(char* pBuffer, uint32_t uCapacity, bool* pbIsNull, bool bWithinChunk);
    bool PassesChunkEnd(uint32_t uCount) const;

    int32_t m_eState = STATE_BETWEEN_CHUNKS;
    uint32_t m_uChunkID = 0;
    int64_t m_iChunkEnd = -1;
    uint32_t m_uFlags = 0;
    uint32_t m_uChunkStart = 0;  // position of the chunk being written
    uint32_t m_uByteCount = 0;

    // Saved by BeginPeek for streams that can rewind.
    bool m_bPeekRewinds = false;
    int32_t m_ePeekState = STATE_BETWEEN_CHUNKS;
    uint32_t m_uPeekChunkID = 0;
    int64_t m_iPeekChunkEnd = -1;
    uint32_t m_uPeekByteCount = 0;
};
