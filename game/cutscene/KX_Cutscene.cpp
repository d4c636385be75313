/*
 * Wraps the engine's cutscene playback in the effects a scene has on the running game. Initialise
 * settles the local players, lets the engine start the scene, then holds the other sounds, bans
 * the HOME menu and clears projectiles where the scene calls for it. Finish lifts the sound hold
 * and the ban by the two flags that Initialise set, then lets the engine finish, so the two calls
 * belong together as a pair. Loading and sound naming stand apart from this: one presents a newer
 * file version as an older one, the other redirects a sound path to the current language's speech
 * folder.
 */
#include "game/cutscene/KX_Cutscene.h"

#include <cstring>
#include <strings.h>

#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Camera.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/platform/Tavik_Wii_HomeButtonMenu.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/sound/Tavik_Phonon_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_FMVSubtitles.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_Weapon.h"

namespace {

constexpr int32_t kMultiplayerGame = 1;

// A camera scene shown in the front end leaves the HOME menu as it is; the ban needs both the
// camera and another game state.
bool ControlsCameraOutsideFrontEnd(const Tavik_Cutscene& cutscene) {
    return cutscene.ControlsCamera() && KX_Core::s_eGameState != KX_Core::GAME_STATE_FRONTEND;
}

}  // namespace

// The GUID is ignored here, so each player gets the same answer; an override can use it to spare
// single players.
bool KX_Cutscene::ShouldResetPlayerOnInitialise(uint32_t /*playerGuid*/) const {
    return ControlsCamera() && !Tavik_ClientCutscene_Actor_Camera::Disable;
}

void KX_Cutscene::ResetLocalPlayers() {
    for (Tavik_Hashed_List_It<KX_ClientActor_Player> it(KX_ClientActor_Player::s_xList, false); !it.Done();
         it.Next(false)) {
        KX_ClientActor_Player* const player = it.GetCurrent();
        if (!ShouldResetPlayerOnInitialise(player->GetGUID())) {
            continue;
        }
        // Tested before health and movement, so the decoy is ended even for a player who is dead
        // or in the middle of a move.
        if (player->IsHoloDecoy()) {
            // The decoy is the server half's to end; the player himself is left as he is.
            if (Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageEndDecoy, 0, 0, nullptr)) {
                message->m_uDestination = player->GetGUID();
                message->m_uSource = player->GetGUID();
                message->m_uFlags |= Tavik_Message::kFlagReliable;
                Tavik_Network::Send(message, true, true);
            }
            if (KX_Weapon* const weapon = player->GetWeapon()) {
                weapon->Reset();
            }
            continue;
        }
        KX_Player_Movement_System* const movement = player->GetMovementSystem();
        // EnterState below would put a dead player back into the normal state, and the resets
        // would cut a running move short, so such a player is skipped whole, weapon included.
        if (player->GetHealth() <= 0.0f || (movement != nullptr && movement->IsMoveInProgress())) {
            continue;
        }
        if (KX_Weapon* const weapon = player->GetWeapon()) {
            weapon->Reset();
        }
        player->StopPlayer();
        if (movement != nullptr) {
            movement->Reset();
        }
        player->EnterState(KX_PLAYER_STATE_NORMAL);
        player->ResetAllAnimState();
    }
}

void KX_Cutscene::DestroyProjectiles() {
    for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::GetList(), false);
         !it.Done(); it.Next(false)) {
        KX_ServerEntity_Projectile* const projectile = it.GetCurrent();
        // The projectile itself decides whether a cutscene removes it; one already destroyed is
        // not marked a second time.
        if (!projectile->IsDestroyed() && projectile->DeleteWhenCutsceneTriggered()) {
            projectile->SetThisAndClientsAsDestroyed();
        }
    }
}

void KX_Cutscene::Initialise() {
    // Runs ahead of the engine's start, so an override of ShouldResetPlayerOnInitialise must not
    // rely on anything that start sets up.
    ResetLocalPlayers();
    Tavik_Cutscene::Initialise();
    if (ShouldUseSoundTrack() && !ToolsPlayback && ShouldPauseOtherSounds()) {
        KX_ClientEntity_Actor::StopAllClientActorSounds();
        // A second start without a Finish between them finds the flag set and does not pause
        // again, so one PauseAll is met by one UnpauseAll.
        if (!m_bPausedSounds) {
            Tavik_Sound_System::PauseAll();
            m_bPausedSounds = true;
        }
        Tavik_Phonon_System::s_bDisablePhonons = true;
    }
    if (ControlsCameraOutsideFrontEnd(*this)) {
        Tavik_Wii_HomeButtonMenu::Allow(false);
        m_bBannedHomeButton = true;
    }
    if (ControlsCamera() && KX_Settings::s_eGameType != kMultiplayerGame) {
        DestroyProjectiles();
    }
}

void KX_Cutscene::Finish() {
    // Clearing the flag lets a repeated Finish leave the menu alone.
    if (m_bBannedHomeButton) {
        Tavik_Wii_HomeButtonMenu::Allow(true);
        m_bBannedHomeButton = false;
    }
    if (m_bPausedSounds) {
        Tavik_Sound_System::UnpauseAll();
        Tavik_Phonon_System::s_bDisablePhonons = false;
        m_bPausedSounds = false;
    }
    Tavik_Cutscene::Finish();
}

void KX_Cutscene::RenderSubtitle(const char16_t* text, float fade) const {
    Tavik_FMVSubtitles::RenderSubtitle(text, fade);
}

bool KX_Cutscene::IsAllowedToPlay() const { return !KX_Game_Core::AreAllLocalPlayersDead(); }

// Only version 16 is renamed, to 15; any other number, such as 14 or 17, goes to the engine's
// reader unchanged.
bool KX_Cutscene::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    if (header.GetVersion() != kAliasVersion) {
        return Tavik_Cutscene::LoadFromChunk(header, stream);
    }
    // A copy of the header reads as the older version; the chunk's own version word is left alone.
    Tavik_Chunk_Header older = header;
    older.SetWord(2, kAliasReadAs);
    return Tavik_Cutscene::LoadFromChunk(older, stream);
}

// Turns "sounds\cutscene\intro.wav" into "sounds\speech\English\cutscene\intro.wav" when the
// language is American. The folder names match in any case, and the separators at 6 and 15 are not
// compared, so forward slashes match too.
void KX_Cutscene::LocaliseSoundName(const char* name, char* buffer, uint32_t capacity) const {
    if (buffer == nullptr || capacity == 0) {
        return;
    }
    if (name == nullptr) {
        name = "";
    }
    // "sounds", a separator, "cutscene", a separator and a file name: the name must reach past the second
    // separator before any of it is read, so a short name is copied as it stands.
    constexpr size_t kFolderAt = 7;
    constexpr size_t kFileAt = 16;
    const size_t length = std::strlen(name);
    // The prefix with both separators is exactly 16 characters, so a name of that length has no
    // file part and is copied unchanged.
    if (length <= kFileAt || strncasecmp(name, "sounds", 6) != 0 ||
        strncasecmp(name + kFolderAt, "cutscene", 8) != 0) {
        std::strncpy(buffer, name, capacity - 1);
        // strncpy adds no terminator when the name fills the count, so a long name is cut to
        // capacity - 1 characters and closed here.
        buffer[capacity - 1] = '\0';
        return;
    }
    const char* language = "English";
    if (Tavik_LocalisedText::GetCurrentLanguage() != TAVIK_LANGUAGE_AMERICAN) {
        language = Tavik_LocalisedText::GetNameForCurLang();
        if (language == nullptr) {
            language = "english";
        }
    }
    Tavik_PrintfToBfrArgs(buffer, capacity, true, "sounds\\speech\\%s\\cutscene\\%s", language, name + kFileAt);
}
