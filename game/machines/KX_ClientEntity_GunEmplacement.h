// The client half shared by every gun emplacement. While a player of this console holds it, it reads
// his controls (HandleInput), turns the gun, drives his camera (SetCamera), fires its client weapon and
// shows the aim it predicts at once; for any other holder, and for a free gun, it follows the server's
// updates and keeps its weapon parked at the gun. The concrete kinds add model, animations and muzzles.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "game/machines/KX_ClientEntity_TakeFocusObject.h"

struct Tavik_Message;
struct Tavik_LOS_OutputData;
class Tavik_Animation;
class Tavik_Bounding_Box;
class KX_Weapon;
class KX_GameCamera;

class KX_ClientEntity_GunEmplacement : public KX_ClientEntity_TakeFocusObject {
public:
    static constexpr uint16_t kClassification = 0x8019;
    static constexpr uint16_t kClassFlakCannon = 0x800B;
    static constexpr uint16_t kClassHeavyMachineGun = 0x8019;
    static constexpr uint16_t kClassTrainMachineGun = 0x8026;
    static constexpr uint16_t kClassVirudSideGun = 0x8031;
    static constexpr uint16_t kClassZovadaz = 0x8035;
    static constexpr uint16_t kClassHellCannon = 0x8039;
    static constexpr uint16_t kMessageCreate = 0x805A;
    static constexpr uint16_t kMessageActorUpdate = 0x8043;
    static constexpr uint16_t kMessageTracerFire = 0x804B;
    // A line-of-sight request for the emplacement's box alone.
    static constexpr uint32_t kLOSBoxOnly = Tavik_LOS_InputData::OPTION_COARSE;
    static constexpr uint32_t kTextSwitchedOff = 765;
    static constexpr uint32_t kTextSwitchedOn = 766;
    static constexpr uint32_t kSoundNoHealthPack = 1704;
    static constexpr int32_t kHintNoHealthPack = 99;
    static constexpr int32_t kDigipadPage = 57;
    static constexpr uint32_t kAllowRifleToggle = 0x200;
    static constexpr uint32_t kAllowDigipad = 0x400;
    // The holder's controls by role: slots of his profile's key table. The stick and the direction
    // buttons that walk him aim the gun while he holds it.
    static constexpr uint32_t kSlotLookHorizontal = 2;
    static constexpr uint32_t kSlotLookVertical = 3;
    static constexpr uint32_t kSlotLookUp = 4;
    static constexpr uint32_t kSlotLookDown = 5;
    static constexpr uint32_t kSlotLookLeft = 6;
    static constexpr uint32_t kSlotLookRight = 7;
    static constexpr uint32_t kSlotFire = 9;
    static constexpr uint32_t kSlotRifle = 17;
    static constexpr uint32_t kSlotUse = 18;
    static constexpr uint32_t kSlotHealthPack = 22;
    static constexpr uint32_t kSlotDigipad = 24;
    static constexpr uint32_t kSlotCancel = 37;

    // Takes the classification the message carries (0x8019 when it carries none) and handles it.
    explicit KX_ClientEntity_GunEmplacement(const Tavik_Message& message);
    ~KX_ClientEntity_GunEmplacement() override;

    // The live (not destroyed) gun emplacement with the GUID, or null.
    static KX_ClientEntity_GunEmplacement* FindEntity(uint32_t guid);
    static bool IsGunEmplacementClass(uint16_t classification);

    // ---- Messages and frame -----------------------------------------------------------------------------
    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;
    void Render() override;
    // Not while a cutscene other than a kill move holds the camera.
    bool ShouldRender() const;
    // The holder is a player of this console and the camera being drawn is his.
    bool UseHighDetailMesh() const;

    // ---- Holder -------------------------------------------------------------------------------------------
    bool TakeFocus(uint32_t userGuid) override;
    void ReturnFocus() override;
    void SetCamera(KX_GameCamera& camera) override;
    void HandleInput() override;
    void UpdateControllerAnims() override {}
    // Fires while the holder holds the fire button; the Zovadaz fires on its release instead.
    virtual void HandleFiring();
    // Turns the aim by the holder's look controls, smoothed by the decay times.
    void HandleRotation(Tavik_Euler_3& angles);
    const char16_t* GetUseMessage(uint32_t index) const override;

    // ---- What the game camera reads of a manned gun -----------------------------------------------------
    uint32_t GetUserGUID() const { return m_uHolderGUID; }
    void SetUserGUID(uint32_t guid) { m_uHolderGUID = guid; }
    // The rest orientation: the facing at zero aim.
    const Tavik_Matrix_3x3& GetBaseOrientation() const { return m_xBaseOrientation; }
    void SetBaseOrientation(const Tavik_Matrix_3x3& orientation) { m_xBaseOrientation = orientation; }
    // The aim relative to the rest orientation (pitch, yaw, roll).
    const Tavik_Euler_3& GetAimAngles() const { return m_xAimAngles; }
    void SetAimAngles(const Tavik_Euler_3& angles) { m_xAimAngles = angles; }
    // The turn asked of it this frame (the Virud side gun's camera follows it).
    const Tavik_Euler_3& GetRotationInput() const { return m_xRotationInput; }
    void SetRotationInput(const Tavik_Euler_3& input) { m_xRotationInput = input; }
    // The gun as it points now: rest x matrix(aim).
    virtual Tavik_Matrix_3x3 GetPhysicalOrientation() const;
    void GetWorldOrientation(Tavik_Quat& out) const;
    // The gun's pivot; false (the position given back unchanged) for a kind without one.
    virtual bool GetPivotPosition(Tavik_Vector_3& out) const;
    virtual bool ShouldHidePlayer() const { return true; }
    virtual float GetMinYaw() const { return m_fMinYaw; }
    virtual float GetMaxYaw() const { return m_fMaxYaw; }
    virtual float GetMinElevation() const { return m_fMinPitch; }
    virtual float GetMaxElevation() const { return m_fMaxPitch; }
    void SetLimits(float minYaw, float maxYaw, float minPitch, float maxPitch);
    virtual float GetYawOffset() const { return 0.0f; }
    // The train gun's turn along its rail; 0 for every other gun.
    virtual float GetRailYawAngle() const { return 0.0f; }
    // The aim back to zero, clamped into the limits.
    virtual void ResetOrientation();
    virtual uint32_t GetWeaponType() const;
    virtual float GetHorizontalSensitivity() const { return 0.75f; }
    virtual float GetVerticalSensitivity() const { return 0.75f; }
    virtual bool UseLiftOffDampingBoost() const { return false; }
    virtual float GetMovementDecayTimeHoriz() const { return 0.05f; }
    virtual float GetMovementDecayTimeVert() const { return 0.05f; }
    float GetHorizontalRate() const { return m_fHorizontalRate; }
    float GetVerticalRate() const { return m_fVerticalRate; }
    void SetLookRates(float horizontal, float vertical) {
        m_fHorizontalRate = horizontal;
        m_fVerticalRate = vertical;
    }

    // ---- What its gun asks of it (the kinds with a model give their markers) ----------------------------
    virtual void GetMuzzleFlashPosition(Tavik_Vector_3& position, uint32_t /*barrel*/,
                                        Tavik_Matrix_3x3* orientation) const {
        position = GetCurrentPosition();
        GetPivotPosition(position);
        if (orientation != nullptr) {
            *orientation = GetPhysicalOrientation();
        }
    }
    virtual void GetShellCasingPosAndOri(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation,
                                         Tavik_Vector_3& direction) const {
        position = GetCurrentPosition();
        GetPivotPosition(position);
        orientation = GetPhysicalOrientation();
        direction = orientation.GetColumn(0);
    }

    // The gun the holder fires (the HUD's reticles and heat gauge read it).
    KX_Weapon* GetWeapon() const { return m_pxWeapon; }

    static Tavik_Hashed_List<KX_ClientEntity_GunEmplacement> s_xList;

protected:
    KX_ClientEntity_GunEmplacement(const Tavik_Message& message, uint16_t classification);
    // When a player of this console with a camera holds the gun, his camera becomes the engine's current
    // one, so that the kinds' high-detail models (drawn for the current camera only) reach his view alone.
    void MakeHolderCameraCurrent() const;
    // True when a player holds the gun and this is the entity system's pass over it: the gun's frame runs
    // inside the player's own update instead, so the kinds skip their frame work as the base does.
    bool LeavesUpdateToHolder() const;

    // How the box step of an emplacement's line-of-sight test ended.
    enum class LOSBoxStep { Missed, Answered, TestModel };
    // The box step: the ray misses the box or meets it beyond the nearest hit so far (Missed); a box-only
    // request takes the box hit, written on the part given (Answered); else the model is to be tested.
    LOSBoxStep LOSTestBox(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output,
                          const Tavik_Bounding_Box& box, int32_t part) const;
    // The model step: true when the model (none: false) posed at the place is hit, the hit then claimed
    // for this emplacement.
    bool LOSTestPart(Tavik_Animation* model, const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                     const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) const;

    Tavik_Matrix_3x3 m_xBaseOrientation;
    Tavik_Euler_3 m_xAimAngles;
    Tavik_Euler_3 m_xRotationInput;
    float m_fHorizontalRate = 0.0f;
    float m_fVerticalRate = 0.0f;
    float m_fMinYaw;
    float m_fMaxYaw;
    float m_fMinPitch;
    float m_fMaxPitch;
    // Bit 0x80: the holder's emplacement animation has started (the kinds that pose him use it).
    uint8_t m_ucFlags = 0;
    KX_Weapon* m_pxWeapon = nullptr;

private:
    void ApplyCreate(const Tavik_Message& message);
    bool ApplyUpdate(const Tavik_Message& message);
    void ClampAimIntoLimits();
};
