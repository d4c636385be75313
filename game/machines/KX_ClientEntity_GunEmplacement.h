// The client half shared by every gun emplacement: a usable object that a player can man.
// Not built yet: a shell that keeps the data of the message it is made from, and draws nothing. It
// already answers the queries the game camera asks of a manned gun, with the values of a gun that stands
// as placed: no aim, a full circle of yaw, a quarter turn of elevation either way, its own position as
// every pivot.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/machines/KX_ClientEntity_TakeFocusObject.h"

struct Tavik_Message;
class KX_Weapon;

class KX_ClientEntity_GunEmplacement : public KX_ClientEntity_TakeFocusObject {
public:
    static constexpr uint16_t kClassification = 0x8019;
    static constexpr uint16_t kClassFlakCannon = 0x800B;
    static constexpr uint16_t kClassHeavyMachineGun = 0x8019;
    static constexpr uint16_t kClassTrainMachineGun = 0x8026;
    static constexpr uint16_t kClassVirudSideGun = 0x8031;
    static constexpr uint16_t kClassZovadaz = 0x8035;
    static constexpr uint16_t kClassHellCannon = 0x8039;

    // Takes the classification the message carries (0x8019 when it carries none) and keeps its data.
    explicit KX_ClientEntity_GunEmplacement(const Tavik_Message& message);

    // The live (not destroyed) gun emplacement with the GUID, or null.
    static KX_ClientEntity_GunEmplacement* FindEntity(uint32_t guid);
    static bool IsGunEmplacementClass(uint16_t classification);

    // ---- What the game camera reads of a manned gun.
    // The player manning it (999 none): the holder of its focus.
    uint32_t GetUserGUID() const { return m_uHolderGUID; }
    void SetUserGUID(uint32_t guid) { m_uHolderGUID = guid; }
    // The orientation it was placed with.
    const Tavik_Matrix_3x3& GetBaseOrientation() const { return m_xBaseOrientation; }
    void SetBaseOrientation(const Tavik_Matrix_3x3& orientation) { m_xBaseOrientation = orientation; }
    // Where the gun aims, relative to its base (pitch, yaw, roll).
    const Tavik_Euler_3& GetAimAngles() const { return m_xAimAngles; }
    void SetAimAngles(const Tavik_Euler_3& angles) { m_xAimAngles = angles; }
    // The turn asked of it this frame (the Virud side gun's camera follows it).
    const Tavik_Euler_3& GetRotationInput() const { return m_xRotationInput; }
    void SetRotationInput(const Tavik_Euler_3& input) { m_xRotationInput = input; }
    // The orientation of the turret as it currently points.
    virtual Tavik_Matrix_3x3 GetPhysicalOrientation() const { return m_xBaseOrientation; }
    virtual void GetCameraPivotPosition(Tavik_Vector_3& out) const { out = GetCurrentPosition(); }
    virtual void GetPivotPosition(Tavik_Vector_3& out) const { out = GetCurrentPosition(); }
    virtual bool ShouldHidePlayer() const { return false; }
    virtual float GetMinYaw() const;
    virtual float GetMaxYaw() const;
    virtual float GetMinElevation() const;
    virtual float GetMaxElevation() const;
    virtual float GetYawOffset() const { return 0.0f; }
    // The train gun's turn along its rail; 0 for every other gun.
    virtual float GetRailYawAngle() const { return 0.0f; }
    // May adjust the camera angles handed to it.
    virtual void HandleRotation(Tavik_Euler_3& /*angles*/) {}

    // ---- What its gun asks of it. Until the emplacements have their models, every barrel's muzzle
    // is the pivot, pointing as the turret points, and casings leave the pivot sideways.
    // The muzzle of a barrel in the world and, when asked, its orientation.
    virtual void GetMuzzleFlashPosition(Tavik_Vector_3& position, uint32_t /*barrel*/,
                                        Tavik_Matrix_3x3* orientation) const {
        GetPivotPosition(position);
        if (orientation != nullptr) {
            *orientation = GetPhysicalOrientation();
        }
    }
    // Where a spent casing leaves the gun, its orientation and the way it is thrown.
    virtual void GetShellCasingPosAndOri(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation,
                                         Tavik_Vector_3& direction) const {
        GetPivotPosition(position);
        orientation = GetPhysicalOrientation();
        direction = orientation.GetColumn(0);
    }

    // The gun the player fires while manning it (the HUD's reticles and heat gauge read it); the shell
    // holds none until the emplacements are built.
    KX_Weapon* GetWeapon() const { return m_pxWeapon; }

protected:
    KX_ClientEntity_GunEmplacement(const Tavik_Message& message, uint16_t classification);

    Tavik_Matrix_3x3 m_xBaseOrientation;
    Tavik_Euler_3 m_xAimAngles;
    Tavik_Euler_3 m_xRotationInput;
    KX_Weapon* m_pxWeapon = nullptr;
};
