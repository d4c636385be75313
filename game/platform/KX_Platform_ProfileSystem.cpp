// The console half of the profile store: "profiles.bin" and the save banner in flash memory.
//
// A save or a delete does not write into the live file where the memory has room for a second one. The
// new file is made from the live file's bytes with only the entries that change replaced (a file that
// was never read is never rebuilt from tables that may not hold it), written whole under a second name
// (forced to the memory at its close) and then renamed over the live file, which replaces it in one
// step. A crash or power loss at any point leaves the previous file or the new one, never a mixture.
// Where that second file cannot be made (too few blocks or file entries left, a quota that runs out once
// it is started, or something under its name that is not ours to remove), the change is written into
// the live file instead, as the console's own store is written: the change is kept rather than lost, at
// the cost of that promise.
//
// The tables in memory always mean what the file holds: they change once the change is in the file,
// even where the memory could not confirm that it is kept; they are read again where only part of it
// may have landed; and a save or delete that finds them out of step with the file reads them again
// before it writes by their places, and writes nothing while they stay apart. Only a file that is truly
// absent is made afresh from the tables: one that is there but cannot be opened or read now (a failing
// memory) is never written over. Failures are reported to the caller and logged, never shown.
#include "game/core/KX_ProfileSystem.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Time_System.h"
#include "engine/platform/Tavik_Wii_NAND.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_ProfilePage.h"

namespace {

constexpr uint32_t kLogFlags = 2;
constexpr uint32_t kBannerTextPage = 117719;
constexpr int32_t kBannerTitleString = 16;
constexpr int32_t kBannerSubtitleString = 17;
constexpr const char* kBannerImagePath = "/graphics/nand_banner.tpl";
constexpr const char* kIconImagePath = "/graphics/nand_icon.tpl";
constexpr uint32_t kNoEntry = 0xFFFFFFFFu;

// Whether a failed save of the profile file has been logged since it was last stored. The front end
// tries again every frame while the profile stays unsaved; a folder that cannot be written would
// otherwise fill the log with the same line.
bool g_bSaveFailureLogged = false;
// Likewise for the save banner.
bool g_bBannerFailureLogged = false;

// The file being rebuilt or read; the flash layer takes data of any alignment, this one is aligned so
// that it goes in one request.
alignas(32) uint8_t g_acFileImage[KX_ProfileSystem::kFileSize];

uint32_t HeaderOffset(uint32_t fileIndex) { return fileIndex * KX_ProfileHeader::kSize; }
uint32_t RecordOffset(uint32_t fileIndex) {
    return KX_ProfileSystem::kRecordTableOffset + fileIndex * KX_PlayerProfile::kRecordSize;
}

void ZeroImage(uint8_t* image) {
    for (uint32_t index = 0; index < KX_ProfileSystem::kFileSize; ++index) {
        image[index] = 0;
    }
}

bool PutEntry(uint8_t* image, uint32_t fileIndex, const KX_ProfileHeader& header, const KX_PlayerProfile& profile) {
    Tavik_DataWriter headerWriter(image + HeaderOffset(fileIndex), KX_ProfileHeader::kSize);
    Tavik_DataWriter recordWriter(image + RecordOffset(fileIndex), KX_PlayerProfile::kRecordSize);
    return header.Write(headerWriter) && profile.WriteRecord(recordWriter);
}

// The live file's bytes into the image: true when they were read. Only a file that is not there gives an
// image built from the tables (which then hold everything stored, from the saves of this run); a file of
// another size, or one that is there and cannot be opened or read now, gives nothing: it is not rebuilt
// from tables that may never have held all of it.
bool LoadImage(uint8_t* image) {
    int32_t size = -1;
    const Tavik_Wii_NAND::Tavik_Wii_NAND_Outcome measured =
        Tavik_Wii_NAND::GetFileSizeWithOutcome(KX_ProfileSystem::szSAVE_FILENAME, &size);
    if (measured == Tavik_Wii_NAND::eNAND_OUTCOME_MISSING) {
        ZeroImage(image);
        for (uint32_t entry = 0; entry < KX_ProfileSystem::s_uNumProfiles; ++entry) {
            if (!PutEntry(image, KX_ProfileSystem::s_auFileIndex[entry], KX_ProfileSystem::s_axProfiles[entry],
                          g_axProfiles[entry])) {
                return false;
            }
        }
        return true;
    }
    if (measured != Tavik_Wii_NAND::eNAND_OUTCOME_DONE || static_cast<uint32_t>(size) != KX_ProfileSystem::kFileSize) {
        return false;
    }
    return Tavik_Wii_NAND::ReadFile(KX_ProfileSystem::szSAVE_FILENAME, image, KX_ProfileSystem::kFileSize);
}

// A stretch of the file that a change covers, for a write in place.
struct ChangedBytes {
    uint32_t offset;
    uint32_t size;
};

// What a change did to the live file.
enum class FileChange {
    Untouched,         // nothing of it reached the live file
    Made,              // the live file holds it, and the memory confirmed it
    MadeNotCommitted,  // the live file holds it whole, but the memory did not confirm it is kept
    PartlyMade,        // some of it may be in the live file
};

// Writes the changed stretches of the image into the live file, in the order given. A stretch that lands
// without being confirmed does not stop the rest: the file then holds the change whole.
FileChange WriteIntoLiveFile(const uint8_t* image, const ChangedBytes* changes, uint32_t count) {
    const int32_t liveSize = Tavik_Wii_NAND::GetFileSize(KX_ProfileSystem::szSAVE_FILENAME);
    if (liveSize != static_cast<int32_t>(KX_ProfileSystem::kFileSize)) {
        return FileChange::Untouched;  // there is nothing to write into
    }
    bool committed = true;
    for (uint32_t change = 0; change < count; ++change) {
        switch (Tavik_Wii_NAND::WriteFileWithOutcome(KX_ProfileSystem::szSAVE_FILENAME, image + changes[change].offset,
                                                     changes[change].size, true, changes[change].offset)) {
            case Tavik_Wii_NAND::eNAND_OUTCOME_DONE:
                break;
            case Tavik_Wii_NAND::eNAND_OUTCOME_NOT_COMMITTED:
                committed = false;
                break;
            case Tavik_Wii_NAND::eNAND_OUTCOME_PARTLY_DONE:
                return FileChange::PartlyMade;
            default:
                return change == 0 ? FileChange::Untouched : FileChange::PartlyMade;
        }
    }
    return committed ? FileChange::Made : FileChange::MadeNotCommitted;
}

// Writes the image beside the live file, then renames it over the live file; where the second file cannot
// be made, writes the changed stretches into the live file instead.
FileChange ReplaceLiveFile(const uint8_t* image, const ChangedBytes* changes, uint32_t count) {
    // The second name must be free. A copy left by an interrupted save goes, and so does a link or an
    // empty folder under the name; anything else there (a pipe, a folder with entries) is not ours to
    // remove, and the copy cannot be made.
    if (!Tavik_Wii_NAND::FreeSpareName(KX_ProfileSystem::szSAVE_TEMP_FILENAME)) {
        return WriteIntoLiveFile(image, changes, count);
    }
    if (Tavik_Wii_NAND::CheckAvailableSpaceForFile(KX_ProfileSystem::kFileSize) != 0) {
        return WriteIntoLiveFile(image, changes, count);
    }
    switch (Tavik_Wii_NAND::WriteFileWithOutcome(KX_ProfileSystem::szSAVE_TEMP_FILENAME, image,
                                                 KX_ProfileSystem::kFileSize, false)) {
        case Tavik_Wii_NAND::eNAND_OUTCOME_DONE:
            break;
        case Tavik_Wii_NAND::eNAND_OUTCOME_NO_ROOM:
            // The memory ran out once the copy was started (a quota its figures do not show); the copy is
            // gone again.
            return WriteIntoLiveFile(image, changes, count);
        default:
            return FileChange::Untouched;
    }
    switch (Tavik_Wii_NAND::RenameFileWithOutcome(KX_ProfileSystem::szSAVE_TEMP_FILENAME,
                                                  KX_ProfileSystem::szSAVE_FILENAME)) {
        case Tavik_Wii_NAND::eNAND_OUTCOME_DONE:
            return FileChange::Made;
        case Tavik_Wii_NAND::eNAND_OUTCOME_NOT_COMMITTED:
            // The live name holds the new file now, whatever a power cut may do to it later.
            return FileChange::MadeNotCommitted;
        default:
            Tavik_Wii_NAND::DeleteFile(KX_ProfileSystem::szSAVE_TEMP_FILENAME);
            return FileChange::Untouched;
    }
}

void CopyText(char16_t* destination, uint32_t capacity, const char16_t* source) {
    uint32_t index = 0;
    if (source != nullptr) {
        for (; index + 1 < capacity && source[index] != 0; ++index) {
            destination[index] = source[index];
        }
    }
    for (; index < capacity; ++index) {
        destination[index] = 0;
    }
}

KX_ProfileHeader MakeHeader(const KX_PlayerProfile& profile) {
    KX_ProfileHeader header;
    CopyText(header.m_wszName, KX_PlayerProfile::kNameLength, profile.GetName());
    CopyText(header.m_wszDate, KX_ProfileHeader::kDateLength,
             Tavik_Time_System::GetCurrentDateString(TAVIK_DATE_STRING_FORMAT_NUMERIC));
    CopyText(header.m_wszTime, KX_ProfileHeader::kTimeLength, Tavik_Time_System::GetCurrentTimeString());
    return header;
}

// The list entry whose name, or the selected entry's name before the player renamed it, is the
// profile's; the last such entry wins. kNoEntry when none.
uint32_t FindEntry(const KX_PlayerProfile& profile) {
    const uint32_t selected = KX_ProfilePage::s_uSelectedProfile;
    const char16_t* const oldName =
        selected < KX_ProfileSystem::kMaxProfiles ? KX_ProfileSystem::s_wszOldProfileName[selected] : nullptr;
    uint32_t found = kNoEntry;
    for (uint32_t entry = 0; entry < KX_ProfileSystem::s_uNumProfiles; ++entry) {
        const char16_t* const name = KX_ProfileSystem::s_axProfiles[entry].m_wszName;
        if (KX_ProfileSystem::AreNamesEqual(name, profile.GetName()) ||
            (oldName != nullptr && oldName[0] != 0 && KX_ProfileSystem::AreNamesEqual(name, oldName))) {
            found = entry;
        }
    }
    return found;
}

// The lowest place in the file that no stored entry holds (a dropped entry's place is free).
uint32_t FindFreeFileIndex() {
    for (uint32_t fileIndex = 0; fileIndex < KX_ProfileSystem::kMaxProfiles; ++fileIndex) {
        bool used = false;
        for (uint32_t entry = 0; entry < KX_ProfileSystem::s_uNumProfiles; ++entry) {
            used = used || KX_ProfileSystem::s_auFileIndex[entry] == fileIndex;
        }
        if (!used) {
            return fileIndex;
        }
    }
    return kNoEntry;
}

// How the list takes one place of the file.
enum class PlaceKind { Empty, Listed, Repaired, Dropped, OtherVersion };

// Reads the place's header, and its record into `record`, as the list takes them: the list shows, and
// saves search for, the record's own name, so a header that disagrees with its record, or whose texts run
// on past their room, cannot mislead them.
PlaceKind ReadPlace(const uint8_t* image, uint32_t fileIndex, KX_ProfileHeader& header, KX_PlayerProfile& record,
                    uint32_t& version) {
    Tavik_DataReader headerReader(image + HeaderOffset(fileIndex), KX_ProfileHeader::kSize);
    header.Read(headerReader);
    if (header.IsEmpty()) {
        return PlaceKind::Empty;
    }
    Tavik_DataReader versionReader(image + RecordOffset(fileIndex), KX_PlayerProfile::kRecordSize);
    version = 0;
    versionReader.ReadU32(version);
    if (version != KX_PlayerProfile::kVersion) {
        return PlaceKind::OtherVersion;
    }
    const KX_PlayerProfile::KX_PROFILE_READ_RESULT result =
        record.ReadRecord(image + RecordOffset(fileIndex), KX_PlayerProfile::kRecordSize);
    if (result != KX_PlayerProfile::READ_OK && result != KX_PlayerProfile::READ_REPAIRED) {
        return PlaceKind::Dropped;
    }
    CopyText(header.m_wszName, KX_PlayerProfile::kNameLength, record.GetName());
    header.m_wszDate[KX_ProfileHeader::kDateLength - 1] = 0;
    header.m_wszTime[KX_ProfileHeader::kTimeLength - 1] = 0;
    return result == KX_PlayerProfile::READ_REPAIRED ? PlaceKind::Repaired : PlaceKind::Listed;
}

// Whether the list in memory is what the file image holds: each place the list names holds that entry,
// and every place the reader would list is in the list.
bool ListMeansImage(const uint8_t* image) {
    for (uint32_t fileIndex = 0; fileIndex < KX_ProfileSystem::kMaxProfiles; ++fileIndex) {
        KX_ProfileHeader header;
        KX_PlayerProfile record;
        uint32_t version = 0;
        const PlaceKind kind = ReadPlace(image, fileIndex, header, record, version);
        if (kind == PlaceKind::OtherVersion) {
            return false;
        }
        uint32_t listed = kNoEntry;
        for (uint32_t entry = 0; entry < KX_ProfileSystem::s_uNumProfiles; ++entry) {
            if (KX_ProfileSystem::s_auFileIndex[entry] == fileIndex) {
                listed = entry;
            }
        }
        const bool inFile = kind == PlaceKind::Listed || kind == PlaceKind::Repaired;
        if (inFile != (listed != kNoEntry)) {
            return false;
        }
        if (inFile && !KX_ProfileSystem::AreNamesEqual(header.m_wszName, KX_ProfileSystem::s_axProfiles[listed].m_wszName)) {
            return false;
        }
    }
    return true;
}

// Reads the file into the image and makes sure the list still means what it holds, reading the list again
// where it does not: a change is never written by a place the file no longer gives that entry. False when
// the file cannot be read, or the list read again still does not mean what it holds (the re-read could not
// open the file and kept the old list, or the file changed once more).
bool LoadImageInStepWithList(uint8_t* image) {
    if (!LoadImage(image)) {
        return false;
    }
    if (ListMeansImage(image)) {
        return true;
    }
    KX_Connection::Log(kLogFlags, u"Profiles: the list was out of step with %S; it is read again",
                       KX_ProfileSystem::szSAVE_FILENAME);
    KX_ProfileSystem::Platform_GetProfileList(true);
    if (!KX_ProfileSystem::s_bProfileListRead || !LoadImage(image)) {
        return false;
    }
    if (!ListMeansImage(image)) {
        KX_Connection::Log(kLogFlags, u"Profiles: the list read again is still out of step with %S",
                           KX_ProfileSystem::szSAVE_FILENAME);
        return false;
    }
    return true;
}

// Logs a failed save once until a save succeeds.
template <class... Arguments>
void LogSaveFailure(const char16_t* format, Arguments... arguments) {
    if (g_bSaveFailureLogged) {
        return;
    }
    g_bSaveFailureLogged = true;
    KX_Connection::Log(kLogFlags, format, arguments...);
}

void WriteBannerIfMissing() {
    if (Tavik_Wii_NAND::DoesBannerExist()) {
        return;
    }
    const char16_t* title = Tavik_LocalisedText::GetString(kBannerTitleString, kBannerTextPage);
    const char16_t* subtitle = Tavik_LocalisedText::GetString(kBannerSubtitleString, kBannerTextPage);
    if (!Tavik_Wii_NAND::WriteBanner(title != nullptr ? title : u"", subtitle != nullptr ? subtitle : u"",
                                     kBannerImagePath, kIconImagePath, false)) {
        // The profiles are stored; the console's data screen only lacks its picture until the next save.
        if (!g_bBannerFailureLogged) {
            g_bBannerFailureLogged = true;
            KX_Connection::Log(kLogFlags, u"Profiles: the save banner could not be written");
        }
        return;
    }
    g_bBannerFailureLogged = false;
}

}  // namespace

bool KX_ProfileSystem::Platform_SaveProfile(uint32_t slot, bool /*afterGameSave*/) {
    if (s_bLoadSaveDisabled) {
        return true;
    }
    KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(slot);
    if (profile == nullptr) {
        return false;
    }
    // An entry without a name is an empty place in the file: it would be stored and never found again.
    if (profile->GetName()[0] == 0) {
        KX_Connection::Log(kLogFlags, u"Profiles: not saved, the profile of slot %u has no name", slot);
        return false;
    }
    // The entry is found among the stored headers, so they must have been read: an unread list would make
    // every profile look new and overwrite the first stored entry.
    if (!s_bProfileListRead) {
        Platform_GetProfileList(true);
        if (!s_bProfileListRead) {
            KX_Connection::Log(kLogFlags, u"Profiles: not saved, the profile file could not be read");
            return false;
        }
    }
    // The place is found in a list that means what the file holds (read first, and read again where it
    // does not), so that the entry is written where the file keeps it.
    if (!LoadImageInStepWithList(g_acFileImage)) {
        LogSaveFailure(u"Profiles: not saved, %S could not be read, or read into the list (later failures to "
                       u"save are not logged until one succeeds)",
                       szSAVE_FILENAME);
        return false;
    }
    uint32_t entry = FindEntry(*profile);
    uint32_t fileIndex = entry != kNoEntry ? s_auFileIndex[entry] : kNoEntry;
    if (entry == kNoEntry) {
        if (s_uNumProfiles >= kMaxProfiles) {
            KX_Connection::Log(kLogFlags, u"Profiles: not saved, all %u places are taken", kMaxProfiles);
            return false;
        }
        entry = s_uNumProfiles;
        fileIndex = FindFreeFileIndex();
        if (fileIndex == kNoEntry) {
            return false;
        }
    }

    // The stored copy keeps the changed flag the profile has now; the flag is cleared only once the new
    // file is in place and kept.
    const KX_ProfileHeader header = MakeHeader(*profile);
    // Written in place, the record goes before the header: a new entry shows in the list only once its
    // record is there, so a write cut between the two leaves the entry unlisted rather than damaged.
    const ChangedBytes changes[] = {{RecordOffset(fileIndex), KX_PlayerProfile::kRecordSize},
                                    {HeaderOffset(fileIndex), KX_ProfileHeader::kSize}};
    const FileChange change = PutEntry(g_acFileImage, fileIndex, header, *profile)
                                  ? ReplaceLiveFile(g_acFileImage, changes, 2)
                                  : FileChange::Untouched;
    switch (change) {
        case FileChange::Untouched:
            LogSaveFailure(u"Profiles: saving entry %u failed (later failures to save %S are not logged until "
                           u"one succeeds)",
                           entry, szSAVE_FILENAME);
            return false;
        case FileChange::PartlyMade:
            // Part of the entry may be in the file: the list follows whatever the file now holds.
            LogSaveFailure(u"Profiles: saving entry %u failed part-way; the list is read again from %S", entry,
                           szSAVE_FILENAME);
            Platform_GetProfileList(true);
            return false;
        case FileChange::Made:
        case FileChange::MadeNotCommitted:
            break;
    }
    // The file holds the entry: so do the tables, whether or not the memory confirmed it.
    s_axProfiles[entry] = header;
    g_axProfiles[entry] = *profile;
    s_auFileIndex[entry] = fileIndex;
    if (entry == s_uNumProfiles) {
        ++s_uNumProfiles;
    }
    WriteBannerIfMissing();
    if (change == FileChange::MadeNotCommitted) {
        // The profile stays changed, so that it is written again and may yet be kept.
        LogSaveFailure(u"Profiles: entry %u is in %S, but the memory did not confirm that it is kept", entry,
                       szSAVE_FILENAME);
        return false;
    }
    g_bSaveFailureLogged = false;
    profile->m_bChanged = false;
    KX_Connection::Log(kLogFlags, u"Profiles: saved entry %u of %u in %S", entry, s_uNumProfiles, szSAVE_FILENAME);
    return true;
}

bool KX_ProfileSystem::Platform_LoadProfile(uint32_t slot, uint32_t index) {
    if (s_bLoadSaveDisabled) {
        return true;
    }
    if (index >= s_uNumProfiles || slot >= KX_Settings::kMaxLocalPlayers) {
        return false;
    }
    KX_PlayerProfile* profile = KX_Settings::GetPlayerProfile(slot);
    if (profile == nullptr) {
        profile = new (std::nothrow) KX_PlayerProfile(g_axProfiles[index]);
        if (profile == nullptr) {
            return false;
        }
        KX_Settings::SetPlayerProfile(profile, slot);
    } else {
        *profile = g_axProfiles[index];
    }
    KX_Connection::Log(kLogFlags, u"Profiles: loaded entry %u into slot %u", index, slot);
    return true;
}

bool KX_ProfileSystem::Platform_DeleteProfile(uint32_t index) {
    // The last profile cannot be deleted; nothing is written while saving is off.
    if (s_uNumProfiles < 2 || index >= s_uNumProfiles || s_bLoadSaveDisabled) {
        return false;
    }
    // The index was chosen from the list: a list that was not read from the file, or no longer means what
    // it holds, does not say which entry of the file to take out. It is read again, and nothing deleted.
    if (!s_bProfileListRead) {
        KX_Connection::Log(kLogFlags, u"Profiles: deleting entry %u refused; the list was not read", index);
        return false;
    }
    if (!LoadImage(g_acFileImage)) {
        KX_Connection::Log(kLogFlags, u"Profiles: deleting entry %u failed; the file could not be read", index);
        return false;
    }
    if (!ListMeansImage(g_acFileImage)) {
        KX_Connection::Log(kLogFlags, u"Profiles: deleting entry %u refused; the list was out of step with %S",
                           index, szSAVE_FILENAME);
        Platform_GetProfileList(true);
        return false;
    }
    const uint32_t removed = s_auFileIndex[index];
    // The places after the removed one move down one; the last place becomes empty.
    for (uint32_t fileIndex = removed; fileIndex + 1 < kMaxProfiles; ++fileIndex) {
        for (uint32_t byte = 0; byte < KX_ProfileHeader::kSize; ++byte) {
            g_acFileImage[HeaderOffset(fileIndex) + byte] = g_acFileImage[HeaderOffset(fileIndex + 1) + byte];
        }
        for (uint32_t byte = 0; byte < KX_PlayerProfile::kRecordSize; ++byte) {
            g_acFileImage[RecordOffset(fileIndex) + byte] = g_acFileImage[RecordOffset(fileIndex + 1) + byte];
        }
    }
    for (uint32_t byte = 0; byte < KX_ProfileHeader::kSize; ++byte) {
        g_acFileImage[HeaderOffset(kMaxProfiles - 1) + byte] = 0;
    }
    for (uint32_t byte = 0; byte < KX_PlayerProfile::kRecordSize; ++byte) {
        g_acFileImage[RecordOffset(kMaxProfiles - 1) + byte] = 0;
    }
    // Written in place, both tables go whole, as the console's store writes them.
    const ChangedBytes wholeFile[] = {{0, kFileSize}};
    const FileChange change = ReplaceLiveFile(g_acFileImage, wholeFile, 1);
    switch (change) {
        case FileChange::Untouched:
            KX_Connection::Log(kLogFlags, u"Profiles: deleting entry %u failed", index);
            return false;
        case FileChange::PartlyMade:
            KX_Connection::Log(kLogFlags, u"Profiles: deleting entry %u failed part-way; the list is read again",
                               index);
            Platform_GetProfileList(true);
            return false;
        case FileChange::Made:
        case FileChange::MadeNotCommitted:
            break;
    }
    // The file has moved every later place down one: so do the tables, whether or not the memory
    // confirmed it, or the next save would write by a place the file no longer gives its entry.
    for (uint32_t entry = index; entry + 1 < s_uNumProfiles; ++entry) {
        s_axProfiles[entry] = s_axProfiles[entry + 1];
        g_axProfiles[entry] = g_axProfiles[entry + 1];
        s_auFileIndex[entry] = s_auFileIndex[entry + 1];
    }
    --s_uNumProfiles;
    s_axProfiles[s_uNumProfiles] = KX_ProfileHeader{};
    g_axProfiles[s_uNumProfiles] = KX_PlayerProfile{};
    for (uint32_t entry = 0; entry < s_uNumProfiles; ++entry) {
        if (s_auFileIndex[entry] > removed) {
            --s_auFileIndex[entry];
        }
    }
    if (change == FileChange::MadeNotCommitted) {
        KX_Connection::Log(kLogFlags,
                           u"Profiles: deleted entry %u, %u remain, but the memory did not confirm that %S is kept",
                           index, s_uNumProfiles, szSAVE_FILENAME);
    } else {
        KX_Connection::Log(kLogFlags, u"Profiles: deleted entry %u, %u remain", index, s_uNumProfiles);
    }
    return true;
}

void KX_ProfileSystem::Platform_GetProfileList(bool read) {
    if (!read) {
        return;
    }
    int32_t size = -1;
    Tavik_Wii_NAND::Tavik_Wii_NAND_Outcome found = Tavik_Wii_NAND::GetFileSizeWithOutcome(szSAVE_FILENAME, &size);
    if (found == Tavik_Wii_NAND::eNAND_OUTCOME_DONE && static_cast<uint32_t>(size) == kFileSize) {
        found = Tavik_Wii_NAND::ReadFileWithOutcome(szSAVE_FILENAME, g_acFileImage, kFileSize);
    }
    if (found == Tavik_Wii_NAND::eNAND_OUTCOME_MISSING) {
        ClearTables();
        s_bProfileListRead = true;
        KX_Connection::Log(kLogFlags, u"Profiles: no %S yet", szSAVE_FILENAME);
        return;
    }
    if (size < 0) {
        // The file is there but cannot be opened now (a failing memory, something under its name that is
        // not a file). A list read before stays as it is: a save or delete then finds it out of step, or the
        // file unreadable, and writes nothing. At start it is listed as none; nothing is written over it
        // while it cannot be read.
        if (s_bProfileListRead) {
            KX_Connection::Log(kLogFlags, u"Profiles: %S could not be opened; the list is kept", szSAVE_FILENAME);
            return;
        }
        ClearTables();
        s_bProfileListRead = true;
        KX_Connection::Log(kLogFlags, u"Profiles: %S could not be opened; no profiles listed", szSAVE_FILENAME);
        return;
    }
    s_bProfileListRead = false;
    if (found != Tavik_Wii_NAND::eNAND_OUTCOME_DONE || static_cast<uint32_t>(size) != kFileSize) {
        // It opens, but is of another size or cannot be read whole.
        KX_Connection::Log(kLogFlags, u"Profiles: %S is damaged (%d bytes)", szSAVE_FILENAME, size);
        OpenErrorPage(kPageDamagedFile);
        return;
    }
    ClearTables();
    uint32_t dropped = 0;
    uint32_t repaired = 0;
    for (uint32_t fileIndex = 0; fileIndex < kMaxProfiles; ++fileIndex) {
        KX_ProfileHeader header;
        uint32_t version = 0;
        switch (ReadPlace(g_acFileImage, fileIndex, header, g_axProfiles[s_uNumProfiles], version)) {
            case PlaceKind::Empty:
                continue;
            case PlaceKind::OtherVersion:
                // A file of another version is damaged as a whole: nothing of it is offered.
                s_uNumProfiles = 0;
                KX_Connection::Log(kLogFlags, u"Profiles: entry %u has version %u, not %u", fileIndex, version,
                                   KX_PlayerProfile::kVersion);
                OpenErrorPage(kPageDamagedFile);
                return;
            case PlaceKind::Dropped:
                // Only this entry goes; the rest of the file stays usable, and its place is reused by a save.
                ++dropped;
                continue;
            case PlaceKind::Repaired:
                ++repaired;
                break;
            case PlaceKind::Listed:
                break;
        }
        s_axProfiles[s_uNumProfiles] = header;
        s_auFileIndex[s_uNumProfiles] = fileIndex;
        ++s_uNumProfiles;
    }
    s_bProfileListRead = true;
    KX_Connection::Log(kLogFlags, u"Profiles: read %u from %S (%u repaired, %u dropped)", s_uNumProfiles,
                       szSAVE_FILENAME, repaired, dropped);
}

bool KX_ProfileSystem::Platform_IsEnoughSaveSpaceFree() {
    // A file that is there needs no more room, whether or not it can be opened now.
    int32_t size = -1;
    if (Tavik_Wii_NAND::GetFileSizeWithOutcome(szSAVE_FILENAME, &size) != Tavik_Wii_NAND::eNAND_OUTCOME_MISSING) {
        return true;
    }
    const uint32_t answer = Tavik_Wii_NAND::CheckAvailableSpaceBytes(kFileSize);
    if ((answer & (0x1u | 0x4u)) != 0) {
        s_bLoadSaveDisabled = true;
        OpenErrorPage(kPageNoRoomBlocks);
        return false;
    }
    if ((answer & (0x2u | 0x8u)) != 0) {
        s_bLoadSaveDisabled = true;
        OpenErrorPage(kPageNoRoomFiles);
        return false;
    }
    return true;
}

bool KX_ProfileSystem::Platform_DeleteOldProfiles() {
    Tavik_Wii_NAND::DeleteBanner();
    Tavik_Wii_NAND::DeleteFile(szSAVE_FILENAME);
    Tavik_Wii_NAND::DeleteFile(szSAVE_TEMP_FILENAME);
    ClearTables();
    s_bProfileListRead = true;
    KX_Connection::Log(kLogFlags, u"Profiles: deleted %S and the banner", szSAVE_FILENAME);
    return true;
}
