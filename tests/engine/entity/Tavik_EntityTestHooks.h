// The entity tests' stand-in for the game's entity hooks: the client factory and the level-entity
// readers record that they were asked and do what the test has set, no update layout is the game's, and
// one message has a heartbeat of its own.
#pragma once

#include <string>

#include "tests/engine/entity/Tavik_ChunkEntityTestHooks.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"

namespace entity_test {
namespace hooks_detail {

inline bool ClientCreateEntity(const Tavik_Message* message) {
    Record("game factory " + std::to_string(message->m_usID));
    return ClientCreateHook() ? ClientCreateHook()(message) : false;
}

inline bool RegisterUpdateMessage(uint16_t /*id*/, uint16_t /*classification*/) { return false; }

inline float GetUpdateHeartbeat(uint16_t id, uint16_t /*classification*/) {
    // One pair has a heartbeat of its own; the rest take the engine's default.
    return id == 0x8043 ? 2.5f : 0.0f;
}

inline bool ProcessServerRecord(const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data) {
    Record("game server hook " + std::to_string(record.GetGuid()));
    return ServerChunkHook() ? ServerChunkHook()(record, data) : false;
}

inline bool ProcessClientRecord(const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data) {
    Record("game client hook " + std::to_string(record.GetGuid()));
    return ClientChunkHook() ? ClientChunkHook()(record, data) : false;
}

}  // namespace hooks_detail

inline GameHooksStandIn::GameHooksStandIn()
    : m_xEntitySystemHooks(Tavik_Entity_System::s_xProjectHooks),
      m_xChunkEntityHooks(Tavik_Chunk_Entity::s_xProjectHooks) {
    m_xEntitySystemHooks->pfnProject_ClientCreateEntity = &hooks_detail::ClientCreateEntity;
    m_xEntitySystemHooks->pfnProject_RegisterUpdateMessage = &hooks_detail::RegisterUpdateMessage;
    m_xEntitySystemHooks->pfnProject_GetUpdateHeartbeat = &hooks_detail::GetUpdateHeartbeat;
    m_xChunkEntityHooks->pfnProject_Process = &hooks_detail::ProcessServerRecord;
    m_xChunkEntityHooks->pfnProject_ProcessClientEntities = &hooks_detail::ProcessClientRecord;
}

}  // namespace entity_test
