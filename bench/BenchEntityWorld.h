// The ground a benchmark of entities stands on: the classified lists, the entity system, a network that
// drops whatever it is given, and the dynamics system for the bodies. Torn down in the reverse order,
// every entity destroyed first. A benchmark's own world derives from it (or keeps one for its run) and
// adds what its entities need.
#pragma once

#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamics_System.h"

class BenchEntityWorld {
public:
    BenchEntityWorld() {
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        Tavik_Network::Initialise(false, true, IgnoreMessage, IgnoreMessage, 1, 1, 1, nullptr);
        Tavik_Dynamics_System::Initialise();
    }
    ~BenchEntityWorld() {
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Entity_System::Reset();
        Tavik_Network::Shutdown();
        Tavik_Dynamics_System::Shutdown();
        Tavik_ClassifiedList_System::Shutdown();
    }
    BenchEntityWorld(const BenchEntityWorld&) = delete;
    BenchEntityWorld& operator=(const BenchEntityWorld&) = delete;

private:
    static bool IgnoreMessage(Tavik_Message* /*message*/) { return true; }
};
