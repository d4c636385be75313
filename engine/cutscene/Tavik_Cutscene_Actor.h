// One participant of a cutscene: a camera, a camera target, a skinned hierarchy or a shape (the game's
// kinds from 1000). Every actor follows its own list of tracks in cutscene time and may stand in for a
// level entity, which stays hidden while the cutscene runs. A client actor animates and draws itself; a
// server actor (the cutscene plays on the server) owns a server entity whose client twin draws it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Chunk_Header;
class Tavik_Chunk_Stream;
class Tavik_Cutscene;
class Tavik_Cutscene_Track;
class Tavik_Entity_Server;

// The entity GUID an actor is bound to. It reads as a plain number; every change of any actor's binding
// moves one generation on, so that a lookup indexed by GUID knows when its index is out of date.
class Tavik_Cutscene_EntityGuid {
public:
    Tavik_Cutscene_EntityGuid(uint32_t guid) : m_uGuid(guid) { ++s_uGeneration; }
    Tavik_Cutscene_EntityGuid(const Tavik_Cutscene_EntityGuid& other) : m_uGuid(other.m_uGuid) { ++s_uGeneration; }
    ~Tavik_Cutscene_EntityGuid() { ++s_uGeneration; }
    Tavik_Cutscene_EntityGuid& operator=(uint32_t guid) {
        m_uGuid = guid;
        ++s_uGeneration;
        return *this;
    }
    Tavik_Cutscene_EntityGuid& operator=(const Tavik_Cutscene_EntityGuid& other) { return *this = other.m_uGuid; }
    operator uint32_t() const { return m_uGuid; }

    static uint32_t s_uGeneration;

private:
    uint32_t m_uGuid;
};

class Tavik_Cutscene_Actor {
public:
    static constexpr int32_t kKindCamera = 0;
    static constexpr int32_t kKindCameraTarget = 1;
    static constexpr int32_t kKindHierarchy = 2;
    static constexpr int32_t kKindShape = 3;
    static constexpr int32_t kFirstGameKind = 1000;

    static constexpr uint32_t kNoGuid = 999;
    static constexpr uint32_t kFlagFrozen = 0x1;
    // Where an actor stands before its first placement.
    static constexpr float kNotPlaced = -1.0e30f;

    struct ProjectHooks {
        Tavik_Cutscene_Actor* (*pfnProject_AllocateActor)(int32_t kind, bool server, Tavik_Cutscene* cutscene);
    };
    static ProjectHooks s_xProjectHooks;
    static Tavik_Cutscene_Actor* Project_AllocateActor(int32_t kind, bool server, Tavik_Cutscene* cutscene);

    // The game's hook first, for every kind; then the engine's four kinds in the flavour asked for.
    static Tavik_Cutscene_Actor* AllocateActor(int32_t kind, bool server, Tavik_Cutscene* cutscene);

    Tavik_Cutscene_Actor(int32_t kind, Tavik_Cutscene* cutscene);
    virtual ~Tavik_Cutscene_Actor();
    Tavik_Cutscene_Actor(const Tavik_Cutscene_Actor&) = delete;
    Tavik_Cutscene_Actor& operator=(const Tavik_Cutscene_Actor&) = delete;

    virtual void PreDestructionCleanup() {}
    virtual void Initialise();
    virtual void InitialiseAttachments() {}
    virtual void Finish();
    virtual void Update(float step);
    virtual void Render() {}
    virtual void RenderShadow() {}
    virtual void LoadFiles() {}
    virtual bool IsHierarchyActor() const { return false; }
    virtual bool IsCamera() const { return m_iKind == kKindCamera; }
    virtual bool IsCameraTarget() const { return m_iKind == kKindCameraTarget; }
    virtual uint32_t GetDefaultTrackFlags() const { return 0; }
    virtual uint32_t GetAnimationFlagsForLastFrame() const { return 0; }
    virtual void GetSoundPosition(Tavik_Vector_3& position) const { position = m_xPosition; }
    virtual void UpdateOrientation();
    // True when the animation is registered afterwards (a file named in the table is loaded).
    virtual bool LoadAnimFile(const Tavik_String& name, Tavik_String& file);
    virtual uint32_t GetChunkSize() const;
    virtual void SaveToChunk(char*& cursor) const;
    // Reads the actor's record (the kinds read theirs behind the common part); false on anything
    // malformed.
    virtual bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream);
    virtual bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const;
    virtual void NotifyDestruction(const Tavik_Entity_Server* /*entity*/) {}
    // Whether an attachment chunk may still bind to this actor (only hierarchies carry attachments).
    virtual bool HasFreeAttachmentSlot() const { return false; }
    // The end time of the last track, 0.0 without tracks.
    virtual float GetLastPointTime() const;

    // Sizes the track array (all empty); false for a count outside 0..1024 or no memory.
    bool AllocateTracks(int32_t count);
    // Stores a track in the next slot; false (nothing stored) when the slots are used up.
    bool AddTrack(Tavik_Cutscene_Track* track);

    int32_t GetKind() const { return m_iKind; }
    Tavik_Cutscene* GetCutscene() const { return m_pxCutscene; }
    // The tracks actually read: an announced slot that was never filled is never called.
    int32_t GetTrackCount() const { return m_iTracksRead; }
    int32_t GetTrackCapacity() const { return m_iTrackCount; }
    Tavik_Cutscene_Track* GetTrack(int32_t index) const;
    int32_t GetCurrentTrackIndex() const { return m_iCurrentTrack; }
    float GetTime() const { return m_fTime; }
    bool IsHidePending() const { return m_bHidePending; }
    bool IsAttached() const { return m_bAttached; }
    void SetAttached(bool attached) { m_bAttached = attached; }
    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    const Tavik_Matrix_3x3& GetOrientation() const { return m_xOrientation; }
    void SetPositionAndOrientation(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) {
        m_xPosition = position;
        m_xOrientation = orientation;
    }

    Tavik_String m_xName;
    uint32_t m_uFlags = 0;
    uint32_t m_uTwinGuid = kNoGuid;
    // The level entity this actor stands in for.
    Tavik_Cutscene_EntityGuid m_uEntityGuid = kNoGuid;

protected:
    // Hides (or shows) the bound entity; a client entity not made yet is looked for again every Update.
    void BindEntity(bool hide);
    void RetryPendingHide();
    // Moves the actor's time on (unless frozen) and picks the track that covers it.
    void AdvanceTime(float step);
    // Position (and with it the orientation, when asked) from the current track.
    void PlaceFromTrack(bool orient);
    Tavik_Cutscene_Track* GetCurrentTrack() const { return GetTrack(m_iCurrentTrack); }
    Tavik_Cutscene_Track* GetNextTrack() const { return GetTrack(m_iCurrentTrack + 1); }

    int32_t m_iKind;
    int32_t m_iTrackCount = 0;
    int32_t m_iTracksRead = 0;
    Tavik_Cutscene_Track** m_ppxTracks = nullptr;
    Tavik_Cutscene* m_pxCutscene;
    int32_t m_iCurrentTrack = 0;
    float m_fTime = 0.0f;
    bool m_bHidePending = false;
    Tavik_Vector_3 m_xPosition{kNotPlaced, kNotPlaced, kNotPlaced};
    Tavik_Matrix_3x3 m_xOrientation;
    bool m_bAttached = false;
};

// A point to look at: it follows its tracks and nothing else.
class Tavik_Cutscene_Actor_CameraTarget : public Tavik_Cutscene_Actor {
public:
    explicit Tavik_Cutscene_Actor_CameraTarget(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Actor(kKindCameraTarget, cutscene) {}
};
