#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QFile>
#include "platform/T10Settings.h"

TEST(Settings, KeyMapsToGroupsAndFileIsPrivate)
{
    QString file;
    {
        TRegistry r("Software\\Velmo\\Tovra10\\pos");
        r.WriteBinary("TForm1", QByteArray(16, '\x01'));
        r.Write("DataPath", "x");
        file = r.FileName();
    }
    TRegistry top("Software\\Velmo\\Tovra10");
    EXPECT_EQ(top.Read("pos/TForm1").toByteArray(), QByteArray(16, '\x01'));
    TRegistry pos("Software\\Velmo\\Tovra10\\pos");
    EXPECT_EQ(pos.ReadBinary("TForm1").size(), 16);
    EXPECT_TRUE(pos.ReadBinary("DataPath").isEmpty());  // a text is not binary
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
