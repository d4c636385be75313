// The game's door, server half: the engine door (opening and closing between two end positions,
// locking, linked doors, waypoint blocking, its create message and client update) joined with the
// game's hittable physical object. The game adds a locked and an unlocked animation for skinned doors
// (a lock light, say) and keeps the end positions in a moving parent's frame, so a door riding a parent
// opens and closes where the parent now is.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entities/Tavik_ServerEntity_Door.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_Message;

class KX_ServerEntity_Door : public KX_ServerEntity_PhysicalObject, public Tavik_ServerEntity_Door {
public:
    static constexpr uint16_t kClassification = 19;
    // The version this class writes; 0 to 3 are read, and any other carries nothing of the door's own.
    static constexpr uint32_t kChunkVersion = 3;
    // The version word, both animations and both values.
    static constexpr uint32_t kOwnChunkBytes = 20;
    static constexpr float kAnimBlendTime = 0.2f;

    // A closed, unlocked door with no animations, under the level record's GUID.
    explicit KX_ServerEntity_Door(uint32_t guid);
    ~KX_ServerEntity_Door() override;

    // The door of a level record from the loader's stream (bounded by the record). Null when memory runs
    // out or the record is malformed; the stream is then put in error so the loader sees it unread.
    static KX_ServerEntity_Door* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // End positions taken into the parent's frame for the move, then the game object's and the engine
    // door's updates; a locked door that has just stopped takes its locked animation.
    void Update() override;
    // 11 and 12 change the animation of a skinned door, then every message goes to the engine door and,
    // when it does not take it, to the game physical object.
    bool HandleMessage(const Tavik_Message* message) override;
    // The game physical object's size + the engine door's + 20.
    uint32_t GetChunkBufferSize() override;
    // Version 3: the door's own words, the engine door part, the game physical object part.
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Any version of the record above from save data. False (reader in error) when short or malformed.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The same record from the loader's stream.
    bool ReadLevelData(Tavik_Chunk_Stream& data);
    // The engine door's client update.
    void MakeClientUpdateMessage() override;

    uint32_t GetLockedAnim() const { return m_uLockedAnim; }
    uint32_t GetLockedValue() const { return m_uLockedValue; }
    uint32_t GetUnlockedAnim() const { return m_uUnlockedAnim; }
    uint32_t GetUnlockedValue() const { return m_uUnlockedValue; }
    void SetLockAnims(uint32_t lockedAnim, uint32_t lockedValue, uint32_t unlockedAnim, uint32_t unlockedValue);

private:
    // The door's own words after the version word: one unused word in version 1, both animations from
    // version 2 and both values in version 3.
    struct LockAnims {
        uint32_t m_uUnused = 0;
        uint32_t m_uLockedAnim = 0;
        uint32_t m_uUnlockedAnim = 0;
        uint32_t m_uLockedValue = 0;
        uint32_t m_uUnlockedValue = 0;

        template <class Archive>
        void Fields(Archive& archive) {
            const uint32_t version = archive.GetVersion();
            if (version == 1) {
                archive(m_uUnused);
            }
            if (version == 2 || version == 3) {
                archive(m_uLockedAnim, m_uUnlockedAnim);
            }
            if (version == 3) {
                archive(m_uLockedValue, m_uUnlockedValue);
            }
        }
    };

    template <class Cursor>
    bool ReadPart(Cursor& cursor);
    // A skinned door shows the animation of its lock state as it loads.
    void TakeLoadedAnimation();
    bool HasSkin() const { return GetSkinHash() != 0; }

    uint32_t m_uLockedAnim = 0;
    uint32_t m_uLockedValue = 0;
    uint32_t m_uUnlockedAnim = 0;
    uint32_t m_uUnlockedValue = 0;
};
