// The server cutscene actor entities and their client twins: the byte layouts the entities send, and
// what the twins do with them on a machine that runs both halves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorCamera.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorHierarchy.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorShape.h"
#include "engine/cutscene/Tavik_CutsceneEntity_Factory.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorHierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Camera.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/cutscene/Tavik_ServerCutscene_ClientAttachment.h"
#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorCamera.h"
#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorHierarchy.h"
#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorShape.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "tests/engine/animation/AnimationPlayTestSupport.h"
#include "tests/engine/cutscene/CutsceneTestSupport.h"

namespace {
namespace Tavik_ServerCutsceneActorTwins_test_scope {

using namespace cutscene_test;
using Bytes = std::vector<uint8_t>;

// One delivered message, with its bytes copied so that a test can read them after the delivery is
// over.
struct Received {
    uint16_t id;
    uint16_t classification;
    Bytes data;
};

// A client half that keeps what reaches its GUID.
class Recorder : public Tavik_Entity_Client {
public:
    // Registers under the GUID the server entity will use. Updates sent to that GUID then find
    // this object, so no twin is made and the raw bytes can be read back.
    explicit Recorder(uint32_t guid) : Tavik_Entity_Client(guid) {}
    bool HandleMessage(const Tavik_Message* message) override {
        if (message->m_usID == 2) {
            return Tavik_Entity_Client::HandleMessage(message);
        }
        m_xReceived.push_back(
            {message->m_usID, message->m_usClassification, Bytes(message->m_pData, message->m_pData + message->m_uSize)});
        return true;
    }
    std::vector<Received> m_xReceived;
};

bool Ignore(Tavik_Message*) { return true; }

// Reads the most significant byte first: 00 00 BE EF gives 0xBEEF. The offset is not checked, so
// data must hold at least at + 4 bytes.
uint32_t U32(const Bytes& data, size_t at) {
    return (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) | (uint32_t(data[at + 2]) << 8) | data[at + 3];
}
uint16_t U16(const Bytes& data, size_t at) { return static_cast<uint16_t>((data[at] << 8) | data[at + 1]); }
// Copies the bits with memcpy because reading an integer through a float pointer is undefined in
// C++. The bytes 3E 80 00 00 give 0.25.
float F32(const Bytes& data, size_t at) {
    const uint32_t bits = U32(data, at);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// A quarter turn about y: x goes to -z.
Tavik_Matrix_3x3 QuarterTurn() {
    Tavik_Matrix_3x3 turn;
    // The third column is (1, 0, 0), so (0, 0, 2) becomes (2, 0, 0). As a quaternion this is (0,
    // 0.7071, 0, 0.7071), the numbers the layout tests look for.
    const float rows[3][3] = {{0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}};
    std::memcpy(turn.m, rows, sizeof(rows));
    return turn;
}

// Runs the server half and the client half in one process. What a server entity sends has reached
// the client half before the sending call returns, which is why the tests can look at a twin or a
// recorder on the next line. One cutscene and one actor serve as the source for most entities.
class Twins : public CutsceneTest {
protected:
    void SetUp() override {
        CutsceneTest::SetUp();
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        // The tests count on the first update creating a twin, so the cutscene entity classes are
        // registered before anything is sent.
        Tavik_CutsceneEntity_Factory::Register();
        Tavik_Network::Initialise(false, true, &Ignore, &Ignore, 1, 1, 1, nullptr);
        m_pxScene = Make("twins", 10.0f, 0, 0);
        // Animation index 0 is idle and index 1 is walk. The commands are given these indices, and
        // some of them send the hash of the name instead.
        ASSERT_TRUE(m_pxScene->m_xAnimationNames.Resize(2));
        m_pxScene->m_xAnimationNames.m_pxEntries[0].Set("idle");
        m_pxScene->m_xAnimationNames.m_pxEntries[1].Set("walk");
        m_pxActor = new Tavik_ServerCutscene_Actor_Hierarchy(m_pxScene);
        // These settings come back in the skinned actor's update: the texture hash at offset 56,
        // the pose-only flag as bit 0x2 at offset 16, the position from offset 20 and the quarter
        // turn from offset 32.
        m_pxActor->m_uTextureHash = 0xBEEF;
        m_pxActor->m_uRenderFlags = Tavik_Cutscene_Actor_Hierarchy::kRenderPoseOnly;
        m_pxActor->SetPositionAndOrientation(Tavik_Vector_3(1.0f, 2.0f, 3.0f), QuarterTurn());
    }
    void TearDown() override {
        // An entity may still refer to the actor, so the entities go before it is deleted. The
        // message count is read while the network still runs and must be back at zero; anything
        // else means a message was not released.
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Entity_System::Reset();
        delete m_pxActor;
        EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
        Tavik_Network::Shutdown();
        Tavik_ClassifiedList_System::Shutdown();
        CutsceneTest::TearDown();
    }

    // The skinned actor's entity; the actor is the fixture's and outlives it.
    Tavik_ServerEntity_ServerCutsceneActorHierarchy* Entity(uint32_t guid) {
        auto* const entity = new Tavik_ServerEntity_ServerCutsceneActorHierarchy(m_pxActor, 3, 1, 0x21, 0.5f, guid);
        entity->ForgetActor();
        // Only the entity's own reading of the actor is wanted: it reports to nobody when it goes.
        m_xEntities.push_back(entity);
        return entity;
    }
    // Keeps its actor, so an update reads the actor's values at that moment; the test calls
    // ForgetActor when it is done. The arguments 3, 1, 0x21 and 0.5 turn up unchanged at offsets
    // 4, 6, 8 and 12 of the update.
    Tavik_ServerEntity_ServerCutsceneActorHierarchy* Reporting(uint32_t guid) {
        return new Tavik_ServerEntity_ServerCutsceneActorHierarchy(m_pxActor, 3, 1, 0x21, 0.5f, guid);
    }
    static Tavik_ClientEntity_ServerCutsceneActorHierarchy* Twin(uint32_t guid) {
        // Gives null when the GUID is unknown, and also when it belongs to another kind of client
        // entity, such as a recorder.
        return dynamic_cast<Tavik_ClientEntity_ServerCutsceneActorHierarchy*>(Tavik_Entity_Client::s_xList.FindObject(guid));
    }
    // Hands the message straight to the entity, past the network, so a test can choose a size that
    // does not fit the message. The message points into data, a copy that lives until this call
    // returns.
    static bool Deliver(Tavik_Entity_Client* entity, uint16_t id, Bytes data) {
        Tavik_Message message{};
        message.m_usID = id;
        message.m_uSize = static_cast<uint32_t>(data.size());
        message.m_pData = data.data();
        return entity->HandleMessage(&message);
    }

    TestCutscene* m_pxScene = nullptr;
    // Owned by the fixture. It is never added to the scene, so the scene's updates do not advance
    // its time.
    Tavik_ServerCutscene_Actor_Hierarchy* m_pxActor = nullptr;
    std::vector<Tavik_ServerEntity_ServerCutsceneActorHierarchy*> m_xEntities;
};

TEST_F(Twins, TheSkinnedActorsUpdateIsLaidOutByteByByte) {
    Recorder* const recorder = new Recorder(4321);
    Tavik_ServerEntity_ServerCutsceneActorHierarchy* const entity = Reporting(4321);
    entity->MakeClientUpdateMessage();
    entity->ForgetActor();
    ASSERT_EQ(recorder->m_xReceived.size(), 1u);
    const Received& update = recorder->m_xReceived[0];
    EXPECT_EQ(update.id, 96);
    EXPECT_EQ(update.classification, 0);
    // The 60 bytes are the cutscene hash (4), two 16-bit values (4), 0x21 and 0.5 (8), flags (4),
    // position (12), quaternion (16), then track speed, cutscene time and texture hash (12). The
    // twin ignores a message one byte short, so a new field has to change both ends.
    ASSERT_EQ(update.data.size(), 60u);
    EXPECT_EQ(U32(update.data, 0), Tavik_GetHashID("twins"));
    EXPECT_EQ(U16(update.data, 4), 3);
    EXPECT_EQ(U16(update.data, 6), 1);
    EXPECT_EQ(U32(update.data, 8), 0x21u);
    EXPECT_EQ(F32(update.data, 12), 0.5f);
    // No track: it stands still, so the twin adds root motion; the actor poses without drawing.
    EXPECT_EQ(U32(update.data, 16), 0x3u);
    EXPECT_EQ(F32(update.data, 20), 1.0f);
    EXPECT_EQ(F32(update.data, 24), 2.0f);
    EXPECT_EQ(F32(update.data, 28), 3.0f);
    EXPECT_NEAR(F32(update.data, 32), 0.0f, 1e-6f);
    EXPECT_NEAR(F32(update.data, 36), 0.70710678f, 1e-6f);
    EXPECT_NEAR(F32(update.data, 40), 0.0f, 1e-6f);
    EXPECT_NEAR(F32(update.data, 44), 0.70710678f, 1e-6f);
    EXPECT_EQ(F32(update.data, 48), 0.0f);
    EXPECT_EQ(U32(update.data, 56), 0xBEEFu);

    // Root motion off in the actor: the flag goes with the next update.
    m_pxActor->SetRootMotionOff(true);
    Tavik_ServerEntity_ServerCutsceneActorHierarchy* const again = Reporting(4321);
    again->MakeClientUpdateMessage();
    again->ForgetActor();
    ASSERT_EQ(recorder->m_xReceived.size(), 2u);
    EXPECT_EQ(U32(recorder->m_xReceived[1].data, 16), 0x2u);
}

TEST_F(Twins, CommandsAreLaidOutByteByByte) {
    Recorder* const recorder = new Recorder(4322);
    Tavik_ServerEntity_ServerCutsceneActorHierarchy* const entity = Entity(4322);
    // The arguments travel in another order than they are given: index 1 becomes the hash of walk,
    // then come mode 5 and tween 0.25, and the time 2.5 goes last.
    entity->ChangeAnimation(1, 2.5f, 5, 0.25f);
    // The 9.0 given to this call and the next two does not appear in the bytes checked below:
    // messages 98, 99 and 100 carry no time.
    entity->PlaySecondaryAnimation(0, 9.0f, 6, 0.75f, 0.5f);
    entity->PlayAnimationToPos(-2, 9.0f, 0.25f, 0.75f, 7, 0.125f);
    entity->PlaySecondaryAnimationToPos(1, 9.0f, 0.5f, 1.0f, 8, 0.5f, 0.25f);
    entity->ChangeTextureAnimation(4, 2.0f, 3);
    entity->AddAttachment_Shape(11, 0xA1, 0xB1);
    entity->AddAttachment_Hierarchy(12, 0xA2, -1, 1);
    entity->AddAttachment_Actor(13, 0xA3, 777);
    entity->AddAttachment_Entity(14, 0xA4, 888);
    entity->RemoveAttachment(15);
    const auto& got = recorder->m_xReceived;
    ASSERT_EQ(got.size(), 10u);
    struct Expected {
        uint16_t id;
        size_t size;
    };
    // One row per call above, in the same order. The IDs run from 97 to 105, apart from the
    // texture animation, which uses 26.
    const Expected expected[] = {{97, 16}, {98, 16}, {99, 20},  {100, 24}, {26, 12},
                                 {101, 12}, {102, 16}, {103, 12}, {104, 12}, {105, 4}};
    for (size_t index = 0; index < got.size(); ++index) {
        EXPECT_EQ(got[index].id, expected[index].id) << index;
        EXPECT_EQ(got[index].classification, 0) << index;
        EXPECT_EQ(got[index].data.size(), expected[index].size) << index;
    }
    // 97: the name's hash, the mode, the tween and the command's time.
    EXPECT_EQ(U32(got[0].data, 0), Tavik_GetHashID("walk"));
    EXPECT_EQ(U32(got[0].data, 4), 5u);
    EXPECT_EQ(F32(got[0].data, 8), 0.25f);
    EXPECT_EQ(F32(got[0].data, 12), 2.5f);
    // 98: hash, mode, weight, tween (no time).
    EXPECT_EQ(U32(got[1].data, 0), Tavik_GetHashID("idle"));
    EXPECT_EQ(U32(got[1].data, 4), 6u);
    EXPECT_EQ(F32(got[1].data, 8), 0.75f);
    EXPECT_EQ(F32(got[1].data, 12), 0.5f);
    // 99: an s16 index (here -2) and two zero bytes, then mode, tween, from, to.
    EXPECT_EQ(got[2].data, (Bytes{0xFF, 0xFE, 0, 0, 0, 0, 0, 7, 0x3E, 0, 0, 0, 0x3E, 0x80, 0, 0, 0x3F, 0x40, 0, 0}));
    // 100: index, zero bytes, mode, weight, tween, from, to.
    EXPECT_EQ(U16(got[3].data, 0), 1);
    EXPECT_EQ(U16(got[3].data, 2), 0);
    EXPECT_EQ(U32(got[3].data, 4), 8u);
    EXPECT_EQ(F32(got[3].data, 8), 0.5f);
    EXPECT_EQ(F32(got[3].data, 12), 0.25f);
    EXPECT_EQ(F32(got[3].data, 16), 0.5f);
    EXPECT_EQ(F32(got[3].data, 20), 1.0f);
    // 26: both bits, the sequence and the speed.
    EXPECT_EQ(U32(got[4].data, 0), 0xC0000000u);
    EXPECT_EQ(U32(got[4].data, 4), 4u);
    EXPECT_EQ(F32(got[4].data, 8), 2.0f);
    EXPECT_EQ(got[5].data, (Bytes{0, 0, 0, 11, 0, 0, 0, 0xA1, 0, 0, 0, 0xB1}));
    // Here the index -1 goes out as a signed 32-bit number, hence four bytes of FF; message 99
    // sends its index in two bytes.
    EXPECT_EQ(got[6].data, (Bytes{0, 0, 0, 12, 0, 0, 0, 0xA2, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1}));
    EXPECT_EQ(U32(got[7].data, 8), 777u);
    EXPECT_EQ(U32(got[8].data, 8), 888u);
    EXPECT_EQ(got[9].data, (Bytes{0, 0, 0, 15}));
}

TEST_F(Twins, ShapeAndCameraUpdatesAreLaidOutByteByByte) {
    Recorder* const recorder = new Recorder(4323);
    m_pxScene->SetFlags(Tavik_Cutscene::kFlagWidescreenBars);
    Tavik_ServerEntity_ServerCutsceneActorShape* const shape =
        new Tavik_ServerEntity_ServerCutsceneActorShape(m_pxActor, 0xCAFE, 4323);
    shape->MakeClientUpdateMessage();
    shape->ForgetActor();
    ASSERT_EQ(recorder->m_xReceived.size(), 1u);
    const Received& update = recorder->m_xReceived[0];
    EXPECT_EQ(update.id, 106);
    // The 40 bytes are two hashes (8), position (12), quaternion (16) and cutscene time (4).
    // Offset 16 is therefore the position's z, and 24 and 32 are the quaternion's y and w.
    ASSERT_EQ(update.data.size(), 40u);
    EXPECT_EQ(U32(update.data, 0), Tavik_GetHashID("twins"));
    EXPECT_EQ(U32(update.data, 4), 0xCAFEu);
    EXPECT_EQ(F32(update.data, 16), 3.0f);
    EXPECT_NEAR(F32(update.data, 24), 0.70710678f, 1e-6f);
    EXPECT_NEAR(F32(update.data, 32), 0.70710678f, 1e-6f);
    EXPECT_EQ(F32(update.data, 36), m_pxScene->GetCurrentTime());

    // The camera's entity takes a GUID of its own: its twin is made from its first update.
    m_pxScene->Initialise();
    // Both cameras live on the stack, so the entities must forget them and the scene must finish
    // before this test body ends.
    Tavik_ServerCutscene_Actor_Camera first(m_pxScene);
    Tavik_ServerCutscene_Actor_Camera second(m_pxScene);
    first.SetPositionAndOrientation(Tavik_Vector_3(5.0f, 0.0f, 0.0f), Tavik_Matrix_3x3());
    first.SetFieldOfView(60.0f);
    second.SetPositionAndOrientation(Tavik_Vector_3(0.0f, 7.0f, 0.0f), QuarterTurn());
    second.SetFieldOfView(40.0f);
    // Works because the scene was initialised above; a cutscene that is not playing refuses an
    // active camera.
    ASSERT_TRUE(m_pxScene->SetActiveCamera(&first));
    // Built with the first camera, yet its updates describe whichever camera the scene has active;
    // the cut below relies on that.
    auto* const camera = new Tavik_ServerEntity_ServerCutsceneActorCamera(&first);
    camera->MakeClientUpdateMessage();
    auto* const twin = dynamic_cast<Tavik_ClientEntity_ServerCutsceneActorCamera*>(
        Tavik_Entity_Client::s_xList.FindObject(camera->GetGuid()));
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetClassification(), 12);
    EXPECT_EQ(twin->GetCurrentPosition(), Tavik_Vector_3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(twin->GetFieldOfView(), 60.0f);
    EXPECT_TRUE(twin->IsWidescreen());
    // A cut: the same entity and twin follow the newly active camera.
    ASSERT_TRUE(m_pxScene->SetActiveCamera(&second));
    camera->MakeClientUpdateMessage();
    EXPECT_EQ(Tavik_Entity_Client::s_xList.FindObject(camera->GetGuid()), twin);
    EXPECT_EQ(twin->GetCurrentPosition(), Tavik_Vector_3(0.0f, 7.0f, 0.0f));
    EXPECT_EQ(twin->GetFieldOfView(), 40.0f);
    // Message 84's last three bytes are left zero.
    auto* const recorded = new Tavik_ServerEntity_ServerCutsceneActorCamera(&second);
    // Takes the new entity's GUID before its first update, so the bytes are kept here and no
    // second twin is made.
    Recorder* const cameraRecorder = new Recorder(recorded->GetGuid());
    camera->ForgetActor();
    recorded->MakeClientUpdateMessage();
    recorded->ForgetActor();
    ASSERT_EQ(cameraRecorder->m_xReceived.size(), 1u);
    EXPECT_EQ(cameraRecorder->m_xReceived[0].classification, 12);
    const Bytes& view = cameraRecorder->m_xReceived[0].data;
    ASSERT_EQ(view.size(), 36u);
    EXPECT_EQ(F32(view, 28), 40.0f);
    EXPECT_EQ(view[32], 1);
    EXPECT_EQ(Bytes(view.begin() + 33, view.end()), (Bytes{0, 0, 0}));
    m_pxScene->Finish();
}

TEST_F(Twins, TheFirstUpdateMakesTheTwinAndLaterOnesMoveIt) {
    Tavik_ServerEntity_ServerCutsceneActorHierarchy* const entity = Reporting(5000);
    entity->MakeClientUpdateMessage();
    Tavik_ClientEntity_ServerCutsceneActorHierarchy* const twin = Twin(5000);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetCutscene(), m_pxScene);
    EXPECT_EQ(twin->GetCurrentPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    m_pxActor->SetPositionAndOrientation(Tavik_Vector_3(4.0f, 5.0f, 6.0f), Tavik_Matrix_3x3());
    entity->MakeClientUpdateMessage();
    EXPECT_EQ(Twin(5000), twin);
    EXPECT_EQ(twin->GetCurrentPosition(), Tavik_Vector_3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(twin->GetLastServerTime(), m_pxScene->GetCurrentTime());
    entity->ForgetActor();
}

TEST_F(Twins, AttachmentsComeAndGoByIdUpToSixtyFour) {
    Tavik_ServerEntity_ServerCutsceneActorHierarchy* const entity = Entity(5001);
    entity->MakeClientUpdateMessage();
    // Shares its GUID with the entity above and serves to create the twin. The commands then come
    // from the entity that forgot its actor and reach the twin through the shared GUID.
    Tavik_ServerEntity_ServerCutsceneActorHierarchy* const reporting = Reporting(5001);
    reporting->MakeClientUpdateMessage();
    reporting->ForgetActor();
    Tavik_ClientEntity_ServerCutsceneActorHierarchy* const twin = Twin(5001);
    ASSERT_NE(twin, nullptr);
    entity->AddAttachment_Shape(7, 0xA1, 0xB1);
    entity->AddAttachment_Entity(8, 0xA2, 31337);  // no such entity: classification 0
    // ID 7 is used a second time on purpose: an ID need not be unique, and removing 7 below takes
    // both entries and leaves 8 as the single one.
    entity->AddAttachment_Shape(7, 0xA3, 0xB2);
    ASSERT_EQ(twin->GetAttachmentCount(), 3);
    // Newest first.
    EXPECT_EQ(twin->GetFirstAttachment()->m_uMarkerHash, 0xA3u);
    EXPECT_EQ(static_cast<const Tavik_ServerCutscene_ClientAttachment_Entity*>(twin->GetFirstAttachment()->m_pxNext)
                  ->m_usClassification,
              0);
    entity->RemoveAttachment(7);
    ASSERT_EQ(twin->GetAttachmentCount(), 1);
    EXPECT_EQ(twin->GetFirstAttachment()->m_uId, 8u);
    // One attachment is already in the list, so not all of these 100 fit; those past the limit are
    // refused and the older ones stay, which is why ID 8 can still be removed afterwards.
    for (uint32_t id = 100; id < 200; ++id) {
        entity->AddAttachment_Shape(id, 0xA1, 0xB1);
    }
    EXPECT_EQ(twin->GetAttachmentCount(), Tavik_ClientEntity_ServerCutsceneActorHierarchy::kMaxAttachments);
    entity->RemoveAttachment(8);
    entity->AddAttachment_Shape(300, 0xA1, 0xB1);
    EXPECT_EQ(twin->GetFirstAttachment()->m_uId, 300u);
}

TEST_F(Twins, ACarriedTwinIgnoresItsOwnPosesAndIsCarriedOnce) {
    Tavik_ServerEntity_ServerCutsceneActorHierarchy* const carrier = Entity(5002);
    Tavik_ServerEntity_ServerCutsceneActorHierarchy* const first = Reporting(5002);
    first->MakeClientUpdateMessage();
    first->ForgetActor();
    Tavik_ServerEntity_ServerCutsceneActorHierarchy* const carried = Reporting(5003);
    carried->MakeClientUpdateMessage();
    Tavik_ClientEntity_ServerCutsceneActorHierarchy* const twin = Twin(5003);
    ASSERT_NE(twin, nullptr);
    carrier->AddAttachment_Actor(1, 0xA1, 5003);
    EXPECT_TRUE(twin->IsAttached());
    // The actor now stands at (9, 9, 9), but while the twin is carried the update must not move
    // it, so the check still finds (1, 2, 3).
    m_pxActor->SetPositionAndOrientation(Tavik_Vector_3(9.0f, 9.0f, 9.0f), Tavik_Matrix_3x3());
    carried->MakeClientUpdateMessage();
    EXPECT_EQ(twin->GetCurrentPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    // A second carrier is refused.
    carrier->AddAttachment_Actor(2, 0xA1, 5003);
    // The second attachment does join the list, first as the newest, but with no carried GUID.
    // Removing it must therefore leave the twin attached; the first attachment alone can release
    // it.
    EXPECT_EQ(static_cast<const Tavik_ServerCutscene_ClientAttachment_Actor*>(Twin(5002)->GetFirstAttachment())
                  ->m_uCarriedGuid,
              Tavik_ServerCutscene_ClientAttachment::kNoGuid);
    carrier->RemoveAttachment(2);
    EXPECT_TRUE(twin->IsAttached());
    carrier->RemoveAttachment(1);
    EXPECT_FALSE(twin->IsAttached());
    // Free again, the twin follows the next update and takes the pose it had ignored.
    carried->MakeClientUpdateMessage();
    EXPECT_EQ(twin->GetCurrentPosition(), Tavik_Vector_3(9.0f, 9.0f, 9.0f));
    carried->ForgetActor();
}

TEST_F(Twins, ShortMessagesAndTwinsWithoutTheirCutsceneChangeNothing) {
    Tavik_ServerEntity_ServerCutsceneActorHierarchy* const entity = Reporting(5004);
    entity->MakeClientUpdateMessage();
    entity->ForgetActor();
    Tavik_ClientEntity_ServerCutsceneActorHierarchy* const twin = Twin(5004);
    ASSERT_NE(twin, nullptr);
    struct Short {
        uint16_t id;
        size_t size;
    };
    // Each size is one byte below the full size of its message. The handler still returns true, so
    // a short message counts as handled, but the twin stays as it was.
    const Short cases[] = {{96, 59}, {97, 15}, {98, 15}, {99, 19}, {100, 23}, {26, 11},
                           {101, 11}, {102, 15}, {103, 11}, {104, 11}, {105, 3}, {84, 35}};
    for (const Short& row : cases) {
        EXPECT_TRUE(Deliver(twin, row.id, Bytes(row.size, 0x11))) << row.id;
    }
    EXPECT_EQ(twin->GetAttachmentCount(), 0);
    EXPECT_EQ(twin->GetCurrentPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    // Whole, they take effect.
    EXPECT_TRUE(Deliver(twin, 101, Bytes(12, 0x11)));
    EXPECT_EQ(twin->GetAttachmentCount(), 1);
    // Both messages are filled with the same byte, so the ID is 0x11111111 each time and the
    // removal finds the attachment just added.
    EXPECT_TRUE(Deliver(twin, 105, Bytes(4, 0x11)));
    EXPECT_EQ(twin->GetAttachmentCount(), 0);

    // A twin whose cutscene is not loaded here follows poses but resolves and carries nothing.
    Tavik_Msg_ServerCutsceneActorHierarchy missing;
    missing.m_uCutsceneHash = 0x1234;
    Bytes data(missing.kDataSize);
    Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(missing.Write(writer));
    Tavik_Message message{};
    message.m_uSource = 5005;
    message.m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
    message.m_usID = missing.kMessageID;
    message.m_uSize = static_cast<uint32_t>(data.size());
    message.m_pData = data.data();
    // Goes through the entity system and not through Deliver, because there is no entity to call
    // yet: the delivery itself has to create it.
    ASSERT_TRUE(Tavik_Entity_System::DeliverMessageToClientEntity(&message));
    Tavik_ClientEntity_ServerCutsceneActorHierarchy* const inert = Twin(5005);
    ASSERT_NE(inert, nullptr);
    EXPECT_EQ(inert->GetCutscene(), nullptr);
    EXPECT_EQ(inert->GetAnimation(), nullptr);
    EXPECT_TRUE(Deliver(inert, 101, Bytes(12, 0x11)));
    EXPECT_TRUE(Deliver(inert, 97, Bytes(16, 0x11)));
    EXPECT_EQ(inert->GetAttachmentCount(), 0);
    EXPECT_FALSE(inert->GetMarkerPosAndOri(0x11, nullptr, nullptr));
    inert->Render();
}

// The commands on a twin with a skin: secondary animations always auto-remove (mode 0x8), a primary
// change starts at the command's time less the twin's last drawn time.
TEST_F(Twins, CommandsPlayOnTheTwinsAnimation) {
    // The skin and the clips are registered before the first update because the twin already has
    // its animation once that update has arrived. Their names match the entries in the scene's
    // name tables.
    animation_play_test::AnimationRegistryTest::MakeSkin("soldier", 2);
    animation_play_test::AnimationRegistryTest::MakeClip("idle", 1.0f, 0.0f, 2);
    animation_play_test::AnimationRegistryTest::MakeClip("walk", 1.0f, 0.0f, 2);
    ASSERT_TRUE(m_pxScene->m_xSkinNames.Resize(1));
    m_pxScene->m_xSkinNames.m_pxEntries[0].Set("soldier");
    auto* const entity = new Tavik_ServerEntity_ServerCutsceneActorHierarchy(m_pxActor, 0, 0, 1, 0.0f, 5010);
    entity->MakeClientUpdateMessage();
    Tavik_ClientEntity_ServerCutsceneActorHierarchy* const twin = Twin(5010);
    ASSERT_NE(twin, nullptr);
    Tavik_Animation* const animation = twin->GetAnimation();
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->GetPrimaryStatus(), nullptr);
    EXPECT_EQ(animation->GetPrimaryStatus()->GetAnim()->m_xName.GetTextOrEmpty(), std::string("idle"));

    // Both secondary commands give mode 0, so the auto-remove flag found below was added on the
    // way and not asked for here.
    entity->PlaySecondaryAnimation(1, 0.0f, 0, 0.5f, 0.3f);
    entity->PlaySecondaryAnimationToPos(0, 0.0f, 0.0f, 0.5f, 0, 1.0f, 0.2f);
    int secondaries = 0;
    for (const Tavik_AnimationStatus* status = animation->GetStatusList(); status != nullptr; status = status->m_pxNext) {
        if (status->IsPrimary()) {
            continue;
        }
        ++secondaries;
        EXPECT_NE(status->m_uFlags & Tavik_AnimationStatus::FLAG_AUTO_REMOVE, 0u);
        EXPECT_TRUE(status->GetTweenDuration() == 0.3f || status->GetTweenDuration() == 0.2f);
    }
    EXPECT_EQ(secondaries, 2);

    entity->ChangeAnimation(1, 2.0f, 1, 0.0f);
    ASSERT_NE(animation->GetPrimaryStatus(), nullptr);
    EXPECT_EQ(animation->GetPrimaryStatus()->GetAnim()->m_xName.GetTextOrEmpty(), std::string("walk"));
    // The twin has not been drawn yet, so its last drawn time is 0 and the whole command time is
    // left as the delay: 2.0 - 0 = 2.0.
    EXPECT_EQ(animation->GetPrimaryStatus()->GetTimeDelay(), 2.0f);
    entity->ForgetActor();
    // The twin goes before the skins and clips are released, as its animation still refers to
    // them. TearDown would destroy it too late for that.
    Tavik_Entity_System::DestroyAllEntities();
    Tavik_Animation_System::s_xHandler.ReleaseAll();
}

// The track speed comes from another machine: a finite one sets the animation's pace, one that is no
// number refuses the whole update, its pace and its cutscene time alike.
TEST_F(Twins, AnUpdateWhoseTrackSpeedIsNoNumberIsRefusedWhole) {
    animation_play_test::AnimationRegistryTest::MakeSkin("soldier", 2);
    Tavik_Hierarchy_Anim* const clip = animation_play_test::AnimationRegistryTest::MakeClip("idle", 1.0f, 0.0f, 2);
    ASSERT_NE(clip, nullptr);
    clip->m_fSpeed = 2.0f;
    ASSERT_TRUE(m_pxScene->m_xSkinNames.Resize(1));
    m_pxScene->m_xSkinNames.m_pxEntries[0].Set("soldier");
    auto* const entity = new Tavik_ServerEntity_ServerCutsceneActorHierarchy(m_pxActor, 0, 0, 1, 0.0f, 5040);
    entity->MakeClientUpdateMessage();
    entity->ForgetActor();
    Tavik_ClientEntity_ServerCutsceneActorHierarchy* const twin = Twin(5040);
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(twin->GetAnimation(), nullptr);
    const Tavik_AnimationStatus* const status = twin->GetAnimation()->GetPrimaryStatus();
    ASSERT_NE(status, nullptr);

    Tavik_Msg_ServerCutsceneActorHierarchy update;
    update.m_uCutsceneHash = Tavik_GetHashID("twins");
    update.m_xOrientation = Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f);
    update.m_fTrackSpeed = 4.0f;
    // Packs the update into a message of its own and gives it to the twin directly. HandleMessage
    // must return true even for an update that is refused. A failed ASSERT in here leaves the
    // lambda, not the test.
    const auto send = [&](float speed, float time) {
        update.m_fTrackSpeed = speed;
        update.m_fCutsceneTime = time;
        Bytes data(Tavik_Msg_ServerCutsceneActorHierarchy::kDataSize);
        Tavik_Message message{};
        message.m_usID = Tavik_Msg_ServerCutsceneActorHierarchy::kMessageID;
        message.m_pData = data.data();
        message.m_uSize = static_cast<uint32_t>(data.size());
        ASSERT_TRUE(Tavik_MessageData::Write(update, message));
        EXPECT_TRUE(twin->HandleMessage(&message));
    };
    // Sets the baseline: a pace from speed 4 and a server time of 1. A refused update must leave
    // both, so a server time of 2 would show that part of it was taken.
    send(4.0f, 1.0f);
    const float paced = status->GetDuration();
    EXPECT_GT(paced, 0.0f);
    EXPECT_TRUE(std::isfinite(paced));
    for (const float speed : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(speed);
        send(speed, 2.0f);
        EXPECT_EQ(status->GetDuration(), paced);
        EXPECT_EQ(twin->GetLastServerTime(), 1.0f) << "the whole update is refused";
    }
    // Twice the speed halves the duration, and the refused updates before it do not keep a good
    // one from being taken.
    send(8.0f, 3.0f);
    EXPECT_FLOAT_EQ(status->GetDuration(), paced * 0.5f);
    Tavik_Entity_System::DestroyAllEntities();
    Tavik_Animation_System::s_xHandler.ReleaseAll();
}

// While the server's track stands still the twin adds its primary animation's movement, turned by its
// orientation, once a frame: the same offset a client-only actor adds, not the posed root bone's place.
TEST_F(Twins, AStandingTwinAddsItsAnimationsMovementOnceAFrame) {
    animation_play_test::AnimationRegistryTest::MakeSkin("soldier", 2);
    animation_play_test::AnimationRegistryTest::MakeWalkingClip("idle", 2, Tavik_Vector_3(0.0f, 0.0f, 2.0f));
    ASSERT_TRUE(m_pxScene->m_xSkinNames.Resize(1));
    m_pxScene->m_xSkinNames.m_pxEntries[0].Set("soldier");
    auto* const entity = new Tavik_ServerEntity_ServerCutsceneActorHierarchy(m_pxActor, 0, 0, 1, 0.0f, 5030);
    entity->MakeClientUpdateMessage();
    Tavik_ClientEntity_ServerCutsceneActorHierarchy* const twin = Twin(5030);
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(twin->GetAnimation(), nullptr);
    // The movement is added once per frame number, so the test advances the frame by hand to let
    // the twin add it.
    ++Tavik_Timers::s_uFrameNumber;
    // The quarter turn takes the clip's (0, 0, 2) to (2, 0, 0).
    const Tavik_Vector_3 moved(3.0f, 2.0f, 3.0f);
    EXPECT_EQ(twin->GetCurrentPosition(), moved);
    EXPECT_EQ(twin->GetCurrentPosition(), moved);  // asked again in the same frame: added once
    // The next pose from the server starts again from the server's position.
    entity->MakeClientUpdateMessage();
    // The offset (2, 0, 0) is added to the fresh (1, 2, 3) again. Had the earlier result been kept
    // as the base, x would be 5.
    ++Tavik_Timers::s_uFrameNumber;
    EXPECT_EQ(twin->GetCurrentPosition(), moved);

    // A twin made while the track moved (or with root motion off) keeps the server's position alone.
    m_pxActor->SetRootMotionOff(true);
    // Needs a GUID of its own, since a twin for 5030 already exists and this check wants one made
    // with root motion off from the start.
    auto* const still = new Tavik_ServerEntity_ServerCutsceneActorHierarchy(m_pxActor, 0, 0, 1, 0.0f, 5032);
    still->MakeClientUpdateMessage();
    ASSERT_NE(Twin(5032), nullptr);
    ++Tavik_Timers::s_uFrameNumber;
    EXPECT_EQ(Twin(5032)->GetCurrentPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    still->ForgetActor();
    entity->ForgetActor();
    Tavik_Entity_System::DestroyAllEntities();
    Tavik_Animation_System::s_xHandler.ReleaseAll();
}

// The track speed and the root-motion flag are read at the cutscene's time, the clock the twin runs on,
// even when the actor's own time stands still.
TEST_F(Twins, TheTrackSpeedIsReadAtTheCutscenesTime) {
    auto* const track = new Tavik_Cutscene_Track();
    const Tavik_Vector_3 points[] = {{0, 0, 0}, {12, 0, 0}};
    ASSERT_TRUE(track->SetPoints(2, points));
    track->m_pfTimes[1] = 10.0f;
    ASSERT_TRUE(track->AllocatePauses());
    track->m_pfPauses[0] = 4.0f;  // waits at the start for four seconds, then covers 12 in 6
    track->CalculateLengths();
    ASSERT_TRUE(m_pxActor->AllocateTracks(1));
    ASSERT_TRUE(m_pxActor->AddTrack(track));
    Recorder* const recorder = new Recorder(5031);
    m_pxScene->Initialise();
    const struct {
        const char* name;
        float cutsceneTime;
        float speed;
        uint32_t flags;
    } rows[] = {{"waiting", 1.0f, 0.0f, 0x3u}, {"moving", 5.0f, 2.0f, 0x2u}};
    float now = 0.0f;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Update takes a step, not a time, hence the difference from the last row. At 1 the pause
        // still holds, so the speed is 0 and the root motion bit is set; at 5 the track covers 12
        // / (10 - 4) = 2 per second and the bit is gone.
        m_pxScene->Update(row.cutsceneTime - now);
        now = row.cutsceneTime;
        // Confirms that the actor's own clock did not move with the scene; if it had, the test
        // could not tell which of the two was read.
        ASSERT_EQ(m_pxActor->GetTime(), 0.0f);
        Tavik_ServerEntity_ServerCutsceneActorHierarchy* const entity = Reporting(5031);
        entity->MakeClientUpdateMessage();
        entity->ForgetActor();
        ASSERT_FALSE(recorder->m_xReceived.empty());
        const Bytes& update = recorder->m_xReceived.back().data;
        EXPECT_NEAR(F32(update, 48), row.speed, 1e-4f);
        EXPECT_EQ(F32(update, 52), row.cutsceneTime);
        EXPECT_EQ(U32(update, 16), row.flags);
    }
    m_pxScene->Finish();
}

// The server actor's texture hash reaches the twin in its first update; the twin's model draws with that
// texture, the cutscene's own client actor likewise, and a hash of 0 or of no loaded texture keeps the
// skin's own.
TEST_F(Twins, TwinsAndClientActorsWearTheTextureOfANonZeroHash) {
    Tavik_Texture_Management::Initialise();
    animation_play_test::AnimationRegistryTest::MakeSkin("soldier", 2);
    ASSERT_TRUE(m_pxScene->m_xSkinNames.Resize(1));
    m_pxScene->m_xSkinNames.m_pxEntries[0].Set("soldier");
    Tavik_Texture_Management::AddTextureWithResetGroup("soldier_plain.tpl", 3, nullptr);
    const int32_t blue = Tavik_Texture_Management::AddTextureWithResetGroup("soldier_blue.tpl", 3, nullptr);
    ASSERT_GT(blue, 0);
    const struct {
        const char* name;
        uint32_t textureHash;
        int32_t expected;
    } rows[] = {
        {"a loaded texture", Tavik_Texture_Management::GetHashIDFromIndex(blue), blue},
        {"no texture", 0u, -1},
        {"a texture not loaded", Tavik_GetHashID("soldier_red"), -1},
    };
    // A new GUID for each row makes a new twin each time; with the same GUID the update would
    // reach the twin of the row before.
    uint32_t guid = 5020;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_pxActor->m_uTextureHash = row.textureHash;
        auto* const entity = new Tavik_ServerEntity_ServerCutsceneActorHierarchy(m_pxActor, 0, -1, 1, 0.0f, guid);
        entity->MakeClientUpdateMessage();
        Tavik_ClientEntity_ServerCutsceneActorHierarchy* const twin = Twin(guid);
        ASSERT_NE(twin, nullptr);
        ASSERT_NE(twin->GetAnimation(), nullptr);
        // Here -1 means that no replacement texture is set, so the skin's own stays in use.
        EXPECT_EQ(twin->GetAnimation()->GetSkinTexture(), row.expected);
        entity->ForgetActor();
        ++guid;

        Tavik_ClientCutscene_Actor_Hierarchy local(m_pxScene);
        // The client's own actor takes the same inputs as plain fields and has its animation after
        // Initialise, so they must be filled in before that call.
        local.m_iSkinIndex = 0;
        local.m_uTextureHash = row.textureHash;
        local.Initialise();
        ASSERT_NE(local.GetAnimation(), nullptr);
        EXPECT_EQ(local.GetAnimation()->GetSkinTexture(), row.expected);
    }
    // The twins are destroyed before the skins they use, and the textures are shut down after
    // both.
    Tavik_Entity_System::DestroyAllEntities();
    Tavik_Animation_System::s_xHandler.ReleaseAll();
    Tavik_Texture_Management::Shutdown();
}

}  // namespace Tavik_ServerCutsceneActorTwins_test_scope
}  // namespace
