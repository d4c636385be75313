// A Zovadaz gun emplacement, client half.
// Not built yet: a shell that keeps the data of the message it is made from, and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"

struct Tavik_Message;

class KX_ClientEntity_ZovadazEmplacement : public KX_ClientEntity_GunEmplacement {
public:
    static constexpr uint16_t kClassification = 0x8035;

    // Takes the classification the message carries (0x8035 when it carries none) and keeps its data.
    explicit KX_ClientEntity_ZovadazEmplacement(const Tavik_Message& message);

    // The lock the HUD's sight shows: the target (999 none), its target point and the lock's progress
    // (0 to 1). The shell holds no lock until the emplacement is built.
    uint32_t GetLockedTargetGUID() const { return m_uLockedTargetGUID; }
    uint32_t GetLockedPointIndex() const { return m_uLockedPointIndex; }
    float GetLockOnPercent() const { return m_fLockOnPercent; }

protected:
    uint32_t m_uLockedTargetGUID = 999;
    uint32_t m_uLockedPointIndex = 0;
    float m_fLockOnPercent = 0.0f;

public:
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_ZovadazEmplacement* Create(const Tavik_Message* message);
};
