// The engine's twenty event kinds as records: each states its own fields once, in file order, in a
// field list behind the common event record, and the chunk read, the two writers and the size come from
// that one list. Each kind's firing (Trigger and what follows it) is its own.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FlatImageCursor.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"
#include "engine/cutscene/Tavik_Cutscene_Event.h"
#include "engine/fx/Tavik_Beam_System.h"
#include "engine/resource/Tavik_Chunk_FieldCursor.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

// Derives the chunk operations of a kind from its own field list, Fields(archive).
template <class Derived, class Base = Tavik_Cutscene_Event>
class Tavik_Cutscene_EventKind : public Base {
public:
    using Base::Base;

    // The base goes first because its fields come first in the chunk. Kinds can be stacked: a
    // secondary animation reads the common record, then the animation fields through its base,
    // then its own. Each level calls the list of its own Derived class, as Fields is not virtual.
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override {
        if (!Base::LoadFromChunk(header, stream)) {
            return false;
        }
        Tavik_Chunk_FieldCursor cursor(stream, Tavik_Cutscene_ChunkStrings::kBounds);
        Tavik_FieldReader<Tavik_Chunk_FieldCursor> reader(cursor, header.GetVersion());
        static_cast<Derived*>(this)->Fields(reader);
        // Fields returns nothing, so a failed read is remembered by the cursor and asked for once,
        // after the whole list. On false the object may be partly filled.
        return !cursor.IsInError();
    }
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override {
        if (!Base::WriteToChunkStream(stream)) {
            return false;
        }
        Tavik_FieldWriter<Tavik_Chunk_Stream> writer(stream);
        Self().Fields(writer);
        // As in reading, a failure at any field shows only here, in the stream's error state.
        return !stream.IsInError();
    }
    // There is no result and no check for room: the caller must provide at least GetChunkSize()
    // bytes, measured on the event in its present state.
    void SaveToChunk(char*& cursor) const override {
        Base::SaveToChunk(cursor);
        Tavik_FlatImageCursor image(cursor);
        Tavik_FieldWriter<Tavik_FlatImageCursor> writer(image);
        Self().Fields(writer);
    }
    // Adds this level's list to the base's size. For kinds with strings or attachment records the
    // result depends on their current contents, so it must be asked for again after a change.
    uint32_t GetChunkSize() const override { return Base::GetChunkSize() + Tavik_FieldList::GetSize(Self()); }

private:
    // The writers walk the same non-const list as the reader.
    Derived& Self() const { return const_cast<Derived&>(static_cast<const Derived&>(*this)); }
};

class Tavik_Cutscene_Event_AnimationChange
    : public Tavik_Cutscene_EventKind<Tavik_Cutscene_Event_AnimationChange> {
public:
    static constexpr int32_t kType = 0;
    // The two flags share the mode word with the mode proper. Trigger strips them for hierarchy
    // actors, so the mode itself has only the lower 30 bits.
    static constexpr uint32_t kModeToPosition = 0x80000000u;
    static constexpr uint32_t kModeRootMotionOff = 0x40000000u;
    // The type is a parameter so that a kind built on this one can pass its own. The order here is
    // cutscene, then type, the reverse of the common event's constructor.
    explicit Tavik_Cutscene_Event_AnimationChange(Tavik_Cutscene* cutscene, int32_t type = kType)
        : Tavik_Cutscene_EventKind(type, cutscene) {}

    void PreDestructionCleanup(Tavik_Cutscene* cutscene) override;
    void Trigger(Tavik_Cutscene* cutscene) override;
    void LoadFiles() override;

    template <class Archive>
    void Fields(Archive& archive) {
        // Must be if constexpr: ReadNamedLayout accepts only the chunk reader, so this branch
        // would not compile for a writer.
        if constexpr (Archive::kReading) {
            // Old records have a different layout throughout, so the function returns after
            // reading one. Going on would read the newer fields from whatever follows.
            if (archive.GetVersion() < 5) {
                if (!ReadNamedLayout(archive)) {
                    archive.Fail();
                }
                return;
            }
        }
        archive(m_uAnimationMode, m_fTweenTime, m_iAnimationIndex);
        // Records of versions 5 and 6 end before the positions, which then keep their defaults of
        // 0.
        if (archive.GetVersion() >= 7) {
            archive(m_fStartPosition, m_fEndPosition);
        }
    }

    uint32_t m_uAnimationMode = 1;
    float m_fTweenTime = 0.2f;
    // A slot in the cutscene's animation name tables, or -1 for no animation.
    int32_t m_iAnimationIndex = -1;
    float m_fStartPosition = 0.0f;
    float m_fEndPosition = 0.0f;

private:
    // Old records name their animation: the names go into the first free slots of the cutscene's
    // animation tables, and the name's slot becomes the index.
    bool ReadNamedLayout(Tavik_FieldReader<Tavik_Chunk_FieldCursor>& archive);
};

class Tavik_Cutscene_Event_SecondaryAnimation
    : public Tavik_Cutscene_EventKind<Tavik_Cutscene_Event_SecondaryAnimation, Tavik_Cutscene_Event_AnimationChange> {
public:
    static constexpr int32_t kType = 3;
    // The tween time is set in the body because it is a member of the base class, whose default of
    // 0.2 does not suit here: a secondary animation starts with 0.
    explicit Tavik_Cutscene_Event_SecondaryAnimation(Tavik_Cutscene* cutscene) : Tavik_Cutscene_EventKind(cutscene, kType) {
        m_fTweenTime = 0.0f;
    }

    void Initialise() override;
    void Finish() override;
    void Trigger(Tavik_Cutscene* cutscene) override;
    void UpdateAfterTrigger(Tavik_Cutscene* cutscene) override;

    template <class Archive>
    void Fields(Archive& archive) {
        // Only the fields added by this class. The inherited ones are handled by the base's step,
        // and naming them here would put them into the chunk twice.
        archive(m_fWeight, m_fDuration);
    }

    float m_fWeight = 1.0f;
    // With 0 the secondary animation removes itself when it ends; otherwise this event removes it
    // once that much time has passed since the trigger time.
    float m_fDuration = 0.0f;
    // State of the running cutscene, not part of the file.
    int32_t m_iSecondaryHandle = -1;
};

class Tavik_Cutscene_Event_TimeScale : public Tavik_Cutscene_EventKind<Tavik_Cutscene_Event_TimeScale> {
public:
    static constexpr int32_t kType = 1;
    explicit Tavik_Cutscene_Event_TimeScale(Tavik_Cutscene* cutscene) : Tavik_Cutscene_EventKind(kType, cutscene) {}
    void Initialise() override;
    void Finish() override;
    void Trigger(Tavik_Cutscene* cutscene) override;
    // The scale becomes the game's: a file's is held as the frame timer holds any, to 0 (stopped game
    // time, as in a pause) up to Tavik_Timers::MAXIMUM_GAME_TIME_SCALE, a NaN taken as 1.
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_fTimeScale);
        // Only a value that was just read is held to the range. Writing and measuring go through
        // the same list and must leave the event unchanged.
        if constexpr (Archive::kReading) {
            m_fTimeScale = Tavik_Timers::HoldGameTimeScale(m_fTimeScale);
        }
    }
    float m_fTimeScale = 1.0f;
    // Filled by Initialise and written back by Finish; not part of the file.
    float m_fSavedTimeScale = 1.0f;
};

class Tavik_Cutscene_Event_FieldOfView : public Tavik_Cutscene_EventKind<Tavik_Cutscene_Event_FieldOfView> {
public:
    static constexpr int32_t kType = 2;
    explicit Tavik_Cutscene_Event_FieldOfView(Tavik_Cutscene* cutscene) : Tavik_Cutscene_EventKind(kType, cutscene) {}
    void Trigger(Tavik_Cutscene* cutscene) override;
    void UpdateAfterTrigger(Tavik_Cutscene* cutscene) override;
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_fBlendDuration, m_fFieldOfView);
    }
    // In seconds of cutscene time; 0 sets the new angle at once.
    float m_fBlendDuration = 0.0f;
    float m_fFieldOfView = 75.0f;  // degrees
    // Taken when the event fires, in degrees like the goal, and kept fixed during the blend.
    float m_fStartFieldOfView = 75.0f;
    // Set once the goal has been reached. From then on the event leaves the cameras alone, and a
    // later change of angle is not overwritten.
    bool m_bDone = false;
};

class Tavik_Cutscene_Event_Trigger : public Tavik_Cutscene_EventKind<Tavik_Cutscene_Event_Trigger> {
public:
    static constexpr int32_t kType = 4;
    explicit Tavik_Cutscene_Event_Trigger(Tavik_Cutscene* cutscene) : Tavik_Cutscene_EventKind(kType, cutscene) {}
    // Sends the whole block at once, on the machine that runs the server only.
    void Trigger(Tavik_Cutscene* cutscene) override;
    void PreDestructionCleanup(Tavik_Cutscene* cutscene) override;
    // The block number in the word's first two bytes; the last two are padding.
    template <class Archive>
    void Fields(Archive& archive) {
        // The same lines serve both directions. Block 0x0012 is packed as 0x00120000; a writer
        // leaves the word alone, so unpacking gives the same block back, while a reader replaces
        // the word and the unpacking takes over the new number and drops the padding.
        uint32_t word = static_cast<uint32_t>(m_usMessageBlock) << 16;
        archive(word);
        m_usMessageBlock = static_cast<uint16_t>(word >> 16);
    }
    uint16_t m_usMessageBlock = 0xFFFF;
};

class Tavik_Cutscene_Event_LoopBack : public Tavik_Cutscene_EventKind<Tavik_Cutscene_Event_LoopBack> {
public:
    static constexpr int32_t kType = 5;
    explicit Tavik_Cutscene_Event_LoopBack(Tavik_Cutscene* cutscene) : Tavik_Cutscene_EventKind(kType, cutscene) {}
    // Re-arms the loop's events (itself among them) and moves them by whole loop lengths.
    void Trigger(Tavik_Cutscene* cutscene) override;
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_fLoopLength);
        // Earlier records have no start event: the index stays -1 and the length from the file is
        // used as it is.
        if (archive.GetVersion() >= 6) {
            archive(m_iLoopStartEvent);
        }
    }
    // Replaced when the event fires if the start index names an event, so the file's value counts
    // only without one.
    float m_fLoopLength = 0.0f;
    // An index into the cutscene's event list, so it is right only while the order of that list
    // stays the same.
    int32_t m_iLoopStartEvent = -1;
};

// Types 6 (show), 7 (hide) and 11 (restart) of an attachment.
class Tavik_Cutscene_Event_Attachment : public Tavik_Cutscene_EventKind<Tavik_Cutscene_Event_Attachment> {
public:
    // Takes the type from the creator, as one class stands for three of them; there is therefore
    // no kType here.
    Tavik_Cutscene_Event_Attachment(Tavik_Cutscene* cutscene, int32_t type) : Tavik_Cutscene_EventKind(type, cutscene) {}
    void Trigger(Tavik_Cutscene* cutscene) override;
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uAttachmentId);
    }
    // With 0 the event has no attachment, and firing it changes nothing on the actor.
    uint32_t m_uAttachmentId = 0;
};

// Kinds without fields of their own.
class Tavik_Cutscene_Event_NextScriptLine : public Tavik_Cutscene_Event {
public:
    // Derives from the common event directly: without a field list, the common record is the whole
    // chunk.
    static constexpr int32_t kType = 8;
    explicit Tavik_Cutscene_Event_NextScriptLine(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Event(kType, cutscene) {}
};
class Tavik_Cutscene_Event_TemplateWrapper : public Tavik_Cutscene_Event {
public:
    static constexpr int32_t kType = 13;
    explicit Tavik_Cutscene_Event_TemplateWrapper(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Event(kType, cutscene) {}
};
// Needs no field, since the camera to switch to is the target actor in the common record.
class Tavik_Cutscene_Event_ChangeCamera : public Tavik_Cutscene_Event {
public:
    static constexpr int32_t kType = 17;
    explicit Tavik_Cutscene_Event_ChangeCamera(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Event(kType, cutscene) {}
    void Trigger(Tavik_Cutscene* cutscene) override;
};

class Tavik_Cutscene_Event_Beam : public Tavik_Cutscene_EventKind<Tavik_Cutscene_Event_Beam> {
public:
    static constexpr int32_t kType = 9;
    explicit Tavik_Cutscene_Event_Beam(Tavik_Cutscene* cutscene) : Tavik_Cutscene_EventKind(kType, cutscene) {}
    ~Tavik_Cutscene_Event_Beam() override;
    void Finish() override;
    void Trigger(Tavik_Cutscene* cutscene) override;
    void UpdateAfterTrigger(Tavik_Cutscene* cutscene) override;
    template <class Archive>
    void Fields(Archive& archive) {
        // The duration lies between the two groups of template values in the file, which is why
        // these are two arrays. The list comes to 28 values of four bytes each.
        archive(m_afStart, m_afEnd, m_uTextureHash, m_afTemplateHead, m_fDuration, m_afTemplateTail);
    }
    float m_afStart[3] = {};
    float m_afEnd[3] = {};
    uint32_t m_uTextureHash = 0;
    // Radius at birth, radius at death, near speed and far speed, in this order.
    float m_afTemplateHead[4] = {};
    float m_fDuration = 1.0f;
    float m_afTemplateTail[16] = {};
    // The live beam, or 0 for none. An id is kept and not a pointer, so the beam is always reached
    // through the beam system.
    uint32_t m_uBeamId = 0;
    float m_fLastUpdateTime = 0.0f;
    // The live beam points at this member, so the event must stay at its address, and alive, until
    // the beam has been deallocated.
    Tavik_Beam_Template m_xTemplate;
};

class Tavik_Cutscene_Event_Fade : public Tavik_Cutscene_EventKind<Tavik_Cutscene_Event_Fade> {
public:
    static constexpr int32_t kType = 10;
    // Set, the picture fades to the colour; clear, it fades in from the colour.
    static constexpr uint32_t kFlagHold = 0x1;
    // Makes Finish cancel the fade, so that a held colour does not stay on the screen after the
    // cutscene.
    static constexpr uint32_t kFlagCancelAtEnd = 0x2;
    explicit Tavik_Cutscene_Event_Fade(Tavik_Cutscene* cutscene) : Tavik_Cutscene_EventKind(kType, cutscene) {}
    void Finish() override;
    void Trigger(Tavik_Cutscene* cutscene) override;
    // The opaque colour of the three components (0..1 each, clamped).
    uint32_t GetColour() const;
    template <class Archive>
    void Fields(Archive& archive) {
        // The components are stored as they are in the file, even outside 0 to 1; they are clamped
        // only when GetColour builds the colour.
        archive(m_fRed, m_fGreen, m_fBlue, m_fDuration, m_uFadeFlags);
    }
    float m_fRed = 0.0f;
    float m_fGreen = 0.0f;
    float m_fBlue = 0.0f;
    float m_fDuration = 1.0f;
    uint32_t m_uFadeFlags = kFlagHold;
};

class Tavik_Cutscene_Event_DepthOfField : public Tavik_Cutscene_EventKind<Tavik_Cutscene_Event_DepthOfField> {
public:
    static constexpr int32_t kType = 12;
    explicit Tavik_Cutscene_Event_DepthOfField(Tavik_Cutscene* cutscene) : Tavik_Cutscene_EventKind(kType, cutscene) {}
    void Initialise() override;
    void Finish() override;
    void Trigger(Tavik_Cutscene* cutscene) override;
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_fFirstDistance, m_fSecondDistance);
    }
    // The meaning of the two distances depends on the target: in front of and behind the actor
    // when there is one, near and far depth when there is none.
    float m_fFirstDistance = 0.0f;
    float m_fSecondDistance = 0.0f;
    // From here on the fields hold the state saved by Initialise for Finish and are not part of
    // the file.
    float m_fSavedNearZ = 0.0f;
    float m_fSavedFarZ = 0.0f;
    float m_fSavedInFront = 0.0f;
    float m_fSavedBehind = 0.0f;
    uint32_t m_uSavedFollowEntity = 999;
};

class Tavik_Cutscene_Event_TextureAnimation : public Tavik_Cutscene_EventKind<Tavik_Cutscene_Event_TextureAnimation> {
public:
    static constexpr int32_t kType = 14;
    explicit Tavik_Cutscene_Event_TextureAnimation(Tavik_Cutscene* cutscene) : Tavik_Cutscene_EventKind(kType, cutscene) {}
    void Trigger(Tavik_Cutscene* cutscene) override;
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_iSequence, m_fSpeed, m_uTextureFlags);
    }
    int32_t m_iSequence = 0;
    float m_fSpeed = 1.0f;
    uint32_t m_uTextureFlags = 0;
};

class Tavik_Cutscene_Event_Subtitle : public Tavik_Cutscene_EventKind<Tavik_Cutscene_Event_Subtitle> {
public:
    static constexpr int32_t kType = 15;
    explicit Tavik_Cutscene_Event_Subtitle(Tavik_Cutscene* cutscene) : Tavik_Cutscene_EventKind(kType, cutscene) {}
    // Hands the text id and the end time to the cutscene, which shows one subtitle at a time
    // through SetSubtitle.
    void Trigger(Tavik_Cutscene* cutscene) override;
    // Where the subtitle stops showing: the next subtitle, the cutscene's end (none for a cutscene
    // without a duration), or its own display duration, whichever comes first.
    float GetEndTime(const Tavik_Cutscene* cutscene) const;
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uTextId, m_fDisplayDuration);
    }
    uint32_t m_uTextId = 0;
    // With 0 the subtitle has no limit of its own and stays until the next one or the cutscene's
    // end.
    float m_fDisplayDuration = 0.0f;
};

// Carries only the name of the sound. It has no Trigger of its own, so firing it does just what
// the common event does.
class Tavik_Cutscene_Event_Sound : public Tavik_Cutscene_EventKind<Tavik_Cutscene_Event_Sound> {
public:
    static constexpr int32_t kType = 16;
    explicit Tavik_Cutscene_Event_Sound(Tavik_Cutscene* cutscene) : Tavik_Cutscene_EventKind(kType, cutscene) {}
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xSoundName);
    }
    Tavik_String m_xSoundName;
};

class Tavik_Cutscene_Event_ChangeCameraTarget
    : public Tavik_Cutscene_EventKind<Tavik_Cutscene_Event_ChangeCameraTarget> {
public:
    static constexpr int32_t kType = 18;
    explicit Tavik_Cutscene_Event_ChangeCameraTarget(Tavik_Cutscene* cutscene) : Tavik_Cutscene_EventKind(kType, cutscene) {}
    void Trigger(Tavik_Cutscene* cutscene) override;
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xCameraTargetName);
    }
    Tavik_String m_xCameraTargetName;
};

class Tavik_Cutscene_Event_AttachmentControl
    : public Tavik_Cutscene_EventKind<Tavik_Cutscene_Event_AttachmentControl> {
public:
    static constexpr int32_t kType = 19;
    struct Record {
        // Gives a record its own list, so that it can be passed to an archive like a single field
        // and be measured: two four-byte values, 8 bytes.
        template <class Archive> void Fields(Archive& archive) { archive(m_uAttachmentId, m_uAction); }

        uint32_t m_uAttachmentId = 0;
        uint32_t m_uAction = 0;  // 1 activate, 2 deactivate, 3 both; 0 is not written
    };
    explicit Tavik_Cutscene_Event_AttachmentControl(Tavik_Cutscene* cutscene) : Tavik_Cutscene_EventKind(kType, cutscene) {}
    // The array belongs to this event and to no other.
    ~Tavik_Cutscene_Event_AttachmentControl() override { delete[] m_pxRecords; }
    void Trigger(Tavik_Cutscene* cutscene) override;

    // Replaces the records (false, with none, when the memory cannot be had).
    bool SetRecordCount(uint32_t count);

    // A count, then that many records; records without an action are left out when written.
    template <class Archive>
    void Fields(Archive& archive) {
        if constexpr (Archive::kReading) {
            uint32_t count = 0;
            archive(count);
            // The count comes from the file, so it is checked against the bytes that are left
            // before any memory is taken: with 80 bytes left, 10 records pass and 11 fail.
            // Dividing avoids the overflow that multiplying a huge count by 8 could cause. The
            // order matters, as SetRecordCount allocates and must come last.
            if (archive.HasFailed() || count > archive.BytesLeft() / Tavik_FieldList::GetSize(Record{}) ||
                !SetRecordCount(count)) {
                archive.Fail();
                return;
            }
            for (uint32_t index = 0; index < count; ++index) {
                archive(m_pxRecords[index]);
            }
        } else {
            // The count stands before the records, so a first pass has to find it. Records with
            // actions 1, 0 and 3 give a count of 2, then the first and third record, 20 bytes in
            // all. Reading this back yields two records, not three.
            uint32_t written = 0;
            for (uint32_t index = 0; index < m_uRecordCount; ++index) {
                written += m_pxRecords[index].m_uAction != 0 ? 1u : 0u;
            }
            archive(written);
            for (uint32_t index = 0; index < m_uRecordCount; ++index) {
                // Must be the same test as in the counting pass, or the count would not match the
                // records that follow it.
                if (m_pxRecords[index].m_uAction != 0) {
                    archive(m_pxRecords[index]);
                }
            }
        }
    }

    // Always the length of the array below, and 0 when there is none. It changes only in
    // SetRecordCount, which keeps the two in step.
    uint32_t m_uRecordCount = 0;
    Record* m_pxRecords = nullptr;
};
