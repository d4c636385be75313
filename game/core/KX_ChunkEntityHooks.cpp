// The game's answers when a level entity record is read: its own kinds are made here, before the
// engine's. The game's entity classes are not built yet, so every record goes to the engine's kinds.
#include "engine/entity/Tavik_Chunk_Entity.h"

bool Tavik_Chunk_Entity::Project_Process(Tavik_Chunk_Stream& /*xData*/) const { return false; }

bool Tavik_Chunk_Entity::Project_ProcessClientEntities(Tavik_Chunk_Stream& /*xData*/) const { return false; }
