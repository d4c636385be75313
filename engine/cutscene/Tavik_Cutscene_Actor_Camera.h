// A cutscene camera: its position comes from its tracks, its orientation from its tracks, from looking
// at a target actor or from a camera animation (bone 0 moves and turns it), with a field of view of its
// own. While the cutscene holds the view, the active client camera drives camera 0 every frame; a server
// camera owns one server entity whose client twin sets the view on every machine.
#pragma once

#include "engine/cutscene/Tavik_Cutscene_Actor.h"

class Tavik_Hierarchy_Anim;
class Tavik_ServerEntity_ServerCutsceneActorCamera;

class Tavik_Cutscene_Actor_Camera : public Tavik_Cutscene_Actor {
public:
    static constexpr uint32_t kAnimationLoops = 0x1;
    static constexpr uint32_t kAnimationKeepsLookAt = 0x20000000u;

    explicit Tavik_Cutscene_Actor_Camera(Tavik_Cutscene* cutscene);
    ~Tavik_Cutscene_Actor_Camera() override;

    void Initialise() override;
    void Update(float step) override;
    uint32_t GetDefaultTrackFlags() const override { return 0x8; }
    uint32_t GetChunkSize() const override;
    void SaveToChunk(char*& cursor) const override;
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;
    // Starts (or, for -1 or an unknown name, stops) a camera animation that began at startTime.
    virtual void ChangeAnimation(int32_t index, float startTime, int32_t mode);

    void SetCameraTarget(const char* name);
    Tavik_Cutscene_Actor* GetTarget() const { return m_pxTarget; }
    float GetFieldOfView() const { return m_fFieldOfView; }
    void SetFieldOfView(float fieldOfView) { m_fFieldOfView = fieldOfView; }
    const Tavik_Hierarchy_Anim* GetCameraAnimation() const { return m_pxCameraAnimation; }

    Tavik_String m_xTargetName;
    float m_fInitialFieldOfView;

protected:
    Tavik_Cutscene_Actor* m_pxTarget = nullptr;
    const Tavik_Hierarchy_Anim* m_pxCameraAnimation = nullptr;
    float m_fAnimationTime = 0.0f;
    float m_fLastCutsceneTime = 0.0f;
    uint32_t m_uAnimationMode = 0;
    float m_fFieldOfView;
};

class Tavik_ClientCutscene_Actor_Camera : public Tavik_Cutscene_Actor_Camera {
public:
    // When set, client cameras work out their pose but leave the view alone (kill moves hold it).
    static bool Disable;

    explicit Tavik_ClientCutscene_Actor_Camera(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Actor_Camera(cutscene) {}
    void Update(float step) override;
};

class Tavik_ServerCutscene_Actor_Camera : public Tavik_Cutscene_Actor_Camera {
public:
    explicit Tavik_ServerCutscene_Actor_Camera(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Actor_Camera(cutscene) {}
    ~Tavik_ServerCutscene_Actor_Camera() override;
    void Initialise() override;
    void Finish() override;
    void NotifyDestruction(const Tavik_Entity_Server* entity) override;
    Tavik_ServerEntity_ServerCutsceneActorCamera* GetEntity() const { return m_pxEntity; }

private:
    Tavik_ServerEntity_ServerCutsceneActorCamera* m_pxEntity = nullptr;
};
