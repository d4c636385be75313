// One player's HUD frame: its Update and Render with 200 entities on the radar's list (32 of them get
// blips), the radar drawn, and the hint box open with a hint. The HUD's tiles are registered from the
// demo disc's tile set, so every tile really draws. Its lower bound (_Floor) draws the same overlay quads
// directly, copied from one recorded frame: the HUD's own work (updates, the radar's scan, the layout) is
// what it costs beyond that bound, so the two take no ratio. The same pairs measure a player's own
// elements, normally and under an EMP.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/hud/KX_HUD_System.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/sound/KX_Sound_DialogueMemories.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "tools/lib/HUDTileWriter.h"

namespace {

constexpr uint32_t kEntities = 200;

class Listed : public Tavik_Entity_Renderable {
public:
    void Render() override {}
};

std::vector<Tavik_Overlay_Quad>* s_pxRecorded = nullptr;

// The demo disc's tile set, registered so that every tile the HUD asks for draws.
void RegisterDemoTiles() {
    Tavik_TiledTextureManagement::Initialise();
    for (const auto& [record, file] : tools::HUDTileWriter::Tiles()) {
        Tavik_TiledTextureInfo info;
        info.m_fLeft = record.left;
        info.m_fTop = record.top;
        info.m_fRight = record.right;
        info.m_fBottom = record.bottom;
        info.m_fWidth = record.width;
        info.m_fHeight = record.height;
        Tavik_TiledTextureManagement::AddTile(Tavik_GetHashID(record.name.c_str()), info);
    }
    Tavik_Viewport::Width = 640;
    Tavik_Viewport::Height = 480;
    KX_HUD_System::Platform_Initialise();
    KX_HUD_System::BindTileHandles();
}

// The world one frame needs: the tiles, 200 listed entities inside the range, a HUD with a hint up.
struct HUDWorld {
    HUDWorld() {
        Tavik_ClassifiedList_System::Initialise();
        RegisterDemoTiles();
        KX_Settings::s_eGameType = 0;
        KX_Game_Core::s_eLevelStatus = KX_Game_Core::kLevelPlaying;
        Tavik_Timers::s_fFrameTime = 1.0f / 60.0f;
        Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
        for (uint32_t entity = 0; entity < kEntities; ++entity) {
            Tavik_Entity_System::NextClientGuid = 20000 + entity;
            entities.push_back(std::make_unique<Listed>());
            const float angle = static_cast<float>(entity) * 0.7f;
            const float distance = 2.0f + static_cast<float>(entity % 37);
            entities.back()->TeleportTo(Tavik_Vector_3(distance * std::sin(angle), 0.0f, distance * std::cos(angle)),
                                        Tavik_Matrix_3x3());
            KX_HUD_Radar::s_xRadarList.AddToList(entities.back().get());
        }
        Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
        hud = std::make_unique<KX_HUD>();
        hud->Update();
        hud->ShowHintMessage(83);  // any level, high priority: the hint box stays open
        for (int frame = 0; frame < 120; ++frame) {
            hud->GetRadar()->Update();
            ++Tavik_Timers::s_uFrameNumber;
        }
        for (int frame = 0; frame < 10; ++frame) {
            hud->Update();
        }
    }
    ~HUDWorld() {
        for (auto& entity : entities) {
            KX_HUD_Radar::RemoveFromRadarList(entity.get());
        }
        hud.reset();
        entities.clear();
        Tavik_TiledTextureManagement::Shutdown();
        KX_HUD_System::BindTileHandles();
        Tavik_ClassifiedList_System::Shutdown();
    }
    void Frame() {
        hud->Update();
        hud->Render();
        // An ownerless HUD carries no radar chip; the radar is drawn as a player's would be.
        hud->GetRadar()->Render();
        ++Tavik_Timers::s_uFrameNumber;
    }

    std::vector<std::unique_ptr<Listed>> entities;
    std::unique_ptr<KX_HUD> hud;
};

void BM_HUD_Frame(benchmark::State& state) {
    HUDWorld world;
    for (auto _ : state) {
        world.Frame();
    }
    state.counters["blips"] = static_cast<double>(world.hud->GetRadar()->GetNumBlips());
    state.SetLabel("floor=BM_HUD_Frame_Floor");
}
BENCHMARK(BM_HUD_Frame)->Unit(benchmark::kMicrosecond);

// The overlay quads one frame of the world draws.
template <class World>
std::vector<Tavik_Overlay_Quad> RecordOneFrame(World& world) {
    std::vector<Tavik_Overlay_Quad> recorded;
    s_pxRecorded = &recorded;
    Tavik_Overlay_Quad::s_pfnRenderObserver = [](const Tavik_Overlay_Quad& quad, bool) {
        s_pxRecorded->push_back(quad);
    };
    world.Frame();
    Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
    s_pxRecorded = nullptr;
    return recorded;
}

void DrawRecorded(benchmark::State& state, const std::vector<Tavik_Overlay_Quad>& recorded) {
    for (auto _ : state) {
        for (const Tavik_Overlay_Quad& quad : recorded) {
            Tavik_Render::Overlay = quad;
            Tavik_Render::Overlay.Render(true);
        }
    }
    state.counters["quads"] = static_cast<double>(recorded.size());
}

void BM_HUD_Frame_Floor(benchmark::State& state) {
    std::vector<Tavik_Overlay_Quad> recorded;
    {
        HUDWorld world;
        recorded = RecordOneFrame(world);
    }
    DrawRecorded(state, recorded);
}
BENCHMARK(BM_HUD_Frame_Floor)->Unit(benchmark::kMicrosecond);

// One local player's own elements: the rifle's reticle with its centre crosses, five
// messages counting down, four hit glows, the speech icons (the speaking Zoru chip and the Dazidi chip with
// its placed mines' extras), the weapon box and the health bar; each frame also runs the reticle's, the
// speech icons', the EMP's and the mine blink's updates. Under an EMP a chip is disabled and the frame is
// one of the first second: the broken reticle, chip icons and weapon box in their flickering layers. (The
// text of the messages needs a loaded font and is counted, not drawn; the pointer trail is turned off in
// the player's profile: its lines go through the graphics stand-in's immediate path, which costs about a
// millisecond on this host and is no tile draw the reference could issue.)
class ElementsWorld : public BenchEntityWorld {
public:
    explicit ElementsWorld(bool emp) {
        Tavik_Animation_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        RegisterDemoTiles();
        KX_Settings::s_eGameType = 0;
        KX_Game_Core::s_eLevelStatus = KX_Game_Core::kLevelPlaying;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
        Tavik_Camera::s_axCameraStorage[0].m_xOrientation = Tavik_Matrix_3x3();
        player = KX_ClientActor_Player::Create(0, 0);
        if (player == nullptr) {
            return;
        }
        // The three chips installed (the radar's, the inventory's and the rifle's first levels).
        KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_HUD_RADAR, 1, 0, player->GetGUID());
        KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DAZIDI, 1, 0, player->GetGUID());
        KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 1, 1, player->GetGUID());
        m_xProfile.m_bTrailShown = false;
        player->m_pxProfile = &m_xProfile;
        player->SetCurrentWeapon(3);
        player->SetPlayerFlag(KX_ClientActor_Player::kFlagMicroMinesPlaced, true);
        m_eSavedSpeech = ZoruDialogueMemory::s_axDialogueMemory[0].m_eState;
        ZoruDialogueMemory::s_axDialogueMemory[0].m_eState = DialogueMemory::STATE_PLAYING;
        hud = player->GetHUD();
        if (emp) {
            player->m_axBiochips[KX_BIOCHIP_DAZIDI].m_fDisabledTime = 5.0f;
        }
        Tavik_Timers::s_fFrameTime = 1.0f / 60.0f;
        Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
        // The colours take their alpha, the chip's speech rises (its level is random; a few frames make
        // sure it shows) and under an EMP its onset starts, with most of its second still to run.
        for (int frame = 0; frame < 30 && (frame == 0 || hud->GetSpeechLevel(0) <= 0.0f); ++frame) {
            hud->Update();
        }
        // Game time stands still: the messages, glows and the EMP's onset stay for every iteration.
        Tavik_Timers::s_fGameTime = 0.0f;
        for (const char16_t* text : {u"Salvage +20", u"Frag grenade", u"Eve joined", u"Bob left", u"Ammo"}) {
            hud->AddMessage(text, nullptr, nullptr, 0);
        }
        for (const Tavik_Vector_3& direction : {Tavik_Vector_3(0.0f, 0.0f, -1.0f), Tavik_Vector_3(1.0f, 0.0f, 0.0f),
                                                Tavik_Vector_3(-1.0f, 0.0f, 1.0f), Tavik_Vector_3(0.3f, 0.0f, 0.9f)}) {
            hud->AddHitDirection(direction);
        }
    }
    ~ElementsWorld() {
        ZoruDialogueMemory::s_axDialogueMemory[0].m_eState = m_eSavedSpeech;
        if (player != nullptr) {
            player->m_pxProfile = nullptr;
        }
        KX_ClientActor_Player::DeleteAll();
        Tavik_TiledTextureManagement::Shutdown();
        KX_HUD_System::BindTileHandles();
        Tavik_Animation_System::Reset();
        KX_Upgradeable_Object::Initialise();
    }
    ElementsWorld(const ElementsWorld&) = delete;
    ElementsWorld& operator=(const ElementsWorld&) = delete;

    void Frame() {
        hud->UpdateSpeechIcons();
        hud->UpdateReticle();
        hud->UpdateEMPDistortion();
        hud->UpdateMineBlink();
        hud->RenderHitDirections();
        hud->RenderReticle();
        hud->RenderSpeechIcons();
        hud->RenderMessages();
        hud->RenderWeapon();
        ++Tavik_Timers::s_uFrameNumber;
    }

    KX_ClientActor_Player* player = nullptr;
    KX_HUD* hud = nullptr;

private:
    KX_PlayerProfile m_xProfile;
    int32_t m_eSavedSpeech = DialogueMemory::STATE_FREE;
};

void RunElements(benchmark::State& state, bool emp) {
    ElementsWorld world(emp);
    if (world.hud == nullptr) {
        state.SkipWithError("the local player could not be made");
        return;
    }
    for (auto _ : state) {
        world.Frame();
    }
    state.counters["messages"] = static_cast<double>(world.hud->GetNumMessages());
    state.counters["hits"] = static_cast<double>(world.hud->GetNumHitDirections());
    state.counters["emp"] = world.hud->IsEMPActive() ? 1.0 : 0.0;
    state.counters["speech_level"] = world.hud->GetSpeechLevel(0);
    state.SetLabel(emp ? "floor=BM_HUD_Elements_EMP_Floor" : "floor=BM_HUD_Elements_Floor");
}

// The same frame's tile draws issued directly, copied from one recorded frame.
void RunElementsFloor(benchmark::State& state, bool emp) {
    std::vector<Tavik_Overlay_Quad> recorded;
    {
        ElementsWorld world(emp);
        if (world.hud == nullptr) {
            state.SkipWithError("the local player could not be made");
            return;
        }
        recorded = RecordOneFrame(world);
    }
    DrawRecorded(state, recorded);
}

void BM_HUD_Elements(benchmark::State& state) { RunElements(state, false); }
BENCHMARK(BM_HUD_Elements)->Unit(benchmark::kMicrosecond);

void BM_HUD_Elements_Floor(benchmark::State& state) { RunElementsFloor(state, false); }
BENCHMARK(BM_HUD_Elements_Floor)->Unit(benchmark::kMicrosecond);

void BM_HUD_Elements_EMP(benchmark::State& state) { RunElements(state, true); }
BENCHMARK(BM_HUD_Elements_EMP)->Unit(benchmark::kMicrosecond);

void BM_HUD_Elements_EMP_Floor(benchmark::State& state) { RunElementsFloor(state, true); }
BENCHMARK(BM_HUD_Elements_EMP_Floor)->Unit(benchmark::kMicrosecond);

}  // namespace
