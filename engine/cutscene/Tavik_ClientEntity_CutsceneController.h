// The client twin of a cutscene controller: it plays on this machine the cutscene that its server half
// starts (message 93, or 92 with profiling), made from the first such message, catches it up to the
// server's time and updates and draws it every frame until it ends or a stop (4) arrives.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Entity_Renderable.h"

class Tavik_Cutscene;
struct Tavik_Message;

class Tavik_ClientEntity_CutsceneController : public Tavik_Entity_Renderable {
public:
    static constexpr uint16_t kClassification = 3;
    static constexpr uint16_t kMessageStop = 4;
    static constexpr uint16_t kMessageIgnored = 94;

    // Takes its GUID as every client entity does (the GUID of the message being turned into it).
    Tavik_ClientEntity_CutsceneController();
    ~Tavik_ClientEntity_CutsceneController() override;

    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;
    void Render() override;
    void RenderShadow() override {}
    bool LOSTest(const Tavik_LOS_InputData*, Tavik_LOS_OutputData*) override { return false; }
    void SetEntityCurrentlyMoving(bool) override {}

    Tavik_Cutscene* GetCutscene() const { return m_pxCutscene; }
    bool IsBound() const { return m_bBound; }
    bool IsDriving() const { return m_bDriving; }
    uint32_t GetCutsceneHash() const { return m_uCutsceneHash; }

private:
    Tavik_Cutscene* Refresh();

    Tavik_Cutscene* m_pxCutscene = nullptr;
    bool m_bBound = false;
    bool m_bDriving = false;
    uint32_t m_uCutsceneHash = 0;
};
