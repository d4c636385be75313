// Internal to the graphics stand-in: combiner programs specialised to one set-up. The state that shapes
// a fragment (lighting channels, texture coordinates, combiner stages, swap tables, alpha compare) is
// reduced to a key; a program written for that key does straight-line work where the general shader
// loops over eight stages and branches on every input, which is most of a software renderer's time.
// Values that change from draw to draw (colours, matrices, alpha references) stay uniforms, so one
// program serves every draw of its set-up.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/graphics_executor.h"

namespace console::gfx::detail {

// The set-up a specialised program is written for. Only bytes, no padding, and every field is
// normalised (unused stages and coordinates are zero), so equal set-ups compare and hash equal.
struct CombinerKey {
    static constexpr uint8_t kNone = 0xFF;  // no map, no texture coordinate

    struct Stage {
        uint8_t texCoord = kNone;  // 0-7, or kNone: coordinate (0, 0)
        uint8_t map = kNone;       // 0-7, or kNone: the texture reads as white
        uint8_t colour = 2;        // 0 or 1: that channel; 2: zero
        uint8_t colourIn[4] = {15, 15, 15, 15};
        uint8_t alphaIn[4] = {7, 7, 7, 7};
        uint8_t colourOp[4] = {};  // subtract, bias, scale, clamp
        uint8_t alphaOp[4] = {};
        uint8_t out[2] = {};       // colour and alpha register
        uint8_t konstSel[2] = {};  // colour and alpha selection
        uint8_t swap[2] = {};      // raster and texture swap table
    };

    uint8_t numChans = 0;               // 0-2
    uint8_t chanLighting[4] = {};       // per control: colour 0, alpha 0, colour 1, alpha 1
    uint8_t chanMaterialSource[4] = {};  // 1: the vertex colour, 0: the material register
    uint8_t numTexGens = 0;              // 0-8
    uint8_t texGenSource[8] = {};
    uint8_t numStages = 1;  // 1-16
    Stage stages[kMaxTevStages];
    uint8_t swapTables[4][4] = {};
    uint8_t alphaCompare[3] = {7, 0, 7};  // compare 0, combining op, compare 1
    // 1 when every vertex has w = 1 (an orthographic projection): colours and coordinates are then
    // interpolated without the per-pixel perspective divide, which gives the same values.
    uint8_t affine = 0;

    bool operator==(const CombinerKey& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};
static_assert(sizeof(CombinerKey::Stage) == 25 && sizeof(CombinerKey) == 1 + 4 + 4 + 1 + 8 + 1 + kMaxTevStages * 25 + 16 + 3 + 1,
              "the key must have no padding");

uint64_t HashCombinerKey(const CombinerKey& key);

using HostString = std::basic_string<char, std::char_traits<char>, MallocAllocator<char>>;

// The GLSL of a key's program. Both stages declare the general shader's attribute locations and use
// its uniform names for what they keep (uProjection, uRegister, uKonst, uAlphaCompare ...); the
// fragment stage's samplers are uMap0 to uMap7, one per map the stages read.
// The vertex shaders' shared start: the version line, the vertex attributes and the uniforms that every
// combiner program and the general shader read.
extern const char* const kCombinerVertexHeader;
// After the header, in every vertex stage: the lighting channels with the hardware lights (Channel), the
// texture-coordinate generation through the texture matrices (TexGen), and the eye depth fog reads.
extern const char* const kCombinerVertexFunctions;
// In every fragment stage: the fog (ApplyFog) by the eye depth.
extern const char* const kCombinerFogFunction;
HostString CombinerVertexSource(const CombinerKey& key);
HostString CombinerFragmentSource(const CombinerKey& key);

// Programs by key, built on first request and kept for the executor's life. A set-up whose program
// cannot be built (or that comes once the cache is full) gets null, and the caller draws it with the
// general shader; a failed build is remembered, so it is not tried again at every draw. The table is
// allocated once, off the game's heap, and a lookup allocates nothing.
template <typename Program>
class ShaderCache {
public:
    explicit ShaderCache(uint32_t capacity) : capacity_(capacity) {
        uint32_t slots = 16;
        while (slots < capacity * 2) {
            slots *= 2;
        }
        slots_.resize(slots);
    }

    // build(key, &program) makes the program and says whether it could.
    template <typename Build>
    const Program* Find(const CombinerKey& key, Build&& build) {
        const uint64_t hash = HashCombinerKey(key);
        const size_t mask = slots_.size() - 1;
        for (size_t index = static_cast<size_t>(hash) & mask;; index = (index + 1) & mask) {
            Slot& slot = slots_[index];
            if (!slot.used) {
                if (size_ >= capacity_) {
                    return nullptr;
                }
                slot.used = true;
                slot.hash = hash;
                slot.key = key;
                slot.built = build(key, &slot.program);
                ++size_;
                return slot.built ? &slot.program : nullptr;
            }
            if (slot.hash == hash && slot.key == key) {
                return slot.built ? &slot.program : nullptr;
            }
        }
    }

    // Set-ups met so far (built or failed).
    uint32_t Size() const { return size_; }

    template <typename Visit>
    void ForEachBuilt(Visit&& visit) {
        for (Slot& slot : slots_) {
            if (slot.used && slot.built) {
                visit(slot.program);
            }
        }
    }

private:
    struct Slot {
        bool used = false;
        bool built = false;
        uint64_t hash = 0;
        CombinerKey key;
        Program program{};
    };
    uint32_t capacity_;
    uint32_t size_ = 0;
    std::vector<Slot, MallocAllocator<Slot>> slots_;
};

}  // namespace console::gfx::detail
