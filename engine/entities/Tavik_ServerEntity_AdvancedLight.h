// The server half of a light that flickers, cycles its colour and range, is switched by activation
// messages and follows a parent object. The server keeps the settings and the switch, moves the body
// with its parent, and tells each client machine everything once (message 113, on request); the client
// half runs the flicker and the cycles itself.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_ServerEntity_DestructibleLight.h"
#include "engine/entity/Tavik_Message_AdvancedLight_ClientUpdate.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_Message;

class Tavik_ServerEntity_AdvancedLight : public virtual Tavik_ServerEntity_DestructibleLight {
public:
    static constexpr uint16_t kClassification = 17;
    static constexpr uint16_t kMessageActivate = 3;
    static constexpr uint16_t kMessageDeactivate = 4;
    static constexpr uint16_t kMessageRequestCreate = 87;
    static constexpr uint16_t kMessageCreate = 113;

    static constexpr uint32_t kPartVersion = 4;
    static constexpr uint32_t kPartBytes = 140;

    // Advanced flags (bits 31 to 28 of the stored word).
    static constexpr uint32_t kFlagColourCycleRepeats = 0x80000000u;
    static constexpr uint32_t kFlagRangeCycleRepeats = 0x40000000u;
    static constexpr uint32_t kFlagFollowOrientation = 0x20000000u;
    static constexpr uint32_t kFlagActive = 0x10000000u;
    static constexpr uint32_t kAdvancedFlagMask = 0xF0000000u;

    // Classification 17 and the defaults: active, following the orientation, both cycles repeating,
    // no parent. It is in no list of its own: nothing looks it up.
    Tavik_ServerEntity_AdvancedLight();
    ~Tavik_ServerEntity_AdvancedLight() override;

    // Parent following: the body goes to the parent's position plus the offset (turned by the parent's
    // orientation when so flagged).
    void Update() override;
    // 3 switches on, 4 off, 87 sends the create record to the asking machine; the rest answer false.
    bool HandleMessage(const Tavik_Message* message) override;
    // 200: the advanced part and the destructible part.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;
    // The advanced part (versions 2 to 4; any other consumes its version word alone), then the
    // destructible part. False on short data.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The same two parts from the loader's stream (bounded by the record). False (stream in error) on
    // short data.
    bool ReadLevelData(Tavik_Chunk_Stream& data);
    // The destructible light's update with the active bit.
    void MakeClientUpdateMessage() override;
    // Message 113 (256 bytes) to the machine that owns the player GUID, alone.
    virtual void MakeCreateMessage(uint32_t machine);

    const Tavik_AdvancedLight_Settings& GetSettings() const { return m_xSettings; }
    uint32_t GetAdvancedFlags() const { return m_uAdvancedFlags; }
    bool IsActive() const { return (m_uAdvancedFlags & kFlagActive) != 0; }
    uint32_t GetParentGuid() const { return m_uParentGuid; }
    const Tavik_Vector_3& GetOffset() const { return m_xOffset; }
    uint32_t GetParentMarkerHash() const { return m_uParentMarkerHash; }

    void SetSettings(const Tavik_AdvancedLight_Settings& settings) { m_xSettings = settings; }
    // Only bits 31 to 28 are kept.
    void SetAdvancedFlags(uint32_t flags) { m_uAdvancedFlags = flags & kAdvancedFlagMask; }
    void SetActive(bool active);
    void SetParent(uint32_t parentGuid, const Tavik_Vector_3& offset, uint32_t markerHash);

private:
    template <class Cursor>
    bool ReadPart(Cursor& cursor);
    // The save part and the chunk buffer hold the same bytes.
    template <class Cursor>
    bool WritePart(Cursor& cursor) const;

    Tavik_AdvancedLight_Settings m_xSettings;
    uint32_t m_uAdvancedFlags = kFlagColourCycleRepeats | kFlagRangeCycleRepeats | kFlagFollowOrientation | kFlagActive;
    uint32_t m_uParentGuid = kGuidNone;
    Tavik_Vector_3 m_xOffset{0.0f, 0.0f, 0.0f};
    // Used by the client alone: the server follows the parent's position.
    uint32_t m_uParentMarkerHash = 0;
};
