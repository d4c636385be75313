// The game's effect service: the packed rotation and the payloads of the global effects, the impact
// substitutions, local impacts with and without their decals, and the client's handling of the effect
// messages (short ones included).
#include "game/fx/KX_SpecialFX_System.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/fx/Tavik_Beam_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Decal_System.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/fx/KX_Msg_GlobalPFX.h"
#include "game/fx/KX_SFX_Blur.h"
#include "tests/engine/fx/PfxTestSupport.h"

namespace {
namespace KX_SpecialFX_System_test_scope {

using Bytes = std::vector<uint8_t>;

// ---- The packed rotation ------------------------------------------------------------------------------

TEST(GlobalPFXRotation, TheIdentityPacksAsThreeMiddleValuesAndRebuildsWAsOne) {
    const uint32_t packed = KX_Msg_GlobalPFX::PackRotation(Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f));
    // The word holds three ten-bit values at bits 22, 12 and 2, and a two-bit index of the
    // left-out component at the bottom. Zero is step 511, the middle of 0 to 1022, and index 0
    // means that w was left out.
    EXPECT_EQ(packed, (511u << 22) | (511u << 12) | (511u << 2) | 0u);
    const Tavik_Quat back = KX_Msg_GlobalPFX::UnpackRotation(packed);
    EXPECT_NEAR(back.x, 0.0f, 1e-6f);
    EXPECT_NEAR(back.y, 0.0f, 1e-6f);
    EXPECT_NEAR(back.z, 0.0f, 1e-6f);
    EXPECT_NEAR(back.w, 1.0f, 1e-6f);
}

TEST(GlobalPFXRotation, ATieLeavesOutTheFirstOfXYZWAndANegativeLeftOutOneFlipsTheRest) {
    struct Case {
        const char* name;
        Tavik_Quat rotation;
        // The expected low two bits: 1, 2 and 3 for x, y and z left out, and 0 for w.
        uint32_t k;
    };
    const Case cases[] = {
        {"all equal: x left out", Tavik_Quat(0.5f, 0.5f, 0.5f, 0.5f), 1},
        {"y and w tie: y left out", Tavik_Quat(0.0f, 0.70710678f, 0.0f, 0.70710678f), 2},
        {"z largest", Tavik_Quat(0.1f, 0.2f, 0.9f, 0.37416574f), 3},
        {"negative x largest", Tavik_Quat(-0.9f, 0.3f, 0.2f, 0.24494897f), 1},
    };
    for (const Case& row : cases) {
        const uint32_t packed = KX_Msg_GlobalPFX::PackRotation(row.rotation);
        EXPECT_EQ(packed & 3u, row.k) << row.name;
        Tavik_Quat back = KX_Msg_GlobalPFX::UnpackRotation(packed);
        // The left-out component comes back non-negative: the same rotation as q or -q.
        if (back.Dot(row.rotation) < 0.0f) {
            back = Tavik_Quat(-back.x, -back.y, -back.z, -back.w);
        }
        // The dot product of two unit quaternions is the cosine of half the angle between them, so
        // 0.999 allows roughly five degrees of difference.
        EXPECT_GT(back.Dot(row.rotation), 0.999f) << row.name;
    }
}

TEST(GlobalPFXRotation, EverySentComponentComesBackWithinOneStep) {
    // With the largest component left out, the others of a unit quaternion lie within plus or
    // minus 1/sqrt(2). That range is sqrt(2) wide and is cut into 1022 steps of about 0.00138.
    const float step = std::sqrt(2.0f) / 1022.0f;
    // The fixed seed gives the same samples on every run, so a failing sample number can be
    // reproduced. The unsigned multiplication wraps by definition, and each value falls between -1
    // and just under 1.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xFFFF) / 32768.0f - 1.0f;
    };
    for (int sample = 0; sample < 500; ++sample) {
        Tavik_Quat rotation(next(), next(), next(), next());
        // A sample this close to zero has no dependable direction to normalise, so it is passed
        // over.
        if (rotation.Normalise() < 1e-3f) {
            continue;
        }
        const uint32_t packed = KX_Msg_GlobalPFX::PackRotation(rotation);
        Tavik_Quat back = KX_Msg_GlobalPFX::UnpackRotation(packed);
        // Turns the packed index back into a component number: 1, 2 and 3 become 0, 1 and 2 (x, y,
        // z), and 0 becomes 3 (w).
        const uint32_t leftOut = ((packed & 3u) + 3u) & 3u;
        // When the left-out component is negative the whole quaternion is negated before sending,
        // so the expected values need the same flip.
        const float sign = (&rotation.x)[leftOut] < 0.0f ? -1.0f : 1.0f;
        for (uint32_t component = 0; component < 4; ++component) {
            if (component != leftOut) {
                // Rounding to the nearest step loses at most half a step, and the extra 1e-6
                // covers float error. Indexing from the address of x relies on x, y, z and w lying
                // next to each other in memory.
                EXPECT_LE(std::fabs((&back.x)[component] - sign * (&rotation.x)[component]), step * 0.5f + 1e-6f)
                    << sample << " component " << component;
            }
        }
    }
}

TEST(GlobalPFXRotation, ARotationThatIsNotFiniteIsSentAsNoneAndNoStepSpillsIntoItsNeighbour) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The identity stands for no rotation, and every row with a value that is not finite must pack
    // to exactly this word.
    const uint32_t identity = KX_Msg_GlobalPFX::PackRotation(Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f));
    struct Case {
        const char* name;
        Tavik_Quat rotation;
        uint32_t packed;
    };
    const Case cases[] = {
        {"x not a number", Tavik_Quat(nan, 0.0f, 0.0f, 1.0f), identity},
        {"all not a number", Tavik_Quat(nan, nan, nan, nan), identity},
        {"w infinite", Tavik_Quat(0.0f, 0.0f, 0.0f, infinity), identity},
        {"y negative infinite", Tavik_Quat(0.5f, -infinity, 0.5f, 0.5f), identity},
        // Not of unit length: z and w beyond the range of the sent components take its ends.
        {"twice the length", Tavik_Quat(2.0f, 0.0f, 1.8f, -1.8f), (1022u << 12) | (0u << 2) | 1u | (511u << 22)},
    };
    // In the last row x is left out, so y, z and w fill the fields from the top down. An unlimited
    // z of 1.8 would be about step 1811, too large for ten bits, and would run into the field of
    // y; held to the range it is 1022, and w at the other end is 0.
    for (const Case& row : cases) {
        EXPECT_EQ(KX_Msg_GlobalPFX::PackRotation(row.rotation), row.packed) << row.name;
    }
}

// ---- Payloads -----------------------------------------------------------------------------------------

TEST(GlobalPFXPayloads, TheParticleAndImpactPayloadsKeepTheirWireLayout) {
    KX_Msg_GlobalPFX effect;
    effect.m_uEffect = 0x11223344u;
    effect.m_xPosition = Tavik_Vector_3(1.0f, 2.0f, 3.0f);
    effect.m_uRotation = 0xA1B2C3D4u;
    effect.m_usFlags = 0x0F0E;
    // The 0xEE filling shows up any byte that Write leaves alone, so the two trailing zeros must
    // really be written.
    Bytes bytes(KX_Msg_GlobalPFX::kDataSize, 0xEE);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(effect.Write(writer));
    // Multi-byte values go out highest byte first: four bytes of effect, twelve of position (1.0f
    // is 3F 80 00 00), four of rotation, two of flags and two of padding, 24 in all.
    const Bytes expected = {0x11, 0x22, 0x33, 0x44, 0x3F, 0x80, 0, 0, 0x40, 0x00, 0, 0, 0x40, 0x40, 0, 0,
                            0xA1, 0xB2, 0xC3, 0xD4, 0x0F, 0x0E, 0, 0};
    EXPECT_EQ(bytes, expected);

    KX_Msg_GlobalImpactPFX impact;
    impact.m_uEffect = 1;
    // 0x80 and 0x7F lie on either side of the sign bit, so a mistake over signed bytes would
    // change what is written or read back.
    impact.m_aucNormal[0] = 0x80;
    impact.m_aucNormal[1] = 0x7F;
    impact.m_aucNormal[2] = 0x01;
    impact.m_usDirection = 0x1234;
    impact.m_usDecalType = 4;
    impact.m_usFlags = 0xF;
    Bytes impactBytes(KX_Msg_GlobalImpactPFX::kDataSize, 0xEE);
    Tavik_DataWriter impactWriter(impactBytes.data(), static_cast<uint32_t>(impactBytes.size()));
    ASSERT_TRUE(impact.Write(impactWriter));
    // The three bytes of the normal are padded to four, which keeps the two-byte fields after them
    // aligned. With two closing bytes of padding the payload comes to 28.
    const Bytes impactExpected = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0x80, 0x7F, 0x01, 0, 0x12, 0x34, 0, 4, 0, 0x0F, 0, 0};
    EXPECT_EQ(impactBytes, impactExpected);

    KX_Msg_GlobalImpactPFX read;
    Tavik_DataReader reader(impactBytes.data(), static_cast<uint32_t>(impactBytes.size()));
    ASSERT_TRUE(read.Read(reader));
    EXPECT_EQ(read.m_usDirection, 0x1234);
    EXPECT_EQ(read.m_usDecalType, 4);
    EXPECT_EQ(read.m_aucNormal[1], 0x7F);
}

TEST(GlobalPFXPayloads, AShortPayloadReadsAsNothing) {
    // One byte too few, and filled with 0x55 so that a Read which stored fields before finding the
    // end would leave 0x55555555 in the effect instead of 0.
    const Bytes shortParticle(KX_Msg_GlobalPFX::kDataSize - 1, 0x55);
    KX_Msg_GlobalPFX effect;
    Tavik_DataReader reader(shortParticle.data(), static_cast<uint32_t>(shortParticle.size()));
    EXPECT_FALSE(effect.Read(reader));
    EXPECT_EQ(effect.m_uEffect, 0u);
    const Bytes shortImpact(KX_Msg_GlobalImpactPFX::kDataSize - 1, 0x55);
    KX_Msg_GlobalImpactPFX impact;
    Tavik_DataReader impactReader(shortImpact.data(), static_cast<uint32_t>(shortImpact.size()));
    EXPECT_FALSE(impact.Read(impactReader));
    EXPECT_EQ(impact.m_uEffect, 0u);
}

// ---- Substitutions ------------------------------------------------------------------------------------

TEST(ImpactSubstitution, TheCheatAndTheBloodSettingChooseTheEffect) {
    struct Case {
        const char* name;
        uint32_t effect;
        // Read with blood enabled; the two columns after it are read with the cheat off. An effect
        // of 0 means that nothing is to be made. The exit wound shows all three outcomes: nothing
        // with the cheat, nothing without blood, and otherwise the flesh hit's effect.
        uint32_t withCheat;
        uint32_t bloodOff;
        uint32_t bloodOn;
    };
    const Case cases[] = {
        {"standard human hit", 0xC4052F8Au, 0x2F8B4A12u, 0x6B058857u, 0xC4052F8Au},
        {"flesh hit", 0xCE5EB549u, 0x2F8B4A12u, 0, 0xCE5EB549u},
        {"exit wound", 0x6A30A1E7u, 0, 0, 0xCE5EB549u},
        {"rat hit", 0xCE58863Au, 0xCE58863Au, 0, 0xCE58863Au},
        {"spider hit", 0x1E8D9BBCu, 0x1E8D9BBCu, 0, 0x1E8D9BBCu},
        {"Duzarer hit", 0xE8C8E444u, 0xE8C8E444u, 0, 0xE8C8E444u},
        {"sparks", 0x12345678u, 0x12345678u, 0x12345678u, 0x12345678u},
    };
    // Both settings are shared with other tests. The checks below are EXPECTs, which carry on
    // after a failure, so the lines that restore the settings are still reached.
    const bool savedCheat = KX_CheatSystem::s_abCheatStatus[7];
    const bool savedBlood = KX_Settings::s_bBloodEnabled;
    for (const Case& row : cases) {
        KX_CheatSystem::s_abCheatStatus[7] = true;
        KX_Settings::s_bBloodEnabled = true;
        EXPECT_EQ(KX_SpecialFX_System::SubstituteImpactEffect(row.effect), row.withCheat) << row.name << " cheat";
        KX_CheatSystem::s_abCheatStatus[7] = false;
        KX_Settings::s_bBloodEnabled = false;
        EXPECT_EQ(KX_SpecialFX_System::SubstituteImpactEffect(row.effect), row.bloodOff) << row.name << " blood off";
        KX_Settings::s_bBloodEnabled = true;
        EXPECT_EQ(KX_SpecialFX_System::SubstituteImpactEffect(row.effect), row.bloodOn) << row.name << " blood on";
    }
    // With the cheat, the rats' hits follow the blood setting.
    KX_CheatSystem::s_abCheatStatus[7] = true;
    KX_Settings::s_bBloodEnabled = false;
    EXPECT_EQ(KX_SpecialFX_System::SubstituteImpactEffect(0xCE58863Au), 0u);
    KX_CheatSystem::s_abCheatStatus[7] = savedCheat;
    KX_Settings::s_bBloodEnabled = savedBlood;
}

// ---- Local impacts and the messages -------------------------------------------------------------------

std::vector<unsigned> g_auDecalTypes;
// Logs each type that is asked for and supplies no template, so the tests judge decals by the
// requests for them.
Tavik_Decal_Template* RecordDecal(unsigned type) {
    g_auDecalTypes.push_back(type);
    return nullptr;
}
void NoTemplates() {}

// The three lists grow together in RecordClientMessage: the same index in each describes one
// message.
std::vector<Bytes> g_axClientMessages;
std::vector<uint16_t> g_ausClientIDs;
std::vector<uint32_t> g_auClientSources;
bool RecordClientMessage(Tavik_Message* message) {
    g_ausClientIDs.push_back(message->m_usID);
    g_auClientSources.push_back(message->m_uSource);
    // The payload is copied out because the message only points at its bytes, and the tests read
    // them after the send has returned.
    g_axClientMessages.emplace_back(message->m_pData, message->m_pData + message->m_uSize);
    return true;
}
bool IgnoreServerMessage(Tavik_Message* /*message*/) { return false; }

class EffectMessageTest : public PfxTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the effect system is there for
        // everything this fixture adds.
        PfxTest::SetUp();
        Tavik_Decal_System::SetProjectHooks(&NoTemplates, &RecordDecal);
        g_auDecalTypes.clear();
        g_axClientMessages.clear();
        g_ausClientIDs.clear();
        g_auClientSources.clear();
        // Messages to clients end in the recorder and are not acted on. A test that wants a
        // message handled passes the recorded bytes to Deliver itself, and so decides when it
        // arrives.
        Tavik_Network::Initialise(false, true, IgnoreServerMessage, RecordClientMessage, 1, 1, 1, nullptr);
        savedBlood_ = KX_Settings::s_bBloodEnabled;
        // Blood is on as a known starting point; a test that needs it off changes it, and the
        // tear-down restores the saved value.
        KX_Settings::s_bBloodEnabled = true;
        KX_SFX_Blur::Reset();
        tools::PfxEffectTemplate effect;
        effect.name = "impact";
        effect.sources = {Entry("source")};
        RegisterEffect(effect, {Source("source")});
    }
    void TearDown() override {
        KX_SFX_Blur::Reset();
        KX_Settings::s_bBloodEnabled = savedBlood_;
        Tavik_Network::Shutdown();
        Tavik_Decal_System::SetProjectHooks(nullptr, nullptr);
        PfxTest::TearDown();
    }
    // Counts occupied slots, which includes an effect that was refused but not yet cleared away.
    // Tests that may have one therefore compare with an earlier count instead of with zero.
    static uint32_t LiveEffects() {
        uint32_t live = 0;
        for (uint32_t slot = 0; slot < Tavik_PFX_Handler::kMaxEffects; ++slot) {
            live += Tavik_PFX_System::s_xHandler.GetEffectInSlot(slot) != nullptr ? 1 : 0;
        }
        return live;
    }
    // Goes straight to the effect service without the network. The handler works on a copy, so the
    // caller's bytes can be compared or sent again, and an empty payload is passed as a null
    // pointer with size 0.
    static bool Deliver(uint16_t id, const Bytes& data) {
        Tavik_Message message;
        message.m_usID = id;
        Bytes copy = data;
        message.m_uSize = static_cast<uint32_t>(copy.size());
        message.m_pData = copy.empty() ? nullptr : copy.data();
        return KX_SpecialFX_System::HandleMessage(&message);
    }
    bool savedBlood_ = true;
};

TEST_F(EffectMessageTest, ALocalImpactMakesItsEffectAndDecalAndTypeFourOnlyTheEffect) {
    const Tavik_Vector_3 up(0.0f, -1.0f, 0.0f);
    KX_SpecialFX_System::MakeLocalImpactPFX(Hash("impact"), Tavik_Vector_3(0.0f, 0.0f, 5.0f), Tavik_Vector_3(0, 1, 0),
                                            up, 2, 0xF);
    EXPECT_EQ(LiveEffects(), 1u);
    EXPECT_EQ(g_auDecalTypes, std::vector<unsigned>{2});
    // The same impact again with only the decal type changed: the effects go from one to two while
    // the decal requests stay at one.
    KX_SpecialFX_System::MakeLocalImpactPFX(Hash("impact"), Tavik_Vector_3(0.0f, 0.0f, 5.0f), Tavik_Vector_3(0, 1, 0),
                                            up, KX_SpecialFX_System::kNoDecal, 0xF);
    EXPECT_EQ(LiveEffects(), 2u);
    EXPECT_EQ(g_auDecalTypes.size(), 1u);
}

TEST_F(EffectMessageTest, ARefusedEffectLeavesNoDecalAndABloodlessFleshHitMakesNothing) {
    // No template is registered under this name, so the effect cannot be made. The decal type is
    // an ordinary one, which leaves the failed effect as the only reason for the missing decal.
    KX_SpecialFX_System::MakeLocalImpactPFX(Hash("no such template"), Tavik_Vector_3(0.0f, 0.0f, 5.0f),
                                            Tavik_Vector_3(0, 1, 0), Tavik_Vector_3(0, -1, 0), 2, 0xF);
    EXPECT_TRUE(g_auDecalTypes.empty());
    // The refused effect keeps its slot until the next pass clears it; a substituted-away hit takes none.
    const uint32_t before = LiveEffects();
    KX_Settings::s_bBloodEnabled = false;
    // This is the flesh hit from the substitution table, which becomes 0 with blood off. Nothing
    // should be started, so even the count of occupied slots stays as it was.
    KX_SpecialFX_System::MakeLocalImpactPFX(0xCE5EB549u, Tavik_Vector_3(0.0f, 0.0f, 5.0f), Tavik_Vector_3(0, 1, 0),
                                            Tavik_Vector_3(0, -1, 0), 2, 0xF);
    EXPECT_TRUE(g_auDecalTypes.empty());
    EXPECT_EQ(LiveEffects(), before);
}

TEST_F(EffectMessageTest, AGlobalEffectReachesOtherClientsAsItsPayloadAndMakesTheEffectThere) {
    constexpr uint32_t kOwner = 5000;
    KX_SpecialFX_System::MakeGlobalPFX(Hash("impact"), Tavik_Vector_3(0.0f, 0.0f, 5.0f),
                                       KX_SpecialFX_System::s_xEffectOriUp, kOwner, 0xF);
    ASSERT_EQ(g_ausClientIDs, std::vector<uint16_t>{KX_Msg_GlobalPFX::kMessageID});
    // The owner travels as the source of the message and is not part of the payload.
    EXPECT_EQ(g_auClientSources[0], kOwner);
    ASSERT_EQ(g_axClientMessages[0].size(), KX_Msg_GlobalPFX::kDataSize);
    EXPECT_TRUE(Deliver(KX_Msg_GlobalPFX::kMessageID, g_axClientMessages[0]));
    // One effect in total, made by the delivery: MakeGlobalPFX itself only sent the message and
    // made nothing here.
    ASSERT_EQ(LiveEffects(), 1u);

    KX_SpecialFX_System::MakeGlobalImpactPFX(Hash("impact"), Tavik_Vector_3(0.0f, 0.0f, 5.0f), Tavik_Vector_3(0, 1, 0),
                                             Tavik_Vector_3(0, -1, 0), kOwner, KX_SpecialFX_System::kNoDecal, 0xF);
    ASSERT_EQ(g_axClientMessages.size(), 2u);
    ASSERT_EQ(g_axClientMessages[1].size(), KX_Msg_GlobalImpactPFX::kDataSize);
    EXPECT_TRUE(Deliver(KX_Msg_GlobalImpactPFX::kMessageID, g_axClientMessages[1]));
    EXPECT_EQ(LiveEffects(), 2u);
    // The decal type crosses in the impact payload, so the receiving side also knows to leave the
    // decal out.
    EXPECT_TRUE(g_auDecalTypes.empty());
}

TEST_F(EffectMessageTest, ShortEffectMessagesAreTakenAndDoNothing) {
    struct Case {
        uint16_t id;
        uint32_t size;
    };
    // 23 and 27 are one byte under the 24 and 28 of the particle and impact payloads, and the last
    // row carries no data at all. Each must be reported as handled although nothing comes of it.
    const Case cases[] = {{0x8050, 23}, {0x8051, 27}, {0x8053, 23}, {0x8050, 0}};
    for (const Case& row : cases) {
        EXPECT_TRUE(Deliver(row.id, Bytes(row.size, 0))) << row.id;
    }
    EXPECT_EQ(LiveEffects(), 0u);
    EXPECT_TRUE(g_auDecalTypes.empty());
    // This id is refused even with 24 bytes of data, so it is the id and not the length that
    // decides whether the service takes a message.
    EXPECT_FALSE(Deliver(0x8052, Bytes(24, 0)));
}

TEST_F(EffectMessageTest, AnImpactOnNoObjectOrAnUnknownOneIsSwallowed) {
    for (const uint32_t guid : {999u, 123456u}) {
        KX_Msg_ImpactRelay relay;
        // The effect is a registered one, so only the failure to find the object can keep it from
        // appearing.
        relay.m_xReport.m_uEffect = Hash("impact");
        relay.m_uObjectGuid = guid;
        Bytes bytes(KX_Msg_ImpactRelay::kDataSize, 0);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(relay.Write(writer));
        EXPECT_TRUE(Deliver(KX_Msg_ImpactRelay::kMessageID, bytes)) << guid;
    }
    EXPECT_EQ(LiveEffects(), 0u);
}

// A physical object's server half that relays the impacts reported on it. This test's one machine plays
// both sides, so each report is treated as coming from a player on another machine (the shooter's own
// machine made its effect already and is left out of the relay).
class RelayingObject : public KX_ServerEntity_PhysicalObject {
public:
    static constexpr uint32_t kRemoteShooter = 5000;
    // The constructor names two bases that are not its direct ones: they are virtual bases, which
    // the most derived class has to initialise itself.
    explicit RelayingObject(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {}
    const KX_DamageBlock* GetResistance() const override { return nullptr; }
    bool HandleMessage(const Tavik_Message* message) override {
        // Only impact reports are counted and altered; anything else, a null message included,
        // goes to the base class unchanged.
        if (message == nullptr || message->m_usID != KX_Msg_ImpactReport::kMessageID) {
            return KX_ServerEntity_PhysicalObject::HandleMessage(message);
        }
        ++m_iReports;
        // The message arrives const, so the source is changed on a copy. With its real source the
        // report would come from this machine, which the relay leaves out.
        Tavik_Message fromElsewhere = *message;
        fromElsewhere.m_uSource = kRemoteShooter;
        return KX_ServerEntity_PhysicalObject::HandleMessage(&fromElsewhere);
    }
    int m_iReports = 0;
};

// The object's two halves, registered with the entity system so that messages reach them through its
// delivery.
class ImpactRelayTest : public EffectMessageTest {
protected:
    static constexpr uint32_t kObject = 4321;
    void SetUp() override {
        EffectMessageTest::SetUp();
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        server_ = std::make_unique<RelayingObject>(kObject);
        // The client half takes its guid from here when it is constructed, so this must come
        // directly before it. Both halves need the same guid for messages to pass between them,
        // and the test checks that first.
        Tavik_Entity_System::NextClientGuid = kObject;
        client_ = std::make_unique<KX_ClientEntity_PhysicalObject>();
    }
    void TearDown() override {
        // Both halves are destroyed while the classified lists and the network still exist, since
        // those are shut down only afterwards.
        client_.reset();
        server_.reset();
        Tavik_ClassifiedList_System::Shutdown();
        EffectMessageTest::TearDown();
    }
    std::unique_ptr<RelayingObject> server_;
    std::unique_ptr<KX_ClientEntity_PhysicalObject> client_;
};

// An impact on an object, reported by the shooter's client half of it, relayed by its server half and
// handled by the other clients' effect service: the effect appears at the same point of the object,
// wherever the object stands when the relay arrives, and leaves no decal.
TEST_F(ImpactRelayTest, AnImpactReportedOnAnObjectAppearsAtThatPointOfTheObjectWhereverItIsNow) {
    ASSERT_EQ(client_->GetGuid(), kObject);
    const Tavik_Matrix_3x3 quarterTurn(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    const Tavik_Vector_3 placed(10.0f, 0.0f, -4.0f);
    client_->TeleportTo(placed, quarterTurn);
    // The hit lies (1, -0.5, 2) from the object's position. Because the object is also turned, a
    // point carried in the object's own axes has to be rotated on the way in and again on the way
    // out.
    const Tavik_Vector_3 hit(11.0f, -0.5f, -2.0f);

    const bool externalWas = Tavik_Network::s_bExternalNetworkActive;
    // Marked as external only for the report, and put back before the first ASSERT that follows,
    // which could otherwise leave the test with the flag changed.
    Tavik_Network::s_bExternalNetworkActive = true;
    client_->MakeImpactEffectInternal(Hash("impact"), hit, Tavik_Vector_3(0.0f, 0.0f, 1.0f),
                                      Tavik_Vector_3(0.0f, -1.0f, 0.0f), true);
    Tavik_Network::s_bExternalNetworkActive = externalWas;
    ASSERT_EQ(LiveEffects(), 1u) << "the shooter's own effect";
    ASSERT_EQ(server_->m_iReports, 1) << "reported to the server half";
    ASSERT_EQ(g_ausClientIDs, std::vector<uint16_t>{KX_Msg_ImpactRelay::kMessageID}) << "relayed by the server half";
    ASSERT_EQ(g_axClientMessages[0].size(), KX_Msg_ImpactRelay::kDataSize);

    // On another machine the object has moved on by the time the relay arrives.
    const Tavik_Vector_3 moved(0.0f, 0.0f, 5.0f);
    // The relay has only been recorded so far, so the object can be moved between its sending and
    // its delivery. The effect is now expected at (11, -0.5, 3).
    client_->TeleportTo(placed + moved, quarterTurn);
    const size_t decalsBefore = g_auDecalTypes.size();
    EXPECT_TRUE(Deliver(KX_Msg_ImpactRelay::kMessageID, g_axClientMessages[0]));
    ASSERT_EQ(LiveEffects(), 2u);
    bool found = false;
    for (uint32_t slot = 0; slot < Tavik_PFX_System::s_xHandler.GetNumEffects(); ++slot) {
        Tavik_PFX_Effect* const effect = Tavik_PFX_System::s_xHandler.GetEffectInSlot(slot);
        Tavik_PFX_Entity_Effect* const made = effect != nullptr ? effect->AsEntityEffect() : nullptr;
        // The shooter's own effect is still at the old hit point, five units away, so it cannot
        // pass for the relayed one. The small tolerance covers rounding in the two rotations.
        if (made != nullptr && (made->m_xPosition - (hit + moved)).Length() < 1e-4f) {
            found = true;
        }
    }
    EXPECT_TRUE(found) << "an effect at the hit point, carried with the object";
    EXPECT_EQ(g_auDecalTypes.size(), decalsBefore) << "the relayed impact adds no decal";
}

TEST_F(EffectMessageTest, TheEMPMessageStartsNoBlurWhileAScopeBlurHoldsSlotZero) {
    KX_SFX_Blur::UpdateScopeBlur(0, 1.0f, false);
    EXPECT_TRUE(Deliver(KX_SpecialFX_System::kMessageEMPBlur, {}));
    EXPECT_FALSE(KX_SFX_Blur::s_axBlurInfo[0].m_bTimed);
    // Letting go of the slot and sending the same message again shows that the held blur stopped
    // the first one, not the empty payload.
    KX_SFX_Blur::UpdateScopeBlur(0, 0.0f, false);
    EXPECT_TRUE(Deliver(KX_SpecialFX_System::kMessageEMPBlur, {}));
    EXPECT_TRUE(KX_SFX_Blur::s_axBlurInfo[0].m_bTimed);
    EXPECT_FLOAT_EQ(KX_SFX_Blur::s_axBlurInfo[0].m_fStrength, 0.6f);
}

TEST(EffectOrientation, TheUprightRotationTurnsTheThirdAxisUp) {
    const Tavik_Quat& q = KX_SpecialFX_System::s_xEffectOriUp;
    // Equal x and w of sqrt(1/2) make a quarter turn about the x axis. By the usual quaternion
    // formula it carries (0, 0, 1) to (0, -1, 0), and negative y is the up direction used in the
    // impact tests.
    EXPECT_FLOAT_EQ(q.x, 0.70710678f);
    EXPECT_FLOAT_EQ(q.y, 0.0f);
    EXPECT_FLOAT_EQ(q.z, 0.0f);
    EXPECT_FLOAT_EQ(q.w, 0.70710678f);
}

// ---- Tracers ------------------------------------------------------------------------------------------

class TracerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Beam_System::Reset();
        savedStep_ = Tavik_Timers::s_fGameTime;
        savedCameras_ = Tavik_Camera::s_iNumberOfCameras;
        // No camera near the paths below, so no fly-by sound is drawn.
        Tavik_Camera::s_iNumberOfCameras = 0;
        tracer_.m_fRadiusBirth = tracer_.m_fRadiusDeath = 0.06f;
        // Near and far speeds are the same, so the expected figures rest on a single speed of 65
        // units per second.
        tracer_.m_fNearSpeed = tracer_.m_fFarSpeed = 65.0f;
        tracer_.m_iTileHandle = 0;
    }
    void TearDown() override {
        Tavik_Beam_System::Reset();
        Tavik_Timers::s_fGameTime = savedStep_;
        Tavik_Camera::s_iNumberOfCameras = savedCameras_;
    }
    Tavik_Beam_Template tracer_;
    float savedStep_ = 0.0f;
    int32_t savedCameras_ = 0;
};

TEST_F(TracerTest, ATargetNearerThanTheTracerShowsItWholeAndStillForATenthOfASecond) {
    KX_SpecialFX_System::MakeTracer(&tracer_, Tavik_Vector_3(), Tavik_Vector_3(0.0f, 0.0f, 1.0f), 5.0f, 3.0f, 0.0f);
    ASSERT_EQ(Tavik_Beam_System::GetNumActiveBeams(), 1u);
    // The beam is followed by its id, because the last check asks for it after it has ended, when
    // an index or pointer would no longer do.
    const uint32_t id = Tavik_Beam_System::GetActiveBeam(0)->m_uID;
    // The tracer is 5 long but the target only 3 away, so it is cut to 3 and has no distance left
    // to travel.
    EXPECT_FLOAT_EQ(Tavik_Beam_System::GetActiveBeam(0)->m_fLength, 3.0f);
    Tavik_Timers::s_fGameTime = 0.05f;
    Tavik_Beam_System::Update();
    ASSERT_NE(Tavik_Beam_System::GetBeamByID(id), nullptr);
    EXPECT_FLOAT_EQ(Tavik_Beam_System::GetBeamByID(id)->m_xStart.z, 0.0f);
    // The second update of 0.05 seconds brings the total to the tenth of a second at which the
    // beam ends.
    Tavik_Beam_System::Update();
    EXPECT_EQ(Tavik_Beam_System::GetBeamByID(id), nullptr);
}

TEST_F(TracerTest, AFartherTargetFadesTheTracerOutAsItsFarEndArrives) {
    KX_SpecialFX_System::MakeTracer(&tracer_, Tavik_Vector_3(), Tavik_Vector_3(0.0f, 0.0f, 1.0f), 5.0f, 18.0f, 0.0f);
    ASSERT_EQ(Tavik_Beam_System::GetNumActiveBeams(), 1u);
    const Tavik_Beam* const beam = Tavik_Beam_System::GetActiveBeam(0);
    EXPECT_FLOAT_EQ(beam->m_fLength, 5.0f);
    // The far end starts 5 along and has 18 - 5 = 13 units to go. At 65 a second that takes 0.2
    // seconds, and fading out fully in that time needs a rate of 5.
    EXPECT_FLOAT_EQ(beam->m_fFadeRate, 65.0f / 13.0f);
    EXPECT_FLOAT_EQ(beam->m_fSpeedFactor, 1.0f);
    // A given fade rate spans the whole distance.
    KX_SpecialFX_System::MakeTracer(&tracer_, Tavik_Vector_3(), Tavik_Vector_3(0.0f, 0.0f, 1.0f), 5.0f, 18.0f, 3.0f);
    // The first beam is still active, so the new one is at index 1. Its length is the full 18, not
    // the 5 passed in, and the given rate is kept as it is.
    EXPECT_FLOAT_EQ(Tavik_Beam_System::GetActiveBeam(1)->m_fLength, 18.0f);
    EXPECT_FLOAT_EQ(Tavik_Beam_System::GetActiveBeam(1)->m_fFadeRate, 3.0f);
}

}  // namespace KX_SpecialFX_System_test_scope
}  // namespace
