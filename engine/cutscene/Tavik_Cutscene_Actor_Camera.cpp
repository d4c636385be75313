/*
 * Works out a cutscene camera's pose and field of view, and loads and saves its record. Update
 * builds the pose in layers: position from the track, then orientation from the look-at target or
 * the track, then an optional animation relative to both. Only the cutscene's active camera
 * matters outside: the client flavour copies its pose to the game camera, and the server flavour
 * makes an entity for it. Targets are found by name in Initialise, so the actors must be loaded by
 * then.
 */
#include "engine/cutscene/Tavik_Cutscene_Actor_Camera.h"

#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorCamera.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace Strings = Tavik_Cutscene_ChunkStrings;

// Stops client cutscene cameras from driving the game camera; they still compute their pose.
bool Tavik_ClientCutscene_Actor_Camera::Disable = false;

namespace {
constexpr const char* kDefaultTargetName = "Camera Target";
}  // namespace

// Members are initialised in declaration order, so m_fInitialFieldOfView must stay declared before
// m_fFieldOfView, which copies it.
Tavik_Cutscene_Actor_Camera::Tavik_Cutscene_Actor_Camera(Tavik_Cutscene* cutscene)
    : Tavik_Cutscene_Actor(kKindCamera, cutscene),
      m_fInitialFieldOfView(Tavik_Cutscene::Project_GetDefaultInitialFOV()),
      m_fFieldOfView(m_fInitialFieldOfView) {}

Tavik_Cutscene_Actor_Camera::~Tavik_Cutscene_Actor_Camera() { m_xTargetName.Clear(); }

// A null name drops the target. m_xTargetName is left as it is, so the next Initialise goes back
// to the recorded target.
void Tavik_Cutscene_Actor_Camera::SetCameraTarget(const char* name) {
    m_pxTarget = name != nullptr && m_pxCutscene != nullptr ? m_pxCutscene->GetActorByName(name) : nullptr;
}

void Tavik_Cutscene_Actor_Camera::Initialise() {
    Tavik_Cutscene_Actor::Initialise();
    m_fFieldOfView = m_fInitialFieldOfView;
    m_pxTarget = m_xTargetName.GetLength() > 0 && m_pxCutscene != nullptr ? m_pxCutscene->GetActorByName(m_xTargetName.GetText())
                                                                           : nullptr;
    // The first camera initialised claims an empty active slot; later ones find it taken and leave
    // it.
    if (m_pxCutscene != nullptr && m_pxCutscene->GetActiveCamera() == nullptr) {
        m_pxCutscene->SetActiveCamera(this);
    }
    m_pxCameraAnimation = nullptr;
}

void Tavik_Cutscene_Actor_Camera::ChangeAnimation(int32_t index, float startTime, int32_t mode) {
    const float now = m_pxCutscene != nullptr ? m_pxCutscene->GetCurrentTime() : 0.0f;
    m_pxCameraAnimation = nullptr;
    // startTime is in cutscene time: at 12 with a start of 10, the animation begins 2 seconds in.
    // The clocks are set before the early return, while index -1 simply leaves the camera without
    // an animation.
    m_fAnimationTime = now - startTime;
    m_fLastCutsceneTime = now;
    m_uAnimationMode = static_cast<uint32_t>(mode);
    if (index == -1 || m_pxCutscene == nullptr) {
        return;
    }
    const char* const name = m_pxCutscene->m_xAnimationNames.Get(index);
    if (name != nullptr && name[0] != '\0') {
        m_pxCameraAnimation = Tavik_Animation_System::s_xHandler.GetAnimationByHash(Tavik_GetHashID(name));
    }
}

void Tavik_Cutscene_Actor_Camera::Update(float step) {
    if (GetTrackCount() == 0) {
        return;
    }
    RetryPendingHide();
    AdvanceTime(step);
    PlaceFromTrack(false);
    // A target without tracks is not placed by its own Update and may still stand at kNotPlaced,
    // so it is ignored. A running animation also turns the look-at off unless its mode keeps it.
    const bool lookAt = m_pxTarget != nullptr && m_pxTarget->GetTrackCount() > 0 &&
                        (m_pxCameraAnimation == nullptr || (m_uAnimationMode & kAnimationKeepsLookAt) != 0);
    if (lookAt) {
        Tavik_Vector_3 direction = m_pxTarget->GetPosition() - m_xPosition;
        // A camera standing exactly on its target has no direction to normalise; it keeps the
        // orientation it had.
        if (direction != Tavik_Vector_3(0.0f, 0.0f, 0.0f)) {
            direction.Normalise();
            Tavik_Maths::OrientationFromDirection(m_xOrientation, direction);
        }
        Tavik_Cutscene_Track* const track = GetCurrentTrack();
        if (track != nullptr && (track->m_uTrackFlags & Tavik_Cutscene_Track::kFlagPointRoll) != 0) {
            // Only the track's roll about the viewing axis survives; its pitch and heading are the look-at's.
            Tavik_Matrix_3x3 trackOrientation;
            track->GetOrientationFromTime(m_pxCutscene != nullptr ? m_pxCutscene->GetCurrentTime() : m_fTime,
                                          &trackOrientation, GetNextTrack());
            const float sinePitch = -trackOrientation.m[1][2];
            // The cosine of the pitch scales both arguments and cancels out: 0.5 and 0.5 give a
            // roll of 45 degrees. Looking straight up or down both are zero and the roll is
            // undefined, so 0 is used.
            const float roll = sinePitch < 1.0f && sinePitch > -1.0f
                                   ? std::atan2(trackOrientation.m[1][0], trackOrientation.m[1][1])
                                   : 0.0f;
            const float c = std::cos(roll);
            const float s = std::sin(roll);
            // Multiplying on the right turns the camera about its own z axis, which leaves the
            // viewing direction alone.
            m_xOrientation = m_xOrientation * Tavik_Matrix_3x3(c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f);
        }
    } else if (!m_bAttached) {
        // Attachment protects the orientation only here; the look-at branch turns an attached
        // camera too.
        UpdateOrientation();
    }
    if (m_pxCameraAnimation != nullptr) {
        const float now = m_pxCutscene != nullptr ? m_pxCutscene->GetCurrentTime() : m_fTime;
        // Follows the cutscene clock instead of step, so the animation does not stop when
        // kFlagFrozen holds the actor's own time.
        m_fAnimationTime += now - m_fLastCutsceneTime;
        m_fLastCutsceneTime = now;
        const float duration = m_pxCameraAnimation->m_fDuration;
        if (duration != 0.0f && (m_uAnimationMode & kAnimationLoops) != 0 && m_fAnimationTime > duration) {
            // fmod in place of repeated subtraction: a long catch-up must not take a turn per loop.
            const float wrapped = std::fmod(m_fAnimationTime, duration);
            // With a duration of 3, time 7.5 becomes 1.5, while 9 has remainder 0 and becomes 3,
            // showing the end of the loop and not its start.
            m_fAnimationTime = wrapped > 0.0f ? wrapped : duration;
        }
        // Scaled to 0..1 for the sampler: 1.5 of 3 gives 0.5. The clamp holds a non-looping
        // animation on its last frame and a time before the start on its first; a zero duration
        // divides by 1.
        float sample = m_fAnimationTime / (duration != 0.0f ? duration : 1.0f);
        sample = sample < 0.0f ? 0.0f : (sample > 1.0f ? 1.0f : sample);
        Tavik_Vector_3 offset;
        Tavik_Quat rotation;
        m_pxCameraAnimation->GetRelativeBonePosition(0, sample, &offset, &rotation);
        // The offset is in the camera's frame, so it must be turned by the orientation before the
        // animation's own rotation is added on the next line.
        m_xPosition += m_xOrientation * offset;
        m_xOrientation = m_xOrientation * Tavik_Cutscene_Track::MatrixFromQuaternion(rotation);
    }
}

void Tavik_ClientCutscene_Actor_Camera::Update(float step) {
    Tavik_Cutscene_Actor_Camera::Update(step);
    // Several cameras may update in one frame; without the active test the last one would win.
    if (Disable || m_pxCutscene == nullptr || m_pxCutscene->GetActiveCamera() != this) {
        return;
    }
    Tavik_Camera::SetPosition(m_xPosition);
    Tavik_Camera::SetOrientation(m_xOrientation);
    if (Tavik_Camera::s_pxCurrentCamera != &Tavik_Camera::s_axCameraStorage[0]) {
        Tavik_Camera::SetCurrentCamera(0);
    }
    Tavik_Camera::SetHorizontalFieldOfView(m_fFieldOfView, 1.0f);
}

// ---- Server flavour -------------------------------------------------------------------------------------

Tavik_ServerCutscene_Actor_Camera::~Tavik_ServerCutscene_Actor_Camera() {
    if (m_pxEntity != nullptr) {
        // The entity was constructed with a pointer to this actor, so that link is dropped first.
        m_pxEntity->ForgetActor();
        m_pxEntity->SetThisAndClientsAsDestroyed();
    }
}

void Tavik_ServerCutscene_Actor_Camera::Initialise() {
    Tavik_Cutscene_Actor_Camera::Initialise();
    // Relies on the base Initialise above, which may just have made this camera the active one.
    // The null test keeps a repeated Initialise from making a second entity.
    if (m_pxEntity == nullptr && m_pxCutscene != nullptr && m_pxCutscene->GetActiveCamera() == this) {
        m_pxEntity = new (std::nothrow) Tavik_ServerEntity_ServerCutsceneActorCamera(this);
    }
    // A valid pose before the first frame.
    if (m_pxTarget != nullptr) {
        // The target goes first because the look-at reads its position. A step of 0 places both
        // without moving their time on.
        m_pxTarget->Update(0.0f);
    }
    Update(0.0f);
}

void Tavik_ServerCutscene_Actor_Camera::Finish() {
    Tavik_Cutscene_Actor::Finish();
    if (m_pxEntity != nullptr) {
        m_pxEntity->ForgetActor();
        m_pxEntity->SetThisAndClientsAsDestroyed();
        // Lets a later Initialise make a fresh entity and keeps the destructor from ending this
        // one twice.
        m_pxEntity = nullptr;
    }
}

void Tavik_ServerCutscene_Actor_Camera::NotifyDestruction(const Tavik_Entity_Server* entity) {
    // Without this, Finish or the destructor would call into an entity that is gone. Other
    // entities are ignored.
    if (entity == m_pxEntity) {
        m_pxEntity = nullptr;
    }
}

// ---- The camera record ----------------------------------------------------------------------------------

bool Tavik_Cutscene_Actor_Camera::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    if (!Tavik_Cutscene_Actor::LoadFromChunk(header, stream)) {
        return false;
    }
    const uint32_t version = header.GetVersion();
    if (version >= 12) {
        if (!Strings::Read(stream, m_xTargetName)) {
            return false;
        }
    } else {
        // Older files name no target: the first camera target already read, skipping empty slots.
        const char* found = kDefaultTargetName;
        // Targets stored after this camera are not there yet; the default name stays in that case,
        // and Initialise looks it up once loading is done.
        for (int32_t index = 0; m_pxCutscene != nullptr && index < m_pxCutscene->GetActorCount(); ++index) {
            const Tavik_Cutscene_Actor* const actor = m_pxCutscene->GetActor(index);
            if (actor != nullptr && actor != this && actor->IsCameraTarget()) {
                found = actor->m_xName.GetTextOrEmpty();
                break;
            }
        }
        m_xTargetName.Set(found);
    }
    // A version 12 record names a target but holds no field of view, so the project default from
    // the constructor stays.
    if (version >= 13 && !Tavik_ReadChunkFloat(stream, m_fInitialFieldOfView, Strings::kBounds)) {
        return false;
    }
    m_fFieldOfView = m_fInitialFieldOfView;
    return true;
}

// Writes the target name and field of view without regard to version, behind the common part, as
// LoadFromChunk expects.
bool Tavik_Cutscene_Actor_Camera::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return Tavik_Cutscene_Actor::WriteToChunkStream(stream) && stream.WriteString(m_xTargetName) &&
           stream.WriteFloat(m_fInitialFieldOfView);
}

uint32_t Tavik_Cutscene_Actor_Camera::GetChunkSize() const {
    // The 4 is the field of view; the sum must match what SaveToChunk writes.
    return Tavik_Cutscene_Actor::GetChunkSize() + 4 + Strings::Size(m_xTargetName);
}

void Tavik_Cutscene_Actor_Camera::SaveToChunk(char*& cursor) const {
    // The base moves the shared cursor on, so the camera's fields land directly behind the common
    // part.
    Tavik_Cutscene_Actor::SaveToChunk(cursor);
    Strings::SaveString(cursor, m_xTargetName);
    Strings::SaveFloat(cursor, m_fInitialFieldOfView);
}
