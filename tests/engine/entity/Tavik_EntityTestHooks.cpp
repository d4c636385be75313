// The entity tests stand in for the game: its three entity-system hooks are defined here, so that a test
// can make the client factory take a message (or not) and see in which order it is asked.
#include "engine/entity/Tavik_Entity_System.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"

bool Tavik_Entity_System::Project_ClientCreateEntity(const Tavik_Message* message) {
    entity_test::Record("game factory " + std::to_string(message->m_usID));
    return entity_test::ClientCreateHook() ? entity_test::ClientCreateHook()(message) : false;
}

bool Tavik_Entity_System::Project_RegisterUpdateMessage(uint16_t /*id*/, uint16_t /*classification*/) { return false; }

float Tavik_Entity_System::Project_GetUpdateHeartbeat(uint16_t id, uint16_t /*classification*/) {
    // One pair has a heartbeat of its own; the rest take the engine's default.
    return id == 0x8043 ? 2.5f : 0.0f;
}
