// Host stand-in for the console's disc drive library. The disc is a host folder (--disc DIR, or
// SetFolder): file names use the disc's own form (backslashes or slashes, any mix of case) and are
// resolved inside that folder only. Commands are asynchronous in form: a read or seek is handed a
// completion callback, which is always called exactly once, with the bytes moved or a negative error.
//
// Drive status. Tests script the drive's status reports (no disc, wrong disc, retry, busy, ...).
// While scripted reports are pending, issued commands wait; every GetDriveStatus call hands out the
// next scripted report, and once the script is used up the drive is ready, so waiting commands
// complete inside that call. With no script, commands complete before the issuing call returns.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace console::disc {

// Starts the drive library.
void Init();
bool IsInitialised();

// The drive's answer to a disc check: 1 when a readable disc is in the drive, 0 when there is none
// (the drive reports no disc or a wrong disc).
int32_t CheckDisk();

// ---- The disc's folder ------------------------------------------------------------------------------
// The host folder standing in for the disc: the boot options' disc folder unless a folder was set.
// An empty folder means no disc: every open fails.
void SetFolder(const std::string& folder);
std::string GetFolder();

// ---- Files --------------------------------------------------------------------------------------------
// An open disc file. Filled by Open; the caller keeps it until Close.
struct FileInfo {
    int32_t slot = -1;    // internal slot, -1 when not open
    uint32_t length = 0;  // the file's exact length in bytes
};

// Resolves a disc name inside the disc's folder: backslashes are taken as slashes, leading slashes
// name the disc's root, and each component matches a host name regardless of case (an exact match is
// preferred). Refused (false): empty names, ".." components, names that resolve to a folder, and any
// name whose real path (links followed) lies outside the folder. On success the host path is stored.
bool ResolveName(const char* name, std::string* hostPath);

// Whether the disc holds a file of that name.
bool FileExists(const char* name);

// Opens a file; false when it does not exist or is refused.
bool Open(const char* name, FileInfo* info);
// Closes an open file; false when it was not open. A command still waiting for it completes first.
bool Close(FileInfo* info);

// ---- Folders ------------------------------------------------------------------------------------------
// An open folder listing. Filled by OpenDir; the caller keeps it until CloseDir.
struct DirInfo {
    int32_t slot = -1;  // internal slot, -1 when not open
};
// One entry of a folder: its name (without the folder) and whether it is a folder itself.
struct DirEntry {
    char name[256] = {};
    bool isFolder = false;
};

// Opens a folder of the disc for listing, resolved as file names are (an empty name is the disc's
// root). The listing is taken when the folder is opened, in name order, so that it never depends on
// the order in which the host lists the folder; entries leading out of the disc are left out. False
// when there is no such folder.
bool OpenDir(const char* name, DirInfo* dir);
// The next entry; false at the end of the listing or for a folder that is not open.
bool ReadDir(DirInfo* dir, DirEntry* entry);
// Closes a listing; false when it was not open.
bool CloseDir(DirInfo* dir);

// Entry numbers: a name turned once into a number that later opens the same file without resolving
// the name again. -1 when the disc has no such file (or the name is refused). The same file always gets
// the same number.
int32_t ConvertPathToEntryNum(const char* name);
// Opens the file of an entry number; false for an unknown number or a file that went away.
bool FastOpen(int32_t entryNum, FileInfo* info);

// A read done at once for the video kit, which streams from its own thread: any offset, no 32-byte
// rule, never past the file's end. Returns the bytes read (fewer at the end of the file), or
// kErrorFatal for a file that is not open, a host read failure, or while a drive error is scripted
// (the next scripted report is an error status): the kit then sees the disc as unreadable.
int32_t ReadDirect(const FileInfo& info, void* destination, int32_t length, uint32_t offset);

// Completion callback: result is the number of bytes read (0 for a seek) or a negative error.
using Callback = void (*)(int32_t result, FileInfo* info);

constexpr int32_t kErrorFatal = -1;  // bad request or a host read failure
constexpr int32_t kErrorCancelled = -3;

// Reads length bytes at offset into destination. The drive reads in 32-byte units, so a read may go
// up to the file's length rounded up to 32; bytes beyond the file's end read as zero. A read reaching
// beyond that, or an offset that is not a multiple of 4, completes with kErrorFatal. Returns false
// (and calls nothing) only for a null file, destination or callback.
bool ReadAsyncPrio(FileInfo* info, void* destination, int32_t length, int32_t offset, Callback callback,
                   int32_t priority);
// Moves the drive's head to offset (a hint: reads do not depend on it). Completes with 0, or
// kErrorFatal for an offset beyond the file's rounded length.
bool SeekAsyncPrio(FileInfo* info, int32_t offset, Callback callback, int32_t priority);

// ---- Drive status -------------------------------------------------------------------------------------
enum DriveStatus : int32_t {
    kStatusFatalError = -1,
    kStatusReady = 0,  // idle: no command in progress
    kStatusBusy = 1,
    kStatusNoDisc = 4,
    kStatusWrongDisc = 6,
    kStatusRetry = 11,
};

// The drive's status. Hands out the next scripted report when one is pending; otherwise completes
// any waiting command and reports ready. A fatal error with automatic fatal-error messaging on is
// never handed out (below).
int32_t GetDriveStatus();

// Automatic fatal-error messaging: off until switched on (Init leaves it as it is). A drive in its
// fatal state cannot recover until the console is switched off, so with messaging on the library
// takes that state out of the game's hands: the console's own fatal-error message is shown and the
// console stops there (console::os::Fatal, exit status kFatalExitStatus). With it off, the fatal
// status is reported like any other and the caller decides.
void SetAutoFatalMessaging(bool enabled);
bool IsAutoFatalMessaging();

// Appends reports to the status script (tests).
void ScriptDriveStatus(std::initializer_list<int32_t> statuses);
// Drops the rest of the script; waiting commands complete.
void ClearDriveStatusScript();
size_t GetScriptedStatusCount();

// ---- Counters (tests and benchmarks) ------------------------------------------------------------------
struct Statistics {
    uint64_t reads = 0;      // read commands completed
    uint64_t seeks = 0;      // seek commands completed
    uint64_t bytesRead = 0;  // bytes delivered by reads
    uint64_t opens = 0;
};
Statistics GetStatistics();
void ResetStatistics();

}  // namespace console::disc
