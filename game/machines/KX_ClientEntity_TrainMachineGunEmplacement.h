// The heavy machine gun mounted on the train, client half. Besides its aim the gun travels on a circular
// rail round its origin, up to 81 degrees either side of its rest direction, turned by the holder's
// horizontal look input and braking by itself when he lets go; a turning sound plays while it moves. The
// model is the machine gun's swivel and gun (two parts in two details) posed at the rail pivot. Only a
// player takes it; one riding the train is seated on the gun within the train's dynamics and put back where
// he stood when he lets go.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/machines/KX_ClientEntity_HeavyMachineGunEmplacement.h"

struct Tavik_Message;

class KX_ClientEntity_TrainMachineGunEmplacement : public KX_ClientEntity_HeavyMachineGunEmplacement {
public:
    static constexpr uint16_t kClassification = 0x8026;
    static constexpr float kRailLimit = 1.41372f;
    static constexpr float kRailRadius = 1.29f;
    static constexpr uint32_t kTurningSound = 1343;
    static constexpr uint32_t kTextSecondUse = 999;

    // Takes the classification the message carries (0x8026 when it carries none) and handles it.
    explicit KX_ClientEntity_TrainMachineGunEmplacement(const Tavik_Message& message);
    ~KX_ClientEntity_TrainMachineGunEmplacement() override;
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_TrainMachineGunEmplacement* Create(const Tavik_Message* message);

    void Update() override;
    void GetCameraPivotPosition(Tavik_Vector_3& out) const override;
    void HandleInput() override;
    // Only a client player takes it.
    bool TakeFocus(uint32_t userGuid) override;
    void ReturnFocus() override;
    void GetMuzzleFlashPosition(Tavik_Vector_3& position, uint32_t barrel, Tavik_Matrix_3x3* orientation) const override;
    void GetShellCasingPosAndOri(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation,
                                 Tavik_Vector_3& direction) const override;
    const char16_t* GetUseMessage(uint32_t index) const override;
    uint32_t GetNumUseMessages() const override;
    float GetYawOffset() const override { return m_fRailYaw; }
    float GetRailYawAngle() const override { return m_fRailYaw; }
    // The gun as it points now: rest x matrix(pitch, yaw + rail, roll).
    Tavik_Matrix_3x3 GetPhysicalOrientation() const override;
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;
    // Builds both models anew: the swivel with the gun linked at "gun".
    void SetupAnims() override;
    Tavik_Animation* GetGunAnim() const override;

    float GetMinRailYaw() const { return -kRailLimit; }
    float GetMaxRailYaw() const { return kRailLimit; }
    // Where the swivel stands on the rail.
    Tavik_Vector_3 GetRailPivot() const;
    Tavik_Matrix_3x3 GetSwivelOrientation() const;
    void UpdateTurningSounds();

    float GetRailRate() const { return m_fRailRate; }
    void SetRail(float yaw, float rate) {
        m_fRailYaw = yaw;
        m_fPreviousRailYaw = yaw;
        m_fRailRate = rate;
    }
    float GetPreviousRailYaw() const { return m_fPreviousRailYaw; }
    int32_t GetTurningSound() const { return m_iTurningSound; }
    const Tavik_Vector_3& GetSeatReturnPosition() const { return m_xSeatReturnPosition; }
    float GetSeatReturnYaw() const { return m_fSeatReturnYaw; }

private:
    void PoseModel(Tavik_Animation* model) const override;
    // The frame the gun's parts turn in on the rail: rest x matrix(0, yaw + rail, 0).
    Tavik_Matrix_3x3 GetRailAimFrame() const;

    float m_fRailRate = 0.0f;
    float m_fRailYaw = 0.0f;
    float m_fPreviousRailYaw = 0.0f;
    int32_t m_iTurningSound = -1;
    Tavik_Vector_3 m_xSeatReturnPosition;
    float m_fSeatReturnYaw = 0.0f;
    // The holder was seated within the train's dynamics and goes back when he lets go.
    bool m_bHolderSeated = false;
};
