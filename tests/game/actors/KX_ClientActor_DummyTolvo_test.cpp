// The decoy double: its create message, taking over the owner's pose, the holographic set, the hum and
// crackles, the fade, and wounds that only the solid body shows.
#include "game/actors/KX_ClientActor_DummyTolvo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_Msg_Actor_Create.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Settings.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_ClientActor_DummyTolvo_test_scope {

using Dummy = KX_ClientActor_DummyTolvo;
using Skin = KX_Special_Skin_Renderer;
using sound_test::SS;

// Tests the decoy double by sending it create, mode and fade messages, updating it and shooting at
// it, then reading its state, the active sounds and the holographic set. WatchedDummy records
// wounds and decals in place of making them, so a test can count and place them. The fixture
// starts sound, entities, animation and the skin renderer in that order and fixes the time step.
// Much of the state is global, such as the flicker timers, the random generator, the pause and the
// blood setting, so teardown puts back what would leak into other tests.
constexpr uint32_t kDummyGuid = 200100;
constexpr uint32_t kOwnerGuid = 1000;
constexpr const char* kSkinName = "decoy_test_skin";
// The ID is all that tells a fade apart: FadeMessage sets it and the source, and adds no payload.
constexpr uint16_t kFade = 0x8093;

// A double that notes its wounds and blood instead of making them.
class WatchedDummy : public Dummy {
public:
    // Keeps the arguments that the tests compare; the surface normal is dropped.
    struct Effect {
        uint32_t effect;
        Tavik_Vector_3 position;
        Tavik_Vector_3 direction;
    };
    // Effects stay in the order they were made, which the tests rely on: for a body hit the entry
    // wound is at index 0 and the exit wound at index 1.
    std::vector<Effect> m_axEffects;
    std::vector<Tavik_Vector_3> m_axDecals;

    // Writes the fields directly, so nothing that a mode message sets off happens here. In
    // particular the double does not join the holographic set until a test sends that message.
    void SetOwnerAndMode(uint32_t owner, uint32_t mode) {
        m_uOwnerGUID = owner;
        m_uDecoyMode = mode;
    }
    void SetState(uint32_t state) { m_uAnimState = state; }

protected:
    // Replaces only the last step. Whether a wound is due, which effect it is and where it goes
    // are still decided by the code under test.
    void MakeWoundEffect(uint32_t effect, const Tavik_Vector_3& position, const Tavik_Vector_3& direction,
                         const Tavik_Vector_3& /*normal*/) override {
        m_axEffects.push_back({effect, position, direction});
    }
    void AddBloodDecal(const Tavik_Vector_3& position, const Tavik_Vector_3& /*normal*/) override {
        m_axDecals.push_back(position);
    }
};

// An owner whose primary animation and state the test sets.
class Owner : public KX_ClientEntity_Actor {
public:
    void SetState(uint32_t state) { m_uAnimState = state; }
};

KX_Msg_DummyTolvo_Create CreateFields(uint32_t owner, uint32_t mode) {
    KX_Msg_DummyTolvo_Create fields;
    // The shots are aimed to suit this place: Shoot reports its hit at x 4, just in front of the
    // centre at 4.2, and the room's wall stands behind at x 5.
    fields.m_xPosition = Tavik_Vector_3(4.2f, 0.0f, 0.0f);
    fields.m_fYaw = 0.5f;
    fields.m_fHealth = 100.0f;
    fields.m_uSkin = Tavik_GetHashID(kSkinName);
    fields.m_uSkinTextureHash = 0x1234u;
    fields.m_uOwnerGUID = owner;
    fields.m_uDecoyMode = mode;
    return fields;
}

std::vector<uint8_t> Encode(const KX_Msg_DummyTolvo_Create& fields, uint32_t size = KX_Msg_DummyTolvo_Create::kDataSize) {
    // The buffer has the full size whatever size is asked for, since the writer needs room for
    // every field. The cut comes afterwards, so a 48-byte result is a true prefix of the 56-byte
    // message and lacks just its tail.
    std::vector<uint8_t> bytes(KX_Msg_DummyTolvo_Create::kDataSize, 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(fields.Write(writer));
    bytes.resize(size);
    return bytes;
}

// A create message over the bytes, as the client factory hands it on.
Tavik_Message View(const std::vector<uint8_t>& bytes) {
    Tavik_Message message;
    message.m_usID = KX_Msg_Actor_Create::kMessageID;
    // The message points into the vector and copies nothing, so the vector must outlive it. An
    // empty vector gives a null pointer and size 0.
    message.m_pData = bytes.empty() ? nullptr : const_cast<uint8_t*>(bytes.data());
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    return message;
}

class DecoyDouble : public sound_test::SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        // Runs from the hum to the last crackle in one loop, which counts on their IDs following
        // one another. A sample that fails to load stops the setup, as the sound tests would mean
        // nothing without it.
        for (Tavik_Sound_ID id = Dummy::kSoundHum; id < Dummy::kSoundFirstCrackle + Dummy::kNumCrackles; ++id) {
            ASSERT_TRUE(sound_test::LoadSample(id, ("decoy" + std::to_string(id) + ".wav").c_str()));
        }
        PlaceListeners({{{0.0f, 0.0f, 0.0f}, sound_test::FacingZ()}});
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        Tavik_Hierarchy_Skin* const skin = actor_world::MakeOneBoneSkin(kSkinName);
        ASSERT_NE(skin, nullptr);
        // With the body at x 4.2 this radius makes it reach from 3.7 to 4.7 along x. The exit
        // wound tests depend on that extent.
        skin->m_fRadius = 0.5f;
        Skin::Initialise();
        Tavik_Random::Initialise();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        // A fixed step makes the fade predictable: one Update takes 0.1 off the time left. The old
        // value is saved first because the timer is global.
        Tavik_Timers::s_fGameTime = 0.1f;
        m_bSavedBlood = KX_Settings::s_bBloodEnabled;
        m_bSavedPaused = KX_Game_Core::s_bGamePaused;
        KX_Game_Core::s_bGamePaused = false;
    }
    void TearDown() override {
        // Several tests leave their doubles and owners undeleted. Stopping the world must remove
        // them, and the empty list checked next confirms that no double stayed registered.
        actor_world::StopEntityWorld();
        EXPECT_EQ(Dummy::s_xList.GetEntryCount(), 0);
        Tavik_Animation_System::Reset();
        Skin::Initialise();
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        KX_Settings::s_bBloodEnabled = m_bSavedBlood;
        KX_Game_Core::s_bGamePaused = m_bSavedPaused;
        // Always set to false and not to a saved value, since the room test leaves the cheat on
        // after its last row.
        KX_CheatSystem::s_abCheatStatus[Dummy::kCheatNoBlood] = false;
        SoundSystemTest::TearDown();
    }

    static WatchedDummy* MakeDummy(uint32_t owner, uint32_t mode) {
        // Each double gets the same GUID, because the messages below are addressed to it. Loops
        // therefore delete one double before they make the next.
        Tavik_Entity_System::NextClientGuid = kDummyGuid;
        auto* const dummy = new WatchedDummy();
        const KX_Msg_DummyTolvo_Create fields = CreateFields(owner, mode);
        dummy->Initialise(fields.m_xPosition, fields.m_fYaw, fields.m_fHealth, fields.m_uSkin);
        // Create would return a plain Dummy without the recording overrides, so the double is
        // built by hand and given its owner and mode afterwards.
        dummy->SetOwnerAndMode(owner, mode);
        return dummy;
    }
    static Owner* MakeOwner() {
        // Must come before the constructor. The double finds its owner by this GUID, so an owner
        // with another number would count as unknown.
        Tavik_Entity_System::NextClientGuid = kOwnerGuid;
        auto* const owner = new Owner();
        owner->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID(kSkinName));
        return owner;
    }

    static Tavik_Message ModeMessage(uint32_t mode, uint32_t size = 36) {
        // Static, so the data outlives the call, but all mode messages share it. A second call
        // overwrites the payload of the first; handle a message before making one with another
        // mode.
        static uint8_t data[36];
        Tavik_DataWriter writer(data, sizeof(data));
        writer << mode;
        Tavik_Message message;
        message.m_usID = KX_Msg_DummyTolvo_Mode::kMessageID;
        message.m_uSource = kDummyGuid;
        // The size is what the message claims, not what was written: the mode word is in the
        // buffer even when the claim is 3 bytes. Keep it at 36 or below, the length of the buffer.
        message.m_uSize = size;
        message.m_pData = size == 0 ? nullptr : data;
        return message;
    }
    static Tavik_Message FadeMessage() {
        Tavik_Message message;
        message.m_usID = kFade;
        message.m_uSource = kDummyGuid;
        return message;
    }
    // Live one-shot records of the crackles.
    static int CountCrackles() {
        int count = 0;
        for (int32_t handle = 0; handle < SS::MAX_ACTIVE_SOUNDS; ++handle) {
            // An empty slot is given ID 0, which keeps it out of the crackle range and avoids
            // asking for the ID of a sound that is not there.
            const Tavik_Sound_ID id = SS::GetActiveSound(handle) != nullptr ? SS::GetSoundID(handle) : 0;
            if (id >= Dummy::kSoundFirstCrackle && id < Dummy::kSoundFirstCrackle + Dummy::kNumCrackles) {
                ++count;
            }
        }
        return count;
    }
    // A shot along +x that reaches the double's body.
    static void Shoot(Dummy& dummy, int32_t subPart = -1) {
        Tavik_LOS_InputData input;
        input.Initialise(Tavik_Vector_3(0.0f, -1.0f, 0.0f), Tavik_Vector_3(1.0f, 0.0f, 0.0f), 999u, 50.0f);
        Tavik_LOS_OutputData output;
        // Reset comes first, as the distance, part and normal set after it would otherwise be
        // lost. The distance of 4 agrees with the ray: from x 0 along +x it arrives at the impact
        // point, x 4.
        output.Reset(50.0f);
        output.m_fDistance = 4.0f;
        // The default of -1 stands for a hit on no particular part and gives entry and exit
        // wounds; the wound test passes 2 to get the gear hit instead.
        output.m_iSubPart = subPart;
        output.m_xNormal = Tavik_Vector_3(-1.0f, 0.0f, 0.0f);
        dummy.MakeImpactEffect(static_cast<KX_WEAPON_ID>(3), Tavik_Vector_3(4.0f, -1.0f, 0.0f), input, output, 0, false);
    }

    // Globals as they were before the test, written in SetUp and put back in TearDown.
    float m_fSavedStep = 0.0f;
    bool m_bSavedBlood = true;
    bool m_bSavedPaused = false;
};

// ---- Creation -----------------------------------------------------------------------------------------

TEST_F(DecoyDouble, TheLongCreateMessageGivesPlaceOwnerAndModeAndAShortOneMakesNothing) {
    const KX_Msg_DummyTolvo_Create fields = CreateFields(kOwnerGuid, DECOY_MODE_HOLOGRAM);
    const std::vector<uint8_t> whole = Encode(fields);
    // The 48 bytes of the standard create plus 4 each for owner and mode.
    ASSERT_EQ(whole.size(), 56u);
    Tavik_Entity_System::NextClientGuid = kDummyGuid;
    Dummy* const dummy = Dummy::Create(View(whole));
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->GetOwnerGUID(), kOwnerGuid);
    EXPECT_EQ(dummy->GetDecoyMode(), static_cast<uint32_t>(DECOY_MODE_HOLOGRAM));
    EXPECT_EQ(dummy->GetInitialPosition(), fields.m_xPosition);
    EXPECT_FLOAT_EQ(dummy->GetInitialYaw(), 0.5f);
    EXPECT_EQ(dummy->GetSkin(), fields.m_uSkin);
    EXPECT_EQ(Dummy::FindByOwner(kOwnerGuid), dummy);
    EXPECT_EQ(Dummy::FindByOwner(999), nullptr);
    EXPECT_FALSE(Skin::IsEntityHolographic(kDummyGuid)) << "the set waits for the first mode message";

    // The standard 48-byte actor create lacks owner and mode.
    const std::vector<uint8_t> standard = Encode(fields, 48);
    EXPECT_EQ(Dummy::Create(View(standard)), nullptr);
    EXPECT_EQ(Dummy::Create(View({})), nullptr);
    // Still one, so neither refused message left a half-made double in the list.
    EXPECT_EQ(Dummy::s_xList.GetEntryCount(), 1);
}

TEST_F(DecoyDouble, TheClientFactoryMakesTheDoubleFromTheLongMessageOfCharacterType29) {
    // The long message goes first to show that the route works. Only then does a missing double in
    // the second round say something about the length.
    for (uint32_t size : {56u, 48u}) {
        std::vector<uint8_t> data = Encode(CreateFields(kOwnerGuid, DECOY_MODE_BODY), size);
        Tavik_Message message;
        message.m_uSource = kDummyGuid;
        message.m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
        message.m_usID = KX_Msg_DummyTolvo_Create::kMessageID;
        message.m_uSize = size;
        message.m_pData = data.data();
        Tavik_Entity_System::DeliverMessageToClientEntity(&message);
        const Dummy* const dummy = Dummy::FindByOwner(kOwnerGuid);
        if (size == 56u) {
            ASSERT_NE(dummy, nullptr);
            EXPECT_EQ(dummy->GetGuid(), kDummyGuid);
            EXPECT_EQ(dummy->GetDecoyMode(), static_cast<uint32_t>(DECOY_MODE_BODY));
            // Clears away the first double. Otherwise FindByOwner would still return it in the
            // 48-byte round and the null check would fail.
            Tavik_Entity_System::Reset();
            actor_world::StartEntityWorld();
        } else {
            EXPECT_EQ(dummy, nullptr) << "a standard-length create is too short for the double";
        }
    }
}

// ---- Mode and fade --------------------------------------------------------------------------------------

TEST_F(DecoyDouble, AModeWithAnUnknownOwnerUpdatesTheSetAndTheModeButCopiesNoPose) {
    // No test creates an entity with GUID 4242, so the owner lookup finds nothing.
    WatchedDummy* const dummy = MakeDummy(4242, DECOY_MODE_BODY);
    const uint32_t stateBefore = dummy->GetAnimState();
    Tavik_Message toHologram = ModeMessage(DECOY_MODE_HOLOGRAM);
    EXPECT_TRUE(dummy->HandleMessage(&toHologram));
    EXPECT_TRUE(Skin::IsEntityHolographic(kDummyGuid));
    EXPECT_EQ(dummy->GetDecoyMode(), static_cast<uint32_t>(DECOY_MODE_HOLOGRAM));
    EXPECT_EQ(dummy->GetAnimState(), stateBefore) << "no owner: no pose, no state";
    // A repeat does not add the GUID twice.
    EXPECT_TRUE(dummy->HandleMessage(&toHologram));
    // Both the count and the membership matter: a GUID added twice would still be in the set after
    // one removal.
    EXPECT_EQ(Skin::s_uNumHolographicEntities, 1u);

    Tavik_Message none = ModeMessage(DECOY_MODE_NONE);
    EXPECT_TRUE(dummy->HandleMessage(&none));
    EXPECT_FALSE(Skin::IsEntityHolographic(kDummyGuid));
    EXPECT_EQ(dummy->GetDecoyMode(), static_cast<uint32_t>(DECOY_MODE_NONE));

    // A mode message without its word is consumed and changes nothing.
    Tavik_Message empty = ModeMessage(DECOY_MODE_HOLOGRAM, 3);
    EXPECT_TRUE(dummy->HandleMessage(&empty));
    EXPECT_EQ(dummy->GetDecoyMode(), static_cast<uint32_t>(DECOY_MODE_NONE));
    EXPECT_FALSE(Skin::IsEntityHolographic(kDummyGuid));
}

TEST_F(DecoyDouble, AKnownOwnerGivesHisPoseAndTheModesStateAndAnimation) {
    Owner* const owner = MakeOwner();
    // Seven is neither of the expected results, so a state of 0 or 1 must come from the mode and
    // cannot have been copied from the owner.
    owner->SetState(7);
    WatchedDummy* const dummy = MakeDummy(kOwnerGuid, DECOY_MODE_NONE);
    struct Case {
        const char* name;
        uint32_t mode;
        uint32_t state;
    };
    // The order matters for the end of the test: hologram is last and leaves the state at 1.
    for (const Case& row : {Case{"body", DECOY_MODE_BODY, 0}, Case{"hologram", DECOY_MODE_HOLOGRAM, 1}}) {
        Tavik_Message message = ModeMessage(row.mode);
        EXPECT_TRUE(dummy->HandleMessage(&message)) << row.name;
        EXPECT_EQ(dummy->GetAnimState(), row.state) << row.name;
        ASSERT_NE(dummy->GetPosableAnimation(), nullptr);
        EXPECT_FLOAT_EQ(dummy->GetPosableAnimation()->GetAlpha(), 1.0f) << row.name;
    }
    // Destroying the owner's client half: a later mode finds no owner and keeps the state.
    owner->SetAsDestroyed();
    Tavik_Message body = ModeMessage(DECOY_MODE_BODY);
    dummy->HandleMessage(&body);
    // With an owner, the body mode would have set the state to 0. That it is still 1 shows the
    // lookup failed and the state was left alone.
    EXPECT_EQ(dummy->GetAnimState(), 1u);
}

TEST_F(DecoyDouble, AFadeActsOnlyOnTheHologramAndIsConsumedInEveryMode) {
    for (uint32_t mode : {DECOY_MODE_BODY, DECOY_MODE_NONE}) {
        WatchedDummy* const dummy = MakeDummy(4242, mode);
        Tavik_Message fade = FadeMessage();
        // A marker value. A fade that wrongly acted in these modes would set the timer to 0, and
        // the check for 4 would catch it.
        Skin::s_fTimeTillNextFlicker = 4.0f;
        EXPECT_TRUE(dummy->HandleMessage(&fade)) << mode;
        EXPECT_FLOAT_EQ(dummy->GetFadeTime(), 0.0f) << mode;
        EXPECT_FLOAT_EQ(Skin::s_fTimeTillNextFlicker, 4.0f) << mode;
        // The next double takes the same GUID, so this one has to go first.
        delete dummy;
    }
    WatchedDummy* const dummy = MakeDummy(4242, DECOY_MODE_HOLOGRAM);
    ASSERT_NE(dummy->GetPosableAnimation(), nullptr);
    Tavik_Message fade = FadeMessage();
    EXPECT_TRUE(dummy->HandleMessage(&fade));
    EXPECT_FLOAT_EQ(dummy->GetFadeTime(), 0.75f);
    EXPECT_FLOAT_EQ(Skin::s_fFlickerRate, 0.2f);
    EXPECT_FLOAT_EQ(Skin::s_fFlickerRateVariance, 0.1f);
    // The loop above left the timer at 4, so the zero can only come from this fade.
    EXPECT_FLOAT_EQ(Skin::s_fTimeTillNextFlicker, 0.0f) << "a flicker now";
    dummy->Update();
    EXPECT_FLOAT_EQ(dummy->GetFadeTime(), 0.65f);
    // The alpha is the share of the fade time still left. One step of 0.1 takes 0.75 to 0.65, and
    // 0.65 / 0.75 is about 0.867.
    EXPECT_NEAR(dummy->GetPosableAnimation()->GetAlpha(), 0.65f / 0.75f, 1e-5f);
}

// ---- Hum and crackles -------------------------------------------------------------------------------------

TEST_F(DecoyDouble, TheHologramHumsAndCracklesOnFlickerFramesButNotWhilePaused) {
    WatchedDummy* const dummy = MakeDummy(4242, DECOY_MODE_HOLOGRAM);
    // The mode was written directly and no message was sent, so it is Update that notices the
    // hologram and starts the hum.
    dummy->Update();
    const int32_t hum = dummy->GetSoundHandle();
    ASSERT_NE(hum, -1);
    EXPECT_EQ(SS::GetSoundID(hum), Dummy::kSoundHum);
    EXPECT_EQ(CountCrackles(), 0) << "no flicker is on";

    // A flicker on: one crackle, its id drawn from the shared generator.
    Skin::s_fFlickerLengthRemaining = 0.2f;
    // Stepping a copy foretells the next draw without using it up. For example, a step of 10
    // becomes 5 after the shift, and 5 % 3 = 2 picks the third crackle. The copy must be taken
    // right before Update; a draw in between would shift the result.
    Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
    const Tavik_Sound_ID expected = Dummy::kSoundFirstCrackle + (copy.Step() >> 1) % 3;
    dummy->Update();
    EXPECT_EQ(CountCrackles(), 1);
    bool found = false;
    for (int32_t handle = 0; handle < SS::MAX_ACTIVE_SOUNDS; ++handle) {
        // Looks for the exact ID among the live sounds, since the count alone would accept any
        // crackle.
        found = found || (SS::GetActiveSound(handle) != nullptr && SS::GetSoundID(handle) == expected);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(dummy->GetSoundHandle(), hum) << "the hum is made once";

    // Paused: the hum follows the double, and nothing crackles or draws.
    KX_Game_Core::s_bGamePaused = true;
    // The test does not turn the flicker off, so the pause has to be what holds the crackle back.
    // Comparing the generator's state also rules out a draw whose sound was then dropped.
    const Tavik_RandomGenerator before = Tavik_Random::s_xSharedGenerator;
    dummy->TeleportTo(Tavik_Vector_3(6.0f, 0.0f, 1.0f), Tavik_Matrix_3x3());
    dummy->Update();
    EXPECT_EQ(CountCrackles(), 1);
    EXPECT_EQ(before.m_uA, Tavik_Random::s_xSharedGenerator.m_uA);
    // The hum must still be moved while paused, or it would stay behind at the old place after the
    // teleport.
    EXPECT_EQ(Record(hum).m_xPosition, Tavik_Vector_3(6.0f, 0.0f, 1.0f));

    // Leaving the hologram silences it.
    Tavik_Message body = ModeMessage(DECOY_MODE_BODY);
    dummy->HandleMessage(&body);
    // The handle is read after an Update, as the hum is looked after there.
    dummy->Update();
    EXPECT_EQ(dummy->GetSoundHandle(), -1);
    EXPECT_EQ(SS::GetActiveSound(hum), nullptr);
}

TEST_F(DecoyDouble, DestructionLeavesTheSetTheListAndSilencesTheHum) {
    WatchedDummy* const dummy = MakeDummy(kOwnerGuid, DECOY_MODE_HOLOGRAM);
    Tavik_Message hologram = ModeMessage(DECOY_MODE_HOLOGRAM);
    // MakeDummy does not put the double in the holographic set; this message does. Without it the
    // check after the delete would pass for no reason. The Update then starts the hum.
    dummy->HandleMessage(&hologram);
    dummy->Update();
    const int32_t hum = dummy->GetSoundHandle();
    ASSERT_NE(hum, -1);
    delete dummy;
    EXPECT_FALSE(Skin::IsEntityHolographic(kDummyGuid));
    EXPECT_EQ(Dummy::FindByOwner(kOwnerGuid), nullptr);
    EXPECT_EQ(SS::GetActiveSound(hum), nullptr);
}

// ---- Drawing and wounds --------------------------------------------------------------------------------------

TEST_F(DecoyDouble, ItAimsInStates1And3AndStaysVisibleWhenDead) {
    WatchedDummy* const dummy = MakeDummy(4242, DECOY_MODE_BODY);
    EXPECT_FALSE(dummy->ShouldBeInvisibleWhenDead());
    struct Case {
        uint32_t state;
        bool aiming;
    };
    // States 0 to 5 are set directly, so the answer depends on the state alone and not on the mode
    // that would normally choose it.
    for (const Case& row : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}, Case{4, false}, Case{5, false}}) {
        dummy->SetState(row.state);
        EXPECT_EQ(dummy->IsInAimingAnimState(), row.aiming) << "state " << row.state;
    }
}

TEST_F(DecoyDouble, WoundsShowOnlyOnTheSolidBody) {
    struct Case {
        const char* name;
        uint32_t mode;
        int32_t subPart;
        std::vector<uint32_t> effects;
    };
    const Case cases[] = {
        {"hologram", DECOY_MODE_HOLOGRAM, -1, {}},
        {"no decoy", DECOY_MODE_NONE, -1, {}},
        {"body", DECOY_MODE_BODY, -1, {Dummy::kEffectEntryWound, Dummy::kEffectExitWound}},
        {"body, a part hit", DECOY_MODE_BODY, 2, {Dummy::kEffectGearHit}},
    };
    // Blood is off, so the decal list must be empty even for the body. The effects must come all
    // the same, which shows that the setting does not govern them.
    KX_Settings::s_bBloodEnabled = false;
    for (const Case& row : cases) {
        WatchedDummy* const dummy = MakeDummy(4242, row.mode);
        Shoot(*dummy, row.subPart);
        std::vector<uint32_t> made;
        for (const WatchedDummy::Effect& effect : dummy->m_axEffects) {
            made.push_back(effect.effect);
        }
        // Compares the whole list, so a missing wound, an extra one or a wrong order fails the
        // row.
        EXPECT_EQ(made, row.effects) << row.name;
        EXPECT_TRUE(dummy->m_axDecals.empty()) << row.name;
        delete dummy;
    }
}

TEST_F(DecoyDouble, AnExitProbeThatMissesPutsTheExitWoundAtTheEntry) {
    WatchedDummy* const dummy = MakeDummy(4242, DECOY_MODE_BODY);
    // The body is at x 4.2 with a radius of 0.5; a shot hitting far from it finds no exit.
    Tavik_LOS_InputData input;
    // The ray runs at y -30 and the hit is given at x 10, both well clear of the body, so a probe
    // for the far side has nothing to meet.
    input.Initialise(Tavik_Vector_3(0.0f, -30.0f, 0.0f), Tavik_Vector_3(1.0f, 0.0f, 0.0f), 999u, 50.0f);
    Tavik_LOS_OutputData output;
    output.Reset(50.0f);
    dummy->MakeImpactEffect(static_cast<KX_WEAPON_ID>(3), Tavik_Vector_3(10.0f, -30.0f, 0.0f), input, output, 0, false);
    // An assert, since the lines below read index 1 and must not run on a shorter list.
    ASSERT_EQ(dummy->m_axEffects.size(), 2u);
    EXPECT_EQ(dummy->m_axEffects[1].effect, Dummy::kEffectExitWound);
    EXPECT_EQ(dummy->m_axEffects[1].position, Tavik_Vector_3(10.0f, -30.0f, 0.0f));
    // The exit wound points back against the shot, which travelled along +x.
    EXPECT_EQ(dummy->m_axEffects[1].direction, Tavik_Vector_3(-1.0f, 0.0f, 0.0f));
}

// With a level about, the blood reaches the wall behind the body.
class DecoyDoubleInARoom : public DecoyDouble {
protected:
    void SetUp() override {
        // The base fixture comes first, as it starts the entity and sound worlds; the level is
        // then loaded on top.
        DecoyDouble::SetUp();
        Tavik_Module_System::Initialise();
        Tavik_ModuleReverb_System::Initialise();
        Tavik_Environment_System::Reset();
        Tavik_Module_System::Reset();
        Tavik_ModuleReverb_System::Reset();
        tools::LevelWorld world;
        tools::LevelModule room;
        room.name = "room";
        // The room is 10 wide and centred on the origin, which puts its wall at x 5, behind a body
        // at x 4.2 for a shot along +x.
        room.mesh = tools::LevelWorldWriter::BoxRoom(10.0f, 10.0f, 4.0f);
        world.modules = {room};
        // Each chunk reports its own result, and one that fails ends the setup: without the wall
        // no decal could appear.
        for (bool result : level_test::ReadChunks(level_test::WorldChunks(world))) {
            ASSERT_TRUE(result);
        }
    }
    void TearDown() override {
        // The level is cleared before the base fixture stops the entity world, the reverse of the
        // order in SetUp.
        Tavik_Environment_System::Reset();
        Tavik_Module_System::Reset();
        Tavik_ModuleReverb_System::Reset();
        DecoyDouble::TearDown();
    }
};

TEST_F(DecoyDoubleInARoom, BloodMarksTheWallBehindOnlyWhileBloodIsOnAndTheCheatOff) {
    struct Case {
        const char* name;
        bool blood;
        bool noBloodCheat;
        bool decal;
    };
    const Case cases[] = {
        {"blood on", true, false, true},
        {"blood off", false, false, false},
        {"no-blood cheat", true, true, false},
    };
    for (const Case& row : cases) {
        KX_Settings::s_bBloodEnabled = row.blood;
        // Both switches are written in each row, so none inherits a value from the row before.
        KX_CheatSystem::s_abCheatStatus[Dummy::kCheatNoBlood] = row.noBloodCheat;
        WatchedDummy* const dummy = MakeDummy(4242, DECOY_MODE_BODY);
        Shoot(*dummy);
        EXPECT_EQ(dummy->m_axEffects.size(), 2u) << row.name << ": entry and exit in every case";
        ASSERT_EQ(dummy->m_axDecals.size(), row.decal ? 1u : 0u) << row.name;
        if (row.decal) {
            // The entry is at x 4, so 5 shows that the blood went on through the body to the wall
            // and did not stay at the wound.
            EXPECT_NEAR(dummy->m_axDecals[0].x, 5.0f, 1e-3f) << row.name << ": on the wall at x 5";
        }
        // Removed within the loop so that the next shot meets one body only, under the same GUID.
        delete dummy;
    }
}

}  // namespace KX_ClientActor_DummyTolvo_test_scope
}  // namespace
