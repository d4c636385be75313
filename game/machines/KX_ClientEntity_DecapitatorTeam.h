// A team of decapitator drones, client half: it has no body of its own.
// Not built yet: a shell that keeps the data of the message it is made from.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Client.h"

struct Tavik_Message;

class KX_ClientEntity_DecapitatorTeam : public Tavik_Entity_Client {
public:
    static constexpr uint16_t kClassification = 0x8017;

    // Registers under the GUID the entity system holds for the message (its source's), takes the
    // classification the message carries (0x8017 when it carries none) and keeps the message's data.
    explicit KX_ClientEntity_DecapitatorTeam(const Tavik_Message& message);
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_DecapitatorTeam* Create(const Tavik_Message* message);

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

private:
    Tavik_EntityCreationData m_xCreationData;
};
