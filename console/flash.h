// Host stand-in for the console's flash-memory library: a store of named files in the title's home
// directory, kept as plain files in one host folder, with the console's block accounting, its room
// check, its save-banner initialiser and asynchronous requests that complete through callbacks.
//
// The folder is the boot option --save-dir; when that is empty, the user's data folder for this game
// ($XDG_DATA_HOME/tolvo-skirmer, else ~/.local/share/tolvo-skirmer). Tests choose their own with SetFolder.
//
// Rules the console's library imposes and this stand-in keeps, so that code written against it
// would behave the same on the console:
// - Names are plain file names of 1 to kMaxNameLength characters inside the home directory: no path
//   separators, no "." or "..". A name that would leave the folder is refused (kResultInvalid), and an
//   entry that is a link is never followed (kResultAccess); Delete removes the link itself.
// - Read buffers must be 32-byte aligned and read lengths a multiple of 32; write data must be 32-byte
//   aligned (any length). Otherwise kResultInvalid.
// - A read transfers whole 32-byte blocks, as the console's DMA does: when the file ends inside the
//   last block, the rest of that block in the caller's buffer is overwritten with zeros, although the
//   result counts only the file's bytes. A caller that asks for more than its buffer holds loses the
//   bytes after it.
// - Opening does not truncate; writes change only the bytes they cover and may extend the file.
//   Seeking beyond the file's end is refused.
// - Room is counted in blocks of kBlockSize bytes per file, against the limits of the Capacity below
//   and against what the host folder itself holds free: its disk's free blocks and file entries, and
//   the process's file-size limit. A write the host could not hold is refused as a full store before a
//   byte of it moves, so a save that does not fit never leaves a file cut short.
// - A file written to is forced to the host disk when it is closed, and the folder when a file is
//   renamed, as the console's library commits a file at its close: a power cut after either leaves
//   the bytes the request reported written. A close or a rename that is carried out but cannot be
//   committed says so apart from one that was not carried out (kResultNotCommitted).
// - A write that the host fails after some of its bytes reached the file reports those bytes (a short
//   count); the next write reports the host's error. A negative result always means no byte moved.
// - Only regular files are opened; anything else under a name (a pipe, a device, a folder) is refused
//   without waiting on it.
//
// The banner file's layout (our console's own; all numbers big-endian, texts UTF-16 big-endian):
//   offset      size    field
//   0           4       signature 'T' 'B' 'N' '1'
//   4           4       flags
//   8           2       icon speeds: 2 bits per icon, icon 0 in the lowest bits
//                       (0: no further icon; in icon 0 it means one still icon; 1 fast, 2 normal, 3 slow)
//   10          22      reserved, zero
//   32          64      title, 32 UTF-16 characters, zero-terminated and zero-filled
//   96          64      subtitle, the same
//   160         24,576  banner image: 192 x 64 texels of 16 bits
//   24,736      4,608   icon 0: 48 x 48 texels of 16 bits
//   29,344      ...     icons 1 to 7, 4,608 bytes each (a banner with one icon ends before them)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace console::flash {

// ---- Results -----------------------------------------------------------------------------------------
constexpr int32_t kResultOk = 0;
constexpr int32_t kResultAccess = -1;     // the file's mode or kind does not allow the request
constexpr int32_t kResultBusy = -3;       // the library cannot take the request now
constexpr int32_t kResultCorrupt = -4;    // the flash memory is damaged
constexpr int32_t kResultExists = -6;     // creating a file that is already there
constexpr int32_t kResultInvalid = -8;    // a bad name, alignment, length, offset or file record
constexpr int32_t kResultMaxBlocks = -9;  // no room for the bytes
constexpr int32_t kResultMaxFiles = -11;  // no room for another file
constexpr int32_t kResultNoExists = -12;  // no such file
constexpr int32_t kResultUnknown = -64;   // the host refused the operation
// The request was carried out (a file written and closed, a name moved), and every later request sees
// it, but the host could not confirm that it reached the disk: a power cut may still undo it.
constexpr int32_t kResultNotCommitted = -65;

constexpr uint32_t kBlockSize = 16384;
constexpr uint32_t kAlignment = 32;
constexpr uint32_t kMaxNameLength = 12;

// Open modes.
constexpr uint8_t kModeRead = 1;
constexpr uint8_t kModeWrite = 2;
constexpr uint8_t kModeReadWrite = 3;

// Permission bits of Create: owner in bits 4-5, group in bits 2-3, others in bits 0-1; in each pair
// the lower bit allows reading and the higher one writing. Accepted and not kept on the host.
constexpr uint8_t kPermOwnerRead = 0x10;
constexpr uint8_t kPermOwnerWrite = 0x20;

enum class SeekOrigin { Begin, Current, End };

// Answer bits of Check: what a save of the asked size would run short of.
constexpr uint32_t kCheckHomeBlocks = 0x1;
constexpr uint32_t kCheckHomeFiles = 0x2;
constexpr uint32_t kCheckSystemBlocks = 0x4;
constexpr uint32_t kCheckSystemFiles = 0x8;

// An open file. Fill it with Open; it is closed with Close.
struct FileInfo {
    int hostDescriptor = -1;
    uint8_t mode = 0;
};

// ---- Synchronous requests ------------------------------------------------------------------------------
// Every request returns a result code; Read and Write return the bytes moved when they succeed, Seek
// the new position. Close reports kResultNotCommitted when it closed a written file whose bytes it
// could not force to the disk: the file is closed all the same, and its bytes are what reads see.
int32_t ChangeDirToHome();
int32_t Create(const char* name, uint8_t permission, uint8_t attributes);
int32_t Open(const char* name, FileInfo* info, uint8_t mode);
int32_t Close(FileInfo* info);
int32_t GetLength(FileInfo* info, uint32_t* length);
int32_t Seek(FileInfo* info, int32_t offset, SeekOrigin origin);
int32_t Read(FileInfo* info, void* buffer, uint32_t length);
int32_t Write(FileInfo* info, const void* data, uint32_t length);
// Renames a file, replacing a file already under the new name in one step: the new name names either the
// old file or the renamed one, never a partial file, whatever happens during the request. When the
// rename is made but the folder cannot be forced to the disk, kResultNotCommitted: the new name holds
// the renamed file now, although a power cut may still bring back the old one.
int32_t Rename(const char* oldName, const char* newName);
// Deletes a file. A link under the name is removed itself (never what it points to), and so is an empty
// folder, as a leftover the store can clear; a pipe, a device or a folder with entries is refused
// (kResultAccess).
int32_t Delete(const char* name);
// Whether a save of this many blocks and files fits; *answer gets the kCheck* bits that fall short
// (0: it fits). The blocks are taken as spread over the files as evenly as whole blocks allow, for the
// host's limit on one file's size.
int32_t Check(uint32_t blocks, uint32_t files, uint32_t* answer);

// ---- Asynchronous requests -------------------------------------------------------------------------------
// Each queues its request and returns kResultOk, or an error when the request cannot be taken. Queued
// requests run in order on the library's own thread, which then calls the callback with the result the
// synchronous form would have returned. Callbacks run there, not on the caller's thread: they should
// only store results or issue the next request. Every accepted request completes.
struct CommandBlock;
using Callback = void (*)(int32_t result, CommandBlock* block);
struct CommandBlock {
    void* userData = nullptr;
    uint32_t length = 0;  // GetLengthAsync's answer
};

int32_t CreateAsync(const char* name, uint8_t permission, uint8_t attributes, Callback callback, CommandBlock* block);
int32_t OpenAsync(const char* name, FileInfo* info, uint8_t mode, Callback callback, CommandBlock* block);
int32_t CloseAsync(FileInfo* info, Callback callback, CommandBlock* block);
int32_t GetLengthAsync(FileInfo* info, Callback callback, CommandBlock* block);
int32_t ReadAsync(FileInfo* info, void* buffer, uint32_t length, Callback callback, CommandBlock* block);
int32_t WriteAsync(FileInfo* info, const void* data, uint32_t length, Callback callback, CommandBlock* block);

// ---- Save banner ---------------------------------------------------------------------------------------
constexpr size_t kBannerSignatureOffset = 0;
constexpr size_t kBannerFlagsOffset = 4;
constexpr size_t kBannerIconSpeedOffset = 8;
constexpr size_t kBannerTitleOffset = 32;
constexpr size_t kBannerSubtitleOffset = 96;
constexpr size_t kBannerTextCharacters = 32;
constexpr size_t kBannerImageOffset = 160;
constexpr size_t kBannerImageSize = 24576;
constexpr size_t kBannerIconOffset = kBannerImageOffset + kBannerImageSize;
constexpr size_t kBannerIconSize = 4608;
constexpr size_t kBannerMaxIcons = 8;
constexpr size_t kBannerSize = kBannerIconOffset + kBannerMaxIcons * kBannerIconSize;
// The size of a banner that has one icon: what a save with a still icon writes.
constexpr size_t kBannerSizeOneIcon = kBannerIconOffset + kBannerIconSize;
constexpr uint16_t kBannerIconSpeedNormal = 2;

// Fills the first fields of a kBannerSize-byte banner: signature, flags, icon 0 at normal speed, and
// the texts (null counts as empty; longer texts are cut to leave the terminating zero). Images are left
// as they are.
void InitBanner(uint8_t* banner, uint32_t flags, const char16_t* title, const char16_t* subtitle);

// ---- Host set-up and test hooks ----------------------------------------------------------------------
// The folder standing in for the title's home directory; an empty path returns to the default (the boot
// option, else the user's data folder). The folder is made when the first file is created in it.
void SetFolder(const std::string& folder);
std::string GetFolder();

// What the store holds room for. Usage counts every regular file in the folder.
struct Capacity {
    uint32_t homeBlocks = 1024;    // blocks the title's home directory may use
    uint32_t homeFiles = 32;       // files it may hold
    uint32_t systemBlocks = 8192;  // blocks free on the whole console besides this title's files
    uint32_t systemFiles = 1024;   // files the console can still make
};
void SetCapacity(const Capacity& capacity);
void ResetCapacity();

// Makes the next `count` requests of one kind (or of any kind) fail with `result` before touching a
// file, as the library would report a busy, corrupt or full memory. Asynchronous requests are counted
// when they run.
enum class Operation { Any, ChangeDir, Create, Open, Close, GetLength, Seek, Read, Write, Delete, Check, Rename };
void InjectFault(Operation operation, int32_t result, uint32_t count = 1);
void ClearFaults();

// Holding keeps queued asynchronous requests from running, so a test can look at a pending state;
// releasing lets them run. WaitUntilIdle returns once no request is queued or running (at once with
// false when requests are held).
void HoldAsync(bool hold);
bool WaitUntilIdle();

// The arguments of the last Check request, for tests of what a caller asked.
void GetLastCheck(uint32_t* blocks, uint32_t* files);

// Host calls the stand-in makes on the folder. After `after` calls of one kind succeed, the next `count`
// fail with the host error `error` (EIO at a close, ENOSPC at a write, ENOSPC for want of a free file
// entry, EIO at an open or a read...), as a failing disk would report it. Open counts every open of a
// valid name, Read every read of an open file; Sync and Close count only the closes of files open for
// writing (a Sync also the folder's sync after a rename); a close that fails still releases its
// descriptor, as the host's does.
enum class HostCall { Create, Write, Sync, Close, Open, Read };
void InjectHostError(HostCall call, int error, uint32_t count = 1, uint32_t after = 0);
// Whether an injected host error still waits for a call to meet it: a test that fails each call of a
// request in turn knows it has gone past the last one.
bool IsHostErrorPending();

// What the host disk under the folder holds free. Tests stand in for the host's answer (a full disk,
// no free file entry) with a query of their own; null returns to asking the host.
struct HostRoom {
    uint64_t freeBytes = UINT64_MAX;
    uint64_t freeFiles = UINT64_MAX;
};
using HostRoomQuery = bool (*)(const std::string& folder, HostRoom* room);
void SetHostRoomQuery(HostRoomQuery query);

// Whether a file can be made in the folder now, found out by making one and removing it: 0 when it can,
// otherwise the host's error (permission bits say nothing of a read-only file system, and nothing at
// all for the superuser). The folder must exist.
int ProbeFolder();

// Clears hooks, capacity, held requests, host errors and the host room query, and the last check; the
// folder returns to the default.
void ResetForTests();

}  // namespace console::flash
