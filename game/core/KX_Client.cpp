/*
 * Receives the messages sent to the client and turns them into level status changes, fades, HUD
 * text and explosion effects. MessageHandler first drops whatever may not be handled outside a
 * running game, then acts on the message itself or passes it to the connection, the score table,
 * the lobby or, by default, the special effects system. Level messages take different paths in a
 * story game and in other game types. Most results land in static state of other systems, such as
 * KX_Game_Core and KX_GameRules.
 */
#include "game/core/KX_Client.h"

#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/core/KX_Msg_RulesNotice.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_Rumble_System.h"
#include "game/core/KX_Server.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_Ragdoll.h"
#include "game/fx/KX_SFX_Blur.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Msg_RespawnFlare.h"
#include "game/sound/KX_Sound_EQ.h"

float KX_Client::s_fConnectionProblemThreshold = 3.0f;

namespace {

constexpr int32_t kStringLivesRemaining = 643;
constexpr int32_t kStringRespawnSingle = 644;
constexpr int32_t kStringRespawnCount = 645;
constexpr int32_t kStringRulesNotice = 646;
// The shake every local camera feels from an explosion: felt out to this many times the blast radius.
constexpr float kExplosionShakeAmplitude = 0.085f;
constexpr float kExplosionShakeFrequency = 30.0f;
constexpr float kExplosionShakeDuration = 0.75f;
// A blast of radius 4 is therefore felt out to 20.
constexpr float kExplosionShakeReach = 5.0f;
// The explosion blur shares its near and far distances with the explosion's EQ effect.
const float& kBlurNearDistance = KX_Sound_EQ::s_axTemplates[KX_EQ_EFFECT_EXPLOSION].fNear;
// These are references, so each use reads the template itself and not a copy taken at start-up.
const float& kBlurFarDistance = KX_Sound_EQ::s_axTemplates[KX_EQ_EFFECT_EXPLOSION].fFar;

bool IsStoryGame() { return KX_Settings::s_eGameType == 0; }

}  // namespace

float KX_Client::GetConnectionIdleTime() { return 0.0f; }

// MessageHandler asks this while no game is running. An id not listed here is refused then, so a
// new message that must work in the menus or lobby needs an entry here as well as a case in the
// handler.
bool KX_Client::IsHandledOutsideGame(uint16_t id) {
    switch (id) {
        case MSG_CONSUMED:
        case KX_Connection::MSG_TERMINATION:
        case MSG_SCORE_ADD_PLAYER:
        case MSG_SCORE_REMOVE_PLAYER:
        case MSG_SCORE_UPDATE:
        case MSG_SCORE_CHARACTER:
        case MSG_LOBBY_CONSUMED_A:
        case MSG_LOBBY_CONSUMED_B:
        case MSG_LOBBY_CONSUMED_C:
        case MSG_LOBBY_STATUS:
            return true;
        default:
            return false;
    }
}

// Kind 0 gives the lives remaining, kind 1 the respawn notice and kind 2 a plain notice. The
// capacity counts char16_t units, not bytes, and a null or zero-sized buffer is left alone.
void KX_Client::BuildRulesNotice(uint32_t kind, uint32_t value, char16_t* buffer, uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) {
        return;
    }
    // The text is emptied first, so an unknown kind returns an empty string, which MessageHandler
    // takes as nothing to show.
    buffer[0] = 0;
    const char16_t* label = nullptr;
    bool withValue = false;
    switch (kind) {
        case 0:
            label = Tavik_LocalisedText::GetString(kStringLivesRemaining);
            withValue = true;
            break;
        case 1:
            // A value of 1 has its own wording without a number; 0 or 3, for instance, use the
            // counted label followed by the number.
            if (value == 1) {
                label = Tavik_LocalisedText::GetString(kStringRespawnSingle);
            } else {
                label = Tavik_LocalisedText::GetString(kStringRespawnCount);
                withValue = true;
            }
            break;
        case 2:
            label = Tavik_LocalisedText::GetString(kStringRulesNotice);
            break;
        default:
            return;
    }
    // A string that could not be found becomes empty text, because %s must not be given a null
    // pointer.
    if (label == nullptr) {
        label = u"";
    }
    if (withValue) {
        Tavik_PrintfToBfr(buffer, u"%s %d", capacity, true, label, static_cast<int>(value));
    } else {
        Tavik_PrintfToBfr(buffer, u"%s", capacity, true, label);
    }
}

// Falls in a straight line from 1 at the near distance to 0 at the far one, and is clamped outside
// them. With near 10 and far 30, a distance of 15 gives a ratio of 0.25 and a strength of 0.75.
// The two distances must differ, or the division is by zero.
float KX_Client::GetExplosionBlurStrength(float distance) {
    float ratio = (distance - kBlurNearDistance) / (kBlurFarDistance - kBlurNearDistance);
    if (ratio < 0.0f) {
        ratio = 0.0f;
    } else if (ratio > 1.0f) {
        ratio = 1.0f;
    }
    return 1.0f - ratio;
}

void KX_Client::HandleExplosion(const KX_Msg_ClientExplosion& explosion) {
    KX_ClientEntity_Ragdoll::CreateExplosionForRagdolls(&explosion);
    KX_Sound_EQ::BeginEQEffect(KX_EQ_EFFECT_EXPLOSION, explosion.m_xCentre);
    // Every local player's view shakes, fading out at five times the blast's reach.
    KX_CameraShake::StartForAllPlayers(kExplosionShakeAmplitude, kExplosionShakeFrequency, kExplosionShakeDuration,
                                       explosion.m_xCentre, kExplosionShakeReach * explosion.m_fRadius);
    const Tavik_WorldRumble_Template* const rumble =
        KX_Rumble_System::GetWorldRumbleTemplate(KX_Rumble_System::BRASK_RUMBLE_EXPLOSION);
    Tavik_Rumble_System::AddWorldRumble(explosion.m_xCentre, *rumble, false);

    // The ragdolls, sound, shake and rumble above are started once for the blast; the blur is
    // worked out per player, as each stands at a different distance.
    for (uint32_t position = 0; position < KX_ClientActor_Player::GetNumPlayers(); ++position) {
        const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetListEntry(position);
        if (player == nullptr) {
            continue;
        }
        // Where the player stands is its renderable entity's place; a player without one sees no blur.
        const Tavik_Entity_Renderable* const body = Tavik_Entity_Renderable::s_xList.FindObject(player->GetGUID());
        if (body == nullptr) {
            continue;
        }
        const float strength = GetExplosionBlurStrength(body->GetCurrentPosition().DistanceTo(explosion.m_xCentre));
        // At or beyond the far distance the strength is exactly 0, so no blur is started for that
        // player.
        if (strength > 0.0f) {
            KX_SFX_Blur::StartExplosionBlur(player->GetLocalPlayerIndex(), strength);
        }
    }
}

// True means the message is dealt with, even when nothing came of it: a notice, explosion or flare
// whose data cannot be read is dropped and still answers true. False comes from a null message,
// one refused outside the game, a missing lobby, or the system it was passed to.
bool KX_Client::MessageHandler(Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (KX_Core::s_eGameState != KX_Core::GAME_STATE_INGAME && !IsHandledOutsideGame(message->m_usID)) {
        return false;
    }
    switch (message->m_usID) {
        case MSG_CONSUMED:
        case MSG_LOBBY_CONSUMED_A:
        case MSG_LOBBY_CONSUMED_C:
            return true;
        case MSG_LEVEL_COMPLETE:
            // Outside a story game, or while a cutscene holds the camera, the level completes at
            // once. Otherwise a fade-out is started with the level-complete action, and nothing
            // happens if all local players are dead.
            if (KX_Game_Core::s_bCutsceneCameraControlThisUpdate || !IsStoryGame()) {
                KX_Game_Core::SetLevelComplete();
            } else if (!KX_Game_Core::AreAllLocalPlayersDead()) {
                KX_Game_Core::StartFade(KX_FADE_OUT, KX_FADE_ACTION_LEVEL_COMPLETE);
            }
            return true;
        case MSG_LEVEL_FAILED:
            // Other game types always fail the level and take the reason from the message. A story
            // game reads no reason and ignores the message once all local players are dead.
            if (!IsStoryGame()) {
                KX_Game_Core::SetLevelFailed();
                KX_GameRules::s_eGameFailReason = KX_Server::GetFailReason(message);
            } else if (!KX_Game_Core::AreAllLocalPlayersDead()) {
                KX_Game_Core::SetLevelFailed();
            }
            return true;
        case MSG_LEVEL_STATUS_RESET:
            KX_Game_Core::ResetLevelStatus();
            return true;
        case KX_Connection::MSG_JOIN_RESPONSE:
        case KX_Connection::MSG_TERMINATION:
            return KX_Connection::HandleMessage(message);
        case MSG_SCORE_ADD_PLAYER:
        case MSG_SCORE_REMOVE_PLAYER:
        case MSG_SCORE_UPDATE:
        case MSG_SCORE_CHARACTER:
            // The score table decodes its messages and judges their senders.
            return KX_MP_Scoring::Client_HandleMessage(*message);
        case MSG_LOBBY_STATUS: {
            KX_Lobby* const lobby = KX_Lobby::Platform_GetLobby();
            // Without a lobby the message is reported as not handled.
            return lobby != nullptr && lobby->HandleMessage(message);
        }
        case MSG_RULES_NOTICE: {
            KX_Msg_RulesNotice notice;
            if (!Tavik_MessageData::Read(*message, notice)) {
                return true;
            }
            // Only kind 0 carries the lives count, so it alone updates the client's copy; a
            // respawn notice must not overwrite it.
            if (notice.m_uKind == 0) {
                KX_GameRules::s_uLivesRemaining_Client = notice.m_uValue;
            }
            char16_t text[kRulesNoticeLength];
            BuildRulesNotice(notice.m_uKind, notice.m_uValue, text, kRulesNoticeLength);
            if (text[0] != u'\0') {
                KX_ClientActor_Player::AddMessageToAllHUDs(text);
            }
            return true;
        }
        case KX_Connection::MSG_SAME_LEVEL_RESTART:
            // A story game ignores the restart but still consumes the message.
            if (!IsStoryGame()) {
                KX_Game_Core::StartFade(KX_FADE_OUT, KX_FADE_ACTION_RESTART);
            }
            return true;
        case MSG_EXPLOSION: {
            KX_Msg_ClientExplosion explosion;
            if (Tavik_MessageData::Read(*message, explosion)) {
                HandleExplosion(explosion);
            }
            return true;
        }
        case MSG_RESPAWN_FLARE: {
            KX_Msg_RespawnFlare flare;
            if (Tavik_MessageData::Read(*message, flare)) {
                // The player is found from the message's source, not from its data; a source with
                // no player info is ignored.
                KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(message->m_uSource);
                if (info != nullptr) {
                    info->StartRespawnFlare(flare.m_xPosition);
                }
            }
            return true;
        }
        default:
            // The game's effect messages.
            return KX_SpecialFX_System::HandleMessage(message);
    }
}
