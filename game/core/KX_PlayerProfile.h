// A player's profile: name, controls and key configuration, audio and display settings, story progress,
// the cheats earned, the state carried from one story level into the next and the multiplayer lobby
// choices. Each local-player slot of KX_Settings holds one; KX_ProfileSystem keeps up to 32 stored.
//
// The stored form is an 812-byte big-endian record (see ReadRecord/WriteRecord, both walking Fields); in
// memory the record is kept field by field, and the reserved bytes are kept as they were read so that a save writes them back
// unchanged.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

class Tavik_DataReader;
class Tavik_DataWriter;
class KX_Player_Dazidi;
class KX_HUD;

// 60 key identifiers, one per game control; 0 means unbound.
struct KX_PlayerKeyConfig {
    static constexpr uint32_t kNumSlots = 60;
    uint32_t m_auKeys[kNumSlots] = {};

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_auKeys);
    }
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
    // Stores a difficulty of 0 to 2 (others are ignored), marking the profile changed when it differs.
    void SetDifficultyLevel(int32_t level);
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
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uVersion, m_bChanged, m_ucReserved5, m_wszName, m_aucReserved38, m_xKeyConfig);
        archive(m_fVerticalSensitivity, m_fHorizontalSensitivity, m_fVerticalDeadZone, m_fHorizontalDeadZone);
        archive(m_bLeftRightInverted, m_bUpDownInverted, m_bUpDownAbsolute, m_bStrafeInverted, m_bWalkInverted,
                m_bVibration, m_bCrouchMode, m_bCoverMode, m_bLookspring, m_bInvertZoom, m_aucReserved306);
        archive(m_fSoundGroup1Volume, m_fSoundGroup0Volume, m_fHUDBrightness, m_fUnusedFloat320);
        archive(m_bBloodEnabled, m_bTrailShown, m_ucSplitScreenLayout, m_ucUnusedFlag327, m_bSubtitles,
                m_aucReserved329);
        archive(m_iDifficulty, m_iChipChatterLevel, m_iHintsShown, m_bLevelInProgressFlag, m_aucReserved345);
        archive(m_iSavedGameLevel, m_iHighestLevelCompleted, m_uTotalSalvage, m_uCarriedSalvage);
        archive(m_abCheatAvailable, m_aucReserved386, m_auInventory, m_aucPediaPageRead, m_ucReserved651, m_fMaxHealth,
                m_aucReserved656);
        archive(m_iHighestCompletedDifficulty, m_iUnderslungType, m_iNextLevel, m_iHighestLevelThisGame, m_abHintSeen);
        archive(m_eMPCharacter, m_eMPUnderslungType, m_uMPTotalLives, m_eMPFriendlyFire, m_uUnusedWord800);
        archive(m_ucProgressiveTimeLimit, m_ucStrongholdTimeLimit, m_bUnlocked, m_ucReserved807, m_uSilencer);
    }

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
    // One flag per encyclopaedia record: the player has read it.
    uint8_t m_aucPediaPageRead[103] = {};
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
    static KX_PlayerProfile MakeDefaultsForRepair();
};
