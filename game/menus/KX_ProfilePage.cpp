/*
 * Runs profile and saved-game work as a state machine: s_eMode says what is being done and
 * s_ePhase how far it has got. StartMode sets both, then Update calls StepPhase, which handles the
 * phases common to the modes and passes the others to ModeStep, and from there to ProcessLoad for
 * the list modes. Rows built by SetUpProfileListMenu come back through DoItemAction, which issues
 * a load or proposes a delete. A finished mode sends s_pxReturnAction to leave the page. The state
 * is static, so a mode can be started before the page is shown, and there is one operation at a
 * time.
 */
#include "game/menus/KX_ProfilePage.h"

#include <new>

#include "engine/core/Tavik_Round.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_ConfirmMenu.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuStyle.h"
#include "game/menus/KX_Menu_DbgSkipProfile.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_SinglePlayerMenu.h"
#include "game/menus/KX_WarningMenu.h"

int32_t KX_ProfilePage::s_eMode = KX_ProfilePage::MODE_NONE;
int32_t KX_ProfilePage::s_ePhase = KX_ProfilePage::PHASE_FINISHED;
int32_t KX_ProfilePage::s_ePrevMode = KX_ProfilePage::MODE_NONE;
int32_t KX_ProfilePage::s_eProposedMode = KX_ProfilePage::MODE_NONE;
int32_t KX_ProfilePage::s_eSkipFramePhase = KX_ProfilePage::PHASE_FINISHED;
const Tavik_MenuAction* KX_ProfilePage::s_pxReturnAction = nullptr;
int32_t KX_ProfilePage::s_iNextTitle = KX_ProfilePage::kTitleString;
uint32_t KX_ProfilePage::s_uSelectedProfile = 0;
uint32_t KX_ProfilePage::s_uPlayerNo = 0;
bool KX_ProfilePage::s_bFirstProfileLoaded = false;
uint32_t KX_ProfilePage::s_uExtraMenuOptions = 0;
char16_t KX_ProfilePage::s_wszTempName[KX_PlayerProfile::kNameLength] = {};
// Owned here: allocated when MODE_LOAD_GAME starts, and released through FreeLoadBuffer when the
// load fails, when it is finished or when the statics are reset.
uint8_t* KX_ProfilePage::s_pcLoadBuffer = nullptr;
int32_t KX_ProfilePage::s_iBytesRead = 0;
bool KX_ProfilePage::s_bFirstListRequest = true;

namespace {

constexpr uint32_t kLogFlags = 2;
constexpr int32_t kLevelStatusPlaying = 1;
constexpr uint32_t kMessageFormat = 0xC5;  // normalised, centred both ways
constexpr uint32_t kMessageColour = 0xCCCCCCu;
constexpr uint32_t kFooterFormat = 0x43;
constexpr float kMessageScale = 0.8f;
const Tavik_Bounding_Rectangle kMessageRect{0.15f, 0.3f, 0.85f, 0.7f};
const Tavik_Vector_2 kFrameTopLeft{0.15f, 0.13f};
const Tavik_Vector_2 kFrameExtent{0.7f, 0.67f};
constexpr float kListXOffset = 0.13f;
constexpr float kHighlightLeft = 0.18f;
constexpr float kHighlightRight = 0.82f;
constexpr float kValueColumnRight = 0.71f;
constexpr const char16_t* kDateTimeSeparator = u" - ";

// Whether the last profile load was accepted by the store; a refused one shows the list again.
bool g_bLoadAccepted = false;
// Whether the last profile save reached the file.
bool g_bSaveStored = false;

// Fills the whole destination: whatever the source does not cover becomes zero, which also
// supplies the terminator. With capacity 16 and a source of 20 characters, indices 0 to 14 are
// copied and index 15 is zero. A null source gives an empty text.
void CopyBounded(char16_t* destination, uint32_t capacity, const char16_t* source, uint32_t maximum) {
    uint32_t length = 0;
    for (; source != nullptr && length < maximum && length + 1 < capacity && source[length] != 0; ++length) {
        destination[length] = source[length];
    }
    for (; length < capacity; ++length) {
        destination[length] = 0;
    }
}

uint32_t AppendBounded(char16_t* buffer, uint32_t capacity, uint32_t length, const char16_t* text, uint32_t maximum) {
    // The caller must pass a length below capacity, because the terminator is written even when no
    // character fits. The returned length is where the next piece goes, so texts are built by
    // feeding it back in.
    for (uint32_t i = 0; text != nullptr && i < maximum && text[i] != 0 && length + 1 < capacity; ++i) {
        buffer[length++] = text[i];
    }
    buffer[length] = 0;
    return length;
}

// The create entry's keyboard return: the name typed is checked and, when new, becomes a profile.
bool CheckCreateProfileCallback(Tavik_MenuLayer* layer, uint32_t player) {
    // The static_cast checks nothing, so the layer must be a KX_ProfilePage. That holds because
    // the create row of this page is the one place that uses the callback.
    return KX_ProfileSystem::CheckCreateProfile(static_cast<KX_StdMenuBase*>(static_cast<KX_ProfilePage*>(layer)),
                                                player);
}

// Looked up on each call because the slot can be filled while a mode runs, as ModeStep does when
// there is no profile yet.
KX_PlayerProfile* Player() { return KX_Settings::GetPlayerProfile(KX_ProfilePage::s_uPlayerNo); }

uint32_t StoredProfiles() {
    // The cap keeps indices within the stored headers and the page's row arrays, even if the store
    // reports more profiles than there is room for.
    return KX_ProfileSystem::s_uNumProfiles < KX_ProfileSystem::kMaxProfiles ? KX_ProfileSystem::s_uNumProfiles
                                                                             : KX_ProfileSystem::kMaxProfiles;
}

void FreeLoadBuffer() {
    delete[] KX_ProfilePage::s_pcLoadBuffer;
    KX_ProfilePage::s_pcLoadBuffer = nullptr;
}

}  // namespace

KX_ProfilePage::KX_ProfilePage(KX_MenuPageID pageId)
    : KX_StdMenu(pageId, nullptr, 0, kTitleString, kFlags, kMaxVisibleRows) {
    // Ten rows in the default list height would stand 15 pixels apart, less than a line of the menu font,
    // each name printed over the next.
    GrowToStandardRowPitch();
}

KX_ProfilePage::~KX_ProfilePage() = default;

// Nothing runs until the page's next Update. The action is kept as a pointer, so it must live
// until the mode finishes. With a null action the page stays where it is at the end.
void KX_ProfilePage::StartMode(int32_t mode, int32_t title, const Tavik_MenuAction* returnAction) {
    s_eMode = mode;
    s_ePhase = PHASE_START;
    s_iNextTitle = title;
    s_pxReturnAction = returnAction;
}

void KX_ProfilePage::ResetStatics() {
    s_eMode = MODE_NONE;
    s_ePhase = PHASE_FINISHED;
    s_ePrevMode = MODE_NONE;
    s_eProposedMode = MODE_NONE;
    s_eSkipFramePhase = PHASE_FINISHED;
    s_pxReturnAction = nullptr;
    s_iNextTitle = kTitleString;
    s_uSelectedProfile = 0;
    s_uPlayerNo = 0;
    s_bFirstProfileLoaded = false;
    s_uExtraMenuOptions = 0;
    for (char16_t& character : s_wszTempName) {
        character = 0;
    }
    FreeLoadBuffer();
    s_iBytesRead = 0;
    s_bFirstListRequest = true;
    g_bLoadAccepted = false;
    g_bSaveStored = false;
}

bool KX_ProfilePage::OnActivate() {
    // With the debug skip set, the return action is sent straight away and no phase is touched, so
    // no list is requested and no mode is run.
    if (KX_Menus::Platform_AllowDebugMenus() && KX_Menu_DbgSkipProfile::s_eSkipSetting == KX_Menu_DbgSkipProfile::SKIP_YES) {
        const bool result = KX_StdMenu::OnActivate();
        if (s_pxReturnAction != nullptr) {
            Tavik_MenuSystem::HandleMessage(s_pxReturnAction, this);
        }
        return result;
    }
    // Old rows are dropped before the base class activates, so entries from an earlier visit are
    // not shown while the store is still being asked.
    m_uNumEntries = 0;
    SetOptions(nullptr, 0);
    // A page shown again picks up where its mode was: a finished mode starts over, a shown list is
    // requested again.
    if (s_ePhase == PHASE_FINISHED) {
        s_ePhase = PHASE_START;
    } else if (s_ePhase == PHASE_LIST_SHOWN) {
        // Only the phase goes back: once Platform_UpdateStatus returns true, ProcessLoad rebuilds
        // the rows from the headers in KX_ProfileSystem.
        s_ePhase = PHASE_LIST_REQUESTED;
    } else if (s_ePhase == PHASE_OVERWRITE_LIST_SHOWN) {
        s_ePhase = PHASE_SHOW_OVERWRITE_LIST;
    }
    m_fXOffset = kListXOffset;
    m_fHighlightLeft = kHighlightLeft;
    m_fHighlightRight = kHighlightRight;
    m_fValueColumnRight = kValueColumnRight;
    const bool result = KX_StdMenu::OnActivate();
    if (m_pxFrame != nullptr) {
        m_pxFrame->SetPositionAndExtent(kFrameTopLeft, kFrameExtent);
    }
    return result;
}

bool KX_ProfilePage::OnDeactivate() {
    const bool result = KX_StdMenu::OnDeactivate();
    m_uNumEntries = 0;
    SetOptions(nullptr, 0);
    return result;
}

void KX_ProfilePage::EmptyList() {
    // The names in m_awszNames stay, only the rows and the extra buttons go. Used while a load or
    // the lack of space takes the place of the list.
    m_uNumEntries = 0;
    RemoveExtraButtons();
    SetOptions(nullptr, 0);
}

void KX_ProfilePage::RequestList() {
    KX_ProfileSystem::Platform_GetProfileList(s_bFirstListRequest);
    s_bFirstListRequest = false;
}

bool KX_ProfilePage::Update() {
    const bool result = KX_StdMenu::Update();
    // While the page is closing, covered by another page or under a warning, the machine stands
    // still. That is what holds a proposed delete until the confirmation page has gone.
    if (m_ePhase == TAVIK_MENULAYER_TRANSITION_OUT || m_ePhase == TAVIK_MENULAYER_CLOSED || KX_WarningMenu::s_bActive ||
        !Tavik_MenuSystem::GetIsTopLayer(this)) {
        return result;
    }
    // StartMode can change the title while the page is already up, so the difference is picked up
    // here rather than in OnActivate.
    if (m_iTitleId != s_iNextTitle) {
        SetTitle(s_iNextTitle);
        m_xTitle.SetText(s_iNextTitle);
        m_bItemsDirty = true;
    }
    StepPhase();
    return result;
}

// Called once per Update and takes one step, so phases that follow each other are at least a frame
// apart. The two list phases and PHASE_WAIT_B have no way out in this switch: the player's choice,
// a dialog's answer or a new StartMode has to move them on.
void KX_ProfilePage::StepPhase() {
    switch (s_ePhase) {
        case PHASE_LIST_SHOWN:
        case PHASE_OVERWRITE_LIST_SHOWN:
        case PHASE_WAIT_B:
            return;
        case PHASE_WAIT_A:
            s_ePhase = PHASE_WAIT_B;
            return;
        case PHASE_NO_SPACE:
            s_ePhase = PHASE_NO_SPACE_WAIT;
            return;
        case PHASE_NO_SPACE_WAIT:
            // The rows were emptied by InsufficientSaveSpaceFree, so they must be built again when
            // the list returns.
            if (KX_ProfileSystem::Platform_InsufficientSaveSpaceFree()) {
                s_ePhase = PHASE_LIST_SHOWN;
                SetUpProfileListMenu();
            }
            return;
        case PHASE_ASK_DELETE: {
            bool shouldDelete = false;
            if (!KX_ProfileSystem::Platform_QueryShouldDeleteProfile(&shouldDelete)) {
                return;
            }
            if (shouldDelete) {
                if (!KX_ProfileSystem::Platform_DeleteProfile(s_uSelectedProfile)) {
                    KX_Connection::Log(kLogFlags, u"Profile page: entry %u was not deleted", s_uSelectedProfile);
                }
                // The phase moves on even if the delete was refused. The MODE_DELETE branch of
                // ModeStep then brings back the earlier mode and its list, so a failure does not
                // trap the player.
                s_ePhase = PHASE_DELETE_ISSUED;
            } else {
                s_ePhase = PHASE_LIST_REQUESTED;
                RequestList();
            }
            return;
        }
        case PHASE_SKIP_FRAME:
            s_ePhase = s_eSkipFramePhase;
            return;
        case PHASE_FINISHED: {
            // The phase changes before the action is sent, because handling the action may start a
            // new mode. Setting it afterwards would overwrite that mode's PHASE_START. In
            // PHASE_IDLE the load and save modes do nothing, so the action is sent once.
            s_ePhase = PHASE_IDLE;
            if (s_pxReturnAction != nullptr) {
                // The page leaves without the click the player did not make.
                const bool soundsWereEnabled = KX_Menus::s_bMenuSoundsEnabled;
                KX_Menus::s_bMenuSoundsEnabled = false;
                Tavik_MenuSystem::HandleMessage(s_pxReturnAction, this);
                KX_Menus::s_bMenuSoundsEnabled = soundsWereEnabled;
            }
            return;
        }
        case PHASE_START:
        case PHASE_IDLE:
            ModeStep();
            return;
        default:
            // Phases 1 to 5 and 7 wait for the store.
            if (KX_ProfileSystem::Platform_UpdateStatus()) {
                ModeStep();
            }
            return;
    }
}

// Reached from PHASE_START or PHASE_IDLE at once, and from the waiting phases only after the store
// reports that it is ready. Most modes issue their work in PHASE_START and collect its result on a
// later call.
void KX_ProfilePage::ModeStep() {
    KX_PlayerProfile* const player = Player();
    switch (s_eMode) {
        case MODE_POWER_ON:
        case MODE_LOAD:
        case MODE_CHOOSE_DELETE:
            if (s_ePhase != PHASE_START) {
                ProcessLoad();
                return;
            }
            if (player == nullptr) {
                KX_PlayerProfile* const created = new (std::nothrow) KX_PlayerProfile(s_uPlayerNo, false);
                if (created != nullptr) {
                    // On a failed allocation the slot stays empty and the mode goes on without a
                    // profile, which is why later steps test for null.
                    KX_Settings::SetPlayerProfile(created, s_uPlayerNo);
                }
            }
            RequestList();
            // The slot is read again because the pointer taken at the top is still null when the
            // profile was created just now. The name becomes the keyboard's first text for the
            // create row.
            CopyBounded(s_wszTempName, KX_PlayerProfile::kNameLength, Player() != nullptr ? Player()->GetName() : nullptr,
                        KX_PlayerProfile::kNameLength);
            s_ePhase = PHASE_LIST_REQUESTED;
            return;
        case MODE_DELETE:
            if (s_ePhase == PHASE_START) {
                // The question comes one frame later, once the confirmation page is gone.
                s_eSkipFramePhase = PHASE_ASK_DELETE;
                s_ePhase = PHASE_SKIP_FRAME;
            } else {
                // Runs after the delete, or after a declined question, and gives control back to
                // the mode that proposed it. The selected index returns to 0 because the entry it
                // named may no longer exist.
                s_ePhase = PHASE_LIST_REQUESTED;
                s_eMode = s_ePrevMode;
                s_uSelectedProfile = 0;
            }
            return;
        case MODE_SAVE_GAME:
            // Outside a running game the mode simply waits in its present phase and tries again on
            // the next step.
            if (KX_Core::s_eGameState != KX_Core::GAME_STATE_INGAME) {
                return;
            }
            if (s_ePhase == PHASE_START) {
                IssueSaveGame();
            } else if (s_ePhase == PHASE_SAVE_ISSUED) {
                s_ePhase = PHASE_FINISHED;
                s_bFirstProfileLoaded = true;
                // A stored game is followed by a save of the profile, which holds the saved level.
                // Staying in PHASE_SAVE_ISSUED under the new mode makes the next step judge that
                // second save. If the game was not stored, the mode ends with PHASE_FINISHED and
                // the profile keeps its changed flag.
                if (KX_ProfileSystem::s_bSavedGameSuccessfully) {
                    s_eMode = MODE_SAVE_AFTER_GAME;
                    s_ePhase = PHASE_SAVE_ISSUED;
                    g_bSaveStored = KX_ProfileSystem::Platform_SaveProfile(s_uPlayerNo, true);
                }
            }
            return;
        case MODE_LOAD_GAME:
            if (s_ePhase == PHASE_START) {
                KX_PlayerProfile* const main = KX_Settings::GetPlayerProfile(0);
                if (KX_LoadAndSave::s_pxCheckpointSaveBlock == nullptr || main == nullptr) {
                    // Nothing to load into, or for: the mode ends rather than wait for ever.
                    s_ePhase = PHASE_FINISHED;
                    return;
                }
                FreeLoadBuffer();
                s_pcLoadBuffer = new (std::nothrow) uint8_t[kGameBufferSize];
                s_ePhase = PHASE_LOAD_ISSUED;
                // A missing buffer and a failed read both end as a negative count, so the next
                // step needs to test s_iBytesRead alone.
                s_iBytesRead = s_pcLoadBuffer != nullptr ? KX_ProfileSystem::Platform_LoadGameForProfile(
                                                               main, s_pcLoadBuffer, kGameBufferSize)
                                                         : -1;
                if (s_iBytesRead < 0) {
                    FreeLoadBuffer();
                }
            } else if (s_ePhase == PHASE_LOAD_ISSUED) {
                s_ePhase = PHASE_FINISHED;
                if (s_iBytesRead >= 1) {
                    // The buffer is freed right after this call, so TakeLoadedGame must be
                    // finished with it when it returns. It gets null when bytes came in but the
                    // load was not reported as successful.
                    KX_SinglePlayerMenu::TakeLoadedGame(
                        KX_ProfileSystem::s_bLoadedGameSuccessfully ? s_pcLoadBuffer : nullptr, s_iBytesRead);
                } else {
                    // With no bytes read there is no game to resume, so the level start must not
                    // wait for one.
                    KX_Settings::s_bLoadGameAtLevelStart = false;
                }
                FreeLoadBuffer();
            }
            return;
        case MODE_SAVE_CREATED:
        case MODE_SAVE_AFTER_GAME:
        case MODE_SAVE:
            if (s_ePhase == PHASE_START) {
                IssueSave();
            } else if (s_ePhase == PHASE_SAVE_ISSUED) {
                s_ePhase = PHASE_FINISHED;
                s_bFirstProfileLoaded = true;
                // A profile the store could not take keeps its changed flag, so a later save tries again.
                if (player != nullptr && (g_bSaveStored || KX_ProfileSystem::s_bLoadSaveDisabled)) {
                    player->m_bChanged = false;
                }
            }
            return;
        default:
            return;
    }
}

void KX_ProfilePage::ProcessLoad() {
    switch (s_ePhase) {
        case PHASE_LIST_REQUESTED:
            // Deleting the last profile also comes through here, so the mode ends by itself
            // instead of showing an empty list.
            if (s_eMode == MODE_CHOOSE_DELETE && KX_ProfileSystem::s_uNumProfiles == 0) {
                s_ePhase = PHASE_FINISHED;
                return;
            }
            s_ePhase = PHASE_LIST_SHOWN;
            SetUpProfileListMenu();
            return;
        case PHASE_SHOW_OVERWRITE_LIST:
            s_ePhase = PHASE_OVERWRITE_LIST_SHOWN;
            SetUpProfileListMenu();
            return;
        case PHASE_LOAD_ISSUED: {
            KX_PlayerProfile* const player = Player();
            if (!g_bLoadAccepted || player == nullptr) {
                // The store refused the entry: the player chooses again.
                s_ePhase = PHASE_LIST_SHOWN;
                SetUpProfileListMenu();
                return;
            }
            player->RestoreSettings(s_uPlayerNo, true);
            // Cleared after the restore, so a profile that has just been read is not taken for an
            // edited one and written back by the profile menu.
            player->m_bChanged = false;
            s_ePhase = PHASE_FINISHED;
            CopyBounded(s_wszTempName, KX_PlayerProfile::kNameLength, player->GetName(), KX_PlayerProfile::kNameLength);
            s_bFirstProfileLoaded = true;
            return;
        }
        default:
            return;
    }
}

// Rebuilds all rows from the stored headers. The phase must be set before the call, because the
// back action and the create row both depend on whether this is the overwrite list.
void KX_ProfilePage::SetUpProfileListMenu() {
    KX_Settings::SetNumberOfLocalPlayers(1);
    // Until a first profile has been loaded or saved there is no back action, so the player cannot
    // leave the first list without choosing or creating one.
    m_pxBackAction = (s_bFirstProfileLoaded && s_ePhase != PHASE_OVERWRITE_LIST_SHOWN) ? &KX_Menus::s_xBackAction
                                                                                         : nullptr;
    Tavik_MenuElement* const focused = m_apxSelectedElement[0];
    // Focus is given up before the rows are rewritten. The empty slot is also what the back button
    // test further down looks at.
    if (focused != nullptr) {
        focused->OnDeselect(0);
        m_apxSelectedElement[0] = nullptr;
    }

    const uint32_t stored = StoredProfiles();
    uint32_t count = 0;
    for (uint32_t i = 0; i < stored; ++i) {
        const KX_ProfileHeader& header = KX_ProfileSystem::s_axProfiles[i];
        KX_MenuOption& entry = m_axEntries[count++];
        entry = KX_MenuOption{};
        entry.m_xAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
        entry.m_xAction.m_uParameter = i;
        // Copies of the stored texts, each ending within its room whatever the file held.
        CopyBounded(m_awszNames[i], KX_PlayerProfile::kNameLength, header.m_wszName, KX_PlayerProfile::kNameLength);
        entry.m_pwszText = m_awszNames[i];
        char16_t* const dateTime = m_awszDateTime[i];
        uint32_t length = AppendBounded(dateTime, kDateTimeLength, 0, header.m_wszDate, KX_ProfileHeader::kDateLength);
        // The separator needs both parts: a date D and a time T give "D - T", while a header with
        // only one of them shows just that one.
        if (header.m_wszDate[0] != 0 && header.m_wszTime[0] != 0) {
            length = AppendBounded(dateTime, kDateTimeLength, length, kDateTimeSeparator, kDateTimeLength);
        }
        AppendBounded(dateTime, kDateTimeLength, length, header.m_wszTime, KX_ProfileHeader::kTimeLength);
        entry.m_pwszValueText = dateTime;
        entry.m_uFlags = KX_MENUOPTION_FLAG_VALUE_COLUMN;
    }

    const bool enoughSpace = KX_ProfileSystem::Platform_IsEnoughSaveSpaceFree();
    s_uExtraMenuOptions = 0;
    // The create row comes last, so row numbers below StoredProfiles() are still profile indices:
    // with 3 profiles they are rows 0 to 2 and create is row 3. As it needs a free place, the
    // total never passes kMaxProfiles.
    if (s_eMode != MODE_CHOOSE_DELETE && s_ePhase != PHASE_OVERWRITE_LIST_SHOWN &&
        stored < KX_ProfileSystem::kMaxProfiles) {
        KX_MenuOption& create = m_axEntries[count++];
        create = KX_MenuOption{};
        create.m_iStringId = kCreateString;
        if (enoughSpace) {
            create.m_uKind = KX_MENUOPTION_TEXT_ENTRY;
            create.m_pValue = s_wszTempName;
            create.m_uMaximum = KX_PlayerProfile::kNameLength;
            create.m_xAction.m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION;
            create.m_xAction.m_pfnLayerFunction = &CheckCreateProfileCallback;
            create.m_xAction.m_uParameter = s_uPlayerNo;
        } else {
            // Without space the row stays visible, but choosing it shows the store's message
            // instead of opening the keyboard.
            create.m_xAction.m_uType = TAVIK_MENUACTION_CALL_FUNCTION;
            create.m_xAction.m_pfnFunction = &KX_ProfilePage::InsufficientSaveSpaceFree;
        }
        s_uExtraMenuOptions = 1;
    }
    m_uNumEntries = count;

    RemoveExtraButtons();
    SetOptions(m_axEntries, m_uNumEntries);
    if (m_apxSelectedElement[0] == nullptr && m_pxBackAction != nullptr) {
        AddBackButton(m_pxBackAction, m_pxFrame);
    }
    UpdateItemsOnScreen();
}

bool KX_ProfilePage::DoItemAction(uint32_t entry) {
    // The stored count may have changed since the rows were built, so the index is checked again
    // before it is used on the names.
    if (entry >= StoredProfiles()) {
        return true;
    }
    if (s_eMode == MODE_CHOOSE_DELETE) {
        s_uSelectedProfile = entry;
        const KX_PlayerProfile* const main = KX_Settings::GetPlayerProfile(0);
        // Profiles are told apart by name, since the main profile does not carry its place in the
        // list. The one in use cannot be deleted.
        if (main != nullptr && KX_ProfileSystem::AreNamesEqual(m_awszNames[entry], main->GetName())) {
            KX_Menus::ShowModalDialog(this, KX_DIALOG_OK, kDialogNotice,
                                      Tavik_LocalisedText::GetString(kProfileInUseString), nullptr);
            return true;
        }
        // Only a proposal: s_eMode stays as it is until AcceptSettings, so declining needs nothing
        // undone.
        s_eProposedMode = MODE_DELETE;
        // "Are you sure?" alone does not tell the player that a profile is about to go, nor which: the
        // second text says it and names the profile.
        uint32_t length = AppendBounded(m_wszDeleteNotice, kDeleteNoticeLength, 0,
                                        Tavik_LocalisedText::GetString(kDeleteNoticeString), kDeleteNoticeLength);
        length = AppendBounded(m_wszDeleteNotice, kDeleteNoticeLength, length, u" ", 1);
        AppendBounded(m_wszDeleteNotice, kDeleteNoticeLength, length, m_awszNames[entry],
                      KX_PlayerProfile::kNameLength);
        KX_ConfirmMenu::SetData(Tavik_LocalisedText::GetString(kDeleteQuestionString), &KX_Menus::s_xBackAction, false,
                                m_wszDeleteNotice, nullptr);
        KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, this, nullptr, KX_MENUPAGE_CONFIRM);
        return true;
    }
    if (s_ePhase == PHASE_OVERWRITE_LIST_SHOWN) {
        return true;
    }
    s_uSelectedProfile = entry;
    s_ePhase = PHASE_LOAD_ISSUED;
    // The answer is kept in g_bLoadAccepted and read by ProcessLoad once the store is ready. The
    // rows go at once, so no second entry can be picked during the load.
    g_bLoadAccepted = KX_ProfileSystem::Platform_LoadProfile(s_uPlayerNo, entry);
    EmptyList();
    return true;
}

bool KX_ProfilePage::AcceptSettings() {
    if (s_eProposedMode == MODE_DELETE) {
        // The present mode is remembered so that ModeStep can return to it after the delete.
        // Without a proposal, accepting changes neither mode nor phase.
        s_ePrevMode = s_eMode;
        s_eMode = MODE_DELETE;
        s_ePhase = PHASE_START;
    }
    s_eProposedMode = MODE_NONE;
    return true;
}

bool KX_ProfilePage::RejectSettings() {
    s_eProposedMode = MODE_NONE;
    return true;
}

bool KX_ProfilePage::DialogReturn(uint32_t dialogId, uint32_t result) {
    const bool yes = result == KX_WarningMenu::kAnswerAccept;
    switch (dialogId) {
        case kDialogOverwrite:
            if (yes) {
                KX_ProfileSystem::CreateDefaultProfile(nullptr, s_uPlayerNo);
            }
            break;
        case kDialogDelete:
            if (yes) {
                KX_ProfileSystem::Platform_DeleteProfile(s_uSelectedProfile);
            }
            break;
        // The list comes back whatever the answer was, and its rows are not rebuilt here.
        case kDialogShowList:
            s_ePhase = PHASE_LIST_SHOWN;
            break;
        default:
            break;
    }
    return true;
}

bool KX_ProfilePage::HandleControllerInput(int32_t device) {
    if (s_ePhase == PHASE_LIST_SHOWN || s_ePhase == PHASE_OVERWRITE_LIST_SHOWN) {
        return KX_StdMenu::HandleControllerInput(device);
    }
    // Input is swallowed in all other phases, so the player cannot back out while the store is
    // working.
    return true;
}

void KX_ProfilePage::IssueSave() {
    // Saving returns its result at once, but the changed flag is dealt with only when ModeStep
    // next runs in PHASE_SAVE_ISSUED.
    s_ePhase = PHASE_SAVE_ISSUED;
    g_bSaveStored = KX_ProfileSystem::Platform_SaveProfile(s_uPlayerNo, false);
}

void KX_ProfilePage::IssueSaveGame() {
    Tavik_StaticSaveBlock* const block = KX_LoadAndSave::s_pxCheckpointSaveBlock;
    KX_PlayerProfile* const main = KX_Settings::GetPlayerProfile(0);
    s_ePhase = PHASE_SAVE_ISSUED;
    bool saved = false;
    if (block != nullptr && main != nullptr) {
        const int32_t used = block->GetBytesUsed();
        // A stored game is always the full block size, zero-padded; a block holding more cannot be one.
        if (used >= 0 && used <= static_cast<int32_t>(kGameBufferSize)) {
            uint8_t* const buffer = new (std::nothrow) uint8_t[kGameBufferSize]();
            if (buffer != nullptr) {
                for (int32_t i = 0; i < used; ++i) {
                    buffer[i] = block->GetData()[i];
                }
                // The contents were copied out first because the block is emptied and refilled.
                // After this it holds exactly kGameBufferSize bytes: a checkpoint of 1000 bytes is
                // followed by zeros up to that size, supplied by the zeroed allocation.
                block->Clear(false);
                block->AddData(buffer, static_cast<int32_t>(kGameBufferSize));
                saved = KX_ProfileSystem::Platform_SaveGameForProfile(main, block->GetData(),
                                                                      static_cast<uint32_t>(block->GetBytesUsed()));
                delete[] buffer;
            }
        } else {
            KX_Connection::Log(kLogFlags, u"Profile page: a checkpoint of %d bytes is not stored", used);
        }
    }
    KX_ProfileSystem::s_bSavedGameSuccessfully = saved;
    if (main == nullptr) {
        return;
    }
    const bool flag = saved;
    const int32_t level = saved ? static_cast<int32_t>(KX_Settings::s_uLevel) : -1;
    // Compared before the new values are written, so the profile is marked only when something
    // differs. Without a saved game the level is -1 and the flag false, which also withdraws an
    // earlier save.
    if (main->m_bLevelInProgressFlag != flag || main->m_iSavedGameLevel != level) {
        main->m_bChanged = true;
    }
    main->m_bLevelInProgressFlag = flag;
    main->m_iSavedGameLevel = level;
}

// Static because a plain function action passes no layer, so the page is fetched by its id.
// StepPhase then waits until Platform_InsufficientSaveSpaceFree returns true before showing the
// list again.
bool KX_ProfilePage::InsufficientSaveSpaceFree() {
    s_ePhase = PHASE_NO_SPACE;
    auto* const page = static_cast<KX_ProfilePage*>(KX_Menus::GetPage(KX_MENUPAGE_PROFILE));
    if (page != nullptr) {
        page->EmptyList();
    }
    return true;
}

bool KX_ProfilePage::Render() {
    if (KX_Core::s_eGameState == KX_Core::GAME_STATE_INGAME && KX_Game_Core::s_eLevelStatus == kLevelStatusPlaying) {
        KX_Menus::DrawBlankBackground(1.0f);
    }
    const bool result = KX_StdMenu::Render();
    const int32_t alpha = Tavik_RoundHalfAwayFromZero(255.0f * m_fAlpha);
    // Clamped before it is shifted into the top byte, where a value outside 0 to 255 would spoil
    // the colour. A page alpha of 0.2 gives 51, and so the text colour 0x33CCCCCC.
    const uint32_t alphaByte = static_cast<uint32_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
    const bool listPhase = s_ePhase == PHASE_START || s_ePhase == PHASE_LIST_SHOWN || s_ePhase == PHASE_OVERWRITE_LIST_SHOWN;
    if (!listPhase) {
        const bool waiting = s_ePhase == PHASE_WAIT_A || s_ePhase == PHASE_WAIT_B;
        const char16_t* const message = waiting ? nullptr : KX_ProfileSystem::Platform_GetCurrentMessage();
        // The message waits until the page has fully opened, while the footer below it fades with
        // the page.
        if (message != nullptr && message[0] != 0 && m_ePhase == TAVIK_MENULAYER_ACTIVE) {
            Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
            Tavik_Font_System::PrintLongString(message, &kMessageRect, 0.5f, 0.5f, 1.0f,
                                               kMessageScale * KX_Menus::s_fFontScale,
                                               (alphaByte << 24) | kMessageColour, kMessageFormat);
        }
        RenderFooterText(KX_ProfileSystem::Platform_GetResponseMessage(), m_fAlpha, g_xButtonPromptTextPosition,
                         kFooterFormat, true);
    }
    // This range test depends on the order of the phase enum: a phase added between PHASE_WAIT_A
    // and PHASE_NO_SPACE_WAIT would get the title drawn here too.
    if (s_ePhase >= PHASE_WAIT_A && s_ePhase <= PHASE_NO_SPACE_WAIT) {
        m_xTitle.Render();
    } else if (s_ePhase == PHASE_LIST_SHOWN) {
        RenderFooterText(KX_ProfileSystem::Platform_GetHighlightedProfileMessage(), m_fAlpha,
                         g_xButtonPromptTextPosition, kFooterFormat, true);
    } else if (s_ePhase == PHASE_OVERWRITE_LIST_SHOWN) {
        RenderFooterText(KX_ProfileSystem::Platform_GetOverwriteProfileMessage(), m_fAlpha,
                         g_xButtonPromptTextPosition, kFooterFormat, true);
    }
    Platform_RenderAdditionalFooters();
    return result;
}
