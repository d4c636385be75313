// Shared by the update-package tests: a client entity that records the update messages it is given,
// the layout of a small update record, and a fixture that brings up the entity lists, the entity system
// and a one-console router (server and client) with the update packages initialised.
#pragma once

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_NetMsg_System.h"
#include "engine/net/Tavik_NetMsg_UpdateData.h"
#include "engine/net/Tavik_Network.h"

namespace netmsg_test {

// An update message as a client entity received it.
struct Received {
    uint16_t m_usID;
    uint16_t m_usClassification;
    uint32_t m_uDestination;
    uint32_t m_uSource;
    float m_fTime;
    std::vector<uint8_t> m_aucData;
};

class RecordingClient : public Tavik_Entity_Client {
public:
    RecordingClient(uint32_t uGuid, uint16_t usClassification) : Tavik_Entity_Client(uGuid) {
        m_usClassification = usClassification;
    }
    bool HandleMessage(const Tavik_Message* pxMessage) override {
        m_axReceived.push_back({pxMessage->m_usID, pxMessage->m_usClassification, pxMessage->m_uDestination,
                                pxMessage->m_uSource, pxMessage->m_fTime,
                                std::vector<uint8_t>(pxMessage->m_pData, pxMessage->m_pData + pxMessage->m_uSize)});
        return true;
    }
    std::vector<Received> m_axReceived;
};

// The record of the test update (message 84, classification 7): a position sent when it moves 0.1 or
// more, health and flags sent on any change, and a model sent only in full updates.
struct Update {
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    float m_fHealth = 100.0f;
    uint32_t m_uFlags = 0;
    uint32_t m_uModel = 0;

    static constexpr uint32_t SIZE = 24;
    enum FIELD { FIELD_POSITION, FIELD_HEALTH, FIELD_FLAGS, FIELD_MODEL, FIELD_COUNT };

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> aucBytes(SIZE);
        Tavik_BigEndian::WriteFloat(&aucBytes[0], m_fX);
        Tavik_BigEndian::WriteFloat(&aucBytes[4], m_fY);
        Tavik_BigEndian::WriteFloat(&aucBytes[8], m_fZ);
        Tavik_BigEndian::WriteFloat(&aucBytes[12], m_fHealth);
        Tavik_BigEndian::WriteU32(&aucBytes[16], m_uFlags);
        Tavik_BigEndian::WriteU32(&aucBytes[20], m_uModel);
        return aucBytes;
    }
    static Tavik_NetMsg* Register(uint16_t usID = 84, uint16_t usClassification = 7) {
        Tavik_NetMsg* pxNetMsg = new Tavik_NetMsg(usID, usClassification, FIELD_COUNT, SIZE);
        pxNetMsg->RegisterField("position", TAVIK_NETMSG_FIELD_VECTOR, 0, 96, 1, TAVIK_NETMSG_THRESHOLD_BEYOND, 0.1f);
        pxNetMsg->RegisterField("health", TAVIK_NETMSG_FIELD_FLOAT, 12, 32, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
        pxNetMsg->RegisterField("flags", TAVIK_NETMSG_FIELD_INT32, 16, 32, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
        pxNetMsg->RegisterField("model", TAVIK_NETMSG_FIELD_INT32, 20, 32, 1,
                                TAVIK_NETMSG_THRESHOLD_FULL_UPDATES_ONLY, 0.0f);
        pxNetMsg->EndRegistration();
        return pxNetMsg;
    }
};

// Bytes placed against an inaccessible page: a read past their end faults at once.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::vector<uint8_t>& aucBytes) {
        m_uPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* pBlock = mmap(nullptr, m_uPage * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pBlock == MAP_FAILED) {
            ADD_FAILURE() << "no guarded block";
            return;
        }
        m_pucBlock = static_cast<uint8_t*>(pBlock);
        mprotect(m_pucBlock + m_uPage, m_uPage, PROT_NONE);
        m_pucData = m_pucBlock + m_uPage - aucBytes.size();
        if (!aucBytes.empty()) {  // an empty vector's data() may be null, which memcpy must not get
            std::memcpy(m_pucData, aucBytes.data(), aucBytes.size());
        }
        m_uSize = aucBytes.size();
    }
    ~GuardedBytes() {
        if (m_pucBlock != nullptr) {
            munmap(m_pucBlock, m_uPage * 2);
        }
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const uint8_t* Data() const { return m_pucData; }
    size_t Size() const { return m_uSize; }

private:
    uint8_t* m_pucBlock = nullptr;
    uint8_t* m_pucData = nullptr;
    size_t m_uPage = 0;
    size_t m_uSize = 0;
};

inline bool IgnoreMessage(Tavik_Message* /*pxMessage*/) { return true; }

class UpdatePackageWorld : public testing::Test {
protected:
    static constexpr uint16_t PLAYER_CLASSIFICATION = 0x8000;

    // bExternalNetwork: the router runs with remote machines (it then initialises the packages itself).
    void Bring(bool bExternalNetwork, bool bLOD, uint32_t uLocalPlayers, uint32_t uMaxMachines) {
        m_uSavedMilliseconds = Tavik_Timers::s_uMilliSecondsSinceStart;
        m_fSavedServerTime = Tavik_Timers::s_fServerAbsoluteTime;
        Tavik_Timers::s_uMilliSecondsSinceStart = 100000;
        Tavik_Timers::s_fServerAbsoluteTime = 50.0f;
        Tavik_NetMsg_System::s_usEntityClassificationPlayer = PLAYER_CLASSIFICATION;
        Tavik_NetMsg_System::AllowLODUpdates(bLOD);
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        Tavik_Network::Initialise(bExternalNetwork, true, IgnoreMessage, IgnoreMessage, uLocalPlayers, uLocalPlayers + 1,
                                  uMaxMachines, nullptr);
        if (!bExternalNetwork) {
            Tavik_NetMsg_System::Initialise();
        }
        m_uMessagesInUseAtStart = Tavik_Network::GetMessagesInUse();
    }

    void TearDown() override {
        m_axClients.clear();
        EXPECT_EQ(Tavik_Network::GetMessagesInUse(), m_uMessagesInUseAtStart) << "a message was not released";
        Tavik_NetMsg_System::Shutdown();
        Tavik_NetMsg_System::AllowLODUpdates(false);
        Tavik_NetMsg_System::SetWorldQueries(nullptr);
        Tavik_Entity_System::Reset();
        Tavik_Network::Shutdown();
        Tavik_ClassifiedList_System::Shutdown();
        Tavik_Timers::s_uMilliSecondsSinceStart = m_uSavedMilliseconds;
        Tavik_Timers::s_fServerAbsoluteTime = m_fSavedServerTime;
    }

    RecordingClient& Client(uint32_t uGuid, uint16_t usClassification = 7) {
        m_axClients.push_back(std::make_unique<RecordingClient>(uGuid, usClassification));
        return *m_axClients.back();
    }

    // Offers an update record to the packages as the router does; returns what AddTavikMessage said.
    uint32_t Offer(uint32_t uGuid, const std::vector<uint8_t>& aucRecord, uint16_t usID = 84,
                   uint16_t usClassification = 7) {
        Tavik_Message* pxMessage = Tavik_Network::CreateMessage(usID, static_cast<uint32_t>(aucRecord.size()),
                                                                usClassification, aucRecord.data());
        EXPECT_NE(pxMessage, nullptr);
        if (pxMessage == nullptr) {
            return 0;
        }
        pxMessage->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
        pxMessage->m_uSource = uGuid;
        const uint32_t uResult = Tavik_NetMsg_System::AddTavikMessage(pxMessage);
        Tavik_Network::DestroyMessage(pxMessage);
        return uResult;
    }
    uint32_t Offer(uint32_t uGuid, const Update& xUpdate) { return Offer(uGuid, xUpdate.Bytes()); }

    Tavik_NetMsg_UpdateData& Slot(uint32_t uIndex = 0) { return Tavik_NetMsg_System::s_axUpdateData[uIndex]; }

    // Closes the cycle and returns the package of a slot as it was sent (empty when it held nothing).
    std::vector<uint8_t> SendPackage(uint32_t uIndex = 0) {
        Tavik_NetMsg_System::SendUpdate();
        if (Slot(uIndex).m_uNumMessages == 0) {
            return {};
        }
        const uint8_t* pucData = nullptr;
        uint32_t uSize = 0;
        Slot(uIndex).m_xPacker.GetResult(pucData, uSize);
        return std::vector<uint8_t>(pucData, pucData + uSize);
    }

    // One whole cycle holding a single offer.
    std::vector<uint8_t> Cycle(uint32_t uGuid, const Update& xUpdate) {
        Tavik_NetMsg_System::BeginUpdate();
        EXPECT_EQ(Offer(uGuid, xUpdate), 1u);
        return SendPackage();
    }

    static void Receive(const std::vector<uint8_t>& aucPackage, float fTime) {
        Tavik_NetMsg_System::ProcessSlaveUpdatePackage(aucPackage.data(), static_cast<uint16_t>(aucPackage.size()),
                                                       fTime);
    }

    std::vector<std::unique_ptr<RecordingClient>> m_axClients;
    uint32_t m_uSavedMilliseconds = 0;
    float m_fSavedServerTime = 0.0f;
    uint32_t m_uMessagesInUseAtStart = 0;
};

}  // namespace netmsg_test
