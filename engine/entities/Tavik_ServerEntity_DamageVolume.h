// Level entity type 22: an axis-aligned box with a damage value, three flags and two option words,
// switched on by message 3 and off by message 4. The engine applies no damage itself: the game's damage
// volume, derived from it, decides who is hurt and how.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;

class Tavik_ServerEntity_DamageVolume : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 22;
    static constexpr uint32_t kPartVersion = 4;
    // The part's bytes besides the event table: version, box, damage, flags and the two words.
    static constexpr uint32_t kPartBytes = 44;

    static constexpr uint32_t kFlagKillOutright = 0x80000000u;
    static constexpr uint32_t kFlagEnabled = 0x40000000u;
    static constexpr uint32_t kFlagSpecialDamage = 0x20000000u;

    static constexpr uint16_t kMessageEnable = 3;
    static constexpr uint16_t kMessageDisable = 4;

    // An empty box (every minimum above every maximum, so nothing lies inside), no damage, disabled.
    explicit Tavik_ServerEntity_DamageVolume(uint32_t guid);
    ~Tavik_ServerEntity_DamageVolume() override;

    // 3 enables, 4 disables (both handled); everything else goes to the entity server.
    bool HandleMessage(const Tavik_Message* message) override;
    // Nothing: the game's volume does the work.
    void Update() override;
    bool CanBeSavedToChunk() const override;
    uint32_t GetChunkBufferSize() override;
    // Version 4, the event table, the box, the damage, the flags word and the two option words.
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Versions below 4 have no event table; bit 29 is read from version 3 on. Malformed data answers
    // false and leaves the volume as it was.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The same part read from the loader's stream.
    virtual bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& stream);

    const Tavik_Bounding_Box& GetBox() const { return m_xBox; }
    float GetDamage() const { return m_fDamage; }
    bool IsKillOutright() const { return m_bKillOutright; }
    bool IsSpecialDamage() const { return m_bSpecialDamage; }
    bool IsEnabled() const { return m_bEnabled; }
    uint32_t GetTargetOptions() const { return m_uTargetOptions; }
    uint32_t GetEffectOptions() const { return m_uEffectOptions; }

    static Tavik_Hashed_List<Tavik_ServerEntity_DamageVolume> s_xList;

protected:
    Tavik_Bounding_Box m_xBox;
    float m_fDamage = 0.0f;
    bool m_bKillOutright = false;
    bool m_bSpecialDamage = false;
    bool m_bEnabled = false;
    // The first word says which kinds of target are hurt, the second what the volume does to them.
    uint32_t m_uTargetOptions = 0;
    uint32_t m_uEffectOptions = 0;

private:
    struct Body {
        Tavik_Bounding_Box m_xBox;
        float m_fDamage = 0.0f;
        uint32_t m_uFlags = 0;
        uint32_t m_uTargetOptions = 0;
        uint32_t m_uEffectOptions = 0;
        template <class Archive>
        void Fields(Archive& archive) {
            archive(m_xBox, m_fDamage, m_uFlags, m_uTargetOptions, m_uEffectOptions);
        }
    };
    template <class Cursor>
    bool ReadPart(Cursor& cursor);
};
