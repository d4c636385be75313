// Level entity type 35: the client half of a look-at trigger. It asks its server half for the settings
// (again every second until they come), then while active tests the cameras of the local players every
// 0.2 s and reports each change of its count to the server half.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_Msg_LookAtTrigger.h"
#include "engine/entity/Tavik_Entity_Client.h"

struct Tavik_Message;

class Tavik_ClientEntity_LookAtTrigger : public Tavik_Entity_Client {
public:
    static constexpr uint16_t kClassification = 35;
    static constexpr float kRequestInterval = 1.0f;
    static constexpr float kPollInterval = 0.2f;
    // Camera selectors: every local player's camera, or none.
    static constexpr int32_t kAllCameras = -1;
    static constexpr int32_t kNoCameras = -2;

    // Asks the server half for the settings at once.
    explicit Tavik_ClientEntity_LookAtTrigger(uint32_t guid);
    ~Tavik_ClientEntity_LookAtTrigger() override;
    // The client half for a GUID, or null when memory runs out.
    static Tavik_ClientEntity_LookAtTrigger* Create(uint32_t guid);

    // 126 takes the settings (a short one is ignored), 84 the active flag; the rest is the entity's.
    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;

    bool IsReady() const { return m_bReady; }
    bool IsActive() const { return m_bActive; }
    int32_t GetCount() const { return m_iCount; }
    float GetPollTimer() const { return m_fPollTimer; }
    int32_t GetCameraSelector() const { return m_iCameraSelector; }
    const Tavik_LookAtSettings& GetSettings() const { return m_xSettings; }

private:
    void RequestSettings();
    void CountCameras();

    bool m_bActive = false;
    Tavik_LookAtSettings m_xSettings;
    int32_t m_iCameraSelector = kNoCameras;
    int32_t m_iCount = 0;
    float m_fPollTimer = kRequestInterval;
    bool m_bReady = false;
};
