/*
 * Keeps VAT records in the order they were added and finds the first match by linear search. Each
 * record has its own allocation, so pointers handed out survive later additions, but not Reset.
 */
#include "fiscal/KDVList.h"

namespace fiscal {

void TKDVList::AddKDV(int ID, int KDV, int DepartmanID)
{
    m_items.push_back(std::make_unique<TKDV>(TKDV { ID, KDV, DepartmanID }));
}

PKDV TKDVList::findItemByID(int ID) const
{
    for (const auto& item : m_items)
        if (item->ID == ID)
            return item.get();
    return nullptr;
}

PKDV TKDVList::findItemByKDV(int KDV) const
{
    for (const auto& item : m_items)
        if (item->KDV == KDV)
            return item.get();
    return nullptr;
}

int TKDVList::Reset()
{
    const int count = Count();
    m_items.clear();
    return count;
}

} // namespace fiscal
