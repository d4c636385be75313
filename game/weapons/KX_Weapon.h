// The weapon class tree's base: an actor's client weapon and the weapons' auto-aim target list.
// Not built yet: a shell with its real name, so the client actors hold, place and query their weapon.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Entity_Renderable;
struct Tavik_Message;

class KX_Weapon {
public:
    static constexpr uint32_t kStateFiring = 1;

    virtual ~KX_Weapon() = default;

    // The client weapon of this id held by the actor with that GUID; null until weapons are built.
    static KX_Weapon* CreateClientWeapon(uint32_t weaponId, uint32_t ownerGuid);
    // Frees a weapon that an owner held; null allowed.
    static void DestroyWeapon(KX_Weapon* weapon);
    // Whether a weapon of `type` must be replaced to hold weapon `weaponId`.
    static bool IsDifferentWeapon(uint32_t type, uint32_t weaponId);
    static void AddToTargetList(Tavik_Entity_Renderable* target);
    static void RemoveFromTargetList(Tavik_Entity_Renderable* target);

    virtual uint32_t GetType() const { return 0; }
    virtual uint32_t GetState() const { return 0; }
    // True while the weapon is in its firing state (state 1).
    bool IsFiring() const { return GetState() == kStateFiring; }
    virtual void Update() {}
    virtual void Render() {}
    virtual void Reset() {}
    // The weapon messages (hit and the two others) on the owner's server half; true when consumed.
    virtual bool HandleMessage(const Tavik_Message* /*message*/) { return false; }
    virtual void SetPositionAndOrientation(const Tavik_Vector_3& /*position*/, const Tavik_Matrix_3x3& /*orientation*/) {}
    // Hides or shows the weapon's model on its owner's body.
    virtual void HideAttachment(bool /*hide*/) {}
    // Name hash of the weapon's skin (what a dropped copy of it is drawn with); 0 without one.
    virtual uint32_t GetSkinHash() const { return 0; }
};
