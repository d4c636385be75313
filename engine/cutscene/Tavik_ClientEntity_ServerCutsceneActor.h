// The client twin of an actor of a cutscene that runs on the server: it draws what the server's actor
// entity reports. Poses from the server are applied directly, so it has no interpolator. While another
// twin's attachment carries it, it ignores the poses of its own updates and does not draw itself.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Renderable.h"

struct Tavik_Message;

class Tavik_ClientEntity_ServerCutsceneActor : public Tavik_Entity_Renderable {
public:
    // Takes its GUID as every client entity does and drops the renderable's interpolator.
    Tavik_ClientEntity_ServerCutsceneActor();

    // Message 84 (36 bytes; shorter ones are ignored) sets the pose; others go to the entity.
    bool HandleMessage(const Tavik_Message* message) override;
    void Render() override;
    virtual void Render(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation);

    bool IsAttached() const { return m_bAttached; }
    void SetAttached(bool attached) { m_bAttached = attached; }

protected:
    // The pose of an update at the message's time stamp, unless the twin is carried.
    void ApplyPose(const Tavik_Vector_3& position, const Tavik_Quat& orientation, float time);

    bool m_bAttached = false;
};
