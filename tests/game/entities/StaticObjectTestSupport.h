// Shared by the prop and light tests: level records written by the tools writer and loaded through the
// real chunk loader the way the game's factory makes each kind, a client stand-in that records every
// update its server half sends (id, size, flags and bytes), and a save helper.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_MemoryManagement_System.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_Fragment_System.h"
#include "game/entities/KX_ServerEntity_AdvancedLight.h"
#include "game/entities/KX_ServerEntity_DestructibleLight.h"
#include "game/entities/KX_ServerEntity_StaticObject.h"
#include "tests/engine/entity/Tavik_ChunkEntityTestHooks.h"
#include "tests/game/entities/GameObjectTestSupport.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/StaticObjectRecordWriter.h"

namespace static_object_test {

using game_object_test::Bytes;

struct SentMessage {
    uint16_t id;
    uint16_t classification;
    uint32_t size;
    uint32_t flags;
    Bytes data;
};

// Stands where the client half would, and keeps what reaches it.
class UpdateCatcher : public game_object_test::ClientProp {
public:
    bool HandleMessage(const Tavik_Message* message) override {
        if (message != nullptr) {
            m_axMessages.push_back({message->m_usID, message->m_usClassification, message->m_uSize, message->m_uFlags,
                                    Bytes(message->m_pData, message->m_pData + message->m_uSize)});
        }
        return true;
    }
    size_t Count(uint16_t id) const {
        size_t count = 0;
        for (const SentMessage& message : m_axMessages) {
            count += message.id == id ? 1 : 0;
        }
        return count;
    }
    std::vector<SentMessage> m_axMessages;
};

inline UpdateCatcher* MakeCatcher(uint32_t guid) {
    Tavik_Entity_System::NextClientGuid = guid;
    return new UpdateCatcher();
}

// Makes each kind as the game's factory does: the static object constructed and filled from the
// stream (a refused fill puts the stream in error), the lights through their own creation.
inline bool MakeFromRecord(const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data) {
    switch (record.GetType()) {
        case tools::StaticObjectRecordWriter::kStaticObjectType: {
            auto* const object = new KX_ServerEntity_StaticObject(record.GetGuid());
            if (!object->InitialiseFromChunkBuffer(data)) {
                data.SetError();
            }
            return true;
        }
        case tools::StaticObjectRecordWriter::kDestructibleLightType:
            KX_ServerEntity_DestructibleLight::CreateFromChunkBuffer(record.GetGuid(), data);
            return true;
        case tools::StaticObjectRecordWriter::kAdvancedLightType:
            KX_ServerEntity_AdvancedLight::CreateFromChunkBuffer(record.GetGuid(), data);
            return true;
        default:
            return false;
    }
}

class StaticObjectWorld : public game_object_test::GameObjectWorld {
protected:
    void SetUp() override {
        GameObjectWorld::SetUp();
        Tavik_Fragment_System::Initialise();
        entity_test::ServerChunkHook() = &MakeFromRecord;
    }
    void TearDown() override {
        entity_test::ServerChunkHook() = nullptr;
        Tavik_Fragment_System::Shutdown();
        GameObjectWorld::TearDown();
    }

    // The server half of a level record of that type; null when none was made.
    template <class T = KX_ServerEntity_StaticObject>
    static T* Load(uint32_t guid, uint16_t type, const Bytes& data, bool* loaded = nullptr) {
        const Bytes record = tools::EntityFileWriter::EntityBytes({.guid = guid, .type = type, .data = data});
        const bool processed = Tavik_Chunk_Entity::Process(record.data(), static_cast<uint32_t>(record.size()));
        if (loaded != nullptr) {
            *loaded = processed;
        }
        return dynamic_cast<T*>(Tavik_Entity_Server::s_xList.FindObject(guid));
    }

    static KX_ServerEntity_StaticObject* LoadProp(uint32_t guid, const tools::StaticObjectRecord& record) {
        return Load(guid, tools::StaticObjectRecordWriter::kStaticObjectType,
                    tools::StaticObjectRecordWriter::Record(record));
    }

    // A debris set whose destroyed shape is `destroyedShape`, named by `fragmentType`.
    static void AddDebrisSet(uint32_t fragmentType, uint32_t destroyedShape) {
        Tavik_FragmentType* type = nullptr;
        ASSERT_TRUE(Tavik_Fragment_System::NewFragmentType(fragmentType, type));
        type->m_pxFragments = static_cast<Tavik_Fragment*>(Tavik_Malloc(sizeof(Tavik_Fragment)));
        ASSERT_NE(type->m_pxFragments, nullptr);
        type->m_iNumFragments = 1;
        type->m_pxFragments[0] = Tavik_Fragment{destroyedShape, {}, Tavik_Fragment::FLAG_DESTROYED_SHAPE, 1};
    }
};

}  // namespace static_object_test
