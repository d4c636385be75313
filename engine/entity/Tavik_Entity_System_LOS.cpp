// The entity part of line-of-sight queries: the walk over every entity that can stop a ray.

#include "engine/entity/Tavik_Classified_List.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"

Tavik_Entity_System::ServerBodiesLOSWalk Tavik_Entity_System::s_pfnWalkServerBodiesInLOS = nullptr;

namespace {

bool ClientRuns() { return Tavik_Network::s_pfnProject_ClientMessageHandler != nullptr; }

// The plain query: one record for every entity, and the walk always goes on.
class SingleRecordWalker final : public Tavik_Entity_System::LOSWalker {
public:
    explicit SingleRecordWalker(Tavik_LOS_OutputData* output) : m_pxOutput(output) {}
    Tavik_LOS_OutputData* GetOutput() override { return m_pxOutput; }
    bool OnHit(uint16_t /*classification*/) override { return true; }

private:
    Tavik_LOS_OutputData* m_pxOutput;
};

}  // namespace

void Tavik_Entity_System::FindEntityInLOS(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    if (input == nullptr || output == nullptr) {
        return;
    }
    SingleRecordWalker walker(output);
    WalkEntitiesInLOS(input, walker);
}

void Tavik_Entity_System::WalkEntitiesInLOS(const Tavik_LOS_InputData* input, LOSWalker& walker) {
    if (input == nullptr) {
        return;
    }
    // 999 ignores nothing (a client entity made without a GUID of its own may carry 999).
    const uint32_t ignoredGuid = input->m_uIgnoreGUID;
    auto isIgnored = [ignoredGuid](uint32_t guid) {
        return ignoredGuid != Tavik_Entity::kGuidNone && guid == ignoredGuid;
    };
    if (ClientRuns()) {
        Tavik_Classified_List_Walk<Tavik_Entity_Renderable> walk(Tavik_Entity_Renderable::s_xList.GetClassified());
        while (Tavik_Entity_Renderable* const entity = walk.Next()) {
            if (entity->IsDestroyed() || isIgnored(entity->GetGuid())) {
                continue;
            }
            Tavik_LOS_OutputData* const output = walker.GetOutput();
            if (output == nullptr) {
                return;
            }
            if (entity->LOSTest(input, output) && !walker.OnHit(entity->GetClassification())) {
                return;
            }
        }
        return;
    }
    // A server without a client has no renderables: its bodies are the physical objects.
    if (s_pfnWalkServerBodiesInLOS != nullptr) {
        s_pfnWalkServerBodiesInLOS(input, ignoredGuid, walker);
    }
}
