// Level entity type 39: the client half of a public-address speaker.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Client.h"

class Tavik_Chunk_Stream;

class Tavik_ClientEntity_Tannoy : public Tavik_Entity_Client {
public:
    static constexpr uint16_t kClassification = 39;

    explicit Tavik_ClientEntity_Tannoy(uint32_t uGuid);
    // Reads the creation data at the stream's position; false when it could not.
    bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData);
    // Loads the sounds tannoys play; asked when dialogue starts up. Tannoys choose no lines yet, so
    // there is nothing to load.
    static void LoadTannoySounds();

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

private:
    Tavik_EntityCreationData m_xCreationData;
};
