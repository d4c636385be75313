// Glass shards: sets of up to 64 flat textured triangles (the pieces of a broken pane) that fall under
// gravity, bounce off the level, keep their shape through three edge springs, come to rest and fade.
// Shards come from a pool of blocks of 64 that are freed as soon as their last shard returns; effects
// live in a handle pool of nodes of 8 until the render after their last shard died.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_TrackingHandlePool.h"
#include "engine/core/Tavik_Vector_3.h"

// One triangle. Edge e joins corner e and corner (e + 1) mod 3.
struct Tavik_Shard {
    float m_fLife = 0.0f;
    Tavik_Vector_3 m_axCorner[3];
    Tavik_Vector_3 m_axVelocity[3];
    // 0 or below while the shard moves; the life left when it came to rest, after which it stays put.
    float m_fRestTimer = 0.0f;
    float m_afU[3] = {};
    float m_afV[3] = {};
    float m_afRestLength[3] = {};
};

class Tavik_Shard_Effect {
public:
    static constexpr uint32_t kMaxShards = 64;
    static constexpr uint32_t FLAG_FINISHED = 0x1;
    static constexpr int32_t kNoTexture = -2;

    Tavik_Shard_Effect() { ResetBox(); }
    // Returns its shards to the pool.
    ~Tavik_Shard_Effect() { Clear(); }
    Tavik_Shard_Effect(const Tavik_Shard_Effect&) = delete;
    Tavik_Shard_Effect& operator=(const Tavik_Shard_Effect&) = delete;

    // A shard taken from the pool for this effect (zeroed), or null when it holds 64 or memory is short.
    Tavik_Shard* AddShard();
    // Steps the shards when at least 0.04 game seconds (times the time scale) have gathered.
    void Update();
    // Culls the effect's box against every active camera and draws it in those that see it.
    void Render();
    void Platform_Render(uint32_t cameraMask);
    // Every shard back to the pool and every field to its start.
    void Clear();

    uint32_t m_uFlags = 0;
    float m_afBox[6] = {};  // min x, max x, min y, max y, min z, max z
    float m_fFadeTime = 0.0f;
    float m_fTimeAccumulator = 0.0f;
    Tavik_Shard* m_apxShards[kMaxShards] = {};
    int32_t m_iNumShards = 0;
    uint32_t m_uColour = 0xFFFFFFFFu;  // alpha, red, green, blue from the top byte down
    int32_t m_iTexture = kNoTexture;
    float m_fFade = 0.0f;  // 0 fully visible
    int32_t m_iHandle = -1;

private:
    void ResetBox();
    void StepShard(Tavik_Shard& shard, float step);
};

class Tavik_Shard_System {
public:
    static constexpr int32_t kShardsPerBlock = 64;
    static constexpr int32_t kEffectsPerNode = 8;
    static constexpr float kStepLength = 0.04f;

    static void Initialise();
    static void Shutdown();
    static void Reset();
    static void Update();
    static void Render();

    // A new effect in the pool (its handle set), or null. Nothing in the game makes shards: the tests do.
    static Tavik_Shard_Effect* CreateEffect(uint32_t colour, int32_t texture, float fadeTime);
    static Tavik_Shard_Effect* GetEffect(int32_t handle) { return s_xShardEffectList.Lookup(handle); }
    // The first free shard of the first block with room; a new block when all are full. Null when the
    // heap has no room.
    static Tavik_Shard* AllocateShard();
    static void DeallocateShard(Tavik_Shard* shard);
    static int32_t GetNumberOfBlocks();

    // The collision move of one corner; the dynamics system's, unless a test installs another.
    using MoveShardFunction = void (*)(Tavik_Vector_3& position, Tavik_Vector_3& velocity, float step,
                                       float elasticity);
    static MoveShardFunction s_pfnMoveShard;

    // The console half.
    static void Platform_BeginRender();
    static void Platform_EndRender();

    static int32_t s_iNumberOfActiveShards;
    static Tavik_TrackingHandlePool<Tavik_Shard_Effect> s_xShardEffectList;

private:
    struct ShardBlock {
        Tavik_Shard* m_pxShards = nullptr;
        Tavik_Shard* m_apxFree[kShardsPerBlock] = {};
        int32_t m_iNumFree = 0;
        int32_t m_iInUse = 0;
        ShardBlock* m_pxNext = nullptr;
    };
    static void FreeAllBlocks();
    static ShardBlock* s_pxFirstBlock;
};
