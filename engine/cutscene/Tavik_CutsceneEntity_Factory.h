// The cutscene's entity kinds: the controller a level record or a message makes, and the actors and
// camera the server's cutscene messages bring into being on a client. Register hands the table to the
// entity system, which asks it after the game's hooks.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_Stream;
class Tavik_Entity_Server;
struct Tavik_Message;

class Tavik_CutsceneEntity_Factory {
public:
    // Start-up installs the table once; registering again changes nothing.
    static void Register();

    // Null when the type is not a cutscene kind.
    static Tavik_Entity_Server* MakeServerEntity(uint32_t guid, uint16_t type, Tavik_Chunk_Stream& data);
    // Whether the message, sent to a client GUID nobody has, is a cutscene's (an entity made, or one
    // that needs none). An actor message shorter than its layout makes nothing and is not taken.
    static bool ClientCreateEntity(Tavik_Message* message);
};
