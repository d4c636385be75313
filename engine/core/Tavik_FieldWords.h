// Single words that records read apart from their field lists: a version word that decides how the rest
// is read, a count that sizes what follows, one entry of a list. Each is a field list of one field, so
// it is read, written and counted like any other record.
#pragma once

#include "engine/core/Tavik_Base.h"

template <class T>
struct Tavik_FieldWord {
    template <class Archive> void Fields(Archive& archive) { archive(m_xValue); }

    T m_xValue{};
};

using Tavik_Field_U32 = Tavik_FieldWord<uint32_t>;
using Tavik_Field_S32 = Tavik_FieldWord<int32_t>;
using Tavik_Field_U16 = Tavik_FieldWord<uint16_t>;
