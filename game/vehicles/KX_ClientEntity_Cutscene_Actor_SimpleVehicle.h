// A vehicle that drives a cutscene track, client half.
// Not built yet: a shell that keeps the data of the message it is made from, and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Renderable.h"

struct Tavik_Message;

class KX_ClientEntity_Cutscene_Actor_SimpleVehicle : public Tavik_Entity_Renderable {
public:
    static constexpr uint16_t kClassification = 0x801D;

    // Registers under the GUID the entity system holds for the message (its source's), takes the
    // classification the message carries (0x801D when it carries none) and keeps the message's data.
    explicit KX_ClientEntity_Cutscene_Actor_SimpleVehicle(const Tavik_Message& message);
    ~KX_ClientEntity_Cutscene_Actor_SimpleVehicle() override;
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_Cutscene_Actor_SimpleVehicle* Create(const Tavik_Message* message);

    void Render() override;

    // The location of bone 0 of part 0's animation when that part is skinned; false otherwise.
    bool GetRootBoneLocation(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const;

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

    // What the HUD's vehicle bar shows: the health left (0 to 1; the shell reports full health) and the
    // name hash of the vehicle's first shape (the shell has none).
    float GetHealthPercent() const { return m_fHealthPercent; }
    uint32_t GetShapeOrSkinHashID() const { return m_uShapeHash; }

    // The one scripted vehicle of the level (the newest made); null when none stands.
    static KX_ClientEntity_Cutscene_Actor_SimpleVehicle* s_pxThis;

protected:
    float m_fHealthPercent = 1.0f;
    uint32_t m_uShapeHash = 0;

private:
    Tavik_EntityCreationData m_xCreationData;
};
