// The game's entity services: the character-type groups, skin names by hash, NPCs made from templates,
// the game's entity render pass, the game's client factory (the client twin each first message for an
// unknown GUID makes) and the game's update layouts (which message class registers the fields of each
// replicated update).
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Matrix_3x3;
class Tavik_Vector_3;
struct Tavik_Message;

// The game's character types (values 3 to 37; 0 to 2 are not used).
enum KX_CHAR_TYPE : int32_t {
    KX_CHAR_TYPE_FIRST = 3,
    KX_CHAR_TYPE_LAST = 37,
};

class KX_Entity_System {
public:
    static constexpr uint16_t kMsgRequestCreate = 87;
    static constexpr uint16_t kMsgDestroy = 2;

    static bool IsInfantryman(int32_t type);
    static bool IsSergeant(int32_t type);
    static bool IsNorther(int32_t type);
    static bool IsVozizoz(int32_t type);
    static bool IsArmoured(int32_t type);
    static bool IsGI(int32_t type);
    static bool IsCreature(int32_t type);

    // Null for an unknown hash; the flag is not used.
    static const char* GetSkinNameFromHash(uint32_t hash, bool flag);
    // The key a skin name read from data stands for: a fixed id for the few skins keyed by one, else
    // the hash of the name.
    static uint32_t GetSkinHashFromName(const char* name);

    // The new NPC's GUID, 999 when the template is unknown or the NPC cannot be made. The pool is not used.
    static uint32_t SpawnNPC(const char* templateName, const Tavik_Vector_3& position, void* pool,
                             const Tavik_Matrix_3x3& orientation);
    static bool DestroyNPC(uint32_t guid);
    // The game's entity render pass: the engine's, and nothing else.
    static void Render();

    // ---- Client factory ------------------------------------------------------------------------------
    // Makes the client twin of the message's source entity, the GUID the entity system holds while it
    // asks. True when the game took the message (made something, asked the server for the create
    // message, or needs nothing), whether or not the twin could be made; false lets the engine decide.
    static bool ClientCreateEntity(const Tavik_Message* message);

    // ---- Update layouts -------------------------------------------------------------------------------
    // Whether the game has a layout for the pair. Such a pair is the game's: it never takes one of the
    // engine's layouts.
    static bool HasUpdateLayout(uint16_t id, uint16_t classification);
    // Registers the pair's layout under exactly the pair asked for. True when a descriptor now serves
    // the pair; false, registering nothing, when the game has no layout for it.
    static bool RegisterUpdateMessage(uint16_t id, uint16_t classification);
};
