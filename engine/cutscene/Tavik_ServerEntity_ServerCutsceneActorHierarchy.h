// The server entity of a skinned actor of a cutscene that plays on the server; its client twin animates
// and draws it and carries its attachments. Not built yet: a shell that keeps its construction values
// and counts the commands it is handed (the messages to the twin come later).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Cutscene_Actor;

class Tavik_ServerEntity_ServerCutsceneActorHierarchy : public Tavik_Entity_Server {
public:
    Tavik_ServerEntity_ServerCutsceneActorHierarchy(Tavik_Cutscene_Actor* actor, int32_t skinIndex, int32_t animationIndex,
                                                    uint32_t animationMode, float animationStart, uint32_t twinGuid);
    ~Tavik_ServerEntity_ServerCutsceneActorHierarchy() override;
    bool CanBeSavedToChunk() const override { return false; }
    // The actor lets go first (it finished): the entity no longer reports its destruction to it.
    void ForgetActor() { m_pxActor = nullptr; }

    void ChangeAnimation(int32_t /*index*/, float /*time*/, int32_t /*mode*/, float /*tween*/) { ++m_iCommands; }
    void ChangeAnimation(uint32_t /*nameHash*/, float /*time*/, int32_t /*mode*/, float /*tween*/) { ++m_iCommands; }
    void PlayAnimationToPos(int32_t /*index*/, float /*time*/, float /*from*/, float /*to*/, int32_t /*mode*/,
                            float /*tween*/) {
        ++m_iCommands;
    }
    void PlaySecondaryAnimation(int32_t /*index*/, float /*time*/, int32_t /*mode*/, float /*weight*/, float /*tween*/) {
        ++m_iCommands;
    }
    void PlaySecondaryAnimationToPos(int32_t /*index*/, float /*time*/, float /*from*/, float /*to*/, int32_t /*mode*/,
                                     float /*weight*/, float /*tween*/) {
        ++m_iCommands;
    }
    void ChangeTextureAnimation(int32_t /*sequence*/, float /*speed*/, uint32_t /*which*/) { ++m_iCommands; }
    void AddAttachment_Shape(uint32_t /*id*/, uint32_t /*markerHash*/, uint32_t /*shapeHash*/) { ++m_iCommands; }
    void AddAttachment_Hierarchy(uint32_t /*id*/, uint32_t /*markerHash*/, int32_t /*skinIndex*/,
                                 int32_t /*animationIndex*/) {
        ++m_iCommands;
    }
    void AddAttachment_Actor(uint32_t /*id*/, uint32_t /*markerHash*/, uint32_t /*actorGuid*/) { ++m_iCommands; }
    void AddAttachment_Entity(uint32_t /*id*/, uint32_t /*markerHash*/, uint32_t /*entityGuid*/) { ++m_iCommands; }
    void RemoveAttachment(uint32_t /*id*/) { ++m_iCommands; }

    int32_t GetSkinIndex() const { return m_iSkinIndex; }
    int32_t GetAnimationIndex() const { return m_iAnimationIndex; }
    int32_t GetCommandCount() const { return m_iCommands; }

private:
    Tavik_Cutscene_Actor* m_pxActor;
    int32_t m_iSkinIndex;
    int32_t m_iAnimationIndex;
    uint32_t m_uAnimationMode;
    float m_fAnimationStart;
    int32_t m_iCommands = 0;
};
