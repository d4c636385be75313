// The game's entity services: the character-type groups, skin names by hash, NPCs made from templates,
// the game's entity render pass, and the answers of the game's client factory and update-message
// registration (which kind each message or classification makes, which update layout each pair uses).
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
    // What the client factory does with the first message for an unknown GUID.
    enum CLIENT_FACTORY_ACTION : int32_t {
        CLIENT_NOT_TAKEN = 0,                // false: the engine handles it
        CLIENT_TAKEN = 1,                    // true, nothing made
        CLIENT_CREATE = 2,                   // the named class's create function
        CLIENT_REQUEST_CREATE_AS_CLIENT = 3, // ask for the create message, source: this client's id
        CLIENT_REQUEST_CREATE = 4,           // ask for the create message, source as the pool sets it
        CLIENT_ACTOR_BY_TYPE = 5,            // actor create message: by character type
        CLIENT_PROJECTILE = 6,               // projectile update: by classification
    };

    struct ClientFactoryCase {
        CLIENT_FACTORY_ACTION eAction;
        const char* pszClassName;  // for CLIENT_CREATE
    };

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

    // The new NPC's GUID, 999 when the template is unknown or the NPC cannot be made. The pool is not used.
    static uint32_t SpawnNPC(const char* templateName, const Tavik_Vector_3& position, void* pool,
                             const Tavik_Matrix_3x3& orientation);
    static bool DestroyNPC(uint32_t guid);
    static void Render();

    // ---- Client factory ------------------------------------------------------------------------------
    static ClientFactoryCase GetClientFactoryCase(uint16_t id, uint16_t classification);
    // The client class made from an actor create message for a character type (null: none).
    static const char* GetActorClientClass(int32_t type);
    // The client class made from a projectile update for a classification.
    static const char* GetProjectileClientClass(uint16_t classification);
    // The factory itself (the engine's hook forwards here).
    static bool ClientCreateEntity(const Tavik_Message* message);

    // ---- Update-message registration ------------------------------------------------------------------
    // The update message whose layout serves (id, classification), null when the game has none.
    static const char* GetUpdateMessageName(uint16_t id, uint16_t classification);
    // Registers that layout under exactly the pair asked for, so the next lookup finds it.
    static bool RegisterUpdateMessage(uint16_t id, uint16_t classification);
};
