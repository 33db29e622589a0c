// What the windows write to Options.ini when they close, also when it cannot be written.
#include "LanguageFixture.h"

#include "app/OptionsFile.h"
#include "lang/Language.h"

#include <QFile>
#include <QPointer>

namespace {

// Makes Options.ini read-only, closes a cut window and then the launcher, and checks that both
// still close, that each adds one warning, and that the file's bytes are the same as before.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(LanguageTest, ReadOnlySettingsNeverKeepAWindowOpenAndAreToldOncePerWindow) {
    InstallShippedPacks();
    SaveLanguage("Chinese");
    const QByteArray before = Bytes(OptionsFilePath());
    ASSERT_TRUE(QFile::setPermissions(OptionsFilePath(), QFile::ReadOwner | QFile::ReadOther));
    auto launcher = CreateLauncher();

    QPointer<QDialog> cutWindow;
    // The pointer turns null only when the window is destroyed, so this tells deletion from mere
    // hiding.
    RunCutWindow(*launcher, [&](QDialog& window) { cutWindow = &window; });
    EXPECT_TRUE(cutWindow.isNull()) << "the cut window closed and went away";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Icon, TMsgIcon::Warning);
    EXPECT_EQ(shown[0].Caption, "错误"); // in the language of the moment
    EXPECT_TRUE(shown[0].Text.contains(OptionsFilePath())) << shown[0].Text.toStdString();

    EXPECT_TRUE(launcher->close());
    EXPECT_FALSE(launcher->isVisible());
    // One warning came from the cut window and one more from the launcher's own closing, which
    // makes 2.
    EXPECT_EQ(shown.size(), 2u);
    QFile::setPermissions(OptionsFilePath(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(Bytes(OptionsFilePath()), before);
}

} // namespace
