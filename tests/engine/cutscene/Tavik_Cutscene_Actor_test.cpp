/*
 * Tests cutscene actors from stored record to playback. Most tests build a chunk stream in memory
 * with the writers, let the registered readers turn it into a scene, look that scene up by the
 * hash of its name, and then drive it through Initialise, Update and Finish; the others put actors
 * and tracks together by hand. Order in the stream carries meaning: a track or attachment record
 * belongs to the actor record written before it, and actor indices follow the order of writing.
 * The systems involved keep static state, so the fixture sets them up and takes them down around
 * each test.
 */
#include "engine/cutscene/Tavik_Cutscene_Actor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Camera.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Shape.h"
#include "engine/cutscene/Tavik_Cutscene_Attachment_Kinds.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorHierarchy.h"
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_DepthOfField_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tests/engine/cutscene/CutsceneTestSupport.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/WordBytes.h"

namespace {
namespace Tavik_Cutscene_Actor_test_scope {

using namespace cutscene_test;
using chunk_test::ReadChunks;
using tools::ChunkWriter;
using tools::CutsceneWriter;

class CutsceneActors : public CutsceneTest {
protected:
    // The base fixture comes first, then the classified lists, then the entity system. The chunk
    // readers must be registered before a test calls ReadChunks, or the cutscene records would
    // find no reader.
    void SetUp() override {
        CutsceneTest::SetUp();
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        Tavik_Chunk_Cutscene::RegisterReaders();
    }
    // Entities are destroyed while the entity system and the classified lists still exist. The
    // lists were set up before the entity system and go after it.
    void TearDown() override {
        CutsceneTest::TearDown();
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Entity_System::Reset();
        Tavik_ClassifiedList_System::Shutdown();
    }
    // A cutscene chunk with room for the given actors, then what the caller writes.
    static void BeginScene(ChunkWriter& writer, const char* name, int32_t actors, bool server = false) {
        // Writes only the cutscene record itself. The caller must follow it with the actors it
        // announced and then Terminator. The tables hold one skin and one animation, both with id
        // 0, which is what the .skin = 0 and .animation = 0 of the actor records refer to.
        CutsceneWriter::Cutscene scene;
        scene.name = name;
        scene.actorCount = actors;
        scene.serverFlag = server ? 1 : 0;
        scene.skins.entries = {{0, "skin"}};
        scene.animations.entries = {{0, "walk"}};
        CutsceneWriter::WriteCutscene(writer, scene);
    }
    // Looks the scene up by the hash of the name given to BeginScene, so both must be spelled
    // alike. The pointer is null when no such scene was read.
    static Tavik_Cutscene* Scene(const char* name) {
        return Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID(name));
    }
    // Builds a straight two-point track along x that reaches fromX at time start and toX at time
    // end. Line(20, 30, 2, 3) is therefore at x = 25 at time 2.5.
    static CutsceneWriter::Track Line(float fromX, float toX, float start, float end) {
        CutsceneWriter::Track track;
        track.points = {{fromX, 0, 0}, {toX, 0, 0}};
        track.times = {start, end};
        return track;
    }
};

TEST_F(CutsceneActors, ActorRecordsReadTheFieldsOfTheirVersion) {
    ChunkWriter writer;
    // The announced count matches the six actor records below. They carry non-default values even
    // where their version has no such field, so a reader that took a field too early would show
    // it.
    BeginScene(writer, "records", 6);
    CutsceneWriter::WriteActorChunk(writer, {.version = 4, .kind = 1, .name = "Target", .twinGuid = 5, .boundGuid = 6, .flags = 1});
    CutsceneWriter::WriteActorChunk(writer, {.version = 13, .kind = 1, .name = "v13", .twinGuid = 5, .boundGuid = 6, .flags = 1});
    CutsceneWriter::WriteActorChunk(writer, {.version = 14, .kind = 3, .name = "v14", .twinGuid = 5, .boundGuid = 6,
                                             .flags = 1, .shapeHash = 77, .shapeFlags = 0});
    CutsceneWriter::WriteActorChunk(writer, {.version = 11, .kind = 0, .name = "oldCamera"});
    CutsceneWriter::WriteActorChunk(writer, {.version = 9, .kind = 3, .name = "oldShape", .shapeHash = 3});
    CutsceneWriter::WriteActorChunk(writer, {.version = 11, .kind = 2, .name = "oldSkin", .skin = 0, .animation = 0,
                                             .mode = 0x40000001u, .start = 0.5f, .attachmentCount = 2, .renderFlags = 2,
                                             .textureHash = 9});
    writer.Terminator();
    // Seven results: one for the cutscene record and six for the actors.
    EXPECT_EQ(ReadChunks(writer), std::vector<bool>(7, true));
    Tavik_Cutscene* const scene = Scene("records");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->GetActorCount(), 6);
    // Version 4 yields neither the guids nor the flags. The written 5, 6 and 1 are ignored, and
    // the actor has 999, 999 and 0 instead.
    const Tavik_Cutscene_Actor* const v4 = scene->GetActor(0);
    EXPECT_EQ(v4->m_uTwinGuid, 999u);
    EXPECT_EQ(v4->m_uEntityGuid, 999u);
    EXPECT_EQ(v4->m_uFlags, 0u);
    // Version 13 has the twin guid and the flags but not yet the bound guid, which stays at 999
    // although 6 was written. Version 14, checked next, is the one that reads it.
    const Tavik_Cutscene_Actor* const v13 = scene->GetActor(1);
    EXPECT_EQ(v13->m_uTwinGuid, 5u);
    EXPECT_EQ(v13->m_uEntityGuid, 999u);
    EXPECT_EQ(v13->m_uFlags, 1u);
    auto* const v14 = static_cast<const Tavik_Cutscene_Actor_Shape*>(scene->GetActor(2));
    EXPECT_EQ(v14->m_uEntityGuid, 6u);
    EXPECT_EQ(v14->m_uShapeHash, 77u);
    EXPECT_EQ(v14->m_uShapeFlags, 0u);
    // A camera older than version 12 looks at the first camera target already read.
    auto* const camera = static_cast<const Tavik_Cutscene_Actor_Camera*>(scene->GetActor(3));
    EXPECT_STREQ(camera->m_xTargetName.GetText(), "Target");
    EXPECT_FLOAT_EQ(camera->m_fInitialFieldOfView, 1.3089969f);
    // The version 9 shape record sets no shape flags, yet the actor ends up with 1. The version 14
    // record above wrote an explicit 0 and kept it, so the 1 is a default for old records and not
    // a value forced on all shapes.
    EXPECT_EQ(static_cast<const Tavik_Cutscene_Actor_Shape*>(scene->GetActor(4))->m_uShapeFlags, 1u);
    auto* const skin = static_cast<const Tavik_Cutscene_Actor_Hierarchy*>(scene->GetActor(5));
    EXPECT_EQ(skin->m_uAnimationMode, 0x40000001u);
    EXPECT_EQ(skin->m_uRenderFlags, 2u);
    EXPECT_EQ(skin->m_uTextureHash, 9u);
    // The record announced two attachments and none followed, so the slots made for them are still
    // free.
    EXPECT_TRUE(skin->HasFreeAttachmentSlot());
    // Sizes: 12 plus the name for every actor, plus each kind's own.
    EXPECT_EQ(v4->GetChunkSize(), 12u + 8u);
    // Names count with their terminator, rounded up to a multiple of four. "Target" takes 7 bytes
    // and so 8, "v14" takes exactly 4, and "oldCamera" takes 10 and so 12. The last 8 in the
    // camera's sum is its target's name, "Target", which is stored as well.
    EXPECT_EQ(v14->GetChunkSize(), 12u + 4u + 8u);
    EXPECT_EQ(camera->GetChunkSize(), 12u + 12u + 4u + 8u);
    EXPECT_EQ(skin->GetChunkSize(), 12u + 8u + 28u);
}

// The counterpart of the old camera in the test before: here no camera target precedes the camera,
// so the search finds nothing and a fixed name is used.
TEST_F(CutsceneActors, ACameraWithoutATargetActorLooksAtTheDefaultName) {
    ChunkWriter writer;
    BeginScene(writer, "lonely", 1);
    CutsceneWriter::WriteActorChunk(writer, {.version = 11, .kind = 0, .name = "cam"});
    writer.Terminator();
    ReadChunks(writer);
    auto* const camera = static_cast<const Tavik_Cutscene_Actor_Camera*>(Scene("lonely")->GetActor(0));
    EXPECT_STREQ(camera->m_xTargetName.GetText(), "Camera Target");
}

TEST_F(CutsceneActors, TrackRecordsByVersionAndTheMalformedOnes) {
    ChunkWriter writer;
    BeginScene(writer, "tracks", 1);
    // Nine tracks are announced and nine written, but three of them are refused. The track count
    // checked at the end is the number accepted, not the number announced.
    CutsceneWriter::WriteActorChunk(writer, {.kind = 0, .trackCount = 9, .name = "cam"});
    auto v6WithPauses = Line(0, 10, 0, 4);
    v6WithPauses.version = 6;
    v6WithPauses.chunkFlags = 1;
    v6WithPauses.pauses = {2.0f, 0.0f};
    CutsceneWriter::WriteTrack(writer, v6WithPauses);
    auto v6Without = Line(0, 10, 0, 4);
    // The same version without the flag bit: no pauses are read, and the track's pause pointer
    // stays null instead of pointing at zeros.
    v6Without.version = 6;
    CutsceneWriter::WriteTrack(writer, v6Without);
    // Embedded version 6 in a version 7 chunk: the header's flag bit decides.
    auto v7AsV6 = Line(0, 10, 0, 4);
    v7AsV6.trackVersion = 6;
    v7AsV6.chunkFlags = 1;
    v7AsV6.pauses = {1.0f, 0.0f};
    CutsceneWriter::WriteTrack(writer, v7AsV6);
    auto wrongPauses = Line(0, 10, 0, 4);
    // One pause for two points. The pauses must match the points one for one, so the record is
    // refused.
    wrongPauses.pauses = {1.0f};
    CutsceneWriter::WriteTrack(writer, wrongPauses);
    auto negative = Line(0, 10, 0, 4);
    // A negative count, and below it a count far beyond the data of two points, must fail the
    // record instead of being used as a size to read or allocate.
    negative.pointCount = -1;
    CutsceneWriter::WriteTrack(writer, negative);
    auto huge = Line(0, 10, 0, 4);
    huge.pointCount = 1000000;
    CutsceneWriter::WriteTrack(writer, huge);
    // No points at all is valid, unlike the three records before it: the track is kept with a
    // point count of 0.
    CutsceneWriter::Track empty;
    CutsceneWriter::WriteTrack(writer, empty);
    auto v5 = Line(0, 10, 0, 4);
    v5.version = 5;
    CutsceneWriter::WriteTrack(writer, v5);
    // An older embedded version in a version 7 chunk: the chunk's version says no default flags.
    auto v7AsV5 = Line(0, 10, 0, 4);
    v7AsV5.trackVersion = 5;
    CutsceneWriter::WriteTrack(writer, v7AsV5);
    writer.Terminator();
    // The first two results are the cutscene and the camera. Then come the nine tracks in writing
    // order: three accepted, the three malformed ones refused, three accepted. A refused record
    // does not stop the ones after it from being read.
    EXPECT_EQ(ReadChunks(writer), (std::vector<bool>{true, true, true, true, true, false, false, false, true, true, true}));
    const Tavik_Cutscene_Actor* const camera = Scene("tracks")->GetActor(0);
    ASSERT_EQ(camera->GetTrackCount(), 6);
    // Camera tracks of chunks older than version 6 keep their vertical direction.
    EXPECT_EQ(camera->GetTrack(4)->m_uTrackFlags, 0x8u);
    // Refused tracks take no index, so the accepted ones are numbered 0 to 5: index 3 is the empty
    // track, 4 the version 5 chunk and 5 the version 7 chunk holding a version 5 track. Index 4
    // gets the default flag and index 5 does not, although their embedded data are equally old.
    EXPECT_EQ(camera->GetTrack(5)->m_uTrackFlags, 0u);
    const Tavik_Cutscene_Track* const first = camera->GetTrack(0);
    ASSERT_NE(first->m_pfPauses, nullptr);
    EXPECT_FLOAT_EQ(first->m_pfPauses[0], 2.0f);
    EXPECT_EQ(first->m_uTrackFlags, 0u);
    EXPECT_EQ(camera->GetTrack(1)->m_pfPauses, nullptr);
    ASSERT_NE(camera->GetTrack(2)->m_pfPauses, nullptr);
    EXPECT_FLOAT_EQ(camera->GetTrack(2)->m_pfPauses[0], 1.0f);
    EXPECT_EQ(camera->GetTrack(3)->GetNumberOfPoints(), 0);
    EXPECT_NEAR(first->GetTotalLength(), 10.0f, 1e-3f);
}

TEST_F(CutsceneActors, AttachmentRecordsByKindAndVersion) {
    ChunkWriter writer;
    BeginScene(writer, "attached", 2);
    // Six slots are announced. The six attachments that follow use one of each kind from 0 to 5,
    // and a seventh finds no slot left.
    CutsceneWriter::WriteActorChunk(writer, {.kind = 2, .name = "soldier", .skin = 0, .attachmentCount = 6});
    CutsceneWriter::WriteAttachment(writer, {.version = 0, .kind = 1, .name = "hand", .kindFields = tools::WordBytes({42})});
    CutsceneWriter::WriteAttachment(writer, {.kind = 0, .name = "back", .id = 2, .kindFields = tools::WordBytes({0, 0})});
    ChunkWriter actorName;
    actorName.String("crate");
    CutsceneWriter::WriteAttachment(writer, {.kind = 2, .name = "hand", .id = 3, .kindFields = actorName.Data()});
    CutsceneWriter::WriteAttachment(writer, {.kind = 3, .name = "hand", .id = 4, .kindFields = tools::WordBytes({5000})});
    CutsceneWriter::WriteAttachment(writer, {.kind = 4, .name = "eye", .id = 5, .kindFields = tools::WordBytes({0, 0, 0, 0, 1, 2})});
    CutsceneWriter::WriteAttachment(writer, {.kind = 5, .name = "hand", .id = 6, .kindFields = tools::WordBytes({0xABC})});
    CutsceneWriter::WriteAttachment(writer, {.kind = 5, .name = "full"});  // past the announced count
    CutsceneWriter::WriteActorChunk(writer, {.kind = 3, .name = "crate"});
    CutsceneWriter::WriteAttachment(writer, {.kind = 1, .name = "shape actors carry nothing"});
    writer.Terminator();
    // The cutscene, the soldier and its six attachments succeed. The seventh attachment fails for
    // lack of a slot, the crate is read normally after that failure, and the last attachment fails
    // because the current actor is now a shape.
    EXPECT_EQ(ReadChunks(writer), (std::vector<bool>{true, true, true, true, true, true, true, true, false, true, false}));
    auto* const soldier = static_cast<Tavik_Cutscene_Actor_Hierarchy*>(Scene("attached")->GetActor(0));
    ASSERT_EQ(soldier->GetAttachmentCount(), 6);
    const auto* const shape = static_cast<const Tavik_Cutscene_Attachment_Shape*>(soldier->GetAttachment(0));
    // A version 0 attachment comes out with id 0 and flags 1. Its shape hash is still taken from
    // the record.
    EXPECT_EQ(shape->m_uId, 0u);
    EXPECT_EQ(shape->m_uFlags, 1u);
    EXPECT_EQ(shape->m_uShapeHash, 42u);
    // The last term of each sum is the kind's own data: one word for the shape, entity and effect,
    // two words for kind 0, six for kind 4, and for kind 2 the name "crate", 6 bytes with its
    // terminator and so 8. "eye" fits into 4 bytes with its terminator where "hand" and "back"
    // need 8.
    const uint32_t sizes[] = {8 + 8 + 4 + 4, 8 + 8 + 4 + 8, 8 + 8 + 4 + 8, 8 + 8 + 4 + 4, 8 + 4 + 4 + 24, 8 + 8 + 4 + 4};
    const int32_t types[] = {1, 0, 2, 3, 4, 5};
    for (int32_t index = 0; index < 6; ++index) {
        EXPECT_EQ(soldier->GetAttachment(index)->GetType(), types[index]) << index;
        EXPECT_EQ(soldier->GetAttachment(index)->GetChunkSize(), sizes[index]) << index;
    }
    EXPECT_EQ(static_cast<const Tavik_Cutscene_Attachment_Entity*>(soldier->GetAttachment(3))->m_uEntityGuid, 5000u);
    EXPECT_EQ(static_cast<const Tavik_Cutscene_Attachment_PFX*>(soldier->GetAttachment(5))->m_uTemplateHash, 0xABCu);
}

// A fresh attachment's names have no storage: both written forms hold empty strings there, word for
// word the same, and the size they are measured at.
TEST_F(CutsceneActors, NamesWithoutStorageAreWrittenAsEmptyStrings) {
    // Attachments are made without an owning actor and without setting a name, and the test
    // deletes them itself at the end of each round.
    for (const int32_t type : {Tavik_Cutscene_Attachment::kTypeHierarchy, Tavik_Cutscene_Attachment::kTypeShape,
                               Tavik_Cutscene_Attachment::kTypeEntity, Tavik_Cutscene_Attachment::kTypeCorona,
                               Tavik_Cutscene_Attachment::kTypePFX}) {
        SCOPED_TRACE(type);
        Tavik_Cutscene_Attachment* const attachment = Tavik_Cutscene_Attachment::AllocateAttachment(nullptr, type);
        ASSERT_NE(attachment, nullptr);
        const uint32_t size = attachment->GetChunkSize();
        // The 0x55 filling shows up a byte that SaveToChunk skips, since it would then differ from
        // the stream's copy. The 8 spare bytes leave room for a small overrun, so that the cursor
        // check below can report it.
        std::vector<char> image(size + 8, 0x55);
        char* cursor = image.data();
        // The cursor is passed by reference and moved past what was written, so its distance from
        // the start must equal the size GetChunkSize announced.
        attachment->SaveToChunk(cursor);
        ASSERT_EQ(static_cast<uint32_t>(cursor - image.data()), size);
        Tavik_Chunk_Memory_Stream stream(1024);
        ASSERT_TRUE(attachment->WriteToChunkStream(stream));
        ASSERT_EQ(stream.GetPosition(), size);
        EXPECT_EQ(std::memcmp(stream.GetBuffer(), image.data(), size), 0);
        const uint8_t* const words = stream.GetBuffer();
        for (int32_t byte = 0; byte < 8; ++byte) {
            EXPECT_EQ(words[byte], 0) << "byte " << byte << ": an empty string, not the null marker";
        }
        delete attachment;
    }
}

// A level object on the server that notes each time a cutscene hides or shows it.
class HideableBody : public Tavik_ServerEntity_PhysicalObject {
public:
    // Tavik_Entity_Server is a virtual base, so this most derived class has to construct it, and
    // the guid given here is the one the entity gets.
    explicit HideableBody(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {}
    // Replaces the base behaviour entirely: calls are only recorded, in order, so that the test
    // can also notice a repeated or missing one.
    void HandleHideForCutscene(bool hide) override { m_xCalls.push_back(hide); }
    std::vector<bool> m_xCalls;
};

bool IgnoreMessage(Tavik_Message*) { return true; }

bool HiddenByCutscene(const Tavik_ClientEntity_PhysicalObject* entity) {
    // Tests the cutscene bit alone, so an entity that is invisible for another reason does not
    // count as hidden here.
    return (entity->GetInvisibleFlags() & Tavik_Entity_Renderable::kInvisibleCutscene) != 0;
}

// An actor hides the level object it stands in for while it plays and shows it at its end. A client
// object made after the cutscene started is hidden on the first update that finds it; one marked
// destroyed is not the actor's to hide. A server cutscene hides the server object.
TEST_F(CutsceneActors, TheBoundLevelEntityIsHiddenWhileTheActorPlays) {
    Tavik_Network::Initialise(false, true, &IgnoreMessage, &IgnoreMessage, 1, 1, 1, nullptr);
    Tavik_Cutscene* const scene = Make("binding", 10.0f, 1);
    auto* const actor = new Tavik_Cutscene_Actor_CameraTarget(scene);
    actor->m_uEntityGuid = 6100;
    ASSERT_TRUE(scene->AddActor(actor));

    // The next client object made takes this guid. It has to match the actor's entity guid, which
    // is the only link between the two.
    Tavik_Entity_System::NextClientGuid = 6100;
    auto* const present = new Tavik_ClientEntity_PhysicalObject();
    ASSERT_EQ(present->GetGuid(), 6100u);
    scene->Initialise();
    EXPECT_TRUE(HiddenByCutscene(present));
    EXPECT_FALSE(actor->IsHidePending());
    scene->Finish();
    EXPECT_FALSE(HiddenByCutscene(present));

    // Marked destroyed: as good as gone (the lists pass over it), the actor keeps looking.
    present->SetAsDestroyed();
    // The entity still exists with the right guid, but Initialise does not accept it and leaves
    // the hide pending, just as when there is no entity.
    scene->Initialise();
    EXPECT_FALSE(HiddenByCutscene(present));
    EXPECT_TRUE(actor->IsHidePending());
    scene->Finish();
    Tavik_Entity_System::DestroyAllEntities();

    // The guid is changed between two runs, while the scene is finished, because Initialise is
    // where the search for the entity starts. No entity has guid 6101 yet.
    actor->m_uEntityGuid = 6101;
    scene->Initialise();
    EXPECT_TRUE(actor->IsHidePending());
    scene->Update(0.1f);
    EXPECT_TRUE(actor->IsHidePending()) << "still not made";
    Tavik_Entity_System::NextClientGuid = 6101;
    auto* const late = new Tavik_ClientEntity_PhysicalObject();
    // Making the object does not hide it by itself; the pending hide is carried out by the next
    // Update of the scene.
    EXPECT_FALSE(HiddenByCutscene(late));
    scene->Update(0.1f);
    EXPECT_TRUE(HiddenByCutscene(late));
    EXPECT_FALSE(actor->IsHidePending());
    scene->Finish();
    EXPECT_FALSE(HiddenByCutscene(late));

    auto* const body = new HideableBody(6102);
    actor->m_uEntityGuid = 6102;
    // With the server flag set the same actor looks among the server's entities. Initialise must
    // give exactly one hide and Finish exactly one show.
    scene->SetServerFlag(true);
    scene->Initialise();
    scene->Finish();
    EXPECT_EQ(body->m_xCalls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(actor->IsHidePending());
    Tavik_Entity_System::DestroyAllEntities();
    Tavik_Network::Shutdown();
}

TEST_F(CutsceneActors, TrackedActorsStepBackFreezeAndStayUnplacedWithoutTracks) {
    ChunkWriter writer;
    BeginScene(writer, "steps", 3);
    // The walker's two tracks leave a gap from time 1 to time 2, and their positions do not join
    // either, so the position tells which track is in use.
    CutsceneWriter::WriteActorChunk(writer, {.kind = 1, .trackCount = 2, .name = "walker"});
    CutsceneWriter::WriteTrack(writer, Line(0, 10, 0, 1));
    CutsceneWriter::WriteTrack(writer, Line(20, 30, 2, 3));
    CutsceneWriter::WriteActorChunk(writer, {.kind = 1, .trackCount = 1, .name = "frozen", .flags = 1});
    CutsceneWriter::WriteTrack(writer, Line(0, 10, 0, 1));
    CutsceneWriter::WriteActorChunk(writer, {.kind = 2, .name = "trackless", .skin = -1});
    writer.Terminator();
    ReadChunks(writer);
    Tavik_Cutscene* const scene = Scene("steps");
    scene->Initialise();
    Tavik_Cutscene_Actor* const walker = scene->GetActor(0);
    // Update takes a step and not an absolute time. Time 2.5 is halfway through the second track,
    // 20 to 30, hence 25.
    walker->Update(2.5f);
    EXPECT_EQ(walker->GetCurrentTrackIndex(), 1);
    EXPECT_NEAR(walker->GetPosition().x, 25.0f, 1e-3f);
    // A negative step runs the actor backwards: 2.5 - 2.0 = 0.5, which lies in the first track, so
    // the track index must go down again and x is halfway from 0 to 10.
    walker->Update(-2.0f);
    EXPECT_EQ(walker->GetCurrentTrackIndex(), 0);
    EXPECT_NEAR(walker->GetPosition().x, 5.0f, 1e-3f);
    Tavik_Cutscene_Actor* const frozen = scene->GetActor(1);
    frozen->Update(0.5f);
    // Flag 1 keeps the actor's own time at 0 whatever the step, so it stays at the start of its
    // track.
    EXPECT_EQ(frozen->GetTime(), 0.0f);
    EXPECT_NEAR(frozen->GetPosition().x, 0.0f, 1e-4f);
    Tavik_Cutscene_Actor* const trackless = scene->GetActor(2);
    trackless->Update(1.0f);
    // Without a track there is nothing to place the actor, so an update leaves the marker value in
    // its position.
    EXPECT_EQ(trackless->GetPosition().x, Tavik_Cutscene_Actor::kNotPlaced);
    scene->Finish();
}

TEST_F(CutsceneActors, CamerasLookAtTargetsWithTracksAndKeepTheTrackRoll) {
    ChunkWriter writer;
    BeginScene(writer, "look", 4);
    CutsceneWriter::WriteActorChunk(writer, {.kind = 0, .trackCount = 1, .name = "cam", .target = "look"});
    // The camera creeps 0.001 in ten seconds: near enough to standing still for the angles checked
    // below, but with a track length above zero.
    CutsceneWriter::Track still = Line(0, 0.001f, 0, 10);
    still.flags = 0x4 | 0x2;
    const float half = std::sin(0.25f);  // a roll of 0.5 rad about z
    still.orientations = {{0, 0, half, std::cos(0.25f)}, {0, 0, half, std::cos(0.25f)}};
    CutsceneWriter::WriteTrack(writer, still);
    CutsceneWriter::WriteActorChunk(writer, {.kind = 1, .trackCount = 1, .name = "look"});
    CutsceneWriter::WriteTrack(writer, Line(0, 0, 0, 10));
    CutsceneWriter::WriteActorChunk(writer, {.kind = 0, .trackCount = 1, .name = "blind", .target = "nowhere"});
    CutsceneWriter::WriteTrack(writer, Line(0, 10, 0, 10));
    CutsceneWriter::WriteActorChunk(writer, {.kind = 1, .name = "nowhere"});
    writer.Terminator();
    ReadChunks(writer);
    Tavik_Cutscene* const scene = Scene("look");
    // Put the target somewhere to look at: straight ahead along z.
    scene->GetActor(1)->GetTrack(0)->m_pxPoints[1] = Tavik_Vector_3(0, 0, 5);
    scene->GetActor(1)->GetTrack(0)->m_pxPoints[2] = Tavik_Vector_3(0, 0, 5);
    scene->Initialise();
    EXPECT_EQ(scene->GetActiveCamera(), scene->GetActor(0));
    scene->Update(0.5f);
    auto* const camera = static_cast<Tavik_Cutscene_Actor_Camera*>(scene->GetActor(0));
    const Tavik_Matrix_3x3& view = camera->GetOrientation();
    // The third column of the orientation is the viewing direction. Its z entry is 1 because the
    // target lies straight ahead; for the other camera below, the x entry of the same column is 1.
    EXPECT_NEAR(view.m[2][2], 1.0f, 1e-3f);
    float pitch = 0.0f;
    float heading = 0.0f;
    float roll = 0.0f;
    Tavik_Cutscene_Track::GetEulerAngles(view, pitch, heading, roll);
    // The direction comes from the target, but the roll of 0.5 from the track's orientations must
    // survive.
    EXPECT_NEAR(roll, 0.5f, 1e-3f);
    // The active client camera drives camera 0 at its field of view.
    EXPECT_TRUE(Tavik_Render::s_bCutsceneHasCameraControl);
    // A target without tracks is not looked at: the camera takes its track's direction (along x).
    auto* const blind = static_cast<Tavik_Cutscene_Actor_Camera*>(scene->GetActor(2));
    // The target is found by name even though it has no tracks, so the fallback depends on the
    // missing tracks and not on a missing actor. This camera is not the active one, yet its
    // orientation is kept up to date too.
    ASSERT_NE(blind->GetTarget(), nullptr);
    EXPECT_NEAR(blind->GetOrientation().m[0][2], 1.0f, 1e-3f);
    scene->Finish();
}

TEST_F(CutsceneActors, ARollAtAQuarterPitchIsDropped) {
    Tavik_Cutscene* const scene = Make("pitch", 0.0f, 2);
    auto* const camera = new Tavik_ClientCutscene_Actor_Camera(scene);
    camera->m_xTargetName.Set("target");
    auto* const target = new Tavik_Cutscene_Actor_CameraTarget(scene);
    target->m_xName.Set("target");
    ASSERT_TRUE(scene->AddActor(camera));
    ASSERT_TRUE(scene->AddActor(target));
    // Both actors get the same kind of hand-made track and differ only in the end point: the
    // target moves out to z = 5 while the camera practically stays at the origin.
    for (Tavik_Cutscene_Actor* actor : {static_cast<Tavik_Cutscene_Actor*>(camera), static_cast<Tavik_Cutscene_Actor*>(target)}) {
        auto* const track = new Tavik_Cutscene_Track();
        const Tavik_Vector_3 points[] = {{0, 0, 0}, {0, 0, actor == target ? 5.0f : 0.001f}};
        // The points come first, since the orientations set below go one to a point, and
        // CalculateLengths must wait until the points are in place. AllocateTracks has to make
        // room before AddTrack.
        track->SetPoints(2, points);
        track->m_uTrackFlags = 0x4 | 0x2;
        // Pitched a quarter turn: -T[1][2] is 1 and the roll cannot be told.
        const float half = std::sin(3.14159265f / 4.0f);
        // The sine and cosine of 45 degrees are equal, so half serves as both x and w, about
        // 0.7071. T[1][2] is then 2 * (0 - 0.7071 * 0.7071) = -1.
        track->m_pxOrientations[0] = Tavik_Quat(half, 0, 0, half);
        track->m_pxOrientations[1] = Tavik_Quat(half, 0, 0, half);
        track->CalculateLengths();
        ASSERT_TRUE(actor->AllocateTracks(1));
        ASSERT_TRUE(actor->AddTrack(track));
    }
    scene->Initialise();
    scene->Update(0.5f);
    float pitch = 0.0f;
    float heading = 0.0f;
    float roll = 0.0f;
    Tavik_Cutscene_Track::GetEulerAngles(camera->GetOrientation(), pitch, heading, roll);
    // The roll is left out instead of being taken from an angle that is undefined at this pitch.
    EXPECT_NEAR(roll, 0.0f, 1e-4f);
    scene->Finish();
}

TEST_F(CutsceneActors, ServerActorsMakeEntitiesOnlyForTheActiveCameraAndForwardAttachments) {
    ChunkWriter writer;
    BeginScene(writer, "served", 3, true);
    CutsceneWriter::WriteActorChunk(writer, {.kind = 0, .trackCount = 1, .name = "first"});
    CutsceneWriter::WriteTrack(writer, Line(0, 1, 0, 1));
    CutsceneWriter::WriteActorChunk(writer, {.kind = 0, .trackCount = 1, .name = "second"});
    CutsceneWriter::WriteTrack(writer, Line(0, 1, 0, 1));
    CutsceneWriter::WriteActorChunk(writer, {.kind = 2, .trackCount = 1, .name = "soldier", .skin = 0, .attachmentCount = 2});
    CutsceneWriter::WriteTrack(writer, Line(0, 1, 0, 1));
    CutsceneWriter::WriteAttachment(writer, {.kind = 1, .name = "hand", .id = 1, .kindFields = tools::WordBytes({42})});
    // A particle effect on a server actor has no marker to stand on: it makes nothing.
    CutsceneWriter::WriteAttachment(writer, {.kind = 5, .name = "hand", .id = 2, .kindFields = tools::WordBytes({0xABC})});
    writer.Terminator();
    // The base kind never plays on the server: a kind that does, as the game's would.
    const auto savedHooks = Tavik_Cutscene::s_xProjectHooks;
    // The hook is consulted while the chunks are read, so it must be set before ReadChunks and put
    // back right after, as it is static and would otherwise change how later scenes are made.
    Tavik_Cutscene::s_xProjectHooks.pfnProject_AllocateCutscene = [](int32_t, const Tavik_String& name) -> Tavik_Cutscene* {
        auto* const cutscene = new TestCutscene(name.GetText());
        cutscene->SetServerFlag(true);
        return cutscene;
    };
    ReadChunks(writer);
    Tavik_Cutscene::s_xProjectHooks = savedHooks;
    Tavik_Cutscene* const scene = Scene("served");
    ASSERT_TRUE(scene->IsServerCutscene());
    scene->Initialise();
    auto* const first = static_cast<Tavik_ServerCutscene_Actor_Camera*>(scene->GetActor(0));
    auto* const second = static_cast<Tavik_ServerCutscene_Actor_Camera*>(scene->GetActor(1));
    // Both cameras have a track, but only the first is active at the start, and so only it has an
    // entity.
    EXPECT_NE(first->GetEntity(), nullptr);
    EXPECT_EQ(second->GetEntity(), nullptr);
    auto* const soldier = static_cast<Tavik_ServerCutscene_Actor_Hierarchy*>(scene->GetActor(2));
    ASSERT_NE(soldier->GetEntity(), nullptr);
    // The shape attachment was active at start: one add; the particle kind sends nothing.
    EXPECT_EQ(soldier->GetEntity()->GetCommandCount(), 1);
    EXPECT_EQ(static_cast<const Tavik_Cutscene_Attachment_PFX*>(soldier->GetAttachment(1))->GetEffectId(), 0u);
    // Switching the attachment off is sent as a command of its own, raising the count from 1 to 2.
    soldier->ActivateAttachment(1, false);
    EXPECT_EQ(soldier->GetEntity()->GetCommandCount(), 2);
    scene->Finish();
    // Finish removes the entity and clears the actor's pointer to it.
    EXPECT_EQ(soldier->GetEntity(), nullptr);
}

TEST_F(CutsceneActors, AnActorHeldByOneAttachmentRefusesASecondHold) {
    ChunkWriter writer;
    BeginScene(writer, "held", 3);
    ChunkWriter crateName;
    crateName.String("crate");
    for (const char* name : {"left", "right"}) {
        CutsceneWriter::WriteActorChunk(writer, {.kind = 2, .name = name, .attachmentCount = 1});
        // Both attachments name the same actor and have flags 0, so neither is active at the
        // start. The crate's own record only follows later, so the name cannot be resolved while
        // the attachment is being read.
        CutsceneWriter::WriteAttachment(writer, {.kind = 2, .name = "hand", .id = 7, .flags = 0, .kindFields = crateName.Data()});
    }
    // Written in capitals while the attachments say "crate": actor names are matched without
    // regard to case.
    CutsceneWriter::WriteActorChunk(writer, {.kind = 3, .name = "CRATE"});
    writer.Terminator();
    ReadChunks(writer);
    Tavik_Cutscene* const scene = Scene("held");
    scene->Initialise();
    auto* const left = static_cast<Tavik_Cutscene_Actor_Hierarchy*>(scene->GetActor(0));
    auto* const right = static_cast<Tavik_Cutscene_Actor_Hierarchy*>(scene->GetActor(1));
    left->ActivateAttachment(7, true);
    EXPECT_TRUE(scene->GetActor(2)->IsAttached());
    right->ActivateAttachment(7, true);
    // The refused attachment must stay inactive and leave the first hold alone. Otherwise
    // switching the right one off could release an actor that the left one still holds.
    EXPECT_FALSE(right->GetAttachment(0)->IsActive());
    EXPECT_TRUE(left->GetAttachment(0)->IsActive());
    left->ActivateAttachment(7, false);
    EXPECT_FALSE(scene->GetActor(2)->IsAttached());
    scene->Finish();
}

TEST_F(CutsceneActors, EveryFileStartsWithoutACurrentCutscene) {
    Tavik_Cutscene_System::Initialise();
    ASSERT_NE(Tavik_ChunkLoading_System::s_pfnFileStartCallback, nullptr);
    ChunkWriter writer;
    BeginScene(writer, "earlier file", 1);
    writer.Terminator();
    ReadChunks(writer);
    // Reading to the terminator does not clear the current cutscene. Without the callback at the
    // start of a file, records of the next file could be added to the scene of the one before.
    ASSERT_NE(Tavik_Chunk_Cutscene::CurrentCutscene, nullptr);
    Tavik_ChunkLoading_System::s_pfnFileStartCallback();
    EXPECT_EQ(Tavik_Chunk_Cutscene::CurrentCutscene, nullptr);
    EXPECT_EQ(Tavik_Chunk_Actor::CurrentActor, nullptr);
}

TEST_F(CutsceneActors, DepthOfFieldFocusesOnACutsceneActorsSoundPosition) {
    Tavik_Cutscene_System::Initialise();
    // Cutscene_System's Initialise installs this hook, through which depth of field can ask for an
    // actor's position.
    ASSERT_NE(Tavik_DepthOfField_System::s_pfnFindCutsceneActorPosition, nullptr);
    Tavik_Cutscene* const scene = Make("focus", 0.0f, 1);
    auto* const actor = new Tavik_Cutscene_Actor_CameraTarget(scene);
    actor->m_uEntityGuid = 4321;
    actor->SetPositionAndOrientation({1, 2, 3}, Tavik_Matrix_3x3());
    ASSERT_TRUE(scene->AddActor(actor));
    Tavik_Vector_3 position;
    // The actor is found by its entity guid, and the scene need not have been started with
    // Initialise. A guid that no actor has gives false.
    ASSERT_TRUE(Tavik_DepthOfField_System::s_pfnFindCutsceneActorPosition(4321, position));
    EXPECT_EQ(position, Tavik_Vector_3(1, 2, 3));
    EXPECT_FALSE(Tavik_DepthOfField_System::s_pfnFindCutsceneActorPosition(4322, position));
}

}  // namespace Tavik_Cutscene_Actor_test_scope
}  // namespace
