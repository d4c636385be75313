// The server half of a gun that characters man: the registry of gun emplacements and what the AI asks
// and writes of one (who holds it, who has reserved it, where it stands and points, whether it can bear
// on a position and whether it has rested long enough to be used again).
// Not built yet beyond those operations: no level entity makes one, so the AI finds none; the guns'
// own classes, weapons and client halves come with the emplacements.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"

class KX_ServerEntity_GunEmplacement : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kHeavyMachineGun = 0x8019;
    static constexpr uint16_t kTrainMachineGun = 0x8026;
    static constexpr uint16_t kSideGun = 0x8031;
    // The gun bears on directions within 45 degrees of its forward axis.
    static constexpr float kBearingCosine = 0.707f;
    static constexpr float kNoUsePeriod = 10.0f;

    KX_ServerEntity_GunEmplacement(uint32_t guid, uint16_t classification);
    ~KX_ServerEntity_GunEmplacement() override;

    // The holder of its focus (999 when free) and the NPC that reserved it (999 for none).
    uint32_t GetTakeFocusGuid() const { return m_uTakeFocusGuid; }
    uint32_t GetPendingUserGuid() const { return m_uPendingUserGuid; }
    void SetPendingUserGuid(uint32_t guid) { m_uPendingUserGuid = guid; }
    // Makes the actor the holder; false when it already has another.
    virtual bool TakeFocus(uint32_t guid);
    virtual void ReturnFocus(uint32_t guid);
    // The gun's use action for that actor: the time of the last use is what the rest period counts from.
    virtual void Use(uint32_t guid);

    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    void SetPosition(const Tavik_Vector_3& position) { m_xPosition = position; }
    const Tavik_Matrix_3x3& GetOrientation() const { return m_xOrientation; }
    void SetOrientation(const Tavik_Matrix_3x3& orientation) { m_xOrientation = orientation; }
    // Where its operator stands: the position + M x (0, 1.28, -1.5).
    Tavik_Vector_3 GetUsePosition() const;

    bool CanShootAt(const Tavik_Vector_3& position) const;
    bool NoUsePeriodExpired() const;

    static KX_ServerEntity_GunEmplacement* FindEntity(uint32_t guid) { return s_xList.FindObject(guid); }
    static Tavik_Hashed_List<KX_ServerEntity_GunEmplacement> s_xList;

private:
    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
    uint32_t m_uTakeFocusGuid = 999;
    uint32_t m_uPendingUserGuid = 999;
    // Local scaled time of the last use; far in the past before any.
    float m_fLastUseTime = -1.0e30f;
};
