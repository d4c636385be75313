// The registry every entity class keeps: a GUID hash for look-ups and a classification-ordered list for
// the walks, added to and removed from together.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Classified_List.h"
#include "engine/entity/Tavik_Hashed_List.h"

template <class T>
class Tavik_Combined_List {
public:
    explicit Tavik_Combined_List(uint32_t bucketCount) : m_xHashed(bucketCount) {}

    // False when either part could not take the entity (it is then in neither).
    bool Add(T* entity) {
        if (!m_xHashed.AddToList(entity)) {
            return false;
        }
        if (!m_xClassified.Add(entity)) {
            m_xHashed.Remove(entity);
            return false;
        }
        return true;
    }

    void Remove(T* entity) {
        m_xHashed.Remove(entity);
        m_xClassified.Remove(entity);
    }

    T* FindObject(uint32_t guid, bool includeDestroyed = false) const {
        return m_xHashed.FindObject(guid, includeDestroyed);
    }

    Tavik_Hashed_List<T>& GetHashed() { return m_xHashed; }
    Tavik_Classified_List<T>& GetClassified() { return m_xClassified; }

private:
    Tavik_Hashed_List<T> m_xHashed;
    Tavik_Classified_List<T> m_xClassified;
};
