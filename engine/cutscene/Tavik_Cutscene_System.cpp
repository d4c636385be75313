#include "engine/cutscene/Tavik_Cutscene_System.h"

void Tavik_Cutscene_System::Initialise() {}
void Tavik_Cutscene_System::Shutdown() {}
void Tavik_Cutscene_System::Reset() {}
void Tavik_Cutscene_System::Update() {}
void Tavik_Cutscene_System::StopAllCutscenes() {}
void Tavik_Cutscene_System::CheckAndRequestSkipCutscenes(float /*fDelay*/) {}
bool Tavik_Cutscene_System::ShouldRenderWidescreenBars() { return false; }
void Tavik_Cutscene_System::SetWidescreenRatio(float /*fRatio*/, float /*fScale*/) {}
void Tavik_Cutscene_System::RenderWidescreenBars() {}
