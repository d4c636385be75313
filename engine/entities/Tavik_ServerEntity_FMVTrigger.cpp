/*
 * Adds a video name and one preserved word to the ordinary trigger, and plays the video when the
 * trigger goes off. The constructor reads the base trigger, the fixed head and then the padded
 * name; GetChunkBufferSize and FillInChunkBuffer produce the same layout, both taking the padded
 * length from GetNameBytes.
 */
#include "engine/entities/Tavik_ServerEntity_FMVTrigger.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// The video part's head; the video's name follows it, padded to its stored length.
struct VideoHead {
    template <class Archive> void Fields(Archive& archive) { archive(m_uVersion, m_uWord); }

    // The declaration order matters too: FillInChunkBuffer fills this struct by position.
    uint32_t m_uVersion = Tavik_ServerEntity_FMVTrigger::kPartVersion;
    uint32_t m_uWord = 0;
};

}  // namespace

Tavik_ServerEntity_FMVTrigger::Tavik_ServerEntity_FMVTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Trigger(guid, data) {
    m_usClassification = kClassification;
    VideoHead head;
    if (!Tavik_FieldList::Read(data, head)) {
        return;
    }
    m_uWord = head.m_uWord;
    // A name that runs past the record fails without reading past it; the record is then refused.
    bool isNull = false;
    char name[Tavik_Chunk_Stream::STRING_CAPACITY];
    if (!data.ReadStringWithinChunk(name, sizeof(name), &isNull)) {
        data.SetError();
        return;
    }
    // A null name is accepted and leaves the member unset; only a name that cannot be stored puts
    // the stream in error.
    if (!isNull && !m_xVideoName.Set(name)) {
        data.SetError();
    }
}

Tavik_ServerEntity_FMVTrigger::~Tavik_ServerEntity_FMVTrigger() = default;

uint32_t Tavik_ServerEntity_FMVTrigger::GetChunkBufferSize() {
    if (m_xVideoName.IsNull() || m_xVideoName.GetLength() == 0) {
        m_xVideoName.Set("");
    }
    return Tavik_ServerEntity_Trigger::GetChunkBufferSize() + Tavik_FieldList::GetSize(VideoHead{}) + GetNameBytes();
}

bool Tavik_ServerEntity_FMVTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    const uint32_t length = m_xVideoName.GetLength();
    // The zeros supply the terminator and the padding, one to four bytes of them.
    return Tavik_ServerEntity_Trigger::FillInChunkBuffer(writer) &&
           Tavik_FieldList::Write(writer, VideoHead{kPartVersion, m_uWord}) && writer.WriteBytes(m_xVideoName.GetTextOrEmpty(), length) &&
           writer.WriteZeros(GetNameBytes() - length);
}

void Tavik_ServerEntity_FMVTrigger::OnTrigger() {
    // The call returns when the video has ended, so the base trigger's work comes after playback.
    PlatformProject_PlayFMV();
    Tavik_ServerEntity_Trigger::OnTrigger();
}

bool Tavik_ServerEntity_FMVTrigger::IsTriggered() { return false; }

// Adds one for the terminator and rounds up to a multiple of 4: length 5 gives 8, length 3 gives
// 4, length 4 gives 8.
uint32_t Tavik_ServerEntity_FMVTrigger::GetNameBytes() const { return (m_xVideoName.GetLength() + 1 + 3) & ~3u; }
