// A player's profile: name, controls and key configuration, audio and display settings, story progress,
// the cheats earned, the state carried from one story level into the next and the multiplayer lobby
// choices. Each local-player slot of KX_Settings holds one; KX_ProfileSystem keeps up to 32 stored.
//
// The stored form is an 812-byte big-endian record (see ReadRecord/WriteRecord); in memory the record is
// kept field by field, and the reserved bytes are kept as they were read so that a save writes them back
// unchanged.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DataReader;
class Tavik_DataWriter;
class KX_Player_Dazidi;
class KX_HUD;

// 60 key identifiers, one per game control; 0 means unbound.
struct KX_PlayerKeyConfig {
    static constexpr uint32_t kNumSlots = 60;
    uint32_t m_auKeys[kNumSlots] = {};
};

class KX_PlayerProfile {
public:
    static constexpr uint32_t kVersion = 59;
    static constexpr uint32_t kRecordSize = 812;
    // Characters of room for the name, its terminating zero included.
    static constexpr uint32_t kNameLength = 16;
    static constexpr uint32_t kNumCheats = 22;
    static constexpr uint32_t kNumInventoryItems = 40;
    static constexpr uint32_t kNumHints = 108;
    static constexpr int32_t kLastStoryLevel = 12;
    static constexpr uint32_t kUnlockedSalvage = 250000;
    static constexpr float kDefaultMaxHealth = 100.0f;
    // Key identifiers 0 to 532 index the per-frame input snapshot.
    static constexpr uint32_t kMaxKeyId = 532;
    static constexpr int32_t kNumDifficultyLevels = 3;

    // What reading a stored record found.
    enum KX_PROFILE_READ_RESULT : int32_t {
        READ_OK = 0,
        READ_REPAIRED = 1,     // some fields were out of range and went back to their defaults
        READ_WRONG_VERSION = 2, // another version: nothing taken
        READ_REJECTED = 3,     // unusable (no terminated, non-empty name): the entry is dropped
    };

    // SetToDefault (slot, unlocked), then the changed flag is cleared.
    KX_PlayerProfile(uint32_t slot, bool unlocked);
    // An all-zero record, as an unused entry of the stored table is.
    KX_PlayerProfile();

    // The values of a new profile; unlocked profiles start with all cheats, salvage and levels.
    void SetToDefault(uint32_t slot, bool unlocked);
    // Applies the settings: sound volumes, blood and the rules' lobby choices (slot 0), rumble (every
    // slot), and with full set the cheats (all off, then the built-in names' cheat).
    void RestoreSettings(uint32_t slot, bool full);
    // The console half of RestoreSettings; nothing on this console.
    void Platform_RestoreSettings();

    // 1 in a multiplayer game, else the stored difficulty.
    int32_t GetDifficultyLevel() const;
    int32_t GetHighestCompletedDifficultyLevel() const { return m_iHighestCompletedDifficulty; }
    // Raises the highest completed difficulty; from difficulty 0 on it also earns cheats 7, 1 and 6.
    void SetHighestCompletedDifficultyLevel(int32_t level);
    // The changed flag (false while the debug skip-profile setting is on where debug menus are allowed).
    bool GetIsChanged() const;
    void SetIsChanged(bool changed) { m_bChanged = changed; }
    // Any of the 22 cheats available; with ignoreFirst set cheat 0 does not count.
    bool IsAnyCheatAvailable(bool ignoreFirst) const;
    bool IsUsingMouseLook() const;
    void RestoreInventory(KX_Player_Dazidi* dazidi) const;
    void RestoreHints(KX_HUD* hud) const;
    // Takes the story player's salvage, inventory, hints, rifle attachment and health into the profile.
    void SavePlayerAttributes();
    void StartNewGame();

    void GetControlSensitivity(float& horizontal, float& vertical) const;
    bool IsLookspringEnabled() const { return m_bLookspring; }
    KX_PlayerKeyConfig& GetKeyConfig() { return m_xKeyConfig; }
    const KX_PlayerKeyConfig& GetKeyConfig() const { return m_xKeyConfig; }
    const char16_t* GetName() const { return m_wszName; }
    // Copies at most kNameLength - 1 characters and terminates; null empties the name.
    void SetName(const char16_t* name);
    bool IsUnlocked() const { return m_bUnlocked; }
    bool GetSubtitlesEnabled() const { return m_bSubtitles; }

    // The stored form. WriteRecord writes kRecordSize bytes; false when the writer has no room.
    bool WriteRecord(Tavik_DataWriter& writer) const;
    bool WriteRecord(uint8_t* bytes, uint32_t size) const;
    // Reads a stored record. Every field is checked: a field out of range goes back to its default
    // (READ_REPAIRED); a record of another version leaves the profile unchanged (READ_WRONG_VERSION); a
    // record without a usable name leaves it unchanged too (READ_REJECTED). A short buffer is
    // READ_REJECTED.
    KX_PROFILE_READ_RESULT ReadRecord(const uint8_t* bytes, uint32_t size);

    // ---- The record, in stored order --------------------------------------------------------------
    uint32_t m_uVersion = kVersion;
    bool m_bChanged = false;
    uint8_t m_ucReserved5 = 0;
    char16_t m_wszName[kNameLength] = {};
    uint8_t m_aucReserved38[2] = {};
    KX_PlayerKeyConfig m_xKeyConfig;
    float m_fVerticalSensitivity = 1.0f;
    float m_fHorizontalSensitivity = 1.0f;
    float m_fVerticalDeadZone = 0.6f;
    float m_fHorizontalDeadZone = 0.6f;
    bool m_bLeftRightInverted = false;
    bool m_bUpDownInverted = false;
    bool m_bUpDownAbsolute = false;
    bool m_bStrafeInverted = false;
    bool m_bWalkInverted = false;
    bool m_bVibration = true;
    bool m_bCrouchMode = true;
    bool m_bCoverMode = true;
    bool m_bLookspring = true;
    bool m_bInvertZoom = true;
    uint8_t m_aucReserved306[2] = {};
    float m_fSoundGroup1Volume = 1.0f;
    float m_fSoundGroup0Volume = 1.0f;
    float m_fHUDBrightness = 1.0f;
    float m_fUnusedFloat320 = 0.5f;
    bool m_bBloodEnabled = true;
    bool m_bTrailShown = true;
    uint8_t m_ucSplitScreenLayout = 0;
    uint8_t m_ucUnusedFlag327 = 0;
    bool m_bSubtitles = false;
    uint8_t m_aucReserved329[3] = {};
    int32_t m_iDifficulty = 1;
    int32_t m_iChipChatterLevel = 0;
    int32_t m_iHintsShown = 1;
    bool m_bLevelInProgressFlag = false;  // has a saved game
    uint8_t m_aucReserved345[3] = {};
    int32_t m_iSavedGameLevel = -1;
    int32_t m_iHighestLevelCompleted = -1;  // ever; -1 none
    uint32_t m_uTotalSalvage = 0;
    uint32_t m_uCarriedSalvage = 0;
    bool m_abCheatAvailable[kNumCheats] = {};
    uint8_t m_aucReserved386[2] = {};
    uint32_t m_auInventory[kNumInventoryItems] = {};
    uint8_t m_aucReserved548[103] = {};
    uint8_t m_ucReserved651 = 0;
    float m_fMaxHealth = kDefaultMaxHealth;
    uint8_t m_aucReserved656[4] = {};
    int32_t m_iHighestCompletedDifficulty = -1;
    int32_t m_iUnderslungType = 0;
    int32_t m_iNextLevel = 0;
    int32_t m_iHighestLevelThisGame = -1;  // in the current game; -1 none
    bool m_abHintSeen[kNumHints] = {};
    int32_t m_eMPCharacter = 0;
    int32_t m_eMPUnderslungType = 3;
    uint32_t m_uMPTotalLives = 16;
    int32_t m_eMPFriendlyFire = 2;
    uint32_t m_uUnusedWord800 = 0;
    // The lobby's time-limit settings in steps of 5 minutes; 0 no limit.
    uint8_t m_ucProgressiveTimeLimit = 0;
    uint8_t m_ucStrongholdTimeLimit = 0;
    bool m_bUnlocked = false;
    uint8_t m_ucReserved807 = 0;
    uint32_t m_uSilencer = 0;

private:
    // Which fields of a record read were in range.
    // One entry per stored field, so that a damaged byte costs only its own field: the key configuration
    // is one field (a scheme is whole or not at all), every flag and every cheat and hint flag is its own.
    static constexpr uint32_t kNumControlFlags = 10;
    struct FieldValidity {
        bool m_bChanged = true;
        bool m_bKeys = true;
        bool m_abControlFlags[kNumControlFlags] = {true, true, true, true, true, true, true, true, true, true};
        bool m_bBloodEnabled = true;
        bool m_bTrailShown = true;
        bool m_bSubtitles = true;
        bool m_bSavedGame = true;
        bool m_abCheats[kNumCheats];
        bool m_abHints[kNumHints];
        bool m_bUnlocked = true;
        FieldValidity();
    };
    // Reads every field as stored, noting the flags and keys that are out of range.
    void ReadFields(Tavik_DataReader& reader, FieldValidity& validity);
    static KX_PlayerProfile MakeDefaultsForRepair();
};
