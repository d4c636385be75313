// The level's water: water packets (a vertex list for one level module each, with its surface height)
// and the water environment's controls, as the level's water chunks give them; the wave cycles and
// texture scroll, and the packets each camera sees drawn by the console half.
#pragma once

#include "engine/core/Tavik_Base.h"

// One water vertex as the console draws it: position, colour (0xRRGGBBAA) and texture coordinates.
struct Tavik_GX_Water_Vertex {
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    uint32_t m_uColour = 0;
    float m_fU = 0.0f;
    float m_fV = 0.0f;
};

// A water surface's vertex list.
class Tavik_Platform_Water_Packet {
public:
    Tavik_Platform_Water_Packet() = default;
    ~Tavik_Platform_Water_Packet() { delete[] m_pxVertices; }
    Tavik_Platform_Water_Packet(const Tavik_Platform_Water_Packet&) = delete;
    Tavik_Platform_Water_Packet& operator=(const Tavik_Platform_Water_Packet&) = delete;

    // Replaces the list with room for uCount vertices, none added yet. False when the heap has no room
    // (the list is then empty).
    bool SetVertexCount(uint32_t uCount);
    // Appends a vertex; red, green and blue on a 0-255 scale. Nothing once the room is used up.
    void AddVertex(float fX, float fY, float fZ, float fRed, float fGreen, float fBlue, float fU, float fV);
    // Ends the list (nothing to do on this console).
    void Close() {}

    uint32_t GetVertexCount() const { return m_uVertexCount; }
    uint32_t GetNumAdded() const { return m_uNumAdded; }
    const Tavik_GX_Water_Vertex* GetVertices() const { return m_pxVertices; }

private:
    Tavik_GX_Water_Vertex* m_pxVertices = nullptr;
    uint32_t m_uVertexCount = 0;
    uint32_t m_uNumAdded = 0;
};

class Tavik_Water_Packet {
public:
    static constexpr float NO_HEIGHT = 1.0e30f;

    // The level module the water belongs to (the chunk's packet word); not checked against the modules,
    // which may load later: users look it up through the module system's own bounds.
    uint32_t m_uModuleIndex = 0xFFFFFFFFu;
    float m_fSurfaceHeight = NO_HEIGHT;
    Tavik_Platform_Water_Packet m_xPlatformPacket;
};

class Tavik_Water_System {
public:
    static constexpr uint32_t NUM_CONTROL_WORDS = 47;
    static constexpr uint32_t NUM_TEXTURES = 3;

    // The water environment's controls: 47 words in their fixed order, floats unless noted.
    class Env_Water_Controls {
    public:
        static constexpr uint32_t WORD_FLAG = 20;           // a byte flag
        static constexpr uint32_t WORD_FIRST_SIGNED = 24;   // words 24-29 are signed
        static constexpr uint32_t WORD_FIRST_TEXTURE = 27;  // 27-29: texture handles, -1 for none
        static constexpr uint32_t WORD_SIGNED_34 = 34;
        static constexpr uint32_t WORD_BRIGHTNESS = 46;     // computed by the update

        float GetFloat(uint32_t uWord) const;
        void SetFloat(uint32_t uWord, float fValue);
        int32_t GetSigned(uint32_t uWord) const;
        void SetSigned(uint32_t uWord, int32_t iValue);
        uint8_t GetFlag() const { return static_cast<uint8_t>(m_auWords[WORD_FLAG]); }
        void SetFlag(uint8_t ucValue) { m_auWords[WORD_FLAG] = ucValue; }
        int32_t GetTextureIndex(uint32_t uTexture) const {
            return uTexture < NUM_TEXTURES ? GetSigned(WORD_FIRST_TEXTURE + uTexture) : -1;
        }
        // The game's defaults.
        void SetDefaults();

    private:
        uint32_t m_auWords[NUM_CONTROL_WORDS] = {};
    };

    // Registers the water chunks' readers; default controls; no packets.
    static void Initialise();
    // Frees every packet; the controls stay until the next level's water-control chunk.
    static void Reset();
    static void Shutdown();
    // Runs the three wave cycles and the base pass's texture scroll on, and works out the brightness
    // factor (control word 46).
    static void Update(float fTimeStep);
    // Every packet whose module the camera sees, for every camera.
    static void Render();
    // Whether a packet's module is visible to the current camera.
    static bool IsAnyWaterVisible();
    // A packet whose module index is outside the level's modules is never visible.
    static bool IsPacketVisible(const Tavik_Water_Packet& xPacket);

    // The console half: the water pass's set-up, the current camera's viewport, one packet, and the
    // states put back afterwards.
    static void Platform_BeginRender();
    static void Platform_ApplyCamera();
    static void Platform_Render(const Tavik_Platform_Water_Packet& xPacket);
    static void Platform_EndRender();

    static float s_fWaterCycleTime1;
    static float s_fWaterCycleTime2;
    static float s_fWaterCycleTime3;
    static float s_afBasePassUVOffset[2];

    // A new packet, or null when the heap has no room.
    static Tavik_Water_Packet* AllocateWaterPacket();
    // Gives back a packet that AllocateWaterPacket handed out (a reader that failed part way).
    static void FreeWaterPacket(Tavik_Water_Packet* pxPacket);
    static uint32_t GetNumberOfWaterPackets() { return s_uNumberOfWaterPackets; }
    static Tavik_Water_Packet* GetWaterPacket(uint32_t uIndex);
    // The height of the water plane that reflections mirror in: the surface of the first packet, in the
    // draw order (the last read first), whose module the current camera sees; 0 when there is none.
    static float GetVisibleWaterYPosition();

    static Env_Water_Controls s_xEnvController;
    static Env_Water_Controls* s_pxController;

private:
    static void FreePackets();

    static Tavik_Water_Packet** s_ppxWaterPackets;
    static uint32_t s_uNumberOfWaterPackets;
    static uint32_t s_uWaterPacketCapacity;
};
