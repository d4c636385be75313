// Update packages between two machines. The router is one static instance per process, so the second
// machine is played by the test: it takes what the server's router put into the remote machine's
// buffer, reads the packed messages back as a transport would, and queues them for delivery. The same
// router then hands message 86 to its client handler, which unpacks the package into the client entity.
#include "engine/net/Tavik_NetMsg_System.h"

#include <gtest/gtest.h>

#include <cstring>

#include "console/os.h"
#include "engine/net/Tavik_MessagePacking.h"
#include "tests/engine/net/Tavik_NetMsgTestSupport.h"

extern console::os::ThreadId g_pxMainThread;

namespace {
namespace Tavik_NetMsg_Loopback_test_scope {

using namespace netmsg_test;

constexpr uint32_t ENTITY = 200000;
constexpr uint32_t REMOTE_PLAYER = 1001;
constexpr int32_t REMOTE_MACHINE = 1;

class NetworkedWorld : public UpdatePackageWorld {
protected:
    void Start(bool bLOD, uint32_t uLocalPlayers) {
        // Machine buffers are filled only from the main thread.
        m_xSavedMainThread = g_pxMainThread;
        g_pxMainThread = console::os::GetCurrentThreadId();
        Bring(true, bLOD, uLocalPlayers, 2);
        Update::Register();
    }
    void TearDown() override {
        UpdatePackageWorld::TearDown();
        g_pxMainThread = m_xSavedMainThread;
    }

    // A machine joins with one player (this build has no joining protocol: its records are made here).
    void JoinRemoteMachine(uint32_t uPlayerGuid) {
        ASSERT_EQ(Tavik_Network::s_pxClientMachineHandleList->Allocate(), REMOTE_MACHINE);
        Tavik_Network_ClientMachineStatus& xStatus = Tavik_Network::s_pxClientMachineStatus[REMOTE_MACHINE];
        xStatus.m_uPlayerCapacity = 1;
        xStatus.AddPlayer(uPlayerGuid);
        ++Tavik_Network::s_uNumberOfMachines;
    }

    // The remote machine's transport: every packed message waiting for it, read back and queued for
    // delivery as received from the server machine. Returns the headers it read.
    std::vector<Tavik_MessageHeader> Transport() {
        Tavik_Network_MessageBuffer& xBuffer = Tavik_Network::s_pxMsgBuffManager->m_pxNormal[REMOTE_MACHINE];
        std::vector<Tavik_MessageHeader> axHeaders;
        uint32_t uOffset = 0;
        while (uOffset < xBuffer.m_uBytesUsed) {
            Tavik_MessageHeader xHeader;
            const uint8_t* pucData = Tavik_MessagePacking::UnpackBufferToMessageHeader(
                xBuffer.m_auData + uOffset, xBuffer.m_uBytesUsed - uOffset, xHeader);
            EXPECT_NE(pucData, nullptr);
            if (pucData == nullptr) {
                break;
            }
            axHeaders.push_back(xHeader);
            Tavik_Message* pxMessage =
                Tavik_Network::CreateMessage(xHeader.m_usID, xHeader.m_uDataLength, xHeader.m_usClassification, nullptr);
            EXPECT_NE(pxMessage, nullptr);
            if (pxMessage != nullptr && xHeader.m_uDataLength > 0) {
                std::memcpy(pxMessage->m_pData, pucData, xHeader.m_uDataLength);
            }
            if (pxMessage != nullptr) {
                pxMessage->m_uDestination = xHeader.m_uDestination;
                pxMessage->m_uSource = xHeader.m_uSource;
                pxMessage->m_fTime = xHeader.m_fTime;
                Tavik_Network::QueueReceivedMessage(pxMessage, true);
            }
            uOffset = static_cast<uint32_t>(pucData - xBuffer.m_auData) + xHeader.m_uDataLength;
        }
        xBuffer.m_uBytesUsed = 0;
        xBuffer.m_uMessageCount = 0;
        return axHeaders;
    }

    console::os::ThreadId m_xSavedMainThread = console::os::kInvalidThreadId;
};

TEST_F(NetworkedWorld, ServerUpdatesReachTheRemoteClientEntity) {
    Start(false, 1);
    JoinRemoteMachine(REMOTE_PLAYER);
    RecordingClient& xClient = Client(ENTITY);

    Update xUpdate{10.0f, -2.0f, 30.0f, 100.0f, 0, 77};
    std::vector<Update> axSent;
    for (int iFrame = 0; iFrame < 8; ++iFrame) {
        Tavik_Timers::s_fServerAbsoluteTime = 50.0f + 0.1f * static_cast<float>(iFrame);
        xUpdate.m_fX += 0.5f;
        if (iFrame == 3) {
            xUpdate.m_fHealth = 60.0f;
            xUpdate.m_uFlags = 0x10;
        }
        // The server's end of frame: a cycle with the entity's update in it, sent to remote clients.
        Tavik_NetMsg_System::BeginUpdate();
        ASSERT_EQ(Offer(ENTITY, xUpdate), 1u);
        Tavik_NetMsg_System::SendUpdate();
        axSent.push_back(xUpdate);

        const std::vector<Tavik_MessageHeader> axHeaders = Transport();
        ASSERT_EQ(axHeaders.size(), 1u);
        EXPECT_EQ(axHeaders[0].m_usID, Tavik_NetMsg_System::MSG_ID_UPDATE_PACKAGE);
        EXPECT_EQ(axHeaders[0].m_uDestination, Tavik_Network::ROUTE_CLIENT);
        EXPECT_EQ(axHeaders[0].m_fTime, Tavik_Timers::s_fServerAbsoluteTime);
        Tavik_Network::Update();
    }

    ASSERT_EQ(xClient.m_axReceived.size(), axSent.size());
    for (size_t uIndex = 0; uIndex < axSent.size(); ++uIndex) {
        const Received& xReceived = xClient.m_axReceived[uIndex];
        EXPECT_EQ(xReceived.m_aucData, axSent[uIndex].Bytes()) << "frame " << uIndex;
        EXPECT_EQ(xReceived.m_usID, 84);
        EXPECT_EQ(xReceived.m_usClassification, 7);
        EXPECT_EQ(xReceived.m_uSource, ENTITY);
        EXPECT_FLOAT_EQ(xReceived.m_fTime, 50.0f + 0.1f * static_cast<float>(uIndex));
    }
}

// ---- Level of detail ------------------------------------------------------------------------------

struct LODWorld {
    Tavik_Vector_3 m_xPlayer;
    bool m_bPlayerAlive = true;
    bool m_bEntityKnown = true;
    Tavik_Vector_3 m_xEntity;
    int32_t m_iPlayerModule = -1;
    int32_t m_iEntityModule = -1;
    bool m_bLinked = true;
};
LODWorld g_xLODWorld;

bool LODObjectPosition(uint32_t uGuid, bool bRequireAlive, Tavik_Vector_3& xPosition) {
    if (uGuid == REMOTE_PLAYER) {
        xPosition = g_xLODWorld.m_xPlayer;
        return !bRequireAlive || g_xLODWorld.m_bPlayerAlive;
    }
    if (uGuid == ENTITY && g_xLODWorld.m_bEntityKnown) {
        xPosition = g_xLODWorld.m_xEntity;
        return true;
    }
    return false;
}
int32_t LODFindModule(const Tavik_Vector_3& xPosition, int32_t /*iHint*/) {
    return xPosition == g_xLODWorld.m_xPlayer ? g_xLODWorld.m_iPlayerModule : g_xLODWorld.m_iEntityModule;
}
bool LODModulesLinked(int32_t /*iModuleA*/, int32_t /*iModuleB*/) {
    return g_xLODWorld.m_bLinked;
}

struct LODCase {
    const char* m_pszName;
    LODWorld m_xWorld;
    uint32_t m_uEntries;  // of 1 full and 12 partial updates
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const LODCase& row, std::ostream* out) { *out << row.m_pszName; }

class NetworkedLODTest : public NetworkedWorld, public testing::WithParamInterface<LODCase> {};

TEST_P(NetworkedLODTest, DistantPlayersGetFewerUpdates) {
    const LODCase& xCase = GetParam();
    g_xLODWorld = xCase.m_xWorld;
    const Tavik_NetMsg_WorldQueries xQueries = {&LODObjectPosition, &LODFindModule, &LODModulesLinked};
    Tavik_NetMsg_System::SetWorldQueries(&xQueries);
    // Two players: 1000 stays on this machine, 1001 moves to the remote one.
    Start(true, 2);
    ASSERT_EQ(Tavik_NetMsg_System::s_uMaxDistinctClientUpdates, 2u);
    Tavik_Network::s_pxClientMachineStatus[0].m_uPlayerCount = 1;
    JoinRemoteMachine(REMOTE_PLAYER);
    Client(ENTITY);

    Tavik_NetMsg_System::BeginUpdate();
    ASSERT_EQ(Slot(1).m_uPlayerGuid, REMOTE_PLAYER);
    Update xUpdate;
    for (int iOffer = 0; iOffer < 13; ++iOffer) {
        xUpdate.m_fHealth -= 1.0f;  // always a change, so every chosen update writes an entry
        ASSERT_EQ(Offer(ENTITY, xUpdate), 1u);
    }
    EXPECT_EQ(Slot(0).m_uNumMessages, 0u) << "this machine's own player gets no package";
    EXPECT_EQ(Slot(1).m_uNumMessages, xCase.m_uEntries);

    // The package goes to the machine that owns the slot's player only.
    Tavik_NetMsg_System::SendUpdate();
    const std::vector<Tavik_MessageHeader> axHeaders = Transport();
    ASSERT_EQ(axHeaders.size(), 1u);
    EXPECT_EQ(axHeaders[0].m_uSource, REMOTE_PLAYER);
    Tavik_Network::Update();
}

LODWorld At(float fX, int32_t iPlayerModule = -1, int32_t iEntityModule = -1, bool bLinked = true) {
    LODWorld xWorld;
    xWorld.m_xEntity = {fX, 0.0f, 0.0f};
    xWorld.m_iPlayerModule = iPlayerModule;
    xWorld.m_iEntityModule = iEntityModule;
    xWorld.m_bLinked = bLinked;
    return xWorld;
}
LODWorld Without(LODWorld xWorld, bool bEntityKnown, bool bPlayerAlive) {
    xWorld.m_bEntityKnown = bEntityKnown;
    xWorld.m_bPlayerAlive = bPlayerAlive;
    return xWorld;
}

INSTANTIATE_TEST_SUITE_P(
    Distances, NetworkedLODTest,
    testing::Values(LODCase{"Near", At(3.0f), 13}, LODCase{"Distance100EverySecond", At(100.0f), 7},
                    LODCase{"Distance450EveryFourth", At(450.0f), 4}, LODCase{"Beyond500EveryFifth", At(600.0f), 3},
                    LODCase{"NearInUnlinkedModule", At(10.0f, 1, 2, false), 7},
                    LODCase{"NearInLinkedModule", At(10.0f, 1, 2, true), 13},
                    LODCase{"Distance250InUnlinkedModule", At(250.0f, 1, 2, false), 4},
                    LODCase{"EntityWithoutBody", Without(At(600.0f), false, true), 13},
                    LODCase{"DeadPlayerHasNoPosition", Without(At(600.0f), true, false), 13}),
    [](const testing::TestParamInfo<LODCase>& xInfo) { return xInfo.param.m_pszName; });

}  // namespace Tavik_NetMsg_Loopback_test_scope
}  // namespace
