// One client frame of a crowd of humanoids: 150 soldiers on a 24-bone skeleton, each carrying five
// animated attachments on five markers. One iteration is one frame: every humanoid's client update (anim
// state, gait by speed and direction, layers, body blend, hip and head twist, scrambled voice, attachment
// poses) and then its posing pass (bones, the two leg chains, the attachments' bones), as the render pass
// poses every visible actor once. The crowd walks, jogs, runs, backs off and stands in turns, aims now and
// then and looks around, so that gaits, states and layers change during the run.
//
// BM_Humanoid_Frame_150: counters `of_frame_budget` (share of a 33.3 ms frame) and `allocations_per_frame`
// (global operator new calls in one frame, counted after warm-up; the humanoids promise 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Human.h"

// ---- Allocation counting ---------------------------------------------------------------------------------------
// Every global allocation of the bench binary goes through here; only the measured frames read the count.
// The memory comes from malloc, which the runtime's own operator delete hands back to free.

namespace {
std::atomic<uint64_t> g_uAllocations{0};

// Kept out of line so that the compiler does not pair the runtime's delete with a malloc it can see.
[[gnu::noinline]] void* CountedAllocate(std::size_t size) {
    g_uAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

void* operator new(std::size_t size) {
    void* const memory = CountedAllocate(size);
    if (memory == nullptr) {
        std::abort();
    }
    return memory;
}
void* operator new[](std::size_t size) {
    void* const memory = CountedAllocate(size);
    if (memory == nullptr) {
        std::abort();
    }
    return memory;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }

namespace {

constexpr uint32_t kFirstGuid = 52000;
constexpr uint32_t kHumans = 150;
constexpr uint32_t kAttachmentsEach = 5;
constexpr int kBones = 24;
constexpr float kFrameStep = 1.0f / 30.0f;
constexpr double kFrameBudgetSeconds = 1.0 / 30.0;
constexpr int kWarmUpFrames = 300;
constexpr uint32_t kStates = 6;
constexpr uint32_t kPrimaries = 25;
constexpr uint32_t kLayers = 11;
constexpr uint32_t kPoseFlags = Tavik_Hierarchy_System::RENDERFLAG_NO_SOUNDS |
                                Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY |
                                Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES;
const char* const kSkinName = "bench_human";
const char* const kGearName = "bench_gear";
const char* const kMarkers[kAttachmentsEach] = {"hand_right", "backpack", "helmet", "belt_left", "belt_right"};

// The humanoid with the pose the server would send made up from its index and the frame: it walks,
// jogs, runs, backs away and stands in turns, looks around and aims now and then.
class BenchHuman : public KX_ClientActor_Human {
public:
    explicit BenchHuman(uint32_t index) : m_uIndex(index) {}

    void Step(uint32_t frame) {
        const float time = static_cast<float>(frame) * kFrameStep + static_cast<float>(m_uIndex) * 0.37f;
        const float phase = std::fmod(time, 12.0f);
        float speed = 0.0f;
        float heading = 0.3f * std::sin(0.2f * time);
        if (phase < 3.0f) {
            speed = 1.2f;
        } else if (phase < 5.0f) {
            speed = 2.8f;
        } else if (phase < 7.0f) {
            speed = 4.5f;
        } else if (phase < 9.0f) {
            speed = 1.5f;
            heading += 3.14159265f;  // backing away
        }
        m_xVelocity = Tavik_Vector_3(speed * std::sin(heading), 0.0f, speed * std::cos(heading));
        m_xFacing.FromEuler(Tavik_Euler_3(0.2f * std::sin(time), heading + 0.9f * std::sin(0.7f * time), 0.0f));
        // Aiming bursts and a throw now and then.
        if (std::fmod(time, 7.0f) < 0.5f) {
            GetAnimFlags().AddFlag(55);
        } else {
            GetAnimFlags().ClearFlag(55);
        }
        if (std::fmod(time, 9.0f) < 0.2f) {
            GetAnimFlags().AddFlag(40);
        } else {
            GetAnimFlags().ClearFlag(40);
        }
    }

    void GetCurrentVelocity(Tavik_Vector_3& velocity) const override { velocity = m_xVelocity; }
    Tavik_Matrix_3x3 GetCurrentOrientation() const override { return m_xFacing; }

private:
    uint32_t m_uIndex;
    Tavik_Vector_3 m_xVelocity{0.0f, 0.0f, 0.0f};
    Tavik_Matrix_3x3 m_xFacing;
};

Tavik_Hierarchy_Anim* MakeClip(const std::string& name, int bones, float seconds, float swing) {
    Tavik_Hierarchy_Anim* clip = nullptr;
    if (!Tavik_Animation_System::s_xHandler.NewAnimation(name.c_str(), clip) || clip == nullptr) {
        return nullptr;
    }
    clip->m_xName.Set(name.c_str());
    clip->m_fDuration = seconds;
    clip->m_iNumBones = bones;
    if (!clip->AllocatePlainTracks(bones)) {
        return nullptr;
    }
    constexpr int kKeys = 8;
    for (int bone = 0; bone < bones; ++bone) {
        Tavik_Hierarchy_Bone_Anim& track = clip->m_pxBoneAnims[bone];
        if (!track.Allocate(kKeys, bone == 0)) {
            return nullptr;
        }
        const Tavik_Vector_3 axis = Tavik_Vector_3(float(bone % 3), 1.0f, float(bone % 5)).Normalised();
        for (int key = 0; key < kKeys; ++key) {
            const float keyTime = float(key) / float(kKeys - 1);
            track.m_pxKeys[key].m_fTime = keyTime;
            track.m_pxKeys[key].m_xOri.FromAxisAngle(axis, swing * std::sin(6.2831853f * keyTime + bone));
        }
        track.m_pxPositions[0].Set(0.0f, -0.1f, 0.0f);
    }
    return clip;
}

// A pelvis, a spine and arms of 16 bones, two legs (17-19 and 20-22, hip, knee, ankle) and a head; the
// five markers sit on the spine and the right arm.
bool MakeCharacter() {
    Tavik_Hierarchy_Skin* skin = nullptr;
    if (!Tavik_Animation_System::s_xHandler.NewSkin(kSkinName, skin) || skin == nullptr) {
        return false;
    }
    skin->m_iNumBones = kBones;
    skin->m_piParentIndices = new int32_t[kBones];
    skin->m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[kBones];
    skin->m_pxRestPos = new Tavik_Vector_3[kBones];
    skin->m_pxRestOri = new Tavik_Matrix_3x3[kBones];
    Tavik_Quat down;
    down.FromAxisAngle(Tavik_Vector_3(0.0f, 0.0f, 1.0f), 1.5707963f);
    for (int bone = 0; bone < kBones; ++bone) {
        skin->m_piParentIndices[bone] = bone - 1;
        skin->m_pxRestFrames[bone].m_xPos.Set(0.0f, -0.1f, 0.0f);
    }
    skin->m_pxRestFrames[0].m_xPos.Set(0.0f, -1.05f, 0.0f);
    for (const int hip : {17, 20}) {
        skin->m_piParentIndices[hip] = 0;
        skin->m_pxRestFrames[hip] = {{hip == 17 ? 0.2f : -0.2f, 0.0f, 0.0f}, down};
        skin->m_pxRestFrames[hip + 1].m_xPos.Set(0.5f, 0.0f, 0.0f);
        skin->m_pxRestFrames[hip + 2].m_xPos.Set(0.5f, 0.0f, 0.0f);
    }
    skin->m_piParentIndices[23] = 16;
    skin->m_iNumMarkers = kAttachmentsEach;
    skin->m_pxMarkers = new Tavik_Hierarchy_Marker_Point[kAttachmentsEach];
    for (uint32_t marker = 0; marker < kAttachmentsEach; ++marker) {
        skin->m_pxMarkers[marker].m_iBoneIndex = static_cast<int32_t>(4 + 3 * marker);
        skin->m_pxMarkers[marker].m_uNameHash = Tavik_GetHashID(kMarkers[marker]);
        skin->m_pxMarkers[marker].m_xName.Set(kMarkers[marker]);
        skin->m_pxMarkers[marker].m_xPos.Set(0.05f, 0.0f, 0.1f);
    }
    skin->CalculateRestPose();
    skin->m_fRadius = 2.0f;

    Tavik_Hierarchy_Skin* gear = nullptr;
    if (!Tavik_Animation_System::s_xHandler.NewSkin(kGearName, gear) || gear == nullptr) {
        return false;
    }
    gear->m_iNumBones = 2;
    gear->m_piParentIndices = new int32_t[2]{-1, 0};
    gear->m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[2];
    gear->m_pxRestPos = new Tavik_Vector_3[2];
    gear->m_pxRestOri = new Tavik_Matrix_3x3[2];
    gear->m_pxRestFrames[1].m_xPos.Set(0.0f, 0.0f, 0.3f);
    gear->CalculateRestPose();
    gear->m_fRadius = 0.5f;

    Tavik_AnimTable* const table =
        Tavik_AnimTable_System::s_xHandler.AddNewTable(Tavik_GetHashID(kSkinName), kPrimaries, kLayers);
    if (table == nullptr) {
        return false;
    }
    for (uint32_t anim = 0; anim < kPrimaries; ++anim) {
        if (MakeClip("bench_p" + std::to_string(anim), kBones, 1.0f + 0.05f * float(anim), 0.3f) == nullptr) {
            return false;
        }
    }
    for (uint32_t layer = 1; layer < kLayers; ++layer) {
        if (MakeClip("bench_l" + std::to_string(layer), kBones, 0.6f, 0.1f) == nullptr) {
            return false;
        }
    }
    for (uint32_t state = 0; state < kStates; ++state) {
        for (uint32_t anim = 0; anim < kPrimaries; ++anim) {
            // Aiming states have clips of their own for the gaits, so a state change swaps clips.
            const uint32_t clipAnim = (state == 2 && anim < 11) ? (anim + 11) % kPrimaries : anim;
            table->SetEntry(state, anim, 0, Tavik_GetHashID(("bench_p" + std::to_string(clipAnim)).c_str()));
            for (uint32_t layer = 1; layer < kLayers; ++layer) {
                table->SetEntry(state, anim, layer, Tavik_GetHashID(("bench_l" + std::to_string(layer)).c_str()));
            }
        }
    }
    return true;
}

void Frame(std::vector<BenchHuman*>& humans, uint32_t frame) {
    ++Tavik_Timers::s_uFrameNumber;
    for (BenchHuman* const human : humans) {
        human->Step(frame);
        human->Update();
    }
    for (BenchHuman* const human : humans) {
        human->GetPosableAnimation()->Update(human->GetCurrentPosition(), human->GetBodyOrientation(), kFrameStep,
                                             kPoseFlags);
    }
}

void BM_Humanoid_Frame_150(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Animation_System::Initialise();
    const float savedStep = Tavik_Timers::s_fGameTime;
    const float savedScale = Tavik_Timers::s_fGameTimeScale;
    Tavik_Timers::s_fGameTime = kFrameStep;
    Tavik_Timers::s_fGameTimeScale = 1.0f;

    std::vector<BenchHuman*> humans;
    bool ready = MakeCharacter();
    for (uint32_t index = 0; ready && index < kHumans; ++index) {
        Tavik_Entity_System::NextClientGuid = kFirstGuid + index;
        BenchHuman* const human = new BenchHuman(index);
        humans.push_back(human);
        human->Initialise(Tavik_Vector_3(float(index % 15) * 2.0f, 0.0f, float(index / 15) * 2.0f), 0.0f, 100.0f,
                          Tavik_GetHashID(kSkinName));
        human->SetInvisibleFlag(false);
        for (uint32_t gear = 0; gear < kAttachmentsEach; ++gear) {
            auto* const model = new Tavik_Animation(kGearName);
            if (!human->GetAttachments()->AddAttachment(human->GetPosableAnimation(), gear + 1,
                                                        Tavik_GetHashID(kMarkers[gear]), model)) {
                delete model;
                ready = false;
            }
        }
    }

    if (!ready) {
        state.SkipWithError("could not build the crowd");
    } else {
        uint32_t frame = 0;
        for (; frame < kWarmUpFrames; ++frame) {
            Frame(humans, frame);
        }
        uint64_t frames = 0;
        uint64_t allocations = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            const uint64_t before = g_uAllocations.load(std::memory_order_relaxed);
            Frame(humans, frame++);
            allocations += g_uAllocations.load(std::memory_order_relaxed) - before;
            ++frames;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["of_frame_budget"] =
            frames == 0 ? 0.0 : seconds / static_cast<double>(frames) / kFrameBudgetSeconds;
        state.counters["allocations_per_frame"] =
            frames == 0 ? 0.0 : static_cast<double>(allocations) / static_cast<double>(frames);
    }

    // The crowd goes before the skin it is posed on; the world tears down the rest.
    Tavik_Entity_System::DestroyAllEntities();
    Tavik_Hierarchy_System::s_pxSkin = nullptr;
    Tavik_Hierarchy_System::s_pxTweenStorage = nullptr;
    Tavik_Hierarchy_System::s_pxPos = nullptr;
    Tavik_Hierarchy_System::s_pxOri = nullptr;
    Tavik_Animation_System::Reset();
    Tavik_Timers::s_fGameTime = savedStep;
    Tavik_Timers::s_fGameTimeScale = savedScale;
}
BENCHMARK(BM_Humanoid_Frame_150)->Unit(benchmark::kMicrosecond);

}  // namespace
