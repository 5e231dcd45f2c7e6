#pragma once

#include <memory>
#include <vector>

namespace fiscal {

// One VAT slot of a fiscal device: its slot number, its rate in whole percent and the
// department that sells at that rate.
struct TKDV
{
    int ID = 0;
    int KDV = 0;
    int DepartmanID = 0;
};
using PKDV = TKDV*;

// The VAT rates a device knows, in the order the driver read them. The list owns its records.
class TKDVList
{
public:
    void AddKDV(int ID, int KDV, int DepartmanID);
    PKDV findItemByID(int ID) const;
    PKDV findItemByKDV(int KDV) const;
    // Releases every record and answers how many there were.
    int Reset();

    int Count() const { return int(m_items.size()); }
    PKDV Items(int index) const { return m_items.at(std::size_t(index)).get(); }

private:
    std::vector<std::unique_ptr<TKDV>> m_items;
};

} // namespace fiscal
