/*
 * Drives the game from start-up to quit as a small state machine: void leads to the front end, the
 * front end to a game, and a game back to the front end once KX_Connection stops running. MainLoop
 * does the current state's work first, then updates the platform, timers, rumble and game flow in
 * every state. The rest serves those states: bringing systems up and down, creating the network
 * from KX_Settings, and loading or unloading a level. The level file to load travels through two
 * path buffers shared between the debug level select and LoadLevel.
 */
#include "game/core/KX_Core.h"

#include <cstdio>
#include <cstring>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/core/Tavik_CallTrace.h"
#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/core/Tavik_StringUtil.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/fx/Tavik_Beam_System.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_NetMsg_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_FullScreenSFX_System.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_NPCTemplate_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/entities/KX_ClientEntity_DistanceFogVolume.h"
#include "game/core/KX_ChunkParser.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_DebugShowcase.h"
#include "game/core/KX_Client.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_LoadEnvironment.h"
#include "game/core/KX_Material_System.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_PlayerSetupData.h"
#include "game/core/KX_Rumble_System.h"
#include "game/core/KX_Server.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_OptionsMenu.h"
#include "game/menus/KX_SpecialCharSystem.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_SandR.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/vehicles/KX_Vehicle_Track.h"
#include "game/weapons/KX_Upgradeable_Object.h"

KX_Core::GAME_STATE KX_Core::s_eGameState = KX_Core::GAME_STATE_VOID;
// The state being entered. It differs from s_eGameState only while SwitchState runs the entry
// work.
KX_Core::GAME_STATE KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_VOID;
// Set when the menus ask to quit; MainLoop still finishes its pass before returning false.
bool KX_Core::s_bReadyToQuit = false;
bool KX_Core::s_bSoundSystemUpdatesEnabled = true;

// A one-shot override of the level file: empty means none, and LoadLevel clears it once used.
char g_szLevelFilePathForDbgLevelSelect[64] = {};
// KX_LoadEnvironment::DefaultFileToLoad is pointed at this buffer, so it has to outlive LoadLevel.
char g_szFileToLoad[64] = {};

namespace {

// Emptied at the start of each LoadLevel, so text here belongs to the latest load attempt.
char16_t g_wszLastLevelLoadFailure[320] = {};

constexpr uint32_t kLogFlags = 2;
constexpr uint32_t kTitleSafeBorderColour = 0x88FF0000u;
constexpr uint32_t kLevelSelectCount = 13;

// Reads the level number of a debug level path and selects that level when it is one of the story
// levels 1 to 13. Read as decimal: a base-detecting read would take "08" and "09" for bad octal and
// leave levels 8 and 9 unselectable.
void SelectLevelFromDebugPath(const char* path) {
    int levelNumber = 0;
    // The unsigned cast checks both ends at once: "envs\level_09." gives index 8, while number 0
    // wraps to a huge value and 14 gives 13, and both are rejected. The match is case-sensitive,
    // so the path must already be lower case. A path that does not fit leaves s_uLevel as it was.
    if (std::sscanf(path, "envs\\level_%02d.", &levelNumber) == 1 &&
        static_cast<uint32_t>(levelNumber - 1) < kLevelSelectCount) {
        KX_Settings::s_uLevel = static_cast<uint32_t>(levelNumber - 1);
    }
}

}  // namespace

// Switches at once, not at the end of the pass. During the entry calls s_eGameState still holds
// the old state. The last line reads the pending state rather than the parameter, so if an entry
// call switched state itself, that inner switch would stand.
void KX_Core::SwitchState(GAME_STATE state) {
    s_ePendingGameState = state;
    switch (state) {
        case GAME_STATE_VOID:
            KX_Connection::Log(kLogFlags, u"Core::EnterState_Void");
            break;
        case GAME_STATE_FRONTEND:
            KX_Connection::Log(kLogFlags, u"Core::EnterState_FrontEnd");
            TAVIK_TRACED(KX_Menus::HandleFrontendLoadSequence(-1));
            break;
        case GAME_STATE_INGAME:
            KX_Connection::Log(kLogFlags, u"Core::EnterState_InGame");
            TAVIK_TRACED(KX_Menus::RequestMenuGroups(5));
            TAVIK_TRACED(KX_Connection::Initialise(false));
            break;
    }
    s_eGameState = s_ePendingGameState;
}

void KX_Core::EarlyInitialise() {
    Tavik_Render::s_eRenderStyle = 0;
    TAVIK_TRACED(SetProjectSpecificChunkParser(KX_ChunkParser));
    Tavik_Font_System::s_bUsePlatformYScaleFactor = false;
    TAVIK_TRACED(KX_Menus::Initialise());
    TAVIK_TRACED(KX_Core::Platform_EarlyInitialise());

    // May be zero, in which case no loading frame is drawn.
    const uint32_t loadingFrames = Platform_GetPreLogoLoadingScreenRenderCount();
    for (uint32_t frame = 0; frame < loadingFrames; ++frame) {
        TAVIK_TRACED(Tavik_Render::BeginFrame());
        Tavik_Render::Overlay.m_uColour = 0xFF000000u;
        Tavik_Render::Overlay.SetRectXY(0.0f, 0.0f, static_cast<float>(Tavik_Viewport::Width),
                                        static_cast<float>(Tavik_Viewport::Height));
        // The full-screen rectangle goes out before the text is printed, so that the text ends up
        // on top of it.
        Tavik_Render::Overlay.Render(true);
        TAVIK_TRACED(Tavik_Render::Platform_FlushDisplay());
        Tavik_Font_System::SetFont(0);
        Tavik_Font_System::Print(0.0f, 0.0f, 0xFFCCCCCCu, 0x144u, Tavik_LocalisedText::GetString(1016));
        TAVIK_TRACED(Tavik_Render::EndFrame());
    }
    // Comes after the loading frames, so their text has to be available without these files.
    TAVIK_TRACED(KX_OptionsMenu::LoadOtherLanguageFiles());
}

void KX_Core::LateInitialise() {
    TAVIK_TRACED(KX_SpecialCharSystem::SetupTileHandles());
    TAVIK_TRACED(KX_Core::Platform_LateInitialise());
    TAVIK_TRACED(Tavik_Dynamic_Extents::SetExtentsHandler(KX_BoundingBox_System::GetDynamicBoundingBox));
    KX_Connection::Log(kLogFlags, u"Extents handler: the character boxes");
    TAVIK_TRACED(KX_LoadAndSave::Initialise());
    TAVIK_TRACED(KX_Material_System::Initialise());
    TAVIK_TRACED(KX_PlayerSetupData::Initialise());
    TAVIK_TRACED(KX_Upgradeable_Object::Initialise());
    TAVIK_TRACED(KX_AI_Location_System::Initialise());
    Tavik_Dynamics_System::s_fGravity = 20.0f;
    TAVIK_TRACED(Tavik_FullScreenSFX_System::EnableGlow(true));
    Tavik_NetMsg_System::s_usEntityClassificationPlayer = 0x8000;
    Tavik_Beam_System::s_fEndEffectAngleTolerance = 0.000001f;
    TAVIK_TRACED(Tavik_Rumble_System::Initialise());
    TAVIK_TRACED(KX_Rumble_System::Initialise());
    KX_Connection::Log(kLogFlags, u"Core::Initialise");
}

void KX_Core::Shutdown() {
    KX_Connection::Log(kLogFlags, u"Core::Shutdown");
    Tavik_Rumble_System::s_bPaused = false;
    TAVIK_TRACED(Tavik_Rumble_System::Shutdown());
    // The message pool pointer serves as the test for whether a network exists, here and in the
    // methods below.
    if (Tavik_Network::s_pxMessagePool != nullptr) {
        TAVIK_TRACED(Tavik_Network::Shutdown());
    }
    TAVIK_TRACED(KX_Core::Platform_Shutdown());
    TAVIK_TRACED(KX_Material_System::Shutdown());
    TAVIK_TRACED(Tavik_LocalisedText::Shutdown());
    TAVIK_TRACED(KX_Menus::Shutdown());
    TAVIK_TRACED(KX_PlayerSetupData::Shutdown());
    TAVIK_TRACED(KX_LoadAndSave::Shutdown());
    TAVIK_TRACED(KX_Settings::DeleteAllPlayerProfiles());
}

// Runs one pass and returns false when the program should end. Because the game flow is updated
// last, a game started by the menus gets its first flow update in the same pass.
bool KX_Core::MainLoop() {
    switch (s_eGameState) {
        case GAME_STATE_VOID:
            SwitchState(GAME_STATE_FRONTEND);
            break;
        case GAME_STATE_FRONTEND:
            TAVIK_TRACED(KX_Core::ExecuteState_FrontEnd());
            break;
        case GAME_STATE_INGAME:
            // Whether the game ended towards the front end, the lobby or by a failure, the front end's
            // load sequence shows the page that fits.
            if (!KX_Connection::IsRunning()) {
                // This test runs before the flow's update below, so a game that ends in that
                // update is noticed on the next pass.
                SwitchState(GAME_STATE_FRONTEND);
            }
            break;
    }
    TAVIK_TRACED(KX_Core::Platform_Update());
    TAVIK_TRACED(Tavik_Timers::HandlePrimaryTimer());
    TAVIK_TRACED(Tavik_Rumble_System::Update());
    TAVIK_TRACED(KX_Rumble_System::Update());
    TAVIK_TRACED(KX_Connection::Update());
    return !s_bReadyToQuit;
}

// Order matters: input is read before the menus use it, and the menus may ask to start a game,
// which ends the pass before any frame is begun. Either early return also skips the network's
// end-of-frame update.
void KX_Core::ExecuteState_FrontEnd() {
    TAVIK_TRACED(Tavik_UserInput::Update());
    if (s_bSoundSystemUpdatesEnabled) {
        TAVIK_TRACED(Tavik_Sound_System::Update());
    }
    if (Tavik_Network::s_pxMessagePool != nullptr) {
        TAVIK_TRACED(Tavik_Network::Update());
    }
    TAVIK_TRACED(KX_Menus::Update());
    if (KX_Menus::ShouldQuit()) {
        s_bReadyToQuit = true;
    }
    if (KX_Menus::s_bShouldStartGame) {
        // No picture this pass: the game flow starts at the end of it.
        SwitchState(GAME_STATE_INGAME);
        return;
    }
    if (KX_Menus::s_bDisplayingLogoFMVs) {
        return;
    }
    TAVIK_TRACED(Tavik_Render::BeginFrame());
    TAVIK_TRACED(KX_Menus::Render());
    if (KX_CheatSystem::IsCheatActive(KX_CheatSystem::CHEAT_TITLE_SAFE_BORDER)) {
        const float width = static_cast<float>(Tavik_Viewport::Width);
        const float height = static_cast<float>(Tavik_Viewport::Height);
        // Each row is left, top, width and height. The strips meet without overlapping, so no part
        // is drawn twice. At 1280 by 720 the left strip is 96 wide, the top one starts at x 96 and
        // is 54 high, the right one starts at 1184, 54 and is 612 high, and the bottom one starts
        // at y 666.
        const float border[4][4] = {
            {0.0f, 0.0f, 0.075f * width, height},
            {0.075f * width, 0.0f, 0.925f * width, 0.075f * height},
            {0.925f * width, 0.075f * height, 0.075f * width, 0.85f * height},
            {0.075f * width, 0.925f * height, 0.925f * width, 0.075f * height},
        };
        for (const auto& rect : border) {
            Tavik_Render::Overlay.m_uColour = kTitleSafeBorderColour;
            Tavik_Render::Overlay.SetRectXY(rect[0], rect[1], rect[2], rect[3]);
            TAVIK_TRACED(Tavik_Render::Overlay.Render(true));
        }
    }
    TAVIK_TRACED(Tavik_Render::EndFrame());
    // Tested again because the menus have run since the first test and may have created or closed
    // the network.
    if (Tavik_Network::s_pxMessagePool != nullptr) {
        TAVIK_TRACED(Tavik_Network::EndOfFrameUpdate());
    }
}

// Replaces any network that still exists, so it can be called again after the settings change.
void KX_Core::InitialiseNetwork() {
    if (Tavik_Network::s_pxMessagePool != nullptr) {
        TAVIK_TRACED(Tavik_Network::Shutdown());
    }
    const bool externalNetwork = KX_Settings::s_bUseExternalNetwork;
    const bool server = KX_Settings::s_bIsServer;
    const bool onlineGame = KX_Settings::s_bOnlineGame;
    const uint32_t localPlayers = KX_Settings::s_uNumberOfLocalPlayers;
    const uint32_t maxNetPlayers = KX_Settings::s_uMaxNetPlayers;
    TAVIK_TRACED(Tavik_NetMsg_System::AllowLODUpdates(false));
    // Installed before the network starts, so that refusals are logged from the first message on.
    Tavik_MessageData::s_pfnReportRefusal = &KX_Connection::LogRefusedMessage;
    if (externalNetwork) {
        Tavik_Network::s_bIsPlayingOnInternet = onlineGame;
    }
    // A client passes no server handler, and the join code takes a missing one to mean that this
    // machine is not the server. With one local player and a maximum of 8, an external server
    // passes 1, 8, 8 and no address, and a client 1, 8, 1 and the address to connect to. A server
    // without the external network and with two local players passes 2, 2, 1.
    TAVIK_TRACED(Tavik_Network::Initialise(externalNetwork, server, server ? KX_Server::MessageHandler : nullptr,
                                           KX_Client::MessageHandler, localPlayers,
                                           externalNetwork ? maxNetPlayers : localPlayers,
                                           (server && externalNetwork) ? maxNetPlayers : 1u,
                                           server ? nullptr : KX_Settings::s_szAddressToConnectTo));
    if (server && externalNetwork) {
        TAVIK_TRACED(Tavik_Network::SetServerLANReporting(!onlineGame));
    }
}

void KX_Core::ShutdownNetwork() {
    if (Tavik_Network::s_pxMessagePool != nullptr) {
        TAVIK_TRACED(Tavik_Network::Shutdown());
    }
    // Cleared even when there was no network to shut down.
    Tavik_MessageData::s_pfnReportRefusal = nullptr;
}

// Chooses the file, resets what the previous level left, then loads. On failure it ends the game
// flow itself, so the caller gets only false and can fetch the text from GetLastLevelLoadFailure.
bool KX_Core::LoadLevel() {
    KX_Connection::Log(kLogFlags, u"Core::LoadLevel");
    g_wszLastLevelLoadFailure[0] = 0;
    if (g_szLevelFilePathForDbgLevelSelect[0] != '\0') {
        // Selected again here so that the level index fits the file even if s_uLevel changed after
        // the path was stored.
        SelectLevelFromDebugPath(g_szLevelFilePathForDbgLevelSelect);
        Tavik_PrintfToBfr(g_szFileToLoad, "%s", sizeof g_szFileToLoad, true, g_szLevelFilePathForDbgLevelSelect);
        g_szLevelFilePathForDbgLevelSelect[0] = '\0';
        TAVIK_TRACED(KX_LoadAndSave::SetDebugLevelSelectWasUsed(true));
    } else {
        // %S because the platform's file name is a wide string while the buffer is narrow.
        Tavik_PrintfToBfr(g_szFileToLoad, "%S", sizeof g_szFileToLoad, true, PlatformGetLevelFileName());
        TAVIK_TRACED(KX_LoadAndSave::SetDebugLevelSelectWasUsed(false));
    }
    KX_LoadEnvironment::DefaultFileToLoad = g_szFileToLoad;
    TAVIK_TRACED(KX_ClientEntity_DistanceFogVolume::ResetLevel());
    TAVIK_TRACED(KX_ClientEntity_WaveNPC_SandR::ResetLevel());
    TAVIK_TRACED(Tavik_Core::Reset());
    TAVIK_TRACED(KX_PlayerSetupData::Reset());
    KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_eStoredHealthSource = 0;
    TAVIK_TRACED(KX_Core::Platform_DumpMallocInfoAfterReset());
    // Cleared before loading begins; this method does not set it again, whether the load succeeds
    // or fails.
    Tavik_Network::s_bReadyForMessages = false;
    TAVIK_TRACED(KX_AI_System::PreLoadInitialise());
    // Paired with the Shutdown in UnloadLevel.
    TAVIK_TRACED(KX_AI_NPCTemplate_System::Initialise());
    if (!KX_LoadEnvironment::Load()) {
        // The capacity is counted in characters, 320, not in bytes. The text is passed as an
        // argument so that a percent sign in it is not read as a format.
        Tavik_PrintfToBfr(g_wszLastLevelLoadFailure, u"%s",
                          sizeof g_wszLastLevelLoadFailure / sizeof g_wszLastLevelLoadFailure[0], true,
                          KX_LoadEnvironment::GetLastFailure());
        KX_Connection::Shutdown(KX_Connection::TERMINATION_LEVEL_LOAD_FAILED);
        return false;
    }
    KX_Connection::Log(kLogFlags, u"navigation: %d waypoints, %d links",
                       static_cast<int>(Tavik_AI_Navigation_System::s_xHandler.GetNumWaypoints()),
                       static_cast<int>(Tavik_AI_Navigation_System::s_xHandler.GetNumConnections()));
    TAVIK_TRACED(KX_DebugShowcase::StartLevel());
    return true;
}

// Points at the shared buffer, so the text lasts only until the next LoadLevel.
const char16_t* KX_Core::GetLastLevelLoadFailure() { return g_wszLastLevelLoadFailure; }

// Has no failure path: the result is true in every case.
bool KX_Core::UnloadLevel() {
    KX_Connection::Log(kLogFlags, u"Core::UnloadLevel");
    TAVIK_TRACED(KX_Vehicle_Track::DeleteAll());
    TAVIK_TRACED(KX_AI_NPCTemplate_System::Shutdown());
    TAVIK_TRACED(KX_ClientEntity_DistanceFogVolume::ResetLevel());
    TAVIK_TRACED(KX_ClientEntity_WaveNPC_SandR::ResetLevel());
    TAVIK_TRACED(Tavik_Core::Reset());
    return true;
}

void KX_Core::RestoreAllPlayerSettings() {
    // Bounded by both limits, so a player count above kMaxLocalPlayers cannot ask for a slot that
    // does not exist.
    for (uint32_t slot = 0; slot < KX_Settings::s_uNumberOfLocalPlayers && slot < KX_Settings::kMaxLocalPlayers;
         ++slot) {
        KX_PlayerProfile* profile = KX_Settings::GetPlayerProfile(slot);
        if (profile != nullptr) {
            profile->RestoreSettings(slot, false);
        }
    }
}

// Selects the level index immediately, but the file itself is used by the next LoadLevel. Null
// changes nothing; an empty path removes a waiting override.
void KX_Core::ForceNextLevelForDbgLevelSelect(const char* levelPath) {
    if (levelPath == nullptr) {
        return;
    }
    std::strncpy(g_szLevelFilePathForDbgLevelSelect, levelPath, sizeof g_szLevelFilePathForDbgLevelSelect - 1);
    // strncpy adds no terminator when the path has 63 characters or more, so it is written here; a
    // longer path is cut.
    g_szLevelFilePathForDbgLevelSelect[sizeof g_szLevelFilePathForDbgLevelSelect - 1] = '\0';
    // Has to come before the level number is read, since that match accepts lower case only.
    Tavik_StringUtil::MakeLowercase(g_szLevelFilePathForDbgLevelSelect);
    SelectLevelFromDebugPath(g_szLevelFilePathForDbgLevelSelect);
}
