// Level entity type 34: a relay from keys to message sets. It holds two lists of {key, message set}
// and, when message 17 or 18 brings a key, fires the set of the first entry with that key in the first
// or the second list. Server half only; never updated and never sends client updates.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;

// Messages 17 and 18: the key to look up (first data word).
struct Tavik_Msg_TemplateKey : Tavik_FieldRecord<Tavik_Msg_TemplateKey> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uKey); }

    static constexpr uint32_t kDataSize = 4;

    uint32_t m_uKey = 0;
};

class Tavik_ServerEntity_Template : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 34;
    static constexpr uint16_t kMessageFirstList = 17;
    static constexpr uint16_t kMessageSecondList = 18;
    // The part's version word as written; versions below 6 have no event table.
    static constexpr uint32_t kPartVersion = 7;
    static constexpr uint32_t kEntryBytes = 8;

    struct Entry {
        uint32_t m_uKey = 0;
        uint16_t m_usMessageSet = kNoMessageSet;

        template <class Archive>
        void Fields(Archive& archive) {
            archive(m_uKey, m_usMessageSet);
            archive.Pad(2);
        }
    };

    // Reads the template part of the level record. Malformed data (short, a negative count, a count or
    // skipped block larger than the record) leaves the stream in error so the loader refuses it.
    Tavik_ServerEntity_Template(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ServerEntity_Template() override;

    // Messages 17 and 18 fire the first matching entry of the first or second list and are handled
    // whether or not a key matched; other messages are not handled. A destroyed template takes every
    // message and does nothing.
    bool HandleMessage(const Tavik_Message* message) override;
    bool CanBeSavedToChunk() const override;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;

    bool IsActive() const { return m_bActive; }
    int32_t GetFirstCount() const { return m_iFirstCount; }
    int32_t GetSecondCount() const { return m_iSecondCount; }
    const Entry* GetFirstList() const { return m_pxFirstList; }
    const Entry* GetSecondList() const { return m_pxSecondList; }

    static Tavik_Hashed_List<Tavik_ServerEntity_Template> s_xList;

private:
    void SendFirstMatch(const Entry* list, int32_t count, uint32_t key) const;

    bool m_bActive = false;
    int32_t m_iFirstCount = 0;
    Entry* m_pxFirstList = nullptr;
    int32_t m_iSecondCount = 0;
    Entry* m_pxSecondList = nullptr;
};
