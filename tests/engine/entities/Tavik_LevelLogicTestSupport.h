// Shared by the level-logic entity tests: a world with the entity system, a one-console network, the
// static messages and the random generators at their start; entities made from level records through
// the entity factory; static-message sets read from a written chunk; and a probe entity that records
// every message it gets. A set that ends with Probe(n) makes its firing visible as "set n from G".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_Chunk_StaticMessages.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/LogicBlockWriter.h"

namespace level_logic_test {

using entity_test::Events;
using entity_test::Record;
using tools::StaticMessageRecord;
using Strings = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kProbeGuid = 9000;
// The id of the probe's messages: in the game's range, so that no engine entity acts on it.
constexpr uint16_t kProbeMessage = 0x8123;
constexpr uint16_t kProbeClassification = 0x8123;
// The source of messages a test sends itself.
constexpr uint32_t kTestSender = 8000;

// Records each message: a probe message as "set <data word> from <source>", any other as
// "<id> from <source>" with its data words.
class Probe : public entity_test::TestServer {
public:
    explicit Probe(uint32_t guid = kProbeGuid, std::string name = "probe",
                   uint16_t classification = kProbeClassification)
        : TestServer(classification, guid, name) {}
    void Update() override {}
    bool HandleMessage(const Tavik_Message* message) override {
        if (message->m_usID == kProbeMessage && message->HasData(4)) {
            Record(Prefix() + "set " + std::to_string(Tavik_BigEndian::ReadU32(message->m_pData)) + " from " +
                   std::to_string(message->m_uSource));
            return true;
        }
        std::string line = Prefix() + std::to_string(message->m_usID) + " from " + std::to_string(message->m_uSource);
        for (uint32_t offset = 0; message->m_pData != nullptr && offset + 4 <= message->m_uSize; offset += 4) {
            line += " " + std::to_string(Tavik_BigEndian::ReadU32(message->m_pData + offset));
        }
        Record(line);
        return true;
    }

private:
    std::string Prefix() const { return m_strName == "probe" ? "" : m_strName + ": "; }
};

class LevelLogicWorld : public entity_test::EntityWorld {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        Tavik_StaticMessage_System::Initialise();
        Tavik_Random::Initialise();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
        Tavik_Timers::s_fGameTime = 0.0f;
        new Probe();
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        Tavik_Timers::s_uFrameNumber = m_uSavedFrame;
        Tavik_StaticMessage_System::Shutdown();
        Tavik_Random::Initialise();
        EntityWorld::TearDown();
    }

    // Makes the entity of a level record through the factory; false when the record was refused.
    static bool Load(uint32_t guid, uint16_t type, const Bytes& data) {
        return trigger_test::LoadEntity(guid, type, data) && Tavik_Entity_Server::s_xList.FindObject(guid) != nullptr;
    }
    template <class T>
    static T* Server(uint32_t guid) {
        return dynamic_cast<T*>(Tavik_Entity_Server::s_xList.FindObject(guid));
    }
    template <class T>
    static T* Make(uint32_t guid, uint16_t type, const Bytes& data) {
        return Load(guid, type, data) ? dynamic_cast<T*>(Tavik_Entity_Server::s_xList.FindObject(guid)) : nullptr;
    }

    // The level's static-message set 0: block n is blocks[n].
    static void Sets(const std::vector<std::vector<StaticMessageRecord>>& blocks) {
        ASSERT_TRUE(trigger_test::LoadStaticMessages(blocks));
    }
    static StaticMessageRecord ProbeSet(uint32_t set, float delay = 0.0f) {
        return {.id = kProbeMessage,
                .destination = kProbeGuid,
                .delay = delay,
                .data = tools::LogicBlockWriter::MessageWord(set)};
    }
    static StaticMessageRecord To(uint32_t guid, uint16_t id, Bytes data = {}, float delay = 0.0f) {
        return {.id = id, .destination = guid, .delay = delay, .data = std::move(data)};
    }

    // Sends a message to an entity through the router, as another entity would.
    static void Send(uint32_t guid, uint16_t id, const Bytes& data = {}) {
        Tavik_Message* const message =
            Tavik_Network::CreateMessage(id, static_cast<uint32_t>(data.size()), 0, nullptr);
        ASSERT_NE(message, nullptr);
        for (size_t index = 0; index < data.size(); ++index) {
            message->m_pData[index] = data[index];
        }
        message->m_uDestination = guid;
        message->m_uSource = kTestSender;
        Tavik_Network::Send(message, true, false);
    }

    // One frame of entity work with the given game step.
    static void Frame(float step) {
        Tavik_Timers::s_fGameTime = step;
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_Entity_System::Update();
    }

    // The recorded lines (without the destructors and the game hooks' lines), and forgets them.
    static Strings Take() {
        Strings taken;
        for (const std::string& line : Events()) {
            if (line.rfind("~", 0) != 0 && line.rfind("game ", 0) != 0) {
                taken.push_back(line);
            }
        }
        Events().clear();
        return taken;
    }

private:
    float m_fSavedStep = 0.0f;
    uint32_t m_uSavedFrame = 0;
};

}  // namespace level_logic_test
