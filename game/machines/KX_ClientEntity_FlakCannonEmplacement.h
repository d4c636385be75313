// The flak cannon emplacement, client half: a low-detail gun of several skinned parts (the platform it
// stands on while it rides a parent, the tripod, the body, the two barrels) turned with the aim, a gunner
// figure on the body in the look of whoever holds it, barrels that fire in turn, a turning sound per axis
// and, for the holder's own view only, a high-detail body and barrels drawn in the late pass in place of the
// low-detail gun. The trigger breaks off a reload.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"

struct Tavik_Message;
class Tavik_Animation;
class Tavik_AnimationAttachment;
class Tavik_AnimationAttachment_Animation;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;

class KX_ClientEntity_FlakCannonEmplacement : public KX_ClientEntity_GunEmplacement {
public:
    static constexpr uint16_t kClassification = 0x800B;
    static constexpr uint32_t kWeaponType = 12;
    static constexpr const char* kPlatformSkin = "AA_Gun_Platform";
    static constexpr const char* kTripodSkin = "AAGun_Tripod";
    static constexpr const char* kBodySkin = "AAGun_Body";
    static constexpr const char* kBarrelsSkin = "AAGun_Barrel_Base";
    static constexpr const char* kHighBodySkin = "AAGun_Body_High";
    static constexpr const char* kHighBarrelsSkin = "AAGun_Barrel_Base_High";
    static constexpr const char* kGunnerSkin = "Tolvo_Skirmer";
    static constexpr uint32_t kRestAnim = 0x581FF49Au;  // "standard_rest_anim"
    // The top of the tripod, where the body sits and the holder's camera turns.
    static constexpr uint32_t kTripodTop = 0x002E39A2u;
    static constexpr uint32_t kBarrelMount = 0xEC24958Du;
    static constexpr uint32_t kGunnerPose = 0x7923D4E5u;
    static constexpr uint32_t kGunnerAttachment = 3298;
    static constexpr uint32_t kHandRightMarker = 0x6108964Cu;
    static constexpr uint32_t kFireAnimBarrel0 = 0xD2D7705Fu;
    static constexpr uint32_t kFireAnimBarrel1 = 0xD2D77065u;
    static constexpr uint32_t kHighFireAnimBarrel0 = 0x80E786B1u;
    static constexpr uint32_t kHighFireAnimBarrel1 = 0x80E786B7u;
    static constexpr uint32_t kMuzzleBarrel0 = 0x3F323E0Eu;
    static constexpr uint32_t kMuzzleBarrel1 = 0x3F323E14u;
    static constexpr uint32_t kYawSound = 1344;
    static constexpr uint32_t kPitchSound = 1343;
    static constexpr uint32_t kNoShadowRenderFlags = 0x40000000u;
    // Bones evaluated even where no camera sees the part, nothing drawn.
    static constexpr uint32_t kPoseOnlyRenderFlags = 0x03000000u;
    static constexpr float kBarrelRestTween = 2.0f;

    explicit KX_ClientEntity_FlakCannonEmplacement(const Tavik_Message& message);
    ~KX_ClientEntity_FlakCannonEmplacement() override;
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_FlakCannonEmplacement* Create(const Tavik_Message* message);
    static KX_ClientEntity_FlakCannonEmplacement* FindEntity(uint32_t guid) { return s_xList.FindObject(guid); }

    bool HandleMessage(const Tavik_Message* message) override;
    void Render() override;
    // The holder's own view: the high-detail body and barrels, sorted, for his camera only (the player's
    // late pass calls it with his camera current).
    virtual void RenderLate();
    void Update() override;
    void GetCameraPivotPosition(Tavik_Vector_3& out) const override;
    void HandleInput() override;
    bool TakeFocus(uint32_t userGuid) override;
    void ReturnFocus() override;
    void ResetOrientation() override;
    void GetMuzzleFlashPosition(Tavik_Vector_3& position, uint32_t barrel, Tavik_Matrix_3x3* orientation) const override;
    uint32_t GetWeaponType() const override { return kWeaponType; }
    bool UseLiftOffDampingBoost() const override { return true; }
    float GetMovementDecayTimeHoriz() const override { return 0.5f; }
    float GetMovementDecayTimeVert() const override { return 0.25f; }
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;

    // One sound per axis while it turns faster than 0.05 radians a second.
    void UpdateTurningSounds();

    // The aim's yaw and roll within the rest orientation (the body's frame while riding a parent).
    Tavik_Matrix_3x3 GetYawFrame() const;
    // The whole aim within the rest orientation.
    Tavik_Matrix_3x3 GetFullFrame() const;
    // The heading of the current orientation.
    Tavik_Matrix_3x3 GetHeadingFrame() const;

    Tavik_Animation* GetPlatform() const { return m_pxPlatform; }
    Tavik_Animation* GetTripod() const { return m_pxTripod; }
    Tavik_Animation* GetBody() const;
    Tavik_Animation* GetBarrels() const;
    Tavik_Animation* GetHighDetailBody() const { return m_pxHighBody; }
    Tavik_Animation* GetHighDetailBarrels() const;
    Tavik_Animation* GetGunner() const { return m_pxGunner; }
    bool IsGunnerLinked() const;
    uint32_t GetBarrelIndex() const { return m_uBarrelIndex; }
    const Tavik_Euler_3& GetPreviousAim() const { return m_xPreviousAim; }
    int32_t GetYawSound() const { return m_iYawSound; }
    int32_t GetPitchSound() const { return m_iPitchSound; }
    bool GetNoShadow() const { return m_bNoShadow; }

    static Tavik_Hashed_List<KX_ClientEntity_FlakCannonEmplacement> s_xList;

private:
    bool RidesParent() const { return (GetUsableFlags() & USABLE_FLAG_PARENT_RELATIVE) != 0; }
    void TakeHoldersLook(uint32_t userGuid);
    void UpdateBarrelAnims(Tavik_Animation* barrels, uint32_t fireAnimBarrel0, uint32_t fireAnimBarrel1) const;

    Tavik_Animation* m_pxPlatform = nullptr;
    Tavik_Animation* m_pxTripod = nullptr;
    Tavik_Animation* m_pxHighBody = nullptr;
    Tavik_AnimationAttachment_Animation* m_pxGunnerAttachment = nullptr;
    Tavik_Animation* m_pxGunner = nullptr;
    uint32_t m_uBarrelIndex = 0;
    Tavik_Euler_3 m_xPreviousAim;
    int32_t m_iYawSound = -1;
    int32_t m_iPitchSound = -1;
    bool m_bNoShadow = false;
};
