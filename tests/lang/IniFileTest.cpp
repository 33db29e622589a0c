// The INI layer: reading with the platform's profile semantics, writing in place, failures.
#include "lang/IniFile.h"
#include "LangTestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Differs from all values in the test files and from the empty string, so a missing key can be
// told from a key with an empty value.
const QString kDefault = "<default>";

TEST(IniRead, ProfileSemantics) {
    // 2047 characters is the longest value returned. One value lies well above the limit and the
    // next exactly on it, which pins down where the cut begins.
    const QByteArray longValue(3000, 'x');
    const QByteArray exactValue(2047, 'y');
    // Blanks around the value go first, then one pair of equal quotes, and what was inside the
    // quotes stays untouched: K = "  " followed by a blank gives two blanks. A quote that has no
    // equal partner at the other end is part of the value. Where a section or key occurs twice,
    // the first one counts.
    const struct {
        const char* What;
        QByteArray Content;
        const char* Section;
        const char* Key;
        QString Expected;
    } rows[] = {
        {"names without letter case", "[Cut]\nOutputFolder=/a/\n", "CUT", "outputfolder", "/a/"},
        {"value trimmed", "[S]\nK =  two words  \n", "S", "K", "two words"},
        {"double quotes removed", "[S]\nK=\" inner \"\n", "S", "K", " inner "},
        {"single quotes removed", "[S]\nK='single'\n", "S", "K", "single"},
        {"quotes trimmed first", "[S]\nK = \"  \" \n", "S", "K", "  "},
        {"unmatched quotes kept", "[S]\nK=\"mixed'\n", "S", "K", "\"mixed'"},
        {"one pair only", "[S]\nK=\"\"x\"\"\n", "S", "K", "\"x\""},
        {"a lone quote kept", "[S]\nK=\"\n", "S", "K", "\""},
        {"empty value is a value", "[S]\nK=\n", "S", "K", ""},
        {"missing key", "[S]\nOther=1\n", "S", "K", kDefault},
        {"missing section", "[T]\nK=1\n", "S", "K", kDefault},
        {"key of another section", "[S]\nA=1\n[T]\nK=2\n", "S", "K", kDefault},
        {"first of equal keys", "[S]\nK=first\nk=second\n", "S", "K", "first"},
        {"first of equal sections", "[S]\nK=1\n[s]\nK=2\n", "S", "K", "1"},
        {"comment line", "[S]\n; K=comment\nK=real\n", "S", "K", "real"},
        {"section name trimmed", "[ S ]\nK=v\n", "S", "K", "v"},
        {"lines before any section", "K=outside\n[S]\nX=1\n", "S", "K", kDefault},
        {"CRLF lines", "[S]\r\nK=crlf\r\n", "S", "K", "crlf"},
        {"byte order mark", "\xEF\xBB\xBF[S]\nK=bom\n", "S", "K", "bom"},
        {"split at the first =", "[S]\nK=a=b\n", "S", "K", "a=b"},
        {"UTF-8 text", "[Messages]\nMS_Ok=好\n", "messages", "ms_ok", "好"},
        {"no end of line", "[S]\nK=last", "S", "K", "last"},
        {"long value cut to 2047", "[S]\nK=" + longValue + "\n", "S", "K", QString(2047, 'x')},
        {"2047 kept whole", "[S]\nK=" + exactValue + "\n", "S", "K", QString(exactValue)},
    };
    QTemporaryDir temp;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        const QString path = temp.filePath("read.ini");
        WriteTestFile(path, row.Content);
        // The path is the same for all rows, so a fresh TIniFile is made after each write to read
        // the new content.
        EXPECT_EQ(TIniFile(path).ReadString(row.Section, row.Key, kDefault), row.Expected);
    }
}

TEST(IniRead, MissingFileGivesTheDefault) {
    EXPECT_EQ(TIniFile("/nonexistent/Options.ini").ReadString("LANGUAGE", "Default", "English"), "English");
}

// Language files are applied line by line, so the order and the whole dotted key matter here,
// unlike in a search for one key.
TEST(IniRead, SectionLinesInFileOrder) {
    QTemporaryDir temp;
    const QString path = temp.filePath("English.isl");
    // Of the lines under [frmselva], the comment, the blank line and the one without an equals
    // sign are dropped. A key with an empty value is kept, which leaves three.
    WriteTestFile(path, "[FrmVanta]\nX=0\n[frmselva]\nCaption=Cut\n; comment\n BtnCut.Caption = \"Go\" \n"
                        "no equals sign\n\nLabelStep1.Caption=\n[Messages]\nMS_Ok=Ok\n");
    const QList<TIniLine> lines = TIniFile(path).ReadSectionLines("FrmSelva");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].Key, "Caption");
    EXPECT_EQ(lines[0].Value, "Cut");
    EXPECT_EQ(lines[1].Key, "BtnCut.Caption");
    EXPECT_EQ(lines[1].Value, "Go");
    EXPECT_EQ(lines[2].Key, "LabelStep1.Caption");
    EXPECT_EQ(lines[2].Value, "");
    // A section that is not in the file gives an empty list.
    EXPECT_TRUE(TIniFile(path).ReadSectionLines("FrmBrisa").isEmpty());
}

// A write may touch only the line it is about. Comments, blank lines and the spelling of existing
// names stay as they are, even when the caller spells them in another letter case.
TEST(IniWrite, EditsTheFileInPlace) {
    const struct {
        const char* What;
        QByteArray Before;
        const char* Section;
        const char* Key;
        const char* Value;
        QByteArray After;
    } rows[] = {
        {"new section at the end, rest kept", "; settings\n[LANGUAGE]\nDefault=English\n", "CUT",
         "OutputFolder", "/x/", "; settings\n[LANGUAGE]\nDefault=English\n[CUT]\nOutputFolder=/x/\n"},
        {"new key after the section's last key", "[CUT]\nA=1\n\n[JOIN]\nB=2\n", "cut", "C", "3",
         "[CUT]\nA=1\nC=3\n\n[JOIN]\nB=2\n"},
        {"new key in an empty section", "[CUT]\n[JOIN]\nB=2\n", "CUT", "C", "3", "[CUT]\nC=3\n[JOIN]\nB=2\n"},
        {"value replaced in place", "[cut]\noutputfolder=/old/\nX=1\n", "CUT", "OutputFolder", "/new/",
         "[cut]\noutputfolder=/new/\nX=1\n"},
        {"empty value", "[S]\nK=1\n", "S", "K", "", "[S]\nK=\n"},
        {"line ends and byte order mark kept", "\xEF\xBB\xBF[S]\r\nK=1\r\n", "S", "K", "2",
         "\xEF\xBB\xBF[S]\r\nK=2\r\n"},
        {"last line gets its end", "[S]\nK=1", "S", "K", "2", "[S]\nK=2\n"},
    };
    QTemporaryDir temp;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        const QString path = temp.filePath("write.ini");
        WriteTestFile(path, row.Before);
        EXPECT_TRUE(WriteIniString(path, row.Section, row.Key, row.Value));
        // The bytes are compared, not the values read back, as reading would hide a lost byte
        // order mark or a changed line end.
        EXPECT_EQ(ReadTestFile(path), row.After);
    }
}

TEST(IniWrite, CreatesFileSectionAndKey) {
    QTemporaryDir temp;
    const QString path = temp.filePath("Options.ini");
    EXPECT_TRUE(WriteIniString(path, "CUT", "OutputFolder", "/home/me/"));
    // The second write has to find the section made by the first and add to it, not start another
    // [CUT].
    EXPECT_TRUE(WriteIniString(path, "CUT", "FileNameAddition", "_clip"));
    EXPECT_EQ(ReadTestFile(path), "[CUT]\nOutputFolder=/home/me/\nFileNameAddition=_clip\n");
}

TEST(IniWrite, ValuesReadBackAsWritten) {
    QTemporaryDir temp;
    const QString path = temp.filePath("Options.ini");
    // Reading strips outer blanks and one pair of quotes, so the writer has to guard such values:
    // written bare, " spaced " would come back without its blanks and 'quoted' without its quotes.
    for (const QString value : {" spaced ", "'quoted'", "\"double\"", "", "a=b", "中文 folder/", "\""}) {
        SCOPED_TRACE(value.toStdString());
        ASSERT_TRUE(WriteIniString(path, "S", "K", value));
        EXPECT_EQ(TIniFile(path).ReadString("S", "K", kDefault), value);
    }
}

TEST(IniWrite, RefusesWhatItCannotStore) {
    QTemporaryDir temp;
    const QString file = temp.filePath("Options.ini");
    WriteTestFile(file, "[S]\nK=1\n");
    const QString lockedFile = temp.filePath("locked/Options.ini");
    WriteTestFile(lockedFile, "[S]\nK=1\n");
    // Only the file is read-only while its folder stays writable, so the refusal must come from
    // the file's own permissions. Putting a new file in its place would succeed here and get round
    // them.
    ASSERT_TRUE(QFile::setPermissions(lockedFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString lockedFolder = temp.filePath("readonly");
    // Writing a file is also what creates the folder, which must exist before its write permission
    // is taken away.
    WriteTestFile(lockedFolder + "/other.txt", "");
    // The execute permission stays, because without it the check for Options.ini inside the folder
    // could not look there.
    ASSERT_TRUE(QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                        QFile::ExeOther));

    EXPECT_FALSE(WriteIniString(lockedFile, "S", "K", "2"));
    EXPECT_EQ(ReadTestFile(lockedFile), "[S]\nK=1\n");
    EXPECT_FALSE(WriteIniString(lockedFolder + "/Options.ini", "S", "K", "2"));
    EXPECT_FALSE(QFile::exists(lockedFolder + "/Options.ini"));
    // A missing folder is not created on the way.
    EXPECT_FALSE(WriteIniString(temp.filePath("missing/Options.ini"), "S", "K", "2"));
    EXPECT_FALSE(WriteIniString(temp.path(), "S", "K", "2")); // a folder, not a file
    // A line break in the value would put "lines" on a line of its own, where it would no longer
    // belong to K.
    EXPECT_FALSE(WriteIniString(file, "S", "K", "two\nlines"));
    // A refused write leaves the old content whole.
    EXPECT_EQ(ReadTestFile(file), "[S]\nK=1\n");

    // Write permission is given back so that the temporary folder can delete its content at the
    // end.
    QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(lockedFile, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace
