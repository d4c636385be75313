// The presentational client half of every object with a body. It shows the object's model (a shape, or
// a skin with an animation) where the server reports it, follows the server's health, model, animation,
// visibility and texture-animation settings through the physical-object update, draws the model and its
// shadow, answers line-of-sight tests against it, hangs its animation on a parent object's animation on
// request, and hides for cutscenes.
//
// The handler of the update message (84) lives in derived classes, which hand the record to
// ProcessClientUpdate.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/render/Tavik_Shape_Instance.h"

class Tavik_Animation;
class Tavik_AnimationAttachment;
class Tavik_Chunk_Stream;
class Tavik_DataReader;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;
struct Tavik_Message;
struct Tavik_Message_PhysicalObject_ClientUpdate;
struct Tavik_Msg_ChangeAnimation;

class Tavik_ClientEntity_PhysicalObject : public Tavik_Entity_Renderable {
public:
    // The client level data carries the physical-object record only in this version.
    static constexpr uint32_t kPartVersion = 15;

    // Defaults and joins s_xList.
    Tavik_ClientEntity_PhysicalObject();
    // Unlinks from a parent that still exists, then leaves s_xList.
    ~Tavik_ClientEntity_PhysicalObject() override;

    // ---- Renderable operations -------------------------------------------------------------------------
    // Shadow of the model when not linked, visible and drawn.
    void RenderShadow() override;
    // Linked: follows the animation the parent carries. Otherwise moves the model when moving and draws
    // it when visible and its shape is drawn.
    void Render() override;
    // The model against the ray; false when invisible, LOS-ignoring, or the request ignores this GUID.
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;
    // A shape takes the last reported pose when it stops moving and drops its module list when it starts.
    void SetEntityCurrentlyMoving(bool moving) override;

    // ---- Replaceable operations --------------------------------------------------------------------------
    // Client level data: version 15 carries the 76-byte record. False (reader in error) when short.
    virtual bool InitialiseFromChunkBuffer(Tavik_DataReader& reader);
    // Messages 2, 8, 26, 27, 28, 107 and 134 to 137; others go to the entity. A payload shorter than its
    // layout is ignored (still answered true).
    bool HandleMessage(const Tavik_Message* message) override;
    // Plays the model's destroyed sound.
    virtual void MakeDead();
    // Each form fails (false, nothing stored) when already linked, the parent is missing, this object,
    // or would close a cycle of parents, either object has no animation, or the animation system refuses
    // the link.
    virtual bool LinkToParent(uint32_t parentGuid, uint32_t boneHash);
    virtual bool LinkToParent(uint32_t parentGuid, const Tavik_Vector_3& offset, const Tavik_Quat& rotation,
                              uint32_t bone);
    virtual bool LinkToParent(uint32_t parentGuid, uint32_t boneHash, uint32_t stickyValue,
                              const Tavik_Vector_3& offset);
    virtual bool UnlinkFromParent();
    // Does nothing here; derived classes react to a change of health that is not a death.
    virtual void HealthChanged(float health);

    // The same client level data from the loader's stream (bounded by the record).
    bool ReadLevelData(Tavik_Chunk_Stream& data);

    // ---- Updates -------------------------------------------------------------------------------------------
    // Applies an update stamped with the message's server time. Health and model older than the last
    // applied are ignored; flags, position and texture settings always apply.
    void ProcessClientUpdate(const Tavik_Message_PhysicalObject_ClientUpdate* update, float time,
                             bool takePosition);
    void UpdateHealth(float health, float time);
    void InitialiseHealth(float health) { m_fHealth = health; }
    bool IsDead() const { return m_fHealth <= 0.0f; }
    float GetHealth() const { return m_fHealth; }
    void SetShapeID(uint32_t shapeHash, float time);
    void SetSkinAndAnimID(uint32_t skinHash, uint32_t animHash, int32_t animFlags, float animTime, float time);
    // Tells the server twin (message 107) and hides or shows the object at once.
    void HideForCutscene(bool hide);

    Tavik_Shape_Instance& GetShapeInstance() { return m_xShapeInstance; }
    const Tavik_Shape_Instance& GetShapeInstance() const { return m_xShapeInstance; }
    Tavik_Animation* GetAnimation() const { return m_xShapeInstance.GetAnimation(); }
    uint32_t GetParentGuid() const { return m_uParentGuid; }
    bool IsLinked() const { return m_uParentGuid != kGuidNone; }
    Tavik_AnimationAttachment* GetAttachment() const { return m_pxAttachment; }
    bool IgnoresLineOfSight() const { return m_ucNoLineOfSight != 0; }
    bool HasTakenPosition() const { return m_ucPositionTaken != 0; }

    static Tavik_Hashed_List<Tavik_ClientEntity_PhysicalObject> s_xList;

protected:
    float m_fHealth = 0.0f;
    float m_fHealthTime = 0.0f;
    Tavik_Shape_Instance m_xShapeInstance;
    float m_fModelTime = 0.0f;
    uint8_t m_ucPositionTaken = 0;
    uint8_t m_ucAnimationChanged = 0;
    uint8_t m_ucNoLineOfSight = 0;
    uint32_t m_uParentGuid = kGuidNone;
    Tavik_AnimationAttachment* m_pxAttachment = nullptr;

private:
    template <class Cursor>
    bool ReadPart(Cursor& cursor);
    // The live parent to link to, or null when it is missing, this object, or would close a cycle.
    Tavik_ClientEntity_PhysicalObject* FindParentToLink(uint32_t parentGuid) const;
    void ChangeAnimation(const Tavik_Msg_ChangeAnimation& change);
};
