// Host implementation of the console settings: plain values that the command line sets.
#include "console/settings.h"

#include <string>

namespace console::settings {
namespace {
// These values hold until a setter replaces them; nothing here is locked, so set them before
// another thread starts reading.
uint8_t g_language = kLanguageEnglish;
uint8_t g_aspect = kAspect4x3;
uint8_t g_soundMode = kSoundStereo;
uint8_t g_progressive = 0;
std::string g_audioOutPath;
}  // namespace

uint8_t GetLanguage() { return g_language; }
uint8_t GetAspectRatio() { return g_aspect; }
uint8_t GetSoundMode() { return g_soundMode; }
uint8_t GetProgressiveMode() { return g_progressive; }

void SetLanguage(uint8_t language) { g_language = language; }
void SetAspectRatio(uint8_t aspect) { g_aspect = aspect; }
void SetSoundMode(uint8_t mode) { g_soundMode = mode; }
void SetProgressiveMode(uint8_t progressive) { g_progressive = progressive; }

// The pointer refers to the stored string's own buffer, so it is good only until the next
// SetAudioOutPath; copy the text to keep it longer.
const char* GetAudioOutPath() { return g_audioOutPath.c_str(); }
// Null is stored as the empty path, since a std::string cannot be assigned from a null pointer.
void SetAudioOutPath(const char* path) { g_audioOutPath = path != nullptr ? path : ""; }

}  // namespace console::settings
