/*
 * Runs the settings root page and loads the text files of the game's language. The page part
 * builds fixed rows: audio and video open their pages directly, while controls goes through
 * DoItemAction, which must first settle whose controls are edited. The language part is static and
 * needs no page object. ChangeLanguage has to run before LoadOtherLanguageFiles, because the
 * latter builds its file names from the current text language.
 */
#include "game/menus/KX_OptionsMenu.h"

#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_PlayerSettingsMenu.h"

namespace {

// These values are both the indices into m_axOptions and, for the controls row, the action
// parameter that DoItemAction compares, so their order is the order of the rows.
enum OptionsItem : uint32_t {
    ITEM_CONTROLS = 0,
    ITEM_AUDIO = 1,
    ITEM_VIDEO = 2,
};

constexpr int32_t kControlsString = 11;
constexpr int32_t kAudioString = 45;
constexpr int32_t kVideoString = 46;
constexpr uint32_t kLanguageFileNameSize = 64;

}  // namespace

// The game goes on without a file that is missing; the log says which.
void KX_OptionsMenu::LoadLanguageFile(const char* format, const char* word) {
    // A null must not reach the %s below. The format is reported as it stands, with its %s
    // unfilled, which still shows which file was skipped.
    if (word == nullptr) {
        Tavik_Report("Warning: no language code for language %d; %s is not read\n",
                     static_cast<int32_t>(Tavik_LocalisedText::GetCurrentLanguage()), format);
        return;
    }
    char fileName[kLanguageFileNameSize] = {};
    Tavik_PrintfToBfr(fileName, format, kLanguageFileNameSize, true, word);
    if (!Tavik_ChunkLoading_System::LoadTavikFile(fileName, nullptr)) {
        Tavik_Report("Warning: cannot read the language file %s; its texts are missing\n", fileName);
    }
}

int32_t KX_OptionsMenu::s_eLanguage = TAVIK_LANGUAGE_AMERICAN;

KX_OptionsMenu::KX_OptionsMenu() : KX_StdMenu(KX_MENUPAGE_OPTIONS, nullptr, 0, kTitleString, 0, kMaxVisibleRows) {
    KX_MenuOption& controls = m_axOptions[ITEM_CONTROLS];
    controls.m_xAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    controls.m_xAction.m_uParameter = ITEM_CONTROLS;
    controls.m_iStringId = kControlsString;

    KX_MenuOption& audio = m_axOptions[ITEM_AUDIO];
    audio.m_xAction.m_uType = KX_MENUACTION_GOTO_PAGE;
    audio.m_xAction.m_uParameter = KX_MENUPAGE_AUDIO;
    audio.m_iStringId = kAudioString;

    KX_MenuOption& video = m_axOptions[ITEM_VIDEO];
    video.m_xAction.m_uType = KX_MENUACTION_GOTO_PAGE;
    video.m_xAction.m_uParameter = KX_MENUPAGE_VIDEO_SETTINGS;
    video.m_iStringId = kVideoString;
    // The base was given no options: it measures their labels, which exist only now.
    SetOptions(m_axOptions, kNumOptions);
}

KX_OptionsMenu::~KX_OptionsMenu() = default;

bool KX_OptionsMenu::OnActivate() {
    SetOptions(m_axOptions, kNumOptions);
    return KX_StdMenu::OnActivate();
}

bool KX_OptionsMenu::OnDeactivate() {
    // Only profile 0 is looked at, whichever player's controls were edited. An unchanged profile
    // is not written, so merely visiting the page causes no save.
    const KX_PlayerProfile* profile = KX_Settings::GetPlayerProfile(0);
    if (profile != nullptr && profile->GetIsChanged()) {
        KX_ProfileSystem::Platform_SaveProfile(0, false);
    }
    return KX_StdMenu::OnDeactivate();
}

uint32_t KX_OptionsMenu::GetPlayerForControls() {
    if (KX_Core::s_eGameState != KX_Core::GAME_STATE_INGAME) {
        return 0;
    }
    // Starting from -1 means that an index left unset fails the range check. A pauser with local
    // index 1 gives player 1, while a pauser who is not local falls back to 0, so the result can
    // be used as a local player number.
    int32_t localIndex = -1;
    if (!KX_Game_Core::IsLocalPlayer(KX_Game_Core::s_uPauser, &localIndex) || localIndex < 0 ||
        static_cast<uint32_t>(localIndex) >= KX_Settings::kMaxLocalPlayers) {
        return 0;
    }
    return static_cast<uint32_t>(localIndex);
}

bool KX_OptionsMenu::DoItemAction(uint32_t item) {
    if (item != ITEM_CONTROLS) {
        return KX_StdMenu::DoItemAction(item);
    }
    const uint32_t player = GetPlayerForControls();
    // Control and the player number are settled before the page change, so the controls page opens
    // for the right player.
    KX_Menus::Platform_GiveControlToPlayer(player);
    KX_PlayerSettingsMenu::s_uCurrentPlayerNumber = player;
    KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, this, nullptr, KX_MENUPAGE_PLAYER_SETTINGS);
    return true;
}

// The disc carries American English, French and Spanish texts; every other language reads American.
const char* KX_OptionsMenu::GetLanguageFileName(int32_t language) {
    switch (language) {
        case TAVIK_LANGUAGE_FRENCH:
            return "misc\\french.tvkBE";
        case TAVIK_LANGUAGE_SPANISH:
            return "misc\\spanish.tvkBE";
        default:
            return "misc\\american.tvkBE";
    }
}

void KX_OptionsMenu::ChangeLanguage(int32_t language) {
    // An out-of-range number is replaced before it is stored, so s_eLanguage holds a valid
    // language. A valid language without a file of its own keeps its number and only reads the
    // American texts.
    if (language < 0 || language >= TAVIK_LANGUAGE_COUNT) {
        language = TAVIK_LANGUAGE_AMERICAN;
    }
    s_eLanguage = language;
    // The language's own pages belong to the language, not to a level: they survive level resets.
    const int32_t previousGroup = Tavik_LocalisedText::GetCurPageResetGroup();
    Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LANGUAGE);
    Tavik_LocalisedText::Initialise(GetLanguageFileName(language), static_cast<Tavik_LocalisedText_Language>(language));
    // The caller's group is put back; otherwise pages loaded later would count as language pages
    // and outlive the level resets meant to drop them.
    Tavik_LocalisedText::SetPageResetGroup(previousGroup);
}

void KX_OptionsMenu::LoadOtherLanguageFiles() {
    const int32_t previousGroup = Tavik_LocalisedText::GetCurPageResetGroup();
    Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LANGUAGE);
    const char* code = Tavik_LocalisedText::GetTwoCharCodeForCurLang();
    LoadLanguageFile("misc\\cstext\\cs_%s.tvkBE", code);
    LoadLanguageFile("misc\\l_text\\tannoy\\t_%s.tvkBE", code);
    // This name has no %s to fill. The argument only has to be non-null, so the file is loaded
    // even when the language has no code.
    LoadLanguageFile("misc\\obj.tvkBE", "");
    Platform_LoadOtherLanguageFiles();
    Tavik_LocalisedText::SetPageResetGroup(previousGroup);
}
