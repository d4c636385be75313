// Coronas: glow sprites kept in a pool by int handle. Owners (lights, attachments) create one, set its
// fields and let the corona system draw it.
// Partly built: the pool and the record fields owners set are real; drawing (the visibility probe and the
// sprite pass) and the per-frame update join with the rest of the visual effects.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Corona {
public:
    static constexpr uint32_t FLAG_HIDDEN = 0x00000001u;
    static constexpr uint32_t FLAG_UPDATED_THIS_FRAME = 0x00000002u;
    static constexpr uint32_t FLAG_IGNORES_DISTANCE = 0x00000004u;
    static constexpr uint32_t FLAG_LINKED_TO_MODULES = 0x01000000u;
    static constexpr uint32_t FLAG_PLACED_BY_ATTACHMENT = 0x40000000u;
    static constexpr uint32_t FLAG_PLACED_BY_ATTACHMENT_THIS_FRAME = 0x20000000u;
    static constexpr uint32_t kMaxModules = 4;

    // Recomputes which level modules the corona stands in after it moved (0xFFFF ends a shorter list).
    void CalculateModuleList();
    // Moves the corona; one linked to level modules has its module list recomputed when it actually moved.
    void SetPosition(const Tavik_Vector_3& position);

    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xDirection{0.0f, 0.0f, 1.0f};
    float m_fSize = 1.0f;
    int32_t m_iTextureIndex = -1;
    float m_afColour[3] = {1.0f, 1.0f, 1.0f};
    uint32_t m_uFlags = 0;
    uint16_t m_ausModules[kMaxModules] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
};

class Tavik_Corona_Handler {
public:
    static constexpr int kMaxCoronas = 128;

    // A fresh record's handle; -1 when the pool is full.
    int CreateCorona();
    // A new corona copied from handle; -1 when handle is not live or the pool is full.
    int CopyCorona(int handle);
    // Frees the corona (a handle that is not live is ignored) and sets the handle to -1.
    void DestroyCorona(int& handle);
    // The record of a live handle; null for -1 or a freed handle.
    Tavik_Corona* GetCorona(int handle);
    // Frees every corona (between levels).
    void Reset();
    int GetNumLive() const;

private:
    Tavik_Corona m_axCoronas[kMaxCoronas];
    bool m_abLive[kMaxCoronas] = {};
};

class Tavik_Corona_System {
public:
    static void Initialise();
    static void Shutdown();
    // Frees every corona (between levels).
    static void Reset();
    // The sprite pass is not built yet.
    static void Render();
    static Tavik_Corona_Handler s_xHandler;
};
