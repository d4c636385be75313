// The weapon class tree's base: an actor's client weapon and the weapons' auto-aim target list.
// Not built yet beyond a plain weapon: it knows its owner, its type and its state, counts its disable
// timers down, keeps the pose it is held in and draws nothing (no range, no auto-aim target yet), so the
// client actors hold, place and query their weapon and the local player's services can ask it about
// ammunition and holstering.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"

class KX_ClientEntity_HittableObject;
struct Tavik_Message;

class KX_Weapon {
public:
    enum STATE : uint32_t {
        STATE_IDLE = 0,
        STATE_FIRING = 1,
        STATE_RELOADING = 2,
        STATE_OUT_OF_AMMO = 3,
        STATE_DRAWING = 4,
        STATE_HOLSTERING = 5,
        STATE_HOLSTERED = 6,
    };
    static constexpr uint32_t kStateFiring = STATE_FIRING;
    static constexpr uint32_t kGuidNone = 999;
    // What a weapon without inventory ammunition reports: compared as an unsigned count it is never 0
    // and never below a clip.
    static constexpr uint32_t kNoInventoryAmmo = 0xFFFFFFFFu;

    KX_Weapon() = default;
    KX_Weapon(uint32_t ownerGuid, uint32_t type) : m_uOwnerGuid(ownerGuid), m_uType(type) {}
    virtual ~KX_Weapon() = default;
    KX_Weapon(const KX_Weapon&) = delete;
    KX_Weapon& operator=(const KX_Weapon&) = delete;

    // The client weapon of this id held by the actor with that GUID: the rifle (3 and 4) as a
    // KX_Weapon_Dodeza, any other valid id as a plain weapon; null for 0, an id outside the weapon
    // tables, or when memory runs out.
    static KX_Weapon* CreateClientWeapon(uint32_t weaponId, uint32_t ownerGuid);
    // Frees a weapon that an owner held; null allowed.
    static void DestroyWeapon(KX_Weapon* weapon);
    // Whether a weapon of `type` must be replaced to hold weapon `weaponId` (3 and 4 are one rifle).
    static bool IsDifferentWeapon(uint32_t type, uint32_t weaponId);

    // The hittable objects that auto-aim (and the player's melee choice) considers. An object is
    // listed once however often it is added; removing one that is not listed does nothing.
    static void AddToTargetList(KX_ClientEntity_HittableObject* target);
    static void RemoveFromTargetList(KX_ClientEntity_HittableObject* target);
    static Tavik_Hashed_List<KX_ClientEntity_HittableObject> s_xAutoAimTargetList;

    virtual uint32_t GetType() const { return m_uType; }
    virtual uint32_t GetState() const { return m_uState; }
    void SetState(uint32_t state) { m_uState = state; }
    uint32_t GetOwnerGuid() const { return m_uOwnerGuid; }
    // True while the weapon is in its firing state (state 1).
    bool IsFiring() const { return GetState() == kStateFiring; }
    bool IsDrawing() const { return GetState() == STATE_DRAWING; }
    bool IsHolstering() const { return GetState() == STATE_HOLSTERING; }
    bool IsHolstered() const { return GetState() == STATE_HOLSTERED; }

    // Counts the disable timers down by the frame's game time.
    virtual void Update();
    virtual void Render() {}
    // Back to idle with both timers cleared (owner's death or respawn).
    virtual void Reset();
    // The weapon messages (hit and the two others) on the owner's server half; true when consumed.
    virtual bool HandleMessage(const Tavik_Message* /*message*/) { return false; }
    // Where the weapon is held and pointed: its shots start there. Kept as given.
    virtual void SetPositionAndOrientation(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) {
        m_xPosition = position;
        m_xOrientation = orientation;
    }
    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    const Tavik_Matrix_3x3& GetOrientation() const { return m_xOrientation; }
    // How far the weapon reaches (no statistics yet: 0).
    virtual float GetRange() const { return 0.0f; }
    // Where auto-aim points on its target; the held position when there is none.
    virtual void GetAutoAimTargetPosition(Tavik_Vector_3& out) const { out = m_xPosition; }
    // Whether a ray that meets the auto-aim target itself may override the target's aim point.
    virtual bool UseOverridableAutoAim() const { return false; }
    // Hides or shows the weapon's model on its owner's body.
    virtual void HideAttachment(bool /*hide*/) {}
    // Name hash of the weapon's skin (what a dropped copy of it is drawn with); 0 without one.
    virtual uint32_t GetSkinHash() const { return 0; }

    // The weapon is put away for a time: no drawing, no firing.
    void SetDisableTimer(float seconds) { m_fDisableTimer = seconds; }
    // No firing for a time.
    void SetDisableFiringTimer(float seconds) { m_fDisableFiringTimer = seconds; }
    bool IsDisabled() const { return m_fDisableTimer > 0.0f; }
    bool IsFiringDisabled() const { return m_fDisableFiringTimer > 0.0f || IsDisabled(); }
    // Out of its holster: drawn at once (the shell has no animation to wait for).
    void RequestDraw() { m_uState = STATE_IDLE; }

    // The animation state the owner takes for this weapon (the shell has none: 0).
    virtual uint32_t GetAnimState(bool /*aiming*/) const { return 0; }
    // The attachment model that shows the weapon on its owner (none yet: 0).
    virtual uint32_t GetAttachmentID() const { return 0; }
    // The target auto-aim has chosen; 999 for none.
    virtual uint32_t GetAutoAimTarget() const { return kGuidNone; }

    // The owner's reserve of this weapon's ammunition: the local player's inventory count of the item
    // the weapon uses; kNoInventoryAmmo for a weapon without inventory ammunition or an owner without
    // an inventory.
    virtual uint32_t GetAmmoInInventory() const;
    // Rounds in a full clip; 0 for a weapon without clips.
    virtual uint32_t GetClipSize() const;

    // The inventory item holding the ammunition of a weapon type; -1 for none.
    static int32_t GetInventoryItemForWeapon(uint32_t type);

protected:
    uint32_t m_uOwnerGuid = kGuidNone;
    uint32_t m_uType = 0;
    uint32_t m_uState = STATE_IDLE;
    float m_fDisableTimer = 0.0f;
    float m_fDisableFiringTimer = 0.0f;
    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
};
