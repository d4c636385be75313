// The game's beam templates: weapon tracers, the snipers' aim beams, the pill box and decap launcher
// beams and the three segment textures of electric arcs. Their tile handles are filled at start-up.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/fx/Tavik_Beam_System.h"

class KX_BeamTemplates {
public:
    static constexpr uint32_t kNumTemplates = 13;
    enum : uint32_t {
        DEFAULT_TRACER = 0,
        GALA_RIFLE_TRACER = 1,
        ASSAULT_RIFLE_TRACER = 2,
        DODEZA_RIFLE_TRACER = 3,
        RIVU_SNIPER_THICK = 4,
        RIVU_SNIPER_THIN = 5,
        DIVURO_THICK = 6,
        DIVURO_THIN = 7,
        PILL_BOX = 8,
        DECAP_LAUNCHER = 9,
        ELECTRIC_ARC_FIRST = 10,
    };

    static Tavik_Beam_Template s_axTemplates[kNumTemplates];
};
