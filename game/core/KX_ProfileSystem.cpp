/*
 * Creates player profiles from the name typed on the profile page and looks after the in-memory
 * tables of stored ones. CheckCreateProfile cleans and checks the shared name buffer, and
 * CreateDefaultProfile goes more directly; both end in CreateProfileFromTempName, which fills the
 * slot's profile, gives it to KX_Settings and moves the page to its save step. The name is also
 * compared with the built-in codes, which can change what is created. Requests that need no work
 * on this console get fixed answers, apart from a countdown that can imitate a slow store.
 */
#include "game/core/KX_ProfileSystem.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_ProfilePage.h"

// Entry i here belongs with g_axProfiles[i] and s_auFileIndex[i], so the three must be changed
// together. Entries from s_uNumProfiles upwards are not in use.
KX_ProfileHeader KX_ProfileSystem::s_axProfiles[KX_ProfileSystem::kMaxProfiles] = {};
uint32_t KX_ProfileSystem::s_uNumProfiles = 0;
bool KX_ProfileSystem::s_bLoadSaveDisabled = false;
char16_t KX_ProfileSystem::s_wszOldProfileName[KX_ProfileSystem::kMaxProfiles][KX_PlayerProfile::kNameLength] = {};
char KX_ProfileSystem::s_szCurrSaveFileName[KX_ProfileSystem::kCurrSaveFileNameSize] = {};
bool KX_ProfileSystem::s_bSavedGameSuccessfully = false;
bool KX_ProfileSystem::s_bLoadedGameSuccessfully = false;
uint32_t KX_ProfileSystem::s_uBusyFrames = 0;
bool KX_ProfileSystem::s_bProfileListRead = false;
uint32_t KX_ProfileSystem::s_auFileIndex[KX_ProfileSystem::kMaxProfiles] = {};
int32_t KX_ProfileSystem::s_iLastErrorPage = -1;

KX_PlayerProfile g_axProfiles[KX_ProfileSystem::kMaxProfiles];

namespace {

constexpr char16_t kSpace = u' ';
// The name-exists dialog of the create step.
constexpr uint32_t kDialogValueNameExists = 1;
constexpr int32_t kStringNameExists = 934;
// The dialog that the mirrored-world name shows.
constexpr int32_t kStringCodeDialogFirst = 2;
constexpr int32_t kStringCodeDialogSecond = 55;
// The profile page's save step, where the page goes once a profile is made.
constexpr int32_t kProfilePageModeSave = 3;

// Folds the letters a to z and leaves other characters, accented ones included, as they are.
char16_t FoldCase(char16_t character) {
    return character >= u'a' && character <= u'z' ? static_cast<char16_t>(character - u'a' + u'A') : character;
}

// A text shorter than the code stops at its own zero, which matches no code character, so nothing
// behind that zero is read.
bool EqualIgnoringCase(const char16_t* text, const char* code) {
    if (text == nullptr) {
        return false;
    }
    uint32_t index = 0;
    for (; index < KX_PlayerProfile::kNameLength && code[index] != 0; ++index) {
        if (FoldCase(text[index]) != FoldCase(static_cast<char16_t>(code[index]))) {
            return false;
        }
    }
    // The text must end exactly where the code does: after a 7-character code, text[7] has to be
    // zero, so a longer name that merely begins with the code does not match.
    return index < KX_PlayerProfile::kNameLength && text[index] == 0;
}

// Trims leading spaces (one place at a time, as the name entry's buffer is shifted) and trailing ones.
void TrimSpaces(char16_t* name, uint32_t capacity) {
    // Each pass puts a zero in the last place, so even a buffer full of spaces ends up empty and
    // the loop stops. Spaces inside the name stay, which a code containing a space relies on.
    while (name[0] == kSpace) {
        for (uint32_t index = 0; index + 1 < capacity; ++index) {
            name[index] = name[index + 1];
        }
        name[capacity - 1] = 0;
    }
    // The length is bounded by the capacity, so a buffer without a zero is not read past its end.
    uint32_t length = 0;
    while (length < capacity && name[length] != 0) {
        ++length;
    }
    while (length > 0 && name[length - 1] == kSpace) {
        name[--length] = 0;
    }
}

// The functions below index the name entry and trim it with kNameLength, so a buffer of another
// size would be overrun or partly ignored.
static_assert(sizeof KX_ProfilePage::s_wszTempName == KX_PlayerProfile::kNameLength * sizeof(char16_t),
              "the name entry holds exactly a profile name");

// Makes (or reuses) the slot's profile from the name buffer and hands it to the settings.
bool CreateProfileFromTempName(uint32_t slot) {
    if (slot >= KX_Settings::kMaxLocalPlayers) {
        return false;
    }
    // An existing profile object is reused and reset, so pointers to it stay valid; a new one is
    // allocated just for an empty slot.
    KX_PlayerProfile* profile = KX_Settings::GetPlayerProfile(slot);
    if (profile == nullptr) {
        profile = new (std::nothrow) KX_PlayerProfile(slot, false);
        if (profile == nullptr) {
            return false;
        }
    }
    // Drops the save file name of whatever was played before, so it does not carry over to the new
    // profile.
    KX_ProfileSystem::s_szCurrSaveFileName[0] = 0;
    const char16_t* const name = KX_ProfilePage::s_wszTempName;
    const KX_ProfileCode::KX_PROFILE_CODE code = KX_ProfileCode::Find(name);
    // The code is looked up before the defaults are set because the unlock choice is an argument
    // of SetToDefault. An ordinary name gives CODE_NONE and so false.
    profile->SetToDefault(slot, code == KX_ProfileCode::CODE_UNLOCK_ALL);
    if (code == KX_ProfileCode::CODE_MIRRORED_WORLD) {
        KX_Menus::ShowModalDialog(nullptr, KX_DIALOG_OK, 0, Tavik_LocalisedText::GetString(kStringCodeDialogFirst),
                                  Tavik_LocalisedText::GetString(kStringCodeDialogSecond));
    }
    // Name and changed flag are set after SetToDefault, so the defaults cannot replace them. The
    // flag marks the profile as still to be saved.
    profile->SetName(name);
    profile->m_bChanged = true;
    // For a reused profile this passes back the pointer the slot already holds.
    KX_Settings::SetPlayerProfile(profile, slot);
    KX_ProfilePage::s_eMode = kProfilePageModeSave;
    KX_ProfilePage::s_ePhase = 0;
    return true;
}

}  // namespace

// ---- Built-in names ---------------------------------------------------------------------------------------

const char* const KX_ProfileCode::s_apszNames[KX_ProfileCode::NUM_CODES] = {
    "WEXL947",        // CODE_UNLOCK_ALL
    "KLAVENS DUMIT",  // CODE_MIRRORED_WORLD
};

// The position in s_apszNames is the enum value, so the table must keep the order of
// KX_PROFILE_CODE. A null name matches no entry and gives CODE_NONE.
KX_ProfileCode::KX_PROFILE_CODE KX_ProfileCode::Find(const char16_t* name) {
    for (int32_t code = 0; code < NUM_CODES; ++code) {
        if (EqualIgnoringCase(name, s_apszNames[code])) {
            return static_cast<KX_PROFILE_CODE>(code);
        }
    }
    return CODE_NONE;
}

// ---- Headers -------------------------------------------------------------------------------------------------

bool KX_ProfileHeader::IsNameTerminated() const {
    for (const char16_t character : m_wszName) {
        if (character == 0) {
            return true;
        }
    }
    return false;
}

// ---- Creating profiles ------------------------------------------------------------------------------------------

bool KX_ProfileSystem::CheckCreateProfile(KX_StdMenuBase* layer, uint32_t slot) {
    char16_t* const name = KX_ProfilePage::s_wszTempName;
    // The buffer always ends in a zero, whatever the keyboard left in it.
    name[KX_PlayerProfile::kNameLength - 1] = 0;
    // Trimming changes the page's buffer in place, so the checks below and the creation all see
    // the same trimmed name. A name made of spaces alone becomes empty and is refused without a
    // dialog.
    TrimSpaces(name, KX_PlayerProfile::kNameLength);
    if (name[0] == 0) {
        return false;
    }
    // The dialog's answer is not used here: the call returns false and leaves the slot as it was.
    if (DoesProfileExistWithName(name)) {
        KX_Menus::ShowModalDialog(layer, KX_DIALOG_YES_NO, kDialogValueNameExists,
                                  Tavik_LocalisedText::GetString(kStringNameExists), nullptr);
        return false;
    }
    return CreateProfileFromTempName(slot);
}

bool KX_ProfileSystem::CreateDefaultProfile(Tavik_MenuLayer* /*layer*/, uint32_t slot) {
    KX_ProfilePage::s_wszTempName[KX_PlayerProfile::kNameLength - 1] = 0;
    CreateProfileFromTempName(slot);
    return true;
}

bool KX_ProfileSystem::DoesProfileExistWithName(const char16_t* name) {
    if (name == nullptr) {
        return false;
    }
    // Bounded by the table size as well as the count, so a count above 32 could not lead past the
    // array. Case matters: "Anna" and "ANNA" are two different names.
    for (uint32_t entry = 0; entry < s_uNumProfiles && entry < kMaxProfiles; ++entry) {
        if (AreNamesEqual(s_axProfiles[entry].m_wszName, name)) {
            return true;
        }
    }
    return false;
}

// Neither name may be null. Comparison stops at the first zero the two share, so leftovers behind
// it do not count.
bool KX_ProfileSystem::AreNamesEqual(const char16_t* first, const char16_t* second) {
    for (uint32_t index = 0; index < KX_PlayerProfile::kNameLength; ++index) {
        if (first[index] != second[index]) {
            return false;
        }
        if (first[index] == 0) {
            return true;
        }
    }
    // Reached when all the places match without a zero, so two full-length unterminated names are
    // equal.
    return true;
}

// ---- Answers without work on this console ---------------------------------------------------------------------

bool KX_ProfileSystem::Platform_SaveGameForProfile(KX_PlayerProfile* /*profile*/, const void* /*data*/,
                                                   uint32_t /*size*/) {
    return false;
}

int32_t KX_ProfileSystem::Platform_LoadGameForProfile(KX_PlayerProfile* /*profile*/, void* /*buffer*/,
                                                      uint32_t /*size*/) {
    // Cleared so that the flag agrees with the failure returned, whatever it held before.
    s_bLoadedGameSuccessfully = false;
    return -1;
}

bool KX_ProfileSystem::Platform_ProfileHasSaveGame(const KX_PlayerProfile* /*profile*/) { return false; }

// The answer is yes at once, and the return value reports that it is ready; a null pointer is
// allowed.
bool KX_ProfileSystem::Platform_QueryShouldDeleteProfile(bool* answer) {
    if (answer != nullptr) {
        *answer = true;
    }
    return true;
}

// Each call uses up one busy frame: with s_uBusyFrames at 2 the answers are false, false, then
// true. At 0 it is true straight away.
bool KX_ProfileSystem::Platform_UpdateStatus() {
    if (s_uBusyFrames > 0) {
        --s_uBusyFrames;
        return false;
    }
    return true;
}
bool KX_ProfileSystem::Platform_InsufficientSaveSpaceFree() { return true; }
const char16_t* KX_ProfileSystem::Platform_GetCurrentMessage() { return nullptr; }
const char16_t* KX_ProfileSystem::Platform_GetResponseMessage() { return nullptr; }
const char16_t* KX_ProfileSystem::Platform_GetHighlightedProfileMessage() { return nullptr; }
const char16_t* KX_ProfileSystem::Platform_GetOverwriteProfileMessage() { return nullptr; }

// ---- Tables ----------------------------------------------------------------------------------------------

void KX_ProfileSystem::ClearTables() {
    for (uint32_t entry = 0; entry < kMaxProfiles; ++entry) {
        s_axProfiles[entry] = KX_ProfileHeader{};
        g_axProfiles[entry] = KX_PlayerProfile{};
        // With no list read, entry and file index are the same. They part once the reader drops an
        // entry: without file entry 2, list entry 2 stands for file entry 3.
        s_auFileIndex[entry] = entry;
    }
    s_uNumProfiles = 0;
}

// Puts the statics back to the values they are defined with above, so a new static needs a line
// here too. ClearTables alone leaves the flags as they are.
void KX_ProfileSystem::Reset() {
    ClearTables();
    s_bLoadSaveDisabled = false;
    // Tells an empty list that was read from one not read yet, as the count is 0 in both cases.
    s_bProfileListRead = false;
    s_bSavedGameSuccessfully = false;
    s_bLoadedGameSuccessfully = false;
    s_uBusyFrames = 0;
    s_iLastErrorPage = -1;
    s_szCurrSaveFileName[0] = 0;
    for (auto& name : s_wszOldProfileName) {
        for (char16_t& character : name) {
            character = 0;
        }
    }
}

void KX_ProfileSystem::OpenErrorPage(int32_t page) {
    // Noted before the push, so the number is already there if it is asked for while the page
    // opens.
    s_iLastErrorPage = page;
    KX_Menus::SendMenuAction(TAVIK_MENUACTION_PUSH, nullptr, KX_Menus::GetPage(page));
}
