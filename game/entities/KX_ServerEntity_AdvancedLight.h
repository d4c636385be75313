// Level entity type 17: a lamp that flickers, cycles its colour and range, is switched by activation
// messages and follows a parent, server half. The engine's advanced light joined to the game's
// destructible light; when it dies it goes from the server and every client at once.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_AdvancedLight.h"
#include "game/entities/KX_ServerEntity_DestructibleLight.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_Message;

class KX_ServerEntity_AdvancedLight : public KX_ServerEntity_DestructibleLight,
                                      public virtual Tavik_ServerEntity_AdvancedLight {
public:
    static constexpr uint16_t kClassification = 17;

    explicit KX_ServerEntity_AdvancedLight(uint32_t guid);
    ~KX_ServerEntity_AdvancedLight() override;

    // As the destructible light's, for the advanced layout.
    static KX_ServerEntity_AdvancedLight* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // The engine advanced light's update (parent following), then the game physical object's.
    void Update() override;
    // The engine advanced light first (3 on, 4 off, 87 create request); what it leaves, the static object.
    bool HandleMessage(const Tavik_Message* message) override;
    // The game version word, the engine advanced light's record, then the whole destructible layout.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data);
    // The engine advanced light's update, with its switch.
    void MakeClientUpdateMessage() override;
    // Destroys the light on the server and every client.
    void MakeDead() override;
    // Damage that takes the health to 0 kills the lamp as a prop dies (the kill counted, the level's
    // destruction messages sent, an explosive lamp's blast), and then it goes as MakeDead takes it.
    void MakeDeadByMessage(const KX_Msg_Damage* message) override;
    void MakeCreateMessage(uint32_t machine) override;
};
