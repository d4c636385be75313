/*
 * Keeps the routes that vehicles follow: points from the cutscene track base, a speed change for
 * each point, and a link by name hash to a following track. Tracks sit in one static linked list,
 * which FindTrack searches and DeleteAll empties. Queries turn a world position or a distance
 * along the route into a point index, which then selects that point's type or speed change. They
 * fall back to index 0, a zero value or no type when the data is absent.
 */
#include "game/vehicles/KX_Vehicle_Track.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/Tavik_GetHashID.h"

KX_Vehicle_Track::List KX_Vehicle_Track::s_xList;

// The track must not be listed already, since its next pointer is overwritten. New tracks go to
// the front, so of two with the same name hash FindTrack returns the later one.
void KX_Vehicle_Track::List::Prepend(KX_Vehicle_Track* track) {
    track->m_pxNext = m_pxFirst;
    m_pxFirst = track;
    if (m_pxLast == nullptr) {
        m_pxLast = track;
    }
    ++m_uCount;
}

// The list is singly linked, so the walk carries the previous entry to close the gap. A track that
// is not listed changes nothing, the count included.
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

// The destructor does not unlink the track, so a listed one has to be removed before it is
// deleted.
KX_Vehicle_Track::~KX_Vehicle_Track() { KX_Vehicle_Track::FreePoints(); }

void KX_Vehicle_Track::FreePoints() {
    delete[] m_pfSpeedChanges;
    m_pfSpeedChanges = nullptr;
    Tavik_Cutscene_Track::FreePoints();
}

bool KX_Vehicle_Track::SetPoints(uint32_t count, const Tavik_Vector_3* points) {
    if (!Tavik_Cutscene_Track::SetPoints(count, points)) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    // The trailing parentheses zero the array, so each point starts with no speed change. If the
    // allocation fails the base's points are released too, so no route is left without its speeds.
    m_pfSpeedChanges = new (std::nothrow) float[count]();
    if (m_pfSpeedChanges == nullptr) {
        FreePoints();
        return false;
    }
    return true;
}

void KX_Vehicle_Track::SetNextName(const char* name) {
    m_xNextName.Set(name != nullptr ? name : "");
    m_uNextNameHash = HasNextTrack() ? Tavik_GetHashID(m_xNextName.GetText()) : 0;
}

KX_Vehicle_Track* KX_Vehicle_Track::FindTrack(uint32_t hash) {
    for (KX_Vehicle_Track* track = s_xList.m_pxFirst; track != nullptr; track = track->m_pxNext) {
        if (track->m_uNameHash == hash) {
            return track;
        }
    }
    return nullptr;
}

void KX_Vehicle_Track::DeleteAll() {
    while (s_xList.m_pxFirst != nullptr) {
        KX_Vehicle_Track* track = s_xList.m_pxFirst;
        // Unlinking comes first because Remove reads the track's next pointer.
        s_xList.Remove(track);
        delete track;
    }
}

// Squared lengths order the same way as lengths, so no root is needed. A track without points also
// gives 0, so callers must check the count before indexing.
int32_t KX_Vehicle_Track::GetNearestTrackPoint(const Tavik_Vector_3& position) const {
    const int32_t count = GetNumberOfPoints();
    const Tavik_Vector_3* const points = GetPoints();
    int32_t nearest = 0;
    float nearestSquared = 0.0f;
    for (int32_t index = 0; index < count; ++index) {
        const Tavik_Vector_3 offset = points[index] - position;
        const float squared = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        // Strictly nearer only: the first of equally near points is kept.
        if (index == 0 || squared < nearestSquared) {
            nearest = index;
            nearestSquared = squared;
        }
    }
    return nearest;
}

int32_t KX_Vehicle_Track::GetPointIndexAfterDistance(float distance) const {
    const int32_t count = GetNumberOfPoints();
    if (m_pfDistances == nullptr || count < 2) {
        return 0;
    }
    const float first = m_pfDistances[0];
    const float last = m_pfDistances[count - 1];
    // Clamping keeps the search below from running off the end. With distances 0, 10 and 25, a
    // distance of 12 gives index 2, 10 gives 1, and 40 is cut to 25 and gives 2.
    if (!(distance >= first)) {  // below the start, or not a number
        distance = first;
    } else if (distance > last) {
        distance = last;
    }
    // The distances grow along the route (each is the last plus a length), so the first at or beyond
    // the distance is found by halving. Only a route with a length that is not a number, where every
    // later distance is one too, breaks that order: it is walked point by point.
    if (!std::isnan(last)) {
        return static_cast<int32_t>(std::lower_bound(m_pfDistances, m_pfDistances + count, distance) - m_pfDistances);
    }
    for (int32_t index = 0; index < count; ++index) {
        if (m_pfDistances[index] >= distance) {
            return index;
        }
    }
    return 0;
}

int32_t KX_Vehicle_Track::GetPassedPointIndex(float distance) const {
    // A point counts as passed only once the distance exceeds its own: with distances 0, 10 and
    // 25, exactly 10 still gives 0, while 12 gives 1.
    const int32_t after = GetPointIndexAfterDistance(distance);
    return after > 0 ? after - 1 : 0;
}

uint32_t KX_Vehicle_Track::PointTypeFromFlags(uint32_t flags) {
    // One type is returned even if several bits are set: the lowest in the range wins, and bits
    // outside it are ignored.
    for (uint32_t bit = KX_TRACKPOINT_ABSEIL; bit <= KX_TRACKPOINT_ATTACK_END; bit <<= 1) {
        if ((flags & bit) != 0) {
            return bit;
        }
    }
    return KX_TRACKPOINT_NONE;
}

uint32_t KX_Vehicle_Track::GetPointType(int32_t index) const {
    if (index < 0 || index >= GetNumberOfPoints() || m_puPointFlags == nullptr) {
        return KX_TRACKPOINT_NONE;
    }
    return PointTypeFromFlags(m_puPointFlags[index]);
}

float KX_Vehicle_Track::GetSpeedChange(int32_t index) const {
    if (index < 0 || index >= GetNumberOfPoints() || m_pfSpeedChanges == nullptr) {
        return 0.0f;
    }
    return m_pfSpeedChanges[index];
}

float KX_Vehicle_Track::GetDistanceOfNearestPoint(const Tavik_Vector_3& position) const {
    if (m_pfDistances == nullptr || GetNumberOfPoints() < 2) {
        return 0.0f;
    }
    // The result is the distance stored for a point, not a place between two points, so it moves
    // in steps as the position changes.
    return m_pfDistances[GetNearestTrackPoint(position)];
}
