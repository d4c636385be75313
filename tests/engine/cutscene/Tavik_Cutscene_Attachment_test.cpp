// Things a client cutscene actor carries at a marker of its skin, read from the cutscene's chunks and
// played through the cutscene's own start, update, draw and end and its attachment switch: level
// entities (a sound controller, a placed particle effect and an advanced light, each made as a level
// makes it) placed at the marker, with a teleport on the first placement after each switch-on and moves
// under a thousandth of a unit left out after it, and the light held by the cutscene from start to end;
// another skinned model hung on the marker and taken off again; a corona shown there.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_Corona.h"
#include "engine/cutscene/Tavik_Cutscene_Attachment_Kinds.h"
#include "engine/entities/Tavik_ClientEntity_PFX_Effect.h"
#include "engine/entities/Tavik_ClientEntity_SoundController.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/sound/Tavik_Phonon_System.h"
#include "tests/engine/cutscene/CarrierSceneSupport.h"
#include "tests/engine/entities/Tavik_LightTestSupport.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/MediaEntityWriter.h"
#include "tools/lib/WordBytes.h"

namespace {
namespace Tavik_Cutscene_Attachment_test_scope {

constexpr uint32_t kSoundGuid = 8101;
constexpr uint32_t kEffectGuid = 8102;
constexpr uint32_t kLightGuid = 8103;
constexpr uint32_t kPhonon = 8190;
// The attachments' ids: the three entities, the hung model, and two coronas (one glowing along its
// marker, one all round).
constexpr uint32_t kCarriedSound = 1;
constexpr uint32_t kCarriedEffect = 2;
constexpr uint32_t kCarriedLight = 3;
constexpr uint32_t kHungModel = 4;
constexpr uint32_t kDirectionalCorona = 5;
constexpr uint32_t kRoundCorona = 6;
constexpr uint32_t kCoronaTexture = 2;

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// A scene with one actor that carries everything at its marker "hand", and the level's entities: a
// sound controller with its emitter and a placed particle effect made from their level records, and an
// advanced light made (as the game's factory makes it) from its create message. The lamp starts off.
class CarriedThings : public carried_test::CarrierScene {
protected:
    void SetUp() override {
        CarrierScene::SetUp();
        Tavik_EngineEntity_Factory::Register();
        Tavik_Network::Initialise(false, true, entity_test::RecordServerMessage, entity_test::RecordClientMessage, 1,
                                  1, 1, nullptr);
        Tavik_Dynamics_System::Initialise();
        Tavik_Photon_System::Initialise();
        Tavik_Corona_System::s_xHandler.Reset();
        Tavik_Phonon_System::Initialise();
        entity_test::ClientCreateHook() = &light_test::MakeClientLight;
        ASSERT_NE(tools::NewOneBoneSkin("lantern"), nullptr);

        m_pxPhonon = Tavik_Phonon_System::s_xHandler.AllocatePhonon(kPhonon);
        ASSERT_NE(m_pxPhonon, nullptr);
        // Switched off, client halves only, as a level holds them.
        MakeClientHalf(kSoundGuid, Tavik_ClientEntity_SoundController::kClassification,
                       tools::MediaEntityWriter::SoundController({.active = false}, kPhonon));
        MakeClientHalf(kEffectGuid, Tavik_ClientEntity_PFX_Effect::kClassification,
                       tools::MediaEntityWriter::PFXEffect({.templateHash = Hash("effect"), .flags = 0}));
        MakeLamp();
        ASSERT_NE(Sound(), nullptr);
        ASSERT_NE(Effect(), nullptr);
        ASSERT_NE(Light(), nullptr);
        ASSERT_FALSE(m_pxPhonon->m_bActive);
        ASSERT_FALSE(Effect()->IsActive());
        ASSERT_FALSE(Light()->IsActive());

        std::vector<tools::CutsceneWriter::Attachment> attachments;
        for (const auto& [id, guid] : {std::pair{kCarriedSound, kSoundGuid}, std::pair{kCarriedEffect, kEffectGuid},
                                       std::pair{kCarriedLight, kLightGuid}}) {
            attachments.push_back({.kind = 3, .name = "hand", .id = id, .kindFields = tools::WordBytes({guid})});
        }
        // The lantern's skin and the swing animation, by their table indices.
        attachments.push_back({.kind = 0, .name = "hand", .id = kHungModel, .kindFields = tools::WordBytes({1, 0})});
        // Colour, size, corona flags and texture.
        attachments.push_back({.kind = 4, .name = "hand", .id = kDirectionalCorona,
                               .kindFields = tools::WordBytes({Bits(1.0f), Bits(0.5f), Bits(0.25f), Bits(0.75f), 1,
                                                               kCoronaTexture})});
        attachments.push_back({.kind = 4, .name = "hand", .id = kRoundCorona, .flags = 0,
                               .kindFields = tools::WordBytes({Bits(0.2f), Bits(0.4f), Bits(0.6f), Bits(0.5f), 0,
                                                               kCoronaTexture})});
        LoadScene(attachments, {{0, "carrier"}, {1, "lantern"}}, {{0, "swing"}});
    }
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Entity_System::Reset();
        Tavik_Network::Shutdown();
        entity_test::ClientCreateHook() = nullptr;
        Tavik_Phonon_System::Shutdown();
        Tavik_Corona_System::s_xHandler.Reset();
        Tavik_Photon_System::Shutdown();
        Tavik_Dynamics_System::Shutdown();
        CarrierScene::TearDown();
    }

    static void MakeClientHalf(uint32_t guid, uint16_t type, const std::vector<uint8_t>& data) {
        const std::vector<uint8_t> record =
            tools::EntityFileWriter::EntityBytes({.guid = guid, .type = type, .flags = 0x1, .data = data});
        ASSERT_TRUE(Tavik_Chunk_Entity::Process(record.data(), static_cast<uint32_t>(record.size())));
    }
    // The lamp's create record as its server half sends it: alive, off, at a place of its own.
    static void MakeLamp() {
        Tavik_Msg_AdvancedLightCreate record;
        record.m_xUpdate.m_xPhysical.m_fHealth = 50.0f;
        record.m_xUpdate.m_xPhysical.m_xPosition = {-5.0f, 0.0f, -5.0f};
        record.m_xUpdate.m_fRange = 6.0f;
        record.m_xUpdate.m_fBrightness = 1.0f;
        record.m_uAdvancedFlags = 0;
        Tavik_Message* const message = Tavik_Network::CreateMessage(
            Tavik_Msg_AdvancedLightCreate::kMessageID, Tavik_Msg_AdvancedLightCreate::kDataSize,
            Tavik_ClientEntity_AdvancedLight::kClassification, nullptr);
        ASSERT_NE(message, nullptr);
        ASSERT_TRUE(Tavik_MessageData::Write(record, *message));
        message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
        message->m_uSource = kLightGuid;
        Tavik_Network::Send(message, true, false);
    }
    static Tavik_ClientEntity_SoundController* Sound() {
        return Tavik_ClientEntity_SoundController::s_xList.FindObject(kSoundGuid);
    }
    static Tavik_ClientEntity_PFX_Effect* Effect() { return Tavik_ClientEntity_PFX_Effect::s_xList.FindObject(kEffectGuid); }
    static Tavik_ClientEntity_AdvancedLight* Light() {
        return Tavik_ClientEntity_AdvancedLight::s_xList.FindObject(kLightGuid);
    }
    Tavik_Cutscene_Attachment* Attachment(uint32_t id) const {
        for (int32_t index = 0; index < m_pxBearer->GetAttachmentCount(); ++index) {
            if (m_pxBearer->GetAttachment(index)->m_uId == id) {
                return m_pxBearer->GetAttachment(index);
            }
        }
        return nullptr;
    }
    // A frame of the scene: its clock moves on and it is drawn.
    void Play(float step) {
        m_pxScene->Update(step);
        m_pxScene->Render();
    }

    Tavik_Phonon* m_pxPhonon = nullptr;

private:
    // The game's factory stands aside: the lamp's client half is the one the hook above makes.
    entity_test::GameHooksStandIn m_xGameHooks;
};

// ---- Level entities ----------------------------------------------------------------------------------

struct EntityCase {
    const char* name;
    uint32_t attachment;
    Tavik_Vector_3 (*position)();
    bool (*active)();
    void (*displace)();  // moves the entity away by other means
};

Tavik_Phonon* Emitter() { return Tavik_Phonon_System::s_xHandler.GetDataByHash(kPhonon); }

const EntityCase kEntities[] = {
    {"SoundController", kCarriedSound, [] { return Emitter()->m_xPosition; }, [] { return Emitter()->m_bActive; },
     [] { Emitter()->SetPosition({50, 0, 50}); }},
    {"ParticleEffect", kCarriedEffect,
     [] { return Tavik_ClientEntity_PFX_Effect::s_xList.FindObject(kEffectGuid)->GetCurrentPosition(); },
     [] { return Tavik_ClientEntity_PFX_Effect::s_xList.FindObject(kEffectGuid)->IsActive(); },
     [] {
         Tavik_ClientEntity_PFX_Effect::s_xList.FindObject(kEffectGuid)->SetPositionAndOrientation({50, 0, 50}, {}, true);
     }},
    {"AdvancedLight", kCarriedLight,
     // Its photon goes wherever it is put.
     [] { return Tavik_ClientEntity_AdvancedLight::s_xList.FindObject(kLightGuid)->GetPhoton()->m_xPosition; },
     [] { return Tavik_ClientEntity_AdvancedLight::s_xList.FindObject(kLightGuid)->IsActive(); },
     [] { Tavik_ClientEntity_AdvancedLight::s_xList.FindObject(kLightGuid)->SetPositionAndOrientation({50, 0, 50}, {}); }},
};

class CarriedEntities : public CarriedThings, public ::testing::WithParamInterface<EntityCase> {};

// Switched on with the start, the entity is put at the marker when the actor is first drawn and follows
// it; a move of less than a thousandth of a unit is left out. Switched off and on again, it is put at the
// marker at once even where the marker has not moved.
TEST_P(CarriedEntities, FollowTheMarkerLeavingOutTinyMovesAndArePlacedAfreshOnEachSwitchOn) {
    const EntityCase& row = GetParam();
    m_pxScene->Initialise();
    EXPECT_TRUE(row.active()) << "switched on with the start";
    Play(1.0f);
    const Tavik_Vector_3 first = Marker();
    ASSERT_GT(first.x, 0.5f) << "the actor has walked away from the origin";
    EXPECT_EQ(row.position(), first);

    Play(0.0005f);
    ASSERT_NE(Marker(), first);
    EXPECT_EQ(row.position(), first) << "a move under a thousandth is left out";
    Play(0.002f);
    EXPECT_GT(row.position().x, first.x + 0.002f) << "a larger one is made";
    EXPECT_NEAR((row.position() - Marker()).Length(), 0.0f, 1e-5f);

    m_pxBearer->ActivateAttachment(row.attachment, false);
    EXPECT_FALSE(row.active());
    row.displace();
    m_pxBearer->ActivateAttachment(row.attachment, true);
    EXPECT_TRUE(row.active());
    EXPECT_EQ(row.position(), Marker()) << "placed at once where the marker stands still";

    m_pxScene->Finish();
    EXPECT_FALSE(row.active()) << "switched off with the end";
}

INSTANTIATE_TEST_SUITE_P(Kinds, CarriedEntities, ::testing::ValuesIn(kEntities),
                         [](const ::testing::TestParamInfo<EntityCase>& info) { return std::string(info.param.name); });

// The placed effect's live particles move with it, except on a teleport: the first placement after each
// switch-on; after that every placement carries its particles along.
TEST_F(CarriedThings, AnEffectTeleportsOnTheFirstPlacementAfterEachSwitchOnOnly) {
    m_pxScene->Initialise();
    const auto live = [] { return Tavik_PFX_System::s_xHandler.GetEffect(Effect()->GetEffectID()); };
    ASSERT_NE(live(), nullptr) << "switching the entity on starts its effect";
    Play(1.0f);
    ASSERT_EQ(live()->m_xPosition, Marker());
    EXPECT_EQ(live()->m_xMovement, Tavik_Vector_3()) << "the first placement teleports";
    Play(0.5f);
    EXPECT_NEAR(live()->m_xMovement.x, 0.5f, 1e-4f) << "later ones move it";

    m_pxBearer->ActivateAttachment(kCarriedEffect, false);
    Play(0.5f);
    m_pxBearer->ActivateAttachment(kCarriedEffect, true);
    ASSERT_NE(live(), nullptr);
    EXPECT_EQ(live()->m_xPosition, Marker());
    EXPECT_EQ(live()->m_xMovement, Tavik_Vector_3()) << "the first placement after switching on teleports";
    Play(0.5f);
    EXPECT_NEAR(live()->m_xMovement.x, 0.5f, 1e-4f);
    m_pxScene->Finish();
}

// From the start to the end of the cutscene the lamp belongs to it: its own updates neither move nor
// switch it meanwhile.
TEST_F(CarriedThings, TheLampIsTheCutscenesFromItsStartToItsEnd) {
    EXPECT_FALSE(Light()->IsDrivenByCutscene());
    m_pxScene->Initialise();
    EXPECT_TRUE(Light()->IsDrivenByCutscene());
    Play(1.0f);
    EXPECT_TRUE(Light()->IsDrivenByCutscene());
    m_pxBearer->ActivateAttachment(kCarriedLight, false);
    EXPECT_TRUE(Light()->IsDrivenByCutscene()) << "switched off, it is still held";
    m_pxScene->Finish();
    EXPECT_FALSE(Light()->IsDrivenByCutscene());
}

// ---- A hung model ------------------------------------------------------------------------------------

// The lantern hangs on the marker while its attachment is on: switched off, it is taken off the actor's
// model; switched on again, it is hung back; the end frees it.
TEST_F(CarriedThings, AHungModelIsTakenOffWhenSwitchedOffAndHungBackWhenOn) {
    m_pxScene->Initialise();
    auto* const hung = static_cast<Tavik_Cutscene_Attachment_Hierarchy*>(Attachment(kHungModel));
    ASSERT_NE(hung, nullptr);
    Tavik_Animation* const lantern = hung->GetAnimation();
    ASSERT_NE(lantern, nullptr);
    ASSERT_NE(m_pxBearer->GetAnimation(), nullptr);
    const auto carried = [&] {
        for (const Tavik_AnimationAttachment* attachment = m_pxBearer->GetAnimation()->GetAttachments();
             attachment != nullptr; attachment = attachment->m_pxNext) {
            if (attachment->GetAttachedAnimation() == lantern) {
                return attachment;
            }
        }
        return static_cast<const Tavik_AnimationAttachment*>(nullptr);
    };
    ASSERT_NE(carried(), nullptr) << "hung with the start";
    EXPECT_EQ(lantern->m_pxParent, m_pxBearer->GetAnimation());
    int32_t marker = -1;
    ASSERT_TRUE(m_pxBearer->GetAnimation()->GetSkin()->GetMarkerPointIndex(Tavik_GetHashID("hand"), marker));
    EXPECT_EQ(carried()->m_iMarker, marker);

    m_pxBearer->ActivateAttachment(kHungModel, false);
    EXPECT_EQ(carried(), nullptr);
    EXPECT_EQ(lantern->m_pxParent, nullptr);
    EXPECT_EQ(hung->GetAnimation(), lantern) << "kept for the next switch-on";
    Play(1.0f);

    m_pxBearer->ActivateAttachment(kHungModel, true);
    EXPECT_NE(carried(), nullptr);
    m_pxScene->Finish();
    EXPECT_EQ(hung->GetAnimation(), nullptr);
}

// ---- Coronas -------------------------------------------------------------------------------------------

struct CoronaCase {
    const char* name;
    uint32_t attachment;
    float colour[3];
    float size;
    bool directional;
};

class CarriedCoronas : public CarriedThings, public ::testing::WithParamInterface<CoronaCase> {};

// A corona comes from the corona system with the attachment's colour, size and texture, marked as placed
// by an attachment and seen at any distance (and glowing along the marker when its flag says so); it
// stands at the marker when the actor is drawn, and goes back to the system when switched off.
TEST_P(CarriedCoronas, ShineAtTheMarkerWhileOn) {
    const CoronaCase& row = GetParam();
    m_pxScene->Initialise();
    m_pxBearer->ActivateAttachment(row.attachment, true);
    ASSERT_EQ(Tavik_Corona_System::s_xHandler.GetNumLive(), row.attachment == kDirectionalCorona ? 1 : 2);
    const Tavik_AnimationAttachment_Corona* carrier = nullptr;
    for (const Tavik_AnimationAttachment* attachment = m_pxBearer->GetAnimation()->GetAttachments();
         attachment != nullptr; attachment = attachment->m_pxNext) {
        const auto* const corona = dynamic_cast<const Tavik_AnimationAttachment_Corona*>(attachment);
        const Tavik_Corona* const shown =
            corona != nullptr ? Tavik_Corona_System::s_xHandler.GetCorona(corona->m_iCoronaHandle) : nullptr;
        if (shown != nullptr && shown->m_fSize == row.size) {
            carrier = corona;
        }
    }
    ASSERT_NE(carrier, nullptr);
    const int handle = carrier->m_iCoronaHandle;
    const Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(handle);
    EXPECT_EQ(corona->m_iTextureIndex, static_cast<int32_t>(kCoronaTexture));
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(corona->m_afColour[channel], row.colour[channel]);
    }
    EXPECT_NE(corona->m_uFlags & Tavik_Corona::FLAG_PLACED_BY_ATTACHMENT, 0u);
    EXPECT_NE(corona->m_uFlags & Tavik_Corona::FLAG_IGNORES_DISTANCE, 0u);
    EXPECT_EQ((corona->m_uFlags & Tavik_Corona::FLAG_DIRECTIONAL) != 0, row.directional);

    Play(1.0f);
    EXPECT_NEAR((corona->m_xPosition - Marker()).Length(), 0.0f, 1e-5f);

    m_pxBearer->ActivateAttachment(row.attachment, false);
    EXPECT_FALSE(static_cast<Tavik_Cutscene_Attachment_Corona*>(Attachment(row.attachment))->HasCorona());
    EXPECT_EQ(Tavik_Corona_System::s_xHandler.GetCorona(handle), nullptr);
    for (const Tavik_AnimationAttachment* attachment = m_pxBearer->GetAnimation()->GetAttachments(); attachment != nullptr;
         attachment = attachment->m_pxNext) {
        EXPECT_NE(attachment, carrier) << "taken off the actor";
    }
    m_pxScene->Finish();
    EXPECT_EQ(Tavik_Corona_System::s_xHandler.GetNumLive(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CarriedCoronas,
                         ::testing::Values(
                             CoronaCase{"AlongTheMarker", kDirectionalCorona, {1.0f, 0.5f, 0.25f}, 0.75f, true},
                             CoronaCase{"AllRound", kRoundCorona, {0.2f, 0.4f, 0.6f}, 0.5f, false}),
                         [](const ::testing::TestParamInfo<CoronaCase>& info) { return std::string(info.param.name); });

}  // namespace Tavik_Cutscene_Attachment_test_scope
}  // namespace
