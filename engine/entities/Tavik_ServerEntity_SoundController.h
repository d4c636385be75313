// Level entity type 14: level logic's handle on one of the level's placed sound emitters, named by
// hash. Activation, deactivation and triggers are passed to the client halves, which switch the emitter
// on, off, or sound it at once.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entities/Tavik_ServerEntity_Activatable.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_ServerEntity_SoundController : public Tavik_ServerEntity_Activatable {
public:
    static constexpr uint16_t kClassification = 14;
    static constexpr uint32_t kPartVersion = 0;
    static constexpr uint32_t kPartBytes = 8;

    // The controller's own part after the activatable's: any version word, then the emitter's hash.
    struct Part {
        uint32_t m_uVersion = kPartVersion;
        uint32_t m_uPhononHash = 0;
        template <class Archive> void Fields(Archive& archive) { archive(m_uVersion, m_uPhononHash); }
    };

    // The activatable, then the controller's part. Malformed data leaves the stream in error.
    Tavik_ServerEntity_SoundController(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ServerEntity_SoundController() override;

    // A trigger reaches the emitter even while the controller is off: it switches the controller on
    // without telling the clients, then passes the trigger on. The rest is the activatable's.
    bool HandleMessage(const Tavik_Message* message) override;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Each passes its message (3, 4, 5) on to the client halves.
    void OnActivation() override;
    void OnDeactivation() override;
    void OnTrigger() override;

    uint32_t GetPhononHash() const { return m_uPhononHash; }

    static Tavik_Hashed_List<Tavik_ServerEntity_SoundController> s_xList;

private:
    void RelayToClients(uint16_t messageID);

    uint32_t m_uPhononHash = 0;
};
