// Host implementation of the flash-memory library over one host folder.
#include "console/flash.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "console/boot.h"

namespace console::flash {
namespace {

struct Fault {
    Operation operation;
    int32_t result;
    uint32_t count;
};

struct HostError {
    HostCall call;
    int error;
    uint32_t count;
    uint32_t after;  // calls of this kind that pass before the first failure
};

struct Request {
    std::function<int32_t()> work;
    Callback callback;
    CommandBlock* block;
};

// Everything the library keeps. Made once and never destroyed, so the request thread can never meet
// a destroyed lock while the process exits.
struct State {
    std::recursive_mutex lock;  // guards the fields below and serialises file operations
    std::string folderOverride;
    Capacity capacity;
    std::vector<Fault> faults;
    std::vector<HostError> hostErrors;
    HostRoomQuery hostRoomQuery = nullptr;
    uint32_t lastCheckBlocks = 0;
    uint32_t lastCheckFiles = 0;

    std::mutex queueLock;
    std::condition_variable queueChanged;
    std::deque<Request> queue;
    bool held = false;
    bool running = false;
    bool threadStarted = false;
};

State& GetState() {
    static State* state = new State;
    return *state;
}

std::string DefaultFolder() {
    const std::string& option = GetBootOptions().saveFolder;
    if (!option.empty()) {
        return option;
    }
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        return std::string(dataHome) + "/tolvo-skirmer";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/share/tolvo-skirmer";
    }
    return "tolvo-skirmer-save";
}

std::string Folder() {
    State& state = GetState();
    std::lock_guard guard(state.lock);
    return state.folderOverride.empty() ? DefaultFolder() : state.folderOverride;
}

// Takes one injected failure for this operation, if any is waiting.
int32_t TakeFault(Operation operation) {
    State& state = GetState();
    std::lock_guard guard(state.lock);
    for (auto fault = state.faults.begin(); fault != state.faults.end(); ++fault) {
        if (fault->operation == operation || fault->operation == Operation::Any) {
            const int32_t result = fault->result;
            if (--fault->count == 0) {
                state.faults.erase(fault);
            }
            return result;
        }
    }
    return kResultOk;
}

// Takes one injected host error for this call, if any is waiting: 0 when none.
int TakeHostError(HostCall call) {
    State& state = GetState();
    std::lock_guard guard(state.lock);
    for (auto fault = state.hostErrors.begin(); fault != state.hostErrors.end(); ++fault) {
        if (fault->call == call) {
            if (fault->after != 0) {
                --fault->after;
                return 0;
            }
            const int error = fault->error;
            if (--fault->count == 0) {
                state.hostErrors.erase(fault);
            }
            return error;
        }
    }
    return 0;
}

// A plain name inside the home directory: no separators, no "." or "..", no control characters.
bool IsValidName(const char* name) {
    if (name == nullptr) {
        return false;
    }
    const size_t length = strnlen(name, kMaxNameLength + 1);
    if (length == 0 || length > kMaxNameLength) {
        return false;
    }
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return false;
    }
    for (size_t index = 0; index < length; ++index) {
        const unsigned char character = static_cast<unsigned char>(name[index]);
        if (character == '/' || character == '\\' || character < 0x20 || character == 0x7F) {
            return false;
        }
    }
    return true;
}

std::string PathOf(const char* name) { return Folder() + "/" + name; }

uint32_t BlocksFor(uint64_t bytes) { return static_cast<uint32_t>((bytes + kBlockSize - 1) / kBlockSize); }

struct Usage {
    uint64_t blocks = 0;
    uint64_t files = 0;
};

// Every regular file in the folder counts; links and folders do not. The walk reports its errors
// rather than throwing them, so an entry that vanishes or cannot be read meanwhile is only skipped.
Usage MeasureUsage() {
    Usage usage;
    std::error_code error;
    std::filesystem::directory_iterator entries(Folder(), error);
    const std::filesystem::directory_iterator end;
    for (; !error && entries != end; entries.increment(error)) {
        const std::filesystem::directory_entry& entry = *entries;
        std::error_code entryError;
        if (entry.is_symlink(entryError) || !entry.is_regular_file(entryError)) {
            continue;
        }
        const uintmax_t size = entry.file_size(entryError);
        if (entryError) {
            continue;
        }
        usage.blocks += BlocksFor(size);
        ++usage.files;
    }
    return usage;
}

// What the host disk under the folder holds free. A file system that keeps no count (no blocks or no
// file entries reported at all) and a folder that cannot be asked limit nothing: the store's own
// capacity still does.
HostRoom MeasureHostRoom() {
    State& state = GetState();
    HostRoom room;
    HostRoomQuery query = nullptr;
    {
        std::lock_guard guard(state.lock);
        query = state.hostRoomQuery;
    }
    if (query != nullptr) {
        if (!query(Folder(), &room)) {
            room = HostRoom{};
        }
        return room;
    }
    struct statvfs status {};
    if (statvfs(Folder().c_str(), &status) != 0) {
        return room;
    }
    if (status.f_blocks != 0) {
        room.freeBytes = static_cast<uint64_t>(status.f_bavail) * status.f_frsize;
    }
    if (status.f_files != 0) {
        room.freeFiles = status.f_favail;
    }
    return room;
}

// The largest file this process may write (its file-size limit), in bytes.
uint64_t FileSizeLimit() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return UINT64_MAX;
    }
    return static_cast<uint64_t>(limit.rlim_cur);
}

// Forces a folder's entries (a rename into it) to the disk: 0, or the host's error.
int SyncFolder(const std::string& folder) {
    if (const int error = TakeHostError(HostCall::Sync); error != 0) {
        return error;
    }
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    const int error = fsync(descriptor) == 0 ? 0 : errno;
    close(descriptor);
    // A file system whose folders cannot be synced (EINVAL) commits its entries by itself.
    return error == EINVAL ? 0 : error;
}

int32_t FromErrno(int error) {
    switch (error) {
        case ENOENT:
            return kResultNoExists;
        case EEXIST:
            return kResultExists;
        case ELOOP:
        case EISDIR:
        case EACCES:
        case EPERM:
            return kResultAccess;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:  // past the host's file-size limit: as full as the store will ever be for this file
            return kResultMaxBlocks;
        default:
            return kResultUnknown;
    }
}

bool IsOpen(const FileInfo* info) { return info != nullptr && info->hostDescriptor >= 0; }

bool FileSize(const FileInfo* info, uint64_t* size) {
    struct stat status {};
    if (fstat(info->hostDescriptor, &status) != 0) {
        return false;
    }
    *size = static_cast<uint64_t>(status.st_size);
    return true;
}

void StartRequestThread(State& state) {
    if (state.threadStarted) {
        return;
    }
    state.threadStarted = true;
    std::thread([&state] {
        std::unique_lock queueGuard(state.queueLock);
        for (;;) {
            state.queueChanged.wait(queueGuard, [&state] { return !state.queue.empty() && !state.held; });
            Request request = std::move(state.queue.front());
            state.queue.pop_front();
            state.running = true;
            queueGuard.unlock();
            const int32_t result = request.work();
            request.callback(result, request.block);
            queueGuard.lock();
            state.running = false;
            state.queueChanged.notify_all();
        }
    }).detach();
}

int32_t Enqueue(std::function<int32_t()> work, Callback callback, CommandBlock* block) {
    if (callback == nullptr) {
        return kResultInvalid;
    }
    State& state = GetState();
    std::lock_guard queueGuard(state.queueLock);
    StartRequestThread(state);
    state.queue.push_back(Request{std::move(work), callback, block});
    state.queueChanged.notify_all();
    return kResultOk;
}

void PutUtf16(uint8_t* destination, const char16_t* text, size_t characters) {
    std::memset(destination, 0, characters * 2);
    if (text == nullptr) {
        return;
    }
    for (size_t index = 0; index + 1 < characters && text[index] != 0; ++index) {
        destination[index * 2] = static_cast<uint8_t>(text[index] >> 8);
        destination[index * 2 + 1] = static_cast<uint8_t>(text[index]);
    }
}

}  // namespace

// ---- Synchronous requests ----------------------------------------------------------------------------

int32_t ChangeDirToHome() { return TakeFault(Operation::ChangeDir); }

int32_t Create(const char* name, uint8_t /*permission*/, uint8_t /*attributes*/) {
    if (const int32_t fault = TakeFault(Operation::Create); fault != kResultOk) {
        return fault;
    }
    if (!IsValidName(name)) {
        return kResultInvalid;
    }
    State& state = GetState();
    std::lock_guard guard(state.lock);
    const std::string path = PathOf(name);
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0) {
        return kResultExists;
    }
    const Usage usage = MeasureUsage();
    if (usage.files + 1 > state.capacity.homeFiles || usage.files + 1 > state.capacity.systemFiles ||
        MeasureHostRoom().freeFiles < 1) {
        return kResultMaxFiles;
    }
    std::error_code error;
    std::filesystem::create_directories(Folder(), error);
    // The host file is always ours to read and write; the console's permission bits have no host meaning.
    int descriptor = -1;
    int hostError = TakeHostError(HostCall::Create);
    if (hostError == 0) {
        descriptor = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        hostError = descriptor < 0 ? errno : 0;
    }
    if (descriptor < 0) {
        // An empty file needs no block: a host out of room here is out of file entries.
        return hostError == ENOSPC || hostError == EDQUOT ? kResultMaxFiles : FromErrno(hostError);
    }
    close(descriptor);
    return kResultOk;
}

int32_t Open(const char* name, FileInfo* info, uint8_t mode) {
    if (const int32_t fault = TakeFault(Operation::Open); fault != kResultOk) {
        return fault;
    }
    if (info == nullptr || !IsValidName(name) || mode < kModeRead || mode > kModeReadWrite) {
        return kResultInvalid;
    }
    State& state = GetState();
    std::lock_guard guard(state.lock);
    if (const int error = TakeHostError(HostCall::Open); error != 0) {
        return FromErrno(error);
    }
    const int flags = mode == kModeRead ? O_RDONLY : mode == kModeWrite ? O_WRONLY : O_RDWR;
    // Without blocking: a pipe or a device under the name must not hold the game in the open. Only a
    // regular file is kept, and it is then switched back to blocking transfers.
    const int descriptor = open(PathOf(name).c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        // A pipe opened for writing with no reader refuses with ENXIO: not a file the store can hold.
        return errno == ENXIO ? kResultAccess : FromErrno(errno);
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return kResultAccess;
    }
    const int statusFlags = fcntl(descriptor, F_GETFL);
    if (statusFlags < 0 || fcntl(descriptor, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        close(descriptor);
        return kResultUnknown;
    }
    info->hostDescriptor = descriptor;
    info->mode = mode;
    return kResultOk;
}

int32_t Close(FileInfo* info) {
    if (const int32_t fault = TakeFault(Operation::Close); fault != kResultOk) {
        return fault;
    }
    if (!IsOpen(info)) {
        return kResultInvalid;
    }
    std::lock_guard guard(GetState().lock);
    // A file written to reaches the disk before its close reports success, so a rename after it never
    // puts a name over bytes still in the host's cache. A close that cannot commit (EIO from a network
    // or failing disk, no room found at the sync) has still closed the file, and its bytes are what
    // reads see: it says so apart from a request that was not carried out.
    int error = 0;
    int closeError = 0;
    if ((info->mode & kModeWrite) != 0) {
        error = TakeHostError(HostCall::Sync);
        if (error == 0 && fsync(info->hostDescriptor) != 0) {
            error = errno;
        }
        closeError = TakeHostError(HostCall::Close);
    }
    if (close(info->hostDescriptor) != 0 && errno != EINTR && error == 0) {
        error = errno;
    }
    if (closeError != 0 && error == 0) {
        error = closeError;
    }
    info->hostDescriptor = -1;
    info->mode = 0;
    return error == 0 ? kResultOk : kResultNotCommitted;
}

int32_t GetLength(FileInfo* info, uint32_t* length) {
    if (const int32_t fault = TakeFault(Operation::GetLength); fault != kResultOk) {
        return fault;
    }
    if (!IsOpen(info) || length == nullptr) {
        return kResultInvalid;
    }
    std::lock_guard guard(GetState().lock);
    uint64_t size = 0;
    if (!FileSize(info, &size) || size > UINT32_MAX) {
        return kResultUnknown;
    }
    *length = static_cast<uint32_t>(size);
    return kResultOk;
}

int32_t Seek(FileInfo* info, int32_t offset, SeekOrigin origin) {
    if (const int32_t fault = TakeFault(Operation::Seek); fault != kResultOk) {
        return fault;
    }
    if (!IsOpen(info)) {
        return kResultInvalid;
    }
    std::lock_guard guard(GetState().lock);
    uint64_t size = 0;
    const off_t current = lseek(info->hostDescriptor, 0, SEEK_CUR);
    if (!FileSize(info, &size) || current < 0) {
        return kResultUnknown;
    }
    int64_t base = 0;
    switch (origin) {
        case SeekOrigin::Begin:
            base = 0;
            break;
        case SeekOrigin::Current:
            base = current;
            break;
        case SeekOrigin::End:
            base = static_cast<int64_t>(size);
            break;
    }
    const int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(size) || target > INT32_MAX) {
        return kResultInvalid;
    }
    if (lseek(info->hostDescriptor, target, SEEK_SET) < 0) {
        return kResultUnknown;
    }
    return static_cast<int32_t>(target);
}

int32_t Read(FileInfo* info, void* buffer, uint32_t length) {
    if (const int32_t fault = TakeFault(Operation::Read); fault != kResultOk) {
        return fault;
    }
    if (!IsOpen(info) || buffer == nullptr || length > INT32_MAX) {
        return kResultInvalid;
    }
    if ((info->mode & kModeRead) == 0) {
        return kResultAccess;
    }
    if (reinterpret_cast<uintptr_t>(buffer) % kAlignment != 0 || length % kAlignment != 0) {
        return kResultInvalid;
    }
    std::lock_guard guard(GetState().lock);
    if (const int error = TakeHostError(HostCall::Read); error != 0) {
        return FromErrno(error);
    }
    uint8_t* const bytes = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < length) {
        const ssize_t got = read(info->hostDescriptor, bytes + done, length - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return kResultUnknown;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<uint32_t>(got);
    }
    // Whole blocks move: the end of the last one is filled, as the console's transfer would.
    const uint32_t transferred = (done + kAlignment - 1) / kAlignment * kAlignment;
    std::memset(bytes + done, 0, transferred - done);
    return static_cast<int32_t>(done);
}

int32_t Write(FileInfo* info, const void* data, uint32_t length) {
    if (const int32_t fault = TakeFault(Operation::Write); fault != kResultOk) {
        return fault;
    }
    if (!IsOpen(info) || data == nullptr || length > INT32_MAX) {
        return kResultInvalid;
    }
    if ((info->mode & kModeWrite) == 0) {
        return kResultAccess;
    }
    if (reinterpret_cast<uintptr_t>(data) % kAlignment != 0) {
        return kResultInvalid;
    }
    State& state = GetState();
    std::lock_guard guard(state.lock);
    uint64_t size = 0;
    const off_t position = lseek(info->hostDescriptor, 0, SEEK_CUR);
    if (!FileSize(info, &size) || position < 0) {
        return kResultUnknown;
    }
    const uint64_t newSize = std::max<uint64_t>(size, static_cast<uint64_t>(position) + length);
    const Usage usage = MeasureUsage();
    const uint64_t blocksAfter = usage.blocks - std::min<uint64_t>(usage.blocks, BlocksFor(size)) + BlocksFor(newSize);
    if (blocksAfter > state.capacity.homeBlocks || blocksAfter > state.capacity.systemBlocks) {
        return kResultMaxBlocks;
    }
    // The host's own limits are asked before a byte moves: a write that would run out of disk or pass
    // the file-size limit (which the host would otherwise answer with a signal that ends the program)
    // is refused whole rather than cut short.
    const uint64_t hostBytesAdded = (static_cast<uint64_t>(BlocksFor(newSize)) - BlocksFor(size)) * kBlockSize;
    if (BlocksFor(newSize) > BlocksFor(size) && hostBytesAdded > MeasureHostRoom().freeBytes) {
        return kResultMaxBlocks;
    }
    if (static_cast<uint64_t>(position) + length > FileSizeLimit()) {
        return kResultMaxBlocks;
    }
    if (const int error = TakeHostError(HostCall::Write); error != 0) {
        return FromErrno(error);
    }
    const uint8_t* const bytes = static_cast<const uint8_t*>(data);
    uint32_t done = 0;
    while (done < length) {
        const ssize_t put = write(info->hostDescriptor, bytes + done, length - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Bytes already in the file are reported, so that a caller knows the file changed; the host
            // repeats its error at the next write.
            return done != 0 ? static_cast<int32_t>(done) : FromErrno(errno);
        }
        done += static_cast<uint32_t>(put);
    }
    return static_cast<int32_t>(done);
}

int32_t Delete(const char* name) {
    if (const int32_t fault = TakeFault(Operation::Delete); fault != kResultOk) {
        return fault;
    }
    if (!IsValidName(name)) {
        return kResultInvalid;
    }
    std::lock_guard guard(GetState().lock);
    const std::string path = PathOf(name);
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        return FromErrno(errno);
    }
    // A link goes itself, never what it names; a folder only when empty (rmdir refuses any other), so
    // nothing that someone keeps in it is lost. Pipes and devices stay.
    if (S_ISDIR(status.st_mode)) {
        if (rmdir(path.c_str()) != 0) {
            return errno == ENOTEMPTY || errno == EEXIST ? kResultAccess : FromErrno(errno);
        }
        return kResultOk;
    }
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
        return kResultAccess;
    }
    if (unlink(path.c_str()) != 0) {
        return FromErrno(errno);
    }
    return kResultOk;
}

int32_t Rename(const char* oldName, const char* newName) {
    if (const int32_t fault = TakeFault(Operation::Rename); fault != kResultOk) {
        return fault;
    }
    if (!IsValidName(oldName) || !IsValidName(newName)) {
        return kResultInvalid;
    }
    std::lock_guard guard(GetState().lock);
    const std::string oldPath = PathOf(oldName);
    const std::string newPath = PathOf(newName);
    struct stat status {};
    if (lstat(oldPath.c_str(), &status) != 0) {
        return FromErrno(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return kResultAccess;
    }
    // Only a regular file may be replaced; a link or folder under the new name stays.
    if (lstat(newPath.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return kResultAccess;
    }
    // The host's rename replaces the target in one step, as the console's move does; the folder is then
    // forced to the disk, so that a power cut cannot bring back the old name's file.
    if (rename(oldPath.c_str(), newPath.c_str()) != 0) {
        return FromErrno(errno);
    }
    // The name has moved whatever the sync says: a caller must not take the request as not made.
    return SyncFolder(Folder()) == 0 ? kResultOk : kResultNotCommitted;
}

int32_t Check(uint32_t blocks, uint32_t files, uint32_t* answer) {
    State& state = GetState();
    {
        std::lock_guard guard(state.lock);
        state.lastCheckBlocks = blocks;
        state.lastCheckFiles = files;
    }
    if (const int32_t fault = TakeFault(Operation::Check); fault != kResultOk) {
        return fault;
    }
    if (answer == nullptr) {
        return kResultInvalid;
    }
    std::lock_guard guard(state.lock);
    const Usage usage = MeasureUsage();
    const uint64_t blocksAfter = usage.blocks + blocks;
    const uint64_t filesAfter = usage.files + files;
    uint32_t shortOf = 0;
    if (blocksAfter > state.capacity.homeBlocks) {
        shortOf |= kCheckHomeBlocks;
    }
    if (filesAfter > state.capacity.homeFiles) {
        shortOf |= kCheckHomeFiles;
    }
    if (blocksAfter > state.capacity.systemBlocks) {
        shortOf |= kCheckSystemBlocks;
    }
    if (filesAfter > state.capacity.systemFiles) {
        shortOf |= kCheckSystemFiles;
    }
    // The host disk counts as the rest of the console's memory. Its limit on one file's size holds for
    // each file of the request, not for their sum: the blocks are taken as spread over the files as
    // evenly as whole blocks allow, and a limit below the largest such file is too few blocks as well.
    const HostRoom host = MeasureHostRoom();
    const uint64_t bytes = static_cast<uint64_t>(blocks) * kBlockSize;
    const uint64_t largestFileBlocks = files == 0 ? blocks : (static_cast<uint64_t>(blocks) + files - 1) / files;
    if (bytes > host.freeBytes || largestFileBlocks * kBlockSize > FileSizeLimit()) {
        shortOf |= kCheckSystemBlocks;
    }
    if (files > host.freeFiles) {
        shortOf |= kCheckSystemFiles;
    }
    *answer = shortOf;
    return kResultOk;
}

// ---- Asynchronous requests ----------------------------------------------------------------------------
// The arguments are taken by value now; the pointers they carry must stay valid until the callback.

int32_t CreateAsync(const char* name, uint8_t permission, uint8_t attributes, Callback callback, CommandBlock* block) {
    // The name is copied, so the caller's text may change once the request is queued.
    std::string copied = name != nullptr ? std::string(name, strnlen(name, kMaxNameLength + 1)) : std::string();
    const bool isNull = name == nullptr;
    return Enqueue(
        [copied, isNull, permission, attributes] {
            return Create(isNull ? nullptr : copied.c_str(), permission, attributes);
        },
        callback, block);
}

int32_t OpenAsync(const char* name, FileInfo* info, uint8_t mode, Callback callback, CommandBlock* block) {
    std::string copied = name != nullptr ? std::string(name, strnlen(name, kMaxNameLength + 1)) : std::string();
    const bool isNull = name == nullptr;
    return Enqueue([copied, isNull, info, mode] { return Open(isNull ? nullptr : copied.c_str(), info, mode); },
                   callback, block);
}

int32_t CloseAsync(FileInfo* info, Callback callback, CommandBlock* block) {
    return Enqueue([info] { return Close(info); }, callback, block);
}

int32_t GetLengthAsync(FileInfo* info, Callback callback, CommandBlock* block) {
    return Enqueue(
        [info, block] {
            uint32_t length = 0;
            const int32_t result = GetLength(info, &length);
            if (result == kResultOk && block != nullptr) {
                block->length = length;
            }
            return result;
        },
        callback, block);
}

int32_t ReadAsync(FileInfo* info, void* buffer, uint32_t length, Callback callback, CommandBlock* block) {
    return Enqueue([info, buffer, length] { return Read(info, buffer, length); }, callback, block);
}

int32_t WriteAsync(FileInfo* info, const void* data, uint32_t length, Callback callback, CommandBlock* block) {
    return Enqueue([info, data, length] { return Write(info, data, length); }, callback, block);
}

// ---- Save banner --------------------------------------------------------------------------------------

void InitBanner(uint8_t* banner, uint32_t flags, const char16_t* title, const char16_t* subtitle) {
    if (banner == nullptr) {
        return;
    }
    std::memset(banner, 0, kBannerImageOffset);
    banner[kBannerSignatureOffset + 0] = 'T';
    banner[kBannerSignatureOffset + 1] = 'B';
    banner[kBannerSignatureOffset + 2] = 'N';
    banner[kBannerSignatureOffset + 3] = '1';
    banner[kBannerFlagsOffset + 0] = static_cast<uint8_t>(flags >> 24);
    banner[kBannerFlagsOffset + 1] = static_cast<uint8_t>(flags >> 16);
    banner[kBannerFlagsOffset + 2] = static_cast<uint8_t>(flags >> 8);
    banner[kBannerFlagsOffset + 3] = static_cast<uint8_t>(flags);
    banner[kBannerIconSpeedOffset + 0] = 0;
    banner[kBannerIconSpeedOffset + 1] = static_cast<uint8_t>(kBannerIconSpeedNormal);
    PutUtf16(banner + kBannerTitleOffset, title, kBannerTextCharacters);
    PutUtf16(banner + kBannerSubtitleOffset, subtitle, kBannerTextCharacters);
}

// ---- Host set-up and test hooks -------------------------------------------------------------------------

void SetFolder(const std::string& folder) {
    State& state = GetState();
    std::lock_guard guard(state.lock);
    state.folderOverride = folder;
}

std::string GetFolder() { return Folder(); }

void SetCapacity(const Capacity& capacity) {
    State& state = GetState();
    std::lock_guard guard(state.lock);
    state.capacity = capacity;
}

void ResetCapacity() { SetCapacity(Capacity{}); }

void InjectHostError(HostCall call, int error, uint32_t count, uint32_t after) {
    if (count == 0 || error == 0) {
        return;
    }
    State& state = GetState();
    std::lock_guard guard(state.lock);
    state.hostErrors.push_back(HostError{call, error, count, after});
}

bool IsHostErrorPending() {
    State& state = GetState();
    std::lock_guard guard(state.lock);
    return !state.hostErrors.empty();
}

void SetHostRoomQuery(HostRoomQuery query) {
    State& state = GetState();
    std::lock_guard guard(state.lock);
    state.hostRoomQuery = query;
}

int ProbeFolder() {
    if (const int error = TakeHostError(HostCall::Create); error != 0) {
        return error;
    }
    std::string probe = Folder() + "/.tolvo-write-test-XXXXXX";
    const int descriptor = mkstemp(probe.data());
    if (descriptor < 0) {
        return errno;
    }
    close(descriptor);
    unlink(probe.c_str());
    return 0;
}

void InjectFault(Operation operation, int32_t result, uint32_t count) {
    if (count == 0) {
        return;
    }
    State& state = GetState();
    std::lock_guard guard(state.lock);
    state.faults.push_back(Fault{operation, result, count});
}

void ClearFaults() {
    State& state = GetState();
    std::lock_guard guard(state.lock);
    state.faults.clear();
}

void HoldAsync(bool hold) {
    State& state = GetState();
    std::lock_guard queueGuard(state.queueLock);
    state.held = hold;
    state.queueChanged.notify_all();
}

bool WaitUntilIdle() {
    State& state = GetState();
    std::unique_lock queueGuard(state.queueLock);
    state.queueChanged.wait(queueGuard,
                            [&state] { return !state.running && (state.queue.empty() || state.held); });
    return state.queue.empty();
}

void GetLastCheck(uint32_t* blocks, uint32_t* files) {
    State& state = GetState();
    std::lock_guard guard(state.lock);
    if (blocks != nullptr) {
        *blocks = state.lastCheckBlocks;
    }
    if (files != nullptr) {
        *files = state.lastCheckFiles;
    }
}

void ResetForTests() {
    HoldAsync(false);
    WaitUntilIdle();
    State& state = GetState();
    std::lock_guard guard(state.lock);
    state.folderOverride.clear();
    state.capacity = Capacity{};
    state.faults.clear();
    state.hostErrors.clear();
    state.hostRoomQuery = nullptr;
    state.lastCheckBlocks = 0;
    state.lastCheckFiles = 0;
}

}  // namespace console::flash
