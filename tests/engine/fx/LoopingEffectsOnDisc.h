// Looping effect templates on a scratch disc, loaded as a level's resource file is: the disc, the file
// system and the particle system are started first, then one particle and one source template and an
// effect of that source for each name and key given are written to the file and read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "console/disc.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/fx/Tavik_PerlinNoise_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ParticleTemplateWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

inline void LoadLoopingEffects(tools::ScratchDisc& disc, const char* file, const char* sourceName,
                               std::initializer_list<std::pair<const char*, uint32_t>> effects) {
    console::disc::SetFolder(disc.Path());
    Tavik_FileAccess::Initialise();
    Tavik_PFX_System::ClearAllEffects();
    Tavik_PFX_System::Initialise();
    Tavik_PerlinNoise_System::Initialise();
    tools::ChunkWriter chunks;
    tools::ParticleTemplateWriter::Particle(chunks, tools::PfxParticleTemplate{});
    tools::PfxSourceTemplate source;
    source.name = sourceName;
    source.particleTemplate = tools::ParticleTemplateWriter::Hash("particle");
    tools::ParticleTemplateWriter::Source(chunks, source);
    for (const auto& [name, key] : effects) {
        tools::PfxEffectTemplate effect;
        effect.name = name;
        tools::PfxEffectSource entry;
        entry.sourceTemplate = tools::ParticleTemplateWriter::Hash(sourceName);
        effect.sources = {entry};
        effect.flags = 0x40000000u;  // looping
        tools::ParticleTemplateWriter::Effect(chunks, effect, key);
    }
    chunks.Terminator();
    disc.WriteFile(file, tools::ResourceFileWriter::Store(chunks.Data(), tools::ResourceFileWriter::Storage::Plain));
    ASSERT_TRUE(LoadTavikFile(file));
}
