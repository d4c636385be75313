// A launcher that sends out decapitator drones, client half: hidden in the ground, then emerging with
// its overlay, dust and a looping grind, crushing what stands on it with a shake of every camera, then
// armed with its head turning and its light sweeping a fan of twenty beams over the ground, then the
// launch and the spent loop. The server half reads its head's facing and its emerge event.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"

class Tavik_Animation;
class Tavik_Corona;
struct Tavik_Message;

class KX_ClientEntity_DecapLauncher : public KX_ClientEntity_PhysicalObject {
public:
    static constexpr uint16_t kClassification = 0x803D;
    static constexpr uint32_t kNumBeams = 20;
    static constexpr uint32_t kMainSkin = 0x4A54C06Eu;
    static constexpr uint32_t kOverlaySkin = 0xB44CEFD0u;
    static constexpr uint32_t kHeadSkin = 0x0B9F6AAFu;
    static constexpr uint32_t kIdleAnimation = 0x262A36C7u;
    static constexpr uint32_t kEmergeAnimation = 0x002F2EEFu;
    static constexpr uint32_t kOverlayAnimation = 0x39614F59u;
    static constexpr uint32_t kLaunchAnimation = 0x0034264Au;
    static constexpr uint32_t kSpentAnimation = 0x5C2A4CA9u;
    static constexpr uint32_t kHeadAnimation = 0x581FF49Au;
    static constexpr uint32_t kHeadAttachment = 0x0685D99Du;
    static constexpr uint32_t kHeadMarker = 0xE5A85DFEu;
    static constexpr uint32_t kLightMarker = 0x061FBECBu;
    static constexpr uint32_t kLightAttachment = 0xAF41771Cu;
    static constexpr uint32_t kEmergeSoundMarker = 0x06891006u;
    static constexpr uint32_t kEmergeSound = 1368;
    static constexpr uint32_t kEmergeEvent = 0x80;
    static constexpr float kHeadSpeed = 0.6f;
    static constexpr float kSweepLimit = 0.125f;
    static constexpr uint32_t kBlipColour = 0xFFFF4040u;

    // The body playing its idle loop, the overlay, and the head at its marker.
    KX_ClientEntity_DecapLauncher();
    // Deletes the animations, stops the sound and the dust, frees the beams and leaves the lists it joined.
    ~KX_ClientEntity_DecapLauncher() override;
    // The launcher of the message's source, given its first update; null without a message or memory.
    static KX_ClientEntity_DecapLauncher* Create(const Tavik_Message* message);

    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const override;
    uint32_t GetBlipColour() const override { return kBlipColour; }
    bool ShouldRenderBlip() const override;
    // Nothing while hidden; a ray must meet the box about the body first, then the model answers (or the
    // box alone for a request that asks for boxes only).
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;
    bool IsHostile(uint32_t /*otherGuid*/) const override { return true; }
    bool HandleMessage(const Tavik_Message* message) override;
    void MakeDead() override;
    void Update() override;
    void Render() override;
    Tavik_Animation* GetBaseAnimation() const { return m_pxMainAnimation; }

    // The sweeping fan of beams from the head's light.
    void UpdateBeams();
    // The blue light on the head's marker (hidden until the launcher is armed); null without a head or a light.
    Tavik_Corona* GetHeadLight() const;

    uint32_t GetState() const { return m_uState; }
    bool IsDisabledShown() const { return m_ucDisabled != 0; }
    float GetLaunchRange() const { return m_fLaunchRange; }
    float GetHeadPhase() const { return m_fHeadPhase; }
    float GetSweepAngle() const { return m_fSweepAngle; }
    bool HaveBeams() const { return m_ucBeamsExist != 0; }
    int32_t GetEmergeSound() const { return m_iEmergeSound; }
    Tavik_Animation* GetOverlay() const { return m_pxOverlay; }

    // One step of the first beam's sweep, reflected at ±0.125 radians; the flag says which way it goes.
    static float Sweep(float angle, uint8_t& towardsNegative, float step);

private:
    void MakeHeadLight(Tavik_Animation& head);
    void ShowHeadLight();
    // The client-only body starts blocking once the launcher is up.
    void MakeBodySolid();
    Tavik_Vector_3 EmergeSoundPosition() const;
    void FreeBeams();
    void JoinLists();

    Tavik_Animation* m_pxMainAnimation = nullptr;
    Tavik_Animation* m_pxOverlay = nullptr;
    float m_fOverlayAlpha = 1.0f;
    int32_t m_iEmergeSound = -1;
    uint32_t m_uState = 0;
    uint32_t m_uDustEffect = 0;
    uint8_t m_ucOverlayFading = 0;
    uint8_t m_ucFirstUpdate = 1;
    uint8_t m_ucDisabled = 0;
    float m_fLaunchRange = 0.0f;
    float m_fHeadPhase = 0.0f;
    uint32_t m_auBeams[kNumBeams] = {};
    uint8_t m_ucBeamsExist = 0;
    uint8_t m_ucBeamsVisible = 0;
    uint8_t m_ucSweepDirection = 1;
    float m_fSweepAngle = 0.0f;
    bool m_bListed = false;
};
