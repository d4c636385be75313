// The rule book of a game, run on the server: difficulty modifiers for the single-player game, the four
// multiplayer characters, map types and time limits, the shared pool of lives, respawn waves at start
// points, the checks that end a multiplayer level, a same-level restart countdown, and whether two
// entities are friends or foes. Clients learn the state through the rules' messages.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_WeaponID.h"

class KX_PlayerProfile;

enum KX_MP_MAP_TYPE : int32_t {
    KX_MP_MAP_PROGRESSIVE = 0,
    KX_MP_MAP_STRONGHOLD = 1,
};

enum KX_MP_CHARACTER : int32_t {
    KX_MP_CHARACTER_0 = 0,
    KX_MP_CHARACTER_1 = 1,
    KX_MP_CHARACTER_2 = 2,
    KX_MP_CHARACTER_3 = 3,
    KX_MP_CHARACTER_COUNT = 4,
};

enum KX_DIFFICULTY : int32_t {
    KX_DIFFICULTY_NORMAL = 0,
    KX_DIFFICULTY_HARD = 1,
    KX_DIFFICULTY_DEVELOPER = 2,
};

class KX_GameRules {
public:
    // What CanPlayerRespawn answers.
    enum RESPAWN_CODE : uint32_t {
        RESPAWN_NOW = 0,
        RESPAWN_NO_LIVES = 1,
        RESPAWN_WITH_WAVE = 2,
        RESPAWN_NEVER = 3,
    };
    enum RELATIONSHIP : int32_t {
        RELATIONSHIP_FRIENDLY = 0,
        RELATIONSHIP_NEUTRAL = 1,
        RELATIONSHIP_ENEMY = 2,
        RELATIONSHIP_SELF = 3,
    };
    enum FAIL_REASON : int32_t {
        FAIL_NONE = 0,
        FAIL_TIME_RAN_OUT = 1,
        FAIL_ALL_LIVES_USED = 2,
    };
    // The kinds of the rules notice (0x808C).
    enum NOTICE_KIND : uint32_t {
        NOTICE_LIVES_REMAINING = 0,
        NOTICE_MINUTES_REMAINING = 1,
        NOTICE_RESTART_SECONDS = 2,
    };

    static constexpr uint16_t kMessageRespawnAnswer = 0x8083;
    static constexpr uint16_t kMessageLevelWon = 0x8005;
    static constexpr uint16_t kMessageSameLevelRestart = 0x808D;
    static constexpr uint32_t kRespawnAnswerSize = 8;

    // Seconds per step of a time-limit setting.
    static constexpr float kSecondsPerTimeLimitStep = 300.0f;
    static constexpr float kRestartCountdownSeconds = 3.0f;
    static constexpr float kFirstRespawnWaveSeconds = 5.0f;
    static constexpr float kRespawnStagger = 0.2f;
    // Milliseconds after a respawn began: clearing the start point, then the respawn itself.
    static constexpr uint32_t kRespawnClearStartMs = 3200;
    static constexpr uint32_t kRespawnClearEndMs = 3999;
    static constexpr uint32_t kRespawnCompleteMs = 7300;
    static constexpr float kStartPointClearSquared = 4.0f;
    static constexpr float kRespawnPositionClearSquared = 0.25f;

    static constexpr uint32_t kAIDamageTableSize = kWeaponIdCount;
    static constexpr int32_t kStringProgressive = 917;
    static constexpr int32_t kStringStronghold = 918;

    // One multiplayer character: eight words.
    struct CharacterData {
        int32_t m_iCharacter;
        uint32_t m_uSkin;  // hash of the skin's name
        int32_t m_iRadarLevel;
        int32_t m_iScopeLevel;
        int32_t m_iInventoryLevel;
        int32_t m_iSpecialAbility;
        float m_fScoreMultiplier;
        int32_t m_iNameStringId;
    };

    // ---- Life cycle ----
    static void LoadFromProfile(const KX_PlayerProfile* profile);
    // Sets the profile's changed flag only when a value differs; never clears it.
    static void SaveToProfile(KX_PlayerProfile* profile);
    static void Reset();
    static void Shutdown();
    static void Update();

    // ---- Respawning ----
    static void RequestRespawn(uint32_t playerId);
    static uint32_t CanPlayerRespawn(uint32_t playerId);

    static int32_t GetEntityRelationship(uint32_t guidA, uint32_t guidB);

    // ---- Time limits and lives ----
    static void SetTimeLimit(int32_t mapType, uint8_t setting);
    static uint8_t GetTimeLimit(int32_t mapType);
    static float GetTimeRemaining(int32_t mapType);
    static uint8_t GetCurrentMapTimeLimit();
    static float GetCurrentMapTimeRemaining();
    static uint32_t GetLivesRemaining();
    static void RequestGameRestartCountdown();

    // ---- Multiplayer characters (4 or more gives -1 for the name, 0.0 and 0 otherwise) ----
    static int32_t GetCharacterName(int32_t character);
    static uint32_t GetCharacterSkin(int32_t character);
    static int32_t GetCharacterRadarLevel(int32_t character);
    static int32_t GetCharacterScopeLevel(int32_t character);
    static int32_t GetCharacterInventoryLevel(int32_t character);
    static int32_t GetCharacterSpecialAbility(int32_t character);
    static float GetCharacterScoreMultiplier(int32_t character);

    // ---- Difficulty ----
    // The main profile's single-player difficulty (0 to 2); a multiplayer game is always 1; -1 when there
    // is no main profile.
    static int32_t GetDifficultyLevel();
    static float GetWeaponAccuracyModifier();
    // 1.0 for weapon 0 and for identifiers outside the table.
    static float GetAIDamageModifier(uint32_t weapon);
    static float GetHealthRegenRateModifier();
    static float GetManufactureItemCostModifier(int32_t inventoryItem);

    // ---- Maps ----
    static int32_t GetMapType(uint32_t levelIndex);
    // The localised description; null when the language files lack it.
    static const char16_t* GetMapTypeDescription(uint32_t levelIndex);

    // ---- State ----
    static int32_t s_eFriendlyFire;
    static float s_fTimeBetweenRespawns;
    static float s_fPickupRespawnDelay;
    static float s_fGameRestartTimer;
    static uint8_t s_uProgressiveTimeLimit;
    static uint8_t s_uStrongholdTimeLimit;
    static uint32_t s_uTotalLives;
    static bool s_bMPMirrorWorld;
    static float s_fTimeUntilRespawnWave;
    static uint32_t s_uLivesUsed;
    static uint32_t s_uLivesRemaining_Client;
    static uint32_t s_uLastUpdate_LivesUsed;
    static float s_fLastUpdate_TimeRemaining;
    static int32_t s_eGameFailReason;

    static const CharacterData s_axCharacterData[KX_MP_CHARACTER_COUNT];
    static const float s_afAIDamageModifiers_Hard[kAIDamageTableSize];
    static const float s_afAIDamageModifiers_Developer[kAIDamageTableSize];
};
