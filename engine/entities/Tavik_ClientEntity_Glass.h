// A client-only pane of glass, made from message 110 when the game's client factory does not take the
// message. Which object the message makes is the game's choice (Project_Create); this game makes none, so
// the engine's kind only keeps the data of the messages it is handed for a game that would.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Renderable.h"

struct Tavik_Message;

class Tavik_ClientEntity_Glass : public Tavik_Entity_Renderable {
public:
    Tavik_ClientEntity_Glass() = default;

    // Asks the game for the object the message describes and, when one comes back, hands it the message.
    static void Create(const Tavik_Message* message);

    bool HandleMessage(const Tavik_Message* message) override;
    void Render() override;

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

    // ---- Defined by the game ------------------------------------------------------------------------
    // The glass object for the message, or null for none.
    static Tavik_ClientEntity_Glass* Project_Create(const Tavik_Message* message);

private:
    Tavik_EntityCreationData m_xCreationData;
};
