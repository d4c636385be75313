// The game's answers to the sound system: the core sound bank of the console's language, every sound
// may load, and nothing is ducked yet (the companions' dialogue that ducks the rest comes with the
// dialogue controller).
#include "engine/sound/Tavik_Sound_System.h"

#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_LocalisedText.h"

// The bank is "sounds\<language code>_gmsnd.tvkBE"; American English uses the English bank. Its sounds
// (the front end's menu sounds among them) stay loaded for the whole run.
int32_t Tavik_Sound_System::LoadCoreProjectSounds() {
    constexpr uint32_t kNameSize = 22;
    constexpr uint32_t kCodeOffset = 7;  // right after "sounds\"
    const char* code = Tavik_LocalisedText::GetTwoCharCodeForCurLang();
    char name[kNameSize] = {};
    Tavik_PrintfToBfr(name, "sounds\\%s_gmsnd.tvkBE", kNameSize, true, code != nullptr ? code : "en");
    if (Tavik_LocalisedText::GetCurrentLanguage() == TAVIK_LANGUAGE_AMERICAN) {
        name[kCodeOffset] = 'e';
        name[kCodeOffset + 1] = 'n';
    }
    return Tavik_ChunkLoading_System::LoadTavikFile(name, nullptr) ? 1 : 0;
}

bool Tavik_Sound_System::Project_ShouldLoadSound(Tavik_Sound_ID /*uID*/) { return true; }

void Tavik_Sound_System::Project_Update() {}

// Pan and fade pass unchanged; a silent result is inaudible.
bool Tavik_Sound_System::Project_Adjust3dVolumePanAndFade(int32_t /*iHandle*/, float& fVolume, float& /*fPan*/,
                                                          float& /*fFade*/) {
    return fVolume != 0.0f;
}

bool Tavik_Sound_System::Project_Adjust2dVolume(int32_t /*iHandle*/, float& fVolume) { return fVolume != 0.0f; }
