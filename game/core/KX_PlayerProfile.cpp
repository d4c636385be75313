#include "game/core/KX_PlayerProfile.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/menus/KX_Menu_DbgSkipProfile.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"

namespace {

constexpr int32_t kNameStringSlot0 = 604;
// Slots 1 to 3 take the localised string slot + 3.
constexpr int32_t kNameStringOffset = 3;
// The cheat that the mirrored-world name earns and switches on.
constexpr int32_t kCheatMirroredWorld = KX_CheatSystem::CHEAT_MIRRORED_WORLD;
// Cheats earned by completing the game on any difficulty.
constexpr int32_t kCheatsForCompletion[] = {7, 1, 6};
// Developer cheats are never offered on this console, so a new profile starts with none available.
constexpr bool kDeveloperCheatsAvailable = false;
// Key identifiers 1 and 2 in the first two words mean the pointer steers the view.
constexpr uint32_t kMouseLookKeyA = 1;
constexpr uint32_t kMouseLookKeyB = 2;
constexpr int32_t kNumUnderslungTypes = 4;
constexpr int32_t kNumMPCharacters = 4;
constexpr int32_t kNumFriendlyFireModes = 3;
// The lobby sends the total lives in one byte.
constexpr uint32_t kMaxMPTotalLives = 255;

bool IsFiniteFloat(float value) { return std::isfinite(value); }

bool InRange(int32_t value, int32_t lowest, int32_t highest) { return value >= lowest && value <= highest; }

// Reads a byte flag as stored; only 0 and 1 are flags, so anything else counts as damaged.

}  // namespace

KX_PlayerProfile::KX_PlayerProfile(uint32_t slot, bool unlocked) {
    SetToDefault(slot, unlocked);
    m_bChanged = false;
}

void KX_PlayerProfile::SetToDefault(uint32_t slot, bool unlocked) {
    // The reserved bytes are not set here: a profile made again over an old one keeps them.
    m_uVersion = kVersion;
    m_bChanged = true;
    const int32_t nameString = slot == 0 ? kNameStringSlot0 : static_cast<int32_t>(slot) + kNameStringOffset;
    SetName(Tavik_LocalisedText::GetString(nameString));
    KX_Game_Core::Platform_FillOutDefaultKeyConfig(m_xKeyConfig, 0, slot);
    m_fVerticalSensitivity = 1.0f;
    m_fHorizontalSensitivity = 1.0f;
    m_fVerticalDeadZone = 0.6f;
    m_fHorizontalDeadZone = 0.6f;
    m_bLeftRightInverted = false;
    m_bUpDownInverted = false;
    m_bUpDownAbsolute = false;
    m_bStrafeInverted = false;
    m_bWalkInverted = false;
    m_bVibration = true;
    m_bCrouchMode = true;
    m_bCoverMode = true;
    m_bLookspring = true;
    m_bInvertZoom = true;
    m_fSoundGroup1Volume = 1.0f;
    m_fSoundGroup0Volume = 1.0f;
    m_fHUDBrightness = 1.0f;
    m_fUnusedFloat320 = 0.5f;
    m_bBloodEnabled = true;
    m_bTrailShown = true;
    m_ucSplitScreenLayout = 0;
    m_ucUnusedFlag327 = 0;
    m_bSubtitles = false;
    m_iDifficulty = 1;
    m_iChipChatterLevel = 0;
    m_iHintsShown = unlocked ? 0 : 1;
    m_bLevelInProgressFlag = false;
    m_iSavedGameLevel = -1;
    m_iHighestLevelCompleted = unlocked ? kLastStoryLevel : -1;
    m_uTotalSalvage = unlocked ? kUnlockedSalvage : 0;
    m_uCarriedSalvage = unlocked ? kUnlockedSalvage : 0;
    for (bool& available : m_abCheatAvailable) {
        available = unlocked || kDeveloperCheatsAvailable;
    }
    for (uint32_t& count : m_auInventory) {
        count = 0;
    }
    for (uint8_t& read : m_aucPediaPageRead) {
        read = 0;
    }
    m_fMaxHealth = kDefaultMaxHealth;
    m_iHighestCompletedDifficulty = unlocked ? 1 : -1;
    m_iUnderslungType = 0;
    m_iNextLevel = 0;
    m_iHighestLevelThisGame = unlocked ? kLastStoryLevel : -1;
    for (bool& seen : m_abHintSeen) {
        seen = false;
    }
    m_eMPCharacter = 0;
    m_eMPUnderslungType = 3;
    m_uMPTotalLives = 16;
    m_eMPFriendlyFire = 2;
    m_uUnusedWord800 = 0;
    m_ucProgressiveTimeLimit = 0;
    m_ucStrongholdTimeLimit = 0;
    m_bUnlocked = unlocked;
    m_uSilencer = 0;
}

void KX_PlayerProfile::RestoreSettings(uint32_t slot, bool full) {
    if (slot == 0) {
        Tavik_Sound_System::SetSoundGroupVolume(Tavik_Sound_System::SOUNDGROUP_MUSIC, m_fSoundGroup1Volume);
        Tavik_Sound_System::SetSoundGroupVolume(Tavik_Sound_System::SOUNDGROUP_SFX, m_fSoundGroup0Volume);
        KX_Settings::s_bBloodEnabled = m_bBloodEnabled;
        if (full) {
            KX_GameRules::LoadFromProfile(this);
        }
    }
    Tavik_Rumble_System::SetPlayerRumbleMultiplier(slot, m_bVibration ? 1.0f : 0.0f);
    if (full) {
        KX_CheatSystem::Reset(true);
        if (KX_ProfileCode::Find(m_wszName) == KX_ProfileCode::CODE_MIRRORED_WORLD) {
            if (!m_abCheatAvailable[kCheatMirroredWorld]) {
                m_abCheatAvailable[kCheatMirroredWorld] = true;
                m_bChanged = true;
            }
            KX_CheatSystem::s_abCheatStatus[kCheatMirroredWorld] = true;
        }
    }
    Platform_RestoreSettings();
}

void KX_PlayerProfile::Platform_RestoreSettings() {}

int32_t KX_PlayerProfile::GetDifficultyLevel() const { return KX_Settings::s_eGameType != 0 ? 1 : m_iDifficulty; }

void KX_PlayerProfile::SetDifficultyLevel(int32_t level) {
    if (level < 0 || level >= kNumDifficultyLevels) {
        return;
    }
    if (level != m_iDifficulty) {
        m_bChanged = true;
    }
    m_iDifficulty = level;
}

void KX_PlayerProfile::SetHighestCompletedDifficultyLevel(int32_t level) {
    if (level <= m_iHighestCompletedDifficulty) {
        return;
    }
    m_iHighestCompletedDifficulty = level;
    m_bChanged = true;
    if (level >= 0) {
        for (const int32_t cheat : kCheatsForCompletion) {
            m_abCheatAvailable[cheat] = true;
        }
    }
}

bool KX_PlayerProfile::GetIsChanged() const {
    if (KX_Menus::Platform_AllowDebugMenus() && KX_Menu_DbgSkipProfile::s_eSkipSetting == 1) {
        return false;
    }
    return m_bChanged;
}

bool KX_PlayerProfile::IsAnyCheatAvailable(bool ignoreFirst) const {
    for (uint32_t cheat = ignoreFirst ? 1 : 0; cheat < kNumCheats; ++cheat) {
        if (m_abCheatAvailable[cheat]) {
            return true;
        }
    }
    return false;
}

bool KX_PlayerProfile::IsUsingMouseLook() const {
    for (uint32_t word = 0; word < 2; ++word) {
        const uint32_t key = m_xKeyConfig.m_auKeys[word];
        if (key == kMouseLookKeyA || key == kMouseLookKeyB) {
            return true;
        }
    }
    return false;
}

void KX_PlayerProfile::RestoreInventory(KX_Player_Dazidi* dazidi) const {
    if (dazidi == nullptr) {
        return;
    }
    // Stored counts go back as they were, even above what the inventory's capacity level holds now.
    for (uint32_t item = 0; item < kNumInventoryItems; ++item) {
        dazidi->SetNumInInventory(item, m_auInventory[item], false);
    }
}

// Hints of one level only are not carried between levels: the HUD keeps its own flags for them.
void KX_PlayerProfile::RestoreHints(KX_HUD* hud) const {
    if (hud == nullptr) {
        return;
    }
    for (uint32_t hint = 0; hint < kNumHints; ++hint) {
        if (!KX_HUD::IsHintLevelSpecific(static_cast<int32_t>(hint))) {
            hud->SetHintSeen(static_cast<int32_t>(hint), m_abHintSeen[hint]);
        }
    }
}

void KX_PlayerProfile::SavePlayerAttributes() {
    const KX_ClientActor_Player* const player = KX_Game_Core::GetLocalPlayerByIdx(0);
    if (player == nullptr) {
        return;
    }
    const KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(player->GetGUID());
    if (info != nullptr) {
        const uint32_t collected = info->GetSalvageCollected();
        m_uTotalSalvage += collected;
        if (collected != 0) {
            m_bChanged = true;
        }
    }
    if (const KX_Player_Dazidi* const dazidi = player->GetInventory()) {
        if (m_uCarriedSalvage != dazidi->GetSalvage()) {
            m_uCarriedSalvage = dazidi->GetSalvage();
            m_bChanged = true;
        }
        for (uint32_t item = 0; item < kNumInventoryItems; ++item) {
            const uint32_t count = dazidi->GetNumInInventory(item);
            if (m_auInventory[item] != count) {
                m_auInventory[item] = count;
                m_bChanged = true;
            }
        }
    }
    if (const KX_HUD* const hud = player->GetHUD()) {
        // Taken as they are, without marking the profile changed.
        for (uint32_t hint = 0; hint < kNumHints; ++hint) {
            m_abHintSeen[hint] = hud->HasSeenHint(static_cast<int32_t>(hint));
        }
    }
    // The rifle's attachments, from the first weapon slot holding it (taken without marking a change).
    for (const KX_Weapon* const weapon : {player->GetWeapon(), player->GetStowedWeapon()}) {
        if (weapon == nullptr || (weapon->GetType() != 3 && weapon->GetType() != 4)) {
            continue;
        }
        const auto* const rifle = static_cast<const KX_Weapon_Dodeza*>(weapon);
        m_iUnderslungType = static_cast<int32_t>(rifle->GetUnderslungWeaponType());
        m_uSilencer = rifle->GetBarrelAttachment();
        break;
    }
    if (m_fMaxHealth != player->m_fMaxHealth) {
        m_fMaxHealth = player->m_fMaxHealth;
        m_bChanged = true;
    }
}

void KX_PlayerProfile::StartNewGame() {
    m_bLevelInProgressFlag = false;
    m_iSavedGameLevel = -1;
    m_iUnderslungType = 0;
    m_uSilencer = 0;
    if (!m_bUnlocked) {
        m_uCarriedSalvage = 0;
        m_iNextLevel = 0;
        // A new game stores 0 here, as the next level does; a level's completion only ever raises it,
        // so 0 and "none" (-1) behave alike in play.
        m_iHighestLevelThisGame = 0;
    }
    m_fMaxHealth = kDefaultMaxHealth;
    for (uint32_t& count : m_auInventory) {
        count = 0;
    }
    m_bChanged = true;
}

void KX_PlayerProfile::GetControlSensitivity(float& horizontal, float& vertical) const {
    horizontal = m_fHorizontalSensitivity;
    vertical = m_fVerticalSensitivity;
}

void KX_PlayerProfile::SetName(const char16_t* name) {
    uint32_t length = 0;
    if (name != nullptr) {
        while (length < kNameLength - 1 && name[length] != 0) {
            m_wszName[length] = name[length];
            ++length;
        }
    }
    for (uint32_t index = length; index < kNameLength; ++index) {
        m_wszName[index] = 0;
    }
}

// ---- The stored record ------------------------------------------------------------------------------

bool KX_PlayerProfile::WriteRecord(Tavik_DataWriter& writer) const { return Tavik_FieldList::Write(writer, *this); }

bool KX_PlayerProfile::WriteRecord(uint8_t* bytes, uint32_t size) const {
    Tavik_DataWriter writer(bytes, size);
    return WriteRecord(writer);
}

KX_PlayerProfile::KX_PlayerProfile() {
    // Every field from zero bytes, reserved ones included, as an unused entry of the stored table is.
    static const uint8_t kZeroRecord[kRecordSize] = {};
    Tavik_DataReader reader(kZeroRecord, kRecordSize);
    Tavik_FieldReader<Tavik_DataReader> archive(reader);
    Fields(archive);
}

namespace {

// Whether a terminated name holds a character that shows: a name of spaces, control characters,
// surrogate halves or noncharacters (a field of 0xFFFF reads so) is blank on every page that lists it
// and cannot be told apart or chosen. The keyboard never makes one: names are trimmed and never empty.
bool HasVisibleCharacter(const char16_t* name) {
    for (; *name != 0; ++name) {
        const char16_t character = *name;
        const bool blank = character == u' ' || character == 0x00A0 || character == 0x3000;
        const bool control = character < 0x20 || (character >= 0x7F && character <= 0x9F);
        const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
        const bool nonCharacter = (character >= 0xFDD0 && character <= 0xFDEF) || character >= 0xFFFE;
        if (!blank && !control && !surrogate && !nonCharacter) {
            return true;
        }
    }
    return false;
}

// Every flag of the record in stored order, so that a damaged flag byte costs only its own flag: the
// changed flag, the control flags, the display and saved-game flags, each cheat and hint flag, the
// unlocked flag.
constexpr uint32_t kMaxFlags = 160;

// Reads the record's fields as Tavik_FieldReader does, and notes each flag stored as neither 0 nor 1.
class FlagCheckingReader : public Tavik_FieldArchive<FlagCheckingReader> {
public:
    explicit FlagCheckingReader(Tavik_DataReader& reader) : Tavik_FieldArchive(kNewestVersion), m_xReader(reader) {}

    template <class T>
    void Value(T& value) {
        m_xFields.Value(value);
    }
    void Value(bool& flag) {
        uint8_t byte = 0;
        m_xReader.ReadU8(byte);
        flag = byte != 0;
        if (m_uFlagCount < kMaxFlags) {
            m_abValid[m_uFlagCount++] = byte <= 1;
        }
    }
    bool IsFlagValid(uint32_t index) const { return index >= m_uFlagCount || m_abValid[index]; }

private:
    Tavik_DataReader& m_xReader;
    Tavik_FieldReader<Tavik_DataReader> m_xFields{m_xReader};
    bool m_abValid[kMaxFlags] = {};
    uint32_t m_uFlagCount = 0;
};

// The record's flags in stored order.
class FlagList : public Tavik_FieldArchive<FlagList> {
public:
    FlagList() : Tavik_FieldArchive(kNewestVersion) {}

    template <class T>
    void Value(T&) {}
    void Value(bool& flag) {
        if (m_uCount < kMaxFlags) {
            m_apFlags[m_uCount++] = &flag;
        }
    }
    bool* Get(uint32_t index) const { return index < m_uCount ? m_apFlags[index] : nullptr; }
    uint32_t GetCount() const { return m_uCount; }

private:
    bool* m_apFlags[kMaxFlags] = {};
    uint32_t m_uCount = 0;
};

}  // namespace

KX_PlayerProfile::KX_PROFILE_READ_RESULT KX_PlayerProfile::ReadRecord(const uint8_t* bytes, uint32_t size) {
    if (bytes == nullptr || size < kRecordSize) {
        return READ_REJECTED;
    }
    Tavik_DataReader reader(bytes, size);
    // Read into a copy, so that a refused record leaves this profile as it was.
    KX_PlayerProfile read;
    FlagCheckingReader archive(reader);
    read.Fields(archive);
    if (reader.IsInError()) {
        return READ_REJECTED;
    }
    if (read.m_uVersion != kVersion) {
        return READ_WRONG_VERSION;
    }

    // A name must be non-empty and end within its 16 characters: it is printed, compared and copied as a
    // terminated string. Without one the entry cannot be shown or chosen, so only this entry is dropped.
    bool terminated = false;
    for (const char16_t character : read.m_wszName) {
        if (character == 0) {
            terminated = true;
            break;
        }
    }
    if (!terminated || read.m_wszName[0] == 0 || !HasVisibleCharacter(read.m_wszName)) {
        return READ_REJECTED;
    }

    // Every other field out of range goes back to the value a new profile has.
    KX_PlayerProfile defaults = MakeDefaultsForRepair();
    // A damaged changed flag reads as changed, so that the repaired record is written back.
    defaults.m_bChanged = true;
    bool repaired = false;
    auto repair = [&repaired](bool valid, auto& field, const auto& value) {
        if (!valid) {
            field = value;
            repaired = true;
        }
    };
    // Each flag stored as neither 0 nor 1 takes its default alone.
    FlagList readFlags;
    FlagList defaultFlags;
    read.Fields(readFlags);
    defaults.Fields(defaultFlags);
    for (uint32_t index = 0; index < readFlags.GetCount(); ++index) {
        repair(archive.IsFlagValid(index), *readFlags.Get(index), *defaultFlags.Get(index));
    }
    const bool keysValid = std::all_of(std::begin(read.m_xKeyConfig.m_auKeys), std::end(read.m_xKeyConfig.m_auKeys),
                                       [](uint32_t key) { return key <= kMaxKeyId; });
    repair(keysValid, read.m_xKeyConfig, defaults.m_xKeyConfig);
    repair(IsFiniteFloat(read.m_fVerticalSensitivity) && read.m_fVerticalSensitivity > 0.0f,
           read.m_fVerticalSensitivity, defaults.m_fVerticalSensitivity);
    repair(IsFiniteFloat(read.m_fHorizontalSensitivity) && read.m_fHorizontalSensitivity > 0.0f,
           read.m_fHorizontalSensitivity, defaults.m_fHorizontalSensitivity);
    repair(IsFiniteFloat(read.m_fVerticalDeadZone) && read.m_fVerticalDeadZone >= 0.0f &&
               read.m_fVerticalDeadZone <= 1.0f,
           read.m_fVerticalDeadZone, defaults.m_fVerticalDeadZone);
    repair(IsFiniteFloat(read.m_fHorizontalDeadZone) && read.m_fHorizontalDeadZone >= 0.0f &&
               read.m_fHorizontalDeadZone <= 1.0f,
           read.m_fHorizontalDeadZone, defaults.m_fHorizontalDeadZone);
    auto isVolume = [](float value) { return IsFiniteFloat(value) && value >= 0.0f && value <= 1.0f; };
    repair(isVolume(read.m_fSoundGroup1Volume), read.m_fSoundGroup1Volume, defaults.m_fSoundGroup1Volume);
    repair(isVolume(read.m_fSoundGroup0Volume), read.m_fSoundGroup0Volume, defaults.m_fSoundGroup0Volume);
    repair(IsFiniteFloat(read.m_fHUDBrightness) && read.m_fHUDBrightness >= 0.0f, read.m_fHUDBrightness,
           defaults.m_fHUDBrightness);
    repair(read.m_ucSplitScreenLayout <= 1, read.m_ucSplitScreenLayout, defaults.m_ucSplitScreenLayout);
    repair(InRange(read.m_iDifficulty, 0, kNumDifficultyLevels - 1), read.m_iDifficulty, defaults.m_iDifficulty);
    repair(InRange(read.m_iChipChatterLevel, 0, 1), read.m_iChipChatterLevel, defaults.m_iChipChatterLevel);
    repair(InRange(read.m_iHintsShown, 0, 1), read.m_iHintsShown, defaults.m_iHintsShown);
    repair(InRange(read.m_iSavedGameLevel, -1, kLastStoryLevel), read.m_iSavedGameLevel, defaults.m_iSavedGameLevel);
    repair(InRange(read.m_iHighestLevelCompleted, -1, kLastStoryLevel), read.m_iHighestLevelCompleted,
           defaults.m_iHighestLevelCompleted);
    repair(IsFiniteFloat(read.m_fMaxHealth) && read.m_fMaxHealth > 0.0f, read.m_fMaxHealth, defaults.m_fMaxHealth);
    repair(InRange(read.m_iHighestCompletedDifficulty, -1, kNumDifficultyLevels - 1),
           read.m_iHighestCompletedDifficulty, defaults.m_iHighestCompletedDifficulty);
    // The rifle's attachment is stored as its weapon id (the grenade launcher is 9), not as a lobby
    // choice; only a value that names no weapon at all is reset.
    repair(InRange(read.m_iUnderslungType, 0, static_cast<int32_t>(kWeaponIdCount) - 1), read.m_iUnderslungType,
           defaults.m_iUnderslungType);
    repair(InRange(read.m_iNextLevel, 0, kLastStoryLevel), read.m_iNextLevel, defaults.m_iNextLevel);
    repair(InRange(read.m_iHighestLevelThisGame, -1, kLastStoryLevel), read.m_iHighestLevelThisGame,
           defaults.m_iHighestLevelThisGame);
    repair(InRange(read.m_eMPCharacter, 0, kNumMPCharacters - 1), read.m_eMPCharacter, defaults.m_eMPCharacter);
    repair(InRange(read.m_eMPUnderslungType, 0, kNumUnderslungTypes - 1), read.m_eMPUnderslungType,
           defaults.m_eMPUnderslungType);
    repair(read.m_uMPTotalLives <= kMaxMPTotalLives, read.m_uMPTotalLives, defaults.m_uMPTotalLives);
    repair(InRange(read.m_eMPFriendlyFire, 0, kNumFriendlyFireModes - 1), read.m_eMPFriendlyFire,
           defaults.m_eMPFriendlyFire);
    *this = read;
    return repaired ? READ_REPAIRED : READ_OK;
}

KX_PlayerProfile KX_PlayerProfile::MakeDefaultsForRepair() {
    // The defaults of slot 0; the name is never taken from here, so the language files need not be loaded.
    KX_PlayerProfile defaults(0, false);
    return defaults;
}
