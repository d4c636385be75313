// Level entity type 40: a volume trigger evaluated on the client against the cameras in use. It sends
// its message sets itself: the trigger set when a camera enters its volumes, the untrigger set when no
// camera is left in them, and the untrigger set once more when it is deactivated while triggered.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ClientEntity_AdvancedVolumeTrigger.h"

class Tavik_ClientEntity_ClientVolumeTrigger : public Tavik_ClientEntity_AdvancedVolumeTrigger {
public:
    static constexpr uint16_t kClassification = 40;

    // Reads the volume trigger's parts and then its own (a version word, skipped). Malformed data
    // leaves the stream in error.
    Tavik_ClientEntity_ClientVolumeTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ClientEntity_ClientVolumeTrigger() override;

    // The trigger cycle; then, when deactivated while still triggered, the untrigger.
    void Update() override;
    bool SendMessagesOnClient() override;
    // Whether the position of any enabled camera in use lies in the volumes. Each camera is made current
    // in turn, in index order; the one tested last stays current.
    bool IsVolumeOccupied() override;
};
