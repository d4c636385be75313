// The level-select page's console half: lists the level files below the disc's level folder.
#include <new>

#include "console/disc.h"
#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_StringUtil.h"
#include "game/menus/KX_Menu_DbgLevelSelect.h"

namespace {

constexpr const char* kLevelFolder = "envs";
constexpr const char* kLevelSuffix = ".wii";
constexpr uint32_t kPathLength = 256;

uint32_t g_uCount = 0;
// The entries being filled and how many there is room for: a file that appears between the counting
// walk and the filling walk finds no room and is left out.
KX_DbgLevelEntry* g_pxEntries = nullptr;
uint32_t g_uCapacity = 0;
uint32_t g_uCurrentEntry = 0;

using FileCallback = void (*)(const Tavik_String& path);

// Walks a disc folder, its sub-folders to a bounded depth, and hands every file whose path ends in the
// suffix (case ignored) to the callback. A folder that cannot be opened yields nothing.
void FindFiles(const char* folder, const char* suffix, FileCallback callback, uint32_t depth) {
    console::disc::DirInfo dir;
    if (!console::disc::OpenDir(folder, &dir)) {
        return;
    }
    console::disc::DirEntry entry;
    while (console::disc::ReadDir(&dir, &entry)) {
        char path[kPathLength];
        const uint32_t length = Tavik_PrintfToBfr(path, "%s\\%s", kPathLength, true, folder, entry.name);
        // A path cut short names nothing on the disc.
        if (length + 1 >= kPathLength) {
            continue;
        }
        if (entry.isFolder) {
            if (depth < KX_Menu_DbgLevelSelect::kMaxFolderDepth) {
                FindFiles(path, suffix, callback, depth + 1);
            }
        } else if (Tavik_StringUtil::EndsWith(path, suffix, true)) {
            callback(Tavik_String(path));
        }
    }
    console::disc::CloseDir(&dir);
}

void CountFile(const Tavik_String& /*path*/) { ++g_uCount; }

void AddFile(const Tavik_String& path) {
    if (g_pxEntries == nullptr || g_uCurrentEntry >= g_uCapacity) {
        return;
    }
    KX_DbgLevelEntry& entry = g_pxEntries[g_uCurrentEntry++];
    Tavik_PrintfToBfr(entry.m_szPath, "%s", sizeof entry.m_szPath, true, path.GetTextOrEmpty());
    KX_Menu_DbgLevelSelect::MakeDisplayName(entry.m_szPath, entry.m_wszName, kPathLength);
}

}  // namespace

void (*KX_Menu_DbgLevelSelect::s_pfnBetweenWalks)() = nullptr;

void KX_Menu_DbgLevelSelect::Platform_FindEnvironments() {
    delete[] m_paxEntries;
    m_paxEntries = nullptr;
    m_uNumEntries = 0;

    g_uCount = 0;
    FindFiles(kLevelFolder, kLevelSuffix, CountFile, 0);
    if (s_pfnBetweenWalks != nullptr) {
        s_pfnBetweenWalks();
    }
    if (g_uCount == 0) {
        return;
    }
    g_pxEntries = new (std::nothrow) KX_DbgLevelEntry[g_uCount];
    if (g_pxEntries == nullptr) {
        return;
    }
    g_uCapacity = g_uCount;
    g_uCurrentEntry = 0;
    FindFiles(kLevelFolder, kLevelSuffix, AddFile, 0);
    m_paxEntries = g_pxEntries;
    // A file that went away between the walks leaves its entry unfilled: only the filled ones count.
    m_uNumEntries = g_uCurrentEntry;
    g_pxEntries = nullptr;
    g_uCapacity = 0;
}
