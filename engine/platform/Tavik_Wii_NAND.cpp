// The flash-memory layer over the console's flash-memory library.
#include "engine/platform/Tavik_Wii_NAND.h"

#include <cstring>

#include "console/flash.h"
#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_MemoryManagement_System.h"

std::atomic<int32_t> Tavik_Wii_NAND::s_eState{Tavik_Wii_NAND::eNAND_STATE_IDLE};
void (*Tavik_Wii_NAND::s_pfnNANDCorruptCallback)(int32_t result) = nullptr;

namespace flash = console::flash;

namespace {

constexpr uint32_t kAlignment = 32;
constexpr uint32_t kIOBufferSize = Tavik_Wii_NAND::uTAVIK_WII_NAND_IO_BUFFER_SIZE;
// Owner may read and write; no attributes.
constexpr uint8_t kFilePermission = flash::kPermOwnerRead | flash::kPermOwnerWrite;
constexpr uint32_t kBannerFlags = 16;
constexpr uint16_t kIconSpeedFirstIconMask = 0x3;

static_assert(Tavik_Wii_NAND::uBANNER_WRITE_SIZE == flash::kBannerSizeOneIcon);
static_assert(kIOBufferSize % kAlignment == 0);

// Room for the console's longest file name and its terminator.
constexpr size_t kNameRoom = flash::kMaxNameLength + 1;

alignas(32) uint8_t s_acNandIOBuffer[kIOBufferSize];

// The pending asynchronous read: the caller's pointer moves on as pieces arrive.
struct ReadFileData {
    flash::FileInfo xFile;
    char szName[kNameRoom];
    uint8_t* pData;
    uint32_t uSize;       // what the caller's buffer holds
    uint32_t uRemaining;  // the file's length, then the bytes still to read
    uint32_t uInFlight;   // the bytes the request now running delivers
    bool bFailed;
};

// The pending asynchronous write.
struct WriteFileData {
    flash::FileInfo xFile;
    char szName[kNameRoom];
    const uint8_t* pData;
    uint32_t uRemaining;  // the bytes still to write
    uint32_t uInFlight;
    bool bAllowExisting;
    bool bFailed;
};

ReadFileData s_xReadFileData;
WriteFileData s_xWriteFileData;
flash::CommandBlock g_xCommandBlock;
alignas(32) uint8_t g_xBanner[flash::kBannerSize];

// Every library result passes through here: a damaged memory goes to the game's callback.
int32_t Checked(int32_t result) {
    if (result == flash::kResultCorrupt && Tavik_Wii_NAND::s_pfnNANDCorruptCallback != nullptr) {
        Tavik_Wii_NAND::s_pfnNANDCorruptCallback(result);
    }
    return result;
}

bool IsBusy() {
    const int32_t state = Tavik_Wii_NAND::s_eState;
    return state == Tavik_Wii_NAND::eNAND_STATE_READING || state == Tavik_Wii_NAND::eNAND_STATE_WRITING;
}

bool IsAligned(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer) % kAlignment == 0; }

uint32_t RoundUpTo32(uint32_t value) { return (value + (kAlignment - 1)) & ~(kAlignment - 1); }
uint32_t RoundDownTo32(uint32_t value) { return value & ~(kAlignment - 1); }

bool CopyName(char* destination, const char* name) {
    if (name == nullptr) {
        return false;
    }
    const size_t length = strnlen(name, kNameRoom);
    if (length == 0 || length >= kNameRoom) {
        return false;
    }
    std::memcpy(destination, name, length + 1);
    return true;
}

// ---- Synchronous pieces ---------------------------------------------------------------------------------

// Reads `count` bytes at the file's position into `destination` without touching a byte past them:
// the library moves whole 32-byte blocks, so only whole blocks go straight into the caller's memory and
// everything else comes through the IO buffer.
bool ReadExactly(flash::FileInfo* file, uint8_t* destination, uint32_t count) {
    if (IsAligned(destination)) {
        const uint32_t direct = RoundDownTo32(count);
        if (direct != 0) {
            if (Checked(flash::Read(file, destination, direct)) != static_cast<int32_t>(direct)) {
                return false;
            }
            destination += direct;
            count -= direct;
        }
    }
    while (count != 0) {
        const uint32_t piece = count < kIOBufferSize ? count : kIOBufferSize;
        const int32_t got = Checked(flash::Read(file, s_acNandIOBuffer, RoundUpTo32(piece)));
        if (got < static_cast<int32_t>(piece)) {
            return false;
        }
        std::memcpy(destination, s_acNandIOBuffer, piece);
        destination += piece;
        count -= piece;
    }
    return true;
}

// How far a write of a run of bytes got: all of them, or a failure with or without some of them in the
// file before it.
struct WriteProgress {
    bool bComplete = false;
    bool bAnyWritten = false;
    int32_t iFailure = flash::kResultOk;  // the library's result at the failure
};

// Aligned data goes in one request, unaligned data through the IO buffer in pieces of at most 16 KB (no
// rounding). A short count (the host failed part-way) is followed by a request for the rest, whose
// failure then says why.
WriteProgress WriteAll(flash::FileInfo* file, const uint8_t* source, uint32_t count) {
    WriteProgress progress;
    while (count != 0) {
        const uint8_t* piece = source;
        uint32_t size = count;
        if (!IsAligned(source)) {
            size = count < kIOBufferSize ? count : kIOBufferSize;
            std::memcpy(s_acNandIOBuffer, source, size);
            piece = s_acNandIOBuffer;
        }
        const int32_t written = Checked(flash::Write(file, piece, size));
        if (written <= 0 || static_cast<uint32_t>(written) > size) {
            progress.iFailure = written < 0 ? written : flash::kResultUnknown;
            return progress;
        }
        progress.bAnyWritten = true;
        source += written;
        count -= static_cast<uint32_t>(written);
    }
    progress.bComplete = true;
    return progress;
}

// The outcome of a request that either happens whole or not at all.
Tavik_Wii_NAND::Tavik_Wii_NAND_Outcome OutcomeOf(int32_t result) {
    switch (result) {
        case flash::kResultOk:
            return Tavik_Wii_NAND::eNAND_OUTCOME_DONE;
        case flash::kResultNotCommitted:
            return Tavik_Wii_NAND::eNAND_OUTCOME_NOT_COMMITTED;
        case flash::kResultNoExists:
            return Tavik_Wii_NAND::eNAND_OUTCOME_MISSING;
        case flash::kResultMaxBlocks:
        case flash::kResultMaxFiles:
            return Tavik_Wii_NAND::eNAND_OUTCOME_NO_ROOM;
        default:
            return Tavik_Wii_NAND::eNAND_OUTCOME_NOT_DONE;
    }
}

bool SeekTo(flash::FileInfo* file, uint32_t offset) {
    if (offset == 0) {
        return true;
    }
    if (offset > static_cast<uint32_t>(INT32_MAX)) {
        return false;
    }
    return Checked(flash::Seek(file, static_cast<int32_t>(offset), flash::SeekOrigin::Begin)) ==
           static_cast<int32_t>(offset);
}

// An open that failed: a missing file told apart from one that is there and could not be opened (a
// failing memory, something under the name that is not a file).
Tavik_Wii_NAND::Tavik_Wii_NAND_Outcome OpenFailure(int32_t result) {
    return result == flash::kResultNoExists ? Tavik_Wii_NAND::eNAND_OUTCOME_MISSING
                                            : Tavik_Wii_NAND::eNAND_OUTCOME_NOT_DONE;
}

Tavik_Wii_NAND::Tavik_Wii_NAND_Outcome ReadFileSynchronous(const char* name, uint8_t* buffer, uint32_t size,
                                                            uint32_t offset) {
    flash::FileInfo file;
    const int32_t opened = Checked(flash::Open(name, &file, flash::kModeRead));
    if (opened != flash::kResultOk) {
        return OpenFailure(opened);
    }
    uint32_t length = 0;
    bool success = Checked(flash::GetLength(&file, &length)) == flash::kResultOk && offset <= length &&
                   SeekTo(&file, offset);
    if (success) {
        const uint32_t available = length - offset;
        const uint32_t count = size < available ? size : available;
        success = ReadExactly(&file, buffer, count);
    }
    Checked(flash::Close(&file));
    return success ? Tavik_Wii_NAND::eNAND_OUTCOME_DONE : Tavik_Wii_NAND::eNAND_OUTCOME_NOT_DONE;
}

Tavik_Wii_NAND::Tavik_Wii_NAND_Outcome WriteFileSynchronous(const char* name, const uint8_t* data, uint32_t size,
                                                             bool allowExisting, uint32_t offset) {
    const int32_t created = Checked(flash::Create(name, kFilePermission, 0));
    if (created != flash::kResultOk && !(created == flash::kResultExists && allowExisting)) {
        return OutcomeOf(created);
    }
    WriteProgress progress;
    int32_t closed = flash::kResultOk;
    flash::FileInfo file;
    progress.iFailure = Checked(flash::Open(name, &file, flash::kModeWrite));
    if (progress.iFailure == flash::kResultOk) {
        if (SeekTo(&file, offset)) {
            progress = WriteAll(&file, data, size);
        } else {
            progress.iFailure = flash::kResultInvalid;
        }
        // The close commits the file: one that fails leaves bytes that may never reach the memory.
        closed = Checked(flash::Close(&file));
    }
    if (progress.bComplete && closed == flash::kResultOk) {
        return Tavik_Wii_NAND::eNAND_OUTCOME_DONE;
    }
    const bool noRoom = progress.iFailure == flash::kResultMaxBlocks || progress.iFailure == flash::kResultMaxFiles;
    // A file this request made and could not fill or commit would read later as a damaged or empty one.
    if (created == flash::kResultOk) {
        Checked(flash::Delete(name));
        return noRoom ? Tavik_Wii_NAND::eNAND_OUTCOME_NO_ROOM : Tavik_Wii_NAND::eNAND_OUTCOME_NOT_DONE;
    }
    // A file that was there keeps whatever of the bytes reached it.
    if (progress.bComplete) {
        return Tavik_Wii_NAND::eNAND_OUTCOME_NOT_COMMITTED;
    }
    if (progress.bAnyWritten) {
        return Tavik_Wii_NAND::eNAND_OUTCOME_PARTLY_DONE;
    }
    return noRoom ? Tavik_Wii_NAND::eNAND_OUTCOME_NO_ROOM : Tavik_Wii_NAND::eNAND_OUTCOME_NOT_DONE;
}

// ---- Asynchronous read chain ------------------------------------------------------------------------------
// open -> length -> read (straight into whole blocks, the rest piece by piece through the IO buffer)
// -> close -> idle, or error when any step failed. The callbacks run in the library's completion
// context and only issue the next request or store the state.

void OnReadClosed(int32_t result, flash::CommandBlock*);
void OnReadDirect(int32_t result, flash::CommandBlock*);
void OnReadPiece(int32_t result, flash::CommandBlock*);

void EndRead() {
    if (flash::CloseAsync(&s_xReadFileData.xFile, OnReadClosed, &g_xCommandBlock) != flash::kResultOk) {
        Tavik_Wii_NAND::s_eState = Tavik_Wii_NAND::eNAND_STATE_ERROR;
    }
}

void FailRead() {
    s_xReadFileData.bFailed = true;
    EndRead();
}

void ReadNext() {
    ReadFileData& read = s_xReadFileData;
    if (read.uRemaining == 0) {
        EndRead();
        return;
    }
    int32_t issued;
    if (IsAligned(read.pData) && read.uRemaining >= kAlignment) {
        read.uInFlight = RoundDownTo32(read.uRemaining);
        issued = flash::ReadAsync(&read.xFile, read.pData, read.uInFlight, OnReadDirect, &g_xCommandBlock);
    } else {
        read.uInFlight = read.uRemaining < kIOBufferSize ? read.uRemaining : kIOBufferSize;
        issued = flash::ReadAsync(&read.xFile, s_acNandIOBuffer, RoundUpTo32(read.uInFlight), OnReadPiece,
                                  &g_xCommandBlock);
    }
    if (issued != flash::kResultOk) {
        FailRead();
    }
}

void OnReadDirect(int32_t result, flash::CommandBlock*) {
    ReadFileData& read = s_xReadFileData;
    if (Checked(result) != static_cast<int32_t>(read.uInFlight)) {
        FailRead();
        return;
    }
    read.pData += read.uInFlight;
    read.uRemaining -= read.uInFlight;
    ReadNext();
}

void OnReadPiece(int32_t result, flash::CommandBlock*) {
    ReadFileData& read = s_xReadFileData;
    if (Checked(result) < static_cast<int32_t>(read.uInFlight)) {
        FailRead();
        return;
    }
    std::memcpy(read.pData, s_acNandIOBuffer, read.uInFlight);
    read.pData += read.uInFlight;
    read.uRemaining -= read.uInFlight;
    ReadNext();
}

void OnReadLength(int32_t result, flash::CommandBlock* block) {
    ReadFileData& read = s_xReadFileData;
    if (Checked(result) != flash::kResultOk) {
        FailRead();
        return;
    }
    // A file longer than the caller's buffer is not read at all: the request ends in the error state.
    if (block->length > read.uSize) {
        FailRead();
        return;
    }
    read.uRemaining = block->length;
    ReadNext();
}

void OnReadOpened(int32_t result, flash::CommandBlock*) {
    if (Checked(result) != flash::kResultOk) {
        Tavik_Wii_NAND::s_eState = Tavik_Wii_NAND::eNAND_STATE_ERROR;
        return;
    }
    if (flash::GetLengthAsync(&s_xReadFileData.xFile, OnReadLength, &g_xCommandBlock) != flash::kResultOk) {
        FailRead();
    }
}

void OnReadClosed(int32_t result, flash::CommandBlock*) {
    const bool failed = Checked(result) != flash::kResultOk || s_xReadFileData.bFailed;
    Tavik_Wii_NAND::s_eState = failed ? Tavik_Wii_NAND::eNAND_STATE_ERROR : Tavik_Wii_NAND::eNAND_STATE_IDLE;
}

bool StartAsynchronousRead(const char* name, uint8_t* buffer, uint32_t size) {
    ReadFileData& read = s_xReadFileData;
    read = ReadFileData{};
    if (!CopyName(read.szName, name)) {
        return false;
    }
    read.pData = buffer;
    read.uSize = size;
    const int32_t previous = Tavik_Wii_NAND::s_eState;
    Tavik_Wii_NAND::s_eState = Tavik_Wii_NAND::eNAND_STATE_READING;
    if (flash::OpenAsync(read.szName, &read.xFile, flash::kModeRead, OnReadOpened, &g_xCommandBlock) !=
        flash::kResultOk) {
        Tavik_Wii_NAND::s_eState = previous;
        return false;
    }
    return true;
}

// ---- Asynchronous write chain -----------------------------------------------------------------------------
// create -> open -> write (aligned in one request, else pieces through the IO buffer) -> close -> idle.

void OnWriteClosed(int32_t result, flash::CommandBlock*);
void OnWritten(int32_t result, flash::CommandBlock*);

void EndWrite() {
    if (flash::CloseAsync(&s_xWriteFileData.xFile, OnWriteClosed, &g_xCommandBlock) != flash::kResultOk) {
        Tavik_Wii_NAND::s_eState = Tavik_Wii_NAND::eNAND_STATE_ERROR;
    }
}

void FailWrite() {
    s_xWriteFileData.bFailed = true;
    EndWrite();
}

void WriteNext() {
    WriteFileData& write = s_xWriteFileData;
    if (write.uRemaining == 0) {
        EndWrite();
        return;
    }
    int32_t issued;
    if (IsAligned(write.pData)) {
        write.uInFlight = write.uRemaining;
        issued = flash::WriteAsync(&write.xFile, write.pData, write.uInFlight, OnWritten, &g_xCommandBlock);
    } else {
        write.uInFlight = write.uRemaining < kIOBufferSize ? write.uRemaining : kIOBufferSize;
        std::memcpy(s_acNandIOBuffer, write.pData, write.uInFlight);
        issued = flash::WriteAsync(&write.xFile, s_acNandIOBuffer, write.uInFlight, OnWritten, &g_xCommandBlock);
    }
    if (issued != flash::kResultOk) {
        FailWrite();
    }
}

void OnWritten(int32_t result, flash::CommandBlock*) {
    WriteFileData& write = s_xWriteFileData;
    if (Checked(result) != static_cast<int32_t>(write.uInFlight)) {
        FailWrite();
        return;
    }
    write.pData += write.uInFlight;
    write.uRemaining -= write.uInFlight;
    WriteNext();
}

void OnWriteOpened(int32_t result, flash::CommandBlock*) {
    if (Checked(result) != flash::kResultOk) {
        Tavik_Wii_NAND::s_eState = Tavik_Wii_NAND::eNAND_STATE_ERROR;
        return;
    }
    WriteNext();
}

void OnWriteCreated(int32_t result, flash::CommandBlock*) {
    WriteFileData& write = s_xWriteFileData;
    Checked(result);
    // An existing file refused for overwriting ends the request in the error state, untouched.
    if (result != flash::kResultOk && !(result == flash::kResultExists && write.bAllowExisting)) {
        Tavik_Wii_NAND::s_eState = Tavik_Wii_NAND::eNAND_STATE_ERROR;
        return;
    }
    if (flash::OpenAsync(write.szName, &write.xFile, flash::kModeReadWrite, OnWriteOpened, &g_xCommandBlock) !=
        flash::kResultOk) {
        Tavik_Wii_NAND::s_eState = Tavik_Wii_NAND::eNAND_STATE_ERROR;
    }
}

void OnWriteClosed(int32_t result, flash::CommandBlock*) {
    const bool failed = Checked(result) != flash::kResultOk || s_xWriteFileData.bFailed;
    Tavik_Wii_NAND::s_eState = failed ? Tavik_Wii_NAND::eNAND_STATE_ERROR : Tavik_Wii_NAND::eNAND_STATE_IDLE;
}

bool StartAsynchronousWrite(const char* name, const uint8_t* data, uint32_t size, bool allowExisting) {
    WriteFileData& write = s_xWriteFileData;
    write = WriteFileData{};
    if (!CopyName(write.szName, name)) {
        return false;
    }
    write.pData = data;
    write.uRemaining = size;
    write.bAllowExisting = allowExisting;
    const int32_t previous = Tavik_Wii_NAND::s_eState;
    Tavik_Wii_NAND::s_eState = Tavik_Wii_NAND::eNAND_STATE_WRITING;
    if (flash::CreateAsync(write.szName, kFilePermission, 0, OnWriteCreated, &g_xCommandBlock) != flash::kResultOk) {
        Tavik_Wii_NAND::s_eState = previous;
        return false;
    }
    return true;
}

// ---- Banner images ----------------------------------------------------------------------------------------
// The banner's pictures are texture palette files on the disc: a version word, the image count and the
// offset of the image table; each table entry holds the offsets of an image header and of a palette
// header; an image header holds height and width (16 bits each), the texel format and the offset of
// the texel data. All offsets count from the file's start.

constexpr uint32_t kTexturePaletteVersion = 0x0020AF30;
constexpr uint32_t kFileHeaderSize = 12;
constexpr uint32_t kImageTableEntrySize = 8;
constexpr uint32_t kImageHeaderDataOffset = 8;
constexpr uint32_t kImageHeaderSize = 12;
// Finds the first image's texel data: true with its offset when `needed` bytes of it lie in the file.
bool FindFirstImageData(const uint8_t* file, uint32_t fileSize, uint32_t needed, uint32_t* dataOffset) {
    if (fileSize < kFileHeaderSize || Tavik_BigEndian::ReadU32(file) != kTexturePaletteVersion) {
        return false;
    }
    const uint32_t imageCount = Tavik_BigEndian::ReadU32(file + 4);
    const uint32_t tableOffset = Tavik_BigEndian::ReadU32(file + 8);
    if (imageCount == 0 || tableOffset > fileSize || fileSize - tableOffset < kImageTableEntrySize) {
        return false;
    }
    const uint32_t headerOffset = Tavik_BigEndian::ReadU32(file + tableOffset);
    if (headerOffset == 0 || headerOffset > fileSize || fileSize - headerOffset < kImageHeaderSize) {
        return false;
    }
    const uint32_t texelOffset = Tavik_BigEndian::ReadU32(file + headerOffset + kImageHeaderDataOffset);
    if (texelOffset > fileSize || fileSize - texelOffset < needed) {
        return false;
    }
    *dataOffset = texelOffset;
    return true;
}

// Reads a whole disc file into a 32-byte-aligned block of its length rounded up to 32, through the
// file layer, so that a disc taken out or unreadable meanwhile holds the game at the disc-error screen
// until the read can finish. False when the file cannot be opened or read (nothing is then written);
// an empty file gives true with a null block.
bool LoadDiscFile(const char* path, uint8_t** block, uint32_t* length) {
    *block = nullptr;
    *length = 0;
    const int32_t handle = path != nullptr ? Tavik_FileAccess::Open(path) : -1;
    if (handle < 0) {
        return false;
    }
    const uint32_t fileLength = Tavik_FileAccess::Platform_GetFileSize(handle);
    const uint32_t rounded = RoundUpTo32(fileLength);
    bool read = true;
    if (fileLength != 0 && rounded >= fileLength && rounded <= static_cast<uint32_t>(INT32_MAX)) {
        uint8_t* const memory = static_cast<uint8_t*>(Tavik_Memalign(kAlignment, rounded));
        if (memory == nullptr) {
            read = false;
        } else if (!Tavik_FileAccess::ReadData(handle, memory, fileLength)) {
            Tavik_Free(memory);
            read = false;
        } else {
            std::memset(memory + fileLength, 0, rounded - fileLength);
            *block = memory;
            *length = fileLength;
        }
    }
    Tavik_FileAccess::Close(handle);
    return read;
}

// Copies `size` bytes of the first image of a texture palette file into the banner. False when the
// file cannot be opened or read; a file that holds no image that large leaves the field blank.
bool LoadBannerImage(const char* path, uint8_t* destination, uint32_t size) {
    uint8_t* file = nullptr;
    uint32_t length = 0;
    if (!LoadDiscFile(path, &file, &length)) {
        return false;
    }
    if (file != nullptr) {
        uint32_t dataOffset = 0;
        if (FindFirstImageData(file, length, size, &dataOffset)) {
            std::memcpy(destination, file + dataOffset, size);
        }
        Tavik_Free(file);
    }
    return true;
}

}  // namespace

void Tavik_Wii_NAND::Initialise() {}
void Tavik_Wii_NAND::Shutdown() {}

bool Tavik_Wii_NAND::ReadFile(const char* name, void* buffer, uint32_t size, bool asynchronous, uint32_t offset) {
    if (IsBusy() || (buffer == nullptr && size != 0)) {
        return false;
    }
    uint8_t* const bytes = static_cast<uint8_t*>(buffer);
    if (asynchronous) {
        // The chain always reads from the file's start: an offset would be silently dropped.
        return offset == 0 && StartAsynchronousRead(name, bytes, size);
    }
    return ReadFileSynchronous(name, bytes, size, offset) == eNAND_OUTCOME_DONE;
}

Tavik_Wii_NAND::Tavik_Wii_NAND_Outcome Tavik_Wii_NAND::ReadFileWithOutcome(const char* name, void* buffer,
                                                                           uint32_t size, uint32_t offset) {
    if (IsBusy() || (buffer == nullptr && size != 0)) {
        return eNAND_OUTCOME_NOT_DONE;
    }
    return ReadFileSynchronous(name, static_cast<uint8_t*>(buffer), size, offset);
}

bool Tavik_Wii_NAND::WriteFile(const char* name, const void* data, uint32_t size, bool allowExisting,
                               bool asynchronous, uint32_t offset) {
    if (IsBusy() || (data == nullptr && size != 0)) {
        return false;
    }
    const uint8_t* const bytes = static_cast<const uint8_t*>(data);
    if (asynchronous) {
        // The chain always writes from the file's start: an offset would put the bytes in the wrong place.
        return offset == 0 && StartAsynchronousWrite(name, bytes, size, allowExisting);
    }
    return WriteFileSynchronous(name, bytes, size, allowExisting, offset) == eNAND_OUTCOME_DONE;
}

Tavik_Wii_NAND::Tavik_Wii_NAND_Outcome Tavik_Wii_NAND::WriteFileWithOutcome(const char* name, const void* data,
                                                                            uint32_t size, bool allowExisting,
                                                                            uint32_t offset) {
    if (IsBusy() || (data == nullptr && size != 0)) {
        return eNAND_OUTCOME_NOT_DONE;
    }
    return WriteFileSynchronous(name, static_cast<const uint8_t*>(data), size, allowExisting, offset);
}

bool Tavik_Wii_NAND::DeleteFile(const char* name) { return DeleteFileWithOutcome(name) == eNAND_OUTCOME_DONE; }

Tavik_Wii_NAND::Tavik_Wii_NAND_Outcome Tavik_Wii_NAND::DeleteFileWithOutcome(const char* name) {
    if (IsBusy()) {
        return eNAND_OUTCOME_NOT_DONE;
    }
    return OutcomeOf(Checked(flash::Delete(name)));
}

bool Tavik_Wii_NAND::RenameFile(const char* oldName, const char* newName) {
    return RenameFileWithOutcome(oldName, newName) == eNAND_OUTCOME_DONE;
}

bool Tavik_Wii_NAND::FreeSpareName(const char* name) {
    const Tavik_Wii_NAND_Outcome cleared = DeleteFileWithOutcome(name);
    return cleared == eNAND_OUTCOME_DONE || cleared == eNAND_OUTCOME_MISSING;
}

Tavik_Wii_NAND::Tavik_Wii_NAND_Outcome Tavik_Wii_NAND::RenameFileWithOutcome(const char* oldName,
                                                                             const char* newName) {
    if (IsBusy()) {
        return eNAND_OUTCOME_NOT_DONE;
    }
    return OutcomeOf(Checked(flash::Rename(oldName, newName)));
}

int32_t Tavik_Wii_NAND::GetFileSize(const char* name) {
    int32_t size = -1;
    GetFileSizeWithOutcome(name, &size);
    return size;
}

Tavik_Wii_NAND::Tavik_Wii_NAND_Outcome Tavik_Wii_NAND::GetFileSizeWithOutcome(const char* name, int32_t* size) {
    *size = -1;
    flash::FileInfo file;
    const int32_t opened = Checked(flash::Open(name, &file, flash::kModeRead));
    if (opened != flash::kResultOk) {
        return OpenFailure(opened);
    }
    uint32_t length = 0;
    const bool measured = Checked(flash::GetLength(&file, &length)) == flash::kResultOk;
    Checked(flash::Close(&file));
    if (!measured || length > static_cast<uint32_t>(INT32_MAX)) {
        return eNAND_OUTCOME_NOT_DONE;
    }
    *size = static_cast<int32_t>(length);
    return eNAND_OUTCOME_DONE;
}

bool Tavik_Wii_NAND::WriteBanner(const char16_t* title, const char16_t* subtitle, const char* bannerImagePath,
                                 const char* iconImagePath, bool asynchronous) {
    // A pending write may still be sending the banner record: it is not rebuilt under it.
    if (IsBusy()) {
        return false;
    }
    Checked(flash::ChangeDirToHome());
    std::memset(g_xBanner, 0, sizeof g_xBanner);
    flash::InitBanner(g_xBanner, kBannerFlags, title, subtitle);
    if (!LoadBannerImage(bannerImagePath, g_xBanner + flash::kBannerImageOffset, flash::kBannerImageSize) ||
        !LoadBannerImage(iconImagePath, g_xBanner + flash::kBannerIconOffset, flash::kBannerIconSize)) {
        return false;
    }
    // One still icon: the first icon's animation speed is cleared.
    uint8_t* const iconSpeed = g_xBanner + flash::kBannerIconSpeedOffset;
    Tavik_BigEndian::WriteU16(
        iconSpeed, static_cast<uint16_t>(Tavik_BigEndian::ReadU16(iconSpeed) & ~kIconSpeedFirstIconMask));
    if (asynchronous) {
        return WriteFile(szBANNER_FILENAME, g_xBanner, uBANNER_WRITE_SIZE, true, true, 0);
    }
    // Written whole under another name and renamed over the banner, so that a power cut leaves the old
    // banner or the new one; where that second file cannot be made (no room for it, or something under
    // its name that is not ours to remove), written in place.
    if (FreeSpareName(szBANNER_TEMP_FILENAME) && CheckAvailableSpaceForFile(uBANNER_WRITE_SIZE) == 0) {
        switch (WriteFileWithOutcome(szBANNER_TEMP_FILENAME, g_xBanner, uBANNER_WRITE_SIZE, false, 0)) {
            case eNAND_OUTCOME_DONE:
                if (!RenameFile(szBANNER_TEMP_FILENAME, szBANNER_FILENAME)) {
                    DeleteFile(szBANNER_TEMP_FILENAME);
                    return false;
                }
                return true;
            case eNAND_OUTCOME_NO_ROOM:
                // The memory ran out once the copy was started; the copy is gone again.
                break;
            default:
                return false;
        }
    }
    // A banner of another size goes first: writing over it would leave its tail behind.
    const int32_t existing = GetFileSize(szBANNER_FILENAME);
    if (existing >= 0 && existing != static_cast<int32_t>(uBANNER_WRITE_SIZE)) {
        DeleteFile(szBANNER_FILENAME);
    }
    return WriteFile(szBANNER_FILENAME, g_xBanner, uBANNER_WRITE_SIZE, true, false, 0);
}

bool Tavik_Wii_NAND::DeleteBanner() {
    if (IsBusy()) {
        return false;
    }
    // A copy left by an interrupted banner write goes with it.
    Checked(flash::Delete(szBANNER_TEMP_FILENAME));
    return Checked(flash::Delete(szBANNER_FILENAME)) == flash::kResultOk;
}

bool Tavik_Wii_NAND::DoesBannerExist() {
    Checked(flash::ChangeDirToHome());
    // A banner of any other size was cut short (a power cut between its creation and its write, a full
    // disk): counted as missing, it is written again by the next save.
    return GetFileSize(szBANNER_FILENAME) == static_cast<int32_t>(uBANNER_WRITE_SIZE);
}

uint32_t Tavik_Wii_NAND::CheckAvailableSpaceBytes(uint32_t bytes) {
    uint32_t blocks = static_cast<uint32_t>((static_cast<uint64_t>(bytes) + flash::kBlockSize - 1) / flash::kBlockSize);
    uint32_t files = 1;
    Checked(flash::ChangeDirToHome());
    // A save without a whole banner also writes the banner: two more blocks, and a second file when
    // there is none at all.
    const int32_t bannerSize = GetFileSize(szBANNER_FILENAME);
    if (bannerSize != static_cast<int32_t>(uBANNER_WRITE_SIZE)) {
        blocks += 2;
        files = bannerSize < 0 ? 2 : 1;
    }
    uint32_t answer = 0;
    if (Checked(flash::Check(blocks, files, &answer)) != flash::kResultOk) {
        // Without an answer the save is not known to fit: report the blocks as short.
        return flash::kCheckHomeBlocks;
    }
    return answer;
}

uint32_t Tavik_Wii_NAND::CheckAvailableSpaceForFile(uint32_t bytes) {
    const uint32_t blocks =
        static_cast<uint32_t>((static_cast<uint64_t>(bytes) + flash::kBlockSize - 1) / flash::kBlockSize);
    Checked(flash::ChangeDirToHome());
    uint32_t answer = 0;
    if (Checked(flash::Check(blocks, 1, &answer)) != flash::kResultOk) {
        return flash::kCheckHomeBlocks;
    }
    return answer;
}
