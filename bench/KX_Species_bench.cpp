// One client frame of 150 enemy and creature actors of mixed species against the same frame of 150 plain
// humanoids, on the same 24-bone skeleton, anim table and five attachments each. One iteration is one
// frame: every actor's client update (the species' own anim choices, the Rivu breath and tank, the EMP's
// device and zap, the sniper's beams, the Dovure's shield, the suits' and creatures' state machines) and
// then its posing pass. The crowd walks, runs and stands in turns; the species' flags (aiming, alarm,
// defending, crouching behind a shield) come and go so that their own paths run.
//
// BM_Species_Frame_150 (the mixed crowd) and BM_Species_Frame_150_Humanoids (the reference): counter
// `of_frame_budget`, the share of a 33.3 ms frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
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
#include "game/actors/KX_ClientActor_ArmouredSupport.h"
#include "game/actors/KX_ClientActor_ArmouredTactical.h"
#include "game/actors/KX_ClientActor_Divuro.h"
#include "game/actors/KX_ClientActor_Dovure.h"
#include "game/actors/KX_ClientActor_Duzarer.h"
#include "game/actors/KX_ClientActor_EMP.h"
#include "game/actors/KX_ClientActor_Rat.h"
#include "game/actors/KX_ClientActor_RivuInfantryman.h"
#include "game/actors/KX_ClientActor_RivuSergeant.h"
#include "game/actors/KX_ClientActor_RivuSniper.h"
#include "game/actors/KX_ClientActor_RivuZovadazman.h"
#include "game/actors/KX_ClientActor_Spider.h"

namespace {

constexpr uint32_t kFirstGuid = 56000;
// With twelve makers the crowd does not divide evenly: 150 is 12 x 12 + 6, so the first six
// species in the list get 13 actors and the other six get 12.
constexpr uint32_t kActors = 150;
constexpr uint32_t kAttachmentsEach = 5;
constexpr int kBones = 24;
constexpr float kFrameStep = 1.0f / 30.0f;
constexpr double kFrameBudgetSeconds = 1.0 / 30.0;
// Ten seconds of game time at 1/30 s a step, run before the clock starts so that the crowd's first
// frames stay out of the measurement.
constexpr int kWarmUpFrames = 300;
constexpr uint32_t kStates = 6;
constexpr uint32_t kPrimaries = 140;
// Layer 0 of a table entry holds the primary clip, so only layers 1 to 11 have layer clips.
constexpr uint32_t kLayers = 12;
constexpr uint32_t kPoseFlags = Tavik_Hierarchy_System::RENDERFLAG_NO_SOUNDS |
                                Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY |
                                Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES;
const char* const kSkinName = "bench_species";
const char* const kGearName = "bench_species_gear";
// The order matters twice: a name's place picks the bone its marker sits on and, plus one, the
// attachment number the gear is added under.
const char* const kMarkers[kAttachmentsEach] = {"hand_right", "backpack", "helmet", "belt_left", "belt_right"};
// Flags the species act on: aiming (47, 48), the alarm (56), defending (37), holding the shield (58).
constexpr uint32_t kSpeciesFlags[] = {47, 48, 56, 37, 58, 39, 51};

// What every bench actor does each frame, whatever its species.
class Stepped {
public:
    virtual ~Stepped() = default;
    virtual void Step(uint32_t frame) = 0;
    // Gives the entity behind the interface without a cast, so that actors of unrelated template
    // types can share one vector.
    virtual KX_ClientEntity_Actor& Actor() = 0;
};

// The species with the pose the server would send made up from its index and the frame.
template <class Species>
class BenchActor final : public Species, public Stepped {
public:
    // No GUID passes through here; RunCrowd sets NextClientGuid just before each construction
    // instead.
    explicit BenchActor(uint32_t index) : m_uIndex(index) {}

    // Everything is worked out from the index and the frame number, with no random source, so each
    // run plays the same motion. The 0.37 s offset per index spreads the actors over the cycle: at
    // frame 0, index 0 is at 0 s and walks, index 10 is at 3.7 s and runs, index 20 is at 7.4 s
    // and stands with a flag set.
    void Step(uint32_t frame) override {
        const float time = static_cast<float>(frame) * kFrameStep + static_cast<float>(m_uIndex) * 0.37f;
        const float phase = std::fmod(time, 12.0f);
        float speed = 0.0f;
        const float heading = 0.3f * std::sin(0.2f * time);
        // A twelve-second cycle: three seconds at 1.2, three at 4.5, then six standing still.
        if (phase < 3.0f) {
            speed = 1.2f;
        } else if (phase < 6.0f) {
            speed = 4.5f;
        }
        m_xVelocity = Tavik_Vector_3(speed * std::sin(heading), 0.0f, speed * std::cos(heading));
        // The facing swings up to 0.9 rad to either side of the heading, so a moving actor mostly
        // does not look exactly where it is going.
        m_xFacing.FromEuler(Tavik_Euler_3(0.0f, heading + 0.9f * std::sin(0.7f * time), 0.0f));
        // Standing, one species flag at a time for two seconds of every six.
        const bool flagged = phase >= 6.0f && std::fmod(time, 6.0f) < 2.0f;
        // All the flags are cleared first, so at most one of them is set after a step and none
        // outlasts its window.
        for (const uint32_t flag : kSpeciesFlags) {
            this->GetAnimFlags().ClearFlag(flag);
        }
        if (flagged) {
            // The choice moves on every 180 frames (6 s) of the shared frame count, not of the
            // actor's own shifted time, so it can change inside a window. Index 1 is flagged from
            // 5.63 s to 7.63 s: up to frame 179 it takes entry 1 (flag 48), from frame 180 entry 2
            // (flag 56).
            this->GetAnimFlags().AddFlag(kSpeciesFlags[(m_uIndex + frame / 180) % std::size(kSpeciesFlags)]);
        }
    }
    KX_ClientEntity_Actor& Actor() override { return *this; }

    // These two overrides hand the made-up motion to the species' code. The position is not
    // overridden, and Step does not change it, so the velocity is only reported here.
    void GetCurrentVelocity(Tavik_Vector_3& velocity) const override { velocity = m_xVelocity; }
    Tavik_Matrix_3x3 GetCurrentOrientation() const override { return m_xFacing; }

private:
    uint32_t m_uIndex;
    Tavik_Vector_3 m_xVelocity{0.0f, 0.0f, 0.0f};
    Tavik_Matrix_3x3 m_xFacing;
};

// Registers a looping clip with the animation system and fills it in. Callers use the result only
// as a success test, because the table refers to clips by the hash of their name.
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
        // The y part is 1 for every bone, so the vector never has zero length when it is
        // normalised. Bone 7 gives (1, 1, 2).
        const Tavik_Vector_3 axis = Tavik_Vector_3(float(bone % 3), 1.0f, float(bone % 5)).Normalised();
        for (int key = 0; key < kKeys; ++key) {
            // Key times run from 0 to 1 whatever the clip's duration, and kKeys must stay above 1
            // for the division.
            const float keyTime = float(key) / float(kKeys - 1);
            track.m_pxKeys[key].m_fTime = keyTime;
            // The angle goes through one full sine over the clip, so the last key repeats the
            // first and the loop closes without a jump. Adding the bone number shifts each bone's
            // swing by one radian from the bone before it.
            track.m_pxKeys[key].m_xOri.FromAxisAngle(axis, swing * std::sin(6.2831853f * keyTime + bone));
        }
        // Written for every bone although only bone 0 passes true to Allocate, so this relies on
        // each track having room for at least one position.
        track.m_pxPositions[0].Set(0.0f, -0.1f, 0.0f);
    }
    return clip;
}

// A chain of 24 bones with legs on 17-19 and 20-22, the five gear markers, and a table whose every
// primary and layer has a clip (24 primaries and 11 layers shared round the 140 numbers).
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
    for (int bone = 0; bone < kBones; ++bone) {
        // The root gets -1, meaning no parent, and every parent comes before its children.
        skin->m_piParentIndices[bone] = bone - 1;
        skin->m_pxRestFrames[bone].m_xPos.Set(0.0f, -0.1f, 0.0f);
    }
    skin->m_pxRestFrames[0].m_xPos.Set(0.0f, -1.05f, 0.0f);
    // Cuts the chain at both hips and hangs them on the root. Bone 23 keeps 22 as its parent, so
    // it extends the second leg.
    for (const int hip : {17, 20}) {
        skin->m_piParentIndices[hip] = 0;
    }
    skin->m_iNumMarkers = kAttachmentsEach;
    skin->m_pxMarkers = new Tavik_Hierarchy_Marker_Point[kAttachmentsEach];
    for (uint32_t marker = 0; marker < kAttachmentsEach; ++marker) {
        // Gives bones 4, 7, 10, 13 and 16, all on the chain above the legs. More markers would
        // land on the legs, and an eighth would ask for bone 25, past the end of the skeleton.
        skin->m_pxMarkers[marker].m_iBoneIndex = static_cast<int32_t>(4 + 3 * marker);
        skin->m_pxMarkers[marker].m_uNameHash = Tavik_GetHashID(kMarkers[marker]);
        skin->m_pxMarkers[marker].m_xName.Set(kMarkers[marker]);
        skin->m_pxMarkers[marker].m_xPos.Set(0.05f, 0.0f, 0.1f);
    }
    // Has to come after the parents and rest frames are final, the two hips included, since the
    // rest pose is derived from them.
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

    // The table is filed under the hash of the skin's name, the same hash each actor is
    // initialised with.
    Tavik_AnimTable* const table =
        Tavik_AnimTable_System::s_xHandler.AddNewTable(Tavik_GetHashID(kSkinName), kPrimaries, kLayers);
    if (table == nullptr) {
        return false;
    }
    constexpr uint32_t kClips = 24;
    for (uint32_t clip = 0; clip < kClips; ++clip) {
        if (MakeClip("species_p" + std::to_string(clip), kBones, 1.0f + 0.05f * float(clip), 0.3f) == nullptr) {
            return false;
        }
    }
    for (uint32_t layer = 1; layer < kLayers; ++layer) {
        if (MakeClip("species_l" + std::to_string(layer), kBones, 0.6f, 0.1f) == nullptr) {
            return false;
        }
    }
    for (uint32_t state = 0; state < kStates; ++state) {
        if (!table->EnsureStateGrid(state)) {
            return false;
        }
        for (uint32_t anim = 0; anim < kPrimaries; ++anim) {
            // Primary numbers wrap round the clips: anim 30 uses species_p6. The state makes no
            // difference, so whichever state a species asks for, it finds an entry.
            table->SetEntry(state, anim, 0, Tavik_GetHashID(("species_p" + std::to_string(anim % kClips)).c_str()));
            for (uint32_t layer = 1; layer < kLayers; ++layer) {
                table->SetEntry(state, anim, layer, Tavik_GetHashID(("species_l" + std::to_string(layer)).c_str()));
            }
        }
    }
    table->m_uNumStates = kStates;
    return true;
}

using Maker = std::function<Stepped*(uint32_t index)>;

// Hides the species behind one function type, so RunCrowd need not be a template. The pointer
// returned is to the Stepped base; the actors are not deleted through it but go with
// DestroyAllEntities.
template <class Species>
Maker MakerOf() {
    return [](uint32_t index) -> Stepped* { return new BenchActor<Species>(index); };
}

// Updates the whole crowd before posing any of it. Step must come before Update, so that the
// species' code reads this frame's velocity, facing and flags.
void Frame(std::vector<Stepped*>& actors, uint32_t frame) {
    ++Tavik_Timers::s_uFrameNumber;
    for (Stepped* const actor : actors) {
        actor->Step(frame);
        actor->Actor().Update();
    }
    for (Stepped* const actor : actors) {
        KX_ClientEntity_Actor& body = actor->Actor();
        if (body.GetPosableAnimation() != nullptr) {
            body.GetPosableAnimation()->Update(body.GetCurrentPosition(), body.GetBodyOrientation(), kFrameStep,
                                               kPoseFlags);
        }
    }
}

void RunCrowd(benchmark::State& state, const std::vector<Maker>& makers) {
    const BenchEntityWorld world;
    Tavik_Animation_System::Initialise();
    // The timers are globals that outlive this run, so their values are kept and put back at the
    // end.
    const float savedStep = Tavik_Timers::s_fGameTime;
    const float savedScale = Tavik_Timers::s_fGameTimeScale;
    Tavik_Timers::s_fGameTime = kFrameStep;
    Tavik_Timers::s_fGameTimeScale = 1.0f;

    std::vector<Stepped*> actors;
    bool ready = MakeCharacter();
    // If the character could not be built, no actor is made, but the teardown below still runs.
    for (uint32_t index = 0; ready && index < kActors; ++index) {
        Tavik_Entity_System::NextClientGuid = kFirstGuid + index;
        Stepped* const actor = makers[index % makers.size()](index);
        actors.push_back(actor);
        KX_ClientEntity_Actor& body = actor->Actor();
        // Rows of fifteen, two units apart: index 31 stands at (2, 0, 4).
        body.Initialise(Tavik_Vector_3(float(index % 15) * 2.0f, 0.0f, float(index / 15) * 2.0f), 0.0f, 100.0f,
                        Tavik_GetHashID(kSkinName));
        body.SetInvisibleFlag(false);
        if (body.GetAttachments() == nullptr) {
            continue;
        }
        for (uint32_t gear = 0; gear < kAttachmentsEach; ++gear) {
            auto* const model = new Tavik_Animation(kGearName);
            // Attachment numbers start at 1. On success the model is left to the attachment
            // system; on refusal it still belongs to this loop and is deleted.
            if (!body.GetAttachments()->AddAttachment(body.GetPosableAnimation(), gear + 1,
                                                      Tavik_GetHashID(kMarkers[gear]), model)) {
                delete model;
            }
        }
    }

    if (!ready) {
        state.SkipWithError("could not build the crowd");
    } else {
        uint32_t frame = 0;
        for (; frame < kWarmUpFrames; ++frame) {
            Frame(actors, frame);
        }
        uint64_t frames = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            // The count carries on from the warm-up, so the motion continues without a jump.
            Frame(actors, frame++);
            ++frames;
        }
        // Wall time, not CPU time. 100 frames in 0.5 s are 5 ms each, a share of 0.15.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["of_frame_budget"] =
            frames == 0 ? 0.0 : seconds / static_cast<double>(frames) / kFrameBudgetSeconds;
    }

    // The crowd goes before the skin it is posed on; the world tears down the rest.
    Tavik_Entity_System::DestroyAllEntities();
    // Clears the pose statics before the skins are reset, so that no pointer from this crowd's
    // posing is carried into the next benchmark.
    Tavik_Hierarchy_System::s_pxSkin = nullptr;
    Tavik_Hierarchy_System::s_pxTweenStorage = nullptr;
    Tavik_Hierarchy_System::s_pxPos = nullptr;
    Tavik_Hierarchy_System::s_pxOri = nullptr;
    Tavik_Animation_System::Reset();
    Tavik_Timers::s_fGameTime = savedStep;
    Tavik_Timers::s_fGameTimeScale = savedScale;
}

void BM_Species_Frame_150(benchmark::State& state) {
    RunCrowd(state, {MakerOf<KX_ClientActor_RivuInfantryman>(), MakerOf<KX_ClientActor_RivuSergeant>(),
                     MakerOf<KX_ClientActor_RivuZovadazman>(), MakerOf<KX_ClientActor_RivuSniper>(),
                     MakerOf<KX_ClientActor_Divuro>(), MakerOf<KX_ClientActor_Dovure>(), MakerOf<KX_ClientActor_EMP>(),
                     MakerOf<KX_ClientActor_ArmouredSupport>(), MakerOf<KX_ClientActor_ArmouredTactical>(),
                     MakerOf<KX_ClientActor_Rat>(), MakerOf<KX_ClientActor_Spider>(), MakerOf<KX_ClientActor_Duzarer>()});
    state.SetLabel("ref=BM_Species_Frame_150_Humanoids");
}
BENCHMARK(BM_Species_Frame_150)->Unit(benchmark::kMicrosecond);

// One maker fills the whole crowd. Places, motion, flags and gear follow the same index rules as
// in the mixed run, so the difference in time comes from the species.
void BM_Species_Frame_150_Humanoids(benchmark::State& state) { RunCrowd(state, {MakerOf<KX_ClientActor_Human>()}); }
BENCHMARK(BM_Species_Frame_150_Humanoids)->Unit(benchmark::kMicrosecond);

}  // namespace
