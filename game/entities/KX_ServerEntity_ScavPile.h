// Level entity type 0x8021: a pile of salvage, server half. A usable static object holding the salvage
// the level gave it; the first use moves the whole amount to the level's collected count, empties the pile
// for good and sends every machine a fresh create message, which is how the clients learn of it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/entities/KX_ServerEntity_UsableStaticObject.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_Message;

class KX_ServerEntity_ScavPile : public KX_ServerEntity_UsableStaticObject {
public:
    static constexpr uint16_t kClassification = 0x8021;
    static constexpr uint32_t kRecordVersion = 0;
    // The player animation of searching a pile.
    static constexpr uint32_t kUseAnim = 93;
    static constexpr float kUseDistance = 1.5f;

    // Salvage 0 and the use animations; the usable static object's body already lets players walk through.
    explicit KX_ServerEntity_ScavPile(uint32_t guid);
    ~KX_ServerEntity_ScavPile() override;

    // Constructs the pile, fills it from its level record and adds its salvage to the level's total;
    // null when memory runs out or the record cannot be read (the stream is then put in error).
    static KX_ServerEntity_ScavPile* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // A use (5) counts the salvage as collected, empties the pile and tells every machine, then the
    // usable static object takes the message. Null: true.
    bool HandleMessage(const Tavik_Message* message) override;

    // ---- Chunk buffer: version 0 and the salvage, then the usable static object's record ------------
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Only version 0 carries the salvage; any other leaves it 0. False (reader in error) when short.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The stream form is the usable static object's, which reads through the buffer form above.
    using KX_ServerEntity_UsableStaticObject::InitialiseFromChunkBuffer;

    // 0x805B (152 bytes) to one machine's client half, or to every machine for 999.
    void MakeCreateMessage(uint32_t machine) override;

    // As the pickup's: 1.5 from the pile towards a live user actor, facing the pile.
    Tavik_Vector_3 GetUsePosition(uint32_t userGuid) override;
    float GetUseOrientY(uint32_t userGuid) override;

    uint32_t GetSalvage() const { return m_uSalvage; }
    void SetSalvage(uint32_t salvage) { m_uSalvage = salvage; }

private:
    // The pile's own part after its version word: the salvage it holds, in version 0.
    struct PilePart {
        uint32_t m_uSalvage = 0;

        template <class Archive>
        void Fields(Archive& archive) {
            if (archive.GetVersion() == 0) {
                archive(m_uSalvage);
            }
        }
    };

    bool ReadPilePart(Tavik_DataReader& reader);

    uint32_t m_uSalvage = 0;
};
