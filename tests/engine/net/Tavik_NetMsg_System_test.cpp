/*
 * Drives the update-package code from both ends and checks the bytes it sends and the records it
 * delivers. On the sending side, records offered between BeginUpdate and SendUpdate gather in a
 * package slot, whose bytes are compared with packages written independently by
 * UpdatePackageWriter. On the receiving side, packages go through ProcessSlaveUpdatePackage, and
 * recording clients keep what reaches them along with its time. Both sides run in one process and
 * share static state: the clocks in Tavik_Timers, the registered descriptors, and the sender's and
 * receiver's instances, looked up by GUID. Later tests feed in truncated, inconsistent and
 * non-finite packages and check how much of each still takes effect.
 */
#include "engine/net/Tavik_NetMsg_System.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/net/Tavik_BitUnpacker.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_NetMsg_MasterInstance.h"
#include "engine/net/Tavik_NetMsg_SlaveInstance.h"
#include "tests/engine/net/MessageKindWalk.h"
#include "tests/engine/net/Tavik_NetMsgTestSupport.h"
#include "tools/lib/UpdatePackageWriter.h"

namespace {
namespace Tavik_NetMsg_System_test_scope {

using namespace netmsg_test;
using tools::Byte;
using tools::Float;
using tools::Word;

// Both GUIDs lie well below 0x1000000, the first value an entry cannot carry, so offers for them
// are never refused on account of the GUID.
constexpr uint32_t ENTITY = 200000;
constexpr uint32_t OTHER_ENTITY = 200001;

class Tavik_NetMsg_SystemTest : public UpdatePackageWorld {
protected:
    void SetUp() override {
        Bring(false, false, 1, 1);
        // The descriptor registered here has id 84 and classification 7; tests that pass those two
        // numbers to Offer reach this one.
        m_pxNetMsg = Update::Register();
    }

    // Gives tests access to the sender's master instance and the receiver's slave instance of an
    // entity, to check whether a record exists at all.
    Tavik_NetMsg* m_pxNetMsg = nullptr;
};

// Packages as the test descriptor's entries should look, written from descriptions; the world's player
// classification is the writer's default.
tools::UpdatePackageWriter Package() { return tools::UpdatePackageWriter(0x8000); }

// A full entry of the test update for an entity of classification 7.
void FullEntry(tools::UpdatePackageWriter& package, uint32_t guid, const Update& update, bool previousIdle = false) {
    package.Entry(guid, 7)
        .AllFields({Float(update.m_fX), Float(update.m_fY), Float(update.m_fZ), Float(update.m_fHealth),
                    Word(update.m_uFlags), Word(update.m_uModel)})
        .PreviousIdle(previousIdle);
}

TEST_F(Tavik_NetMsg_SystemTest, FirstEntryIsFullAndLaterOnesCarryOnlyChanges) {
    Update update{1.0f, 2.0f, 3.0f, 100.0f, 5, 0x1234};
    tools::UpdatePackageWriter full = Package();
    FullEntry(full, ENTITY, update);
    EXPECT_EQ(Cycle(ENTITY, update), full.Package());

    // Flags change: a partial entry with field 2 alone.
    update.m_uFlags = 6;
    tools::UpdatePackageWriter flagsAlone = Package();
    flagsAlone.Entry(ENTITY, 7).Field(Update::FIELD_FLAGS, {Word(6)}).EndOfFields().PreviousIdle(false);
    // Comparing whole packages also proves what is absent: a stray position, health or model field
    // would change the bytes.
    EXPECT_EQ(Cycle(ENTITY, update), flagsAlone.Package());

    // A move below the threshold is not sent: only the repeat of the flags.
    update.m_fX += 0.05f;
    // The flags did not change again, but a change is repeated over four updates and this is the
    // second of them. The small move must not add the position field to that repeat.
    EXPECT_EQ(Cycle(ENTITY, update), flagsAlone.Package());
}

TEST_F(Tavik_NetMsg_SystemTest, ChangeIsSentInFourConsecutiveUpdates) {
    Update xUpdate;
    // The first cycle sends the full record and is not counted, so the loop sees only the partial
    // entries caused by the health change.
    Cycle(ENTITY, xUpdate);
    xUpdate.m_fHealth = 75.0f;
    std::vector<uint32_t> auEntries;
    for (int iCycle = 0; iCycle < 6; ++iCycle) {
        Cycle(ENTITY, xUpdate);
        auEntries.push_back(Slot().m_uNumMessages);
    }
    // The cycle that notices the change sends it, three more repeat it, and from the fifth on the
    // entity has no entry.
    EXPECT_EQ(auEntries, (std::vector<uint32_t>{1, 1, 1, 1, 0, 0}));
}

TEST_F(Tavik_NetMsg_SystemTest, IdleSpellDeliversTheOlderRecordFirst) {
    RecordingClient& xClient = Client(ENTITY);
    Update xUpdate{0.0f, 0.0f, 0.0f, 100.0f, 1, 9};
    Receive(Cycle(ENTITY, xUpdate), 50.0f);
    ASSERT_EQ(xClient.m_axReceived.size(), 1u);
    EXPECT_EQ(xClient.m_axReceived[0].m_aucData, xUpdate.Bytes());
    EXPECT_EQ(xClient.m_axReceived[0].m_uDestination, Tavik_Network::ROUTE_CLIENT_ENTITY);
    EXPECT_EQ(xClient.m_axReceived[0].m_uSource, ENTITY);
    EXPECT_EQ(xClient.m_axReceived[0].m_usClassification, 7);

    // Nothing changes: no entry, nothing to send.
    EXPECT_TRUE(Cycle(ENTITY, xUpdate).empty());

    // A copy is needed because the receiver is expected to deliver the old values once more, after
    // xUpdate has already changed.
    const Update xBefore = xUpdate;
    xUpdate.m_fHealth = 80.0f;
    Tavik_Timers::s_fServerAbsoluteTime = 51.0f;
    const std::vector<uint8_t> aucPackage = Cycle(ENTITY, xUpdate);
    // Drops the delivery of the first package, so that indices 0 and 1 below both belong to the
    // package sent after the idle spell.
    xClient.m_axReceived.clear();
    Receive(aucPackage, 51.0f);
    ASSERT_EQ(xClient.m_axReceived.size(), 2u);
    EXPECT_EQ(xClient.m_axReceived[0].m_aucData, xBefore.Bytes());
    // The older record is stamped a tenth of a second before the package: 51.0 - 0.1 = 50.9. A
    // client blending between the two records then sees a short change instead of one stretched
    // over the whole idle time.
    EXPECT_FLOAT_EQ(xClient.m_axReceived[0].m_fTime, 50.9f);
    EXPECT_EQ(xClient.m_axReceived[1].m_aucData, xUpdate.Bytes());
    EXPECT_EQ(xClient.m_axReceived[1].m_fTime, 51.0f);
}

// A change to the model alone does not cause an entry; the new value travels with the next full
// update, however many cycles pass before it.
TEST_F(Tavik_NetMsg_SystemTest, FullUpdatesOnlyFieldWaitsForTheHeartbeat) {
    RecordingClient& xClient = Client(ENTITY);
    Update xUpdate;
    xUpdate.m_uModel = 1;
    Receive(Cycle(ENTITY, xUpdate), 50.0f);
    xUpdate.m_uModel = 2;
    EXPECT_TRUE(Cycle(ENTITY, xUpdate).empty());

    // The default heartbeat is 5 seconds.
    Tavik_Timers::s_uMilliSecondsSinceStart += 4999;
    // One millisecond short of the period the package is still empty, and the next millisecond
    // makes the update due, so the limit itself counts as reached.
    EXPECT_TRUE(Cycle(ENTITY, xUpdate).empty());
    Tavik_Timers::s_uMilliSecondsSinceStart += 1;
    xClient.m_axReceived.clear();
    Receive(Cycle(ENTITY, xUpdate), 55.0f);
    ASSERT_FALSE(xClient.m_axReceived.empty());
    // The last delivery is the one to check: the cycles before it were idle, so the older record
    // can come ahead of the new one.
    EXPECT_EQ(xClient.m_axReceived.back().m_aucData, xUpdate.Bytes());
    // The next full update is a whole period later.
    const Tavik_NetMsg_MasterInstance* pxInstance = m_pxNetMsg->FindMasterInstance(ENTITY);
    ASSERT_NE(pxInstance, nullptr);
    // The clock starts at 100000 ms, the first heartbeat falls at 105000, and the next is one
    // period after that, at 110000.
    EXPECT_EQ(pxInstance->GetNextFullUpdate(), 110000u);
}

TEST_F(Tavik_NetMsg_SystemTest, PlayerEntryTakesFiveBits) {
    // Constructing the descriptor is enough for Offer to find it by id and classification; the
    // pointer itself is used only to register the field.
    Tavik_NetMsg* pxPlayerNetMsg = new Tavik_NetMsg(84, PLAYER_CLASSIFICATION, 1, 1);
    pxPlayerNetMsg->RegisterField("b", TAVIK_NETMSG_FIELD_UINT8, 0, 8, 1, 1, 0.0f);
    Tavik_NetMsg_System::BeginUpdate();
    EXPECT_EQ(Offer(1003, {0x5C}, 84, PLAYER_CLASSIFICATION), 1u);
    // Id, classification and long GUID all absent: three 0 bits and the 5-bit player number.
    tools::UpdatePackageWriter expected = Package();
    expected.Entry(1003, PLAYER_CLASSIFICATION).AllFields({Byte(0x5C)}).PreviousIdle(false);
    EXPECT_EQ(SendPackage(), expected.Package());
}

TEST_F(Tavik_NetMsg_SystemTest, TimeEntriesStampLaterEntries) {
    RecordingClient& xFirst = Client(ENTITY);
    RecordingClient& xSecond = Client(OTHER_ENTITY);
    Tavik_NetMsg_System::BeginUpdate();
    EXPECT_EQ(Offer(ENTITY, Update{}), 1u);
    // A later frame of the same cycle.
    Tavik_Timers::s_fServerAbsoluteTime = 50.25f;
    // A second BeginUpdate without a SendUpdate continues the same package. The clock has moved
    // since its first entry, so a time entry goes in ahead of the next record, with an offset of
    // 250 ms.
    Tavik_NetMsg_System::BeginUpdate();
    EXPECT_EQ(Offer(OTHER_ENTITY, Update{}), 1u);
    // Much later: the offset is capped at 1023 ms.
    Tavik_Timers::s_fServerAbsoluteTime = 53.0f;
    Tavik_NetMsg_System::BeginUpdate();
    // Only x differs from the previous offer, which is enough for a second entry for the same
    // entity within one package.
    EXPECT_EQ(Offer(OTHER_ENTITY, Update{1.0f}), 1u);
    EXPECT_EQ(Slot().m_uNumTimeEntries, 2u);
    const float fPackageTime = Slot().m_fPackageTime;
    // The package keeps the time of its first entry, and the time entries are offsets from it.
    EXPECT_EQ(fPackageTime, 50.0f);
    const std::vector<uint8_t> aucPackage = SendPackage();
    // Time entries take up places in the count byte too: three records and two time entries make
    // 5.
    EXPECT_EQ(aucPackage[0], 5u);

    // The package time is handed over beside the bytes, and the receiver adds the offsets to it.
    Receive(aucPackage, fPackageTime);
    ASSERT_EQ(xFirst.m_axReceived.size(), 1u);
    EXPECT_EQ(xFirst.m_axReceived[0].m_fTime, 50.0f);
    ASSERT_EQ(xSecond.m_axReceived.size(), 2u);
    EXPECT_FLOAT_EQ(xSecond.m_axReceived[0].m_fTime, 50.25f);
    // The real distance is 3000 ms, but the offset stops at 1023 ms, so the stamp is 50.0 + 1.023
    // = 51.023 instead of 53.0.
    EXPECT_FLOAT_EQ(xSecond.m_axReceived[1].m_fTime, 51.023f);
}

TEST_F(Tavik_NetMsg_SystemTest, EmptyCycleFollowsTheClock) {
    Tavik_NetMsg_System::BeginUpdate();
    Tavik_Timers::s_fServerAbsoluteTime = 50.5f;
    Tavik_NetMsg_System::BeginUpdate();
    // With no entry written yet, nothing depends on the old time, so the package simply takes the
    // new one and needs no time entry.
    EXPECT_EQ(Slot().m_fPackageTime, 50.5f);
    EXPECT_FALSE(Slot().m_bTimePending);
}

// One offer that must be refused, although a descriptor for its id and classification exists.
struct RefusedOffer {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* m_pszName;
    uint16_t m_usID;
    uint16_t m_usClassification;
    uint32_t m_uGuid;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const RefusedOffer& row, std::ostream* out) { *out << row.m_pszName; }

class Tavik_NetMsg_SystemRefusedTest : public Tavik_NetMsg_SystemTest,
                                       public testing::WithParamInterface<RefusedOffer> {};

// What an entry cannot carry exactly is left to the ordinary message buffers, whole.
TEST_P(Tavik_NetMsg_SystemRefusedTest, PackageStaysEmpty) {
    const RefusedOffer& xCase = GetParam();
    // Rows with an id and classification of their own need a descriptor first; otherwise the offer
    // would be refused for lack of one and the row would prove nothing. The GUID row uses the
    // descriptor that SetUp registered.
    if (Tavik_NetMsg::Find(xCase.m_usID, xCase.m_usClassification) == nullptr) {
        Update::Register(xCase.m_usID, xCase.m_usClassification);
    }
    Tavik_NetMsg_System::BeginUpdate();
    EXPECT_EQ(Offer(xCase.m_uGuid, Update{}.Bytes(), xCase.m_usID, xCase.m_usClassification), 0u);
    EXPECT_EQ(Slot().m_uNumMessages, 0u);
    // The 8 bits are the count byte reserved at the front. Any more would mean that part of the
    // refused entry was left in the package.
    EXPECT_EQ(Slot().m_xPacker.GetBitPosition(), 8u);
}

// Each row breaks one limit and keeps to the others. The GUID row, for example, uses 0x1000000,
// which is 2 to the power 24 and so the first value that needs a 25th bit.
INSTANTIATE_TEST_SUITE_P(Inexpressible, Tavik_NetMsg_SystemRefusedTest,
                         testing::Values(RefusedOffer{"GameIdAbove0x8074", 0x8080, 7, ENTITY},
                                         RefusedOffer{"GameClassificationAbove0x803B", 84, 0x8040, ENTITY},
                                         RefusedOffer{"GuidFrom2To24", 84, 7, 0x1000000},
                                         RefusedOffer{"IdZeroMarksTimeEntries", 0, 7, ENTITY}),
                         [](const testing::TestParamInfo<RefusedOffer>& xInfo) { return xInfo.param.m_pszName; });

TEST_F(Tavik_NetMsg_SystemTest, OffersOutsideACycleOrWithoutDescriptorAreNotTaken) {
    // SetUp opens no cycle, so this offer comes before any BeginUpdate.
    EXPECT_EQ(Offer(ENTITY, Update{}), 0u) << "no cycle open";
    Tavik_NetMsg_System::BeginUpdate();
    EXPECT_EQ(Offer(ENTITY, Update{}.Bytes(), 100, 3), 0u) << "no descriptor";
    // A record of the wrong size is dropped (taken, nothing written).
    EXPECT_EQ(Offer(ENTITY, std::vector<uint8_t>(20)), 1u);
    EXPECT_EQ(Slot().m_uNumMessages, 0u);
    EXPECT_EQ(m_pxNetMsg->FindMasterInstance(ENTITY), nullptr);
    Tavik_NetMsg_System::SendUpdate();
    EXPECT_EQ(Offer(ENTITY, Update{}), 0u) << "the cycle is closed";
}

TEST_F(Tavik_NetMsg_SystemTest, MachineWithoutAServerHasNoPackages) {
    // SetUp has already started the system, so it must be shut down before it can start again
    // under other conditions.
    Tavik_NetMsg_System::Shutdown();
    const Tavik_ProjectMessageHandler pfnServerHandler = Tavik_Network::s_pfnProject_ServerMessageHandler;
    // Initialise looks at the server handler to decide whether this machine fills packages. The
    // handler is missing only during that call and is put back at once, because it is static and
    // outlives this test.
    Tavik_Network::s_pfnProject_ServerMessageHandler = nullptr;
    Tavik_NetMsg_System::Initialise();
    Tavik_Network::s_pfnProject_ServerMessageHandler = pfnServerHandler;
    EXPECT_EQ(Tavik_NetMsg_System::s_uMaxDistinctClientUpdates, 0u);
    // Level of detail is chosen before start-up only.
    Tavik_NetMsg_System::AllowLODUpdates(true);
    EXPECT_FALSE(Tavik_NetMsg_System::s_bLODUpdatesAllowed);

    // With nothing to fill, no cycle opens, and offers go the ordinary way.
    Tavik_NetMsg_System::BeginUpdate();
    EXPECT_FALSE(Tavik_NetMsg_System::s_bCanAddMessages);
    EXPECT_EQ(Offer(ENTITY, Update{}), 0u);
    // Nothing is asserted afterwards: the call just has to return when no cycle was opened.
    Tavik_NetMsg_System::SendUpdate();
}

TEST_F(Tavik_NetMsg_SystemTest, GuidFieldBeyondTwentyFourBitsIsNotTaken) {
    Tavik_NetMsg* pxNetMsg = new Tavik_NetMsg(84, 12, 1, 4);
    pxNetMsg->RegisterField("parent", TAVIK_NETMSG_FIELD_GUID, 0, 32, 1, 1, 0.0f);
    Tavik_NetMsg_System::BeginUpdate();
    // The field is stored big-endian, so these bytes are 0x01000000, one more than 24 bits can
    // hold. The next record holds 0x00FFFFFF, the largest value that fits, and is taken although
    // the same entity was refused just before.
    EXPECT_EQ(Offer(ENTITY, {0x01, 0x00, 0x00, 0x00}, 84, 12), 0u);
    EXPECT_EQ(Offer(ENTITY, {0x00, 0xFF, 0xFF, 0xFF}, 84, 12), 1u);
}

TEST_F(Tavik_NetMsg_SystemTest, FullPackageSendsTheRestTheOrdinaryWay) {
    Tavik_NetMsg* pxLarge = new Tavik_NetMsg(84, 9, 1, 200);
    pxLarge->RegisterField("word", TAVIK_NETMSG_FIELD_INT32, 0, 32, 1, 1, 0.0f);
    const std::vector<uint8_t> aucRecord(200, 0x42);
    Tavik_NetMsg_System::BeginUpdate();
    uint32_t uGuid = ENTITY;
    uint32_t uBefore = 0;
    // Each accepted record belongs to a new GUID, so each is a first, full entry and the package
    // keeps growing until one is refused.
    while (Offer(uGuid, aucRecord, 84, 9) == 1u) {
        uBefore = Slot().GetUsedBytes();
        ++uGuid;
        // Ends the test with a failure if no offer is ever refused, instead of looping for ever.
        ASSERT_LT(uGuid, ENTITY + 1000u);
    }
    // At the refusal at most 200 + 1 + 9 = 210 bytes may be left. This also shows that the package
    // ended for lack of room, and not early for some other reason.
    EXPECT_GE(Slot().GetUsedBytes() + 200 + 1 + 9, Tavik_NetMsg_UpdateData::PACKAGE_BYTES);
    EXPECT_EQ(Slot().GetUsedBytes(), uBefore) << "the refused entry wrote nothing";
    // The GUID is advanced only after an accepted offer, so the difference is the number of
    // entries written.
    EXPECT_EQ(Slot().m_uNumMessages, uGuid - ENTITY);
}

// The count is a single byte, so a package ends at 255 entries even with room to spare. The
// records are one byte long so that this limit is met before the size limit.
TEST_F(Tavik_NetMsg_SystemTest, PackageNeverHoldsMoreEntriesThanItsCountByteSays) {
    Tavik_NetMsg* pxSmall = new Tavik_NetMsg(84, PLAYER_CLASSIFICATION, 1, 1);
    pxSmall->RegisterField("b", TAVIK_NETMSG_FIELD_UINT8, 0, 8, 1, 1, 0.0f);
    Tavik_NetMsg_System::BeginUpdate();
    for (uint32_t uIndex = 0; uIndex < 256; ++uIndex) {
        const uint32_t uGuid = 1032 + uIndex;
        Client(uGuid, PLAYER_CLASSIFICATION);
        // The index doubles as the record's content, which lets the check after receiving tell
        // whether each client got its own entry.
        EXPECT_EQ(Offer(uGuid, {static_cast<uint8_t>(uIndex)}, 84, PLAYER_CLASSIFICATION), uIndex < 255 ? 1u : 0u)
            << uIndex;
    }
    const std::vector<uint8_t> aucPackage = SendPackage();
    EXPECT_EQ(aucPackage[0], 255u);
    Receive(aucPackage, 50.0f);
    for (uint32_t uIndex = 0; uIndex < 256; ++uIndex) {
        const std::vector<Received>& axReceived = m_axClients[uIndex]->m_axReceived;
        // Clients are kept in the order they were made, so the last one, whose offer was refused,
        // must have received nothing.
        ASSERT_EQ(axReceived.size(), uIndex < 255 ? 1u : 0u) << uIndex;
        if (uIndex < 255) {
            EXPECT_EQ(axReceived[0].m_aucData[0], uIndex);
        }
    }
}

TEST_F(Tavik_NetMsg_SystemTest, StaggeredHeartbeatStillStartsWithAFullUpdate) {
    // Shortly after start: the phase given to instances made in a burst lies before time zero.
    Tavik_Timers::s_uMilliSecondsSinceStart = 50;
    Tavik_NetMsg_System::BeginUpdate();
    for (uint32_t uIndex = 0; uIndex < 7; ++uIndex) {
        EXPECT_EQ(Offer(ENTITY + uIndex, Update{}), 1u);
    }
    // Six records of 24 + 11 bytes fill a batch of 200: the next phase is 100 ms on.
    EXPECT_EQ(g_uInitialHeartbeatTimerValue, 100u);
    // The seventh instance has a phase of 100 ms at a clock of 50 ms. In unsigned arithmetic 50 -
    // 100 wraps to a huge number, and a due time like that would hold back its first full update.
    EXPECT_EQ(Slot().m_uNumMessages, 7u) << "every first update is full";
    EXPECT_EQ(m_pxNetMsg->FindMasterInstance(ENTITY)->GetNextFullUpdate(), 5050u);
    // The first six instances have phase 0 and are due at 50 + 5000 = 5050. The seventh belongs to
    // the next batch and is due 100 ms earlier, at 4950.
    EXPECT_EQ(m_pxNetMsg->FindMasterInstance(ENTITY + 6)->GetNextFullUpdate(), 4950u);
}

TEST_F(Tavik_NetMsg_SystemTest, DestroyedEntityStartsAgainWithAFullUpdate) {
    RecordingClient& xClient = Client(ENTITY);
    Receive(Cycle(ENTITY, Update{}), 50.0f);
    EXPECT_NE(m_pxNetMsg->FindSlaveInstance(ENTITY), nullptr);
    // Drops the records of both sides. If the sender kept its own, the next entry would be
    // partial, and a receiver without a full record could not use it.
    Tavik_NetMsg_System::EntityDestroyed(ENTITY);
    EXPECT_EQ(m_pxNetMsg->FindMasterInstance(ENTITY), nullptr);
    EXPECT_EQ(m_pxNetMsg->FindSlaveInstance(ENTITY), nullptr);

    // The sender starts over with a full entry, and the receiver with a new record.
    xClient.m_axReceived.clear();
    const Update xChanged{0.0f, 0.0f, 0.0f, 1.0f};
    Tavik_NetMsg_System::BeginUpdate();
    EXPECT_EQ(Offer(ENTITY, xChanged), 1u);
    const std::vector<uint8_t> aucPackage = SendPackage();
    tools::UpdatePackageWriter expected = Package();
    FullEntry(expected, ENTITY, xChanged);
    EXPECT_EQ(aucPackage, expected.Package());
    Receive(aucPackage, 50.0f);
    // A single delivery shows that nothing of the old record is replayed for the new life of the
    // entity.
    ASSERT_EQ(xClient.m_axReceived.size(), 1u);
    EXPECT_EQ(xClient.m_axReceived[0].m_aucData, xChanged.Bytes());
}

// ---- Damaged packages ---------------------------------------------------------------------------------

class Tavik_NetMsg_SystemReceiveTest : public Tavik_NetMsg_SystemTest {
protected:
    // A package of a full entry for ENTITY and one for OTHER_ENTITY.
    std::vector<uint8_t> TwoEntries() {
        Tavik_NetMsg_System::BeginUpdate();
        Offer(ENTITY, Update{1.0f});
        Offer(OTHER_ENTITY, Update{2.0f});
        return SendPackage();
    }
    // A full entry of zeros, the start of the packages written from descriptions.
    static const Update& Zeros() {
        static const Update s_xZeros{0.0f, 0.0f, 0.0f, 0.0f, 0, 0};
        return s_xZeros;
    }
    // Adds up the deliveries of all clients, so a record that reached the wrong one is counted as
    // well.
    size_t Deliveries() const {
        size_t uCount = 0;
        for (const auto& pxClient : m_axClients) {
            uCount += pxClient->m_axReceived.size();
        }
        return uCount;
    }
    void SetUp() override {
        Tavik_NetMsg_SystemTest::SetUp();
        // The order matters: tests below address ENTITY's client as m_axClients[0] and
        // OTHER_ENTITY's as m_axClients[1].
        Client(ENTITY);
        Client(OTHER_ENTITY);
    }
};

TEST_F(Tavik_NetMsg_SystemReceiveTest, WholePackageDeliversEveryEntry) {
    Receive(TwoEntries(), 50.0f);
    EXPECT_EQ(Deliveries(), 2u);
}

TEST_F(Tavik_NetMsg_SystemReceiveTest, CountOfZeroDeliversNothing) {
    // The bytes behind a count of zero must not be taken for entries.
    Receive({0x00, 0xFF, 0xFF, 0xFF}, 50.0f);
    Receive({0x00}, 50.0f);
    // The size claims 10 bytes, so the missing pointer has to be noticed by itself, before the
    // count byte is read.
    Tavik_NetMsg_System::ProcessSlaveUpdatePackage(nullptr, 10, 50.0f);
    EXPECT_EQ(Deliveries(), 0u);
}

TEST_F(Tavik_NetMsg_SystemReceiveTest, TruncatedPackageDeliversNothing) {
    std::vector<uint8_t> aucPackage = TwoEntries();
    // Three bytes are less than the raw fields of one entry, so the cut falls in the second entry
    // and leaves the first one whole. That nothing arrives means the package is checked to its end
    // before any entry is applied.
    aucPackage.resize(aucPackage.size() - 3);
    Receive(aucPackage, 50.0f);
    EXPECT_EQ(Deliveries(), 0u);
    EXPECT_EQ(m_pxNetMsg->FindSlaveInstance(ENTITY), nullptr) << "nothing was half applied";
}

TEST_F(Tavik_NetMsg_SystemReceiveTest, CountClaimingMoreEntriesDeliversNothing) {
    std::vector<uint8_t> aucPackage = TwoEntries();
    // Raises the count from 2 to 3 without adding data, so reading the third entry runs off the
    // end and the two good ones are given up too.
    aucPackage[0] = 3;
    Receive(aucPackage, 50.0f);
    EXPECT_EQ(Deliveries(), 0u);
}

TEST_F(Tavik_NetMsg_SystemReceiveTest, FieldIdPastTheDescriptorDeliversNothing) {
    tools::UpdatePackageWriter package = Package();
    FullEntry(package, ENTITY, Zeros());
    // A partial entry naming field 9 of a four-field descriptor.
    package.Entry(OTHER_ENTITY, 7).Field(9, {Word(0xFFFFFFFFu)}).EndOfFields().PreviousIdle(false);
    Receive(package.Package(), 50.0f);
    // The good entry in front is lost as well: a malformed entry rejects the whole package, unlike
    // a message that is merely unknown, tested next.
    EXPECT_EQ(Deliveries(), 0u);
}

TEST_F(Tavik_NetMsg_SystemReceiveTest, UnknownMessageEndsTheReadingButKeepsEarlierEntries) {
    tools::UpdatePackageWriter package = Package();
    FullEntry(package, ENTITY, Zeros());
    package.Entry(OTHER_ENTITY, 3, 100).AllFields({});  // no descriptor anywhere
    Receive(package.Package(), 50.0f);
    // Without a descriptor the length of the second entry cannot be known, so nothing behind it
    // can be found. That is no sign of damage, and the entry before it still counts.
    ASSERT_EQ(m_axClients[0]->m_axReceived.size(), 1u);
    EXPECT_EQ(m_axClients[1]->m_axReceived.size(), 0u);
}

TEST_F(Tavik_NetMsg_SystemReceiveTest, PartialEntryWithoutAFullRecordIsSkipped) {
    tools::UpdatePackageWriter package = Package();
    // A partial entry for OTHER_ENTITY, whose full record never arrived...
    package.Entry(OTHER_ENTITY, 7).Field(Update::FIELD_HEALTH, {Float(100.0f)}).EndOfFields().PreviousIdle(false);
    // ...and a full one for ENTITY behind it.
    FullEntry(package, ENTITY, Zeros());
    Receive(package.Package(), 50.0f);
    // Here the descriptor is known, so the reader can step over the partial entry and still find
    // the one behind it.
    EXPECT_EQ(m_axClients[0]->m_axReceived.size(), 1u);
    EXPECT_EQ(m_axClients[1]->m_axReceived.size(), 0u);
    EXPECT_EQ(m_pxNetMsg->FindSlaveInstance(OTHER_ENTITY), nullptr);
}

TEST_F(Tavik_NetMsg_SystemReceiveTest, DamagedPackagesNeverReadPastTheirEnd) {
    const std::vector<uint8_t> aucWhole = TwoEntries();
    uint32_t uSeed = 7;
    // A small linear congruential generator with a fixed seed, so a failing case comes up again on
    // the next run. The shift drops the low bits, which repeat after short periods in such
    // generators.
    auto Next = [&uSeed]() {
        uSeed = uSeed * 1664525u + 1013904223u;
        return uSeed >> 8;
    };
    for (int iCase = 0; iCase < 400; ++iCase) {
        std::vector<uint8_t> aucDamaged = aucWhole;
        // Keeps between one byte and the whole package, so some cases are damaged only by flipped
        // bits and some only by the cut.
        aucDamaged.resize(1 + Next() % aucWhole.size());
        for (uint32_t uFlip = Next() % 4; uFlip > 0; --uFlip) {
            const uint32_t uBit = Next() % (aucDamaged.size() * 8);
            aucDamaged[uBit / 8] = static_cast<uint8_t>(aucDamaged[uBit / 8] ^ (0x80u >> (uBit % 8)));
        }
        // No delivery is asserted in this loop, since a flipped bit may leave a package that is
        // still valid. What counts is that reading stays inside these exact bytes.
        GuardedBytes xPackage(aucDamaged);
        Tavik_NetMsg_System::ProcessSlaveUpdatePackage(xPackage.Data(), static_cast<uint16_t>(xPackage.Size()), 50.0f);
    }
    // Cut short without damage, a package delivers nothing at all.
    for (size_t uSize = 1; uSize < aucWhole.size(); ++uSize) {
        GuardedBytes xPackage(std::vector<uint8_t>(aucWhole.begin(), aucWhole.begin() + uSize));
        for (auto& pxClient : m_axClients) {
            pxClient->m_axReceived.clear();
        }
        // The loop above may have left records for both entities; each length has to start without
        // them.
        Tavik_NetMsg_System::EntityDestroyed(ENTITY);
        Tavik_NetMsg_System::EntityDestroyed(OTHER_ENTITY);
        Tavik_NetMsg_System::ProcessSlaveUpdatePackage(xPackage.Data(), static_cast<uint16_t>(uSize), 50.0f);
        // This holds for every shorter length, from the count byte alone to a package that lacks
        // only its last byte.
        EXPECT_EQ(Deliveries(), 0u) << uSize << " bytes";
    }
}

// ---- Values that are not finite --------------------------------------------------------------------------

// A raw float of an entry (each component of the position, the health) made a NaN or an infinity on the
// wire: that entry is refused whole and reported once, the entity's record stays as the last good entry
// left it, nothing is delivered for it, and the entries behind it in the package are still read.
struct NotFiniteEntry {
    const char* name;
    uint32_t component;  // 0 to 2 the position's x, y, z, 3 the health
    float value;
};

void PrintTo(const NotFiniteEntry& row, std::ostream* out) { *out << row.name; }

class UpdateEntryNotFinite : public Tavik_NetMsg_SystemReceiveTest,
                             public testing::WithParamInterface<NotFiniteEntry> {
protected:
    // A partial entry for the entity: the position and the health, one of them spoiled.
    static void SpoiledEntry(tools::UpdatePackageWriter& package, uint32_t guid, const NotFiniteEntry& row) {
        // Finite values that differ from the first record in all four places, so that applying
        // even the unspoiled ones would show in the comparison of the record.
        float values[4] = {5.0f, 6.0f, 7.0f, 50.0f};
        values[row.component] = row.value;
        package.Entry(guid, 7)
            .Field(Update::FIELD_POSITION, {Float(values[0]), Float(values[1]), Float(values[2])})
            .Field(Update::FIELD_HEALTH, {Float(values[3])})
            .EndOfFields()
            .PreviousIdle(true);
    }

    // Belongs to the fixture and so also sees the opening package; the exact count at the end of
    // the test shows that nothing in it was refused.
    message_kind_walk::RefusalRecorder m_xRefusals;
};

TEST_P(UpdateEntryNotFinite, IsRefusedWholeAndTheRestOfThePackageIsRead) {
    const Update first{1.0f, 2.0f, 3.0f, 80.0f, 9, 0x55};
    tools::UpdatePackageWriter opening = Package();
    FullEntry(opening, ENTITY, first);
    FullEntry(opening, OTHER_ENTITY, Zeros());
    Receive(opening.Package(), 50.0f);
    ASSERT_NE(m_pxNetMsg->FindSlaveInstance(ENTITY), nullptr);
    // Copies the bytes, because GetRecord points into the live record and a comparison through it
    // would always agree with itself.
    const std::vector<uint8_t> kept(m_pxNetMsg->FindSlaveInstance(ENTITY)->GetRecord(),
                                    m_pxNetMsg->FindSlaveInstance(ENTITY)->GetRecord() + Update::SIZE);
    for (auto& client : m_axClients) {
        client->m_axReceived.clear();
    }

    // The spoiled entry for ENTITY, a good one for OTHER_ENTITY behind it, and a full entry with the same
    // spoiled value for an entity never seen.
    const uint32_t newcomer = OTHER_ENTITY + 1;
    RecordingClient& stranger = Client(newcomer);
    tools::UpdatePackageWriter package = Package();
    SpoiledEntry(package, ENTITY, GetParam());
    package.Entry(OTHER_ENTITY, 7).Field(Update::FIELD_FLAGS, {Word(4)}).EndOfFields().PreviousIdle(false);
    Update spoiled{5.0f, 6.0f, 7.0f, 50.0f, 1, 2};
    // Same order as the component numbers of the rows and as the values in SpoiledEntry, so one
    // row spoils the same place in both entries.
    float* const components[4] = {&spoiled.m_fX, &spoiled.m_fY, &spoiled.m_fZ, &spoiled.m_fHealth};
    *components[GetParam().component] = GetParam().value;
    FullEntry(package, newcomer, spoiled);
    Receive(package.Package(), 60.0f);

    // The spoiled entry is marked as following an idle spell, so the older record must be held
    // back too, although its own values are finite.
    EXPECT_TRUE(m_axClients[0]->m_axReceived.empty()) << "nothing of the refused entry is delivered";
    const std::vector<uint8_t> now(m_pxNetMsg->FindSlaveInstance(ENTITY)->GetRecord(),
                                   m_pxNetMsg->FindSlaveInstance(ENTITY)->GetRecord() + Update::SIZE);
    EXPECT_EQ(now, kept) << "the record stays as it was";
    ASSERT_EQ(m_axClients[1]->m_axReceived.size(), 1u) << "the entry behind it is read";
    // The partial entry carries only the flags; the rest comes from the full record of zeros in
    // the opening package.
    Update expected = Zeros();
    expected.m_uFlags = 4;
    EXPECT_EQ(m_axClients[1]->m_axReceived[0].m_aucData, expected.Bytes());
    EXPECT_TRUE(stranger.m_axReceived.empty());
    EXPECT_EQ(m_pxNetMsg->FindSlaveInstance(newcomer), nullptr) << "no record for an entity first met refused";
    ASSERT_EQ(m_xRefusals.m_axRefusals.size(), 2u) << "each refused entry is reported once";
    EXPECT_EQ(m_xRefusals.m_axRefusals[0].m_uSource, ENTITY);
    EXPECT_EQ(m_xRefusals.m_axRefusals[1].m_uSource, newcomer);
    EXPECT_EQ(m_xRefusals.m_axRefusals[0].m_usID, 84);
}

INSTANTIATE_TEST_SUITE_P(
    Values, UpdateEntryNotFinite,
    testing::Values(NotFiniteEntry{"PositionXNotANumber", 0, std::numeric_limits<float>::quiet_NaN()},
                    NotFiniteEntry{"PositionYInfinite", 1, std::numeric_limits<float>::infinity()},
                    NotFiniteEntry{"PositionZMinusInfinite", 2, -std::numeric_limits<float>::infinity()},
                    NotFiniteEntry{"HealthNotANumber", 3, std::numeric_limits<float>::quiet_NaN()},
                    NotFiniteEntry{"HealthInfinite", 3, std::numeric_limits<float>::infinity()},
                    NotFiniteEntry{"HealthMinusInfinite", 3, -std::numeric_limits<float>::infinity()}),
    [](const testing::TestParamInfo<NotFiniteEntry>& info) { return std::string(info.param.name); });

// The encodings that are not raw floats decode to finite values whatever bits come: a quantised float at
// either end of its bits, and the largest compressed position, read into the record as they are.
TEST_F(Tavik_NetMsg_SystemReceiveTest, OnlyRawFloatsCanCarryAValueThatIsNotFinite) {
    // The record has 16 bytes: the angle in the first four, then the position, stored as three
    // floats.
    Tavik_NetMsg quantised(85, 7, 2, 16);
    quantised.RegisterFloatFieldBits("angle", TAVIK_NETMSG_FIELD_QUANTISED_FLOAT, 0, 32, 12, -3.14159265f,
                                     3.14159265f, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
    quantised.RegisterField("place", TAVIK_NETMSG_FIELD_COMPRESSED_POSITION, 4, 96, 1,
                            TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
    quantised.EndRegistration();
    for (const uint32_t ones : {0u, 0xFFFFFFFFu}) {
        tools::UpdatePackageWriter list;
        // The lists hold 12 bits for the angle and 14, 10 and 14 for the position. The masks cut
        // the value to each width, giving all zeros in one round and all ones in the other.
        list.AllFields({{ones & 0xFFFu, 12}, {ones & 0x3FFFu, 14}, {ones & 0x3FFu, 10}, {ones & 0x3FFFu, 14}})
            .PreviousIdle(false);
        // Takes the bare field bits without the count byte, because UnpackToInstance is called
        // directly and starts at the fields.
        const std::vector<uint8_t> bits = list.Entries();
        Tavik_BitUnpacker unpacker(bits.data(), static_cast<uint32_t>(bits.size()));
        uint8_t record[16] = {};
        bool idle = false;
        bool malformed = false;
        // Starts as true, so the check below passes only if the call itself clears it.
        bool refused = true;
        quantised.UnpackToInstance(record, idle, unpacker, malformed, refused);
        EXPECT_FALSE(malformed);
        EXPECT_FALSE(refused);
        for (uint32_t offset = 0; offset < 16; offset += 4) {
            EXPECT_TRUE(std::isfinite(Tavik_BigEndian::ReadFloat(record + offset))) << offset;
        }
    }
}

}  // namespace Tavik_NetMsg_System_test_scope
}  // namespace
