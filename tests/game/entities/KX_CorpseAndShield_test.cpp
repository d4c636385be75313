// Corpses and shields: their records through the game's factory (the corpse's version word after the
// static record, the shield's before it) and back out as saves; a hit on a corpse shows and reports
// nothing while its server half still takes the damage; a hit on a shield starts the level's shield
// effect instead of an impact effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/entities/Tavik_ClientEntity_PFX_Effect.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/entities/KX_ClientEntity_Corpse.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/entities/KX_ClientEntity_Shield.h"
#include "game/entities/KX_ClientEntity_StaticObject.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/entities/KX_Msg_StaticObject_ClientUpdate.h"
#include "game/entities/KX_ServerEntity_Corpse.h"
#include "game/entities/KX_ServerEntity_Shield.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tests/game/entities/GameFactoryTestSupport.h"
#include "tests/game/entities/StaticObjectTestSupport.h"
#include "tools/lib/MediaEntityWriter.h"
#include "tools/lib/PeripheryPropWriter.h"

namespace {
namespace KX_CorpseAndShield_test_scope {

using static_object_test::Bytes;
using tools::PeripheryPropWriter;

// Level records use this GUID and the one after it. Only the shield is later looked up by its
// record GUID, as the corpse does not keep its own.
constexpr uint32_t kRecordGuid = 41000;
// One GUID shared by both halves: ReportedTo is built with it on the server side, and MakeTwin
// names it as the source of its update, so a report about the client twin has a server entity to
// reach.
constexpr uint32_t kTwin = 200500;

// The callers give corpses 35.0 and shields 45.0, so a value read from the wrong record shows. The
// non-zero position lets the shield test check more than a default.
tools::StaticObjectRecord Prop(float health) {
    tools::StaticObjectRecord record;
    record.physical.health = health;
    record.physical.position = {1.0f, 0.0f, 2.0f};
    return record;
}

// The only live server entity of a type.
Tavik_Entity_Server* OnlyOfType(uint16_t type) {
    // Searches by classification because a corpse's GUID is not known beforehand. Gives null when
    // there is no match.
    Tavik_Entity_Server* found = nullptr;
    for (Tavik_Hashed_List_ConstIt<Tavik_Entity_Server> it(Tavik_Entity_Server::s_xList.GetHashed()); !it.Done();
         it.Next()) {
        if (it.GetCurrent()->GetClassification() == type) {
            // A second match fails the test but does not stop the loop, so the last match is the
            // one returned.
            EXPECT_EQ(found, nullptr) << "one of the type";
            found = it.GetCurrent();
        }
    }
    return found;
}

class CorpsesAndShields : public static_object_test::StaticObjectWorld {
protected:
    // The server half at the twin's GUID, keeping the impact reports it is sent.
    class ReportedTo : public game_object_test::ServerProp {
    public:
        // The first two are virtual bases, which the most derived class must initialise itself;
        // whatever ServerProp's own constructor names for them is skipped. The GUID is therefore
        // passed twice.
        explicit ReportedTo(uint32_t guid)
            : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), ServerProp(guid) {}
        // Counts an impact report and ends its handling here. Other messages, null included, go on
        // to ServerProp; the null test must come before the ID is read.
        bool HandleMessage(const Tavik_Message* message) override {
            if (message != nullptr && message->m_usID == KX_Msg_ImpactReport::kMessageID) {
                ++m_iReports;
                return true;
            }
            return ServerProp::HandleMessage(message);
        }
        // A running total that is not reset between shots, so a test compares it with the sum so
        // far.
        int m_iReports = 0;
    };

    void SetUp() override {
        StaticObjectWorld::SetUp();
        game_object_test::UseTheGamesFactories();
    }

    // A client twin made by the game's factory from an update of the classification.
    static Tavik_Entity_Client* MakeTwin(uint16_t classification) {
        // Builds an update as if sent by a server half at kTwin, sends it to the client entities,
        // and returns what the client list then holds at that GUID. The result is null if nothing
        // was made.
        KX_Msg_StaticObject_ClientUpdate update;
        update.m_xPhysical.m_fHealth = 50.0f;
        update.m_xPhysical.m_uPhysicalObjectFlags = Tavik_ServerEntity_PhysicalObject::FLAG_STATIC;
        // The message is created with its size but no data; Write fills it in below. The
        // classification decides which kind of twin comes out.
        Tavik_Message* const message = Tavik_Network::CreateMessage(84, KX_Msg_StaticObject_ClientUpdate::kDataSize,
                                                                    classification, nullptr);
        EXPECT_NE(message, nullptr);
        // A fatal ASSERT cannot be used in a function that returns a value, so the null case is
        // reported by the EXPECT and then left by hand.
        if (message == nullptr) {
            return nullptr;
        }
        EXPECT_TRUE(Tavik_MessageData::Write(update, *message));
        message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
        message->m_uSource = kTwin;
        Tavik_Network::Send(message, true, false);
        // Nothing is pumped between Send and this lookup, so the helper relies on the message
        // being handled within Send.
        return Tavik_Entity_Client::s_xList.FindObject(kTwin);
    }

    // A shot at the twin as a weapon makes it, with other machines listening.
    static void Shoot(KX_ClientEntity_PhysicalObject& target) {
        // The flag is global, so it is raised for this one hit and lowered again before the test
        // loads records or sends damage.
        Tavik_Network::s_bExternalNetworkActive = true;
        Tavik_LOS_InputData input;
        input.m_xDirection = {0.0f, 0.0f, 1.0f};
        Tavik_LOS_OutputData output;
        output.m_sMaterial = -1;
        output.m_xNormal = {0.0f, -1.0f, 0.0f};
        target.MakeImpactEffect(static_cast<KX_WEAPON_ID>(1), {1.0f, 0.0f, 2.0f}, input, output, 0, false);
        Tavik_Network::s_bExternalNetworkActive = false;
    }

    // The level's shield effect, switched off.
    static Tavik_ClientEntity_PFX_Effect* MakeShieldEffect(uint32_t guid) {
        trigger_test::LevelData data(tools::MediaEntityWriter::PFXEffect({.flags = 0}));
        // The constructor takes just the stream, so the GUID is handed over through this static.
        // It is set back to none afterwards so that a later client entity does not ask for the
        // same one.
        Tavik_Entity_System::NextClientGuid = guid;
        auto* const effect = new Tavik_ClientEntity_PFX_Effect(data.Stream());
        Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
        return effect;
    }
};

// ---- Records ---------------------------------------------------------------------------------------------

TEST_F(CorpsesAndShields, TheFactoryReadsEachKindsWordOnItsOwnSideOfTheStaticRecord) {
    // A word taken on the wrong side would shift the fields after it by four bytes, so the health
    // and position checks below also test the layout.
    Load(kRecordGuid, PeripheryPropWriter::kCorpseType, PeripheryPropWriter::CorpseRecord(Prop(35.0f)));
    Load(kRecordGuid + 1, PeripheryPropWriter::kShieldType, PeripheryPropWriter::ShieldRecord(Prop(45.0f)));

    // dynamic_cast passes null through, so the assertion below covers both no corpse found and an
    // entity of another class.
    auto* const corpse = dynamic_cast<KX_ServerEntity_Corpse*>(OnlyOfType(0x801A));
    ASSERT_NE(corpse, nullptr);
    EXPECT_NE(corpse->GetGuid(), kRecordGuid) << "a corpse takes a run-time GUID";
    EXPECT_FLOAT_EQ(corpse->GetHealth(), 35.0f);
    EXPECT_TRUE(corpse->GetNoCollisionsFlag());

    auto* const shield = dynamic_cast<KX_ServerEntity_Shield*>(Tavik_Entity_Server::s_xList.FindObject(kRecordGuid + 1));
    ASSERT_NE(shield, nullptr);
    EXPECT_FLOAT_EQ(shield->GetHealth(), 45.0f);
    EXPECT_EQ(shield->GetPosition(), Tavik_Vector_3(1.0f, 0.0f, 2.0f));
    EXPECT_FALSE(shield->GetNoCollisionsFlag());
}

TEST_F(CorpsesAndShields, ACorpseRecordWithoutItsTrailingWordIsRefused) {
    // The static record itself is whole, so the lack of the trailing word is what gets it refused.
    Load(kRecordGuid, PeripheryPropWriter::kCorpseType, tools::StaticObjectRecordWriter::Record(Prop(35.0f)));
    EXPECT_EQ(OnlyOfType(0x801A), nullptr);
}

TEST_F(CorpsesAndShields, SavesCarryTheWordWhereTheLevelRecordHasIt) {
    Load(kRecordGuid, PeripheryPropWriter::kCorpseType, PeripheryPropWriter::CorpseRecord(Prop(35.0f)));
    Load(kRecordGuid + 1, PeripheryPropWriter::kShieldType, PeripheryPropWriter::ShieldRecord(Prop(45.0f)));
    auto* const corpse = dynamic_cast<KX_ServerEntity_Corpse*>(OnlyOfType(0x801A));
    auto* const shield = dynamic_cast<KX_ServerEntity_Shield*>(Tavik_Entity_Server::s_xList.FindObject(kRecordGuid + 1));
    ASSERT_NE(corpse, nullptr);
    ASSERT_NE(shield, nullptr);

    const Bytes corpseSave = Save(*corpse);
    const Bytes shieldSave = Save(*shield);
    // Guards the end() - 4 below, which would step before the buffer on a shorter save.
    ASSERT_GE(corpseSave.size(), 4u);
    EXPECT_EQ(Bytes(corpseSave.end() - 4, corpseSave.end()), Bytes(4, 0)) << "the corpse's word comes last";
    EXPECT_EQ(Bytes(shieldSave.begin(), shieldSave.begin() + 4), Bytes(4, 0)) << "the shield's word comes first";

    // Read back into fresh halves they give the same record.
    KX_ServerEntity_Corpse corpseCopy(Tavik_Entity::kGuidNone);
    // BytesLeft must reach 0 as well as the read succeeding: a word saved twice or left unread
    // would show as leftover bytes even if the health came out right.
    Tavik_DataReader corpseReader(corpseSave.data(), static_cast<uint32_t>(corpseSave.size()));
    ASSERT_TRUE(corpseCopy.InitialiseFromChunkBuffer(corpseReader));
    EXPECT_EQ(corpseReader.BytesLeft(), 0u);
    EXPECT_FLOAT_EQ(corpseCopy.GetHealth(), 35.0f);
    EXPECT_TRUE(corpseCopy.GetNoCollisionsFlag());
    KX_ServerEntity_Shield shieldCopy(Tavik_Entity::kGuidNone);
    Tavik_DataReader shieldReader(shieldSave.data(), static_cast<uint32_t>(shieldSave.size()));
    ASSERT_TRUE(shieldCopy.InitialiseFromChunkBuffer(shieldReader));
    EXPECT_EQ(shieldReader.BytesLeft(), 0u);
    EXPECT_FLOAT_EQ(shieldCopy.GetHealth(), 45.0f);
}

// ---- Hits ------------------------------------------------------------------------------------------------

TEST_F(CorpsesAndShields, ACorpseHitShowsAndReportsNothingWhileTheServerStillTakesTheDamage) {
    // The listener must exist before the shot; without it a count of 0 would prove nothing.
    auto* const server = new ReportedTo(kTwin);
    auto* const corpse = dynamic_cast<KX_ClientEntity_Corpse*>(MakeTwin(0x801A));
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(KX_ClientEntity_Corpse::s_xList.FindObject(kTwin), corpse);
    EXPECT_TRUE(Tavik_Entity_Client::s_xUpdateableList.Contains(corpse)) << "its physics object moves it";
    Shoot(*corpse);
    EXPECT_EQ(server->m_iReports, 0);

    // The same shot at a plain prop would have been reported: the stand-in hears reports.
    delete corpse;
    // Both twins live at kTwin, which is why the corpse is deleted before this update is sent.
    auto* const prop = dynamic_cast<KX_ClientEntity_StaticObject*>(MakeTwin(7));
    ASSERT_NE(prop, nullptr);
    Shoot(*prop);
    // The corpse's shot added 0 and this one adds 1.
    EXPECT_EQ(server->m_iReports, 1);

    // The level's corpse dies of its damage like any damageable prop.
    Load(kRecordGuid, PeripheryPropWriter::kCorpseType, PeripheryPropWriter::CorpseRecord(Prop(35.0f)));
    auto* const levelCorpse = dynamic_cast<KX_ServerEntity_Corpse*>(OnlyOfType(0x801A));
    ASSERT_NE(levelCorpse, nullptr);
    // Addressed by the corpse's own GUID, not kRecordGuid. Damage of 50.0 exceeds the 35.0 health,
    // and the check accepts a result of 0.0 or below.
    SendDamage(levelCorpse->GetGuid(), Damage(50.0f));
    EXPECT_LE(levelCorpse->GetHealth(), 0.0f);
}

TEST_F(CorpsesAndShields, AShieldHitStartsTheLevelsShieldEffectAndReportsNothing) {
    auto* const server = new ReportedTo(kTwin);
    auto* const shield = dynamic_cast<KX_ClientEntity_Shield*>(MakeTwin(0x804F));
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->GetInterpolator(), nullptr);

    // Without the effect entity a hit shows nothing.
    Shoot(*shield);
    EXPECT_EQ(server->m_iReports, 0);

    // A decoy one GUID above the real one, so that starting just any shield effect would fail the
    // test.
    auto* const other = MakeShieldEffect(KX_ClientEntity_Shield::kHitEffectGuid + 1);
    auto* const effect = MakeShieldEffect(KX_ClientEntity_Shield::kHitEffectGuid);
    // Must be inactive beforehand, or the check after the shot could pass without the shot doing
    // anything.
    ASSERT_FALSE(effect->IsActive());
    Shoot(*shield);
    EXPECT_TRUE(effect->IsActive());
    EXPECT_FALSE(other->IsActive()) << "only the effect with the shield's GUID";
    EXPECT_EQ(server->m_iReports, 0);

    // A destroyed effect is not started.
    effect->Activate(false);
    // The last shot left the effect running, so it was switched off first; only then does an
    // inactive effect below show that this shot did not start it.
    effect->SetAsDestroyed();
    Shoot(*shield);
    EXPECT_FALSE(effect->IsActive());
}

}  // namespace KX_CorpseAndShield_test_scope
}  // namespace
