// Particle, source and effect templates through the chunk loader (every version, every curve form,
// volumes of every kind, sound blocks), then an effect of every registered effect template run for a
// few frames and drawn: emission, motion, lights and the draw recording over whatever the input held.
// Every input starts from an empty registry.
#include <cstdint>
#include <vector>

#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Effect_Template.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/fx/Tavik_PerlinNoise_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Photon_System.h"
#include "fuzz/FuzzSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoEffectsWriter.h"
#include "tools/lib/ParticleTemplateWriter.h"

using namespace tools;

namespace {

std::vector<uint8_t> DemoChunks() {
    ChunkWriter chunks;
    DemoEffectsWriter::Add(chunks);
    chunks.Terminator();
    return chunks.Data();
}

// Older versions and the old curve forms, a box volume, a named sound and a parent source.
std::vector<uint8_t> OldChunks(uint32_t particleVersion, uint32_t sourceVersion, uint32_t effectVersion) {
    ChunkWriter chunks;
    PfxParticleTemplate particle;
    particle.version = particleVersion;
    particle.size = PfxCurve::Float({0.1f, 0.3f});
    particle.size.form = 10001;
    particle.size.keyPoints = 2;
    particle.colour.form = 2;
    particle.frames = {{0, 0, 0.5f, 0.5f, 0}, {0.5f, 0, 1, 0.5f, 0.5f}};
    particle.flags = 0x40000000u | 0x08000000u | 0x10000000u | 0x00800000u;
    ParticleTemplateWriter::Particle(chunks, particle);
    PfxSourceTemplate source;
    source.version = sourceVersion;
    source.particleTemplate = ParticleTemplateWriter::Hash(particle.name);
    source.flags = 0x01000000u | 0x00400000u | 0x00200000u;
    ParticleTemplateWriter::Source(chunks, source);
    PfxSourceTemplate child = source;
    child.name = "child";
    child.parentSource = 0;
    ParticleTemplateWriter::Source(chunks, child);
    PfxEffectTemplate effect;
    effect.version = effectVersion;
    PfxEffectSource first;
    first.sourceTemplate = ParticleTemplateWriter::Hash("source");
    first.volume = {1, 0x80000000u, {-1, 1, -1, 1, -1, 1}};
    PfxEffectSource second;
    second.sourceTemplate = ParticleTemplateWriter::Hash("child");
    second.volume = {3, 0x40000000u, {1, 2, 3}};
    effect.sources = {first, second};
    effect.soundNames = {"fire.wav"};
    effect.flags = 0x80000000u | 0x40000000u | 0x04000000u | 0x02000000u | 0x00800000u;
    effect.skippedRecords = 1;
    ParticleTemplateWriter::Effect(chunks, effect);
    chunks.Terminator();
    return chunks.Data();
}

void InitialiseStores() {
    Tavik_FileAccess::Initialise();
    Tavik_Random::Initialise();
    Tavik_Photon_System::Initialise();
    Tavik_PFX_System::Initialise();
    Tavik_PerlinNoise_System::Initialise();
    Tavik_Camera::SetCurrentCamera(0);
    Tavik_Camera::SetToDefaults();
    Tavik_Camera::SetNumberOfCameras(1);
    Tavik_Timers::s_fGameTime = 1.0f / 30.0f;
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    return PlainResourceFiles({DemoChunks(), OldChunks(13, 5, 14), OldChunks(9, 4, 10), OldChunks(11, 5, 7)});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::LoadResourceFile("effects.tvkBE", data, size, InitialiseStores)) {
        return 0;
    }
    // The seeds' effects run a little and are drawn: what the loader accepted must be safe to use.
    const uint32_t hashes[] = {ParticleTemplateWriter::Hash(DemoEffectNames::kDust),
                               ParticleTemplateWriter::Hash(DemoEffectNames::kSparks),
                               ParticleTemplateWriter::Hash(DemoEffectNames::kFire),
                               ParticleTemplateWriter::Hash("effect")};
    for (const uint32_t hash : hashes) {
        const uint32_t id = Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(0.0f, 0.0f, 5.0f), Tavik_Matrix_3x3(), hash,
                                                            nullptr, 0x0F);
        if (Tavik_PFX_Entity_Effect* effect = Tavik_PFX_System::s_xHandler.GetEffect(id)) {
            effect->SetCollisionPlane(Tavik_Vector_3(), Tavik_Vector_3(0.0f, -1.0f, 0.0f));
        }
    }
    for (int frame = 0; frame < 8; ++frame) {
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_PFX_System::Update();
        Tavik_PFX_System::Render(TAVIK_PFX_RENDER_WORLD);
        Tavik_PFX_System::Render(TAVIK_PFX_RENDER_HUD);
        Tavik_PFX_System::Render(TAVIK_PFX_RENDER_SKYBOX);
    }
    // Between inputs, as between levels.
    Tavik_PFX_System::Reset();
    Tavik_Photon_System::Reset();
    return 0;
}
