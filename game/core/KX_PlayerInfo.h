// One player's record in the score table: identity, name, multiplayer character choice, status, every
// counter the statistics keep, and the handle of the player's respawn flare. The score table owns the
// records; the server's are mirrored to the clients by the score messages.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

enum KX_MP_PLAYER_STATUS : int32_t {
    KX_MP_PLAYER_STATUS_NOT_READY = 0,      // in the lobby, not ready (also after a round)
    KX_MP_PLAYER_STATUS_READY = 1,          // ready in the lobby
    KX_MP_PLAYER_STATUS_ENTERED_PLAY = 2,   // the game flow entered its playing state
    KX_MP_PLAYER_STATUS_PLAYING = 3,        // in the game
    KX_MP_PLAYER_STATUS_WAITING_RESPAWN = 4,
    KX_MP_PLAYER_STATUS_RESPAWNING = 5,
    KX_MP_PLAYER_STATUS_DEPARTED = 6,
};

class KX_PlayerInfo {
public:
    // The name field: at most 15 characters and a terminator.
    static constexpr uint32_t kNameLength = 16;
    // Points a death costs in the score.
    static constexpr int32_t kDeathPenalty = 150;
    // The latency rating of a record that has not been rated yet (the worst).
    static constexpr uint32_t kWorstLatencyRating = 3;

    KX_PlayerInfo(uint32_t playerId, uint32_t joinTime);
    ~KX_PlayerInfo() = default;
    KX_PlayerInfo(const KX_PlayerInfo&) = delete;
    KX_PlayerInfo& operator=(const KX_PlayerInfo&) = delete;

    // Clears the counters for a new round or level. Deaths are cleared only in a multiplayer game, so a
    // story player's deaths count on across restarts. A running flare is forgotten, not stopped.
    void Reset();

    // Nothing for a missing or empty name; a longer name is cut to 15 characters.
    void SetPlayerName(const char16_t* name);
    const char16_t* GetPlayerName() const { return m_awcName; }

    // A new status marks the record changed and stamps the status time.
    void SetPlayerStatus(int32_t status);
    int32_t GetPlayerStatus() const { return m_eStatus; }
    bool GetIsReady() const { return m_eStatus == KX_MP_PLAYER_STATUS_READY; }
    void SetIsReady(bool ready);

    // Stores the choice and sends it to the server.
    void SetCharacter(int32_t character, int32_t underslungType);

    // (damage dealt + points + bonus points - 150 x deaths) times the multiplier of the character that
    // counts (the score character before play, the chosen one from status 2 on), rounded half away
    // from zero.
    int32_t GetPlayerScore() const;

    // Adds every counter of the other record but damage taken (a round folded into the totals).
    KX_PlayerInfo& operator+=(const KX_PlayerInfo& other);

    // Starts the flare at the position unless one is running.
    void StartRespawnFlare(const Tavik_Vector_3& position);
    // Stops the running flare (when the effect still exists) and forgets it.
    void StopRespawnFlare();

    uint32_t GetPlayerId() const { return m_uPlayerId; }
    uint32_t GetJoinTime() const { return m_uJoinTime; }
    uint32_t GetSalvageCollected() const { return m_uSalvageCollected; }
    void MarkChanged() { m_bChanged = true; }

    uint32_t m_uPlayerId;
    char16_t m_awcName[kNameLength] = {};
    uint32_t m_uJoinTime;
    int32_t m_eCharacter = 0;       // KX_MP_CHARACTER
    int32_t m_eUnderslungType = 0;  // KX_UNDERSLUNG_TYPE
    int32_t m_eScoreCharacter = 0;  // counts while the status is 0 or 1; nothing changes it
    uint32_t m_uKills = 0;
    uint32_t m_uTeamKills = 0;
    uint32_t m_uSuicides = 0;
    uint32_t m_uDeaths = 0;
    uint32_t m_uGrenadesThrown = 0;
    uint32_t m_uMinesLaid = 0;
    uint32_t m_uWeapon4Kills = 0;
    uint32_t m_uDamageDealt = 0;
    uint32_t m_uPoints = 0;
    uint32_t m_uBonusPoints = 0;
    uint32_t m_uKillMoves = 0;
    uint32_t m_uSalvageCollected = 0;
    // Carried in the record and the checkpoint's statistics block; no event counts it yet.
    uint32_t m_uReservedCounter = 0;
    uint32_t m_uHeadshots = 0;
    uint32_t m_uTankShots = 0;
    uint32_t m_uShotsFired = 0;
    uint32_t m_uShotsHit = 0;
    uint32_t m_uDamageTaken = 0;
    uint32_t m_uLatencyRating = kWorstLatencyRating;
    void* m_pPlatformData = nullptr;  // none on this console
    int32_t m_eStatus = KX_MP_PLAYER_STATUS_NOT_READY;
    bool m_bChanged = false;
    uint32_t m_uLastUpdateTime = 0;  // ms since start of the last score message sent for the record
    uint32_t m_uStatusTime = 0;      // ms since start of the last status change
    uint32_t m_uFlareHandle = 0;     // 0: no flare
};
