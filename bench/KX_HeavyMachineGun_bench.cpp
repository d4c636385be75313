// Lines of sight against heavy machine gun emplacements: 50 free guns on a 10 x 5 grid (12 apart), each
// with its low-detail model (a post, a swivel and a barrel), and 60 rays from behind the field aimed within
// 0.9 of a gun's pivot, so that every ray crosses boxes; one iteration tests every ray against every gun,
// the nearest hit kept per ray. The bare one-bone skins here pose with a bounding sphere that rejects the
// rays, so the first benchmark measures the box pass and each crossed gun posing and rejecting its model.
// BM_HeavyMachineGun_LOS_BoxThenModel: each gun's own test (its box, then its posed model).
// BM_HeavyMachineGun_LOS_BoxesOnly_Floor: the lower bound, the same rays against the same boxes alone.
// Counters: hits (rays that hit a gun, per iteration; 0 for the models here).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/machines/KX_ClientEntity_HeavyMachineGunEmplacement.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/OneBoneSkin.h"

namespace {

using Gun = KX_ClientEntity_HeavyMachineGunEmplacement;

constexpr uint32_t kFirstGun = 46000;
constexpr int kColumns = 10;
constexpr int kRows = 5;
constexpr float kSpacing = 12.0f;
constexpr int kRays = 60;
const Tavik_Vector_3 kBoxHalfSize(4.0f, 3.0f, 4.0f);

// One bone whose section box is the part's body.
void MakeOneBoneSkin(uint32_t hash, const Tavik_Bounding_Box& body) {
    const std::string name = tools::NameForHash(hash, "hmg_", "");
    Tavik_Hierarchy_Skin* const skin = tools::NewOneBoneSkin(name.c_str());
    if (skin == nullptr) {
        return;
    }
    skin->m_pxSectionBBs = new Tavik_Hierarchy_SectionBoundingBox[1];
    skin->m_pxSectionBBs[0].m_xBB = body;
    skin->m_pxSectionBBs[0].m_uFlags = Tavik_Hierarchy_SectionBoundingBox::FLAG_VALID;
}

class GunField : private BenchEntityWorld {
public:
    GunField() {
        Tavik_Animation_System::Initialise();
        // A post to the floor, a swivel and a barrel, as on the demo disc.
        MakeOneBoneSkin(Gun::kLowBaseSkin, Tavik_Bounding_Box(-0.45f, 0.45f, 0.0f, 1.1f, -0.45f, 0.45f));
        MakeOneBoneSkin(Gun::kLowSwivelSkin, Tavik_Bounding_Box(-0.2f, 0.2f, -0.12f, 0.05f, -0.2f, 0.2f));
        MakeOneBoneSkin(Gun::kLowGunSkin, Tavik_Bounding_Box(-0.14f, 0.14f, -0.14f, 0.08f, -0.45f, 1.3f));
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                Tavik_Message create{};
                create.m_usClassification = Gun::kClassification;
                Tavik_Entity_System::NextClientGuid = kFirstGun + static_cast<uint32_t>(m_axGuns.size());
                Gun* const gun = new Gun(create);
                gun->TeleportTo(Tavik_Vector_3(kSpacing * static_cast<float>(column), -1.1f,
                                               kSpacing * static_cast<float>(row)),
                                Tavik_Matrix_3x3());
                gun->SetupAnims();
                m_axGuns.push_back(gun);
            }
        }
        std::mt19937 generator(80);
        std::uniform_real_distribution<float> spread(-6.0f, 6.0f);
        std::uniform_int_distribution<int> pick(0, kColumns * kRows - 1);
        std::uniform_real_distribution<float> near(-0.9f, 0.9f);
        for (int ray = 0; ray < kRays; ++ray) {
            Tavik_LOS_InputData input;
            input.m_xOrigin = Tavik_Vector_3(spread(generator) * 10.0f, -1.5f, -20.0f + spread(generator));
            const Tavik_Vector_3 target = m_axGuns[static_cast<size_t>(pick(generator))]->GetCurrentPosition() +
                                          Tavik_Vector_3(near(generator), 0.4f + near(generator), 0.0f);
            Tavik_Vector_3 direction = target - input.m_xOrigin;
            direction = direction * (1.0f / direction.Length());
            input.m_xDirection = direction;
            input.m_fMaxDistance = 1000.0f;
            m_axRays.push_back(input);
        }
    }
    ~GunField() {
        for (Gun* gun : m_axGuns) {
            delete gun;
        }
        Tavik_Animation_System::Reset();
    }
    GunField(const GunField&) = delete;
    GunField& operator=(const GunField&) = delete;

    std::vector<Gun*> m_axGuns;
    std::vector<Tavik_LOS_InputData> m_axRays;
};

void BM_HeavyMachineGun_LOS_BoxThenModel(benchmark::State& state) {
    GunField field;
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Tavik_LOS_InputData& ray : field.m_axRays) {
            Tavik_LOS_OutputData output;
            bool hit = false;
            for (Gun* gun : field.m_axGuns) {
                hit = gun->LOSTest(&ray, &output) || hit;
            }
            hits += hit ? 1 : 0;
            benchmark::DoNotOptimize(output);
        }
    }
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_HeavyMachineGun_LOS_BoxThenModel)->Unit(benchmark::kMicrosecond);

void BM_HeavyMachineGun_LOS_BoxesOnly_Floor(benchmark::State& state) {
    GunField field;
    std::vector<Tavik_Bounding_Box> boxes;
    for (Gun* gun : field.m_axGuns) {
        const Tavik_Vector_3 centre = gun->GetCurrentPosition();
        boxes.emplace_back(centre - kBoxHalfSize, centre + kBoxHalfSize);
    }
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Tavik_LOS_InputData& ray : field.m_axRays) {
            float nearest = 1.0e30f;
            for (const Tavik_Bounding_Box& box : boxes) {
                float distance = 0.0f;
                if (Tavik_Maths::RayIntersectsBoundingBox(ray.m_xOrigin, ray.m_xDirection, box, &distance, nullptr,
                                                          nullptr, nullptr) &&
                    distance < nearest) {
                    nearest = distance;
                }
            }
            hits += nearest < 1.0e30f ? 1 : 0;
            benchmark::DoNotOptimize(nearest);
        }
    }
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_HeavyMachineGun_LOS_BoxesOnly_Floor)->Unit(benchmark::kMicrosecond);

}  // namespace
