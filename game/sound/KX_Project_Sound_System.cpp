// The game's answers to the sound system: every sound may load, and nothing is ducked yet (the
// companions' dialogue that ducks the rest comes with the dialogue controller). The core bank is not
// loaded yet either.
#include "engine/sound/Tavik_Sound_System.h"

int32_t Tavik_Sound_System::LoadCoreProjectSounds() { return 0; }

bool Tavik_Sound_System::Project_ShouldLoadSound(Tavik_Sound_ID /*uID*/) { return true; }

void Tavik_Sound_System::Project_Update() {}

// Pan and fade pass unchanged; a silent result is inaudible.
bool Tavik_Sound_System::Project_Adjust3dVolumePanAndFade(int32_t /*iHandle*/, float& fVolume, float& /*fPan*/,
                                                          float& /*fFade*/) {
    return fVolume != 0.0f;
}

bool Tavik_Sound_System::Project_Adjust2dVolume(int32_t /*iHandle*/, float& fVolume) { return fVolume != 0.0f; }
