// One controller slot's key values: a float per controller key for the current and the previous
// sample. The console half derives the real controller class and fills the values; this base is
// never created on its own.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Controller {
public:
    // Allocates and zeroes both key arrays and registers the controller in its registry slot (0 to 3).
    // When the arrays cannot be allocated the controller has no keys and every key reads 0.0.
    Tavik_Controller(uint32_t uSlot, uint32_t uKeyCount);
    // Frees the arrays and clears the registry slot.
    virtual ~Tavik_Controller();

    Tavik_Controller(const Tavik_Controller&) = delete;
    Tavik_Controller& operator=(const Tavik_Controller&) = delete;

    // Any current value above 0.0.
    virtual bool HasAnyKeyBeenPressed() const;
    // Any key above 0.0 now that was not above 0.0 in the previous sample.
    virtual bool DebouncedHasAnyKeyBeenPressed() const;
    // Fills the current values (the console half); empty in the base.
    virtual void Platform_Update();

    // The previous values take the current ones, then the console half takes a new sample.
    void Update();

    // A key at or beyond the key count reads 0.0.
    float GetKeyValue(uint32_t uKey) const;
    float GetPreviousKeyValue(uint32_t uKey) const;

    uint32_t m_uSlot;
    uint32_t m_uKeyCount;
    float* m_pfCurrentValues;
    float* m_pfPreviousValues;
};
