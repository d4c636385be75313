// The submarine, client half.
// Not built yet: a shell that keeps the data of the message it is made from, and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Renderable.h"

struct Tavik_Message;

class KX_ClientEntity_Submarine : public Tavik_Entity_Renderable {
public:
    static constexpr uint16_t kClassification = 0x8043;

    // Registers under the GUID the entity system holds for the message (its source's), takes the
    // classification the message carries (0x8043 when it carries none) and keeps the message's data.
    explicit KX_ClientEntity_Submarine(const Tavik_Message& message);
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_Submarine* Create(const Tavik_Message* message);

    void Render() override;

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

private:
    Tavik_EntityCreationData m_xCreationData;
};
