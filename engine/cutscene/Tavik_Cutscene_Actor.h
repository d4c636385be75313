// A thing that moves in a cutscene: a camera, a camera target, a skinned hierarchy or a shape (the
// game's kinds from 1000), following its tracks. The cutscene owns its actors and drives them through
// the operations below; the kinds fill them in.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"

class Tavik_Chunk_Header;
class Tavik_Chunk_Stream;
class Tavik_Cutscene;
class Tavik_Cutscene_Track;

class Tavik_Cutscene_Actor {
public:
    static constexpr int32_t kKindCamera = 0;
    static constexpr int32_t kKindCameraTarget = 1;
    static constexpr int32_t kKindHierarchy = 2;
    static constexpr int32_t kKindShape = 3;

    struct ProjectHooks {
        Tavik_Cutscene_Actor* (*pfnProject_AllocateActor)(int32_t kind, bool server, Tavik_Cutscene* cutscene);
    };
    static ProjectHooks s_xProjectHooks;
    static Tavik_Cutscene_Actor* Project_AllocateActor(int32_t kind, bool server, Tavik_Cutscene* cutscene);

    // The game's hook first. The engine's kinds are made by their own classes once those exist; until
    // then every kind the game does not make gives null, and the actor chunk is refused.
    static Tavik_Cutscene_Actor* AllocateActor(int32_t kind, bool server, Tavik_Cutscene* cutscene);

    Tavik_Cutscene_Actor(int32_t kind, Tavik_Cutscene* cutscene);
    virtual ~Tavik_Cutscene_Actor();
    Tavik_Cutscene_Actor(const Tavik_Cutscene_Actor&) = delete;
    Tavik_Cutscene_Actor& operator=(const Tavik_Cutscene_Actor&) = delete;

    // Reads the actor's record; the kinds read their own fields. False on anything malformed.
    virtual bool LoadFromChunk(const Tavik_Chunk_Header& /*header*/, Tavik_Chunk_Stream& /*stream*/) { return true; }
    virtual void PreDestructionCleanup() {}
    virtual void Initialise() {}
    virtual void InitialiseAttachments() {}
    virtual void Finish() {}
    virtual void Update(float /*step*/) {}
    virtual void Render() {}
    virtual void RenderShadow() {}
    virtual bool IsCamera() const { return m_iKind == kKindCamera; }
    virtual float GetLastPointTime() const { return 0.0f; }
    virtual uint32_t GetAnimationFlagsForLastFrame() const { return 0; }
    // Whether an attachment chunk may bind to this actor (only hierarchies carry attachments).
    virtual bool HasFreeAttachmentSlot() const { return false; }

    // Sizes the track array (all empty); false for a count outside 0..1024 or no memory.
    bool AllocateTracks(int32_t count);
    // Stores a track in the next slot; false (nothing stored) when the slots are used up.
    bool AddTrack(Tavik_Cutscene_Track* track);

    int32_t GetKind() const { return m_iKind; }
    Tavik_Cutscene* GetCutscene() const { return m_pxCutscene; }
    int32_t GetTrackCount() const { return m_iTrackCount; }

    Tavik_String m_xName;
    uint32_t m_uEntityGuid = 0;

protected:
    int32_t m_iKind;
    Tavik_Cutscene* m_pxCutscene;
    int32_t m_iTrackCount = 0;
    int32_t m_iTracksRead = 0;
    Tavik_Cutscene_Track** m_ppxTracks = nullptr;
};

// The camera kind as the cutscene sees it: the active camera drives the view.
class Tavik_Cutscene_Actor_Camera : public Tavik_Cutscene_Actor {
public:
    explicit Tavik_Cutscene_Actor_Camera(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Actor(kKindCamera, cutscene) {}
};

// Switches camera control of every cutscene off (kill moves keep the camera while set).
class Tavik_ClientCutscene_Actor_Camera {
public:
    static bool Disable;
};
