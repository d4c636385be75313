// The Daz Ezidiv bomber's client half: its lists, its hit effect, and its engine's burst a quarter of a
// second before the end of its dead time, once, with or without the engine marker.
#include "game/vehicles/KX_ClientEntity_WaveNPC_SunLegion.h"

#include <gtest/gtest.h>

#include "game/hud/KX_HUD_Radar.h"
#include "tests/game/vehicles/WaveNPCClientSupport.h"

namespace {
namespace KX_ClientEntity_WaveNPC_SunLegion_test_scope {

using namespace wave_npc_client_test;

constexpr uint32_t kGuid = 6800;

class SunLegionClient : public WaveNPCClientTest {
protected:
    static KX_ClientEntity_WaveNPC_SunLegion* Bomber(KX_ClientEntity_WaveNPC* npc) {
        return dynamic_cast<KX_ClientEntity_WaveNPC_SunLegion*>(npc);
    }
};

TEST_F(SunLegionClient, TheBomberIsListedForItsServerHalfAndTheFlakRadarUntilItGoes) {
    KX_ClientEntity_WaveNPC_SunLegion* const bomber = Bomber(MakeNPC(KX_WAVENPC_SUNLEGION, kGuid));
    ASSERT_NE(bomber, nullptr);
    EXPECT_EQ(KX_ClientEntity_WaveNPC_SunLegion::s_xList.FindObject(kGuid), bomber);
    EXPECT_EQ(KX_HUD_Radar::s_xFlakCannonRadarList.FindObject(kGuid), bomber);
    for (int32_t location : {-1, 0, 20}) {
        EXPECT_EQ(bomber->GetHitEffectHashID(KX_WEAPON_FLAK_CANNON, location), 0x13AB2B5Eu);
    }
    delete bomber;
    EXPECT_EQ(KX_ClientEntity_WaveNPC_SunLegion::s_xList.FindObject(kGuid), nullptr);
    EXPECT_EQ(KX_HUD_Radar::s_xFlakCannonRadarList.FindObject(kGuid), nullptr);
}

// The server throws the wreck when its own dead time ends; the client's burst comes a quarter before.
TEST_F(SunLegionClient, TheEngineBurstsAQuarterSecondBeforeTheDeadTimeEnds) {
    for (const bool marker : {true, false}) {
        SCOPED_TRACE(marker ? "with the engine marker" : "without it");
        if (marker) {
            AddMarker("engine", Tavik_Vector_3(0.0f, -1.0f, -2.0f));
            m_pxSkin->m_pxMarkers[m_pxSkin->m_iNumMarkers - 1].m_uNameHash = KX_ClientEntity_WaveNPC_SunLegion::kEngineMarker;
        }
        KeepServerHalf(kGuid);
        KX_ClientEntity_WaveNPC_SunLegion* const bomber = Bomber(MakeNPC(KX_WAVENPC_SUNLEGION, kGuid));
        ASSERT_NE(bomber, nullptr);
        Tavik_Timers::s_fGameTime = 0.05f;
        Frame(bomber);
        Dead(kGuid, 2.0f);
        for (int frame = 1; frame <= 34; ++frame) {
            Frame(bomber);
        }
        EXPECT_FALSE(bomber->HasExploded()) << "1.70 s into the dead time";
        Frame(bomber);
        Frame(bomber);
        EXPECT_TRUE(bomber->HasExploded()) << "1.80 s into the dead time";
        EXPECT_EQ(bomber->GetState(), KX_CLIENTNPC_STATE_DEAD);
        Tavik_Entity_System::DestroyAllEntities();
        m_xServers.clear();
    }
}

TEST_F(SunLegionClient, AShortDeadTimeBurstsAtOnceAndOnlyOnce) {
    KeepServerHalf(kGuid);
    KX_ClientEntity_WaveNPC_SunLegion* const bomber = Bomber(MakeNPC(KX_WAVENPC_SUNLEGION, kGuid));
    ASSERT_NE(bomber, nullptr);
    Dead(kGuid, 0.2f);
    Tavik_Timers::s_fGameTime = 0.05f;
    Frame(bomber);
    EXPECT_TRUE(bomber->HasExploded());
    EXPECT_EQ(bomber->GetState(), KX_CLIENTNPC_STATE_DEAD);
}

}  // namespace KX_ClientEntity_WaveNPC_SunLegion_test_scope
}  // namespace
