// The Rivu soldiers' client halves: tank skins and class texts by species and skin, and the air tank's
// messages (a puncture starts the leak, a short one is none, a respawn ends it, a burst without a body
// does nothing).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/fx/Tavik_Beam_System.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "game/fx/KX_BeamTemplates.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/fx/Tavik_PerlinNoise_System.h"
#include "tests/engine/fx/LoopingEffectsOnDisc.h"
#include "tests/engine/resource/LevelFileFixture.h"
#include "tools/lib/ParticleTemplateWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "game/actors/KX_ClientActor_Divuro.h"
#include "game/actors/KX_ClientActor_Dovure.h"
#include "game/actors/KX_ClientActor_RivuInfantryman.h"
#include "game/actors/KX_ClientActor_RivuSergeant.h"
#include "game/actors/KX_ClientActor_RivuSniper.h"
#include "game/actors/KX_ClientActor_RivuZovadazman.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/actors/HumanWorldSupport.h"

namespace {
namespace KX_ClientActor_Rivu_test_scope {

// One guid serves the first actor of a test. Where a second or third lives at the same time, it
// takes kGuid + 1 or kGuid + 2, so no two of them share a guid.
constexpr uint32_t kGuid = 6600;
const char* const kSkinName = "rivu_test";

// Base of the fixtures below. Actors are built through a template per class, and messages are
// handed to them as raw bytes, so a test can send a payload that is shorter than the real one.
class RivuWorld : public human_world::HumanWorldTest {
protected:
    // The base fixture comes up first, then the plain skin is registered. If the assertion fails,
    // the test body is not run, so the tests may count on the skin being there.
    void SetUp() override {
        HumanWorldTest::SetUp();
        ASSERT_NE(actor_world::MakeOneBoneSkin(kSkinName), nullptr);
    }

    // NextClientGuid is set before the constructor runs, so that the actor gets the guid the test
    // chose and not one left over from an earlier actor. The actor stands at the origin with 100
    // health. The caller owns it and has to delete it.
    template <class T>
    static T* Make(uint32_t skin, uint32_t guid = kGuid) {
        Tavik_Entity_System::NextClientGuid = guid;
        T* const actor = new T();
        actor->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, skin);
        return actor;
    }

    // A message with the given bytes of data, handed to the actor directly.
    static bool Deliver(KX_ClientEntity_Actor& actor, uint16_t id, const std::vector<uint8_t>& data) {
        // The message is as long as the data given, so an 11 byte vector really arrives as an 11
        // byte message. That is how the tests imitate a payload cut short.
        Tavik_Message* const message =
            Tavik_Network::CreateMessage(id, static_cast<uint32_t>(data.size()), 0, nullptr);
        EXPECT_NE(message, nullptr);
        for (size_t index = 0; index < data.size(); ++index) {
            message->m_pData[index] = data[index];
        }
        // The message names the receiving actor as its own source. It goes straight into
        // HandleMessage, so the effects can be checked as soon as Deliver returns, with no frame
        // in between.
        message->m_uSource = actor.GetGuid();
        const bool handled = actor.HandleMessage(message);
        Tavik_Network::DestroyMessage(message);
        return handled;
    }

    // Turns a message struct into the bytes for Deliver. The buffer is exactly kDataSize long and
    // starts zeroed, and the test fails if Write reports that it could not write the payload.
    template <class Payload>
    static std::vector<uint8_t> Encode(const Payload& payload) {
        std::vector<uint8_t> bytes(Payload::kDataSize, 0);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(payload.Write(writer));
        return bytes;
    }
};

// Each row makes one soldier and checks its tank skins, class text, blip colour, hostility and
// starting anim state. The function pointer in a row hides the concrete class, and the lambdas can
// convert to it because they capture nothing.
TEST_F(RivuWorld, TankSkinsAndClassTextsBySpeciesAndSkin) {
    // The skin for rows whose skin name is null. It has no special meaning to the classes, so
    // those rows show the default answers of each species.
    const uint32_t plain = Tavik_GetHashID(kSkinName);
    // The skin can change the answers within one class. The three infantryman rows keep the same
    // tanks but read texts 372, 374 and 376, while the three sergeant rows differ in both tanks
    // and text. The Divuro gives the same answers as the sniper.
    const struct {
        const char* name;
        KX_ClientActor_Rivu* (*make)(uint32_t skin);
        const char* skin;
        uint32_t intact;
        uint32_t burst;
        int32_t text;
    } rows[] = {
        {"Infantryman", [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_RivuInfantryman>(s); },
         nullptr, 0xAD913FBB, 0x39C8D3B7, 372},
        {"ShotgunInfantryman",
         [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_RivuInfantryman>(s); },
         "Rivu_Shotgun_Skirmer", 0xAD913FBB, 0x39C8D3B7, 374},
        {"SailorInfantryman",
         [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_RivuInfantryman>(s); }, "Rivu_Sailor",
         0xAD913FBB, 0x39C8D3B7, 376},
        {"Sergeant", [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_RivuSergeant>(s); }, nullptr,
         0x687F1E9C, 0x610C7D36, 379},
        {"MarineSergeant", [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_RivuSergeant>(s); },
         "rivu_marine", 0x69A02ACB, 0xF4D486A9, 380},
        {"CommanderSergeant",
         [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_RivuSergeant>(s); },
         "Base_Commander_Ingame", 0xCCEDAA1D, 0xEBCE0CFB, 1013},
        {"Sniper", [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_RivuSniper>(s); }, nullptr,
         0x298E57BE, 0x872D021C, 384},
        {"Divuro", [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_Divuro>(s); }, nullptr,
         0x298E57BE, 0x872D021C, 384},
        {"Zovadazman", [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_RivuZovadazman>(s); },
         nullptr, 0xAD913FBB, 0x39C8D3B7, 385},
        {"Dovure", [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_Dovure>(s); }, nullptr,
         0xAD913FBB, 0x39C8D3B7, 377},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A named skin that is not loaded is still the skin the actor asked for.
        if (row.skin != nullptr) {
            // The row's skin is registered before the actor is made, because the hash passed to
            // Initialise is taken from this same name.
            ASSERT_NE(actor_world::MakeOneBoneSkin(row.skin), nullptr);
        }
        KX_ClientActor_Rivu* const actor = row.make(row.skin != nullptr ? Tavik_GetHashID(row.skin) : plain);
        EXPECT_EQ(actor->GetIntactAirTankSkinHash(), row.intact);
        EXPECT_EQ(actor->GetExplodedAirTankSkinHash(), row.burst);
        // Both directions are checked: the intact hash has to be recognised, and the burst one
        // refused, so a test for any known tank skin would not pass.
        EXPECT_TRUE(actor->IsIntactAirTankSkin(row.intact));
        EXPECT_FALSE(actor->IsIntactAirTankSkin(row.burst));
        EXPECT_EQ(actor->GetClassNameTextID(), row.text);
        EXPECT_EQ(actor->GetBlipColour(), 0xFFFF4040u);
        EXPECT_TRUE(actor->IsHostile(1000));
        EXPECT_EQ(actor->GetAnimState(), 1u);
        // The soldier goes before the next row starts, since every row uses the same guid.
        delete actor;
    }
}

// Follows the leak flag through a short puncture, a whole one and a respawn. The short message
// still returns true: it counts as handled although it changes nothing.
TEST_F(RivuWorld, APunctureLeaksUntilTheSoldierRespawns) {
    KX_ClientActor_RivuInfantryman* const actor = Make<KX_ClientActor_RivuInfantryman>(Tavik_GetHashID(kSkinName));
    // A puncture cut short carries no hole: no leak.
    EXPECT_TRUE(Deliver(*actor, KX_Msg_NPC_AirTankPunctured::kMessageID, std::vector<uint8_t>(11, 0)));
    EXPECT_FALSE(actor->IsGasLeaking());

    KX_Msg_NPC_AirTankPunctured puncture;
    // The hole is three four-byte floats, 12 bytes, which is why 11 bytes above are one too few.
    // The x of 0.5 is exact in binary, so it can be compared without a tolerance further down.
    puncture.m_xHitPosition = Tavik_Vector_3{0.5f, -1.5f, -0.2f};
    EXPECT_TRUE(Deliver(*actor, KX_Msg_NPC_AirTankPunctured::kMessageID, Encode(puncture)));
    EXPECT_TRUE(actor->IsGasLeaking());
    EXPECT_EQ(actor->GetLeakPosition().x, 0.5f);
    // The first 12 bytes are enough for the hole.
    KX_ClientActor_RivuSniper* const sniper = Make<KX_ClientActor_RivuSniper>(Tavik_GetHashID(kSkinName), kGuid + 1);
    // The full payload is encoded and then cut to 12 bytes, which keeps the hit position and drops
    // whatever follows it. The sniper is a fresh soldier, so its leak can come from nothing but
    // this message.
    std::vector<uint8_t> hole = Encode(puncture);
    hole.resize(12);
    EXPECT_TRUE(Deliver(*sniper, KX_Msg_NPC_AirTankPunctured::kMessageID, hole));
    EXPECT_TRUE(sniper->IsGasLeaking());

    // The respawned soldier's tank is whole again.
    KX_Msg_Actor_Respawn respawn;
    respawn.m_fHealth = 100.0f;
    // The result of the respawn message is not checked. What counts is the state after it: no
    // leak, and anim state 1, the same as a newly made soldier has.
    Deliver(*actor, KX_Msg_Actor_Respawn::kMessageID, Encode(respawn));
    EXPECT_FALSE(actor->IsGasLeaking());
    EXPECT_EQ(actor->GetAnimState(), 1u);

    // A burst for a soldier with no body on the ground, or a burst cut short, is taken and does nothing.
    KX_Msg_NPC_AirTankExplosion burst;
    // The soldier is alive again after the respawn and has left no body, so even a complete burst
    // message has nothing to act on. Both calls must still report the message as handled.
    EXPECT_TRUE(Deliver(*actor, KX_Msg_NPC_AirTankExplosion::kMessageID, Encode(burst)));
    EXPECT_TRUE(Deliver(*actor, KX_Msg_NPC_AirTankExplosion::kMessageID, std::vector<uint8_t>(15, 0)));
    delete actor;
    delete sniper;
}

// A level without the leak's effect template (as on the demo disc), with the hiss loaded for real.
class RivuLeakWithoutTemplate : public RivuWorld {
protected:
    // File access and the sound system come up before the sample is loaded, and TearDown takes
    // them down in the opposite order. The recorder is cleared before it is switched on, so no
    // calls from earlier tests are counted.
    void SetUp() override {
        RivuWorld::SetUp();
        Tavik_FileAccess::Initialise();
        sound_test::Recorder::Clear();
        sound_test::Recorder::Enable(true);
        Tavik_Sound_System::Initialise();
        ASSERT_TRUE(sound_test::LoadSample(KX_ClientActor_Rivu::kHissSound, "hiss.wav"));
        Tavik_Sound_Properties* const hiss = Tavik_Sound_System::GetSoundPropertiesByID(KX_ClientActor_Rivu::kHissSound);
        ASSERT_NE(hiss, nullptr);
        // The listener and the soldier are both at the origin, so the distance between them is
        // zero, far inside the outer radius of 21.
        hiss->m_fOuterRadius = 21.0f;
        hiss->m_fInnerRadius = 1.0f;
        // One listener at the soldier's place, so the hiss is heard and played.
        m_iSavedCameras = Tavik_Camera::s_iNumberOfCameras;
        // Only camera 0 is overwritten, so only that one is saved, along with the number of
        // cameras. TearDown puts both back, because they are static and would carry over into
        // later tests.
        m_xSavedCamera = Tavik_Camera::s_axCameraStorage[0];
        Tavik_Camera::s_axCameraStorage[0].m_xPosition = Tavik_Vector_3();
        Tavik_Camera::s_axCameraStorage[0].m_xOrientation = Tavik_Matrix_3x3();
        Tavik_Camera::SetNumberOfCameras(1);
        // Comes after the camera has been placed and the count set, so that the listeners are
        // refreshed from the new camera and not from the old one.
        Tavik_Sound_System::RefreshListeners();
    }
    // Restores the cameras first, then shuts down sound before file access, and stops the world
    // last.
    void TearDown() override {
        Tavik_Camera::SetNumberOfCameras(m_iSavedCameras);
        Tavik_Camera::s_axCameraStorage[0] = m_xSavedCamera;
        Tavik_Sound_System::Shutdown();
        Tavik_FileAccess::Shutdown();
        sound_test::Recorder::Enable(false);
        sound_test::Recorder::Clear();
        RivuWorld::TearDown();
    }
    // Counts every PLAY_SOUND call, whatever the sound. The test therefore clears the recorder
    // just before the first puncture, so that what is counted after it are the hisses.
    static uint32_t Hisses() { return sound_test::Recorder::CountOf(sound_test::Call::PLAY_SOUND); }
    // TearDown runs even when an assertion ends SetUp early. If that happens before the cameras
    // are saved, this 1 is the count it sets.
    int32_t m_iSavedCameras = 1;
    Tavik_CameraData m_xSavedCamera;
};

// A leak has two parts here: the sound, which can play, and the effect, which cannot be made
// without its template. The soldier still counts as leaking, and the hiss count shows how often
// the start was tried.
TEST_F(RivuLeakWithoutTemplate, ALeakThatCannotBeShownHissesOnceAndIsNotRetriedUntilTheNextPuncture) {
    KX_ClientActor_RivuInfantryman* const actor = Make<KX_ClientActor_RivuInfantryman>(Tavik_GetHashID(kSkinName));
    ASSERT_NE(actor->GetPosableAnimation(), nullptr);
    // The soldier must be shown, since the test is about what happens while it is drawn.
    actor->SetInvisibleFlag(false);
    KX_Msg_NPC_AirTankPunctured puncture;
    puncture.m_xHitPosition = Tavik_Vector_3{0.5f, -1.5f, -0.2f};
    sound_test::Recorder::Clear();
    EXPECT_TRUE(Deliver(*actor, KX_Msg_NPC_AirTankPunctured::kMessageID, Encode(puncture)));
    EXPECT_TRUE(actor->IsGasLeaking());
    EXPECT_EQ(Hisses(), 1u);
    // Five draws with the effect still absent. If drawing tried the start again and played the
    // hiss with it, the count would climb from 1 towards 6.
    for (int frame = 0; frame < 5; ++frame) {
        actor->Render();
    }
    EXPECT_EQ(Hisses(), 1u) << "no retry and no restarted hiss while drawn";

    // The next puncture tries once more.
    EXPECT_TRUE(Deliver(*actor, KX_Msg_NPC_AirTankPunctured::kMessageID, Encode(puncture)));
    // The recorder was not cleared in between, so 2 is the running total: one hiss for each of the
    // two punctures. The second one works although the soldier was already leaking.
    EXPECT_EQ(Hisses(), 2u);
    actor->Render();
    EXPECT_EQ(Hisses(), 2u);
    delete actor;
}

// Steps the alarm by hand in quarter seconds, a step that is exact in binary, so the sums of time
// carry no rounding error and the beep counts can be checked at exact frames.
TEST_F(RivuWorld, TheZovadazMansAlarmBeepsEachSecondOverARisingTone) {
    KX_ClientActor_RivuZovadazman* const actor =
        Make<KX_ClientActor_RivuZovadazman>(Tavik_GetHashID(kSkinName));
    actor->StartAlarm();
    // The first beep sounds at once.
    EXPECT_EQ(actor->GetAlarmBeeps(), 1u);
    EXPECT_EQ(actor->GetAlarmPitch(), 1.0f);
    // Then one each time the second has run out, and the tone rises by 0.2 a second.
    std::vector<uint32_t> beepsAfterFrame;
    for (int frame = 0; frame < 20; ++frame) {
        Frame(*actor, 0.25f);
        beepsAfterFrame.push_back(actor->GetAlarmBeeps());
    }
    // Index 3 is the moment 1.0 s has passed, and there is still just the first beep. The second
    // comes at index 4, at 1.25 s, so a beep needs the second to be over and not merely reached.
    EXPECT_EQ(beepsAfterFrame[3], 1u);
    EXPECT_EQ(beepsAfterFrame[4], 2u);
    // Index 19 is 5.0 s. Beeps right on each full second would have made 6 with the first one;
    // because each comes a frame late, there are 5.
    EXPECT_EQ(beepsAfterFrame[19], 5u);
    // Five seconds at 0.2 a second on top of 1.0 gives 2.0. The tolerance is there because 0.2 is
    // not exact in binary.
    EXPECT_NEAR(actor->GetAlarmPitch(), 2.0f, 1e-5f);

    // Death ends it.
    KX_Msg_Actor_Death death;
    Deliver(*actor, KX_Msg_Actor_Death::kMessageID, Encode(death));
    EXPECT_FALSE(actor->IsAlarmOn());
    // Two seconds are more than enough for another beep if the alarm were still running, so an
    // unchanged count of 5 proves that it has stopped.
    Frame(*actor, 2.0f);
    EXPECT_EQ(actor->GetAlarmBeeps(), 5u);
    delete actor;
}

// Soldiers with a mouth, and a looping breath effect template to breathe with.
class RivuBreath : public RivuWorld {
protected:
    void SetUp() override {
        RivuWorld::SetUp();
        // Both effects are written as looping ones under the template hashes the class asks for.
        // The gas leak is included because the test of the bodiless soldier in this fixture needs
        // a leak that can really be shown.
        LoadLoopingEffects(m_xDisc, "breath.tvkBE", "breath_source",
                           {{"breath", KX_ClientActor_Rivu::kBreathTemplate},
                            {"gas_leak", KX_ClientActor_Rivu::kGasLeakTemplate}});
        ASSERT_NE(Tavik_PFX_System::GetEffectTempByHash(KX_ClientActor_Rivu::kBreathTemplate), nullptr);

        Tavik_Hierarchy_Skin* const skin = actor_world::MakeOneBoneSkin("rivu_mouth", {{"mouth", {0.1f, -1.6f, 0.2f}}});
        ASSERT_NE(skin, nullptr);
        // The marker is built under a readable name and then given the hash the class looks for.
        // Without this the soldier would have no mouth to breathe at.
        skin->m_pxMarkers[0].m_uNameHash = KX_ClientActor_Rivu::kBreathMarker;
    }
    // The world is stopped while the effect system is still up, so that soldiers and effects are
    // not cleared away after the system they belong to. File access goes after both.
    void TearDown() override {
        RivuWorld::TearDown();
        Tavik_PFX_System::Shutdown();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
    }

    // Like Make, but at a chosen place and with the skin that has a mouth. The animation is
    // updated once by hand, so the body already stands at that place when a message arrives before
    // the first frame.
    template <class T>
    static T* MakeAt(const Tavik_Vector_3& position, uint32_t guid) {
        Tavik_Entity_System::NextClientGuid = guid;
        T* const actor = new T();
        actor->Initialise(position, 0.0f, 100.0f, Tavik_GetHashID("rivu_mouth"));
        actor->GetPosableAnimation()->Update(position, actor->GetBodyOrientation(), -1.0f, 0x03000000u);
        return actor;
    }
    // Looks up the soldier's breath by its handle. A handle of 0 means that there is none, and it
    // is never passed to the handler. The pointer belongs to the effect system and must not be
    // deleted.
    static const Tavik_PFX_Entity_Effect* Breath(const KX_ClientActor_Rivu& actor) {
        return actor.GetBreathEffect() != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(actor.GetBreathEffect()) : nullptr;
    }

    tools::ScratchDisc m_xDisc;
};

// Takes one soldier through hidden, shown, hidden, shown and dead, and checks the state of the
// same effect throughout. The hidden start comes first to show that the breath is made on being
// shown, not on creation.
TEST_F(RivuBreath, ItBreathesAtTheMouthWhileShownAndAgainWhenShownAfterHiding) {
    auto* const soldier = MakeAt<KX_ClientActor_RivuInfantryman>(Tavik_Vector_3(3.0f, 0.0f, 0.0f), kGuid);
    // Hidden, it breathes nothing.
    soldier->SetInvisibleFlag(true);
    Frame(*soldier);
    EXPECT_EQ(soldier->GetBreathEffect(), 0u);

    // Shown, the breath starts at the mouth somewhere in its cycle, and follows the mouth.
    soldier->SetInvisibleFlag(false);
    Frame(*soldier);
    const Tavik_PFX_Entity_Effect* const breath = Breath(*soldier);
    ASSERT_NE(breath, nullptr);
    // The soldier stands at x 3.0 and the mouth marker is 0.1 to the side, which gives 3.1. The y
    // and z are those of the marker itself, since the soldier is at 0 on both and is not turned.
    EXPECT_NEAR(breath->m_xPosition.x, 3.1f, 1e-5f);
    EXPECT_NEAR(breath->m_xPosition.y, -1.6f, 1e-5f);
    EXPECT_NEAR(breath->m_xPosition.z, 0.2f, 1e-5f);
    EXPECT_EQ(breath->m_uState, Tavik_PFX_Effect::STATE_RUNNING);

    // Hidden by a cutscene or otherwise, it is put to sleep; shown again alive, it breathes again.
    soldier->SetInvisibleFlag(true);
    Frame(*soldier);
    // Hiding does not remove the effect, so the pointer taken earlier can still be read.
    EXPECT_EQ(breath->m_uState, Tavik_PFX_Effect::STATE_DORMANT);
    soldier->SetInvisibleFlag(false);
    Frame(*soldier);
    // The same effect has to wake up. A new one made at each showing would leave the sleeping ones
    // behind.
    EXPECT_EQ(Breath(*soldier), breath);
    EXPECT_EQ(breath->m_uState, Tavik_PFX_Effect::STATE_RUNNING);

    // A death lets the breath run out.
    KX_Msg_Actor_Death death;
    Deliver(*soldier, KX_Msg_Actor_Death::kMessageID, Encode(death));
    EXPECT_EQ(breath->m_uState, Tavik_PFX_Effect::STATE_STOPPING);
    delete soldier;
}

// A soldier whose body could not be made.
class BodilessRivu : public KX_ClientActor_RivuInfantryman {
public:
    // Deletes the animation and clears the pointer at once, so that neither later calls nor the
    // destructor work on freed memory.
    void DropBody() {
        delete m_pxAnimation;
        m_pxAnimation = nullptr;
    }
};

TEST_F(RivuBreath, APunctureHangsTheLeakOnTheBodyAndABodilessSoldierLeaksNothing) {
    auto* const soldier = MakeAt<KX_ClientActor_RivuInfantryman>(Tavik_Vector_3(3.0f, 0.0f, 0.0f), kGuid);
    // The effects are counted relative to this value, so any that already exist do not matter. The
    // leak must add exactly one.
    const uint32_t before = Tavik_PFX_System::s_xHandler.GetNumEffects();
    KX_Msg_NPC_AirTankPunctured puncture;
    // The hole is given in world coordinates, close to the soldier at x 3.
    puncture.m_xHitPosition = Tavik_Vector_3{3.2f, -1.2f, 0.1f};
    EXPECT_TRUE(Deliver(*soldier, KX_Msg_NPC_AirTankPunctured::kMessageID, Encode(puncture)));
    EXPECT_NE(soldier->GetPosableAnimation()->GetAttachmentByID(static_cast<int>(KX_ClientActor_Rivu::kGasLeakAttachment)),
              nullptr);
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetNumEffects(), before + 1);

    auto* const bodiless = MakeAt<BodilessRivu>(Tavik_Vector_3(-3.0f, 0.0f, 0.0f), kGuid + 1);
    bodiless->DropBody();
    // Taken after the body is gone and just before the puncture, so that any effect made by the
    // message or by the draws would show as a difference.
    const uint32_t withoutBody = Tavik_PFX_System::s_xHandler.GetNumEffects();
    EXPECT_TRUE(Deliver(*bodiless, KX_Msg_NPC_AirTankPunctured::kMessageID, Encode(puncture)));
    // The leak is noted even without a body to hang the effect on. This is the state in which each
    // draw could be tempted to start the effect, which the loop below rules out.
    EXPECT_TRUE(bodiless->IsGasLeaking());
    // Neither at the puncture nor frame after frame is an effect made at the world's origin.
    for (int frame = 0; frame < 3; ++frame) {
        bodiless->Render();
    }
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetNumEffects(), withoutBody);
    delete bodiless;
    delete soldier;
}

TEST_F(RivuBreath, NeighboursBreatheOutOfStepAndTheSniperNotAtAll) {
    auto* const first = MakeAt<KX_ClientActor_RivuInfantryman>(Tavik_Vector_3(0.0f, 0.0f, 0.0f), kGuid);
    auto* const second = MakeAt<KX_ClientActor_RivuInfantryman>(Tavik_Vector_3(1.0f, 0.0f, 0.0f), kGuid + 1);
    auto* const sniper = MakeAt<KX_ClientActor_RivuSniper>(Tavik_Vector_3(2.0f, 0.0f, 0.0f), kGuid + 2);
    // The list's type is spelled out because the three pointers have different classes, and a bare
    // braced list could not settle on one element type.
    for (KX_ClientActor_Rivu* const actor : std::initializer_list<KX_ClientActor_Rivu*>{first, second, sniper}) {
        actor->SetInvisibleFlag(false);
        // A frame of zero length starts the breath without ageing it, so the ages compared below
        // are the points in the cycle at which each breath was started.
        Frame(*actor, 0.0f);
    }
    ASSERT_NE(Breath(*first), nullptr);
    ASSERT_NE(Breath(*second), nullptr);
    EXPECT_NE(Breath(*first)->GetAge(), Breath(*second)->GetAge());
    EXPECT_FALSE(sniper->ShouldHaveBreathEffect());
    EXPECT_EQ(sniper->GetBreathEffect(), 0u);
    delete first;
    delete second;
    delete sniper;
}

// Snipers with a laser sight 0.5 up and forward, and tiles for the four aim beam templates.
class SniperBeams : public RivuWorld {
protected:
    void SetUp() override {
        RivuWorld::SetUp();
        // Runs over the enumerators from the sniper's thick beam to the Divuro's thin one, so the
        // four templates must stay next to each other in the enumeration.
        for (uint32_t index = KX_BeamTemplates::RIVU_SNIPER_THICK; index <= KX_BeamTemplates::DIVURO_THIN; ++index) {
            Tavik_TiledTextureInfo tile;
            tile.m_fRight = tile.m_fBottom = 0.25f;
            Tavik_TiledTextureManagement::AddTile(KX_BeamTemplates::s_axTemplates[index].m_uTileHash, tile);
        }
        // The tiles are added before the templates are set up. TearDown sets the templates up once
        // more after the tiles are gone, so later tests do not inherit a set-up made with these
        // tiles.
        Tavik_Beam_System::SetupTemplates(KX_BeamTemplates::s_axTemplates, KX_BeamTemplates::kNumTemplates);
        // Clears beams left from earlier tests, since the tests compare the number of active beams
        // with fixed values.
        Tavik_Beam_System::Reset();
        Tavik_Hierarchy_Skin* const skin = actor_world::MakeOneBoneSkin("rivu_sight", {{"sight", {0.0f, -1.5f, 0.5f}}});
        ASSERT_NE(skin, nullptr);
        // The marker gets the hash the sniper looks for. Its place, (0, -1.5, 0.5), is where the
        // tests expect the beams to start.
        skin->m_pxMarkers[0].m_uNameHash = KX_ClientActor_RivuSniper::kLaserSightMarker;
    }
    void TearDown() override {
        RivuWorld::TearDown();
        Tavik_Beam_System::Reset();
        Tavik_TiledTextureManagement::Shutdown();
        Tavik_Beam_System::SetupTemplates(KX_BeamTemplates::s_axTemplates, KX_BeamTemplates::kNumTemplates);
    }

    // The pose is updated once by hand, because the aim message is delivered before any frame and
    // the beams start at the sight of the posed body.
    template <class T>
    static T* MakePosed(const char* skin, uint32_t guid) {
        T* const actor = Make<T>(Tavik_GetHashID(skin), guid);
        actor->GetPosableAnimation()->Update(actor->GetCurrentPosition(), actor->GetBodyOrientation(), -1.0f,
                                             0x03000000u);
        return actor;
    }
    static std::vector<uint8_t> Aim(const Tavik_Vector_3& target) {
        KX_Msg_Sniper_AimBeams aim;
        aim.m_xTarget = target;
        return Encode(aim);
    }
};

// Runs the same life of the beams for both species: a short aim, a full aim, a second aim, a frame
// and a death. Only the templates differ between the rows.
TEST_F(SniperBeams, AnAimMakesAThickAndAThinBeamFromTheLaserSightInTheSpeciesTemplates) {
    const struct {
        const char* name;
        KX_ClientActor_RivuSniper* (*make)();
        uint32_t thick;
        uint32_t thin;
    } rows[] = {
        {"sniper", [] { return MakePosed<KX_ClientActor_RivuSniper>("rivu_sight", kGuid); },
         KX_BeamTemplates::RIVU_SNIPER_THICK, KX_BeamTemplates::RIVU_SNIPER_THIN},
        {"Divuro", []() -> KX_ClientActor_RivuSniper* { return MakePosed<KX_ClientActor_Divuro>("rivu_sight", kGuid); },
         KX_BeamTemplates::DIVURO_THICK, KX_BeamTemplates::DIVURO_THIN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        KX_ClientActor_RivuSniper* const sniper = row.make();
        // An aim cut short is none.
        EXPECT_TRUE(Deliver(*sniper, KX_Msg_Sniper_AimBeams::kMessageID, std::vector<uint8_t>(11, 0)));
        EXPECT_EQ(Tavik_Beam_System::GetNumActiveBeams(), 0u);

        EXPECT_TRUE(Deliver(*sniper, KX_Msg_Sniper_AimBeams::kMessageID, Aim({0.0f, -1.5f, 20.5f})));
        const Tavik_Beam* const thick = Tavik_Beam_System::GetBeamByID(sniper->GetThickBeam());
        const Tavik_Beam* const thin = Tavik_Beam_System::GetBeamByID(sniper->GetThinBeam());
        ASSERT_NE(thick, nullptr);
        ASSERT_NE(thin, nullptr);
        // Compares addresses, not contents, so the beam must use the very entry of the table that
        // belongs to its species.
        EXPECT_EQ(thick->m_pxTemplate, &KX_BeamTemplates::s_axTemplates[row.thick]);
        EXPECT_EQ(thin->m_pxTemplate, &KX_BeamTemplates::s_axTemplates[row.thin]);
        EXPECT_NEAR(thick->m_xStart.z, 0.5f, 1e-5f);
        EXPECT_NEAR(thick->m_xStart.y, -1.5f, 1e-5f);
        // The target is straight ahead of the sight, with the same x and y. From z 0.5 to z 20.5
        // makes 20, so at first the beam ends at the target.
        EXPECT_NEAR(thick->m_fLength, 20.0f, 1e-4f);

        // A second aim makes no more beams; each frame the beams reach as far as nothing stops them
        // (300), and only the thick one flickers.
        EXPECT_TRUE(Deliver(*sniper, KX_Msg_Sniper_AimBeams::kMessageID, Aim({5.0f, 0.0f, 0.0f})));
        EXPECT_EQ(Tavik_Beam_System::GetNumActiveBeams(), 2u);
        Frame(*sniper);
        // The second target is only about 5.2 from the sight, so 300 shows that after a frame the
        // length comes from the unblocked reach and no longer from the distance to the target.
        EXPECT_FLOAT_EQ(thick->m_fLength, 300.0f);
        EXPECT_FLOAT_EQ(thin->m_fLength, 300.0f);
        EXPECT_NEAR(thick->m_xStart.z, 0.5f, 1e-5f);
        for (const float factor : {thick->m_fNearRadiusFactor, thick->m_fFarRadiusFactor}) {
            EXPECT_GE(factor, 0.9f);
            EXPECT_LT(factor, 1.1f);
        }
        // The two ends of the thick beam must differ, so one shared factor for both would fail
        // here. The thin beam keeps a factor of exactly 1.
        EXPECT_NE(thick->m_fNearRadiusFactor, thick->m_fFarRadiusFactor);
        EXPECT_EQ(thin->m_fNearRadiusFactor, 1.0f);

        // The death frees both.
        KX_Msg_Actor_Death death;
        Deliver(*sniper, KX_Msg_Actor_Death::kMessageID, Encode(death));
        // The handle has to go back to 0 as well, so that the dead sniper does not keep the number
        // of a freed beam.
        EXPECT_EQ(sniper->GetThickBeam(), 0u);
        EXPECT_EQ(Tavik_Beam_System::GetNumActiveBeams(), 0u);
        delete sniper;
    }
}

// The plain skin has no markers, so the aim is taken but has no starting point. The second half
// deletes a living sniper, where no death message has freed the beams and the deletion itself must
// do it.
TEST_F(SniperBeams, WithoutALaserSightThereAreNoBeamsAndADeletedSniperLeavesNone) {
    KX_ClientActor_RivuSniper* const blind = MakePosed<KX_ClientActor_RivuSniper>(kSkinName, kGuid);
    EXPECT_TRUE(Deliver(*blind, KX_Msg_Sniper_AimBeams::kMessageID, Aim({0.0f, 0.0f, 10.0f})));
    EXPECT_EQ(Tavik_Beam_System::GetNumActiveBeams(), 0u);
    delete blind;

    KX_ClientActor_RivuSniper* const sniper = MakePosed<KX_ClientActor_RivuSniper>("rivu_sight", kGuid + 1);
    EXPECT_TRUE(Deliver(*sniper, KX_Msg_Sniper_AimBeams::kMessageID, Aim({0.0f, 0.0f, 10.0f})));
    EXPECT_EQ(Tavik_Beam_System::GetNumActiveBeams(), 2u);
    delete sniper;
    EXPECT_EQ(Tavik_Beam_System::GetNumActiveBeams(), 0u);
}

// ---- The species' own standing anims ----

// A soldier of the species whose speed and flags the test sets.
template <class Species>
class Flagged : public Species {
public:
    // Replaces the actor's own velocity, so that the choice of anim sees a moving or standing
    // soldier without any actual movement.
    void GetCurrentVelocity(Tavik_Vector_3& velocity) const override { velocity = m_xVelocity; }
    void SetFlags(const std::vector<uint32_t>& flags) {
        // The old flags are cleared first, so the list given is the whole set. The "this->" is
        // needed because the base class depends on the template parameter, and its members are not
        // found by plain name.
        this->GetAnimFlags().ClearAll();
        for (const uint32_t flag : flags) {
            this->GetAnimFlags().AddFlag(flag);
        }
    }
    Tavik_Vector_3 m_xVelocity{0.0f, 0.0f, 0.0f};
};

// Used both for making the clips and for filling the table, so the two always agree. Anim 32, for
// example, is "rivu_p32".
std::string SpeciesClip(uint32_t anim) { return "rivu_p" + std::to_string(anim); }

// Every primary anim up to 40 and every layer has a one-second clip in each anim state.
class RivuAnims : public RivuWorld {
protected:
    void SetUp() override {
        // The stagger picks one of its two anims by a draw from the shared generator: from its starting
        // state, whatever earlier tests drew, so each row sees the same pick. Each soldier's effect joins
        // the effects' tree with a draw per level, so effects earlier tests left in it go first.
        savedGenerator_ = Tavik_Random::s_xSharedGenerator;
        Tavik_Random::s_xSharedGenerator = Tavik_RandomGenerator();
        Tavik_PFX_System::ClearAllEffects();
        RivuWorld::SetUp();
        ASSERT_NE(actor_world::MakeOneBoneSkin("rivu_anims"), nullptr);
        const animation_play_test::ClipKeys atRest{0.0f, Tavik_Quat()};
        // The table goes by the same name as the skin. It has 41 anims, 0 to 40, and 12 layers, 0
        // to 11, which the loops below fill completely.
        Tavik_AnimTable* const table = Tavik_AnimTable_System::s_xHandler.AddNewTable(Tavik_GetHashID("rivu_anims"), 41, 12);
        ASSERT_NE(table, nullptr);
        for (uint32_t anim = 0; anim <= 40; ++anim) {
            MakeClip(SpeciesClip(anim).c_str(), 1.0f, 0.0f, 1, atRest);
        }
        MakeClip("rivu_layer", 1.0f, 0.0f, 1, atRest);
        for (uint32_t state = 0; state < 4; ++state) {
            ASSERT_TRUE(table->EnsureStateGrid(state));
            for (uint32_t anim = 0; anim <= 40; ++anim) {
                // Layer 0 gets a clip of its own for each anim, while layers 1 to 11 share a
                // single one. It is enough that those have something to play.
                table->SetEntry(state, anim, 0, Tavik_GetHashID(SpeciesClip(anim).c_str()));
                for (uint32_t layer = 1; layer < 12; ++layer) {
                    table->SetEntry(state, anim, layer, Tavik_GetHashID("rivu_layer"));
                }
            }
        }
        table->m_uNumStates = 4;
    }
    // The generator is put back after the world has stopped, so draws made while stopping do not
    // reach later tests either.
    void TearDown() override {
        RivuWorld::TearDown();
        Tavik_Random::s_xSharedGenerator = savedGenerator_;
    }
    void AfterWorldStopped() override { Tavik_AnimTable_System::s_xHandler.ReleaseAll(); }
    Tavik_RandomGenerator savedGenerator_;

    // Builds the actor directly instead of through Make, because the skin is fixed here and the
    // soldier has to be visible from the start. The caller deletes it.
    template <class Species>
    static Flagged<Species>* MakeFlagged() {
        Tavik_Entity_System::NextClientGuid = kGuid;
        auto* const actor = new Flagged<Species>();
        actor->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID("rivu_anims"));
        actor->SetInvisibleFlag(false);
        return actor;
    }
};

// The macro writes one lambda per species, since every Flagged class is its own type and its flags
// and velocity cannot be set through the common base pointer. The flags and speed are in place
// before the first frame, which then chooses the anim.
TEST_F(RivuAnims, StandingAnimsBySpeciesAndFlags) {
    const struct {
        const char* name;
        KX_ClientActor_Rivu* (*make)(const std::vector<uint32_t>& flags, bool moving);
        // The rows also show which flag wins. For the infantryman, 51 alone gives 32, but adding
        // 47 gives 24, adding 29 gives 12, and walking gives 1. The same flag 47 gives 23 on a
        // sniper.
        std::vector<uint32_t> flags;
        bool moving;
        uint32_t anim;
    } rows[] = {
#define RIVU_ROW(Species)                                                                  \
    [](const std::vector<uint32_t>& flags, bool moving) -> KX_ClientActor_Rivu* {          \
        auto* const actor = MakeFlagged<Species>();                                        \
        actor->SetFlags(flags);                                                            \
        actor->m_xVelocity = moving ? Tavik_Vector_3(0.0f, 0.0f, 1.0f) : Tavik_Vector_3(); \
        return actor;                                                                      \
    }
        {"infantryman gestures on 51", RIVU_ROW(KX_ClientActor_RivuInfantryman), {51}, false, 32},
        {"infantryman aiming keeps the aim anim", RIVU_ROW(KX_ClientActor_RivuInfantryman), {51, 47}, false, 24},
        {"infantryman staggered keeps the stagger", RIVU_ROW(KX_ClientActor_RivuInfantryman), {51, 29}, false, 12},
        {"infantryman walking does not gesture", RIVU_ROW(KX_ClientActor_RivuInfantryman), {51}, true, 1},
        {"sniper aims on 47", RIVU_ROW(KX_ClientActor_RivuSniper), {47}, false, 23},
        {"Divuro aims on 48", RIVU_ROW(KX_ClientActor_Divuro), {48}, false, 23},
        {"sniper at rest", RIVU_ROW(KX_ClientActor_RivuSniper), {}, false, 0},
        {"Zovadaz man stands in his own anim", RIVU_ROW(KX_ClientActor_RivuZovadazman), {}, false, 33},
#undef RIVU_ROW
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        KX_ClientActor_Rivu* const actor = row.make(row.flags, row.moving);
        Frame(*actor);
        EXPECT_EQ(actor->GetPrimaryAnim(), row.anim);
        delete actor;
    }
}

TEST_F(RivuAnims, TheSergeantPlaysLayerElevenOnFlag36MovingOrNot) {
    // The layer must start whether the soldier walks or stands, so both cases run with a fresh
    // sergeant. The frame without flags comes first to show that the flag, and not the standing or
    // walking, starts the layer.
    for (const bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "moving" : "standing");
        auto* const sergeant = MakeFlagged<KX_ClientActor_RivuSergeant>();
        sergeant->m_xVelocity = moving ? Tavik_Vector_3(0.0f, 0.0f, 1.0f) : Tavik_Vector_3();
        Frame(*sergeant);
        EXPECT_FALSE(sergeant->IsSecondaryPlaying(KX_ClientActor_RivuSergeant::kLayerOrder));
        sergeant->SetFlags({KX_ClientActor_RivuSergeant::kFlagOrder});
        Frame(*sergeant);
        EXPECT_TRUE(sergeant->IsSecondaryPlaying(KX_ClientActor_RivuSergeant::kLayerOrder));
        delete sergeant;
    }
}

// ---- Hits on the tank ----

// A skin registered under a bare hash (the tank skins are known by their hashes only).
Tavik_Hierarchy_Skin* MakeSkinWithHash(const char* name, uint32_t hash) {
    // The skin is first made under an ordinary name, then moved to the wanted hash in the skin
    // map. Returns null if it could not be made.
    Tavik_Hierarchy_Skin* const skin = actor_world::MakeOneBoneSkin(name);
    if (skin == nullptr) {
        return nullptr;
    }
    // The old entry is removed before the new one is added, so that the map does not hold the same
    // skin under two hashes. The skin's own name hash is changed along with its key.
    Tavik_Animation_System::s_xHandler.m_xSkins.RemoveNode(Tavik_GetHashID(name));
    skin->m_uNameHash = hash;
    Tavik_Hierarchy_Skin** const node = Tavik_Animation_System::s_xHandler.m_xSkins.AddNode(hash);
    EXPECT_NE(node, nullptr);
    if (node != nullptr) {
        *node = skin;
    }
    return skin;
}

TEST_F(RivuWorld, ATankBurstHitOnALivingSoldiersIntactTankShowsTheTanksOwnEffect) {
    ASSERT_NE(actor_world::MakeOneBoneSkin("rivu_tanked", {{"airtank", {0.0f, -1.4f, -0.3f}}}), nullptr);
    // Both tank skins are registered before the soldier is created. The intact one is what the new
    // soldier wears, and the burst one is needed when the last row changes the tank.
    ASSERT_NE(MakeSkinWithHash("tank_intact", KX_ClientActor_RivuInfantryman::kIntactTank), nullptr);
    ASSERT_NE(MakeSkinWithHash("tank_burst", KX_ClientActor_RivuInfantryman::kBurstTank), nullptr);
    const bool savedExternal = Tavik_Network::s_bExternalNetworkActive;
    Tavik_Network::s_bExternalNetworkActive = true;
    // The sink has the soldier's guid and gathers the reported effects in m_auEffects, where the
    // test reads them. It is deleted after the soldier.
    auto* const sink = new actor_world::ImpactReportSink(kGuid);
    Tavik_Entity_System::NextClientGuid = kGuid;
    KX_ClientActor_RivuInfantryman* const soldier =
        KX_ClientActor_RivuInfantryman::Create(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f,
                                               Tavik_GetHashID("rivu_tanked"), 0);
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(soldier->GetAirTankAnimation(), nullptr);

    Tavik_LOS_InputData input;
    // The ray starts at z -5 and runs along +z, so it meets the tank at z -0.3 after 4.7, well
    // within its range of 50. The normal set below points back along it.
    input.Initialise(Tavik_Vector_3(0.0f, -1.4f, -5.0f), Tavik_Vector_3(0.0f, 0.0f, 1.0f), 999u, 50.0f);
    Tavik_LOS_OutputData onTank;
    onTank.m_iPart = 128;
    // The struck part is named by the tank's hash, cast because the field is signed.
    onTank.m_iSubPart = static_cast<int32_t>(KX_ClientActor_Rivu::kAirTankHash);
    onTank.m_xNormal = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
    const Tavik_Vector_3 hit(0.0f, -1.4f, -0.3f);
    // The order of the rows matters. One soldier serves for all three, and the burst skin set in
    // the last row is never taken off again.
    const struct {
        const char* name;
        KX_WEAPON_ID weapon;
        bool burstFirst;
        bool tankEffect;
    } rows[] = {
        {"the burst on the intact tank", static_cast<KX_WEAPON_ID>(85), false, true},
        {"a rifle round on the tank", static_cast<KX_WEAPON_ID>(3), false, false},
        {"the burst on a burst tank", static_cast<KX_WEAPON_ID>(85), true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.burstFirst) {
            soldier->GetAirTankAnimation()->SetSkin(KX_ClientActor_RivuInfantryman::kBurstTank);
        }
        // Emptied before each hit, so the last effect read below belongs to this row and not to
        // the one before.
        sink->m_auEffects.clear();
        soldier->MakeImpactEffect(row.weapon, hit, input, onTank, 0, false);
        ASSERT_FALSE(sink->m_auEffects.empty());
        // Compares the outcome of the test with the expected flag, so one line covers both the row
        // that must show the tank's own effect and those that must not.
        EXPECT_EQ(sink->m_auEffects.back() == KX_ClientActor_Rivu::kTankHitEffect, row.tankEffect);
    }
    delete soldier;
    delete sink;
    Tavik_Network::s_bExternalNetworkActive = savedExternal;
}

}  // namespace KX_ClientActor_Rivu_test_scope
}  // namespace
