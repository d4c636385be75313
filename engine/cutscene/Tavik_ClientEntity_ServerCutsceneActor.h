// The client twin of an actor of a cutscene that runs on the server: it draws what the server's actor
// entity reports. Poses from the server are applied directly, so it has no interpolator.
// Not built yet: a shell that keeps the data of the last message it is handed and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Renderable.h"

struct Tavik_Message;

class Tavik_ClientEntity_ServerCutsceneActor : public Tavik_Entity_Renderable {
public:
    // Takes its GUID as every client entity does and drops the renderable's interpolator.
    Tavik_ClientEntity_ServerCutsceneActor();

    bool HandleMessage(const Tavik_Message* message) override;
    void Render() override;
    virtual void Render(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation);

    const Tavik_EntityCreationData& GetMessageData() const { return m_xMessageData; }

private:
    Tavik_EntityCreationData m_xMessageData;
};
