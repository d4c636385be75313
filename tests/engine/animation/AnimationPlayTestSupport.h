// Skins and clips made in memory and registered by name, for the status, instance and play tests. The
// fixture releases everything it registered, puts the frame number back and removes the sound listener.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"

namespace animation_play_test {

struct PlayedSound {
    int soundNumber;
    Tavik_Vector_3 position;
};

inline std::vector<PlayedSound>& PlayedSounds() {
    static std::vector<PlayedSound> sounds;
    return sounds;
}

inline void RecordSound(const Tavik_Hierarchy_Sound& record, const Tavik_Vector_3& position) {
    PlayedSounds().push_back({record.m_iSoundNumber, position});
}

// One key per bone: bone b sits at (b + 1, 0, 0) from its parent (scaled by positionScale) with the
// given rotation.
struct ClipKeys {
    float positionScale = 1.0f;
    Tavik_Quat rotation;
};

class AnimationRegistryTest : public ::testing::Test {
public:
    void SetUp() override {
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
        m_fSavedGameTime = Tavik_Timers::s_fGameTime;
        m_pfnSavedSound = Tavik_Animation::s_pfnFrameSoundFunction;
        Tavik_Animation::s_pfnFrameSoundFunction = &RecordSound;
        PlayedSounds().clear();
        Tavik_Timers::s_uFrameNumber = 1000;
    }
    void TearDown() override {
        Tavik_Animation_System::s_xHandler.ReleaseAll();
        Tavik_Timers::s_uFrameNumber = m_uSavedFrame;
        Tavik_Timers::s_fGameTime = m_fSavedGameTime;
        Tavik_Animation::s_pfnFrameSoundFunction = m_pfnSavedSound;
        PlayedSounds().clear();
    }

    // A chain of bones, each one unit along x from its parent, with sounds 1..soundCount in its table.
    static Tavik_Hierarchy_Skin* MakeSkin(const char* name, int bones, int soundCount = 0) {
        Tavik_Hierarchy_Skin* skin = nullptr;
        if (!Tavik_Animation_System::s_xHandler.NewSkin(name, skin) || skin == nullptr) {
            ADD_FAILURE() << "skin " << name << " not registered";
            return nullptr;
        }
        skin->m_iNumBones = bones;
        skin->m_piParentIndices = new int32_t[bones];
        skin->m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[bones];
        for (int bone = 0; bone < bones; ++bone) {
            skin->m_piParentIndices[bone] = bone - 1;
            skin->m_pxRestFrames[bone].m_xPos.Set(bone == 0 ? 0.0f : 1.0f, 0.0f, 0.0f);
        }
        if (soundCount > 0) {
            skin->m_iNumSounds = soundCount;
            skin->m_pxSounds = new Tavik_Hierarchy_Sound[soundCount];
            for (int sound = 0; sound < soundCount; ++sound) {
                skin->m_pxSounds[sound].m_iSoundNumber = sound + 1;
                skin->m_pxSounds[sound].m_uSoundNameHash = 0x5000u + uint32_t(sound);
            }
        }
        return skin;
    }

    // A clip of the given length and loop start with one constant key per bone.
    static Tavik_Hierarchy_Anim* MakeClip(const char* name, float seconds, float loopStart = 0.0f, int bones = 1,
                                          ClipKeys keys = {}) {
        Tavik_Hierarchy_Anim* clip = nullptr;
        if (!Tavik_Animation_System::s_xHandler.NewAnimation(name, clip) || clip == nullptr) {
            ADD_FAILURE() << "clip " << name << " not registered";
            return nullptr;
        }
        clip->m_xName.Set(name);
        FillClip(*clip, seconds, loopStart, bones, keys);
        return clip;
    }

    static void FillClip(Tavik_Hierarchy_Anim& clip, float seconds, float loopStart, int bones, ClipKeys keys = {}) {
        clip.m_fDuration = seconds;
        clip.m_fLoopStart = loopStart;
        clip.m_iNumBones = bones;
        EXPECT_TRUE(clip.AllocatePlainTracks(bones));
        for (int bone = 0; bone < bones; ++bone) {
            Tavik_Hierarchy_Bone_Anim& track = clip.m_pxBoneAnims[bone];
            EXPECT_TRUE(track.Allocate(1, true));
            track.m_pxKeys[0].m_xOri = keys.rotation;
            track.m_pxKeys[0].m_fTime = 0.0f;
            track.m_pxPositions[0].Set(float(bone + 1) * keys.positionScale, 0.0f, 0.0f);
        }
    }

    // A one-second clip whose bones keep one key each, as MakeClip's, and whose movement track (the
    // track after the bones') carries its instance by the offset from the clip's start.
    static Tavik_Hierarchy_Anim* MakeWalkingClip(const char* name, int bones, const Tavik_Vector_3& movement) {
        Tavik_Hierarchy_Anim* clip = nullptr;
        if (!Tavik_Animation_System::s_xHandler.NewAnimation(name, clip) || clip == nullptr) {
            ADD_FAILURE() << "clip " << name << " not registered";
            return nullptr;
        }
        clip->m_xName.Set(name);
        clip->m_fDuration = 1.0f;
        clip->m_iNumBones = bones;
        clip->m_bMovementTrack = true;
        EXPECT_TRUE(clip->AllocatePlainTracks(clip->GetNumTracks()));
        for (int track = 0; track < clip->GetNumTracks(); ++track) {
            Tavik_Hierarchy_Bone_Anim& keys = clip->m_pxBoneAnims[track];
            EXPECT_TRUE(keys.Allocate(1, true));
            keys.m_pxKeys[0].m_fTime = 0.0f;
            keys.m_pxPositions[0] = track < bones ? Tavik_Vector_3(float(track + 1), 0.0f, 0.0f) : movement;
        }
        return clip;
    }

    static void SetEventFlags(Tavik_Hierarchy_Anim& clip, std::initializer_list<Tavik_Hierarchy_Anim_EventFlag> flags) {
        ASSERT_TRUE(clip.AllocateEventFlags(int32_t(flags.size())));
        int index = 0;
        for (const Tavik_Hierarchy_Anim_EventFlag& flag : flags) {
            clip.m_pxEventFlags[index++] = flag;
        }
    }

    static void SetFrameSounds(Tavik_Hierarchy_Anim& clip,
                               std::initializer_list<Tavik_Hierarchy_Anim_FrameSound> sounds) {
        ASSERT_TRUE(clip.AllocateFrameSounds(int32_t(sounds.size())));
        int index = 0;
        for (const Tavik_Hierarchy_Anim_FrameSound& sound : sounds) {
            clip.m_pxFrameSounds[index++] = sound;
        }
    }

    static void NextFrame() { ++Tavik_Timers::s_uFrameNumber; }

    // The handles of the instance's statuses in list order.
    static std::vector<int> Handles(const Tavik_Animation& instance) {
        std::vector<int> handles;
        for (const Tavik_AnimationStatus* status = instance.GetStatusList(); status != nullptr;
             status = status->m_pxNext) {
            handles.push_back(status->GetHandle());
        }
        return handles;
    }

    // The names of the statuses' clips in list order ("-" for none).
    static std::vector<std::string> ClipNames(const Tavik_Animation& instance) {
        std::vector<std::string> names;
        for (const Tavik_AnimationStatus* status = instance.GetStatusList(); status != nullptr;
             status = status->m_pxNext) {
            names.push_back(status->m_pxAnim != nullptr ? status->m_pxAnim->m_xName.GetTextOrEmpty() : "-");
        }
        return names;
    }

private:
    uint32_t m_uSavedFrame = 0;
    float m_fSavedGameTime = 0.0f;
    Tavik_Animation::FrameSoundFunction m_pfnSavedSound = nullptr;
};

}  // namespace animation_play_test
