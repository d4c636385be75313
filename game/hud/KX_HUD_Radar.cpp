#include "game/hud/KX_HUD_Radar.h"

#include "engine/entity/Tavik_Entity_Renderable.h"

Tavik_Hashed_List<Tavik_Entity_Renderable> KX_HUD_Radar::s_xRadarList(64);

void KX_HUD_Radar::RemoveFromRadarList(Tavik_Entity_Renderable* entity) { s_xRadarList.Remove(entity); }
