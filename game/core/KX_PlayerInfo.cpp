/*
 * Keeps a player's counters, status and respawn flare, and turns the counters into a score. The
 * status decides which of two stored characters supplies the score's multiplier. A non-zero flare
 * handle is the sole mark of a running flare, shared by the start, stop and reset code. Since a
 * reset only zeroes that handle, stop the flare first if it should go out.
 */
#include "game/core/KX_PlayerInfo.h"

#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_Settings.h"

namespace {

// The respawn flare: its effect template, pointing down, drawn for every camera.
constexpr uint32_t kFlareEffectHash = 1827579819u;
constexpr uint16_t kFlareAllCameras = 15;

}  // namespace

KX_PlayerInfo::KX_PlayerInfo(uint32_t playerId, uint32_t joinTime) : m_uPlayerId(playerId), m_uJoinTime(joinTime) {
    // Reset clears deaths only for game type 1, so it can't be relied on to give a new record a
    // zero count.
    m_uDeaths = 0;
    Reset();
}

void KX_PlayerInfo::Reset() {
    m_uKills = 0;
    m_uTeamKills = 0;
    m_uSuicides = 0;
    m_uGrenadesThrown = 0;
    m_uMinesLaid = 0;
    m_uWeapon4Kills = 0;
    m_uDamageDealt = 0;
    m_uPoints = 0;
    m_uBonusPoints = 0;
    m_uKillMoves = 0;
    m_uSalvageCollected = 0;
    m_uReservedCounter = 0;
    m_uHeadshots = 0;
    m_uTankShots = 0;
    m_uShotsFired = 0;
    m_uShotsHit = 0;
    m_uDamageTaken = 0;
    if (KX_Settings::s_eGameType == 1) {
        m_uDeaths = 0;
    }
    m_uLatencyRating = kWorstLatencyRating;
    // Set directly, not through SetPlayerStatus, so a reset neither marks the record changed nor
    // stamps a status time.
    m_eStatus = KX_MP_PLAYER_STATUS_NOT_READY;
    m_bChanged = false;
    m_uLastUpdateTime = 0;
    m_uStatusTime = 0;
    m_uFlareHandle = 0;
}

void KX_PlayerInfo::SetPlayerName(const char16_t* name) {
    if (name == nullptr || name[0] == 0) {
        return;
    }
    uint32_t length = 0;
    // The bound leaves the last element free: a 20-character name fills indices 0 to 14, and the
    // loop below zeroes 15.
    for (; length + 1 < kNameLength && name[length] != 0; ++length) {
        m_awcName[length] = name[length];
    }
    for (uint32_t index = length; index < kNameLength; ++index) {
        m_awcName[index] = 0;
    }
}

void KX_PlayerInfo::SetPlayerStatus(int32_t status) {
    // Repeating the current status must not restart m_uStatusTime, which holds the moment the
    // status was entered.
    if (status == m_eStatus) {
        return;
    }
    m_eStatus = status;
    m_bChanged = true;
    m_uStatusTime = Tavik_Timers::s_uMilliSecondsSinceStart;
}

void KX_PlayerInfo::SetIsReady(bool ready) {
    SetPlayerStatus(ready ? KX_MP_PLAYER_STATUS_READY : KX_MP_PLAYER_STATUS_NOT_READY);
}

void KX_PlayerInfo::SetCharacter(int32_t character, int32_t underslungType) {
    m_eCharacter = character;
    m_eUnderslungType = underslungType;
    // The call passes only the player's id, not the choice, so both fields are stored before it.
    KX_MP_Scoring::Client_SendCharacterDataToServer(m_uPlayerId);
}

int32_t KX_PlayerInfo::GetPlayerScore() const {
    // The counters are unsigned on the wire and in the record; the score is their signed sum, in the
    // 32-bit arithmetic that wraps the same way on every machine.
    const uint32_t raw = m_uDamageDealt + m_uPoints + m_uBonusPoints - static_cast<uint32_t>(kDeathPenalty) * m_uDeaths;
    const int32_t character = (m_eStatus == KX_MP_PLAYER_STATUS_NOT_READY || m_eStatus == KX_MP_PLAYER_STATUS_READY)
                                  ? m_eScoreCharacter
                                  : m_eCharacter;
    // The signed cast must come before the float one: one death and nothing else wraps to
    // 4294967146, which reads back as -150.
    const float product = static_cast<float>(static_cast<int32_t>(raw)) *
                          KX_GameRules::GetCharacterScoreMultiplier(character);
    // The final cast truncates toward zero, so the half is added away from zero: 2.5 becomes 3 and
    // -2.5 becomes -3.
    const float rounded = product > 0.0f ? product + 0.5f : product - 0.5f;
    // The counters come from the server's score messages, and the multiplier can take their sum past the
    // 32-bit range: such a score saturates, where the conversion would be undefined.
    if (rounded >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (rounded <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(rounded);
}

KX_PlayerInfo& KX_PlayerInfo::operator+=(const KX_PlayerInfo& other) {
    // Adding the same record twice without a reset between counts it twice; status, latency rating
    // and flare stay this record's own.
    m_uKills += other.m_uKills;
    m_uTeamKills += other.m_uTeamKills;
    m_uSuicides += other.m_uSuicides;
    m_uDeaths += other.m_uDeaths;
    m_uGrenadesThrown += other.m_uGrenadesThrown;
    m_uMinesLaid += other.m_uMinesLaid;
    m_uWeapon4Kills += other.m_uWeapon4Kills;
    m_uDamageDealt += other.m_uDamageDealt;
    m_uPoints += other.m_uPoints;
    m_uBonusPoints += other.m_uBonusPoints;
    m_uKillMoves += other.m_uKillMoves;
    m_uSalvageCollected += other.m_uSalvageCollected;
    m_uReservedCounter += other.m_uReservedCounter;
    m_uHeadshots += other.m_uHeadshots;
    m_uTankShots += other.m_uTankShots;
    m_uShotsFired += other.m_uShotsFired;
    m_uShotsHit += other.m_uShotsHit;
    return *this;
}

void KX_PlayerInfo::StartRespawnFlare(const Tavik_Vector_3& position) {
    // An effect that ended by itself still blocks a new flare until the handle is cleared.
    if (m_uFlareHandle != 0) {
        return;
    }
    const Tavik_Vector_3 down(0.0f, -1.0f, 0.0f);
    m_uFlareHandle = Tavik_PFX_Entity_Effect::Create(position, down, kFlareEffectHash, nullptr, kFlareAllCameras);
}

void KX_PlayerInfo::StopRespawnFlare() {
    Tavik_PFX_Entity_Effect* const effect = Tavik_PFX_System::s_xHandler.GetEffect(m_uFlareHandle);
    if (m_uFlareHandle != 0 && effect != nullptr) {
        effect->Stop(false);
    }
    // Cleared even when the effect is already gone, or StartRespawnFlare would keep refusing.
    m_uFlareHandle = 0;
}
