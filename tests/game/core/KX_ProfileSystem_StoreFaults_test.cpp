// The profile store when the flash memory fails under it: a change that reached profiles.bin but could not
// be committed, a list in memory that no longer means what the file holds, and the second file of a safe
// save that cannot be made. Every profile is made and changed through the game's own save, load and delete.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/flash.h"
#include "engine/platform/Tavik_Wii_NAND.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_ProfilePage.h"
#include "tools/lib/ScratchDisc.h"

namespace flash = console::flash;
namespace fs = std::filesystem;

namespace {
namespace KX_ProfileSystem_StoreFaults_test_scope {

// A stored profile as the list shows it: its name and one field a save changes.
struct Listed {
    std::u16string name;
    int32_t difficulty;
    bool operator==(const Listed& other) const = default;
};

void PrintTo(const Listed& listed, std::ostream* out) {
    *out << std::string(listed.name.begin(), listed.name.end()) << "/" << listed.difficulty;
}

std::vector<Listed> ListInMemory() {
    std::vector<Listed> list;
    for (uint32_t entry = 0; entry < KX_ProfileSystem::s_uNumProfiles; ++entry) {
        list.push_back({KX_ProfileSystem::s_axProfiles[entry].m_wszName, g_axProfiles[entry].m_iDifficulty});
    }
    return list;
}

// What the next start of the game reads from the file (the tables are read again from it).
std::vector<Listed> ListInTheFile() {
    KX_ProfileSystem::Reset();
    KX_ProfileSystem::Platform_GetProfileList(true);
    EXPECT_EQ(KX_ProfileSystem::s_iLastErrorPage, -1);
    return ListInMemory();
}

// The profile store's tables as this run holds them, taken and put back whole.
struct TablesInMemory {
    std::vector<KX_ProfileHeader> headers{KX_ProfileSystem::s_axProfiles, std::end(KX_ProfileSystem::s_axProfiles)};
    std::vector<KX_PlayerProfile> records{g_axProfiles, std::end(g_axProfiles)};
    std::vector<uint32_t> places{KX_ProfileSystem::s_auFileIndex, std::end(KX_ProfileSystem::s_auFileIndex)};
    uint32_t count = KX_ProfileSystem::s_uNumProfiles;
    bool read = KX_ProfileSystem::s_bProfileListRead;

    void PutBack() const {
        std::copy(headers.begin(), headers.end(), KX_ProfileSystem::s_axProfiles);
        std::copy(records.begin(), records.end(), g_axProfiles);
        std::copy(places.begin(), places.end(), KX_ProfileSystem::s_auFileIndex);
        KX_ProfileSystem::s_uNumProfiles = count;
        KX_ProfileSystem::s_bProfileListRead = read;
    }
};

// The same, leaving the tables in memory as they were, so that the game goes on with its own.
std::vector<Listed> ListInTheFileLeavingMemory() {
    const TablesInMemory tables;
    const std::vector<Listed> list = ListInTheFile();
    tables.PutBack();
    return list;
}

class KXProfileStoreFaults : public testing::Test {
protected:
    void SetUp() override {
        flash::ResetForTests();
        fs::create_directory(m_home);
        flash::SetFolder(m_home);
        Tavik_Wii_NAND::s_eState = Tavik_Wii_NAND::eNAND_STATE_IDLE;
        KX_ProfileSystem::Reset();
        KX_Settings::DeleteAllPlayerProfiles();
        KX_Settings::s_eGameType = 0;
        KX_ProfilePage::s_uSelectedProfile = 0;
    }
    void TearDown() override {
        KX_Settings::DeleteAllPlayerProfiles();
        KX_ProfileSystem::Reset();
        flash::ResetForTests();
    }

    std::string Home(const char* name) const { return m_home + "/" + name; }

    // Empties the store and the game's state between the cases of a table.
    void StartAgain() {
        for (const auto& entry : fs::directory_iterator(m_scratch.Path())) {
            fs::remove_all(entry.path());
        }
        fs::create_directory(m_home);
        flash::ResetForTests();
        flash::SetFolder(m_home);
        KX_ProfileSystem::Reset();
        KX_Settings::DeleteAllPlayerProfiles();
    }

    // Ada, Bram and Cleo made and saved through slot 1, the game started again (the list read from the file)
    // and Bram loaded into slot 0: Bram is playing.
    KX_PlayerProfile* StoreAdaBramCleoWithBramPlaying() {
        for (const char16_t* name : {u"Ada", u"Bram", u"Cleo"}) {
            KX_PlayerProfile* const profile = new KX_PlayerProfile(1, false);
            profile->SetName(name);
            KX_Settings::SetPlayerProfile(profile, 1);
            EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(1, false));
        }
        KX_Settings::DeleteAllPlayerProfiles();
        KX_ProfileSystem::Reset();
        KX_ProfileSystem::Platform_GetProfileList(true);
        EXPECT_EQ(ListInMemory(), (std::vector<Listed>{{u"Ada", 1}, {u"Bram", 1}, {u"Cleo", 1}}));
        EXPECT_TRUE(KX_ProfileSystem::Platform_LoadProfile(0, 1));
        return KX_Settings::GetPlayerProfile(0);
    }

    // As above, and then another run of the game on the same folder stores Dora: the file holds Ada, Bram,
    // Cleo and Dora, while this run's list still holds the first three.
    KX_PlayerProfile* StoreAdaBramCleoWithBramPlayingAndDoraBehindTheList() {
        KX_PlayerProfile* const bram = StoreAdaBramCleoWithBramPlaying();
        const TablesInMemory thisRun;
        KX_PlayerProfile* const dora = new KX_PlayerProfile(1, false);
        dora->SetName(u"Dora");
        KX_Settings::SetPlayerProfile(dora, 1);
        EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(1, false));
        delete KX_Settings::s_apxPlayerProfiles[1];
        KX_Settings::s_apxPlayerProfiles[1] = nullptr;
        thisRun.PutBack();
        EXPECT_EQ(ListInTheFileLeavingMemory(),
                  (std::vector<Listed>{{u"Ada", 1}, {u"Bram", 1}, {u"Cleo", 1}, {u"Dora", 1}}));
        return bram;
    }

    std::vector<uint8_t> ReadHome(const char* name) const {
        std::ifstream in(Home(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Takes back an injected failure that no request met, keeping the store's folder.
    void ClearInjectedFailures() {
        flash::ResetForTests();
        flash::SetFolder(m_home);
    }

    tools::ScratchDisc m_scratch;
    std::string m_home = m_scratch.Path() + "/home";  // the store's folder; the scratch holds what is outside it
};

// ---- A change that reached the file although a sync or close failed ---------------------------------------

// With Ada, Bram and Cleo stored and Bram playing, Ada is deleted and Bram saved while one sync or close of
// the flash memory fails: each one in turn, through the safe copy and, on a crowded store, in place. The
// list in memory is what the file holds after each step, the delete reports whether Ada left the list, and
// no profile but the one changed is ever lost: Cleo is kept, and Bram holds what was saved.
TEST_F(KXProfileStoreFaults, ADeleteThenASaveKeepEveryOtherProfileWhicheverCommitFails) {
    struct Mode {
        const char* label;
        bool crowded;  // no room for the second file: every change is written in place
    };
    const Mode modes[] = {{"safe copy", false}, {"in place", true}};
    // In order: the copy's close and the folder's sync after its rename (twice), or the closes in place
    // (the delete's whole file, then the save's record and header).
    for (const Mode& mode : modes) {
        for (const flash::HostCall call : {flash::HostCall::Sync, flash::HostCall::Close}) {
            for (uint32_t after = 0; after < 4; ++after) {
                const std::string label = std::string(mode.label) + (call == flash::HostCall::Sync ? ", sync " : ", close ") +
                                          std::to_string(after + 1) + " fails";
                StartAgain();
                KX_PlayerProfile* const bram = StoreAdaBramCleoWithBramPlaying();
                if (mode.crowded) {
                    flash::Capacity crowded;
                    crowded.homeFiles = 1;  // profiles.bin alone
                    flash::SetCapacity(crowded);
                }
                flash::InjectHostError(call, EIO, 1, after);

                const bool deleted = KX_ProfileSystem::Platform_DeleteProfile(0);
                const std::vector<Listed> afterDelete = deleted ? std::vector<Listed>{{u"Bram", 1}, {u"Cleo", 1}}
                                                                : std::vector<Listed>{{u"Ada", 1}, {u"Bram", 1}, {u"Cleo", 1}};
                EXPECT_EQ(ListInMemory(), afterDelete) << label;
                EXPECT_EQ(ListInTheFileLeavingMemory(), afterDelete) << label;

                bram->m_iDifficulty = 2;
                bram->m_bChanged = true;
                const bool saved = KX_ProfileSystem::Platform_SaveProfile(0, false);
                EXPECT_EQ(bram->m_bChanged, !saved) << label << ": an unconfirmed save stays to be saved again";
                // Whether or not a failed save reached the file, the list in memory is what the file holds.
                const std::vector<Listed> inTheFile = ListInTheFileLeavingMemory();
                EXPECT_EQ(ListInMemory(), inTheFile) << label;
                std::vector<Listed> expected = afterDelete;
                for (Listed& listed : expected) {
                    if (listed.name == u"Bram") {
                        listed.difficulty = 2;
                    }
                }
                if (saved) {
                    EXPECT_EQ(inTheFile, expected) << label;
                    continue;
                }
                // The next save, with nothing failing, lands where the file keeps Bram.
                EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false)) << label;
                EXPECT_EQ(ListInMemory(), expected) << label;
                EXPECT_EQ(ListInTheFile(), expected) << label;
            }
        }
    }
}

// The two failures the delete meets most: the folder's sync after the rename of the safe copy, and the sync
// of the write in place on a crowded store. Both leave Ada out of the file, so the list in memory leaves
// her out at once, and the next save writes Bram where the file now keeps him, not over Cleo.
TEST_F(KXProfileStoreFaults, ADeleteWhoseCommitFailsIsTakenAsMade) {
    struct Case {
        const char* label;
        bool crowded;
        uint32_t after;  // syncs that pass first
    };
    const Case cases[] = {{"the folder's sync after the rename", false, 1}, {"the sync in place", true, 0}};
    for (const Case& test : cases) {
        StartAgain();
        KX_PlayerProfile* const bram = StoreAdaBramCleoWithBramPlaying();
        if (test.crowded) {
            flash::Capacity crowded;
            crowded.homeFiles = 1;
            flash::SetCapacity(crowded);
        }
        flash::InjectHostError(flash::HostCall::Sync, EIO, 1, test.after);
        EXPECT_TRUE(KX_ProfileSystem::Platform_DeleteProfile(0)) << test.label << ": Ada has left the list";
        EXPECT_EQ(ListInMemory(), (std::vector<Listed>{{u"Bram", 1}, {u"Cleo", 1}})) << test.label;

        bram->m_iDifficulty = 2;
        EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false)) << test.label;
        EXPECT_EQ(ListInTheFile(), (std::vector<Listed>{{u"Bram", 2}, {u"Cleo", 1}})) << test.label;
        EXPECT_FALSE(fs::exists(Home("profiles.tmp"))) << test.label;
    }
}

// ---- A list that no longer means what the file holds -----------------------------------------------------

// The file changed behind the list (another run of the game deleted Ada from it): a save reads the list
// again before it writes by its places, and a delete chosen from the old list is refused.
TEST_F(KXProfileStoreFaults, AListOutOfStepWithTheFileIsReadAgainBeforeAnythingIsWritten) {
    StoreAdaBramCleoWithBramPlaying();
    const std::string withAda = Home("with-ada.bin");
    const std::string withoutAda = Home("without-ada.bin");
    fs::copy_file(Home("profiles.bin"), withAda);
    ASSERT_TRUE(KX_ProfileSystem::Platform_DeleteProfile(0));
    fs::copy_file(Home("profiles.bin"), withoutAda);

    // This run still lists Ada, Bram and Cleo, with Bram playing, when the file loses Ada.
    const auto listStaleThenLoseAda = [&] {
        fs::copy_file(withAda, Home("profiles.bin"), fs::copy_options::overwrite_existing);
        KX_ProfileSystem::Reset();
        KX_ProfileSystem::Platform_GetProfileList(true);
        ASSERT_TRUE(KX_ProfileSystem::Platform_LoadProfile(0, 1));
        fs::copy_file(withoutAda, Home("profiles.bin"), fs::copy_options::overwrite_existing);
    };

    listStaleThenLoseAda();
    KX_Settings::GetPlayerProfile(0)->m_iDifficulty = 2;
    EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    EXPECT_EQ(ListInMemory(), (std::vector<Listed>{{u"Bram", 2}, {u"Cleo", 1}}));
    EXPECT_EQ(ListInTheFile(), (std::vector<Listed>{{u"Bram", 2}, {u"Cleo", 1}}));

    listStaleThenLoseAda();
    EXPECT_FALSE(KX_ProfileSystem::Platform_DeleteProfile(1)) << "Bram, in the old list, is Cleo's place now";
    EXPECT_EQ(ListInMemory(), (std::vector<Listed>{{u"Bram", 1}, {u"Cleo", 1}})) << "the list is read again";
    EXPECT_EQ(ListInTheFile(), (std::vector<Listed>{{u"Bram", 1}, {u"Cleo", 1}}));
}

// ---- A file that is there but cannot be opened or read now ------------------------------------------------

// The stored-profile walk: Ada, Bram and Cleo stored and Bram playing, the file holding Dora as well when
// Bram is saved, and one open of the flash memory failing with EIO. A save that cannot read the file it
// would write over, or whose list read again still does not mean what the file holds, writes nothing and
// keeps this run's list; the next save, with nothing failing, finds Bram's place in the file. A delete
// chosen from the stale list is never carried out.
TEST_F(KXProfileStoreFaults, AFailedOpenInASaveOrDeleteWritesNothingAndLosesNoProfile) {
    const std::vector<Listed> allFour = {{u"Ada", 1}, {u"Bram", 1}, {u"Cleo", 1}, {u"Dora", 1}};
    const std::vector<Listed> bramSaved = {{u"Ada", 1}, {u"Bram", 2}, {u"Cleo", 1}, {u"Dora", 1}};
    const std::vector<Listed> thisRunsList = {{u"Ada", 1}, {u"Bram", 1}, {u"Cleo", 1}};
    struct Case {
        const char* label;
        bool deleteAda;      // else Bram is saved
        uint32_t opensFirst;  // opens that pass before the one that fails; kNoFailure: none fails
    };
    constexpr uint32_t kNoFailure = 99;
    // A save measures the file and reads it, finds the list out of step, and reads the list again (its
    // third open) before it measures and reads the file once more.
    const Case cases[] = {
        {"a save, nothing failing", false, kNoFailure},
        {"a save, the first open failing", false, 0},
        {"a save, the re-read's open failing", false, 2},
        {"a delete, the first open failing", true, 0},
        {"a delete, nothing failing", true, kNoFailure},
    };
    for (const Case& test : cases) {
        StartAgain();
        KX_PlayerProfile* const bram = StoreAdaBramCleoWithBramPlayingAndDoraBehindTheList();
        if (test.opensFirst != kNoFailure) {
            flash::InjectHostError(flash::HostCall::Open, EIO, 1, test.opensFirst);
        }
        if (test.deleteAda) {
            EXPECT_FALSE(KX_ProfileSystem::Platform_DeleteProfile(0)) << test.label << ": Ada's place in the list is stale";
            EXPECT_EQ(ListInTheFileLeavingMemory(), allFour) << test.label;
            continue;
        }
        bram->m_iDifficulty = 2;
        bram->m_bChanged = true;
        const bool saved = KX_ProfileSystem::Platform_SaveProfile(0, false);
        EXPECT_EQ(saved, test.opensFirst == kNoFailure) << test.label;
        EXPECT_EQ(bram->m_bChanged, !saved) << test.label;
        EXPECT_EQ(KX_ProfileSystem::s_iLastErrorPage, -1) << test.label << ": nothing is shown";
        if (saved) {
            EXPECT_EQ(ListInMemory(), bramSaved) << test.label;
            EXPECT_EQ(ListInTheFile(), bramSaved) << test.label;
            continue;
        }
        EXPECT_EQ(ListInTheFileLeavingMemory(), allFour) << test.label << ": the file is as it was";
        EXPECT_EQ(ListInMemory(), thisRunsList) << test.label << ": so is the list";
        EXPECT_FALSE(fs::exists(Home("profiles.tmp"))) << test.label;

        EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false)) << test.label;
        EXPECT_EQ(ListInMemory(), bramSaved) << test.label;
        EXPECT_EQ(ListInTheFile(), bramSaved) << test.label;
    }
}

// Whichever single open or read of the flash memory fails, in a save of Bram or a delete of Ada from the
// stale list, through the safe copy or in place: Ada, Cleo and Dora stay in the file in their places, Bram
// holds what was stored or what was saved (a save that says so holds the latter), and the next save lands.
// Each call of the request fails in turn until one runs with no call left to meet the failure.
TEST_F(KXProfileStoreFaults, NoSingleFailedOpenOrReadLosesAProfileTheChangeDidNotTouch) {
    const std::vector<Listed> allFour = {{u"Ada", 1}, {u"Bram", 1}, {u"Cleo", 1}, {u"Dora", 1}};
    const std::vector<Listed> bramSaved = {{u"Ada", 1}, {u"Bram", 2}, {u"Cleo", 1}, {u"Dora", 1}};
    // The walk is made once through the game's own saves; each case starts from its file, list and Bram.
    StoreAdaBramCleoWithBramPlayingAndDoraBehindTheList();
    const std::vector<uint8_t> walksFile = ReadHome("profiles.bin");
    const TablesInMemory walksList;
    const KX_PlayerProfile walksBram = *KX_Settings::GetPlayerProfile(0);
    constexpr uint32_t kMostCalls = 40;  // far more than a save makes: a sweep that never ends fails

    for (const bool crowded : {false, true}) {
        for (const flash::HostCall call : {flash::HostCall::Open, flash::HostCall::Read}) {
            for (const bool deleting : {false, true}) {
                bool failureMet = true;
                for (uint32_t passing = 0; failureMet; ++passing) {
                    ASSERT_LT(passing, kMostCalls);
                    const std::string label = std::string(crowded ? "in place, " : "safe copy, ") +
                                              (deleting ? "delete, " : "save, ") +
                                              (call == flash::HostCall::Open ? "open " : "read ") +
                                              std::to_string(passing + 1) + " fails";
                    StartAgain();
                    m_scratch.WriteFile("home/profiles.bin", walksFile);
                    walksList.PutBack();
                    KX_PlayerProfile* const bram = new KX_PlayerProfile(walksBram);
                    KX_Settings::s_apxPlayerProfiles[0] = bram;
                    if (crowded) {
                        flash::Capacity onlyTheProfileFile;
                        onlyTheProfileFile.homeFiles = 1;
                        flash::SetCapacity(onlyTheProfileFile);
                    }
                    flash::InjectHostError(call, EIO, 1, passing);

                    if (deleting) {
                        EXPECT_FALSE(KX_ProfileSystem::Platform_DeleteProfile(0)) << label;
                        failureMet = !flash::IsHostErrorPending();
                        ClearInjectedFailures();
                        EXPECT_EQ(ListInTheFile(), allFour) << label;
                        continue;
                    }
                    bram->m_iDifficulty = 2;
                    bram->m_bChanged = true;
                    const bool saved = KX_ProfileSystem::Platform_SaveProfile(0, false);
                    failureMet = !flash::IsHostErrorPending();
                    ClearInjectedFailures();
                    EXPECT_EQ(bram->m_bChanged, !saved) << label;
                    // A save written in place that fails between Bram's record and his header may have
                    // changed his record: only his.
                    const std::vector<Listed> inTheFile = ListInTheFileLeavingMemory();
                    if (saved) {
                        EXPECT_EQ(inTheFile, bramSaved) << label;
                    } else {
                        EXPECT_TRUE(inTheFile == allFour || inTheFile == bramSaved)
                            << label << ": " << testing::PrintToString(inTheFile);
                    }
                    EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false)) << label;
                    EXPECT_EQ(ListInMemory(), bramSaved) << label;
                    EXPECT_EQ(ListInTheFile(), bramSaved) << label;
                }
            }
        }
    }
}

// ---- A second file that cannot be made ---------------------------------------------------------------------

// Something under the second file's name, or a memory that runs out of room once the copy is started:
// a link or an empty leftover folder is cleared and the safe copy made; a pipe or a folder with entries is
// left alone, and so is a copy out of room, and the change is written in place. Either way the save and
// the delete land, and nothing else under the name is touched.
TEST_F(KXProfileStoreFaults, ASaveOrDeleteLandsWhereTheSecondFileCannotBeMade) {
    enum class AtTheName { Nothing, Folder, EmptyFolder, Pipe, Link };
    struct Case {
        const char* label;
        AtTheName atTheName;
        flash::HostCall call;  // with error 0, nothing fails
        int error;
        bool nameCleared;
    };
    const Case cases[] = {
        {"a folder with entries", AtTheName::Folder, flash::HostCall::Write, 0, false},
        {"an empty leftover folder", AtTheName::EmptyFolder, flash::HostCall::Write, 0, true},
        {"a pipe", AtTheName::Pipe, flash::HostCall::Write, 0, false},
        {"a link", AtTheName::Link, flash::HostCall::Write, 0, true},
        {"a quota at the copy's write", AtTheName::Nothing, flash::HostCall::Write, EDQUOT, true},
        {"a full disk at the copy's write", AtTheName::Nothing, flash::HostCall::Write, ENOSPC, true},
        {"no file entry for the copy", AtTheName::Nothing, flash::HostCall::Create, ENOSPC, true},
    };
    for (const Case& test : cases) {
        StartAgain();
        KX_PlayerProfile* const bram = StoreAdaBramCleoWithBramPlaying();
        const std::string temp = Home("profiles.tmp");
        const std::string outside = m_scratch.HostPath("outside.bin");
        switch (test.atTheName) {
            case AtTheName::Nothing:
                break;
            case AtTheName::Folder:
                m_scratch.WriteFile("home/profiles.tmp/kept", std::string("kept"));
                break;
            case AtTheName::EmptyFolder:
                fs::create_directory(temp);
                break;
            case AtTheName::Pipe:
                ASSERT_EQ(mkfifo(temp.c_str(), 0600), 0);
                break;
            case AtTheName::Link:
                m_scratch.WriteFile("outside.bin", std::string("outside"));
                fs::create_symlink(outside, temp);
                break;
        }
        // Once for the save and once for the delete.
        flash::InjectHostError(test.call, test.error, 1);

        bram->m_iDifficulty = 2;
        EXPECT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false)) << test.label;
        EXPECT_FALSE(bram->m_bChanged) << test.label;
        flash::InjectHostError(test.call, test.error, 1);
        EXPECT_TRUE(KX_ProfileSystem::Platform_DeleteProfile(0)) << test.label;
        EXPECT_EQ(ListInMemory(), (std::vector<Listed>{{u"Bram", 2}, {u"Cleo", 1}})) << test.label;

        switch (test.atTheName) {
            case AtTheName::Folder:
                EXPECT_TRUE(fs::exists(Home("profiles.tmp/kept"))) << test.label;
                break;
            case AtTheName::Pipe:
                EXPECT_TRUE(fs::is_fifo(temp)) << test.label;
                break;
            case AtTheName::Link:
                EXPECT_TRUE(fs::exists(outside)) << test.label << ": what the link named stays";
                break;
            default:
                break;
        }
        EXPECT_EQ(!fs::exists(fs::symlink_status(temp)), test.nameCleared) << test.label;
        EXPECT_EQ(ListInTheFile(), (std::vector<Listed>{{u"Bram", 2}, {u"Cleo", 1}})) << test.label;
    }
}

// ---- The host's limit on one file's size ----------------------------------------------------------------------

// Under a file-size limit of 32 to 63 KiB each file of a save fits though the profile file and the banner
// together do not: an empty store has room, and the first profile is saved. Run in a child process, which
// takes the limit and the signal's default action with it.
TEST_F(KXProfileStoreFaults, UnderAFileSizeLimitOf32To63KiBAnEmptyStoreSaves) {
    for (const rlim_t bytes : {rlim_t{32768}, rlim_t{49152}, rlim_t{64512}}) {
        StartAgain();
        const auto saveUnderTheLimit = [&] {
            // The limit holds for every file the child writes: its log, when the test's output goes to a
            // file longer than the limit, would end it with the signal. The log goes nowhere instead.
            const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0) {
                _exit(9);
            }
            std::signal(SIGXFSZ, SIG_DFL);
            struct rlimit limit {};
            limit.rlim_cur = bytes;
            limit.rlim_max = bytes;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                _exit(10);
            }
            KX_ProfileSystem::Platform_GetProfileList(true);
            if (!KX_ProfileSystem::Platform_IsEnoughSaveSpaceFree() || KX_ProfileSystem::s_iLastErrorPage != -1 ||
                KX_ProfileSystem::s_bLoadSaveDisabled) {
                _exit(11);
            }
            KX_PlayerProfile* const profile = new KX_PlayerProfile(0, false);
            profile->SetName(u"Ada");
            KX_Settings::SetPlayerProfile(profile, 0);
            if (!KX_ProfileSystem::Platform_SaveProfile(0, false)) {
                _exit(12);
            }
            if (ListInTheFile() != std::vector<Listed>{{u"Ada", 1}}) {
                _exit(13);
            }
            _exit(0);
        };
        const std::string style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "fast");
        EXPECT_EXIT(saveUnderTheLimit(), testing::ExitedWithCode(0), "") << bytes << " bytes";
        GTEST_FLAG_SET(death_test_style, style);
    }
}

}  // namespace KX_ProfileSystem_StoreFaults_test_scope
}  // namespace
