// Rumble effects: a chain of steps, each a shaped ramp between two strength levels played at a rate
// and repeated a number of times. Effects and steps live in handle pools that grow in blocks of 16.
#pragma once

#include "engine/core/Tavik_Base.h"

#include <new>

// The shape of a step; input v from 0 to 1. Any other value behaves as flat.
enum RUMBLE_BASE_EFFECT : int32_t {
    RUMBLE_BASE_EFFECT_FLAT = 0,       // 1.0 whatever v is
    RUMBLE_BASE_EFFECT_LINEAR = 1,     // v
    RUMBLE_BASE_EFFECT_QUADRATIC = 2,  // v x v
    RUMBLE_BASE_EFFECT_SINE = 3,       // sin(v x pi / 2)
    RUMBLE_BASE_EFFECT_BUMP = 4,       // 0.5 at both ends, 1.0 in the middle
};

// Adjustments of a step's shape (bits).
enum RUMBLE_ADJUST : uint32_t {
    RUMBLE_ADJUST_NONE = 0,
    RUMBLE_ADJUST_REVERSE_INPUT = 1,  // v becomes 1 - v before the shape
    RUMBLE_ADJUST_INVERT_OUTPUT = 2,  // the shaped value s becomes 1 - s
};

// A pool of objects addressed by stable signed handles (block base plus index, -1 meaning none). It
// grows a block at a time without limit; entries may be freed while the pool is walked.
template <typename T>
class Tavik_RumbleHandlePool {
public:
    static constexpr int32_t BLOCK_SIZE = 16;

    Tavik_RumbleHandlePool() = default;
    ~Tavik_RumbleHandlePool() {
        while (m_pxFirst != nullptr) {
            Block* const pxNext = m_pxFirst->m_pxNext;
            delete m_pxFirst;
            m_pxFirst = pxNext;
        }
    }
    Tavik_RumbleHandlePool(const Tavik_RumbleHandlePool&) = delete;
    Tavik_RumbleHandlePool& operator=(const Tavik_RumbleHandlePool&) = delete;

    // A fresh (value-initialised) entry and its handle, or null and -1 when the pool cannot grow.
    T* Allocate(int32_t* piHandle) {
        Block* pxBlock = m_pxFirst;
        while (pxBlock != nullptr && pxBlock->m_iUsed == BLOCK_SIZE) {
            pxBlock = pxBlock->m_pxNext;
        }
        if (pxBlock == nullptr) {
            pxBlock = new (std::nothrow) Block;
            if (pxBlock == nullptr) {
                if (piHandle != nullptr) {
                    *piHandle = -1;
                }
                return nullptr;
            }
            pxBlock->m_iBase = m_iBlockCount * BLOCK_SIZE;
            ++m_iBlockCount;
            if (m_pxLast != nullptr) {
                m_pxLast->m_pxNext = pxBlock;
            } else {
                m_pxFirst = pxBlock;
            }
            m_pxLast = pxBlock;
        }
        for (int32_t iIndex = 0; iIndex < BLOCK_SIZE; ++iIndex) {
            if (!pxBlock->m_abUsed[iIndex]) {
                pxBlock->m_abUsed[iIndex] = true;
                ++pxBlock->m_iUsed;
                pxBlock->m_axEntries[iIndex] = T{};
                if (piHandle != nullptr) {
                    *piHandle = pxBlock->m_iBase + iIndex;
                }
                return &pxBlock->m_axEntries[iIndex];
            }
        }
        return nullptr;  // not reached: the block had room
    }

    // The entry of a handle in use, or null.
    T* Get(int32_t iHandle) const {
        if (iHandle < 0) {
            return nullptr;
        }
        for (Block* pxBlock = m_pxFirst; pxBlock != nullptr; pxBlock = pxBlock->m_pxNext) {
            if (iHandle < pxBlock->m_iBase + BLOCK_SIZE && iHandle >= pxBlock->m_iBase) {
                const int32_t iIndex = iHandle - pxBlock->m_iBase;
                return pxBlock->m_abUsed[iIndex] ? &pxBlock->m_axEntries[iIndex] : nullptr;
            }
        }
        return nullptr;
    }

    void Release(int32_t iHandle) {
        if (iHandle < 0) {
            return;
        }
        for (Block* pxBlock = m_pxFirst; pxBlock != nullptr; pxBlock = pxBlock->m_pxNext) {
            if (iHandle < pxBlock->m_iBase + BLOCK_SIZE && iHandle >= pxBlock->m_iBase) {
                const int32_t iIndex = iHandle - pxBlock->m_iBase;
                if (pxBlock->m_abUsed[iIndex]) {
                    pxBlock->m_abUsed[iIndex] = false;
                    --pxBlock->m_iUsed;
                }
                return;
            }
        }
    }

    void ReleaseAll() {
        for (Block* pxBlock = m_pxFirst; pxBlock != nullptr; pxBlock = pxBlock->m_pxNext) {
            for (bool& bUsed : pxBlock->m_abUsed) {
                bUsed = false;
            }
            pxBlock->m_iUsed = 0;
        }
    }

    // Calls fnVisit(entry, handle) for every entry in use, block by block in pool order. The visit may
    // release any entry, the visited one included.
    template <typename Visit>
    void ForEach(Visit&& fnVisit) {
        for (Block* pxBlock = m_pxFirst; pxBlock != nullptr; pxBlock = pxBlock->m_pxNext) {
            for (int32_t iIndex = 0; iIndex < BLOCK_SIZE; ++iIndex) {
                if (pxBlock->m_abUsed[iIndex]) {
                    fnVisit(pxBlock->m_axEntries[iIndex], pxBlock->m_iBase + iIndex);
                }
            }
        }
    }

    uint32_t GetCount() const {
        uint32_t uCount = 0;
        for (Block* pxBlock = m_pxFirst; pxBlock != nullptr; pxBlock = pxBlock->m_pxNext) {
            uCount += static_cast<uint32_t>(pxBlock->m_iUsed);
        }
        return uCount;
    }

private:
    struct Block {
        T m_axEntries[BLOCK_SIZE] = {};
        bool m_abUsed[BLOCK_SIZE] = {};
        int32_t m_iUsed = 0;
        int32_t m_iBase = 0;
        Block* m_pxNext = nullptr;
    };

    Block* m_pxFirst = nullptr;
    Block* m_pxLast = nullptr;
    int32_t m_iBlockCount = 0;
};

struct Tavik_Rumble_Step {
    RUMBLE_BASE_EFFECT m_eBaseEffect = RUMBLE_BASE_EFFECT_FLAT;
    uint32_t m_uAdjust = RUMBLE_ADJUST_NONE;
    float m_fEndLevel = 0.0f;    // the level when the shaped value is 1
    float m_fStartLevel = 0.0f;  // the level when the shaped value is 0
    float m_fRate = 0.0f;        // passes per second
    int32_t m_iRepeats = 0;      // passes before the next step; 0 repeats for ever
    Tavik_Rumble_Step* m_pxNext = nullptr;

    // The level at progress fV (clamped to 0 .. 1) through one pass.
    float GetLevel(float fV) const;
};

class Tavik_Rumble {
public:
    using Pool = Tavik_RumbleHandlePool<Tavik_Rumble>;
    using StepPool = Tavik_RumbleHandlePool<Tavik_Rumble_Step>;

    // A new effect with its first step (effect rate 1.0); its handle, or -1 when a pool cannot grow.
    static int32_t CreateTavikRumble(RUMBLE_BASE_EFFECT eBaseEffect, uint32_t uAdjust, float fEndLevel,
                                     float fStartLevel, float fRate, int32_t iRepeats);
    // Appends a step after the effect's last; nothing when the step cannot be allocated or the handle
    // names no effect.
    static void AddRumbleStep(int32_t iHandle, RUMBLE_BASE_EFFECT eBaseEffect, uint32_t uAdjust, float fEndLevel,
                              float fStartLevel, float fRate, int32_t iRepeats);
    // The effect of a handle, or null for -1 or an unknown handle.
    static Tavik_Rumble* GetRumblePointer(int32_t iHandle);

    float m_fRate = 1.0f;  // multiplies every step's rate
    Tavik_Rumble_Step* m_pxFirstStep = nullptr;

    static Pool* s_pxDynamicRumbleList;
    static StepPool* s_pxDynamicRumbleStepList;
};

// The effect of the console's single rumble motor; templates and playing rumbles refer to it.
struct Tavik_Platform_Rumble {
    Tavik_Rumble* m_pxRumble = nullptr;
};
