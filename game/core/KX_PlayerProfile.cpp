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
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_MenuPage_Shells.h"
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
bool ReadFlag(Tavik_DataReader& reader, bool& flag, bool& valid) {
    uint8_t value = 0;
    const bool read = reader.ReadU8(value);
    flag = value != 0;
    valid = valid && value <= 1;
    return read;
}

}  // namespace

KX_PlayerProfile::FieldValidity::FieldValidity() {
    std::fill(std::begin(m_abCheats), std::end(m_abCheats), true);
    std::fill(std::begin(m_abHints), std::end(m_abHints), true);
}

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
    for (uint8_t& reserved : m_aucReserved548) {
        reserved = 0;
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

// The HUD keeps no seen flags of its own yet (its hint memory comes with the hint box): the stored flags
// wait in the profile until it does.
void KX_PlayerProfile::RestoreHints(KX_HUD* /*hud*/) const {}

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
    // The HUD's seen hints and the rifle's attachment and silencer come from the HUD's hint memory and
    // the weapon attachments, which are not built yet; the profile keeps what it holds for them.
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
        // No level of the new game is completed yet: -1, not level 0.
        m_iHighestLevelThisGame = -1;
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

bool KX_PlayerProfile::WriteRecord(Tavik_DataWriter& writer) const {
    if (writer.BytesLeft() < kRecordSize) {
        writer.SetError();
        return false;
    }
    writer << m_uVersion << m_bChanged << m_ucReserved5;
    for (const char16_t character : m_wszName) {
        writer.WriteChar16(character);
    }
    writer.WriteBytes(m_aucReserved38, sizeof m_aucReserved38);
    for (const uint32_t key : m_xKeyConfig.m_auKeys) {
        writer << key;
    }
    writer << m_fVerticalSensitivity << m_fHorizontalSensitivity << m_fVerticalDeadZone << m_fHorizontalDeadZone;
    writer << m_bLeftRightInverted << m_bUpDownInverted << m_bUpDownAbsolute << m_bStrafeInverted << m_bWalkInverted
           << m_bVibration << m_bCrouchMode << m_bCoverMode << m_bLookspring << m_bInvertZoom;
    writer.WriteBytes(m_aucReserved306, sizeof m_aucReserved306);
    writer << m_fSoundGroup1Volume << m_fSoundGroup0Volume << m_fHUDBrightness << m_fUnusedFloat320;
    writer << m_bBloodEnabled << m_bTrailShown << m_ucSplitScreenLayout << m_ucUnusedFlag327 << m_bSubtitles;
    writer.WriteBytes(m_aucReserved329, sizeof m_aucReserved329);
    writer << m_iDifficulty << m_iChipChatterLevel << m_iHintsShown << m_bLevelInProgressFlag;
    writer.WriteBytes(m_aucReserved345, sizeof m_aucReserved345);
    writer << m_iSavedGameLevel << m_iHighestLevelCompleted << m_uTotalSalvage << m_uCarriedSalvage;
    for (const bool available : m_abCheatAvailable) {
        writer << available;
    }
    writer.WriteBytes(m_aucReserved386, sizeof m_aucReserved386);
    for (const uint32_t count : m_auInventory) {
        writer << count;
    }
    writer.WriteBytes(m_aucReserved548, sizeof m_aucReserved548);
    writer << m_ucReserved651 << m_fMaxHealth;
    writer.WriteBytes(m_aucReserved656, sizeof m_aucReserved656);
    writer << m_iHighestCompletedDifficulty << m_iUnderslungType << m_iNextLevel << m_iHighestLevelThisGame;
    for (const bool seen : m_abHintSeen) {
        writer << seen;
    }
    writer << m_eMPCharacter << m_eMPUnderslungType << m_uMPTotalLives << m_eMPFriendlyFire << m_uUnusedWord800;
    writer << m_ucProgressiveTimeLimit << m_ucStrongholdTimeLimit << m_bUnlocked << m_ucReserved807 << m_uSilencer;
    return !writer.IsInError();
}

bool KX_PlayerProfile::WriteRecord(uint8_t* bytes, uint32_t size) const {
    Tavik_DataWriter writer(bytes, size);
    return WriteRecord(writer);
}

KX_PlayerProfile::KX_PlayerProfile() {
    // Every field from zero bytes, reserved ones included, as an unused entry of the stored table is.
    static const uint8_t kZeroRecord[kRecordSize] = {};
    Tavik_DataReader reader(kZeroRecord, kRecordSize);
    FieldValidity validity;
    ReadFields(reader, validity);
}

void KX_PlayerProfile::ReadFields(Tavik_DataReader& reader, FieldValidity& validity) {
    reader >> m_uVersion;
    ReadFlag(reader, m_bChanged, validity.m_bChanged);
    reader >> m_ucReserved5;
    for (char16_t& character : m_wszName) {
        reader.ReadChar16(character);
    }
    reader.ReadBytes(m_aucReserved38, sizeof m_aucReserved38);
    for (uint32_t& key : m_xKeyConfig.m_auKeys) {
        reader >> key;
        validity.m_bKeys = validity.m_bKeys && key <= kMaxKeyId;
    }
    reader >> m_fVerticalSensitivity >> m_fHorizontalSensitivity >> m_fVerticalDeadZone >> m_fHorizontalDeadZone;
    bool* const controlFlags[kNumControlFlags] = {&m_bLeftRightInverted, &m_bUpDownInverted, &m_bUpDownAbsolute,
                                                  &m_bStrafeInverted,    &m_bWalkInverted,   &m_bVibration,
                                                  &m_bCrouchMode,        &m_bCoverMode,      &m_bLookspring,
                                                  &m_bInvertZoom};
    for (uint32_t index = 0; index < kNumControlFlags; ++index) {
        ReadFlag(reader, *controlFlags[index], validity.m_abControlFlags[index]);
    }
    reader.ReadBytes(m_aucReserved306, sizeof m_aucReserved306);
    reader >> m_fSoundGroup1Volume >> m_fSoundGroup0Volume >> m_fHUDBrightness >> m_fUnusedFloat320;
    ReadFlag(reader, m_bBloodEnabled, validity.m_bBloodEnabled);
    ReadFlag(reader, m_bTrailShown, validity.m_bTrailShown);
    reader >> m_ucSplitScreenLayout >> m_ucUnusedFlag327;
    ReadFlag(reader, m_bSubtitles, validity.m_bSubtitles);
    reader.ReadBytes(m_aucReserved329, sizeof m_aucReserved329);
    reader >> m_iDifficulty >> m_iChipChatterLevel >> m_iHintsShown;
    ReadFlag(reader, m_bLevelInProgressFlag, validity.m_bSavedGame);
    reader.ReadBytes(m_aucReserved345, sizeof m_aucReserved345);
    reader >> m_iSavedGameLevel >> m_iHighestLevelCompleted >> m_uTotalSalvage >> m_uCarriedSalvage;
    for (uint32_t cheat = 0; cheat < kNumCheats; ++cheat) {
        ReadFlag(reader, m_abCheatAvailable[cheat], validity.m_abCheats[cheat]);
    }
    reader.ReadBytes(m_aucReserved386, sizeof m_aucReserved386);
    for (uint32_t& count : m_auInventory) {
        reader >> count;
    }
    reader.ReadBytes(m_aucReserved548, sizeof m_aucReserved548);
    reader >> m_ucReserved651 >> m_fMaxHealth;
    reader.ReadBytes(m_aucReserved656, sizeof m_aucReserved656);
    reader >> m_iHighestCompletedDifficulty >> m_iUnderslungType >> m_iNextLevel >> m_iHighestLevelThisGame;
    for (uint32_t hint = 0; hint < kNumHints; ++hint) {
        ReadFlag(reader, m_abHintSeen[hint], validity.m_abHints[hint]);
    }
    reader >> m_eMPCharacter >> m_eMPUnderslungType >> m_uMPTotalLives >> m_eMPFriendlyFire >> m_uUnusedWord800;
    reader >> m_ucProgressiveTimeLimit >> m_ucStrongholdTimeLimit;
    ReadFlag(reader, m_bUnlocked, validity.m_bUnlocked);
    reader >> m_ucReserved807 >> m_uSilencer;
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

}  // namespace

KX_PlayerProfile::KX_PROFILE_READ_RESULT KX_PlayerProfile::ReadRecord(const uint8_t* bytes, uint32_t size) {
    if (bytes == nullptr || size < kRecordSize) {
        return READ_REJECTED;
    }
    Tavik_DataReader reader(bytes, size);
    // Read into a copy, so that a refused record leaves this profile as it was.
    KX_PlayerProfile read;
    FieldValidity validity;
    read.ReadFields(reader, validity);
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
    const KX_PlayerProfile defaults = MakeDefaultsForRepair();
    bool repaired = false;
    auto repair = [&repaired](bool valid, auto& field, const auto& value) {
        if (!valid) {
            field = value;
            repaired = true;
        }
    };
    // The same for an array, element by element: only the damaged elements take the default.
    auto repairEach = [&repaired](const bool* valid, auto& fields, const auto& values) {
        for (size_t index = 0; index < std::size(fields); ++index) {
            if (!valid[index]) {
                fields[index] = values[index];
                repaired = true;
            }
        }
    };
    repair(validity.m_bChanged, read.m_bChanged, true);
    repair(validity.m_bKeys, read.m_xKeyConfig, defaults.m_xKeyConfig);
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
    repair(validity.m_abControlFlags[0], read.m_bLeftRightInverted, defaults.m_bLeftRightInverted);
    repair(validity.m_abControlFlags[1], read.m_bUpDownInverted, defaults.m_bUpDownInverted);
    repair(validity.m_abControlFlags[2], read.m_bUpDownAbsolute, defaults.m_bUpDownAbsolute);
    repair(validity.m_abControlFlags[3], read.m_bStrafeInverted, defaults.m_bStrafeInverted);
    repair(validity.m_abControlFlags[4], read.m_bWalkInverted, defaults.m_bWalkInverted);
    repair(validity.m_abControlFlags[5], read.m_bVibration, defaults.m_bVibration);
    repair(validity.m_abControlFlags[6], read.m_bCrouchMode, defaults.m_bCrouchMode);
    repair(validity.m_abControlFlags[7], read.m_bCoverMode, defaults.m_bCoverMode);
    repair(validity.m_abControlFlags[8], read.m_bLookspring, defaults.m_bLookspring);
    repair(validity.m_abControlFlags[9], read.m_bInvertZoom, defaults.m_bInvertZoom);
    auto isVolume = [](float value) { return IsFiniteFloat(value) && value >= 0.0f && value <= 1.0f; };
    repair(isVolume(read.m_fSoundGroup1Volume), read.m_fSoundGroup1Volume, defaults.m_fSoundGroup1Volume);
    repair(isVolume(read.m_fSoundGroup0Volume), read.m_fSoundGroup0Volume, defaults.m_fSoundGroup0Volume);
    repair(IsFiniteFloat(read.m_fHUDBrightness) && read.m_fHUDBrightness >= 0.0f, read.m_fHUDBrightness,
           defaults.m_fHUDBrightness);
    repair(validity.m_bBloodEnabled, read.m_bBloodEnabled, defaults.m_bBloodEnabled);
    repair(validity.m_bTrailShown, read.m_bTrailShown, defaults.m_bTrailShown);
    repair(read.m_ucSplitScreenLayout <= 1, read.m_ucSplitScreenLayout, defaults.m_ucSplitScreenLayout);
    repair(validity.m_bSubtitles, read.m_bSubtitles, defaults.m_bSubtitles);
    repair(InRange(read.m_iDifficulty, 0, kNumDifficultyLevels - 1), read.m_iDifficulty, defaults.m_iDifficulty);
    repair(InRange(read.m_iChipChatterLevel, 0, 1), read.m_iChipChatterLevel, defaults.m_iChipChatterLevel);
    repair(InRange(read.m_iHintsShown, 0, 1), read.m_iHintsShown, defaults.m_iHintsShown);
    repair(validity.m_bSavedGame, read.m_bLevelInProgressFlag, defaults.m_bLevelInProgressFlag);
    repair(InRange(read.m_iSavedGameLevel, -1, kLastStoryLevel), read.m_iSavedGameLevel, defaults.m_iSavedGameLevel);
    repair(InRange(read.m_iHighestLevelCompleted, -1, kLastStoryLevel), read.m_iHighestLevelCompleted,
           defaults.m_iHighestLevelCompleted);
    repairEach(validity.m_abCheats, read.m_abCheatAvailable, defaults.m_abCheatAvailable);
    repair(IsFiniteFloat(read.m_fMaxHealth) && read.m_fMaxHealth > 0.0f, read.m_fMaxHealth, defaults.m_fMaxHealth);
    repair(InRange(read.m_iHighestCompletedDifficulty, -1, kNumDifficultyLevels - 1),
           read.m_iHighestCompletedDifficulty, defaults.m_iHighestCompletedDifficulty);
    repair(InRange(read.m_iUnderslungType, 0, kNumUnderslungTypes - 1), read.m_iUnderslungType,
           defaults.m_iUnderslungType);
    repair(InRange(read.m_iNextLevel, 0, kLastStoryLevel), read.m_iNextLevel, defaults.m_iNextLevel);
    repair(InRange(read.m_iHighestLevelThisGame, -1, kLastStoryLevel), read.m_iHighestLevelThisGame,
           defaults.m_iHighestLevelThisGame);
    repairEach(validity.m_abHints, read.m_abHintSeen, defaults.m_abHintSeen);
    repair(InRange(read.m_eMPCharacter, 0, kNumMPCharacters - 1), read.m_eMPCharacter, defaults.m_eMPCharacter);
    repair(InRange(read.m_eMPUnderslungType, 0, kNumUnderslungTypes - 1), read.m_eMPUnderslungType,
           defaults.m_eMPUnderslungType);
    repair(read.m_uMPTotalLives <= kMaxMPTotalLives, read.m_uMPTotalLives, defaults.m_uMPTotalLives);
    repair(InRange(read.m_eMPFriendlyFire, 0, kNumFriendlyFireModes - 1), read.m_eMPFriendlyFire,
           defaults.m_eMPFriendlyFire);
    repair(validity.m_bUnlocked, read.m_bUnlocked, defaults.m_bUnlocked);
    *this = read;
    return repaired ? READ_REPAIRED : READ_OK;
}

KX_PlayerProfile KX_PlayerProfile::MakeDefaultsForRepair() {
    // The defaults of slot 0; the name is never taken from here, so the language files need not be loaded.
    KX_PlayerProfile defaults(0, false);
    return defaults;
}
