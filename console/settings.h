// Host stand-in for the console's settings: language, screen aspect ratio, sound mode and progressive
// mode, as the user chose them in the console's own menus (here: command-line options).
#pragma once

#include <cstdint>

namespace console::settings {

// The console's own language numbering (distinct from the engine's text languages).
enum Language : uint8_t {
    kLanguageJapanese = 0,
    kLanguageEnglish = 1,
    kLanguageGerman = 2,
    kLanguageFrench = 3,
    kLanguageSpanish = 4,
    kLanguageItalian = 5,
    kLanguageDutch = 6,
};

enum AspectRatio : uint8_t { kAspect4x3 = 0, kAspect16x9 = 1 };
enum SoundMode : uint8_t { kSoundMono = 0, kSoundStereo = 1, kSoundSurround = 2 };

uint8_t GetLanguage();
uint8_t GetAspectRatio();
uint8_t GetSoundMode();
uint8_t GetProgressiveMode();

void SetLanguage(uint8_t language);
void SetAspectRatio(uint8_t aspect);
void SetSoundMode(uint8_t mode);
void SetProgressiveMode(uint8_t progressive);

// The file the console's sound output is written to as a 16-bit stereo 32 kHz WAV (--audio-out);
// empty for none.
const char* GetAudioOutPath();
void SetAudioOutPath(const char* path);

}  // namespace console::settings
