/*
 * Checks the parts of the fiscal drivers that need no device: the list of KDV slots, the base
 * class's default answers and the mapping of port names. A small subclass steers one step of
 * SendData and counts the next, which shows their order.
 */
#include "fiscal/YNOKCBase.h"
#include "fiscal/SaleRows.h"
#include "fiscal/SerialPortPath.h"
#include "support/QtPrint.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace fiscal;

TEST(KDVList, FindsTheFirstSlotAndReleasesOnReset)
{
    TKDVList list;
    EXPECT_EQ(list.Reset(), 0);
    // The arguments are ID, rate and department. The rate 18 is entered twice, and the search by
    // rate returns the earlier entry.
    list.AddKDV(1, 18, 1);
    list.AddKDV(2, 8, 5);
    list.AddKDV(3, 18, 3);
    EXPECT_EQ(list.findItemByKDV(18)->ID, 1);
    EXPECT_EQ(list.findItemByID(2)->DepartmanID, 5);
    EXPECT_EQ(list.findItemByID(9), nullptr);
    EXPECT_EQ(list.findItemByKDV(1), nullptr);
    // Reset returns how many entries it removed, so a second call gives 0.
    EXPECT_EQ(list.Reset(), 3);
    EXPECT_EQ(list.Reset(), 0);
}

namespace {
// Counts what the base's SendData calls.
class CountingDevice : public TYNOKCBase
{
public:
    bool kdvAnswer = true;
    int stokCalls = 0;
    bool SendKDV(db::Query*) override { return kdvAnswer; }
    bool SendStok(db::Query* q) override
    {
        ++stokCalls;
        // Still calls the base, so SendData gets the base's own answer.
        return TYNOKCBase::SendStok(q);
    }
};
} // namespace

TEST(YNOKCBase, FreshStateAndDoNothingOperations)
{
    CountingDevice device;
    EXPECT_EQ(device.DeviceID(), "0");
    EXPECT_EQ(device.DeviceNo(), "1");
    EXPECT_EQ(device.ConnectionType(), pctTCPIP);
    EXPECT_FALSE(device.Connected());
    EXPECT_EQ(device.DeviceIPPort(), 0);
    EXPECT_EQ(device.DeviceBaudRate(), 0);
    EXPECT_TRUE(device.DeviceSerialPort().isEmpty());
    EXPECT_EQ(device.KDVList().Count(), 0);

    EXPECT_TRUE(device.SendData(nullptr, nullptr));
    EXPECT_EQ(device.stokCalls, 1);
    device.kdvAnswer = false;
    // A failed SendKDV ends SendData before SendStok, so the count stays at 1.
    EXPECT_FALSE(device.SendData(nullptr, nullptr));
    EXPECT_EQ(device.stokCalls, 1);

    device.setErrorString("eski");
    device.setConnected(true);
    // DisConnect clears the old error text as well as the connected flag.
    EXPECT_TRUE(device.DisConnect());
    EXPECT_FALSE(device.Connected());
    EXPECT_EQ(device.ErrorString(), "");

    // The base prints nothing, so it never claims a receipt.
    TSaleRowList rows({ { "Ekmek", 1, "ADET", 1, 5, 5 } });
    EXPECT_FALSE(device.FisKes(&rows, 5, 0));
    QString s = "x";
    EXPECT_TRUE(device.KDVDepartmanlari(s));
    EXPECT_EQ(s, "");
}

TEST(SerialPortPath, MapsWindowsNamesToDevicePaths)
{
    TempFolder folder;
    // The key is in lower case and names a port other than the default /dev/ttyS3, so the result
    // shows which of the two was used.
    const QString settings = folder.write("veskora.dat", "[SeriPort]\ncom4 = /dev/ttyUSB0\n");
    EXPECT_EQ(SerialPortPath("COM1", settings), "/dev/ttyS0");
    EXPECT_EQ(SerialPortPath("com4", settings), "/dev/ttyUSB0");
    // Without an entry, COMn becomes ttyS(n-1).
    EXPECT_EQ(SerialPortPath("COM4", folder.file("YOK.DAT")), "/dev/ttyS3");
    EXPECT_EQ(SerialPortPath("/dev/pts/3", settings), "/dev/pts/3");
    // COM0 would give -1, so the name comes back unchanged.
    EXPECT_EQ(SerialPortPath("COM0", settings), "COM0");
}
