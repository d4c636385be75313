// The advanced light's two records: its update (message 84, the destructible light's 120 bytes with the
// active bit in byte 117) and its create record (message 113, 256 bytes: the update, then everything the
// client needs to run the flicker, the colour and range cycles and the parent following itself).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Message_DestructibleLight_ClientUpdate.h"

class Tavik_ServerEntity_AdvancedLight;

// The 28 timing, colour and range floats of an advanced light, in the order level data, save data and
// the create record hold them. Colours are on the 0 to 255 scale here; a time of -1.0 means never.
struct Tavik_AdvancedLight_Settings {
    static constexpr uint32_t kFloatCount = 28;

    float m_fOffTimeMin = -1.0f;
    float m_fOffTimeMax = -1.0f;
    float m_fOnTimeMin = -1.0f;
    float m_fOnTimeMax = -1.0f;
    float m_afFirstColour[3] = {0.0f, 0.0f, 0.0f};
    float m_afSecondColour[3] = {255.0f, 255.0f, 255.0f};
    float m_fColourFadeToFirstA = 1.0f;
    float m_fColourFadeToFirstB = 1.0f;
    float m_fColourFadeToSecondA = 1.0f;
    float m_fColourFadeToSecondB = 1.0f;
    float m_fColourHoldAtSecondA = -1.0f;
    float m_fColourHoldAtSecondB = -1.0f;
    float m_fColourHoldAtFirstA = -1.0f;
    float m_fColourHoldAtFirstB = -1.0f;
    float m_fFirstRange = 10.0f;
    float m_fSecondRange = 10.0f;
    float m_fRangeFadeToSecondA = 1.0f;
    float m_fRangeFadeToSecondB = 1.0f;
    float m_fRangeFadeToFirstA = 1.0f;
    float m_fRangeFadeToFirstB = 1.0f;
    float m_fRangeHoldAtFirstA = -1.0f;
    float m_fRangeHoldAtFirstB = -1.0f;
    float m_fRangeHoldAtSecondA = -1.0f;
    float m_fRangeHoldAtSecondB = -1.0f;

    // The 28 in stored order, so level data, save data and the create record walk one list.
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_fOffTimeMin, m_fOffTimeMax, m_fOnTimeMin, m_fOnTimeMax, m_afFirstColour, m_afSecondColour);
        archive(m_fColourFadeToFirstA, m_fColourFadeToFirstB, m_fColourFadeToSecondA, m_fColourFadeToSecondB);
        archive(m_fColourHoldAtSecondA, m_fColourHoldAtSecondB, m_fColourHoldAtFirstA, m_fColourHoldAtFirstB);
        archive(m_fFirstRange, m_fSecondRange);
        archive(m_fRangeFadeToSecondA, m_fRangeFadeToSecondB, m_fRangeFadeToFirstA, m_fRangeFadeToFirstB);
        archive(m_fRangeHoldAtFirstA, m_fRangeHoldAtFirstB, m_fRangeHoldAtSecondA, m_fRangeHoldAtSecondB);
    }
};

struct Tavik_Message_AdvancedLight_ClientUpdate : Tavik_Message_DestructibleLight_ClientUpdate {
    static constexpr uint16_t kClassification = 17;
    // The destructible light's 25 and the advanced byte.
    static constexpr uint8_t kFieldCount = 26;

    // The destructible light's fill, and the active bit in byte 117. Defined with the light.
    void FillAdvancedLight(const Tavik_ServerEntity_AdvancedLight* light);

    // Makes the 26-field, 120-byte descriptor for (id, classification); the entity system asks for it
    // with message 84 and classification 17. False when it could not be made (it is then not left
    // registered).
    static bool RegisterFields(uint16_t id, uint16_t classification);
};

// Message 113, sent to one machine when its client asks for the light (message 87).
struct Tavik_Msg_AdvancedLightCreate : Tavik_Payload<Tavik_Msg_AdvancedLightCreate, 113, 256> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xUpdate, m_xSettings, m_uParentGuid, m_xOffset, m_uParentMarkerHash, m_uAdvancedFlags);
    }

    // Bytes 0 to 119; the client does not read byte 117 from here.
    Tavik_Message_DestructibleLight_ClientUpdate m_xUpdate;
    Tavik_AdvancedLight_Settings m_xSettings;  // bytes 120 to 231
    uint32_t m_uParentGuid = 999;              // 232
    Tavik_Vector_3 m_xOffset;                  // 236
    uint32_t m_uParentMarkerHash = 0;          // 248
    uint32_t m_uAdvancedFlags = 0;             // 252: the four advanced flags in bits 31 to 28

    // The update record and the advanced fields from the light. Defined with the light.
    void FillAdvancedLight(const Tavik_ServerEntity_AdvancedLight* light);
};
