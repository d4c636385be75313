// One animated character's per-frame bone work: a 60-bone skin playing a looped primary clip with two
// one-shots blended on top (weights 0.5 and 0.3), each clip 30 keys per bone. One iteration is one frame
// of the instance: the timers step, the three clips are sampled and blended into the pose and the bones
// are converted to model space, as a visible character costs once per frame.
//
// BM_BoneEvaluation_60Bones: clips in the compressed store (as the compressed clip chunks load).
// BM_BoneEvaluation_60Bones_Plain: the same clips in the plain store.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Timers.h"

namespace {

constexpr int kBones = 60;
constexpr int kKeysPerBone = 30;
constexpr uint32_t kFrameFlags = Tavik_Hierarchy_System::RENDERFLAG_NO_SOUNDS |
                                 Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY |
                                 Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES;

// A spine of ten bones with five ten-bone limbs hanging off it, every bone 0.2 from its parent.
Tavik_Hierarchy_Skin* MakeSkin() {
    Tavik_Hierarchy_Skin* skin = nullptr;
    if (!Tavik_Animation_System::s_xHandler.NewSkin("bench_skin_60", skin) || skin == nullptr) {
        return nullptr;
    }
    skin->m_iNumBones = kBones;
    skin->m_uNumSmoothSkinRecords = 1;
    skin->m_piParentIndices = new int32_t[kBones];
    skin->m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[kBones];
    skin->m_pxRestPos = new Tavik_Vector_3[kBones];
    skin->m_pxRestOri = new Tavik_Matrix_3x3[kBones];
    for (int bone = 0; bone < kBones; ++bone) {
        int parent = bone - 1;
        if (bone >= 10) {
            const int limb = (bone - 10) / 10;
            parent = (bone - 10) % 10 == 0 ? 2 * limb : bone - 1;
        }
        skin->m_piParentIndices[bone] = bone == 0 ? -1 : parent;
        skin->m_pxRestFrames[bone].m_xPos.Set(0.0f, -0.2f, 0.0f);
    }
    skin->CalculateRestPose();
    skin->m_fRadius = 2.0f;
    return skin;
}

// Every bone swings about its own axis with its own phase over the clip.
Tavik_Hierarchy_Anim* MakeClip(const char* name, float phase, bool compressed) {
    Tavik_Hierarchy_Anim* clip = nullptr;
    if (!Tavik_Animation_System::s_xHandler.NewAnimation(name, clip) || clip == nullptr) {
        return nullptr;
    }
    clip->m_xName.Set(name);
    clip->m_fDuration = 1.2f;
    clip->m_iNumBones = kBones;
    if (!clip->AllocatePlainTracks(kBones)) {
        return nullptr;
    }
    for (int bone = 0; bone < kBones; ++bone) {
        Tavik_Hierarchy_Bone_Anim& track = clip->m_pxBoneAnims[bone];
        if (!track.Allocate(kKeysPerBone, bone != 0)) {
            return nullptr;
        }
        const Tavik_Vector_3 axis = Tavik_Vector_3(float(bone % 3), 1.0f, float(bone % 5)).Normalised();
        for (int key = 0; key < kKeysPerBone; ++key) {
            const float time = float(key) / float(kKeysPerBone - 1);
            track.m_pxKeys[key].m_fTime = time;
            track.m_pxKeys[key].m_xOri.FromAxisAngle(axis, 0.6f * std::sin(6.2831853f * time + phase + bone));
            if (bone == 0) {
                track.m_pxPositions[key].Set(0.0f, 0.05f * std::sin(12.566371f * time), 0.0f);
            }
        }
        if (bone != 0) {
            track.m_pxPositions[0].Set(0.0f, -0.2f, 0.0f);
        }
    }
    if (compressed) {
        if (!clip->MakeCompressedKeyFrames()) {
            return nullptr;
        }
        clip->AllocatePlainTracks(0);  // a compressed chunk carries no plain tracks
    }
    return clip;
}

void RunBoneEvaluation(benchmark::State& state, bool compressed) {
    Tavik_Hierarchy_Skin* const skin = MakeSkin();
    Tavik_Hierarchy_Anim* const walk = MakeClip("bench_walk", 0.0f, compressed);
    Tavik_Hierarchy_Anim* const aim = MakeClip("bench_aim", 1.0f, compressed);
    Tavik_Hierarchy_Anim* const breathe = MakeClip("bench_breathe", 2.0f, compressed);
    if (skin == nullptr || walk == nullptr || aim == nullptr || breathe == nullptr) {
        Tavik_Animation_System::s_xHandler.ReleaseAll();
        state.SkipWithError("could not build the skin and clips");
        return;
    }
    {
        Tavik_Animation instance(skin->m_uNameHash);
        instance.StartAnim2(walk->m_uNameHash, TAVIK_ANIM_LOOPED, 0.0f, 0.0f);
        const int aimHandle = instance.AddOneShotAnim2(aim->m_uNameHash, 0.5f, TAVIK_ANIM_LOOPED, 0.0f);
        const int breatheHandle = instance.AddOneShotAnim2(breathe->m_uNameHash, 0.3f, TAVIK_ANIM_LOOPED, 0.0f);
        if (aimHandle < 0 || breatheHandle < 0) {
            state.SkipWithError("one-shots not started");
        } else {
            const Tavik_Vector_3 position(0.0f, 0.0f, 10.0f);
            const Tavik_Matrix_3x3 orientation;
            const uint32_t savedFrame = Tavik_Timers::s_uFrameNumber;
            for (auto _ : state) {
                ++Tavik_Timers::s_uFrameNumber;
                instance.Update(position, orientation, 1.0f / 30.0f, kFrameFlags);
                Tavik_Hierarchy_System::BonesToWorldspaceFromTweenStorage();
                benchmark::DoNotOptimize(Tavik_Hierarchy_System::s_axBonePos[kBones - 1]);
                benchmark::ClobberMemory();
            }
            Tavik_Timers::s_uFrameNumber = savedFrame;
            state.counters["bones_per_s"] =
                benchmark::Counter(double(state.iterations()) * kBones, benchmark::Counter::kIsRate);
        }
    }
    Tavik_Hierarchy_System::s_pxSkin = nullptr;
    Tavik_Hierarchy_System::s_pxTweenStorage = nullptr;
    Tavik_Hierarchy_System::s_pxPos = nullptr;
    Tavik_Hierarchy_System::s_pxOri = nullptr;
    Tavik_Animation_System::s_xHandler.ReleaseAll();
}

void BM_BoneEvaluation_60Bones(benchmark::State& state) { RunBoneEvaluation(state, true); }
void BM_BoneEvaluation_60Bones_Plain(benchmark::State& state) { RunBoneEvaluation(state, false); }

}  // namespace

BENCHMARK(BM_BoneEvaluation_60Bones);
BENCHMARK(BM_BoneEvaluation_60Bones_Plain);
