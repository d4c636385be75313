// Something fixed to a named marker of a hierarchy actor's skin while the attachment is active: another
// skinned animation, a shape, another cutscene actor, a level entity, a corona or a particle effect.
// Each hierarchy actor owns its attachments (read from the CTAT chunks) and drives them. On a server
// cutscene the hierarchy, shape, actor and entity kinds act through their owner's twin instead.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Chunk_Header;
class Tavik_Chunk_Stream;
class Tavik_Cutscene;
class Tavik_Cutscene_Actor_Hierarchy;

class Tavik_Cutscene_Attachment {
public:
    static constexpr int32_t kTypeHierarchy = 0;
    static constexpr int32_t kTypeShape = 1;
    static constexpr int32_t kTypeActor = 2;
    static constexpr int32_t kTypeEntity = 3;
    static constexpr int32_t kTypeCorona = 4;
    static constexpr int32_t kTypePFX = 5;
    static constexpr uint32_t kFlagActiveAtStart = 0x1;

    struct ProjectHooks {
        Tavik_Cutscene_Attachment* (*pfnProject_AllocateAttachment)(Tavik_Cutscene_Actor_Hierarchy* owner, int32_t type);
    };
    static ProjectHooks s_xProjectHooks;
    static Tavik_Cutscene_Attachment* Project_AllocateAttachment(Tavik_Cutscene_Actor_Hierarchy* owner, int32_t type);

    // The game's hook first, for every type; then the engine's six kinds; any other type gives null.
    static Tavik_Cutscene_Attachment* AllocateAttachment(Tavik_Cutscene_Actor_Hierarchy* owner, int32_t type);

    explicit Tavik_Cutscene_Attachment(Tavik_Cutscene_Actor_Hierarchy* owner) : m_pxOwner(owner) {}
    virtual ~Tavik_Cutscene_Attachment();
    Tavik_Cutscene_Attachment(const Tavik_Cutscene_Attachment&) = delete;
    Tavik_Cutscene_Attachment& operator=(const Tavik_Cutscene_Attachment&) = delete;

    virtual int32_t GetType() const = 0;
    // Becomes active when it is active at start.
    virtual void Initialise();
    // Becomes inactive.
    virtual void Finish();
    virtual void Update(float /*step*/) {}
    virtual void Render() {}
    virtual void RenderShadow() {}
    virtual void PreDestructionCleanup() {}
    virtual uint32_t GetChunkSize() const;
    virtual void SaveToChunk(char*& cursor) const;
    virtual bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream);
    virtual bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const;
    virtual void HandleActiveStatusChange() {}

    void Activate(bool active);
    bool IsActive() const { return m_bActive; }
    bool IsPlayingOnServer() const;
    Tavik_Cutscene_Actor_Hierarchy* GetOwner() const { return m_pxOwner; }
    Tavik_Cutscene* GetCutscene() const;

    Tavik_String m_xName;
    uint32_t m_uFlags = kFlagActiveAtStart;
    Tavik_String m_xSecondName;
    uint32_t m_uId = 0;

protected:
    // The marker's world pose on the owner's posed animation; false (nothing placed this frame) without
    // an animation, without a name or when the skin has no such marker.
    bool GetMarkerPlacement(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const;
    // Whether the cutscene draws regardless of module linking.
    bool IgnoresModuleLinking() const;

    Tavik_Cutscene_Actor_Hierarchy* m_pxOwner;
    bool m_bActive = false;
};
