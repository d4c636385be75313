// The client half shared by every projectile, made from its first projectile update (0x8048); also the
// client half of the projectiles that have no class of their own.
// Not built yet: a shell that keeps the data of the message it is made from, and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Renderable.h"

struct Tavik_Message;

class KX_ClientEntity_Projectile : public Tavik_Entity_Renderable {
public:
    // Registers under the GUID the entity system holds for the message (its source's), takes the
    // classification the message carries and keeps the message's data.
    explicit KX_ClientEntity_Projectile(const Tavik_Message& message);
    // The client twin of the message's source entity; null without a message or memory, and for a
    // message that names no kind of projectile (an entity of classification 0 is never drawn, updated
    // or swept away between levels).
    static KX_ClientEntity_Projectile* Create(const Tavik_Message* message);

    void Render() override;

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

protected:
    // As above, with the classification to take when the message carries none.
    KX_ClientEntity_Projectile(const Tavik_Message& message, uint16_t classification);

private:
    Tavik_EntityCreationData m_xCreationData;
};
