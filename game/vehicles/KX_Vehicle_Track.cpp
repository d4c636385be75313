#include "game/vehicles/KX_Vehicle_Track.h"

#include <new>

KX_Vehicle_Track::List KX_Vehicle_Track::s_xList;

void KX_Vehicle_Track::List::Append(KX_Vehicle_Track* track) {
    track->m_pxNext = nullptr;
    if (m_pxLast == nullptr) {
        m_pxFirst = track;
    } else {
        m_pxLast->m_pxNext = track;
    }
    m_pxLast = track;
    ++m_uCount;
}

void KX_Vehicle_Track::List::Remove(KX_Vehicle_Track* track) {
    KX_Vehicle_Track* previous = nullptr;
    for (KX_Vehicle_Track* entry = m_pxFirst; entry != nullptr; previous = entry, entry = entry->m_pxNext) {
        if (entry != track) {
            continue;
        }
        (previous == nullptr ? m_pxFirst : previous->m_pxNext) = entry->m_pxNext;
        if (m_pxLast == entry) {
            m_pxLast = previous;
        }
        entry->m_pxNext = nullptr;
        --m_uCount;
        return;
    }
}

KX_Vehicle_Track::~KX_Vehicle_Track() { KX_Vehicle_Track::FreePoints(); }

void KX_Vehicle_Track::FreePoints() {
    delete[] m_pfVehiclePointValues;
    m_pfVehiclePointValues = nullptr;
    Tavik_Cutscene_Track::FreePoints();
}

bool KX_Vehicle_Track::SetPoints(uint32_t count, const Tavik_Vector_3* points) {
    if (!Tavik_Cutscene_Track::SetPoints(count, points)) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    m_pfVehiclePointValues = new (std::nothrow) float[count]();
    if (m_pfVehiclePointValues == nullptr) {
        FreePoints();
        return false;
    }
    return true;
}

void KX_Vehicle_Track::DeleteAll() {
    while (s_xList.m_pxFirst != nullptr) {
        KX_Vehicle_Track* track = s_xList.m_pxFirst;
        s_xList.Remove(track);
        delete track;
    }
}
