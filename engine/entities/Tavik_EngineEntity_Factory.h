// The engine's own entity kinds of this folder (triggers, nodes, sound, effects, glass): the switch
// from a level record's type or a message to the class that makes its entity. Register hands the table
// to the entity system, which asks it after the game's hooks.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_Stream;
class Tavik_Entity_Server;
struct Tavik_Message;

class Tavik_EngineEntity_Factory {
public:
    // Start-up installs the table once (registering again changes nothing), and lets the update
    // packages' level of detail find the server bodies and the level's modules.
    static void Register();

    // Null when the type is not one of these kinds. The record's creation data is read from the stream.
    static Tavik_Entity_Server* MakeServerEntity(uint32_t guid, uint16_t type, Tavik_Chunk_Stream& data);
    // Whether the type is one of these kinds (the client half was made, or memory ran out).
    static bool MakeClientEntity(uint32_t guid, uint16_t type, Tavik_Chunk_Stream& data);
    // Whether the message, sent to a client GUID nobody has, makes one of these kinds.
    static bool ClientCreateEntity(Tavik_Message* message);
};
