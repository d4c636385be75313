/*
 * Drives client twins through the calls that change them and checks what they store, show and
 * report. Most tests build an Update, hand it to ProcessClientUpdate with a time and a
 * take-position argument, then read the twin back; others send encoded messages, load level data,
 * render, cast a ray or link one twin to another. Skins live in the animation system's shared
 * handler, so a skin has to be registered before a twin is told to show it. Hooks that run leave
 * text in a log that Take reads, and a test drops the earlier entries before the step it measures.
 * Update times matter too: a later update in a test must not carry a smaller time than the one
 * before, unless its refusal is the point.
 */
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_Tween.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/entities/Tavik_Msg_PhysicalObject.h"
#include "engine/entities/Tavik_Msg_TextureAnimationChange.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "tests/engine/entities/Tavik_PhysicalObjectTestSupport.h"

namespace {
namespace Tavik_ClientEntity_PhysicalObject_test_scope {

using namespace physical_object_test;
using Strings = std::vector<std::string>;
using Flags = Tavik_ServerEntity_PhysicalObject;
using Update = Tavik_Message_PhysicalObject_ClientUpdate;

// The cutscene test spells this number out in its expected log text ("hide 5000 on"), so the two
// have to change together.
constexpr uint32_t kGuid = 5000;
constexpr uint32_t kOtherGuid = 5001;
constexpr uint32_t kThirdGuid = 5002;
constexpr uint32_t kShape = 0x5A5A;
constexpr uint32_t kOtherShape = 0x6B6B;
const char* const kParentSkin = "tolvo_crate_rig";
const char* const kChildSkin = "tolvo_crate_lid";
const char* const kMarker = "marker_lid";

class ClientPhysicalObject : public PhysicalObjectWorld {
protected:
    void SetUp() override {
        PhysicalObjectWorld::SetUp();
        // The handler must be initialised before MakeSkin asks it for a skin, and again for each
        // test because TearDown resets it.
        Tavik_Animation_System::Initialise();
    }
    void TearDown() override {
        // Entities (and their animations) go before the skins they use.
        PhysicalObjectWorld::TearDown();
        Tavik_Animation_System::Reset();
    }

    // A registered two-bone skin; with a marker name, one marker on bone 1.
    static void MakeSkin(const char* name, const char* marker = nullptr) {
        Tavik_Hierarchy_Skin* skin = nullptr;
        // Registers the skin under its name; updates then find it by the hash of the same name. A
        // failed ASSERT leaves only this helper, not the test that called it, so the test would go
        // on without the skin.
        ASSERT_TRUE(Tavik_Animation_System::s_xHandler.NewSkin(name, skin));
        ASSERT_NE(skin, nullptr);
        skin->m_iNumBones = 2;
        // Bone 0 is the root, marked by parent -1, and bone 1 hangs from it. This array and the
        // four below have one entry for each bone, so all of them must grow with m_iNumBones. The
        // helper hands them to the skin and never frees them itself.
        skin->m_piParentIndices = new int32_t[2]{-1, 0};
        skin->m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[2];
        skin->m_pxRestPos = new Tavik_Vector_3[2];
        skin->m_pxRestOri = new Tavik_Matrix_3x3[2];
        skin->m_pxSectionBBs = new Tavik_Hierarchy_SectionBoundingBox[2];
        // Runs only after the bone count, the parents and the arrays are in place.
        skin->CalculateRestPose();
        skin->m_fRadius = 1.0f;
        if (marker != nullptr) {
            skin->m_iNumMarkers = 1;
            skin->m_pxMarkers = new Tavik_Hierarchy_Marker_Point[1];
            // Bone 1 is the last valid index of the two. The link calls name the marker by the
            // same hash that is stored here.
            skin->m_pxMarkers[0].m_iBoneIndex = 1;
            skin->m_pxMarkers[0].m_uNameHash = Tavik_GetHashID(marker);
        }
    }

    // A twin showing the skin (through an update, as the server would make it show one).
    static GameTwin* SkinnedTwin(uint32_t guid, const char* skin) {
        GameTwin* const twin = MakeTwin(guid);
        Update update;
        // The model hash picks the skin and FLAG_SKINNED makes the twin show it as an animation
        // rather than a shape. The update has time 1, so a test that sends another one to this
        // twin uses 2 to keep it from being older.
        update.m_uModelHash = Tavik_GetHashID(skin);
        update.m_uPhysicalObjectFlags = Flags::FLAG_SKINNED;
        twin->ProcessClientUpdate(&update, 1.0f, true);
        // An EXPECT, because ASSERT macros need a function that returns void. The twin is returned
        // even when the check fails.
        EXPECT_NE(twin->GetAnimation(), nullptr);
        return twin;
    }
};

// Builds an update for a plain shape. Flags left at 0 matter as much as flags that are set, since
// an update also clears what it does not carry.
Update ShapeUpdate(uint32_t shape, float health, uint32_t flags = 0, Tavik_Vector_3 position = {}) {
    Update update;
    update.m_uModelHash = shape;
    update.m_fHealth = health;
    update.m_uPhysicalObjectFlags = flags;
    update.m_xPosition = position;
    return update;
}

// ---- Health ------------------------------------------------------------------------------------------------------

struct HealthCase {
    const char* name;
    float before;
    float after;
    // The full log expected from the one update, in order. An empty list means that no hook may
    // run.
    Strings calls;
    // What the twin holds afterwards, which differs from the sent value on a death: 5 to -3 is
    // stored as 0.
    float stored;
};

// Death needs a crossing, from above zero to zero or below. So 5 to 0 is a death, while 0 to -3 is
// an ordinary change that is reported and stored as -3 without being raised to 0. Equal values
// report nothing.
const HealthCase kHealthCases[] = {
    {"CrossingZeroMakesItDead", 5.0f, -3.0f, {"make dead"}, 0.0f},
    {"ExactlyZeroMakesItDead", 5.0f, 0.0f, {"make dead"}, 0.0f},
    {"BelowZeroFromZeroIsAChange", 0.0f, -3.0f, {"health changed -3.000000"}, -3.0f},
    {"ARiseIsAChange", 5.0f, 8.0f, {"health changed 8.000000"}, 8.0f},
    {"TheSameHealthCallsNothing", 5.0f, 5.0f, {}, 5.0f},
};

class ClientHealth : public ClientPhysicalObject, public ::testing::WithParamInterface<HealthCase> {};

TEST_P(ClientHealth, FollowsTheUpdate) {
    GameTwin* const twin = MakeTwin(kGuid);
    twin->InitialiseHealth(GetParam().before);
    // Empties the log, so that anything recorded by creation or by InitialiseHealth stays out of
    // the exact comparison below.
    Take();
    const Update update = ShapeUpdate(kShape, GetParam().after);
    twin->ProcessClientUpdate(&update, 1.0f, true);
    EXPECT_EQ(Take(), GetParam().calls);
    EXPECT_EQ(twin->GetHealth(), GetParam().stored);
}

// The row names become part of the test names, so each must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ClientHealth, ::testing::ValuesIn(kHealthCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientPhysicalObject, DeathIsOnlyOnTheCrossing) {
    GameTwin* const twin = MakeTwin(kGuid);
    twin->InitialiseHealth(5.0f);
    Take();
    Update update = ShapeUpdate(kShape, -3.0f);
    twin->ProcessClientUpdate(&update, 1.0f, true);
    // The first update took health from 5 to a stored 0, so this one starts at 0 and crosses
    // nothing, although it carries the same -3.
    twin->ProcessClientUpdate(&update, 2.0f, true);
    const Strings calls = Take();
    // Counts one entry instead of comparing the whole log, because the second update may add an
    // entry of its own for the change from 0 to -3.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "make dead"), 1);
    EXPECT_TRUE(twin->IsDead());
}

TEST_F(ClientPhysicalObject, AnOlderUpdateKeepsHealthAndModelButAppliesTheRest) {
    GameTwin* const twin = MakeTwin(kGuid);
    const Update first = ShapeUpdate(kShape, 10.0f);
    twin->ProcessClientUpdate(&first, 12.0f, true);
    ASSERT_EQ(twin->GetShapeInstance().GetShapeHash(), kShape);

    // Sent with time 10 after an update of time 12. Health 3 and the other shape are refused, but
    // the two flags take effect, so the time guards only part of an update.
    const Update older = ShapeUpdate(kOtherShape, 3.0f, Flags::FLAG_INVISIBLE | Flags::FLAG_NO_LINE_OF_SIGHT,
                                     {1.0f, 2.0f, 3.0f});
    twin->ProcessClientUpdate(&older, 10.0f, true);
    EXPECT_EQ(twin->GetHealth(), 10.0f);
    EXPECT_EQ(twin->GetShapeInstance().GetShapeHash(), kShape);
    EXPECT_NE(twin->GetInvisibleFlags() & Tavik_Entity_Renderable::kInvisiblePhysical, 0);
    EXPECT_TRUE(twin->IgnoresLineOfSight());

    // An update of the same time is not older.
    const Update same = ShapeUpdate(kOtherShape, 3.0f);
    twin->ProcessClientUpdate(&same, 12.0f, true);
    EXPECT_EQ(twin->GetHealth(), 3.0f);
    EXPECT_EQ(twin->GetShapeInstance().GetShapeHash(), kOtherShape);
    // This update has no flags, so the invisible bit set by the one before is cleared. Flags are
    // replaced by each update here, not gathered over time.
    EXPECT_EQ(twin->GetInvisibleFlags(), 0);
    EXPECT_FALSE(twin->IgnoresLineOfSight());
}

// ---- Model -------------------------------------------------------------------------------------------------------

struct ModelCase {
    const char* name;
    uint32_t flags;
    uint32_t animationHash;
    bool animated;
    // The shape hash the instance ends with; 0 means that it holds no shape, either because an
    // animation took its place or because the model was dropped.
    uint32_t shapeHash;
};

// Either the skinned flag or an animation hash is enough for an animation. FLAG_REMOVED and
// FLAG_NO_COLLISION_OBJECT outrank both, which is why their rows also set the skinned flag and a
// hash that would otherwise produce one.
const ModelCase kModelCases[] = {
    {"SkinnedFlagMakesAnAnimation", Flags::FLAG_SKINNED, 0, true, 0},
    {"AnAnimationHashMakesAnAnimation", 0, 0x1111, true, 0},
    {"OtherwiseTheModelIsAShape", 0, 0, false, kShape},
    {"RemovedDropsTheModel", Flags::FLAG_SKINNED | Flags::FLAG_REMOVED, 0x1111, false, 0},
    {"NoCollisionObjectDropsTheModel", Flags::FLAG_SKINNED | Flags::FLAG_NO_COLLISION_OBJECT, 0x1111, false, 0},
};

class ClientModel : public ClientPhysicalObject, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ClientModel, FollowsTheUpdate) {
    MakeSkin(kParentSkin);
    GameTwin* const twin = MakeTwin(kGuid);
    // Each row starts from a model of some other kind, so that every row shows a change.
    const Update shape = ShapeUpdate(kOtherShape, 1.0f);
    twin->ProcessClientUpdate(&shape, 0.5f, true);
    Update update;
    // The condition groups as (animated or flags not 0), so only the plain shape row sends kShape.
    // The two rows that drop the model still name a registered skin, so the missing animation
    // comes from their flags and not from an unknown model.
    update.m_uModelHash = GetParam().animated || GetParam().flags != 0 ? Tavik_GetHashID(kParentSkin) : kShape;
    update.m_uAnimationHash = GetParam().animationHash;
    update.m_uPhysicalObjectFlags = GetParam().flags;
    twin->ProcessClientUpdate(&update, 1.0f, true);
    const Tavik_Animation* const animation = twin->GetAnimation();
    EXPECT_EQ(animation != nullptr, GetParam().animated);
    if (animation != nullptr) {
        EXPECT_EQ(animation->m_uOwnerGUID, kGuid);
    }
    EXPECT_EQ(twin->GetShapeInstance().GetShapeHash(), GetParam().shapeHash);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClientModel, ::testing::ValuesIn(kModelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The end time in an update is outside data: a NaN or a value no integer holds is compared, never
// converted (the sanitizer build shows a conversion).
TEST_F(ClientPhysicalObject, AnEndTimeNoIntegerHoldsIsComparedNotConverted) {
    MakeSkin(kParentSkin);
    GameTwin* const twin = MakeTwin(kGuid);
    // All four values go to the same twin with the same time 1; equal times are not older, so none
    // of the updates is skipped for its time. 3.0e38 is finite but far beyond a 64-bit integer,
    // and the negative value tests the other end.
    for (const float end : {std::numeric_limits<float>::quiet_NaN(), 3.0e38f, -3.0e38f,
                            std::numeric_limits<float>::infinity()}) {
        Update update;
        update.m_uModelHash = Tavik_GetHashID(kParentSkin);
        update.m_uAnimationHash = 0x1111;
        update.m_iAnimationFlags = Tavik_Msg_ChangeAnimation::kFlagEndPosition;
        update.m_fAnimationEnd = end;
        update.m_uPhysicalObjectFlags = Flags::FLAG_SKINNED;
        twin->ProcessClientUpdate(&update, 1.0f, true);
        EXPECT_NE(twin->GetAnimation(), nullptr) << end;
    }
}

struct InstanceFlagCase {
    const char* name;
    uint32_t physicalFlag;
    // The bit expected on the shape instance. It need not have the same value as the physical flag
    // that causes it.
    uint32_t instanceFlag;
};

const InstanceFlagCase kInstanceFlagCases[] = {
    {"Physics", Flags::FLAG_PHYSICS, 0x2},
    {"IgnoreModules", Flags::FLAG_IGNORE_MODULES, Tavik_Shape_Instance::FLAG_IGNORE_MODULES},
    {"FlatGrey", Flags::FLAG_FLAT_GREY, Tavik_Shape_Instance::FLAG_FLAT_GREY},
    {"RootMotion", Flags::FLAG_ROOT_MOTION, Tavik_Shape_Instance::FLAG_ROOT_MOTION},
};

class ShapeInstanceFlags : public ClientPhysicalObject, public ::testing::WithParamInterface<InstanceFlagCase> {};

TEST_P(ShapeInstanceFlags, FollowTheirPhysicalFlag) {
    GameTwin* const twin = MakeTwin(kGuid);
    // The instance's own flags (its default lighting) are left as they are.
    const uint32_t own = twin->GetShapeInstance().GetFlags();
    const Update on = ShapeUpdate(kShape, 1.0f, GetParam().physicalFlag);
    twin->ProcessClientUpdate(&on, 1.0f, true);
    // Compares the whole flag word, so a stray extra bit fails as surely as a missing one. The
    // second update must then bring it back to exactly the instance's own flags.
    EXPECT_EQ(twin->GetShapeInstance().GetFlags(), own | GetParam().instanceFlag);
    const Update off = ShapeUpdate(kShape, 1.0f, 0);
    twin->ProcessClientUpdate(&off, 2.0f, true);
    EXPECT_EQ(twin->GetShapeInstance().GetFlags(), own);
}

INSTANTIATE_TEST_SUITE_P(Flags, ShapeInstanceFlags, ::testing::ValuesIn(kInstanceFlagCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Drawing -------------------------------------------------------------------------------------------------------

enum class Hide { None, Own, Physical, Cutscene };

struct DrawCase {
    const char* name;
    Hide hide;
    bool moving;
    bool drawn;
    // Whether the instance catches up with the body depends on moving alone: a hidden object that
    // moves still takes its instance along, so it stands in the right place once it is shown
    // again.
    bool instanceFollows;
};

// The skin's draw sets the animation's alpha to the instance's: an untouched marker means no draw.
const DrawCase kDrawCases[] = {
    {"AMovingVisibleObjectFollowsAndDraws", Hide::None, true, true, true},
    {"AStillObjectDrawsWhereItsInstanceStands", Hide::None, false, true, false},
    {"ItsOwnInvisibleFlagHidesIt", Hide::Own, true, false, true},
    {"ThePhysicalFlagHidesIt", Hide::Physical, true, false, true},
    {"ACutsceneHidesIt", Hide::Cutscene, true, false, true},
};

class ClientDrawing : public ClientPhysicalObject, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(ClientDrawing, DrawsOnlyWhatIsShownAndMovesTheInstanceWithTheBody) {
    // Hides the marker name of the same spelling at the top; here it is an alpha value. It must
    // differ from the instance alpha of 1 set below, and 0.25 is exact in binary, so the plain
    // comparison after Render is reliable.
    constexpr float kMarker = 0.25f;
    const DrawCase& row = GetParam();
    MakeSkin(kParentSkin);
    GameTwin* const twin = SkinnedTwin(kGuid, kParentSkin);
    Tavik_Shape_Instance& instance = twin->GetShapeInstance();
    ASSERT_NE(instance.GetAnimation(), nullptr);
    // The instance stands at its first place; the body has gone on since.
    instance.SetNewPosAndOri({1.0f, 0.0f, 1.0f}, Tavik_Matrix_3x3());
    // The teleport puts the body at (4, 0, 2) while the instance stays at (1, 0, 1), so the
    // position read after Render tells which of the two the instance followed.
    twin->TeleportTo({4.0f, 0.0f, 2.0f}, Tavik_Matrix_3x3());
    twin->SetEntityCurrentlyMoving(row.moving);
    switch (row.hide) {
        case Hide::Own: twin->SetInvisibleFlag(true); break;
        case Hide::Physical: twin->SetInvisibleByPhysicalFlag(true); break;
        case Hide::Cutscene: twin->SetInvisibleByCutscene(true); break;
        case Hide::None: break;
    }
    instance.SetAlpha(1.0f);
    instance.GetAnimation()->SetAlpha(kMarker, false);

    twin->Render();
    EXPECT_EQ(instance.GetAnimation()->GetAlpha() != kMarker, row.drawn);
    const Tavik_Vector_3 expected = row.instanceFollows ? Tavik_Vector_3(4.0f, 0.0f, 2.0f) : Tavik_Vector_3(1.0f, 0.0f, 1.0f);
    EXPECT_EQ(instance.GetPosition(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClientDrawing, ::testing::ValuesIn(kDrawCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientPhysicalObject, ALinkedChildIsCarriedByItsParentAndNotDrawnByItself) {
    MakeSkin(kParentSkin, kMarker);
    MakeSkin(kChildSkin);
    GameTwin* const parent = SkinnedTwin(kGuid, kParentSkin);
    GameTwin* const child = SkinnedTwin(kOtherGuid, kChildSkin);
    ASSERT_TRUE(child->LinkToParent(kGuid, Tavik_GetHashID(kMarker)));
    Tavik_Animation* const animation = child->GetShapeInstance().GetAnimation();
    // Placed by hand, because the parent is never rendered in this test and so does not move the
    // child itself.
    animation->m_xPosition = Tavik_Vector_3(3.0f, -1.0f, 5.0f);
    animation->SetAlpha(0.25f, false);
    child->SetEntityCurrentlyMoving(true);
    // For an unlinked moving twin, Render brings the instance to the body. With a link the flow is
    // reversed: the body takes the animation's position, and the animation is left undrawn, so its
    // alpha stays at 0.25.
    child->Render();
    EXPECT_EQ(child->GetCurrentPosition(), Tavik_Vector_3(3.0f, -1.0f, 5.0f)) << "the entity follows its animation";
    EXPECT_FLOAT_EQ(animation->GetAlpha(), 0.25f) << "the parent's draw carries the child";
    (void)parent;
}

TEST_F(ClientPhysicalObject, TextureAnimationFollowsUpdatesAndMessagesOnlyWithAnAnimation) {
    MakeSkin(kParentSkin);
    GameTwin* const twin = SkinnedTwin(kGuid, kParentSkin);
    Update update;
    update.m_uModelHash = Tavik_GetHashID(kParentSkin);
    update.m_uPhysicalObjectFlags = Flags::FLAG_SKINNED;
    update.m_sTextureAnimationSpeed = 250;
    update.m_ucTextureAnimationSequence = 4;
    twin->ProcessClientUpdate(&update, 2.0f, true);
    // A reference into the twin's animation, read again after each message below. It stays usable
    // only while the twin keeps this same animation.
    const Tavik_TextureAnimationController& shown = twin->GetAnimation()->m_xTextureAnimation;
    EXPECT_FLOAT_EQ(shown.m_fSpeed, 2.5f) << "the update carries a percentage";
    EXPECT_EQ(shown.m_uSequence, 4u);

    // Message 26 carries the speed itself; each part only with its bit.
    Tavik_Msg_TextureAnimationChange change;
    // Only the speed bit is set although the sequence field holds 9, so the speed becomes 0.5 and
    // the sequence stays at 4 from the update.
    change.m_uFlags = Tavik_Msg_TextureAnimationChange::kFlagSetSpeed;
    change.m_uSequence = 9;
    change.m_fSpeed = 0.5f;
    Bytes payload = Encode(change);
    Tavik_Message message;
    message.m_usID = Tavik_Msg_TextureAnimationChange::kMessageID;
    message.m_uSize = static_cast<uint32_t>(payload.size());
    message.m_pData = payload.data();
    EXPECT_TRUE(twin->HandleMessage(&message));
    EXPECT_FLOAT_EQ(shown.m_fSpeed, 0.5f);
    EXPECT_EQ(shown.m_uSequence, 4u);

    // A short payload changes nothing.
    change.m_uFlags = Tavik_Msg_TextureAnimationChange::kFlagSetSequence;
    payload = Encode(change);
    // The payload was assigned anew, so its storage may have moved and the message must be pointed
    // at it again.
    message.m_pData = payload.data();
    // One byte short. The message still counts as handled, but the sequence stays 4; with 12 bytes
    // the same payload sets it to 9. The return value therefore does not tell whether anything was
    // applied.
    message.m_uSize = 11;
    EXPECT_TRUE(twin->HandleMessage(&message));
    EXPECT_EQ(shown.m_uSequence, 4u);
    message.m_uSize = 12;
    EXPECT_TRUE(twin->HandleMessage(&message));
    EXPECT_EQ(shown.m_uSequence, 9u);
}

// ---- Position ----------------------------------------------------------------------------------------------------

TEST_F(ClientPhysicalObject, AStaticObjectTakesItsPositionOnceAndAgainAfterAChangeOfAnimation) {
    AddShape(kShape, 0);
    GameTwin* const twin = MakeTwin(kGuid);
    // Always asks for the position to be taken, so a refusal comes from the twin's own rule for
    // static objects. It returns where the entity ended up, not what was sent.
    const auto send = [&](float x, float time) {
        const Update update = ShapeUpdate(kShape, 1.0f, Flags::FLAG_STATIC, {x, 0.0f, 0.0f});
        twin->ProcessClientUpdate(&update, time, true);
        EXPECT_EQ(twin->GetShapeInstance().GetPosition().x, twin->GetLastReportedPosition().x)
            << "the shape is placed with the entity";
        return twin->GetLastReportedPosition().x;
    };
    EXPECT_EQ(send(1.0f, 1.0f), 1.0f);
    EXPECT_TRUE(twin->HasTakenPosition());
    // The position was already taken, so x = 2 is ignored and the entity stays at 1. The animation
    // message below opens it for one more: 3 is taken, then 4 is refused again.
    EXPECT_EQ(send(2.0f, 2.0f), 1.0f);

    Tavik_Msg_ChangeAnimation change;
    change.m_uAnimationHash = 0x1111;
    const Bytes payload = Encode(change);
    Tavik_Message message;
    message.m_usID = Tavik_Msg_ChangeAnimation::kMessageID;
    message.m_uSize = static_cast<uint32_t>(payload.size());
    // The message holds a non-const pointer, hence the cast. The payload is a const object, so
    // handling the message may only read it.
    message.m_pData = const_cast<uint8_t*>(payload.data());
    EXPECT_TRUE(twin->HandleMessage(&message));
    EXPECT_EQ(send(3.0f, 3.0f), 3.0f);
    EXPECT_EQ(send(4.0f, 4.0f), 3.0f);
    EXPECT_FALSE(twin->IsCurrentlyMoving());
}

TEST_F(ClientPhysicalObject, AMovingObjectTakesThePositionWhenAsked) {
    GameTwin* const twin = MakeTwin(kGuid);
    Update update = ShapeUpdate(kShape, 1.0f, 0, {5.0f, 0.0f, 0.0f});
    // Without FLAG_STATIC the last argument decides. With false the sent x = 5 is left out and the
    // twin stays at 0; the same update with true moves it to 5.
    twin->ProcessClientUpdate(&update, 1.0f, false);
    EXPECT_EQ(twin->GetLastReportedPosition().x, 0.0f);
    twin->ProcessClientUpdate(&update, 2.0f, true);
    EXPECT_EQ(twin->GetLastReportedPosition().x, 5.0f);
}

// ---- Level data ----------------------------------------------------------------------------------------------------

TEST_F(ClientPhysicalObject, ClientLevelDataCarriesTheRecordInVersion15Only) {
    GameTwin* const twin = MakeTwin(kGuid);
    tools::PhysicalObjectPart part;
    part.position = {1.0f, 2.0f, 3.0f};
    part.health = 25.0f;
    part.shapeHash = kShape;
    Bytes data;
    tools::PhysicalObjectRecordWriter::ClientPhysicalObject(data, part);
    ASSERT_EQ(data.size(), 80u);
    Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(twin->InitialiseFromChunkBuffer(reader));
    // The whole record must be consumed, since leftover bytes would put the reader in the wrong
    // place for whatever follows it in a stream.
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_EQ(twin->GetHealth(), 25.0f);
    EXPECT_EQ(twin->GetShapeInstance().GetShapeHash(), kShape);
    EXPECT_EQ(twin->GetLastReportedPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));

    GameTwin* const other = MakeTwin(kOtherGuid);
    // The part still has health 25, but with version 14 none of it reaches the twin. The load
    // succeeds all the same, so success does not mean that a record was applied.
    part.version = 14;
    data.clear();
    tools::PhysicalObjectRecordWriter::ClientPhysicalObject(data, part);
    Tavik_DataReader versionOnly(data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_TRUE(other->InitialiseFromChunkBuffer(versionOnly));
    EXPECT_EQ(other->GetHealth(), 0.0f);

    GameTwin* const cut = MakeTwin(kThirdGuid);
    part.version = 15;
    data.clear();
    tools::PhysicalObjectRecordWriter::ClientPhysicalObject(data, part);
    // Holds back the last byte of the record. The load has to fail and leave health at 0, not at
    // the 25 that stands in the bytes that were present.
    Tavik_DataReader shortReader(data.data(), static_cast<uint32_t>(data.size() - 1));
    EXPECT_FALSE(cut->InitialiseFromChunkBuffer(shortReader));
    EXPECT_EQ(cut->GetHealth(), 0.0f);
}

// ---- Visibility, cutscenes and line of sight ------------------------------------------------------------------------

TEST_F(ClientPhysicalObject, HidingForACutsceneTellsTheServerTwin) {
    // The server body shares the twin's GUID, and the log line for the hide call carries that
    // number. It is created before Take, so its creation leaves nothing in the entries checked
    // later.
    new GameBody(kGuid);
    GameTwin* const twin = MakeTwin(kGuid);
    Take();
    twin->HideForCutscene(true);
    EXPECT_NE(twin->GetInvisibleFlags() & Tavik_Entity_Renderable::kInvisibleCutscene, 0);
    EXPECT_EQ(Take("hide"), Strings{"hide 5000 on"});
    twin->HideForCutscene(false);
    EXPECT_EQ(twin->GetInvisibleFlags(), 0);
    EXPECT_EQ(Take("hide"), Strings{"hide 5000 off"});
}

struct ClientLOSCase {
    const char* name;
    uint32_t flags;
    // The entity the ray is told to skip. 999 belongs to no twin here, so in the first two rows
    // only the flag can cause the miss.
    uint32_t ignoredGuid;
};

const ClientLOSCase kClientLOSCases[] = {
    {"Invisible", Flags::FLAG_INVISIBLE, 999},
    {"IgnoredByLineOfSight", Flags::FLAG_NO_LINE_OF_SIGHT, 999},
    {"TheRequestIgnoresIt", 0, kGuid},
};

class ClientLineOfSight : public ClientPhysicalObject, public ::testing::WithParamInterface<ClientLOSCase> {};

TEST_P(ClientLineOfSight, PassesThrough) {
    MakeSkin(kParentSkin);
    GameTwin* const twin = SkinnedTwin(kGuid, kParentSkin);
    Update update;
    update.m_uModelHash = Tavik_GetHashID(kParentSkin);
    // FLAG_SKINNED is repeated because this update replaces the earlier flags; without it the twin
    // could lose its skin and the ray would miss for the wrong reason.
    update.m_uPhysicalObjectFlags = Flags::FLAG_SKINNED | GetParam().flags;
    twin->ProcessClientUpdate(&update, 2.0f, true);
    Tavik_LOS_InputData input;
    // The same ray hits a twin built the same way in TheSkinIsHitWhereItStands, so a miss here is
    // owed to the row's flag or ignored GUID.
    input.Initialise({-5.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, GetParam().ignoredGuid, 20.0f);
    Tavik_LOS_OutputData output;
    output.m_fDistance = 20.0f;
    EXPECT_FALSE(twin->LOSTest(&input, &output));
    EXPECT_EQ(output.m_uEntityGUID, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClientLineOfSight, ::testing::ValuesIn(kClientLOSCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientPhysicalObject, TheSkinIsHitWhereItStands) {
    MakeSkin(kParentSkin);
    GameTwin* const twin = SkinnedTwin(kGuid, kParentSkin);
    Tavik_LOS_InputData input;
    // Starts at x = -5 and runs along +x for 20 units, so it passes the origin after 5 of them.
    // The ignored GUID is not the twin's, and the hit must be reported under the twin's own.
    input.Initialise({-5.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 999, 20.0f);
    Tavik_LOS_OutputData output;
    output.m_fDistance = 20.0f;
    EXPECT_TRUE(twin->LOSTest(&input, &output));
    EXPECT_EQ(output.m_uEntityGUID, kGuid);
}

// ---- Parent links ------------------------------------------------------------------------------------------------------

class ClientLinks : public ClientPhysicalObject {
protected:
    void SetUp() override {
        ClientPhysicalObject::SetUp();
        // Only the parent's skin gets the marker, as links look for it on the parent. Both skins
        // are registered before the twins that show them, and both twins need their animation
        // before RestPose uses it.
        MakeSkin(kParentSkin, kMarker);
        MakeSkin(kChildSkin);
        m_pxParent = SkinnedTwin(kOtherGuid, kParentSkin);
        m_pxChild = SkinnedTwin(kGuid, kChildSkin);
        RestPose(*m_pxParent->GetAnimation());
        RestPose(*m_pxChild->GetAnimation());
    }
    // The skin's rest frames as the last evaluated pose: bone-relative links place themselves from it.
    void RestPose(Tavik_Animation& animation) {
        Tavik_Hierarchy_Tween& tween = animation.GetTweenStore();
        const Tavik_Hierarchy_Skin* const skin = animation.GetSkin();
        ASSERT_NE(skin, nullptr);
        // The loop writes one output frame for each bone of the skin, so the tween must have room
        // for that many.
        ASSERT_GE(tween.GetNumberOfBones(), static_cast<uint32_t>(skin->m_iNumBones));
        for (int32_t bone = 0; bone < skin->m_iNumBones; ++bone) {
            tween.m_pxOutputFrames[bone] = skin->m_pxRestFrames[bone];
        }
        tween.m_uHeader |= Tavik_Hierarchy_Tween::HEADER_POSE_VALID;
        // The stamp goes up before each use, so the parent's pose gets 101 and the child's 102.
        animation.ForceLastBonesUpdateFrameStamp(++m_uPoseStamp);
    }
    // Plain pointers that the fixture never deletes; the entities are removed by the world's
    // teardown or by a destroy message.
    GameTwin* m_pxParent = nullptr;
    GameTwin* m_pxChild = nullptr;
    uint32_t m_uPoseStamp = 100;
};

TEST_F(ClientLinks, AMarkerLinkKeepsItsAttachmentUntilUnlinked) {
    ASSERT_TRUE(m_pxChild->LinkToParent(kOtherGuid, Tavik_GetHashID(kMarker)));
    EXPECT_EQ(m_pxChild->GetParentGuid(), kOtherGuid);
    ASSERT_NE(m_pxChild->GetAttachment(), nullptr);
    EXPECT_EQ(m_pxParent->GetAnimation()->GetAttachments(), m_pxChild->GetAttachment());
    // Refused although parent and marker are the same as before: a linked child has to be unlinked
    // before it can link again.
    EXPECT_FALSE(m_pxChild->LinkToParent(kOtherGuid, Tavik_GetHashID(kMarker))) << "already linked";

    // The animation the parent carries is what the child follows when drawn.
    m_pxChild->GetAnimation()->m_xPosition = {4.0f, 5.0f, 6.0f};
    m_pxChild->Render();
    EXPECT_EQ(m_pxChild->GetCurrentPosition(), Tavik_Vector_3(4.0f, 5.0f, 6.0f));

    ASSERT_TRUE(m_pxChild->UnlinkFromParent());
    EXPECT_FALSE(m_pxChild->IsLinked());
    EXPECT_EQ(m_pxChild->GetAttachment(), nullptr);
    EXPECT_EQ(m_pxParent->GetAnimation()->GetAttachments(), nullptr);
    EXPECT_FALSE(m_pxChild->UnlinkFromParent());
}

TEST_F(ClientLinks, AFailedLinkKeepsNoAttachment) {
    // The parent's skin has no such marker: the animation system refuses, and deletes the attachment
    // itself.
    EXPECT_FALSE(m_pxChild->LinkToParent(kOtherGuid, Tavik_GetHashID("marker_none")));
    EXPECT_FALSE(m_pxChild->IsLinked());
    // The refused attachment is already deleted, so a pointer kept by the child would dangle. The
    // next link call, with a bone and an offset, has to clean up in the same way.
    EXPECT_EQ(m_pxChild->GetAttachment(), nullptr);
    EXPECT_FALSE(m_pxChild->LinkToParent(kOtherGuid, Tavik_GetHashID("marker_none"), 1, {0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(m_pxChild->IsLinked());
    EXPECT_EQ(m_pxChild->GetAttachment(), nullptr);
    EXPECT_EQ(m_pxParent->GetAnimation()->GetAttachments(), nullptr);
    // And it can still link properly afterwards.
    EXPECT_TRUE(m_pxChild->LinkToParent(kOtherGuid, Tavik_GetHashID(kMarker)));
}

TEST_F(ClientLinks, AStickyLinkKeepsItsAttachment) {
    ASSERT_TRUE(m_pxChild->LinkToParent(kOtherGuid, Tavik_GetHashID(kMarker), 1, {0.5f, 0.0f, 0.0f}));
    EXPECT_NE(m_pxChild->GetAttachment(), nullptr);
    EXPECT_TRUE(m_pxChild->UnlinkFromParent());
    EXPECT_EQ(m_pxChild->GetAttachment(), nullptr);
}

TEST_F(ClientLinks, ABoneRelativeLinkNeedsNoAttachmentOfItsOwn) {
    ASSERT_TRUE(m_pxChild->LinkToParent(kOtherGuid, {0.0f, 1.0f, 0.0f}, Tavik_Quat(), 1));
    EXPECT_EQ(m_pxChild->GetParentGuid(), kOtherGuid);
    // Linked, yet without an attachment to show for it. Code that asks whether a twin has a parent
    // must use IsLinked or GetParentGuid, not a test of this pointer.
    EXPECT_EQ(m_pxChild->GetAttachment(), nullptr);
    EXPECT_TRUE(m_pxChild->UnlinkFromParent());
}

TEST_F(ClientLinks, SelfLinksCyclesAndMissingParentsAreRefused) {
    const uint32_t marker = Tavik_GetHashID(kMarker);
    EXPECT_FALSE(m_pxChild->LinkToParent(kGuid, marker)) << "itself";
    EXPECT_FALSE(m_pxChild->LinkToParent(kThirdGuid, marker)) << "no such parent";
    // Takes the GUID that was missing a line earlier, so the parent is now found and the refusal
    // comes from its lack of an animation. The same twin then serves as the child without one.
    GameTwin* const plain = MakeTwin(kThirdGuid);
    EXPECT_FALSE(m_pxChild->LinkToParent(kThirdGuid, marker)) << "a parent without an animation";
    EXPECT_FALSE(plain->LinkToParent(kOtherGuid, marker)) << "a child without an animation";

    // child -> parent, then parent -> child would close a cycle, through messages as well. The
    // bone-relative form needs no marker, so only the cycle check stands in its way.
    ASSERT_TRUE(m_pxChild->LinkToParent(kOtherGuid, marker));
    Tavik_Msg_LinkToParentBoneRelative link;
    link.m_uParentGuid = kGuid;
    link.m_uBone = 0;
    const Bytes payload = Encode(link);
    Tavik_Message message;
    message.m_usID = Tavik_Msg_LinkToParentBoneRelative::kMessageID;
    message.m_uSize = static_cast<uint32_t>(payload.size());
    message.m_pData = const_cast<uint8_t*>(payload.data());
    // True says that the message was dealt with, not that the link was made; the next check shows
    // that the parent stayed unlinked.
    EXPECT_TRUE(m_pxParent->HandleMessage(&message));
    EXPECT_FALSE(m_pxParent->IsLinked());
    EXPECT_FALSE(m_pxParent->LinkToParent(kGuid, {0.0f, 0.0f, 0.0f}, Tavik_Quat(), 0));
}

TEST_F(ClientLinks, ALinkedChildLeavesItsParentWhenDestroyed) {
    ASSERT_TRUE(m_pxChild->LinkToParent(kOtherGuid, Tavik_GetHashID(kMarker)));
    Tavik_Message destroy;
    destroy.m_usID = 2;
    EXPECT_TRUE(m_pxChild->HandleMessage(&destroy));
    // The twin is looked up only after the flush. From here on m_pxChild must not be used, so the
    // checks go through the entity list and the parent. An attachment left on the parent would
    // refer to a child that no longer exists.
    Tavik_Entity_System::FlushDestroyList();
    EXPECT_EQ(Tavik_ClientEntity_PhysicalObject::s_xList.FindObject(kGuid), nullptr);
    EXPECT_EQ(m_pxParent->GetAnimation()->GetAttachments(), nullptr);
}

}  // namespace Tavik_ClientEntity_PhysicalObject_test_scope
}  // namespace
