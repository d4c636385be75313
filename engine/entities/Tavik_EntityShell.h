// What every entity kind whose own reading is not written yet has in common: it is made for a level
// record and keeps the record's creation data as it is, so that the level loads and the data is there
// when the kind is built. A shell derives from its entity base and from Tavik_EntityShell<itself>;
// once the kind reads its data field by field it drops this base and defines its own creation.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

template <class SHELL>
class Tavik_EntityShell {
public:
    // Makes the entity for a level record and keeps the creation data at the stream's position (a
    // failed keep leaves the stream in error). Null when memory runs out.
    static SHELL* CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData) {
        return KeepCreationData(new (std::nothrow) SHELL(uGuid), xData);
    }

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

protected:
    // Keeps the creation data in a shell just made by another constructor (nothing for null); the
    // stream is put in error when it cannot be kept, so the loader sees the record as unread.
    static SHELL* KeepCreationData(SHELL* pxShell, Tavik_Chunk_Stream& xData) {
        if (pxShell != nullptr && !static_cast<Tavik_EntityShell*>(pxShell)->m_xCreationData.Keep(xData)) {
            xData.SetError();
        }
        return pxShell;
    }

    Tavik_EntityCreationData m_xCreationData;
};
