// Level entity type 3: the server half of a cutscene controller, which runs a cutscene for everybody.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_ServerEntity_CutsceneController : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 3;
    static constexpr uint16_t kMessageProfile = 91;

    // Reads the creation data at the stream's position (a failed read leaves the stream in error).
    Tavik_ServerEntity_CutsceneController(uint32_t uGuid, Tavik_Chunk_Stream& xData);

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }
    const Tavik_String& GetCutsceneName() const { return m_xCutsceneName; }

private:
    Tavik_EntityCreationData m_xCreationData;
    Tavik_String m_xCutsceneName;
};
