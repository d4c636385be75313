// Level entity type 14: the client half of a sound controller. It keeps only the emitter's hash and
// looks the emitter up on every use, so an emitter that is gone (or never was) makes every action a
// no-op. Cutscenes switch and move the emitter through it too.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;
class Tavik_Phonon;

class Tavik_ClientEntity_SoundController : public Tavik_Entity_Client {
public:
    static constexpr uint16_t kClassification = 14;

    // Takes the GUID the entity system holds for the record being processed (NextClientGuid), reads the
    // activatable part (skipping its event table) and the controller's part, and switches the emitter
    // to match the record's active flag. Malformed data leaves the stream in error.
    explicit Tavik_ClientEntity_SoundController(Tavik_Chunk_Stream& data);
    ~Tavik_ClientEntity_SoundController() override;

    // 3 switches the emitter on, 4 off, 5 sounds it at once (all handled, emitter or not); the rest is
    // the entity's.
    bool HandleMessage(const Tavik_Message* message) override;

    void Activate(bool active);
    // Moves the emitter and the sound it plays.
    void SetPosition(const Tavik_Vector_3& position);

    uint32_t GetPhononHash() const { return m_uPhononHash; }
    // The emitter, or null when the level has none under the hash.
    Tavik_Phonon* FindPhonon() const;

    static Tavik_Hashed_List<Tavik_ClientEntity_SoundController> s_xList;

private:
    uint32_t m_uPhononHash = 0;
};
