/*
 * Runs one level from set-up to teardown and advances it a frame at a time. Initialise brings up
 * the subsystems and local players, Update then runs once per frame, and Shutdown takes everything
 * down. A frame moves the fade, input, network, entities, player steps, menus and rules in that
 * order, and then draws. Static fields carry the state between these steps: level status, pause
 * and its owner, fade and bar progress. Pausing, level ends and restarts change the clock through
 * RequestGameTimeScale, whose answer depends on the level status, so the order of status changes
 * and clock requests matters.
 */
#include "game/core/KX_Game_Core.h"

#include <cmath>

#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_CallTrace.h"
#include "engine/core/Tavik_Debugging.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_ServerEntity_CutsceneController.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/fx/Tavik_Skybox.h"
#include "engine/fx/Tavik_SpecialFX_System.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/ai/Tavik_AI_Sound_System.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_Module_Handler.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/physics/Tavik_Physics_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Render_States.h"
#include "engine/render/Tavik_Shadow_System.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/sound/Tavik_MetaMusic_System.h"
#include "engine/sound/Tavik_Sound_DialogueController.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_Font_System.h"
#include "game/actors/KX_Animation_System.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_UpdateScheduler.h"
#include "game/ai/KX_Conversation_System.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Client.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Dynamics.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_PlayerSetupData.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_DistanceFogVolume.h"
#include "game/entities/KX_ClientEntity_Ephemeron.h"
#include "game/fx/KX_SFX_Blur.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "game/hud/KX_HUD_System.h"
#include "game/menus/KX_DebriefMenu.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/sound/KX_Sound_DialogueController.h"
#include "game/sound/KX_Sound_EQ.h"

bool KX_Game_Core::s_bIsInitialised = false;
// Decides more than the menus: RequestGameTimeScale refuses to change the clock of a networked
// multiplayer game while this is kLevelPlaying.
int32_t KX_Game_Core::s_eLevelStatus = KX_Game_Core::kLevelPlaying;
bool KX_Game_Core::s_bGamePaused = false;
// GUID of the player whose key paused the game, kNoPlayer when no player owns the pause. While the
// game is paused, PlayerInputStep lets only this player reach the pause key.
uint32_t KX_Game_Core::s_uPauser = KX_Game_Core::kNoPlayer;
// Read at the end of Update, which then returns false without drawing the frame.
bool KX_Game_Core::s_bExitGameRequested = false;
// Raised by UpdateFade once the screen is covered and cleared by Restart.
bool KX_Game_Core::s_bRestartRequested = false;
// The camera flag as it stood after the skip check but before the frame's network, cutscene and
// entity updates. The later steps of Update test the live flag in Tavik_Render instead.
bool KX_Game_Core::s_bCutsceneCameraControlThisUpdate = false;
KX_FADE_TYPE KX_Game_Core::s_eCurrentFadeType = KX_FADE_NONE;
KX_FADE_ACTION KX_Game_Core::s_eCurrentFadeAction = KX_FADE_ACTION_NONE;
float KX_Game_Core::s_fFadeProgress = 0.0f;
// True from the frame in which a fade reaches its full length until the next UpdateFade, which
// carries out the action.
bool KX_Game_Core::s_bDoingFadeAction = false;
// 0.0 means no bars and 1.0 bars fully in. It moves by frame time, so a full slide takes one
// second, and Render clamps it to this range.
float KX_Game_Core::s_fWidescreenBarProgress = 0.0f;
float KX_Game_Core::s_fRespawnMenuPeriod = 5.0f;
// Counts down while the local players are dead in a story game and is refilled from the period as
// soon as one of them lives.
float KX_Game_Core::s_fRespawnMenuTimer = 5.0f;

namespace {

constexpr uint32_t kLogFlags = 2;
constexpr uint32_t kMessageResetLevelStatus = 0x8057;
constexpr int32_t kGameActionLevelEnded = 105;
// Finishing this level sets the profile's next level to 0 and records the difficulty it was
// finished on.
constexpr uint32_t kLastLevel = 12;
constexpr int32_t kCheatLevelSelectAvailable = 0;
// Together with the free camera, this keeps the game paused after the last menu page closes, so
// that a frozen scene can be flown through.
constexpr int32_t kCheatFreezeUnpause = 16;
constexpr int32_t kCheatTitleSafe = KX_CheatSystem::CHEAT_TITLE_SAFE_BORDER;
// The bars letterbox the picture to this ratio when fully in.
constexpr float kWidescreenBarRatio = 1.95f;
constexpr float kPi = 3.14159265f;
// Fixed skip keys: escape, space, the remote's home-side key and return.
constexpr uint32_t kFixedSkipKeys[] = {27, 32, 425, 13};

// The disconnection warning: a tile in the middle of the screen.
constexpr const char* kDisconnectedTileName = "disconnected.tga";
// The four edges give a tile 0.05 wide and 0.05 high, centred on 0.5 across and 0.6 down.
constexpr float kDisconnectedTileLeft = 0.475f;
constexpr float kDisconnectedTileTop = 0.575f;
constexpr float kDisconnectedTileRight = 0.525f;
constexpr float kDisconnectedTileBottom = 0.625f;

// The position display of cheat 5, in pixels.
constexpr float kPositionTextX = 40.0f;
constexpr float kPositionTextY = 40.0f;
// Twenty pixels below the position, so that the two lines do not overlap.
constexpr float kOrientationTextY = 60.0f;
constexpr uint32_t kPositionTextFormat = 0x1002;  // a format string
constexpr float kDegreesPerRadian = 180.0f / kPi;

// The free camera's controls, as slots of the key configuration that flies it. With the default scheme:
// the stick moves and strafes, the control pad looks up, down, left and right, C rises, Z sinks and B
// held flies fast; 1 pauses, A stops and restarts game time, minus switches the module links and plus
// the wireframe drawing.
constexpr uint32_t kFlyCamSlotLookUp = 28;
constexpr uint32_t kFlyCamSlotLookDown = 29;
constexpr uint32_t kFlyCamSlotTurnLeft = 30;
constexpr uint32_t kFlyCamSlotTurnRight = 31;
constexpr uint32_t kFlyCamSlotStrafe = 2;   // an axis, right positive
constexpr uint32_t kFlyCamSlotForward = 3;  // an axis, forward positive
constexpr uint32_t kFlyCamSlotRise = 16;
constexpr uint32_t kFlyCamSlotSink = 8;
constexpr uint32_t kFlyCamSlotFast = 9;
// This slot and the three after it act once per press through IsKeyPressedThisFrame, while the
// movement slots above act for as long as they are held.
constexpr uint32_t kFlyCamSlotPause = 23;
constexpr uint32_t kFlyCamSlotTimeScale = 14;
constexpr uint32_t kFlyCamSlotModuleLinks = 24;
constexpr uint32_t kFlyCamSlotWireframe = 35;
constexpr float kFlyCamSpeed = 5.0f;       // metres per second
constexpr float kFlyCamFastSpeed = 30.0f;  // with the fast button held
constexpr float kFlyCamTurnRate = 1.5f;    // radians per second
// 89 degrees: the camera never looks straight up or down, where its yaw would be lost.
constexpr float kFlyCamPitchLimit = 1.5533430f;

bool Cheat(int32_t cheat) { return KX_CheatSystem::IsCheatActive(cheat); }

bool IsStoryGame() { return !KX_Settings::IsMultiplayerGameType(); }

// A registered server message handler is the test used here for whether this machine runs the
// server. A machine without one is a pure client when the external network is active.
bool HasServerHandler() { return Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr; }

bool IsMenuLayerOpen() { return Tavik_MenuSystem::IsAnyCurrentLayers(); }

// A system pause reads as scale 0.0 whatever scale is stored, so callers that compare against the
// current scale treat both ways of stopping the clock alike.
float CurrentGameTimeScale() { return Tavik_Timers::s_bSystemPause ? 0.0f : Tavik_Timers::s_fGameTimeScale; }

// Key 0 stands for an unassigned slot and counts as not held, without asking the input system.
bool IsKeyHeld(uint32_t key) { return key != 0 && Tavik_UserInput::GetKeyValue(key) != 0; }

}  // namespace

// ---- Start and stop ---------------------------------------------------------------------------------

void KX_Game_Core::Initialise() {
    // State is reset before any subsystem starts, because the calls below may read it. The
    // platform and the dynamics come up before the players are created, and Shutdown takes them
    // down after the players are deleted.
    KX_Connection::Log(kLogFlags, u"GameCore::Initialise");
    s_bGamePaused = false;
    s_eLevelStatus = kLevelPlaying;
    s_bExitGameRequested = false;
    s_bRestartRequested = false;
    s_eCurrentFadeType = KX_FADE_NONE;
    s_eCurrentFadeAction = KX_FADE_ACTION_NONE;
    s_fFadeProgress = 0.0f;
    s_fWidescreenBarProgress = 0.0f;
    s_bDoingFadeAction = false;
    s_uPauser = kNoPlayer;
    s_fRespawnMenuTimer = s_fRespawnMenuPeriod;

    TAVIK_TRACED(KX_Game_Core::Platform_Initialise());
    TAVIK_TRACED(KX_Dynamics::Initialise());
    TAVIK_TRACED(Tavik_Camera::SetStandardFOV(KX_GameCamera::GetStandardFOV()));
    TAVIK_TRACED(KX_Animation_System::Initialise());
    // A missing rest animation is only logged; the set-up goes on without it.
    KX_Connection::Log(kLogFlags, KX_Animation_System::s_pxStandardRestAnim != nullptr
                                      ? u"Animation: the shared rest animation is ready"
                                      : u"Animation: the shared rest animation could not be made");
    TAVIK_TRACED(KX_Game_Core::CreateLocalPlayers());

    // Repeats part of the reset above, so that the level starts in play and unpaused whatever the
    // calls between the two did to these flags.
    s_bGamePaused = false;
    s_eLevelStatus = kLevelPlaying;
    s_bExitGameRequested = false;
    s_bRestartRequested = false;

    TAVIK_TRACED(KX_HUD_System::Initialise());
    TAVIK_TRACED(KX_AI_System::PrePlayInitialise());
    TAVIK_TRACED(Tavik_AI_Sound_System::Initialise());
    TAVIK_TRACED(KX_Sound_DialogueController::Initialise());
    TAVIK_TRACED(KX_Conversation_System::Initialise());
    TAVIK_TRACED(KX_Sound_EQ::Initialise());
    // A cutscene of the previous level may have left the camera flag set. Update would then skip
    // player input, dynamics and physics.
    Tavik_Render::s_bCutsceneHasCameraControl = false;
    Tavik_Render::s_eRenderStyle = 0;
    TAVIK_TRACED(KX_Core::RestoreAllPlayerSettings());
    // Multiplayer rounds start with the cheats reset and the picture fading in from black. The
    // fade is started only if no call above has begun one, since the type was cleared at the top.
    if (!IsStoryGame()) {
        TAVIK_TRACED(KX_CheatSystem::Reset(false));
        if (s_eCurrentFadeType == KX_FADE_NONE) {
            s_eCurrentFadeType = KX_FADE_IN;
            s_eCurrentFadeAction = KX_FADE_ACTION_NONE;
            s_fFadeProgress = 0.0f;
            s_bDoingFadeAction = false;
        }
    }
    // Set last, so that the flag is not true while the set-up is still running.
    s_bIsInitialised = true;
}

// Makes one player actor for each local player and ties it to its rumble slot, set-up data and
// platform controls. A story game uses the default skin for all of them, a multiplayer game looks
// each one up in the score table.
void KX_Game_Core::CreateLocalPlayers() {
    // The setting is clamped to kMaxLocalPlayers, which bounds both the loop and the number of
    // cameras.
    const uint32_t count = KX_Settings::s_uNumberOfLocalPlayers < KX_Settings::kMaxLocalPlayers
                               ? KX_Settings::s_uNumberOfLocalPlayers
                               : KX_Settings::kMaxLocalPlayers;
    for (uint32_t index = 0; index < count; ++index) {
        uint32_t skinHash = Tavik_GetHashID("tolvo_skirmer");
        if (!IsStoryGame()) {
            // Local players take consecutive IDs from the client's own: with client ID 4 and two
            // local players, index 0 looks up 4 and index 1 looks up 5.
            const KX_PlayerInfo* info = KX_MP_Scoring::GetPlayerInfo(Tavik_Network::GetClientID() + index);
            // The character chosen in the lobby wears the rules' skin for it; an unknown one keeps the default.
            const uint32_t skin =
                info != nullptr ? KX_GameRules::GetCharacterSkin(static_cast<int32_t>(info->m_eCharacter)) : 0u;
            if (skin != 0) {
                skinHash = skin;
            }
        }
        KX_ClientActor_Player* player = KX_ClientActor_Player::Create(index, skinHash);
        // A player that could not be created is skipped before its pointer is used, and the
        // remaining ones are still made. The camera count below follows the setting, not the
        // number created.
        if (player == nullptr) {
            continue;
        }
        Tavik_Rumble_System::AddPlayer(index, player->GetGUID());
        KX_PlayerSetupData::InitialiseFromSetupData(player);
        Platform_CreateLocalPlayer(index, player);
    }
    Tavik_Camera::SetNumberOfCameras(static_cast<int32_t>(count));
}

void KX_Game_Core::Shutdown() {
    KX_Connection::Log(kLogFlags, u"GameCore::Shutdown");
    // Cutscenes stop first, so that none is still running over the entities when the next line
    // resets them.
    TAVIK_TRACED(Tavik_Cutscene_System::StopAllCutscenes());
    TAVIK_TRACED(Tavik_Entity_System::Reset());
    // The floor height that debris shares between neighbouring pieces belongs to the level being left.
    KX_ClientEntity_Ephemeron::ForgetLastGroundHeight();
    if (IsMenuLayerOpen()) {
        TAVIK_TRACED(KX_Menus::ClearAll());
        TAVIK_TRACED(Tavik_MenuSystem::Update());
    }
    TAVIK_TRACED(Tavik_MetaMusic_System::StopTrack(true));
    TAVIK_TRACED(KX_HUD_System::Shutdown());
    TAVIK_TRACED(KX_AI_Location_System::Shutdown());
    TAVIK_TRACED(KX_AI_System::Shutdown());
    TAVIK_TRACED(KX_Sound_DialogueController::Shutdown());
    TAVIK_TRACED(Tavik_AI_Sound_System::Shutdown());
    TAVIK_TRACED(KX_Conversation_System::Shutdown());
    TAVIK_TRACED(KX_Sound_EQ::Shutdown());
    // The debrief takes the first player's record here, before the rules and the statistics are
    // shut down. Multiplayer has its own scores and records nothing.
    if (IsStoryGame()) {
        TAVIK_TRACED(KX_DebriefMenu::RecordDataFromPlayerInfo(KX_MP_Scoring::GetPlayerInfoByIndex(0)));
    }
    TAVIK_TRACED(KX_GameRules::Shutdown());
    // Logging ends before the statistics shut down, so the teardown that follows cannot add events
    // to the counters.
    if (KX_GameStats::IsLogging()) {
        TAVIK_TRACED(KX_GameStats::StopLogging());
    }
    TAVIK_TRACED(KX_GameStats::Shutdown());
    TAVIK_TRACED(KX_Animation_System::Shutdown());
    TAVIK_TRACED(KX_ClientActor_Player::DeleteAll());
    TAVIK_TRACED(KX_Dynamics::Shutdown());
    TAVIK_TRACED(KX_Game_Core::Platform_Shutdown());
    TAVIK_TRACED(KX_LoadAndSave::ClearSaveBlocks());
    s_bIsInitialised = false;
}

// ---- The frame --------------------------------------------------------------------------------------

bool KX_Game_Core::IsKeyPressedThisFrame(uint32_t key) {
    // A press is the change from zero to non-zero between two input snapshots, so a held key
    // counts in its first frame only. The range test comes first because it guards both array
    // reads; a key number at or past TAVIK_KEYID_COUNT is simply not pressed.
    return key < TAVIK_KEYID_COUNT && Tavik_UserInput::CurrentInput[key] != 0 && Tavik_UserInput::PreviousInput[key] == 0;
}

void KX_Game_Core::SendMenuAction(int32_t action) { KX_Menus::SendMenuAction(static_cast<uint32_t>(action)); }

// One frame. It returns false only when an exit has been requested, and then nothing is drawn; in
// every other case it returns true after drawing.
bool KX_Game_Core::Update() {
    // The fade goes first, so that an action it triggers, such as queueing a checkpoint load, is
    // already known to the KX_LoadAndSave update just below.
    TAVIK_TRACED(KX_Game_Core::UpdateFade());
    if (IsStoryGame()) {
        TAVIK_TRACED(KX_LoadAndSave::Update());
        // The flag lasts for one frame: it is cleared after KX_LoadAndSave::Update has had the
        // chance to see it.
        if (KX_Settings::s_bLoadGameAtLevelStart) {
            KX_Settings::s_bLoadGameAtLevelStart = false;
            KX_LoadAndSave::s_bCheckPointIsLevelStart = false;
        }
    }
    TAVIK_TRACED(Tavik_UserInput::Update());

    // A skip key pressed this frame skips the cutscene; the input is read again so that the game does
    // not also act on the same press.
    if (Tavik_Render::s_bCutsceneHasCameraControl && !IsMenuLayerOpen()) {
        bool skip = false;
        for (uint32_t key : kFixedSkipKeys) {
            skip = skip || IsKeyPressedThisFrame(key);
        }
        // The keys bound in the first player's profile skip as well as the fixed ones. Without a
        // profile only the fixed keys work.
        const KX_PlayerProfile* profile = KX_Settings::GetPlayerProfile(0);
        if (profile != nullptr) {
            skip = skip || IsKeyPressedThisFrame(profile->GetKeyConfig().m_auKeys[kSlotSkipCutsceneA]) ||
                   IsKeyPressedThisFrame(profile->GetKeyConfig().m_auKeys[kSlotSkipCutsceneB]);
        }
        if (skip) {
            TAVIK_TRACED(Tavik_Cutscene_System::CheckAndRequestSkipCutscenes(1.0f));
            TAVIK_TRACED(Tavik_UserInput::Update());
        }
    }
    // Taken before the updates below, which may start or end a cutscene, so this can differ from
    // the live flag later in the same frame.
    s_bCutsceneCameraControlThisUpdate = Tavik_Render::s_bCutsceneHasCameraControl;

    TAVIK_TRACED(Tavik_Network::Update());
    TAVIK_TRACED(Tavik_Cutscene_System::Update());
    // The scheduler's begin and end must enclose the entity update, since the AI work it shares
    // out is done while the entities update.
    TAVIK_TRACED(KX_AI_UpdateScheduler::BeginFrame());
    TAVIK_TRACED(Tavik_Entity_System::Update());
    TAVIK_TRACED(KX_AI_UpdateScheduler::EndFrame());
    TAVIK_TRACED(KX_ClientEntity_DistanceFogVolume::ApplyFogSettings());

    // The respawn prompt: in a story game the game-over page opens once every local player has been
    // dead for the prompt's period of game time.
    if (IsStoryGame() && AreAllLocalPlayersDead()) {
        // The test for a positive timer makes the page open once. With the default of 5.0 and game
        // steps of 0.02 seconds it opens after about 250 frames; the timer then stays at or below
        // zero until a player is alive again.
        if (s_fRespawnMenuTimer > 0.0f) {
            s_fRespawnMenuTimer -= Tavik_Timers::s_fGameTime;
            if (s_fRespawnMenuTimer <= 0.0f && !IsMenuLayerOpen()) {
                TAVIK_TRACED(KX_Game_Core::TogglePauseState(kPageGameOver, 0));
            }
        }
    } else {
        s_fRespawnMenuTimer = s_fRespawnMenuPeriod;
    }

    TAVIK_TRACED(Tavik_SpecialFX_System::Update());
    TAVIK_TRACED(KX_AI_Location_System::Update());
    TAVIK_TRACED(Tavik_AI_Sound_System::Update());
    TAVIK_TRACED(Tavik_Sound_DialogueController::Update());
    TAVIK_TRACED(KX_Conversation_System::Update());
    TAVIK_TRACED(KX_Sound_EQ::Update());

    // While a cutscene holds the camera, neither the players' input nor the dynamics and physics
    // run. The free camera stops only the input, so the world goes on moving around it.
    if (!Tavik_Render::s_bCutsceneHasCameraControl) {
        if (!Cheat(KX_CheatSystem::CHEAT_FREE_CAMERA)) {
            // The begin and end calls enclose the input steps of all local players, so their
            // updates to the server belong to one batch.
            TAVIK_TRACED(Tavik_Network::BeginClientToServerUpdates());
            bool stopLoop = false;
            // The loop ends as soon as one player has toggled the pause. If a second player
            // pressed the key in the same frame, TogglePauseState would find the menu open and ask
            // for it to close again.
            for (uint32_t position = 0; position < KX_ClientActor_Player::GetNumPlayers() && !stopLoop; ++position) {
                PlayerInputStep(KX_ClientActor_Player::GetListEntry(position), stopLoop);
            }
            TAVIK_TRACED(Tavik_Network::EndClientToServerUpdates());
        }
        TAVIK_TRACED(KX_Dynamics::Update());
        TAVIK_TRACED(Tavik_Physics_System::Update());
    }

    // The menus also run without an open layer once the level is over, so that the level-end pages
    // can appear.
    if (IsMenuLayerOpen() || s_eLevelStatus == kLevelComplete || s_eLevelStatus == kLevelFailed) {
        TAVIK_TRACED(KX_Menus::Update());
        // This is where a pause really ends. TogglePauseState and the pages only ask the menus to
        // close; when no layer is left after their update and the game is still marked as paused,
        // the clock and the sound are restarted here.
        if (!IsMenuLayerOpen() && !s_bExitGameRequested && s_bGamePaused &&
            !(Cheat(KX_CheatSystem::CHEAT_FREE_CAMERA) && Cheat(kCheatFreezeUnpause))) {
            TAVIK_TRACED(KX_Game_Core::Unpause());
        }
    }

    TAVIK_TRACED(KX_GameStats::Update());
    TAVIK_TRACED(KX_GameRules::Update());
    TAVIK_TRACED(Tavik_Network::EndOfFrameUpdate());
    TAVIK_TRACED(KX_Game_Core::Platform_Update());

    // Tested after the menus and the rules have run, so a request made during this frame takes
    // effect at once.
    if (s_bExitGameRequested) {
        // No picture of a half-dismantled level.
        if (IsMenuLayerOpen()) {
            SendMenuAction(TAVIK_MENUACTION_CLOSE_ALL_NOW);
        }
        return false;
    }

    // A client that has joined but has no state from the server for its own player shows the
    // connecting screen, because the world around that player is not yet settled. The server and a
    // game without external network go straight to Render.
    KX_ClientActor_Player* ownPlayer = KX_ClientActor_Player::GetPlayerByGUID(Tavik_Network::GetClientID());
    if (!HasServerHandler() && Tavik_Network::IsExternalNetworkActive() && KX_ClientActor_Player::GetNumPlayers() > 0 &&
        ownPlayer != nullptr && !ownPlayer->HasReceivedServerState()) {
        // This branch opens and closes its own frame, as Render does for itself. Exactly one of
        // the two runs, so there is one BeginFrame and one EndFrame per drawn frame.
        TAVIK_TRACED(Tavik_Render::BeginFrame());
        TAVIK_TRACED(Tavik_Render::Platform_AllowFullScreenRendering());
        // A lobby resting after a round keeps the screen still: no dots counting up.
        const KX_Lobby* const lobby = KX_Lobby::Platform_GetLobby();
        const bool animate = lobby == nullptr || lobby->GetState() != KX_Lobby::LOBBY_STATE_ROUND_OVER;
        TAVIK_TRACED(KX_Connection::RenderConnectingScreen(animate));
        if (IsMenuLayerOpen()) {
            TAVIK_TRACED(KX_Menus::Render());
        }
        TAVIK_TRACED(Tavik_Render::EndFrame());
    } else {
        TAVIK_TRACED(KX_Game_Core::Render());
    }
    TAVIK_TRACED(Tavik_Sound_System::Update());

    // The debug switches are applied after drawing, so a cheat toggled during this frame shows in
    // the next one.
    Tavik_Module_System::UseModLinks = !Cheat(KX_CheatSystem::CHEAT_NO_MODULE_LINKS);
    const bool wireframe = Cheat(KX_CheatSystem::CHEAT_WIREFRAME);
    Tavik_Debugging::Wireframe = wireframe;
    // Render turns wireframe off before it draws the flat overlays, so with the cheat active this
    // turns it on again for the next frame's world.
    if (Tavik_Render::CurrentStates.m_bWireFrame != wireframe) {
        Tavik_Render::CurrentStates.SetWireFrameMode(wireframe);
    }
    return true;
}

void KX_Game_Core::PlayerInputStep(KX_ClientActor_Player* player, bool& stopLoop) {
    // Handles one local player's input and then decides whether the player may pause. A player
    // taking part in a kill move does neither. stopLoop is only ever set to true here, and tells
    // the caller to leave out the remaining players.
    if (player == nullptr || player->IsKillMoveParticipant()) {
        return;
    }
    TAVIK_TRACED(player->HandleInput());
    // The ordinary input above has already run. These cases bar only the pause key: a completed
    // level, a pause owned by another player, a pause that may not be ended from here, a story
    // game with no living player, or an exit under way.
    if (s_eLevelStatus == kLevelComplete || (s_bGamePaused && s_uPauser != player->GetGUID()) ||
        KX_Menus::s_bNoUnpauseOrObjectives || (IsStoryGame() && AreAllLocalPlayersDead()) || s_bExitGameRequested) {
        return;
    }
    // A lost controller pauses the game by itself. s_uPauser is normally kNoPlayer at this point,
    // so TogglePauseState gives control to any player and blocks the normal way of unpausing.
    if (GetFirstInactiveController() != -1 && !s_bGamePaused) {
        TAVIK_TRACED(KX_Game_Core::TogglePauseState(kPagePause, s_uPauser));
        stopLoop = true;
        return;
    }
    const KX_PlayerProfile* profile = player->GetProfile();
    // 0 when the player has no profile, which the test further down treats as no pause key.
    const uint32_t pauseKey = profile != nullptr ? profile->GetKeyConfig().m_auKeys[kSlotPause] : 0;
    // Applies only if pause is bound to escape, which also serves these modes. With another pause
    // key the game can be paused while the player is aiming or using the decoy.
    if (pauseKey == kKeyEscape &&
        (player->m_ePlayerState == KX_ClientActor_Player::kStateAimingGrenade ||
         player->m_ePlayerState == KX_ClientActor_Player::kStateAimingMine || player->IsHoloDecoy() ||
         player->m_uHoloDecoyMode == KX_ClientActor_Player::kDecoyModeReturning)) {
        return;  // the key belongs to the player's own mode
    }
    if (pauseKey != 0 && IsKeyPressedThisFrame(pauseKey)) {
        // The owner must be recorded before the toggle, which uses it to choose the controller
        // that steers the menu.
        s_uPauser = player->GetGUID();
        TAVIK_TRACED(KX_Game_Core::TogglePauseState(kPagePause, s_uPauser));
        TAVIK_TRACED(player->StopPlayer());
        stopLoop = true;
    }
}

void KX_Game_Core::Unpause() {
    // Undoes what TogglePauseState did: clock, sound, pause flag, owner and the block on
    // unpausing. The clock is left alone if it already runs at 1.0, as it does in a networked
    // round, where the pause could not stop it.
    if (CurrentGameTimeScale() != 1.0f) {
        RequestGameTimeScale(1.0f, 0);
    }
    Tavik_Sound_System::UnpauseAllSystems();
    s_bGamePaused = false;
    s_uPauser = kNoPlayer;
    KX_Menus::s_bNoUnpauseOrObjectives = false;
}

// ---- Pause and time scale -------------------------------------------------------------------------------

void KX_Game_Core::TogglePauseState(int32_t page, uint32_t pauser) {
    // With a page already open and all controllers present, the call means unpause. It only asks
    // the menus to close; Update finishes the job when the layers are gone. With a controller
    // missing it goes on and loads the page instead.
    if (IsMenuLayerOpen() && GetFirstInactiveController() == -1) {
        KX_Menus::s_bNoUnpauseOrObjectives = false;
        KX_Menus::RequestUnpause();
        return;
    }
    // The game-over page opens over a running game: clock, sound and pause flag stay as they are.
    if (page != kPageGameOver) {
        RequestGameTimeScale(0.0f, page);
        Tavik_Sound_System::PauseAllSystems(false);
        s_bGamePaused = true;
        // A pause without an owner belongs to no player's key, so PlayerInputStep must not let one
        // end it.
        if (pauser == kNoPlayer) {
            KX_Menus::s_bNoUnpauseOrObjectives = true;
        }
    }
    // Any controller may steer the menu unless the pauser is a local player. In that case the
    // player's GUID is turned into the local index that the menus expect.
    uint32_t controller = kAnyPlayer;
    int32_t localIndex = -1;
    if (pauser != kNoPlayer && IsLocalPlayer(pauser, &localIndex)) {
        controller = static_cast<uint32_t>(localIndex);
    }
    KX_Menus::Platform_GiveControlToPlayer(controller);
    KX_Menus::LoadPage(kPageBackground);
    KX_Menus::LoadPage(page);
}

void KX_Game_Core::RequestGameTimeScale(float scale, int32_t /*page*/) {
    // The comparison uses the effective scale, so under a system pause a request for 0.0 ends here
    // and the stored scale is kept.
    if (scale == CurrentGameTimeScale()) {
        return;
    }
    // One machine may not stop the clock of a networked round in play. A pause there opens the
    // menu while time runs on. Once the status is complete or failed, the request goes through.
    if (!IsStoryGame() && Tavik_Network::IsExternalNetworkActive() && s_eLevelStatus == kLevelPlaying) {
        return;
    }
    // On a machine without the server, the clock is left alone while the end cutscene plays.
    if (KX_Menus::s_bPlayingEndCutscene && !HasServerHandler()) {
        return;
    }
    Tavik_Timers::s_fGameTimeScale = scale;
}

// ---- Fades ------------------------------------------------------------------------------------------------

void KX_Game_Core::StartFade(KX_FADE_TYPE type, KX_FADE_ACTION action) {
    // A running fade is not replaced: the new request and its action are dropped. This keeps an
    // action already waiting, such as a checkpoint load, from being lost.
    if (s_eCurrentFadeType != KX_FADE_NONE) {
        return;
    }
    s_fFadeProgress = 0.0f;
    s_eCurrentFadeType = type;
    s_eCurrentFadeAction = action;
    s_bDoingFadeAction = false;
}

void KX_Game_Core::UpdateFade() {
    // A fade ends in two steps. The frame in which it reaches full length only sets
    // s_bDoingFadeAction, and the action follows at the start of the next frame. That way at least
    // one fully covered picture can be drawn before a load or restart disturbs the level.
    if (s_eCurrentFadeType == KX_FADE_NONE) {
        return;
    }
    if (s_bDoingFadeAction) {
        s_bDoingFadeAction = false;
        const KX_FADE_ACTION action = s_eCurrentFadeAction;
        switch (action) {
            case KX_FADE_ACTION_LOAD_CHECKPOINT: KX_LoadAndSave::QueueLoad(KX_QUEUED_LOAD_CHECKPOINT); break;
            case KX_FADE_ACTION_RESTART: s_bRestartRequested = true; break;
            case KX_FADE_ACTION_LEVEL_COMPLETE: SetLevelComplete(); break;
            case KX_FADE_ACTION_LEVEL_FAILED: SetLevelFailed(); break;
            default: break;
        }
        // Loading a checkpoint and restarting lead back into play, so their menus are closed and a
        // fade-in follows. The two level-end actions just end the fade, which uncovers the screen
        // for their pages.
        const bool restarts = action == KX_FADE_ACTION_LOAD_CHECKPOINT || action == KX_FADE_ACTION_RESTART;
        if (restarts && IsMenuLayerOpen()) {
            SendMenuAction(TAVIK_MENUACTION_CLOSE_ALL_NOW);
        }
        s_eCurrentFadeType = KX_FADE_NONE;
        s_eCurrentFadeAction = KX_FADE_ACTION_NONE;
        if (restarts) {
            s_eCurrentFadeType = KX_FADE_IN;
            // Without this reset the fade-in would begin at its full length and be over at once.
            s_fFadeProgress = 0.0f;
        }
    }
    // Uses frame time, not game time, so a fade also completes while the game clock stands still.
    s_fFadeProgress += Tavik_Timers::s_fFrameTime;
    if (s_fFadeProgress >= kFadeDuration) {
        s_bDoingFadeAction = true;
    }
}

float KX_Game_Core::GetFadeOpacity() {
    // A quarter of the way through, a fade-out gives 0.25 and a fade-in 0.75. Progress usually
    // runs a little past the duration in the last frame, so the result is clamped to 0.0 to 1.0.
    if (s_eCurrentFadeType == KX_FADE_NONE) {
        return 0.0f;
    }
    float opacity = s_fFadeProgress / kFadeDuration;
    if (s_eCurrentFadeType == KX_FADE_IN) {
        opacity = 1.0f - opacity;
    } else if (s_bDoingFadeAction) {
        // Holds the screen fully covered in the frame between the end of the fade and its action.
        opacity = 1.0f;
    }
    return opacity < 0.0f ? 0.0f : (opacity > 1.0f ? 1.0f : opacity);
}

// ---- Level status ---------------------------------------------------------------------------------------

void KX_Game_Core::SetLevelComplete() {
    // The first ending wins: a failed level cannot become complete, nor can a story level whose
    // players are all dead. SetLevelFailed has the matching test for a completed level.
    if (s_eLevelStatus == kLevelFailed || (IsStoryGame() && AreAllLocalPlayersDead())) {
        return;
    }
    // Profile progress and the menu message belong to the first call only. A repeated call just
    // sets the same status and asks for the stopped clock again.
    if (s_eLevelStatus != kLevelComplete) {
        if (KX_GameStats::IsLogging()) {
            KX_GameStats::StopLogging();
        }
        const uint32_t level = KX_Settings::s_uLevel;
        if (IsStoryGame()) {
            KX_PlayerProfile* profile = KX_Settings::GetPlayerProfile(0);
            if (profile != nullptr) {
                // Read before SavePlayerAttributes, so the debrief gets the total as it stood
                // before that call.
                KX_DebriefMenu::s_uPreviousTotalSalvageInProfile = profile->m_uTotalSalvage;
                profile->SavePlayerAttributes();
                // The profile's level fields are signed, -1 meaning none yet.
                const int32_t completed = static_cast<int32_t>(level);
                // Both records only rise. Replaying level 2 after level 5 changes neither of them.
                if (completed > profile->m_iHighestLevelCompleted) {
                    profile->m_iHighestLevelCompleted = completed;
                    profile->m_bChanged = true;
                }
                if (completed > profile->m_iHighestLevelThisGame) {
                    profile->m_iHighestLevelThisGame = completed;
                    profile->m_bChanged = true;
                }
                // With a next level of 4, finishing level 5 stores 6, while finishing level 2
                // compares 3 with 4 and stores nothing. Finishing level 12 gives 13, which is past
                // kLastLevel, and stores 0.
                if (completed + 1 > profile->m_iNextLevel) {
                    profile->m_iNextLevel = level + 1 > kLastLevel ? 0 : completed + 1;
                    profile->m_bChanged = true;
                }
                // The level select cheat becomes available on finishing level 3 or a later one.
                // The second test keeps the profile from being marked as changed again.
                if (level >= 3 && !profile->m_abCheatAvailable[kCheatLevelSelectAvailable]) {
                    profile->m_abCheatAvailable[kCheatLevelSelectAvailable] = true;
                    profile->m_bChanged = true;
                }
                if (level == kLastLevel) {
                    // Must be asked before the next call stores a difficulty, since -1 means that
                    // the game has not been finished on any.
                    if (profile->GetHighestCompletedDifficultyLevel() == -1) {
                        KX_DebriefMenu::s_bJustCompletedGameForTheFirstTime = true;
                    }
                    profile->SetHighestCompletedDifficultyLevel(profile->GetDifficultyLevel());
                }
                if (profile->m_bLevelInProgressFlag) {
                    profile->m_bLevelInProgressFlag = false;
                    profile->m_bChanged = true;
                }
                // The progress is stored at once: the level-end pages may never be left normally.
                if (profile->m_bChanged) {
                    KX_ProfileSystem::Platform_SaveProfile(0, false);
                }
            }
        } else {
            KX_MP_Scoring::s_uLastFinishedLevel = level;
        }
        SendMenuAction(kGameActionLevelEnded);
    }
    // The status has to change before the clock is stopped: in a networked round
    // RequestGameTimeScale refuses while the level still counts as playing.
    s_eLevelStatus = kLevelComplete;
    RequestGameTimeScale(0.0f, 0);
}

void KX_Game_Core::SetLevelFailed() {
    // A completed level can no longer fail, so a late failure cannot replace the result already
    // stored.
    if (s_eLevelStatus == kLevelComplete) {
        return;
    }
    // The failure page or message is sent once. The steps below the block run on every call and
    // may be repeated without further effect on the status or the logging.
    if (s_eLevelStatus != kLevelFailed) {
        if (IsStoryGame()) {
            TogglePauseState(kPageLevelFailed, 0);
        } else {
            KX_MP_Scoring::s_uLastFinishedLevel = KX_Settings::s_uLevel;
            SendMenuAction(kGameActionLevelEnded);
        }
    }
    s_eLevelStatus = kLevelFailed;
    if (KX_GameStats::IsLogging()) {
        KX_GameStats::StopLogging();
    }
    if (HasServerHandler()) {
        SetCutsceneControllersDisabled(true);
    }
    // A story game was already paused by TogglePauseState above. Multiplayer stops its clock here,
    // after the status has left kLevelPlaying, because the request would be refused before that.
    if (!IsStoryGame()) {
        RequestGameTimeScale(0.0f, 0);
    }
}

// Every server cutscene controller whose cutscene takes the camera: a failed level must not start a
// scene over the failure screen, and the reset of the level status allows them again.
void KX_Game_Core::SetCutsceneControllersDisabled(bool disabled) {
    for (Tavik_Hashed_List_ConstIt<Tavik_Entity_Server> it(Tavik_Entity_Server::s_xList.GetHashed()); !it.Done();
         it.Next()) {
        Tavik_Entity_Server* const entity = it.GetCurrent();
        // The classification has to be tested first, because the static_cast below does not check
        // the entity's type.
        if (entity == nullptr || entity->GetClassification() != Tavik_ServerEntity_CutsceneController::kClassification) {
            continue;
        }
        auto* const controller = static_cast<Tavik_ServerEntity_CutsceneController*>(entity);
        Tavik_Cutscene* const cutscene = controller->FindCutscene();
        // Controllers without a cutscene, and those whose scene leaves the camera alone, keep
        // their state, so such scenes can still play.
        if (cutscene != nullptr && cutscene->ControlsCamera()) {
            controller->SetDisabled(disabled);
        }
    }
}

bool KX_Game_Core::Restart() {
    KX_Connection::Log(kLogFlags, u"GameCore::Restart");
    s_bRestartRequested = false;
    // The clock is asked for before ResetLevelStatus. After a finished networked round the status
    // still allows the change here; once it is kLevelPlaying again the request would be refused
    // and time would stay stopped.
    RequestGameTimeScale(1.0f, 0);
    ResetLevelStatus();
    KX_GameRules::Reset();
    KX_GameStats::Reset();
    KX_MP_Scoring::RestartRound();
    return true;
}

void KX_Game_Core::ResetLevelStatus() {
    // Puts the level back into play on this machine. The server also tells the remote clients and
    // allows the camera cutscenes that SetLevelFailed disabled.
    s_eLevelStatus = kLevelPlaying;
    if (HasServerHandler() && Tavik_Network::IsExternalNetworkActive()) {
        Tavik_Message* message = Tavik_Network::CreateMessage(kMessageResetLevelStatus, 0, 0, nullptr);
        // If no message could be created, the clients are not told, but the local reset still
        // stands.
        if (message != nullptr) {
            // Sent to remote clients only, as this machine has already changed its own status
            // above.
            message->m_uDestination = Tavik_Network::ROUTE_REMOTE_CLIENTS;
            message->m_uSource = Tavik_Message::kGuidNone;
            // Reliable, because the message is sent once and a client that lost it would go on
            // showing an ended level.
            message->m_uFlags |= Tavik_Message::kFlagReliable;
            Tavik_Network::Send(message, true, true);
        }
    }
    if (HasServerHandler()) {
        SetCutsceneControllersDisabled(false);
    }
}

// ---- Local players --------------------------------------------------------------------------------------

bool KX_Game_Core::IsLocalPlayer(uint32_t guid, int32_t* localIndex) {
    // localIndex may be null. Otherwise it is always written, with -1 for a GUID that finds no
    // player, so the caller need not set it beforehand.
    const KX_ClientActor_Player* player = GetLocalPlayerByGUID(guid);
    if (localIndex != nullptr) {
        *localIndex = player != nullptr ? static_cast<int32_t>(player->GetLocalPlayerIndex()) : -1;
    }
    return player != nullptr;
}

KX_ClientActor_Player* KX_Game_Core::GetLocalPlayerByGUID(uint32_t guid) {
    // The value for no player is answered here without searching the list, which lets callers pass
    // s_uPauser as it is.
    if (guid == kNoPlayer) {
        return nullptr;
    }
    return KX_ClientActor_Player::GetPlayerByGUID(guid);
}

KX_ClientActor_Player* KX_Game_Core::GetLocalPlayerByIdx(uint32_t index) {
    return KX_ClientActor_Player::GetPlayerByIndex(index);
}

int32_t KX_Game_Core::GetFirstInactiveController() {
    // Returns the lowest local index whose controller is not active, or -1 when all are: with two
    // local players and the second one's controller gone, the result is 1. Both limits are tested
    // because the setting may exceed the maximum.
    for (uint32_t index = 0; index < KX_Settings::s_uNumberOfLocalPlayers && index < KX_Settings::kMaxLocalPlayers;
         ++index) {
        if (!Tavik_UserInput::Platform_IsControllerActive(index)) {
            return static_cast<int32_t>(index);
        }
    }
    return -1;
}

bool KX_Game_Core::AreAllLocalPlayersDead() {
    // Multiplayer answers false, so neither the game-over page nor the tests in the level-end and
    // pause code depend on deaths there.
    if (!IsStoryGame()) {
        return false;
    }
    // One player with health above 0.0 is enough for false; exactly 0.0 counts as dead. In a story
    // game an empty player list gives true.
    for (uint32_t position = 0; position < KX_ClientActor_Player::GetNumPlayers(); ++position) {
        if (KX_ClientActor_Player::GetListEntry(position)->GetHealth() > 0.0f) {
            return false;
        }
    }
    return true;
}

// ---- The picture ------------------------------------------------------------------------------------------

void KX_Game_Core::Render() {
    // Chooses the camera and the visible modules, draws the world, and then lays the flat layers
    // over it: menus, title-safe border and fade. The cutscene flag is read once, so all the steps
    // below agree on who holds the camera.
    const bool cutsceneCamera = Tavik_Render::s_bCutsceneHasCameraControl;
    const bool freezeVisibility = Cheat(KX_CheatSystem::CHEAT_FREEZE_VISIBLE_MODULES);
    if (cutsceneCamera) {
        // A cutscene is shown by camera 0 alone over the full screen, so any split between local
        // players is undone first.
        if (Tavik_Camera::s_uCameraIndex != 0) {
            TAVIK_TRACED(Tavik_Camera::SetCurrentCamera(0));
        }
        Tavik_ViewingArea fullScreen;
        TAVIK_TRACED(Tavik_Camera::SetViewingArea(fullScreen));
        // With visibility frozen the module system is not updated, and the last visible set stays
        // while the camera moves away from it.
        if (!freezeVisibility) {
            TAVIK_TRACED(Tavik_Module_System::Update(nullptr, nullptr));
        }
        TAVIK_TRACED(Tavik_Camera::SetNumberOfCameras(1));
        if (Tavik_Cutscene_System::ShouldRenderWidescreenBars() && s_fWidescreenBarProgress < 1.0f) {
            s_fWidescreenBarProgress += Tavik_Timers::s_fFrameTime;
        }
        TAVIK_TRACED(KX_SFX_Blur::DisableAllBlurs());
    } else {
        // After the cutscene the bars slide out again at the same rate, over the running game.
        if (s_fWidescreenBarProgress > 0.0f) {
            s_fWidescreenBarProgress -= Tavik_Timers::s_fFrameTime;
        }
        // Either free camera cheat replaces the players' own cameras. Only CHEAT_FREE_CAMERA also
        // stops the players' input, in Update.
        if (Cheat(KX_CheatSystem::CHEAT_FREE_CAMERA) || Cheat(KX_CheatSystem::CHEAT_FREE_CAMERA_SECOND_PAD)) {
            TAVIK_TRACED(KX_Game_Core::UpdateFlyCam());
            if (!freezeVisibility) {
                TAVIK_TRACED(Tavik_Module_System::Update(nullptr, nullptr));
            }
        } else {
            for (uint32_t position = 0; position < KX_ClientActor_Player::GetNumPlayers(); ++position) {
                KX_ClientActor_Player* player = KX_ClientActor_Player::GetListEntry(position);
                // Each player's camera is set before the modules are updated, because visibility
                // is worked out for the camera current at that moment.
                TAVIK_TRACED(player->SetCamera());
                if (!freezeVisibility) {
                    TAVIK_TRACED(Tavik_Module_System::Update(nullptr, nullptr));
                }
            }
        }
        if (HasServerHandler() && Tavik_Network::IsExternalNetworkActive() && !freezeVisibility) {
            TAVIK_TRACED(Tavik_Module_Handler::Project_UpdateLinkedInListForPlayers());
        }
    }

    // Frame steps can overshoot either end: 0.99 plus a step of 0.03 gives 1.02, which is brought
    // back to 1.0.
    s_fWidescreenBarProgress = s_fWidescreenBarProgress < 0.0f ? 0.0f : (s_fWidescreenBarProgress > 1.0f ? 1.0f : s_fWidescreenBarProgress);
    const float aspect = Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio;
    // Blends from the screen's own shape to the bar ratio: for a screen of 1.75 and a progress of
    // 0.5 the result is 1.75 + 0.5 * 0.2 = 1.85.
    TAVIK_TRACED(Tavik_Cutscene_System::SetWidescreenRatio(aspect + s_fWidescreenBarProgress * (kWidescreenBarRatio - aspect), 1.0f));
    TAVIK_TRACED(Tavik_Environment_System::Update());
    // A story game mirrors the world by the player's cheat. Multiplayer follows the rules, so a
    // local cheat has no say there.
    Tavik_Render::s_bRenderMirrored =
        IsStoryGame() ? Cheat(KX_CheatSystem::CHEAT_MIRRORED_WORLD) : KX_GameRules::s_bMPMirrorWorld;
    // The flicker stands still with the clock, so a paused picture does not change.
    if (CurrentGameTimeScale() > 0.0f) {
        TAVIK_TRACED(KX_Special_Skin_Renderer::UpdateFlicker());
    }

    TAVIK_TRACED(Tavik_Render::BeginFrame());
    TAVIK_TRACED(Tavik_SpecialFX_System::RenderEarly());
    TAVIK_TRACED(Tavik_Module_System::Render());
    TAVIK_TRACED(Tavik_SpecialFX_System::RenderDecals());
    TAVIK_TRACED(Tavik_Skybox::Render());
    TAVIK_TRACED(Tavik_SpecialFX_System::RenderSkyboxEffects());
    TAVIK_TRACED(KX_Entity_System::Render());
    TAVIK_TRACED(Tavik_Render::Platform_RenderDynamicShadowsOntoEnvironment());
    TAVIK_TRACED(Tavik_Render::Platform_EndMRT());
    TAVIK_TRACED(Tavik_Shadow_System::Render());
    TAVIK_TRACED(Tavik_SpecialFX_System::Render());
    TAVIK_TRACED(Tavik_SpecialFX_System::Render2DEffects());
    TAVIK_TRACED(Tavik_SpecialFX_System::RenderHUDEffects());
    TAVIK_TRACED(KX_SpecialFX_System::RenderAnyBlurs());
    // Only the slide out after a cutscene is drawn here; this call is not made while a scene still
    // holds the camera.
    if (!cutsceneCamera && s_fWidescreenBarProgress > 0.0f) {
        TAVIK_TRACED(Tavik_Cutscene_System::RenderWidescreenBars());
    }
    TAVIK_TRACED(KX_AI_System::RenderDebugInfo());
    TAVIK_TRACED(KX_Sound_DialogueController::RenderDialogueStats());

    // The players' layer is left out when there is no player's view to draw it for: in cutscenes,
    // after completion and with the main free camera. The second-pad camera keeps it, since player
    // 0 goes on playing.
    if (!cutsceneCamera && s_eLevelStatus != kLevelComplete && !Cheat(KX_CheatSystem::CHEAT_FREE_CAMERA)) {
        TAVIK_TRACED(KX_ClientActor_Player::RenderAllPlayers());
        Tavik_Hierarchy_System::s_bJustRenderForCurCam = false;
        // Concerns clients only: the warning shows once the connection has been idle for at least
        // the threshold.
        if (!HasServerHandler() && Tavik_Network::IsExternalNetworkActive() &&
            KX_Client::GetConnectionIdleTime() >= KX_Client::s_fConnectionProblemThreshold) {
            TAVIK_TRACED(KX_Game_Core::RenderDisconnectionWarning());
        }
    }
    // Wireframe is meant for the world only. Menus, overlays and text from here on would otherwise
    // be drawn as outlines.
    if (Tavik_Render::CurrentStates.m_bWireFrame) {
        Tavik_Render::CurrentStates.SetWireFrameMode(false);
    }
    if (Cheat(KX_CheatSystem::CHEAT_CAMERA_POSITION)) {
        TAVIK_TRACED(KX_Game_Core::RenderCameraPosition());
    }
    TAVIK_TRACED(Tavik_Render::Platform_AllowFullScreenRendering());
    if (IsMenuLayerOpen()) {
        TAVIK_TRACED(KX_Menus::Render());
    }
    const float width = static_cast<float>(Tavik_Viewport::Width);
    const float height = static_cast<float>(Tavik_Viewport::Height);
    if (Cheat(kCheatTitleSafe)) {
        // Each row is left, top, width and height. The bands meet without overlapping, because the
        // colour is translucent and a shared corner would look darker. On a 1280 by 720 picture
        // they are 96 pixels wide at the sides and 54 high at the top and bottom.
        const float border[4][4] = {
            {0.0f, 0.0f, 0.075f * width, height},
            {0.075f * width, 0.0f, 0.925f * width, 0.075f * height},
            {0.925f * width, 0.075f * height, 0.075f * width, 0.85f * height},
            {0.075f * width, 0.925f * height, 0.925f * width, 0.075f * height},
        };
        for (const auto& rect : border) {
            Tavik_Render::Overlay.m_uColour = 0x88FF0000u;
            Tavik_Render::Overlay.SetRectXY(rect[0], rect[1], rect[2], rect[3]);
            TAVIK_TRACED(Tavik_Render::Overlay.Render(true));
        }
    }
    // Drawn last, so that the fade also covers the menus.
    if (s_eCurrentFadeType != KX_FADE_NONE) {
        // Opacity becomes the alpha byte over black: 0.25 gives 63.75, rounded to 64, and so the
        // colour 0x40000000.
        const uint32_t alpha = static_cast<uint32_t>(std::lround(GetFadeOpacity() * 255.0f));
        Tavik_Render::Overlay.m_uColour = alpha << 24;
        Tavik_Render::Overlay.SetRectXY(0.0f, 0.0f, width, height);
        TAVIK_TRACED(Tavik_Render::Overlay.Render(true));
    }
    TAVIK_TRACED(Tavik_Render::EndFrame());
}

void KX_Game_Core::RenderDisconnectionWarning() {
    // Without its picture the warning would be a bare white square; it is left out instead.
    const InternalTiledTextureInfo* tile =
        Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID(kDisconnectedTileName));
    if (tile == nullptr) {
        return;
    }
    // Pulses once a second, never fading below 0.3.
    float opacity = 0.3f + 0.7f * std::fabs(std::cos(kPi * Tavik_Timers::s_fLocalUnscaledTime));
    // The formula gives 1.0 at 0.0 seconds, about 0.795 at 0.25 and 0.3 at 0.5. The clamp only
    // catches rounding beyond the ends.
    opacity = opacity < 0.0f ? 0.0f : (opacity > 1.0f ? 1.0f : opacity);
    KX_Menus::RenderTile(tile, 0xFFFFFFFFu, opacity, kDisconnectedTileLeft, kDisconnectedTileTop,
                         kDisconnectedTileRight, kDisconnectedTileBottom, false, false, nullptr);
}

void KX_Game_Core::RenderCameraPosition() {
    Tavik_Render::Platform_AllowFullScreenRendering();
    // Between levels, or before the first camera is set up, there is no camera to describe.
    if (Tavik_Camera::s_pxCurrentCamera == nullptr) {
        return;
    }
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(0));
    const Tavik_CameraData& camera = *Tavik_Camera::s_pxCurrentCamera;
    const float scale = KX_Menus::GetFontScale();
    Tavik_Font_System::Print(kPositionTextX, kPositionTextY, scale, 0xFFFFFFFFu, kPositionTextFormat,
                             "Pos: %3.1fm,%3.1fm,%3.1fm", static_cast<double>(camera.m_xPosition.x),
                             static_cast<double>(camera.m_xPosition.y), static_cast<double>(camera.m_xPosition.z));
    // The camera keeps its angles in radians and the display shows whole degrees: a pitch of
    // 1.553343 appears as 89.
    Tavik_Font_System::Print(kPositionTextX, kOrientationTextY, scale, 0xFFFFFFFFu, kPositionTextFormat,
                             "Orient: %3.0f %3.0f %3.0f", static_cast<double>(camera.m_xAngles.x * kDegreesPerRadian),
                             static_cast<double>(camera.m_xAngles.y * kDegreesPerRadian),
                             static_cast<double>(camera.m_xAngles.z * kDegreesPerRadian));
}

// ---- The free debug camera ----------------------------------------------------------------------------------

namespace {

// Turns and moves the current camera by the held keys over one frame's step.
void FlyCurrentCamera(const uint32_t* keys, float step) {
    // Held keys count as 1.0 and others as 0.0, so two opposite keys held together cancel out.
    auto held = [keys](uint32_t slot) { return IsKeyHeld(keys[slot]) ? 1.0f : 0.0f; };
    // Needs a current camera, which UpdateFlyCam checks. This is a reference, not a copy, so the
    // axes below are read after SetOrientation and the movement follows the new view.
    const Tavik_CameraData& camera = *Tavik_Camera::s_pxCurrentCamera;
    // At 1.5 radians per second, a frame of 0.02 seconds turns the camera by 0.03 radians, about
    // 1.7 degrees.
    float pitch = camera.m_xAngles.x + (held(kFlyCamSlotLookUp) - held(kFlyCamSlotLookDown)) * kFlyCamTurnRate * step;
    pitch = pitch < -kFlyCamPitchLimit ? -kFlyCamPitchLimit : (pitch > kFlyCamPitchLimit ? kFlyCamPitchLimit : pitch);
    const float yaw =
        camera.m_xAngles.y + (held(kFlyCamSlotTurnRight) - held(kFlyCamSlotTurnLeft)) * kFlyCamTurnRate * step;
    Tavik_Camera::SetOrientation(Tavik_Euler_3(pitch, yaw, 0.0f));

    // The orientation's columns are the camera's right, down and forward axes; the world's up is -y.
    const Tavik_Matrix_3x3& axes = camera.m_xOrientation;
    const Tavik_Vector_3 right(axes.m[0][0], axes.m[1][0], axes.m[2][0]);
    const Tavik_Vector_3 forward(axes.m[0][2], axes.m[1][2], axes.m[2][2]);
    const Tavik_Vector_3 up(0.0f, -1.0f, 0.0f);
    // With a frame of 0.02 seconds this is 0.1 metres, or 0.6 with the fast key held.
    const float distance = (IsKeyHeld(keys[kFlyCamSlotFast]) ? kFlyCamFastSpeed : kFlyCamSpeed) * step;
    // Strafing and flying forward follow the view, while rising and sinking follow the world's
    // vertical. The sum is not normalised, so two full directions at once move the camera farther
    // than one.
    const Tavik_Vector_3 movement = right * Tavik_UserInput::GetAxisValue(keys[kFlyCamSlotStrafe]) +
                                    forward * Tavik_UserInput::GetAxisValue(keys[kFlyCamSlotForward]) +
                                    up * (held(kFlyCamSlotRise) - held(kFlyCamSlotSink));
    Tavik_Camera::SetPosition(camera.m_xPosition + movement * distance);
}

}  // namespace

void KX_Game_Core::UpdateFlyCam() {
    // Called from Render in place of the players' cameras. Player 0 supplies the controls and
    // becomes the pauser, so nothing happens without that player.
    const KX_ClientActor_Player* player = GetLocalPlayerByIdx(0);
    if (player == nullptr) {
        return;
    }
    // With cheat 11 a second controller flies the camera while player 0 goes on playing.
    KX_PlayerKeyConfig config;
    const KX_PlayerProfile* profile = player->GetProfile();
    // The second controller is free for the camera only if there is a single local player;
    // otherwise the camera falls back on player 0's own keys.
    if (Cheat(KX_CheatSystem::CHEAT_FREE_CAMERA_SECOND_PAD) && KX_Settings::s_uNumberOfLocalPlayers == 1) {
        Platform_FillOutDefaultKeyConfig(config, 0, 1);
    } else if (profile != nullptr) {
        config = profile->GetKeyConfig();
    } else {
        // A player without a profile flies with the default controls of its own controller.
        Platform_FillOutDefaultKeyConfig(config, 0, player->GetLocalPlayerIndex());
    }
    // Points into the local config, so it is valid only until this method returns.
    const uint32_t* keys = config.m_auKeys;

    // Real frame time: the camera flies on while the game is paused or its time stands still.
    const float step = Tavik_Timers::s_fFrameTime;
    // Without a current camera there is nothing to fly; the keys below still act.
    if (Tavik_Camera::s_pxCurrentCamera != nullptr) {
        FlyCurrentCamera(keys, step);
    }

    // Handled here as well as in PlayerInputStep, because Update skips that step while the main
    // free camera is on.
    if (IsKeyPressedThisFrame(keys[kFlyCamSlotPause])) {
        s_uPauser = player->GetGUID();
        TogglePauseState(kPagePause, s_uPauser);
    }
    if (IsKeyPressedThisFrame(keys[kFlyCamSlotTimeScale])) {
        // Switches between stopped and normal speed. RequestGameTimeScale may still refuse, as it
        // does in a networked round in play.
        RequestGameTimeScale(CurrentGameTimeScale() > 0.0f ? 0.0f : 1.0f, 0);
    }
    if (IsKeyPressedThisFrame(keys[kFlyCamSlotModuleLinks])) {
        // Only the cheat's switch is turned over here; Update passes it on to the module system
        // after the picture is drawn.
        KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_NO_MODULE_LINKS] =
            !KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_NO_MODULE_LINKS];
    }
    if (IsKeyPressedThisFrame(keys[kFlyCamSlotWireframe])) {
        KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_WIREFRAME] =
            !KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_WIREFRAME];
    }
}
