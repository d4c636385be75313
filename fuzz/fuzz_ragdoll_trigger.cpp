// The ragdoll trigger's level record on both halves: the first input byte picks the half, the rest is
// the record as the entity loader hands it (a stream that ends where the record ends): the engine's
// volume trigger parts, then the version and filter words. The server half then writes its level data
// again and the client half tests its volumes, so that whatever a malformed record left behind is used.
#include <cstdint>
#include <vector>

#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "fuzz/FuzzSupport.h"
#include "game/entities/KX_ClientEntity_RagdollTrigger.h"
#include "game/entities/KX_ServerEntity_RagdollTrigger.h"
#include "tools/lib/TriggerRecordWriter.h"
#include "tools/lib/VolumeTimeTriggerWriter.h"

namespace {

constexpr uint32_t kGuid = 5000;

void ServerHalf(const uint8_t* data, size_t size) {
    fuzz::ReadAsLoaderHandsIt(data, size, [](Tavik_Chunk_Stream& stream) {
        KX_ServerEntity_RagdollTrigger* const trigger = new KX_ServerEntity_RagdollTrigger(kGuid, stream);
        fuzz::RefillLevelData(*trigger);
        trigger->IsTriggered();
    });
}

void ClientHalf(const uint8_t* data, size_t size) {
    fuzz::ReadAsLoaderHandsIt(data, size, [](Tavik_Chunk_Stream& stream) {
        KX_ClientEntity_RagdollTrigger* const trigger = new KX_ClientEntity_RagdollTrigger(kGuid, stream);
        trigger->IsVolumeOccupied();
        trigger->Contains(Tavik_Vector_3(0.5f, 0.5f, 0.5f));
    });
}

const fuzz::Reader kReaders[] = {ServerHalf, ClientHalf};
constexpr uint8_t kReaderCount = sizeof(kReaders) / sizeof(kReaders[0]);

void SetUpOnce() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    fuzz::Quiet();
    Tavik_ClassifiedList_System::Initialise();
    Tavik_Entity_System::Initialise();
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    Seeds seeds;
    const std::vector<tools::VolumeBox> boxSets[] = {
        {},
        {{.box = {0, 1, 0, 1, 0, 1}}},
        {{.box = {0, 1, 0, 1, 0, 1}}, {.box = {-4, 4, -1, 1, 2, 3}, .rotation = {0.0f, 0.70710677f, 0.0f, 0.70710677f}}},
    };
    for (const uint32_t volumeVersion : {0u, 1u, 4u}) {
        for (const std::vector<tools::VolumeBox>& boxes : boxSets) {
            for (const uint32_t filterVersion : {0u, 1u}) {
                std::vector<uint8_t> record = tools::VolumeTimeTriggerWriter::AdvancedVolumeTriggerRecord(
                    {}, {.triggerSet = 3}, {.version = volumeVersion, .volumes = boxes});
                tools::TriggerRecordWriter::U32(record, filterVersion);
                if (filterVersion == 0) {
                    tools::TriggerRecordWriter::U32(record, 0x80000000u);
                }
                for (uint8_t reader = 0; reader < kReaderCount; ++reader) {
                    seeds.push_back(Selected(reader, record));
                }
            }
        }
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::RunSelectedReader(kReaders, kReaderCount, SetUpOnce, data, size);
}
