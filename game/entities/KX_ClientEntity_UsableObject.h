// The client half of everything usable: usable static objects and, through the client actor, every
// character, emplacement and vehicle. The local player asks it whether a use is offered, where to stand
// and face, which prompt to show and which animation to play; Use sends the use message to the server
// half. It keeps a copy of the server's use data, held in the object's own frame while it rides a parent.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/physics/Tavik_OrientedVolume.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"

class KX_ClientEntity_UsableObject : public virtual KX_ClientEntity_PhysicalObject {
public:
    // Bits 31 to 28 are the server's usable flags; bit 27 marks use data held in the object's frame.
    static constexpr uint32_t USABLE_FLAG_ENABLED = 0x80000000u;
    static constexpr uint32_t USABLE_FLAG_REFUSED = 0x40000000u;
    static constexpr uint32_t USABLE_FLAG_TOGGLE = 0x20000000u;
    static constexpr uint32_t USABLE_FLAG_ON = 0x10000000u;
    static constexpr uint32_t USABLE_FLAG_PARENT_RELATIVE = 0x08000000u;
    static constexpr uint32_t kServerFlagMask = 0xF0000000u;
    // The physical-object flag of the client update that says the object rides in its own frame.
    static constexpr uint32_t kPhysicalFlagParentRelative = 0x20000u;

    static constexpr uint16_t kClassification = 0x8008;
    static constexpr uint32_t kUsePromptText = 738;
    static constexpr uint32_t kUserNone = 999;
    static constexpr float kFullTurn = 6.2831855f;

    // The most derived class gives the engine parts their arguments; this sets the classification
    // 0x8008 and joins s_xList. Use yaw and anims are left for the owner to set.
    KX_ClientEntity_UsableObject();
    ~KX_ClientEntity_UsableObject() override;

    // Sends 5, or 15 / 16 for a toggle by the copy's on bit, to the object's own GUID and returns the
    // anim to play: refused while the copy says disabled, else switch-off for an on toggle, else use.
    // The copy is not changed; the server's next update brings the new state.
    virtual uint32_t Use(uint32_t userGuid);
    virtual void AbortUse();
    // False while disabled; true for 999 or a user that is no live client actor; otherwise whether the
    // user's position lies in the use volume.
    virtual bool CanUse(uint32_t userGuid) const;
    virtual uint32_t GetNumUseMessages() const;
    // The prompt shown to the player.
    virtual const char16_t* GetUseMessage(uint32_t index) const;
    virtual void FinishUsing(uint32_t userGuid);
    virtual bool IsFinishedUsing() const;
    virtual bool IsOn() const;
    // The user's animation state for switching it on (its first use animation).
    uint32_t GetUseAnim() const { return m_uUseAnim; }
    // The world-frame use data (turned out of the object's frame while bit 27 is set).
    virtual void GetUsePosition(Tavik_Vector_3& out, uint32_t userGuid);
    virtual float GetUseOrientation(uint32_t userGuid);
    virtual int32_t GetUsePriority(uint32_t userGuid) const;
    virtual void GetUseVolume(Tavik_OrientedVolume& out) const;
    // The orientation defining the object's frame: the renderable's current orientation.
    virtual Tavik_Matrix_3x3 GetUsableOrientForParentRelativeDynamics() const;

    // ---- The copy of the server's use data (owners fill it from create and update messages) ----
    // Copies bits 31 to 28 from the server's usable flags and bit 27 from the update's physical-object
    // flags (0x20000).
    void ApplyServerUsableFlags(uint32_t serverUsableFlags, uint32_t physicalObjectFlags);
    void SetUsableFlags(uint32_t flags) { m_uUsableFlags = flags; }
    uint32_t GetUsableFlags() const { return m_uUsableFlags; }
    void SetUseVolume(const Tavik_OrientedVolume& volume) { m_xUseVolume = volume; }
    void SetUsePosition(const Tavik_Vector_3& position) { m_xUsePosition = position; }
    void SetVolumeCentre(const Tavik_Vector_3& centre) { m_xVolumeCentre = centre; }
    void SetUseYaw(float yaw) { m_fUseYaw = yaw; }
    // Keep a use place worked out in the world frame, in the frame the copy is held in (the object's own
    // while it rides), so that the queries above give it back unchanged.
    void StoreWorldUsePosition(const Tavik_Vector_3& position);
    void StoreWorldUseYaw(float yaw);
    void SetUseAnims(uint32_t useAnim, uint32_t switchOffAnim, uint32_t refusedAnim);
    bool IsUsableActive() const { return (m_uUsableFlags & USABLE_FLAG_ENABLED) != 0; }
    bool IsToggle() const { return (m_uUsableFlags & USABLE_FLAG_TOGGLE) != 0; }
    bool IsParentRelative() const { return (m_uUsableFlags & USABLE_FLAG_PARENT_RELATIVE) != 0; }

    static Tavik_Hashed_List<KX_ClientEntity_UsableObject> s_xList;

protected:
    Tavik_OrientedVolume m_xUseVolume;
    Tavik_Vector_3 m_xUsePosition;
    float m_fUseYaw = 0.0f;
    uint32_t m_uUseAnim = 0;
    uint32_t m_uSwitchOffAnim = 0;
    uint32_t m_uRefusedAnim = 0;
    Tavik_Vector_3 m_xVolumeCentre;
    uint32_t m_uUsableFlags = 0;
};
