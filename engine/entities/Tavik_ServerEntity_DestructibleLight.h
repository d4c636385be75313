// The server half of a lamp with a body and health: it owns the values of the point light (photon) and
// the optional corona that its client halves show, and sends them with the body's state in one update.
// Only the client halves make light; when the health reaches zero they put it out for good. The game's
// light classes derive from it and read the level data in the order the advanced light describes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entities/Tavik_ServerEntity_PhysicsObject.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_Message;
struct Tavik_Message_DestructibleLight_ClientUpdate;

class Tavik_ServerEntity_DestructibleLight : public virtual Tavik_ServerEntity_PhysicsObject {
public:
    static constexpr uint16_t kClassification = 9;
    static constexpr uint16_t kMessageClientUpdate = 84;

    // The light's part of the level and save data, as written.
    static constexpr uint32_t kPartVersion = 5;
    static constexpr uint32_t kPartBytes = 60;

    // Light flags (bits 31 to 28 of the stored word).
    static constexpr uint32_t kFlagHasCorona = 0x80000000u;
    static constexpr uint32_t kFlagPhotonConfinedToBox = 0x40000000u;
    static constexpr uint32_t kFlagCoronaIgnoresDistance = 0x20000000u;
    static constexpr uint32_t kFlagNotOnLevelGeometry = 0x10000000u;
    static constexpr uint32_t kLightFlagMask = 0xF0000000u;

    static constexpr float kDefaultRange = 8.0f;
    static constexpr float kDefaultColour = 128.0f;
    static constexpr float kDefaultBrightness = 1.0f;
    static constexpr float kDefaultCoronaSize = 0.5f;

    // Classification 9, damageable, listed in s_xList, and the body its physics object made is set
    // inactive (the most derived class makes the physics object with its dynamic object).
    Tavik_ServerEntity_DestructibleLight();
    ~Tavik_ServerEntity_DestructibleLight() override;

    // Handles nothing: the game's classes pass messages on.
    bool HandleMessage(const Tavik_Message* message) override;
    // Reads the light's part (versions 0 to 5; any other consumes its version word alone), then turns
    // the body's collisions off when it has neither shape nor skin. False on short data.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The same part from the loader's stream (bounded by the record). The deriving class calls it
    // before the physical object's part. False (stream in error) on short data.
    bool ReadLevelData(Tavik_Chunk_Stream& data);
    void Update() override;
    uint32_t GetChunkBufferSize() override;
    // Version 5 and its fourteen words.
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // The same values as a stream record, which the level-data reader reads back.
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;
    // Message 84 with the 120-byte record to the client twins, reliable when the health is exactly 0.0.
    void MakeClientUpdateMessage() override;

    float GetRange() const { return m_fRange; }
    const float* GetColour() const { return m_afColour; }
    float GetBrightness() const { return m_fBrightness; }
    const Tavik_Bounding_Box& GetPhotonBox() const { return m_xPhotonBox; }
    float GetCoronaSize() const { return m_fCoronaSize; }
    uint32_t GetCoronaTextureHash() const { return m_uCoronaTextureHash; }
    uint32_t GetLightFlags() const { return m_uLightFlags; }

    void SetRange(float range) { m_fRange = range; }
    void SetColour(float red, float green, float blue);
    void SetBrightness(float brightness) { m_fBrightness = brightness; }
    void SetPhotonBox(const Tavik_Bounding_Box& box) { m_xPhotonBox = box; }
    void SetCoronaSize(float size) { m_fCoronaSize = size; }
    void SetCoronaTextureHash(uint32_t hash) { m_uCoronaTextureHash = hash; }
    // Only bits 31 to 28 are kept.
    void SetLightFlags(uint32_t flags) { m_uLightFlags = flags & kLightFlagMask; }

    static Tavik_Hashed_List<Tavik_ServerEntity_DestructibleLight> s_xList;

protected:
    // Sends a filled update (or the advanced light's longer one) as message 84 to the client twins.
    void SendClientUpdate(const Tavik_Message_DestructibleLight_ClientUpdate& update);
    // Old level data wrote colours on a 0 to 1 scale. always: the version held only those; otherwise a
    // colour none of whose components passes 1.0 is taken to be one of them.
    static void ScaleUnitColour(float (&colour)[3], bool always);

private:
    // The light's part after its version word: colour and range, the brightness from version 2, the
    // photon box from 3, the corona from 4 and the flags word from 1, last.
    struct LightPart {
        float m_afColour[3] = {};
        float m_fRange = 0.0f;
        float m_fBrightness = 0.0f;
        Tavik_Bounding_Box m_xPhotonBox;
        float m_fCoronaSize = 0.0f;
        uint32_t m_uCoronaTextureHash = 0;
        uint32_t m_uFlags = 0;

        template <class Archive>
        void Fields(Archive& archive) {
            const uint32_t version = archive.GetVersion();
            archive(m_afColour, m_fRange);
            if (version >= 2) {
                archive(m_fBrightness);
            }
            if (version >= 3) {
                archive(m_xPhotonBox);
            }
            if (version >= 4) {
                archive(m_fCoronaSize, m_uCoronaTextureHash);
            }
            if (version >= 1) {
                archive(m_uFlags);
            }
        }
    };
    // The part as the light now is.
    LightPart MakePart() const;

    template <class Cursor>
    bool ReadPart(Cursor& cursor);

    float m_fRange = kDefaultRange;
    float m_afColour[3] = {kDefaultColour, kDefaultColour, kDefaultColour};  // 0 to 255
    float m_fBrightness = kDefaultBrightness;
    Tavik_Bounding_Box m_xPhotonBox;
    float m_fCoronaSize = kDefaultCoronaSize;
    uint32_t m_uCoronaTextureHash = 0;
    uint32_t m_uLightFlags = 0;
};
