/*
 * Edits a working copy of the main profile's audio settings. OnActivate loads the copy and gives
 * each option row the address of its value; DoItemAction then runs on an edit, sends volumes
 * straight to the sound system and refreshes the texts. Subtitles and chatter stay in the copy
 * until AcceptSettings writes everything to the profile, while RejectSettings leaves the profile's
 * values alone and reapplies them. Volumes are edited as whole steps from 0 to 20, so loading one
 * rounds it to the nearest 0.05.
 */
#include "game/menus/KX_AudioMenu.h"

#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_MenuStyle.h"
#include "game/menus/KX_Menus.h"

namespace {

constexpr int32_t kEffectsVolumeString = 72;
constexpr int32_t kMusicVolumeString = 71;
constexpr int32_t kSubtitlesString = 74;
constexpr int32_t kChatterString = 480;
constexpr int32_t kOnString = 641;
constexpr int32_t kOffString = 642;
constexpr int32_t kChatterLowString = 481;
constexpr int32_t kChatterHighString = 482;

// Where the settings list sits on this page: further left than the standard settings list, so the
// volume values have room.
constexpr float kListXOffset = 0.13f;
constexpr float kHighlightLeft = 0.18f;
constexpr float kHighlightRight = 0.6f;
constexpr float kValueColumnRight = 0.74f;

KX_MenuOption ItemOption(uint32_t item, int32_t label, uint32_t* value, uint32_t maximum, uint32_t flags,
                         const char16_t* valueText) {
    return KX_MenuOption::Numeric({.m_uType = TAVIK_MENUACTION_ITEM_ACTION, .m_uParameter = item}, label, value,
                                  maximum, flags, valueText);
}

}  // namespace

char16_t KX_AudioMenu::s_wszSubtitleText[kTextLength] = {};

KX_AudioMenu::KX_AudioMenu()
    : KX_StdMenu(KX_MENUPAGE_AUDIO, nullptr, 0, kTitleString, KX_STDMENU_SETTINGS_LIST, kMaxVisibleRows) {}

KX_AudioMenu::~KX_AudioMenu() = default;

// For example, 0.33 * 20 = 6.6 rounds to step 7, while a stored 1.5 gives 30 and is cut to 20.
uint32_t KX_AudioMenu::VolumeToStep(float volume) {
    // A stored volume outside 0..1 (or not a number) must not become a step past the slider's ends,
    // nor wrap round as an unsigned value.
    const int32_t step = Tavik_RoundHalfAwayFromZero(volume * static_cast<float>(kMaxVolumeStep));
    if (step <= 0) {
        return 0;
    }
    return step >= static_cast<int32_t>(kMaxVolumeStep) ? kMaxVolumeStep : static_cast<uint32_t>(step);
}

float KX_AudioMenu::StepToVolume(uint32_t step) {
    // Both sides are cast before dividing, since whole-number division would give 0 for every step
    // below 20. Step 7 gives 0.35.
    return static_cast<float>(step) / static_cast<float>(kMaxVolumeStep);
}

bool KX_AudioMenu::OnActivate() {
    KX_PlayerProfile* profile = KX_Settings::GetPlayerProfile(0);
    // With no profile the page still opens, showing whatever the members last held; AcceptSettings
    // then returns false.
    if (profile != nullptr) {
        m_uSubtitles = profile->m_bSubtitles ? 1 : 0;
        // Only zero and non-zero are told apart, so a stored level of 2 shows as high and is
        // accepted back as 1.
        m_uChatter = profile->m_iChipChatterLevel != 0 ? 1 : 0;
        m_uSoundGroup0Step = VolumeToStep(profile->m_fSoundGroup0Volume);
        m_uSoundGroup1Step = VolumeToStep(profile->m_fSoundGroup1Volume);
        Platform_LoadOptionsFromProfile(profile);
    }
    m_axOptions[ITEM_EFFECTS_VOLUME] =
        ItemOption(ITEM_EFFECTS_VOLUME, kEffectsVolumeString, &m_uSoundGroup0Step, kMaxVolumeStep,
                   KX_MENUOPTION_FLAG_SLIDER | KX_MENUOPTION_FLAG_SILENT, m_awszVolumeText[0]);
    m_axOptions[ITEM_MUSIC_VOLUME] =
        ItemOption(ITEM_MUSIC_VOLUME, kMusicVolumeString, &m_uSoundGroup1Step, kMaxVolumeStep,
                   KX_MENUOPTION_FLAG_SLIDER | KX_MENUOPTION_FLAG_SILENT, m_awszVolumeText[1]);
    // A maximum of 1 leaves two values, 0 and 1, which UpdateValueTexts turns into the off and on
    // strings.
    m_axOptions[ITEM_SUBTITLES] =
        ItemOption(ITEM_SUBTITLES, kSubtitlesString, &m_uSubtitles, 1, KX_MENUOPTION_FLAG_WRAP, s_wszSubtitleText);
    m_axOptions[ITEM_CHATTER] =
        ItemOption(ITEM_CHATTER, kChatterString, &m_uChatter, 1, KX_MENUOPTION_FLAG_WRAP, m_wszChatterText);
    m_uNumOptions = kNumStandardOptions;
    const uint32_t platformOptions = Platform_GetNumberOfPlatformOptions();
    // kMaxOptions is 4 + 0 here, so the standard rows already fill the array and the body does not
    // run, whatever count the console half returns. The second test is what keeps writes inside
    // m_axOptions.
    for (uint32_t index = 0; index < platformOptions && m_uNumOptions < kMaxOptions; ++index) {
        Platform_SetupOption(index, &m_axOptions[m_uNumOptions]);
        ++m_uNumOptions;
    }
    SetOptions(m_axOptions, m_uNumOptions);
    // The flag is static and outlives a visit, so it is cleared before this one's edits.
    s_bChanged = false;
    m_fSampleTimer = 0.0f;
    m_fXOffset = kListXOffset;
    m_fHighlightLeft = kHighlightLeft;
    m_fHighlightRight = kHighlightRight;
    m_fValueColumnRight = kValueColumnRight;
    // Must follow the loading above, or the rows would open with texts from the previous visit.
    UpdateValueTexts();
    return KX_StdMenu::OnActivate();
}

bool KX_AudioMenu::OnDeactivate() {
    m_uNumOptions = 0;
    SetOptions(m_axOptions, 0);
    return KX_StdMenu::OnDeactivate();
}

bool KX_AudioMenu::Update() {
    // DoItemAction compares this with kSampleInterval and zeroes it when a sample plays. At 0.03
    // seconds a frame, the next sample can come on the fourth frame (0.12), not the third (0.09).
    m_fSampleTimer += Tavik_Timers::s_fFrameTime;
    return KX_StdMenu::Update();
}

bool KX_AudioMenu::Render() {
    const bool result = KX_StdMenu::Render();
    RenderFooterText(Tavik_LocalisedText::GetString(kFooterString), m_fAlpha, g_xSettingsFooterPosition,
                     kCentredFooterFormat, true);
    return result;
}

bool KX_AudioMenu::DoItemAction(uint32_t item) {
    // An item the console half handles ends here, without the text refresh at the bottom.
    if (Platform_DoItemAction(item)) {
        return true;
    }
    switch (item) {
        case ITEM_EFFECTS_VOLUME: {
            const float volume = StepToVolume(m_uSoundGroup0Step);
            // An action that leaves the step at the live volume does nothing: no sample plays and
            // the page is not marked changed. The music case below has no such test and marks the
            // page on each action.
            if (volume != Tavik_Sound_System::GetSoundGroupVolume(Tavik_Sound_System::SOUNDGROUP_SFX)) {
                Tavik_Sound_System::SetSoundGroupVolume(Tavik_Sound_System::SOUNDGROUP_SFX, volume);
                // A slider dragged fast changes the volume every frame; the sample is not restarted each time.
                if (m_fSampleTimer > kSampleInterval) {
                    KX_Menus::PlayMenuSound(kEffectsSampleSound, 1.0f, 1.0f);
                    m_fSampleTimer = 0.0f;
                }
                s_bChanged = true;
            }
            break;
        }
        case ITEM_MUSIC_VOLUME: {
            s_bChanged = true;
            const float volume = StepToVolume(m_uSoundGroup1Step);
            Tavik_Sound_System::SetSoundGroupVolume(Tavik_Sound_System::SOUNDGROUP_MUSIC, volume);
            // In the front end the menu music is playing already; in game a sample shows the level.
            if (KX_Core::s_eGameState == KX_Core::GAME_STATE_INGAME && m_fSampleTimer > kSampleInterval) {
                // The music sample is given the slider's volume itself, where the effects sample
                // is given 1.0.
                KX_Menus::PlayMenuSound(kMusicSampleSound, volume, 1.0f);
                m_fSampleTimer = 0.0f;
            }
            break;
        }
        case ITEM_SUBTITLES:
        case ITEM_CHATTER:
            // Nothing is applied live for these two; the row has already changed the member, and
            // AcceptSettings stores it.
            s_bChanged = true;
            break;
        default:
            break;
    }
    UpdateValueTexts();
    return true;
}

bool KX_AudioMenu::AcceptSettings() {
    KX_PlayerProfile* profile = KX_Settings::GetPlayerProfile(0);
    if (profile == nullptr) {
        return false;
    }
    const float effectsVolume = StepToVolume(m_uSoundGroup0Step);
    const float musicVolume = StepToVolume(m_uSoundGroup1Step);
    const bool subtitles = m_uSubtitles != 0;
    const int32_t chatter = m_uChatter != 0 ? 1 : 0;
    // Has to be worked out before the assignments below, after which the two sides would match.
    // The comparison is exact, so a stored 0.33, loaded as step 7, counts as different from 0.35
    // even if the slider was not touched.
    const bool differs = profile->m_fSoundGroup1Volume != musicVolume ||
                         profile->m_fSoundGroup0Volume != effectsVolume || profile->m_bSubtitles != subtitles ||
                         profile->m_iChipChatterLevel != chatter;
    profile->m_fSoundGroup1Volume = musicVolume;
    profile->m_fSoundGroup0Volume = effectsVolume;
    profile->m_bSubtitles = subtitles;
    profile->m_iChipChatterLevel = chatter;
    // The profile is marked only for a real difference, but the console half is asked to save
    // either way.
    if (differs) {
        profile->SetIsChanged(true);
    }
    Platform_SaveOptionsToProfile(profile);
    return true;
}

// The edited members keep the rejected values; the next OnActivate overwrites them from the
// profile.
bool KX_AudioMenu::RejectSettings() {
    KX_PlayerProfile* profile = KX_Settings::GetPlayerProfile(0);
    if (profile == nullptr) {
        return false;
    }
    // Puts the live group volumes back to the stored ones.
    profile->RestoreSettings(0, false);
    Platform_RevertOptions();
    return true;
}

void KX_AudioMenu::UpdateValueTexts() {
    const uint32_t steps[2] = {m_uSoundGroup0Step, m_uSoundGroup1Step};
    for (uint32_t volume = 0; volume < 2; ++volume) {
        // The factor 100.0 makes the sum floating point before the division: step 7 gives 700 / 20
        // = 35 percent.
        const double percent = static_cast<double>(steps[volume]) * 100.0 / kMaxVolumeStep;
        KX_WritePercentText(m_awszVolumeText[volume], kTextLength, percent);
    }
    KX_WriteValueText(s_wszSubtitleText, kTextLength,
                      Tavik_LocalisedText::GetString(m_uSubtitles != 0 ? kOnString : kOffString));
    KX_WriteValueText(m_wszChatterText, kTextLength,
                      Tavik_LocalisedText::GetString(m_uChatter != 0 ? kChatterHighString : kChatterLowString));
}
