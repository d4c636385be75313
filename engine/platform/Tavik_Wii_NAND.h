// Flash-memory files: whole files or pieces of them read and written at an offset, deleted and
// measured, the room check for a save, and the save banner that the console's data screen shows.
// Every operation has a synchronous form; reads and writes also run asynchronously as a chain of
// completion callbacks, during which the layer is busy and refuses other requests.
#pragma once

#include <atomic>

#include "engine/core/Tavik_Base.h"

class Tavik_Wii_NAND {
public:
    enum Tavik_Wii_NAND_State : int32_t {
        eNAND_STATE_IDLE = 0,
        eNAND_STATE_READING = 1,
        eNAND_STATE_WRITING = 2,
        eNAND_STATE_ERROR = 3,
    };

    // What a synchronous write, rename or delete did, for a caller that must know whether it reached the
    // memory, and what a synchronous read or size query found: the plain forms below answer true (or a
    // size) only for eNAND_OUTCOME_DONE.
    enum Tavik_Wii_NAND_Outcome : int32_t {
        eNAND_OUTCOME_DONE = 0,           // done, and the memory confirmed it
        // Done, and every later read sees it, but the memory did not confirm it is kept: a power cut may
        // still undo it.
        eNAND_OUTCOME_NOT_COMMITTED = 1,
        eNAND_OUTCOME_PARTLY_DONE = 2,    // a file that was there before was changed in part, then it failed
        // Refused or failed with nothing changed; for a read or a size, a file that is there and could not be
        // opened, measured or read.
        eNAND_OUTCOME_NOT_DONE = 3,
        eNAND_OUTCOME_NO_ROOM = 4,        // not done: the memory had too few blocks or file entries
        eNAND_OUTCOME_MISSING = 5,        // not done: there is no such file
    };

    // Data whose address is not a multiple of 32 travels through the layer's own buffer in pieces of
    // at most this size.
    static constexpr uint32_t uTAVIK_WII_NAND_IO_BUFFER_SIZE = 16384;
    // The bytes of the banner record that are written: the header, the banner image and one icon.
    static constexpr uint32_t uBANNER_WRITE_SIZE = 29344;
    static constexpr const char* szBANNER_FILENAME = "banner.bin";
    // Where a synchronous banner write puts the new banner before renaming it over the old one.
    static constexpr const char* szBANNER_TEMP_FILENAME = "banner.tmp";

    // Do nothing: the flash-memory library needs no start or stop.
    static void Initialise();
    static void Shutdown();

    // Reads up to `size` bytes from `offset` into `buffer` (the file's bytes from the offset to its end
    // when fewer); never writes past `size` bytes of the buffer. True on success. The asynchronous form
    // reads the whole file, which must fit in `size`, and returns true when the request started; a
    // non-zero offset is refused there. Refused while busy.
    static bool ReadFile(const char* name, void* buffer, uint32_t size, bool asynchronous = false,
                         uint32_t offset = 0);
    // The synchronous read, telling a missing file (MISSING) from one that is there but could not be
    // opened or read whole (NOT_DONE, also while busy). A caller about to write over a file it could not
    // read must not take it as absent.
    static Tavik_Wii_NAND_Outcome ReadFileWithOutcome(const char* name, void* buffer, uint32_t size,
                                                      uint32_t offset = 0);
    // Writes `size` bytes at `offset`, creating the file when needed; an existing file is written into
    // only when `allowExisting` is set, and only the bytes covered change. A synchronous write succeeds
    // only when its close does too (the close commits the file), and a file it made and could not fill
    // is removed again. The asynchronous form writes
    // from the file's start (a non-zero offset is refused) and returns true when the request started;
    // `data` must stay valid until the layer is idle again. Refused while busy.
    static bool WriteFile(const char* name, const void* data, uint32_t size, bool allowExisting,
                          bool asynchronous = false, uint32_t offset = 0);
    // The synchronous write, telling what it did: a file it made and could not fill is removed again
    // (NOT_DONE, or NO_ROOM where the memory ran out of room at any step); a file that was there is
    // PARTLY_DONE once any of the bytes reached it before a failure, and NOT_COMMITTED when they all
    // did but its close could not commit them.
    static Tavik_Wii_NAND_Outcome WriteFileWithOutcome(const char* name, const void* data, uint32_t size,
                                                       bool allowExisting, uint32_t offset = 0);
    // Refused (false) while busy; otherwise whether the file was deleted.
    static bool DeleteFile(const char* name);
    // The same, telling a missing file (MISSING) from one that could not be deleted (NOT_DONE). A link
    // or an empty folder under the name goes as a file does; a pipe or a folder with entries stays.
    static Tavik_Wii_NAND_Outcome DeleteFileWithOutcome(const char* name);
    // Makes a name free for a file about to be written under it and renamed over another: a file, a
    // link or an empty folder left there goes. False when something else stays there (a pipe, a folder
    // with entries) or the delete failed: the name cannot take the file.
    static bool FreeSpareName(const char* name);
    // Renames a file over another: the new name then names the renamed file, and a file already under it
    // is replaced in one step (a crash leaves either the old or the new file, never a partial one).
    // Refused (false) while busy; otherwise whether the library renamed it and committed the rename.
    static bool RenameFile(const char* oldName, const char* newName);
    // The same, telling a rename that was made but not committed (NOT_COMMITTED: the new name holds the
    // renamed file) from one that was not made (NOT_DONE, MISSING).
    static Tavik_Wii_NAND_Outcome RenameFileWithOutcome(const char* oldName, const char* newName);
    // The file's length, or -1 when it cannot be opened or measured.
    static int32_t GetFileSize(const char* name);
    // The same, telling why there is no length: DONE with the length in `size`; otherwise `size` is -1 and
    // the answer is MISSING when there is no such file, NOT_DONE when one is there but could not be opened
    // or measured (a failing memory, a pipe or a folder under the name).
    static Tavik_Wii_NAND_Outcome GetFileSizeWithOutcome(const char* name, int32_t* size);

    // Builds the save banner from the UTF-16 title and subtitle and the two texture files on the disc,
    // and writes "banner.bin": the synchronous form writes "banner.tmp" and renames it over the banner
    // (a leftover copy, a link or an empty folder under that name goes first), or, where the memory has no
    // room for that second file or something else holds its name, writes the banner in place (a banner of
    // another size is deleted first). The images are read through the file layer (Tavik_FileAccess must be
    // started, with a handle free), so a disc error meanwhile shows the disc-error screen until the
    // disc is back. False when an image file cannot be opened or read (nothing is written) or the
    // write fails; an image file that holds no usable image leaves that image blank.
    static bool WriteBanner(const char16_t* title, const char16_t* subtitle, const char* bannerImagePath,
                            const char* iconImagePath, bool asynchronous);
    // Refused while busy; otherwise whether "banner.bin" was deleted (a "banner.tmp" left by an
    // interrupted write goes too).
    static bool DeleteBanner();
    // Whether "banner.bin" opens and holds the 29,344 bytes a banner write leaves: one cut short is
    // missing, so that the next save writes it again.
    static bool DoesBannerExist();
    // Whether a save of this many bytes fits, counting the banner too when it is not whole: 0 when it
    // fits, otherwise the library's bits for what falls short (0x1 or 0x4: blocks, 0x2 or 0x8: files).
    static uint32_t CheckAvailableSpaceBytes(uint32_t bytes);
    // Whether one more file of this many bytes fits beside the files there now (the copy that a save
    // writes before renaming it over the file it replaces); the same answer bits.
    static uint32_t CheckAvailableSpaceForFile(uint32_t bytes);

    // 0 idle, 1 reading, 2 writing, 3 error (see Tavik_Wii_NAND_State). Only the asynchronous forms change
    // it; the graphics back end holds the reset and power buttons while it is 1 or 2. The completion
    // context writes it, so it is atomic.
    static std::atomic<int32_t> s_eState;
    // Called with the result whenever the library reports damaged flash memory; the game's callback
    // shows a fatal message and never returns. Null until installed.
    static void (*s_pfnNANDCorruptCallback)(int32_t result);
};
