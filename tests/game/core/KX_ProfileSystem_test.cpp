#include "game/core/KX_ProfileSystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "console/flash.h"
#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/platform/Tavik_Wii_NAND.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_ProfilePage.h"
#include "tools/lib/ScratchDisc.h"

namespace flash = console::flash;
namespace fs = std::filesystem;

namespace {
namespace KX_ProfileSystem_test_scope {

constexpr uint32_t kFileSize = KX_ProfileSystem::kFileSize;
constexpr uint32_t kHeaderSize = KX_ProfileHeader::kSize;
constexpr uint32_t kRecordSize = KX_PlayerProfile::kRecordSize;
constexpr uint32_t kRecordTable = KX_ProfileSystem::kRecordTableOffset;

// An entry is split over two tables: its header lies in the block at the start of the file, its
// record in the block from kRecordTable on. Both offsets come from the same entry number, so
// moving an entry means moving both parts. Neither function checks the entry number.
uint32_t HeaderAt(uint32_t entry) { return entry * kHeaderSize; }
uint32_t RecordAt(uint32_t entry) { return kRecordTable + entry * kRecordSize; }

// A file that cannot be opened comes back as an empty vector, the same as an empty file. Tests
// that index into the result rely on the file being there at full size, which some of them assert
// first.
std::vector<uint8_t> Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening for output cuts an existing file to nothing first, so a shorter image leaves no tail of
// the old one. The stream closes when the function returns, and the bytes are then visible to the
// store's own reads.
void Spit(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The default difficulty of 1 is also what a bad difficulty is repaired to. A test that must tell
// a kept value from a repaired one therefore passes 0 or 2.
KX_PlayerProfile Named(const char16_t* name, int32_t difficulty = 1) {
    KX_PlayerProfile profile(0, false);
    profile.SetName(name);
    profile.m_iDifficulty = difficulty;
    return profile;
}

// A profile file holding the given profiles from entry 0 on, as the game writes it.
std::vector<uint8_t> ProfileFile(std::initializer_list<KX_PlayerProfile> profiles) {
    // The file has one fixed size whatever the number of profiles, and unused entries are all
    // zero. The loop has no bound of its own, so the list may hold at most the 32 entries the file
    // has room for.
    std::vector<uint8_t> file(kFileSize, 0);
    uint32_t entry = 0;
    for (const KX_PlayerProfile& profile : profiles) {
        KX_ProfileHeader header;
        // The name goes into the header as well as into the record, and the store uses both
        // copies: the tests spoil the one in the record while the header's stays good. The counts
        // 9 and 6 below are the visible characters plus the terminating zero.
        std::memcpy(header.m_wszName, profile.GetName(), sizeof header.m_wszName);
        std::memcpy(header.m_wszDate, u"01/02/09", 9 * sizeof(char16_t));
        std::memcpy(header.m_wszTime, u"10:00", 6 * sizeof(char16_t));
        Tavik_DataWriter headerWriter(file.data() + HeaderAt(entry), kHeaderSize);
        EXPECT_TRUE(header.Write(headerWriter));
        EXPECT_TRUE(profile.WriteRecord(file.data() + RecordAt(entry), kRecordSize));
        ++entry;
    }
    return file;
}

// The range must lie inside the file. Nothing is clamped, so a file of unknown length needs its
// size checked before this is called.
std::vector<uint8_t> Bytes(const std::vector<uint8_t>& file, uint32_t offset, uint32_t size) {
    return std::vector<uint8_t>(file.begin() + offset, file.begin() + offset + size);
}

// The file with one entry's header and record cut out, to compare everything else.
std::vector<uint8_t> WithoutEntry(std::vector<uint8_t> file, uint32_t entry) {
    // The file is taken by value, so the caller's copy stays as it is. Masking both sides of a
    // comparison with the same filler makes the entry equal by force, and a difference that
    // remains must lie in some other entry. The file has to be full size, since the fills are not
    // bounded.
    std::fill_n(file.begin() + HeaderAt(entry), kHeaderSize, 0xEE);
    std::fill_n(file.begin() + RecordAt(entry), kRecordSize, 0xEE);
    return file;
}

// The host disk's answer while a test stands in for a full one.
flash::HostRoom g_hostRoom;
// SetHostRoomQuery is handed this plain function, which has no place for data of its own, so the
// numbers reach it through g_hostRoom. The folder is ignored and the answer is the same for any
// path.
bool ReportHostRoom(const std::string& /*folder*/, flash::HostRoom* room) {
    *room = g_hostRoom;
    return true;
}
// The numbers are in place before the query is installed, so the first question already gets them.
// Calling this again replaces the earlier answer.
void SetHostRoom(uint64_t freeBytes, uint64_t freeFiles) {
    g_hostRoom.freeBytes = freeBytes;
    g_hostRoom.freeFiles = freeFiles;
    flash::SetHostRoomQuery(ReportHostRoom);
}

// Holds the scratch folder and the helpers for the tests. Since the code under test works on
// static members, a test sees whatever an earlier one left behind unless it is cleared here.
class KXProfileSystem : public testing::Test {
protected:
    void SetUp() override {
        flash::ResetForTests();
        // The folder is set after the flash reset, so whatever the reset clears, this setting
        // stands. The test that sets itself up again for each of its cases keeps the same order.
        flash::SetFolder(m_scratch.Path());
        Tavik_Wii_NAND::s_eState = Tavik_Wii_NAND::eNAND_STATE_IDLE;
        KX_ProfileSystem::Reset();
        KX_Settings::DeleteAllPlayerProfiles();
        KX_Settings::s_eGameType = 0;
        // The selection and the typed name belong to the menu page, yet the store uses them when
        // it saves a renamed profile or creates one. A value left from another test would steer a
        // save to the wrong entry.
        KX_ProfilePage::s_uSelectedProfile = 0;
        std::memset(KX_ProfilePage::s_wszTempName, 0, sizeof KX_ProfilePage::s_wszTempName);
    }
    void TearDown() override {
        KX_Settings::DeleteAllPlayerProfiles();
        KX_ProfileSystem::Reset();
        // Creating a profile with a built-in name can switch a cheat on in the cheat system's
        // static table. Without this reset the cheat would still be on in the next test.
        KX_CheatSystem::Reset(true);
        flash::ResetForTests();
    }

    std::string Home(const char* name) const { return m_scratch.Path() + "/" + name; }
    std::vector<uint8_t> StoredFile() const { return Slurp(Home("profiles.bin")); }
    void Store(const std::vector<uint8_t>& file) const { Spit(Home("profiles.bin"), file); }
    // Puts a profile into slot 0 (the slot owns it) and returns it.
    KX_PlayerProfile* InSlot(const KX_PlayerProfile& profile, uint32_t slot = 0) {
        // The copy is made before the old occupant is deleted, so the argument may even refer to
        // the profile in that same slot. Pointers handed out earlier for the slot are dead
        // afterwards. Deleting an empty slot's null pointer does nothing.
        KX_PlayerProfile* owned = new KX_PlayerProfile(profile);
        delete KX_Settings::s_apxPlayerProfiles[slot];
        KX_Settings::s_apxPlayerProfiles[slot] = owned;
        return owned;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the path is good for
    // the whole test, the clean-up included.
    tools::ScratchDisc m_scratch;
};

// ---- Reading the list ------------------------------------------------------------------------------------

TEST_F(KXProfileSystem, AValidFileWithThreeEntriesIsListedAndLoaded) {
    KX_PlayerProfile third = Named(u"Cleo", 2);
    third.m_uTotalSalvage = 1234;
    third.m_bSubtitles = true;
    third.m_aucPediaPageRead[7] = 0x5A;  // the read flags come along as they were stored
    Store(ProfileFile({Named(u"Ada", 0), Named(u"Bram"), third}));

    KX_ProfileSystem::Platform_GetProfileList(true);
    ASSERT_EQ(KX_ProfileSystem::s_uNumProfiles, 3u);
    EXPECT_EQ(KX_ProfileSystem::s_iLastErrorPage, -1);
    EXPECT_EQ(std::u16string(KX_ProfileSystem::s_axProfiles[1].m_wszName), u"Bram");
    EXPECT_EQ(std::u16string(KX_ProfileSystem::s_axProfiles[2].m_wszDate), u"01/02/09");
    EXPECT_TRUE(KX_ProfileSystem::DoesProfileExistWithName(u"Ada"));
    EXPECT_FALSE(KX_ProfileSystem::DoesProfileExistWithName(u"ada")) << "names compare case-sensitively";

    // The slot is filled beforehand to show that loading replaces what is there. Slot 1 and list
    // entry 2 are different numbers on purpose: swapped arguments would load Bram instead of Cleo.
    InSlot(Named(u"Someone else"), 1);
    ASSERT_TRUE(KX_ProfileSystem::Platform_LoadProfile(1, 2));
    const KX_PlayerProfile* loaded = KX_Settings::GetPlayerProfile(1);
    EXPECT_EQ(std::u16string(loaded->GetName()), u"Cleo");
    EXPECT_EQ(loaded->m_iDifficulty, 2);
    EXPECT_EQ(loaded->m_uTotalSalvage, 1234u);
    EXPECT_TRUE(loaded->GetSubtitlesEnabled());
    EXPECT_EQ(loaded->m_aucPediaPageRead[7], 0x5A);
}

TEST_F(KXProfileSystem, IndicesAtOrPastTheCountAreRefused) {
    Store(ProfileFile({Named(u"Ada"), Named(u"Bram")}));
    KX_ProfileSystem::Platform_GetProfileList(true);
    KX_PlayerProfile* slot = InSlot(Named(u"Mine"));
    const std::vector<uint8_t> before = StoredFile();
    // With two profiles stored, 2 is the first index past the count, 31 is still inside the table
    // of 32 but unused, 32 is the first outside it, and the last is what -1 becomes as an unsigned
    // number. A check against the table size alone would let 2 and 31 through.
    for (const uint32_t index : {2u, 31u, 32u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(KX_ProfileSystem::Platform_LoadProfile(0, index)) << index;
        EXPECT_FALSE(KX_ProfileSystem::Platform_DeleteProfile(index)) << index;
    }
    EXPECT_EQ(std::u16string(slot->GetName()), u"Mine");
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 2u);
    EXPECT_EQ(StoredFile(), before);
    // List entry 0 is valid here, so the refusal can only come from the slot number.
    EXPECT_FALSE(KX_ProfileSystem::Platform_LoadProfile(4, 0)) << "there are four slots";
}

TEST_F(KXProfileSystem, AFileOfAnotherSizeOpensTheDamagedFilePage) {
    struct Case {
        const char* label;
        uint32_t size;
    };
    const Case cases[] = {{"one byte short", kFileSize - 1}, {"one byte long", kFileSize + 1}, {"empty", 0}};
    for (const Case& test : cases) {
        KX_ProfileSystem::Reset();
        KX_ProfileSystem::s_uNumProfiles = 3;  // as a page that read the list before would have it
        std::vector<uint8_t> file = ProfileFile({Named(u"Ada")});
        // One byte is cut from or added to the end, far from Ada's entry, which stays good. The
        // size alone has to give the file away. The added byte is zero.
        file.resize(test.size);
        Store(file);
        KX_ProfileSystem::Platform_GetProfileList(true);
        EXPECT_EQ(KX_ProfileSystem::s_iLastErrorPage, KX_ProfileSystem::kPageDamagedFile) << test.label;
        EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 3u) << test.label << ": the count is left as it was";
        EXPECT_FALSE(KX_ProfileSystem::s_bProfileListRead) << test.label;
    }
}

TEST_F(KXProfileSystem, AnEntryOfAnotherVersionEmptiesTheListAndOpensTheDamagedFilePage) {
    std::vector<uint8_t> file = ProfileFile({Named(u"Ada"), Named(u"Bram"), Named(u"Cleo")});
    // A record starts with its version in four big-endian bytes. The store writes 59 there, so 58
    // marks the entry as foreign. One such entry among three condemns the whole list, unlike a bad
    // field, which costs at most its own entry.
    Tavik_BigEndian::WriteU32(file.data() + RecordAt(1), 58);
    Store(file);
    KX_ProfileSystem::Platform_GetProfileList(true);
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 0u);
    EXPECT_EQ(KX_ProfileSystem::s_iLastErrorPage, KX_ProfileSystem::kPageDamagedFile);

    // Nothing is saved over a damaged file: the player decides on the error page what becomes of it.
    InSlot(Named(u"Dina"))->m_bChanged = true;
    // The refusal must leave the changed flag set, or the game would take the profile as stored.
    // Once the old file has been deleted, the same save goes through without the list being read
    // again and starts a new file.
    EXPECT_FALSE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    EXPECT_TRUE(KX_Settings::GetPlayerProfile(0)->m_bChanged);
    EXPECT_EQ(StoredFile(), file);

    EXPECT_TRUE(KX_ProfileSystem::Platform_DeleteOldProfiles());
    EXPECT_FALSE(fs::exists(Home("profiles.bin")));
    EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 1u);
}

TEST_F(KXProfileSystem, NoFileMeansAnEmptyList) {
    KX_ProfileSystem::s_uNumProfiles = 5;
    KX_ProfileSystem::Platform_GetProfileList(false);
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 5u) << "without read nothing happens";
    KX_ProfileSystem::Platform_GetProfileList(true);
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 0u);
    EXPECT_TRUE(KX_ProfileSystem::s_bProfileListRead);
    EXPECT_EQ(KX_ProfileSystem::s_iLastErrorPage, -1);
}

// At start a file that is there but cannot be opened is listed as none, and one that opens but cannot be
// read opens the damaged-file page. Neither is written over while it cannot be read, and once it can, a
// save finds every stored profile in it.
TEST_F(KXProfileSystem, AtStartAFileThatCannotBeOpenedIsListedAsNoneAndNeverWrittenOver) {
    struct Case {
        const char* label;
        flash::HostCall call;
        int32_t page;
    };
    // The two failures differ in what the player sees. A failed open gives page -1 with the list
    // marked as read, while a failed read gives the damaged-file page with the list not marked.
    // The count is 0 in both, so the save that follows must not take it as proof of an empty file.
    const Case cases[] = {
        {"EIO at the open", flash::HostCall::Open, -1},
        {"EIO at the read", flash::HostCall::Read, KX_ProfileSystem::kPageDamagedFile},
    };
    for (const Case& test : cases) {
        const std::vector<uint8_t> file = ProfileFile({Named(u"Ada"), Named(u"Bram")});
        Store(file);
        KX_ProfileSystem::Reset();
        flash::InjectHostError(test.call, EIO);
        KX_ProfileSystem::Platform_GetProfileList(true);
        EXPECT_EQ(KX_ProfileSystem::s_iLastErrorPage, test.page) << test.label;
        EXPECT_EQ(KX_ProfileSystem::s_bProfileListRead, test.page == -1) << test.label;
        EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 0u) << test.label;

        KX_PlayerProfile* const cleo = InSlot(Named(u"Cleo"));
        cleo->m_bChanged = true;
        // An injected error is used up by the call it hits: listing the profiles spent the first
        // one, so the save needs its own. The save after it succeeds with nothing cleared in
        // between, for the same reason.
        flash::InjectHostError(test.call, EIO);
        EXPECT_FALSE(KX_ProfileSystem::Platform_SaveProfile(0, false)) << test.label;
        EXPECT_TRUE(cleo->m_bChanged) << test.label;
        EXPECT_EQ(StoredFile(), file) << test.label;
        EXPECT_FALSE(fs::exists(Home("profiles.tmp"))) << test.label;

        EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false)) << test.label;
        const std::vector<uint8_t> saved = StoredFile();
        // Entry 2 is the first free place after Ada and Bram, so it is masked on both sides and
        // the rest must match the old file byte for byte. The name is then read at offset 128 of
        // the header, behind the 8-bit text.
        EXPECT_EQ(WithoutEntry(saved, 2), WithoutEntry(file, 2)) << test.label << ": Ada and Bram are kept";
        EXPECT_EQ(Tavik_BigEndian::ReadU16(saved.data() + HeaderAt(2) + 128), u'C') << test.label;
        EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 3u) << test.label;
    }
}

// ---- Validating what was read ---------------------------------------------------------------------------------

struct FieldCase {
    // One way to spoil a record and what should come of it. When dropsEntry is true there is no
    // repaired profile to look at, so isRepaired is null and must not be called.
    const char* label;
    uint32_t offset;      // within the record
    // Two more values are in use: 2 writes one UTF-16 unit, and 0 fills the whole name with
    // characters and ignores badValue.
    uint32_t width;       // 1 or 4 bytes
    uint32_t badValue;
    bool dropsEntry;      // the entry goes (else the field is repaired)
    // Checks the repaired profile.
    bool (*isRepaired)(const KX_PlayerProfile& profile);
};

// GoogleTest finds this function by its argument's type and uses it to show the parameter of a
// failed case. Without it the report would print the struct's raw bytes.
void PrintTo(const FieldCase& test, std::ostream* out) { *out << test.label; }

// Offsets count from the start of the record, and sums show how an array element is reached: key 9
// lies at 40 + 4 * 9 = 76, cheat flag 5 at 364 + 5 = 369. Floats are given as IEEE 754 bit
// patterns and negative numbers in two's complement, so 0xFFFFFFFE is -2. The expected key is
// taken from a fresh profile, so that row follows the defaults if they change; the other rows name
// their repaired value and must be changed along with it.
const FieldCase kFieldCases[] = {
    {"changed flag not 0 or 1", 4, 1, 7, false, [](const KX_PlayerProfile& p) { return p.m_bChanged; }},
    {"unterminated name", 6, 0, 0, true, nullptr},
    {"empty name", 6, 2, 0, true, nullptr},
    {"key id past the snapshot", 40 + 4 * 9, 4, 533, false,
     [](const KX_PlayerProfile& p) { return p.m_xKeyConfig.m_auKeys[9] == KX_PlayerProfile(0, false).m_xKeyConfig.m_auKeys[9]; }},
    {"NaN sensitivity", 280, 4, 0x7FC00000u, false, [](const KX_PlayerProfile& p) { return p.m_fVerticalSensitivity == 1.0f; }},
    {"infinite dead zone", 292, 4, 0x7F800000u, false,
     [](const KX_PlayerProfile& p) { return p.m_fHorizontalDeadZone == 0.6f; }},
    {"vibration flag 2", 301, 1, 2, false, [](const KX_PlayerProfile& p) { return p.m_bVibration; }},
    {"volume above 1", 308, 4, 0x40000000u /* 2.0 */, false,
     [](const KX_PlayerProfile& p) { return p.m_fSoundGroup1Volume == 1.0f; }},
    {"split-screen layout 2", 326, 1, 2, false, [](const KX_PlayerProfile& p) { return p.m_ucSplitScreenLayout == 0; }},
    {"difficulty 3", 332, 4, 3, false, [](const KX_PlayerProfile& p) { return p.m_iDifficulty == 1; }},
    {"difficulty -1", 332, 4, 0xFFFFFFFFu, false, [](const KX_PlayerProfile& p) { return p.m_iDifficulty == 1; }},
    {"saved level 13", 348, 4, 13, false, [](const KX_PlayerProfile& p) { return p.m_iSavedGameLevel == -1; }},
    {"highest level -2", 352, 4, 0xFFFFFFFEu, false,
     [](const KX_PlayerProfile& p) { return p.m_iHighestLevelCompleted == -1; }},
    {"cheat flag 9", 364 + 5, 1, 9, false, [](const KX_PlayerProfile& p) { return !p.m_abCheatAvailable[5]; }},
    {"negative maximum health", 652, 4, 0xC2C80000u /* -100 */, false,
     [](const KX_PlayerProfile& p) { return p.m_fMaxHealth == 100.0f; }},
    {"highest difficulty 3", 660, 4, 3, false,
     [](const KX_PlayerProfile& p) { return p.m_iHighestCompletedDifficulty == -1; }},
    {"rifle attachment past the weapon ids", 664, 4, 92, false,
     [](const KX_PlayerProfile& p) { return p.m_iUnderslungType == 0; }},
    {"rifle attachment -1", 664, 4, 0xFFFFFFFFu, false, [](const KX_PlayerProfile& p) { return p.m_iUnderslungType == 0; }},
    {"next level 99", 668, 4, 99, false, [](const KX_PlayerProfile& p) { return p.m_iNextLevel == 0; }},
    {"hint flag 3", 676 + 100, 1, 3, false, [](const KX_PlayerProfile& p) { return !p.m_abHintSeen[100]; }},
    {"multiplayer character 4", 784, 4, 4, false, [](const KX_PlayerProfile& p) { return p.m_eMPCharacter == 0; }},
    {"multiplayer weapon 0x80000000", 788, 4, 0x80000000u, false,
     [](const KX_PlayerProfile& p) { return p.m_eMPUnderslungType == 3; }},
    {"lives past a byte", 792, 4, 256, false, [](const KX_PlayerProfile& p) { return p.m_uMPTotalLives == 16; }},
    {"friendly fire 7", 796, 4, 7, false, [](const KX_PlayerProfile& p) { return p.m_eMPFriendlyFire == 2; }},
    {"unlocked flag 255", 806, 1, 255, false, [](const KX_PlayerProfile& p) { return !p.m_bUnlocked; }},
};

// TEST_P needs a suite with a parameter, so this adds one to the ordinary fixture and keeps its
// SetUp, TearDown and helpers.
class KXProfileSystemFields : public KXProfileSystem, public testing::WithParamInterface<FieldCase> {};

TEST_P(KXProfileSystemFields, ABadFieldIsResetOrOnlyItsEntryDropped) {
    const FieldCase& test = GetParam();
    // The spoiled entry is the middle one, so damage to a neighbour on either side would show. Its
    // difficulty and salvage differ from what Named gives the others, so a repair that reset the
    // whole record instead of one field would be caught.
    KX_PlayerProfile middle = Named(u"Bram", 2);
    middle.m_uTotalSalvage = 4321;
    std::vector<uint8_t> file = ProfileFile({Named(u"Ada"), middle, Named(u"Cleo")});
    uint8_t* const field = file.data() + RecordAt(1) + test.offset;
    if (test.width == 0) {
        // Sixteen characters with no terminating zero.
        for (uint32_t character = 0; character < KX_PlayerProfile::kNameLength; ++character) {
            Tavik_BigEndian::WriteU16(field + 2 * character, u'x');
        }
    } else if (test.width == 1) {
        field[0] = static_cast<uint8_t>(test.badValue);
    } else if (test.width == 2) {
        Tavik_BigEndian::WriteU16(field, static_cast<uint16_t>(test.badValue));
    } else {
        Tavik_BigEndian::WriteU32(field, test.badValue);
    }
    Store(file);

    KX_ProfileSystem::Platform_GetProfileList(true);
    EXPECT_EQ(KX_ProfileSystem::s_iLastErrorPage, -1) << "one bad entry is not a damaged file";
    EXPECT_TRUE(KX_ProfileSystem::s_bProfileListRead);
    if (test.dropsEntry) {
        ASSERT_EQ(KX_ProfileSystem::s_uNumProfiles, 2u);
        EXPECT_EQ(std::u16string(KX_ProfileSystem::s_axProfiles[0].m_wszName), u"Ada");
        EXPECT_EQ(std::u16string(KX_ProfileSystem::s_axProfiles[1].m_wszName), u"Cleo");
        // The test must stop here for a dropped entry: its isRepaired is null, and list entry 1 is
        // now Cleo rather than the spoiled profile.
        return;
    }
    ASSERT_EQ(KX_ProfileSystem::s_uNumProfiles, 3u);
    // g_axProfiles holds the records in the same order as the headers in s_axProfiles, so one list
    // index serves both.
    const KX_PlayerProfile& repaired = g_axProfiles[1];
    EXPECT_TRUE(test.isRepaired(repaired));
    EXPECT_EQ(repaired.m_uTotalSalvage, 4321u) << "the other fields stay as stored";
    // Both sides are yes-or-no values. For the vibration case at offset 301 the difficulty is
    // still 2 and 301 is not 332, so both are true. For difficulty 3, at offset 332, the repair
    // gives 1 and both are false.
    EXPECT_EQ(repaired.m_iDifficulty == 2, test.offset != 332);
}

INSTANTIATE_TEST_SUITE_P(Fields, KXProfileSystemFields, testing::ValuesIn(kFieldCases));

TEST_F(KXProfileSystem, ADroppedEntryKeepsItsPlaceInTheFile) {
    std::vector<uint8_t> file = ProfileFile({Named(u"Ada"), Named(u"Bram"), Named(u"Cleo")});
    // Only the record's name is emptied, and the header still says Bram. The entry is dropped all
    // the same, so a good header does not save a bad record.
    Tavik_BigEndian::WriteU16(file.data() + RecordAt(1) + 6, 0);  // Bram's record has no name
    Store(file);
    KX_ProfileSystem::Platform_GetProfileList(true);
    ASSERT_EQ(KX_ProfileSystem::s_uNumProfiles, 2u);

    // Cleo, list entry 1, is still file entry 2.
    KX_PlayerProfile* cleo = InSlot(g_axProfiles[1]);
    cleo->m_iDifficulty = 0;
    // The list index and the place in the file part ways once an entry is dropped. A save that
    // used the list index as the place would write Cleo over Bram's record at 1, which the
    // comparison of that record below would show.
    ASSERT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    std::vector<uint8_t> saved = StoredFile();
    EXPECT_EQ(Tavik_BigEndian::ReadS32(saved.data() + RecordAt(2) + 332), 0);
    EXPECT_EQ(Bytes(saved, RecordAt(1), kRecordSize), Bytes(file, RecordAt(1), kRecordSize));

    // A new profile takes the dropped entry's place.
    InSlot(Named(u"Dina"));
    ASSERT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    saved = StoredFile();
    EXPECT_EQ(Tavik_BigEndian::ReadU16(saved.data() + HeaderAt(1) + 128), u'D');

    // Deleting Ada moves every later place down one.
    ASSERT_TRUE(KX_ProfileSystem::Platform_DeleteProfile(0));
    saved = StoredFile();
    // The reset throws away the lists in memory, so the names and the difficulty checked next come
    // from the file. Dina has moved from place 1 to 0 and Cleo from 2 to 1.
    KX_ProfileSystem::Reset();
    KX_ProfileSystem::Platform_GetProfileList(true);
    ASSERT_EQ(KX_ProfileSystem::s_uNumProfiles, 2u);
    EXPECT_EQ(std::u16string(KX_ProfileSystem::s_axProfiles[0].m_wszName), u"Dina");
    EXPECT_EQ(std::u16string(KX_ProfileSystem::s_axProfiles[1].m_wszName), u"Cleo");
    EXPECT_EQ(g_axProfiles[1].m_iDifficulty, 0);
}

// ---- Saving -------------------------------------------------------------------------------------------------

TEST_F(KXProfileSystem, TheFirstSaveWritesTheWholeFileAndTheBannerIsAttempted) {
    KX_PlayerProfile* profile = InSlot(Named(u"Ada"));
    profile->m_bChanged = true;
    ASSERT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    // The flag is cleared once the save has worked, but the record was written while it was still
    // set. That is why the profile in memory reads false here and byte 4 of the stored record
    // reads 1.
    EXPECT_FALSE(profile->m_bChanged);
    const std::vector<uint8_t> file = StoredFile();
    ASSERT_EQ(file.size(), kFileSize);
    EXPECT_EQ(Tavik_BigEndian::ReadU32(file.data() + RecordAt(0)), 59u);
    EXPECT_EQ(file[RecordAt(0) + 4], 1) << "the stored copy keeps the changed flag it had when saved";
    EXPECT_EQ(Tavik_BigEndian::ReadU16(file.data() + HeaderAt(0) + 128), u'A');
    EXPECT_EQ(Bytes(file, HeaderAt(0), 128), std::vector<uint8_t>(128, 0)) << "the 8-bit text is empty";
    // The headers of the other 31 entries must be zero, since a new file has nothing to carry
    // over.
    EXPECT_EQ(Bytes(file, HeaderAt(1), kHeaderSize * 31), std::vector<uint8_t>(kHeaderSize * 31, 0));
    EXPECT_FALSE(fs::exists(Home("profiles.tmp")));
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 1u);
}

TEST_F(KXProfileSystem, ASaveReplacesOnlyItsOwnEntryAndKeepsReservedBytes) {
    KX_PlayerProfile bram = Named(u"Bram");
    // Index 1 of the array that starts at offset 38 is byte 39 of the record, and the other
    // reserved byte is at 807. Both have to survive the way through loading, the slot and saving,
    // so the profile must carry them although they mean nothing to it.
    bram.m_aucReserved38[1] = 0x11;
    bram.m_ucReserved807 = 0x22;
    std::vector<uint8_t> file = ProfileFile({Named(u"Ada"), bram, Named(u"Cleo")});
    // Ada's entry is not the one being saved, so this byte survives only if the save starts from
    // the stored file and puts its one entry into it.
    file[HeaderAt(0) + 5] = 0x33;  // bytes the game never writes, in another entry's header
    Store(file);
    KX_ProfileSystem::Platform_GetProfileList(true);

    ASSERT_TRUE(KX_ProfileSystem::Platform_LoadProfile(0, 1));
    KX_PlayerProfile* loaded = KX_Settings::GetPlayerProfile(0);
    loaded->m_iDifficulty = 2;
    ASSERT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));

    const std::vector<uint8_t> saved = StoredFile();
    ASSERT_EQ(saved.size(), kFileSize);
    EXPECT_EQ(WithoutEntry(saved, 1), WithoutEntry(file, 1)) << "every other byte is the old file's";
    EXPECT_EQ(Tavik_BigEndian::ReadS32(saved.data() + RecordAt(1) + 332), 2);
    EXPECT_EQ(saved[RecordAt(1) + 39], 0x11);
    EXPECT_EQ(saved[RecordAt(1) + 807], 0x22);
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 3u);
}

TEST_F(KXProfileSystem, ARenamedProfileSavesOverItsOldEntry) {
    Store(ProfileFile({Named(u"Ada"), Named(u"Bram")}));
    KX_ProfileSystem::Platform_GetProfileList(true);
    ASSERT_TRUE(KX_ProfileSystem::Platform_LoadProfile(0, 1));
    // The save recognises a renamed profile by the old name kept for the selected list entry.
    // Without these two lines Bruno would match no stored name and be added as a third entry. The
    // selected entry is 1 although the profile sits in slot 0. Five units are the four letters and
    // the terminating zero.
    KX_ProfilePage::s_uSelectedProfile = 1;
    std::memcpy(KX_ProfileSystem::s_wszOldProfileName[1], u"Bram", 5 * sizeof(char16_t));
    KX_Settings::GetPlayerProfile(0)->SetName(u"Bruno");
    ASSERT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 2u);
    EXPECT_EQ(std::u16string(KX_ProfileSystem::s_axProfiles[1].m_wszName), u"Bruno");
}

TEST_F(KXProfileSystem, ASaveBeforeTheListWasReadFindsItsEntryInTheFile) {
    const std::vector<uint8_t> file = ProfileFile({Named(u"Ada"), Named(u"Bram")});
    Store(file);
    InSlot(Named(u"Cleo"));
    // The count in memory is still 0 because nothing has listed the file. A save that trusted it
    // would put Cleo into place 0, over Ada.
    ASSERT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    const std::vector<uint8_t> saved = StoredFile();
    EXPECT_EQ(WithoutEntry(saved, 2), WithoutEntry(file, 2)) << "Ada and Bram are kept, not overwritten";
    EXPECT_EQ(Tavik_BigEndian::ReadU16(saved.data() + HeaderAt(2) + 128), u'C');
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 3u);
}

TEST_F(KXProfileSystem, AFullStoreRefusesANewName) {
    KX_PlayerProfile* profile = InSlot(Named(u"P00"));
    // Fills 31 of the 32 entries, so the last free one can be checked separately. Entry 27, for
    // example, gives P, 2 and 7. No old name is recorded here, so each new name on the same
    // profile becomes a new entry instead of replacing the one before.
    for (uint32_t entry = 0; entry < 31; ++entry) {
        const char16_t name[] = {u'P', static_cast<char16_t>(u'0' + entry / 10), static_cast<char16_t>(u'0' + entry % 10), 0};
        profile->SetName(name);
        ASSERT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false)) << entry;
    }
    profile->SetName(u"Last");
    ASSERT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 32u);
    EXPECT_EQ(std::u16string(KX_ProfileSystem::s_axProfiles[31].m_wszName), u"Last");

    profile->SetName(u"One more");
    profile->m_bChanged = true;
    EXPECT_FALSE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    EXPECT_TRUE(profile->m_bChanged);
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 32u);
    // P05 is already stored, so its entry is overwritten and no free place is needed. A full store
    // refuses new names, not saves as such.
    profile->SetName(u"P05");
    EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false)) << "a stored name still saves";
}

TEST_F(KXProfileSystem, AFailedWriteIsReportedAndKeepsTheChangedFlag) {
    const std::vector<uint8_t> file = ProfileFile({Named(u"Ada")});
    Store(file);
    KX_ProfileSystem::Platform_GetProfileList(true);
    KX_PlayerProfile* profile = InSlot(Named(u"Bram"));
    profile->m_bChanged = true;

    struct Case {
        const char* label;
        flash::Operation operation;
        int32_t result;
        // How many operations of that kind fail. The two results that mean no room need 2, since
        // the save makes a second attempt after the first, while the other two end the save at
        // once.
        uint32_t count;
    };
    // A copy that runs out of room is written in place instead: only room that fails there too fails.
    const Case cases[] = {
        {"no room for the new file nor in the old", flash::Operation::Write, flash::kResultMaxBlocks, 2},
        {"no file entry left", flash::Operation::Create, flash::kResultMaxFiles, 2},
        {"the replacement fails", flash::Operation::Rename, flash::kResultUnknown, 1},
        {"the old file cannot be read", flash::Operation::Read, flash::kResultUnknown, 1},
    };
    for (const Case& test : cases) {
        flash::InjectFault(test.operation, test.result, test.count);
        EXPECT_FALSE(KX_ProfileSystem::Platform_SaveProfile(0, false)) << test.label;
        // Clears what a case may have left unused, so a leftover failure cannot hit the next case
        // and hide its own result.
        flash::ClearFaults();
        EXPECT_TRUE(profile->m_bChanged) << test.label;
        EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 1u) << test.label;
        EXPECT_EQ(StoredFile(), file) << test.label;
        EXPECT_FALSE(fs::exists(Home("profiles.tmp"))) << test.label;
    }
    // The same profile saves once the faults are gone, so the failed attempts have left nothing
    // behind that blocks a retry.
    EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    EXPECT_FALSE(profile->m_bChanged);
}

TEST_F(KXProfileSystem, ACrashBetweenWritingAndReplacingKeepsTheOldFile) {
    const std::vector<uint8_t> file = ProfileFile({Named(u"Ada"), Named(u"Bram")});
    Store(file);
    // What an interrupted save leaves: the new file half written beside the old one.
    Spit(Home("profiles.tmp"), std::vector<uint8_t>(1000, 0xAB));

    // Only profiles.bin counts when the list is read. The leftover copy is neither read nor taken
    // as a sign of damage.
    KX_ProfileSystem::Platform_GetProfileList(true);
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 2u) << "the old file is read whole";
    EXPECT_EQ(StoredFile(), file);

    // The next save starts from the old file and clears away the leftover.
    KX_PlayerProfile* profile = InSlot(Named(u"Cleo"));
    ASSERT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    EXPECT_FALSE(fs::exists(Home("profiles.tmp")));
    const std::vector<uint8_t> saved = StoredFile();
    EXPECT_EQ(WithoutEntry(saved, 2), WithoutEntry(file, 2));
    EXPECT_FALSE(profile->m_bChanged);
}

TEST_F(KXProfileSystem, ProfilesWithoutNameOrWhileDisabledAreNotStored) {
    InSlot(Named(u""));
    EXPECT_FALSE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    EXPECT_FALSE(KX_ProfileSystem::Platform_SaveProfile(2, false)) << "an empty slot";
    KX_ProfileSystem::s_bLoadSaveDisabled = true;
    KX_Settings::GetPlayerProfile(0)->SetName(u"Ada");
    // With saving switched off the call reports success and writes nothing, so its result alone
    // does not show that a profile was stored. The missing file does.
    EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    EXPECT_FALSE(fs::exists(Home("profiles.bin")));
}

// ---- Deleting -------------------------------------------------------------------------------------------------

TEST_F(KXProfileSystem, DeletingEntryZeroOfThreeMovesTheOthersDown) {
    const std::vector<uint8_t> file = ProfileFile({Named(u"Ada"), Named(u"Bram", 0), Named(u"Cleo", 2)});
    Store(file);
    KX_ProfileSystem::Platform_GetProfileList(true);
    ASSERT_TRUE(KX_ProfileSystem::Platform_DeleteProfile(0));
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 2u);
    EXPECT_EQ(std::u16string(KX_ProfileSystem::s_axProfiles[0].m_wszName), u"Bram");
    EXPECT_EQ(g_axProfiles[1].m_iDifficulty, 2);
    EXPECT_EQ(KX_ProfileSystem::s_axProfiles[2].m_wszName[0], 0);
    // The freed place is cleared to zero bytes, not filled with a default profile. A zero version
    // and an empty name mark it as unused.
    EXPECT_EQ(g_axProfiles[2].m_uVersion, 0u) << "the freed entry is zero";

    const std::vector<uint8_t> saved = StoredFile();
    ASSERT_EQ(saved.size(), kFileSize);
    // Entries 1 and 2 of the old file must now be entries 0 and 1, byte for byte, in the header
    // table and in the record table alike. Moving only one table would pair a name with another
    // player's record.
    EXPECT_EQ(Bytes(saved, HeaderAt(0), kHeaderSize * 2), Bytes(file, HeaderAt(1), kHeaderSize * 2));
    EXPECT_EQ(Bytes(saved, RecordAt(0), kRecordSize * 2), Bytes(file, RecordAt(1), kRecordSize * 2));
    EXPECT_EQ(Bytes(saved, HeaderAt(2), kHeaderSize), std::vector<uint8_t>(kHeaderSize, 0));
    EXPECT_EQ(Bytes(saved, RecordAt(2), kRecordSize), std::vector<uint8_t>(kRecordSize, 0));
}

TEST_F(KXProfileSystem, TheLastProfileCannotBeDeletedAndAFailedRewriteIsReported) {
    std::vector<uint8_t> file = ProfileFile({Named(u"Ada")});
    Store(file);
    KX_ProfileSystem::Platform_GetProfileList(true);
    EXPECT_FALSE(KX_ProfileSystem::Platform_DeleteProfile(0));
    EXPECT_EQ(StoredFile(), file);

    file = ProfileFile({Named(u"Ada"), Named(u"Bram")});
    Store(file);
    KX_ProfileSystem::Platform_GetProfileList(true);
    for (const flash::Operation operation : {flash::Operation::Write, flash::Operation::Rename}) {
        // kResultUnknown is not a lack of room, so the delete should give up instead of turning to
        // the live file. The checks that follow need the list in memory to change only after the
        // file has been replaced: had Ada been taken out first, the count would be 1 with two
        // profiles still stored.
        flash::InjectFault(operation, flash::kResultUnknown);
        EXPECT_FALSE(KX_ProfileSystem::Platform_DeleteProfile(0));
        flash::ClearFaults();
        EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 2u);
        EXPECT_EQ(std::u16string(KX_ProfileSystem::s_axProfiles[0].m_wszName), u"Ada");
        EXPECT_EQ(StoredFile(), file);
    }
}

// ---- Room -------------------------------------------------------------------------------------------------------

TEST_F(KXProfileSystem, TooLittleRoomOpensItsPageAndSwitchesSavingOff) {
    struct Case {
        const char* label;
        flash::Capacity capacity;
        flash::HostRoom host;
        int32_t page;
    };
    // Each case is short of one thing only, so the page shown tells which limit was noticed.
    // Blocks and file entries can run out on the simulated memory and on the host disk behind it,
    // and either source must lead to the same page.
    flash::Capacity noBlocks;
    noBlocks.homeBlocks = 2;
    flash::Capacity noFiles;
    noFiles.homeFiles = 1;
    const flash::HostRoom plenty;
    const Case cases[] = {
        {"room enough", flash::Capacity{}, plenty, -1},
        {"too few blocks", noBlocks, plenty, KX_ProfileSystem::kPageNoRoomBlocks},
        {"too few files", noFiles, plenty, KX_ProfileSystem::kPageNoRoomFiles},
        // The host disk under the store is the rest of the console's memory.
        {"a nearly full host disk", flash::Capacity{}, {3 * flash::kBlockSize, 100}, KX_ProfileSystem::kPageNoRoomBlocks},
        {"one free file entry on the host", flash::Capacity{}, {1u << 30, 1}, KX_ProfileSystem::kPageNoRoomFiles},
    };
    for (const Case& test : cases) {
        // The error page and the switch that turns saving off are static and would carry over from
        // the case before.
        KX_ProfileSystem::Reset();
        flash::SetCapacity(test.capacity);
        SetHostRoom(test.host.freeBytes, test.host.freeFiles);
        EXPECT_EQ(KX_ProfileSystem::Platform_IsEnoughSaveSpaceFree(), test.page == -1) << test.label;
        EXPECT_EQ(KX_ProfileSystem::s_iLastErrorPage, test.page) << test.label;
        EXPECT_EQ(KX_ProfileSystem::s_bLoadSaveDisabled, test.page != -1) << test.label;
    }
    // With the file there, there is nothing more to ask, even while it cannot be opened.
    Store(ProfileFile({Named(u"Ada")}));
    KX_ProfileSystem::Reset();
    // The last case's host answer, a single free file entry, is still in force. Without the file
    // this check would fail, so the result shows that its presence alone settles the question.
    EXPECT_TRUE(KX_ProfileSystem::Platform_IsEnoughSaveSpaceFree());
    flash::SetCapacity(noBlocks);
    // The check must go by whether the file is there, not by whether it opens. Otherwise a passing
    // read error on a nearly full memory would switch saving off for a player who has a file.
    flash::InjectHostError(flash::HostCall::Open, EIO);
    EXPECT_TRUE(KX_ProfileSystem::Platform_IsEnoughSaveSpaceFree());
    EXPECT_EQ(KX_ProfileSystem::s_iLastErrorPage, -1);
    EXPECT_FALSE(KX_ProfileSystem::s_bLoadSaveDisabled);
}

// ---- Saving where the memory is nearly full -------------------------------------------------------------------

// Where the memory has no room for the second file a save writes and renames over the live one, the
// change goes into the live file instead: a save lands wherever the console's own in-place write would.
TEST_F(KXProfileSystem, WithoutRoomForTheCopyASaveOrDeleteIsWrittenIntoTheFile) {
    struct Case {
        const char* label;
        uint32_t otherFiles;      // one-byte files beside profiles.bin and banner.bin
        uint64_t bigFileBlocks;   // one file of this many blocks beside them
        flash::HostRoom host;
    };
    const Case cases[] = {
        {"30 other files", 30, 0, {}},
        {"a 1,020-block file", 0, 1020, {}},
        {"a host disk under two blocks free", 0, 0, {2 * flash::kBlockSize - 1, 100}},
        {"no free file entry on the host", 0, 0, {1u << 30, 0}},
    };
    for (const Case& test : cases) {
        // TearDown runs only after the last case, so the folder and the static state are cleared
        // by hand here. Files left by one case would use up room in the next.
        for (const auto& entry : fs::directory_iterator(m_scratch.Path())) {
            fs::remove_all(entry.path());
        }
        flash::ResetForTests();
        flash::SetFolder(m_scratch.Path());
        KX_ProfileSystem::Reset();
        KX_Settings::DeleteAllPlayerProfiles();
        const std::vector<uint8_t> file = ProfileFile({Named(u"Ada"), Named(u"Bram")});
        Store(file);
        Spit(Home("banner.bin"), std::vector<uint8_t>(Tavik_Wii_NAND::uBANNER_WRITE_SIZE, 0x42));
        for (uint32_t other = 0; other < test.otherFiles; ++other) {
            Spit(Home(("other" + std::to_string(other)).c_str()), {1});
        }
        if (test.bigFileBlocks != 0) {
            // resize_file works only on a file that exists, so an empty one is made first.
            Spit(Home("big.bin"), {});
            fs::resize_file(Home("big.bin"), test.bigFileBlocks * flash::kBlockSize);  // sparse: no disk used
        }
        SetHostRoom(test.host.freeBytes, test.host.freeFiles);
        uint32_t answer = 0;
        ASSERT_EQ(flash::Check(2, 1, &answer), flash::kResultOk);
        // Asks for the 2 blocks and 1 file the copy would need; any answer other than 0 means they
        // are not there. If the copy did fit, the saves below would take the ordinary route and
        // the case would prove nothing about writing in place.
        ASSERT_NE(answer, 0u) << test.label << ": the copy must not fit";

        KX_ProfileSystem::Platform_GetProfileList(true);
        ASSERT_TRUE(KX_ProfileSystem::Platform_LoadProfile(0, 1));
        KX_PlayerProfile* bram = KX_Settings::GetPlayerProfile(0);
        bram->m_iDifficulty = 2;
        bram->m_bChanged = true;
        EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false)) << test.label;
        EXPECT_FALSE(bram->m_bChanged) << test.label;
        // Bram changed an entry that exists, and Cleo needs a new one. The file already has its
        // full size, so neither write changes its length. Slot 1 is used so that Bram stays in
        // slot 0.
        KX_PlayerProfile* cleo = InSlot(Named(u"Cleo"), 1);
        EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(1, false)) << test.label;
        EXPECT_FALSE(cleo->m_bChanged) << test.label;

        std::vector<uint8_t> saved = StoredFile();
        ASSERT_EQ(saved.size(), kFileSize) << test.label;
        // Bram's entry and Cleo's new one are masked on both sides. What remains is Ada's entry
        // and the unused ones, which an in-place write must not touch.
        EXPECT_EQ(WithoutEntry(WithoutEntry(saved, 1), 2), WithoutEntry(WithoutEntry(file, 1), 2)) << test.label;
        EXPECT_EQ(Tavik_BigEndian::ReadS32(saved.data() + RecordAt(1) + 332), 2) << test.label;
        EXPECT_EQ(Tavik_BigEndian::ReadU16(saved.data() + HeaderAt(2) + 128), u'C') << test.label;
        EXPECT_FALSE(fs::exists(Home("profiles.tmp"))) << test.label;

        // A delete rewrites several entries, not one, and still has to fit into the live file.
        // Afterwards Bram is at place 0, Cleo at 1, and place 2 is zero.
        ASSERT_TRUE(KX_ProfileSystem::Platform_DeleteProfile(0)) << test.label;
        saved = StoredFile();
        EXPECT_EQ(Tavik_BigEndian::ReadU16(saved.data() + HeaderAt(0) + 128), u'B') << test.label;
        EXPECT_EQ(Tavik_BigEndian::ReadU16(saved.data() + HeaderAt(1) + 128), u'C') << test.label;
        EXPECT_EQ(Bytes(saved, HeaderAt(2), kHeaderSize), std::vector<uint8_t>(kHeaderSize, 0)) << test.label;

        // What the next start reads.
        KX_ProfileSystem::Reset();
        KX_ProfileSystem::Platform_GetProfileList(true);
        EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 2u) << test.label;
        EXPECT_EQ(KX_ProfileSystem::s_iLastErrorPage, -1) << test.label;
        EXPECT_EQ(g_axProfiles[0].m_iDifficulty, 2) << test.label;
    }
}

// A close or a sync that fails means the new file may never reach the disk: the save has failed, the old
// file stays under its name, and the profile stays unsaved.
TEST_F(KXProfileSystem, ASaveWhoseFileCannotBeCommittedHasFailed) {
    const std::vector<uint8_t> file = ProfileFile({Named(u"Ada")});
    Store(file);
    KX_ProfileSystem::Platform_GetProfileList(true);
    KX_PlayerProfile* profile = InSlot(Named(u"Bram"));
    profile->m_bChanged = true;
    for (const flash::HostCall call : {flash::HostCall::Close, flash::HostCall::Sync}) {
        const char* label = call == flash::HostCall::Close ? "EIO at the close" : "EIO at the sync";
        // Each error is spent by the one save it makes fail, so the second round meets only the
        // sync error and the last save below meets none.
        flash::InjectHostError(call, EIO);
        EXPECT_FALSE(KX_ProfileSystem::Platform_SaveProfile(0, false)) << label;
        EXPECT_TRUE(profile->m_bChanged) << label;
        EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 1u) << label;
        EXPECT_EQ(StoredFile(), file) << label;
        EXPECT_FALSE(fs::exists(Home("profiles.tmp"))) << label;
    }
    EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    EXPECT_FALSE(profile->m_bChanged);
}

// A pipe where the profile file should be neither holds the profile page (nothing ever writes to it) nor
// is read or replaced: it counts as no file, and a save is refused and logged.
TEST_F(KXProfileSystem, APipeAtTheProfileFileNeitherHangsNorIsTaken) {
    ASSERT_EQ(mkfifo(Home("profiles.bin").c_str(), 0600), 0);
    // Opening a pipe for reading normally waits until someone opens it for writing. That this call
    // returns at all is therefore part of the check.
    KX_ProfileSystem::Platform_GetProfileList(true);
    EXPECT_TRUE(KX_ProfileSystem::s_bProfileListRead);
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 0u);
    EXPECT_EQ(KX_ProfileSystem::s_iLastErrorPage, -1);
    EXPECT_TRUE(KX_ProfileSystem::Platform_IsEnoughSaveSpaceFree());
    InSlot(Named(u"Ada"));
    EXPECT_FALSE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    // A rename over the path would have put an ordinary file where the pipe was, so it must still
    // be a pipe after the refused save.
    EXPECT_TRUE(fs::is_fifo(Home("profiles.bin")));
    EXPECT_FALSE(fs::exists(Home("profiles.tmp")));
}

// Under a file-size limit the host would end the game at the save with a signal. The save lands in place
// where its bytes lie under the limit, is refused whole (the header is never written without its record)
// where they do not, and without a profile file the room check shows the full-memory page. Run in a child
// process, which takes the limit and the signal's default action with it.
TEST_F(KXProfileSystem, UnderAFileSizeLimitASaveLandsOrIsRefusedWholeWithoutASignal) {
    std::vector<KX_PlayerProfile> twelve;
    for (uint32_t entry = 0; entry < 12; ++entry) {
        const char16_t name[] = {u'P', static_cast<char16_t>(u'0' + entry / 10),
                                 static_cast<char16_t>(u'0' + entry % 10), 0};
        twelve.push_back(Named(name));
    }
    // An initializer_list cannot be made from a vector, so the twelve profiles are written out one
    // by one.
    const std::vector<uint8_t> file = ProfileFile({twelve[0], twelve[1], twelve[2], twelve[3], twelve[4], twelve[5],
                                                   twelve[6], twelve[7], twelve[8], twelve[9], twelve[10], twelve[11]});
    Store(file);
    // Runs in the forked child, where a failed expectation would not reach the parent. Each step
    // therefore ends with its own exit code, 9 to 15, and the code in the failure report names the
    // step. _exit leaves without running exit handlers or flushing output buffers inherited from
    // the parent.
    const auto saveUnderTheLimit = [&] {
        // The child's own log lines go nowhere: this program's output may be a file already past the
        // limit, where the child's next line would raise the very signal the saves must keep away.
        const int nowhere = open("/dev/null", O_WRONLY);
        if (nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0) {
            _exit(9);
        }
        close(nowhere);
        // An ignored signal is inherited by a child and would hide the fault being looked for.
        // With the default action, one write past the limit ends the child and the parent sees a
        // signal instead of exit code 0.
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit limit {};
        limit.rlim_cur = 16384;  // entries 0 to 11 lie below it, entry 12's record does not
        limit.rlim_max = 16384;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            _exit(10);
        }
        KX_ProfileSystem::Platform_GetProfileList(true);
        if (KX_ProfileSystem::s_uNumProfiles != 12 || !KX_ProfileSystem::Platform_LoadProfile(0, 1)) {
            _exit(11);
        }
        KX_Settings::GetPlayerProfile(0)->m_iDifficulty = 2;
        // A full copy would be longer than the limit, so this save can only succeed by writing
        // into the file that is there. Entry 1 lies wholly below 16384.
        if (!KX_ProfileSystem::Platform_SaveProfile(0, false)) {
            _exit(12);
        }
        const std::vector<uint8_t> afterFirst = StoredFile();
        if (Tavik_BigEndian::ReadS32(afterFirst.data() + RecordAt(1) + 332) != 2 ||
            WithoutEntry(afterFirst, 1) != WithoutEntry(file, 1)) {
            _exit(13);
        }
        // The new name needs entry 12, whose header lies below the limit while its record reaches
        // past it. Writing the header first and failing at the record would leave a name without a
        // profile, so the file has to equal the earlier copy exactly.
        KX_Settings::GetPlayerProfile(0)->SetName(u"New");
        if (KX_ProfileSystem::Platform_SaveProfile(0, false) || StoredFile() != afterFirst) {
            _exit(14);
        }
        // With no file left, the room check has to ask whether a whole new one could be written.
        // The limit rules that out even though the disk has space.
        fs::remove(Home("profiles.bin"));
        KX_ProfileSystem::Reset();
        if (KX_ProfileSystem::Platform_IsEnoughSaveSpaceFree() ||
            KX_ProfileSystem::s_iLastErrorPage != KX_ProfileSystem::kPageNoRoomBlocks) {
            _exit(15);
        }
        _exit(0);
    };
    // The fast style forks and goes straight on, so the child has the stored file and the captured
    // variables as they are here. The other style would start the program again and run the test
    // from its beginning. The flag is global, so the old value is put back afterwards.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(saveUnderTheLimit(), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// ---- Creating profiles -----------------------------------------------------------------------------------------

void SetTempName(const char16_t* name) {
    // Clearing first removes the tail of a longer name and also supplies the terminating zero,
    // since length does not count it. The name must leave room for that zero in the buffer.
    std::memset(KX_ProfilePage::s_wszTempName, 0, sizeof KX_ProfilePage::s_wszTempName);
    std::memcpy(KX_ProfilePage::s_wszTempName, name, std::char_traits<char16_t>::length(name) * sizeof(char16_t));
}

TEST_F(KXProfileSystem, CreatingTrimsTheNameAndRefusesEmptyAndTakenNames) {
    Store(ProfileFile({Named(u"Ada")}));
    KX_ProfileSystem::Platform_GetProfileList(true);

    SetTempName(u"  Bram  ");
    ASSERT_TRUE(KX_ProfileSystem::CheckCreateProfile(nullptr, 0));
    const KX_PlayerProfile* profile = KX_Settings::GetPlayerProfile(0);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(std::u16string(profile->GetName()), u"Bram");
    EXPECT_TRUE(profile->m_bChanged);
    EXPECT_FALSE(profile->IsUnlocked());
    EXPECT_EQ(KX_ProfilePage::s_eMode, 3);

    // Trimming comes before the other checks: four spaces become an empty name, and the next name,
    // with its leading space, becomes the stored Ada. Compared untrimmed, both would pass as new
    // names.
    SetTempName(u"    ");
    EXPECT_FALSE(KX_ProfileSystem::CheckCreateProfile(nullptr, 1));
    SetTempName(u" Ada");
    EXPECT_FALSE(KX_ProfileSystem::CheckCreateProfile(nullptr, 1));
    EXPECT_EQ(KX_Settings::GetPlayerProfile(1), nullptr);
}

TEST_F(KXProfileSystem, TheBuiltInNamesWorkInAnyCaseAndAreNeverLogged) {
    // Capture starts before the first name is entered, so the lines logged while creating, saving
    // and listing are all searched.
    testing::internal::CaptureStdout();
    SetTempName(u"wExL947");
    ASSERT_TRUE(KX_ProfileSystem::CheckCreateProfile(nullptr, 0));
    const KX_PlayerProfile* unlocked = KX_Settings::GetPlayerProfile(0);
    EXPECT_TRUE(unlocked->IsUnlocked());
    EXPECT_TRUE(unlocked->IsAnyCheatAvailable(false));
    EXPECT_EQ(unlocked->m_uTotalSalvage, 250000u);
    EXPECT_EQ(unlocked->m_iHighestLevelCompleted, 12);
    EXPECT_EQ(unlocked->m_iHintsShown, 0);
    EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));

    SetTempName(u"Klavens Dumit");
    // Slot 0 is used again, so the first profile is replaced and the pointer to it must not be
    // used from here on. It was saved before, which is why two profiles are listed at the end.
    ASSERT_TRUE(KX_ProfileSystem::CheckCreateProfile(nullptr, 0));
    const KX_PlayerProfile* mirrored = KX_Settings::GetPlayerProfile(0);
    EXPECT_FALSE(mirrored->IsUnlocked());
    EXPECT_TRUE(mirrored->m_abCheatAvailable[KX_CheatSystem::CHEAT_MIRRORED_WORLD]) << "applied as slot 0's profile";
    EXPECT_TRUE(KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_MIRRORED_WORLD]);
    EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    // Reading the list again from the file gives the loading code its chance to log the names too,
    // before the capture ends.
    KX_ProfileSystem::Reset();
    KX_ProfileSystem::Platform_GetProfileList(true);
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 2u);

    const std::string log = testing::internal::GetCapturedStdout();
    // An empty log would pass the searches below without showing anything, so there must be some
    // output first.
    EXPECT_FALSE(log.empty());
    for (const char* name : KX_ProfileCode::s_apszNames) {
        std::string upper(name);
        EXPECT_EQ(log.find(upper), std::string::npos) << log;
    }
    // The search is case-sensitive and the loop above looks for the names as the table spells
    // them. The spellings typed in this test differ from those, so they are looked for separately,
    // by their beginnings.
    EXPECT_EQ(log.find("wExL"), std::string::npos);
    EXPECT_EQ(log.find("Klavens"), std::string::npos);
}

}  // namespace KX_ProfileSystem_test_scope
}  // namespace
