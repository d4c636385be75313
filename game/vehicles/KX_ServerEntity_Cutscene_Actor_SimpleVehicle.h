// Level entity type 0x801D: a simple vehicle driven by a cutscene, server half.
// Not built yet: a shell that reads and keeps its creation data, so that level files load; start-up,
// reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_Cutscene_Actor_SimpleVehicle : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 0x801D;

    // The record carries what the vehicle needs: the vehicle is made without the record's GUID (it takes
    // a run-time one) and keeps the creation data at the stream's position. Null when memory runs out
    // (the data is then left unread); a failed read leaves the stream in error and makes nothing.
    static KX_ServerEntity_Cutscene_Actor_SimpleVehicle* LoadFromChunkBuffer(Tavik_Chunk_Stream& xData);

    ~KX_ServerEntity_Cutscene_Actor_SimpleVehicle() override;

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

    // The first skin of its cutscene actor (0xC416B347: the Virud dropship). The shell reads no cutscene
    // actor yet, so it holds what it was given.
    uint32_t GetFirstSkin() const { return m_uFirstSkin; }
    void SetFirstSkin(uint32_t skin) { m_uFirstSkin = skin; }

    static int32_t s_eStoredHealthSource;
    // The model of the vehicle a cutscene currently drives (0 none): damage to a player riding the Virud
    // dropship is scaled down. Nothing sets it until the vehicle is built.
    static inline uint32_t s_uDrivenModelHash = 0;
    // The level's one simple vehicle, or null.
    static KX_ServerEntity_Cutscene_Actor_SimpleVehicle* s_pxThis;

private:
    explicit KX_ServerEntity_Cutscene_Actor_SimpleVehicle(uint32_t uGuid);

    Tavik_EntityCreationData m_xCreationData;
    uint32_t m_uFirstSkin = 0;
};
