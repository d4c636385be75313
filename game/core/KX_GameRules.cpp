/*
 * Runs the rules of a session on static state: a shared pool of lives, respawn waves, time limits,
 * a restart countdown and difficulty scaling. Update drives it: it counts the timers down, moves
 * waiting and respawning players along, then compares lives and time with the previous call to
 * send notices and end the level. RequestRespawn feeds that loop by reserving a start point and
 * marking the player as waiting; a life is charged only when the respawn completes. The limits
 * come from the profile, and the time limits run on the clock in KX_GameStats::s_fTimeTaken.
 */
#include "game/core/KX_GameRules.h"

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Network.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_MessageSender.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_Msg_LevelFailed.h"
#include "game/core/KX_Msg_RespawnAnswer.h"
#include "game/core/KX_Msg_RulesNotice.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_ServerWorld.h"
#include "game/core/KX_Settings.h"

namespace {

constexpr uint32_t kNoGuid = KX_ServerWorld::kNoGuid;
constexpr uint32_t kSourceServer = 0;
constexpr int32_t kStoryGameType = 0;
// The inventory item whose manufacture cost follows its own scale.
constexpr int32_t kSpecialCostItem = 11;
// The announced time thresholds, tried in this order.
constexpr float kTimeThresholds[] = {60.0f, 300.0f, 600.0f, 900.0f, 1200.0f};

bool IsServer() { return KX_Settings::s_bIsServer; }
bool IsStoryGame() { return KX_Settings::s_eGameType == kStoryGameType; }

// Builds the 0x808C notice for every client.
void SendRulesNotice(uint32_t kind, uint32_t value) {
    KX_Msg_RulesNotice notice;
    notice.m_uKind = kind;
    notice.m_uValue = value;
    KX_MessageSender::Send(notice, Tavik_Network::ROUTE_ALL_CLIENTS, kSourceServer, true);
}

// Reports the failure as a message on the server route; the level status itself is not changed
// here. The reason is one of the FAIL_REASON values, narrowed to a byte.
void SendLevelFailed(uint8_t reason) {
    KX_Msg_LevelFailed failed;
    failed.m_ucReason = reason;
    KX_MessageSender::Send(failed, Tavik_Network::ROUTE_SERVER, kNoGuid, true);
}

// Carries the time to the next wave beside the code, so the player's machine gets both in one
// message. Refusals are sent this way too, not just the promise of a wave.
void SendRespawnAnswer(uint32_t playerId, uint32_t code) {
    KX_Msg_RespawnAnswer answer;
    answer.m_fSecondsUntilWave = KX_GameRules::s_fTimeUntilRespawnWave;
    answer.m_uCode = code;
    KX_MessageSender::Send(answer, Tavik_Network::ROUTE_MACHINE_OF_PLAYER, playerId, true);
}

// Lives left from a total and a count used; never wraps below 0.
uint32_t LivesLeft(uint32_t total, uint32_t used) { return used >= total ? 0u : total - used; }

// Players in these two states hold a life that s_uLivesUsed does not include yet, because it is
// counted when the respawn completes. CanPlayerRespawn adds them up for that reason.
bool IsWaitingOrRespawning(int32_t status) {
    return status == KX_MP_PLAYER_STATUS_WAITING_RESPAWN || status == KX_MP_PLAYER_STATUS_RESPAWNING;
}

// Kills the live physical objects that would stand where a player is about to appear.
class StartPointClearer final : public KX_ServerWorld::PhysicalObjectVisitor {
public:
    StartPointClearer(bool hasStartPoint, const Tavik_Vector_3& startPoint, const Tavik_Vector_3& respawnPosition)
        : m_bHasStartPoint(hasStartPoint), m_xStartPoint(startPoint), m_xRespawnPosition(respawnPosition) {}

    bool Visit(const KX_ServerWorld::PhysicalObject& object) override {
        // Written as a negated comparison so that a NaN health is skipped along with zero and
        // negative values.
        if (!object.m_bHasHealth || !(object.m_fHealth > 0.0f)) {
            return false;
        }
        // The limits are squared distances, which avoids a square root: 4.0 means 2 units around
        // the start point and 0.25 means half a unit around the respawn position. An object 1.5
        // units from the start point gives 2.25, below 4.0, and is selected.
        if (m_bHasStartPoint &&
            object.m_xPosition.SqdDistanceTo(m_xStartPoint) < KX_GameRules::kStartPointClearSquared) {
            return true;
        }
        return object.m_xPosition.SqdDistanceTo(m_xRespawnPosition) < KX_GameRules::kRespawnPositionClearSquared;
    }

private:
    bool m_bHasStartPoint;
    Tavik_Vector_3 m_xStartPoint;
    Tavik_Vector_3 m_xRespawnPosition;
};

// One player's part of a respawn wave. Returns whether the player began a respawn this frame.
bool UpdateWaitingPlayer(KX_PlayerInfo& info, float delay) {
    // The wave is due once the shared timer has run down. Update re-arms it only after its player
    // loop, so all waiting players see the same expired timer in one pass.
    if (KX_GameRules::s_fTimeUntilRespawnWave > 0.0f) {
        return false;
    }
    KX_ServerWorld& world = KX_ServerWorld::Get();
    const uint32_t playerId = info.GetPlayerId();
    if (!world.IsLivePlayer(playerId)) {
        return false;
    }
    // RequestRespawn made this reservation. Without it there is nowhere to appear, and the player
    // stays in the waiting state until a later wave.
    const uint32_t startPoint = world.GetStartPointReservedByPlayer(playerId);
    if (startPoint == kNoGuid) {
        return false;
    }
    // The status changes only after the world has accepted the respawn, so a refusal leaves the
    // player waiting and is tried again with the next wave.
    if (!world.BeginPlayerRespawn(playerId, startPoint, delay)) {
        return false;
    }
    info.SetPlayerStatus(KX_MP_PLAYER_STATUS_RESPAWNING);
    return true;
}

void UpdateRespawningPlayer(KX_PlayerInfo& info) {
    // The time since the last status change selects the phase: nothing before 3200 ms, clearing
    // from 3200 to 3999 ms, a pause up to and including 7300 ms, and the respawn itself after
    // that.
    const uint32_t elapsed = Tavik_Timers::s_uMilliSecondsSinceStart - info.m_uStatusTime;
    if (elapsed < KX_GameRules::kRespawnClearStartMs) {
        return;
    }
    KX_ServerWorld& world = KX_ServerWorld::Get();
    const uint32_t playerId = info.GetPlayerId();
    if (!world.IsLivePlayer(playerId)) {
        return;
    }
    const uint32_t startPoint = world.GetStartPointReservedByPlayer(playerId);
    if (startPoint == kNoGuid) {
        return;
    }
    // The clearing repeats on every update inside this window, so an object that moves into the
    // spot during those 800 ms is caught as well.
    if (elapsed <= KX_GameRules::kRespawnClearEndMs) {
        Tavik_Vector_3 respawnPosition;
        if (!world.GetPlayerRespawnPosition(playerId, respawnPosition)) {
            return;
        }
        Tavik_Vector_3 startPosition;
        // The start point's position may be unavailable. The flag then keeps the unfilled vector
        // out of the distance test, and only the respawn position is cleared.
        const bool hasStartPosition = world.GetStartPointPosition(startPoint, startPosition);
        StartPointClearer clearer(hasStartPosition, startPosition, respawnPosition);
        world.WalkPhysicalObjects(clearer);
        return;
    }
    if (elapsed <= KX_GameRules::kRespawnCompleteMs) {
        return;
    }
    // The player is placed while the start point is still reserved, and the reservation is
    // released last, so the point is not given up before it has been used.
    world.RespawnPlayer(playerId, startPoint);
    // The one place where a life is charged. Waiting for a wave or being in the middle of a
    // respawn costs nothing yet.
    ++KX_GameRules::s_uLivesUsed;
    info.SetPlayerStatus(KX_MP_PLAYER_STATUS_PLAYING);
    world.SetStartPointReservingPlayer(startPoint, kNoGuid);
}

// A hittable whose classification marks it as an enemy machine or its weapon.
bool IsEnemyClassification(uint16_t classification) {
    // The same eight codes have a value in kObjectScores in KX_GameStats.cpp. RegisterKill gives
    // points for enemies only, so a code added to that table but not here would earn nothing for a
    // kill.
    switch (classification) {
        case 0x8016:
        case 0x8024:
        case 0x8025:
        case 0x8028:
        case 0x802A:
        case 0x8033:
        case 0x8037:
        case 0x803D:
            return true;
        default:
            return false;
    }
}

// A valid difficulty level, or -1 for none (no main profile, or a value outside 0 to 2).
int32_t DifficultyIndex() {
    const int32_t level = KX_GameRules::GetDifficultyLevel();
    return (level >= KX_DIFFICULTY_NORMAL && level <= KX_DIFFICULTY_DEVELOPER) ? level : -1;
}

// A per-difficulty value; 1.0 without a usable difficulty.
float ByDifficulty(float normal, float hard, float developer) {
    // A multiplayer game reports the hard level, so it gets the middle value. The fallback of 1.0
    // leaves the scaled quantity unchanged when there is no main profile.
    switch (DifficultyIndex()) {
        case KX_DIFFICULTY_NORMAL: return normal;
        case KX_DIFFICULTY_HARD: return hard;
        case KX_DIFFICULTY_DEVELOPER: return developer;
        default: return 1.0f;
    }
}

}  // namespace

// ---- State ----
int32_t KX_GameRules::s_eFriendlyFire = 2;
float KX_GameRules::s_fTimeBetweenRespawns = 15.0f;
float KX_GameRules::s_fPickupRespawnDelay = 30.0f;
// Negative means that no countdown is running; zero or more is the time left in seconds.
float KX_GameRules::s_fGameRestartTimer = -1.0f;
uint8_t KX_GameRules::s_uProgressiveTimeLimit = 0;
uint8_t KX_GameRules::s_uStrongholdTimeLimit = 0;
uint32_t KX_GameRules::s_uTotalLives = 0;
bool KX_GameRules::s_bMPMirrorWorld = false;
// The first wave comes after 5 seconds; later ones follow at s_fTimeBetweenRespawns, 15 seconds by
// default.
float KX_GameRules::s_fTimeUntilRespawnWave = KX_GameRules::kFirstRespawnWaveSeconds;
uint32_t KX_GameRules::s_uLivesUsed = 0;
uint32_t KX_GameRules::s_uLivesRemaining_Client = 0;
// This and the next field hold the values of the previous update. Update compares against them to
// send a notice once, at the moment a limit is crossed, and not on every frame.
uint32_t KX_GameRules::s_uLastUpdate_LivesUsed = 0;
float KX_GameRules::s_fLastUpdate_TimeRemaining = 0.0f;
int32_t KX_GameRules::s_eGameFailReason = KX_GameRules::FAIL_NONE;

// FindCharacter uses the character number directly as the index, so the rows must stay in the
// order of their first field.
const KX_GameRules::CharacterData KX_GameRules::s_axCharacterData[KX_MP_CHARACTER_COUNT] = {
    {0, Tavik_GetHashID("tolvo_skirmer"), 2, 2, 4, 1, 1.0f, 434},
    {1, KX_NameID::kGIZoru, 2, 2, 4, 2, 1.25f, 435},
    {2, Tavik_GetHashID("GI_Dodeza"), 2, 2, 4, 3, 1.25f, 436},
    {3, Tavik_GetHashID("GI_Dazidi"), 2, 2, 4, 4, 1.25f, 437},
};

// Indexed by weapon; entry 0 is never read. Weapons beyond 40 deal no AI damage (the zeros left out).
const float KX_GameRules::s_afAIDamageModifiers_Hard[kAIDamageTableSize] = {
    0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 2.0f, 1.0f, 1.0f, 1.0f, 1.5f,  // 0 to 9
    1.0f, 1.0f, 1.0f, 1.5f, 1.5f, 3.0f, 2.0f, 1.0f, 1.5f, 1.5f,  // 10 to 19
    1.0f, 1.0f, 1.0f, 1.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,  // 20 to 29
    1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,  // 30 to 39
    1.0f,  // 40
};
// Uses the same indexing as the hard table. Weapon 15 goes from 3.0 there to 5.0 here, while
// weapon 10 drops from 1.0 to 0.5.
const float KX_GameRules::s_afAIDamageModifiers_Developer[kAIDamageTableSize] = {
    0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 4.0f, 1.0f, 1.0f, 1.0f, 2.5f,  // 0 to 9
    0.5f, 1.0f, 1.0f, 2.0f, 2.0f, 5.0f, 3.0f, 1.0f, 3.0f, 3.0f,  // 10 to 19
    1.0f, 1.0f, 1.0f, 2.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,  // 20 to 29
    1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,  // 30 to 39
    1.0f,  // 40
};

// ---- Life cycle ----

void KX_GameRules::LoadFromProfile(const KX_PlayerProfile* profile) {
    // Clears the running state first, so a null profile still starts a new game, with the limits
    // that were set before.
    Reset();
    if (profile == nullptr) {
        return;
    }
    s_uProgressiveTimeLimit = profile->m_ucProgressiveTimeLimit;
    s_uStrongholdTimeLimit = profile->m_ucStrongholdTimeLimit;
    s_uTotalLives = profile->m_uMPTotalLives;
    s_eFriendlyFire = profile->m_eMPFriendlyFire;
    // Reset filled this from the old total, so it has to be set again now that the profile's total
    // is known.
    s_uLivesRemaining_Client = s_uTotalLives;
}

void KX_GameRules::SaveToProfile(KX_PlayerProfile* profile) {
    if (profile == nullptr) {
        return;
    }
    // The comparison must come before the copies below; afterwards both sides would be equal and
    // no change would be noticed.
    const bool changed = profile->m_ucProgressiveTimeLimit != s_uProgressiveTimeLimit ||
                         profile->m_ucStrongholdTimeLimit != s_uStrongholdTimeLimit ||
                         profile->m_uMPTotalLives != s_uTotalLives || profile->m_eMPFriendlyFire != s_eFriendlyFire;
    profile->m_ucProgressiveTimeLimit = s_uProgressiveTimeLimit;
    profile->m_ucStrongholdTimeLimit = s_uStrongholdTimeLimit;
    profile->m_uMPTotalLives = s_uTotalLives;
    profile->m_eMPFriendlyFire = s_eFriendlyFire;
    if (changed) {
        profile->SetIsChanged(true);
    }
}

// Puts back the running state only. The time limits, total lives and friendly-fire setting are
// kept, so a restarted level plays under the same rules.
void KX_GameRules::Reset() {
    s_uLivesUsed = 0;
    s_uLivesRemaining_Client = s_uTotalLives;
    s_fTimeUntilRespawnWave = kFirstRespawnWaveSeconds;
    s_fGameRestartTimer = -1.0f;
    s_eGameFailReason = FAIL_NONE;
}

void KX_GameRules::Shutdown() {}

void KX_GameRules::Update() {
    const float timeStep = Tavik_Timers::s_fGameTime;
    // Counts down on clients and in story games too, since it comes before both early returns. The
    // re-arming further down is reached only by the server of a multiplayer game.
    s_fTimeUntilRespawnWave -= timeStep;
    if (!IsServer()) {
        return;
    }
    // Handled before the story-game return, so a restart countdown works in both kinds of game.
    // The timer ends below zero, which is also its idle state, so the fade and the message go out
    // once per countdown.
    if (s_fGameRestartTimer >= 0.0f) {
        s_fGameRestartTimer -= timeStep;
        if (s_fGameRestartTimer < 0.0f) {
            KX_Game_Core::StartFade(KX_FADE_OUT, KX_FADE_ACTION_RESTART);
            KX_MessageSender::SendEmpty(kMessageSameLevelRestart, Tavik_Network::ROUTE_REMOTE_CLIENTS, kSourceServer,
                                        true);
        }
    }
    if (IsStoryGame()) {
        return;
    }

    // Players of one wave begin their respawns a little apart.
    float delay = 0.0f;
    // The status is read once per player, so someone who enters the respawning state in this pass
    // is first handled as such on the next update. Three players starting together get delays of
    // 0, 0.2 and 0.4 seconds; a player who could not start uses up no delay.
    for (uint32_t index = 0; index < KX_MP_Scoring::GetNumberOfPlayers(); ++index) {
        KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfoByIndex(index);
        if (info == nullptr) {
            continue;
        }
        const int32_t status = info->GetPlayerStatus();
        if (status == KX_MP_PLAYER_STATUS_WAITING_RESPAWN) {
            if (UpdateWaitingPlayer(*info, delay)) {
                delay += kRespawnStagger;
            }
        } else if (status == KX_MP_PLAYER_STATUS_RESPAWNING) {
            UpdateRespawningPlayer(*info);
        }
    }
    // Must follow the loop: re-armed earlier, the timer would be above zero for each waiting
    // player and no respawn would begin.
    if (s_fTimeUntilRespawnWave <= 0.0f) {
        s_fTimeUntilRespawnWave = s_fTimeBetweenRespawns;
    }

    // Both sides are clamped at zero, so going past the total sends no further notice. With 3
    // lives, moving from 1 used to 2 compares 1 with 2 and announces 1 life left.
    const uint32_t livesLeft = LivesLeft(s_uTotalLives, s_uLivesUsed);
    if (livesLeft < LivesLeft(s_uTotalLives, s_uLastUpdate_LivesUsed)) {
        SendRulesNotice(NOTICE_LIVES_REMAINING, livesLeft);
    }

    const float timeRemaining = GetCurrentMapTimeRemaining();
    // A threshold counts when the remaining time passes it between two updates: 300.01 followed by
    // 299.99 announces 5 minutes. If one step passes several, the smallest wins because the list
    // ascends and the loop stops at the first match.
    for (const float threshold : kTimeThresholds) {
        if (timeRemaining <= threshold && s_fLastUpdate_TimeRemaining > threshold) {
            SendRulesNotice(NOTICE_MINUTES_REMAINING, static_cast<uint32_t>(threshold / 60.0f));
            break;
        }
    }

    if (KX_Game_Core::s_eLevelStatus == KX_Game_Core::kLevelPlaying) {
        // An empty pool alone does not end the level; players who are still alive may go on and
        // finish it.
        if (s_uLivesUsed >= s_uTotalLives && !KX_ServerWorld::Get().AnyLivePlayerWithHealth()) {
            SendLevelFailed(FAIL_ALL_LIVES_USED);
        }
        // A limit of 0 means no limit. The remaining time is then zero or negative from the start,
        // so without this test the level would end at once.
        if (GetCurrentMapTimeLimit() != 0 && timeRemaining <= 0.0f) {
            // Running out of time loses a progressive map but wins a stronghold map, where holding
            // out is the goal.
            if (GetMapType(KX_Settings::s_uLevel) == KX_MP_MAP_PROGRESSIVE) {
                SendLevelFailed(FAIL_TIME_RAN_OUT);
            } else {
                KX_MessageSender::SendEmpty(kMessageLevelWon, Tavik_Network::ROUTE_SERVER, kNoGuid, true);
            }
        }
    }

    // Stored last, after the comparisons above have used the previous values.
    s_uLastUpdate_LivesUsed = s_uLivesUsed;
    s_fLastUpdate_TimeRemaining = GetCurrentMapTimeRemaining();
}

// ---- Respawning ----

uint32_t KX_GameRules::CanPlayerRespawn(uint32_t playerId) {
    // The pool of lives and the player states are decided on the server, so elsewhere the answer
    // is a refusal.
    if (!IsServer()) {
        return RESPAWN_NEVER;
    }
    // Story games have no pool and no waves: a lone local player cannot respawn, while with any
    // other number of local players the respawn is immediate.
    if (IsStoryGame()) {
        return KX_Settings::s_uNumberOfLocalPlayers == 1 ? RESPAWN_NEVER : RESPAWN_NOW;
    }
    if (s_uLivesUsed >= s_uTotalLives) {
        return RESPAWN_NO_LIVES;
    }
    if (KX_Game_Core::s_eLevelStatus == KX_Game_Core::kLevelComplete ||
        KX_Game_Core::s_eLevelStatus == KX_Game_Core::kLevelFailed) {
        return RESPAWN_NEVER;
    }
    // Lives already promised to the players who wait for a wave or are respawning.
    uint32_t promised = 0;
    // The asking player is left out, so an existing wait is not counted against the same player.
    // With 5 lives and 3 used, one other waiting player gives 3 + 1 < 5 and a place in the wave;
    // two give 5, and the request is refused.
    for (uint32_t index = 0; index < KX_MP_Scoring::GetNumberOfPlayers(); ++index) {
        const KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfoByIndex(index);
        if (info != nullptr && info->GetPlayerId() != playerId && IsWaitingOrRespawning(info->GetPlayerStatus())) {
            ++promised;
        }
    }
    return s_uLivesUsed + promised < s_uTotalLives ? RESPAWN_WITH_WAVE : RESPAWN_NO_LIVES;
}

void KX_GameRules::RequestRespawn(uint32_t playerId) {
    KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(playerId);
    // A repeated request is dropped here; otherwise a player who already waits could reserve a
    // second start point.
    if (info == nullptr || IsWaitingOrRespawning(info->GetPlayerStatus())) {
        return;
    }
    KX_ServerWorld& world = KX_ServerWorld::Get();
    const uint32_t code = CanPlayerRespawn(playerId);
    if (code == RESPAWN_NOW) {
        // With no start point available the request ends without an answer and the status stays as
        // it was, so a later request can succeed.
        const uint32_t startPoint = world.GetValidStartPoint(playerId);
        if (startPoint == kNoGuid) {
            return;
        }
        world.RespawnPlayer(playerId, startPoint);
        info->SetPlayerStatus(KX_MP_PLAYER_STATUS_PLAYING);
        return;
    }
    if (code == RESPAWN_WITH_WAVE) {
        const uint32_t startPoint = world.GetValidStartPoint(playerId);
        if (startPoint == kNoGuid) {
            return;
        }
        Tavik_Vector_3 position;
        if (world.GetStartPointPosition(startPoint, position)) {
            world.StartPlayerFlare(playerId, position);
        }
        // The reservation is what UpdateWaitingPlayer looks up when the wave comes, so it has to
        // exist before the player is marked as waiting.
        world.SetStartPointReservingPlayer(startPoint, playerId);
    }
    SendRespawnAnswer(playerId, code);
    // A refused player keeps the old status and may ask again.
    if (code == RESPAWN_WITH_WAVE) {
        info->SetPlayerStatus(KX_MP_PLAYER_STATUS_WAITING_RESPAWN);
    }
}

// Symmetric for a player and a non-player: the arguments are sorted out so that the non-player
// decides the result. Two players are friendly whatever s_eFriendlyFire says, and two different
// non-players are neutral. Clients get neutral for everything, even for an entity and itself.
int32_t KX_GameRules::GetEntityRelationship(uint32_t guidA, uint32_t guidB) {
    if (!IsServer()) {
        return RELATIONSHIP_NEUTRAL;
    }
    if (guidA == guidB) {
        return RELATIONSHIP_SELF;
    }
    KX_ServerWorld& world = KX_ServerWorld::Get();
    const bool aIsPlayer = world.IsLivePlayer(guidA);
    const bool bIsPlayer = world.IsLivePlayer(guidB);
    if (aIsPlayer && bIsPlayer) {
        return RELATIONSHIP_FRIENDLY;
    }
    if (!aIsPlayer && !bIsPlayer) {
        return RELATIONSHIP_NEUTRAL;
    }
    const uint32_t other = aIsPlayer ? guidB : guidA;
    int32_t characterType = 0;
    // Characters are judged by allegiance, and a successful lookup settles the matter. The
    // classification is consulted only for entities that are not such characters.
    if (world.GetNPCCharacterType(other, characterType)) {
        switch (world.CharTypeToAllegiance(characterType)) {
            case 1:
            case 2: return RELATIONSHIP_FRIENDLY;
            case 0:
            case 4: return RELATIONSHIP_ENEMY;
            default: return RELATIONSHIP_NEUTRAL;
        }
    }
    uint16_t classification = 0;
    if (world.GetHittableClassification(other, classification)) {
        return IsEnemyClassification(classification) ? RELATIONSHIP_ENEMY : RELATIONSHIP_NEUTRAL;
    }
    return RELATIONSHIP_NEUTRAL;
}

// ---- Time limits and lives ----

void KX_GameRules::SetTimeLimit(int32_t mapType, uint8_t setting) {
    // Any type other than progressive goes to the stronghold setting; GetTimeLimit makes the same
    // choice, so the two stay matched.
    if (mapType == KX_MP_MAP_PROGRESSIVE) {
        s_uProgressiveTimeLimit = setting;
    } else {
        s_uStrongholdTimeLimit = setting;
    }
}

uint8_t KX_GameRules::GetTimeLimit(int32_t mapType) {
    return mapType == KX_MP_MAP_PROGRESSIVE ? s_uProgressiveTimeLimit : s_uStrongholdTimeLimit;
}

// Goes below zero once the time has run out. A setting of 3 gives 900 seconds; after 250 seconds
// of play, 650 remain.
float KX_GameRules::GetTimeRemaining(int32_t mapType) {
    return static_cast<float>(GetTimeLimit(mapType)) * kSecondsPerTimeLimitStep - KX_GameStats::s_fTimeTaken;
}

uint8_t KX_GameRules::GetCurrentMapTimeLimit() { return GetTimeLimit(GetMapType(KX_Settings::s_uLevel)); }

float KX_GameRules::GetCurrentMapTimeRemaining() { return GetTimeRemaining(GetMapType(KX_Settings::s_uLevel)); }

uint32_t KX_GameRules::GetLivesRemaining() {
    // A machine with a server message handler computes the count from the pool itself; any other
    // uses its client copy, which starts at the total.
    if (Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr) {
        return LivesLeft(s_uTotalLives, s_uLivesUsed);
    }
    return s_uLivesRemaining_Client;
}

// Only starts the timer and tells the clients; Update on the server counts it down and triggers
// the restart. Calling it again during a countdown starts the 3 seconds afresh.
void KX_GameRules::RequestGameRestartCountdown() {
    s_fGameRestartTimer = kRestartCountdownSeconds;
    SendRulesNotice(NOTICE_RESTART_SECONDS, static_cast<uint32_t>(kRestartCountdownSeconds));
}

// ---- Multiplayer characters ----

namespace {

// Shared range check of the getters below. Null for a negative number or one past the table lets
// each getter supply its own default.
const KX_GameRules::CharacterData* FindCharacter(int32_t character) {
    if (character < 0 || character >= KX_MP_CHARACTER_COUNT) {
        return nullptr;
    }
    return &KX_GameRules::s_axCharacterData[character];
}

}  // namespace

int32_t KX_GameRules::GetCharacterName(int32_t character) {
    const CharacterData* const data = FindCharacter(character);
    return data != nullptr ? data->m_iNameStringId : -1;
}

uint32_t KX_GameRules::GetCharacterSkin(int32_t character) {
    const CharacterData* const data = FindCharacter(character);
    return data != nullptr ? data->m_uSkin : 0u;
}

int32_t KX_GameRules::GetCharacterRadarLevel(int32_t character) {
    const CharacterData* const data = FindCharacter(character);
    return data != nullptr ? data->m_iRadarLevel : 0;
}

int32_t KX_GameRules::GetCharacterScopeLevel(int32_t character) {
    const CharacterData* const data = FindCharacter(character);
    return data != nullptr ? data->m_iScopeLevel : 0;
}

int32_t KX_GameRules::GetCharacterInventoryLevel(int32_t character) {
    const CharacterData* const data = FindCharacter(character);
    return data != nullptr ? data->m_iInventoryLevel : 0;
}

int32_t KX_GameRules::GetCharacterSpecialAbility(int32_t character) {
    const CharacterData* const data = FindCharacter(character);
    return data != nullptr ? data->m_iSpecialAbility : 0;
}

float KX_GameRules::GetCharacterScoreMultiplier(int32_t character) {
    const CharacterData* const data = FindCharacter(character);
    return data != nullptr ? data->m_fScoreMultiplier : 0.0f;
}

// ---- Difficulty ----

int32_t KX_GameRules::GetDifficultyLevel() {
    // Multiplayer ignores the profiles, so the difficulty is the same for everyone in the game.
    if (!IsStoryGame()) {
        return KX_DIFFICULTY_HARD;
    }
    const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    return profile != nullptr ? profile->GetDifficultyLevel() : -1;
}

float KX_GameRules::GetWeaponAccuracyModifier() { return ByDifficulty(0.75f, 1.0f, 5.0f); }

float KX_GameRules::GetHealthRegenRateModifier() { return ByDifficulty(1.25f, 1.0f, 1.0f); }

float KX_GameRules::GetManufactureItemCostModifier(int32_t inventoryItem) {
    if (inventoryItem == kSpecialCostItem) {
        return ByDifficulty(0.5f, 1.0f, 2.0f);
    }
    return ByDifficulty(0.85f, 1.0f, 1.25f);
}

// Normal difficulty uses no table and gives 1.0. A multiplayer game counts as hard and therefore
// reads the hard table.
float KX_GameRules::GetAIDamageModifier(uint32_t weapon) {
    // A weapon identifier can come from a message or a record: only one inside the table indexes it.
    if (weapon == KX_WEAPON_NONE || !IsValidWeaponId(weapon)) {
        return 1.0f;
    }
    switch (DifficultyIndex()) {
        case KX_DIFFICULTY_HARD: return s_afAIDamageModifiers_Hard[weapon];
        case KX_DIFFICULTY_DEVELOPER: return s_afAIDamageModifiers_Developer[weapon];
        default: return 1.0f;
    }
}

// ---- Maps ----

int32_t KX_GameRules::GetMapType(uint32_t levelIndex) {
    // Every index other than 3 and 4 counts as progressive, including indexes that belong to no
    // level.
    return (levelIndex == 3 || levelIndex == 4) ? KX_MP_MAP_STRONGHOLD : KX_MP_MAP_PROGRESSIVE;
}

const char16_t* KX_GameRules::GetMapTypeDescription(uint32_t levelIndex) {
    return Tavik_LocalisedText::GetString(GetMapType(levelIndex) == KX_MP_MAP_PROGRESSIVE ? kStringProgressive
                                                                                        : kStringStronghold);
}
