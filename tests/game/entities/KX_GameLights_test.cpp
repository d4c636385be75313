// The game's destructible and advanced lights: engine lights joined to the prop. Their records through
// the real chunk loader and back through saves, which messages each handles, fire resistance, collisions
// of a lamp without a model, how the advanced light dies, and which message makes each client half.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Tavik_DataReader.h"
#include "engine/entity/Tavik_Message_AdvancedLight_ClientUpdate.h"
#include "engine/entity/Tavik_Message_DestructibleLight_ClientUpdate.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/net/Tavik_NetMsg.h"
#include "engine/render/Tavik_Photon_System.h"
#include "game/entities/KX_ClientEntity_AdvancedLight.h"
#include "game/entities/KX_ClientEntity_DestructibleLight.h"
#include "game/entities/KX_ServerEntity_AdvancedLight.h"
#include "game/entities/KX_ServerEntity_DestructibleLight.h"
#include "tests/game/entities/StaticObjectTestSupport.h"

namespace {
namespace KX_GameLights_test_scope {

using static_object_test::Bytes;
using static_object_test::MakeCatcher;
using static_object_test::UpdateCatcher;
using Writer = tools::StaticObjectRecordWriter;

// The loader, the message helper and the client lookup share this GUID, so the server half and its
// client half are found under one number and each test holds one lamp at a time.
constexpr uint32_t kLight = 200500;
// Being non-zero is what matters here: a lamp with shape 0 has no model and gets the no-collisions
// flag instead.
constexpr uint32_t kLampShape = 0x1A3Bu;
constexpr uint16_t kRequestCreate = 87;
// Sent to the destructible light's Create to show that it refuses a message ID that is not its
// own.
constexpr uint16_t kAdvancedCreate = 113;

// Builds the prop part that both lights share. Marker 0 is zero and marker 1 is not, so reading
// marker 1 back as 0xFACE shows that the loader stayed aligned through the marker list.
tools::StaticObjectRecord Lamp(uint32_t shape = kLampShape, float health = 25.0f) {
    tools::StaticObjectRecord record;
    record.physical.shapeHash = shape;
    record.physical.health = health;
    record.statics.markers = {0, 0xFACEu};
    return record;
}

// Range 12.5 differs from the advanced light's 3 and 9 and from the health of 25, so a value read
// from the wrong place shows up as a wrong number.
tools::DestructibleLightPart Bulb() {
    tools::DestructibleLightPart light;
    light.range = 12.5f;
    light.colour = {200.0f, 100.0f, 50.0f};
    return light;
}

class GameLights : public static_object_test::StaticObjectWorld {
protected:
    void SetUp() override {
        StaticObjectWorld::SetUp();
        Tavik_Photon_System::Initialise();
        Tavik_Corona_System::s_xHandler.Reset();
        // Stands in for the game's choice of client class. It goes by classification, and anything
        // other than the destructible light's type goes to the advanced light's Create. The answer
        // is whether that Create built an entity, so a refused message reports false.
        entity_test::ClientCreateHook() = [](const Tavik_Message* message) {
            if (message->m_usClassification == Writer::kDestructibleLightType) {
                return KX_ClientEntity_DestructibleLight::Create(message) != nullptr;
            }
            return KX_ClientEntity_AdvancedLight::Create(message) != nullptr;
        };
    }
    void TearDown() override {
        // Cleared before the world comes down, so that no client half can be built through this
        // hook during teardown.
        entity_test::ClientCreateHook() = nullptr;
        StaticObjectWorld::TearDown();
        Tavik_Corona_System::s_xHandler.Reset();
        // Last of the steps, after the base world's teardown: a client lamp holds a photon, so the
        // photon system has to outlast the lamps.
        Tavik_Photon_System::Shutdown();
    }

    // Writes a level record and puts it through the loader, so a test gets a lamp as a level would
    // make it. A refused record comes back as null, which is why callers assert on the pointer
    // first.
    static KX_ServerEntity_DestructibleLight* LoadDestructible(const tools::StaticObjectRecord& record = Lamp()) {
        return Load<KX_ServerEntity_DestructibleLight>(kLight, Writer::kDestructibleLightType,
                                                       Writer::DestructibleLightRecord(Bulb(), record));
    }
    static KX_ServerEntity_AdvancedLight* LoadAdvanced(const tools::StaticObjectRecord& record = Lamp()) {
        tools::AdvancedLightPart advanced;
        // The two ranges differ from each other, so reading them in swapped order would fail the
        // checks on 3 and 9.
        advanced.firstRange = 3.0f;
        advanced.secondRange = 9.0f;
        return Load<KX_ServerEntity_AdvancedLight>(kLight, Writer::kAdvancedLightType,
                                                   Writer::AdvancedLightRecord(advanced, Bulb(), record));
    }
    template <class Light>
    static Light* Client() {
        // The cast gives null both when no client entity has the GUID and when the entity is of
        // another class. Asking for Tavik_Entity_Client itself therefore tests that there is no
        // client half of any class.
        return dynamic_cast<Light*>(Tavik_Entity_Client::s_xList.FindObject(kLight));
    }
    static void SendFrom(uint32_t source, uint32_t guid, uint16_t id) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(id, 0, 0, nullptr);
        // A failed assertion here leaves this helper but not the calling test, which carries on
        // without the message having been sent.
        ASSERT_NE(message, nullptr);
        message->m_uDestination = guid;
        message->m_uSource = source;
        // Callers look at the result straight after this returns, with no network update between,
        // so they depend on delivery happening within the call.
        Tavik_Network::Send(message, true, false);
    }
};

// ---- Records -------------------------------------------------------------------------------------------------------

TEST_F(GameLights, ADestructibleLightReadsItsLightThenAWholeProp) {
    KX_ServerEntity_DestructibleLight* const light = LoadDestructible();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetClassification(), 9u);
    EXPECT_FLOAT_EQ(light->GetRange(), 12.5f);
    EXPECT_FLOAT_EQ(light->GetHealth(), 25.0f);
    EXPECT_EQ(light->GetShapeHash(), kLampShape);
    // The marker belongs to the prop part, which follows the light's fields in the record. A light
    // part read with the wrong length would shift it.
    EXPECT_EQ(light->GetAutoTargetMarker(1), 0xFACEu);
    EXPECT_FALSE(light->GetNoCollisionsFlag()) << "a lamp with a shape collides";
    // Compares addresses, not contents: the lamp must use the very block that static objects
    // share, not a copy with equal values.
    EXPECT_EQ(light->GetResistance(), &KX_ServerEntity_StaticObject::s_xStaticResistanceBlock);
}

TEST_F(GameLights, AnAdvancedLightReadsItsEngineRecordThenTheDestructibleLayout) {
    KX_ServerEntity_AdvancedLight* const light = LoadAdvanced();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetClassification(), 17u);
    // These two ranges come from the advanced part and the 12.5 below from the destructible
    // light's part, so the three together show that both parts were read, in order.
    EXPECT_FLOAT_EQ(light->GetSettings().m_fFirstRange, 3.0f);
    EXPECT_FLOAT_EQ(light->GetSettings().m_fSecondRange, 9.0f);
    EXPECT_FLOAT_EQ(light->GetRange(), 12.5f);
    EXPECT_FLOAT_EQ(light->GetHealth(), 25.0f);
    EXPECT_EQ(light->GetAutoTargetMarker(1), 0xFACEu);
}

struct SaveRow {
    const char* name;
    uint16_t type;
    // Bytes that the light adds to the prop's own chunk: 64 for the destructible light and 268 for
    // the advanced one, whose own part therefore accounts for 268 - 64 = 204.
    uint32_t extraBytes;
};

class LightSaves : public GameLights, public testing::WithParamInterface<SaveRow> {};

TEST_P(LightSaves, AreThePropsRecordPlusTheLightsAndReadBack) {
    // Both branches are cast to the shared prop class because the conditional operator needs one
    // common type for its two results.
    KX_ServerEntity_StaticObject* const light =
        GetParam().type == Writer::kDestructibleLightType
            ? static_cast<KX_ServerEntity_StaticObject*>(LoadDestructible())
            : static_cast<KX_ServerEntity_StaticObject*>(LoadAdvanced());
    ASSERT_NE(light, nullptr);
    const Bytes saved = Save(*light);
    // The class-qualified call skips the virtual override and gives the size of the prop part
    // alone. Called the usual way it would already include the light, and the extra bytes would be
    // counted twice.
    EXPECT_EQ(saved.size(), light->KX_ServerEntity_StaticObject::GetChunkBufferSize() + GetParam().extraBytes);
    // The save holds the level record's layout: the same light saves as the record it was made from,
    // its collision box aside (a save takes collision from the shape).
    {
        tools::AdvancedLightPart advanced;
        advanced.firstRange = 3.0f;
        advanced.secondRange = 9.0f;
        tools::StaticObjectRecord record = Lamp();
        // A saved light carries -1 here, so the expected record must too, or the byte-for-byte
        // comparison would fail on this field.
        record.physical.bbIndex = -1;
        const Bytes expected = GetParam().type == Writer::kDestructibleLightType
                                   ? Writer::DestructibleLightRecord(Bulb(), record)
                                   : Writer::AdvancedLightRecord(advanced, Bulb(), record);
        EXPECT_EQ(saved, expected);
    }

    // The copy gets the next GUID because the original still exists under kLight. An advanced
    // light can be held through the destructible light's pointer, so the checks below serve both
    // rows.
    auto* const restored = GetParam().type == Writer::kDestructibleLightType
                               ? static_cast<KX_ServerEntity_DestructibleLight*>(new KX_ServerEntity_DestructibleLight(kLight + 1))
                               : new KX_ServerEntity_AdvancedLight(kLight + 1);
    Tavik_DataReader reader(saved.data(), static_cast<uint32_t>(saved.size()));
    ASSERT_TRUE(restored->InitialiseFromChunkBuffer(reader));
    // Nothing may be left over: a reader that takes fewer bytes than the save wrote would leave
    // the next record in a real file misaligned.
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_FLOAT_EQ(restored->GetRange(), 12.5f);
    EXPECT_FLOAT_EQ(restored->GetHealth(), 25.0f);
    EXPECT_EQ(restored->GetAutoTargetMarker(1), 0xFACEu);

    // Cutting two bytes off the end must make the load fail instead of filling the last field from
    // past the buffer. It comes last because this read goes into the same object and may overwrite
    // what was checked above.
    Tavik_DataReader shortReader(saved.data(), static_cast<uint32_t>(saved.size() - 2));
    EXPECT_FALSE(restored->InitialiseFromChunkBuffer(shortReader));
}

INSTANTIATE_TEST_SUITE_P(GameLights, LightSaves,
                         testing::Values(SaveRow{"Destructible", Writer::kDestructibleLightType, 64},
                                         SaveRow{"Advanced", Writer::kAdvancedLightType, 268}),
                         [](const testing::TestParamInfo<SaveRow>& info) { return std::string(info.param.name); });

struct CollisionRow {
    const char* name;
    uint16_t type;
};

class ModellessLamps : public GameLights, public testing::WithParamInterface<CollisionRow> {};

// Shape 0 means no model, and the flag must then be set for both kinds of light. The default
// Lamp() with a non-zero shape is the opposite case, checked in the first record test.
TEST_P(ModellessLamps, NeverBlockMovement) {
    KX_ServerEntity_StaticObject* const light =
        GetParam().type == Writer::kDestructibleLightType
            ? static_cast<KX_ServerEntity_StaticObject*>(LoadDestructible(Lamp(0)))
            : static_cast<KX_ServerEntity_StaticObject*>(LoadAdvanced(Lamp(0)));
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->GetNoCollisionsFlag());
}

INSTANTIATE_TEST_SUITE_P(GameLights, ModellessLamps,
                         testing::Values(CollisionRow{"Destructible", Writer::kDestructibleLightType},
                                         CollisionRow{"Advanced", Writer::kAdvancedLightType}),
                         [](const testing::TestParamInfo<CollisionRow>& info) { return std::string(info.param.name); });

// ---- Messages and death -----------------------------------------------------------------------------------------

TEST_F(GameLights, AnAdvancedLightAnswersACreateRequestAndItsSwitch) {
    KX_ServerEntity_AdvancedLight* const light = LoadAdvanced();
    ASSERT_NE(light, nullptr);
    // One send runs the whole path: the server light handles the request, sends its create
    // message, and the hook from SetUp builds the client half that the next line looks up.
    SendFrom(game_object_test::kPlayer, kLight, kRequestCreate);
    auto* const client = Client<KX_ClientEntity_AdvancedLight>();
    ASSERT_NE(client, nullptr) << "the create message made the client half";
    EXPECT_EQ(client->GetClassification(), 17u);
    EXPECT_FLOAT_EQ(client->GetHealth(), 25.0f);

    SendFrom(game_object_test::kPlayer, kLight, Tavik_ServerEntity_AdvancedLight::kMessageDeactivate);
    EXPECT_FALSE(light->IsActive());
    SendFrom(game_object_test::kPlayer, kLight, Tavik_ServerEntity_AdvancedLight::kMessageActivate);
    EXPECT_TRUE(light->IsActive());
}

TEST_F(GameLights, ADestructibleLightLeavesTheCreateRequestToTheProp) {
    KX_ServerEntity_DestructibleLight* const light = LoadDestructible();
    ASSERT_NE(light, nullptr);
    // Built on the stack and handed straight to the handler, so no network delivery is involved
    // and the return value can be seen.
    Tavik_Message request;
    request.m_usID = kRequestCreate;
    request.m_uSource = game_object_test::kPlayer;
    // The second call is class-qualified and so runs the prop's handler itself. Equal answers mean
    // that the light added no handling of its own for this ID.
    EXPECT_EQ(light->HandleMessage(&request), light->KX_ServerEntity_StaticObject::HandleMessage(&request));
    EXPECT_EQ(Client<Tavik_Entity_Client>(), nullptr) << "no create message went out";
}

TEST_F(GameLights, ADestructibleLightSendsTheEngineLightsLongerUpdate) {
    KX_ServerEntity_DestructibleLight* const light = LoadDestructible();
    ASSERT_NE(light, nullptr);
    // The catcher takes the client half's place under the lamp's GUID, so the update is recorded
    // instead of building or changing a real client lamp.
    UpdateCatcher* const client = MakeCatcher(kLight);
    light->MakeClientUpdateMessage();
    ASSERT_EQ(client->Count(84), 1u);
    // The size tells the engine light's message from the prop's plain update, since both go out
    // under ID 84.
    EXPECT_EQ(client->m_axMessages.back().size, Tavik_Message_DestructibleLight_ClientUpdate::kDataSize);
}

TEST(GameLightLayouts, TheLampsPlainUpdateHasADescriptorOfItsOwn) {
    // Descriptors are kept in static storage. Clearing them first keeps an earlier registration
    // from answering for this one, and clearing them again at the end leaves nothing behind for
    // later tests.
    Tavik_NetMsg::DestroyAll();
    ASSERT_TRUE(Tavik_Message_DestructibleLight_ClientUpdate::RegisterFields(84, 9));
    // The lookup takes the message ID together with the classification, which is how update 84 can
    // have a layout for lamps that differs from other classes' layouts.
    const Tavik_NetMsg* const descriptor = Tavik_NetMsg::Find(84, 9);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->GetDataSize(), Tavik_Message_DestructibleLight_ClientUpdate::kDataSize);
    EXPECT_EQ(descriptor->GetNumFields(), Tavik_Message_DestructibleLight_ClientUpdate::kFieldCount);
    Tavik_NetMsg::DestroyAll();
}

TEST_F(GameLights, AKilledAdvancedLightGoesFromServerAndClients) {
    KX_ServerEntity_AdvancedLight* const light = LoadAdvanced();
    ASSERT_NE(light, nullptr);
    SendFrom(game_object_test::kPlayer, kLight, kRequestCreate);
    auto* const client = Client<KX_ClientEntity_AdvancedLight>();
    ASSERT_NE(client, nullptr);
    // The client half has to exist before the kill, or there would be nothing to show that clients
    // lose the lamp too. Both pointers are read afterwards, so the test relies on entities being
    // marked destroyed and not freed during the send.
    SendFrom(game_object_test::kPlayer, kLight, 0x8001);
    EXPECT_TRUE(light->IsDestroyed());
    EXPECT_TRUE(client->IsDestroyed());
}

TEST_F(GameLights, AnAdvancedLightShotOutGoesFromServerAndClientsAsAKillTakesIt) {
    KX_ServerEntity_AdvancedLight* const light = LoadAdvanced();
    ASSERT_NE(light, nullptr);
    // Set by hand because the record from Lamp() gives a shape, health and markers but says
    // nothing about taking damage.
    light->SetDamageable(true);
    SendFrom(game_object_test::kPlayer, kLight, kRequestCreate);
    auto* const client = Client<KX_ClientEntity_AdvancedLight>();
    ASSERT_NE(client, nullptr);

    // 25 - 10 leaves 15, so the lamp must survive this hit. The next hit of 40 is more than the 15
    // left and must remove it.
    SendDamage(kLight, Damage(10.0f));
    EXPECT_FLOAT_EQ(light->GetHealth(), 15.0f);
    EXPECT_FALSE(light->IsDestroyed()) << "a lamp with health left stays";
    SendDamage(kLight, Damage(40.0f));
    EXPECT_TRUE(light->IsDestroyed()) << "health 0 takes the lamp from the server";
    EXPECT_TRUE(client->IsDestroyed()) << "and from every client, not left as a dark prop";
}

TEST_F(GameLights, AKilledDestructibleLightDiesAsAProp) {
    KX_ServerEntity_DestructibleLight* const light = LoadDestructible();
    ASSERT_NE(light, nullptr);
    SendFrom(game_object_test::kPlayer, kLight, 0x8001);
    // The same kill message that removes an advanced light just empties this one's health. The
    // entity stays in the world, as a broken prop does.
    EXPECT_FLOAT_EQ(light->GetHealth(), 0.0f);
    EXPECT_FALSE(light->IsDestroyed());
}

// ---- Client halves -----------------------------------------------------------------------------------------------

TEST_F(GameLights, AnUpdateArrivingFirstBuildsNoAdvancedLight) {
    Tavik_Message_DestructibleLight_ClientUpdate update;
    update.m_xPhysical.m_fHealth = 25.0f;
    Bytes data(Tavik_Message_DestructibleLight_ClientUpdate::kDataSize);
    Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(update.Write(writer));
    Tavik_Message message;
    message.m_usID = 84;
    message.m_usClassification = 17;
    // The message points into the vector's storage, so the vector must stay alive and keep its
    // size while the message is in use.
    message.m_pData = data.data();
    message.m_uSize = static_cast<uint32_t>(data.size());
    // The payload is valid and the classification is the advanced light's own, so the refusal
    // comes from the ID: an update does not carry enough to build this class.
    EXPECT_EQ(KX_ClientEntity_AdvancedLight::Create(&message), nullptr);

    message.m_usClassification = 9;
    // Create takes no GUID argument. Calling it directly bypasses the network, so the GUID for the
    // new entity has to be set here beforehand.
    Tavik_Entity_System::NextClientGuid = kLight;
    KX_ClientEntity_DestructibleLight* const lamp = KX_ClientEntity_DestructibleLight::Create(&message);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetClassification(), 9u);
    EXPECT_FLOAT_EQ(lamp->GetHealth(), 25.0f);

    // The class is still 9 and the data unchanged, so the message ID alone makes the difference
    // between the lamp built above and null here.
    message.m_usID = kAdvancedCreate;
    EXPECT_EQ(KX_ClientEntity_DestructibleLight::Create(&message), nullptr);
}

TEST_F(GameLights, AClientLampFollowsItsServerHalf) {
    KX_ServerEntity_DestructibleLight* const light = LoadDestructible();
    ASSERT_NE(light, nullptr);
    // No create request comes first: for this class the update itself makes the client half, by
    // way of the hook and its type check.
    light->MakeClientUpdateMessage();
    auto* const client = Client<KX_ClientEntity_DestructibleLight>();
    ASSERT_NE(client, nullptr);
    EXPECT_FLOAT_EQ(client->GetHealth(), 25.0f);
    EXPECT_NE(client->GetPhoton(), nullptr) << "a living lamp is lit";
    client->Update();
    EXPECT_FALSE(client->IsExplosive());
}

}  // namespace KX_GameLights_test_scope
}  // namespace
