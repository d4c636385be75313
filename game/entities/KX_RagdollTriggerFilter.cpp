#include "game/entities/KX_RagdollTriggerFilter.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// The filter part: a version word, and for the known version the filter word.
struct FilterPart {
    template <class Archive>
    void Fields(Archive& archive) {
        if (archive.GetVersion() == KX_RagdollTriggerFilter::kVersion) {
            archive(m_uFilter);
        }
    }

    uint32_t m_uFilter = 0;
};

}  // namespace

bool KX_RagdollTriggerFilter::Read(Tavik_Chunk_Stream& data) {
    m_uFilter = 0;
    Tavik_Field_U32 version;
    FilterPart part;
    // A part of another version carries nothing this filter knows: it reads as no filter.
    if (!Tavik_FieldList::Read(data, version) || !Tavik_FieldList::Read(data, part, version.m_xValue)) {
        data.SetError();
        return false;
    }
    m_uFilter = part.m_uFilter;
    return true;
}

bool KX_RagdollTriggerFilter::Write(Tavik_DataWriter& writer) const {
    return Tavik_FieldList::Write(writer, Tavik_Field_U32{kVersion}) &&
           Tavik_FieldList::Write(writer, FilterPart{m_uFilter}, kVersion);
}

bool KX_RagdollTriggerFilter::Counts(bool burning) const {
    if ((m_uFilter & (kBurning | kNotBurning)) == 0) {
        return true;
    }
    return burning ? (m_uFilter & kBurning) != 0 : (m_uFilter & kNotBurning) != 0;
}
