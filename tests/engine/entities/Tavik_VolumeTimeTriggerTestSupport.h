// Shared by the tests of the volume, counted-volume, time, clock and timeline triggers: a level whose
// static message sets each send one message to a recording entity, so that every set a trigger fires
// shows as "set N" in order, frame by frame; builders that make an entity from a written level record
// (through the entity factory, or directly for the kinds only the game's classes make); and the game
// step, cutscene flag and cameras put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_Chunk_StaticMessages.h"
#include "engine/entity/Tavik_LoadAndSave.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/TriggerRecordWriter.h"

namespace entity_test {

using Strings = std::vector<std::string>;

// The entity every static message set of the test level sends to.
constexpr uint32_t kRecorderGuid = 4000;
// Set N sends message kSetMessageBase + N.
constexpr uint16_t kSetMessageBase = 500;
constexpr uint16_t kLevelSetCount = 16;

// The GUIDs that sent the sets, in the order of the "set N" events.
inline std::vector<uint32_t>& SetSenders() {
    static std::vector<uint32_t> senders;
    return senders;
}

class SetRecorder : public TestServer {
public:
    SetRecorder() : TestServer(9, kRecorderGuid, "recorder") {}
    bool HandleMessage(const Tavik_Message* message) override {
        if (message != nullptr && message->m_usID >= kSetMessageBase &&
            message->m_usID < kSetMessageBase + kLevelSetCount) {
            Record("set " + std::to_string(message->m_usID - kSetMessageBase));
            SetSenders().push_back(message->m_uSource);
            return true;
        }
        return TestServer::HandleMessage(message);
    }
};

class LogicTriggerWorld : public EntityWorld {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        Tavik_StaticMessage_System::Initialise();
        Tavik_Random::Initialise();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        m_bSavedCutscene = Tavik_Render::s_bCutsceneHasCameraControl;
        for (uint32_t index = 0; index < Tavik_Camera::kNumCameras; ++index) {
            m_axSavedCameras[index] = Tavik_Camera::s_axCameraStorage[index];
        }
        m_iSavedCameraCount = Tavik_Camera::s_iNumberOfCameras;
        m_pxSavedCurrentCamera = Tavik_Camera::s_pxCurrentCamera;
        m_uSavedCameraIndex = Tavik_Camera::s_uCameraIndex;
        m_ucSavedCameraBit = Tavik_Camera::s_ucCameraIndexBitFlag;
        SetSenders().clear();
        LoadLevelSets();
        new SetRecorder();
    }

    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        Tavik_Render::s_bCutsceneHasCameraControl = m_bSavedCutscene;
        for (uint32_t index = 0; index < Tavik_Camera::kNumCameras; ++index) {
            Tavik_Camera::s_axCameraStorage[index] = m_axSavedCameras[index];
        }
        Tavik_Camera::s_iNumberOfCameras = m_iSavedCameraCount;
        Tavik_Camera::s_pxCurrentCamera = m_pxSavedCurrentCamera;
        Tavik_Camera::s_uCameraIndex = m_uSavedCameraIndex;
        Tavik_Camera::s_ucCameraIndexBitFlag = m_ucSavedCameraBit;
        Tavik_StaticMessage_System::Shutdown();
        EntityWorld::TearDown();
    }

    // Set N of the level sends message kSetMessageBase + N to the recorder.
    static void LoadLevelSets() {
        std::vector<std::vector<tools::StaticMessageRecord>> blocks;
        for (uint16_t set = 0; set < kLevelSetCount; ++set) {
            blocks.push_back({trigger_test::MessageTo(kRecorderGuid, static_cast<uint16_t>(kSetMessageBase + set))});
        }
        ASSERT_TRUE(trigger_test::LoadStaticMessages(blocks));
    }

    // One frame of entity work with the given game step.
    static void Frame(float step) {
        Tavik_Timers::s_fGameTime = step;
        Tavik_Entity_System::Update();
    }

    // The sets fired so far.
    static Strings Sets() {
        Strings sets;
        for (const std::string& event : Events()) {
            if (event.rfind("set ", 0) == 0) {
                sets.push_back(event);
            }
        }
        return sets;
    }

    // Runs frames of the step; each set fired is listed as "f<frame> set N", frames counted from 1.
    // before(frame) runs ahead of each frame (to move objects, cameras or the clock).
    template <class BEFORE>
    static Strings RunFrames(int frames, float step, BEFORE before) {
        Strings fired;
        for (int frame = 1; frame <= frames; ++frame) {
            before(frame);
            const size_t start = Sets().size();
            Frame(step);
            const Strings sets = Sets();
            for (size_t index = start; index < sets.size(); ++index) {
                fired.push_back("f" + std::to_string(frame) + " " + sets[index]);
            }
        }
        return fired;
    }
    static Strings RunFrames(int frames, float step) {
        return RunFrames(frames, step, [](int) {});
    }

    // The sets fired by what the call does.
    template <class ACTION>
    static Strings SetsFiredBy(ACTION action) {
        const size_t start = Sets().size();
        action();
        const Strings sets = Sets();
        return Strings(sets.begin() + static_cast<std::ptrdiff_t>(start), sets.end());
    }

    // Saves the level and restores it over a fresh entity world, as loading a saved game does; the
    // recorder, which is no level data, is made again.
    static void SaveAndRestore() {
        Tavik_StaticSaveBlock block(16384);
        ASSERT_TRUE(Tavik_LoadAndSave::SaveToBuffer(block));
        ASSERT_TRUE(Tavik_LoadAndSave::LoadFromBuffer(block, true));
        new SetRecorder();
    }

    // Saves the level, runs the frames, restores the save over a fresh entity world (as loading a
    // saved game does; the recorder, which is no level data, is made again) and runs the same frames
    // again: the two runs must fire the same sets. Returns the first run's sets.
    template <class BEFORE>
    static Strings ExpectSameRunAfterRestore(int frames, float step, BEFORE before) {
        Tavik_StaticSaveBlock block(16384);
        EXPECT_TRUE(Tavik_LoadAndSave::SaveToBuffer(block));
        const Strings first = RunFrames(frames, step, before);
        EXPECT_TRUE(Tavik_LoadAndSave::LoadFromBuffer(block, true));
        new SetRecorder();
        const Strings second = RunFrames(frames, step, before);
        EXPECT_EQ(second, first) << "the restored level runs on as the saved one did";
        return first;
    }
    static Strings ExpectSameRunAfterRestore(int frames, float step) {
        return ExpectSameRunAfterRestore(frames, step, [](int) {});
    }

    // Makes an entity of class T directly from a level record of the given creation data, reading it
    // through the record's bounded stream as the loader does. *inError tells whether the stream ended
    // in error (the loader would then refuse the entity).
    template <class T>
    static T* Build(uint32_t guid, uint16_t type, const std::vector<uint8_t>& data, bool* inError = nullptr) {
        return BuildThen<T>(guid, type, data, [inError](Tavik_Chunk_Stream& stream) {
            if (inError != nullptr) {
                *inError = stream.IsInError();
            }
        });
    }

    // Builds from the data followed by a marker word, and tells whether the class stopped exactly at the
    // marker (the next class part would start there).
    template <class T>
    static T* BuildAndCheckEnd(uint32_t guid, uint16_t type, std::vector<uint8_t> data, bool& endsAtMarker) {
        constexpr uint32_t kMarker = 0x5AFE600Du;
        for (int shift = 24; shift >= 0; shift -= 8) {
            data.push_back(static_cast<uint8_t>(kMarker >> shift));
        }
        return BuildThen<T>(guid, type, data, [&endsAtMarker](Tavik_Chunk_Stream& stream) {
            uint32_t marker = 0;
            endsAtMarker = !stream.IsInError() && stream.ReadU32(marker) && marker == kMarker;
        });
    }

    // Makes the entity from the record's bounded stream, then hands the stream, as the constructor left
    // it, to afterwards.
    template <class T, class Afterwards>
    static T* BuildThen(uint32_t guid, uint16_t type, const std::vector<uint8_t>& data, Afterwards afterwards) {
        const std::vector<uint8_t> record = tools::EntityFileWriter::EntityBytes({.guid = guid, .type = type, .data = data});
        Tavik_Chunk_Memory_Stream stream(record.data(), static_cast<uint32_t>(record.size()));
        Tavik_Chunk_Header header;
        EXPECT_TRUE(stream.ReadChunk_GetNextID(header));
        EXPECT_TRUE(stream.ReadChunk_GetNextHeader(header, Tavik_Chunk_Entity::kHeaderSize));
        T* const entity = new T(guid, stream);
        afterwards(stream);
        return entity;
    }

    // Processes a level record as the level loader does (both halves, through the entity factory).
    static bool Load(uint32_t guid, uint16_t type, const std::vector<uint8_t>& data) {
        return trigger_test::LoadEntity(guid, type, data);
    }

    // Sends a message with the payload to the server half of the entity.
    static void SendTo(uint32_t guid, uint16_t id, const std::vector<uint8_t>& payload = {}) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(
            id, static_cast<uint32_t>(payload.size()), 0, payload.empty() ? nullptr : payload.data());
        ASSERT_NE(message, nullptr);
        message->m_uDestination = guid;
        message->m_uSource = Tavik_Entity::kGuidNone;
        Tavik_Network::Send(message, true, true);
    }

    template <class T>
    static T* Server(uint32_t guid) {
        return dynamic_cast<T*>(Tavik_Entity_Server::s_xList.FindObject(guid));
    }
    template <class T>
    static T* Client(uint32_t guid) {
        return dynamic_cast<T*>(Tavik_Entity_Client::s_xList.FindObject(guid));
    }

private:
    float m_fSavedStep = 0.0f;
    bool m_bSavedCutscene = false;
    Tavik_CameraData m_axSavedCameras[Tavik_Camera::kNumCameras];
    int32_t m_iSavedCameraCount = 0;
    Tavik_CameraData* m_pxSavedCurrentCamera = nullptr;
    uint32_t m_uSavedCameraIndex = Tavik_Camera::kNoCameraIndex;
    uint8_t m_ucSavedCameraBit = 0;
};

// An activatable part with no event table that starts active or not.
inline tools::ActivatablePart StartActive(bool active) {
    tools::ActivatablePart part;
    part.active = active;
    return part;
}

// The bytes of a message payload, written by its own type.
template <class PAYLOAD>
std::vector<uint8_t> PayloadBytes(const PAYLOAD& payload) {
    uint8_t bytes[32] = {};
    Tavik_DataWriter writer(bytes, sizeof bytes);
    EXPECT_TRUE(payload.Write(writer));
    return std::vector<uint8_t>(bytes, bytes + writer.GetPosition());
}

}  // namespace entity_test
