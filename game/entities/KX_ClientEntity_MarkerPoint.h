// An objective marker point, client half: made by its first update (84), it follows the entity it is
// given at its offset (turned with that entity when flag bit 31 says so) or stands where the server puts
// it, is on the HUD radar while its objective is active, marks the digipad's objectives changed when it
// becomes active, and gives the map screen its objective number and text. It draws nothing itself.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/entity/Tavik_Hashed_List.h"

struct Tavik_Message;

class KX_ClientEntity_MarkerPoint : public Tavik_Entity_Renderable {
public:
    static constexpr uint16_t kClassification = 0x8006;
    // The localised text page of the objective texts.
    static constexpr uint32_t kObjectiveTextPage = 109815;

    // Objective states: active markers are on the radar; other states are not shown.
    static constexpr uint32_t kStateActive = 1;
    static constexpr uint32_t kStateCompleted = 2;

    static constexpr uint32_t FLAG_TURN_WITH_ENTITY = 0x80000000u;
    static constexpr uint32_t FLAG_OWN_COLOUR = 0x40000000u;
    static constexpr uint32_t FLAG_CARRIED = 0x20000000u;

    // Takes the GUID the entity system holds for the message, on the updateable list and in s_xList.
    KX_ClientEntity_MarkerPoint();
    // Off the updateable list, out of s_xList and, while active, off the radar.
    ~KX_ClientEntity_MarkerPoint() override;
    // Nothing for a message without data; otherwise the marker, handed the message.
    static KX_ClientEntity_MarkerPoint* Create(const Tavik_Message* message);

    // 84 of the marker's classification takes the update (a short one is taken as none); other ids are
    // the entity's.
    bool HandleMessage(const Tavik_Message* message) override;
    // Follows the followed entity; stays where it was when that entity is gone.
    void Update() override;
    void Render() override {}

    // The objective's text from the objective text page, or null.
    const char16_t* GetObjectiveText() const;

    const Tavik_Vector_3& GetOffset() const { return m_xOffset; }
    uint32_t GetFollowedGuid() const { return m_uFollowedGuid; }
    const float (&GetColour() const)[4] { return m_afColour; }
    uint32_t GetObjectiveTextNumber() const { return m_uObjectiveText; }
    uint32_t GetObjectiveNumber() const { return m_uObjectiveNumber; }
    int32_t GetCounter() const { return m_iCounter; }
    uint32_t GetState() const { return m_uState; }
    uint32_t GetFlags() const { return m_uFlags; }

    static Tavik_Hashed_List<KX_ClientEntity_MarkerPoint> s_xList;

private:
    Tavik_Vector_3 m_xOffset;
    uint32_t m_uFollowedGuid = 999;
    float m_afColour[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    uint32_t m_uObjectiveText = 0;
    uint32_t m_uObjectiveNumber = 0;
    int32_t m_iCounter = 0;
    uint32_t m_uState = 0;
    uint32_t m_uFlags = 0;
};
