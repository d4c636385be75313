// Loads a whole resource file chunk by chunk. LoadTavikFile opens the file, sets its storage up and
// hands one chunk after another to ProcessChunk, which finds the chunk's tag in the table of 60 tags,
// reads the tag's fixed-size header and calls the reader registered for it. Tags the engine does not
// know go to the game's chunk parser; whatever no reader takes is skipped. Every chunk ends with the
// stream landing exactly on the next one, so a reader may read less than its chunk holds.
//
// A chunk reader has one shape: a class Tavik_Chunk_<NAME> constructed with the chunk's header, whose
// Process(stream) reads the body in file order through the stream (which refuses reads past the
// chunk's end) and returns false on anything malformed. It is registered for its tag with
//     Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("FONT"), &Tavik_RunChunkReader<Tavik_Chunk_Font>);
// A failing reader does not stop the load: its chunk is skipped to its end and loading goes on.
//
// While a level loads, a progress display can follow the file position (UseLoadingBar), and loading
// pauses while the home-button menu is open (frames are still drawn).
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_File_Stream;
class Tavik_Chunk_Stream;
class Tavik_LoadingProgress;

// The game's parser for chunk tags the engine does not know. The header holds only the id; the parser
// takes the chunk by reading its header itself (ReadChunk_GetNextHeader), whatever it returns.
using Tavik_ProjectChunkParser = bool (*)(Tavik_Chunk_Header* pxHeader, Tavik_Chunk_File_Stream* pxStream);

// A registered reader: the header as read (with the tag's extra words) and the stream at the body.
using Tavik_ChunkReader = bool (*)(const Tavik_Chunk_Header& xHeader, Tavik_Chunk_Stream& xStream);

// Runs a reader class of the standard shape.
template <class READER>
bool Tavik_RunChunkReader(const Tavik_Chunk_Header& xHeader, Tavik_Chunk_Stream& xStream) {
    READER xReader(xHeader);
    return xReader.Process(xStream);
}

class Tavik_ChunkLoading_System {
public:
    // How the loader treats a tag of its table.
    enum TAG_KIND : uint32_t {
        TAG_READER = 0,   // read by the registered reader (skipped while none is registered)
        TAG_PADDING = 1,  // PADD: padding that aligns later chunks, skipped
        TAG_IGNORED = 2,  // ENGU: skipped without asking the game's parser
    };

    struct TagInfo {
        const char* pszTag;        // the tag in reading order, e.g. "FNFO"
        uint32_t uHeaderSize;      // header bytes including the common 16
        uint32_t eKind;            // TAG_KIND
        const char* pszReaderName; // the reader class that reads it (null for PADD and ENGU)
    };

    static constexpr uint32_t TAG_COUNT = 60;

    // Loads one file. True when the file opened, its magic was accepted and its chunk sequence was read
    // through to the terminator; false when it could not be opened, its magic or storage header was
    // refused, or the sequence broke off (a truncated file, a chunk reaching past the file's end, a
    // reader that read past its chunk). Chunks before such a break have been processed. The pointer
    // only decides the (unused) flag of the open.
    static bool LoadTavikFile(const char* pszName, const void* pFlag);
    // The chunk loop over an open file.
    static bool LoadTavikFileMain(int32_t iFileHandle);
    // Processes one chunk: false at the terminator or when the stream is in error, true otherwise.
    static bool ProcessChunk(Tavik_Chunk_File_Stream& xStream);

    // ---- The tag table ----------------------------------------------------------------------------------
    // The table entry for an id, or null for a tag outside the table.
    static const TagInfo* FindTag(uint32_t uID);
    static const TagInfo& GetTagInfo(uint32_t uIndex);
    // The header size for an id: the table's for its tags, 16 for any other.
    static uint32_t GetHeaderSize(uint32_t uID);
    // Registers the reader of a table tag (null: skip the tag's chunks) and returns the one it
    // replaces. Tags outside the table or without a reader (PADD, ENGU) are left alone (null returned).
    static Tavik_ChunkReader SetChunkReader(uint32_t uID, Tavik_ChunkReader pfnReader);
    static Tavik_ChunkReader GetChunkReader(uint32_t uID);

    // ---- Progress display ---------------------------------------------------------------------------------
    // Installs a display that moves from its current value to fEndValue while the outermost file loads;
    // pfnRender (may be null) is called in every progress frame before the display draws. The display
    // draws its own frames, so the loader never calls the renderer.
    static void UseLoadingBar(Tavik_LoadingProgress* pxDisplay, float fEndValue, void (*pfnRender)());
    static void KillLoadingBar();
    // The uncompressed size of the outermost file (its FNFO chunk), which positions are measured against.
    static void SetFileSize(uint32_t uBytes);
    // Moves the display to the value for a file position and draws a frame when the display changed
    // (or loading is paused). Nothing without a display or a file size.
    static void UpdateLoadingBarWithForcedFilePosition(uint32_t uPosition);

    // ---- Console half ---------------------------------------------------------------------------------------
    // Scratch memory for readers, from the main heap (null when it cannot be had).
    static void* Platform_GetTempChunkMemory(uint32_t uSize);
    static void Platform_ReturnTempChunkMemory(void* pBlock);
    // True while a progress display is installed and the home-button menu is open.
    static bool Platform_ShouldPauseLoading();
    static void YieldBackgroundProcessing();

    // The id of the chunk being processed.
    static uint32_t s_eCurrentChunkID;
    // -1 while no file loads, 0 for the outermost file, higher while a reader loads a further file.
    static int32_t s_iRecursionLevel;
    static Tavik_LoadingProgress* s_pxProgressDisplay;
    static float s_fLoadingBarInitialValue;
    static float s_fLoadingBarEndValue;
    static void (*s_pfnRender)();
    static float s_fUncompressedFileSize;
    static Tavik_ProjectChunkParser s_pfnProjectChunkParser;
    // Called as every file (a nested one too) starts, before its first chunk: readers that bind a
    // chunk to the parent read before it forget their parents here, so that nothing binds across files.
    static void (*s_pfnFileStartCallback)();
};

// Loads one file (see Tavik_ChunkLoading_System::LoadTavikFile).
bool LoadTavikFile(const char* pszName);
// Installs the game's parser for the tags the engine does not know.
void SetProjectSpecificChunkParser(Tavik_ProjectChunkParser pfnParser);
