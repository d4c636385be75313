// The client half of a destructible light: the photon it lights from the updates (colour scaled by the
// brightness, box and level-geometry flags), the corona it places, the colour clamps of both, the light
// going out for good with the health, and the updates it ignores (short records, a dead lamp's).
#include "engine/entities/Tavik_ClientEntity_DestructibleLight.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/entity/Tavik_Message_DestructibleLight_ClientUpdate.h"
#include "tests/engine/entities/Tavik_LightTestSupport.h"

namespace light_test {
namespace Tavik_ClientEntity_DestructibleLight_test_scope {
namespace {

using Light = Tavik_ClientEntity_DestructibleLight;
using Update = Tavik_Message_DestructibleLight_ClientUpdate;

// Sends serialised updates to one client light, guid 6200, and checks the photon, corona and
// health that result. Tests start from LivingLamp, change the fields they are about and pass the
// record to Send, which delivers it and looks the light up by guid. Repeated sends reach the same
// light, so pointers to its photon or corona taken early show what later updates changed. An
// update lights or alters the lamp, while a fall of health to zero takes effect in the next
// ClientFrame.
constexpr uint32_t kGuid = 6200;
constexpr uint16_t kUpdate = Light::kMessageClientUpdate;
constexpr uint16_t kClassification = Light::kClassification;

// Gives a living lamp whose photon colours come out as round values: with brightness 2, green is
// 102 * 2 / 255 / 2 = 0.4. The light flags are left at their default, so a test that wants the
// box, geometry or corona bits sets them itself.
Update LivingLamp() {
    Update update;
    update.m_xPhysical.m_fHealth = 50.0f;
    update.m_xPhysical.m_xPosition = {1.0f, -2.0f, 3.0f};
    update.m_fRange = 7.0f;
    update.m_afColour[0] = 255.0f;
    update.m_afColour[1] = 102.0f;
    update.m_afColour[2] = 51.0f;
    update.m_fBrightness = 2.0f;
    update.m_xPhotonBox = Tavik_Bounding_Box(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f);
    update.m_fCoronaSize = 0.75f;
    update.m_uCoronaTextureHash = 0xABCD0001u;
    return update;
}

class ClientDestructibleLights : public LightWorld {
protected:
    // The fixed guid makes the first call create the light and later calls update it. The lookup
    // comes after delivery and may give null, so tests assert on the result before using it.
    static Light* Send(const Update& update, float time = 0.0f) {
        SendToClient(kGuid, kUpdate, kClassification, Written(update), time);
        return Client<Light>(kGuid);
    }
    static Tavik_Corona* Corona(const Light& light) {
        return Tavik_Corona_System::s_xHandler.GetCorona(light.GetCoronaHandle());
    }
};

TEST_F(ClientDestructibleLights, TheFirstLivingUpdateLightsAPhotonWhereTheLampIs) {
    Update update = LivingLamp();
    update.m_ucLightFlags = Update::kLightPhotonConfinedToBox | Update::kLightNotOnLevelGeometry;
    Light* const light = Send(update);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetClassification(), 9);
    EXPECT_EQ(Light::s_xDestructibleLightList.FindObject(kGuid), light);
    EXPECT_TRUE(Tavik_Entity_Client::s_xUpdateableList.Contains(light));

    const Tavik_Photon* const photon = light->GetPhoton();
    ASSERT_NE(photon, nullptr);
    EXPECT_EQ(Tavik_Photon_System::GetNumberOfDynamicPhotons(), 1u);
    EXPECT_EQ(photon->m_xPosition, Tavik_Vector_3(1.0f, -2.0f, 3.0f));
    EXPECT_FLOAT_EQ(photon->m_fRange, 7.0f);
    // Colour times brightness / 255, halved.
    EXPECT_FLOAT_EQ(photon->m_fRed, 1.0f);
    EXPECT_FLOAT_EQ(photon->m_fGreen, 0.4f);
    EXPECT_FLOAT_EQ(photon->m_fBlue, 0.2f);
    EXPECT_EQ(photon->m_uFlags, Tavik_Photon::FLAG_ON | Tavik_Photon::FLAG_BOX | Tavik_Photon::FLAG_NOT_FOR_LEVEL_GEOMETRY);
    EXPECT_EQ(photon->m_xBoundingBox, update.m_xPhotonBox);
    EXPECT_FLOAT_EQ(light->GetHealth(), 50.0f);
    EXPECT_EQ(light->GetCoronaHandle(), -1) << "no corona without its bit";
}

// Separates what a later update may change from what is fixed when the photon is made. The second
// record clears the box bit, brings a wider box and adds the geometry bit; of these three, just
// the geometry bit reaches the photon.
TEST_F(ClientDestructibleLights, ALitPhotonTakesPlaceRangeColourAndTheGeometryFlagButKeepsItsBox) {
    Update update = LivingLamp();
    update.m_ucLightFlags = Update::kLightPhotonConfinedToBox;
    Light* const light = Send(update);
    ASSERT_NE(light, nullptr);
    const Tavik_Photon* const photon = light->GetPhoton();

    Update moved = update;
    moved.m_xPhysical.m_xPosition = {4.0f, 5.0f, 6.0f};
    moved.m_fRange = 2.0f;
    moved.m_afColour[0] = 0.0f;
    moved.m_xPhotonBox = Tavik_Bounding_Box(-9.0f, 9.0f, -9.0f, 9.0f, -9.0f, 9.0f);
    moved.m_ucLightFlags = Update::kLightNotOnLevelGeometry;
    Send(moved, 1.0f);
    EXPECT_EQ(light->GetPhoton(), photon) << "the same photon";
    EXPECT_EQ(photon->m_xPosition, Tavik_Vector_3(4.0f, 5.0f, 6.0f));
    EXPECT_FLOAT_EQ(photon->m_fRange, 2.0f);
    EXPECT_FLOAT_EQ(photon->m_fRed, 0.0f);
    EXPECT_EQ(photon->m_uFlags, Tavik_Photon::FLAG_ON | Tavik_Photon::FLAG_BOX | Tavik_Photon::FLAG_NOT_FOR_LEVEL_GEOMETRY)
        << "the box flag was set when the photon was made";
    EXPECT_EQ(photon->m_xBoundingBox, update.m_xPhotonBox);
}

// Walks one lamp through three updates: a corona that ignores distance, one that does not, and
// none. A cleared bit takes its effect away here, unlike the box bit of a photon that is already
// lit.
TEST_F(ClientDestructibleLights, TheCoronaFollowsItsBit) {
    Update update = LivingLamp();
    update.m_ucLightFlags = Update::kLightHasCorona | Update::kLightCoronaIgnoresDistance;
    Light* const light = Send(update);
    ASSERT_NE(light, nullptr);
    Tavik_Corona* const corona = Corona(*light);
    ASSERT_NE(corona, nullptr);
    EXPECT_EQ(corona->m_xPosition, Tavik_Vector_3(1.0f, -2.0f, 3.0f));
    EXPECT_FLOAT_EQ(corona->m_fSize, 0.75f);
    EXPECT_EQ(corona->m_iTextureIndex, -1) << "no texture is registered under the hash";
    EXPECT_NE(corona->m_uFlags & Tavik_Corona::FLAG_IGNORES_DISTANCE, 0u);
    EXPECT_NE(corona->m_uFlags & Tavik_Corona::FLAG_UPDATED_THIS_FRAME, 0u);

    update.m_ucLightFlags = Update::kLightHasCorona;
    Send(update, 1.0f);
    EXPECT_EQ(corona->m_uFlags & Tavik_Corona::FLAG_IGNORES_DISTANCE, 0u);
    EXPECT_EQ(Tavik_Corona_System::s_xHandler.GetNumLive(), 1) << "the same corona";

    update.m_ucLightFlags = 0;
    Send(update, 2.0f);
    // The corona has been released by now, so the pointer taken earlier must not be read again;
    // the handle and the live count show the outcome.
    EXPECT_EQ(light->GetCoronaHandle(), -1);
    EXPECT_EQ(Tavik_Corona_System::s_xHandler.GetNumLive(), 0);
    EXPECT_NE(light->GetPhoton(), nullptr) << "the photon stays";
}

// One row of the clamp table. The corona component is twice the photon's, cut at 1. Colour 51 at
// brightness 2 gives 51 * 2 / 255 = 0.4 for the corona and half of that, 0.2, for the photon;
// colour 255 at brightness 4 gives 4, so the corona stops at 1 while the photon gets 2.
struct ClampRow {
    const char* name;
    float colour;      // all three components, 0 to 255
    float brightness;
    float photon;      // expected photon component
    float corona;      // expected corona component
};
void PrintTo(const ClampRow& row, std::ostream* out) { *out << row.name; }

class ColourClamps : public ClientDestructibleLights, public testing::WithParamInterface<ClampRow> {};

// Checks a row first through an update and then through the setter. The setter takes photon units
// and doubles them for the corona, so the row's photon value must lead back to the same corona
// value: 0.2 gives 0.4, and 2.0 gives 4, cut to 1.
TEST_P(ColourClamps, ThePhotonTakesTheColourAndTheCoronaStopsAtOne) {
    const ClampRow& row = GetParam();
    Update update = LivingLamp();
    update.m_afColour[0] = update.m_afColour[1] = update.m_afColour[2] = row.colour;
    update.m_fBrightness = row.brightness;
    update.m_ucLightFlags = Update::kLightHasCorona;
    Light* const light = Send(update);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(light->GetPhoton(), nullptr);
    ASSERT_NE(Corona(*light), nullptr);
    EXPECT_FLOAT_EQ(light->GetPhoton()->m_fGreen, row.photon);
    EXPECT_FLOAT_EQ(Corona(*light)->m_afColour[1], row.corona);

    // The cycles set both through the one setter, with the photon's colour: the same clamp.
    light->SetPhotonAndCoronaColour(row.photon, row.photon, row.photon);
    EXPECT_FLOAT_EQ(light->GetPhoton()->m_fBlue, row.photon);
    EXPECT_FLOAT_EQ(Corona(*light)->m_afColour[2], row.corona);
}

INSTANTIATE_TEST_SUITE_P(Table, ColourClamps,
                         testing::Values(ClampRow{"FullColourAtBrightnessOne", 255.0f, 1.0f, 0.5f, 1.0f},
                                         ClampRow{"FullColourAtBrightnessFour", 255.0f, 4.0f, 2.0f, 1.0f},
                                         ClampRow{"DimColourUnclamped", 51.0f, 2.0f, 0.2f, 0.4f},
                                         ClampRow{"Black", 0.0f, 3.0f, 0.0f, 0.0f}),
                         [](const testing::TestParamInfo<ClampRow>& info) { return std::string(info.param.name); });

// Breaks the lamp in two steps, because the update records the health but leaves the photon lit,
// and the following frame removes photon and corona.
TEST_F(ClientDestructibleLights, ABrokenLampGoesOutForGood) {
    Update update = LivingLamp();
    update.m_ucLightFlags = Update::kLightHasCorona;
    Light* const light = Send(update);
    ASSERT_NE(light, nullptr);
    // A frame at health 50 must change nothing; without this check, a frame that put out a healthy
    // lamp would pass the rest of the test.
    ClientFrame(*light);
    EXPECT_NE(light->GetPhoton(), nullptr) << "alive, it stays lit";

    update.m_xPhysical.m_fHealth = 0.0f;
    Send(update, 1.0f);
    EXPECT_NE(light->GetPhoton(), nullptr) << "the frame puts it out";
    ClientFrame(*light);
    EXPECT_EQ(light->GetPhoton(), nullptr);
    EXPECT_EQ(light->GetCoronaHandle(), -1);
    EXPECT_EQ(Tavik_Photon_System::GetNumberOfDynamicPhotons(), 0u);
    EXPECT_EQ(Tavik_Corona_System::s_xHandler.GetNumLive(), 0);

    // Further updates of the broken lamp light nothing.
    Send(update, 2.0f);
    ClientFrame(*light);
    EXPECT_EQ(light->GetPhoton(), nullptr);
    EXPECT_EQ(Tavik_Corona_System::s_xHandler.GetNumLive(), 0);
}

// No frame is run here, so the update itself has to decline to light at health 0, even though the
// record carries the corona bit.
TEST_F(ClientDestructibleLights, ALampThatArrivesBrokenNeverLights) {
    Update update = LivingLamp();
    update.m_xPhysical.m_fHealth = 0.0f;
    update.m_ucLightFlags = Update::kLightHasCorona;
    Light* const light = Send(update);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetPhoton(), nullptr);
    EXPECT_EQ(light->GetCoronaHandle(), -1);
}

// A record one byte short counts as handled, yet none of its fields may be applied, not even those
// that lie whole before the cut: health stays 50 instead of 20, and range 7 instead of 1.
TEST_F(ClientDestructibleLights, AShortUpdateIsHandledButChangesNothing) {
    Light* const light = Send(LivingLamp());
    ASSERT_NE(light, nullptr);
    Update changed = LivingLamp();
    changed.m_xPhysical.m_fHealth = 20.0f;
    changed.m_fRange = 1.0f;
    Bytes data = Written(changed);
    data.resize(Update::kDataSize - 1);

    Tavik_Message message;
    message.m_usID = kUpdate;
    message.m_uSize = static_cast<uint32_t>(data.size());
    message.m_pData = data.data();
    message.m_fTime = 5.0f;
    // The qualified name binds the call to this class's own handler, so the return value cannot
    // come from an override.
    EXPECT_TRUE(light->Tavik_ClientEntity_DestructibleLight::HandleMessage(&message));
    EXPECT_FLOAT_EQ(light->GetHealth(), 50.0f);
    EXPECT_FLOAT_EQ(light->GetPhoton()->m_fRange, 7.0f);

    message.m_uSize = 0;
    message.m_pData = nullptr;
    EXPECT_TRUE(light->Tavik_ClientEntity_DestructibleLight::HandleMessage(&message));
    EXPECT_FLOAT_EQ(light->GetHealth(), 50.0f);
}

TEST_F(ClientDestructibleLights, OnlyTheUpdateIsItsOwn) {
    Light* const light = Send(LivingLamp());
    ASSERT_NE(light, nullptr);
    EXPECT_FALSE(light->Tavik_ClientEntity_DestructibleLight::HandleMessage(nullptr));
    Tavik_Message message;
    for (uint16_t id : {2, 8, 27, 113}) {
        message.m_usID = id;
        EXPECT_FALSE(light->Tavik_ClientEntity_DestructibleLight::HandleMessage(&message)) << id;
    }
}

// The flush completes the destruction that the message asks for, and photon and corona must go
// with the light. No pointer to the light is kept, since it would dangle after the flush; the
// checks go by guid and count.
TEST_F(ClientDestructibleLights, DestroyingTheLampPutsItsLightOut) {
    Update update = LivingLamp();
    update.m_ucLightFlags = Update::kLightHasCorona;
    ASSERT_NE(Send(update), nullptr);
    ASSERT_EQ(Tavik_Photon_System::GetNumberOfDynamicPhotons(), 1u);
    SendToClient(kGuid, Tavik_Entity::kMessageDestroy, kClassification, {});
    Tavik_Entity_System::FlushDestroyList();
    EXPECT_EQ(Client<Light>(kGuid), nullptr);
    EXPECT_EQ(Light::s_xDestructibleLightList.FindObject(kGuid), nullptr);
    EXPECT_EQ(Tavik_Photon_System::GetNumberOfDynamicPhotons(), 0u);
    EXPECT_EQ(Tavik_Corona_System::s_xHandler.GetNumLive(), 0);
}

}  // namespace
}  // namespace Tavik_ClientEntity_DestructibleLight_test_scope
}  // namespace light_test
