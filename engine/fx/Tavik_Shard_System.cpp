/*
 * Simulates triangular shards grouped into effects, and hands the visible effects to the
 * platform's drawing. A shard is three separately moving corners held together by springs along
 * its edges. CreateEffect gives an empty effect, AddShard fills it from a pool of blocks, Update
 * moves the shards and drops the expired ones, and Render draws the effect or, once it is marked
 * finished, releases it. Effects hold plain pointers into the blocks, so effects must be cleared
 * before the blocks are freed.
 */
#include "engine/fx/Tavik_Shard_System.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Camera.h"

int32_t Tavik_Shard_System::s_iNumberOfActiveShards = 0;
Tavik_TrackingHandlePool<Tavik_Shard_Effect> Tavik_Shard_System::s_xShardEffectList(Tavik_Shard_System::kEffectsPerNode);
Tavik_Shard_System::ShardBlock* Tavik_Shard_System::s_pxFirstBlock = nullptr;
// Moves one point for a time step and may change both the position and the velocity passed to it.
// StepShard reaches the level only through this pointer, so another mover can be put in its place.
Tavik_Shard_System::MoveShardFunction Tavik_Shard_System::s_pfnMoveShard = &Tavik_Dynamics_System::MoveShard;

namespace {

constexpr float kElasticity = 0.5f;
// A squared distance: a corner has to end 0.001 units or more away from its free flight to count
// as a contact.
constexpr float kContactDistanceSquared = 1.0e-6f;
constexpr float kDampingPerSecond = 0.025f;
constexpr float kSpringSpeedLimit = 10.0f;
constexpr float kSpringShare = 0.25f;
constexpr float kRestSpeedSquared = 0.75f;
constexpr float kGravity = 13.0f;
constexpr float kEmptyMin = 1.0e30f;
constexpr float kEmptyMax = -1.0e30f;

float Length(const Tavik_Vector_3& vector) { return std::sqrt(vector.Dot(vector)); }

// A zero vector comes back unchanged, which avoids a division by zero when two corners coincide.
Tavik_Vector_3 Normalised(const Tavik_Vector_3& vector) {
    const float length = Length(vector);
    return length > 0.0f ? vector * (1.0f / length) : vector;
}

}  // namespace

// ---- Effects ----------------------------------------------------------------------------------------------

void Tavik_Shard_Effect::ResetBox() {
    // The box is stored as minimum and maximum of x, then y, then z. It starts inside out, so that
    // the first corner met in Update replaces both ends of each axis.
    m_afBox[0] = m_afBox[2] = m_afBox[4] = kEmptyMin;
    m_afBox[1] = m_afBox[3] = m_afBox[5] = kEmptyMax;
}

void Tavik_Shard_Effect::Clear() {
    for (int32_t index = 0; index < m_iNumShards; ++index) {
        Tavik_Shard_System::DeallocateShard(m_apxShards[index]);
        m_apxShards[index] = nullptr;
    }
    m_iNumShards = 0;
    m_uFlags = 0;
    m_fFadeTime = 0.0f;
    m_fTimeAccumulator = 0.0f;
    m_uColour = 0xFFFFFFFFu;
    m_iTexture = kNoTexture;
    m_fFade = 0.0f;
    // The handle is forgotten here, so whoever releases the effect afterwards must have kept its
    // own copy, as the system's Render does.
    m_iHandle = -1;
    ResetBox();
}

// Null when the effect is full or no memory is left; the count grows only on success. The shard
// arrives in its default state, and its corners, life and rest lengths are for the caller to fill
// in.
Tavik_Shard* Tavik_Shard_Effect::AddShard() {
    if (m_iNumShards >= static_cast<int32_t>(kMaxShards)) {
        return nullptr;
    }
    Tavik_Shard* const shard = Tavik_Shard_System::AllocateShard();
    if (shard != nullptr) {
        m_apxShards[m_iNumShards++] = shard;
    }
    return shard;
}

// Advances one shard in a fixed order: free movement, springs, new velocities, rest test, gravity.
// The step must not be 0, because the springs divide by it.
void Tavik_Shard_Effect::StepShard(Tavik_Shard& shard, float step) {
    const Tavik_Shard_System::MoveShardFunction move = Tavik_Shard_System::s_pfnMoveShard;
    Tavik_Vector_3 start[3];
    bool contact[3] = {};
    for (int corner = 0; corner < 3; ++corner) {
        start[corner] = shard.m_axCorner[corner];
        move(shard.m_axCorner[corner], shard.m_axVelocity[corner], step, kElasticity);
        // Anything but a free flight at the velocity the move left means it met the level.
        const Tavik_Vector_3 freeFlight = start[corner] + shard.m_axVelocity[corner] * step;
        const Tavik_Vector_3 difference = shard.m_axCorner[corner] - freeFlight;
        contact[corner] = difference.Dot(difference) >= kContactDistanceSquared;
    }
    // The edge springs pull each pair of corners back to the edge's rest length about its middle.
    for (int edge = 0; edge < 3; ++edge) {
        Tavik_Vector_3& a = shard.m_axCorner[edge];
        Tavik_Vector_3& b = shard.m_axCorner[(edge + 1) % 3];
        const Tavik_Vector_3 span = b - a;
        const Tavik_Vector_3 middle = a + span * 0.5f;
        const Tavik_Vector_3 along = Normalised(span);
        const float half = shard.m_afRestLength[edge] * 0.5f;
        // The velocity that carries the corner to its target in exactly one step, unless the level
        // stops it. With a rest length of 1 and corners at 0 and 1.5, the middle is 0.75 and the
        // corners head for 0.25 and 1.25. These velocities are temporary and are not stored in the
        // shard. The edges are handled one after another, so a later edge can disturb an earlier
        // one.
        Tavik_Vector_3 velocityA = (middle - along * half - a) * (1.0f / step);
        Tavik_Vector_3 velocityB = (middle + along * half - b) * (1.0f / step);
        move(a, velocityA, step, kElasticity);
        move(b, velocityB, step, kElasticity);
    }
    for (int corner = 0; corner < 3; ++corner) {
        Tavik_Vector_3& velocity = shard.m_axVelocity[corner];
        // A corner in contact loses half its speed along x and z, while y stays as the mover left
        // it.
        if (contact[corner]) {
            velocity.x *= 0.5f;
            velocity.z *= 0.5f;
        } else {
            // A free corner keeps its speed, less a small damping, but takes the direction it
            // really moved in, so the pull of the springs turns its velocity. At speed 8 and a
            // step of 0.1, the new speed is 8 * (1 - 0.0025) = 7.98. A corner that did not move
            // stops.
            const float speed = Length(velocity) * (1.0f - kDampingPerSecond * step);
            const Tavik_Vector_3 moved = shard.m_axCorner[corner] - start[corner];
            velocity = Length(moved) > 0.0f ? Normalised(moved) * speed : Tavik_Vector_3(0.0f, 0.0f, 0.0f);
        }
    }
    for (int edge = 0; edge < 3; ++edge) {
        Tavik_Vector_3& a = shard.m_axVelocity[edge];
        Tavik_Vector_3& b = shard.m_axVelocity[(edge + 1) % 3];
        const Tavik_Vector_3 relative = b - a;
        // Corners whose velocities differ by more than 10 each give up a quarter of the
        // difference, which halves it and keeps their sum. Velocities of 0 and 12 along one axis
        // become 3 and 9.
        if (Length(relative) > kSpringSpeedLimit) {
            a = a + relative * kSpringShare;
            b = b - relative * kSpringShare;
        }
    }
    int contacts = 0;
    float speedSquared = 0.0f;
    // Counting stops at the second contact, so the speed sum covers at most two corners.
    for (int corner = 0; corner < 3 && contacts < 2; ++corner) {
        if (contact[corner]) {
            speedSquared += shard.m_axVelocity[corner].Dot(shard.m_axVelocity[corner]);
            ++contacts;
        }
    }
    if (contacts >= 2 && speedSquared < kRestSpeedSquared) {
        // Update skips StepShard while the rest timer is above 0. Timer and life then fall by the
        // same amount, so the shard lies still until it expires.
        shard.m_fRestTimer = shard.m_fLife;
    }
    for (Tavik_Vector_3& velocity : shard.m_axVelocity) {
        // Gravity acts along positive y and is added after the rest test, which would otherwise
        // count this step's gain in the speeds it compares.
        velocity.y += kGravity * step;
    }
}

void Tavik_Shard_Effect::Update() {
    m_fTimeAccumulator += Tavik_Timers::s_fGameTime;
    const float stepLength =
        Tavik_Timers::s_bSystemPause ? 0.0f : Tavik_Shard_System::kStepLength * Tavik_Timers::s_fGameTimeScale;
    // Short frames are saved up until they reach the step length, then spent in one step of the
    // whole sum rather than in equal slices. With a step length of 0.03 and frames of 0.02, every
    // second frame moves the shards by 0.04. During a pause the step length is 0, so the separate
    // test for 0 is what stops an empty step.
    if (m_fTimeAccumulator < stepLength || m_fTimeAccumulator == 0.0f) {
        return;
    }
    const float step = m_fTimeAccumulator;
    m_fTimeAccumulator = 0.0f;
    ResetBox();
    for (int32_t index = 0; index < m_iNumShards;) {
        Tavik_Shard& shard = *m_apxShards[index];
        if (shard.m_fRestTimer <= 0.0f) {
            StepShard(shard, step);
        }
        // Resting shards are included too, since the box is rebuilt from nothing in each step.
        for (const Tavik_Vector_3& corner : shard.m_axCorner) {
            m_afBox[0] = std::fmin(m_afBox[0], corner.x);
            m_afBox[1] = std::fmax(m_afBox[1], corner.x);
            m_afBox[2] = std::fmin(m_afBox[2], corner.y);
            m_afBox[3] = std::fmax(m_afBox[3], corner.y);
            m_afBox[4] = std::fmin(m_afBox[4], corner.z);
            m_afBox[5] = std::fmax(m_afBox[5], corner.z);
        }
        shard.m_fLife -= step;
        shard.m_fRestTimer -= step;
        if (shard.m_fLife <= 0.0f) {
            // The last shard takes this place and is handled next.
            Tavik_Shard_System::DeallocateShard(&shard);
            // The shard's block may have been freed with it, so the reference must not be used
            // from here on. If the shard was itself the last one, its slot is copied onto itself
            // and then cleared.
            --m_iNumShards;
            m_apxShards[index] = m_apxShards[m_iNumShards];
            m_apxShards[m_iNumShards] = nullptr;
        } else {
            ++index;
        }
    }
    // An effect that still has no shards when a step is taken is marked finished as well, so its
    // creator has to add them before that.
    if (m_iNumShards == 0) {
        m_uFlags |= FLAG_FINISHED;
    } else if (m_apxShards[0]->m_fLife < m_fFadeTime) {
        // The fade follows the shard in slot 0. With a fade time of 2 and 0.5 of life left, it is
        // (2 - 0.5) / 2 = 0.75. A fade time of 0 never gets here, because the remaining shards
        // have a life above 0.
        m_fFade = (m_fFadeTime - m_apxShards[0]->m_fLife) / m_fFadeTime;
    }
}

void Tavik_Shard_Effect::Render() {
    // The box is replaced by the sphere around it: sides of 2, 2 and 1 have a diagonal of 3 and so
    // a radius of 1.5. A box still inside out, before the first step, gives an enormous radius and
    // passes the test below for each active camera.
    const Tavik_Vector_3 centre((m_afBox[0] + m_afBox[1]) * 0.5f, (m_afBox[2] + m_afBox[3]) * 0.5f,
                                (m_afBox[4] + m_afBox[5]) * 0.5f);
    const Tavik_Vector_3 diagonal(m_afBox[1] - m_afBox[0], m_afBox[3] - m_afBox[2], m_afBox[5] - m_afBox[4]);
    const float radius = Length(diagonal) * 0.5f;
    uint32_t mask = 0;
    const uint32_t savedCamera = Tavik_Camera::s_uCameraIndex;
    for (int32_t camera = 0; camera < Tavik_Camera::s_iNumberOfCameras && camera < static_cast<int32_t>(Tavik_Camera::kNumCameras);
         ++camera) {
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(camera));
        const Tavik_CameraData& data = Tavik_Camera::s_axCameraStorage[camera];
        if (!data.m_bActive) {
            continue;
        }
        const Tavik_Vector_3 offset = centre - data.m_xPosition;
        const float x = data.m_xOrientation.GetColumn(0).Dot(offset);
        const float y = data.m_xOrientation.GetColumn(1).Dot(offset);
        const float z = data.m_xOrientation.GetColumn(2).Dot(offset);
        const float tanVertical = data.m_fTanHalfHorizontalFOV * data.m_fInvAspectRatio;
        // The sphere is tested against the camera's plane and the four sides of its view. The
        // distance to a side plane, |x| * cos - z * sin, must not exceed the radius; dividing by
        // cos gives the form used here. With a half angle of 45 degrees, z = 10 and radius 1, |x|
        // may reach about 11.4.
        if (z + radius >= 0.0f &&
            std::fabs(x) - z * data.m_fTanHalfHorizontalFOV <= radius * data.m_fOneOverCosHalfHorizontalFOV &&
            std::fabs(y) - z * tanVertical <= radius * data.m_fOneOverCosHalfVerticalFOV) {
            mask |= 1u << camera;
        }
    }
    // The loop changes the current camera, so the caller's choice is put back before drawing.
    Tavik_Camera::SetCurrentCamera(savedCamera);
    // One call draws the effect for every camera that sees it; cameras 0 and 2 give a mask of 5.
    if (mask != 0) {
        Platform_Render(mask);
    }
}

// ---- System -----------------------------------------------------------------------------------------------

void Tavik_Shard_System::Initialise() {
    s_iNumberOfActiveShards = 0;
    s_xShardEffectList.Clear();
    FreeAllBlocks();
}

void Tavik_Shard_System::Shutdown() {
    // Each effect returns its shards as its node goes.
    s_xShardEffectList.Clear();
    s_iNumberOfActiveShards = 0;
    FreeAllBlocks();
}

void Tavik_Shard_System::Reset() {
    s_xShardEffectList.Clear();
    s_iNumberOfActiveShards = 0;
    // DeallocateShard frees a block when its last shard comes back, so after the clear there is
    // usually nothing left to free here.
    if (s_pxFirstBlock != nullptr && s_pxFirstBlock->m_iInUse == 0) {
        FreeAllBlocks();
    }
}

// Finished effects are only skipped here; they keep their handle until the next Render.
void Tavik_Shard_System::Update() {
    s_xShardEffectList.ForEach([](Tavik_Shard_Effect* effect, int32_t) {
        if ((effect->m_uFlags & Tavik_Shard_Effect::FLAG_FINISHED) == 0) {
            effect->Update();
        }
        return true;
    });
}

void Tavik_Shard_System::Render() {
    Platform_BeginRender();
    s_xShardEffectList.ForEach([](Tavik_Shard_Effect* effect, int32_t handle) {
        if ((effect->m_uFlags & Tavik_Shard_Effect::FLAG_FINISHED) != 0) {
            // The shards go back before the handle is released. The handle comes from the loop,
            // because Clear has already set the effect's own copy to -1.
            effect->Clear();
            s_xShardEffectList.ReleaseHandle(handle);
        } else {
            effect->Render();
        }
        return true;
    });
    Platform_EndRender();
}

Tavik_Shard_Effect* Tavik_Shard_System::CreateEffect(uint32_t colour, int32_t texture, float fadeTime) {
    const int32_t handle = s_xShardEffectList.AllocateHandle();
    Tavik_Shard_Effect* const effect = s_xShardEffectList.Lookup(handle);
    if (effect == nullptr) {
        return nullptr;
    }
    // Clear must come before the fields are set, since it resets the handle, colour, texture and
    // fade time.
    effect->Clear();
    effect->m_iHandle = handle;
    effect->m_uColour = colour;
    effect->m_iTexture = texture;
    effect->m_fFadeTime = fadeTime;
    return effect;
}

// Takes a shard from the first block with a free one, and adds a block at the end of the list when
// all are full. Null when memory runs out, with the list unchanged.
Tavik_Shard* Tavik_Shard_System::AllocateShard() {
    ShardBlock* block = s_pxFirstBlock;
    ShardBlock* last = nullptr;
    while (block != nullptr && block->m_iNumFree == 0) {
        last = block;
        block = block->m_pxNext;
    }
    if (block == nullptr) {
        block = new (std::nothrow) ShardBlock;
        if (block == nullptr) {
            return nullptr;
        }
        block->m_pxShards = new (std::nothrow) Tavik_Shard[kShardsPerBlock];
        if (block->m_pxShards == nullptr) {
            delete block;
            return nullptr;
        }
        // Handed out from the front of the block.
        for (int32_t index = 0; index < kShardsPerBlock; ++index) {
            // The free list is a stack filled in reverse, so the block's shard 0 lies on top and
            // is taken first.
            block->m_apxFree[index] = &block->m_pxShards[kShardsPerBlock - 1 - index];
        }
        block->m_iNumFree = kShardsPerBlock;
        (last != nullptr ? last->m_pxNext : s_pxFirstBlock) = block;
    }
    Tavik_Shard* const shard = block->m_apxFree[--block->m_iNumFree];
    *shard = Tavik_Shard{};
    ++block->m_iInUse;
    ++s_iNumberOfActiveShards;
    return shard;
}

// Finds the owning block by address, walking the list from the front. The shard must have come
// from AllocateShard and not have been returned already.
void Tavik_Shard_System::DeallocateShard(Tavik_Shard* shard) {
    ShardBlock* previous = nullptr;
    for (ShardBlock* block = s_pxFirstBlock; block != nullptr; previous = block, block = block->m_pxNext) {
        if (shard < block->m_pxShards || shard >= block->m_pxShards + kShardsPerBlock) {
            continue;
        }
        block->m_apxFree[block->m_iNumFree++] = shard;
        // An empty block is unlinked and freed at once, which is why the walk remembers the
        // previous one.
        if (--block->m_iInUse == 0) {
            (previous != nullptr ? previous->m_pxNext : s_pxFirstBlock) = block->m_pxNext;
            delete[] block->m_pxShards;
            delete block;
        }
        // The walk has to end here: its next step would read the link of a block that may just
        // have been deleted.
        break;
    }
    --s_iNumberOfActiveShards;
}

int32_t Tavik_Shard_System::GetNumberOfBlocks() {
    int32_t count = 0;
    for (const ShardBlock* block = s_pxFirstBlock; block != nullptr; block = block->m_pxNext) {
        ++count;
    }
    return count;
}

// Frees the blocks whether or not shards are still in use, so any shard pointer still held is
// dangling afterwards.
void Tavik_Shard_System::FreeAllBlocks() {
    while (s_pxFirstBlock != nullptr) {
        // The link is read before the block that holds it is deleted.
        ShardBlock* const next = s_pxFirstBlock->m_pxNext;
        delete[] s_pxFirstBlock->m_pxShards;
        delete s_pxFirstBlock;
        s_pxFirstBlock = next;
    }
}
