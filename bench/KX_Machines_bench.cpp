// The machines that fight alone, at their busiest.
// BM_Machines_WorstFrame: frames (1/30 s) of 10 awake pill boxes (woken and risen, searching once a second,
// tracking and firing bursts at the hostile actors before them through clear sight lines) and a twin-turret machine whose two turrets sweep and fire, among 100
// standing actors: half of the player's side behind the machine (outside its turrets' cone, so every
// search walks the whole registry), half hostile to it about the pill boxes. Each frame: every actor's
// update, every pill box's, the machine's server half (both turrets: the registry walk, the sweep, the
// bursts) and its client twin's update and draw (the turret models turned, their guns, the body posed,
// which the server's turrets need). 300 frames (ten seconds, ten searches per pill box). Counters:
// `worst_of_frame_budget`, the slowest frame's share of 33.3 ms (a search second lands on it), and
// `of_frame_budget`, the mean frame's share.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "bench/BenchStandingActor.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/machines/KX_ClientEntity_Zizadozor.h"
#include "game/machines/KX_ServerEntity_PillBox.h"
#include "game/machines/KX_ServerEntity_Zizadozor.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/OneBoneSkin.h"

namespace {

constexpr int kActors = 100;
constexpr int kPillBoxes = 10;
constexpr int kFrames = 300;
constexpr float kFrameStep = 1.0f / 30.0f;
constexpr double kFrameBudgetSeconds = 1.0 / 30.0;
constexpr uint32_t kFirstActor = 49000;
constexpr uint32_t kFirstPillBox = 49200;
constexpr uint32_t kMachine = 49300;

// A pill box whose sight lines are clear: the bench has no level to block them, and the line-of-sight
// test proper needs the actors' client halves. So each search ends on a target and the pill boxes fire.
class ClearSightPillBox : public KX_ServerEntity_PillBox {
public:
    explicit ClearSightPillBox(uint32_t guid)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_PillBox(guid) {}

protected:
    bool LineOfSightHits(const Tavik_Vector_3& /*gun*/, const Tavik_Vector_3& /*direction*/, float /*range*/,
                         uint32_t /*target*/) const override {
        return true;
    }
};

// A one-bone skin with the given markers on its bone.
void MakeSkin(uint32_t hash, const std::vector<std::pair<uint32_t, Tavik_Vector_3>>& markers = {}) {
    const std::string name = tools::NameForHash(hash, "machine_", "");
    Tavik_Hierarchy_Skin* const skin = tools::NewOneBoneSkin(name.c_str());
    if (skin == nullptr) {
        return;
    }
    skin->m_fRadius = 6.0f;
    skin->m_iNumMarkers = static_cast<int32_t>(markers.size());
    skin->m_pxMarkers = markers.empty() ? nullptr : new Tavik_Hierarchy_Marker_Point[markers.size()];
    for (size_t index = 0; index < markers.size(); ++index) {
        skin->m_pxMarkers[index].m_xPos = markers[index].second;
        skin->m_pxMarkers[index].m_iBoneIndex = 0;
        skin->m_pxMarkers[index].m_uNameHash = markers[index].first;
    }
}

// A looping one-second clip of one still bone.
void MakeClip(uint32_t hash) {
    const std::string name = tools::NameForHash(hash, "machine_clip_", "");
    Tavik_Hierarchy_Anim* clip = nullptr;
    if (!Tavik_Animation_System::s_xHandler.NewAnimation(name.c_str(), clip) || clip == nullptr) {
        return;
    }
    clip->m_xName.Set(name.c_str());
    clip->m_fDuration = 1.0f;
    clip->m_iNumBones = 1;
    if (clip->AllocatePlainTracks(1) && clip->m_pxBoneAnims[0].Allocate(1, true)) {
        clip->m_pxBoneAnims[0].m_pxKeys[0].m_fTime = 0.0f;
    }
}

void BM_Machines_WorstFrame(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Animation_System::Initialise();
    KX_Upgradeable_Object::Initialise();
    Tavik_Timers::s_fGameTime = kFrameStep;
    Tavik_Timers::s_fLocalScaledTime = 0.0f;
    using Twin = KX_ClientEntity_Zizadozor;
    MakeSkin(Twin::kSkin, {{Twin::kTurret0Bone, Tavik_Vector_3(2.0f, -4.0f, 1.0f)},
                           {Twin::kTurret1Bone, Tavik_Vector_3(-2.0f, -4.0f, 1.0f)}});
    MakeSkin(Twin::kExtraSkin);
    MakeSkin(Twin::kTurretSkin);
    MakeClip(Twin::kAnimation);

    std::vector<KX_ServerEntity_Actor*> actors;
    for (int index = 0; index < kActors; ++index) {
        const float column = static_cast<float>(index % 10);
        const float row = static_cast<float>(index / 10);
        // The player's side behind the machine (it faces +z), the others among the pill boxes ahead.
        const bool playerSide = index % 2 == 0;
        const Tavik_Vector_3 place = playerSide ? Tavik_Vector_3(column * 4.0f - 18.0f, 0.0f, -10.0f - row * 3.0f)
                                                : Tavik_Vector_3(column * 6.0f - 27.0f, 0.0f, 20.0f + row * 4.0f);
        const uint32_t guid = kFirstActor + static_cast<uint32_t>(index);
        actors.push_back(new BenchStandingActor(guid, place, playerSide ? 0 : 4));
    }
    std::vector<KX_ServerEntity_PillBox*> pillBoxes;
    for (int index = 0; index < kPillBoxes; ++index) {
        auto* const pillBox = new ClearSightPillBox(kFirstPillBox + static_cast<uint32_t>(index));
        pillBox->SetAllegianceGroup(1);
        pillBox->SetPosition(Tavik_Vector_3(static_cast<float>(index) * 6.0f - 27.0f, 0.0f, 35.0f));
        Tavik_Message activate;
        activate.m_usID = KX_ServerEntity_AutomatedTurret::kMessageActivate;
        pillBox->HandleMessage(&activate);
        pillBox->SetWakeDelay(0.0f);
        pillBoxes.push_back(pillBox);
    }
    auto* const machine = new KX_ServerEntity_Zizadozor(kMachine);
    Tavik_Entity_System::NextClientGuid = kMachine;
    auto* const twin = new Twin();
    for (uint32_t turret = 0; turret < 2; ++turret) {
        machine->GetTurret(turret).SetSweepFire(true);
    }

    double worst = 0.0;
    double worstAfterFirst = 0.0;
    double total = 0.0;
    uint64_t frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_Timers::s_fLocalScaledTime += kFrameStep;
        for (KX_ServerEntity_Actor* actor : actors) {
            actor->Update();
        }
        for (KX_ServerEntity_PillBox* pillBox : pillBoxes) {
            pillBox->Update();
        }
        machine->Update();
        twin->Update();
        twin->Render();
        Tavik_Entity_System::FlushDestroyList();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, seconds);
        if (frames > 0) {
            worstAfterFirst = std::max(worstAfterFirst, seconds);
        }
        total += seconds;
        ++frames;
    }
    state.counters["worst_of_frame_budget"] = worst / kFrameBudgetSeconds;
    state.counters["worst_later_of_frame_budget"] = worstAfterFirst / kFrameBudgetSeconds;
    int withTarget = 0;
    for (const KX_ServerEntity_PillBox* pillBox : pillBoxes) {
        withTarget += pillBox->HasTarget() ? 1 : 0;
    }
    state.counters["pill_boxes_aiming"] = withTarget;
    state.counters["of_frame_budget"] = frames == 0 ? 0.0 : total / static_cast<double>(frames) / kFrameBudgetSeconds;
    state.counters["turret_firing"] =
        machine->GetTurret(0).GetWeapon() != nullptr && machine->GetTurret(0).GetWeapon()->IsFiring() ? 1.0 : 0.0;
    benchmark::DoNotOptimize(machine->GetTurret(0).GetYaw());
    Tavik_Entity_System::DestroyAllEntities();
    Tavik_Animation_System::Reset();
}
BENCHMARK(BM_Machines_WorstFrame)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
