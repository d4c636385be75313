// The client half of a usable static object, and the base of the client pickups, salvage piles,
// placement volumes and gun emplacements. It is made from the create message 0x805A, which carries the
// use data; later updates (84, 68 bytes) keep position, health, model and the usable flags current.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ClientEntity_StaticObject.h"
#include "game/entities/KX_ClientEntity_UsableObject.h"

struct KX_Msg_UsableStaticObject_Create;
struct Tavik_Message_PhysicalObject_ClientUpdate;
struct Tavik_Message;

class KX_ClientEntity_UsableStaticObject : public KX_ClientEntity_StaticObject, public KX_ClientEntity_UsableObject {
public:
    static constexpr uint16_t kClassification = 0x8008;
    static constexpr uint16_t kMessageCreate = 0x805A;

    // Registers under the GUID the entity system holds for the message (its source's), takes the
    // classification the message carries (0x8008 when it carries none) and handles the message.
    explicit KX_ClientEntity_UsableStaticObject(const Tavik_Message& message);
    ~KX_ClientEntity_UsableStaticObject() override;
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_UsableStaticObject* Create(const Tavik_Message* message);

    // 0x805A: the create message. 84: the usable flags, then the static object's update. 2: the static
    // object's. Everything else is not handled. A payload shorter than its layout is taken as none.
    bool HandleMessage(const Tavik_Message* message) override;
    // Draws the model once.
    void Render() override;
    // The use data and usable flags of the create message, then its first 64 bytes as an update placed
    // at once. Nothing for null.
    virtual void ProcessCreateMessage(const KX_Msg_UsableStaticObject_Create* data, float time);

    static Tavik_Hashed_List<KX_ClientEntity_UsableStaticObject> s_xList;

protected:
    KX_ClientEntity_UsableStaticObject(const Tavik_Message& message, uint16_t classification);

private:
    // The static object's share of an update and the engine's, without markers.
    void ApplyUpdate(const Tavik_Message_PhysicalObject_ClientUpdate& update, float time);
};
