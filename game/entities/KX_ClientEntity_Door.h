// The game's door, client half: the engine client door (its state and the nine door sounds) joined with
// the game's hittable physical object. On a machine that runs no server the door collides through a
// client body of its own, which follows the door each frame.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ClientEntity_Door.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"

struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;
struct Tavik_Message;

class KX_ClientEntity_Door : public KX_ClientEntity_PhysicalObject, public Tavik_ClientEntity_Door {
public:
    static constexpr uint16_t kClassification = 19;

    // Without a server on this machine, takes an externally controlled client body.
    KX_ClientEntity_Door();
    ~KX_ClientEntity_Door() override;

    // The client twin of the create message's source: made, handed the message, its animation restarted
    // and its client body given the shape's collision object. Null without a message or memory.
    static KX_ClientEntity_Door* Create(const Tavik_Message* message);

    // The engine door's messages first, then the game physical object's.
    bool HandleMessage(const Tavik_Message* message) override;
    // The engine door's sounds and the entity update, then the client body follows the door.
    void Update() override;
    // The engine physical object's test: a door makes no game impact effects of its own here.
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;

    Tavik_Dynamic_Object* GetClientDynamicObject() const { return m_pxClientBody; }

private:
    // Gives the client body the shape's collision object once the shape is loaded.
    void TakeShapeCollision();
};
