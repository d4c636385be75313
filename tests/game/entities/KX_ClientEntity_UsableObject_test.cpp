/*
 * Checks how the client copy of a usable object decides whether it can be used, which message a
 * use sends, and where its use data lies while it rides something. The fixture puts two entities
 * under one GUID: a client object whose place and turn the test sets directly, and a server object
 * that writes each message it receives to a shared event log. A use on the client side therefore
 * ends up as a line of text, which the test takes from the log and compares. Flags enter either
 * directly through a setter or through the call that merges the server's bits with the physical
 * ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/entity/Tavik_Entity_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/entities/KX_ClientEntity_UsableObject.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"

namespace {
namespace KX_ClientEntity_UsableObject_test_scope {

using entity_test::Events;
using entity_test::Record;

// The expected log lines below spell this number out as "from 4300", so the two must change
// together.
constexpr uint32_t kUsableGuid = 4300;
constexpr float kHalfPi = 1.5707964f;
constexpr float kFullTurn = 6.2831855f;

// The client copy of a usable object, placed where the test says.
class TestClientUsable : public KX_ClientEntity_UsableObject {
public:
    Tavik_Vector_3 GetCurrentPosition() const override { return m_xPlace; }
    Tavik_Matrix_3x3 GetCurrentOrientation() const override { return m_xTurn; }

    Tavik_Vector_3 m_xPlace;
    Tavik_Matrix_3x3 m_xTurn;
};

// A character on this machine, standing where the test puts it.
class TestClientActor : public KX_ClientEntity_Actor {
public:
    Tavik_Vector_3 GetCurrentPosition() const override { return m_xPlace; }

    Tavik_Vector_3 m_xPlace;
};

// The GUID must be set before the constructor runs, because the new actor takes it from there.
// Callers may drop the returned pointer, since the usable object looks the actor up by GUID.
TestClientActor* MakeActor(uint32_t guid, const Tavik_Vector_3& place) {
    Tavik_Entity_System::NextClientGuid = guid;
    TestClientActor* const actor = new TestClientActor();
    actor->m_xPlace = place;
    return actor;
}

// The server half of the same GUID: the use messages the client sends arrive here.
class ServerHalf : public entity_test::TestServer {
public:
    ServerHalf() : TestServer(0x8008, kUsableGuid, "server half") {}
    bool HandleMessage(const Tavik_Message* message) override {
        // Source and size are logged with the message number, so the expected text also proves
        // that a use carries no payload.
        Record("use " + std::to_string(message->m_usID) + " from " + std::to_string(message->m_uSource) + " size " +
               std::to_string(message->m_uSize));
        return true;
    }
};

Tavik_Matrix_3x3 YawMatrix(float yaw) {
    // Only the four elements that a turn about y changes are written, so this relies on a default
    // matrix being the identity. For a quarter turn the first column becomes about (0, 0, -1),
    // which sends +x to -z.
    Tavik_Matrix_3x3 matrix;
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    matrix.m[0][0] = c;
    matrix.m[0][2] = s;
    matrix.m[2][0] = -s;
    matrix.m[2][2] = c;
    return matrix;
}

class ClientUsableObjectTest : public entity_test::EntityWorld {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        // The server half shares the client's GUID, which is how messages the client object sends
        // for itself arrive in the log.
        new ServerHalf();
        Tavik_Entity_System::NextClientGuid = kUsableGuid;
        m_pxUsable = new TestClientUsable();
        m_pxUsable->SetUseAnims(91, 92, 93);
        // Making the two halves may log events of its own. Clearing here lets the first Take()
        // return only what the test caused.
        Events().clear();
    }

    // Taking also empties the log, so each pass of a loop sees only its own messages.
    static std::vector<std::string> Take() {
        std::vector<std::string> taken = Events();
        Events().clear();
        return taken;
    }

    TestClientUsable* m_pxUsable = nullptr;
};

TEST_F(ClientUsableObjectTest, StartsDisabledWithAnEmptyVolumeInItsRegistry) {
    EXPECT_EQ(m_pxUsable->GetGuid(), kUsableGuid);
    EXPECT_EQ(m_pxUsable->GetClassification(), 0x8008);
    EXPECT_EQ(KX_ClientEntity_UsableObject::s_xList.FindObject(kUsableGuid), m_pxUsable);
    EXPECT_EQ(m_pxUsable->GetUsableFlags(), 0u);
    EXPECT_FALSE(m_pxUsable->CanUse(999)) << "nothing is offered before the server's data arrives";
}

TEST_F(ClientUsableObjectTest, UseSendsByTheCopyAndReturnsTheAnimWithoutChangingIt) {
    struct Case {
        const char* name;
        uint32_t flags;
        const char* sent;
        uint32_t anim;
    };
    // The top bit enables, 0x20000000 marks a toggle and 0x10000000 means on, so 0xB0000000 is an
    // enabled toggle that is on. The message depends on the toggle and on bits alone: 5, 15 or 16.
    // The enable bit changes only the animation, which becomes 93 when it is missing.
    const Case cases[] = {
        {"plain", 0x80000000u, "use 5 from 4300 size 0", 91},
        {"toggle believed off", 0xA0000000u, "use 15 from 4300 size 0", 91},
        {"toggle believed on", 0xB0000000u, "use 16 from 4300 size 0", 92},
        {"disabled plain", 0x00000000u, "use 5 from 4300 size 0", 93},
        {"disabled toggle that is on", 0x30000000u, "use 16 from 4300 size 0", 93},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pxUsable->SetUsableFlags(c.flags);
        EXPECT_EQ(m_pxUsable->Use(999), c.anim);
        EXPECT_EQ(Take(), (std::vector<std::string>{c.sent}));
        EXPECT_EQ(m_pxUsable->GetUsableFlags(), c.flags) << "the server's update brings the new state";
    }
}

TEST_F(ClientUsableObjectTest, UseIsOfferedToUnknownUsersOnlyWhileEnabled) {
    m_pxUsable->SetUsableFlags(0x80000000u);
    EXPECT_TRUE(m_pxUsable->CanUse(999));
    EXPECT_TRUE(m_pxUsable->CanUse(123456)) << "a GUID that names no client actor is not refused";
    // Another flag is set here without the top bit, so the refusal shows that the enable bit
    // itself is tested and not just whether any flag is present.
    m_pxUsable->SetUsableFlags(0x40000000u);
    EXPECT_FALSE(m_pxUsable->CanUse(999));
}

TEST_F(ClientUsableObjectTest, AKnownCharacterIsHeldToTheVolume) {
    m_pxUsable->SetUsableFlags(0x80000000u);
    // The box reaches from -0.5 to 0.5 in x and z and from -1 to 0 in y. Both actors stand at half
    // its height, so only x decides: 0 is inside and 3 is outside.
    m_pxUsable->SetUseVolume(Tavik_OrientedVolume(Tavik_Bounding_Box(-0.5f, 0.5f, -1.0f, 0.0f, -0.5f, 0.5f),
                                                  Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f)));
    MakeActor(4500, Tavik_Vector_3(0.0f, -0.5f, 0.0f));
    MakeActor(4501, Tavik_Vector_3(3.0f, -0.5f, 0.0f));
    EXPECT_TRUE(m_pxUsable->CanUse(4500));
    EXPECT_FALSE(m_pxUsable->CanUse(4501));
    // Actor 4500 still stands inside the volume, so this refusal comes from the flags alone.
    m_pxUsable->SetUsableFlags(0u);
    EXPECT_FALSE(m_pxUsable->CanUse(4500));
}

TEST_F(ClientUsableObjectTest, TheServerFlagsAndTheRidingBitAreCopiedApart) {
    struct Case {
        const char* name;
        uint32_t server;
        uint32_t physical;
        uint32_t expected;
    };
    // Only the top four bits are taken from the server's word. The riding bit 0x08000000 comes
    // solely from physical flag 0x20000, which is why the second row loses it even though the
    // server's word contains it.
    const Case cases[] = {
        {"all four server bits", 0xF0000000u, 0u, 0xF0000000u},
        {"unused server bits are dropped", 0x8FFFFFFFu, 0u, 0x80000000u},
        {"riding from the update's flags", 0x80000000u, 0x20000u, 0x88000000u},
        {"other physical flags do not ride", 0x80000000u, 0x10000u, 0x80000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting with the riding bit set proves that the call also clears it when the physical
        // flags no longer carry it.
        m_pxUsable->SetUsableFlags(0x08000000u);
        m_pxUsable->ApplyServerUsableFlags(c.server, c.physical);
        EXPECT_EQ(m_pxUsable->GetUsableFlags(), c.expected);
    }
}

TEST_F(ClientUsableObjectTest, WhileRidingTheUseDataMovesAndTurnsWithTheObject) {
    m_pxUsable->SetUsePosition(Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    m_pxUsable->SetVolumeCentre(Tavik_Vector_3(2.0f, 0.0f, 0.0f));
    m_pxUsable->SetUseVolume(Tavik_OrientedVolume(Tavik_Bounding_Box(-0.5f, 0.5f, -1.0f, 0.0f, -0.5f, 0.5f),
                                                  Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f)));
    m_pxUsable->SetUseYaw(5.0f);
    m_pxUsable->m_xPlace = Tavik_Vector_3(10.0f, 0.0f, 0.0f);
    m_pxUsable->m_xTurn = YawMatrix(kHalfPi);

    // Not riding: the data is already in the world frame.
    m_pxUsable->ApplyServerUsableFlags(0x80000000u, 0u);
    Tavik_Vector_3 position;
    m_pxUsable->GetUsePosition(position, 999);
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(m_pxUsable->GetUseOrientation(999), 5.0f);

    m_pxUsable->ApplyServerUsableFlags(0x80000000u, 0x20000u);
    m_pxUsable->GetUsePosition(position, 999);
    // The object's +x is world -z after a quarter turn about y.
    EXPECT_NEAR(position.x, 10.0f, 1e-5f);
    EXPECT_NEAR(position.z, -1.0f, 1e-5f);
    // The object's yaw is added to the stored one: 5 + 1.5708 is 6.5708, and taking off a full
    // turn of 6.2832 leaves about 0.2876.
    EXPECT_NEAR(m_pxUsable->GetUseOrientation(999), 5.0f + kHalfPi - kFullTurn, 1e-5f) << "wraps past a full turn";

    Tavik_OrientedVolume volume;
    m_pxUsable->GetUseVolume(volume);
    const Tavik_Vector_3 centre = volume.m_xBox.GetCentre();
    // The centre (2, 0, 0) turns to (0, 0, -2), and adding the object's place gives x 10 and z -2.
    // The y of -0.5 is the middle of a box that spans -1 to 0.
    EXPECT_NEAR(centre.x, 10.0f, 1e-5f);
    EXPECT_NEAR(centre.y, -0.5f, 1e-5f);
    EXPECT_NEAR(centre.z, -2.0f, 1e-5f);
    // A quaternion and its negative describe the same turn, so the sign is dropped. A quarter turn
    // about y has a y part of sin(45 degrees), about 0.7071.
    EXPECT_NEAR(std::fabs(volume.m_xOrientation.y), std::sin(kHalfPi / 2.0f), 1e-5f);

    // A user standing at the moved volume is offered the use (no registered actor: the volume test is
    // the one the player's own choice makes through GetUseVolume).
    EXPECT_TRUE(volume.Contains(Tavik_Vector_3(10.0f, -0.5f, -2.0f)));
    // This is where the centre would lie if the object's place were added without its turn, 10 + 2
    // in x, so it must be outside.
    EXPECT_FALSE(volume.Contains(Tavik_Vector_3(12.0f, -0.5f, 0.0f)));
}

}  // namespace KX_ClientEntity_UsableObject_test_scope
}  // namespace
