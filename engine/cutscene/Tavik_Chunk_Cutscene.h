// The five cutscene chunks. A cutscene is stored flat: its CUTS chunk, each actor's CTAC chunk followed
// by that actor's CTTR (track) and CTAT (attachment) chunks, then its CTEV (event) chunks. A child binds
// to the parent read most recently through the cursors below; a child with no parent to take it, or past
// the count its parent announced, is refused.
//
// Headers (after the common 16 bytes): CUTS actor count, event count, three floats; CTAC actor kind,
// track count; CTTR point count; CTAT attachment kind; CTEV event type, event time.
//
// Positions, directions, orientations and times are kept as stored, finite or not: a scene may carry such
// a number in a field that nothing it does reads (an orientation its track's flags never use, an event
// that never fires), and refusing the chunk would lose the rest of the scene. What uses them copes
// instead: the track's searches and clamps, and every conversion of a result to an integer.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;
class Tavik_Cutscene;
class Tavik_Cutscene_Actor;

class Tavik_Chunk_Cutscene {
public:
    static constexpr uint32_t HEADER_SIZE = 36;

    explicit Tavik_Chunk_Cutscene(const Tavik_Chunk_Header& header) : m_xHeader(header) {}

    // Makes, loads and registers the cutscene. A name already registered, a type no factory makes or a
    // malformed payload refuses the chunk and every child up to the next CUTS.
    bool Process(Tavik_Chunk_Stream& stream);

    // Registers the five readers with the chunk loader.
    static void RegisterReaders();
    // Forgets every cursor (the cutscenes they name may be gone).
    static void ResetCursors();

    static Tavik_Cutscene* CurrentCutscene;
    static int32_t NextActorIndex;
    static int32_t NextEventIndex;

private:
    const Tavik_Chunk_Header& m_xHeader;
};

class Tavik_Chunk_Actor {
public:
    static constexpr uint32_t HEADER_SIZE = 24;

    explicit Tavik_Chunk_Actor(const Tavik_Chunk_Header& header) : m_xHeader(header) {}
    bool Process(Tavik_Chunk_Stream& stream);

    static Tavik_Cutscene_Actor* CurrentActor;
    static int32_t NextTrackIndex;

private:
    const Tavik_Chunk_Header& m_xHeader;
};

class Tavik_Chunk_CutsceneTrack {
public:
    static constexpr uint32_t HEADER_SIZE = 20;

    explicit Tavik_Chunk_CutsceneTrack(const Tavik_Chunk_Header& header) : m_xHeader(header) {}
    bool Process(Tavik_Chunk_Stream& stream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};

class Tavik_Chunk_CutsceneAttachment {
public:
    static constexpr uint32_t HEADER_SIZE = 20;

    explicit Tavik_Chunk_CutsceneAttachment(const Tavik_Chunk_Header& header) : m_xHeader(header) {}
    bool Process(Tavik_Chunk_Stream& stream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};

class Tavik_Chunk_CutsceneEvent {
public:
    static constexpr uint32_t HEADER_SIZE = 24;

    explicit Tavik_Chunk_CutsceneEvent(const Tavik_Chunk_Header& header) : m_xHeader(header) {}
    bool Process(Tavik_Chunk_Stream& stream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
