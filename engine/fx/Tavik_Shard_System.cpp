#include "engine/fx/Tavik_Shard_System.h"

void Tavik_Shard_System::Initialise() {}
void Tavik_Shard_System::Shutdown() {}
void Tavik_Shard_System::Reset() {}
void Tavik_Shard_System::Update() {}
void Tavik_Shard_System::Render() {}
