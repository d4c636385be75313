// The engine's six attachment kinds. They share this header because each is a few lines over the base:
// a skinned animation linked at the marker, a shape drawn there, another actor carried there, a level
// entity (sound controller, particle effect entity, advanced light) moved there, a corona and a
// particle effect.
#pragma once

#include "engine/cutscene/Tavik_Cutscene_Attachment.h"
#include "engine/render/Tavik_Shape_Instance.h"

class Tavik_Animation;
class Tavik_AnimationAttachment_Corona;
class Tavik_Cutscene_Actor;

// Owns the animation behind m_pxAnimation. The base class deletes copying, so two attachments
// can't end up deleting the same animation.
class Tavik_Cutscene_Attachment_Hierarchy : public Tavik_Cutscene_Attachment {
public:
    explicit Tavik_Cutscene_Attachment_Hierarchy(Tavik_Cutscene_Actor_Hierarchy* owner) : Tavik_Cutscene_Attachment(owner) {}
    ~Tavik_Cutscene_Attachment_Hierarchy() override;
    int32_t GetType() const override { return kTypeHierarchy; }
    void Initialise() override;
    void Finish() override;
    void PreDestructionCleanup() override;
    void HandleActiveStatusChange() override;
    // These four methods describe a single record, here and in the other kinds. The size has to
    // match the bytes that SaveToChunk lays down, and loading has to take the fields in the order
    // the writers give them, so a new field goes into all four together.
    uint32_t GetChunkSize() const override;
    void SaveToChunk(char*& cursor) const override;
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;
    // Null until an animation has been set. The attachment keeps ownership, so don't delete the
    // result or hold it across a SetAnimation, which deletes the old one.
    Tavik_Animation* GetAnimation() const { return m_pxAnimation; }

    // Both indices start at -1, which is no table position, because 0 would already name a first
    // entry.
    int32_t m_iSkinIndex = -1;
    int32_t m_iAnimationIndex = -1;

protected:
    // Replaces the owned animation (the old one is deleted), for kinds that make it some other way; it
    // is linked at the marker and freed like one made from the tables.
    void SetAnimation(Tavik_Animation* animation);

private:
    // Private, so a derived kind can change it only through SetAnimation and can't leak or
    // double-delete the previous animation.
    Tavik_Animation* m_pxAnimation = nullptr;
};

// Needs no destructor of its own, since the shape instance is a member held by value and goes with
// the attachment. Update stays the base's empty one, so a time step alone does nothing to the
// shape.
class Tavik_Cutscene_Attachment_Shape : public Tavik_Cutscene_Attachment {
public:
    explicit Tavik_Cutscene_Attachment_Shape(Tavik_Cutscene_Actor_Hierarchy* owner) : Tavik_Cutscene_Attachment(owner) {}
    int32_t GetType() const override { return kTypeShape; }
    void Initialise() override;
    void Render() override;
    void RenderShadow() override;
    void HandleActiveStatusChange() override;
    uint32_t GetChunkSize() const override;
    void SaveToChunk(char*& cursor) const override;
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    uint32_t m_uShapeHash = 0;
    Tavik_Shape_Instance m_xShapeInstance;
};

// Knows its target both by name and by pointer. The name is open to callers, while the pointer can
// be changed only inside this class.
class Tavik_Cutscene_Attachment_Actor : public Tavik_Cutscene_Attachment {
public:
    explicit Tavik_Cutscene_Attachment_Actor(Tavik_Cutscene_Actor_Hierarchy* owner) : Tavik_Cutscene_Attachment(owner) {}
    ~Tavik_Cutscene_Attachment_Actor() override;
    int32_t GetType() const override { return kTypeActor; }
    void Initialise() override;
    void Update(float step) override;
    void Render() override;
    void RenderShadow() override;
    void HandleActiveStatusChange() override;
    uint32_t GetChunkSize() const override;
    void SaveToChunk(char*& cursor) const override;
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;
    // Null until a target has been set, so test it before use.
    Tavik_Cutscene_Actor* GetTarget() const { return m_pxTarget; }

    Tavik_String m_xTargetName;

private:
    Tavik_Cutscene_Actor* m_pxTarget = nullptr;
};

// Refers to its entity by guid and classification and keeps no pointer to it, so no member here is
// left dangling when the entity goes away.
class Tavik_Cutscene_Attachment_Entity : public Tavik_Cutscene_Attachment {
public:
    static constexpr uint16_t kSoundController = 14;
    static constexpr uint16_t kAdvancedLight = 17;
    static constexpr uint16_t kParticleEffect = 33;
    // Moves shorter than this (squared) are not passed on.
    static constexpr float kSmallestMoveSquared = 1.0e-6f;

    explicit Tavik_Cutscene_Attachment_Entity(Tavik_Cutscene_Actor_Hierarchy* owner) : Tavik_Cutscene_Attachment(owner) {}
    int32_t GetType() const override { return kTypeEntity; }
    void Initialise() override;
    void Finish() override;
    // The move hangs on Render because Update is left empty for this kind: an update without a
    // draw doesn't move the entity through this path. RenderShadow isn't overridden either, so a
    // shadow pass adds no second move.
    void Render() override { UpdatePosition(); }
    void HandleActiveStatusChange() override;
    uint32_t GetChunkSize() const override;
    void SaveToChunk(char*& cursor) const override;
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    void UpdatePosition();
    // Static, with everything passed in, so it also works where there is no attachment of this
    // kind. The linking choice has to be an argument because IgnoresModuleLinking needs an object.
    static void ActivateEntity(uint32_t guid, uint16_t classification, bool active, bool ignoreModuleLinking);
    // Moves the entity by its classification; false for one that cannot be moved.
    static bool MoveEntity(uint32_t guid, uint16_t classification, const Tavik_Vector_3& position,
                           const Tavik_Matrix_3x3& orientation, const Tavik_Vector_3* velocity, bool teleport);
    uint16_t GetClassification() const { return m_usClassification; }

    // The unset value is 999, so a comparison with 0 doesn't tell whether a guid was given.
    uint32_t m_uEntityGuid = 999;

private:
    // Moves are compared by squared length, which saves a square root. The limit of 1.0e-6 is a
    // distance of 0.001: a move of 0.0005 squares to 2.5e-7 and is dropped, one of 0.002 squares
    // to 4.0e-6 and is passed on.
    Tavik_Vector_3 m_xLastPosition;
    // Starts at 0, which is none of the three classifications named above.
    uint16_t m_usClassification = 0;
    bool m_bPlaced = false;
};

// Initialise, Finish, Update and Render are all left to the base, so apart from destruction the
// change of active status is the hook through which this kind reacts while the cutscene runs.
class Tavik_Cutscene_Attachment_Corona : public Tavik_Cutscene_Attachment {
public:
    explicit Tavik_Cutscene_Attachment_Corona(Tavik_Cutscene_Actor_Hierarchy* owner) : Tavik_Cutscene_Attachment(owner) {}
    ~Tavik_Cutscene_Attachment_Corona() override;
    int32_t GetType() const override { return kTypeCorona; }
    void HandleActiveStatusChange() override;
    uint32_t GetChunkSize() const override;
    void SaveToChunk(char*& cursor) const override;
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;
    // Judged by the pointer alone; the handle isn't consulted, so the two have to be kept in step.
    bool HasCorona() const { return m_pxCoronaAttachment != nullptr; }

    float m_afColour[3] = {0.5f, 0.5f, 0.5f};
    float m_fSize = 0.25f;
    uint32_t m_uCoronaFlags = 1;
    // Starts at -1 because 0 is a usable index.
    int32_t m_iTextureIndex = -1;

private:
    void Release();

    Tavik_AnimationAttachment_Corona* m_pxCoronaAttachment = nullptr;
    int m_iCoronaHandle = -1;
};

// Has no destructor, and a base destructor can't reach overrides made here, so the effect has to
// be stopped before the attachment is deleted.
class Tavik_Cutscene_Attachment_PFX : public Tavik_Cutscene_Attachment {
public:
    explicit Tavik_Cutscene_Attachment_PFX(Tavik_Cutscene_Actor_Hierarchy* owner) : Tavik_Cutscene_Attachment(owner) {}
    int32_t GetType() const override { return kTypePFX; }
    void Finish() override;
    void Update(float step) override;
    void HandleActiveStatusChange() override;
    uint32_t GetChunkSize() const override;
    void SaveToChunk(char*& cursor) const override;
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;
    uint32_t GetEffectId() const { return m_uEffectId; }

    uint32_t m_uTemplateHash = 0;

private:
    void StopEffect(bool now);

    // The effect is held by number, not by pointer, so there is nothing here to free. It starts at
    // 0.
    uint32_t m_uEffectId = 0;
    bool m_bPlaced = false;
};
