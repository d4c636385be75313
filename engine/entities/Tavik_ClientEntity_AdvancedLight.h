// The client half of an advanced light: from its create record it runs the flicker (random on and off
// times), the colour and range cycles (fade, hold, fade back, hold) and the parent following (an
// offset, or one of the parent's shape markers) each frame. A cutscene may drive it: while it does,
// server updates neither move nor switch it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_ClientEntity_DestructibleLight.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/entity/Tavik_Message_AdvancedLight_ClientUpdate.h"

struct Tavik_Message;

class Tavik_ClientEntity_AdvancedLight : public virtual Tavik_ClientEntity_DestructibleLight {
public:
    static constexpr uint16_t kClassification = 17;
    static constexpr uint16_t kMessageClientUpdate = 84;
    static constexpr uint16_t kMessageCreate = 113;

    // The advanced flags (as on the server), and the client's own cutscene bit, never stored or sent.
    static constexpr uint32_t kFlagColourCycleRepeats = 0x80000000u;
    static constexpr uint32_t kFlagRangeCycleRepeats = 0x40000000u;
    static constexpr uint32_t kFlagFollowOrientation = 0x20000000u;
    static constexpr uint32_t kFlagActive = 0x10000000u;
    static constexpr uint32_t kFlagDrivenByCutscene = 0x08000000u;
    static constexpr uint32_t kAdvancedFlagMask = 0xF0000000u;

    // Cycle states. A cycle starts in a hold (3), fades out (1: the colour towards the first colour,
    // the range towards the second range), holds there (2), and with its repeat flag fades back (0) and
    // holds again (3). A new light starts in 3 with a phase of 0.0, so its first active frame starts the
    // outward fade.
    static constexpr int32_t kStateReturnFade = 0;
    static constexpr int32_t kStateOutwardFade = 1;
    static constexpr int32_t kStateHoldAfterOutward = 2;
    static constexpr int32_t kStateHoldAfterReturn = 3;
    static constexpr int32_t kStateNoCycle = -1;

    Tavik_ClientEntity_AdvancedLight();
    ~Tavik_ClientEntity_AdvancedLight() override;

    // 84: the update (unless a cutscene drives the light: then neither its body nor its switch);
    // 113: the create record. Both answer true, also when the data is short (and then ignored).
    bool HandleMessage(const Tavik_Message* message) override;
    // Flicker, colour cycle, range cycle, parent following, then the photon goes where the body is.
    void Update() override;

    // Switches the light and its photon and corona on or off at once (the cutscene system's switch).
    void ClientSideActivate(bool active);
    // Puts the body, its shape, the photon and the corona at the pose at once.
    void SetPositionAndOrientation(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation);
    // Set by the cutscene system while it drives the light.
    void SetDrivenByCutscene(bool driven);
    bool IsDrivenByCutscene() const { return (m_uAdvancedFlags & kFlagDrivenByCutscene) != 0; }

    bool IsActive() const { return (m_uAdvancedFlags & kFlagActive) != 0; }
    uint32_t GetAdvancedFlags() const { return m_uAdvancedFlags; }
    int32_t GetColourState() const { return m_iColourState; }
    float GetColourPhaseLength() const { return m_fColourPhaseLength; }
    int32_t GetRangeState() const { return m_iRangeState; }
    float GetRangePhaseLength() const { return m_fRangePhaseLength; }
    float GetFlickerPhaseLength() const { return m_fFlickerPhaseLength; }
    uint32_t GetParentGuid() const { return m_uParentGuid; }

    static Tavik_Hashed_List<Tavik_ClientEntity_AdvancedLight> s_xList;

private:
    void ApplyCreateRecord(const Tavik_Msg_AdvancedLightCreate& record, float time);
    void SwitchPhoton(bool on);
    void UpdateFlicker(float step);
    void UpdateColourCycle(float step);
    void UpdateRangeCycle(float step);
    void FollowParent();

    float m_fFlickerTimer = 0.0f;
    float m_fFlickerPhaseLength = 0.0f;
    float m_fColourTimer = 0.0f;
    float m_fColourPhaseLength = 0.0f;
    int32_t m_iColourState = kStateHoldAfterReturn;
    float m_fRangeTimer = 0.0f;
    float m_fRangePhaseLength = 0.0f;
    int32_t m_iRangeState = kStateHoldAfterReturn;
    // The create record's settings, its colours in photon units (the record's 0 to 255 colours times
    // brightness / 255 * 0.5). Until a record comes every hold is -1.0, so neither cycle runs.
    Tavik_AdvancedLight_Settings m_xSettings;

    uint32_t m_uParentGuid = kGuidNone;
    Tavik_Vector_3 m_xOffset{0.0f, 0.0f, 0.0f};
    uint32_t m_uParentMarkerHash = 0;
    uint32_t m_uAdvancedFlags = kFlagColourCycleRepeats | kFlagRangeCycleRepeats | kFlagFollowOrientation | kFlagActive;
};
