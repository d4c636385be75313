/*
 * Drives a client-side actor through creation, skinning, frame updates, ray tests, weapon changes
 * and deletion, with only small fakes around it. The fixture starts the shared entity and
 * animation systems and makes a one-bone skin; its helpers then choose a GUID, construct an actor
 * that files itself in global lists, initialise it and unhide it. Subclasses open up state that
 * messages would set, and fakes count calls so a test can see what one Update passed on. Up is
 * negative y. The lists and the GUID counter are global, so a test deletes its actors before the
 * fixture stops the entity world.
 */
#include "game/actors/KX_ClientEntity_Actor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/core/KX_NameIDs.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_ClientEntity_Actor_test_scope {

// Two separate GUIDs let a test hold two entities at once, since the global lists look entities up
// by GUID.
constexpr uint32_t kGuid = 6100;
constexpr uint32_t kOtherGuid = 6101;
const char* const kSkinName = "rivu";

// A weapon whose type and state the test sets; counts the calls the actor makes on it.
class FakeWeapon : public KX_Weapon {
public:
    // Type and state are fixed at construction and reported unchanged, so a different state read
    // through the actor must come from the actor itself.
    FakeWeapon(uint32_t type, uint32_t state) : m_uType(type), m_uState(state) {}
    uint32_t GetType() const override { return m_uType; }
    uint32_t GetState() const override { return m_uState; }
    void Update() override { ++m_iUpdates; }
    void Reset() override { ++m_iResets; }
    void SetPositionAndOrientation(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& /*orientation*/) override {
        // Only the position is kept; the orientation the actor passes is ignored, so no test here
        // checks how the weapon is turned.
        m_xPosition = position;
    }

    uint32_t m_uType;
    uint32_t m_uState;
    int m_iUpdates = 0;
    int m_iResets = 0;
    Tavik_Vector_3 m_xPosition{0.0f, 0.0f, 0.0f};
};

// The actor with the few seams the tests need to reach what the messages would set.
class TestActor : public KX_ClientEntity_Actor {
public:
    // Puts the pointer straight into the actor, bypassing SetCurrentWeapon, so that a fake can be
    // held instead of a weapon built from an id.
    void GiveWeapon(KX_Weapon* weapon) { m_pxWeapon = weapon; }
    uint32_t GetUseAnim() const { return m_uUseAnim; }
    // Extents are relative to the actor; Update turns them into the world-space use volume read
    // through GetUseVolumeForTest.
    void SetUseExtents(const Tavik_Bounding_Box& extents) { m_xUseVolumeExtents = extents; }
    const Tavik_OrientedVolume& GetUseVolumeForTest() const { return m_xUseVolume; }
};

// A species that collides on the client (the small creatures do).
class CollidingActor : public TestActor {
public:
    // Being virtual, this is the only difference from TestActor, so a body that appears for this
    // class and not for the plain one is due to this answer.
    bool UseClientSideDynamics() const override { return true; }
};

// A client entity that only counts its updates: the gun emplacement an actor operates.
class CountingEntity : public Tavik_Entity_Client {
public:
    void Update() override { ++m_iUpdates; }
    int m_iUpdates = 0;
};

// Each test starts with fresh systems and one registered skin. Tests delete their own actors,
// because TearDown only stops the systems.
class ClientActor : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        // The skin comes last because actors find it by hash in the animation system's handler,
        // which has to be initialised first.
        MakeSkin(kSkinName);
    }
    void TearDown() override {
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
    }

    // One bone with a 2 by 2 by 2 section box standing on the origin, inside a sphere of radius 1.5.
    static void MakeSkin(const char* name) {
        Tavik_Hierarchy_Skin* const skin = actor_world::MakeOneBoneSkin(name);
        // ASSERT returns from this function only, not from SetUp, but it does prevent the null
        // skin from being written to below.
        ASSERT_NE(skin, nullptr);
        skin->m_pxSectionBBs = new Tavik_Hierarchy_SectionBoundingBox[1];
        // With up being negative y, the feet are at y = 0 and the top is at y = -2.
        skin->m_pxSectionBBs[0].m_xBB = Tavik_Bounding_Box(-1.0f, 1.0f, -2.0f, 0.0f, -1.0f, 1.0f);
        skin->m_pxSectionBBs[0].m_uFlags = Tavik_Hierarchy_SectionBoundingBox::FLAG_VALID;
        skin->m_xBB = Tavik_Bounding_Box(-1.0f, 1.0f, -2.0f, 0.0f, -1.0f, 1.0f);
        skin->m_fRadius = 1.5f;
    }

    static TestActor* MakeActor(uint32_t guid = kGuid) {
        // The next client entity constructed takes its GUID from this static, so it must be set
        // immediately before the constructor runs.
        Tavik_Entity_System::NextClientGuid = guid;
        return new TestActor();
    }

    // An initialised, visible actor at `position` with the test skin.
    static TestActor* MakeShownActor(const Tavik_Vector_3& position, uint32_t guid = kGuid) {
        TestActor* const actor = MakeActor(guid);
        // The arguments after the position are a yaw of 0, a health of 100 and the hash of the
        // skin's name.
        actor->Initialise(position, 0.0f, 100.0f, Tavik_GetHashID(kSkinName));
        // Initialise leaves the actor hidden, and a hidden actor cannot be hit by a ray, so the
        // flag has to be cleared afterwards.
        actor->SetInvisibleFlag(false);
        return actor;
    }

    // Casts along +x for up to 100 units, ignoring no entity. The output is written only on a hit
    // closer than the distance it already holds, so callers can check that a miss left it alone.
    static bool Ray(KX_ClientEntity_Actor& actor, const Tavik_Vector_3& origin, bool boxOnly,
                    Tavik_LOS_OutputData& output) {
        Tavik_LOS_InputData input;
        input.Initialise(origin, Tavik_Vector_3(1.0f, 0.0f, 0.0f), Tavik_LOS_InputData::NO_GUID, 100.0f, boxOnly);
        return actor.LOSTest(&input, &output);
    }
};

// ---- Life cycle ---------------------------------------------------------------------------------------------

TEST_F(ClientActor, NewActorIsFiledHiddenAndDrawsNothing) {
    // Construction alone files the actor in both lists, before any skin or position is given.
    TestActor* const actor = MakeActor();
    EXPECT_EQ(actor->GetClassification(), KX_ClientEntity_Actor::kClassification);
    EXPECT_EQ(KX_ClientEntity_Actor::s_xList.FindObject(kGuid), actor);
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.FindObject(kGuid), actor) << "every actor is a radar blip";
    // The whole flag word is compared, so an extra default flag fails here just as a missing one
    // does.
    EXPECT_EQ(actor->GetActorFlags(), KX_ClientEntity_Actor::kFlagActive |
                                          KX_ClientEntity_Actor::kFlagScaleAnimBySpeed |
                                          KX_ClientEntity_Actor::kFlagInTargetLists);
    EXPECT_EQ(actor->GetUseAnim(), 0x83u);
    EXPECT_EQ(actor->GetTakeFocusObject(), 999u);
    EXPECT_EQ(actor->GetPosableAnimation(), nullptr);
    EXPECT_NE(actor->GetAttachments(), nullptr);

    // Hidden until an update says it is active: nothing to draw and nothing for a ray to hit.
    EXPECT_TRUE(actor->IsInvisible());
    actor->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID(kSkinName));
    // Checked a second time because gaining a skin and a position must not reveal the actor.
    EXPECT_TRUE(actor->IsInvisible());
    Tavik_LOS_OutputData output;
    // The ray passes at y = -1.5, inside the standing box from -2.15 to 0, so it would hit if the
    // actor were visible. Both kinds of test are tried because each must refuse a hidden actor.
    EXPECT_FALSE(Ray(*actor, Tavik_Vector_3(-10.0f, -1.5f, 0.0f), false, output));
    EXPECT_FALSE(Ray(*actor, Tavik_Vector_3(-10.0f, -1.5f, 0.0f), true, output));
    EXPECT_EQ(output.m_uEntityGUID, 0u);

    // The destructor takes the actor out of both lists; otherwise they would keep a pointer to
    // freed memory.
    delete actor;
    EXPECT_EQ(KX_ClientEntity_Actor::s_xList.FindObject(kGuid), nullptr);
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.FindObject(kGuid), nullptr);
}

TEST_F(ClientActor, InitialiseSkinsTurnsPlacesAndGivesSounds) {
    TestActor* const actor = MakeActor();
    const uint32_t skin = Tavik_GetHashID(kSkinName);
    // The yaw is half of pi in radians, and health is 60 rather than the 100 used elsewhere, so
    // the value read back must come from this call.
    actor->Initialise(Tavik_Vector_3(4.0f, -1.0f, 2.0f), 1.5707964f, 60.0f, skin);

    EXPECT_EQ(actor->GetRequestedSkin(), skin);
    EXPECT_EQ(actor->GetSkinInUse(), skin);
    ASSERT_NE(actor->GetPosableAnimation(), nullptr);
    // The animation stores its owner's GUID rather than relying on the test's pointer, so it must
    // match the actor made above.
    EXPECT_EQ(actor->GetPosableAnimation()->m_uOwnerGUID, kGuid);
    EXPECT_EQ(actor->GetPosableAnimation()->GetSkin(), Tavik_Animation_System::s_xHandler.GetSkinByHash(skin));

    const Tavik_Vector_3 position = actor->GetCurrentPosition();
    EXPECT_FLOAT_EQ(position.x, 4.0f);
    EXPECT_FLOAT_EQ(position.y, -1.0f);
    EXPECT_FLOAT_EQ(position.z, 2.0f);
    EXPECT_FLOAT_EQ(actor->GetHealth(), 60.0f);

    // A quarter turn about the vertical axis: forward (+z) becomes +x.
    const Tavik_Matrix_3x3& body = actor->GetBodyOrientation();
    // Multiplying the matrix by +z gives the direction faced. The tolerance is needed because the
    // sine and cosine of a rounded half pi are not exactly 1 and 0.
    const Tavik_Vector_3 forward = body * Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);

    ASSERT_NE(actor->GetSounds(), nullptr);
    EXPECT_EQ(actor->GetSounds()->GetSlotCount(), 3u);

    // A second skin switches the same animation rather than making another.
    KX_Animation_Posable* const animation = actor->GetPosableAnimation();
    // No skin of this name was made by the fixture, so only the requested hash is checked here,
    // not the skin in use.
    actor->SetSkin(Tavik_GetHashID("rivu_sarge"));
    // Pointer identity matters: code that holds the animation across a skin change must not be
    // left with a deleted one.
    EXPECT_EQ(actor->GetPosableAnimation(), animation);
    EXPECT_EQ(actor->GetRequestedSkin(), Tavik_GetHashID("rivu_sarge"));
    delete actor;
}

TEST_F(ClientActor, DeathHidesSilencesAndLeavesTheTargetLists) {
    TestActor* const actor = MakeShownActor(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    auto* const weapon = new FakeWeapon(7, 1);
    actor->GiveWeapon(weapon);
    // One call has to do all of it: hide the actor, drop it from the target lists, reset the
    // weapon once and leave no dialogue handle, which reads as -1.
    actor->MakeDead();
    EXPECT_TRUE(actor->IsInvisible());
    EXPECT_FALSE(actor->TestActorFlag(KX_ClientEntity_Actor::kFlagInTargetLists));
    EXPECT_EQ(weapon->m_iResets, 1);
    EXPECT_EQ(actor->GetDialogueHandle(), -1);
    delete actor;
}

// ---- Frame --------------------------------------------------------------------------------------------------

TEST_F(ClientActor, UpdateCarriesAnimFlagsAndPlacesTheWeapon) {
    TestActor* const actor = MakeShownActor(Tavik_Vector_3(1.0f, 0.0f, 2.0f));
    auto* const weapon = new FakeWeapon(7, 1);
    actor->GiveWeapon(weapon);
    // The flag goes into the current set only; finding it in the previous set afterwards shows
    // that Update copied it across.
    actor->GetAnimFlags().AddFlag(12);
    actor->Update();
    EXPECT_TRUE(actor->GetPreviousAnimFlags().CheckFlag(12));
    EXPECT_EQ(weapon->m_iUpdates, 1);
    // The actor stands at (1, 0, 2) and its weapon must end there too. The fake's position starts
    // at zero, so the values can only come from this Update.
    EXPECT_FLOAT_EQ(weapon->m_xPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(weapon->m_xPosition.z, 2.0f);
    delete actor;
}

TEST_F(ClientActor, OperatorOfAnEmplacementLeavesItsOwnUpdateToTheEmplacement) {
    // The emplacement must be constructed while the counter holds its GUID; MakeShownActor then
    // sets the counter back to the actor's own.
    Tavik_Entity_System::NextClientGuid = kOtherGuid;
    auto* const emplacement = new CountingEntity();
    TestActor* const actor = MakeShownActor(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    auto* const weapon = new FakeWeapon(7, 1);
    actor->GiveWeapon(weapon);
    // The link is a GUID, not a pointer, and is looked up again on update, which is why deleting
    // the emplacement later is harmless to the actor.
    actor->SetTakeFocusObject(kOtherGuid);
    actor->GetAnimFlags().AddFlag(12);

    actor->Update();
    // Nothing else updates the emplacement here, so the count of 1 comes from the actor passing
    // its own update on.
    EXPECT_EQ(emplacement->m_iUpdates, 1);
    EXPECT_EQ(weapon->m_iUpdates, 0);
    // The previous flags are still without flag 12, which shows that the actor's own frame was
    // skipped entirely, not just its weapon.
    EXPECT_FALSE(actor->GetPreviousAnimFlags().CheckFlag(12));

    // Once the emplacement is gone the actor updates itself again.
    delete emplacement;
    // The actor still holds the GUID 6101, but it no longer finds an entity, so the normal path
    // runs and both the weapon and the flags catch up.
    actor->Update();
    EXPECT_EQ(weapon->m_iUpdates, 1);
    EXPECT_TRUE(actor->GetPreviousAnimFlags().CheckFlag(12));
    delete actor;
}

TEST_F(ClientActor, ClientSideBodyFollowsTheActorWhileAliveAndActive) {
    // The fixture does not start the dynamics system. It has to be running before an actor can get
    // a body, and it is shut down only after both actors are deleted.
    Tavik_Dynamics_System::Initialise();
    TestActor* const plain = MakeShownActor(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    // An actor that does not ask for client-side dynamics gets no body even though it is visible,
    // alive and updated.
    plain->Update();
    EXPECT_EQ(plain->GetClientBody(), nullptr);

    Tavik_Entity_System::NextClientGuid = kOtherGuid;
    auto* const actor = new CollidingActor();
    actor->Initialise(Tavik_Vector_3(2.0f, -3.0f, 1.0f), 0.0f, 100.0f, Tavik_GetHashID(kSkinName));
    actor->SetInvisibleFlag(false);
    actor->Update();
    Tavik_Dynamic_Object* const body = actor->GetClientBody();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));
    EXPECT_FLOAT_EQ(body->GetPosition().x, 2.0f);
    // The body sits 0.01 above the actor: -3.0 - 0.01 = -3.01, as up is negative y. The x and z
    // values are taken over unchanged.
    EXPECT_FLOAT_EQ(body->GetPosition().y, -3.01f);
    EXPECT_FLOAT_EQ(body->GetPosition().z, 1.0f);

    // Paused by the server's active bit: the body stays but stops taking part.
    actor->SetActorFlag(KX_ClientEntity_Actor::kFlagActive, false);
    actor->Update();
    // The same pointer must come back: pausing only sets the inactive flag and does not destroy
    // and rebuild the body.
    EXPECT_EQ(actor->GetClientBody(), body);
    EXPECT_TRUE(body->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));
    delete actor;
    delete plain;
    Tavik_Dynamics_System::Shutdown();
}

TEST_F(ClientActor, BodyWithSalvageIsUsableAroundItsPosition) {
    TestActor* const actor = MakeShownActor(Tavik_Vector_3(3.0f, -1.0f, 5.0f));
    // The extents are offsets from the actor. At (3, -1, 5) they give x from 3 - 1 = 2 to 3 + 1 =
    // 4, y from -1 - 2 = -3 to -1 + 0 = -1, and z from 4 to 6.
    actor->SetUseExtents(Tavik_Bounding_Box(-1.0f, 1.0f, -2.0f, 0.0f, -1.0f, 1.0f));
    actor->Update();
    // With no salvage set the actor is not usable, even though its use extents are in place.
    EXPECT_FALSE(actor->IsUsableActive());

    actor->SetSalvage(4);
    // Usability is worked out during Update, so setting the salvage has to be followed by one
    // before it is read.
    actor->Update();
    EXPECT_TRUE(actor->IsUsableActive());
    const Tavik_Bounding_Box& box = actor->GetUseVolumeForTest().m_xBox;
    EXPECT_FLOAT_EQ(box.minX, 2.0f);
    EXPECT_FLOAT_EQ(box.maxX, 4.0f);
    EXPECT_FLOAT_EQ(box.minY, -3.0f);
    EXPECT_FLOAT_EQ(box.maxY, -1.0f);
    EXPECT_FLOAT_EQ(box.minZ, 4.0f);
    EXPECT_FLOAT_EQ(box.maxZ, 6.0f);

    // An inactive body offers nothing, salvage or not.
    actor->SetActorFlag(KX_ClientEntity_Actor::kFlagActive, false);
    actor->Update();
    EXPECT_FALSE(actor->IsUsableActive());
    delete actor;
}

// ---- Line of sight ------------------------------------------------------------------------------------------

struct RayCase {
    const char* name;
    float z;  // the ray runs along +x at this z, through the body's middle height
    bool boxOnly;
    bool hits;
};

// GoogleTest finds this overload through the row's namespace and prints the name instead of the
// struct's raw bytes.
void PrintTo(const RayCase& row, std::ostream* out) { *out << row.name; }

class ActorRays : public ClientActor, public ::testing::WithParamInterface<RayCase> {};

// The standing box is 0.6 wide; skeleton tests widen it by 0.6 on each side in x and z so that limbs
// reaching out of the box are still tested, box-only tests do not.
TEST_P(ActorRays, WidenTheBoxOnlyForSkeletonTests) {
    const RayCase& row = GetParam();
    TestActor* const actor = MakeShownActor(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    Tavik_LOS_OutputData output;
    // The box's half width is 0.3, or 0.3 + 0.6 = 0.9 when widened. So z = 0.5 misses the plain
    // box but passes the widened one, and 0.95 misses both. The bone's own box reaches z = 1, so
    // that last miss comes from the outer box, not from the skeleton.
    EXPECT_EQ(Ray(*actor, Tavik_Vector_3(-10.0f, -1.5f, row.z), row.boxOnly, output), row.hits);
    EXPECT_EQ(output.m_uEntityGUID, row.hits ? kGuid : 0u);
    delete actor;
}

// The last argument turns each row into a test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ActorRays,
                         ::testing::Values(RayCase{"BoxOnlyInsideBox", 0.2f, true, true},
                                           RayCase{"BoxOnlyPastBox", 0.5f, true, false},
                                           RayCase{"SkeletonInWidening", 0.5f, false, true},
                                           RayCase{"SkeletonPastWidening", 0.95f, false, false}),
                         [](const ::testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

TEST_F(ClientActor, BoxOnlyHitReportsDistanceAndClearsMaterial) {
    TestActor* const actor = MakeShownActor(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    Tavik_LOS_OutputData output;
    // Nonzero values are planted so that the zeros below prove a box-only hit clears them, as it
    // meets no polygon to describe.
    output.m_sMaterial = 9;
    output.m_uPolyFlags = 9;
    ASSERT_TRUE(Ray(*actor, Tavik_Vector_3(-10.0f, -1.0f, 0.0f), true, output));
    // The ray starts at x = -10 and meets the near face at x = -0.3, so it travels 9.7.
    EXPECT_FLOAT_EQ(output.m_fDistance, 9.7f);
    EXPECT_EQ(output.m_sMaterial, 0);
    EXPECT_EQ(output.m_uPolyFlags, 0u);

    // Something nearer already found wins, as does a hit at exactly the same distance.
    Tavik_LOS_OutputData nearer;
    // Seeding the exact distance of the first hit shows that the comparison is strict: a hit must
    // be nearer, not equal, to be reported.
    nearer.m_fDistance = output.m_fDistance;
    EXPECT_FALSE(Ray(*actor, Tavik_Vector_3(-10.0f, -1.0f, 0.0f), true, nearer));
    EXPECT_EQ(nearer.m_uEntityGUID, 0u);

    Tavik_Bounding_Box world;
    actor->GetBB(world, true);
    Tavik_Bounding_Box local;
    actor->GetBB(local, false);
    // The top of the box is at -2.15, as y decreases upwards.
    EXPECT_FLOAT_EQ(local.minY, -2.15f);
    // At the origin with no yaw the world box and the local box coincide, so the two forms can be
    // compared directly.
    EXPECT_FLOAT_EQ(world.minX, local.minX);
    delete actor;
}

TEST_F(ClientActor, KillMoveHidesItsParticipantsOnly) {
    TestActor* const victim = MakeShownActor(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    TestActor* const bystander = MakeShownActor(Tavik_Vector_3(5.0f, 0.0f, 0.0f), kOtherGuid);
    KX_Cutscene_KillMove killMove(7000, kGuid);
    // Naming the base class makes this a non-virtual call, so the kill move's own override does
    // not run.
    killMove.KX_Cutscene::Initialise();  // started as a story scene would be, without its play message
    // The participants are asked only after the cutscene system has been updated, both when the
    // scene starts and after Finish.
    Tavik_Cutscene_System::Update();
    EXPECT_TRUE(victim->ShouldBeInvisibleDueToCutscene());
    EXPECT_TRUE(KX_ClientEntity_Actor::s_bShouldBeInvisible);
    // The bystander's GUID was not given to the kill move, so a running scene alone does not hide
    // an actor.
    EXPECT_FALSE(bystander->ShouldBeInvisibleDueToCutscene());
    killMove.Finish();
    Tavik_Cutscene_System::Update();
    EXPECT_FALSE(victim->ShouldBeInvisibleDueToCutscene());
    delete victim;
    delete bystander;
}

// ---- Weapon -------------------------------------------------------------------------------------------------

struct WeaponStateCase {
    const char* name;
    uint32_t state;
    bool aiming;  // anim flag 50
    uint32_t reads;
};

void PrintTo(const WeaponStateCase& row, std::ostream* out) { *out << row.name; }

class WeaponStates : public ClientActor, public ::testing::WithParamInterface<WeaponStateCase> {};

TEST_P(WeaponStates, AimingFlagTurnsStatesIntoTheirAimingTwins) {
    const WeaponStateCase& row = GetParam();
    // The actor is never initialised: reading the weapon state needs only a weapon and the
    // animation flags, no skin.
    TestActor* const actor = MakeActor();
    actor->GiveWeapon(new FakeWeapon(7, row.state));
    if (row.aiming) {
        actor->GetAnimFlags().AddFlag(KX_ClientEntity_Actor::kAnimFlagWeaponAim);
    }
    // With the aim flag set, 1 reads as 3, and both 2 and 5 read as 4, so the weapon's own state
    // cannot be recovered from the result. State 6 has no twin and passes through.
    EXPECT_EQ(actor->GetWeaponState(true), row.reads);
    delete actor;
}

INSTANTIATE_TEST_SUITE_P(Table, WeaponStates,
                         ::testing::Values(WeaponStateCase{"ReadyPlain", 1, false, 1},
                                           WeaponStateCase{"ReadyAiming", 1, true, 3},
                                           WeaponStateCase{"FiringAiming", 2, true, 4},
                                           WeaponStateCase{"ReloadingAiming", 5, true, 4},
                                           WeaponStateCase{"FiringPlain", 2, false, 2},
                                           WeaponStateCase{"OtherAiming", 6, true, 6}),
                         [](const ::testing::TestParamInfo<WeaponStateCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ClientActor, WeaponIdOfTheSameTypeKeepsTheWeapon) {
    TestActor* const actor = MakeActor();
    // With no weapon held the state reads 0 instead of dereferencing a null pointer.
    EXPECT_EQ(actor->GetWeaponState(true), 0u);  // no weapon
    auto* const weapon = new FakeWeapon(7, 1);
    actor->GiveWeapon(weapon);
    // The fake reports type 7, so the request already matches and the same object stays. Replacing
    // it would lose the weapon's running state.
    actor->SetCurrentWeapon(7);
    EXPECT_EQ(actor->GetWeapon(), weapon);
    // Id 0 means no weapon, so the held one is dropped and nothing takes its place.
    actor->SetCurrentWeapon(0);
    EXPECT_EQ(actor->GetWeapon(), nullptr);
    delete actor;
}

// ---- Body types ---------------------------------------------------------------------------------------------

struct BodyTypeCase {
    const char* skin;  // also the test's name
    // Kept apart from the text because a skin's id is not always the hash of its name.
    uint32_t id;       // the skin's id in the data
    KX_ClientEntity_Actor::BodyType type;
    const char* name;  // null: no named body
};

void PrintTo(const BodyTypeCase& row, std::ostream* out) { *out << row.skin; }

// Needs no fixture, since the two lookups are static and depend on the id alone.
class BodyTypes : public ::testing::TestWithParam<BodyTypeCase> {};

TEST_P(BodyTypes, SkinNamesItsBody) {
    const BodyTypeCase& row = GetParam();
    const uint32_t skin = row.id;
    // The type and the name come from separate functions, so both are checked for each id to keep
    // them in step.
    EXPECT_EQ(KX_ClientEntity_Actor::GetBodyType(skin), row.type);
    const char* const name = KX_ClientEntity_Actor::GetBodyTypeNameForSkin(skin);
    if (row.name == nullptr) {
        // A skin without a named body gives a null pointer, not an empty string, so callers have
        // to test for null.
        EXPECT_EQ(name, nullptr);
    } else {
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, row.name);
    }
}

// The rows for rivu and GI_Zoru appear twice, by KX_NameID and by hashed text, with different
// results, which shows that the two ids differ. Different skins may share a body type, but test
// names must still be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, BodyTypes,
    ::testing::Values(
        BodyTypeCase{"GI_Dodeza", Tavik_GetHashID("GI_Dodeza"), KX_ClientEntity_Actor::BODY_TYPE_TOLVO_SKIRMER,
                     "tolvo_skirmer"},
        BodyTypeCase{"Zozir_ingame", Tavik_GetHashID("Zozir_ingame"), KX_ClientEntity_Actor::BODY_TYPE_TOLVO_SKIRMER,
                     "tolvo_skirmer"},
        BodyTypeCase{"GI_Zoru", KX_NameID::kGIZoru, KX_ClientEntity_Actor::BODY_TYPE_TOLVO_SKIRMER, "tolvo_skirmer"},
        BodyTypeCase{"rivu_sarge", KX_NameID::kRivuSarge, KX_ClientEntity_Actor::BODY_TYPE_ATHLETIC_MALE,
                     "athletic_male"},
        BodyTypeCase{"Rivu_Sailor", Tavik_GetHashID("Rivu_Sailor"), KX_ClientEntity_Actor::BODY_TYPE_NORMAL_MALE,
                     "normal_male"},
        BodyTypeCase{"rivu", KX_NameID::kRivu, KX_ClientEntity_Actor::BODY_TYPE_NORMAL_MALE, "normal_male"},
        BodyTypeCase{"dovure", KX_NameID::kDovure, KX_ClientEntity_Actor::BODY_TYPE_NORMAL_MALE, "normal_male"},
        // The hash of a keyed skin's text is no skin of the data.
        BodyTypeCase{"hash_of_rivu", Tavik_GetHashID("rivu"), KX_ClientEntity_Actor::BODY_TYPE_NONE, nullptr},
        BodyTypeCase{"hash_of_GI_Zoru", Tavik_GetHashID("GI_Zoru"), KX_ClientEntity_Actor::BODY_TYPE_NONE, nullptr},
        BodyTypeCase{"Duzarer", Tavik_GetHashID("Duzarer"), KX_ClientEntity_Actor::BODY_TYPE_NONE, nullptr},
        BodyTypeCase{"no_such_skin", Tavik_GetHashID("no_such_skin"), KX_ClientEntity_Actor::BODY_TYPE_NONE, nullptr}),
    [](const ::testing::TestParamInfo<BodyTypeCase>& info) { return std::string(info.param.skin); });

}  // namespace KX_ClientEntity_Actor_test_scope
}  // namespace
