// Level entity type 0x8024: a virud.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Chunk_Stream;

class KX_ServerVehicle_Virud : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 0x8024;

    explicit KX_ServerVehicle_Virud(uint32_t uGuid);

    using Tavik_Entity_Server::InitialiseFromChunkBuffer;
    // Reads the creation data at the stream's position; false when it could not.
    virtual bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData);

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

    // The flag word of the vehicle's data (bit 22: its cannon fires the long bursts). The shell reads no
    // flags yet, so it holds what it was given.
    uint32_t GetVehicleFlags() const { return m_uVehicleFlags; }
    void SetVehicleFlags(uint32_t flags) { m_uVehicleFlags = flags; }

private:
    Tavik_EntityCreationData m_xCreationData;
    uint32_t m_uVehicleFlags = 0;
};
