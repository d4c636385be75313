// Level entity type 9: a lamp that can be shot out, server half. The engine's destructible light (the
// point light and corona its clients show) joined to the game's static object, so that weapons, damage,
// explosions and auto-targeting treat a lamp as any other prop. Also the base of the advanced light.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_DestructibleLight.h"
#include "game/entities/KX_ServerEntity_StaticObject.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_Message;

class KX_ServerEntity_DestructibleLight : public KX_ServerEntity_StaticObject,
                                          public virtual Tavik_ServerEntity_DestructibleLight {
public:
    static constexpr uint16_t kClassification = 9;
    // The game's version word before the engine's light part; written as 0, ignored on reading.
    static constexpr uint32_t kGameVersion = 0;
    static constexpr uint32_t kGameVersionBytes = 4;

    explicit KX_ServerEntity_DestructibleLight(uint32_t guid);
    ~KX_ServerEntity_DestructibleLight() override;

    // The factory's way in: every part built, health 1.0 and no collisions until the data says
    // otherwise, then the level data. Null without memory; on short data the stream is put in error and
    // nothing is kept.
    static KX_ServerEntity_DestructibleLight* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // The game physical object's update.
    void Update() override;
    // The static object's.
    bool HandleMessage(const Tavik_Message* message) override;
    // The game version word, the engine light's part, then the static object's record.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Afterwards a lamp with neither shape nor animation never blocks movement. False (reader in error)
    // when short.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data);
    // The engine light's update (the 120-byte record).
    void MakeClientUpdateMessage() override;

protected:
    // The defaults CreateFromChunkBuffer gives before the level data.
    void SetLevelDefaults();
    // The factory's way in for this class and the advanced light: the defaults, then the light's own
    // level record. Null without memory or when the record is refused.
    template <class Light>
    static Light* CreateLight(uint32_t guid, Tavik_Chunk_Stream& data) {
        Light* const light = new (std::nothrow) Light(guid);
        if (light == nullptr) {
            return nullptr;
        }
        light->SetLevelDefaults();
        if (!light->InitialiseFromChunkBuffer(data)) {
            delete light;
            return nullptr;
        }
        return light;
    }
    // This class's layout alone, for the advanced light that follows its own part with it.
    bool ReadDestructibleLayout(Tavik_DataReader& reader);
    bool ReadDestructibleLayout(Tavik_Chunk_Stream& data);
    bool WriteDestructibleLayout(Tavik_DataWriter& writer);
    uint32_t GetDestructibleLayoutSize();
    // A lamp without shape and animation collides with nothing.
    void UpdateCollisionsFromModel();
};
