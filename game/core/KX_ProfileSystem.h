// The store of player profiles: up to 32 in "profiles.bin" in the console's flash memory, with the save
// banner. The profile pages create, choose, rename, delete and save profiles through it.
//
// The file is exactly 32,384 bytes: 32 headers of 200 bytes, then 32 profile records of 812 bytes; entry i
// is header i and record i, stored entries packed from 0 and the rest zero. Where the memory has room for
// a second file, a save does not write into the live file: the new file is the old file's bytes with only
// the changed entries replaced, written beside it and then renamed over it, so a crash or power loss
// mid-write keeps the previous file whole; elsewhere the change is written into the live file. The
// tables in memory always mean what the file holds, so no save writes over another entry.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "game/core/KX_PlayerProfile.h"

class Tavik_MenuLayer;
class KX_StdMenuBase;

// One stored entry's header: what the profile list shows without reading the record.
struct KX_ProfileHeader : Tavik_FieldRecord<KX_ProfileHeader> {
    template <class Archive> void Fields(Archive& archive) { archive(m_acText, m_wszName, m_wszDate, m_wszTime); }

    static constexpr uint32_t kSize = 200;
    static constexpr uint32_t kTextLength = 128;
    static constexpr uint32_t kDateLength = 11;
    static constexpr uint32_t kTimeLength = 9;

    uint8_t m_acText[kTextLength] = {};  // 8-bit text, always empty; kept as read
    char16_t m_wszName[KX_PlayerProfile::kNameLength] = {};
    char16_t m_wszDate[kDateLength] = {};
    char16_t m_wszTime[kTimeLength] = {};
    // Whether the name holds a terminating zero within its 16 characters.
    bool IsNameTerminated() const;
    bool IsEmpty() const { return m_wszName[0] == 0; }
};

class KX_ProfileSystem {
public:
    static constexpr uint32_t kMaxProfiles = 32;
    static constexpr uint32_t kHeaderTableSize = kMaxProfiles * KX_ProfileHeader::kSize;          // 6,400
    static constexpr uint32_t kRecordTableOffset = kHeaderTableSize;
    static constexpr uint32_t kRecordTableSize = kMaxProfiles * KX_PlayerProfile::kRecordSize;    // 25,984
    static constexpr uint32_t kFileSize = kHeaderTableSize + kRecordTableSize;                   // 32,384
    static constexpr const char* szSAVE_FILENAME = "profiles.bin";
    // The new file is written under this name and then renamed over the live one.
    static constexpr const char* szSAVE_TEMP_FILENAME = "profiles.tmp";
    static constexpr uint32_t kCurrSaveFileNameSize = 100;

    // Front-end pages the store opens: a damaged profile file, and the two kinds of missing room.
    static constexpr int32_t kPageDamagedFile = 87;
    static constexpr int32_t kPageNoRoomBlocks = 88;
    static constexpr int32_t kPageNoRoomFiles = 89;

    // The accept step of the name entry for a new profile (the name is KX_ProfilePage::s_wszTempName):
    // trims spaces, refuses an empty or existing name (the latter with a dialog), else makes the slot's
    // profile from the name and hands it to the settings. True when the profile was made.
    static bool CheckCreateProfile(KX_StdMenuBase* layer, uint32_t slot);
    // As CheckCreateProfile without the trimming and the checks.
    static bool CreateDefaultProfile(Tavik_MenuLayer* layer, uint32_t slot);
    // Whether a stored header's name equals the name in its first 16 characters (case-sensitive).
    static bool DoesProfileExistWithName(const char16_t* name);

    // Stores the slot's profile (the flag is not used). False when it is not known to be kept: no profile
    // in the slot, a full store for a new name, a damaged file, a file that is there but cannot be opened or
    // read now, a list that stays out of step with the file once read again, a failed write, or a write
    // that reached the file but could not be committed. The profile then keeps its changed flag, so that
    // it is saved again, and the tables hold what the file now holds (or, where nothing was written, what
    // they held).
    static bool Platform_SaveProfile(uint32_t slot, bool afterGameSave);
    // Copies stored entry index into the slot's profile (its changed flag comes with it). False for an
    // index at or beyond the count or an empty slot.
    static bool Platform_LoadProfile(uint32_t slot, uint32_t index);
    // Deletes stored entry index. True once the entry has left the file, even where the memory could not
    // confirm the rewritten file is kept (that is logged). False with fewer than 2 entries, an index at or
    // beyond the count, a list not read or no longer in step with the file (it is read again, and the
    // index chosen from it is not used), a file that cannot be read now, or a rewrite that failed; the
    // tables then hold what the file holds.
    static bool Platform_DeleteProfile(uint32_t index);
    // Reads the file into the tables when read is set. No file empties them; a file that is there but
    // cannot be opened is listed as none when no list was read yet, and leaves a list read before as it
    // was; one that opens but is of another size or cannot be read opens the damaged-file page.
    static void Platform_GetProfileList(bool read);
    static bool Platform_IsEnoughSaveSpaceFree();
    // Deletes the banner and the file and empties the tables.
    static bool Platform_DeleteOldProfiles();

    // Answers without work on this console.
    static bool Platform_SaveGameForProfile(KX_PlayerProfile* profile, const void* data, uint32_t size);
    static int32_t Platform_LoadGameForProfile(KX_PlayerProfile* profile, void* buffer, uint32_t size);
    static bool Platform_ProfileHasSaveGame(const KX_PlayerProfile* profile);
    static bool Platform_QueryShouldDeleteProfile(bool* answer);
    static bool Platform_UpdateStatus();
    static bool Platform_InsufficientSaveSpaceFree();
    static const char16_t* Platform_GetCurrentMessage();
    static const char16_t* Platform_GetResponseMessage();
    static const char16_t* Platform_GetHighlightedProfileMessage();
    static const char16_t* Platform_GetOverwriteProfileMessage();

    // Empties the tables and the statics, as at program start (the file is left alone).
    static void Reset();
    // Empties the tables: no stored entries.
    static void ClearTables();
    // Whether two names are equal in their first 16 characters (case-sensitive).
    static bool AreNamesEqual(const char16_t* first, const char16_t* second);
    // Opens a flash-memory error page over the menus (and notes which).
    static void OpenErrorPage(int32_t page);

    static KX_ProfileHeader s_axProfiles[kMaxProfiles];
    static uint32_t s_uNumProfiles;
    static bool s_bLoadSaveDisabled;
    static char16_t s_wszOldProfileName[kMaxProfiles][KX_PlayerProfile::kNameLength];
    static char s_szCurrSaveFileName[kCurrSaveFileNameSize];
    static bool s_bSavedGameSuccessfully;
    // Whether the last game load for a profile succeeded.
    static bool s_bLoadedGameSuccessfully;
    // Frames for which Platform_UpdateStatus still answers busy. This console's store finishes every
    // request at once, but the profile pages are written for a store that takes frames: tests set this
    // to run them as such a store would.
    static uint32_t s_uBusyFrames;
    // Whether the list has been read from the file since start (or the last Reset).
    static bool s_bProfileListRead;
    // The file entry that each stored entry came from: entries the reader dropped keep their place in the
    // file, so a list index and a file index can differ.
    static uint32_t s_auFileIndex[kMaxProfiles];
    // The error page the store last opened (-1 none), for the pages and the tests that ask.
    static int32_t s_iLastErrorPage;
};

// The 32 stored records.
extern KX_PlayerProfile g_axProfiles[KX_ProfileSystem::kMaxProfiles];

// The built-in profile names that unlock content. They are gameplay codes, not secrets, but they are
// never written to the log.
struct KX_ProfileCode {
    enum KX_PROFILE_CODE : int32_t {
        CODE_NONE = -1,
        CODE_UNLOCK_ALL = 0,       // creates an unlocked profile
        CODE_MIRRORED_WORLD = 1,   // earns the mirrored-world cheat
        NUM_CODES = 2,
    };
    // Which code the name is (compared ignoring case), or CODE_NONE.
    static KX_PROFILE_CODE Find(const char16_t* name);
    static const char* const s_apszNames[NUM_CODES];
};
