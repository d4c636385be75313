/*
 * Reads one particle template from its chunk and hands it to the particle system under the hash in
 * the first extra header word.
 */
#include "engine/fx/Tavik_Chunk_PFX_ParticleTemp.h"

#include <new>

#include "engine/fx/Tavik_PFX_Particle_Template.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"

bool Tavik_Chunk_PFX_ParticleTemp::Process(Tavik_Chunk_Stream& xStream) {
    if (!Tavik_SkipChunkString(xStream)) {
        return false;
    }
    Tavik_PFX_Particle_Template* const pxTemplate = new (std::nothrow) Tavik_PFX_Particle_Template;
    if (pxTemplate == nullptr) {
        return false;
    }
    if (!pxTemplate->Read(xStream, m_xHeader.GetVersion())) {
        delete pxTemplate;
        return false;
    }
    // A negative result leaves ownership here, so the template is deleted; the chunk itself was
    // read, hence true.
    if (Tavik_PFX_System::AddParticleTemplate(m_xHeader.GetExtraWord(0), pxTemplate) < 0) {
        delete pxTemplate;
    }
    return true;
}
