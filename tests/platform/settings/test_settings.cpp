/*
 * Tests the INI reader and writer and the registry functions against files in a temporary folder.
 * Each INI test writes a file, opens it with TIniFile and checks the reads or the rewritten text.
 * Each registry test first points the registry storage at its own temporary folder through an
 * environment variable, so the store starts empty, and unsets the variable at the end.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>

#include "platform/settings/ini_file.h"
#include "platform/settings/registry.h"
#include "test_support.h"

namespace {

TEST(IniFile, ReadsSectionsAndKeysWithoutRegardToCase) {
    TTempFolder t;
    // The semicolon line is a comment, and "Path = ." has spaces around the equals sign that the
    // read below drops.
    t.Write("Filora.Ini", "; 设置\n[Package]\nAutoName=1\nPath = .\n\n[Help]\nFile=help.png\n");
    TIniFile ini(t.Path("Filora.Ini"));
    // Both the section and the key match even though their case differs from the file.
    EXPECT_EQ(ini.ReadInteger("package", "AUTONAME"), 1);
    EXPECT_EQ(ini.ReadString("Package", "Path"), ".");
    EXPECT_EQ(ini.ReadString("Package", "Missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("Nothing", "x"), "");
    // Key names come back in file order and in the file's own case.
    EXPECT_EQ(ini.ReadSection("Package"), QStringList({"AutoName", "Path"}));
}

TEST(IniFile, WritesKeepCommentsAndOrder) {
    TTempFolder t;
    t.Write("a.ini", "; 注释\n[S]\nA=1\n\n[T]\nB=2\n");
    {
        TIniFile ini(t.Path("a.ini"));
        // The expected text below shows how each write lands. C is added after the last key of S,
        // before the blank line. Writing "a" in "s" updates the existing A in place and keeps its
        // case. The new section U goes at the end. Deleting B leaves an empty [T].
        ini.WriteString("S", "C", "新值");
        ini.WriteInteger("s", "a", 5);
        ini.WriteString("U", "D", "x");
        ini.DeleteKey("T", "B");
        ASSERT_TRUE(ini.UpdateFile());
    }
    QFile f(t.Path("a.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "; 注释\n[S]\nA=5\nC=新值\n\n[T]\n[U]\nD=x\n");
}

TEST(IniFile, OldFilesInGbkAreRead) {
    TTempFolder t;
    QStringEncoder gbk("GBK");
    // The file has no byte order mark, so the reader has to recognise the GBK bytes on its own.
    t.Write("old.ini", gbk.encode(QString("[DXPWS]\n名称=土地登记\n")));
    TIniFile ini(t.Path("old.ini"));
    EXPECT_EQ(ini.ReadString("DXPWS", "名称"), "土地登记");
}

TEST(Registry, ValuesKeepTheirKind) {
    TTempFolder t;
    qputenv("FILORA_REGISTRY_DIR", t.Path().toUtf8());
    const QString key = "Software\\Solvane\\QX500\\Filora\\RecentFile";
    EXPECT_FALSE(ReadRegValue(TRegRoot::CurrentUser, key, "MRU1").isValid());
    EXPECT_FALSE(RegKeyExists(TRegRoot::CurrentUser, key));
    ASSERT_TRUE(WriteRegValue(TRegRoot::CurrentUser, key, "MRU1", "/home/u/案卷.mdb"));
    ASSERT_TRUE(WriteRegValue(TRegRoot::CurrentUser, "Software\\Solvane\\QX500\\Filora\\TaskPane",
                              "Visible", true));
    EXPECT_EQ(ReadRegValue(TRegRoot::CurrentUser, key, "MRU1").toString(), "/home/u/案卷.mdb");
    // This path starts with a backslash and the write did not; both name the same key.
    const QVariant visible = ReadRegValue(
        TRegRoot::CurrentUser, "\\Software\\Solvane\\QX500\\Filora\\TaskPane", "Visible");
    // A boolean written through the untyped call is read back as the integer 1, not as a bool.
    EXPECT_EQ(visible.typeId(), QMetaType::Int);
    EXPECT_EQ(visible.toInt(), 1);
    EXPECT_TRUE(RegKeyExists(TRegRoot::CurrentUser, key));
    qunsetenv("FILORA_REGISTRY_DIR");
}

TEST(Registry, StringsAreEmptyWhenTheKeyOrTheValueIsMissing) {
    TTempFolder temp;
    qputenv("FILORA_REGISTRY_DIR", temp.Path().toUtf8());
    EXPECT_EQ(
        ReadRegString(TRegRoot::LocalMachine, "\\SOFTWARE\\Solvane\\QX500\\Client", "TempSysPath"),
        "");
    ASSERT_TRUE(WriteRegValue(TRegRoot::LocalMachine, "\\SOFTWARE\\Solvane\\QX500\\Client",
                              "TempSysPath", "/srv/模板"));
    EXPECT_EQ(
        ReadRegString(TRegRoot::LocalMachine, "SOFTWARE\\Solvane\\QX500\\Client", "TempSysPath"),
        "/srv/模板");
    // The same path under the other root finds nothing, because roots do not share values.
    EXPECT_EQ(
        ReadRegString(TRegRoot::CurrentUser, "SOFTWARE\\Solvane\\QX500\\Client", "TempSysPath"),
        "");
    qunsetenv("FILORA_REGISTRY_DIR");
}

TEST(Registry, TypedValuesFollowTheKeyPath) {
    TTempFolder t;
    qputenv("FILORA_REGISTRY_DIR", t.Path().toUtf8());
    const QStringList pane = {"Software", "Solvane", "QX500", "Filora", "TaskPane"};
    QVariant v;
    EXPECT_FALSE(ReadRegValue(TRegRoot::CurrentUser, pane, "Visible", TRegValueKind::Boolean, v));
    EXPECT_FALSE(v.isValid());
    ASSERT_TRUE(
        WriteRegValue(TRegRoot::CurrentUser, pane, "Visible", TRegValueKind::Boolean, false));
    // Through the typed call the Boolean kind survives, so false is read back as a bool.
    ASSERT_TRUE(ReadRegValue(TRegRoot::CurrentUser, pane, "Visible", TRegValueKind::Boolean, v));
    EXPECT_EQ(v.typeId(), QMetaType::Bool);
    EXPECT_FALSE(v.toBool());
    EXPECT_TRUE(RegKeyExists(TRegRoot::CurrentUser, pane));
    // A key holding only a subkey exists too; a sibling does not.
    EXPECT_TRUE(RegKeyExists(TRegRoot::CurrentUser, QStringList{"Software", "Solvane"}));
    EXPECT_FALSE(RegKeyExists(TRegRoot::CurrentUser,
                              QStringList{"Software", "Solvane", "QX500", "Filora", "RecentFile"}));
    ASSERT_TRUE(WriteRegValue(TRegRoot::CurrentUser, pane, "Name", TRegValueKind::Text, "一"));
    ASSERT_TRUE(ReadRegValue(TRegRoot::CurrentUser, pane, "Name", TRegValueKind::Text, v));
    EXPECT_EQ(v.toString(), "一");
    qunsetenv("FILORA_REGISTRY_DIR");
}

}  // namespace
