// Level entity type 40: the server half of a volume trigger that the clients evaluate against their
// cameras. The server half never tests or fires: it relays activation and deactivation to its client
// halves, which test the volumes and send the message sets themselves.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_AdvancedVolumeTrigger.h"

class Tavik_ServerEntity_ClientVolumeTrigger : public Tavik_ServerEntity_AdvancedVolumeTrigger {
public:
    static constexpr uint16_t kClassification = 40;
    // The part after the volume part: a version word alone.
    static constexpr uint32_t kPartVersion = 0;
    static constexpr uint32_t kPartBytes = 4;

    // Reads the volume trigger's parts and then its own (its version word is skipped). Malformed data
    // leaves the stream in error.
    Tavik_ServerEntity_ClientVolumeTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ServerEntity_ClientVolumeTrigger() override;

    // The clients test the volumes; the server half has nothing to do each frame.
    void Update() override;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;

    // Activation and deactivation go to the client halves (messages 3 and 4, no data); the active
    // flag here still follows them through the activatable's handling. Triggering, untriggering and
    // destruction do nothing on the server, and destruction is not relayed.
    void OnActivation() override;
    void OnDeactivation() override;
    void OnTrigger() override;
    void OnUnTrigger() override;
    void OnDestruction() override;

private:
    void RelayToClients(uint16_t messageID);
};
