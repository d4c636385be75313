// The server actor's update record: what FillActor takes from the actor and what the base sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_GetHashID.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/engine/entities/Tavik_PhysicalObjectTestSupport.h"

namespace {
namespace KX_ServerEntity_Actor_Update_test_scope {

using physical_object_test::GameTwin;
using physical_object_test::MakeTwin;

// The server actor and its client twin share this guid, which is how a message finds the twin. The
// expected text "twin 310 got ..." spells the number out, so the two change together.
constexpr uint32_t kActorGuid = 310;

// Type 12 is nonzero so that the weapon byte of an armed actor differs from the 0 written when no
// weapon is held.
class ArmedWeapon : public KX_Weapon {
public:
    uint32_t GetType() const override { return 12; }
};

// Active and paused are plain switches here, so each flag bit can be tested without bringing the
// actor into that state. SetBurnTime writes the remaining time directly, and 2.0 is enough to
// raise the burning flag.
class UpdatingActor : public KX_ServerEntity_Actor {
public:
    // Both initialisers name virtual bases, which the most derived class has to construct itself.
    explicit UpdatingActor(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(0) {}
    bool IsActive() const override { return m_bActive; }
    bool IsPaused() const override { return m_bPaused; }
    void SetBurnTime(float seconds) { m_fBurnTimeLeft = seconds; }
    bool m_bActive = true;
    bool m_bPaused = false;
};

class ServerActorUpdate : public physical_object_test::PhysicalObjectWorld {};

TEST_F(ServerActorUpdate, FillActorTakesTheCommonPart) {
    UpdatingActor actor(kActorGuid);
    actor.SetHealth(64.0f);
    actor.SetPosition(Tavik_Vector_3{1.0f, 2.0f, 3.0f});
    // Pitch (x) and yaw (y) get different nonzero values, so swapping them would fail. They come
    // back out of a matrix, hence the tolerance in the checks.
    Tavik_Matrix_3x3 turned;
    turned.FromEuler(Tavik_Euler_3{0.3f, -1.2f, 0.0f});
    actor.SetOrientation(turned);
    actor.SetSkin(Tavik_GetHashID("rivu"));
    actor.SetCharType(11);
    actor.SetSalvage(0x12345);
    actor.GetAnimFlags().AddFlag(3);
    // Flag 68 lies past the first 64 bits, so a copy that took only the low part would be noticed.
    actor.GetAnimFlags().AddFlag(68);
    actor.SetCurrentWeapon(new ArmedWeapon());
    actor.SetBurnTime(2.0f);
    actor.m_bPaused = true;

    KX_Message_Actor_ClientUpdate record;
    // Both fields start with junk: the species byte must come through untouched, while the flags
    // must be rebuilt from nothing rather than added to.
    record.m_ucSpecies = 0x77;
    record.m_usFlags = 0xFFFF;
    record.FillActor(actor);

    EXPECT_EQ(record.m_xPosition, (Tavik_Vector_3{1.0f, 2.0f, 3.0f}));
    EXPECT_NEAR(record.m_fYaw, -1.2f, 1e-5f);
    EXPECT_NEAR(record.m_fPitch, 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(record.m_fHealth, 64.0f);
    EXPECT_EQ(record.m_xAnimFlags, actor.GetAnimFlags());
    EXPECT_EQ(record.m_uSkin, Tavik_GetHashID("rivu"));
    EXPECT_EQ(record.m_ucCharacterType, 11u);
    EXPECT_EQ(record.m_usSalvage, 0x2345u) << "the low 16 bits";
    EXPECT_EQ(record.m_ucWeapon, 12u);
    EXPECT_EQ(record.m_ucSpecies, 0x77u) << "the species byte is the subclass's";
    // Burning, active and paused; everything else, the subclass bits included, clear.
    EXPECT_EQ(record.m_usFlags, KX_Message_Actor_ClientUpdate::FLAG_BURNING | KX_Message_Actor_ClientUpdate::FLAG_ACTIVE |
                                    KX_Message_Actor_ClientUpdate::FLAG_PAUSED);

    // The same record is filled again, so a weapon or flag left over from the first fill would
    // show.
    actor.SetCurrentWeapon(nullptr);
    actor.SetBurnTime(0.0f);
    actor.m_bActive = false;
    actor.m_bPaused = false;
    record.FillActor(actor);
    EXPECT_EQ(record.m_ucWeapon, 0u);
    EXPECT_EQ(record.m_usFlags, 0u);
}

TEST_F(ServerActorUpdate, TheBaseSendsNoUpdateOfItsOwn) {
    auto* const actor = new UpdatingActor(kActorGuid);
    MakeTwin(kActorGuid);
    Take();
    // The qualified name bypasses virtual dispatch, so the base version runs whatever a subclass
    // overrides.
    actor->KX_ServerEntity_Actor::MakeClientUpdateMessage();
    EXPECT_TRUE(Take("twin").empty()) << "each kind of actor sends its own record";
}

TEST_F(ServerActorUpdate, SendActorUpdateSendsTheCommonRecordToItsClientHalf) {
    auto* const actor = new UpdatingActor(kActorGuid);
    actor->SetHealth(50.0f);
    actor->SetPosition(Tavik_Vector_3{-4.0f, 0.5f, 9.0f});
    GameTwin* const twin = MakeTwin(kActorGuid);
    // Empties the log, so the next Take sees only what SendActorUpdate sends.
    Take();
    actor->SendActorUpdate();
    ASSERT_EQ(Take("twin"), (std::vector<std::string>{"twin 310 got " + std::to_string(0x8043)}));
    ASSERT_EQ(twin->m_xLastData.size(), 52u);
    KX_Message_Actor_ClientUpdate record;
    Tavik_DataReader reader(twin->m_xLastData.data(), static_cast<uint32_t>(twin->m_xLastData.size()));
    ASSERT_TRUE(record.Read(reader));
    EXPECT_EQ(record.m_xPosition, (Tavik_Vector_3{-4.0f, 0.5f, 9.0f}));
    EXPECT_FLOAT_EQ(record.m_fHealth, 50.0f);
    EXPECT_EQ(record.m_usFlags, KX_Message_Actor_ClientUpdate::FLAG_ACTIVE);
}

}  // namespace KX_ServerEntity_Actor_Update_test_scope
}  // namespace
