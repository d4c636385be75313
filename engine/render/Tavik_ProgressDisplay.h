// The base of the objects that show loading progress: the loading screen (and the chunk loader while a
// level loads) feeds it a progress value from 0.0 to 1.0 and redraws it when it reports a visible change.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/resource/Tavik_LoadingProgress.h"

class Tavik_ProgressDisplay : public Tavik_LoadingProgress {
public:
    explicit Tavik_ProgressDisplay(float fStartValue = 0.0f) : m_fValue(fStartValue), m_fStartValue(fStartValue) {}
    ~Tavik_ProgressDisplay() override = default;

    // Every concrete display draws itself; the base has nothing to draw.
    virtual void Render() {}
    // Takes a new value; returns whether the display changed so that a frame should be drawn. The
    // base stores the value and answers no.
    bool Update(float fValue) override {
        m_fValue = fValue;
        return false;
    }
    // Back to the start value (0 unless constructed with another).
    virtual void Reset() { m_fValue = m_fStartValue; }

    float GetValue() const { return m_fValue; }

    // ---- For the chunk loader ---------------------------------------------------------------------
    float GetProgress() const override { return m_fValue; }
    // A frame of its own between the renderer's frame start and end.
    void DrawFrame(void (*pfnRender)()) override;

protected:
    float m_fValue;
    float m_fStartValue;
};
