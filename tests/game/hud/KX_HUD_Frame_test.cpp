// The HUD's frame: the order of Update and Render, an open in-game page freezing Update, the fade and
// the colours it drives, and the radar's sweep, blips and markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/menu/Tavik_MenuLayer.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/net/Tavik_Message.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_MarkerPoint.h"
#include "game/entities/KX_Msg_MarkerPoint_Update.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/hud/KX_HUD_System.h"

namespace {
namespace KX_HUD_Frame_test_scope {

// Checks the HUD without a player: first the order of its update and render steps and the fade,
// then the radar driven by itself. A step observer collects step names as the HUD runs, and a quad
// observer collects what the radar draws. The radar fixtures build on the plain one: the first
// adds entity lists and a frame number that starts at 0, the second adds tiles and a fixed view.
// Entities go into the radar's static lists, Update turns them into blips as its ring grows, and
// Render draws those blips, so a test adds, runs frames, then looks.
constexpr float kFrame = 1.0f / 60.0f;
// The render observer is a plain function pointer and its lambda can capture nothing, so it
// reaches the local vector of DrawRadar through this.
std::vector<Tavik_Overlay_Quad>* s_pxDrawn = nullptr;
std::vector<std::string> g_xSteps;

void RecordStep(const char* step) { g_xSteps.emplace_back(step); }

class HUDFrame : public ::testing::Test {
protected:
    void SetUp() override {
        KX_Settings::s_eGameType = 0;
        KX_Settings::s_uLevel = 0;
        KX_Game_Core::s_eLevelStatus = KX_Game_Core::kLevelPlaying;
        KX_Game_Core::s_bGamePaused = false;
        Tavik_Timers::s_fFrameTime = kFrame;
        Tavik_Timers::s_fGameTime = kFrame;
        g_xSteps.clear();
    }
    void TearDown() override { KX_HUD::s_pfnStepObserver = nullptr; }
    // Called just before the step under test, so that earlier updates leave no names in the list.
    void Watch() {
        g_xSteps.clear();
        KX_HUD::s_pfnStepObserver = &RecordStep;
    }
    // The test framework builds a new fixture for each test, so each starts with a newly made HUD.
    KX_HUD m_xHUD;
};

TEST_F(HUDFrame, UpdateRunsItsStepsInOrder) {
    Watch();
    m_xHUD.Update();
    // Comparing the whole list catches a missing, added or moved step. Fade stands before Colours
    // because the outline's alpha comes from the fade; the other way round it would lag a frame
    // behind.
    const std::vector<std::string> expected = {
        "Fade",        "Colours",      "MenuMovement", "Shoulders",     "FlashPhase", "Components",
        "BiochipMenu", "SpeechIcons",  "HitDirections", "Reticle",      "EMPDistortion", "Hints",
        "Messages",    "ProgressDisplay", "Countdowns", "Blinks",       "AimArc",     "MineBlink",
        "ScopeRange",  "EmplacementBlinks", "PointerTrail"};
    EXPECT_EQ(g_xSteps, expected);
    EXPECT_FALSE(m_xHUD.IsJustReset());
}

TEST_F(HUDFrame, RenderRunsItsStepsInOrderAndSkipsTheRadarWithoutItsChip) {
    Watch();
    m_xHUD.Render();
    // No owner: no radar chip is carried, so the radar step is skipped; a single-player game has no
    // multiplayer steps.
    const std::vector<std::string> expected = {
        "BeginRendering", "EMPSeed", "HitDirections", "Reticle",     "Scope",     "SpeechIcons", "Messages",
        "VehicleHealth",  "ProgressDisplay", "Weapon", "Hints",      "BiochipMenu", "EMPReseed",  "EndRendering"};
    EXPECT_EQ(g_xSteps, expected);
}

TEST_F(HUDFrame, AnOpenInGamePageFreezesUpdate) {
    m_xHUD.Update();
    // At this speed one running update would raise the fade by 3 / 60 = 0.05, so a fade still at 0
    // shows that nothing moved.
    m_xHUD.SetFadeSpeed(3.0f);
    Tavik_MenuLayer background;
    Tavik_MenuLayer page;
    Tavik_MenuSystem::s_apxCurrentLayers.Append(&background);
    Tavik_MenuSystem::s_apxCurrentLayers.Append(&page);
    Watch();
    m_xHUD.Update();
    // The layers are locals in a static list, so they are taken out before the checks and before
    // they go out of scope.
    Tavik_MenuSystem::s_apxCurrentLayers.Remove(&page);
    Tavik_MenuSystem::s_apxCurrentLayers.Remove(&background);
    EXPECT_TRUE(g_xSteps.empty());
    EXPECT_EQ(m_xHUD.GetFade(), 0.0f);
}

TEST_F(HUDFrame, FadeHidesInAThirdOfASecondAndSnapsBackWhenStopped) {
    m_xHUD.SetFadeSpeed(KX_HUD::s_fDefaultFadeSpeed);
    for (int frame = 0; frame < 10; ++frame) {
        m_xHUD.Update();
    }
    // Each frame adds 0.05, so ten give 0.5, and the outline's alpha is 1 minus the fade in the
    // same frame.
    EXPECT_NEAR(m_xHUD.GetFade(), 0.5f, 1e-4f);
    EXPECT_NEAR(m_xHUD.GetOutlineColour().a, 0.5f, 1e-4f);
    m_xHUD.SetFadeSpeed(0.0f);
    m_xHUD.Update();
    EXPECT_EQ(m_xHUD.GetFade(), 0.0f) << "a fade stopped half way snaps back to visible";
    m_xHUD.SetFadeSpeed(KX_HUD::s_fDefaultFadeSpeed);
    for (int frame = 0; frame < 20; ++frame) {
        m_xHUD.Update();
    }
    EXPECT_EQ(m_xHUD.GetFade(), 1.0f);
    EXPECT_EQ(m_xHUD.GetOutlineColour().a, 0.0f);
    m_xHUD.SetFadeSpeed(0.0f);
    m_xHUD.Update();
    // Stopping snaps back only from part of the way; at 1 the HUD keeps its state, which lets a
    // finished fade be left hidden with no speed set.
    EXPECT_EQ(m_xHUD.GetFade(), 1.0f) << "fully hidden stays hidden";
}

// ---- Radar ----------------------------------------------------------------------------------------------

class Blipped : public Tavik_Entity_Renderable {
public:
    // Draws nothing: the radar tests need just an entity with a place and a guid.
    void Render() override {}
};

// An objective marker point as its update message makes it (the real sender's record); null when the
// message could not be written.
KX_ClientEntity_MarkerPoint* MakeMarker(uint32_t guid, const Tavik_Vector_3& position, uint32_t state,
                                        uint8_t ownColour) {
    KX_Msg_MarkerPoint_Update update;
    update.m_xPosition = position;
    update.m_uPackedColour = 0xFF00FF00u;  // opaque green
    update.m_uState = state;
    update.m_ucOwnColour = ownColour;
    std::vector<uint8_t> data(KX_Msg_MarkerPoint_Update::kDataSize);
    Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
    if (!update.Write(writer)) {
        return nullptr;
    }
    Tavik_Message message;
    message.m_usID = 84;
    message.m_usClassification = KX_ClientEntity_MarkerPoint::kClassification;
    message.m_uSize = static_cast<uint32_t>(data.size());
    // The message points into a local buffer that is gone when this function returns, so Create
    // has to read what it needs during the call.
    message.m_pData = data.data();
    // Set right before the creation so that the marker takes this guid, by which a test can look
    // it up later.
    Tavik_Entity_System::NextClientGuid = guid;
    // The caller owns the marker and must delete it; the fixture's RemoveAll does not know of it.
    return KX_ClientEntity_MarkerPoint::Create(&message);
}

class HUDRadar : public HUDFrame {
protected:
    void SetUp() override {
        HUDFrame::SetUp();
        // Must be read before Initialise: TearDown shuts the lists down only if this fixture
        // started them.
        m_bStartedLists = Tavik_ClassifiedList_System::s_pxClassifiedNodePool == nullptr;
        Tavik_ClassifiedList_System::Initialise();
        m_pxRadar = m_xHUD.GetRadar();
        ASSERT_NE(m_pxRadar, nullptr);
        m_pxRadar->Reset();
        // The scan of a list is spread over frames by this number, so starting at 0 fixes which
        // frames look at an entity.
        Tavik_Timers::s_uFrameNumber = 0;
    }
    void TearDown() override {
        // The entities leave while the lists still exist; the shutdown below has to come after.
        RemoveAll();
        Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
        if (m_bStartedLists) {
            Tavik_ClassifiedList_System::Shutdown();
        }
        HUDFrame::TearDown();
    }
    // The radar's lists outlive the test: an entity leaves them before it goes.
    void RemoveAll() {
        // Nothing records which list an entity joined, so each is taken out of both before the
        // vector destroys it.
        for (auto& entity : m_xEntities) {
            KX_HUD_Radar::RemoveFromRadarList(entity.get());
            KX_HUD_Radar::RemoveFromFlakCannonRadarList(entity.get());
        }
        m_xEntities.clear();
    }
    Blipped* Add(const Tavik_Vector_3& position, bool flak = false) {
        // The guid is set before the entity is made. Guids run up from 7000, and even 33 entities
        // stay below the markers' 7100.
        Tavik_Entity_System::NextClientGuid = 7000 + static_cast<uint32_t>(m_xEntities.size());
        m_xEntities.push_back(std::make_unique<Blipped>());
        Blipped* const entity = m_xEntities.back().get();
        entity->TeleportTo(position, Tavik_Matrix_3x3());
        (flak ? KX_HUD_Radar::s_xFlakCannonRadarList : KX_HUD_Radar::s_xRadarList).AddToList(entity);
        // The fixture keeps ownership. The pointer stays good while the vector grows, since only
        // the owning pointers move, and ends with RemoveAll.
        return entity;
    }
    // Updates of the radar alone, the way the HUD's does each frame.
    void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            m_pxRadar->Update();
            // Counted after the update, so the nth update sees frame number n - 1.
            ++Tavik_Timers::s_uFrameNumber;
        }
    }

    bool m_bStartedLists = false;
    KX_HUD_Radar* m_pxRadar = nullptr;
    std::vector<std::unique_ptr<Blipped>> m_xEntities;
};

TEST_F(HUDRadar, AnEnemyAppearsAsTheRingReachesItAndFadesOverTwoAndAHalfSeconds) {
    // One listed entity is scanned every fourth frame (the scan of a list is spread over four).
    const Blipped* const enemy = Add(Tavik_Vector_3(0.0f, 0.0f, 38.0f));
    // The scans fall on frame numbers divisible by 4. Number 112 is the 113th update, with the
    // ring at 113 / 3 = 37.7, short of 38; the next is number 116, the 117th update, at 39.0.
    Frames(116);  // the ring grows at 20 units a second: 38.67 units, last scanned at 37.7
    EXPECT_EQ(m_pxRadar->FindBlip(enemy), nullptr);
    Frames(1);  // scanned at 39.0
    ASSERT_NE(m_pxRadar->FindBlip(enemy), nullptr);
    EXPECT_NEAR(m_pxRadar->FindBlip(enemy)->m_fBrightness, 1.0f, 0.01f);
    Frames(60);  // the ring passes the range and starts again; nothing renews the blip
    ASSERT_NE(m_pxRadar->FindBlip(enemy), nullptr);
    // One second of the 2.5 has gone: 1 - 1 / 2.5 = 0.6.
    EXPECT_NEAR(m_pxRadar->FindBlip(enemy)->m_fBrightness, 0.6f, 0.01f);
    // Out of the range now, so the next ring does not renew it: 2.5 s after its sweep it is gone.
    m_xEntities.back()->TeleportTo(Tavik_Vector_3(0.0f, 0.0f, 80.0f), Tavik_Matrix_3x3());
    // With the 60 frames before, 148 have passed since the sweep, or 2.47 s, so a trace of the
    // blip is left. Four more make 152, past the 150 frames of 2.5 s.
    Frames(88);
    EXPECT_NE(m_pxRadar->FindBlip(enemy), nullptr);
    Frames(4);
    EXPECT_EQ(m_pxRadar->FindBlip(enemy), nullptr);
}

// Which tiles the radar drew for its blips: the dot and the arrow sit at different texture columns.
struct BlipDrawing {
    int dots = 0;
    int arrows = 0;
    // Holds the centre of the last arrow drawn, so it is of use when there is exactly one.
    float arrowCentreX = 0.0f;
    float arrowCentreY = 0.0f;
};

BlipDrawing DrawRadar(KX_HUD_Radar& radar) {
    std::vector<Tavik_Overlay_Quad> drawn;
    s_pxDrawn = &drawn;
    Tavik_Overlay_Quad::s_pfnRenderObserver = [](const Tavik_Overlay_Quad& quad, bool) { s_pxDrawn->push_back(quad); };
    radar.Render();
    // Taken off before returning, because the vector the observer writes to is a local of this
    // function.
    Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
    BlipDrawing drawing;
    for (const Tavik_Overlay_Quad& quad : drawn) {
        // The smallest u is the tile's left edge whatever order the corners come in, so a turned
        // or mirrored quad is still recognised.
        const float u = std::min({quad.m_afU[0], quad.m_afU[1], quad.m_afU[2], quad.m_afU[3]});
        if (std::fabs(u - 0.25f) < 1e-4f) {
            ++drawing.dots;
        } else if (std::fabs(u - 0.5f) < 1e-4f) {
            ++drawing.arrows;
            // Corners 0 and 2 lie opposite each other, so their midpoint is the centre even when
            // the arrow is turned.
            drawing.arrowCentreX = (quad.m_afX[0] + quad.m_afX[2]) / 2;
            drawing.arrowCentreY = (quad.m_afY[0] + quad.m_afY[2]) / 2;
        }
    }
    return drawing;
}

void AddRadarTile(KX_HUD_TILE tile, float left) {
    Tavik_TiledTextureInfo info;
    info.m_fLeft = left;
    // Each tile is an eighth of the texture wide: the dot covers 0.25 to 0.375 and the arrow 0.5
    // to 0.625, so their left edges cannot be confused.
    info.m_fRight = left + 0.125f;
    info.m_fBottom = 0.125f;
    info.m_fWidth = 64.0f;
    info.m_fHeight = 64.0f;
    Tavik_TiledTextureManagement::AddTile(Tavik_GetHashID(KX_HUD_System::GetTileName(tile)), info);
}

class HUDRadarDrawing : public HUDRadar {
protected:
    void SetUp() override {
        HUDRadar::SetUp();
        Tavik_TiledTextureManagement::Initialise();
        Tavik_Viewport::Width = 640;
        // This height gives the pixel centre used by the rim test: 480 - 88 = 392.
        Tavik_Viewport::Height = 480;
        m_pxSavedCamera = Tavik_Camera::s_pxCurrentCamera;
        Tavik_Camera::s_pxCurrentCamera = nullptr;
        KX_HUD_System::Platform_Initialise();
        AddRadarTile(28, 0.25f);  // dot
        AddRadarTile(30, 0.5f);   // arrow
        KX_HUD_System::BindTileHandles();
    }
    void TearDown() override {
        // Later tests make players, which need the current camera back.
        Tavik_Camera::s_pxCurrentCamera = m_pxSavedCamera;
        Tavik_TiledTextureManagement::Shutdown();
        KX_HUD_System::BindTileHandles();
        // The base goes last, as it removes the entities and shuts down the lists under them.
        HUDRadar::TearDown();
    }
    Tavik_CameraData* m_pxSavedCamera = nullptr;
};

TEST_F(HUDRadarDrawing, AnEntityFiveUnitsAboveIsAnArrowExceptForTheFlakCannon) {
    // Up is negative y here, so -5 is five units above. After 30 frames the ring is at 10 units,
    // well past the entity.
    Add(Tavik_Vector_3(0.0f, -5.0f, 4.0f));
    Frames(30);
    ASSERT_EQ(m_pxRadar->GetNumBlips(), 1u);
    BlipDrawing drawing = DrawRadar(*m_pxRadar);
    EXPECT_EQ(drawing.arrows, 1);
    EXPECT_EQ(drawing.dots, 0);

    // The first entity goes before the change of mode, so that the second drawing holds just the
    // flak cannon's own.
    RemoveAll();
    m_pxRadar->SetMode(KX_HUD_Radar::MODE_FLAK_CANNON);
    Add(Tavik_Vector_3(0.0f, -5.0f, 4.0f), true);
    Frames(30);
    drawing = DrawRadar(*m_pxRadar);
    EXPECT_EQ(drawing.dots, 1) << "heights do not count for the flak cannon";
    EXPECT_EQ(drawing.arrows, 0);
}

TEST_F(HUDRadarDrawing, AMarkerFiveHundredUnitsAwaySitsOnTheRimPointingAtIt) {
    // Far beyond the normal range of 40, so the blip is held at the rim. The owning pointer
    // deletes the marker at the end of the test, before TearDown shuts down the lists.
    std::unique_ptr<KX_ClientEntity_MarkerPoint> marker(
        MakeMarker(7200, Tavik_Vector_3(500.0f, 0.0f, 0.0f), KX_ClientEntity_MarkerPoint::kStateActive, 0));
    ASSERT_NE(marker, nullptr);
    Frames(1);  // markers need no sweep
    ASSERT_EQ(m_pxRadar->GetNumBlips(), 1u);
    const BlipDrawing drawing = DrawRadar(*m_pxRadar);
    ASSERT_EQ(drawing.arrows, 1);
    // The disc's centre is (93, 88) from the bottom-left corner: (93, 392) in pixels; the rim 50 away.
    const float distance = std::hypot(drawing.arrowCentreX - 93.0f, drawing.arrowCentreY - 392.0f);
    EXPECT_NEAR(distance, 50.0f, 0.5f);
}
TEST_F(HUDRadar, TheFlakCannonWatchesItsOwnListWithItsOwnRangeAndColour) {
    // Beyond the normal range of 40 but within the flak cannon's 150, so finding it depends on the
    // mode.
    const Blipped* const plane = Add(Tavik_Vector_3(0.0f, -30.0f, 100.0f), true);
    Add(Tavik_Vector_3(0.0f, 0.0f, 5.0f));
    m_pxRadar->SetMode(KX_HUD_Radar::MODE_FLAK_CANNON);
    EXPECT_EQ(m_pxRadar->GetRange(), 150.0f);
    // Compares addresses: the radar must hand out that very colour object, not merely an equal
    // one.
    EXPECT_EQ(&m_pxRadar->GetColour(), &KX_HUD_Radar::dbg_xFlakCannonColour);
    // 90 frames take the ring to 112.5 units, past the plane's 104.4 in a straight line.
    Frames(90);  // 75 units a second
    EXPECT_NE(m_pxRadar->FindBlip(plane), nullptr);
    EXPECT_EQ(m_pxRadar->GetNumBlips(), 1u) << "the ground list is not watched";
    m_pxRadar->SetMode(KX_HUD_Radar::MODE_NORMAL);
    EXPECT_EQ(m_pxRadar->GetNumBlips(), 0u) << "a change of mode empties the radar";
    EXPECT_EQ(m_pxRadar->GetRange(), 40.0f);
}

TEST_F(HUDRadar, AMarkerNeedsNoSweepAndAThirtyThirdEntityGetsNoBlip) {
    for (int entity = 0; entity < 33; ++entity) {
        // The spacing keeps the farthest about 3.4 units away, so range leaves none out and the
        // limit on blips is what counts.
        Add(Tavik_Vector_3(static_cast<float>(entity) * 0.1f, 0.0f, 1.0f));
    }
    Frames(10);
    EXPECT_EQ(m_pxRadar->GetNumBlips(), KX_HUD_Radar::kMaxBlips);
}

TEST_F(HUDRadar, AnObjectiveMarkerIsListedWhileActiveInItsOwnColourWhenItAsks) {
    // Objective marker points made by their updates: one active in its own colour, one active in the
    // radar's, one complete.
    struct Point {
        uint32_t guid;
        uint32_t state;
        uint8_t ownColour;
    };
    const Point points[] = {{7100, 1, 1}, {7101, 1, 0}, {7102, 2, 1}};
    std::vector<KX_ClientEntity_MarkerPoint*> made;
    for (const Point& point : points) {
        made.push_back(MakeMarker(point.guid, Tavik_Vector_3(0.0f, 0.0f, 5.0f), point.state, point.ownColour));
        ASSERT_NE(made.back(), nullptr);
    }
    Frames(1);
    const KX_HUD_Radar::Blip* const own = m_pxRadar->FindBlip(made[0]);
    const KX_HUD_Radar::Blip* const yellow = m_pxRadar->FindBlip(made[1]);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(yellow, nullptr);
    EXPECT_EQ(m_pxRadar->FindBlip(made[2]), nullptr) << "a completed marker is not listed";
    // Both colours have full green, so red tells them apart: 0 in the marker's own green, 1 in the
    // radar's yellow.
    EXPECT_FLOAT_EQ(own->m_xColour.g, 1.0f);
    EXPECT_FLOAT_EQ(own->m_xColour.r, 0.0f);
    EXPECT_FLOAT_EQ(yellow->m_xColour.r, 1.0f);
    EXPECT_FLOAT_EQ(yellow->m_xColour.g, 1.0f);
    // Going leaves the radar.
    for (KX_ClientEntity_MarkerPoint* point : made) {
        // Deleting a marker must also take it off the radar's list, which would otherwise keep a
        // pointer to freed memory.
        delete point;
    }
    // Looked up by guid, because the pointers in made are no longer valid.
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.FindObject(7100), nullptr);
}

TEST_F(HUDRadar, AnEntityLeavingTheListLeavesEveryRadar) {
    Blipped* const enemy = Add(Tavik_Vector_3(0.0f, 0.0f, 5.0f));
    Frames(30);
    ASSERT_NE(m_pxRadar->FindBlip(enemy), nullptr);
    KX_HUD_Radar::RemoveFromRadarList(enemy);
    // No update runs in between: leaving the list drops the blip at once, so an entity may be
    // destroyed straight afterwards without a blip still pointing at it.
    EXPECT_EQ(m_pxRadar->FindBlip(enemy), nullptr);
}

}  // namespace KX_HUD_Frame_test_scope
}  // namespace
