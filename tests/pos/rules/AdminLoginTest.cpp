/*
 * Checks that the administrator's login falls back to a built-in name and password, ignores letter
 * case, and refuses the old pair once SetAdminLogin has stored another. One settings object over a
 * file in a temporary folder serves the whole test, so the order matters: defaults first, then the
 * change, then a stored value overwritten by hand.
 */
#include "pos/rules/AdminLogin.h"

#include "data/Settings.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

TEST(AdminLogin, DefaultValuesUntilTheSettingsNameOthers)
{
    TempFolder folder;
    vz::TIniReaderWriter settings(folder.file("VESKORA.DAT"));
    struct Case
    {
        const char* name;
        const char* password;
        bool opens;
    };
    const Case defaults[] = {
        { "KORYS", "QWZ708", true },
        { "korys", "qwz708", true },
        { "KORYS", "QWZ709", false },
        { "KORY", "QWZ708", false },
        { "", "", false },
    };
    for (const Case& c : defaults)
        EXPECT_EQ(pos::IsAdminLogin(c.name, c.password, &settings), c.opens) << c.name << "/" << c.password;
    EXPECT_EQ(pos::AdminUserName(&settings), "KORYS");

    pos::SetAdminLogin("Yonetici", "Yeni Şifre 1", &settings);
    EXPECT_FALSE(folder.read("VESKORA.DAT").contains("Yeni"));
    EXPECT_TRUE(settings.ReadString("YONETICI", "SIFRE", "").startsWith("sha256$"));
    // The lower-case "ş" matches the stored "Ş", so ignoring case has to reach beyond ASCII,
    // before the digest is made.
    const Case changed[] = {
        { "YONETICI", "yeni şifre 1", true },
        { "yonetici", "Yeni Şifre 1", true },
        { "KORYS", "QWZ708", false },
        { "Yonetici", "QWZ708", false },
    };
    for (const Case& c : changed)
        EXPECT_EQ(pos::IsAdminLogin(c.name, c.password, &settings), c.opens) << c.name << "/" << c.password;

    // A stored value that is not a digest of ours opens nothing, not even with its own text.
    settings.WriteString("YONETICI", "SIFRE", "QWZ708");
    EXPECT_FALSE(pos::IsAdminLogin("Yonetici", "QWZ708", &settings));
}
