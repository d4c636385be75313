// Level entity type 35: the client half of a look-at trigger.
// Not built yet: a shell that keeps the data of the last message it is handed (the first carries its
// settings), so that level files load and the trigger's twin exists for its server half.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Client.h"

class Tavik_Chunk_Stream;
struct Tavik_Message;

class Tavik_ClientEntity_LookAtTrigger : public Tavik_Entity_Client {
public:
    static constexpr uint16_t kClassification = 35;

    explicit Tavik_ClientEntity_LookAtTrigger(uint32_t uGuid);
    // The client half for a GUID, or null when memory runs out.
    static Tavik_ClientEntity_LookAtTrigger* Create(uint32_t uGuid);

    bool HandleMessage(const Tavik_Message* message) override;

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

private:
    Tavik_EntityCreationData m_xCreationData;
};
