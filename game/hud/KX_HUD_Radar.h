// The radar on the local players' HUDs.
// Not built yet beyond its list: the renderables to show on the radar, keyed by GUID, that client
// objects join while they are shown; drawing the blips comes with the rest of the HUD.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Entity_Renderable;

class KX_HUD_Radar {
public:
    // Takes the entity off the list (only marks its node while the list is being walked); nothing when
    // it is not listed.
    static void RemoveFromRadarList(Tavik_Entity_Renderable* entity);

    static Tavik_Hashed_List<Tavik_Entity_Renderable> s_xRadarList;
};
