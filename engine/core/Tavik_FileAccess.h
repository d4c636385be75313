// Opening files on the game disc and reading them as one forward stream, whatever their storage.
//
// A resource file announces its storage in an 8-byte magic (ProcessTavikFileHeader): "Tavik   "
// plain, "TavikZlb" zlib-compressed, "TavikCmp" coded with the engine's Huffman coder (case is
// ignored). From then on every read and skip is decompressed on the fly, so the chunk layer never sees
// the difference. Both compressed kinds begin their decompressed stream with 8 bytes that are dropped.
//
// At most two files are open at once (handles 0 and 1). Every read says whether all its bytes
// arrived; a read that reaches past the end of the file (or of a compressed stream) delivers what
// there is, zero-fills the rest of the destination and fails. Positions count the bytes delivered to
// the caller since the open (for a compressed file: the magic, then decompressed bytes).
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_CopySmall.h"
#include "engine/core/Tavik_Huffman_Decoder.h"
#include "engine/core/Tavik_Zlib_Decoder.h"

// The decompressor of one open file.
class Tavik_DecoderWrapper {
public:
    enum KIND : uint32_t { KIND_NONE = 0, KIND_HUFFMAN = 1, KIND_ZLIB = 2 };

    uint32_t m_eKind = KIND_NONE;
    Tavik_Huffman_Decoder m_xHuffman;
    Tavik_Zlib_Decoder m_xZlib;
};

class Tavik_FileAccess {
public:
    static constexpr int32_t MAX_OPEN_FILES = 2;
    static constexpr uint32_t FILENAME_LENGTH = 256;
    static constexpr uint32_t READ_STRING_CAPACITY = 512;
    static constexpr uint32_t MAGIC_SIZE = 8;

    // Builds the handle list and starts the console half: the disc library's automatic fatal-error
    // messaging on, and the read buffers.
    static void Initialise();
    // Closes any file still open, frees the buffers and the handle list.
    static void Shutdown();

    // Opens a disc file (backslashes or slashes, any case). Returns its handle, or -1 when no handle
    // is free, the name is too long or the file is missing. The flag is not used.
    static int32_t Open(const char* pszName, uint32_t uFlag = 0);

    // Reads the 8-byte magic and sets the file's decoder up. False for a short file, a magic that is
    // none of the three, or a compressed header the decoder refuses; the caller then closes the file.
    static bool ProcessTavikFileHeader(int32_t iHandle);

    // Delivers the next uCount bytes of the stream. True only when all of them arrived; a count of 0,
    // a bad handle or a null destination read nothing and return false. On failure the bytes that did
    // not arrive are zero. The flag is not used.
    static inline bool ReadData(int32_t iHandle, void* pDestination, uint32_t uCount, uint32_t uFlag = 0);

    // Skips uCount bytes of the stream (a count of 0 succeeds). False when the stream ends first.
    static bool SkipData(int32_t iHandle, uint32_t uCount);

    // Reads a string stored as 4-byte groups, up to and including the group that holds its NUL, into a
    // 512-character buffer, and returns the buffer. A string of 512 characters or more is cut to 511
    // (its length given as 512) and the rest of it is read and dropped, so that the stream lands behind
    // it. Returns null for the stored null string (the four bytes 00 FF FF 00). Length (characters
    // before the NUL) and the number of groups consumed go to the out pointers that are not null.
    // When a read fails the result is an empty string and *pbReadOk (when given) is false.
    static const char* ReadString(int32_t iHandle, uint32_t* puLength, uint32_t* puWords, bool* pbReadOk = nullptr);

    // Ends the file's decoder, closes it on the disc and frees its handle.
    static void Close(int32_t iHandle, void* pUnused = nullptr);

    // The name as opened and the stream position; an empty name and 0 for a handle that is not open.
    static const char* GetFilename(int32_t iHandle);
    static uint32_t GetFilePosition(int32_t iHandle);
    // The open file's decoder kind (Tavik_DecoderWrapper::KIND_*).
    static uint32_t GetDecoderKind(int32_t iHandle);
    static bool IsOpen(int32_t iHandle);

    // ---- Console half -------------------------------------------------------------------------------------
    // Whether the disc has a file of that name.
    static bool Platform_FileExists(const char* pszName);
    // The open file's exact length on the disc (0 for a handle that is not open).
    static uint32_t Platform_GetFileSize(int32_t iHandle);
    // The offset in the file of the next raw byte the console half delivers: the raw bytes read and
    // skipped since the open, never more than the file's length (0 for a handle that is not open).
    static uint32_t Platform_GetFilePosition(int32_t iHandle);

    // Switches the disc library's automatic fatal-error messaging on and takes the two read buffers.
    static void Platform_Initialise();
    static void Platform_Shutdown();
    static bool Platform_Open(int32_t iHandle, const char* pszName);
    // The file's raw bytes, read through the handle's 32 KB buffer. True only when all uCount bytes
    // lay inside the file; past its end the rest is zero-filled and the read fails.
    static bool Platform_ReadData(int32_t iHandle, void* pDestination, uint32_t uCount);
    // The same without the zero-fill: returns how many bytes arrived (fewer than uCount at the end of
    // the file or when a disc read fails) and writes nothing past them.
    static uint32_t Platform_ReadUpTo(int32_t iHandle, void* pDestination, uint32_t uCount);
    // Moves on uCount raw bytes; whole 32 KB blocks beyond the buffer are passed over by a seek.
    // False when that would pass the end of the file (the position then rests at the end).
    static bool Platform_SkipUncompressedData(int32_t iHandle, uint32_t uCount);
    static void Platform_Close(int32_t iHandle);

private:
    // Every read that ReadData does not serve from a plain file's buffered bytes: empty reads, bad
    // handles, compressed files, and reads that reach the end of the buffered bytes.
    static bool ReadDataOutOfLine(int32_t iHandle, void* pDestination, uint32_t uCount);

    // The bytes of an open plain file that the console half holds in memory and has not delivered yet,
    // from m_pNext up to m_pEnd, all of them the file's own (never the padding of its last disc read).
    // The console half keeps its place in its buffer here, so that a read lying inside these bytes is
    // served without a call into it; empty while the handle is not open. Only the reads here and the
    // console half's cursor (Tavik_PlatformFileCursor, defined in the console half alone) touch it.
    struct BufferedBytes {
        const uint8_t* m_pNext = nullptr;
        const uint8_t* m_pEnd = nullptr;
    };
    friend class Tavik_PlatformFileCursor;
    static BufferedBytes s_axBufferedBytes[MAX_OPEN_FILES];
    // The decoders by handle; the kind is NONE for a plain file and for a handle that is not open.
    static Tavik_DecoderWrapper s_axDecompressors[MAX_OPEN_FILES];
};

inline bool Tavik_FileAccess::ReadData(int32_t iHandle, void* pDestination, uint32_t uCount, uint32_t /*uFlag*/) {
    // Chunk readers read a file a field at a time, so a field that a plain file's buffered bytes hold is
    // copied here, at the call, with no call into the file layer; a plain file's position is the console
    // half's place in the file, so the copy moves it too. A handle that is not open has no buffered
    // bytes; a compressed file's buffered bytes are its coded input and are passed over by the kind. A
    // read that would empty the buffered bytes goes the general way, which refills them at once; a count
    // of 0 wraps round and goes there too, to be refused.
    if (static_cast<uint32_t>(iHandle) < static_cast<uint32_t>(MAX_OPEN_FILES) && pDestination != nullptr) {
        BufferedBytes& xBuffered = s_axBufferedBytes[iHandle];
        if (uCount - 1u < TAVIK_COPY_SMALL_MAX && uCount < static_cast<size_t>(xBuffered.m_pEnd - xBuffered.m_pNext) &&
            s_axDecompressors[iHandle].m_eKind == Tavik_DecoderWrapper::KIND_NONE) [[likely]] {
            Tavik_CopySmall(static_cast<uint8_t*>(pDestination), xBuffered.m_pNext, uCount);
            xBuffered.m_pNext += uCount;
            return true;
        }
    }
    return ReadDataOutOfLine(iHandle, pDestination, uCount);
}
