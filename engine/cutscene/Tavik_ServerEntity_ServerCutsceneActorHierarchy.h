// The server entity of a skinned actor of a cutscene that plays on the server. Every frame (and at the
// actor's start) it reports the actor's state to its client twins (message 96), which animate and draw
// it; the actor's animation commands and attachments go to the twins as messages of their own.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Cutscene;
class Tavik_Cutscene_Actor;

// The entity-server part is a virtual base, so that a game class can also be a hittable object.
class Tavik_ServerEntity_ServerCutsceneActorHierarchy : public virtual Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 5;
    // Flag bit 0: the twin applies the animation's root motion; bit 1: it poses without drawing.
    static constexpr uint32_t kFlagRootMotion = 0x1;
    static constexpr uint32_t kFlagPoseOnly = 0x2;

    // Copies the actor's texture hash and its pose-only render flag when the actor is a skinned one.
    Tavik_ServerEntity_ServerCutsceneActorHierarchy(Tavik_Cutscene_Actor* actor, int32_t skinIndex, int32_t animationIndex,
                                                    uint32_t animationMode, float animationStart, uint32_t twinGuid);
    ~Tavik_ServerEntity_ServerCutsceneActorHierarchy() override;
    bool CanBeSavedToChunk() const override { return false; }
    uint32_t GetChunkBufferSize() override { return 0; }
    // Message 96 from the actor as it stands; nothing once the actor is gone.
    void MakeClientUpdateMessage() override;
    // The actor lets go first (it finished): the entity no longer reports its destruction to it.
    void ForgetActor() { m_pxActor = nullptr; }
    void NotifyActorDestroyed(Tavik_Cutscene_Actor* actor);

    // Each sends one message to the twins (97-105, 26). An index names an entry of the cutscene's
    // animation table; times the twin does not use are not sent.
    void ChangeAnimation(int32_t index, float time, int32_t mode, float tween);
    void ChangeAnimation(uint32_t nameHash, float time, int32_t mode, float tween);
    void PlayAnimationToPos(int32_t index, float time, float from, float to, int32_t mode, float tween);
    void PlaySecondaryAnimation(int32_t index, float time, int32_t mode, float weight, float tween);
    void PlaySecondaryAnimationToPos(int32_t index, float time, float from, float to, int32_t mode, float weight,
                                     float tween);
    void ChangeTextureAnimation(int32_t sequence, float speed, uint32_t which);
    void AddAttachment_Shape(uint32_t id, uint32_t markerHash, uint32_t shapeHash);
    void AddAttachment_Hierarchy(uint32_t id, uint32_t markerHash, int32_t skinIndex, int32_t animationIndex);
    void AddAttachment_Actor(uint32_t id, uint32_t markerHash, uint32_t actorGuid);
    void AddAttachment_Entity(uint32_t id, uint32_t markerHash, uint32_t entityGuid);
    void RemoveAttachment(uint32_t id);

    int32_t GetSkinIndex() const { return m_iSkinIndex; }
    int32_t GetAnimationIndex() const { return m_iAnimationIndex; }
    uint32_t GetCutsceneHash() const { return m_uCutsceneHash; }
    uint32_t GetFlags() const { return m_uFlags; }
    uint32_t GetAnimationMode() const { return m_uAnimationMode; }
    float GetAnimationStart() const { return m_fAnimationStart; }
    // The actor the entity reports; null once the actor has gone or let go.
    Tavik_Cutscene_Actor* GetActor() const { return m_pxActor; }
    // The commands handed to the entity so far (sent or not).
    int32_t GetCommandCount() const { return m_iCommands; }

protected:
    // A subclass that keeps flags of its own in the word the twins receive.
    void SetFlags(uint32_t flags) { m_uFlags = flags; }

private:
    // The animation name's hash at an index of the cutscene's table; 0 when the cutscene is gone.
    uint32_t AnimationHash(int32_t index) const;

    Tavik_Cutscene_Actor* m_pxActor;
    uint32_t m_uCutsceneHash = 0;
    uint32_t m_uFlags = 0;
    int32_t m_iSkinIndex;
    int32_t m_iAnimationIndex;
    uint32_t m_uAnimationMode;
    float m_fAnimationStart;
    uint32_t m_uTextureHash = 0;
    int32_t m_iCommands = 0;
};
