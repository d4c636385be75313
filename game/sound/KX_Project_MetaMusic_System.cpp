// The game's answers to the adaptive music: its own zone rules run first each frame, its zone messages
// and the requests that arrive while one of its zones holds the music are its own, and the music zones
// count no attacking NPCs of their own.
#include "engine/sound/Tavik_MetaMusic_System.h"
#include "game/sound/KX_MetaMusic_System.h"

void Tavik_MetaMusic_System::Project_Initialise() { KX_MetaMusic_System::Initialise(); }
void Tavik_MetaMusic_System::Project_Update() { KX_MetaMusic_System::Update(); }
void Tavik_MetaMusic_System::Project_Shutdown() {}
bool Tavik_MetaMusic_System::Project_HandleMessage(const Tavik_Message* pxMessage) {
    return KX_MetaMusic_System::HandleMessage(pxMessage);
}
int32_t Tavik_MetaMusic_System::Project_GetNumberOfAttackingNPCs() { return 0; }
