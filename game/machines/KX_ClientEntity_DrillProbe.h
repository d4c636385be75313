// The drill probe, client half, made from its create message (0x8099).
// Not built yet: a shell that keeps the data and time of that message, and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Renderable.h"

class KX_ClientEntity_DrillProbe : public Tavik_Entity_Renderable {
public:
    static constexpr uint16_t kClassification = 0x8049;

    // Registers under the GUID the entity system holds for the message (its source's) and keeps the
    // create message's data and time stamp.
    KX_ClientEntity_DrillProbe(const uint8_t* data, uint32_t size, float messageTime);

    void Render() override;

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }
    float GetCreationTime() const { return m_fCreationTime; }

private:
    Tavik_EntityCreationData m_xCreationData;
    float m_fCreationTime;
};
