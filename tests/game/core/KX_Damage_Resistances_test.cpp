// The resistance records the damage system adds to incoming damage, one row per kind of entity: each is
// made through its own constructor, level record or factory, found again through the hittable registry
// the damage system asks, and its record compared component by component with the kind's own values
// (or found to have none).
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/cutscene/KX_ServerCutscene_Actor_SimpleVehicle.h"
#include "game/core/KX_DamageBlock.h"
#include "game/core/KX_Damage_System.h"
#include "game/entities/KX_ServerEntity_AdvancedLight.h"
#include "game/entities/KX_ServerEntity_Corpse.h"
#include "game/entities/KX_ServerEntity_DestructibleJigsawObject.h"
#include "game/entities/KX_ServerEntity_Door.h"
#include "game/entities/KX_ServerEntity_MP_Pickup.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/entities/KX_ServerEntity_StaticObject.h"
#include "game/machines/KX_ServerEntity_AutomatedTurret.h"
#include "game/machines/KX_ServerEntity_DecapLauncher.h"
#include "game/machines/KX_ServerEntity_Decapitator.h"
#include "game/machines/KX_ServerEntity_DrillProbe.h"
#include "game/machines/KX_ServerEntity_FlakCannonEmplacement.h"
#include "game/machines/KX_ServerEntity_HeavyMachineGunEmplacement.h"
#include "game/machines/KX_ServerEntity_PillBox.h"
#include "game/machines/KX_ServerEntity_Submarine.h"
#include "game/machines/KX_ServerEntity_Zizadozor.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/vehicles/KX_ServerVehicle_AttackVirud.h"
#include "game/vehicles/KX_ServerVehicle_PatrolBoat.h"
#include "game/vehicles/KX_ServerVehicle_TraitorVirud.h"
#include "game/vehicles/KX_ServerVehicle_Virud.h"
#include "game/weapons/KX_ServerEntity_HellCannonBolt.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_Weapon_VirudCannon.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/vehicles/SimpleVehicleTestSupport.h"
#include "tools/lib/CutsceneWriter.h"

namespace {
namespace KX_Damage_Resistances_test_scope {

using Components = std::array<float, KX_DamageBlock::kNumComponents>;

// The rows can share one GUID because the fixture starts a new entity world for each test.
constexpr uint32_t kGuid = 5200;
// A record of five zeros, which changes no damage. It is not the same as a row without a value,
// where the entity must answer a null record.
constexpr Components kNone = {};
// Every grenade-like projectile: a shot's component 0 just adds to the kill, and a fall cannot hurt it.
constexpr Components kGrenade = {5.0f, 0.0f, 0.0f, 1.0e30f, 0.0f};
// Fire never counts against a prop.
constexpr Components kProp = {0.0f, -999.9f, 0.0f, 0.0f, 0.0f};
// A negative component takes that much off the incoming damage. Component 1, fire, is 0 here, so a
// dropship gets no protection from burning.
constexpr Components kDropship = {-100.0f, 0.0f, -15.0f, 0.0f, 0.0f};
// Unlike a dropship this shrugs off fire, and it takes 20 off component 2 instead of 15: a cannon
// round's 25 there would leave 5, not 10.
constexpr Components kArmouredMachine = {-100.0f, -999.9f, -20.0f, 0.0f, 0.0f};

// The row holds a function instead of an entity because the table is built before any test runs,
// while an entity may be made only once SetUp has started the world.
struct Row {
    // Also used as the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    // Makes the entity and answers its GUID.
    std::function<uint32_t()> make;
    // No value: the entity has no resistance record.
    std::optional<Components> expected;
};

// GoogleTest finds this overload by argument lookup and prints the row's name in messages instead
// of the raw bytes of the struct.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Works for any kind that can be constructed from a GUID alone. Only the GUID is returned, since
// the test finds the entity again through the hittable list and not through this pointer.
template <class T>
uint32_t Made() {
    return (new T(kGuid))->GetGuid();
}

// The type is set after construction, so these rows check that the record follows the character
// type. Types 10 and 25, for example, differ only in component 1: -100 against 0.
uint32_t NPC(int32_t characterType) {
    auto* const npc = new KX_ServerActor_NPC(kGuid);
    npc->SetCharType(characterType);
    return npc->GetGuid();
}

uint32_t Launched(uint16_t type) {
    KX_ServerEntity_Projectile* const projectile =
        KX_ServerEntity_Projectile::CreateAndLaunch(type, {}, {}, 999, false, {});
    // The GUID is read back from the projectile because kGuid is never passed to the factory. If
    // nothing was launched, 999 is returned, a number no row asks for, so the case fails at the
    // lookup instead of on a null pointer.
    return projectile != nullptr ? projectile->GetGuid() : 999;
}

// The vehicle a started route makes for its vehicle actor, as a level's cutscene data gives them.
uint32_t CutsceneVehicle() {
    // The cutscene data is written in memory with one shape and the dropship model as its skin,
    // then loaded through the route reader.
    tools::CutsceneWriter::SimpleVehicle vehicle;
    vehicle.shapes = {0};
    vehicle.skins = {KX_ServerCutscene_Actor_SimpleVehicle::kDropshipModel};
    if (!simple_vehicle_test::LoadRoute(tools::CutsceneWriter::SimpleVehicleFields(vehicle), {.vehicleGuid = kGuid})) {
        return 999;
    }
    // Loading only brings in the route; it has to be found again before it can be started.
    simple_vehicle_test::Route* const route = simple_vehicle_test::FindRoute();
    if (route == nullptr) {
        return 999;
    }
    // The route makes its vehicle entity when it starts, so the entity is asked for only after
    // this call. A missing entity ends as 999, like the two failures above.
    route->Initialise();
    const KX_ServerEntity_Cutscene_Actor_SimpleVehicle* const entity = simple_vehicle_test::VehicleOf(route)->GetEntity();
    return entity != nullptr ? entity->GetGuid() : 999;
}

// Expected values are in component order, which is not always the order a constructor takes. For
// the cutscene vehicle the second argument, 0, ends up in component 4 and the fifth, -22.5, in
// component 2, while -1000 fills components 0, 1 and 3. An all-zero record and std::nullopt are
// different answers, and a row must name the right one.
const Row kRows[] = {
    // Vehicles.
    {"TroopDropship", Made<KX_ServerVehicle_Virud>, kDropship},
    {"AttackDropship", Made<KX_ServerVehicle_AttackVirud>, kDropship},
    {"TraitorDropship", Made<KX_ServerVehicle_TraitorVirud>, kNone},
    {"PatrolBoat", Made<KX_ServerVehicle_PatrolBoat>, Components{-100.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    // Its record is written as the constructor's arguments (-1000, 0, -1000, -1000, -22.5).
    {"CutsceneSimpleVehicle", CutsceneVehicle, Components{-1000.0f, -1000.0f, -22.5f, -1000.0f, 0.0f}},
    // Machines.
    {"PillBox", Made<KX_ServerEntity_PillBox>, kArmouredMachine},
    {"DroneLauncher", Made<KX_ServerEntity_DecapLauncher>, kArmouredMachine},
    {"HeavyMachineGunEmplacement", Made<KX_ServerEntity_HeavyMachineGunEmplacement>, kProp},
    {"FlakCannonEmplacement", Made<KX_ServerEntity_FlakCannonEmplacement>, kProp},
    {"AutomatedTurret", Made<KX_ServerEntity_AutomatedTurret>, std::nullopt},
    {"TwinTurretMachine", Made<KX_ServerEntity_Zizadozor>, std::nullopt},
    {"Submarine", Made<KX_ServerEntity_Submarine>, std::nullopt},
    {"DrillProbe", Made<KX_ServerEntity_DrillProbe>, std::nullopt},
    {"Drone", Made<KX_ServerEntity_Decapitator>, std::nullopt},
    // Props.
    {"StaticObject", Made<KX_ServerEntity_StaticObject>, kProp},
    {"Corpse", Made<KX_ServerEntity_Corpse>, kProp},
    {"Light", Made<KX_ServerEntity_AdvancedLight>, kProp},
    {"DestructibleJigsawObject", Made<KX_ServerEntity_DestructibleJigsawObject>, kProp},
    {"MultiplayerPickup", Made<KX_ServerEntity_MP_Pickup>, kProp},
    {"Door", Made<KX_ServerEntity_Door>, std::nullopt},
    // NPC kinds, by character type.
    {"NPCType10", [] { return NPC(10); }, Components{-7.5f, -100.0f, 0.0f, 0.0f, 0.0f}},
    {"NPCType26", [] { return NPC(26); }, Components{-7.5f, -100.0f, 0.0f, 0.0f, 0.0f}},
    {"NPCType27", [] { return NPC(27); }, Components{-7.5f, -100.0f, 0.0f, 0.0f, 0.0f}},
    {"NPCType25", [] { return NPC(25); }, Components{-7.5f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"NPCType5", [] { return NPC(5); }, kNone},
    {"NPCType24", [] { return NPC(24); }, kNone},
    {"NPCType4", [] { return NPC(4); }, kNone},
    {"Player", [] { return KX_ServerActor_Player::Create(kGuid, {}, Tavik_Matrix_3x3(), false)->GetGuid(); }, kNone},
    {"PlayerDecoy", Made<KX_ServerActor_DummyTolvo>, kNone},
    // Projectiles, through the factory that launches them.
    {"FragGrenade", [] { return Launched(0x8002); }, kGrenade},
    {"MicroMine", [] { return Launched(0x8014); }, kGrenade},
    {"ScramblerGrenade", [] { return Launched(0x801E); }, kGrenade},
    {"FragmentMortarShell", [] { return Launched(0x801F); }, kGrenade},
    {"FragmentMortarBomblet", [] { return Launched(0x8020); }, kGrenade},
    {"IncendiaryGrenade", [] { return Launched(0x802E); }, kGrenade},
    {"StickyGrenade", [] { return Launched(0x802F); }, kGrenade},
    {"BoatMortarBomblet", [] { return Launched(0x8040); }, kGrenade},
    {"Vizaz", [] { return Launched(0x801C); }, std::nullopt},
    {"ZovadazBolt", [] { return Launched(0x8027); }, std::nullopt},
    {"VirudMissile", [] { return Launched(0x8038); }, std::nullopt},
    {"HellCannonBolt", [] { return Launched(0x803A); }, std::nullopt},
    {"SupportArmourRocket", [] { return Launched(0x803E); }, std::nullopt},
    {"BoatMortarShell", [] { return Launched(0x803F); }, std::nullopt},
    {"NPCMortar", [] { return Launched(0x8048); }, std::nullopt},
    {"PositionSeekingBomb", [] { return Launched(0x802D); }, std::nullopt},
};

// Shared by the table test and by the plain dropship test below. The plain one runs without a
// parameter, so it must not call GetParam().
class Resistance : public ::testing::TestWithParam<Row> {
protected:
    // The world and the dynamics system are up before a row makes its entity. Routes left by an
    // earlier test are cleared first, so that FindRoute in CutsceneVehicle meets the one just
    // loaded.
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Dynamics_System::Initialise();
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
    }
    // Cutscenes are cleared while the entities their routes made still have a world, and the
    // dynamics system goes last, after the entity world has stopped.
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        actor_world::StopEntityWorld();
        Tavik_Dynamics_System::Shutdown();
    }
};

TEST_P(Resistance, IsTheKindsOwnRecordComponentByComponent) {
    const Row& row = GetParam();
    const uint32_t guid = row.make();
    // Searching by GUID in the shared list also proves that the kind registers itself as hittable,
    // and the record is then read through the base class, whatever the concrete type is.
    const KX_ServerEntity_HittableObject* const hittable = KX_ServerEntity_HittableObject::s_xList.FindObject(guid);
    ASSERT_NE(hittable, nullptr) << "the damage system finds it among the hittable objects";
    const KX_DamageBlock* const resistance = hittable->GetResistance();
    // A row without a value demands a null pointer; a record full of zeros would fail here.
    if (!row.expected.has_value()) {
        EXPECT_EQ(resistance, nullptr);
        return;
    }
    ASSERT_NE(resistance, nullptr);
    for (uint32_t component = 0; component < KX_DamageBlock::kNumComponents; ++component) {
        // Exact comparison is fine because nothing is computed: the same literal, such as -999.9f,
        // gives the same float on both sides.
        EXPECT_EQ((*resistance)[component], (*row.expected)[component]) << "component " << component;
    }
}

// The generator turns each row's name into the end of the test name, so a single kind can be
// picked with a filter instead of by its index.
INSTANTIATE_TEST_SUITE_P(Table, Resistance, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// What the dropships' record means in play: the damage system takes the cannon round's 25 in component 2
// down to 10, and fire reaches them whole, so a burning tick or a hell cannon bolt sets them alight.
TEST_F(Resistance, ADropshipTakesTenOfACannonRoundAndCatchesFire) {
    // The health field is the amount lost by the hit, not what remains, and burning is the state
    // expected right after it.
    struct Hit {
        const char* name;
        std::function<void(uint32_t victim)> deal;
        float health;
        bool burning;
    };
    // The cannon round shows the record at work: 25 - 15 = 10 in component 2, with no fire. The
    // burning tick's 12 arrives in full because the record's fire component is 0.
    const Hit hits[] = {
        {"CannonRound",
         [](uint32_t victim) {
             KX_Damage_System::DealDamage(999, victim, {}, KX_Weapon_VirudCannon::s_xDamage, KX_WEAPON_NONE, 0, 0, {}, 0);
         },
         10.0f, false},
        {"BurningTick", [](uint32_t victim) { KX_Damage_System::DealBurningDamage(victim, 999); }, 12.0f, true},
        {"HellCannonBolt",
         [](uint32_t victim) {
             KX_Damage_System::DealDamage(999, victim, {}, KX_ServerEntity_HellCannonBolt::s_xDamage, KX_WEAPON_NONE, 0,
                                          0, {}, 0);
         },
         76.0f, true},
    };
    // make is a plain function pointer, so each lambda must spell out the base pointer as its
    // return type; one returning the derived pointer would not convert. The traitor dropship is
    // left out because its record is all zeros and would not bring the cannon round down to 10.
    const struct {
        const char* name;
        KX_ServerActor_Vehicle* (*make)(uint32_t guid);
    } dropships[] = {
        {"TroopDropship", [](uint32_t guid) -> KX_ServerActor_Vehicle* { return new KX_ServerVehicle_Virud(guid); }},
        {"AttackDropship", [](uint32_t guid) -> KX_ServerActor_Vehicle* { return new KX_ServerVehicle_AttackVirud(guid); }},
    };
    uint32_t guid = kGuid;
    for (const auto& dropship : dropships) {
        for (const Hit& hit : hits) {
            // Each pair of dropship and hit gets a new vehicle, 2 x 3 = 6 in all with GUIDs 5201
            // to 5206, so neither lost health nor fire carries over from the hit before.
            KX_ServerActor_Vehicle* const vehicle = dropship.make(++guid);
            // Reading the health first keeps the check independent of how much a dropship starts
            // with.
            const float before = vehicle->GetHealth();
            hit.deal(vehicle->GetGuid());
            // The loss is a difference of two floats and may be rounded, hence the tolerant
            // comparison here where the table test compares exactly.
            EXPECT_FLOAT_EQ(before - vehicle->GetHealth(), hit.health) << dropship.name << ", " << hit.name;
            EXPECT_EQ(vehicle->IsBurning(), hit.burning) << dropship.name << ", " << hit.name;
        }
    }
}

}  // namespace KX_Damage_Resistances_test_scope
}  // namespace
