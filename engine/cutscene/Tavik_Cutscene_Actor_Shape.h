// A static shape in a cutscene, following its tracks. The client flavour draws its own shape instance;
// the server flavour owns a server entity whose client twin draws it.
#pragma once

#include "engine/cutscene/Tavik_Cutscene_Actor.h"
#include "engine/render/Tavik_Shape_Instance.h"

class Tavik_ServerEntity_ServerCutsceneActorShape;

class Tavik_Cutscene_Actor_Shape : public Tavik_Cutscene_Actor {
public:
    // Bit 0 of m_uShapeFlags. The client actor copies it to its shape instance in Initialise and
    // also tests it before drawing a shadow.
    static constexpr uint32_t kShapeNoShadow = 0x1;

    explicit Tavik_Cutscene_Actor_Shape(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Actor(kKindShape, cutscene) {}

    void Update(float step) override;
    uint32_t GetChunkSize() const override;
    void SaveToChunk(char*& cursor) const override;
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    uint32_t m_uShapeHash = 0;
    // The same default that LoadFromChunk falls back to for chunks older than version 10.
    uint32_t m_uShapeFlags = kShapeNoShadow;
};

class Tavik_ClientCutscene_Actor_Shape : public Tavik_Cutscene_Actor_Shape {
public:
    explicit Tavik_ClientCutscene_Actor_Shape(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Actor_Shape(cutscene) {}

    void Initialise() override;
    void Render() override;
    void RenderShadow() override;
    const Tavik_Shape_Instance& GetShapeInstance() const { return m_xShapeInstance; }

private:
    Tavik_Shape_Instance m_xShapeInstance;
};

// Initialise can run again without making a second entity, and can make a new one after Finish,
// because a null m_pxEntity means there is none to keep.
class Tavik_ServerCutscene_Actor_Shape : public Tavik_Cutscene_Actor_Shape {
public:
    explicit Tavik_ServerCutscene_Actor_Shape(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Actor_Shape(cutscene) {}
    ~Tavik_ServerCutscene_Actor_Shape() override;

    void Initialise() override;
    void Finish() override;
    void NotifyDestruction(const Tavik_Entity_Server* entity) override;
    Tavik_ServerEntity_ServerCutsceneActorShape* GetEntity() const { return m_pxEntity; }

private:
    // Null before Initialise, after Finish or NotifyDestruction, and when the allocation failed,
    // so callers of GetEntity must check it. It is ended through SetThisAndClientsAsDestroyed, not
    // with delete.
    Tavik_ServerEntity_ServerCutsceneActorShape* m_pxEntity = nullptr;
};
