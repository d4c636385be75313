// The server half of every gun emplacement: a take-focus object that owns a weapon for its holder, faces
// a rest orientation set by the level and turns within yaw and pitch limits measured from it. A player
// drives it through his commands (0x8037, offered here by his server actor); the AI through TakeFocus,
// Use, ClampAndSetOrientation, CanShootAt, NoUsePeriodExpired and ReturnFocus.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/machines/KX_ServerEntity_TakeFocusObject.h"

class KX_Weapon;
class Tavik_Chunk_Stream;
struct KX_Msg_GunEmplacement_Create;
struct KX_Msg_GunEmplacement_ClientUpdate;

class KX_ServerEntity_GunEmplacement : public KX_ServerEntity_TakeFocusObject {
public:
    static constexpr uint16_t kFlakCannon = 0x800B;
    static constexpr uint16_t kHeavyMachineGun = 0x8019;
    static constexpr uint16_t kTrainMachineGun = 0x8026;
    static constexpr uint16_t kSideGun = 0x8031;
    static constexpr uint16_t kZovadaz = 0x8035;
    static constexpr uint16_t kHellCannon = 0x8039;
    // The gun bears on directions within 45 degrees of its rest facing.
    static constexpr float kBearingCosine = 0.707f;
    static constexpr float kNoUsePeriod = 10.0f;
    static constexpr uint32_t kUseAnim = 104;
    static constexpr uint32_t kRecordVersion = 3;
    static constexpr uint32_t kPartSize = 24;
    // The player command bit that marks a crouched holder.
    static constexpr uint32_t kCommandCrouched = 0x04000000u;
    static constexpr uint16_t kMessageWeaponHit = 0x8049;
    static constexpr uint16_t kMessageTracerFire = 0x804B;
    static constexpr uint32_t kHolderAnimFlag = 39;

    // A gun of the classification; the weapon it hands its holder is that kind's (GetWeaponType).
    KX_ServerEntity_GunEmplacement(uint32_t guid, uint16_t classification);
    ~KX_ServerEntity_GunEmplacement() override;

    static KX_ServerEntity_GunEmplacement* FindEntity(uint32_t guid) { return s_xList.FindObject(guid); }

    // ---- Holder and use ------------------------------------------------------------------------------
    // A user other than 999 must be a live server actor; then he holds it with a fresh weapon.
    bool TakeFocus(uint32_t userGuid) override;
    // Frees it for the holder, then turns to the rest orientation (kept by guns that override that).
    void ReturnFocus(uint32_t userGuid) override;
    // Notes the time (the rest period counts from it), then the usable object's use.
    uint32_t Use(uint32_t userGuid) override;
    bool NoUsePeriodExpired() const;
    // The direction to the position lies within 45 degrees of the rest facing; false at its own position.
    bool CanShootAt(const Tavik_Vector_3& position) const;

    // ---- Aim --------------------------------------------------------------------------------------------
    virtual uint32_t GetWeaponType() const;
    // The rest angles plus the clamped zero aim.
    virtual void ResetOrientation();
    // Clamps the orientation's yaw and pitch into the absolute limits (which may wrap through zero) and
    // sets it.
    void ClampAndSetOrientation(const Tavik_Matrix_3x3& orientation, float yawLow, float yawHigh, float pitchLow,
                                float pitchHigh);
    Tavik_Matrix_3x3 GetUsableOrientForParentRelativeDynamics() const override { return m_xRestOrientation; }

    const Tavik_Matrix_3x3& GetRestOrientation() const { return m_xRestOrientation; }
    void SetRestOrientation(const Tavik_Matrix_3x3& orientation) { m_xRestOrientation = orientation; }
    void SetLimits(float minYaw, float maxYaw, float minPitch, float maxPitch);
    float GetMinYaw() const { return m_fMinYaw; }
    float GetMaxYaw() const { return m_fMaxYaw; }
    float GetMinPitch() const { return m_fMinPitch; }
    float GetMaxPitch() const { return m_fMaxPitch; }
    KX_Weapon* GetWeapon() const { return m_pxWeapon; }
    float GetLastUseTime() const { return m_fLastUseTime; }

    // ---- Entity -------------------------------------------------------------------------------------------
    void Update() override;
    bool HandleMessage(const Tavik_Message* message) override;

    // Record: version 3, four limits, the packed rest orientation; then the take-focus part.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    using KX_ServerEntity_TakeFocusObject::InitialiseFromChunkBuffer;

    void MakeCreateMessage(uint32_t machine) override;
    void MakeClientUpdateMessage() override;
    void FillCreate(KX_Msg_GunEmplacement_Create& create) const;
    void FillUpdate(KX_Msg_GunEmplacement_ClientUpdate& update) const;

    static Tavik_Hashed_List<KX_ServerEntity_GunEmplacement> s_xList;

protected:
    // The weapon of the current holder goes; a user other than 999 gets a new one.
    void ReplaceWeapon(uint32_t userGuid);
    void HandlePlayerCommands(const Tavik_Message& message);

    KX_Weapon* m_pxWeapon = nullptr;
    float m_fLastUseTime = 0.0f;
    Tavik_Matrix_3x3 m_xRestOrientation;
    float m_fMinYaw;
    float m_fMaxYaw;
    float m_fMinPitch;
    float m_fMaxPitch;
};
