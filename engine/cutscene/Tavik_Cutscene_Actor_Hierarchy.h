// A skinned, animated cutscene actor (a character or a prop) with the things attached to its markers.
// The client flavour owns its animation, which it advances by cutscene time and draws; the server
// flavour forwards every command to its server entity, whose client twin animates it.
#pragma once

#include "engine/cutscene/Tavik_Cutscene_Actor.h"

class Tavik_Animation;
class Tavik_Cutscene_Attachment;
class Tavik_ServerEntity_ServerCutsceneActorHierarchy;

class Tavik_Cutscene_Actor_Hierarchy : public Tavik_Cutscene_Actor {
public:
    static constexpr uint32_t kModeBits = 0x3FFFFFFFu;
    static constexpr uint32_t kModeRootMotionOff = 0x40000000u;
    static constexpr uint32_t kRenderNoShadow = 0x1;
    static constexpr uint32_t kRenderPoseOnly = 0x2;
    // Attachment counts above this refuse the actor's record.
    static constexpr int32_t kMaxAttachments = 64;
    // Longest formatted resource path, its NUL included.
    static constexpr uint32_t kPathCapacity = 200;

    explicit Tavik_Cutscene_Actor_Hierarchy(Tavik_Cutscene* cutscene);
    ~Tavik_Cutscene_Actor_Hierarchy() override;

    void PreDestructionCleanup() override;
    void Initialise() override;
    void Finish() override;
    void Update(float step) override;
    void LoadFiles() override;
    bool IsHierarchyActor() const override { return true; }
    bool LoadAnimFile(const Tavik_String& name, Tavik_String& file) override;
    uint32_t GetChunkSize() const override;
    void SaveToChunk(char*& cursor) const override;
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;
    bool HasFreeAttachmentSlot() const override { return m_iAttachmentsRead < m_iAttachmentCount; }

    virtual Tavik_Animation* GetAnimation() { return nullptr; }
    virtual const Tavik_Animation* GetAnimation() const { return nullptr; }
    virtual void UpdateAnimTimers() {}
    virtual void ChangeAnimation(int32_t index, float time, int32_t mode, float tween) = 0;
    virtual void ChangeAnimation(uint32_t nameHash, float time, int32_t mode, float tween) = 0;
    virtual void PlayAnimationToPos(int32_t index, float time, float from, float to, int32_t mode, float tween) = 0;
    virtual int32_t PlaySecondaryAnimation(int32_t index, float time, int32_t mode, float weight, float tween,
                                           bool extraMode) = 0;
    virtual int32_t PlaySecondaryAnimationToPos(int32_t index, float time, float from, float to, int32_t mode,
                                                float weight, float tween, bool extraMode) = 0;
    virtual void RemoveSecondaryAnimation(int32_t handle) = 0;
    virtual void ChangeTextureAnimation(int32_t sequence, float speed, uint32_t which) = 0;

    // What a server cutscene's attachments ask of their owner (forwarded to its twin); nothing on a client.
    virtual void AddAttachment_Shape(uint32_t /*id*/, uint32_t /*markerHash*/, uint32_t /*shapeHash*/) {}
    virtual void AddAttachment_Hierarchy(uint32_t /*id*/, uint32_t /*markerHash*/, int32_t /*skinIndex*/,
                                         int32_t /*animationIndex*/) {}
    virtual void AddAttachment_Actor(uint32_t /*id*/, uint32_t /*markerHash*/, uint32_t /*actorGuid*/) {}
    virtual void AddAttachment_Entity(uint32_t /*id*/, uint32_t /*markerHash*/, uint32_t /*entityGuid*/) {}
    virtual void RemoveAttachment(uint32_t /*id*/) {}

    // The skin name, or null for none (index -1 or an empty name).
    const char* GetSkinName() const;
    const char* GetAnimationName(int32_t index) const;
    void ActivateAttachment(uint32_t id, bool active);
    // Stores an attachment in the next slot; false (nothing stored) when the slots are used up.
    bool AddAttachment(Tavik_Cutscene_Attachment* attachment);
    int32_t GetAttachmentCount() const { return m_iAttachmentsRead; }
    Tavik_Cutscene_Attachment* GetAttachment(int32_t index) const;
    bool IsRootMotionOff() const { return m_bRootMotionOff; }
    void SetRootMotionOff(bool off) { m_bRootMotionOff = off; }

    int32_t m_iSkinIndex = -1;
    int32_t m_iAnimationIndex = -1;
    uint32_t m_uAnimationMode = 0;
    float m_fAnimationStart = 0.0f;
    uint32_t m_uRenderFlags = kRenderNoShadow;
    uint32_t m_uTextureHash = 0;

protected:
    // Sizes the attachment array (all empty); false for a count outside 0..64 or no memory.
    bool AllocateAttachments(int32_t count);
    // Places the actor at time 0 on its first track (nothing without tracks).
    void PlaceAtStart();

    int32_t m_iAttachmentCount = 0;
    int32_t m_iAttachmentsRead = 0;
    Tavik_Cutscene_Attachment** m_ppxAttachments = nullptr;
    bool m_bRootMotionOff = false;
};

class Tavik_ClientCutscene_Actor_Hierarchy : public Tavik_Cutscene_Actor_Hierarchy {
public:
    explicit Tavik_ClientCutscene_Actor_Hierarchy(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Actor_Hierarchy(cutscene) {}
    ~Tavik_ClientCutscene_Actor_Hierarchy() override;

    void Initialise() override;
    void InitialiseAttachments() override;
    void Finish() override;
    void Render() override;
    void RenderShadow() override;
    uint32_t GetAnimationFlagsForLastFrame() const override;
    void GetSoundPosition(Tavik_Vector_3& position) const override;
    Tavik_Animation* GetAnimation() override { return m_pxAnimation; }
    const Tavik_Animation* GetAnimation() const override { return m_pxAnimation; }
    void UpdateAnimTimers() override;
    void ChangeAnimation(int32_t index, float time, int32_t mode, float tween) override;
    void ChangeAnimation(uint32_t nameHash, float time, int32_t mode, float tween) override;
    void PlayAnimationToPos(int32_t index, float time, float from, float to, int32_t mode, float tween) override;
    int32_t PlaySecondaryAnimation(int32_t index, float time, int32_t mode, float weight, float tween,
                                   bool extraMode) override;
    int32_t PlaySecondaryAnimationToPos(int32_t index, float time, float from, float to, int32_t mode, float weight,
                                        float tween, bool extraMode) override;
    void RemoveSecondaryAnimation(int32_t handle) override;
    void ChangeTextureAnimation(int32_t sequence, float speed, uint32_t which) override;

    float GetLastAdvanceTime() const { return m_fLastAdvanceTime; }

protected:
    // Plays an animation owned elsewhere (a real character's, in a kill move); it is handed back with
    // ReturnAnimation before anything here would free it.
    void BorrowAnimation(Tavik_Animation* animation) { m_pxAnimation = animation; }
    void ReturnAnimation() { m_pxAnimation = nullptr; }

private:
    float CutsceneTime() const;
    // Scales the primary animation to the track's speed (when it moves).
    void ScaleToTrackSpeed();

    Tavik_Animation* m_pxAnimation = nullptr;
    float m_fLastAdvanceTime = 0.0f;
};

class Tavik_ServerCutscene_Actor_Hierarchy : public Tavik_Cutscene_Actor_Hierarchy {
public:
    explicit Tavik_ServerCutscene_Actor_Hierarchy(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Actor_Hierarchy(cutscene) {}
    ~Tavik_ServerCutscene_Actor_Hierarchy() override;

    void Initialise() override;
    void InitialiseAttachments() override;
    void Finish() override;
    void GetSoundPosition(Tavik_Vector_3& position) const override { position = m_xPosition; }
    void NotifyDestruction(const Tavik_Entity_Server* entity) override;
    void ChangeAnimation(int32_t index, float time, int32_t mode, float tween) override;
    void ChangeAnimation(uint32_t nameHash, float time, int32_t mode, float tween) override;
    void PlayAnimationToPos(int32_t index, float time, float from, float to, int32_t mode, float tween) override;
    int32_t PlaySecondaryAnimation(int32_t index, float time, int32_t mode, float weight, float tween,
                                   bool extraMode) override;
    int32_t PlaySecondaryAnimationToPos(int32_t index, float time, float from, float to, int32_t mode, float weight,
                                        float tween, bool extraMode) override;
    void RemoveSecondaryAnimation(int32_t /*handle*/) override {}
    void ChangeTextureAnimation(int32_t sequence, float speed, uint32_t which) override;
    void AddAttachment_Shape(uint32_t id, uint32_t markerHash, uint32_t shapeHash) override;
    void AddAttachment_Hierarchy(uint32_t id, uint32_t markerHash, int32_t skinIndex, int32_t animationIndex) override;
    void AddAttachment_Actor(uint32_t id, uint32_t markerHash, uint32_t actorGuid) override;
    void AddAttachment_Entity(uint32_t id, uint32_t markerHash, uint32_t entityGuid) override;
    void RemoveAttachment(uint32_t id) override;

    Tavik_ServerEntity_ServerCutsceneActorHierarchy* GetEntity() const { return m_pxEntity; }

protected:
    // The entity the actor drives, made at its start when it has none; the game's kinds make their own
    // (or none at all).
    virtual Tavik_ServerEntity_ServerCutsceneActorHierarchy* CreateEntity();
    // Drops the reference to the entity without destroying it (the entity goes by other means).
    void ForgetEntity() { m_pxEntity = nullptr; }

private:
    bool HasName(int32_t index) const;

    Tavik_ServerEntity_ServerCutsceneActorHierarchy* m_pxEntity = nullptr;
};
