// The game's story cutscene: every ordinary cutscene of the game is one of these. Around the engine's
// playback it settles the local players when the camera is taken, keeps the HOME menu shut during
// camera cutscenes, clears flying projectiles in story games, holds the gameplay sounds while its own
// sound track plays, and finds the spoken track in the current language's speech folder.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/cutscene/Tavik_Cutscene.h"

class KX_Cutscene : public Tavik_Cutscene {
public:
    static constexpr float kVolume = 0.99f;
    // The one file format newer than the engine's reader carries exactly the fields of the one before.
    static constexpr uint32_t kAliasVersion = 16;
    static constexpr uint32_t kAliasReadAs = 15;
    static constexpr uint16_t kMessageEndDecoy = 0x8093;

    explicit KX_Cutscene(const Tavik_String& name) : Tavik_Cutscene(name) {}

    void Initialise() override;
    void Finish() override;
    float GetVolume() const override { return kVolume; }
    void RenderSubtitle(const char16_t* text, float fade) const override;
    bool IsAllowedToPlay() const override;
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
    void LocaliseSoundName(const char* name, char* buffer, uint32_t capacity) const override;

    // Whether starting this cutscene stops the player of that GUID where he stands.
    virtual bool ShouldResetPlayerOnInitialise(uint32_t playerGuid) const;
    virtual bool ShouldPauseOtherSounds() const { return true; }

    bool IsHomeButtonBanned() const { return m_bBannedHomeButton; }
    bool HasPausedSounds() const { return m_bPausedSounds; }

private:
    void ResetLocalPlayers();
    void DestroyProjectiles();

    // What this start applied, so that the end undoes exactly that even when the camera control or the
    // game state changed in between.
    bool m_bBannedHomeButton = false;
    bool m_bPausedSounds = false;
};
