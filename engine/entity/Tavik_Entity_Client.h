// The presentational half of an entity, one per machine that runs a client. It takes the GUID of the
// server half whose message brought it into being, is filed in the client registry, and is updated
// every frame only when it asks to be.
//
// Tavik_Entity is a virtual base, so that one object can be a client entity and a player entity at once
// and still hold a single GUID.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Classified_List.h"
#include "engine/entity/Tavik_Combined_List.h"
#include "engine/entity/Tavik_Entity.h"

class Tavik_Entity_Client : public virtual Tavik_Entity {
public:
    // Registers with the entity system, which gives it the GUID of the message or level record being
    // turned into a client entity, or leaves 999 for a client-only entity.
    Tavik_Entity_Client();
    explicit Tavik_Entity_Client(uint32_t guid);
    // Leaves the registry but not the updateable list: a class that joined that list leaves it itself.
    ~Tavik_Entity_Client() override;

    void AddToUpdateableList();
    void RemoveFromUpdateableList(bool unused = false);

    // Never true on this build.
    static bool HasRecentlyBeenDestroyed(uint32_t guid);

    static Tavik_Combined_List<Tavik_Entity_Client> s_xList;
    static Tavik_Classified_List<Tavik_Entity_Client> s_xUpdateableList;
};
