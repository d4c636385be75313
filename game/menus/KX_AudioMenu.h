// The audio settings page: the two sound groups' volumes (applied live while the page is open, with a
// sample played as the effects slider moves), subtitles and the companion chatter option. Leaving the
// page accepts the edits into the main profile; rejecting puts the profile's volumes back.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenu.h"

class KX_PlayerProfile;

class KX_AudioMenu : public KX_StdMenu {
public:
    static constexpr uint32_t s_uMaxNumPlatformOptions = 0;
    static constexpr uint32_t kNumStandardOptions = 4;
    static constexpr uint32_t kMaxOptions = kNumStandardOptions + s_uMaxNumPlatformOptions;
    static constexpr uint32_t kMaxVisibleRows = 7;
    static constexpr int32_t kTitleString = 45;
    static constexpr uint32_t kMaxVolumeStep = 20;
    static constexpr uint32_t kTextLength = 32;
    // The effects sample plays at most this often while a volume slider moves.
    static constexpr float kSampleInterval = 0.1f;
    static constexpr uint32_t kEffectsSampleSound = 1309;
    static constexpr uint32_t kMusicSampleSound = 0;
    static constexpr int32_t kFooterString = 594;

    enum Item : uint32_t {
        ITEM_EFFECTS_VOLUME = 0,
        ITEM_MUSIC_VOLUME = 1,
        ITEM_SUBTITLES = 2,
        ITEM_CHATTER = 3,
    };

    KX_AudioMenu();
    ~KX_AudioMenu() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Update() override;
    bool Render() override;
    bool DoItemAction(uint32_t item) override;
    // Stores the edited values in the main profile; false (nothing stored) without one.
    bool AcceptSettings() override;
    // Applies the main profile's settings again, which puts the live volumes back.
    bool RejectSettings() override;

    // Rewrites every value text from the edited values.
    void UpdateValueTexts();

    // A stored volume (0..1) as a slider step, clamped to 0..20 (stored data may hold anything).
    static uint32_t VolumeToStep(float volume);
    static float StepToVolume(uint32_t step);

    // Console half: options of its own (none on this console).
    uint32_t Platform_GetNumberOfPlatformOptions();
    void Platform_SetupOption(uint32_t index, KX_MenuOption* option);
    // True when the console handled the item.
    bool Platform_DoItemAction(uint32_t item);
    bool Platform_LoadOptionsFromProfile(KX_PlayerProfile* profile);
    void Platform_RevertOptions();
    bool Platform_SaveOptionsToProfile(KX_PlayerProfile* profile);

    // The subtitle value text, shared with other pages that show the setting.
    static char16_t s_wszSubtitleText[kTextLength];

    // The edited values (option values are unsigned words).
    uint32_t m_uSoundGroup0Step = kMaxVolumeStep;
    uint32_t m_uSoundGroup1Step = kMaxVolumeStep;
    uint32_t m_uSubtitles = 0;
    uint32_t m_uChatter = 0;
    char16_t m_awszVolumeText[2][kTextLength] = {};
    char16_t m_wszChatterText[kTextLength] = {};
    // Seconds since a volume sample last played.
    float m_fSampleTimer = 0.0f;
    KX_MenuOption m_axOptions[kMaxOptions];
    uint32_t m_uNumOptions = 0;
};
