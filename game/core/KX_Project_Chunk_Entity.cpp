// The game's answers when a level entity record is read: its own kinds are made here, before the
// engine's (the table of kinds is KX_LevelEntityFactory).
#include "engine/entity/Tavik_Chunk_Entity.h"

#include "game/core/KX_LevelEntityFactory.h"

bool Tavik_Chunk_Entity::Project_Process(Tavik_Chunk_Stream& xData) const {
    return KX_LevelEntityFactory::MakeServerEntity(GetGuid(), GetType(), xData);
}

bool Tavik_Chunk_Entity::Project_ProcessClientEntities(Tavik_Chunk_Stream& xData) const {
    return KX_LevelEntityFactory::MakeClientEntity(GetGuid(), GetType(), xData);
}
