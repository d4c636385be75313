// A dead body on the client: a copy of the actor's posed animation handed to the physics system's ragdoll
// simulation, drawn as the simulation moves it, pushed by shots and blasts, and faded out in the end.
// The class also keeps the budget of bodies (4 simulated at once, about 20 in all): a new one that would
// break it first removes or fades the body that matters least to the players. The game's ragdoll
// derives from it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Animation;
class Tavik_Hierarchy_Skin;
class Tavik_Physics_Ragdoll;
class Tavik_Physics_Ragdoll_Description;

class Tavik_ClientEntity_Ragdoll : public Tavik_Entity_Renderable {
public:
    static constexpr uint16_t kClassification = 37;
    static constexpr uint32_t kNumModuleCacheEntries = 4;
    // At this many simulated bodies a new one first destroys the least useful simulated one.
    static constexpr int32_t kMaxActiveRagdolls = 4;
    // At this many bodies in all (the new one counted) the least useful starts fading; one more and it
    // is destroyed at once.
    static constexpr uint32_t kFadeAtTotal = 19;
    static constexpr uint32_t kDestroyAtTotal = 20;
    // Alpha lost per second of game time: a fading body is gone about 3 s after it starts.
    static constexpr float kFadeRate = 0.33333f;
    // Tells the animation (and so the attachments) that its bones are already in world space: the
    // simulation writes world positions into them.
    static constexpr uint32_t kRenderBonesInWorldSpace = 0x08000000u;

    Tavik_ClientEntity_Ragdoll(const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                               const Tavik_Animation* pxSource, uint32_t uValue,
                               const Tavik_Physics_Ragdoll_Description& xDescription, bool bFlag);
    ~Tavik_ClientEntity_Ragdoll() override;

    // The fade step: alpha falls while fading; past 0 the body is marked destroyed.
    void Update() override;
    // Advances the fade, then draws the animation where the simulation put it (or, without one, at the
    // entity's own pose).
    void Render() override;
    virtual void ApplyImpulse(int32_t iBone, const Tavik_Vector_3& xImpulse);
    virtual void ApplyImpulse(const Tavik_Vector_3& xImpulse);

    // Starts the fade from alpha 1.0 unless one is running.
    void SetAsFadingOut();
    // Puts the simulation to sleep; the body stays where it lies.
    void Deactivate();

    // Null for no handle or a stale one.
    Tavik_Physics_Ragdoll* GetPhysicsRagdollPointer() const;
    Tavik_Hierarchy_Skin* GetSkin() const;
    // The simulated body's box. Only meaningful with a physics ragdoll (an empty box without one: a body
    // with nothing simulated is never taken as being anywhere).
    Tavik_Bounding_Box GetBB() const;

    // True when this body should go before the other: not in a visible module, then not in view, then
    // fading, then the older.
    bool IsBetterToRemoveThan(const Tavik_ClientEntity_Ragdoll* pxOther, bool bUnused) const;

    static Tavik_ClientEntity_Ragdoll* FindRagdollEntity(int32_t iRagdollID);
    // Chooses the body that matters least (with bOnlyActive, among simulated bodies that are awake) and
    // destroys it (bDestroyNow) or starts its fade. Refreshes every candidate's visibility bits.
    static void RemoveMostObsoleteRagdoll(bool bDestroyNow, bool bOnlyActive);

    Tavik_Animation* GetAnimation() const { return m_pxAnimation; }
    int32_t GetPhysicsRagdollHandle() const { return m_iPhysicsRagdoll; }
    int32_t GetRagdollID() const { return m_iRagdollID; }
    uint32_t GetSourceValue() const { return m_uSourceValue; }
    uint32_t GetCreationFrame() const { return m_uCreationFrame; }
    float GetFade() const { return m_fFade; }
    bool IsFading() const { return m_fFade >= 0.0f; }
    bool IsInVisibleModule() const { return m_bInVisibleModule; }
    bool IsInView() const { return m_bInView; }

    static uint32_t s_uTotalNumberOfRagdolls;
    static int32_t s_iNextRagdollID;
    static Tavik_Hashed_List<Tavik_ClientEntity_Ragdoll> s_xList;

protected:
    Tavik_Animation* m_pxAnimation = nullptr;
    int32_t m_iPhysicsRagdoll = -1;
    int32_t m_iRagdollID = 0;
    int32_t m_aiModuleCache[kNumModuleCacheEntries] = {-1, -1, -1, -1};
    // Passed to the animation's update when drawing; derived classes set it.
    uint32_t m_uAnimationUpdateFlags = 0;
    uint32_t m_uSourceValue = 0;
    uint32_t m_uCreationFrame = 0;
    float m_fFade = -1.0f;
    bool m_bInVisibleModule = false;
    bool m_bInView = false;

private:
    // Sets both visibility bits from the cameras (the last camera tested stays current).
    void UpdateVisibility();
};
