// Host implementation of the disc drive library over a folder.
#include "console/disc.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "console/boot.h"
#include "console/fatal.h"

namespace console::disc {
namespace {

namespace fs = std::filesystem;

// One slot of g_files. A descriptor of -1 marks the slot as free, which is how FindOpen rejects
// closed files and how OpenHostPath finds a slot to reuse.
struct OpenFile {
    int descriptor = -1;  // read with positional reads: no seek ahead of each command
    uint32_t length = 0;
};

// A read or seek as issued. It keeps the caller's FileInfo pointer rather than a copy, and the
// slot behind it is looked up only when the command runs, so the FileInfo and the destination
// buffer must stay in place until the callback.
struct Command {
    bool isSeek = false;
    FileInfo* info = nullptr;
    void* destination = nullptr;
    int32_t length = 0;
    int32_t offset = 0;
    Callback callback = nullptr;
};

// The drive is driven from the game's main thread; the lock only keeps tests that poke it from another
// thread safe.
std::recursive_mutex g_lock;
// Init only raises this flag; no other drive call tests it.
bool g_initialised = false;
// Tells a folder set to an empty string (no disc) apart from one that was never set, for which
// GetFolder falls back to the boot options.
bool g_folderSet = false;
std::string g_folder;
// Indexed by FileInfo::slot. Elements are reused but never removed, so the slot numbers held by
// other open files stay valid.
std::vector<OpenFile> g_files;
// Commands in issue order, held back while scripted reports are pending.
std::deque<Command> g_waiting;
// Scripted reports still to be handed out. GetDriveStatus takes them from the front; CheckDisk and
// ReadDirect only look at the front one.
std::deque<int32_t> g_script;
Statistics g_statistics;
// Entry numbers hand out the host paths resolved for them; a number stays valid for the process.
std::vector<std::string> g_entries;
bool g_autoFatalMessaging = false;

// The console's own message for a drive in its fatal state, white on black.
constexpr uint32_t kFatalForeground = 0xFFFFFFFFu;
constexpr uint32_t kFatalBackground = 0x000000FFu;
constexpr const char* kFatalDriveMessage =
    "The disc drive has stopped with an error.\n"
    "Take the disc out and switch the console off.\n"
    "See the console's manual for what to do next.";

// Rounds up to the next multiple of 32: 33 gives 64, while 32 and 0 stay as they are. The sum
// would wrap for values near the top of the range, which the size limit in OpenHostPath rules out
// for file lengths.
uint32_t RoundUp32(uint32_t value) { return (value + 31u) & ~31u; }

// Folds ASCII letters only and ignores the locale, so bytes of other characters have to match
// exactly.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) {
            return false;
        }
    }
    return true;
}

// True when path lies strictly inside root (both canonical).
bool IsInside(const fs::path& root, const fs::path& path) {
    // Compares whole path components, not characters, so with a root of /a/disc the path
    // /a/disc2/x is outside although its text starts the same way.
    auto rootIt = root.begin();
    auto pathIt = path.begin();
    for (; rootIt != root.end(); ++rootIt, ++pathIt) {
        if (pathIt == path.end() || *rootIt != *pathIt) {
            return false;
        }
    }
    // Root is used up here; something must be left in path, so the root itself does not count as
    // inside.
    return pathIt != path.end();
}

// Maps a FileInfo to its open slot, or null when the pointer is null, the slot is out of range or
// the slot has been closed. Callers hold g_lock.
OpenFile* FindOpen(const FileInfo* info) {
    if (info == nullptr || info->slot < 0 || static_cast<size_t>(info->slot) >= g_files.size()) {
        return nullptr;
    }
    OpenFile* file = &g_files[static_cast<size_t>(info->slot)];
    return file->descriptor >= 0 ? file : nullptr;
}

// Runs one command to its end and returns the value its callback will receive. The file is looked
// up now, not at issue time, so a command whose file is not open ends with kErrorFatal.
int32_t Execute(const Command& command) {
    OpenFile* file = FindOpen(command.info);
    if (file == nullptr || command.offset < 0 || command.length < 0) {
        return kErrorFatal;
    }
    // The drive's readable range ends at the rounded length: a 33-byte file can be read up to
    // offset 64. Offsets are widened to 64 bits so that offset plus length cannot overflow in the
    // check below.
    const uint64_t limit = RoundUp32(file->length);
    const uint64_t offset = static_cast<uint64_t>(command.offset);
    if (command.isSeek) {
        // A seek to exactly the limit is accepted; only one beyond it fails.
        if (offset > limit) {
            return kErrorFatal;
        }
        ++g_statistics.seeks;
        return 0;
    }
    if ((offset & 3u) != 0 || offset + static_cast<uint64_t>(command.length) > limit) {
        return kErrorFatal;
    }
    auto* destination = static_cast<uint8_t*>(command.destination);
    size_t available = 0;
    // Splits the request into bytes the file really has and padding. Reading 64 bytes at offset 0
    // of a 33-byte file gives 33 available and 31 zeroed. An offset already in the padding leaves
    // available at 0, which also avoids an unsigned wrap in the subtraction.
    if (offset < file->length) {
        available = std::min<size_t>(static_cast<size_t>(command.length), file->length - offset);
    }
    size_t done = 0;
    // pread may deliver fewer bytes than asked, so it is repeated until all available bytes are
    // in. An interrupted call is simply retried.
    while (done < available) {
        const ssize_t got = ::pread(file->descriptor, destination + done, available - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return kErrorFatal;  // a host error, or the file shrank under us
        }
        done += static_cast<size_t>(got);
    }
    // Only the padding up to the drive's 32-byte unit, past the file's end, reads as zero.
    if (available < static_cast<size_t>(command.length)) {
        std::memset(destination + available, 0, static_cast<size_t>(command.length) - available);
    }
    ++g_statistics.reads;
    // Counts the full command length, padding included, and the callback is given the same number.
    g_statistics.bytesRead += static_cast<uint64_t>(command.length);
    return command.length;
}

// Execute is finished with the file slot before the callback runs, so the callback may open, close
// or issue commands itself. It runs with g_lock held on the same thread, which is why the mutex
// has to be recursive.
void Complete(const Command& command) {
    const int32_t result = Execute(command);
    command.callback(result, command.info);
}

void CompleteWaiting() {
    while (!g_waiting.empty()) {
        // Copied and removed before it runs, because its callback may add to the queue. Commands
        // added that way while others wait are picked up by this same loop.
        const Command command = g_waiting.front();
        g_waiting.pop_front();
        Complete(command);
    }
}

void Issue(const Command& command) {
    // The queue is tested as well as the script: after the last report has been handed out, older
    // commands may still be waiting, and a new one must not overtake them.
    if (g_script.empty() && g_waiting.empty()) {
        Complete(command);
    } else {
        g_waiting.push_back(command);
    }
}

}  // namespace

void Init() { g_initialised = true; }
bool IsInitialised() { return g_initialised; }

int32_t CheckDisk() {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // Only looks at the next report without consuming it, so a disc check does not advance the
    // script. Retry, busy and fatal reports still count as a disc being present.
    if (!g_script.empty() && (g_script.front() == kStatusNoDisc || g_script.front() == kStatusWrongDisc)) {
        return 0;
    }
    return 1;
}

// Affects names resolved from now on. Files already open keep their descriptors, and entry numbers
// keep the host paths they were given.
void SetFolder(const std::string& folder) {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_folder = folder;
    g_folderSet = true;
}

std::string GetFolder() {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return g_folderSet ? g_folder : console::GetBootOptions().discFolder;
}

namespace {

// Resolves a disc name to a real host path inside the disc's folder; a folder is accepted only when
// asked for, and an empty name (or only slashes) names the disc's root folder then.
bool ResolvePath(const char* name, bool wantFolder, std::string* hostPath) {
    if (name == nullptr || (name[0] == '\0' && !wantFolder)) {
        return false;
    }
    const std::string folder = GetFolder();
    if (folder.empty()) {
        return false;
    }
    std::error_code error;
    // The root is made canonical so that it can be compared with the canonical target at the end.
    // This fails when the folder does not exist, which then acts as having no disc.
    const fs::path root = fs::canonical(folder, error);
    if (error || !fs::is_directory(root, error)) {
        return false;
    }

    // Splits the name into components, dropping empty ones and "." along the way: "\Data//./a.bin"
    // becomes "Data" and "a.bin". Leading slashes therefore vanish, and the name is always taken
    // from the disc's root.
    std::vector<std::string> components;
    std::string current;
    for (const char* p = name;; ++p) {
        const char c = (*p == '\\') ? '/' : *p;
        // The terminator is handled like a slash so that the last component is stored too before
        // the loop ends.
        if (c == '/' || c == '\0') {
            // Refused outright, even where the name would lead back inside the folder, such as
            // "a/../b".
            if (current == "..") {
                return false;
            }
            if (!current.empty() && current != ".") {
                components.push_back(current);
            }
            current.clear();
            if (c == '\0') {
                break;
            }
        } else {
            current.push_back(c);
        }
    }
    if (components.empty() && !wantFolder) {
        return false;
    }

    fs::path path = root;
    for (const std::string& component : components) {
        const fs::path exact = path / component;
        // symlink_status does not follow links, so a link counts as an exact match by its own
        // name. Where it leads is judged once, after the whole path is built.
        if (fs::exists(fs::symlink_status(exact, error))) {
            path = exact;
            continue;
        }
        // Case-insensitive match; the smallest name wins so that the choice never depends on the
        // order in which the host lists the folder.
        std::string best;
        for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
            const std::string entry = it->path().filename().string();
            // Names are compared by their bytes: if the folder holds both "Level" and "LEVEL", a
            // request for "level" picks "LEVEL", since upper case sorts first.
            if (SameIgnoringCase(entry, component) && (best.empty() || entry < best)) {
                best = entry;
            }
        }
        if (error || best.empty()) {
            return false;
        }
        path /= best;
    }

    // Follows every link in the built path, so the containment check applies to the real target
    // and not to the name that was asked for.
    const fs::path real = fs::canonical(path, error);
    // The root itself is a folder of the disc; anything else must lie inside it.
    if (error || !(IsInside(root, real) || (wantFolder && real == root))) {
        return false;
    }
    if (wantFolder ? !fs::is_directory(real, error) : !fs::is_regular_file(real, error)) {
        return false;
    }
    // FileExists passes null here because it needs only the answer.
    if (hostPath != nullptr) {
        *hostPath = real.string();
    }
    return true;
}

// The open folder listings: each keeps its entries, sorted, and how far it has been read.
struct OpenFolder {
    std::vector<DirEntry> entries;
    size_t next = 0;
};
// Indexed by DirInfo::slot. The table owns each listing from OpenDir until CloseDir deletes it and
// leaves a null, which a later OpenDir fills again.
std::vector<OpenFolder*> g_folders;

}  // namespace

bool ResolveName(const char* name, std::string* hostPath) { return ResolvePath(name, false, hostPath); }

bool OpenDir(const char* name, DirInfo* dir) {
    if (dir == nullptr) {
        return false;
    }
    // Set before anything can fail, so a refused open leaves the DirInfo marked as not open.
    dir->slot = -1;
    std::string hostPath;
    if (!ResolvePath(name, true, &hostPath)) {
        return false;
    }
    auto* folder = new OpenFolder;
    std::error_code error;
    const fs::path root = fs::canonical(GetFolder(), error);
    for (fs::directory_iterator it(hostPath, error), end; !error && it != end; it.increment(error)) {
        const std::string entryName = it->path().filename().string();
        // Also fails for a link whose target is missing; such an entry is skipped like one that
        // leads outside, and the listing goes on.
        const fs::path real = fs::canonical(it->path(), error);
        // Entries whose links lead out of the disc, and names too long for an entry, are not listed.
        if (error || !IsInside(root, real) || entryName.size() >= sizeof(DirEntry{}.name)) {
            error.clear();
            continue;
        }
        DirEntry entry;
        entry.isFolder = fs::is_directory(real, error);
        // The copy includes the terminator. The size check above lets through at most 255
        // characters, so it fits the 256-byte field.
        std::memcpy(entry.name, entryName.c_str(), entryName.size() + 1);
        folder->entries.push_back(entry);
    }
    // Plain byte order, so upper-case names come before lower-case ones.
    std::sort(folder->entries.begin(), folder->entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return std::strcmp(a.name, b.name) < 0; });
    // The listing is complete and still private at this point; the lock is needed only to place it
    // in the shared table.
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    for (size_t slot = 0; slot < g_folders.size(); ++slot) {
        if (g_folders[slot] == nullptr) {
            g_folders[slot] = folder;
            dir->slot = static_cast<int32_t>(slot);
            return true;
        }
    }
    g_folders.push_back(folder);
    dir->slot = static_cast<int32_t>(g_folders.size() - 1);
    return true;
}

bool ReadDir(DirInfo* dir, DirEntry* entry) {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (dir == nullptr || entry == nullptr || dir->slot < 0 || static_cast<size_t>(dir->slot) >= g_folders.size() ||
        g_folders[static_cast<size_t>(dir->slot)] == nullptr) {
        return false;
    }
    // Reads from the snapshot taken by OpenDir, so later changes to the host folder do not show up
    // here.
    OpenFolder& folder = *g_folders[static_cast<size_t>(dir->slot)];
    if (folder.next >= folder.entries.size()) {
        return false;
    }
    *entry = folder.entries[folder.next++];
    return true;
}

bool CloseDir(DirInfo* dir) {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (dir == nullptr || dir->slot < 0 || static_cast<size_t>(dir->slot) >= g_folders.size() ||
        g_folders[static_cast<size_t>(dir->slot)] == nullptr) {
        return false;
    }
    delete g_folders[static_cast<size_t>(dir->slot)];
    g_folders[static_cast<size_t>(dir->slot)] = nullptr;
    dir->slot = -1;
    return true;
}

bool FileExists(const char* name) { return ResolveName(name, nullptr); }

namespace {

// The reports during which ReadDirect refuses to read. Busy and ready are not among them, so
// direct reads go on working through those.
bool IsDriveErrorStatus(int32_t status) {
    return status == kStatusFatalError || status == kStatusNoDisc || status == kStatusWrongDisc ||
           status == kStatusRetry;
}

// Declared ahead because FastOpen uses it before its definition, which sits next to Open.
bool OpenHostPath(const std::string& hostPath, FileInfo* info);

}  // namespace

int32_t ConvertPathToEntryNum(const char* name) {
    std::string hostPath;
    if (!ResolveName(name, &hostPath)) {
        return -1;
    }
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // Compares resolved host paths, so different spellings of one file, in case or slashes, find
    // the same number.
    for (size_t entry = 0; entry < g_entries.size(); ++entry) {
        if (g_entries[entry] == hostPath) {
            return static_cast<int32_t>(entry);
        }
    }
    // Keeps each index within the range of int32_t, where negative values are taken to mean
    // failure.
    if (g_entries.size() >= 0x7FFFFFFFu) {
        return -1;
    }
    g_entries.push_back(hostPath);
    return static_cast<int32_t>(g_entries.size() - 1);
}

bool FastOpen(int32_t entryNum, FileInfo* info) {
    if (info == nullptr || entryNum < 0) {
        return false;
    }
    std::string hostPath;
    {
        std::lock_guard<std::recursive_mutex> guard(g_lock);
        if (static_cast<size_t>(entryNum) >= g_entries.size()) {
            return false;
        }
        // Copied out so that the lock is not held during the host's file calls; OpenHostPath takes
        // it again for the slot table.
        hostPath = g_entries[static_cast<size_t>(entryNum)];
    }
    return OpenHostPath(hostPath, info);
}

int32_t ReadDirect(const FileInfo& info, void* destination, int32_t length, uint32_t offset) {
    if (destination == nullptr || length < 0) {
        return kErrorFatal;
    }
    // Held throughout, so that no other thread closes the file (and the host reuses its descriptor)
    // in the middle of the read.
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // Looks at the front report without consuming it, so streaming does not disturb the sequence
    // that GetDriveStatus hands out.
    if (!g_script.empty() && IsDriveErrorStatus(g_script.front())) {
        return kErrorFatal;
    }
    const OpenFile* file = FindOpen(&info);
    if (file == nullptr) {
        return kErrorFatal;
    }
    // Reaching the end is not an error here: it returns 0 bytes, where a queued read beyond the
    // rounded length gets kErrorFatal. The check also keeps the subtraction below from wrapping.
    if (offset >= file->length) {
        return 0;
    }
    // Clips to the exact length with no zero padding: asking for 32 bytes at offset 96 of a
    // 100-byte file reads and returns 4.
    const size_t wanted = std::min<size_t>(static_cast<size_t>(length), file->length - offset);
    auto* bytes = static_cast<uint8_t*>(destination);
    size_t done = 0;
    while (done < wanted) {
        const ssize_t got =
            ::pread(file->descriptor, bytes + done, wanted - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return kErrorFatal;
        }
        done += static_cast<size_t>(got);
    }
    // Adds only the bytes really read, and the count of read commands is left alone.
    g_statistics.bytesRead += done;
    return static_cast<int32_t>(done);
}

bool Open(const char* name, FileInfo* info) {
    if (info == nullptr) {
        return false;
    }
    std::string hostPath;
    if (!ResolveName(name, &hostPath)) {
        return false;
    }
    return OpenHostPath(hostPath, info);
}

namespace {

bool OpenHostPath(const std::string& hostPath, FileInfo* info) {
    std::error_code error;
    const uintmax_t size = fs::file_size(hostPath, error);
    // The limit is the largest multiple of 32 that fits in int32_t, so the rounded length, and any
    // offset or byte count within it, can be held in the signed fields of a command.
    if (error || size > 0x7FFFFFE0u) {
        return false;
    }
    const int descriptor = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    size_t slot = 0;
    // Takes the first closed slot, and the table grows only when every slot is in use.
    while (slot < g_files.size() && g_files[slot].descriptor >= 0) {
        ++slot;
    }
    if (slot == g_files.size()) {
        g_files.emplace_back();
    }
    g_files[slot].descriptor = descriptor;
    g_files[slot].length = static_cast<uint32_t>(size);
    info->slot = static_cast<int32_t>(slot);
    info->length = static_cast<uint32_t>(size);
    ++g_statistics.opens;
    return true;
}

}  // namespace

bool Close(FileInfo* info) {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    OpenFile* file = FindOpen(info);
    if (file == nullptr) {
        return false;
    }
    // Commands still waiting for this file end before it goes.
    for (auto it = g_waiting.begin(); it != g_waiting.end();) {
        if (it->info == info) {
            const Command command = *it;
            it = g_waiting.erase(it);
            command.callback(kErrorCancelled, command.info);
        } else {
            ++it;
        }
    }
    ::close(file->descriptor);
    // Frees the slot for the next open. Resetting the caller's slot as well makes a second Close
    // on the same FileInfo return false.
    file->descriptor = -1;
    file->length = 0;
    info->slot = -1;
    return true;
}

bool ReadAsyncPrio(FileInfo* info, void* destination, int32_t length, int32_t offset, Callback callback,
                   int32_t /*priority*/) {
    // These are the only refusals reported by the return value. A closed file, a bad offset or a
    // negative length is still accepted and reaches the callback as kErrorFatal.
    if (info == nullptr || destination == nullptr || callback == nullptr) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    Command command;
    command.info = info;
    command.destination = destination;
    command.length = length;
    command.offset = offset;
    command.callback = callback;
    // With no script and nothing waiting, the callback has already run when this returns.
    Issue(command);
    return true;
}

bool SeekAsyncPrio(FileInfo* info, int32_t offset, Callback callback, int32_t /*priority*/) {
    if (info == nullptr || callback == nullptr) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    Command command;
    command.isSeek = true;
    command.info = info;
    command.offset = offset;
    command.callback = callback;
    Issue(command);
    return true;
}

int32_t GetDriveStatus() {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (!g_script.empty()) {
        const int32_t status = g_script.front();
        // Each call uses up one report. The call that hands out the last one completes nothing:
        // with a script of busy and retry, waiting commands finish on the third call, which
        // reports ready.
        g_script.pop_front();
        if (status == kStatusFatalError && g_autoFatalMessaging) {
            console::os::Fatal(kFatalForeground, kFatalBackground, kFatalDriveMessage);
        }
        return status;
    }
    CompleteWaiting();
    return kStatusReady;
}

void SetAutoFatalMessaging(bool enabled) {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_autoFatalMessaging = enabled;
}

bool IsAutoFatalMessaging() {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return g_autoFatalMessaging;
}

void ScriptDriveStatus(std::initializer_list<int32_t> statuses) {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // Appended behind reports still pending, so several calls build one sequence.
    g_script.insert(g_script.end(), statuses.begin(), statuses.end());
}

void ClearDriveStatusScript() {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // Emptied before the waiting commands run, so commands issued from their callbacks are not
    // held back by old reports.
    g_script.clear();
    CompleteWaiting();
}

size_t GetScriptedStatusCount() {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return g_script.size();
}

Statistics GetStatistics() {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return g_statistics;
}

void ResetStatistics() {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_statistics = Statistics{};
}

}  // namespace console::disc
