// The client twin of a cutscene controller: it plays on this machine the cutscene that its server half
// starts, made from the controller's first message (92 or 93).
// Not built yet: a shell that keeps the data of the last message it is handed.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Renderable.h"

struct Tavik_Message;

class Tavik_ClientEntity_CutsceneController : public Tavik_Entity_Renderable {
public:
    static constexpr uint16_t kClassification = 3;

    // Takes its GUID as every client entity does (the GUID of the message being turned into it).
    Tavik_ClientEntity_CutsceneController();

    bool HandleMessage(const Tavik_Message* message) override;
    void Render() override;

    const Tavik_EntityCreationData& GetMessageData() const { return m_xMessageData; }

private:
    Tavik_EntityCreationData m_xMessageData;
};
