#include "game/actors/KX_Animation_System.h"

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"

Tavik_Hierarchy_Anim* KX_Animation_System::s_pxStandardRestAnim = nullptr;

namespace {

// One bone at rest: a single identity key at time 0 with the zero position; the clip lasts no time.
bool BuildRestAnim(Tavik_Hierarchy_Anim& clip) {
    clip.m_xName.Set(KX_Animation_System::kStandardRestAnimName);
    clip.m_iNumBones = 1;
    clip.m_fDuration = 0.0f;
    if (!clip.AllocatePlainTracks(1)) {
        return false;
    }
    Tavik_Hierarchy_Bone_Anim& track = clip.m_pxBoneAnims[0];
    if (!track.Allocate(1, true)) {
        return false;
    }
    track.m_pxKeys[0].m_xOri.SetIdentity();
    track.m_pxKeys[0].m_fTime = 0.0f;
    track.m_pxPositions[0] = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    return clip.MakeCompressedKeyFrames();
}

}  // namespace

void KX_Animation_System::Initialise() {
    Tavik_Hierarchy_Anim* clip = nullptr;
    // The front end's background layer initialises again while a level's registry may still hold the
    // clip: the one already there is taken as it is, and a second copy is never built.
    const bool created = Tavik_Animation_System::s_xHandler.NewAnimation(kStandardRestAnimName, clip);
    if (clip == nullptr) {
        return;
    }
    if (created) {
        BuildRestAnim(*clip);
    }
    s_pxStandardRestAnim = clip;
}

void KX_Animation_System::Shutdown() { s_pxStandardRestAnim = nullptr; }
