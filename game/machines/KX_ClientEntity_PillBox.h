// A pill box, client half: the bunker body, the turning gun with its exposed part and the earth cover.
// Activated live, it rises (body, gun and cover play their rise once, a grinding loop and dust follow the
// body); at the moment it breaks through it throws up debris and shakes every nearby camera. Up, it draws
// a red laser sight and a lens flare along the gun's yaw; sabotaged, the exposed part is reskinned and the sight goes.
// The body never turns; the gun follows the server's yaw. The server half reads the body's emergence.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/machines/KX_ClientEntity_AutomatedTurret.h"

class Tavik_Animation;
struct Tavik_Message;

class KX_ClientEntity_PillBox : public KX_ClientEntity_AutomatedTurret {
public:
    static constexpr uint16_t kClassification = 0x8028;
    static constexpr uint32_t kBodySkin = 0xE35BE9C5u;
    static constexpr uint32_t kBodyIdle = 0x2FD47BB9u;
    static constexpr uint32_t kBodyRise = 0xEC425129u;
    static constexpr uint32_t kGunSkin = 0x9C443FC6u;
    static constexpr uint32_t kGunIdle = 0xFDAD6107u;
    static constexpr uint32_t kGunRise = 0x46D493C8u;
    static constexpr uint32_t kCoverSkin = 0xB44CEFD0u;
    static constexpr uint32_t kCoverRise = 0x39614F59u;
    static constexpr uint32_t kPartSkin = 0x9C70E3D1u;
    static constexpr uint32_t kPartIdle = 0x6B6D2A9Cu;
    static constexpr uint32_t kPartBrokenSkin = 0x4753A32Bu;
    static constexpr uint32_t kPartBone = 0x2DE269CEu;
    static constexpr uint32_t kPartAttachment = 0x0685D99Du;
    static constexpr uint32_t kMuzzleMarker = 0x061FBECBu;
    static constexpr uint32_t kRiseMarker = 0x06891006u;
    static constexpr uint32_t kRiseSound = 0x558;
    static constexpr uint32_t kEmergeEvent = 0x80;
    static constexpr uint32_t kBlipColour = 0xFFFF4040u;
    static constexpr uint32_t kBrokenBlipColour = 0xBFA5F3D7u;
    static constexpr float kLaserLength = 6.0f;

    KX_ClientEntity_PillBox();
    ~KX_ClientEntity_PillBox() override;
    // The pill box of the message's source, given its first update; null without a message or memory.
    static KX_ClientEntity_PillBox* Create(const Tavik_Message* message);

    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const override;
    uint32_t GetBlipColour() const override { return m_ucBroken != 0 ? kBrokenBlipColour : kBlipColour; }
    // Nothing while buried; a ray must meet the box about the body first (box 9 narrowed to 1.5 either
    // side), then the body and the gun answer (or the box alone for a request that asks for boxes only).
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;
    bool HandleMessage(const Tavik_Message* message) override;
    bool CanBeKillMovedBy(uint32_t playerGuid) const override;
    void GetKillMovePositionAndOrientation(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const override;
    void Update() override;
    void MakeDead() override;
    void Render() override;

    Tavik_Animation* GetBodyAnim() const { return m_pxBody; }
    Tavik_Animation* GetGunAnim() const override { return m_pxGun; }
    Tavik_Animation* GetCover() const { return m_pxCover; }
    bool IsBrokenShown() const { return m_ucBroken != 0; }
    bool IsRising() const;
    int32_t GetRiseSound() const { return m_iRiseSound; }
    uint32_t GetLaserBeam() const { return m_uLaserBeam; }
    int GetCorona() const { return m_iCorona; }

private:
    Tavik_Vector_3 RiseMarkerPosition() const;
    Tavik_Matrix_3x3 GunOrientation() const;
    Tavik_Vector_3 MuzzlePosition(const Tavik_Matrix_3x3& gun) const;
    void ReleaseLaser();
    void DestroyCorona();
    // The red lens flare at the muzzle, refreshed each frame it is drawn.
    void UpdateCorona(const Tavik_Vector_3& start, const Tavik_Vector_3& direction);
    void StopDust();
    // The client-only body starts blocking other bodies once the pill box is up.
    void SetClientBodyBlocks();

    uint8_t m_ucFirstUpdate = 1;
    uint8_t m_ucBroken = 0;
    uint32_t m_uLaserBeam = 0;
    int m_iCorona = -1;
    int32_t m_iRiseSound = -1;
    uint32_t m_uDeathEffect = 0;
    uint32_t m_uDustEffect = 0;
    Tavik_Animation* m_pxBody = nullptr;
    Tavik_Animation* m_pxGun = nullptr;
    Tavik_Animation* m_pxPart = nullptr;
    Tavik_Animation* m_pxCover = nullptr;
    float m_fCoverAlpha = 1.0f;
    uint8_t m_ucCoverFading = 0;
};
