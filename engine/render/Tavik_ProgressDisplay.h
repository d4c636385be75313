// The base of the objects that show loading progress: the loading screen (and the chunk loader while a
// level loads) feeds it a progress value from 0.0 to 1.0 and redraws it when it reports a visible change.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_ProgressDisplay {
public:
    explicit Tavik_ProgressDisplay(float fStartValue = 0.0f) : m_fValue(fStartValue), m_fStartValue(fStartValue) {}
    virtual ~Tavik_ProgressDisplay() = default;

    // Every concrete display draws itself; the base has nothing to draw.
    virtual void Render() {}
    // Takes a new value; returns whether the display changed so that a frame should be drawn. The
    // base stores the value and answers no.
    virtual bool Update(float fValue) {
        m_fValue = fValue;
        return false;
    }
    // Back to the start value (0 unless constructed with another).
    virtual void Reset() { m_fValue = m_fStartValue; }

    float GetValue() const { return m_fValue; }

protected:
    float m_fValue;
    float m_fStartValue;
};
