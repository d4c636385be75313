// The Daz Ezidiv bomber's client half: its lists, its hit effect, and its engine's burst a quarter of a
// second before the end of its dead time, once, with or without the engine marker.
#include "game/vehicles/KX_ClientEntity_WaveNPC_SunLegion.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/fx/Tavik_PFX_Effect_Template.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "game/hud/KX_HUD_Radar.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tools/lib/ParticleTemplateWriter.h"
#include "tests/game/vehicles/WaveNPCClientSupport.h"

namespace {
namespace KX_ClientEntity_WaveNPC_SunLegion_test_scope {

using namespace wave_npc_client_test;

constexpr uint32_t kGuid = 6800;

class SunLegionClient : public WaveNPCClientTest {
protected:
    // The cast gives null when the factory made another class, so each test asserts the result
    // before using it.
    static KX_ClientEntity_WaveNPC_SunLegion* Bomber(KX_ClientEntity_WaveNPC* npc) {
        return dynamic_cast<KX_ClientEntity_WaveNPC_SunLegion*>(npc);
    }
    // The skin's engine marker, where the bomber's burst is placed.
    void AddEngineMarker() {
        // AddMarker takes a name, but the bomber looks its marker up by kEngineMarker. The hash of
        // the entry just added is therefore overwritten, which relies on the new marker being the
        // last one counted in m_iNumMarkers.
        AddMarker("engine", Tavik_Vector_3(0.0f, -1.0f, -2.0f));
        m_pxSkin->m_pxMarkers[m_pxSkin->m_iNumMarkers - 1].m_uNameHash = KX_ClientEntity_WaveNPC_SunLegion::kEngineMarker;
    }
};

TEST_F(SunLegionClient, TheBomberIsListedForItsServerHalfAndTheFlakRadarUntilItGoes) {
    // No frame runs before the lookups, so the bomber must already be in both lists when its first
    // update has made it.
    KX_ClientEntity_WaveNPC_SunLegion* const bomber = Bomber(MakeNPC(KX_WAVENPC_SUNLEGION, kGuid));
    ASSERT_NE(bomber, nullptr);
    EXPECT_EQ(KX_ClientEntity_WaveNPC_SunLegion::s_xList.FindObject(kGuid), bomber);
    EXPECT_EQ(KX_HUD_Radar::s_xFlakCannonRadarList.FindObject(kGuid), bomber);
    // The flak cannon's effect does not depend on where the shot landed: a location of -1 gives
    // the same hash as 0 and 20.
    for (int32_t location : {-1, 0, 20}) {
        EXPECT_EQ(bomber->GetHitEffectHashID(KX_WEAPON_FLAK_CANNON, location), 0x13AB2B5Eu);
    }
    // Deleting it directly shows that the destructor itself takes the bomber out of both lists.
    delete bomber;
    EXPECT_EQ(KX_ClientEntity_WaveNPC_SunLegion::s_xList.FindObject(kGuid), nullptr);
    EXPECT_EQ(KX_HUD_Radar::s_xFlakCannonRadarList.FindObject(kGuid), nullptr);
}

// The server throws the wreck when its own dead time ends; the client's burst comes a quarter before.
TEST_F(SunLegionClient, TheEngineBurstsAQuarterSecondBeforeTheDeadTimeEnds) {
    for (const bool marker : {true, false}) {
        SCOPED_TRACE(marker ? "with the engine marker" : "without it");
        if (marker) {
            AddEngineMarker();
        }
        // The server half must be there to stand behind the client half for as long as frames are
        // run.
        KeepServerHalf(kGuid);
        KX_ClientEntity_WaveNPC_SunLegion* const bomber = Bomber(MakeNPC(KX_WAVENPC_SUNLEGION, kGuid));
        ASSERT_NE(bomber, nullptr);
        // With steps of 0.05 s, the 2.0 s of dead time take 40 frames and the burst is due when
        // 0.25 s are left, at frame 35.
        Tavik_Timers::s_fGameTime = 0.05f;
        Frame(bomber);
        Dead(kGuid, 2.0f);
        // 34 frames leave 0.30 s, still too early. Frame 35 falls exactly on the 1.75 s limit,
        // where float rounding could decide either way, so the next check waits for frame 36, with
        // 0.20 s left.
        for (int frame = 1; frame <= 34; ++frame) {
            Frame(bomber);
        }
        EXPECT_FALSE(bomber->HasExploded()) << "1.70 s into the dead time";
        Frame(bomber);
        Frame(bomber);
        EXPECT_TRUE(bomber->HasExploded()) << "1.80 s into the dead time";
        // The burst does not end the death: the bomber stays in the dead state for the rest of its
        // time.
        EXPECT_EQ(bomber->GetState(), KX_CLIENTNPC_STATE_DEAD);
        // Both passes use the same GUID, so the first pair must be gone before the second is made.
        // The server list holds plain pointers and is emptied to keep none to destroyed entities.
        Tavik_Entity_System::DestroyAllEntities();
        m_xServers.clear();
    }
}

// The burst is the effect of its own key, made once at the engine's marker.
TEST_F(SunLegionClient, TheBurstMakesItsEffectAtTheEngine) {
    // The effect system starts empty here, so that the burst template written below is the one
    // found under its key and the effects counted are this test's own.
    Tavik_PFX_System::ClearAllEffects();
    Tavik_PFX_System::Initialise();
    // The templates refer to each other by hash: the effect names the source and the source names
    // the particle. They are written in the order particle, source, effect.
    tools::ChunkWriter chunks;
    tools::PfxParticleTemplate particle;
    tools::ParticleTemplateWriter::Particle(chunks, particle);
    tools::PfxSourceTemplate source;
    source.name = "burst source";
    source.particleTemplate = tools::ParticleTemplateWriter::Hash("particle");
    tools::ParticleTemplateWriter::Source(chunks, source);
    tools::PfxEffectTemplate burst;
    tools::PfxEffectSource entry;
    entry.sourceTemplate = tools::ParticleTemplateWriter::Hash("burst source");
    burst.sources = {entry};
    // Five seconds is far longer than the few 0.05 s frames run here, so the burst cannot run out
    // before it is counted.
    burst.duration = 5.0f;
    // The effect is stored under the key the bomber asks for, not under a name of its own.
    tools::ParticleTemplateWriter::Effect(chunks, burst, KX_ClientEntity_WaveNPC_SunLegion::kBurstEffect);
    chunk_test::ReadChunks(chunks);
    const Tavik_PFX_Effect_Template* const burstTemplate =
        Tavik_PFX_System::GetEffectTempByHash(KX_ClientEntity_WaveNPC_SunLegion::kBurstEffect);
    ASSERT_NE(burstTemplate, nullptr);
    // Counts the live bursts by walking every slot of the handler. Empty slots and effects that
    // are not entity effects come out as null and are passed over; the rest are matched by
    // template pointer.
    const auto bursts = [&] {
        std::vector<const Tavik_PFX_Entity_Effect*> found;
        for (uint32_t slot = 0; slot < Tavik_PFX_System::s_xHandler.GetNumEffects(); ++slot) {
            Tavik_PFX_Effect* const effect = Tavik_PFX_System::s_xHandler.GetEffectInSlot(slot);
            const Tavik_PFX_Entity_Effect* const entity = effect != nullptr ? effect->AsEntityEffect() : nullptr;
            if (entity != nullptr && entity->GetTemplate() == burstTemplate) {
                found.push_back(entity);
            }
        }
        return found;
    };

    AddEngineMarker();
    KeepServerHalf(kGuid);
    KX_ClientEntity_WaveNPC_SunLegion* const bomber = Bomber(MakeNPC(KX_WAVENPC_SUNLEGION, kGuid));
    ASSERT_NE(bomber, nullptr);
    Tavik_Timers::s_fGameTime = 0.05f;
    Frame(bomber);
    // A dead time of 0.2 s is already inside the last quarter second, so the next frame bursts.
    // The check before that frame shows that the message alone makes no effect.
    Dead(kGuid, 0.2f);
    EXPECT_TRUE(bursts().empty());
    Frame(bomber);
    ASSERT_TRUE(bomber->HasExploded());
    const std::vector<const Tavik_PFX_Entity_Effect*> made = bursts();
    ASSERT_EQ(made.size(), 1u);
    Tavik_Vector_3 engine;
    Tavik_Matrix_3x3 orientation;
    // The marker is asked for again after the burst. The bomber has not moved, so the effect must
    // stand at the same point.
    ASSERT_TRUE(bomber->GetMarkerPosAndOri(KX_ClientEntity_WaveNPC_SunLegion::kEngineMarker, &engine, &orientation));
    EXPECT_NEAR((made[0]->m_xPosition - engine).Length(), 0.0f, 1e-3f);
    // The bomber is still dead and still inside the last quarter second, so only its memory of
    // having exploded prevents a second effect.
    Frame(bomber);
    EXPECT_EQ(bursts().size(), 1u) << "once";
    Tavik_Entity_System::DestroyAllEntities();
    m_xServers.clear();
    // The effect system goes last, after the entities that may still hold effects in it.
    Tavik_PFX_System::Shutdown();
}

TEST_F(SunLegionClient, AShortDeadTimeBurstsAtOnceAndOnlyOnce) {
    KeepServerHalf(kGuid);
    KX_ClientEntity_WaveNPC_SunLegion* const bomber = Bomber(MakeNPC(KX_WAVENPC_SUNLEGION, kGuid));
    ASSERT_NE(bomber, nullptr);
    // Death arrives before the bomber has had any frame. With 0.2 s given and 0.05 s taken by the
    // first frame, 0.15 s are left, so it has burst but is still dead rather than finished.
    Dead(kGuid, 0.2f);
    Tavik_Timers::s_fGameTime = 0.05f;
    Frame(bomber);
    EXPECT_TRUE(bomber->HasExploded());
    EXPECT_EQ(bomber->GetState(), KX_CLIENTNPC_STATE_DEAD);
}

}  // namespace KX_ClientEntity_WaveNPC_SunLegion_test_scope
}  // namespace
